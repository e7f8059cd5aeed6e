/*
 * Shows a scrolling grid of texts read directly from the caller's array of equal-sized records.
 * SetContent stores the pointer without copying, so the array must outlive its use here, until
 * other content is set. Items are known by index, and Item is the bounds check that text and
 * integer reads pass through. Selection is one index or, in multi-selection mode, one bit per
 * item, and the MULTISEL flag decides which is valid. Painting and hit testing both count cells
 * row by row from m_nTopItemIndex, so they have to use the same item height and column width.
 */
#include "ui/widgets/KWndList3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/UiServices.h"
#include "ui/widgets/KWndScrollBar.h"

namespace {

uint32_t ReadColor(IIniFile* ini, const char* section, const char* key) {
    // Sixteen bytes hold the longest number form, "255,255,255", which takes 11 characters and a
    // terminator.
    char text[16] = {};
    ini->GetString(section, key, "", text, sizeof(text));
    return ParseColorText(text);
}

}  // namespace

KWndList3::KWndList3() = default;

KWndList3::~KWndList3() { SetMultiSel(false); }

int KWndList3::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "NumColumn", 1, &v);
    // At least one column, because painting and hit testing divide by this number.
    m_nNumColumn = std::clamp(v, 1, 64);
    ini->GetInteger(section, "Font", 16, &v);
    // The lower bound keeps the item height above zero and the divisions by the font size in
    // PaintWindow valid.
    m_nFontSize = std::clamp(v, 8, WND_MAX_FONT);
    ini->GetInteger(section, "HAlign", 0, &v);
    // Cleared first so that a second Init does not keep an old alignment. MULTISEL is left alone
    // because SetMultiSel needs its current state to tell whether anything changes.
    m_Flag &= ~(WNDLIST3_ES_HALIGN_CENTRE | WNDLIST3_ES_HALIGN_RIGHT | WNDLIST3_ES_HIGHLIGHT);
    if (v == 1) m_Flag |= WNDLIST3_ES_HALIGN_CENTRE;
    else if (v == 2) m_Flag |= WNDLIST3_ES_HALIGN_RIGHT;
    m_TextColor = ReadColor(ini, section, "Color");
    m_TextBorderColor = ReadColor(ini, section, "BorderColor");
    m_SelTextColor = ReadColor(ini, section, "SelColor");
    m_SelTextBorderColor = ReadColor(ini, section, "SelBorderColor");
    char bg[16] = {};
    ini->GetString(section, "SelItemBgColor", "", bg, sizeof(bg));
    // 0xFFFFFFFF stands for no background. The mask clears the top byte of a real colour, so even
    // white, 0x00FFFFFF, stays distinct from it.
    m_SelItemBgColor = bg[0] ? (ParseColorText(bg) & 0x00FFFFFFu) : 0xFFFFFFFFu;
    ini->GetInteger(section, "HighLight", 0, &v);
    if (v) {
        m_Flag |= WNDLIST3_ES_HIGHLIGHT;
        m_HighLightColor = ReadColor(ini, section, "HighLightColor");
        m_HighLightBorderColor = ReadColor(ini, section, "HighLightBorderColor");
    } else {
        // PaintWindow compares with the hover index without looking at the flag, so an old index
        // would stay highlighted.
        m_nHoverItemIndex = -1;
    }
    ini->GetInteger(section, "MultiSel", 0, &v);
    SetMultiSel(v != 0);
    ini->GetInteger(section, "CustomItemHeight", 0, &v);
    m_nCustomItemHeight = std::clamp(v, 0, WND_MAX_SIDE);
    ini->GetInteger(section, "CustomItemTextLeft", 0, &v);
    m_nCustomTextLeft = WndClampPos(v);
    ini->GetInteger(section, "CustomItemTextTop", 0, &v);
    m_nCustomTextTop = WndClampPos(v);
    // Comes last because the visible count depends on the font, column and item height values read
    // above.
    UpdateData();
    return 1;
}

// A custom height replaces the font's: font 16 gives 17 pixels unless CustomItemHeight is
// positive.
int KWndList3::GetItemHeight() const { return m_nCustomItemHeight > 0 ? m_nCustomItemHeight : m_nFontSize + 1; }

