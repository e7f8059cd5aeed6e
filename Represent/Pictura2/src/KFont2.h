// Glyph fonts of the presentation shell: ASF files whose glyph is found by the
// byte value itself, drawn on the canvas with a border colour.
#pragma once

#include <cstdint>
#include <vector>

#include "TextLineCache.h"

class KCanvas;

class iFont {
public:
    virtual bool Attach(KCanvas* canvas) = 0;
    virtual bool LoadFromFile(const char* file) = 0;
    virtual void Unload() = 0;
    virtual void SetBorderColor(uint32_t rgb) = 0;
    virtual void GetCharSize(int* width, int* height) = 0;
    virtual void SetOutputSize(int width, int height) = 0;
    virtual int DrawString(const char* text, int length, int x, int y, uint32_t colour, int lineWidth) = 0;
    virtual iFont* AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~iFont() = default;
};

class KFont2 final : public iFont {
public:
    static constexpr int kPenKeep = static_cast<int>(0x80000000u);

    bool Attach(KCanvas* canvas) override;
    bool LoadFromFile(const char* file) override;
    void Unload() override;
    void SetBorderColor(uint32_t rgb) override;
    void GetCharSize(int* width, int* height) override;
    void SetOutputSize(int width, int height) override;
    int DrawString(const char* text, int length, int x, int y, uint32_t colour, int lineWidth) override;
    iFont* AddRef() override;
    void Release() override;

    // Draws byte b's glyph at (x, y) in a 16-bit pixel colour.
    void DrawGlyph(uint8_t b, int x, int y, uint16_t pixel);
    int OutputWidth() const { return m_nOutputWidth; }
    int OutputHeight() const { return m_nOutputHeight; }
    int PenX() const { return m_nPenX; }
    int PenY() const { return m_nPenY; }
    int RefCount() const { return m_nRef; }
    bool IsLoaded() const { return m_bLoaded; }

    // Lines kept composed for drawing again, and the memory they hold (at
    // most the budget).
    static constexpr size_t kLineBudget = 4u << 20;
    size_t CachedLines() const { return m_Lines.Lines(); }
    size_t CachedBytes() const { return m_Lines.Bytes(); }

private:
    ~KFont2() = default;
    void FreeGlyphs();
    // The composed line of text at the current output width, made on first
    // use; null when the line is not kept (too long or too big).
    const KGlyphLine* LineOf(const char* text, int length);

    // Lines of text drawn without wrapping, composed once (KGlyphLine) and
    // kept by output width and bytes; dropped with the glyphs.
    KTextLineCache m_Lines{kLineBudget};

    bool m_bLoaded = false;
    std::vector<uint32_t> m_Offsets;
    std::vector<uint8_t> m_Data;
    int m_nGlyphWidth = 0, m_nGlyphHeight = 0;
    int m_nCharWidth = 16, m_nCharHeight = 16;
    int m_nHalf[2] = {8, 8};
    int m_nOutputWidth = 16, m_nOutputHeight = 16;
    int m_nPenX = 0, m_nPenY = 0;
    uint16_t m_wBorder = 0;
    int16_t m_nRef = 1;
    KCanvas* m_pCanvas = nullptr;
};

iFont* CreateFont2();
