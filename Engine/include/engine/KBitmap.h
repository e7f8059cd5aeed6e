// 8-bit palettised pictures ("BM08" files): the source of sprite frames and
// glyph fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/KColors.h"

class KBitmap {
public:
    // Largest side and largest pixel count a bitmap may have.
    static constexpr int kMaxSide = 32768;
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    int Init(int width, int height, int colors);
    void Clear(int index);
    int GetPixel(int x, int y) const;
    void PutPixel(int x, int y, int index);
    void MakePalette();
    void Draw(int x, int y);
    int Load(const char* name);
    int LoadFromMemory(const void* data, size_t size);
    int Save(const char* path) const;
    // The BM08 file image.
    std::vector<uint8_t> SaveToMemory() const;

    uint8_t* GetBitmap() { return m_Bits.empty() ? nullptr : m_Bits.data(); }
    const uint8_t* GetBitmap() const { return m_Bits.empty() ? nullptr : m_Bits.data(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetColors() const { return m_nColors; }
    unsigned short* GetPal16() { return m_Pal16; }
    KPAL32* GetPal32() { return m_Pal32; }
    const KPAL32* GetPal32() const { return m_Pal32; }

private:
    std::vector<uint8_t> m_Bits;
    KPAL32 m_Pal32[256] = {};
    unsigned short m_Pal16[256] = {};
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColors = 0;
};
