/*
 * Shows a bounded list of encoded messages, wrapped to the window's width and scrolled by text
 * line, with optional selection and hover. Each message keeps its source text, its wrapped copy
 * and its line count; scrolling, hit tests and painting all work from these counts, so a change of
 * width or font must run Recompute, then CountLines for every message, then UpdateData. The view's
 * position is stored as a top message plus the lines skipped in it, and SetTopLine and GetTopLine
 * convert it from and to one running line number. KScrollMessageListBox joins such a list to a
 * scroll bar and passes positions between the two.
 */
#include "ui/widgets/KWndMessageListBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/UiServices.h"

namespace {

uint32_t ReadColor(IIniFile* ini, const char* section, const char* key) {
    char text[16] = {};
    ini->GetString(section, key, "", text, sizeof(text));
    return ParseColorText(text);
}

// A colour with its alpha-rectangle byte in the top byte; 0 when absent.
uint32_t ReadAlphaColor(IIniFile* ini, const char* section, const char* key) {
    char text[32] = {};
    if (!ini->GetString(section, key, "", text, sizeof(text)) || !text[0]) return 0;
    char alphaKey[64];
    // The opacity's key is the colour's key with "Alpha" added, such as "SelBgColorAlpha", and 128
    // is used when it is missing.
    std::snprintf(alphaKey, sizeof(alphaKey), "%sAlpha", key);
    int alpha = 128;
    ini->GetInteger(section, alphaKey, 128, &alpha);
    // The byte runs against the setting, in steps of 8: 0 or less gives 31, 128 gives 15 and 255
    // gives 0.
    const uint32_t a = alpha > 255 ? 22u : static_cast<uint32_t>((255 - std::max(alpha, 0)) / 8);
    return (ParseColorText(text) & 0x00FFFFFFu) | (a << 24);
}

// Win32's MulDiv: a * b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is formed as a double, so it can't overflow an int. Halves round away from zero:
    // 5 * 1 / 2 gives 3.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Draws one translucent rectangle in screen coordinates, taking alpha, red, green and blue from
// the top byte down. Without a renderer it does nothing.
void FillBand(int x1, int y1, int x2, int y2, uint32_t color) {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    KDrawAlphaRect r{};
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.z1 = r.z2 = REPRESENT_SCREEN_Z;
    r.color.r = static_cast<uint8_t>(color >> 16);
    r.color.g = static_cast<uint8_t>(color >> 8);
    r.color.b = static_cast<uint8_t>(color);
    r.color.a = static_cast<uint8_t>(color >> 24);
    shell->DrawBatch(1, &r, DRAW_KIND_ALPHA_RECTS, 1);
}

}  // namespace

KWndMessageListBox::KWndMessageListBox() = default;

// The bound bar is not owned and may be gone already: it is not touched.
KWndMessageListBox::~KWndMessageListBox() {
    m_pScrollBar = nullptr;
    m_Messages.clear();
}

// Wraps from the source text each time, so earlier line breaks don't pile up when the width
// changes. The wrapped copy is what gets measured, hit-tested and drawn, which keeps the three in
// agreement. Without a renderer the message counts as 0 lines. The content number steps here
// because every new layout changes the picture.
void KWndMessageListBox::CountLines(Item& item) const {
    ++m_uContent;
    item.lines = item.widest = 0;
    item.laid = WrapEncodedTextAtSpaces(item.text, m_nNumBytesPerLine, m_nFontSize);
    if (!UiRepresent()) return;
    item.lines = TGetEncodedTextLineCount(item.laid.data(), static_cast<int>(item.laid.size()), m_nNumBytesPerLine,
                                          &item.widest, m_nFontSize, 0, 0, 1);
}

int KWndMessageListBox::GetMessageLines(int index) const {
    return (index >= 0 && index < GetCount()) ? m_Messages[static_cast<size_t>(index)].lines : 0;
}

// A column is half the font size wide and a row is one pixel taller than the font. Width 200 and
// height 100 with font 16 give 400 / 16 = 25 columns and 100 / 17 = 5 rows. The font size must not
// be 0; Init keeps it at 4 or more.
void KWndMessageListBox::Recompute() {
    m_nNumBytesPerLine = std::max(2, m_Width * 2 / m_nFontSize);
    m_nNumVisibleTextLine = m_Height / (m_nFontSize + 1);
}

