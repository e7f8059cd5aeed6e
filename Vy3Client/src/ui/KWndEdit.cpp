/*
 * Edits text in a buffer that the caller supplies, as one line, several wrapped lines or a masked
 * password. Positions are byte offsets, and one character takes one or two bytes. Keys, characters
 * and pasted text change the buffer, its length and the caret; UpdateData then has UpdateView
 * choose the visible range, which PaintWindow draws, and notifies the parent. SetBuffer has to
 * come before Init, because it clears the flags and Init takes the text limit from the buffer
 * size.
 */
#include "ui/KWndEdit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"
#include "engine/KIme.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "platform/TextEncoding.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

namespace {
// Whether the input method was open the last time a box for free text lost
// the focus.
bool g_bImeWasOpen = false;
// Pasted text beyond this many bytes is not looked at.
constexpr size_t kMaxPaste = 4096;

// A high byte right before the terminator counts as a single byte, so stepping by two never jumps
// over the end of the text.
bool IsLeadByte(const char* p) {
    unsigned char c = static_cast<unsigned char>(p[0]);
    return c > 128 && !IsSpecialAllowChar(c) && p[1] != 0;
}
}  // namespace

KWndEdit::KWndEdit()
    : m_Flag(1), m_nFontSize(12), m_pText(nullptr), m_nBufferSize(0), m_nLimitText(INT_MAX), m_nTextLen(0),
      m_nSkipAhead(0), m_nSkipBehind(-1), m_nCaretLineIndex(0), m_nCaretPos(0), m_nCaretTime(0), m_nCaretX(-1),
      m_nCaretY(-1), m_Color(0), m_BorderColor(0), m_FocusBkColor(0) {}

KWndEdit::~KWndEdit() = default;

// --- storage and setters -----------------------------------------------------------

void KWndEdit::SetBuffer(char* buffer, int size) {
    m_pText = buffer && size > 0 ? buffer : nullptr;
    m_nBufferSize = m_pText ? size : 0;
    m_Flag = 0;
    // One byte stays reserved for the terminator. The limit is only ever lowered here, so a larger
    // buffer does not raise it again.
    if (m_nLimitText > m_nBufferSize - 1) m_nLimitText = std::max(m_nBufferSize - 1, 0);
    m_nTextLen = m_pText ? static_cast<int>(strnlen(m_pText, static_cast<size_t>(m_nBufferSize))) : 0;
    // No zero was found within the buffer, so its content is not taken as text and the box starts
    // empty.
    if (m_pText && m_nTextLen >= m_nBufferSize) {
        m_nTextLen = 0;
        m_pText[0] = 0;
    }
    m_nCaretPos = m_nSkipAhead = 0;
    m_nSkipBehind = -1;
}

// Zeroes everything after the text, which also writes the terminator. The length must be up to
// date before the call, and since it is at most the buffer size less one, at least one byte is
// written.
void KWndEdit::WipeFreeBytes() {
    if (!m_pText) return;
    std::memset(m_pText + m_nTextLen, 0, static_cast<size_t>(m_nBufferSize - m_nTextLen));
}

void KWndEdit::SetText(const char* text) {
    if (!text || !m_pText) return;
    int len = static_cast<int>(std::strlen(text));
    // Text that is too long is cut before a character that would straddle the limit, so no half of
    // a double-byte character is left at the end.
    if (len > m_nLimitText) len = std::clamp(TSplitString(text, m_nLimitText, 1), 0, m_nLimitText);
    // The source may lie inside the box's own buffer, so the ranges may overlap.
    std::memmove(m_pText, text, static_cast<size_t>(len));
    m_nTextLen = len;
    WipeFreeBytes();
    m_nCaretPos = len;
    UpdateData();
}

void KWndEdit::SetIntText(int value) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d", value);
    SetText(buf);
}

void KWndEdit::ClearText(bool wipe) {
    if (!m_pText) return;
    m_nCaretPos = m_nTextLen = 0;
    m_nSkipAhead = 0;
    // Without the wipe only the first byte is zeroed here, but UpdateData still clears the rest
    // for a password box.
    if (wipe) std::memset(m_pText, 0, static_cast<size_t>(m_nBufferSize));
    else m_pText[0] = 0;
    UpdateData();
}

// Returns the length in bytes, or -1 when there is no buffer or the text and its terminator do not
// fit. Trimming takes off spaces only and leaves the box's own text as it is.
int KWndEdit::GetText(char* buffer, int size, bool trim) const {
    if (!m_pText || !buffer) return -1;
    int start = 0, end = m_nTextLen;
    if (trim) {
        while (end > start && m_pText[end - 1] == ' ') --end;
        while (start < end && m_pText[start] == ' ') ++start;
    }
    int len = end - start;
    if (size < len + 1) return -1;
    std::memcpy(buffer, m_pText + start, static_cast<size_t>(len));
    buffer[len] = 0;
    return len;
}

