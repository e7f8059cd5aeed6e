/*
 * Keeps rows of encoded text cells, finds them by walking the list for their key, and reports
 * mouse actions to the parent. Text enters through SetItem and SetCellText, which measure the
 * wrapped lines, set the row's height and pass any change to GrowList. ItemFromPoint and
 * PaintWindow both add up the row heights from the top, so what is drawn and what is hit agree
 * only while the two walks match. Selection, hover and press are stored as keys, with 0 for none.
 * Init fixes the column count that the column vectors and each row's cell vector are sized by, so
 * it comes before any SetItem.
 */
#include "ui/widgets/KWndList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"

namespace {

uint32_t ReadTextColor(IIniFile* ini, const char* section, const char* key, const char* fallback) {
    char text[32] = {};
    ini->GetString(section, key, fallback, text, sizeof(text));
    return ParseColorText(text);
}

uint32_t ReadFill(IIniFile* ini, const char* section, const char* key) {
    char text[32] = {};
    ini->GetString(section, key, "0,0,0,0", text, sizeof(text));
    return ParseFillColorText(text);
}

// Comma-separated integers of a key, one per column; `fallback` for a
// missing entry.
std::vector<int> ReadColumns(IIniFile* ini, const char* section, const char* key, int columns, int fallback) {
    // The result has one entry per column from the start, so callers may index it by any valid
    // column. With four columns and fallback 16, "10,,30" gives 10, 16, 30, 16: an empty field
    // keeps the fallback, while a field without digits becomes 0 through atoi.
    std::vector<int> out(static_cast<size_t>(columns), fallback);
    char text[256] = {};
    if (!ini->GetString(section, key, "", text, sizeof(text))) return out;
    const char* p = text;
    for (int i = 0; i < columns && *p; ++i) {
        const char* comma = std::strchr(p, ',');
        const std::string field(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
        if (!field.empty()) out[static_cast<size_t>(i)] = std::clamp(std::atoi(field.c_str()), -WND_MAX_SIDE, WND_MAX_SIDE);
        if (!comma) break;
        p = comma + 1;
    }
    return out;
}

KDrawAlphaRect Fill(int x1, int y1, int x2, int y2, uint32_t color) {
    KDrawAlphaRect r{};
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.color = DrawColorFromWord(color);
    return r;
}

}  // namespace

// Reads up to four decimal numbers, each clamped to 0..255. "255,0,0" stops at the terminator with
// n at 3, keeps the preset opacity of 255 and gives 0xFFFF0000; "255,0,0,128" gives 0x80FF0000.
uint32_t ParseFillColorText(const char* text) {
    if (!text || !text[0]) return 0;
    int v[4] = {0, 0, 0, 255};
    int n = 0;
    const char* p = text;
    while (n < 4) {
        if (*p < '0' || *p > '9') break;
        v[n++] = std::clamp(std::atoi(p), 0, 255);
        while (*p >= '0' && *p <= '9') ++p;
        if (*p != ',') break;
        ++p;
    }
    // Fewer than three numbers, or characters left over after the last one, mean the text is no
    // number list; it goes to the general colour parser and is made opaque.
    if (n < 3 || *p) return ParseColorText(text) | 0xFF000000u;
    return (uint32_t(v[3]) << 24) | (uint32_t(v[0]) << 16) | (uint32_t(v[1]) << 8) | uint32_t(v[2]);
}

// Row holds its cells as raw pointers without a destructor of its own, so the rows must be emptied
// here or the cells would leak.
KWndList::~KWndList() { ClearItems(); }

int KWndList::Init(IIniFile* ini, const char* section) {
    // Existing rows have cell vectors of the old column count; they must go before m_nColumns
    // changes, or a larger count would index past their end. They are gone even when the base Init
    // fails.
    ClearItems();
    if (!KWndImage::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "VAlign", 0, &v);
    m_bVAlign = v == 1;
    ini->GetInteger(section, "Font", 12, &v);
    m_nFont = WndClampFont(v, 12);
    m_uColor = ReadTextColor(ini, section, "Color", "white");
    m_uBorderColor = ReadTextColor(ini, section, "BorderColor", "black");
    m_uSelColor = ReadTextColor(ini, section, "SelColor", "white");
    m_uSelBorderColor = ReadTextColor(ini, section, "SelBorderColor", "black");
    m_uSelBgColor = ReadFill(ini, section, "SelBgColor");
    m_uOverBgColor = ReadFill(ini, section, "MOverBgColor");
    m_uDownBgColor = ReadFill(ini, section, "MDownBgColor");
    ini->GetInteger(section, "BgColorBegin", 0, &v);
    m_nBgColorBegin = std::clamp(v, 0, WND_MAX_SIDE);
    ini->GetInteger(section, "RowSpacing", 0, &v);
    m_nRowSpacing = std::clamp(v, -WND_MAX_FONT, WND_MAX_SIDE);
    ini->GetInteger(section, "LineHeight", 12, &v);
    m_nLineHeight = std::clamp(v, 0, WND_MAX_SIDE);
    ini->GetInteger(section, "Cell", 1, &v);
    // With 0 columns the column vectors are empty and SetItem refuses every call.
    m_nColumns = std::clamp(v, 0, kMaxColumns);
    m_ColWidth = ReadColumns(ini, section, "CellWidth", m_nColumns, 16);
    // A width of 0 or less would leave no room to wrap text in and would move later columns onto
    // or before this one.
    for (int& w : m_ColWidth)
        if (w <= 0) w = 16;
    m_ColType = ReadColumns(ini, section, "CellType", m_nColumns, 1);
    m_ColRowSpacing = ReadColumns(ini, section, "CellRowSpacing", m_nColumns, 0);
    for (int& s : m_ColRowSpacing) s = std::clamp(s, 0, WND_MAX_FONT);
    m_ColYOffset = ReadColumns(ini, section, "YOffset", m_nColumns, 0);
    // The image keys size an AutoSize image to its picture; a list keeps the
    // layout's size and grows from it with its rows.
    int width = 0, height = 0;
    ini->GetInteger(section, "Width", 0, &width);
    ini->GetInteger(section, "Height", 0, &height);
    // Without its own key the minimum is the layout width, so a later Resize can widen the list
    // but not make it narrower than the layout.
    ini->GetInteger(section, "MinWidth", width, &v);
    m_nMinWidth = std::clamp(v, 0, WND_MAX_SIDE);
    // The qualified call goes past this class's Resize and KWndImage's, so the layout size is set
    // directly.
    KWndWindow::Resize(std::max(width, m_nMinWidth), height);
    m_LineBg = KDrawImage{};
    m_LineBg.type = IMAGE_TYPE_SPRITE;
    m_LineBg.alpha = 255;
    m_LineBg.pos = -1;
    ini->GetString(section, "LineBg", "", m_LineBg.name, sizeof(m_LineBg.name));
    m_nFrameUp = m_nFrameUpOver = m_nFrameDown = m_nFrameDownOver = 0;
    if (m_LineBg.name[0]) {
        ini->GetInteger(section, "Up", 0, &m_nFrameUp);
        ini->GetInteger(section, "UpOver", 0, &m_nFrameUpOver);
        ini->GetInteger(section, "Down", 0, &m_nFrameDown);
        // DownOver falls back to the Down frame just read, so Down has to be read first.
        ini->GetInteger(section, "DownOver", m_nFrameDown, &m_nFrameDownOver);
    }
    return 1;
}

// GrowList comes through here too, so the minimum width also holds when rows change the height.
void KWndList::Resize(int width, int height) { KWndImage::Resize(std::max(width, m_nMinWidth), height); }

// Key 0 is refused because the selection, hover and press members use it for "no row".
KWndList::Row* KWndList::Find(int key) {
    if (!key) return nullptr;
    for (Row& r : m_Rows)
        if (r.key == key) return &r;
    return nullptr;
}

const KWndList::Row* KWndList::FindRow(int key) const { return const_cast<KWndList*>(this)->Find(key); }

// The row owns its cells. The pointers are nulled after deletion, so a second call on the same row
// does nothing.
void KWndList::FreeRow(Row& row) {
    for (Cell*& c : row.cells) {
        delete c;
        c = nullptr;
    }
}

// Takes a signed change in pixels and acts only with the size-with-content style. A change that
// would leave a height under 1 is dropped whole, not clamped: at height 20, a growth of -20 leaves
// 20.
void KWndList::GrowList(int growth) {
    if (!growth || !(m_Style & WND_S_SIZE_WITH_CONTENT)) return;
    const int height = m_Height + growth;
    if (height < 1) return;
    Resize(m_Width, height);
}

// Encodes the text, cuts it to the cell's capacity, counts its wrapped lines, and then adjusts
// cell, row and list height in that order. Columns of type 2 take no text. Null counts as empty
// text and still gets the height of one line.
void KWndList::SetCellText(Row& row, int column, const char* text) {
    if (m_ColType[static_cast<size_t>(column)] == 2) return;
    const plat::CodePage cp = UiSystem()->TextCodePage();
    std::string encoded = text ? text : "";
    encoded.resize(static_cast<size_t>(TEncodeText(encoded.data(), static_cast<int>(encoded.size()), cp)));
    // The cut to kCellTextSize is what makes the copy into the fixed buffer fit. A text that fills
    // all 64 bytes has no terminator, so readers must go by the cell's length.
    const int length = TSplitEncodedString(encoded.data(), static_cast<int>(encoded.size()), kCellTextSize, 1, cp);
    const int width = m_ColWidth[static_cast<size_t>(column)];
    // The wrap limit counts characters half a font size wide: a column of 96 pixels at font 12
    // holds 96 * 2 / 12 = 16.
    const int lines = std::max(1, TGetEncodedTextLineCount(encoded.data(), length, width * 2 / m_nFont, nullptr,
                                                           m_nFont, 0, 0, 0, cp));
    Cell*& cell = row.cells[static_cast<size_t>(column)];
    if (!cell || cell->type != 1) {
        delete cell;
        cell = new Cell;
    }
    // Taken after a missing cell is created, so a new cell counts as height 0.
    const int oldHeight = cell->height;
    std::memset(cell->text, 0, sizeof(cell->text));
    std::memcpy(cell->text, encoded.data(), static_cast<size_t>(length));
    cell->length = static_cast<int16_t>(length);
    // Two lines at font 12 with a column spacing of 2 and a row spacing of 4 give 2 * 14 + 4 = 32.
    // Row spacing can be negative, hence the lower bound of 0.
    const int newHeight =
        std::clamp(lines * (m_ColRowSpacing[static_cast<size_t>(column)] + m_nFont) + m_nRowSpacing, 0, WND_MAX_SIDE);
    cell->height = static_cast<int16_t>(newHeight);
    // The row height stands if the new cell fits and either was not the one setting that height or
    // did not shrink. In a row of 26, a cell going from 14 to 20 returns here; one going from 26
    // to 14 goes on, and the tallest cell is looked up again.
    if (newHeight <= row.height && (oldHeight != row.height || newHeight >= oldHeight)) return;
    int rowHeight = newHeight;
    if (newHeight <= row.height) {  // the tallest cell shrank
        rowHeight = 0;
        for (const Cell* c : row.cells) rowHeight = std::max(rowHeight, c ? int(c->height) : 0);
    }
    // Only the difference is passed on, negative when the row shrank, because the list already
    // contains the row's old height.
    const int growth = rowHeight - row.height;
    row.height = rowHeight;
    GrowList(growth);
}

// Creates the row on first use of a key and otherwise rewrites one cell. The colour counts only
// for a new row; SetItemColor changes it afterwards.
int KWndList::SetItem(int key, int column, const char* text, uint32_t color) {
    if (!key || m_nColumns <= 0 || column < 0 || column >= m_nColumns) return 0;
    if (Row* row = Find(key)) {
        SetCellText(*row, column, text);
        return 1;
    }
    Row row;
    row.key = key;
    row.color = color == 0xFFFFFFFFu ? m_uColor : color;
    row.height = m_nLineHeight;
    row.cells.assign(static_cast<size_t>(m_nColumns), nullptr);
    // The row is copied while its cells are still null, so no cell ever has two owners. The list
    // first grows by the base line height, and SetCellText then adds only what the text needs
    // beyond that.
    m_Rows.push_back(row);
    GrowList(m_nLineHeight);
    SetCellText(m_Rows.back(), column, text);
    return 1;
}

// Gives the whole text or nothing: 10 bytes need a buffer of at least 11. On failure the buffer is
// left untouched, and 0 is also the result for an empty cell.
int KWndList::GetItemText(int key, int column, char* buffer, int size) const {
    const Row* row = FindRow(key);
    if (!row || !buffer || column < 0 || column >= m_nColumns) return 0;
    const Cell* cell = row->cells[static_cast<size_t>(column)];
    if (!cell || cell->length >= size) return 0;
    std::memcpy(buffer, cell->text, static_cast<size_t>(cell->length));
    buffer[cell->length] = 0;
    return cell->length;
}

void KWndList::ClearItems() {
    while (!m_Rows.empty()) {
        Row& row = m_Rows.front();
        // The height is given back before the row is freed, since it is read from the row.
        GrowList(-row.height);
        FreeRow(row);
        m_Rows.pop_front();
    }
    m_nSelKey = m_nHoverKey = m_nPressedKey = 0;
}

void KWndList::RemoveItem(int key) {
    for (auto it = m_Rows.begin(); it != m_Rows.end(); ++it)
        if (it->key == key) {
            GrowList(-it->height);
            FreeRow(*it);
            m_Rows.erase(it);
            // Marks on the removed key are cleared, otherwise a new row under the same key would
            // appear already selected or hovered. The parent is not told.
            if (m_nSelKey == key) m_nSelKey = 0;
            if (m_nHoverKey == key) m_nHoverKey = 0;
            if (m_nPressedKey == key) m_nPressedKey = 0;
            return;
        }
}

// Does not check that a row has this key, and notifies the parent even when the key is already
// selected. The parent call comes last, with no member used after it.
int KWndList::SetCurSel(int key) {
    if (!key) return 0;
    m_nSelKey = key;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), key);
    return 1;
}

