// Building the lookups of the Layer III Huffman codes.
#include "KMp3Huffman.h"

#include <algorithm>
#include <map>

namespace mp3 {

void HuffLookup::Build(const uint16_t* codes, const uint8_t* lens, int n, int rowLen) {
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
