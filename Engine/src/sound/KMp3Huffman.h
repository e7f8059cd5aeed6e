// Table-driven decoding of the Layer III Huffman codes: a first lookup of
// up to 8 bits, and further lookups for the longer codes.
#pragma once

#include <cstdint>
#include <vector>

#include "KMp3BitReader.h"

namespace mp3 {

class HuffLookup {
public:
    // codes/lens: the code and its length (1 to 19 bits) of each value; a
    // value v of a table with rowLen values per row decodes as
    // (v / rowLen) << 4 | v % rowLen.
    void Build(const uint16_t* codes, const uint8_t* lens, int n, int rowLen);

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

    std::vector<uint32_t> lut_;
    int first_ = 1;
};

}  // namespace mp3