// Compares raw bytes with the stored encoded form, so the text has to be encoded the same way. One
// longer than 64 bytes cannot match, as cells are cut to that.
int KWndList::FindItemByText(const char* text) const {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    for (const Row& r : m_Rows)
        for (const Cell* c : r.cells)
            if (c && static_cast<size_t>(c->length) == n && std::memcmp(c->text, text, n) == 0) return r.key;
    return 0;
}

int KWndList::GetItemData(int key) const {
    const Row* row = FindRow(key);
    return row ? row->value : -1;
}

int KWndList::SetItemData(int key, int value) {
    Row* row = Find(key);
    if (!row) return 0;
    row->value = value;
    return 1;
}

int KWndList::SetItemColor(int key, uint32_t color) {
    Row* row = Find(key);
    if (!row) return 0;
    row->color = color;
    return 1;
}

// Searches from the right for the first cell with text. Unlike GetItemText it shortens to fit, so
// a buffer of 8 receives at most 7 bytes and a terminator.
void KWndList::GetItemLastText(int key, char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    const Row* row = FindRow(key);
    if (!row) return;
    for (auto it = row->cells.rbegin(); it != row->cells.rend(); ++it)
        if (*it && (*it)->length > 0) {
            const int n = std::min<int>((*it)->length, size - 1);
            std::memcpy(buffer, (*it)->text, static_cast<size_t>(n));
            buffer[n] = 0;
            return;
        }
}