int KWndMessageListBox::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 16;
    ini->GetInteger(section, "MaxMsgCount", 16, &v);
    SetCapacity(std::clamp(v, 0, 4096));
    ini->GetInteger(section, "HitText", 0, &m_bHitText);
    ini->GetInteger(section, "Font", 16, &v);
    m_nFontSize = std::clamp(v, 4, WND_MAX_FONT);
    m_MsgColor = ReadColor(ini, section, "MsgColor");
    m_MsgBorderColor = ReadColor(ini, section, "MsgBorderColor");
    m_TextShadow = ReadAlphaColor(ini, section, "TextLineShadow");
    ini->GetInteger(section, "ShowSelMsgColor", 1, &m_bShowSelColor);
    // The flags are cleared first so that a second Init doesn't keep options which the new section
    // leaves out.
    m_Flag &= ~(WNDMSGLIST_ES_SELECTABLE | WNDMSGLIST_ES_HIGHLIGHT | WNDMSGLIST_ES_BOTTOM);
    ini->GetInteger(section, "Selable", 0, &v);
    if (v) {
        m_Flag |= WNDMSGLIST_ES_SELECTABLE;
        m_SelMsgColor = ReadColor(ini, section, "SelColor");
        m_SelMsgBorderColor = ReadColor(ini, section, "SelBorderColor");
        m_SelBgColor = ReadAlphaColor(ini, section, "SelBgColor");
        // The hover highlight is read only for a selectable list; without selection its key has no
        // effect.
        ini->GetInteger(section, "HighLight", 0, &v);
        if (v) {
            m_Flag |= WNDMSGLIST_ES_HIGHLIGHT;
            m_HighLightColor = ReadColor(ini, section, "HighLightColor");
            m_HighLightBorderColor = ReadColor(ini, section, "HighLightBorderColor");
        } else {
            m_nHoverMsgIndex = -1;
        }
    } else {
        m_nSelMsgIndex = m_nHoverMsgIndex = -1;
    }
    ini->GetInteger(section, "TextBottom", 0, &v);
    if (v) m_Flag |= WNDMSGLIST_ES_BOTTOM;
    Recompute();
    // Messages may already be present from before this Init, and their counts belong to the old
    // font or width. UpdateData needs the new ones.
    for (Item& item : m_Messages) CountLines(item);
    UpdateData();
    return 1;
}

// Messages go from the front, the oldest first: with 10 held, a capacity of 6 drops four. At
// capacity 0 AddOneMessage refuses everything.
int KWndMessageListBox::SetCapacity(int n) {
    if (n < 0) n = 0;
    if (static_cast<int>(m_Messages.size()) > n)
        m_Messages.erase(m_Messages.begin(), m_Messages.begin() + (static_cast<int>(m_Messages.size()) - n));
    ++m_uContent;
    m_nCapacity = n;
    if (m_nTopMsgIndex >= GetCount()) {
        m_nTopMsgIndex = 0;
        m_nTopMsgSkipLines = 0;
    }
    if (m_nSelMsgIndex >= GetCount()) m_nSelMsgIndex = -1;
    if (m_nHoverMsgIndex >= GetCount()) m_nHoverMsgIndex = -1;
    UpdateData();
    return 1;
}

// An n beyond the end gives the total of all lines, and a negative n gives 0.
int KWndMessageListBox::GetLinesBefore(int n) const {
    int total = 0;
    for (int i = 0; i < std::min(n, GetCount()); ++i) total += m_Messages[static_cast<size_t>(i)].lines;
    return total;
}

// The inverse of SetTopLine: with messages of 3, 2 and 4 lines, top message 1 and one line
// skipped, the result is 3 + 1 = 4.
int KWndMessageListBox::GetTopLine() const { return GetLinesBefore(m_nTopMsgIndex) + m_nTopMsgSkipLines; }

