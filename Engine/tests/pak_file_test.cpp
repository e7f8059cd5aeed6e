/*
 * Builds small packages in memory, loads them through the fixture and reads their elements back
 * through the global open functions, comparing the bytes with those that went in. The usual order
 * is to add elements to a PakWriter, Build, Load, then open by name, read and Release; one test
 * writes package.ini itself to try the rules of the list. The package list and the element cache
 * are shared state, so what one step reads decides what the next finds cached, and the cache
 * checks rely on that. Sprites and JPEG pictures take the same route from packages and loose
 * files, with their own get and release calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../src/pak/KPakReader.h"
#include "engine/KFile.h"
#include "engine/KJpgImage.h"
#include "engine/KPakFile.h"
#include "engine/KPakList.h"
#include "engine/KSprHead.h"
#include "support/JpegFixtures.h"
#include "support/PakFixture.h"

using paktest::Bytes;
using paktest::PakWriter;

namespace {

// The bytes depend only on n and seed, so a test can make the expected data again instead of
// keeping it. Blocks of 37 bytes go round in threes: bytes 0 to 36 are noise, 37 to 73 are all 1,
// 74 to 110 are all 2, and 111 to 147 are noise again.
std::vector<uint8_t> Pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Runs and noise, so that compression has work to do.
        v[i] = (i / 37) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>(i / 37);
    }
    return v;
}

// The vector is cut to the count that Read returned, so a short read fails a comparison with the
// expected bytes. The seek to the start makes the result independent of where the file stood.
std::vector<uint8_t> ReadAll(IFile* f) {
    std::vector<uint8_t> v(f->Size());
    f->Seek(0, 0);
    v.resize(f->Read(v.data(), static_cast<unsigned int>(v.size())));
    return v;
}

// A name that cannot be opened and an element of zero length both give an empty vector. Tests that
// must tell the two apart call g_OpenFile themselves.
std::vector<uint8_t> ReadName(const char* name) {
    IFile* f = g_OpenFile(name);
    if (!f) return {};
    auto v = ReadAll(f);
    f->Release();
    return v;
}

// The ids are copied under the cache lock, lowest slot first, so a position in the result is a
// slot number. Callers can then open and read files without holding the lock.
std::vector<uint32_t> CachedIds() {
    std::lock_guard<std::mutex> g(kpak::CacheLock());
    std::vector<uint32_t> ids;
    for (int i = 0; i < kpak::CacheUsed(); ++i) ids.push_back(kpak::CacheSlotAt(i).id);
    return ids;
}

class Package : public PakFixture {};

}  // namespace

TEST_F(Package, ElementsAreFoundByTheirPackagePath) {
    PakWriter w;
    w.Plain("\\settings\\npc\\npcres.txt", Bytes("npc table"));
    w.Plain("\\ui\\scheme\\main.ini", Bytes("[Main]"));
    ASSERT_EQ(Load({{"data.pak", w.Build()}}), 1);

    // These spellings must all lead to one id. Letter case is folded, a leading slash of either
    // kind is accepted, and "." and ".." are resolved before the lookup. The package has nothing
    // under \maps, so the step back out of it is worked out on the text alone.
    for (const char* n : {"\\Settings\\Npc\\NpcRes.txt", "\\SETTINGS\\NPC\\NPCRES.TXT", "/settings\\npc\\npcres.txt",
                          "\\maps\\..\\settings\\.\\npc\\npcres.txt"}) {
        IFile* f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->IsPackedFile(), 1);
        EXPECT_EQ(ReadAll(f), Bytes("npc table"));
        f->Release();
        EXPECT_EQ(g_IsFileExist(n), 1);
        EXPECT_EQ(g_FileExists(n), 1);
    }
    // Relative names go through the current file path.
    g_SetFilePath("\\Settings\\NPC");
    EXPECT_EQ(ReadName("npcres.txt"), Bytes("npc table"));
    g_SetFilePath("\\");
    // Slashes inside the name are not folded: a different id.
    EXPECT_EQ(g_OpenFile("\\settings/npc/npcres.txt"), nullptr);
    // The lookup needs the whole path of an element; a directory part of it matches nothing.
    EXPECT_EQ(g_OpenFile("\\settings\\npc"), nullptr);
    EXPECT_EQ(g_IsFileExist("\\nothing.txt"), 0);
}

TEST_F(Package, PlainAndCompressedElementsReadWholeAndInPieces) {
    const auto big = Pattern(70000, 1);
    const auto small = Pattern(1000, 2);
    PakWriter w;
    w.Plain("\\plain.bin", big).Compressed("\\packed.bin", big).Compressed("\\packed20.bin", small, 0x20);
    w.Plain("\\empty.bin", {});
    ASSERT_EQ(Load({{"a.pak", w.Build()}}), 1);

    for (const char* n : {"\\plain.bin", "\\packed.bin"}) {
        IFile* f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->Size(), big.size());
        std::vector<uint8_t> got;
        std::vector<uint8_t> piece(4097);
        unsigned int r;
        // With pieces of 4097 bytes, 70000 bytes take 17 full reads (69649 bytes), one of 351, and
        // a last one that returns 0 and ends the loop.
        while ((r = f->Read(piece.data(), static_cast<unsigned int>(piece.size()))) > 0)
            got.insert(got.end(), piece.begin(), piece.begin() + r);
        EXPECT_EQ(got, big) << n;
        EXPECT_EQ(f->Tell(), static_cast<int>(big.size()));
        EXPECT_EQ(f->Read(piece.data(), 1), 0u);

        // Seeks clamp to the element.
        EXPECT_EQ(f->Seek(-10, 2), static_cast<int>(big.size()) - 10);
        EXPECT_EQ(f->Read(piece.data(), 100), 10u);  // only what is left
        EXPECT_EQ(f->Tell(), static_cast<int>(big.size()));
        EXPECT_EQ(f->Seek(100, 2), static_cast<int>(big.size()));
        EXPECT_EQ(f->Seek(-5, 0), 0);
        EXPECT_EQ(f->Seek(50, 0), 50);
        EXPECT_EQ(f->Seek(-20, 1), 30);
        EXPECT_EQ(f->Read(piece.data(), 3), 3u);
        EXPECT_EQ(std::memcmp(piece.data(), big.data() + 30, 3), 0);

        // The position is 33 here, yet GetBuffer must give the element from its first byte. A
        // second call gives the same pointer, so the block stays with the file object.
        void* b = f->GetBuffer();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::memcmp(b, big.data(), big.size()), 0);
        EXPECT_EQ(f->GetBuffer(), b);
        EXPECT_EQ(f->Write("x", 1), 0u);
        EXPECT_EQ(f->FindAgain(), 1);
        EXPECT_EQ(f->Tell(), 0);
        f->Release();
    }
    EXPECT_EQ(ReadName("\\packed20.bin"), small);

    IFile* e = g_OpenFile("\\empty.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Size(), 0u);
    char c;
    EXPECT_EQ(e->Read(&c, 1), 0u);
    e->Release();

    // A closed package file answers harmlessly.
    KPakFile closed;
    EXPECT_EQ(closed.Read(&c, 1), 0u);
    EXPECT_EQ(closed.GetBuffer(), nullptr);
    // With no element open there is no size to clamp to, so the asked position comes back
    // unchanged.
    EXPECT_EQ(closed.Seek(7, 0), 7);
    EXPECT_EQ(closed.FindAgain(), 0);
    EXPECT_EQ(closed.Open(nullptr), 0);
    EXPECT_EQ(closed.Open(""), 0);
}

TEST_F(Package, LooseFilesWinAndWritingNeverTouchesPackages) {
    PakWriter w;
    w.Plain("\\config.ini", Bytes("packed")).Plain("\\only.txt", Bytes("only packed"));
    ASSERT_EQ(Load({{"a.pak", w.Build()}}), 1);
    WriteFile("Config.ini", "loose");

    EXPECT_EQ(ReadName("\\config.ini"), Bytes("loose"));
    EXPECT_EQ(ReadName("\\only.txt"), Bytes("only packed"));
    EXPECT_EQ(g_OpenFile("\\only.txt", 1, 0), nullptr);  // disk only
    IFile* f = g_OpenFile("\\only.txt", 0, 1);           // for writing: a new loose file
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->IsPackedFile(), 0);
    f->Release();
    EXPECT_EQ(ReadName("\\only.txt"), std::vector<uint8_t>{});  // the empty loose file now wins
}

TEST_F(Package, ListRulesAndSearchOrder) {
    PakWriter a, b;
    a.Plain("\\same.txt", Bytes("from a")).Plain("\\a.txt", Bytes("a"));
    b.Plain("\\same.txt", Bytes("from b")).Plain("\\b.txt", Bytes("b"));
    WriteFile("pak/a.pak", a.Build());
    WriteFile("pak/b.pak", b.Build());
    WriteFile("pak/ignored.pak", a.Build());

    // No "Path": nothing opens.
    WriteFile("package.ini", "[Package]\r\n0=a.pak\r\n");
    EXPECT_EQ(g_LoadPackageFiles("\\package.ini", "Package"), 0);
    EXPECT_EQ(g_LoadPackageFiles(nullptr, "Package"), 0);
    EXPECT_EQ(g_LoadPackageFiles("\\package.ini", nullptr), 0);
    EXPECT_EQ(g_LoadPackageFiles("\\missing.ini", "Package"), 0);

    // Gaps, a missing package, an over-long name, another section; the
    // lower key is searched first whatever the line order.
    const std::string longName(32, 'x');
    // Key 2 opens b.pak, key 3 has no file, key 5 has a name of 32 characters, key 7 opens a.pak,
    // and key 60 names a package that exists but is not opened. That makes 2, with b ahead of a,
    // so \same.txt reads "from b". The Path and key 9 of the other section must have no effect.
    WriteFile("package.ini", "[Other]\nPath=\\nowhere\n9=a.pak\n[Package]\nPath=\\PAK\n7=a.pak\n3=missing.pak\n"
                             "2=b.pak\n5=" + longName + "\n60=ignored.pak\n");
    EXPECT_EQ(g_LoadPackageFiles("\\package.ini", "Package"), 2);
    EXPECT_EQ(ReadName("\\same.txt"), Bytes("from b"));
    EXPECT_EQ(ReadName("\\a.txt"), Bytes("a"));
    EXPECT_EQ(ReadName("\\b.txt"), Bytes("b"));

    // Cached elements of one package never answer for another: read b's
    // copy into the cache by hand, then look the name up with a first.
    g_pPakList->Close();
    WriteFile("package.ini", "[Package]\nPath=\\PAK\n0=a.pak\n1=b.pak\n");
    ASSERT_EQ(g_LoadPackageFiles("\\package.ini", "Package"), 2);
    const uint32_t sameId = PakWriter::IdOf("\\same.txt");
    XPackElemFileRef inB;
    // The ref is filled in by hand because a lookup by name would stop at a.pak. The index is
    // ordered by id, so the element is entry 0 when its id is below that of \b.txt, else entry 1.
    // The read asks for 16 bytes and must stop at nSize, 6, which leaves a zero in buf to end the
    // string.
    inB.nElemId = static_cast<int32_t>(sameId);
    inB.nPakIndex = 1;
    inB.nElemIndex = sameId < PakWriter::IdOf("\\b.txt") ? 0 : 1;
    inB.nSize = 6;
    char buf[16] = {};
    EXPECT_EQ(g_pPakList->ElemFileRead(inB, buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, "from b");
    XPackElemFileRef ref;
    // Both packages hold this id, and b's copy was the last one read. A cache matched by id alone
    // would answer "from b" below, so the package number has to be part of the match.
    ASSERT_TRUE(g_pPakList->FindElemFile("\\same.txt", ref));
    EXPECT_EQ(ref.nPakIndex, 0);
    EXPECT_EQ(ReadName("\\same.txt"), Bytes("from a"));
    // A ref to a package that does not exist reads nothing.
    inB.nPakIndex = 7;
    // Starting from 0 again makes sure that the empty result comes from the package number and not
    // from standing at the element's end.
    inB.nOffset = 0;
    EXPECT_EQ(g_pPakList->ElemFileRead(inB, buf, sizeof(buf)), 0);
    EXPECT_EQ(g_pPakList->GetElemFileBuffer(inB), nullptr);

    g_ClearPackageFiles();
    EXPECT_EQ(g_OpenFile("\\a.txt"), nullptr);
    EXPECT_EQ(g_FileExists("\\a.txt"), 0);
    g_SetPakFileMode(0);
}

// Reads 0 to 9 fill the ten slots in order, and a new element takes over the slot of the one it
// replaces, so the checks can go by slot number. At the end slots 0 to 4 hold e10, e11, e2, e12
// and e13. Lengths and seeds differ from element to element, so bytes served from a wrong slot
// would show.
TEST_F(Package, CacheKeepsTheTenMostRecentlyHitElements) {
    PakWriter w;
    for (int i = 0; i < 14; ++i) w.Compressed("\\e" + std::to_string(i), Pattern(100 + i, i));
    ASSERT_EQ(Load({{"a.pak", w.Build()}}), 1);
    auto id = [](int i) { return PakWriter::IdOf("\\e" + std::to_string(i)); };
    auto read = [&](int i) { EXPECT_EQ(ReadName(("\\e" + std::to_string(i)).c_str()), Pattern(100 + i, i)); };

    for (int i = 0; i < 10; ++i) read(i);
    ASSERT_EQ(CachedIds().size(), 10u);
    read(0);   // a hit: decoded once only, stays in slot 0
    read(10);  // all ten tie: the lowest slot goes
    EXPECT_EQ(CachedIds()[0], id(10));
    read(11);  // slot 1 (e1) was hit least recently now
    EXPECT_EQ(CachedIds()[1], id(11));
    read(2);   // hit
    read(12);  // e3 goes, not the freshly hit e2
    EXPECT_EQ(CachedIds()[2], id(2));
    EXPECT_EQ(CachedIds()[3], id(12));
    read(13);
    EXPECT_EQ(CachedIds()[4], id(13));
    EXPECT_EQ(CachedIds().size(), 10u);

    // An element handed out whole leaves the cache; reading decodes it again.
    IFile* f = g_OpenFile("\\e13");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetBuffer(), nullptr);
    // All ten slots were in use, so 9 shows that the entry really left the cache and is not shared
    // with the file that now holds the block.
    EXPECT_EQ(CachedIds().size(), 9u);
    for (uint32_t cached : CachedIds()) EXPECT_NE(cached, id(13));
    f->Seek(0, 0);
    EXPECT_EQ(ReadAll(f), Pattern(113, 13));
    EXPECT_EQ(CachedIds().size(), 10u);
    f->Release();
}

TEST_F(Package, ElementsOfEverySizeReadRightWhateverWasReadBefore) {
    // Decoded elements and packed bytes live in buffers that are used again
    // from one read to the next: every way of reading must show the
    // element's own bytes, whatever was read (or failed) before it, with
    // sizes around the buffers' steps and above the sizes that are kept.
    auto noise = [](size_t n, unsigned seed) {
        // There are no runs here, unlike in Pattern, so compression gains next to nothing and the
        // packed form stays about as long as the input.
        std::vector<uint8_t> v(n);
        unsigned x = seed + 7;
        for (auto& b : v) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 23);
        return v;
    };
    struct Elem {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Elem> elems;
    PakWriter w;
    unsigned seed = 1;
    for (size_t size : {0u, 1u, 100u, 4095u, 4096u, 4097u, 9000u, 70000u, 300000u}) {
        for (bool compressed : {false, true}) {
            Elem e{"\\size\\" + std::to_string(size) + (compressed ? ".z" : ".raw"), Pattern(size, seed++)};
            if (compressed) w.Compressed(e.name, e.bytes);
            else w.Plain(e.name, e.bytes);
            elems.push_back(std::move(e));
        }
    }
    // Packed bytes beyond what is kept between reads.
    elems.push_back({"\\noise.z", noise(290000, 3)});
    w.Compressed(elems.back().name, elems.back().bytes);
    // Decoding stops part way into its buffer, which then serves the next.
    w.Compressed("\\corrupt.z", noise(9000, 4));
    auto pak = w.Build();
    {
        const uint32_t id = PakWriter::IdOf("\\corrupt.z");
        // Byte 8 of the header holds the offset of the index. An entry is 16 bytes: id at 0, data
        // offset at 4, size at 8, and at 12 a word whose low 24 bits are the stored size. The
        // search below has no end test, so the id must be in the package.
        const uint32_t index = plat::LoadLE32(pak.data() + 8);
        uint32_t at = index;
        while (plat::LoadLE32(pak.data() + at) != id) at += 16;
        const uint32_t off = plat::LoadLE32(pak.data() + at + 4);
        const uint32_t stored = plat::LoadLE32(pak.data() + at + 12) & 0xFFFFFF;
        // The first half stays intact, so the decoder can write some real output before it meets
        // the damage.
        for (uint32_t i = stored / 2; i < stored; ++i) pak[off + i] = 0xFF;
    }
    ASSERT_EQ(Load({{"a.pak", pak}}), 1);

    enum Way { Whole, Pieces, SeekThenRest, Buffer };
    for (int round = 0; round < 4; ++round) {
        for (size_t k = 0; k < elems.size(); ++k) {
            // There are 19 elements and 7 shares no factor with 19, so each round visits every
            // element once, in the order 0, 7, 14, 2 and so on. In round 0, k = 11 gives 77 % 19 =
            // 1, the empty compressed element, with way 3: even a size of 0 must give a buffer
            // that is not null. With a multiple of 7 elements, some would never be visited.
            const Elem& e = elems[(k * 7 + round * 3) % elems.size()];
            const Way way = static_cast<Way>((k + round) % 4);
            SCOPED_TRACE(e.name + " way " + std::to_string(way) + " round " + std::to_string(round));
            IFile* f = g_OpenFile(e.name.c_str());
            ASSERT_NE(f, nullptr);
            std::vector<uint8_t> got;
            size_t from = 0;
            if (way == Whole) {
                // Ten bytes more than the element has are asked for, so Read itself must stop at
                // the end.
                got.resize(e.bytes.size() + 10);
                got.resize(f->Read(got.data(), static_cast<unsigned int>(got.size())));
            } else if (way == Pieces) {
                uint8_t piece[4000];
                for (unsigned int r; (r = f->Read(piece, sizeof piece)) > 0;) got.insert(got.end(), piece, piece + r);
            } else if (way == SeekThenRest) {
                // For 70000 bytes the read starts at 23333 and asks for 70000, of which 46667 are
                // left.
                from = e.bytes.size() / 3;
                f->Seek(static_cast<int>(from), 0);
                got.resize(e.bytes.size());
                got.resize(f->Read(got.data(), static_cast<unsigned int>(got.size())));
            } else {
                const auto* b = static_cast<const uint8_t*>(f->GetBuffer());
                ASSERT_NE(b, nullptr);
                got.assign(b, b + f->Size());
            }
            // With four iterators std::equal compares the lengths too, so a short or long read
            // fails even when the bytes it did return are right.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), e.bytes.begin() + from, e.bytes.end()));
            f->Release();

            // The broken element fails every time and leaves the cache as it was.
            const auto cached = CachedIds();
            IFile* bad = g_OpenFile("\\corrupt.z");
            ASSERT_NE(bad, nullptr);
            uint8_t c[64];
            EXPECT_EQ(bad->Read(c, sizeof c), 0u);
            EXPECT_EQ(bad->GetBuffer(), nullptr);
            bad->Release();
            EXPECT_EQ(CachedIds(), cached);
        }
    }
}

TEST_F(Package, FourThreadsReadAtOnce) {
    PakWriter w;
    const int kElems = 24;
    for (int i = 0; i < kElems; ++i) {
        if (i % 2) w.Compressed("\\t\\" + std::to_string(i), Pattern(3000 + 97 * i, i));
        else w.Plain("\\t\\" + std::to_string(i), Pattern(3000 + 97 * i, i));
    }
    ASSERT_EQ(Load({{"a.pak", w.Build()}}), 1);
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                // The threads start at elements 0, 5, 10 and 15, and as 7 shares no factor with 24
                // each one reaches every element within 24 rounds. The elements outnumber the ten
                // cache slots, so entries are replaced while other threads are reading.
                const int i = (round * 7 + t * 5) % kElems;
                IFile* f = g_OpenFile(("\\t\\" + std::to_string(i)).c_str());
                if (!f) {
                    ++bad;
                    continue;
                }
                std::vector<uint8_t> got;
                uint8_t piece[333];
                unsigned int r;
                while ((r = f->Read(piece, sizeof(piece))) > 0) got.insert(got.end(), piece, piece + r);
                if (got != Pattern(3000 + 97 * i, i)) ++bad;
                // Every fifth round also takes the whole block after the piecewise read. The
                // second call's answer is the one compared, so both calls must succeed.
                if (round % 5 == 0 && (!f->GetBuffer() || std::memcmp(f->GetBuffer(), got.data(), got.size()))) ++bad;
                f->Release();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(Package, SpriteFramesOneByOne) {
    const std::vector<std::vector<uint8_t>> frames = {paktest::Frame(4, 3, 1), paktest::Frame(9, 2, 2),
                                                      paktest::Frame(1, 1, 3), paktest::Frame(30, 20, 4)};
    PakWriter w;
    w.SpriteByFrame("\\spr\\packed.spr", frames, true);
    w.SpriteByFrame("\\spr\\plain.spr", frames, false, 256);
    w.Plain("\\spr\\whole.spr", paktest::SpriteFile(frames));
    // The filler package takes index 0, so the index 1 expected below cannot be a default value.
    ASSERT_EQ(Load({{"pad.pak", PakWriter().Plain("\\x", Bytes("x")).Build()}, {"spr.pak", w.Build()}}), 2);

    for (const char* n : {"\\spr\\packed.spr", "\\SPR\\Plain.spr"}) {
        // The pointer starts as a non-null dummy to show that SprGetHeader sets it itself. Null
        // tells the caller that the frames are stored one by one and come from SprGetFrame.
        SPROFFS* offs = reinterpret_cast<SPROFFS*>(1);
        SPRHEAD* h = SprGetHeader(n, &offs);
        ASSERT_NE(h, nullptr) << n;
        EXPECT_EQ(offs, nullptr);
        EXPECT_EQ(h->Frames, 4);
        EXPECT_EQ(h->Width, 64);
        EXPECT_EQ(h->CenterY, 40);
        EXPECT_EQ(SprHeaderPakIndex(h), 1);
        // Frames in any order, each decoded alone.
        for (int k : {3, 0, 2, 1}) {
            SPRFRAME* fr = SprGetFrame(h, k);
            ASSERT_NE(fr, nullptr) << n << " frame " << k;
            EXPECT_EQ(fr->Width, frames[k][0]);
            EXPECT_EQ(std::memcmp(fr, frames[k].data(), frames[k].size()), 0);
            SprReleaseFrame(fr);
        }
        EXPECT_EQ(SprGetFrame(h, 4), nullptr);
        EXPECT_EQ(SprGetFrame(h, -1), nullptr);
        SprReleaseHeader(h);
    }

    // A sprite element stored whole comes with its frame table.
    SPROFFS* offs = nullptr;
    SPRHEAD* h = SprGetHeader("\\spr\\whole.spr", &offs);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(offs, nullptr);
    // Offsets count from the first byte after the frame table, so frame 1 starts where frame 0
    // ends. The frames of such a sprite are reached through the table, and SprGetFrame gives null
    // for it.
    EXPECT_EQ(offs[1].Offset, frames[0].size());
    EXPECT_EQ(offs[3].Length, frames[3].size());
    EXPECT_EQ(SprGetFrame(h, 0), nullptr);
    SprReleaseHeader(h);

    // A loose sprite: whole, package number -1.
    WriteFile("spr/loose.spr", paktest::SpriteFile(frames));
    h = SprGetHeader("\\spr\\loose.spr", &offs);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SprHeaderPakIndex(h), -1);
    // The data begins right after the last of the h->Frames table entries. It is read before the
    // header is released, and the table has no release call of its own.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(offs + h->Frames);
    EXPECT_EQ(std::memcmp(data + offs[2].Offset, frames[2].data(), frames[2].size()), 0);
    EXPECT_EQ(SprGetFrame(h, 0), nullptr);
    SprReleaseHeader(h);

    // Refused: more than 256 colours, a frame past the data, no magic.
    WriteFile("spr/colours.spr", paktest::SpriteFile(frames, 257));
    auto shortTable = paktest::SpriteFile(frames);
    // One byte less is enough: the last frame's offset plus its length now ends past the data.
    shortTable.resize(shortTable.size() - 1);
    WriteFile("spr/short.spr", shortTable);
    WriteFile("spr/text.spr", "not a sprite at all, but long enough");
    for (const char* n : {"\\spr\\colours.spr", "\\spr\\short.spr", "\\spr\\text.spr", "\\spr\\none.spr", "",
                          static_cast<const char*>(nullptr)}) {
        offs = reinterpret_cast<SPROFFS*>(1);
        EXPECT_EQ(SprGetHeader(n, &offs), nullptr) << (n ? n : "(null)");
        EXPECT_EQ(offs, nullptr);
    }
    EXPECT_EQ(SprGetFrame(nullptr, 0), nullptr);
    SprReleaseHeader(nullptr);
    SprReleaseFrame(nullptr);
}

// The sides are rounded up to multiples of 16, so 20 by 12 becomes 32 by 16. At two bytes a pixel
// that is 1024 bytes to compare, and the second argument must change them. A bad, missing or null
// name gives a null image, which release_image accepts.
TEST_F(Package, JpegPicturesFromPackagesAndLooseFiles) {
    const auto jpg = testjpeg::Make(20, 12, testjpeg::Sampling::S420);
    PakWriter w;
    w.Compressed("\\pic\\a.jpg", jpg);
    ASSERT_EQ(Load({{"a.pak", w.Build()}}), 1);
    WriteFile("pic/b.jpg", jpg);
    WriteFile("pic/bad.jpg", "no picture here");
    for (const char* n : {"\\pic\\a.jpg", "\\pic\\b.jpg"}) {
        KVDImageContent* img = get_jpg_image(n, 0x7FFF);
        ASSERT_NE(img, nullptr) << n;
        EXPECT_EQ(img->nWidth, 32);  // whole 16-pixel blocks
        EXPECT_EQ(img->nHeight, 16);
        KVDImageContent* img565 = get_jpg_image(n, 0xFFFF);
        ASSERT_NE(img565, nullptr);
        EXPECT_NE(std::memcmp(img->Data, img565->Data, 32 * 16 * 2), 0);
        release_image(img565);
        release_image(img);
    }
    EXPECT_EQ(get_jpg_image("\\pic\\bad.jpg", 0x7FFF), nullptr);
    EXPECT_EQ(get_jpg_image("\\pic\\none.jpg", 0x7FFF), nullptr);
    EXPECT_EQ(get_jpg_image(nullptr, 0x7FFF), nullptr);
    release_image(nullptr);
}
