// Windows BMP files: 8-bit pictures to and from KBitmap, 24-bit pictures to
// and from KBitmap16, and the 24-bit writers of screen captures.  Also the
// conversion of an 8-bit bitmap into one sprite frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KBitmap;
class KBitmap16;

class KBmpFile {
public:
    int Load(const char* name, KBitmap* bitmap);
    int LoadFromMemory(const void* data, size_t size, KBitmap* bitmap);
    int Save(const char* name, const KBitmap* bitmap);
    static std::vector<uint8_t> SaveToMemory(const KBitmap* bitmap);

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColors = 0;
    int m_nPitch = 0;
};

class KBmpFile24 {
public:
    int Load(const char* name, KBitmap16* bitmap);
    int LoadFromMemory(const void* data, size_t size, KBitmap16* bitmap);
    int Save(const char* name, const KBitmap16* bitmap);
    static std::vector<uint8_t> SaveToMemory(const KBitmap16* bitmap);
    // Top-down rows of 3-byte pixels in file order (blue, green, red), rows
    // pitch bytes apart (3 x width when pitch is smaller).
    static int SaveBuffer24(const char* name, const void* pixels, int pitch, int width, int height);
    // Top-down rows of 4-byte pixels (the first three bytes are written).
    static int SaveBuffer32(const char* name, const void* pixels, int pitch, int width, int height);

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
};

// Writes byte 3 of every whole 4-byte pixel in the buffer: the grey of its
// first three bytes, (b0 x 30 + b1 x 59 + b2 x 11) / 100.
void g_CreateAlphaFromRGB(void* pixels, int byteCount);

// Encodes an 8-bit bitmap as one sprite frame (frame header and runs).
class KBmp2Spr {
public:
    int Convert(const KBitmap* bitmap, int useKey);
    const uint8_t* GetSprite() const { return m_Out.empty() ? nullptr : m_Out.data(); }
    int GetLength() const { return m_nLength; }

private:
    const KBitmap* m_pBitmap = nullptr;
    std::vector<uint8_t> m_Out;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLength = 0;
    int m_bUseKey = 0;
    int m_nKey = 0;
};