// The text must be encoded already, as it goes straight to the wrapping code. Only an explicit
// length of 0 is refused; an empty string with length -1 is still stored.
int KWndMessageListBox::AddOneMessage(const char* text, int length, uint32_t background) {
    if (!text || length == 0 || m_nCapacity <= 0) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    m_nHideNumLine = 0;
    // Both values are taken before the oldest message goes, since the scaling below compares the
    // old total with the new one.
    const int t0 = TotalLines();
    const int s = GetTopLine();
    if (GetCount() >= m_nCapacity) {
        // The oldest goes: the selection and the hover stay on their messages.
        m_Messages.erase(m_Messages.begin());
        ++m_uContent;
        m_nSelMsgIndex = m_nSelMsgIndex > 0 ? m_nSelMsgIndex - 1 : -1;
        m_nHoverMsgIndex = m_nHoverMsgIndex > 0 ? m_nHoverMsgIndex - 1 : -1;
    }
    Item item;
    item.text.assign(text, static_cast<size_t>(length));
    item.background = background;
    // Lines are counted before the message joins the list, so the new total includes it.
    CountLines(item);
    m_Messages.push_back(std::move(item));
    if (t0 > 0) SetTopLine(MulDiv(s, TotalLines(), t0));
    UpdateData();
    return 1;
}

void KWndMessageListBox::RemoveOneMessage(int index) {
    if (index < 0 || index >= GetCount()) return;
    m_nHideNumLine = 0;
    // The selection stays on its message; it goes only with it.
    if (index < m_nSelMsgIndex) --m_nSelMsgIndex;
    else if (index == m_nSelMsgIndex) m_nSelMsgIndex = -1;
    // Another message may now lie under the cursor; the next mouse move finds it.
    m_nHoverMsgIndex = -1;
    const int t0 = TotalLines();
    const int s = GetTopLine();
    // The count is read before the erase, which destroys the message.
    const int l = m_Messages[static_cast<size_t>(index)].lines;
    m_Messages.erase(m_Messages.begin() + index);
    ++m_uContent;
    if (m_nTopMsgIndex >= GetCount()) {
        m_nTopMsgIndex = 0;
        m_nTopMsgSkipLines = 0;
    }
    // With 20 lines, the top at 10 and 4 lines removed, the new top is 6 * 16 / 20 = 4.8, rounded
    // to 5. The difference can be negative, which SetTopLine takes as the top.
    if (t0 > 0) SetTopLine(MulDiv(s - l, TotalLines(), t0));
    UpdateData();
}

// Drops the selection without telling the parent, unlike SetCurSel(-1). Capacity and colours stay.
int KWndMessageListBox::Clear() {
    m_Messages.clear();
    ++m_uContent;
    m_nNumLineShown = 0;
    m_nSelMsgIndex = m_nHoverMsgIndex = -1;
    m_nTopMsgIndex = m_nTopMsgSkipLines = 0;
    if (m_pScrollBar) {
        m_pScrollBar->SetScrollPos(0, true);
        m_pScrollBar->SetValueRange(0, 0);
    }
    return 0;
}

// A negative index counts from the end, so -1 is the newest message. The result is -1 on failure,
// which keeps 0 for an empty text.
int KWndMessageListBox::GetOneMessage(int index, char* buffer, int size, bool strip) const {
    if (index < 0) index += GetCount();
    if (index < 0 || index >= GetCount() || !buffer) return -1;
    const std::string& text = m_Messages[static_cast<size_t>(index)].text;
    int len = static_cast<int>(text.size());
    // The whole text is copied before controls are stripped, so the buffer must hold the
    // unstripped length even if the result is shorter.
    if (size < len) return -1;
    std::memcpy(buffer, text.data(), static_cast<size_t>(len));
    if (strip) len = TRemoveCtrlInEncodedText(buffer, len);
    // Terminated only when there is room: 10 bytes in a buffer of 10 carry no terminator, and the
    // caller must use the returned length.
    if (len < size) buffer[len] = 0;
    return len;
}

// The index is stored without a range check, and -1 means no selection. The parent is told even
// when the index is unchanged; its handler may run any code, so no member is used after the call.
int KWndMessageListBox::SetCurSel(int index) {
    m_nHideNumLine = 0;
    m_nSelMsgIndex = index;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), index);
    return index;
}

