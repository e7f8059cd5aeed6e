/*
 * Checks that 8-bit and 24-bit BMP files, the engine's own BM08 and BM16 files and the
 * bitmap-to-sprite converter give exact bytes and pixels. Inputs are built in memory or written to
 * the working folder, loaded into a bitmap object, saved again and compared byte by byte. Later
 * steps in a test often read files that earlier steps wrote, so their order matters. 16-bit
 * results also depend on the display layout, which the CanvasEnv in scope selects, so it is
 * created before loading or packing colours.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "canvas_fixture.h"
#include "support/ScratchWorkingFolder.h"
#include "engine/KBitmap.h"
#include "engine/KBitmap16.h"
#include "engine/KBmpFile.h"
#include "platform/ByteReader.h"

namespace {
// A hand-made BMP: rows given top row first, stored bottom-up with padding.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<std::vector<uint8_t>>& rowsTopDown,
                             int colorsUsed, int paletteEntries) {
    // Rounds a row up to a multiple of four bytes: 3 pixels at 8 bits take 3 bytes and become 4,
    // and 5 pixels at 24 bits take 15 and become 16.
    const int rowBytes = ((width * bits / 8) + 3) & ~3;
    // The file and info headers take 14 + 40 = 54 bytes and a palette entry takes 4, so 256
    // entries put the pixels at 1078.
    const uint32_t offset = 54 + 4 * paletteEntries;
    plat::ByteWriter w;
    w.u16(0x4D42).u32(offset + rowBytes * height).u32(0).u32(offset);
    w.u32(40).i32(width).i32(height).u16(1).u16(static_cast<uint16_t>(bits)).u32(0).u32(0).u32(0).u32(0);
    w.u32(static_cast<uint32_t>(colorsUsed)).u32(0);
    // Entries are stored blue, green, red, zero. Entry 5 is 5, 10, 15, which is why the test below
    // expects Red to be 15. Larger products wrap to a byte.
    for (int i = 0; i < paletteEntries; ++i) w.u8(static_cast<uint8_t>(i)).u8(static_cast<uint8_t>(2 * i)).u8(static_cast<uint8_t>(3 * i)).u8(0);
    // Needs at least height rows, none longer than rowBytes, because the padding length is an
    // unsigned subtraction.
    for (int y = height - 1; y >= 0; --y) {
        w.bytes(rowsTopDown[y].data(), rowsTopDown[y].size());
        w.zeros(rowBytes - rowsTopDown[y].size());
    }
    return w.buffer();
}

// A file that cannot be opened gives an empty vector, so callers assert the size before indexing.
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// The stream closes when the function returns, so the whole file is on disk before the caller
// loads it.
void WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(BmpFile, EightBitRowsPaletteAndRoundTrip) {
    CanvasEnv env(false);
    const std::vector<std::vector<uint8_t>> rows = {{1, 2, 3}, {4, 5, 6}};
    WriteFile("in8.bmp", MakeBmp(3, 2, 8, rows, 0, 256));
    KBitmap bm;
    KBmpFile bmp;
    ASSERT_EQ(bmp.Load("in8.bmp", &bm), 1);
    EXPECT_EQ(bm.GetWidth(), 3);
    EXPECT_EQ(bm.GetHeight(), 2);
    EXPECT_EQ(bm.GetColors(), 256);  // colours used 0 means 256
    EXPECT_EQ(bm.GetPixel(0, 0), 1);  // the last stored row is the top row
    EXPECT_EQ(bm.GetPixel(2, 1), 6);
    EXPECT_EQ(bm.GetPal32()[5].Red, 15);
    EXPECT_EQ(bm.GetPal16()[5], g_RGB(15, 10, 5));  // 16-bit palette built

    ASSERT_EQ(bmp.Save("out8.bmp", &bm), 1);
    const std::vector<uint8_t> saved = ReadFile("out8.bmp");
    // Header, 256 palette entries of 4 bytes, and two 3-pixel rows padded to 4: 1086 bytes.
    ASSERT_EQ(saved.size(), 54u + 1024 + 2 * 4);
    plat::ByteReader r(saved);
    EXPECT_EQ(r.u16(), 0x4D42);
    EXPECT_EQ(r.u32(), saved.size());
    // Steps over the reserved field at offset 6, so the next read is the pixel offset at 10.
    r.skip(4);
    EXPECT_EQ(r.u32(), 54u + 1024);
    KBitmap again;
    ASSERT_EQ(KBmpFile().Load("out8.bmp", &again), 1);
    EXPECT_EQ(std::memcmp(again.GetBitmap(), bm.GetBitmap(), 6), 0);
    EXPECT_EQ(std::memcmp(again.GetPal32(), bm.GetPal32(), 1024), 0);

    // Few colours: only those are stored.
    WriteFile("in8b.bmp", MakeBmp(5, 1, 8, {{0, 1, 2, 3, 3}}, 4, 4));
    KBitmap small;
    ASSERT_EQ(KBmpFile().Load("in8b.bmp", &small), 1);
    // The count comes from the header's colours-used field this time, and pixel value 3 is the
    // highest index four colours allow.
    EXPECT_EQ(small.GetColors(), 4);
    EXPECT_EQ(small.GetPixel(4, 0), 3);
}

TEST(BmpFile, TwentyFourBitRoundTripIsLossless) {
    for (bool is555 : {false, true}) {
        CanvasEnv env(is555);
        // Width 5: 15 bytes of pixels and one of padding a row.
        std::vector<std::vector<uint8_t>> rows(2);
        // Row 0 is full red with blue rising by 40, row 1 only green rising by 50. So pixel (4, 0)
        // has blue 160 and pixel (3, 1) has green 150.
        for (int x = 0; x < 5; ++x) {
            rows[0].insert(rows[0].end(), {static_cast<uint8_t>(40 * x), 0, 255});  // blue, green, red
            rows[1].insert(rows[1].end(), {0, static_cast<uint8_t>(50 * x), 0});
        }
        WriteFile("in24.bmp", MakeBmp(5, 2, 24, rows, 0, 0));
        KBitmap16 pic;
        KBmpFile24 f;
        ASSERT_EQ(f.Load("in24.bmp", &pic), 1);
        EXPECT_EQ(pic.GetPixel(0, 0), g_RGB(255, 0, 0));
        EXPECT_EQ(pic.GetPixel(4, 0), g_RGB(255, 0, 160));
        EXPECT_EQ(pic.GetPixel(3, 1), g_RGB(0, 150, 0));

        // Every pixel value of the layout survives save and load.
        KBitmap16 all;
        ASSERT_EQ(all.Init(256, 256), 1);
        // The low byte of i is the column and the high byte the row, so 0x1234 lands at x 0x34, y
        // 0x12. In 5-5-5 the top bit belongs to no channel and is masked off, so each value
        // appears twice.
        for (int i = 0; i < 65536; ++i) all.PutPixel(i & 255, i >> 8, static_cast<unsigned short>(is555 ? i & 0x7FFF : i));
        ASSERT_EQ(f.Save("all24.bmp", &all), 1);
        // 256 * 3 = 768 is already a multiple of four, so the rows have no padding.
        EXPECT_EQ(ReadFile("all24.bmp").size(), 54u + 256 * 768);
        KBitmap16 back;
        ASSERT_EQ(KBmpFile24().Load("all24.bmp", &back), 1);
        // Holds only if widening a channel to 8 bits and narrowing it again returns the same
        // value. The streamed flag tells which layout failed.
        EXPECT_EQ(std::memcmp(back.GetBitmap(), all.GetBitmap(), 65536 * 2), 0) << is555;
    }
}

TEST(BmpFile, BufferWritersAndAlpha) {
    const uint8_t px24[2 * 3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The 9 is the source row pitch in bytes, followed by width and height. File rows are padded
    // to 12, whatever the source pitch.
    ASSERT_EQ(KBmpFile24::SaveBuffer24("buf24.bmp", px24, 9, 3, 2), 1);
    const std::vector<uint8_t> f = ReadFile("buf24.bmp");
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    EXPECT_EQ(f[54], 10);  // bottom row first
    EXPECT_EQ(f[54 + 12], 1);
    EXPECT_EQ(f[54 + 12 + 8], 9);

    uint8_t px32[2 * 8];  // 2 x 2 with a row pitch of 8 bytes
    for (int i = 0; i < 16; ++i) px32[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(KBmpFile24::SaveBuffer32("buf32.bmp", px32, 8, 2, 2), 1);
    const std::vector<uint8_t> g = ReadFile("buf32.bmp");
    ASSERT_EQ(g.size(), 54u + 2 * 8);
    // The second source row holds 9 to 16. The fourth byte of each pixel, here 12 and 16, is
    // dropped, leaving 6 bytes padded to 8.
    const uint8_t bottom[6] = {9, 10, 11, 13, 14, 15};
    EXPECT_EQ(std::memcmp(&g[54], bottom, 6), 0);
    EXPECT_EQ(KBmpFile24::SaveBuffer24("x.bmp", nullptr, 0, 2, 2), 0);
    EXPECT_EQ(KBmpFile24::SaveBuffer24("buf24.bmp/x.bmp", px24, 9, 3, 2), 0);  // a file is no folder

    uint8_t rgba[16] = {100, 100, 100, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
    // The length is in bytes: 13 covers three pixels of four, so the last alpha stays 0 until the
    // call with 16. Alpha is a weighted brightness: grey 100 gives 100, while a full first, second
    // or third channel gives 76, 150 or 28.
    g_CreateAlphaFromRGB(rgba, 13);  // only whole pixels
    EXPECT_EQ(rgba[3], 100);
    EXPECT_EQ(rgba[7], 76);
    EXPECT_EQ(rgba[11], 150);
    EXPECT_EQ(rgba[15], 0);
    g_CreateAlphaFromRGB(rgba, 16);
    EXPECT_EQ(rgba[15], 28);
}

TEST(BmpFile, HostileFilesAreRefused) {
    const std::vector<uint8_t> good = MakeBmp(3, 2, 8, {{1, 2, 3}, {4, 5, 6}}, 0, 256);
    // Patches a copy, so each patched case differs from the valid file in one field only. The
    // patch must fit inside the file.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    // Patch offsets follow the BMP header: 10 pixel offset, 14 header size, 18 width, 22 height,
    // 28 bits, 30 compression, 46 colours used. Numbers are little-endian, so 0x01, 0x01 means 257
    // colours and the patched height is -2.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"short pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"wrong type", patched(0, {'M', 'B'})},
        {"compressed", patched(30, {1})},
        {"24 bits", patched(28, {24})},
        {"too many colours", patched(46, {0x01, 0x01})},
        {"negative height", patched(22, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"zero width", patched(18, {0, 0, 0, 0})},
        {"huge width", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"pixels past the end", patched(10, {0xF0, 0xFF, 0, 0})},
        {"header size past the end", patched(14, {0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& c : cases) {
        KBitmap bm;
        EXPECT_EQ(KBmpFile().LoadFromMemory(c.bytes.data(), c.bytes.size(), &bm), 0) << c.what;
        KBitmap16 b16;
        // The "24 bits" case fails here for lack of data: two rows of 12 bytes are needed and only
        // 8 follow the pixel offset.
        EXPECT_EQ(KBmpFile24().LoadFromMemory(c.bytes.data(), c.bytes.size(), &b16), 0) << c.what;
    }
    KBitmap bm;
    EXPECT_EQ(KBmpFile().Load("missing.bmp", &bm), 0);
    EXPECT_EQ(KBmpFile().Save("no_such_dir/x.bmp", &bm), 0);  // no pixels
}

TEST(EngineBitmaps, Bm08AndBm16) {
    CanvasEnv env(false);
    KBitmap bm;
    ASSERT_EQ(bm.Init(3, 2, 2), 1);
    bm.Clear(1);
    bm.PutPixel(2, 1, 0);
    bm.PutPixel(3, 0, 0);   // outside: ignored
    EXPECT_EQ(bm.GetPixel(-1, 0), 0);
    // The fields run blue, green, red, so entry 0 is red and entry 1 is blue.
    bm.GetPal32()[0] = KPAL32{0, 0, 255, 0};
    bm.GetPal32()[1] = KPAL32{255, 0, 0, 0};
    // Must follow the palette edits, since it derives the 16-bit colours from the 32-bit entries.
    bm.MakePalette();
    EXPECT_EQ(bm.GetPal16()[1], 0x001F);
    ASSERT_EQ(bm.Save("a.bm08"), 1);
    const std::vector<uint8_t> file = ReadFile("a.bm08");
    // A 16-byte header, two 4-byte palette entries and 3 * 2 pixels without row padding.
    ASSERT_EQ(file.size(), 16u + 8 + 6);
    EXPECT_EQ(std::memcmp(file.data(), "BM08", 4), 0);
    KBitmap back;
    ASSERT_EQ(back.Load("a.bm08"), 1);
    EXPECT_EQ(back.GetColors(), 2);
    EXPECT_EQ(back.GetPixel(2, 1), 0);
    EXPECT_EQ(back.GetPixel(1, 1), 1);
    EXPECT_EQ(back.GetPal32()[0].Red, 255);
    EXPECT_EQ(bm.Save("a.bm08/b.bm08"), 0);  // a failed save says so

    env.Fill(0);
    bm.Draw(1, 1);
    // Bitmap pixel (0, 0) has index 1, blue. Pixel (2, 1) has index 0 and lands at (3, 2) in red.
    EXPECT_EQ(env.At(1, 1), 0x001F);
    EXPECT_EQ(env.At(3, 2), 0xF800);

    for (auto bad : {std::vector<uint8_t>(file.begin(), file.end() - 1), std::vector<uint8_t>{'B', 'M', '0', '9'}}) {
        KBitmap x;
        EXPECT_EQ(x.LoadFromMemory(bad.data(), bad.size()), 0);
    }
    std::vector<uint8_t> many = file;
    // Bytes 12 and 13 hold the colour count, low byte first. 0x0101 is one above the limit of 256.
    many[12] = 0x01;  // 257 colours
    many[13] = 0x01;
    EXPECT_EQ(KBitmap().LoadFromMemory(many.data(), many.size()), 0);
    EXPECT_EQ(KBitmap().Init(0, 5, 1), 0);
    EXPECT_EQ(KBitmap().Init(5, 5, 257), 0);

    KBitmap16 b16;
    ASSERT_EQ(b16.Init(2, 2), 1);
    b16.PutPixel(0, 0, 0xFFFF);  // white 5-6-5
    b16.PutPixel(1, 1, 0xF800);
    b16.PutPixel(-1, 0, 0x1234);
    EXPECT_EQ(b16.GetPixel(2, 0), 0);
    ASSERT_EQ(b16.Save("a.bm16"), 1);
    KBitmap16 same;
    ASSERT_EQ(same.Load("a.bm16"), 1);
    EXPECT_EQ(same.GetPixel(0, 0), 0xFFFF);
    {
        CanvasEnv other(true);  // a 5-5-5 display converts on load
        KBitmap16 conv;
        ASSERT_EQ(conv.Load("a.bm16"), 1);
        EXPECT_EQ(conv.GetPixel(0, 0), 0x7FFF);
        EXPECT_EQ(conv.GetPixel(1, 1), 0x7C00);
        ASSERT_EQ(conv.Save("b.bm16"), 1);
        // The first pixel starts at byte 12, low byte first. 0x7FFF shows that saving keeps the
        // 5-5-5 layout instead of converting back.
        EXPECT_EQ(ReadFile("b.bm16")[12], 0xFF);
        EXPECT_EQ(ReadFile("b.bm16")[13], 0x7F);
    }
    KBitmap16 back565;
    ASSERT_EQ(back565.Load("b.bm16"), 1);
    // Green 31 of 5 bits becomes 62 of 6, so white returns as 0xFFDF: the lowest green bit was
    // lost in the 5-5-5 step.
    EXPECT_EQ(back565.GetPixel(0, 0), 0xFFDF);
    const std::vector<uint8_t> f16 = ReadFile("a.bm16");
    EXPECT_EQ(KBitmap16().LoadFromMemory(f16.data(), f16.size() - 1), 0);
}

TEST(BitmapToSprite, KeyedAndUnkeyedFrames) {
    KBitmap bm;
    ASSERT_EQ(bm.Init(5, 4, 8), 1);
    bm.Clear(9);  // the key (pixel 0, 0)
    bm.PutPixel(3, 1, 4);
    bm.PutPixel(4, 1, 5);
    bm.PutPixel(4, 2, 6);
    KBmp2Spr conv;
    // A nonzero second argument makes pixel (0, 0) the key. Each row is then a list of runs: a
    // count, then 0 for transparent with no pixel bytes, or 255 for opaque followed by that many
    // pixels. Key pixels inside the rectangle, such as (3, 2), become transparent runs.
    ASSERT_EQ(conv.Convert(&bm, 1), 1);
    // Rectangle: columns 3..4, rows 1..2, border key pixels left out.
    const std::vector<uint8_t> want = {2, 0, 2, 0, 3, 0, 1, 0,  // width, height, offset x, offset y
                                       2, 255, 4, 5,            // row 1
                                       1, 0, 1, 255, 6};        // row 2
    ASSERT_EQ(conv.GetLength(), static_cast<int>(want.size()));
    EXPECT_EQ(std::vector<uint8_t>(conv.GetSprite(), conv.GetSprite() + conv.GetLength()), want);

    KBitmap row;
    ASSERT_EQ(row.Init(4, 1, 8), 1);
    row.PutPixel(0, 0, 7);
    row.PutPixel(1, 0, 7);
    row.PutPixel(2, 0, 1);
    row.PutPixel(3, 0, 2);
    ASSERT_EQ(conv.Convert(&row, 0), 1);  // no key: one opaque run over everything
    // Skips the 8-byte frame header. The leading 7s stay opaque although they match pixel (0, 0),
    // because no key is in use.
    EXPECT_EQ(std::vector<uint8_t>(conv.GetSprite() + 8, conv.GetSprite() + conv.GetLength()),
              (std::vector<uint8_t>{4, 255, 7, 7, 1, 2}));
    // Only key: a 1 x 1 transparent frame.
    KBitmap keyOnly;
    ASSERT_EQ(keyOnly.Init(3, 3, 2), 1);
    // With no visible pixel there is no rectangle to cut, so the frame shrinks to 1 x 1 with a
    // single transparent run.
    ASSERT_EQ(conv.Convert(&keyOnly, 1), 1);
    EXPECT_EQ(std::vector<uint8_t>(conv.GetSprite(), conv.GetSprite() + conv.GetLength()),
              (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    // Long rows split at 255 pixels.
    KBitmap wide;
    ASSERT_EQ(wide.Init(300, 1, 2), 1);
    ASSERT_EQ(conv.Convert(&wide, 0), 1);
    EXPECT_EQ(conv.GetSprite()[8], 255);
    // A run count is one byte, so 300 pixels become 255 + 45. The second count follows the 8-byte
    // header, the first run's two bytes and its 255 pixels.
    EXPECT_EQ(conv.GetSprite()[8 + 2 + 255], 45);
    EXPECT_EQ(conv.Convert(&keyOnly, 0), 1);
    KBitmap none;
    EXPECT_EQ(conv.Convert(&none, 1), 0);
}