// Counts only rows that fit whole: height 100 with 17-pixel items and two columns gives 5 * 2 =
// 10.
int KWndList3::GetVisibleItemCount() const { return (m_Height / GetItemHeight()) * m_nNumColumn; }

const uint8_t* KWndList3::Item(int index) const {
    if (!m_pItems || index < 0 || index >= m_nItemCount) return nullptr;
    // Multiplied as size_t so that a large array does not overflow int.
    return m_pItems + static_cast<size_t>(index) * static_cast<size_t>(m_nItemSize);
}

// A bad index yields an empty string and length 0, never null. For a valid item the pointer leads
// into the caller's record and may lack a terminator, so use the length with it.
const char* KWndList3::ItemText(int index, int* length) const {
    const uint8_t* item = Item(index);
    if (!item) {
        if (length) *length = 0;
        return "";
    }
    const char* text = reinterpret_cast<const char*>(item + m_nTextOffset);
    // The text never runs past its item, even without a terminator.
    if (length) *length = static_cast<int>(strnlen(text, static_cast<size_t>(m_nItemSize - m_nTextOffset)));
    return text;
}

// Unusable arguments empty the list instead of keeping the old array. The offset check guarantees
// at least one byte of text space per item, which ItemText relies on. Selection, hover and scroll
// position start afresh in either case.
void KWndList3::SetContent(const void* items, int count, int itemSize, int textOffset) {
    if (!items || count <= 0 || itemSize <= 0 || textOffset < 0 || textOffset >= itemSize) {
        m_pItems = nullptr;
        m_nItemCount = m_nItemSize = m_nTextOffset = 0;
    } else {
        m_pItems = static_cast<const uint8_t*>(items);
        m_nItemCount = count;
        m_nItemSize = itemSize;
        m_nTextOffset = textOffset;
    }
    m_nSelItemIndex = -1;
    m_nHoverItemIndex = -1;
    m_nTopItemIndex = 0;
    // The parent's handler may destroy this list, so the reference is tested after each call
    // before another member is touched.
    KWndRef self(this);
    if ((m_Flag & WNDLIST3_ES_HIGHLIGHT) && m_pParentWnd)
        m_pParentWnd->WndProc(WND_NOTIFY_LIST_HOVER, WndToParam(this), -1);
    if (!self) return;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), -1);
    if (!self) return;
    // The bit storage is sized from the item count when the mode is switched on, and switching on
    // while already on returns early. Going off and on again clears the marks and sizes the
    // storage for the new count.
    if (m_Flag & WNDLIST3_ES_MULTISEL) {
        SetMultiSel(false);
        SetMultiSel(true);
    }
    // Called again with the same bar to recompute its range for the new item count.
    if (m_pScrollBar) SetScrollBar(m_pScrollBar);
}

// Items 0 to 31 live in m_MultiSelBits and the rest in m_MoreBits. Index 70 goes to word (70 - 32)
// / 32 = 1, bit 70 % 32 = 6. GetBit has to use the same mapping.
void KWndList3::SetBit(int index, bool on) {
    if (index < 0 || index >= m_nItemCount) return;
    uint32_t* word = nullptr;
    if (index < 32) word = &m_MultiSelBits;
    else if (static_cast<size_t>((index - 32) / 32) < m_MoreBits.size()) word = &m_MoreBits[(index - 32) / 32];
    if (!word) return;
    const uint32_t bit = 1u << (index % 32);
    if (on) *word |= bit;
    else *word &= ~bit;
}

bool KWndList3::GetBit(int index) const {
    if (index < 0 || index >= m_nItemCount) return false;
    if (index < 32) return (m_MultiSelBits >> index) & 1u;
    const size_t w = static_cast<size_t>((index - 32) / 32);
    return w < m_MoreBits.size() && ((m_MoreBits[w] >> (index % 32)) & 1u);
}

