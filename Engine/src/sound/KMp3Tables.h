// Tables of MPEG audio Layer III decoding (see KMp3Tables.cpp).
#pragma once

#include <cstdint>

namespace mp3 {

// Declares the constant tables shared by the Layer III decoder: pairs of Huffman code words and
// their lengths, and the base of the synthesis window. The two arrays of a pair have the same size
// and go by the same index, so they must change together.
extern const uint16_t kHuffCode1[4];
extern const uint8_t kHuffLen1[4];
extern const uint16_t kHuffCode2[9];
extern const uint8_t kHuffLen2[9];
extern const uint16_t kHuffCode3[9];
extern const uint8_t kHuffLen3[9];
extern const uint16_t kHuffCode5[16];
extern const uint8_t kHuffLen5[16];
extern const uint16_t kHuffCode6[16];
extern const uint8_t kHuffLen6[16];
extern const uint16_t kHuffCode7[36];
extern const uint8_t kHuffLen7[36];
extern const uint16_t kHuffCode8[36];
extern const uint8_t kHuffLen8[36];
extern const uint16_t kHuffCode9[36];
extern const uint8_t kHuffLen9[36];
extern const uint16_t kHuffCode10[64];
extern const uint8_t kHuffLen10[64];
extern const uint16_t kHuffCode11[64];
extern const uint8_t kHuffLen11[64];
extern const uint16_t kHuffCode12[64];
extern const uint8_t kHuffLen12[64];
extern const uint16_t kHuffCode13[256];
extern const uint8_t kHuffLen13[256];
extern const uint16_t kHuffCode15[256];
extern const uint8_t kHuffLen15[256];
extern const uint16_t kHuffCode16[256];
extern const uint8_t kHuffLen16[256];
extern const uint16_t kHuffCode24[256];
extern const uint8_t kHuffLen24[256];
extern const uint16_t kHuffCodeA[16];
extern const uint8_t kHuffLenA[16];
extern const uint16_t kHuffCodeB[16];
extern const uint8_t kHuffLenB[16];
// Half of a symmetric window: Consts::Build reads entry min(i, 512 - i) for i from 0 to 511, so
// index 300 takes entry 212 and the highest entry used is 256.
extern const int32_t kWindowBase[257];
}  // namespace mp3
