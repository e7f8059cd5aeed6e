// The decoder's short cuts: whole-result Huffman look-ups beside the long-code
// path, the block transform's bounds, and the scan buffer kept from one
// picture to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../src/image/KJpgColour.h"
#include "support/JpegFixtures.h"
#include "engine/KJpgDecoder.h"

using testjpeg::Sampling;

namespace {

struct Decoded {
    int ok = 0;
    JPG_IMAGE_DESC desc{};
    std::vector<uint16_t> pixels;
};

Decoded DecodeWith(KJpgDecoder& d, const std::vector<uint8_t>& file) {
    Decoded out;
    if (!d.ParseHeader(file.data(), file.size(), &out.desc)) return out;
    out.pixels.assign(static_cast<size_t>(out.desc.width) * out.desc.height, 0x1234);
    out.ok = d.Decode(out.pixels.data(), out.pixels.size(), 0, &out.desc);
    return out;
}

std::vector<uint8_t> Noise(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (auto& b : rgb) b = static_cast<uint8_t>(rng());
    return rgb;
}

// Largest difference in 5-bit steps (565 green: 6-bit, one step of slack for
// the decoder's 7-bit colour arithmetic) from the reference RGB.
int WorstStep565(const Decoded& ours, const std::vector<uint8_t>& rgb, int w, int h) {
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t p = ours.pixels[static_cast<size_t>(y) * ours.desc.width + x];
            const uint8_t* ref = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            int dr = std::abs((p >> 11) - (ref[0] >> 3));
            int dg = std::max(0, std::abs(((p >> 5) & 63) - (ref[1] >> 2)) - 1);
            int db = std::abs((p & 31) - (ref[2] >> 3));
            worst = std::max({worst, dr, dg, db});
        }
    return worst;
}

// Replaces every quantisation table of a file by 16-bit entries of the given
// value (the tables keep their numbers).
std::vector<uint8_t> WithWideQuantTables(const std::vector<uint8_t>& file, uint16_t value) {
    std::vector<uint8_t> out(file.begin(), file.begin() + 2);
    size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        uint8_t marker = file[pos + 1];
        size_t len = (static_cast<size_t>(file[pos + 2]) << 8) | file[pos + 3];
        if (marker == 0xDB) {
            for (size_t at = pos + 4; at + 65 <= pos + 2 + len; at += 65) {
                // One table: 2 length bytes, the number byte, 64 x 2 bytes.
                out.insert(out.end(), {0xFF, 0xDB, 0x00, 2 + 1 + 128});
                out.push_back(static_cast<uint8_t>(0x10 | (file[at] & 3)));
                for (int k = 0; k < 64; ++k) {
                    out.push_back(static_cast<uint8_t>(value >> 8));
                    out.push_back(static_cast<uint8_t>(value));
                }
            }
        } else {
            out.insert(out.end(), file.begin() + pos, file.begin() + pos + 2 + len);
        }
        pos += 2 + len;
        if (marker == 0xDA) break;
    }
    out.insert(out.end(), file.begin() + pos, file.end());
    return out;
}

}  // namespace

// Noise at full quality needs long codes and the largest magnitudes, so both
// Huffman paths and the transform's range are used.
TEST(JpegDecoderPaths, NoiseAtFullQualityMatchesTheReference) {
    const int w = 48, h = 40;
    for (Sampling s : {Sampling::S420, Sampling::S444}) {
        SCOPED_TRACE(int(s));
        auto file = testjpeg::MakeFrom(Noise(w, h, 7), w, h, s, 100);
        int rw = 0, rh = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(testjpeg::Reference(file, rw, rh, rgb));
        KJpgDecoder d;
        Decoded ours = DecodeWith(d, file);
        ASSERT_EQ(ours.ok, 1);
        EXPECT_LE(WorstStep565(ours, rgb, w, h), 1);
    }
}

TEST(JpegDecoderPaths, HugeQuantisationEntriesStayInRange) {
    // Entries of 65535 blow every coefficient far past real pictures; the
    // decode must still run cleanly (the sanitizers watch) and clamp.
    auto file = WithWideQuantTables(testjpeg::MakeFrom(Noise(32, 32, 3), 32, 32, Sampling::S420, 100), 0xFFFF);
    KJpgDecoder d;
    Decoded out = DecodeWith(d, file);
    EXPECT_EQ(out.ok, 1);
    // The same entries written 16 bits wide decode exactly like the original.
    auto plain = testjpeg::MakeFrom(Noise(32, 32, 3), 32, 32, Sampling::Grey, 100);
    auto wide = WithWideQuantTables(plain, 1);
    KJpgDecoder a, b;
    Decoded x = DecodeWith(a, plain), y = DecodeWith(b, wide);
    ASSERT_EQ(x.ok, 1);
    ASSERT_EQ(y.ok, 1);
    EXPECT_EQ(x.pixels, y.pixels);
}