void KWndList3::SetMultiSel(bool on) {
    if (on) {
        if (m_Flag & WNDLIST3_ES_MULTISEL) return;
        m_MultiSelBits = 0;
        m_MoreBits.clear();
        // The single index stays -1 for as long as the mode is on; the button handler relies on
        // that.
        m_nSelItemIndex = -1;
        if (m_nItemCount > 32) {
            try {
                // Rounds up to whole words: 70 items need (70 - 32 + 31) / 32 = 2 beyond the
                // first.
                m_MoreBits.assign(static_cast<size_t>((m_nItemCount - 32 + 31) / 32), 0);
            } catch (const std::bad_alloc&) {
                // The flag is still unset here, so the list goes on in single selection. There is
                // no return value; a caller can tell only from the flag.
                return;  // stays off
            }
        }
        m_Flag |= WNDLIST3_ES_MULTISEL;
    } else {
        m_Flag &= ~WNDLIST3_ES_MULTISEL;
        m_MultiSelBits = 0;
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<uint32_t>().swap(m_MoreBits);
    }
}

// In multi-selection mode this only adds a mark, without telling the parent, and an index outside
// the list changes nothing. In single mode such an index clears the selection.
int KWndList3::SetCurSel(int index) {
    const bool inside = index >= 0 && index < m_nItemCount;
    if (m_Flag & WNDLIST3_ES_MULTISEL) {
        if (!inside) return -1;
        SetBit(index, true);
        return index;
    }
    if (!inside) index = -1;
    if (index != m_nSelItemIndex) {
        // Stored before the parent is called, so a handler that sets the same index again finds no
        // change and the calls do not recurse.
        m_nSelItemIndex = index;
        UpdateData();
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), index);
    }
    return index;
}

bool KWndList3::IsSelected(int index) const {
    if (m_Flag & WNDLIST3_ES_MULTISEL) return GetBit(index);
    return index == m_nSelItemIndex;
}

void KWndList3::SetTopItem(int index) {
    if (index >= 0 && index < m_nItemCount) m_nTopItemIndex = index;
}

// Keeps the pointer for wheel messages and content changes; null detaches the bar. The range
// counts items, not rows: 50 items with 10 visible give 0 to 40. When everything fits, the bar is
// disabled, which also stops the wheel.
void KWndList3::SetScrollBar(KWndScrollBar* bar) {
    m_pScrollBar = bar;
    if (!bar) return;
    bar->SetMoveable(true);
    const int visible = GetVisibleItemCount();
    if (m_nItemCount <= visible) {
        bar->Enable(0);
    } else {
        bar->Enable(1);
        bar->SetValueRange(0, m_nItemCount - visible);
    }
}

int KWndList3::GetItemText(int index, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    int len = 0;
    const char* text = ItemText(index, &len);
    len = std::min(len, size - 1);
    std::memcpy(buffer, text, static_cast<size_t>(len));
    buffer[len] = 0;
    return len;
}

int KWndList3::GetItemTextLength(int index) const {
    int len = 0;
    ItemText(index, &len);
    return len;
}

int KWndList3::GetItemInt(int index, int offset) const {
    const uint8_t* item = Item(index);
    // For records shorter than 4 bytes the upper bound is negative, so every offset is refused.
    if (!item || offset < 0 || offset > m_nItemSize - 4) return 0;
    int32_t v = 0;
    // Copied bytewise because the offset need not be aligned for an int.
    std::memcpy(&v, item + offset, sizeof(v));
    return v;
}

// Starts behind the given index: pass -1 for the first match and the last result for the next one.
int KWndList3::FindText(int after, const char* text) const {
    if (!text) return -1;
    const size_t want = std::strlen(text);
    for (int i = std::max(after + 1, 0); i < m_nItemCount; ++i) {
        int len = 0;
        const char* t = ItemText(i, &len);
        if (static_cast<size_t>(len) == want && std::memcmp(t, text, want) == 0) return i;
    }
    return -1;
}