int KWndEdit::GetIntNumber() const { return m_pText ? std::atoi(m_pText) : 0; }

// Here n counts the terminator, unlike MaxLen in Init: 16 allows 15 bytes of text. Setting a limit
// also empties the box.
void KWndEdit::SetLimitLength(int n) {
    if (n < 0) return;
    m_nLimitText = std::clamp(n - 1, 0, std::max(m_nBufferSize - 1, 0));
    SetText("");
}

// Type 0 takes digits only, 1 printable ASCII, and 2 double-byte and other high characters as
// well; OnChar applies this.
int KWndEdit::SetType(int type) {
    if (type < 0 || type > 2) return 0;
    m_Flag = (m_Flag & ~WNDEDIT_ES_TYPE_MASK) | static_cast<uint32_t>(type);
    return 1;
}

void KWndEdit::SetCaret(int pos) {
    if (!m_pText) return;
    pos = std::clamp(pos, 0, m_nTextLen);
    // A position in the middle of a double-byte character goes back to its start.
    m_nCaretPos = pos > 0 ? std::clamp(TSplitString(m_pText, pos, 1), 0, m_nTextLen) : 0;
    UpdateView();
}

void KWndEdit::GetCaretPosition(int* x, int* y) const {
    if (x) *x = (m_nCaretPos - m_nSkipAhead) * m_nFontSize / 2;
    if (y) *y = m_nCaretLineIndex * m_nFontSize;
}

// To be called after each change of the text. The parent hears of it last, when length, caret and
// visible range agree again, so its handler can read the box.
void KWndEdit::UpdateData() {
    UpdateView();
    if (m_Flag & WNDEDIT_ES_PASSWORD) WipeFreeBytes();
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_EDIT_CHANGE, WndToParam(this), 0);
}

void KWndEdit::Enable(int enable) {
    if (!enable && WndRoot_GetFocus() == this) {
        // Taking the focus away runs other windows' handlers, which may destroy this box; the
        // reference tells whether it is still there.
        KWndRef self(this);
        WndRoot_SetFocus(nullptr, 0);
        if (!self) return;
    }
    KWndWindow::Enable(enable);
}

// --- layout ------------------------------------------------------------------------

int KWndEdit::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int multi = 0, password = 0, type = 0, maxLen = -1;
    ini->GetInteger(section, "MultiLine", 0, &multi);
    ini->GetInteger(section, "Password", 0, &password);
    ini->GetInteger(section, "Type", 0, &type);
    // Only the focus survives a new Init; type and style are read afresh.
    m_Flag &= WNDEDIT_F_HAVE_FOCUS;
    // A password box is never multi-line, even when both keys are set.
    if (password) m_Flag |= WNDEDIT_ES_PASSWORD;
    else if (multi) m_Flag |= WNDEDIT_ES_MULTI_LINE;
    if (type == 1 || type == 2) m_Flag |= static_cast<uint32_t>(type);
    ini->GetInteger(section, "MaxLen", -1, &maxLen);
    int most = std::max(m_nBufferSize - 1, 0);
    m_nLimitText = maxLen == -1 ? most : std::clamp(maxLen, 0, most);
    char color[64] = {};
    ini->GetString(section, "Color", "", color, sizeof(color));
    m_Color = ParseColorText(color);
    ini->GetString(section, "BorderColor", "", color, sizeof(color));
    m_BorderColor = ParseColorText(color);
    ini->GetInteger(section, "Font", 12, &m_nFontSize);
    if (m_nFontSize < 8) m_nFontSize = 12;
    m_nFontSize = WndClampFont(m_nFontSize, 12);
    ini->GetString(section, "FocusBKColor", "0,0,0", color, sizeof(color));
    m_FocusBkColor = ParseColorText(color);
    int alpha = 128;
    if (ini->GetInteger(section, "FocusBKColorAlpha", 128, &alpha)) {
        // The level runs opposite to the alpha, on a scale of 0 to 31: alpha 0 gives 31, 128 gives
        // 127 / 8 = 15 and 255 gives 0. Values above 255 take the fixed level.
        uint32_t level = alpha > 255 ? 0x16 : static_cast<uint32_t>(255 - std::max(alpha, 0)) / 8;
        m_FocusBkColor = (m_FocusBkColor & 0x00FFFFFF) | (level << 24);
    }
    // At least one character must fit: a double-byte one is as wide as the font size, a
    // single-byte one half of that.
    int minWidth = GetType() == 2 ? m_nFontSize : m_nFontSize / 2;
    if (m_Width < minWidth) m_Width = minWidth;
    if (m_Height < m_nFontSize + 1) m_Height = m_nFontSize + 1;
    UpdateClipRect();
    // Text longer than the new limit is cut.
    if (m_pText && m_nTextLen > m_nLimitText) {
        m_nTextLen = std::clamp(TSplitString(m_pText, m_nLimitText, 1), 0, m_nLimitText);
        WipeFreeBytes();
        m_nCaretPos = std::min(m_nCaretPos, m_nTextLen);
    }
    UpdateView();
    return 1;
}