TEST(JpegDecoderPaths, AReusedDecoderMatchesAFreshOne) {
    // A big picture first leaves its scan buffer behind; what the next
    // pictures decode (whole, or cut short so the reader runs past the end)
    // must not depend on it.
    auto big = testjpeg::MakeFrom(Noise(96, 96, 11), 96, 96, Sampling::S444, 100);
    auto small = testjpeg::Make(40, 24, Sampling::S420);
    std::vector<std::vector<uint8_t>> next = {small};
    for (size_t cut : {small.size() - 2, small.size() - 40, small.size() * 2 / 3})
        next.emplace_back(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t i = 0; i < next.size(); ++i) {
        SCOPED_TRACE(i);
        KJpgDecoder reused;
        ASSERT_EQ(DecodeWith(reused, big).ok, 1);
        Decoded again = DecodeWith(reused, next[i]);
        KJpgDecoder fresh;
        Decoded first = DecodeWith(fresh, next[i]);
        EXPECT_EQ(again.ok, first.ok);
        EXPECT_EQ(again.pixels, first.pixels);
        if (i == 0) {
            EXPECT_EQ(first.ok, 1);
        }
    }
}

// The scan on the widest vectors and bit operations the processor has and
// on the plain ones: the same pixels for pictures of every sampling, smooth
// and noisy, at low and full quality (every kind of block, the clamps at
// both ends), and with entries so large that the coefficients hit their
// bounds; and the same answer and pixels for scans cut short or damaged.
TEST(JpegDecoderPaths, TheWideAndThePlainTransformGiveTheSamePixels) {
    std::vector<std::vector<uint8_t>> files;
    for (Sampling s : {Sampling::S420, Sampling::S444, Sampling::Grey}) {
        files.push_back(testjpeg::Make(72, 40, s, 30));
        files.push_back(testjpeg::MakeFrom(Noise(56, 48, 5), 56, 48, s, 100));
        files.push_back(testjpeg::MakeFrom(Noise(40, 40, 9), 40, 40, s, 75));
    }
    files.push_back(WithWideQuantTables(testjpeg::MakeFrom(Noise(32, 32, 3), 32, 32, Sampling::S420, 100), 0xFFFF));
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        for (int is555 = 0; is555 < 2; ++is555) {
            KJpgDecoder plain, wide;
            plain.Init(is555, 0);
            wide.Init(is555, 1);
            Decoded a = DecodeWith(plain, files[i]), b = DecodeWith(wide, files[i]);
            ASSERT_EQ(a.ok, 1);
            ASSERT_EQ(b.ok, 1);
            EXPECT_TRUE(a.pixels == b.pixels);
        }
    }
    const auto good = testjpeg::MakeFrom(Noise(64, 48, 21), 64, 48, Sampling::S420, 90);
    std::vector<std::vector<uint8_t>> broken;
    for (size_t cut : {good.size() - 2, good.size() * 3 / 4, good.size() / 2})
        broken.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    std::mt19937 rng(4);
    for (int i = 0; i < 12; ++i) {
        auto damaged = good;
        // Past the headers, into the coded data (0xFF would start a marker).
        damaged[damaged.size() - 1 - rng() % (damaged.size() / 3)] = static_cast<uint8_t>(rng() % 0xFF);
        broken.push_back(damaged);
    }
    for (size_t i = 0; i < broken.size(); ++i) {
        SCOPED_TRACE("broken " + std::to_string(i));
        KJpgDecoder plain, wide;
        plain.Init(0, 0);
        wide.Init(0, 1);
        Decoded a = DecodeWith(plain, broken[i]), b = DecodeWith(wide, broken[i]);
        EXPECT_EQ(a.ok, b.ok);
        EXPECT_TRUE(a.pixels == b.pixels);
    }
}

