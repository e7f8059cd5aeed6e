// Pictures of 16-bit pixels in the display's layout ("BM16" files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Keeps a picture as one block of 16-bit pixels, row after row without padding, and moves it to
// and from files or memory. The two drawing calls do nothing.
class KBitmap16 {
public:
    int Init(int width, int height);
    void Clear();
    void Free();
    unsigned short GetPixel(int x, int y) const;
    void PutPixel(int x, int y, unsigned short pixel);
    // The pixel must lie inside the picture, as nothing is checked here. With a width of 10, (3,
    // 2) is element 2 x 10 + 3 = 23.
    unsigned short* GetPointer(int x, int y) { return &m_Bits[static_cast<size_t>(y) * m_nWidth + x]; }
    void Draw(int, int) {}
    void DrawLum(int, int, int) {}
    int Load(const char* name);
    int LoadFromMemory(const void* data, size_t size);
    int Save(const char* path) const;
    std::vector<uint8_t> SaveToMemory() const;

    unsigned short* GetBitmap() { return m_Bits.empty() ? nullptr : m_Bits.data(); }
    const unsigned short* GetBitmap() const { return m_Bits.empty() ? nullptr : m_Bits.data(); }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    std::vector<unsigned short> m_Bits;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
