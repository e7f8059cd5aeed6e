// 8-bit and 16-bit bitmaps.
#include <cstring>

#include "engine/KCanvas.h"

void KCanvas::DrawBitmap(int x, int y, int width, int height, const void* indices, const void* palette) {
    if (!indices || !palette) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const auto* src = static_cast<const uint8_t*>(indices);
    const auto* pal = static_cast<const uint16_t*>(palette);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        const uint8_t* s = src + static_cast<size_t>(c.top + r) * width + c.left;
        for (int i = 0; i < c.width; ++i) p[i] = pal[s[i]];
    }
    UnlockCanvas();
}

namespace {
// Copies the clipped part of a 16-bit picture; bottomUp reads its rows from
// the last one up (the row order of device-independent bitmaps).
void CopyBitmap16(KCanvas& canvas, int x, int y, int width, int height, const void* pixels, bool bottomUp) {
    if (!pixels) return;
    KClipper c;
    if (!canvas.MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
    if (!base) return;
    const auto* src = static_cast<const uint16_t*>(pixels);
    const size_t bytes = static_cast<size_t>(c.width) * 2;
    auto srcRow = [&](int r) {
        return src + static_cast<size_t>(bottomUp ? height - 1 - c.top - r : c.top + r) * width + c.left;
    };
    auto dstRow = [&](int r) { return base + static_cast<size_t>(c.y + r) * pitch + static_cast<size_t>(c.x) * 2; };
    // The rows of a large picture (a region of ground) are seldom in the
    // caches; asking for those of four rows ahead while this one is copied
    // keeps the copy close to the speed of one contiguous copy.
    constexpr int kAhead = 4;
    for (int r = 0; r < c.height; ++r) {
        if (r + kAhead < c.height) {
            const auto* s = reinterpret_cast<const char*>(srcRow(r + kAhead));
            uint8_t* d = dstRow(r + kAhead);
            for (size_t k = 0; k < bytes; k += 64) {
                __builtin_prefetch(s + k, 0);
                __builtin_prefetch(d + k, 1);
            }
        }
        std::memcpy(dstRow(r), srcRow(r), bytes);
    }
    canvas.UnlockCanvas();
}
}  // namespace

void KCanvas::DrawBitmap16(int x, int y, int width, int height, const void* pixels) {
    CopyBitmap16(*this, x, y, width, height, pixels, false);
}

void KCanvas::DrawBitmap16mmx(int x, int y, int width, int height, const void* pixels) {
    DrawBitmap16(x, y, width, height, pixels);
}

void KCanvas::DrawBitmap16win(int x, int y, int width, int height, const void* pixels) {
    CopyBitmap16(*this, x, y, width, height, pixels, true);
}
