// A bounded MSB-first bit reader over a byte range: bits past the end read
// as 0 and the position may run past the end, but no byte outside the range
// is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mp3 {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}

    // The next n bits (1 to 32) without consuming them.
    uint32_t Peek(int n) const { return static_cast<uint32_t>((Window() << (pos_ & 7)) >> (64 - n)); }
    void Skip(int n) { pos_ += static_cast<size_t>(n); }
    // The next n bits (0 to 32).
    uint32_t Get(int n) {
        if (n <= 0) return 0;
        const uint32_t v = Peek(n);
        pos_ += static_cast<size_t>(n);
        return v;
    }
    uint32_t Bit() { return Get(1); }
    size_t Pos() const { return pos_; }
    void SetPos(size_t p) { pos_ = p; }

private:
    // The 8 bytes from the one holding the current bit, big-endian.
    uint64_t Window() const {
        const size_t at = pos_ >> 3;
        const uint8_t* p = data_ + at;
        if (at < bytes_ && bytes_ - at >= 8)
            return (uint64_t{p[0]} << 56) | (uint64_t{p[1]} << 48) | (uint64_t{p[2]} << 40) |
                   (uint64_t{p[3]} << 32) | (uint64_t{p[4]} << 24) | (uint64_t{p[5]} << 16) |
                   (uint64_t{p[6]} << 8) | uint64_t{p[7]};
        uint64_t w = 0;
        for (size_t i = 0; i < 8; ++i) w = (w << 8) | (at < bytes_ && i < bytes_ - at ? data_[at + i] : 0u);
        return w;
    }

    const uint8_t* data_;
    size_t bytes_;
    size_t pos_ = 0;
};

}  // namespace mp3
