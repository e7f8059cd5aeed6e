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
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        const size_t row = static_cast<size_t>(bottomUp ? height - 1 - c.top - r : c.top + r);
        std::memcpy(p, src + row * width + c.left, static_cast<size_t>(c.width) * 2);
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
