// Table-driven decoding of the Layer III Huffman codes: a first lookup of
// up to 8 bits, and further lookups for the longer codes; and one lookup
// that gives the short codes' values with their signs applied.
#pragma once

#include <cstdint>
#include <vector>

#include "KMp3BitReader.h"

namespace mp3 {

class HuffLookup {
public:
    // What a table's values are: pairs (x, y), the same where 15 stands for
    // 15 and more (linbits follow), or quadruples of single bits.
    enum class Kind { kPairs, kPairsWithLinbits, kQuads };

    // codes/lens: the code and its length (1 to 19 bits) of each value; a
    // value v of a table with rowLen values per row decodes as
    // (v / rowLen) << 4 | v % rowLen.
    void Build(const uint16_t* codes, const uint8_t* lens, int n, int rowLen, Kind kind);

    // Whole values at once: given the next kFastBits bits, an entry for a
    // code whose sign bits (one per non-zero value, in order) follow within
    // those bits and, for pairs, whose values need no linbits: the bits the
    // code and its signs take in bits 0..7, and the signed values.  A pair:
    // x and y as signed bytes in bits 8..15 and 16..23; a quadruple: value
    // i plus 1 in bits 8 + 2 i and 9 + 2 i.  0 for every other code, which
    // takes the decoding below.
    static constexpr int kFastBits = 10;
    uint32_t Fast(uint32_t next) const { return fast_[next]; }

    // Decodes one value; -1 for a code the table does not have.
    int Decode(BitReader& br) const {
        int bits = first_;
        uint32_t e = lut_[br.Peek(bits)];
        for (int depth = 0; (e & kSub) && depth < 4; ++depth) {
            br.Skip(bits);
            bits = static_cast<int>(e & 0xFF);
            e = lut_[((e >> 8) & 0x7FFFFF) + br.Peek(bits)];
        }
        if (e == 0 || (e & kSub)) return -1;
        br.Skip(static_cast<int>(e & 0xFF));
        return static_cast<int>((e >> 8) & 0xFF);
    }

    // The same after br.Reserve(kLongestCode): no code reaches further.
    static constexpr int kLongestCode = 19;
    int DecodeReserved(BitReader& br) const {
        int bits = first_;
        uint32_t e = lut_[br.PeekReserved(bits)];
        for (int depth = 0; (e & kSub) && depth < 4; ++depth) {
            br.SkipReserved(bits);
            bits = static_cast<int>(e & 0xFF);
            e = lut_[((e >> 8) & 0x7FFFFF) + br.PeekReserved(bits)];
        }
        if (e == 0 || (e & kSub)) return -1;
        br.SkipReserved(static_cast<int>(e & 0xFF));
        return static_cast<int>((e >> 8) & 0xFF);
    }

private:
    // Entry: 0 for no code; leaf: value << 8 | bits used; link: kSub |
    // offset << 8 | bits of the next lookup.
    static constexpr uint32_t kSub = 0x80000000u;
    struct Code {
        uint32_t code;
        int len;
        int value;
    };
    void Level(size_t base, int bits, const std::vector<Code>& codes);

    void BuildFast(Kind kind);

    std::vector<uint32_t> lut_;
    int first_ = 1;
    uint32_t fast_[1 << kFastBits] = {};
};

}  // namespace mp3