// Counts in half-width units, one for each byte: a width of 120 with font 12 holds 20. The minimum
// of two lets a double-byte character fit on a line.
int KWndEdit::CharsPerLine() const {
    int perLine = m_nFontSize > 0 ? m_Width * 2 / m_nFontSize : 0;
    return std::max(perLine, 2);
}

// Returns how many bytes the first lines take up, line feeds included. A double-byte character
// that would stick out goes to the next line whole: with width 5, three of them break after two,
// at 4 bytes.
int KWndEdit::EditLineBytes(const char* text, int lines, int width) {
    if (!text) return 0;
    width = std::max(width, 2);
    int pos = 0;
    for (int line = 0; line < lines && text[pos]; ++line) {
        int units = 0;
        while (text[pos]) {
            if (IsLeadByte(text + pos)) {
                if (units + 2 > width && units > 0) break;
                units += 2;
                pos += 2;
            } else {
                char c = text[pos++];
                ++units;
                if (c == '\n') break;
            }
            if (units >= width) break;
        }
    }
    return pos;
}

namespace {
// The end is exclusive and lies behind the line feed, if the line has one.
struct LineInfo {
    int index = 0, start = 0, end = 0;
    bool feed = false;
};

// Walks the laid-out lines; f returns false to stop.  An empty last line
// follows a final line feed, and an empty text has one empty line.
template <typename F>
void ForEachLine(const char* text, int length, int perLine, F f) {
    LineInfo li;
    for (;;) {
        int n = KWndEdit::EditLineBytes(text + li.start, 1, perLine);
        li.end = li.start + n;
        li.feed = n > 0 && text[li.end - 1] == '\n';
        // The callback comes before the test for an empty line, so the empty line after a final
        // feed is still reported; the walk must stop there, as it would not advance any more.
        if (!f(li) || n == 0) return;
        if (li.end >= length && !li.feed) return;
        li.start = li.end;
        ++li.index;
    }
}

// The line holding the caret.
LineInfo CaretLine(const char* text, int length, int perLine, int caret) {
    LineInfo found;
    ForEachLine(text, length, perLine, [&](const LineInfo& li) {
        found = li;
        bool last = li.end >= length && !li.feed;
        // A caret at a wrap belongs to the line that follows: in "abcdef" wrapped at 4, caret 4 is
        // column 0 of the second line. At the end of the text it stays on the last line.
        return !(caret < li.end || last || li.start == li.end);
    });
    return found;
}
}  // namespace

// Sets m_nSkipAhead to the first byte shown and m_nSkipBehind to the first byte behind the view,
// or to -1 when the view reaches the end of the text. The old m_nSkipAhead is an input too, so the
// view moves only when the caret leaves it.
void KWndEdit::UpdateView() {
    if (!m_pText) return;
    m_nCaretPos = std::clamp(m_nCaretPos, 0, m_nTextLen);
    int perLine = CharsPerLine();
    if (!(m_Flag & WNDEDIT_ES_MULTI_LINE)) {
        m_nCaretLineIndex = 0;
        // Scrolling leaves some bytes beyond the caret in view. With 20 per line, a caret at 30
        // and the view at 0, the new start is 30 + 4 - 20 = 14; moving back to 10 makes it 6. A
        // narrow box keeps just one, so that the caret itself still fits.
        int margin = perLine < 6 ? 1 : 4;
        if (m_nCaretPos < m_nSkipAhead)
            m_nSkipAhead = TSplitString(m_pText, std::max(m_nCaretPos - margin, 0), 1);
        if (m_nCaretPos > m_nSkipAhead + perLine - 1)
            m_nSkipAhead = TSplitString(m_pText, std::max(m_nCaretPos + margin - perLine, 0), 0);
        m_nSkipAhead = std::clamp(m_nSkipAhead, 0, m_nCaretPos);
        // The visible end is also put on a character boundary, so the last double-byte character
        // is either shown whole or left out.
        if (m_nSkipAhead + perLine < m_nTextLen)
            m_nSkipBehind = m_nSkipAhead + std::max(TSplitString(m_pText + m_nSkipAhead, perLine, 1), 0);
        else
            m_nSkipBehind = -1;
        return;
    }
    int lines = std::max(m_Height / (m_nFontSize + 1), 1);
    LineInfo caret = CaretLine(m_pText, m_nTextLen, perLine, m_nCaretPos);
    m_nCaretLineIndex = caret.index;
    // The first line shown: keep the current one while the caret stays in view.
    LineInfo top;
    // Stops at the line that holds the old m_nSkipAhead.
    ForEachLine(m_pText, m_nTextLen, perLine, [&](const LineInfo& li) {
        top = li;
        return li.end <= m_nSkipAhead && li.start != li.end;
    });
    int topIndex = top.index;
    // After an edit or a new width the old offset may no longer start a line; the view is then
    // worked out from the first line.
    if (top.start != m_nSkipAhead) topIndex = 0;
    if (caret.index < topIndex) topIndex = caret.index;
    if (caret.index >= topIndex + lines) topIndex = caret.index - lines + 1;
    m_nSkipAhead = 0;
    m_nSkipBehind = -1;
    ForEachLine(m_pText, m_nTextLen, perLine, [&](const LineInfo& li) {
        if (li.index == topIndex) m_nSkipAhead = li.start;
        if (li.index == topIndex + lines) {
            m_nSkipBehind = li.start;
            return false;
        }
        return true;
    });
}

