// A bounded MSB-first bit reader over a byte range: bits past the end read
// as 0 and the position may run past the end, but no byte outside the range
// is ever touched.  Up to 64 bits wait in a cache filled a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mp3 {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}

    // The next n bits (1 to 32) without consuming them.
    uint32_t Peek(int n) {
        if (avail_ < n) Refill();
        return static_cast<uint32_t>(cache_ >> (64 - n));
    }
    // Consumes n bits (0 to 32).
    void Skip(int n) {
        if (avail_ < n) Refill();
        cache_ <<= n;
        avail_ -= n;
        pos_ += static_cast<size_t>(n);
    }
    // The next n bits (0 to 32).
    uint32_t Get(int n) {
        if (n <= 0) return 0;
        const uint32_t v = Peek(n);
        cache_ <<= n;
        avail_ -= n;
        pos_ += static_cast<size_t>(n);
        return v;
    }
    uint32_t Bit() { return Get(1); }

    // Unchecked reading for the tight loops: after Reserve(n) (n up to 56)
    // the next n bits may be taken with the calls below, which then need no
    // test each.  They read what the checked calls read.
    void Reserve(int n) {
        if (avail_ < n) Refill();
    }
    // The next n bits (0 to 32) without consuming them.
    uint32_t PeekReserved(int n) const { return static_cast<uint32_t>((cache_ >> 32) >> (32 - n)); }
    void SkipReserved(int n) {
        cache_ <<= n;
        avail_ -= n;
        pos_ += static_cast<size_t>(n);
    }
    uint32_t GetReserved(int n) {
        const uint32_t v = PeekReserved(n);
        SkipReserved(n);
        return v;
    }
    size_t Pos() const { return pos_; }
    void SetPos(size_t p) {
        pos_ = p;
        next_ = p >> 3;
        cache_ = 0;
        avail_ = 0;
        const int inByte = static_cast<int>(p & 7);
        if (inByte) {
            Refill();
            cache_ <<= inByte;
            avail_ -= inByte;
        }
    }

private:
    // Tops the cache up to at least 56 bits.
    void Refill() {
        if (next_ < bytes_ && bytes_ - next_ >= 8) {
            const uint8_t* p = data_ + next_;
            const uint64_t w = (uint64_t{p[0]} << 56) | (uint64_t{p[1]} << 48) | (uint64_t{p[2]} << 40) |
                               (uint64_t{p[3]} << 32) | (uint64_t{p[4]} << 24) | (uint64_t{p[5]} << 16) |
                               (uint64_t{p[6]} << 8) | uint64_t{p[7]};
            cache_ |= w >> avail_;
            next_ += static_cast<size_t>((63 - avail_) >> 3);
            avail_ |= 56;
            return;
        }
        while (avail_ <= 56) {
            const uint64_t b = next_ < bytes_ ? data_[next_] : 0u;
            cache_ |= b << (56 - avail_);
            ++next_;
            avail_ += 8;
        }
    }

    const uint8_t* data_;
    size_t bytes_;
    size_t pos_ = 0;    // bits consumed
    size_t next_ = 0;   // the next byte to enter the cache
    uint64_t cache_ = 0;  // unconsumed bits, left-aligned
    int avail_ = 0;     // valid bits in the cache
};

}  // namespace mp3
