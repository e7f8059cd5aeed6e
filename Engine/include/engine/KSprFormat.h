// The sprite file format, read and written in one place: the 32-byte header,
// the palette, the frame table and the frames with their rows of runs.  Every
// reader of sprite files (the sprite loader, the packages, the sprite maker,
// the presentation plug-in's image store, the world library) goes through
// these functions, which read through plat::ByteReader.
//
// Layout: header (kHeaderSize bytes) | palette (colours x 3 bytes: red, green,
// blue) | frame table (frames x {offset, length}, 32-bit each, offsets from
// the end of the table) | frames.  A frame is an 8-byte SPRFRAME header
// (width, height, offset x, offset y) followed by, for each row, runs of
// {count, alpha} bytes, each run with alpha non-zero followed by count
// palette indexes.  In a package that stores a sprite frame by frame the
// table's offset field is the frame's stored size and its length field the
// decoded size, negative when the frame is stored raw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ByteReader.h"

namespace sprformat {

constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 8;
constexpr size_t kTableEntrySize = 8;
constexpr int kMaxColours = 256;
// Header bytes where SprGetHeader keeps a sprite's origin.
constexpr size_t kPakIndexAt = 20;   // 16 bits: package number, 0xFFFF for a loose file
constexpr size_t kElemIndexAt = 24;  // 32 bits: the element's index in its package

struct Header {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t centerX = 0;
    uint16_t centerY = 0;
    uint16_t frames = 0;
    uint16_t colours = 0;
    uint16_t directions = 0;
    uint16_t interval = 0;
    uint16_t pakIndex = 0;   // as stored at kPakIndexAt
    uint16_t reserved = 0;   // bytes 22 and 23, as stored
    uint32_t elemIndex = 0;  // as stored at kElemIndexAt
};

struct FrameHeader {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t offsetX = 0;
    uint16_t offsetY = 0;
};

struct FrameEntry {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// Reads a header at the reader's position (moving past it).  False when the
// bytes are too few, do not start with "SPR" and a zero byte, or give more
// than kMaxColours colours.
bool ReadHeader(plat::ByteReader& r, Header* out);
bool ReadHeader(const void* data, size_t size, Header* out);
// Writes a header; the reserved bytes are zero.
void WriteHeader(plat::ByteWriter& w, const Header& h);

// Where the palette, the frame table and the frame data begin.
constexpr size_t PaletteOffset() { return kHeaderSize; }
inline size_t TableOffset(const Header& h) { return kHeaderSize + size_t{h.colours} * 3; }
inline size_t DataOffset(const Header& h) { return TableOffset(h) + size_t{h.frames} * kTableEntrySize; }

// Entry i of the frame table of an image of size bytes that holds at least
// the header, palette and table.  False for an index outside the table or a
// table outside the image.
bool ReadFrameEntry(const void* image, size_t size, const Header& h, int i, FrameEntry* out);
// The decoded size of a frame stored frame by frame: the magnitude of the
// signed length field.
uint32_t StoredFrameSize(uint32_t lengthField);
// True when the length field says the frame is stored raw.
inline bool StoredRaw(uint32_t lengthField) { return static_cast<int32_t>(lengthField) < 0; }

// Checks a sprite held whole in size bytes: header, palette, frame table, and
// every frame inside the data after the table.  The header goes to out.
bool CheckImage(const void* data, size_t size, Header* out = nullptr);
// Reads the 8-byte header of a frame of length bytes; false when too short.
// Inline and without a reader: the image store reads it on every draw.
inline bool ReadFrameHeader(const void* frame, size_t length, FrameHeader* out) {
    if (!frame || length < kFrameHeaderSize) return false;
    if (out) {
        const auto* b = static_cast<const uint8_t*>(frame);
        out->width = plat::LoadLE16(b);
        out->height = plat::LoadLE16(b + 2);
        out->offsetX = plat::LoadLE16(b + 4);
        out->offsetY = plat::LoadLE16(b + 6);
    }
    return true;
}
// Checks one frame of length bytes (SPRFRAME header and runs): every row's
// runs add up to exactly the frame width, no run is empty or crosses a row
// end, and every run with its index bytes lies inside the frame.
bool ValidateFrame(const void* frame, size_t length);

// Records a sprite's origin in a header image of at least kHeaderSize bytes.
void SetOrigin(void* header, uint16_t pakIndex, uint32_t elemIndex);
void SetPakIndex(void* header, uint16_t pakIndex);
void SetElemIndex(void* header, uint32_t elemIndex);

}  // namespace sprformat