// --- typing --------------------------------------------------------------------------

int KWndEdit::PutChar(uint8_t byte, uint8_t lead) {
    if (!m_pText) return 0;
    int n = lead ? 2 : 1;
    // Inserts at the caret, and fails only when the text before it leaves no room. Callers have to
    // call UpdateData after a 1.
    if (m_nCaretPos + n > m_nLimitText) return 0;
    if (m_nTextLen + n > m_nLimitText) {
        // In a full box the end of the text gives way: at limit 10 with 10 bytes, one byte typed
        // at caret 3 drops the last character. The check above ensures that the caret is not
        // beyond m_nLimitText - n, so the bounds of the clamp are in order.
        int keep = TSplitString(m_pText, m_nLimitText - n, 1);
        m_nTextLen = std::clamp(keep, m_nCaretPos, m_nLimitText - n);
        m_pText[m_nTextLen] = 0;
    }
    // The extra byte is the terminator, which moves along with the tail.
    std::memmove(m_pText + m_nCaretPos + n, m_pText + m_nCaretPos, static_cast<size_t>(m_nTextLen - m_nCaretPos) + 1);
    if (lead) m_pText[m_nCaretPos++] = static_cast<char>(lead);
    m_pText[m_nCaretPos++] = static_cast<char>(byte);
    m_nTextLen += n;
    return 1;
}

// Returns 1 when the text changed and leaves UpdateData to the caller, so that InsertString can
// type many characters and notify once.
int KWndEdit::OnChar(uint32_t ch) {
    if (!m_pText) return 0;
    int type = GetType();
    if (ch == 8) {
        if (m_nCaretPos <= 0) return 0;
        // Steps back over one whole character, which removes one or two bytes.
        int start = std::clamp(TSplitString(m_pText, m_nCaretPos - 1, 1), 0, m_nCaretPos - 1);
        std::memmove(m_pText + start, m_pText + m_nCaretPos, static_cast<size_t>(m_nTextLen - m_nCaretPos) + 1);
        m_nTextLen -= m_nCaretPos - start;
        m_nCaretPos = start;
        return 1;
    }
    if (ch >= 32 && ch <= 126) {
        if (type == 1 || type == 2 || (ch >= '0' && ch <= '9')) return PutChar(static_cast<uint8_t>(ch), 0);
        return 0;
    }
    if (ch > 128 && type == 2) {
        if (ch < 256) return PutChar(static_cast<uint8_t>(ch), 0);
        // A double-byte character comes as one number with the lead in the high byte: 0xB0A1 is
        // typed as B0, then A1.
        uint32_t lead = ch >> 8, trail = ch & 0xFF;
        if (ch > 0xFFFF || lead <= 128 || trail == 0) return 0;
        return PutChar(static_cast<uint8_t>(trail), static_cast<uint8_t>(lead));
    }
    return 0;
}

