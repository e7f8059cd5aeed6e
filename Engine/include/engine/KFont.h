// Bitmap glyph fonts ("ASF" files): one fixed-size glyph cell per character,
// each glyph stored as rows of glyph runs (a byte each: length in bits 0-4,
// coverage level in bits 5-7).  KFont loads and saves such files, builds a
// font from an 8-bit bitmap of glyph cells, and lays out and draws byte
// strings of single- and double-byte characters on the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Character sets: the order of the glyphs.
enum CHARASET {
    CHARASET_GBK = 1,     // double-byte characters in GBK order
    CHARASET_GB2312 = 2,  // double-byte characters in GB2312 order
};

// Checks one glyph of data[offset..size): height rows whose runs add up to
// exactly width, no run crossing a row end.
bool FontValidateGlyph(const uint8_t* data, size_t size, size_t offset, int width, int height);

class KFont {
public:
    KFont() = default;
    ~KFont() { Clear(); }
    KFont(const KFont&) = delete;
    KFont& operator=(const KFont&) = delete;

    int Load(const char* path, int charaset);
    // An ASF file image; 0 when any size, offset or glyph does not fit.
    int LoadFromMemory(const void* data, size_t size, int charaset);
    int Save(const char* path);
    std::vector<uint8_t> SaveToMemory() const;
    int MakeFont(const char* bmpPath, int width, int height);
    int MakeText(const char* path);
    void Clear();
    void SetColor(int red, int green, int blue);
    void SetLine(int lineWidth, int lineHeight) {
        m_nLineWidth = lineWidth;
        m_nLineHeight = lineHeight;
    }
    void SetCharaset(int charaset) { m_nCharaset = charaset; }
    void SetTextStyle(int style) { m_nTextStyle = style; }
    int GetWidth() const { return m_nFontWidth; }
    int GetHeight() const { return m_nFontHeight; }
    int GetCount() const { return m_nCount; }
    // Table entry of glyph n (0: empty), -1 outside the table.
    int GetGlyphOffset(int n) const;

    void DrawTextA(int x, int y, const char* text);
    void DrawTextAlpha(int x, int y, int alpha, const char* text);
    void DrawWord(int x, int y, int first, int second);
    void DrawFont(int glyph, int x, int y);
    void DrawFontAlpha(int glyph, int x, int y, int alpha);
    // Glyph number of a double-byte character, and of a single byte (-1 when
    // the byte has no glyph in the character set).
    int DoubleGlyph(int lead, int trail) const;
    int SingleGlyph(int byte) const;

    // The steps of MakeFont.
    int AddWord(int length, const uint8_t* bytes);
    int GetFontLine(const uint8_t* row, int width, uint8_t* out) const;
    int GetFontRect(const uint8_t* cell, int pitch, uint8_t* out) const;

private:
    bool IsLead(int byte) const;
    void Layout(int x, int y, int alpha, const char* text);

    std::vector<uint8_t> m_Data;        // glyph data block
    std::vector<uint32_t> m_Table;      // glyph offsets, capacity entries
    int m_nCapacity = 0;
    int m_nUsed = 0;
    int m_nCount = 0;
    int m_nFontWidth = 16;
    int m_nFontHeight = 16;
    int m_nLineWidth = 160;
    int m_nLineHeight = 20;
    int m_nColor = 0;
    int m_nTextStyle = 1;
    int m_nCharaset = CHARASET_GBK;
};
