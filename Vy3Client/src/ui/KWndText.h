// The label: one encoded text (colours, borders and inline pictures as
// control bytes) in one aligned line or in several wrapped lines.  The base
// owns no storage; the size variants carry their buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/KWndWindow.h"

// Label bits (low bits of the window flag word).
enum : uint32_t {
    WNDTEXT_ES_HALIGN_CENTRE = 0x01,
    WNDTEXT_ES_HALIGN_RIGHT = 0x02,
    WNDTEXT_ES_VALIGN_CENTRE = 0x04,
    WNDTEXT_ES_VALIGN_BOTTOM = 0x08,
    WNDTEXT_ES_MULTILINE = 0x10,
};

// The part of an encoded text that fits `maxLines` lines of `width` pixels
// in the font of that size: the text itself when it fits, else the text cut
// with ".." (kept in `buffer`).  Empty when nothing fits.
std::string_view WndFitText(const char* text, int length, int fontSize, int width, int maxLines,
                            std::string& buffer);

class KWndText : public KWndWindow {
public:
    KWndText() = default;
    int Init(IIniFile* ini, const char* section) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    // A label that holds its own buffer (the size variants): nothing else
    // writes its text.
    bool InvalidatesOnChange() const override;

    void SetBuffer(char* buffer, int capacity);
    // length -1: up to the terminator.
    void SetText(const char* text, int length = -1);
    // The length, or length + 1 (nothing copied) when size is too small.
    int GetText(char* buffer, int size) const;
    int GetLength() const { return m_nTextLen; }
    const char* GetTextPtr() const { return m_pText; }
    void SetTextColor(uint32_t color) {
        if (color == m_TextColor) return;
        m_TextColor = color;
        Invalidate();
    }
    void SetBorderColor(uint32_t color) {
        if (color == m_BorderColor) return;
        m_BorderColor = color;
        Invalidate();
    }
    uint32_t GetTextColor() const { return m_TextColor; }
    int GetFontSize() const { return m_nFontSize; }
    void SetFontSize(int size) {
        size = WndClampFont(size, 12);
        if (size == m_nFontSize) return;
        m_nFontSize = size;
        Invalidate();
    }
    void CopyTo(KWndText* other) const;

    void SetIntText(int value, char unit = 0);
    void SetUIntText(uint32_t value, char unit = 0);
    void SetFractionText(int a, int b, char separator);
    void SetInt64Fraction(int64_t a, int64_t b, char separator);
    void SetText2(int value, char unit = 0);
    // The amount in the units of 10^8 and 10^4, then the currency word.
    void SetMoneyText(int64_t amount, const char* word);

protected:
    // The font, the colours and the text.
    bool OwnPaintState(std::string* out) const;
    int m_nFontSize = 12;
    uint32_t m_TextColor = 0;
    uint32_t m_BorderColor = 0;
    char* m_pText = nullptr;
    int m_nBuffLen = 0;  // characters the buffer holds, without the terminator
    int m_nTextLen = 0;
    bool m_bOwnBuffer = false;
};

template <int N>
class KWndTextBuf : public KWndText {
public:
    KWndTextBuf() {
        m_Buffer[0] = 0;
        SetBuffer(m_Buffer, N - 1);
        m_bOwnBuffer = true;
    }

private:
    char m_Buffer[N];
};

using KWndText32 = KWndTextBuf<32>;
using KWndText80 = KWndTextBuf<80>;
using KWndText256 = KWndTextBuf<256>;
using KWndText352 = KWndTextBuf<352>;
using KWndText512 = KWndTextBuf<512>;