// Joins a combining mark with the character before the caret and replaces that character by the
// composed one. Returns 0, with the text untouched, when there is nothing to join or no composed
// form.
int KWndEdit::OnMark(uint32_t mark) {
    if (!m_pText || GetType() != 2 || m_nCaretPos <= 0) return 0;
    const int start = std::clamp(TSplitString(m_pText, m_nCaretPos - 1, 1), 0, m_nCaretPos - 1);
    const int n = m_nCaretPos - start;
    if (n > 2) return 0;
    const auto* t = reinterpret_cast<const uint8_t*>(m_pText);
    // Packs the character as ComposeGameChar takes it here, the lead byte high, or the single byte
    // alone.
    const uint16_t before = n == 2 ? static_cast<uint16_t>(t[start] << 8 | t[start + 1]) : t[start];
    const uint16_t composed = plat::ComposeGameChar(before, mark, UiSystem()->TextCodePage());
    if (!composed) return 0;
    const uint8_t lead = composed > 0xFF ? static_cast<uint8_t>(composed >> 8) : 0;
    const auto byte = static_cast<uint8_t>(composed & 0xFF);
    // With the same width the bytes are overwritten in place, and neither length nor caret
    // changes.
    if ((lead ? 2 : 1) == n) {
        if (lead) m_pText[start] = static_cast<char>(lead);
        m_pText[m_nCaretPos - 1] = static_cast<char>(byte);
        return 1;
    }
    // Of another width: the letter goes and the composed one is typed in its
    // place.  One that does not fit under the limit leaves the text as it
    // was (typing it would cut the end of the text to make room).
    const int width = lead ? 2 : 1;
    if (m_nTextLen - n + width > m_nLimitText) return 0;
    // From one byte to two with the caret at 5: the letter starts at 4, the tail moves from 5 to
    // 6, and the caret ends at 6.
    std::memmove(m_pText + start + width, m_pText + m_nCaretPos, static_cast<size_t>(m_nTextLen - m_nCaretPos) + 1);
    if (lead) m_pText[start] = static_cast<char>(lead);
    m_pText[start + width - 1] = static_cast<char>(byte);
    m_nTextLen += width - n;
    m_nCaretPos = start + width;
    return 1;
}

// Types the text at the caret by the rules of the box's type and notifies the parent once. The
// result says whether anything was inserted, not how much; a negative length means up to the
// terminator.
int KWndEdit::InsertString(const char* text, int length) {
    if (!text || !m_pText) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    int inserted = 0;
    for (int i = 0; i < length;) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b > 128 && i + 1 < length && text[i + 1] != 0 && !IsSpecialAllowChar(b)) {
            // Where double-byte characters are not allowed the pair is still skipped whole;
            // otherwise its second byte could be typed as a character of its own.
            if (GetType() == 2) inserted |= PutChar(static_cast<uint8_t>(text[i + 1]), b);
            i += 2;
        } else {
            inserted |= OnChar(b);
            ++i;
        }
    }
    if (inserted) UpdateData();
    return inserted;
}

void KWndEdit::Paste() {
    if (!m_pText) return;
    KUiSystem* sys = UiSystem();
    std::string text;
    if (!sys->GetClipboardText(text)) return;
    if (text.size() > kMaxPaste) text.resize(kMaxPaste);
    // Up to the first zero byte, as a clipboard text ends there.
    text.resize(strnlen(text.c_str(), text.size()));
    KWndRef self(this);
    // Read beforehand because InsertString notifies the parent, whose handler may destroy the box;
    // no member is used after that call.
    bool password = (m_Flag & WNDEDIT_ES_PASSWORD) != 0;
    InsertString(text.c_str(), static_cast<int>(text.size()));
    // The copy may be a password, so it is overwritten before its memory is freed.
    std::fill(text.begin(), text.end(), '\0');
    if (password) sys->EmptyClipboard();
    (void)self;
}

// --- keys ----------------------------------------------------------------------------

int KWndEdit::NotifyKey(uint32_t key) {
    if (!m_pParentWnd) return 0;
    return m_pParentWnd->WndProc(WND_NOTIFY_EDIT_KEY, WndToParam(this), static_cast<LPARAM>(key));
}

void KWndEdit::MoveCaretLine(int delta) {
    int perLine = CharsPerLine();
    LineInfo caret = CaretLine(m_pText, m_nTextLen, perLine, m_nCaretPos);
    // The column is a byte count from the line's start. A move above the first line or below the
    // last finds no target and leaves the caret alone.
    int column = m_nCaretPos - caret.start;
    int target = caret.index + delta;
    if (target < 0) return;
    LineInfo dest;
    bool found = false;
    ForEachLine(m_pText, m_nTextLen, perLine, [&](const LineInfo& li) {
        if (li.index == target) {
            dest = li;
            found = true;
            return false;
        }
        return true;
    });
    if (!found) return;
    // The caret stops before the line feed: from column 7 to a line of 4 bytes that ends in a feed
    // it lands in column 3.
    int lineLen = dest.end - dest.start - (dest.feed ? 1 : 0);
    int want = std::min(column, lineLen);
    // Never inside a double-byte character.
    int pos = dest.start;
    while (pos < dest.start + want) {
        int step = IsLeadByte(m_pText + pos) ? 2 : 1;
        if (pos + step > dest.start + want) break;
        pos += step;
    }
    m_nCaretPos = pos;
}

