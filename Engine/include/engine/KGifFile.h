// Reads GIF pictures (87a and 89a) into an 8-bit bitmap, image by image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KBitmap;

class KGifFile {
public:
    // Reads the file whole (loose file, then package element), its header and
    // global colour table into the bitmap (which the caller keeps).  1 or 0.
    int Open(const char* name, KBitmap* bitmap);
    // The same from bytes in memory (copied).
    int OpenFromMemory(const void* data, size_t size, KBitmap* bitmap);
    // Back to the first image, then NextImage.
    int FirstImage();
    // Decodes the next image into the bitmap: 1, or 0 at the end, at an
    // unknown block, for an image with its own colour table, for broken
    // compressed data, or when nothing is open.
    int NextImage();

private:
    struct Entry {
        uint16_t prefix;
        uint8_t last;
        uint8_t first;
        uint16_t length;
    };
    int ReadHeader();
    bool DecodeImage(int left, int top, int width, int height, bool interlaced);
    int ReadCode();
    int NextDataByte();
    void SkipSubBlocks();
    void Output(uint8_t index);

    std::vector<uint8_t> m_File;
    KBitmap* m_pBitmap = nullptr;
    size_t m_nFirstImagePos = 0;
    size_t m_nPos = 0;
    int m_nScreenWidth = 0, m_nScreenHeight = 0;
    int m_nBackground = 0;
    int m_nColors = 0;

    // Decoder state.
    Entry m_Table[4096];
    uint8_t m_String[4096];
    int m_nBitCount = 0;
    uint32_t m_nBitBuffer = 0;
    int m_nBlockLeft = 0;
    bool m_bDataEnded = false;
    int m_nCodeWidth = 0;
    int m_nLeft = 0, m_nTop = 0, m_nWidth = 0, m_nHeight = 0;
    int m_nCol = 0, m_nRow = 0;
    int m_nPass = 0, m_nRowStep = 1;
    bool m_bInterlaced = false;
};
