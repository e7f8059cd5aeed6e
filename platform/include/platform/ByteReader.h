// The one bounded little-endian reader that every parser of files, packets and
// scripts goes through.  Every read is checked against the end of the data;
// the first read that does not fit marks the reader failed, and from then on
// every read fails and yields zero, so a parser may read a whole record and
// test ok() once.  Nothing here ever reads outside [data, data + size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}
    explicit ByteReader(std::string_view s) : ByteReader(s.data(), s.size()) {}

    size_t size() const { return size_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ == size_; }
    const uint8_t* data() const { return data_; }
    // Marks the reader failed (for semantic checks made by the caller).
    void fail() { ok_ = false; }

    bool has(size_t n) const { return ok_ && n <= size_ - pos_; }

    bool seek(size_t pos) {
        if (!ok_ || pos > size_) return ok_ = false;
        pos_ = pos;
        return true;
    }
    bool skip(size_t n) {
        if (!has(n)) return ok_ = false;
        pos_ += n;
        return true;
    }

    uint8_t u8() { return static_cast<uint8_t>(readLE(1)); }
    uint16_t u16() { return static_cast<uint16_t>(readLE(2)); }
    uint32_t u32() { return static_cast<uint32_t>(readLE(4)); }
    uint64_t u64() { return readLE(8); }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    uint32_t u24() { return static_cast<uint32_t>(readLE(3)); }
    uint16_t u16be() { return static_cast<uint16_t>(readBE(2)); }
    uint32_t u32be() { return static_cast<uint32_t>(readBE(4)); }
    float f32() {
        uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    double f64() {
        uint64_t v = u64();
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }

    // Copies n bytes out; on failure the destination is zero-filled.
    bool bytes(void* dst, size_t n) {
        if (!has(n)) {
            ok_ = false;
            if (dst && n) std::memset(dst, 0, n);
            return false;
        }
        if (n) std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A pointer to the next n bytes (advancing past them), or null.
    const uint8_t* view(size_t n) {
        if (!has(n)) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    // A text field of fixed width: the bytes up to the first NUL inside the
    // field (an unterminated field yields all its bytes).
    std::string fixedString(size_t width) {
        const uint8_t* p = view(width);
        if (!p) return {};
        size_t len = 0;
        while (len < width && p[len] != 0) ++len;
        return std::string(reinterpret_cast<const char*>(p), len);
    }
    // A bounded reader over [offset, offset + len) of this reader's data,
    // independent of the current position; failed when out of range.
    ByteReader sub(size_t offset, size_t len) const {
        ByteReader r;
        if (!ok_ || offset > size_ || len > size_ - offset) {
            r.ok_ = false;
            return r;
        }
        r.data_ = data_ + offset;
        r.size_ = len;
        return r;
    }
    // A reader over the next len bytes, advancing past them.
    ByteReader take(size_t len) {
        ByteReader r = sub(pos_, len);
        if (r.ok_) pos_ += len;
        else ok_ = false;
        return r;
    }

    // Reads a count and checks that count * elemSize bytes remain and that
    // count does not exceed maxCount.
    bool count32(uint32_t& out, size_t elemSize, uint32_t maxCount) {
        out = u32();
        if (!ok_ || out > maxCount || (elemSize && out > remaining() / elemSize)) {
            out = 0;
            return ok_ = false;
        }
        return true;
    }

private:
    uint64_t readLE(size_t n) {
        if (!has(n)) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += n;
        return v;
    }
    uint64_t readBE(size_t n) {
        if (!has(n)) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Builds little-endian records (for writers of files and packets, and tests).
class ByteWriter {
public:
    std::vector<uint8_t>& buffer() { return buf_; }
    const std::vector<uint8_t>& buffer() const { return buf_; }
    size_t size() const { return buf_.size(); }

    ByteWriter& u8(uint8_t v) { return le(v, 1); }
    ByteWriter& u16(uint16_t v) { return le(v, 2); }
    ByteWriter& u24(uint32_t v) { return le(v, 3); }
    ByteWriter& u32(uint32_t v) { return le(v, 4); }
    ByteWriter& u64(uint64_t v) { return le(v, 8); }
    ByteWriter& i8(int8_t v) { return le(static_cast<uint8_t>(v), 1); }
    ByteWriter& i16(int16_t v) { return le(static_cast<uint16_t>(v), 2); }
    ByteWriter& i32(int32_t v) { return le(static_cast<uint32_t>(v), 4); }
    ByteWriter& i64(int64_t v) { return le(static_cast<uint64_t>(v), 8); }
    ByteWriter& u16be(uint16_t v) { return be(v, 2); }
    ByteWriter& u32be(uint32_t v) { return be(v, 4); }
    ByteWriter& f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    // Grown, then copied into: g++ 12 at -O2 and above misreads a range
    // insert at the end of a vector that is still empty as a write past it.
    ByteWriter& bytes(const void* p, size_t n) {
        if (n) {
            const size_t at = buf_.size();
            buf_.resize(at + n);
            std::memcpy(buf_.data() + at, p, n);
        }
        return *this;
    }
    ByteWriter& str(std::string_view s) { return bytes(s.data(), s.size()); }
    // A fixed-width text field, NUL-padded (and cut to the width).
    ByteWriter& fixedString(std::string_view s, size_t width) {
        size_t n = s.size() < width ? s.size() : width;
        bytes(s.data(), n);
        buf_.insert(buf_.end(), width - n, 0);
        return *this;
    }
    ByteWriter& zeros(size_t n) {
        buf_.insert(buf_.end(), n, 0);
        return *this;
    }
    // Overwrites 4 bytes at an earlier offset (for sizes known later).
    void patchU32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4 && at + i < buf_.size(); ++i) buf_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    ByteWriter& le(uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& be(uint64_t v, size_t n) {
        for (size_t i = n; i-- > 0;) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> buf_;
};

// Little-endian loads and stores on raw bytes whose bounds the caller has
// already checked.
inline uint16_t LoadLE16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t LoadLE32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
inline void StoreLE16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace plat