// Returns 1 for keys the box takes, even when they change nothing, and passes those it has no use
// for to the parent.
int KWndEdit::OnKeyDown(uint32_t key) {
    if (!m_pText) return 0;
    int mods = UiSystem()->KeyModifiers();
    switch (key) {
    case VK_RETURN:
        if (!(m_Flag & WNDEDIT_ES_MULTI_LINE) || !(mods & 3)) return NotifyKey(VK_RETURN);
        // Goes straight to PutChar, because OnChar refuses a line feed.
        if (PutChar('\n', 0)) UpdateData();
        return 1;
    // Taken here without effect: the deletion and the space itself come with the character
    // message.
    case VK_BACK:
    case VK_SPACE:
        return 1;
    case 'V':
        if (mods & 2) Paste();
        return 1;
    case VK_END:
        m_nCaretPos = m_nTextLen;
        UpdateView();
        return 1;
    case VK_HOME:
        m_nCaretPos = 0;
        UpdateView();
        return 1;
    case VK_LEFT:
        if (m_nCaretPos > 0) m_nCaretPos = std::clamp(TSplitString(m_pText, m_nCaretPos - 1, 1), 0, m_nCaretPos - 1);
        UpdateView();
        return 1;
    case VK_RIGHT:
        // The 0 asks for the boundary after the position, where moving left uses 1 for the one
        // before it, so the caret crosses a double-byte character in one step.
        if (m_nCaretPos < m_nTextLen)
            m_nCaretPos = std::clamp(TSplitString(m_pText, m_nCaretPos + 1, 0), m_nCaretPos + 1, m_nTextLen);
        UpdateView();
        return 1;
    case VK_UP:
    case VK_DOWN:
        if (!(m_Flag & WNDEDIT_ES_MULTI_LINE)) return NotifyKey(key);
        MoveCaretLine(key == VK_UP ? -1 : 1);
        UpdateView();
        return 1;
    case VK_DELETE:
        if (m_nCaretPos < m_nTextLen) {
            // Finds the end of the character behind the caret, so that both bytes of a double-byte
            // one go together.
            int end = std::clamp(TSplitString(m_pText, m_nCaretPos + 1, 0), m_nCaretPos + 1, m_nTextLen);
            std::memmove(m_pText + m_nCaretPos, m_pText + end, static_cast<size_t>(m_nTextLen - end) + 1);
            m_nTextLen -= end - m_nCaretPos;
        }
        UpdateData();
        return 1;
    case VK_TAB:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
        return NotifyKey(key);
    default:
        // These keys type characters, which arrive as messages of their own; they are claimed here
        // so that they do not act as commands elsewhere.
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z' && key != 'V') || (key >= 0x60 && key <= 0x6F))
            return 1;
        m_nKeyPending = 0;
        return 0;
    }
}

int KWndEdit::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
    case WM_KEYDOWN:
        if (IsDisabled()) return 0;
        return OnKeyDown(static_cast<uint32_t>(uParam));
    case WM_MOUSEWHEEL: {
        if (IsDisabled()) return 0;
        // The wheel delta is the signed high word. Each message acts like one press of an arrow
        // key, so a single-line box hands it to its parent.
        int delta = static_cast<int16_t>(HIWORD(uParam));
        if (delta == 0) return 0;
        return OnKeyDown(delta < 0 ? VK_DOWN : VK_UP);
    }
    case WM_CHAR:
    case WM_IME_CHAR:
        if (!(m_Flag & WNDEDIT_F_HAVE_FOCUS) || IsDisabled()) return 0;
        if (OnChar(static_cast<uint32_t>(uParam))) UpdateData();
        return 1;
    case WM_UNICHAR:
        if (!(m_Flag & WNDEDIT_F_HAVE_FOCUS) || IsDisabled()) return 0;
        // The character message types text, while this one brings a mark for the letter before the
        // caret.
        if (OnMark(static_cast<uint32_t>(uParam))) UpdateData();
        return 1;
    case WM_SYSKEYDOWN:
        return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, uParam, nParam) : 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        // The first click only moves the focus here; clicks in a box that has it get the base
        // handling.
        if (IsVisible() && !(m_Flag & WNDEDIT_F_HAVE_FOCUS)) {
            WndRoot_SetFocus(this, 0);
            return 0;
        }
        return KWndWindow::WndProc(uMsg, uParam, nParam);
    case WND_MSG_SET_FOCUS:
        // Without a buffer the focus flag stays off, so characters are refused.
        if (m_pText) {
            if (GetType() == 2 && g_pIme) {
                g_pIme->EnableLanguageChange();
                if (g_bImeWasOpen) g_pIme->OpenIME();
            }
            m_Flag |= WNDEDIT_F_HAVE_FOCUS;
            m_nCaretTime = 0;
            UiSystem()->SetCaretPos(m_nAbsoluteLeft, m_nAbsoluteTop);
            if (g_pIme) g_pIme->SetCaretPos(m_nAbsoluteLeft, m_nAbsoluteTop);
        }
        return KWndWindow::WndProc(uMsg, uParam, nParam);
    case WND_MSG_KILL_FOCUS:
        if (g_pIme) {
            // Has to be read before CloseIME below, which would change the answer. Only boxes of
            // type 2 store it, as only they reopen the input method.
            if (GetType() == 2) g_bImeWasOpen = g_pIme->IsIme() != 0;
            g_pIme->DisableLanguageChange();
            g_pIme->CloseIME();
        }
        m_Flag &= ~WNDEDIT_F_HAVE_FOCUS;
        return 0;
    default:
        return KWndWindow::WndProc(uMsg, uParam, nParam);
    }
}