// Takes absolute coordinates. With three columns, 17-pixel items, top item 6 and a width of 100,
// the point dx = 40, dy = 20 is row 1, column 1, and gives 1 * 3 + 6 + 1 = 10.
int KWndList3::ItemFromPoint(int x, int y) const {
    const int dy = y - m_nAbsoluteTop;
    const int dx = x - m_nAbsoluteLeft;
    if (dy < 0 || dx < 0 || dx >= m_Width) return -1;
    int64_t index = static_cast<int64_t>(dy / GetItemHeight()) * m_nNumColumn + m_nTopItemIndex;
    if (m_nNumColumn > 1) {
        // The last column takes what an uneven split leaves over.
        const int colWidth = std::max(1, m_Width / m_nNumColumn);
        // At width 100 and three columns each is 33 wide, so dx = 99 would give column 3; the
        // limit keeps it at 2.
        index += std::min(dx / colWidth, m_nNumColumn - 1);
    }
    return index < m_nItemCount ? static_cast<int>(index) : -1;
}

// Scrolls just far enough to show the selected item, always to the start of a row. With three
// columns, 12 visible and top 0, selecting item 13 gives nextRow 15 and top 3, so items 3 to 14
// show.
void KWndList3::UpdateData() {
    if (m_nSelItemIndex < 0) return;
    const int visible = GetVisibleItemCount();
    if (m_nSelItemIndex < m_nTopItemIndex) {
        m_nTopItemIndex = m_nSelItemIndex - m_nSelItemIndex % m_nNumColumn;
    } else if (visible > 0 && m_nSelItemIndex >= m_nTopItemIndex + visible) {
        const int nextRow = m_nSelItemIndex - m_nSelItemIndex % m_nNumColumn + m_nNumColumn;
        m_nTopItemIndex = std::max(0, nextRow - visible);
    }
    if (m_nTopItemIndex < 0) m_nTopItemIndex = 0;
}

// Transfers look and mode; the item array, the selection and the scroll bar are not assigned here.
void KWndList3::CopyTo(KWndList3* other) const {
    if (!other) return;
    KWndWindow::CopyTo(other);
    other->m_nFontSize = m_nFontSize;
    other->m_nNumColumn = m_nNumColumn;
    other->m_TextColor = m_TextColor;
    other->m_TextBorderColor = m_TextBorderColor;
    other->m_SelTextColor = m_SelTextColor;
    other->m_SelTextBorderColor = m_SelTextBorderColor;
    other->m_HighLightColor = m_HighLightColor;
    other->m_HighLightBorderColor = m_HighLightBorderColor;
    other->m_SelItemBgColor = m_SelItemBgColor;
    other->m_nColorOffset = m_nColorOffset;
    other->m_nCustomItemHeight = m_nCustomItemHeight;
    other->m_nCustomTextLeft = m_nCustomTextLeft;
    other->m_nCustomTextTop = m_nCustomTextTop;
    // The target keeps its own MULTISEL bit for now. Were it copied, SetMultiSel would see the
    // mode as already on and return without preparing the bit storage.
    other->m_Flag = (other->m_Flag & WNDLIST3_ES_MULTISEL) | (m_Flag & ~WNDLIST3_ES_MULTISEL);
    other->SetMultiSel((m_Flag & WNDLIST3_ES_MULTISEL) != 0);
    other->UpdateData();
}

int KWndList3::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
    switch (uMsg) {
        case WM_MOUSEMOVE:
            if (m_Flag & WNDLIST3_ES_HIGHLIGHT) {
                const int item = ItemFromPoint(x, y);
                if (item != m_nHoverItemIndex) {
                    m_nHoverItemIndex = item;
                    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_HOVER, WndToParam(this), item);
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            const int item = ItemFromPoint(x, y);
            // In single mode a click on the selected item is ignored. In multi-selection mode the
            // index is -1, so only clicks that hit no item end here.
            if (item == m_nSelItemIndex) return 0;
            if (m_Flag & WNDLIST3_ES_MULTISEL) {
                if (item < 0) return 0;
                // Each click toggles the mark. The parent gets the same message for on and off and
                // has to ask IsSelected which it was.
                SetBit(item, !GetBit(item));
            } else {
                // A click beside the items stores -1, which clears the selection and is reported
                // like any other change.
                m_nSelItemIndex = item;
            }
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), item);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const int item = ItemFromPoint(x, y);
            if (item >= 0 && m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_DBLCLK, WndToParam(this), item);
            return 0;
        }
        case WM_RBUTTONDOWN: {
            const int item = ItemFromPoint(x, y);
            if (item >= 0 && m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_RCLICK, WndToParam(this), item);
            return 0;
        }
        case WM_MOUSEWHEEL:
            if (m_pScrollBar && !m_pScrollBar->IsDisabled()) {
                // The int16_t cast keeps the sign of the high word: one notch down is -120, and
                // subtracting -1 moves the bar one step forward. Only the bar moves here, not
                // m_nTopItemIndex.
                const int delta = static_cast<int16_t>(HIWORD(uParam));
                m_pScrollBar->SetScrollPos(m_pScrollBar->GetScrollPos() - delta / 120, true);
            }
            return 0;
        default:
            return KWndWindow::WndProc(uMsg, uParam, nParam);
    }
}

