// The one-lookup decoding of short Layer III Huffman codes against the
// decoding code by code: for every table and every pattern of the lookup's
// bits, the fast entry gives the values, signs and length that decoding the
// code and then reading one sign bit per non-zero value gives, and it is
// there for every code that fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../src/sound/KMp3BitReader.h"
#include "../src/sound/KMp3Huffman.h"
#include "../src/sound/KMp3Tables.h"

namespace {

using mp3::HuffLookup;

struct Table {
    const char* name;
    const uint16_t* codes;
    const uint8_t* lens;
    int n, rowLen;
    HuffLookup::Kind kind;
};

TEST(Mp3Huffman, TheFastEntryDecodesWhatTheCodeBySignBitsGive) {
    using K = HuffLookup::Kind;
    const Table tables[] = {
        {"1", mp3::kHuffCode1, mp3::kHuffLen1, 4, 2, K::kPairs},
        {"2", mp3::kHuffCode2, mp3::kHuffLen2, 9, 3, K::kPairs},
        {"3", mp3::kHuffCode3, mp3::kHuffLen3, 9, 3, K::kPairs},
        {"5", mp3::kHuffCode5, mp3::kHuffLen5, 16, 4, K::kPairs},
        {"6", mp3::kHuffCode6, mp3::kHuffLen6, 16, 4, K::kPairs},
        {"7", mp3::kHuffCode7, mp3::kHuffLen7, 36, 6, K::kPairs},
        {"8", mp3::kHuffCode8, mp3::kHuffLen8, 36, 6, K::kPairs},
        {"9", mp3::kHuffCode9, mp3::kHuffLen9, 36, 6, K::kPairs},
        {"10", mp3::kHuffCode10, mp3::kHuffLen10, 64, 8, K::kPairs},
        {"11", mp3::kHuffCode11, mp3::kHuffLen11, 64, 8, K::kPairs},
        {"12", mp3::kHuffCode12, mp3::kHuffLen12, 64, 8, K::kPairs},
        {"13", mp3::kHuffCode13, mp3::kHuffLen13, 256, 16, K::kPairs},
        {"15", mp3::kHuffCode15, mp3::kHuffLen15, 256, 16, K::kPairs},
        {"16", mp3::kHuffCode16, mp3::kHuffLen16, 256, 16, K::kPairsWithLinbits},
        {"24", mp3::kHuffCode24, mp3::kHuffLen24, 256, 16, K::kPairsWithLinbits},
        {"A", mp3::kHuffCodeA, mp3::kHuffLenA, 16, 16, K::kQuads},
        {"B", mp3::kHuffCodeB, mp3::kHuffLenB, 16, 16, K::kQuads},
    };
    constexpr int kBits = HuffLookup::kFastBits;
    for (const Table& t : tables) {
        HuffLookup h;
        h.Build(t.codes, t.lens, t.n, t.rowLen, t.kind);
        for (uint32_t p = 0; p < (1u << kBits); ++p) {
            // The pattern, then bits the entry must not depend on (ones:
            // codes made longer by them would be told apart).
            const uint32_t word = (p << (32 - kBits)) | ((1u << (32 - kBits)) - 1);
            const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                      static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
            mp3::BitReader br(bytes, sizeof bytes);
            const int v = h.Decode(br);
            int vals[4] = {}, count = 0;
            bool fits = v >= 0;
            if (fits && t.kind == K::kQuads) {
                for (int i = 0; i < 4; ++i) vals[i] = (v >> (3 - i)) & 1;
                count = 4;
            } else if (fits) {
                vals[0] = v >> 4;
                vals[1] = v & 15;
                count = 2;
                if (t.kind == K::kPairsWithLinbits && (vals[0] == 15 || vals[1] == 15)) fits = false;
            }
            for (int i = 0; i < count; ++i)
                if (vals[i] && br.Get(1)) vals[i] = -vals[i];
            fits = fits && br.Pos() <= static_cast<size_t>(kBits);
            const uint32_t e = h.Fast(p);
            ASSERT_EQ(e != 0, fits) << "table " << t.name << " pattern " << p;
            if (!e) continue;
            EXPECT_EQ(e & 0xFF, br.Pos()) << "table " << t.name << " pattern " << p;
            for (int i = 0; i < count; ++i) {
                const int got = t.kind == K::kQuads ? static_cast<int>((e >> (8 + 2 * i)) & 3) - 1
                                                    : static_cast<int8_t>(e >> (8 + 8 * i));
                EXPECT_EQ(got, vals[i]) << "table " << t.name << " pattern " << p << " value " << i;
            }
        }
    }
}

}  // namespace
