/*
 * Checks the JPEG decoder on pictures encoded by the fixtures: output size, pixel accuracy against
 * a reference decoder, refusals, and the wrappers around it. A decode takes two steps: ParseHeader
 * fills in the descriptor, whose width and height size the 16-bit pixel buffer, and Decode then
 * fills that buffer and uses up the parse. The last tests follow the same order through the
 * process-wide functions and load a file from disk through KJpgFile.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/JpegFixtures.h"
#include "engine/KBitmap16.h"
#include "engine/KFilePath.h"
#include "engine/KJpgDecoder.h"
#include "engine/KJpgFile.h"
#include "platform/ScratchFolder.h"
#include <cstdio>
#include <string>

using testjpeg::Sampling;

namespace {

struct Decoded {
    JPG_IMAGE_DESC desc{};
    std::vector<uint16_t> pixels;
};

// The buffer is sized from the parsed descriptor, so it covers whole blocks and can be larger than
// the picture. A pitch of 0 packs the rows at desc.width pixels.
bool DecodeWith(KJpgDecoder& d, const std::vector<uint8_t>& file, Decoded& out) {
    if (!d.ParseHeader(file.data(), file.size(), &out.desc)) return false;
    out.pixels.assign(static_cast<size_t>(out.desc.width) * out.desc.height, 0);
    return d.Decode(out.pixels.data(), out.pixels.size(), 0, &out.desc) == 1;
}

// Largest difference, in steps of the 5- or 6-bit channel, between our pixels
// and the reference decoder's RGB over the true picture area.
int WorstChannelStep(const Decoded& ours, const std::vector<uint8_t>& rgb, int w, int h, bool is555) {
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The two sides have different strides: a 17 x 9 picture in S420 is decoded 32 pixels
            // wide, while the reference rows stay 17 wide. Padding beyond w and h is not compared.
            uint16_t p = ours.pixels[static_cast<size_t>(y) * ours.desc.width + x];
            const uint8_t* ref = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            int r, g, b, rr, rg, rb;
            if (is555) {
                r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
                rr = ref[0] >> 3, rg = ref[1] >> 3, rb = ref[2] >> 3;
            } else {
                r = p >> 11, g = (p >> 5) & 63, b = p & 31;
                rr = ref[0] >> 3, rg = ref[1] >> 2, rb = ref[2] >> 3;
            }
            // The decoder's colour arithmetic works on 7-bit channels, so a
            // 6-bit green may land one step further from the 8-bit reference.
            int greenSlack = is555 ? 0 : 1;
            // With 565, a reference green of 200 is step 50; a decoded 51 counts as 0 and a
            // decoded 52 as 1.
            worst = std::max({worst, std::abs(r - rr), std::max(0, std::abs(g - rg) - greenSlack), std::abs(b - rb)});
        }
    return worst;
}

}  // namespace

TEST(JpegDecoder, OutputSizesRoundUpToWholeBlocks) {
    // S420 works in units of 16 x 16, so 100 x 75 becomes 7 x 5 units, or 112 x 80. The others use
    // 8 x 8 blocks: 13 x 10 of them make 104 x 80.
    struct Case {
        Sampling s;
        int layout, w, h;
    } cases[] = {
        {Sampling::S420, 1, 112, 80},
        {Sampling::S444, 2, 104, 80},
        {Sampling::Grey, 0, 104, 80},
    };
    KJpgDecoder d;
    for (const auto& c : cases) {
        auto file = testjpeg::Make(100, 75, c.s);
        JPG_IMAGE_DESC desc{};
        ASSERT_EQ(d.ParseHeader(file.data(), file.size(), &desc), 1);
        EXPECT_EQ(desc.layout, c.layout);
        EXPECT_EQ(desc.width, c.w);
        EXPECT_EQ(desc.height, c.h);
    }
}

TEST(JpegDecoder, MatchesTheReferenceDecoderWithinOneStepPerChannel) {
    // Sizes such as 1 x 1, 17 x 9 and 33 x 65 end inside a block, so the partly used blocks at the
    // right and bottom edges are compared too.
    struct Case {
        Sampling s;
        int w, h;
    } cases[] = {
        {Sampling::S420, 100, 75}, {Sampling::S420, 17, 9},  {Sampling::S444, 100, 75},
        {Sampling::S444, 1, 1},    {Sampling::Grey, 100, 75}, {Sampling::Grey, 33, 65},
    };
    for (int is555 = 0; is555 < 2; ++is555)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "sampling " << int(c.s) << " size " << c.w << "x" << c.h << " 555=" << is555);
            auto file = testjpeg::Make(c.w, c.h, c.s);
            int rw = 0, rh = 0;
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(testjpeg::Reference(file, rw, rh, rgb));
            KJpgDecoder d;
            d.Init(is555, 1);
            Decoded ours;
            ASSERT_TRUE(DecodeWith(d, file, ours));
            EXPECT_LE(WorstChannelStep(ours, rgb, c.w, c.h, is555 != 0), 1);
        }
}

TEST(JpegDecoder, BrightestGreyAndWhiteGiveFullPixels) {
    // A flat white picture: Y = 127 and Cb = Cr = 0 everywhere.
    std::vector<uint8_t> white(16 * 16 * 3, 255);
    for (Sampling s : {Sampling::Grey, Sampling::S444, Sampling::S420}) {
        // 16 x 16 fills whole units in each of these samplings, so the last pixel belongs to the
        // picture and not to padding.
        auto file = testjpeg::MakeFrom(white, 16, 16, s, 100);
        for (int is555 = 0; is555 < 2; ++is555) {
            KJpgDecoder d;
            d.Init(is555, 1);
            Decoded out;
            ASSERT_TRUE(DecodeWith(d, file, out));
            // 555 leaves the top bit clear, so white is 0x7FFF there and 0xFFFF in 565.
            EXPECT_EQ(out.pixels[0], is555 ? 0x7FFF : 0xFFFF);
            EXPECT_EQ(out.pixels.back(), is555 ? 0x7FFF : 0xFFFF);
        }
    }
    std::vector<uint8_t> black(16 * 16 * 3, 0);
    auto file = testjpeg::MakeFrom(black, 16, 16, Sampling::Grey, 100);
    KJpgDecoder d;
    Decoded out;
    ASSERT_TRUE(DecodeWith(d, file, out));
    EXPECT_EQ(out.pixels[0], 0);
}

TEST(JpegDecoder, RefusesWhatItDoesNotSupport) {
    KJpgDecoder d;
    JPG_IMAGE_DESC desc{};
    // These kinds are turned down while parsing, before a caller has allocated any pixels.
    for (Sampling s : {Sampling::S422, Sampling::Progressive, Sampling::Restart}) {
        auto file = testjpeg::Make(40, 40, s);
        EXPECT_EQ(d.ParseHeader(file.data(), file.size(), &desc), 0) << int(s);
    }
    // Other tests decode this sampling, so the changed second byte is what gets the file refused.
    auto file = testjpeg::Make(40, 40, Sampling::S444);
    file[1] = 0xD9;  // not SOI
    EXPECT_EQ(d.ParseHeader(file.data(), file.size(), &desc), 0);
    EXPECT_EQ(d.ParseHeader(nullptr, 10, &desc), 0);
}

TEST(JpegDecoder, ADecodeUsesUpTheParse) {
    auto file = testjpeg::Make(24, 24, Sampling::S444);
    KJpgDecoder d;
    Decoded out;
    ASSERT_TRUE(DecodeWith(d, file, out));
    // The first decode consumed the parsed state, so a second one returns 0 until ParseHeader has
    // run again.
    EXPECT_EQ(d.Decode(out.pixels.data(), out.pixels.size(), 0, &out.desc), 0);
    // The caller's bytes are untouched, so the same file decodes again.
    EXPECT_TRUE(DecodeWith(d, file, out));
}

TEST(JpegDecoder, SmallOutputBufferIsRefused) {
    auto file = testjpeg::Make(24, 24, Sampling::S444);
    KJpgDecoder d;
    JPG_IMAGE_DESC desc{};
    ASSERT_EQ(d.ParseHeader(file.data(), file.size(), &desc), 1);
    // The capacity is counted in pixels, not bytes: 24 x 24 needs 576, and this buffer has 575.
    std::vector<uint16_t> small(static_cast<size_t>(desc.width) * desc.height - 1);
    EXPECT_EQ(d.Decode(small.data(), small.size(), 0, &desc), 0);
}

TEST(JpegDecoder, PitchedOutputLeavesTheGapAlone) {
    auto file = testjpeg::Make(16, 16, Sampling::Grey);
    KJpgDecoder d;
    JPG_IMAGE_DESC desc{};
    ASSERT_EQ(d.ParseHeader(file.data(), file.size(), &desc), 1);
    // The pitch is in bytes: 40 bytes are 20 pixels a row, 16 for the picture and 4 for the gap.
    // The fill value shows whether the gap was written to.
    std::vector<uint16_t> buf(20 * 16, 0xABCD);
    ASSERT_EQ(d.Decode(buf.data(), buf.size(), 40, &desc), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 20; ++x) EXPECT_EQ(buf[y * 20 + x], 0xABCD);
}

TEST(JpegDecoder, BrokenStreamsAreRefusedInsideTheBuffer) {
    auto good = testjpeg::Make(64, 48, Sampling::S420);
    KJpgDecoder d;
    // Every truncation either fails to parse or fails to decode; none reads
    // past the given bytes (the sanitizers watch).
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        // Each prefix gets a vector of its own, so its storage ends at the cut and a read beyond
        // it can be noticed.
        std::vector<uint8_t> part(good.begin(), good.begin() + cut);
        Decoded out;
        if (d.ParseHeader(part.data(), part.size(), &out.desc)) {
            out.pixels.assign(static_cast<size_t>(out.desc.width) * out.desc.height, 0);
            d.Decode(out.pixels.data(), out.pixels.size(), 0, &out.desc);
        }
    }
    // A scan with the data missing entirely is refused.
    auto sos = good.size() - 2;
    while (sos > 0 && !(good[sos] == 0xFF && good[sos + 1] == 0xDA)) --sos;
    // The segment length is big-endian and counts its own two bytes but not the marker. With three
    // components it is 12, so the coded data begins at sos + 14. Keeping everything before that
    // point lets the parse succeed and leaves the refusal to Decode.
    size_t len = (good[sos + 2] << 8) | good[sos + 3];
    std::vector<uint8_t> noData(good.begin(), good.begin() + sos + 2 + len);
    Decoded out;
    ASSERT_TRUE(d.ParseHeader(noData.data(), noData.size(), &out.desc));
    out.pixels.assign(static_cast<size_t>(out.desc.width) * out.desc.height, 0);
    EXPECT_EQ(d.Decode(out.pixels.data(), out.pixels.size(), 0, &out.desc), 0);
}

TEST(JpegDecoder, HuffmanTablesWithTooManyCodesAreRefused) {
    // SOI, then a DHT whose 16 counts promise 3 codes of length 1.
    std::vector<uint8_t> f = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x16, 0x00, 3};
    // The other 15 counts are zero. The length 0x16 is 22: 2 for itself, 1 for the table number,
    // 16 counts and 3 symbols. One bit can tell only two codes apart, so the third has no place.
    f.insert(f.end(), 15, 0);
    f.insert(f.end(), {1, 2, 3});
    f.insert(f.end(), {0xFF, 0xD9});
    KJpgDecoder d;
    JPG_IMAGE_DESC desc{};
    EXPECT_EQ(d.ParseHeader(f.data(), f.size(), &desc), 0);
}

TEST(JpegDecoder, ProcessWideCallsFollowInitParseDecode) {
    auto file = testjpeg::Make(8, 8, Sampling::Grey);
    JPG_IMAGE_DESC desc{};
    // These functions share one decoder state for the process, so the calls depend on each other
    // in this order. As with the class, a second decode without a new parse returns 0.
    EXPECT_EQ(jpg_decoder_init(1, 1), 1);
    ASSERT_EQ(jpg_parse_header(file.data(), file.size(), &desc), 1);
    std::vector<uint16_t> px(64);
    EXPECT_EQ(jpg_decode_image(px.data(), px.size(), &desc), 1);
    EXPECT_EQ(jpg_decode_image(px.data(), px.size(), &desc), 0);
}

TEST(JpegDecoder, LoadsALooseFileIntoA16BitBitmap) {
    auto file = testjpeg::Make(20, 10, Sampling::S444);
    plat::ScratchFolder scratch("jpeg");  // removed at the end
    ASSERT_TRUE(scratch.IsValid());
    char savedRoot[KFILE_PATH_MAX];
    // The root path is shared by the whole process. It is saved here and put back at the end, so
    // that later tests do not look in the scratch folder.
    g_GetRootPath(savedRoot);
    const std::string path = scratch.Path() + "/pic.jpg";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the bytes to disk before Load opens the file by name.
    std::fclose(f);
    g_SetRootPath(scratch.Path().c_str());
    KBitmap16 bmp;
    KJpgFile jpg;
    ASSERT_EQ(jpg.Load("\\pic.jpg", &bmp, 0x7FFF), 1);
    // The bitmap takes the rounded size: 20 x 10 in 8 x 8 blocks becomes 24 x 16.
    EXPECT_EQ(bmp.GetWidth(), 24);
    EXPECT_EQ(bmp.GetHeight(), 16);
    EXPECT_EQ(jpg.Load("\\missing.jpg", &bmp, 0x7FFF), 0);
    g_SetRootPath(savedRoot);
}
