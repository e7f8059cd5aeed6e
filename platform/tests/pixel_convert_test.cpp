// 16-bit frame pixels into 32-bit window pixels: every pixel value of both
// layouts, in both channel orders, with and without alpha, at destination
// places and row lengths that reach the one-by-one head, the wide steps and
// the tail.
#include <gtest/gtest.h>

#include <cstdint>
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

// Two rows 20 pixels apart in the frame and 24 in the window: only each
// row's own pixels are written.
TEST_P(PixelConvert, RowsWriteTheirPixelsOnly) {
    const uint16_t src[40] = {0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F, 0x8410, 0x7BEF, 0x1234, 0xABCD, 0x5555,
                              0xAAAA, 0x0821, 0xF7DE, 0x39E7, 0xC618, 0x4208, 0x8000, 0x0001, 0x0020, 0x0800,
                              0x0800, 0x0020, 0x0001, 0x8000, 0x4208, 0xC618, 0x39E7, 0xF7DE, 0x0821, 0xAAAA,
                              0x5555, 0xABCD, 0x1234, 0x7BEF, 0x8410, 0x001F, 0x07E0, 0xF800, 0x0000, 0xFFFF};
    for (int n : {0, 1, 7, 8, 9, 15, 16, 17, 19}) {
        for (int shift : {0, 1, 5}) {
            std::vector<uint32_t> out(48, 0xDEADBEEF);
            plat::detail::ConvertFrame16To32(src, 40, out.data() + shift, 96, n, 2, false, true, 0);
            for (int i = 0; i < 48; ++i) {
                const int row = i / 24, col = i % 24 - shift;
                const bool inside = col >= 0 && col < n;
                ASSERT_EQ(out[i], inside ? Expected(src[row * 20 + col], false, true, 0) : 0xDEADBEEF)
                    << "n " << n << " shift " << shift << " at " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, PixelConvert, testing::Values(true, false));

}  // namespace