// Takes coordinates relative to the list. Each row covers its top but not its bottom edge: with
// heights 12 and 26, y = 11 hits the first row and y = 12 the second. The list's own pixel row and
// column 0 count as outside.
int KWndList::ItemFromPoint(int x, int y) const {
    if (x <= 0 || y <= 0 || x >= m_Width || y >= m_Height) return 0;
    int top = 0;
    for (const Row& r : m_Rows) {
        if (y >= top && y < top + r.height) return r.key;
        top += r.height;
    }
    return 0;
}

int KWndList::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = GET_X_LPARAM(nParam) - m_nAbsoluteLeft, y = GET_Y_LPARAM(nParam) - m_nAbsoluteTop;
    switch (uMsg) {
        case WM_MOUSEMOVE: {
            const int key = ItemFromPoint(x, y);
            if (key != m_nHoverKey) {
                m_nHoverKey = key;
                // Moving to another row cancels the press, so pressing, dragging away and coming
                // back does not select.
                m_nPressedKey = 0;
                if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_HOVER, WndToParam(this), key);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: m_nPressedKey = ItemFromPoint(x, y); return 0;
        case WM_LBUTTONUP: {
            const int key = ItemFromPoint(x, y);
            // A selection needs button down and up on the same row; a press on empty space stores
            // 0 and is ruled out by the test on key.
            if (key && key == m_nPressedKey) SetCurSel(key);
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // Reports the row of the last mouse move, not of this message's point, so the key may
            // be 0.
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_DBLCLK, WndToParam(this), m_nHoverKey);
            return 0;
        case WM_RBUTTONUP:
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_LIST_RCLICK, WndToParam(this), m_nHoverKey);
            return 0;
        case WND_MSG_MOUSE_LEAVE: m_nHoverKey = m_nPressedKey = 0; return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

void KWndList::PaintWindow() {
    KWndImage::PaintWindow();
    int y = 0;
    for (const Row& r : m_Rows) {
        const bool sel = r.key == m_nSelKey, over = r.key == m_nHoverKey, down = r.key == m_nPressedKey;
        if (sel || over || down) {
            // Selected wins over pressed, and pressed over hovered. A fill with a zero top byte is
            // fully transparent and is skipped.
            const uint32_t fill = sel ? m_uSelBgColor : down ? m_uDownBgColor : m_uOverBgColor;
            if (fill >> 24) FillAlphaRect(Fill(m_nBgColorBegin, y, m_Width, y + r.height, fill), 1);
        }
        if (m_LineBg.name[0]) {
            KDrawImage bg = m_LineBg;
            bg.x = 0;
            bg.y = y;
            // A pressed row has no frame of its own; only selection and hover choose among the
            // four.
            bg.frame = static_cast<int16_t>(sel && over ? m_nFrameDownOver : sel ? m_nFrameDown
                                                                              : over ? m_nFrameUpOver
                                                                                     : m_nFrameUp);
            DrawImage(bg, 1);
        }
        int x = 0;
        for (int c = 0; c < m_nColumns; ++c) {
            const Cell* cell = r.cells[static_cast<size_t>(c)];
            const int width = m_ColWidth[static_cast<size_t>(c)];
            if (cell && cell->length > 0) {
                int ty = y + m_ColYOffset[static_cast<size_t>(c)];
                // A cell of height 14 in a row of 20, with line height 20, moves down by (20 - 14)
                // / 2 = 3.
                if (m_bVAlign && cell->height < m_nLineHeight) ty += (r.height - cell->height) / 2;
                // A cell of kCellTextSize bytes never has more lines than bytes.
                DrawRichText(m_nFont, x, ty, cell->text, cell->length, width, sel ? m_uSelColor : r.color,
                             sel ? m_uSelBorderColor : m_uBorderColor, 0, kCellTextSize, nullptr, 1);
            }
            // Empty cells advance x too, which keeps later columns in place.
            x += width;
        }
        y += r.height;
    }
}
