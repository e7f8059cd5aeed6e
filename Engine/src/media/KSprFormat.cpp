/*
 * Reads, writes and checks a sprite image: header, palette of three bytes a colour, frame table,
 * then frame data. CheckImage tests that the table's ranges fit the buffer, while ValidateFrame
 * walks the runs inside one frame, so a loader needs both before it decodes pixels. The Set
 * functions patch a header's origin fields in place.
 */
#include "engine/KSprFormat.h"

#include <cstring>

namespace sprformat {

bool ReadHeader(plat::ByteReader& r, Header* out) {
    const uint8_t* magic = r.view(4);
    Header h;
    h.width = r.u16();
    h.height = r.u16();
    h.centerX = r.u16();
    h.centerY = r.u16();
    h.frames = r.u16();
    h.colours = r.u16();
    h.directions = r.u16();
    h.interval = r.u16();
    h.pakIndex = r.u16();
    h.reserved = r.u16();
    h.elemIndex = r.u32();
    r.skip(4);
    // The compare covers four bytes, so the zero after SPR must be there too. On failure out is
    // left untouched.
    if (!r.ok() || !magic || std::memcmp(magic, "SPR", 4) != 0 || h.colours > kMaxColours) return false;
    if (out) *out = h;
    return true;
}

bool ReadHeader(const void* data, size_t size, Header* out) {
    plat::ByteReader r(data, size);
    return ReadHeader(r, out);
}

void WriteHeader(plat::ByteWriter& w, const Header& h) {
    w.bytes("SPR", 4);
    for (uint16_t v : {h.width, h.height, h.centerX, h.centerY, h.frames, h.colours, h.directions, h.interval})
        w.u16(v);
    // These twelve bytes cover pakIndex, reserved, elemIndex and the four bytes that ReadHeader
    // skips.
    w.zeros(12);
}

bool ReadFrameEntry(const void* image, size_t size, const Header& h, int i, FrameEntry* out) {
    if (i < 0 || i >= h.frames) return false;
    plat::ByteReader r(image, size);
    if (!r.seek(TableOffset(h) + static_cast<size_t>(i) * kTableEntrySize)) return false;
    FrameEntry e;
    e.offset = r.u32();
    e.length = r.u32();
    if (!r.ok()) return false;
    if (out) *out = e;
    return true;
}

// A negative stored value counts by its magnitude: 0xFFFFFF9C is -100 and gives 100. Subtracting
// as unsigned avoids signed overflow for 0x80000000.
uint32_t StoredFrameSize(uint32_t lengthField) {
    const int32_t v = static_cast<int32_t>(lengthField);
    return v < 0 ? 0u - lengthField : lengthField;
}

bool CheckImage(const void* data, size_t size, Header* out) {
    plat::ByteReader r(data, size);
    Header h;
    if (!ReadHeader(r, &h) || !r.skip(size_t{h.colours} * 3)) return false;
    plat::ByteReader table = r.take(size_t{h.frames} * kTableEntrySize);
    if (!r.ok()) return false;
    const uint64_t dataSize = r.remaining();
    for (uint16_t i = 0; i < h.frames; ++i) {
        // 64-bit sums cannot wrap: 0xFFFFFFF0 + 0x20 would be 0x10 in 32 bits and pass.
        const uint64_t offset = table.u32();
        const uint64_t length = table.u32();
        if (!table.ok() || offset + length > dataSize) return false;
    }
    if (out) *out = h;
    return true;
}

bool ValidateFrame(const void* frame, size_t length) {
    if (!frame || length < kFrameHeaderSize) return false;
    plat::ByteReader r(frame, length);
    const int width = r.u16(), height = r.u16();
    r.skip(4);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const int n = r.u8();
            const uint8_t alpha = r.u8();
            // A run may not cross the row's end: at x 7 of width 10, a length of 4 is refused.
            // Zero is refused because x would never advance.
            if (!r.ok() || n == 0 || n > width - x) return false;
            if (alpha && !r.skip(static_cast<size_t>(n))) return false;
            x += n;
        }
    }
    return r.ok();
}

void SetPakIndex(void* header, uint16_t pakIndex) {
    plat::StoreLE16(static_cast<uint8_t*>(header) + kPakIndexAt, pakIndex);
}

void SetElemIndex(void* header, uint32_t elemIndex) {
    plat::StoreLE32(static_cast<uint8_t*>(header) + kElemIndexAt, elemIndex);
}

void SetOrigin(void* header, uint16_t pakIndex, uint32_t elemIndex) {
    SetPakIndex(header, pakIndex);
    SetElemIndex(header, elemIndex);
}

}  // namespace sprformat
