// 16-bit frame pixels into 32-bit window pixels: every pixel value of both
// layouts, in both channel orders, with and without alpha, at destination
// places and row lengths that reach the one-by-one head, the wide steps and
// the tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "sdl/PixelConvert.h"

namespace {

// A channel of `bits` bits widened to 8 with its high bits repeated below.
uint32_t Widen(uint32_t c, int bits) { return (c << (8 - bits)) | (c >> (2 * bits - 8)); }

uint32_t Expected(uint16_t p, bool is555, bool redHigh, uint32_t alpha) {
    const uint32_t r = is555 ? Widen((p >> 10) & 31, 5) : Widen(p >> 11, 5);
    const uint32_t g = is555 ? Widen((p >> 5) & 31, 5) : Widen((p >> 5) & 63, 6);
    const uint32_t b = Widen(p & 31, 5);
    return (redHigh ? r << 16 | b : b << 16 | r) | g << 8 | alpha;
}

// Each test runs with the widest steps the processor has and again without.
class PixelConvert : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!plat::detail::AllowWideConvert(GetParam())) GTEST_SKIP() << "no wide steps on this processor";
    }
    void TearDown() override { plat::detail::AllowWideConvert(true); }
};

TEST_P(PixelConvert, EveryPixelOfBothLayoutsInEitherOrder) {
    std::vector<uint16_t> all(65536);
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
    // Room for a destination moved by 0..7 pixels off a 32-byte boundary.
    std::vector<uint32_t> out(65536 + 16);
    for (const bool is555 : {false, true})
        for (const bool redHigh : {false, true})
            for (const uint32_t alpha : {0u, 0xFF000000u})
                for (const int shift : {0, 3, 7}) {
                    uint32_t* to = out.data() + shift;
                    // As 256 rows of 256.
                    plat::detail::ConvertFrame16To32(all.data(), 512, to, 256 * 4, 256, 256, is555, redHigh, alpha);
                    for (uint32_t i = 0; i < 65536; ++i)
                        ASSERT_EQ(to[i], Expected(static_cast<uint16_t>(i), is555, redHigh, alpha))
                            << "pixel " << i << " 555 " << is555 << " red high " << redHigh << " shift " << shift;
                }
}

// Two rows 40 pixels apart in the frame and 64 in the window, starting at
// every place in a 64-byte line: only each row's own pixels are written,
// whatever part of the row goes in plain stores before the first whole line
// and after the last.
TEST_P(PixelConvert, RowsWriteTheirPixelsOnly) {
    std::vector<uint16_t> src(80);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(i * 40503u + 0x1234u);
    alignas(64) uint32_t out[128];
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 19, 20, 23, 28, 31, 32, 33, 40}) {
        for (int shift = 0; shift < 16; ++shift) {
            if (shift + n > 64) continue;
            std::fill(std::begin(out), std::end(out), 0xDEADBEEFu);
            plat::detail::ConvertFrame16To32(src.data(), 80, out + shift, 256, n, 2, false, true, 0);
            for (int i = 0; i < 128; ++i) {
                const int row = i / 64, col = i % 64 - shift;
                const bool inside = col >= 0 && col < n;
                ASSERT_EQ(out[i], inside ? Expected(src[size_t(row) * 40 + col], false, true, 0) : 0xDEADBEEF)
                    << "n " << n << " shift " << shift << " at " << i;
            }
        }
    }
}

// Columns widened to whole 64-byte lines of the destination, within the
// columns that may be written, and left alone where the rows' starts are not
// all at the same place in a line.
TEST(PixelConvertLines, WidensToWholeLinesWithinTheWritableColumns) {
    alignas(64) static uint32_t row[256];
    struct Case {
        int offset;  // pixels from a line start to column 0
        size_t pitch;
        int lo, hi, x, w;
        int wantX, wantW;
    };
    const Case cases[] = {
        {0, 1024, 0, 256, 20, 5, 16, 16},      // inside one line
        {0, 1024, 0, 256, 16, 16, 16, 16},     // a whole line already
        {0, 1024, 0, 256, 15, 2, 0, 32},       // across a line boundary
        {0, 1024, 0, 256, 0, 1, 0, 16},        // the left edge
        {0, 1024, 0, 250, 245, 5, 240, 10},    // clamped at the right edge
        {0, 1024, 8, 248, 9, 3, 8, 8},         // clamped at the left
        {4, 1024, 0, 200, 0, 3, 0, 12},        // column 0 four pixels into a line
        {4, 1024, 0, 200, 12, 1, 12, 16},      // ... its second line
        {0, 1000, 0, 250, 20, 5, 20, 5},       // rows start at different places
        {0, 1024, 30, 256, 20, 5, 20, 5},      // the rectangle is not all writable
        {0, 1024, 0, 256, 20, 0, 20, 0},       // empty
    };
    for (const Case& c : cases) {
        int x = c.x, w = c.w;
        plat::detail::WidenToWholeLines(row + c.offset, c.pitch, c.lo, c.hi, x, w);
        EXPECT_EQ(x, c.wantX) << "offset " << c.offset << " x " << c.x << " w " << c.w;
        EXPECT_EQ(w, c.wantW) << "offset " << c.offset << " x " << c.x << " w " << c.w;
    }
    // Not on a pixel boundary: alone.
    int x = 20, w = 5;
    plat::detail::WidenToWholeLines(reinterpret_cast<uint8_t*>(row) + 2, 1024, 0, 256, x, w);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(w, 5);
}

INSTANTIATE_TEST_SUITE_P(Steps, PixelConvert, testing::Values(true, false));

}  // namespace
