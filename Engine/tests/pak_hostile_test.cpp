/*
 * Damages packages on purpose, in the header, the index, the elements and the sprite tables, and
 * checks that everything around the damage still reads. A test builds a package, overwrites chosen
 * fields in the finished bytes and only then calls Load, because the offsets to patch are known
 * only after Build. Depending on the place of the damage, the failure shows when the package is
 * loaded, when an element is read, or when a sprite header or frame is fetched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/KFile.h"
#include "engine/KPakList.h"
#include "engine/KSprHead.h"
#include "support/PakFixture.h"

using paktest::Bytes;
using paktest::PakWriter;

namespace {

// Missing, unreadable and empty elements all give an empty vector, so good and broken names can go
// through the same call.
std::vector<uint8_t> ReadName(const char* name) {
    IFile* f = g_OpenFile(name);
    if (!f) return {};
    std::vector<uint8_t> v(f->Size());
    v.resize(f->Read(v.data(), static_cast<unsigned int>(v.size())));
    f->Release();
    return v;
}

// The index entry of an id inside a built package, for patching.
size_t EntryAt(const std::vector<uint8_t>& pak, uint32_t id) {
    // The header holds the entry count at byte 4 and the index offset at byte 8. The result is a
    // position in the whole package, so callers add 4 for the data offset, 8 for the size and 12
    // for the stored size and method.
    const uint32_t index = plat::LoadLE32(pak.data() + 8);
    const uint32_t count = plat::LoadLE32(pak.data() + 4);
    for (uint32_t i = 0; i < count; ++i)
        if (plat::LoadLE32(pak.data() + index + i * 16) == id) return index + i * 16;
    ADD_FAILURE() << "no entry";
    return 0;
}

class HostilePackage : public PakFixture {};

}  // namespace

TEST_F(HostilePackage, BrokenPackagesAreSkippedAndTheOthersOpen) {
    const auto good = PakWriter().Plain("\\good.txt", Bytes("good")).Build();
    auto patched = [&](size_t at, uint32_t v) {
        auto p = good;
        plat::StoreLE32(p.data() + at, v);
        return p;
    };
    std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 20);
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 32);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto shortIndex = good;
    shortIndex.resize(shortIndex.size() - 1);
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Ten broken packages stand before the good one, so a failure that stopped the loading would
    // lose it. The highest count is there for the arithmetic: 0xFFFFFFFF entries of 16 bytes do
    // not fit in 32 bits, and a wrapped product would be 0xFFFFFFF0. An index offset of 16 points
    // into the 32-byte header.
    ASSERT_EQ(Load({{"trunc.pak", truncatedHeader},
                    {"header.pak", headerOnly},
                    {"magic.pak", badMagic},
                    {"count0.pak", patched(4, 0)},
                    {"countmax.pak", patched(4, 0xFFFFFFFFu)},
                    {"index_past.pak", patched(8, size)},
                    {"index_low.pak", patched(8, 16)},
                    {"data_past.pak", patched(12, size + 100)},
                    {"short_index.pak", shortIndex},
                    {"empty.pak", {}},
                    {"good.pak", good}}),
              1);
    EXPECT_EQ(ReadName("\\good.txt"), Bytes("good"));
}

TEST_F(HostilePackage, BadElementsFailAloneAndGoodOnesStillRead) {
    const auto payload = std::vector<uint8_t>(5000, 'z');
    PakWriter w;
    w.Plain("\\ok1.txt", Bytes("first good"));
    w.Plain("\\offset_past.bin", Bytes("abcdefgh"));
    w.Plain("\\size_mismatch.bin", Bytes("abcdefgh"));
    w.Compressed("\\corrupt.bin", payload);
    w.Compressed("\\too_long.bin", payload);
    w.Compressed("\\huge.bin", payload);
    w.Raw(PakWriter::IdOf("\\method.bin"), Bytes("abcd"), 4, 0x05);
    w.Raw(PakWriter::IdOf("\\not_nrv.bin"), Bytes("\xff\xff\xff\xff\xff\xff\xff\xff"), 64, 0x01);
    w.Compressed("\\ok2.bin", payload);
    auto pak = w.Build();

    // The data now starts 4 bytes before the end of the package, while 8 bytes are stored.
    plat::StoreLE32(pak.data() + EntryAt(pak, PakWriter::IdOf("\\offset_past.bin")) + 4,
                    static_cast<uint32_t>(pak.size()) - 4);
    // A plain element must have equal size and stored size; here 9 is claimed and 8 are stored.
    plat::StoreLE32(pak.data() + EntryAt(pak, PakWriter::IdOf("\\size_mismatch.bin")) + 8, 9);
    {
        const size_t e = EntryAt(pak, PakWriter::IdOf("\\corrupt.bin"));
        const uint32_t off = plat::LoadLE32(pak.data() + e + 4);
        const uint32_t stored = plat::LoadLE32(pak.data() + e + 12) & 0xFFFFFF;
        for (uint32_t i = stored / 3; i < stored; i += 2) pak[off + i] ^= 0x5A;
    }
    // The stream is intact but decodes to 5000 bytes, one less than the entry now claims, so a
    // decode that ends early counts as a failure too.
    plat::StoreLE32(pak.data() + EntryAt(pak, PakWriter::IdOf("\\too_long.bin")) + 8, 5001);
    plat::StoreLE32(pak.data() + EntryAt(pak, PakWriter::IdOf("\\huge.bin")) + 8, 0xFFFFFFFFu);
    ASSERT_EQ(Load({{"a.pak", pak}}), 1);

    for (const char* n : {"\\offset_past.bin", "\\size_mismatch.bin", "\\corrupt.bin", "\\too_long.bin", "\\huge.bin",
                          "\\method.bin", "\\not_nrv.bin"}) {
        IFile* f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n;  // found by name: the failure shows on reading
        char c[16];
        EXPECT_EQ(f->Read(c, sizeof(c)), 0u) << n;
        EXPECT_EQ(f->GetBuffer(), nullptr) << n;
        f->Release();
        // A good element is read after each broken one, to show that the failure left nothing
        // behind in shared state.
        EXPECT_EQ(ReadName("\\ok1.txt"), Bytes("first good"));
    }
    EXPECT_EQ(ReadName("\\ok2.bin"), payload);
}

TEST_F(HostilePackage, UnsortedIndexOnlyMisses) {
    auto pak = PakWriter().Plain("\\a", Bytes("a")).Plain("\\b", Bytes("b")).Plain("\\c", Bytes("c")).Build();
    const uint32_t index = plat::LoadLE32(pak.data() + 8);
    // Swaps the first and third entries. The middle one keeps its place, so a search that starts
    // there still finds it, and an element that is found must hold its own letter.
    std::swap_ranges(pak.begin() + index, pak.begin() + index + 16, pak.begin() + index + 32);
    ASSERT_EQ(Load({{"a.pak", pak}}), 1);
    int found = 0;
    for (const char* n : {"\\a", "\\b", "\\c"}) {
        auto v = ReadName(n);
        if (!v.empty()) {
            ++found;
            EXPECT_EQ(v[0], n[1]);
        }
    }
    EXPECT_GE(found, 1);
}

TEST_F(HostilePackage, BadSpriteTablesAreRefused) {
    const std::vector<std::vector<uint8_t>> frames = {paktest::Frame(4, 3, 1), paktest::Frame(5, 2, 2)};
    PakWriter w;
    w.SpriteByFrame("\\good.spr", frames, true);
    w.SpriteByFrame("\\table_past.spr", frames, true);
    w.SpriteByFrame("\\frame_huge.spr", frames, true);
    w.SpriteByFrame("\\frame_min.spr", frames, false);
    w.SpriteByFrame("\\frame_small.spr", frames, false);
    w.SpriteByFrame("\\method2.spr", frames, true);
    w.SpriteByFrame("\\colours.spr", frames, true);
    w.SpriteByFrame("\\frames_many.spr", frames, true);
    w.SpriteByFrame("\\corrupt.spr", frames, true);
    w.Plain("\\whole_bad.spr", [&] {
        auto s = paktest::SpriteFile(frames);
        plat::StoreLE32(s.data() + 32 + 12 + 8, 0xFFFFFFF0u);  // frame 1's offset
        return s;
    }());
    auto pak = w.Build();
    auto elem = [&](const char* n) { return plat::LoadLE32(pak.data() + EntryAt(pak, PakWriter::IdOf(n)) + 4); };
    // The frame table follows the 32-byte header and 4 colours of 3 bytes, so it starts at byte
    // 44. An entry has 8 bytes: the stored size of the frame, then its length field.
    const uint32_t table = 32 + 4 * 3;
    plat::StoreLE32(pak.data() + elem("\\table_past.spr") + table, 0x7FFFFFF0u);
    plat::StoreLE32(pak.data() + elem("\\frame_huge.spr") + table + 4, 0x7FFFFFFFu);
    // This is the lowest 32-bit signed value, which has no positive counterpart: negating it
    // overflows.
    plat::StoreLE32(pak.data() + elem("\\frame_min.spr") + table + 4, 0x80000000u);
    plat::StoreLE32(pak.data() + elem("\\frame_small.spr") + table + 4, static_cast<uint32_t>(-4));
    // Byte 15 of the entry is the top byte of the word at 12, above the 24 bits of stored size,
    // and holds the method.
    pak[EntryAt(pak, PakWriter::IdOf("\\method2.spr")) + 15] = 0x12;
    plat::StoreLE16(pak.data() + elem("\\colours.spr") + 14, 300);
    // A table for 60000 frames would need 480000 bytes, far more than the element has.
    plat::StoreLE16(pak.data() + elem("\\frames_many.spr") + 12, 60000);
    {
        // Frame 0's compressed bytes zeroed: not a valid stream.
        const uint32_t at = elem("\\corrupt.spr") + table;
        // Two table entries of 8 bytes lie before the frame data, hence 16. The length to clear is
        // the first field of frame 0's entry.
        std::memset(pak.data() + at + 16, 0, plat::LoadLE32(pak.data() + at));
    }
    ASSERT_EQ(Load({{"s.pak", pak}}), 1);

    SPROFFS* offs = nullptr;
    // Damage to the colour count, the frame count or the extent of the frames is found while the
    // header is read, so no header comes back.
    for (const char* n : {"\\table_past.spr", "\\colours.spr", "\\frames_many.spr", "\\whole_bad.spr"})
        EXPECT_EQ(SprGetHeader(n, &offs), nullptr) << n;
    // Here the header and the table's extent hold up, so the header is returned and only fetching
    // frame 0 fails.
    for (const char* n : {"\\frame_huge.spr", "\\frame_min.spr", "\\frame_small.spr", "\\method2.spr", "\\corrupt.spr"}) {
        SPRHEAD* h = SprGetHeader(n, &offs);
        ASSERT_NE(h, nullptr) << n;
        EXPECT_EQ(SprGetFrame(h, 0), nullptr) << n;
        SprReleaseHeader(h);
    }
    // The frame after a broken one is still where the table says.
    SPRHEAD* h = SprGetHeader("\\frame_small.spr", &offs);
    SPRFRAME* f = SprGetFrame(h, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::memcmp(f, frames[1].data(), frames[1].size()), 0);
    SprReleaseFrame(f);
    SprReleaseHeader(h);

    h = SprGetHeader("\\good.spr", &offs);
    ASSERT_NE(h, nullptr);
    for (int k = 0; k < 2; ++k) {
        SPRFRAME* fr = SprGetFrame(h, k);
        ASSERT_NE(fr, nullptr);
        EXPECT_EQ(std::memcmp(fr, frames[k].data(), frames[k].size()), 0);
        SprReleaseFrame(fr);
    }
    SprReleaseHeader(h);
}