// Uses up whole messages until n falls inside one. With 3, 2 and 4 lines, n = 4 leaves 1 after the
// first message, so the top is message 1 with one line skipped.
void KWndMessageListBox::SetTopLine(int n) {
    m_nHideNumLine = 0;
    m_nTopMsgIndex = 0;
    if (n < 1) {
        m_nTopMsgSkipLines = 0;
        return;
    }
    int r = n;
    int i = 0;
    for (; i < GetCount(); ++i) {
        const int lines = m_Messages[static_cast<size_t>(i)].lines;
        if (lines < r) {
            r -= lines;
        } else if (lines == r) {
            // A message used up exactly is passed, so the next one starts at its first line: n = 3
            // gives message 1 with nothing skipped.
            r = 0;
            ++i;
            break;
        } else {
            break;
        }
    }
    m_nTopMsgIndex = i;
    m_nTopMsgSkipLines = i < GetCount() ? r : 0;
    // Scrolled to or past the last line: the top index equals the count and no line is shown.
    if (i >= GetCount()) {
        m_nNumLineShown = 0;
        return;
    }
    // Lines left in the top message plus those of all later ones. In the example above that is 2 -
    // 1 + 9 - 5 = 5, then limited to the rows that fit.
    const int shown = m_Messages[static_cast<size_t>(i)].lines - r + TotalLines() - GetLinesBefore(i + 1);
    m_nNumLineShown = std::min(shown, m_nNumVisibleTextLine);
}

void KWndMessageListBox::SetScrollBar(KWndScrollBar* bar) {
    m_pScrollBar = bar;
    if (bar) UpdateData();
}

// Moves the hidden part on to the end of the next message in view, so it covers whole messages up
// to the window's last row. With 3, 2 and 4 lines and one line skipped, the first call hides 2
// rows and the second 4. Adding, removing, selecting or scrolling sets it back to 0.
void KWndMessageListBox::HideNextMessage() {
    if (m_nHideNumLine >= m_nNumVisibleTextLine) return;
    int total = -m_nTopMsgSkipLines;
    for (int i = m_nTopMsgIndex; i < GetCount(); ++i) {
        total += m_Messages[static_cast<size_t>(i)].lines;
        if (total > m_nHideNumLine) {
            m_nHideNumLine = std::min(total, m_nNumVisibleTextLine);
            return;
        }
    }
}

// The range ends at the position that shows the last full view: 30 lines in 10 rows give 0 to 20.
// When everything fits, the bar is disabled, and WndProc then leaves the wheel to the base class.
void KWndMessageListBox::UpdateData() {
    const int total = TotalLines();
    if (total > m_nNumVisibleTextLine) {
        if (m_pScrollBar) {
            m_pScrollBar->Enable(1);
            m_pScrollBar->SetValueRange(0, total - m_nNumVisibleTextLine);
        }
        m_nNumLineShown = m_nNumVisibleTextLine;
    } else {
        if (m_pScrollBar) {
            m_pScrollBar->Enable(0);
            m_pScrollBar->SetValueRange(0, 0);
        }
        m_nNumLineShown = total;
    }
}

void KWndMessageListBox::SetSize(int width, int height) {
    if (width < m_nFontSize) width = m_nFontSize + 1;
    if (height < m_nFontSize) height = m_nFontSize + 1;
    KWndWindow::SetSize(width, height);
    // The old values are kept because the lines below the view must be measured with the row count
    // that was in force.
    const int oldColumns = m_nNumBytesPerLine, oldVisible = m_nNumVisibleTextLine;
    Recompute();
    if (oldColumns == m_nNumBytesPerLine && oldVisible == m_nNumVisibleTextLine) return;
    const bool bottom = (m_Flag & WNDMSGLIST_ES_BOTTOM) != 0;
    int below = 0;
    // A bottom-aligned list keeps its distance from the end. With 40 lines, top 20 and 10 rows, 10
    // lines lie below; if rewrapping gives 50 lines and 8 rows, the new top is 50 - 10 - 8 = 32.
    // This must be measured before the messages are recounted.
    if (bottom)
        below = std::max(0, TotalLines() - (m_nTopMsgSkipLines + oldVisible + GetLinesBefore(m_nTopMsgIndex)));
    for (Item& item : m_Messages) CountLines(item);
    if (bottom) SetTopLine(TotalLines() - below - m_nNumVisibleTextLine);
    UpdateData();
}