// --- painting -----------------------------------------------------------------------

bool KWndEdit::OwnPaintState(std::string* out) const {
    // A focused box has a blinking caret and perhaps a composition, so it gives no state that
    // could stand for its picture.
    if ((m_Flag & WNDEDIT_F_HAVE_FOCUS) || !KWndWindow::OwnPaintState(out)) return false;
    // The visible range belongs to the state, since the same text scrolled elsewhere looks
    // different.
    const uint32_t look[] = {m_Flag, static_cast<uint32_t>(m_nFontSize), m_Color, m_BorderColor,
                             static_cast<uint32_t>(m_nSkipAhead), static_cast<uint32_t>(m_nSkipBehind)};
    AddPaintBytes(out, look);
    if (m_pText && m_nTextLen > 0) out->append(m_pText, static_cast<size_t>(m_nTextLen));
    return true;
}

bool KWndEdit::PaintState(std::string* out) const {
    // A derived class may paint more than is recorded here, so only the exact class answers.
    return typeid(*this) == typeid(KWndEdit) && OwnPaintState(out);
}

void KWndEdit::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!m_pText || !shell) return;
    bool focused = (m_Flag & WNDEDIT_F_HAVE_FOCUS) != 0;
    bool caretOn = false;
    if (focused) {
        // The blink counts paints, not time: of 17 paints the caret is drawn in 10. The count is 0
        // on getting the focus, so the first paint shows it.
        if (++m_nCaretTime > 16) m_nCaretTime = 0;
        caretOn = m_nCaretTime >= 1 && m_nCaretTime <= 10;
        if (m_FocusBkColor) {
            KDrawAlphaRect r{};
            r.x1 = m_nAbsoluteLeft;
            r.y1 = m_nAbsoluteTop;
            r.x2 = m_nAbsoluteLeft + m_Width;
            r.y2 = m_nAbsoluteTop + m_Height;
            r.color = {static_cast<uint8_t>(m_FocusBkColor), static_cast<uint8_t>(m_FocusBkColor >> 8),
                       static_cast<uint8_t>(m_FocusBkColor >> 16), static_cast<uint8_t>(m_FocusBkColor >> 24)};
            shell->DrawBatch(1, &r, DRAW_KIND_ALPHA_RECTS, 1);
        }
    }
    const int font = m_nFontSize;
    // What the input method composes is shown at the caret, underlined, the
    // text after the caret moved behind it; the caret is drawn after it and
    // the input method's own window stays at the caret.
    const std::string composing =
        focused && !(m_Flag & WNDEDIT_ES_PASSWORD) && g_pIme ? g_pIme->GetComposition() : std::string();
    const int composingWidth = static_cast<int>(composing.size()) * font / 2;
    auto placeCaret = [&](int x, int y) {
        if (x != m_nCaretX || y != m_nCaretY) {
            m_nCaretX = x;
            m_nCaretY = y;
            if (focused) {
                UiSystem()->SetCaretPos(x, y);
                if (g_pIme) g_pIme->SetCaretPos(x, y);
            }
        }
        // The bar's cell is half the font size wide; a quarter to the left centres it on the
        // position.
        if (caretOn)
            shell->DrawPlainText(font, "|", 1, x + composingWidth - font / 4, y, m_Color, 0, REPRESENT_SCREEN_Z,
                                 m_BorderColor);
    };
    // Draws n bytes from pos at x, y; the composition goes in at the caret
    // when the caret's line is drawn.
    auto drawText = [&](int pos, int n, int x, int y, bool caretLine) {
        // The line is drawn in three parts. With font 12, 10 bytes, the caret at 4 and 4 bytes
        // composed, the first part starts at x, the composition at x + 24 and the rest at x + 48.
        const bool withComposition = caretLine && !composing.empty() && m_nCaretPos >= pos && m_nCaretPos <= pos + n;
        const int split = withComposition ? m_nCaretPos : pos + n;
        if (split > pos)
            shell->DrawPlainText(font, m_pText + pos, split - pos, x, y, m_Color, 0, REPRESENT_SCREEN_Z,
                                 m_BorderColor);
        if (!withComposition) return;
        const int at = x + (split - pos) * font / 2;
        shell->DrawPlainText(font, composing.data(), static_cast<int>(composing.size()), at, y, m_Color, 0,
                             REPRESENT_SCREEN_Z, m_BorderColor);
        KDrawLine underline{};
        underline.x1 = at;
        underline.x2 = at + composingWidth - 1;
        underline.y1 = underline.y2 = y + font;
        underline.color = {static_cast<uint8_t>(m_Color), static_cast<uint8_t>(m_Color >> 8),
                           static_cast<uint8_t>(m_Color >> 16), 0xFF};
        shell->DrawBatch(1, &underline, DRAW_KIND_LINES, 1);
        if (pos + n > split)
            shell->DrawPlainText(font, m_pText + split, pos + n - split, at + composingWidth, y, m_Color, 0,
                                 REPRESENT_SCREEN_Z, m_BorderColor);
    };
    if (!(m_Flag & WNDEDIT_ES_MULTI_LINE)) {
        int start = std::clamp(m_nSkipAhead, 0, m_nTextLen);
        int end = m_nSkipBehind < 0 ? m_nTextLen : std::clamp(m_nSkipBehind, start, m_nTextLen);
        int n = end - start;
        if (m_Flag & WNDEDIT_ES_PASSWORD) {
            // The stars go in pairs, each pair as wide as the font size, and an odd count ends in
            // a single one: 5 bytes give 2, 2 and 1. They line up with the caret, which is placed
            // by bytes.
            for (int i = 0; i < n; i += 2)
                shell->DrawPlainText(font, "**", std::min(2, n - i), m_nAbsoluteLeft + (i / 2) * font,
                                     m_nAbsoluteTop, m_Color, 0, REPRESENT_SCREEN_Z, m_BorderColor);
        } else if (n > 0 || !composing.empty()) {
            drawText(start, n, m_nAbsoluteLeft, m_nAbsoluteTop, true);
        }
        if (focused) placeCaret(m_nAbsoluteLeft + (m_nCaretPos - start) * font / 2 + 2, m_nAbsoluteTop);
        return;
    }
    int perLine = CharsPerLine();
    int lines = std::max(m_Height / (font + 1), 1);
    int viewEnd = m_nSkipBehind < 0 ? m_nTextLen : m_nSkipBehind;
    int shown = 0;
    int pos = std::clamp(m_nSkipAhead, 0, m_nTextLen);
    // The line the caret is on (its start), where the composition is shown.
    const int caretLineStart =
        composing.empty() ? -1 : CaretLine(m_pText, m_nTextLen, perLine, m_nCaretPos).start;
    for (; shown < lines; ++shown) {
        int n = EditLineBytes(m_pText + pos, 1, perLine);
        int y = m_nAbsoluteTop + shown * (font + 1);
        // The line feed takes up a byte of the line but is not drawn.
        int drawn = (n > 0 && m_pText[pos + n - 1] == '\n') ? n - 1 : n;
        // A line with nothing to draw is still passed on when it holds the caret, as the
        // composition may have to appear there.
        if (drawn > 0 || pos == caretLineStart) drawText(pos, drawn, m_nAbsoluteLeft, y, pos == caretLineStart);
        if (n == 0 || pos + n >= viewEnd) break;
        pos += n;
    }
    if (focused) {
        LineInfo caret = CaretLine(m_pText, m_nTextLen, perLine, m_nCaretPos);
        LineInfo top = CaretLine(m_pText, m_nTextLen, perLine, std::clamp(m_nSkipAhead, 0, m_nTextLen));
        // Both indexes count from the start of the text, so their difference is the caret's row in
        // the view; a row outside it draws no caret.
        int row = caret.index - top.index;
        if (row >= 0 && row < lines)
            placeCaret(m_nAbsoluteLeft + (m_nCaretPos - caret.start) * font / 2 + 2,
                       m_nAbsoluteTop + row * (font + 1));
    }
}
