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

void KCanvas::DrawBitmap16(int x, int y, int width, int height, const void* pixels) {
    if (!pixels) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const auto* src = static_cast<const uint16_t*>(pixels);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        std::memcpy(p, src + static_cast<size_t>(c.top + r) * width + c.left, static_cast<size_t>(c.width) * 2);
    }
    UnlockCanvas();
}

void KCanvas::DrawBitmap16mmx(int x, int y, int width, int height, const void* pixels) {
    DrawBitmap16(x, y, width, height, pixels);
}

void KCanvas::DrawBitmap16win(int x, int y, int width, int height, const void* pixels) {
    if (!pixels) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const auto* src = static_cast<const uint16_t*>(pixels);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        const size_t row = static_cast<size_t>(height - 1 - c.top - r);
        std::memcpy(p, src + row * width + c.left, static_cast<size_t>(c.width) * 2);
    }
    UnlockCanvas();
}