// The empty space above a bottom-aligned list that doesn't fill its window: 4 of 10 rows shown
// with font 16 give 6 * 17 = 102 pixels. Painting and hit testing both add it, so they agree.
int KWndMessageListBox::BottomOffset() const {
    if ((m_Flag & WNDMSGLIST_ES_BOTTOM) && m_nNumLineShown < m_nNumVisibleTextLine)
        return (m_nNumVisibleTextLine - m_nNumLineShown) * (m_nFontSize + 1);
    return 0;
}

int KWndMessageListBox::LineToMessage(int y) const {
    if (m_nNumVisibleTextLine <= 0) return -1;
    const int line = (y - m_nAbsoluteTop - BottomOffset()) / (m_nFontSize + 1);
    // The sign is tested on the pixel offset because integer division rounds toward zero: -5 / 17
    // is 0 and would pass for the first row.
    if (y - m_nAbsoluteTop - BottomOffset() < 0 || line >= m_nNumLineShown) return -1;
    // Starting below zero by the skipped lines makes the running total count rows from the top of
    // the view.
    int total = -m_nTopMsgSkipLines;
    for (int i = m_nTopMsgIndex; i < GetCount(); ++i) {
        total += m_Messages[static_cast<size_t>(i)].lines;
        if (total > line) return i;
    }
    return -1;
}

// Without m_bHitText the whole row belongs to the message. With it, only the stretch up to the ':'
// control counts, and a message that has none can't be hit.
int KWndMessageListBox::MessageAt(int x, int y) const {
    const int i = LineToMessage(y);
    if (i < 0 || !m_bHitText) return i;
    const Item& item = m_Messages[static_cast<size_t>(i)];
    const int dx = x - m_nAbsoluteLeft;
    if (dx <= 0 || (item.widest / 2) * m_nFontSize < dx) return -1;
    const int colon =
        TFindSpecialCtrlInEncodedText(item.laid.data(), static_cast<int>(item.laid.size()), 0, ':');
    if (colon < 0) return -1;
    int w = 0;
    // Measures just the text before the colon, in half-font columns: 10 columns with font 16 reach
    // 80 pixels. The same limit holds for every row of the message.
    TGetEncodedTextLineCount(item.laid.data(), colon, m_nNumBytesPerLine, &w, m_nFontSize, 0, 0, 1);
    return m_nFontSize * w / 2 >= dx ? i : -1;
}

int KWndMessageListBox::PtInWindow(int x, int y, int includePenetrating) {
    // Points beside the clickable text count as outside the window.
    if (m_bHitText) return MessageAt(x, y) >= 0 ? 1 : 0;
    return KWndWindow::PtInWindow(x, y, includePenetrating);
}

int KWndMessageListBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
    switch (uMsg) {
        case WM_MOUSEMOVE:
            if (m_Flag & WNDMSGLIST_ES_HIGHLIGHT) {
                const int i = MessageAt(x, y);
                // The parent hears only of changes, including the change to -1 when no message is
                // under the cursor.
                if (i != m_nHoverMsgIndex) {
                    m_nHoverMsgIndex = i;
                    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_HOVER, WndToParam(this), i);
                }
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (m_Flag & WNDMSGLIST_ES_SELECTABLE) {
                const int i = MessageAt(x, y);
                // The parent's click handler may destroy this window, so it is watched by
                // reference and used again only if it still exists. That handler receives the
                // previous selection; SetCurSel then reports the new one, or -1 for a click on no
                // message.
                KWndRef self(this);
                if (i >= 0 && m_pParentWnd)
                    m_pParentWnd->WndProc(WND_NOTIFY_LIST_CLICK, WndToParam(this), m_nSelMsgIndex);
                if (self) SetCurSel(i);
                return 0;
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (m_Flag & WNDMSGLIST_ES_SELECTABLE) {
                const int i = MessageAt(x, y);
                if (i >= 0 && m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_DBLCLK, WndToParam(this), i);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            if (m_pScrollBar && !m_pScrollBar->IsDisabled()) {
                // The high word is signed: scrolling down gives a negative delta, which moves the
                // position forward. One notch is 120, so 240 goes back two lines.
                const int delta = static_cast<int16_t>(HIWORD(uParam));
                m_pScrollBar->SetScrollPos(m_pScrollBar->GetScrollPos() - delta / 120, true);
                return 0;
            }
            break;
        default:
            break;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

bool KWndMessageListBox::PaintState(std::string* out) const {
    // As a derived class may draw more, only the exact type gives a state. Values that PaintWindow
    // reads belong in the list below, so that different pictures give different bytes.
    if (typeid(*this) != typeid(KWndMessageListBox) || !OwnPaintState(out)) return false;
    const uint32_t look[] = {m_uContent,
                             static_cast<uint32_t>(GetCount()),
                             static_cast<uint32_t>(m_nNumVisibleTextLine),
                             static_cast<uint32_t>(m_nNumLineShown),
                             static_cast<uint32_t>(m_nHideNumLine),
                             static_cast<uint32_t>(m_nFontSize),
                             static_cast<uint32_t>(m_nTopMsgIndex),
                             static_cast<uint32_t>(m_nTopMsgSkipLines),
                             static_cast<uint32_t>(m_nSelMsgIndex),
                             static_cast<uint32_t>(m_nHoverMsgIndex),
                             static_cast<uint32_t>(BottomOffset()),
                             m_MsgColor,
                             m_MsgBorderColor,
                             m_SelMsgColor,
                             m_SelMsgBorderColor,
                             static_cast<uint32_t>(m_bShowSelColor),
                             m_SelBgColor,
                             m_HighLightColor,
                             m_HighLightBorderColor,
                             m_TextShadow,
                             m_Flag};
    out->append(reinterpret_cast<const char*>(look), sizeof look);
    return true;
}

void KWndMessageListBox::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!shell || m_Messages.empty() || m_nHideNumLine >= m_nNumVisibleTextLine || m_nHideNumLine >= m_nNumLineShown)
        return;
    const int lineHeight = m_nFontSize + 1;
    int y = m_nAbsoluteTop + BottomOffset();
    const int n = m_nNumLineShown - m_nHideNumLine;
    // Hidden rows keep their space in a bottom-aligned list; otherwise the remaining messages move
    // up to the top.
    if (m_Flag & WNDMSGLIST_ES_BOTTOM) y += m_nHideNumLine * lineHeight;
    if (m_TextShadow) FillBand(m_nAbsoluteLeft, y, m_nAbsoluteLeft + m_Width, y + lineHeight * n, m_TextShadow);
    int r = m_nNumVisibleTextLine;
    for (int i = m_nTopMsgIndex; i < GetCount() && r > 0; ++i) {
        const Item& item = m_Messages[static_cast<size_t>(i)];
        const int s = i == m_nTopMsgIndex ? m_nTopMsgSkipLines : 0;
        // The first message loses its skipped lines and the last is cut to the rows left.
        const int h = std::min(item.lines - s, r);
        if (h <= 0) {
            r -= std::max(h, 0);
            continue;
        }
        // True once the rows already passed cover the hidden ones. With 10 rows and 2 hidden, a
        // first message of 2 rows meets r = 10 and is left out; the next meets r = 8 and is drawn.
        if (m_nHideNumLine + r <= m_nNumVisibleTextLine) {
            uint32_t color = m_MsgColor, border = m_MsgBorderColor;
            if ((m_Flag & WNDMSGLIST_ES_SELECTABLE) && i == m_nSelMsgIndex) {
                if (m_SelBgColor)
                    FillBand(m_nAbsoluteLeft, y, m_nAbsoluteLeft + m_Width, y + lineHeight * h, m_SelBgColor);
                if (m_bShowSelColor) {
                    color = m_SelMsgColor;
                    border = m_SelMsgBorderColor;
                }
            } else if (i == m_nHoverMsgIndex && m_bShowSelColor) {
                color = m_HighLightColor;
                border = m_HighLightBorderColor;
            }
            // Drawn after the selection band and only as wide as the longest line, so the band
            // stays visible beside it.
            if (item.background)
                FillBand(m_nAbsoluteLeft, y, m_nAbsoluteLeft + item.widest * m_nFontSize / 2, y + lineHeight * h,
                         item.background);
            KRichTextParam p{};
            p.x = m_nAbsoluteLeft;
            p.y = y;
            p.z = REPRESENT_SCREEN_Z;
            p.skipLines = static_cast<int16_t>(s);
            p.maxLines = static_cast<int16_t>(h);
            p.color = color;
            p.borderColor = border;
            shell->DrawRichText(m_nFontSize, &p, item.laid.data(), static_cast<int>(item.laid.size()), m_Width);
            y += lineHeight * h;
        }
        // Hidden messages use up rows too, although y moves only for drawn ones.
        r -= h;
    }
}

// --- with a scroll bar ---------------------------------------------------------------------

KScrollMessageListBox::KScrollMessageListBox() {
    AddChild(&m_Scroll);
    AddChild(&m_List);
}

int KScrollMessageListBox::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    char sub[160];
    std::snprintf(sub, sizeof(sub), "%s_List", section);
    m_List.Init(ini, sub);
    int font = 12;
    ini->GetInteger(sub, "Font", 12, &font);
    m_nLineHeight = std::clamp(font, 4, WND_MAX_FONT) + 1;
    std::snprintf(sub, sizeof(sub), "%s_Scroll", section);
    m_Scroll.Init(ini, sub);
    int lo = 2, hi = 30;
    if (ini->GetInteger2(section, "MsgLineCount", &lo, &hi)) {
        if (lo < 0) lo = 0;
        // The upper limit must exceed the lower one: 5 and 3 become 5 and 6.
        if (lo >= hi) hi = lo + 1;
        m_nMinLines = lo;
        m_nMaxLines = hi;
    }
    // Binding sets the bar's range from the list at once, so it follows both Init calls.
    m_List.SetScrollBar(&m_Scroll);
    // A dummy window takes its size from its children, which must have been laid out by now.
    if (m_Style & WND_S_DUMMY) {
        RECT r{};
        GetChildrenBounds(r);
        KWndWindow::SetSize(r.right - r.left, r.bottom - r.top);
    }
    return 1;
}

int KScrollMessageListBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // For messages other than notifications this need not be a window, so it is only compared and
    // never dereferenced.
    KWndWindow* from = WndFromParam(uParam);
    if (uMsg == WND_NOTIFY_SCROLL && from == &m_Scroll) {
        m_List.SetTopLine(static_cast<int>(nParam));
        return 1;
    }
    if (uMsg == WND_NOTIFY_LIST_SELECT && from == &m_List) {
        const int index = static_cast<int>(nParam);
        if (index >= 0) {
            const int l = m_List.GetLinesBefore(index);
            const int top = m_List.GetTopLine();
            if (l < top) m_Scroll.SetScrollPos(l, true);
            else if (l >= top + m_List.GetVisibleLines()) m_Scroll.SetScrollPos(l - m_List.GetVisibleLines() + 1, true);
        }
        // The sender becomes this control, so the parent needn't know the inner list.
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), index);
        return 1;
    }
    if ((uMsg == WND_NOTIFY_RCLICK || uMsg == WND_NOTIFY_LIST_DBLCLK) && from == &m_List) {
        return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, WndToParam(this), nParam) : 0;
    }
    // Everything else goes to the parent with its sender unchanged; the base class handles it only
    // when there is no parent.
    if (m_pParentWnd) return m_pParentWnd->WndProc(uMsg, uParam, nParam);
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

bool FillMessageListFromIni(KWndMessageListBox* box, IIniFile* ini, const char* section) {
    if (!box || !ini || !section) return false;
    box->Clear();
    for (int n = 0; n < 100000; ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", n);
        char text[516] = {};
        // Keys are numbered from "0", and the first missing one ends the list.
        if (!ini->GetString(section, key, "", text, sizeof(text))) break;
        int len = TEncodeText(text, static_cast<int>(strnlen(text, sizeof(text) - 1)));
        // AddOneMessage refuses a length of 0, so an empty entry becomes one space and keeps its
        // line.
        if (len <= 0) {
            text[0] = ' ';
            len = 1;
        }
        // Capacity grows by 16 before it is needed, to 16 at entry 0 and 32 at entry 16, so no
        // earlier message is pushed out. This replaces the capacity the box had before.
        if (n % 16 == 0) box->SetCapacity(n + 16);
        box->AddOneMessage(text, len, 0);
    }
    return true;
}
