/*
 * Builds package archives and packed files through the file fixture and checks which of them the
 * engine's readers accept, find and decode. Sample makes the data, Coded runs it through a codec,
 * and Archive sets the coded pieces behind a header and an index, so KPakData is read against a
 * layout spelled out here. The packed-file tests go the other way: KPakTool writes the file, and
 * its output is then read field by field or damaged at known header offsets. Names passed to the
 * engine start with a backslash, while the fixture's own calls use plain relative names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/KCodec.h"
#include "engine/KCodecLzo.h"
#include "engine/KFilePath.h"
#include "engine/KPakData.h"
#include "engine/KPakTool.h"
#include "platform/ByteReader.h"
#include "support/EngineFileFixture.h"

namespace {

// Blocks of 40 bytes alternate between one repeated letter and pseudo-random bytes, so a codec
// meets both compressible and incompressible stretches. Bytes 0 to 39 are 'a', 40 to 79 are noise,
// 80 to 119 are 'c'. The same size and seed give the same bytes again.
std::vector<uint8_t> Sample(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = (i / 40) % 2 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>('a' + (i / 40) % 26);
    }
    return v;
}

// The buffer starts at the size GetPackLen asks for and is cut to dwPackLen, the length Encode
// reports. The method must be one g_InitCodec knows, because the codec pointer is used without a
// check.
std::vector<uint8_t> Coded(int method, const std::vector<uint8_t>& data) {
    KCodec* c = nullptr;
    g_InitCodec(&c, method);
    std::vector<uint8_t> out(c->GetPackLen(static_cast<uint32_t>(data.size())));
    TCodeInfo ci{const_cast<uint8_t*>(data.data()), static_cast<uint32_t>(data.size()), out.data(), 0};
    c->Encode(&ci);
    out.resize(ci.dwPackLen);
    g_FreeCodec(&c, method);
    return out;
}

// The name goes through g_GetPackPath before it is hashed, so the index holds the id of the
// package path and not of the raw name.
uint32_t IdOf(const char* name) {
    char path[KFILE_PATH_MAX];
    g_GetPackPath(path, name);
    return g_FileName2Id(path);
}

struct Element {
    std::string name;
    std::vector<uint8_t> data;
};

// A "PACKAGE" archive of the elements, coded with the method.
std::vector<uint8_t> Archive(int method, const std::vector<Element>& elems, const char* magic = "PACKAGE") {
    struct Row {
        uint32_t id;
        std::vector<uint8_t> coded;
    };
    std::vector<Row> rows;
    for (auto& e : elems) rows.push_back({IdOf(e.name.c_str()), Coded(method, e.data)});
    // The index is written in ascending id order, whatever order the elements were given in.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    plat::ByteWriter w;
    // The header takes 16 bytes: the magic in 0 to 7, the count at 8 and the method at 12. The
    // tests below patch these offsets directly, so a change here must be carried over to them.
    w.fixedString(magic, 8).u32(static_cast<uint32_t>(rows.size())).u32(static_cast<uint32_t>(method));
    // Offsets count from the start of the file, past the header and 12 bytes per index row. With
    // four elements the first coded block begins at 16 + 48 = 64.
    uint32_t offset = 16 + 12 * static_cast<uint32_t>(rows.size());
    for (auto& r : rows) {
        w.u32(r.id).u32(offset).u32(static_cast<uint32_t>(r.coded.size()));
        offset += static_cast<uint32_t>(r.coded.size());
    }
    for (auto& r : rows) w.bytes(r.coded.data(), r.coded.size());
    return w.buffer();
}

class CodecPackedFiles : public EngineFileFixture {};

TEST_F(CodecPackedFiles, PackageArchiveElementsFoundAndDecoded) {
    const std::vector<Element> elems = {
        {"\\data\\one.txt", Sample(100, 1)},
        {"\\data\\Two.bin", Sample(5000, 2)},
        {"\\settings\\x.ini", Sample(1, 3)},
        {"\\a", {}},
    };
    for (int method : {CODEC_NONE, CODEC_LZO}) {
        WriteFile("arc.dat", Archive(method, elems));
        KPakData pak;
        ASSERT_EQ(pak.Open("\\arc.dat"), 1) << method;
        EXPECT_EQ(pak.GetCount(), elems.size());
        EXPECT_EQ(pak.GetMethod(), method);
        for (auto& e : elems) {
            uint32_t offset = 0, size = 0;
            ASSERT_EQ(pak.Search(e.name.c_str(), &offset, &size), 1) << e.name;
            std::vector<uint8_t> packed(size);
            EXPECT_EQ(pak.Seek(static_cast<int>(offset), 0), static_cast<int>(offset));
            ASSERT_EQ(pak.Read(packed.data(), size), size);
            // One spare byte keeps the buffer non-empty for the element without data, and makes
            // the capacity differ from the true length, so dwDataLen has to be set by the decoder
            // for the comparison to hold.
            std::vector<uint8_t> out(e.data.size() + 1);
            TCodeInfo ci{out.data(), static_cast<uint32_t>(out.size()), packed.data(), size};
            ASSERT_EQ(pak.Decode(&ci), 1) << e.name;
            out.resize(ci.dwDataLen);
            EXPECT_EQ(out, e.data) << e.name;
        }
        // Names are found through their package path: case and the current
        // file path do not matter.
        uint32_t offset = 0, size = 0;
        EXPECT_EQ(pak.Search("\\DATA\\ONE.TXT", &offset, &size), 1);
        // The file path is global state: the relative name resolves to \data\one.txt while it is
        // set, and it goes back to the root before the next codec's turn.
        g_SetFilePath("\\data");
        EXPECT_EQ(pak.Search("one.txt", &offset, &size), 1);
        g_SetFilePath("\\");

        // An absent id leaves the outputs alone.
        offset = 77, size = 88;
        EXPECT_EQ(pak.Search("\\data\\three.txt", &offset, &size), 0);
        EXPECT_EQ(offset, 77u);
        EXPECT_EQ(size, 88u);
        // A closed archive must answer quietly: nothing found, no bytes read, position 0.
        pak.Close();
        EXPECT_EQ(pak.Search("\\data\\one.txt", &offset, &size), 0);
        EXPECT_EQ(pak.Read(&offset, 4), 0u);
        EXPECT_EQ(pak.Tell(), 0);
    }
}

// Each damaged archive must fail in Open and then find nothing, though \x was among its elements.
// The later steps cover archives that do open but hold nothing or cannot be decoded.
TEST_F(CodecPackedFiles, PackageArchiveRefusesBadFiles) {
    const std::vector<Element> elems = {{"\\x", Sample(50, 4)}, {"\\y", Sample(60, 5)}};
    auto good = Archive(CODEC_LZO, elems);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"pack header", Archive(CODEC_LZO, elems, "PACK")});
    // With two elements the header and index take 16 + 24 = 40 bytes. Fifteen bytes stop one short
    // of the header, and thirty stop inside the second index row.
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 15)});
    cases.push_back({"index cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
    auto bogus = good;
    bogus[8] = 0xFF, bogus[9] = 0xFF, bogus[10] = 0xFF, bogus[11] = 0x7F;  // count
    cases.push_back({"bogus count", bogus});
    auto huge = good;
    // A count of 0xFFFFFFFF times 12 bytes wraps to 0xFFFFFFF4 in 32 bits, so the index size
    // cannot be trusted without a check on the count.
    huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0xFF;
    cases.push_back({"count overflowing the index size", huge});
    for (auto& c : cases) {
        WriteFile("bad.dat", c.bytes);
        KPakData pak;
        EXPECT_EQ(pak.Open("\\bad.dat"), 0) << c.what;
        uint32_t o = 0, s = 0;
        EXPECT_EQ(pak.Search("\\x", &o, &s), 0) << c.what;
    }
    // This one object is opened several times with no Close in between, so each successful Open
    // has to replace the archive held before.
    KPakData pak;
    EXPECT_EQ(pak.Open("\\missing.dat"), 0);

    // An empty archive opens and finds nothing.
    WriteFile("empty.dat", Archive(CODEC_NONE, {}));
    ASSERT_EQ(pak.Open("\\empty.dat"), 1);
    uint32_t o = 0, s = 0;
    EXPECT_EQ(pak.Search("\\x", &o, &s), 0);

    // An unknown codec method opens, but nothing decodes.
    auto unknown = good;
    // Byte 12 is the low byte of the method field.
    unknown[12] = 7;
    WriteFile("unknown.dat", unknown);
    ASSERT_EQ(pak.Open("\\unknown.dat"), 1);
    ASSERT_EQ(pak.Search("\\x", &o, &s), 1);
    std::vector<uint8_t> packed(s), out(100);
    pak.Seek(static_cast<int>(o), 0);
    pak.Read(packed.data(), s);
    // The capacity of 100 is ample for the 50 bytes of \x, so the refusal can be put down to the
    // method alone.
    TCodeInfo ci{out.data(), 100, packed.data(), s};
    EXPECT_EQ(pak.Decode(&ci), 0);

    // A corrupt element fails to decode instead of overrunning the buffer.
    WriteFile("arc.dat", good);
    ASSERT_EQ(pak.Open("\\arc.dat"), 1);
    ASSERT_EQ(pak.Search("\\y", &o, &s), 1);
    packed.assign(s, 0);
    pak.Seek(static_cast<int>(o), 0);
    pak.Read(packed.data(), s);
    // The packed bytes are read intact; \y needs 60 bytes, so it is the capacity that makes Decode
    // refuse.
    out.assign(59, 0);  // one byte short
    ci = TCodeInfo{out.data(), 59, packed.data(), s};
    EXPECT_EQ(pak.Decode(&ci), 0);
}

TEST_F(CodecPackedFiles, PackAndUnpackRoundTrips) {
    // 17 bytes is one more than the 16 that PackRefuses expects to be turned down, so it tests the
    // lower edge.
    for (size_t n : {17u, 1000u, 200000u}) {
        auto data = Sample(n, static_cast<unsigned>(n));
        WriteFile("src.bin", data);
        for (int method : {CODEC_NONE, CODEC_LZO}) {
            KPakTool tool;
            ASSERT_EQ(tool.Pack("\\src.bin", "\\out\\packed.pk", method), 1) << n << " " << method;
            std::string packed = ReadFile("out/packed.pk");
            ASSERT_GE(packed.size(), 16u);
            plat::ByteReader r(packed);
            EXPECT_EQ(r.fixedString(4), "PACK");
            // Initialisers in one declaration run from left to right, so these reads take the
            // fields at offsets 4, 8 and 12 in that order.
            uint32_t unpackedSize = r.u32(), packedSize = r.u32(), m = r.u32();
            EXPECT_EQ(unpackedSize, n);
            // The stored packed size leaves out the 16-byte header.
            EXPECT_EQ(packedSize, packed.size() - 16);
            EXPECT_EQ(m, static_cast<uint32_t>(method));
            if (method == CODEC_NONE) {
                EXPECT_EQ(packedSize, unpackedSize);
            }

            // UnPack is given no method and must take it from the header.
            ASSERT_EQ(tool.UnPack("\\out\\packed.pk", "\\back.bin"), 1);
            EXPECT_EQ(ReadFile("back.bin"), std::string(data.begin(), data.end()));
        }
    }
}

TEST_F(CodecPackedFiles, PackRefuses) {
    KPakTool tool;
    WriteFile("sixteen.bin", std::string(16, 'x'));
    EXPECT_EQ(tool.Pack("\\sixteen.bin", "\\o1", CODEC_LZO), 0);
    // At 44 bytes the file is long enough to pack, so it is the leading "PACK" that gets it
    // refused.
    WriteFile("packed.bin", "PACK" + std::string(40, 'x'));
    EXPECT_EQ(tool.Pack("\\packed.bin", "\\o2", CODEC_LZO), 0);
    WriteFile("plain.bin", std::string(40, 'x'));
    EXPECT_EQ(tool.Pack("\\plain.bin", "\\o3", 1), 0);  // no such codec
    EXPECT_EQ(tool.Pack("\\missing.bin", "\\o4", CODEC_LZO), 0);
    for (const char* o : {"o1", "o2", "o3", "o4"}) EXPECT_FALSE(Exists(o)) << o;
}

TEST_F(CodecPackedFiles, UnpackRefusesBadFilesAndWritesNothing) {
    auto data = Sample(3000, 9);
    WriteFile("src.bin", data);
    KPakTool tool;
    ASSERT_EQ(tool.Pack("\\src.bin", "\\good.pk", CODEC_LZO), 1);
    std::string good = ReadFile("good.pk");

    // Overwrites four bytes at an offset with v, low byte first. It captures good by reference, so
    // after good is reassigned further down it patches the copy-coded file instead.
    auto with = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // The stream begins with a match that reaches back before the output.
    std::string corrupt = good;
    corrupt[16] = 0x10, corrupt[17] = static_cast<char>(0xFC), corrupt[18] = static_cast<char>(0xFF);
    // Most cases change one thing in a valid file. The trailing byte case also raises the stored
    // packed size by one, so header and file length agree and the extra byte has to be noticed in
    // the stream. The sizes 2999 and 3001 lie on either side of the true 3000.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not packed", "PACX" + good.substr(4)},
        {"header only", good.substr(0, 16)},
        {"packed bytes cut short", good.substr(0, good.size() - 10)},
        {"trailing byte in the stream", with(8, static_cast<uint32_t>(good.size() - 16 + 1)) + "x"},
        {"packed size beyond the file", with(8, 0x7FFFFFFF)},
        {"unpacked size too small", with(4, 2999)},
        {"unpacked size too large", with(4, 3001)},
        {"unpacked size unbelievable", with(4, 0xFFFFFFF0)},
        {"unknown method", with(12, 5)},
        {"corrupt stream", corrupt},
    };
    for (auto& c : cases) {
        WriteFile("bad.pk", c.bytes);
        EXPECT_EQ(tool.UnPack("\\bad.pk", "\\bad.out"), 0) << c.what;
        // The output name is shared by the cases, so a file left by one would also fail those
        // after it.
        EXPECT_FALSE(Exists("bad.out")) << c.what;
    }
    // The copy codec checks its sizes as well.
    WriteFile("copy.bin", std::string(100, 'c'));
    ASSERT_EQ(tool.Pack("\\copy.bin", "\\copy.pk", CODEC_NONE), 1);
    good = ReadFile("copy.pk");
    WriteFile("bad.pk", with(4, 99));
    EXPECT_EQ(tool.UnPack("\\bad.pk", "\\bad.out"), 0);
    EXPECT_FALSE(Exists("bad.out"));
    // The undamaged file still unpacks with the same tool object, which shows that the refusals
    // before it left the tool usable.
    EXPECT_EQ(tool.UnPack("\\copy.pk", "\\copy.out"), 1);
    EXPECT_EQ(ReadFile("copy.out"), std::string(100, 'c'));
}

}  // namespace
