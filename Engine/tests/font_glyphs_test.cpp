#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "canvas_fixture.h"
#include "support/ScratchWorkingFolder.h"
#include "engine/KBitmap.h"
#include "engine/KBmpFile.h"
#include "engine/KFont.h"
#include "platform/ByteReader.h"

namespace {
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 128 x 128 sheet of 8 x 8 cells (256 glyphs in GB2312 order).  Cell n is
// blank except: cell 0 a 4 x 4 block of level 7 at (2, 2); cell 1 a level 3
// column at x = 0; cell 220 ('A') a level 7 pixel at (1, 1) and a level 2
// pixel at (6, 6); cell 203 ('0') is all level 7 (each row one run).
void MakeSheet(const char* path) {
    KBitmap sheet;
    ASSERT_EQ(sheet.Init(128, 128, 256), 1);
    for (int i = 0; i < 256; ++i) sheet.GetPal32()[i] = KPAL32{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    auto put = [&](int cell, int x, int y, int level) {
        sheet.PutPixel((cell % 16) * 8 + x, (cell / 16) * 8 + y, level << 5);
    };
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) put(0, x, y, 7);
    for (int y = 0; y < 8; ++y) put(1, 0, y, 3);
    put(220, 1, 1, 7);
    put(220, 6, 6, 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) put(203, x, y, 7);
    ASSERT_EQ(KBmpFile().Save(path, &sheet), 1);
}
}  // namespace

class FontTest : public testing::TestWithParam<bool> {
protected:
    bool is555 = GetParam();
    CanvasEnv env{GetParam(), 64, 32};
};

