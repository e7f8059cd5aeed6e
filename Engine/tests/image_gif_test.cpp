/*
 * Checks the GIF reader on streams built in memory and on stored pictures. In most tests the
 * images are described as palette indices, MakeGif wraps them in a GIF stream whose pixels Lzw has
 * packed, and KGifFile decodes them into a KBitmap for comparison. Opening reads the header and
 * the palette; FirstImage or NextImage then decodes a picture and returns 1, or 0 when there is
 * none to give. The refusal tests alter single parts of such a stream and expect 0 from the step
 * that meets them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/KBitmap.h"
#include "engine/KGifFile.h"
#include "platform/ByteReader.h"

namespace {

// A plain GIF coder for the tests: codes grow from minSize + 1 bits up to 12,
// and a clear code restarts the table when it is full.
std::vector<uint8_t> Lzw(const std::vector<uint8_t>& px, int minSize) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int nbits = 0;
    int width = minSize + 1;
    // Codes are packed from the low bit up, and whole bytes leave as soon as they are full. The
    // lambda sees width by reference, so a change to it applies from the next code on.
    auto put = [&](int code) {
        acc |= static_cast<uint32_t>(code) << nbits;
        nbits += width;
        while (nbits >= 8) {
            out.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            nbits -= 8;
        }
    };
    const int clear = 1 << minSize, end = clear + 1;
    std::map<int, int> dict;
    int next = clear + 2;
    put(clear);
    // The input needs at least one pixel, because the first one becomes the starting prefix.
    int prefix = px[0];
    for (size_t i = 1; i < px.size(); ++i) {
        // A prefix code stays below 4096 and a pixel below 256, so the shifted pair is a unique
        // key for each string.
        int key = (prefix << 8) | px[i];
        auto it = dict.find(key);
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        put(prefix);
        dict[key] = next++;
        // The reader makes its entry one code later, so it widens one code later.
        if (next > (1 << width) && width < 12) ++width;
        // Code 4095 has just been given out and 12 bits can hold no more. The clear code still
        // goes out at the old width, before the width is reset. The pixel that ended the last
        // string is not lost, as it becomes the next prefix below.
        if (next == 4096) {
            put(clear);
            dict.clear();
            next = clear + 2;
            width = minSize + 1;
        }
        prefix = px[i];
    }
    put(prefix);
    // The last prefix adds no entry here, but the reader still makes one on receiving it, so next
    // is counted up to give the end code the width the reader expects.
    if (++next > (1 << width) && width < 12) ++width;
    put(end);
    // Leftover bits go out as a last byte with zeros on top. The pixels {1, 2, 3, 0} with minSize
    // 2 take four 3-bit and two 4-bit codes, 20 bits, so two full bytes and one holding 4 bits.
    if (nbits) out.push_back(static_cast<uint8_t>(acc));
    return out;
}

struct Image {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // in the order they are stored
    int transparent = -1;
    bool localTable = false;
};

std::vector<uint8_t> MakeGif(int w, int h, int colorBits, const std::vector<Image>& images, bool globalTable = true,
                             int background = 0) {
    plat::ByteWriter g;
    g.str("GIF89a").u16(uint16_t(w)).u16(uint16_t(h));
    // The low three bits hold the table size as a power of two less one: colorBits 2 gives 0x81
    // and 4 colours.
    g.u8(uint8_t((globalTable ? 0x80 : 0) | (colorBits - 1))).u8(uint8_t(background)).u8(0);
    if (globalTable)
        for (int i = 0; i < (1 << colorBits); ++i) g.u8(uint8_t(i * 10)).u8(uint8_t(i * 20)).u8(uint8_t(i * 30));
    for (const Image& im : images) {
        if (im.transparent >= 0) g.u8(0x21).u8(0xF9).u8(4).u8(1).u16(0).u8(uint8_t(im.transparent)).u8(0);
        g.u8(0x2C).u16(uint16_t(im.left)).u16(uint16_t(im.top)).u16(uint16_t(im.width)).u16(uint16_t(im.height));
        // localTable sets only the flag; no local colours are written after it.
        g.u8(uint8_t((im.interlaced ? 0x40 : 0) | (im.localTable ? 0x80 : 0)));
        int minSize = colorBits < 2 ? 2 : colorBits;
        g.u8(uint8_t(minSize));
        auto data = Lzw(im.rows, minSize);
        // Data goes out in blocks of at most 255 bytes, each after its length: 600 bytes become
        // 255, 255 and 90. The zero length after the loop ends the chain.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            g.u8(uint8_t(n)).bytes(&data[i], n);
        }
        g.u8(0);
    }
    g.u8(0x3B);
    return g.buffer();
}

}  // namespace

TEST(Gif, DecodesAnImageWithWideningCodesExactly) {
    // 64 x 64 of varied indices in 256 colours: the codes grow to 12 bits and
    // the table fills and restarts.
    Image im;
    im.width = im.height = 64;
    for (int i = 0; i < 64 * 64; ++i) im.rows.push_back(uint8_t((i * 7 + (i / 64) * 13) ^ (i >> 5)));
    auto file = MakeGif(64, 64, 8, {im});
    KBitmap bmp;
    KGifFile gif;
    ASSERT_EQ(gif.OpenFromMemory(file.data(), file.size(), &bmp), 1);
    // The palette is already in the bitmap before any picture is decoded. MakeGif gives entry 3
    // the colour (30, 60, 90).
    EXPECT_EQ(bmp.GetColors(), 256);
    EXPECT_EQ(bmp.GetPal32()[3].Red, 30);
    EXPECT_EQ(bmp.GetPal32()[3].Blue, 90);
    ASSERT_EQ(gif.FirstImage(), 1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(bmp.GetPixel(x, y), im.rows[y * 64 + x]) << x << "," << y;
    EXPECT_EQ(gif.NextImage(), 0);  // after the last image
    EXPECT_EQ(gif.FirstImage(), 1);
}

TEST(Gif, InterlacedRowsComeInFourPasses) {
    Image im;
    im.width = 3;
    im.height = 10;
    im.interlaced = true;
    // Stored rows, in pass order; each row is filled with its stored number.
    for (int stored = 0; stored < 10; ++stored)
        for (int x = 0; x < 3; ++x) im.rows.push_back(uint8_t(stored));
    auto file = MakeGif(3, 10, 4, {im});
    KBitmap bmp;
    KGifFile gif;
    ASSERT_EQ(gif.OpenFromMemory(file.data(), file.size(), &bmp), 1);
    ASSERT_EQ(gif.NextImage(), 1);
    // Rows 0 and 8 come first, then 4, then 2 and 6, then the odd rows. A height of 10 is no
    // multiple of 8, so the passes end unevenly.
    const int rowOrder[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int stored = 0; stored < 10; ++stored) EXPECT_EQ(bmp.GetPixel(1, rowOrder[stored]), stored);
}

TEST(Gif, TransparencyFillsWhatTheImageLeavesAndLargeImagesAreClipped) {
    Image im;
    im.left = 2;
    im.top = 1;
    im.width = 6;  // reaches past the 6-pixel-wide screen
    im.height = 2;
    im.transparent = 9;
    // All 6 x 2 pixels are stored, including columns 6 and 7 that fall off the screen.
    im.rows.assign(12, 3);
    auto file = MakeGif(6, 4, 4, {im}, true, 5);
    KBitmap bmp;
    KGifFile gif;
    ASSERT_EQ(gif.OpenFromMemory(file.data(), file.size(), &bmp), 1);
    ASSERT_EQ(gif.NextImage(), 1);
    // Uncovered pixels take the transparent index 9, not the background index 5 from the header.
    EXPECT_EQ(bmp.GetPixel(0, 0), 9);
    EXPECT_EQ(bmp.GetPixel(1, 1), 9);
    EXPECT_EQ(bmp.GetPixel(2, 1), 3);
    EXPECT_EQ(bmp.GetPixel(5, 2), 3);
    EXPECT_EQ(bmp.GetPixel(0, 3), 9);
}

TEST(Gif, RefusedFilesAndImages) {
    Image im;
    im.width = im.height = 2;
    im.rows = {1, 2, 3, 0};
    KBitmap bmp;
    // One reader serves the whole test, so a refused open must not keep a later good file from
    // opening.
    KGifFile gif;
    auto noTable = MakeGif(2, 2, 2, {im}, false);
    EXPECT_EQ(gif.OpenFromMemory(noTable.data(), noTable.size(), &bmp), 0);
    EXPECT_EQ(gif.NextImage(), 0);

    auto bad = MakeGif(2, 2, 2, {im});
    bad[4] = '8';  // "GIF88a"
    EXPECT_EQ(gif.OpenFromMemory(bad.data(), bad.size(), &bmp), 0);

    Image local = im;
    local.localTable = true;
    auto withLocal = MakeGif(2, 2, 2, {local});
    // The header is in order, so the open succeeds and the refusal comes only when the image is
    // fetched.
    ASSERT_EQ(gif.OpenFromMemory(withLocal.data(), withLocal.size(), &bmp), 1);
    EXPECT_EQ(gif.NextImage(), 0);
}

TEST(Gif, CodesOutsideTheTableAreRefusedAndTruncationsSurvived) {
    // Clear, then a code far beyond the table as the first code.
    plat::ByteWriter g;
    g.str("GIF87a").u16(4).u16(4).u8(0x81).u8(0).u8(0).zeros(12);
    g.u8(0x2C).u16(0).u16(0).u16(4).u16(4).u8(0).u8(2);
    g.u8(1).u8(0x3C);  // 3-bit codes: 4 (clear), then 7 (not in the table)
    g.u8(0).u8(0x3B);
    KBitmap bmp;
    KGifFile gif;
    ASSERT_EQ(gif.OpenFromMemory(g.buffer().data(), g.size(), &bmp), 1);
    EXPECT_EQ(gif.NextImage(), 0);

    Image im;
    im.width = im.height = 16;
    for (int i = 0; i < 256; ++i) im.rows.push_back(uint8_t(i % 16));
    auto good = MakeGif(16, 16, 4, {im});
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Fresh objects for each length keep one cut from affecting the next. Results are not
        // compared, since a cut may or may not leave a picture; the second NextImage also tries
        // reading on after the first.
        KGifFile g2;
        KBitmap b2;
        if (g2.OpenFromMemory(good.data(), cut, &b2)) {
            g2.NextImage();
            g2.NextImage();
        }
    }
}

TEST(Gif, PicturesFromAnotherCoderMatchTheirRgbDump) {
    // Made by a common image tool: 64 colours with a graphic-control block,
    // and an interlaced picture; each beside its pixels as RGB bytes.
    for (const char* name : {"gradient", "plasma_interlaced"}) {
        // A file that cannot be opened gives an empty vector, which then fails the asserts below.
        auto read = [](const std::string& path) {
            std::vector<uint8_t> d;
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                int c;
                while ((c = std::fgetc(f)) != EOF) d.push_back(uint8_t(c));
                std::fclose(f);
            }
            return d;
        };
        std::string base = std::string(VY_TEST_DATA_DIR) + "/image/" + name;
        auto gifBytes = read(base + ".gif");
        auto rgb = read(base + ".rgb");
        KBitmap bmp;
        KGifFile gif;
        ASSERT_EQ(gif.OpenFromMemory(gifBytes.data(), gifBytes.size(), &bmp), 1) << name;
        ASSERT_EQ(gif.FirstImage(), 1) << name;
        ASSERT_EQ(rgb.size(), size_t(bmp.GetWidth()) * bmp.GetHeight() * 3);
        // Counting the differences gives one failure per picture instead of one per pixel. Colours
        // are compared rather than indices, because the dump holds only RGB.
        int mismatches = 0;
        for (int y = 0; y < bmp.GetHeight(); ++y)
            for (int x = 0; x < bmp.GetWidth(); ++x) {
                const KPAL32& p = bmp.GetPal32()[bmp.GetPixel(x, y)];
                const uint8_t* q = &rgb[(size_t(y) * bmp.GetWidth() + x) * 3];
                mismatches += (p.Red != q[0] || p.Green != q[1] || p.Blue != q[2]);
            }
        EXPECT_EQ(mismatches, 0) << name;
    }
}
