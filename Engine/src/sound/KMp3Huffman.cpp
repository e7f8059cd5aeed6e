// Building the lookups of the Layer III Huffman codes.
#include "KMp3Huffman.h"

#include <algorithm>
#include <map>

namespace mp3 {

void HuffLookup::Build(const uint16_t* codes, const uint8_t* lens, int n, int rowLen, Kind kind) {
    std::vector<Code> all;
    int longest = 1;
    for (int v = 0; v < n; ++v) {
        if (lens[v] == 0 || lens[v] > 19) continue;
        all.push_back({codes[v], lens[v], ((v / rowLen) << 4) | (v % rowLen)});
        longest = std::max(longest, static_cast<int>(lens[v]));
    }
    first_ = std::min(longest, 8);
    lut_.assign(size_t{1} << first_, 0);
    Level(0, first_, all);
    BuildFast(kind);
}

// Each pattern of kFastBits bits decoded through the lookups, as Decode
// does, and its sign bits applied as the decoder does: the first non-zero
// value takes the first sign bit.
void HuffLookup::BuildFast(Kind kind) {
    constexpr int kBits = kFastBits;
    for (uint32_t p = 0; p < (1u << kBits); ++p) {
        fast_[p] = 0;
        const uint32_t window = p << (32 - kBits);  // left-aligned
        int used = 0, bits = first_;
        uint32_t e = lut_[window >> (32 - bits)];
        for (int depth = 0; (e & kSub) && depth < 4; ++depth) {
            used += bits;
            bits = static_cast<int>(e & 0xFF);
            if (used + bits > kBits) break;
            e = lut_[((e >> 8) & 0x7FFFFF) + ((window << used) >> (32 - bits))];
        }
        if (e == 0 || (e & kSub)) continue;
        int taken = used + static_cast<int>(e & 0xFF);
        const int value = static_cast<int>((e >> 8) & 0xFF);
        int vals[4];
        int count;
        if (kind == Kind::kQuads) {
            for (int i = 0; i < 4; ++i) vals[i] = (value >> (3 - i)) & 1;
            count = 4;
        } else {
            vals[0] = value >> 4;
            vals[1] = value & 15;
            count = 2;
            if (kind == Kind::kPairsWithLinbits && (vals[0] == 15 || vals[1] == 15)) continue;
        }
        int signs = 0;
        for (int i = 0; i < count; ++i) signs += vals[i] != 0;
        if (taken + signs > kBits) continue;
        for (int i = 0; i < count; ++i)
            if (vals[i] && ((window << taken++) >> 31)) vals[i] = -vals[i];
        uint32_t entry = static_cast<uint32_t>(taken);
        for (int i = 0; i < count; ++i)
            entry |= kind == Kind::kQuads ? static_cast<uint32_t>(vals[i] + 1) << (8 + 2 * i)
                                          : static_cast<uint32_t>(static_cast<uint8_t>(vals[i])) << (8 + 8 * i);
        fast_[p] = entry;
    }
}

// Fills the lookup of `bits` bits at base with codes whose remaining part
// is given; longer codes go to further lookups.
void HuffLookup::Level(size_t base, int bits, const std::vector<Code>& codes) {
    std::map<uint32_t, std::vector<Code>> longer;
    for (const Code& c : codes) {
        const uint32_t code = c.code & ((1u << c.len) - 1);
        if (c.len <= bits) {
            const uint32_t from = code << (bits - c.len);
            const uint32_t count = 1u << (bits - c.len);
            for (uint32_t i = 0; i < count; ++i)
                if (lut_[base + from + i] == 0)
                    lut_[base + from + i] = (static_cast<uint32_t>(c.value) << 8) | static_cast<uint32_t>(c.len);
        } else {
            const int rest = c.len - bits;
            longer[code >> rest].push_back({code & ((1u << rest) - 1), rest, c.value});
        }
    }
    for (const auto& [prefix, sub] : longer) {
        if (lut_[base + prefix] != 0) continue;  // a shorter code already owns the prefix
        int longest = 1;
        for (const Code& c : sub) longest = std::max(longest, c.len);
        const int subBits = std::min(longest, 8);
        const size_t at = lut_.size();
        lut_.resize(at + (size_t{1} << subBits), 0);
        lut_[base + prefix] = kSub | (static_cast<uint32_t>(at) << 8) | static_cast<uint32_t>(subBits);
        Level(at, subBits, sub);
    }
}

}  // namespace mp3
