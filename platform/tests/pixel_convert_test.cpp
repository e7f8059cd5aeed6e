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

// A rectangle converted in whole 64-byte lines (16 pixels) of the
// destination: its own pixels always; beside it, its rows' first line from
// its start and last line to its end where the writable columns reach that
// far, and nothing else.  Rows whose pitch is not a multiple of a line start
// at different places in one and are widened each by itself.
TEST_P(PixelConvert, RectanglesGoInWholeLinesWithinTheWritableColumns) {
    constexpr int kFrameW = 200, kRows = 4;
    std::vector<uint16_t> frame(size_t{kFrameW} * kRows);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 40503u + 0x1234u);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    struct Case {
        size_t pitch;  // of the destination, in pixels
        int offset;    // pixels from a line start to the destination's column 0
        int lo, hi;    // the writable columns
        int x, w;      // the rectangle
        int want[kRows][2];  // each row's written columns [from, to)
    };
    const Case cases[] = {
        {128, 0, 0, 128, 20, 5, {{16, 32}, {16, 32}, {16, 32}, {16, 32}}},      // inside one line
        {128, 0, 0, 128, 16, 16, {{16, 32}, {16, 32}, {16, 32}, {16, 32}}},     // a whole line already
        {128, 0, 0, 128, 15, 2, {{0, 32}, {0, 32}, {0, 32}, {0, 32}}},          // across a line boundary
        {128, 0, 0, 128, 0, 1, {{0, 16}, {0, 16}, {0, 16}, {0, 16}}},           // the left edge
        {128, 0, 0, 122, 117, 5, {{112, 122}, {112, 122}, {112, 122}, {112, 122}}},  // the last line not writable
        {128, 0, 8, 128, 9, 3, {{9, 16}, {9, 16}, {9, 16}, {9, 16}}},           // nor the first
        {128, 4, 0, 100, 0, 3, {{0, 12}, {0, 12}, {0, 12}, {0, 12}}},           // column 0 four pixels into a line
        {130, 0, 0, 130, 20, 5, {{16, 32}, {14, 30}, {12, 28}, {10, 26}}},      // each row two pixels further on
        {128, 0, 0, 128, 20, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},              // empty
    };
    alignas(64) static uint32_t out[1024];
    for (const Case& c : cases) {
        std::fill(std::begin(out), std::end(out), kUntouched);
        uint32_t* column0 = out + c.offset;
        plat::detail::ConvertInWholeLines(frame.data() + c.x, kFrameW * 2, column0 + c.x, c.pitch * 4, c.w, kRows,
                                          c.lo - c.x, c.hi - c.x, false, true, 0);
        for (int row = 0; row < kRows; ++row) {
            const uint32_t* dst = column0 + size_t(row) * c.pitch;
            for (int col = 0; col < int(c.pitch); ++col) {
                const bool written = col >= c.want[row][0] && col < c.want[row][1];
                const uint32_t want = written ? Expected(frame[size_t(row) * kFrameW + col], false, true, 0) : kUntouched;
                ASSERT_EQ(dst[col], want) << "pitch " << c.pitch << " offset " << c.offset << " x " << c.x << " w "
                                          << c.w << " row " << row << " column " << col;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, PixelConvert, testing::Values(true, false));

}  // namespace
