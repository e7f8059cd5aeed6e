// What the kept frames' code shares: where an image record keeps its
// name and the store's hints, the heads of kept text calls, and small checks
// of rectangles and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Win32Defs.h"
#include "represent/iRepresentShell.h"

namespace pictura::kept {

inline bool IsImageKind(int kind) {
    return kind == DRAW_KIND_IMAGES || kind == DRAW_KIND_IMAGE_PARTS || kind == DRAW_KIND_IMAGE_PARTS_EX ||
           kind == DRAW_KIND_SURFACES;
}

// The store's hints (name id and position) of an image record.
inline constexpr size_t kHintAt = 160, kHintEnd = 166;
inline constexpr size_t kNameAt = 32, kNameBytes = 128;
// Bytes the shell never reads (the extended part record's tail).
inline constexpr size_t kExtraAt = sizeof(KDrawImagePart);
static_assert(kExtraAt > kHintEnd && sizeof(KDrawImage) >= kHintEnd);

// A kept image record leaves its name out (the call holds the picture's id,
// by which the store finds it, or loads it again under the name the id came
// with) and the bytes the shell never reads: its first kNameAt bytes, then
// those from the store's hints up to kExtraAt.  A frame's lists stay a
// quarter of the size, and so do the copies and reads of every frame.
// Surfaces keep their whole record (their name names a surface, too).
inline bool KeptWithoutName(int kind) {
    return kind == DRAW_KIND_IMAGES || kind == DRAW_KIND_IMAGE_PARTS || kind == DRAW_KIND_IMAGE_PARTS_EX;
}
inline constexpr size_t kKeptHintAt = kNameAt, kKeptHintEnd = kKeptHintAt + (kHintEnd - kHintAt);
// A kept image record (at most an extended part's) as drawn: the name's
// bytes zero, the store's hints zero.
inline constexpr size_t kWholeRecord = sizeof(KDrawImagePartEx);
inline void WholeRecord(const uint8_t* kept, size_t keptSize, uint8_t* whole) {
    std::memset(whole, 0, kWholeRecord);
    if (keptSize < kKeptHintAt) return;
    std::memcpy(whole, kept, kNameAt);
    const size_t tail = keptSize - kKeptHintAt;
    std::memcpy(whole + kHintAt, kept + kKeptHintAt, tail < kWholeRecord - kHintAt ? tail : kWholeRecord - kHintAt);
}

// Whether n bytes agree, for the few bytes of a record's fields: words
// read whole (the last one overlapping those before) instead of a call.
inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n < 8) {
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i]) return false;
            return true;
        }
        uint32_t x[2], y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    uint64_t diff = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        diff |= x ^ y;
    }
    uint64_t x, y;
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return (diff | (x ^ y)) == 0;
}

inline bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// A kept text call: its numbers, then its bytes.
#pragma pack(push, 1)
struct PlainHead {
    int32_t fontId, x, y, lineWidth, z, length;
    uint32_t color, border;
};
struct RichHead {
    int32_t fontId, lineWidth, length;
    KRichTextParam param;
};
#pragma pack(pop)

}  // namespace pictura::kept