// The colour offsets computed in vector lanes without tables: every chroma
// sample value, in every lane, gives the offsets of the definition.
TEST(JpegDecoderPaths, ChromaOffsetsInLanesAreThoseOfTheDefinition) {
#if defined(__SSE2__)
    using namespace jpgcolour;
    for (int s = 0; s < 256; ++s) {
        uint8_t cb[8], cr[8];
        for (int lane = 0; lane < 8; ++lane) {
            cb[lane] = static_cast<uint8_t>(s + 37 * lane);
            cr[lane] = static_cast<uint8_t>(255 - s + 101 * lane);
        }
        const Chroma8 got = Offsets(cb, cr);
        for (int lane = 0; lane < 8; ++lane) {
            SCOPED_TRACE("cb " + std::to_string(cb[lane]) + " cr " + std::to_string(cr[lane]));
            EXPECT_EQ(got.red[lane], Offset(cr[lane], kRedFromCr));
            EXPECT_EQ(got.green[lane], Offset(cb[lane], kGreenFromCb) + Offset(cr[lane], kGreenFromCr));
            EXPECT_EQ(got.blue[lane], Offset(cb[lane], kBlueFromCb));
        }
    }
#else
    GTEST_SKIP() << "no vector lanes on this processor";
#endif
}

namespace {

// A grey 8x8 picture written by hand: quantisation entries of 1, a DC and an
// AC table of one code length each listed as (length, symbol), and the scan.
std::vector<uint8_t> HandMadeGrey(const std::vector<std::pair<int, uint8_t>>& dcCodes,
                                  const std::vector<std::pair<int, uint8_t>>& acCodes, const std::vector<uint8_t>& scan) {
    std::vector<uint8_t> f = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    f.insert(f.end(), 64, 1);
    f.insert(f.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00});
    auto table = [&](int kind, const std::vector<std::pair<int, uint8_t>>& codes) {
        uint8_t counts[16] = {};
        for (const auto& c : codes) ++counts[c.first - 1];
        const size_t len = 2 + 1 + 16 + codes.size();
        f.insert(f.end(), {0xFF, 0xC4, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len), static_cast<uint8_t>(kind)});
        f.insert(f.end(), counts, counts + 16);
        for (const auto& c : codes) f.push_back(c.second);
    };
    table(0x00, dcCodes);
    table(0x10, acCodes);
    f.insert(f.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    f.insert(f.end(), scan.begin(), scan.end());
    f.insert(f.end(), {0xFF, 0xD9});
    return f;
}

}  // namespace

// One block, DC 0 and AC coefficient 1 of 512, coded so that it takes the
// whole-result look-up or the slow path: the same pixels.  AC magnitudes are
// at most 10 bits wide: a wider one is refused even when its code is short
// enough for code and magnitude to fit one look-up.  And a scan whose codes
// are all 16 bits long decodes its one block from the zeros past the end of
// the data, the most a block can read there, before it is refused (the
// sanitizers watch the reads).
TEST(JpegDecoderPaths, HandMadeTablesAtTheEdgesOfTheBitReader) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> dc, ac;
        std::vector<uint8_t> scan;
        int ok;
    } cases[] = {
        // DC '0' (no difference), AC '0' with the magnitude 1000000000,
        // end of block '10', then 1 bits.
        {"10-bit magnitude, 1-bit code", {{1, 0x00}}, {{1, 0x0A}, {2, 0x00}}, {0x20, 0x0B}, 1},
        // AC '000' and the magnitude, end of block '001'.
        {"10-bit magnitude, 3-bit code", {{1, 0x00}}, {{3, 0x0A}, {3, 0x00}}, {0x08, 0x00, 0x80}, 1},
        {"11-bit magnitude", {{1, 0x00}}, {{1, 0x0B}, {2, 0x00}}, {0x20, 0x05}, 0},
        {"all codes 16 bits, no data", {{16, 0x0B}}, {{16, 0x0A}}, {}, 0},
    };
    std::vector<uint16_t> firstPixels;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = HandMadeGrey(c.dc, c.ac, c.scan);
        for (int vectorised = 0; vectorised < 2; ++vectorised) {
            KJpgDecoder d;
            d.Init(0, vectorised);
            Decoded out = DecodeWith(d, file);
            EXPECT_EQ(out.desc.width, 8);
            EXPECT_EQ(out.ok, c.ok) << "vectorised " << vectorised;
            if (!out.ok) continue;
            if (firstPixels.empty()) firstPixels = out.pixels;
            EXPECT_EQ(out.pixels, firstPixels) << "vectorised " << vectorised;
        }
    }
    // The block is not flat: the coefficient reached the pixels.
    ASSERT_EQ(firstPixels.size(), 64u);
    EXPECT_NE(firstPixels[0], firstPixels[7]);
}
