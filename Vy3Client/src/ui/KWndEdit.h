// The edit box: text entry in a fixed buffer of the interface's 8-bit text.
// Digits only, printable ASCII, or ASCII with double-byte characters (kept
// whole); password boxes mask their text and wipe their buffer; multi-line
// boxes wrap.  A caret but no selection.  A tone mark typed on its own
// (WM_UNICHAR) goes onto the letter before the caret.  Text changes reach
// the parent as WND_NOTIFY_EDIT_CHANGE, keys the box does not use as
// WND_NOTIFY_EDIT_KEY.
#pragma once

#include <cstdint>

#include "ui/KWndWindow.h"

enum : uint32_t {
    WNDEDIT_ES_TYPE_MASK = 0x03,  // 0 digits, 1 printable ASCII, 2 ASCII and double-byte
    WNDEDIT_ES_PASSWORD = 0x10,
    WNDEDIT_ES_MULTI_LINE = 0x20,
    WNDEDIT_F_HAVE_FOCUS = 0x100,
};

class KWndEdit : public KWndWindow {
public:
    KWndEdit();
    ~KWndEdit() override;

    void UpdateData() override;
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    void Enable(int enable) override;

    void SetBuffer(char* buffer, int size);
    void SetText(const char* text);
    void SetIntText(int value);
    // Empties the text; with wipe the whole buffer is zero-filled.
    void ClearText(bool wipe = false);
    // The text (trimmed of spaces when asked) and its length; -1 when size
    // is too small.
    int GetText(char* buffer, int size, bool trim = false) const;
    int GetIntNumber() const;
    const char* GetTextBuffer() const { return m_pText; }
    int GetLength() const { return m_nTextLen; }
    int GetLimit() const { return m_nLimitText; }
    // Limits the text to n - 1 bytes and clears it.
    void SetLimitLength(int n);
    int SetType(int type);
    int GetType() const { return static_cast<int>(m_Flag & WNDEDIT_ES_TYPE_MASK); }
    bool IsPassword() const { return (m_Flag & WNDEDIT_ES_PASSWORD) != 0; }
    // Shows the text masked (a single-line box only).
    void SetPassword() { m_Flag = (m_Flag & ~WNDEDIT_ES_MULTI_LINE) | WNDEDIT_ES_PASSWORD; }
    bool HasFocus() const { return (m_Flag & WNDEDIT_F_HAVE_FOCUS) != 0; }
    // Inserts bytes at the caret as if typed; 1 when anything was inserted.
    int InsertString(const char* text, int length);
    void GetCaretPosition(int* x, int* y) const;
    int GetCaret() const { return m_nCaretPos; }
    void SetCaret(int pos);
    int GetViewStart() const { return m_nSkipAhead; }
    int GetViewEnd() const { return m_nSkipBehind; }
    int GetCaretLine() const { return m_nCaretLineIndex; }
    int GetFontSize() const { return m_nFontSize; }
    // Inserts the clipboard's text at the caret.
    void Paste();

    // The bytes that `lines` laid-out lines of at most `width` half-width
    // units take from the start of the text.
    static int EditLineBytes(const char* text, int lines, int width);

protected:
    // The text and its look; false while the box has the focus (its caret
    // blinks).
    bool OwnPaintState(std::string* out) const;
    int OnChar(uint32_t ch);
    // A combining mark typed after its letter: composed with the character
    // before the caret (boxes for free text only); 1 when the text changed.
    int OnMark(uint32_t mark);
    int OnKeyDown(uint32_t key);
    int PutChar(uint8_t byte, uint8_t lead);
    void UpdateView();
    void WipeFreeBytes();
    int CharsPerLine() const;
    int NotifyKey(uint32_t key);
    void MoveCaretLine(int delta);

    uint32_t m_Flag;
    int m_nFontSize;
    char* m_pText;
    int m_nBufferSize;
    int m_nLimitText;
    int m_nTextLen;
    int m_nSkipAhead;   // first byte shown
    int m_nSkipBehind;  // after the last byte shown, -1 for the end
    int m_nCaretLineIndex;
    int m_nCaretPos;
    int m_nCaretTime;
    int m_nCaretX, m_nCaretY;
    uint32_t m_Color;
    uint32_t m_BorderColor;
    uint32_t m_FocusBkColor;
};

// A box with its own buffer of N bytes (N - 1 characters), wiped when the
// box is destroyed.
template <int N>
class KWndEditBuf : public KWndEdit {
public:
    KWndEditBuf() {
        for (char& c : m_Buffer) c = 0;
        SetBuffer(m_Buffer, N);
    }
    WND_PAINTS_AS(KWndEditBuf, KWndEdit)
    ~KWndEditBuf() override {
        volatile char* p = m_Buffer;
        for (int i = 0; i < N; ++i) p[i] = 0;
    }

private:
    char m_Buffer[N];
};

using KWndEdit32 = KWndEditBuf<32>;
using KWndEdit256 = KWndEditBuf<256>;
using KWndEdit512 = KWndEditBuf<512>;