TEST_P(FontTest, BuiltFontDrawsSingleAndDoubleByteText) {
    MakeSheet("sheet.bmp");
    KFont font;
    font.SetCharaset(CHARASET_GB2312);
    ASSERT_EQ(font.MakeFont("sheet.bmp", 8, 8), 1);
    EXPECT_EQ(font.GetCount(), 256);
    EXPECT_GT(font.GetGlyphOffset(0), 0);
    EXPECT_GT(font.GetGlyphOffset(1), 0);
    EXPECT_EQ(font.GetGlyphOffset(2), 0);    // all level 0
    EXPECT_EQ(font.GetGlyphOffset(203), 0);  // every row a single run
    EXPECT_GT(font.GetGlyphOffset(220), 0);

    font.SetColor(255 + 256, 255, -1);  // channels taken modulo 256
    font.SetLine(40, 10);
    const uint16_t white = g_RGB(255, 255, 255);
    auto level = [&](int k) { return ChannelMix(white, 0, (31 * 4 * k) >> 5, is555); };
    env.Fill(0);
    // Double-byte glyph 0, single 'A', glyph 1, a space, then a line feed and 'A'.
    font.DrawTextA(0, 0, "\xA1\xA1" "A" "\xA1\xA2" " " "\n" "A");
    EXPECT_EQ(env.At(2, 2), level(7));   // glyph 0 at pen 0
    EXPECT_EQ(env.At(5, 5), level(7));
    EXPECT_EQ(env.At(6, 6), 0);
    EXPECT_EQ(env.At(8 + 1, 1), level(7));  // 'A' at pen 8
    EXPECT_EQ(env.At(8 + 6, 6), level(2));
    EXPECT_EQ(env.At(12, 0), level(3));     // glyph 1 at pen 12 (a single byte advances 4)
    EXPECT_EQ(env.At(12, 7), level(3));
    EXPECT_EQ(env.At(13, 0), 0);
    EXPECT_EQ(env.At(0 + 1, 10 + 1), level(7));  // after the line feed: next line
    EXPECT_EQ(env.At(24 + 1, 1), 0);             // nothing drawn for the space

    // Five double-byte characters fill a 40-pixel line; the sixth wraps.
    env.Fill(0);
    font.DrawTextA(0, 0, "\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(env.At(8 * i + 2, 2), level(7)) << i;
    EXPECT_EQ(env.At(2, 12), level(7));
    EXPECT_EQ(env.At(8 * 5 + 2, 2), 0);

    // Alpha and the solid style.
    env.Fill(0);
    font.DrawTextAlpha(0, 0, 16, "A");
    EXPECT_EQ(env.At(1, 1), ChannelMix(white, 0, (16 * 4 * 7) >> 5, is555));
    font.SetTextStyle(0);
    env.Fill(0);
    font.DrawTextAlpha(0, 0, 16, "A");
    EXPECT_EQ(env.At(6, 6), ChannelMix(white, 0, 16, is555));
    font.SetTextStyle(1);

    // A lead byte at the very end of the text is not followed past the end.
    const std::vector<char> cut = {'A', '\xA1', '\0'};
    env.Fill(0);
    font.DrawTextA(0, 0, cut.data());
    EXPECT_EQ(env.At(1, 1), level(7));
    font.DrawWord(20, 0, 0xA1, 0xA2);
    EXPECT_EQ(env.At(20, 3), level(3));
    font.DrawWord(30, 0, 0x20, 'A');
    EXPECT_EQ(env.At(31, 1), level(7));
    font.DrawFont(5000, 0, 0);
    font.DrawFont(-1, 0, 0);

    // Save and load give the same font.
    ASSERT_EQ(font.Save("made.asf"), 1);
    KFont loaded;
    ASSERT_EQ(loaded.Load("made.asf", CHARASET_GB2312), 1);
    EXPECT_EQ(loaded.SaveToMemory(), font.SaveToMemory());
    EXPECT_EQ(loaded.GetWidth(), 8);
    const std::vector<uint8_t> file = ReadFile("made.asf");
    EXPECT_EQ(std::memcmp(file.data(), "ASF", 4), 0);
    EXPECT_EQ(file.size(), 16u + 4 * 256 + static_cast<size_t>(plat::LoadLE32(&file[4])));

    // Too wide a glyph leaves the font as it was.
    EXPECT_EQ(font.MakeFont("sheet.bmp", 33, 8), 0);
    EXPECT_EQ(font.GetCount(), 256);
    EXPECT_EQ(font.MakeFont("missing.bmp", 8, 8), 0);
    EXPECT_EQ(font.GetCount(), 256);

    KFont empty;
    EXPECT_EQ(empty.Save("empty.asf"), 0);
    EXPECT_TRUE(ReadFile("empty.asf").empty());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, FontTest, testing::Bool(), LayoutName);

TEST(FontGlyphs, CharacterSetOrder) {
    KFont f;
    f.SetCharaset(CHARASET_GBK);
    EXPECT_EQ(f.DoubleGlyph(0x81, 0x40), 0);
    EXPECT_EQ(f.DoubleGlyph(0x81, 0x80), 63);
    EXPECT_EQ(f.DoubleGlyph(0x82, 0x40), 190);
    EXPECT_EQ(f.SingleGlyph('!'), 0xA3 * 190 + 0x41 - 24574);  // lead 0xA3, trail 0x41
    EXPECT_EQ(f.SingleGlyph('~'), 0xA3 * 190 + 0x9F - 1 - 24574);
    EXPECT_EQ(f.SingleGlyph(127), -1);
    EXPECT_EQ(f.SingleGlyph(' '), -1);
    f.SetCharaset(CHARASET_GB2312);
    EXPECT_EQ(f.DoubleGlyph(0xA1, 0xA1), 0);
    EXPECT_EQ(f.DoubleGlyph(0xA2, 0xA1), 94);
    EXPECT_EQ(f.SingleGlyph(127), 282);
    f.SetCharaset(3);
    EXPECT_EQ(f.SingleGlyph('A'), -1);
}

TEST(FontGlyphs, ThirtyTwoPixelRowSplitsAtThirtyOne) {
    KFont f;
    uint8_t row[32];
    std::memset(row, 0xE0, sizeof row);
    uint8_t out[64];
    ASSERT_EQ(f.GetFontLine(row, 32, out), 2);
    EXPECT_EQ(out[0], 0xE0 | 31);
    EXPECT_EQ(out[1], 0xE0 | 1);
}

TEST(FontGlyphs, CharacterListsAndHostileFiles) {
    KFont f;
    f.SetCharaset(CHARASET_GBK);
    ASSERT_EQ(f.MakeText("gbk.txt"), 1);
    const std::vector<uint8_t> gbk = ReadFile("gbk.txt");
    ASSERT_EQ(gbk.size(), 126u * 382);
    EXPECT_EQ(gbk[0], 0x81);
    EXPECT_EQ(gbk[1], 0x40);
    EXPECT_EQ(gbk[2 * 63 + 1], 0x80);
    EXPECT_EQ(gbk[380], '\r');
    f.SetCharaset(CHARASET_GB2312);
    ASSERT_EQ(f.MakeText("gb.txt"), 1);
    EXPECT_EQ(ReadFile("gb.txt").size(), 94u * 190);
    f.SetCharaset(9);
    ASSERT_EQ(f.MakeText("none.txt"), 1);
    EXPECT_TRUE(ReadFile("none.txt").empty());

    // A small good file: two glyphs of 2 x 2, the second empty.
    plat::ByteWriter w;
    w.bytes("ASF", 4).u32(3).u32(2).u16(2).u16(2).u32(1).u32(0).u8(0).u8(0xE2).u8(0x22);
    const std::vector<uint8_t> good = w.buffer();
    ASSERT_EQ(f.LoadFromMemory(good.data(), good.size(), CHARASET_GBK), 1);
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic", patched(0, {'A', 'S', 'G'})},
        {"count past the end", patched(8, {0xFF, 0xFF, 0xFF, 0x3F})},
        {"data size past the end", patched(4, {9})},
        {"offset past the data", patched(16, {3})},
        {"glyph runs past the data", patched(14, {3})},
        {"run crossing the row", patched(25, {0x23})},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (const auto& c : cases) {
        KFont g;
        EXPECT_EQ(g.LoadFromMemory(c.bytes.data(), c.bytes.size(), CHARASET_GBK), 0) << c.what;
    }
    EXPECT_EQ(f.Load("missing.asf", CHARASET_GBK), 0);
}