void KWndList3::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!shell || !m_pItems) return;
    const int itemHeight = GetItemHeight();
    const int colWidth = m_Width / m_nNumColumn;
    const int visible = GetVisibleItemCount();
    // Counts characters half a font size wide, plus one: 80 pixels at font 16 give 11. The cap of
    // 128 leaves room for a terminator in the 129-byte buffers. A column narrower than one such
    // character gives 1, and its text is not drawn.
    const int limit = std::min(colWidth * 2 / m_nFontSize + 1, 128);
    for (int n = 0; n < visible; ++n) {
        const int index = m_nTopItemIndex + n;
        if (index >= m_nItemCount) break;
        const int cellX = m_nAbsoluteLeft + (n % m_nNumColumn) * colWidth;
        const int cellY = m_nAbsoluteTop + (n / m_nNumColumn) * itemHeight;
        uint32_t color = m_TextColor, border = m_TextBorderColor;
        if (IsSelected(index)) {
            color = m_SelTextColor;
            border = m_SelTextBorderColor;
            if (m_SelItemBgColor != 0xFFFFFFFFu) {
                KDrawAlphaRect rect{};
                // The fill takes coordinates relative to the list, while the text below is drawn
                // at absolute ones.
                rect.x1 = cellX - m_nAbsoluteLeft;
                rect.y1 = cellY - m_nAbsoluteTop;
                rect.x2 = rect.x1 + colWidth;
                rect.y2 = rect.y1 + itemHeight;
                rect.color.r = static_cast<uint8_t>(m_SelItemBgColor >> 16);
                rect.color.g = static_cast<uint8_t>(m_SelItemBgColor >> 8);
                rect.color.b = static_cast<uint8_t>(m_SelItemBgColor);
                FillAlphaRect(rect, 0);
            }
        } else {
            // An item's own colour, read from its record, wins over the hover colours but not over
            // selection; 0 means it has none. The normal border stays with it.
            const uint32_t own = m_nColorOffset >= 0 ? static_cast<uint32_t>(GetItemInt(index, m_nColorOffset)) : 0;
            if (own) {
                color = own;
            } else if (index == m_nHoverItemIndex) {
                color = m_HighLightColor;
                border = m_HighLightBorderColor;
            }
        }
        int len = 0;
        const char* raw = ItemText(index, &len);
        // Copied so that an item without a terminator is cut at its end.
        char whole[129] = {};
        const int copy = std::min(len, 128);
        std::memcpy(whole, raw, static_cast<size_t>(copy));
        char cut[129] = {};
        const char* text = limit > 1 ? TGetLimitLenString(whole, copy, cut, limit) : nullptr;
        if (!text) continue;
        const int shown = static_cast<int>(std::strlen(text));
        int tx = cellX;
        // The width is estimated from the shortened text: 6 bytes at font 16 take 48 pixels, so in
        // a column of 100 the text starts at 26 when centred and at 52 when right-aligned.
        if (m_Flag & WNDLIST3_ES_HALIGN_CENTRE) tx += (colWidth - shown * m_nFontSize / 2) / 2;
        else if (m_Flag & WNDLIST3_ES_HALIGN_RIGHT) tx += colWidth - shown * m_nFontSize / 2;
        tx += m_nCustomTextLeft;
        const int ty = cellY + m_nCustomTextTop;
        shell->DrawPlainText(m_nFontSize, text, shown, tx, ty, color, 0, REPRESENT_SCREEN_Z, border);
    }
}
