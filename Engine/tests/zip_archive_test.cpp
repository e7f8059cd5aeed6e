/*
 * Checks reading of members from zip archives built in memory, written to disk and opened through
 * a KZipList. Once the list is open and zip mode is on, KZipFile looks a name up across the
 * archives in order and serves the unpacked bytes; in mode 0 it reads loose files instead. The
 * mode is global, so the fixture resets it after each test. The later tests damage single fields
 * or bytes and check that an unreadable member fails by itself, while an archive with a bad
 * directory or end record is refused whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KZipFile.h"
#include "support/EngineFileFixture.h"
#include "support/ZipWriter.h"

using ziptest::Build;
using ziptest::Member;

namespace {

// Repeatable data: the same n and seed give the same bytes. Runs of 30 bytes alternate, one
// pseudo-random and then two of repeating text, so bytes 0-29 are noise and 30-89 are text.
// Deflate therefore gets both literals and matches to encode.
std::vector<uint8_t> Sample(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 3;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = (i / 30) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("zip data "[i % 9]);
    }
    return v;
}

Member Stored(const std::string& name, std::vector<uint8_t> data) {
    Member m;
    m.name = name;
    m.data = std::move(data);
    m.method = 0;
    return m;
}

// The method is left at Member's default, which the callers rely on being deflate; only level and
// strategy are set here.
Member Deflated(const std::string& name, std::vector<uint8_t> data, int level = 6, int strategy = Z_DEFAULT_STRATEGY) {
    Member m;
    m.name = name;
    m.data = std::move(data);
    m.level = level;
    m.strategy = strategy;
    return m;
}

// Rewinds first, so the result does not depend on the cursor. The vector is cut to the count Read
// returns, which makes a short read show up as a length mismatch when compared.
std::vector<uint8_t> ReadAll(KZipFile& f) {
    std::vector<uint8_t> v(f.Size());
    f.Seek(0, 0);
    v.resize(f.Read(v.data(), static_cast<unsigned int>(v.size())));
    return v;
}

class ZipArchives : public EngineFileFixture {
protected:
    // The zip mode outlives the test object, so it goes back to 0 here; otherwise the next test
    // would start in the mode this one left.
    void TearDown() override {
        g_SetZipFileMode(0);
        EngineFileFixture::TearDown();
    }
    // Writes the archives under zips/ and opens them as the list.
    void OpenList(KZipList& list, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& zips,
                  std::vector<std::string> names = {}) {
        for (auto& z : zips) {
            WriteFile("zips/" + z.first, z.second);
            // With no names given, each archive goes in under its own file name: the first because
            // names is empty, the later ones because names is still shorter than zips. A caller's
            // list that is long enough is used as it stands.
            if (names.empty() || names.size() < zips.size()) names.push_back(z.first);
        }
        // A failed ASSERT returns from this helper only, and zip mode is then not switched on.
        ASSERT_EQ(list.OpenList("\\zips", names), 1);
        g_SetZipFileMode(1);
    }
};

TEST_F(ZipArchives, StoredAndDeflatedMembersRead) {
    // Covers the deflate block kinds: Z_FIXED asks for fixed Huffman codes and level 0 for stored
    // blocks. The 70000-byte member is larger than deflate's 32 KB window, the zeros give long
    // matches, and the two empty members must still open and count.
    const std::vector<Member> members = {
        Stored("Data/One.txt", Sample(500, 1)),
        Deflated("data/two.bin", Sample(70000, 2)),
        Deflated("fixed.bin", Sample(3000, 3), 6, Z_FIXED),
        Deflated("blocks.bin", Sample(2000, 4), 0),
        Deflated("zeros.bin", std::vector<uint8_t>(100000, 0), 9),
        Stored("empty.txt", {}),
        Deflated("empty.bin", {}),
    };
    KZipList list;
    OpenList(list, {{"a.zip", Build(members).bytes}});
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Archive(0).GetMemberCount(), static_cast<int>(members.size()));

    for (const Member& m : members) {
        // Members are found by name id: backslashes and any case.
        std::string name = "\\" + m.name;
        // "Data/One.txt" is asked for as "\DATA\ONE.TXT".
        for (char& c : name) {
            if (c == '/') c = '\\';
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        KZipFile f;
        ASSERT_EQ(f.Open(name.c_str()), 1) << m.name;
        EXPECT_EQ(f.GetZipIndex(), 0);
        EXPECT_EQ(f.Size(), m.data.size()) << m.name;
        EXPECT_EQ(ReadAll(f), m.data) << m.name;
        // ReadAll left the cursor at the end. The name merely serves as a one-byte buffer; it
        // holds at least the backslash.
        EXPECT_EQ(f.Read(&name[0], 1), 0u);  // nothing left
    }

    // Relative names are taken from the file path the list set.
    KZipFile rel;
    // The list was opened on "\zips", so ".." climbs to the root and the name becomes
    // "\data\one.txt".
    EXPECT_EQ(rel.Open("..\\data\\one.txt"), 1);
    KZipFile missing;
    EXPECT_EQ(missing.Open("\\data\\three.txt"), 0);
    EXPECT_EQ(missing.Size(), 0u);
}

TEST_F(ZipArchives, SeekTellAndSave) {
    auto data = Sample(100, 5);
    KZipList list;
    OpenList(list, {{"a.zip", Build({Deflated("m.bin", data)}).bytes}});
    KZipFile f;
    ASSERT_EQ(f.Open("\\m.bin"), 1);
    // Origin 0 is the start, 1 the cursor and 2 the last byte, not one past it. Results are
    // clamped to 0..99 for these 100 bytes: 99 - 9 = 90, 90 + 5 = 95, then 500 stops at 99 and
    // -500 at 0.
    EXPECT_EQ(f.Seek(0, 2), 99);
    EXPECT_EQ(f.Seek(-9, 2), 90);
    EXPECT_EQ(f.Seek(5, 1), 95);
    EXPECT_EQ(f.Seek(500, 0), 99);
    EXPECT_EQ(f.Seek(-500, 1), 0);
    EXPECT_EQ(f.Seek(10, 0), 10);
    EXPECT_EQ(f.Tell(), 10);
    uint8_t buf[200];
    ASSERT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 5), std::vector<uint8_t>(data.begin() + 10, data.begin() + 15));
    EXPECT_EQ(f.Tell(), 15);
    // Asks for 200 but gets the 100 - 15 = 85 bytes that remain.
    EXPECT_EQ(f.Read(buf, 200), 85u);

    // The cursor stands at the end here, yet the whole member is written: Save does not start from
    // the cursor.
    ASSERT_EQ(f.Save("\\out\\saved.bin"), 1);
    EXPECT_EQ(ReadFile("out/saved.bin"), std::string(data.begin(), data.end()));
    f.Close();
    EXPECT_EQ(f.GetZipIndex(), -1);
    EXPECT_EQ(f.Size(), 0u);
}

TEST_F(ZipArchives, ArchivesAreSearchedInListOrder) {
    auto first = Build({Stored("same.txt", ziptest::Bytes("from first")), Stored("one.txt", ziptest::Bytes("1"))});
    auto second = Build({Stored("same.txt", ziptest::Bytes("from second")), Stored("two.txt", ziptest::Bytes("2"))});
    KZipList list;
    WriteFile("zips/first.zip", first.bytes);
    WriteFile("zips/second.zip", second.bytes);
    // A missing archive keeps its place in the list.
    ASSERT_EQ(list.OpenList("\\zips", {"first.zip", "missing.zip", "second.zip"}), 1);
    g_SetZipFileMode(1);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_FALSE(list.Archive(1).IsOpen());

    KZipFile f;
    ASSERT_EQ(f.Open("\\same.txt"), 1);
    EXPECT_EQ(f.GetZipIndex(), 0);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("from first"));
    // The same object is opened again without Close; the new member replaces the old one.
    ASSERT_EQ(f.Open("\\two.txt"), 1);
    // The index is the place in the list, so the missing archive still counts and second.zip is 2.
    EXPECT_EQ(f.GetZipIndex(), 2);
    EXPECT_EQ(list.GetActive(), 2);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("2"));

    uint32_t offset = 0, size = 0;
    EXPECT_EQ(list.Search("\\one.txt", &offset, &size), 0);
    // The offset is that of the member's local header, not of its data.
    EXPECT_EQ(offset, first.localOffsets[1]);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(list.Search("\\nowhere.txt", &offset, &size), -1);

    // A path that is too long is refused; closing empties the list.
    EXPECT_EQ(list.OpenList(("\\" + std::string(31, 'p')).c_str(), {"first.zip"}), 0);
    list.Close();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(f.Open("\\same.txt"), 0);
}

// The list comes from the [Package] section: Path names the folder, and the keys 0, 1, 2 and so on
// name the archives up to the first gap.
TEST_F(ZipArchives, ArchiveListFromIniFile) {
    WriteFile("zips/z0.zip", Build({Stored("zero.txt", ziptest::Bytes("0"))}).bytes);
    WriteFile("zips/z1.zip", Build({Stored("one.txt", ziptest::Bytes("1"))}).bytes);
    WriteFile("zips/z3.zip", Build({Stored("three.txt", ziptest::Bytes("3"))}).bytes);
    // Key 2 is missing: the list stops after keys 0 and 1.
    WriteFile("zip.ini", "[Package]\r\nPath=\\zips\r\n0=z0.zip\r\n1=z1.zip\r\n3=z3.zip\r\n");
    KZipList list;
    ASSERT_EQ(list.Open("\\zip.ini"), 1);
    g_SetZipFileMode(1);
    EXPECT_EQ(list.GetCount(), 2);
    KZipFile f;
    EXPECT_EQ(f.Open("\\one.txt"), 1);
    EXPECT_EQ(f.GetZipIndex(), 1);
    EXPECT_EQ(f.Open("\\three.txt"), 0);

    // An archive key without Path is not enough to open the list.
    WriteFile("nopath.ini", "[Package]\r\n0=z0.zip\r\n");
    EXPECT_EQ(list.Open("\\nopath.ini"), 0);
    // The path is 32 characters long, a backslash and 31 letters, the same length that OpenList
    // refuses.
    WriteFile("longpath.ini", "[Package]\r\nPath=\\" + std::string(31, 'p') + "\r\n0=z0.zip\r\n");
    EXPECT_EQ(list.Open("\\longpath.ini"), 0);
    EXPECT_EQ(list.Open("\\missing.ini"), 0);
}

TEST_F(ZipArchives, FileModeZeroReadsThroughTheFileLayer) {
    // The loose file and the zip member share a name but differ in content, so the bytes read tell
    // which source was used.
    WriteFile("loose/a.txt", "loose bytes");
    KZipList list;
    OpenList(list, {{"a.zip", Build({Stored("loose/a.txt", ziptest::Bytes("zipped"))}).bytes}});
    // OpenList has just switched zip mode on, so it has to be turned off again here.
    g_SetZipFileMode(0);
    KZipFile f;
    ASSERT_EQ(f.Open("\\loose\\a.txt"), 1);
    EXPECT_EQ(f.GetZipIndex(), -1);
    EXPECT_EQ(f.Size(), 11u);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("loose bytes"));
    // Save still reports success in this case.
    EXPECT_EQ(f.Save("\\copy.txt"), 1);
    EXPECT_FALSE(Exists("copy.txt"));  // nothing is written for a loose file
    EXPECT_EQ(f.Open("\\loose\\missing.txt"), 0);

    g_SetZipFileMode(1);
    ASSERT_EQ(f.Open("\\loose\\a.txt"), 1);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("zipped"));

    // Without a zip list nothing opens in zip mode.
    KZipFile g;
    {
        // The global list pointer is cleared for a single Open and then put back, so the cleanup
        // after it runs with the pointer it had before.
        KZipList* saved = g_pZipList;
        g_pZipList = nullptr;
        EXPECT_EQ(g.Open("\\loose\\a.txt"), 0);
        g_pZipList = saved;
    }
}

TEST_F(ZipArchives, UnhandledMembersFailAlone) {
    auto good = Sample(400, 6);
    std::vector<Member> members;
    members.push_back(Deflated("good.bin", good));
    Member encrypted = Deflated("encrypted.bin", Sample(50, 7));
    // Bit 0 of the zip flags marks an encrypted member.
    encrypted.flags = 1;
    members.push_back(encrypted);
    Member descriptor = Deflated("descriptor.bin", Sample(50, 8));
    // Bit 3 says that the CRC and sizes follow the data in a descriptor instead of standing in the
    // local header.
    descriptor.flags = 8;
    members.push_back(descriptor);
    Member bzip = Stored("bzip.bin", Sample(50, 9));
    // Method 12 is bzip2 in the zip format.
    bzip.method = 12;
    members.push_back(bzip);
    Member badBlock = Deflated("badblock.bin", Sample(50, 10));
    badBlock.useRaw = true;
    // 0x07 is 111 in binary: the lowest bit marks the final block and the next two give type 3.
    badBlock.raw = {0x07, 0x00, 0x00, 0x00};  // final block of the reserved type 3
    members.push_back(badBlock);
    Member cut = Deflated("cut.bin", Sample(5000, 11));
    cut.useRaw = true;
    cut.raw = ziptest::Deflate(cut.data);
    // Half of a valid stream: the input runs out before the final block ends.
    cut.raw.resize(cut.raw.size() / 2);
    members.push_back(cut);
    Member tooBig = Deflated("toobig.bin", Sample(5000, 12));
    tooBig.claimedSize = 4000;  // inflates past the size the directory gives
    members.push_back(tooBig);
    Member tooSmall = Deflated("toosmall.bin", Sample(500, 13));
    // The opposite case: the stream ends properly after 500 bytes, short of the 600 claimed.
    tooSmall.claimedSize = 600;
    members.push_back(tooSmall);
    Member storedLie = Stored("storedlie.bin", Sample(100, 14));
    // A stored member is a plain copy, so its size of 90 cannot agree with 100 packed bytes.
    storedLie.claimedSize = 90;
    members.push_back(storedLie);
    Member huge = Deflated("huge.bin", Sample(10, 15));
    huge.claimedSize = 0xFFFFFFF0;  // no 4 GB buffer for 20 bytes of input
    members.push_back(huge);
    members.push_back(Stored("last.txt", ziptest::Bytes("still here")));

    KZipList list;
    OpenList(list, {{"a.zip", Build(members).bytes}});
    // Skips the first and last members, the two intact ones. They stand on either side of the bad
    // entries to show that the directory is read past them.
    for (size_t i = 1; i + 1 < members.size(); ++i) {
        KZipFile f;
        EXPECT_EQ(f.Open(("\\" + members[i].name).c_str()), 0) << members[i].name;
        EXPECT_EQ(f.GetZipIndex(), -1);
        EXPECT_EQ(f.Size(), 0u);
    }
    KZipFile f;
    ASSERT_EQ(f.Open("\\good.bin"), 1);
    EXPECT_EQ(ReadAll(f), good);
    ASSERT_EQ(f.Open("\\last.txt"), 1);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("still here"));
}

// Bytes damaged after packing can still decode to the right size; the CRC-32
// of the central directory catches them, and only that member fails.
TEST_F(ZipArchives, MembersFailingTheirChecksumFailAlone) {
    const auto good = Sample(600, 20);
    struct Case {
        const char* name;
        Member member;
        size_t flipAt;  // offset into the packed bytes to damage, or npos
    };
    const size_t none = std::string::npos;
    Member dirLies = Deflated("dirlies.bin", Sample(300, 21));
    // The data stays intact here and the recorded checksum is wrong instead.
    dirLies.claimedCrc = 0x12345678;
    std::vector<Case> cases = {
        {"stored.bin", Stored("stored.bin", Sample(300, 22)), 150},
        // Level 0 packs into stored blocks: a flipped data byte inflates fine.
        {"deflated0.bin", Deflated("deflated0.bin", Sample(300, 23), 0), 100},
        {"dirlies.bin", dirLies, none},
    };
    std::vector<Member> members = {Deflated("good.bin", good)};
    for (const Case& c : cases) members.push_back(c.member);
    members.push_back(Stored("last.txt", ziptest::Bytes("still here")));
    // The archive is built before any byte is flipped, so the recorded CRCs belong to the
    // undamaged data.
    auto built = Build(members);
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].flipAt == none) continue;
        // Packed data follows the 30-byte fixed local header and the name. good.bin comes first,
        // so case i is member i + 1. For stored.bin, with a name of 10 characters, data starts 40
        // bytes after the header and the flipped byte is at 190.
        const uint32_t dataStart = built.localOffsets[i + 1] + 30 + static_cast<uint32_t>(members[i + 1].name.size());
        built.bytes[dataStart + cases[i].flipAt] ^= 0x5A;
    }

    KZipList list;
    OpenList(list, {{"a.zip", built.bytes}});
    for (const Case& c : cases) {
        KZipFile f;
        EXPECT_EQ(f.Open((std::string("\\") + c.name).c_str()), 0) << c.name;
        EXPECT_EQ(f.GetZipIndex(), -1) << c.name;
        EXPECT_EQ(f.Size(), 0u) << c.name;
    }
    KZipFile f;
    ASSERT_EQ(f.Open("\\good.bin"), 1);
    EXPECT_EQ(ReadAll(f), good);
    ASSERT_EQ(f.Open("\\last.txt"), 1);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("still here"));
}

TEST_F(ZipArchives, HostileArchivesAreSurvived) {
    const std::vector<Member> members = {Deflated("a.bin", Sample(300, 16)), Stored("b.txt", ziptest::Bytes("bee"))};
    const auto built = Build(members);
    const auto& good = built.bytes;
    // Returns a changed copy and leaves the good archive alone, so the cases do not add up. The
    // patch must fit inside the archive, as it overwrites without growing it.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto v = good;
        for (size_t i = 0; i < bytes.size(); ++i) v[at + i] = bytes[i];
        return v;
    };
    // The end record is 22 bytes when the archive has no comment. Within it the entry count is at
    // 8, the directory size at 12, its offset at 16 and the comment length at 20, all
    // little-endian.
    const size_t end = good.size() - 22;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> refused = {
        {"empty file", {}},
        {"no local header first", patched(0, {'P', 'K', 9, 9})},
        {"no end record", patched(end, {0, 0, 0, 0})},
        {"archive comment", [&] {
             auto v = patched(end + 20, {3, 0});
             v.insert(v.end(), {'a', 'b', 'c'});
             return v;
         }()},
        {"bogus entry count", patched(end + 8, {0xFF, 0xFF})},
        {"directory offset past the end", patched(end + 16, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"directory size past the end", patched(end + 12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"broken directory signature", patched(built.dirOffset, {'X'})},
        {"name length past the directory", patched(built.dirOffset + 28, {0xFF, 0x7F})},
    };
    // The cuts are lengths kept: 10 ends inside the first local header, 40 is 5 bytes into the
    // packed data of a.bin (30 + 5 for header and name), size - 23 loses the end record and one
    // directory byte, and size - 1 only the last byte.
    for (size_t cut : {size_t(10), size_t(40), good.size() / 2, good.size() - 23, good.size() - 1})
        refused.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))});
    for (auto& c : refused) {
        WriteFile("bad.zip", c.bytes);
        KZipData z;
        EXPECT_EQ(z.Open("\\bad.zip"), 0) << c.what;
        uint32_t o = 0, s = 0;
        // After a refused Open the object must still answer a search, with 0 for not found.
        // KZipList::Search differs: it returns an index, or -1.
        EXPECT_EQ(z.Search("\\a.bin", &o, &s), 0) << c.what;
    }

    // Archives that open, with members that cannot be read.
    std::vector<Case> broken = {
        {"local offset bogus", patched(built.dirOffset + 42, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"local offset not at a header", patched(built.dirOffset + 42, {5, 0, 0, 0})},
        {"compressed size past the end", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"name length past the end", patched(26, {0xFF, 0xFF})},
        {"corrupt stream", patched(30 + 5, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    // a.bin is the first member, with its local header at 0: compressed size at 18, name length at
    // 26, packed data at 30 + 5. A first packed byte of 0xFF has its low three bits set, which
    // again means the reserved block type. In the directory entry, the local offset is at 42.
    KZipList list;
    for (auto& c : broken) {
        WriteFile("zips/broken.zip", c.bytes);
        // The file is rewritten under the same name and the list reopened each round, so each case
        // must replace what the previous one loaded.
        ASSERT_EQ(list.OpenList("\\zips", {"broken.zip"}), 1);
        g_SetZipFileMode(1);
        KZipFile f;
        EXPECT_EQ(f.Open("\\a.bin"), 0) << c.what;
        // The other member reads, unless its directory entry was the one hit.
        EXPECT_EQ(f.Open("\\b.txt"), 1) << c.what;
        EXPECT_EQ(ReadAll(f), ziptest::Bytes("bee")) << c.what;
    }
}

TEST_F(ZipArchives, OverlongNamesAreLeftOut) {
    std::string longName(300, 'n');
    std::string maxName(259, 'm');
    KZipList list;
    OpenList(list, {{"a.zip", Build({Stored(longName, ziptest::Bytes("long")), Stored(maxName, ziptest::Bytes("max")),
                                      Stored("short.txt", ziptest::Bytes("short"))})
                                    .bytes}});
    // The 300-character name is dropped and the 259-character one kept, and the entry after them
    // is still counted.
    EXPECT_EQ(list.Archive(0).GetMemberCount(), 2);
    uint32_t o = 0, s = 0;
    // Looks up by id directly, made from the name as stored in the archive, with no leading
    // backslash.
    EXPECT_EQ(list.Archive(0).SearchId(KZipData::MemberId(maxName.c_str(), maxName.size()), &o, &s), 1);
    EXPECT_EQ(s, 3u);
    KZipFile f;
    ASSERT_EQ(f.Open("\\short.txt"), 1);
    EXPECT_EQ(ReadAll(f), ziptest::Bytes("short"));
}

}  // namespace
