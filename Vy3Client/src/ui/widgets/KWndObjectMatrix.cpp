// The matrix of object cells: objects spanning cells, drops that search for
// their place, and sorting one move at a time.
#include "ui/widgets/KWndObjectBox.h"

#include <algorithm>
#include <vector>

#include "engine/KIniFile.h"
#include "ui/KMouseOver.h"
#include "ui/KWndRoot.h"
#include "ui/widgets/ObjectCellShared.h"

using namespace objcell;

namespace {
// One flag for all matrices: SortObjects sets it when it asks for a move and clears it when a pass
// finds nothing out of place, whichever matrix was sorted.
bool g_bSorting = false;
}  // namespace

KWndObjectMatrix::~KWndObjectMatrix() = default;

bool KWndObjectMatrix::IsSorting() { return g_bSorting; }

// The base Init must come first, as the cell size is derived from the window's size. The division
// drops the remainder: 200 pixels over 6 columns give cells of 33, and the last 2 pixels belong to
// no cell. Units and cell sizes are kept at 1 or more, so later divisions by them are valid.
int KWndObjectMatrix::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "HUnits", 1, &v);
    m_nColumns = std::clamp(v, 1, kMaxUnits);
    ini->GetInteger(section, "VUnits", 1, &v);
    m_nRows = std::clamp(v, 1, kMaxUnits);
    ini->GetInteger(section, "HaveBgColor", 1, &v);
    SetFlag(OBJCONT_S_HAVE_BG_COLOR, v != 0);
    ini->GetInteger(section, "AcceptFree", 0, &v);
    SetFlag(OBJCONT_S_ACCEPT_FREE, v != 0);
    m_nCellWidth = std::max(m_Width / m_nColumns, 1);
    m_nCellHeight = std::max(m_Height / m_nRows, 1);
    ini->GetInteger(section, "UnitBorder", 0, &v);
    // Cells are at least 1 pixel, so the upper limit is never below 0 and the clamp has a valid
    // range.
    m_nBorder = std::clamp(v, 0, std::min(m_nCellWidth, m_nCellHeight) - 1);
    // Objects taken in before fit the old grid only.
    Clear();
    return 1;
}

// The target is emptied because its objects were checked against its former grid, and the new one
// may be smaller.
void KWndObjectMatrix::CopyTo(KWndObjectMatrix* other) const {
    if (!other) return;
    KWndWindow::CopyTo(other);
    other->m_nColumns = m_nColumns;
    other->m_nRows = m_nRows;
    other->m_nCellWidth = m_nCellWidth;
    other->m_nCellHeight = m_nCellHeight;
    other->Clear();
}

void KWndObjectMatrix::ClearMark() {
    m_nMarkObject = -1;
    m_MarkRect[0] = m_MarkRect[1] = m_MarkRect[2] = m_MarkRect[3] = 0;
}

// Appends without looking for records already present, so a caller that wants to replace the
// contents calls Clear first. The put-down mark is dropped even when nothing is added, since it
// was worked out for the former contents.
int KWndObjectMatrix::AddObjects(const KWndObjectCell* records, int count) {
    ClearMark();
    if (!records || count <= 0) return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const KWndObjectCell& r = records[i];
        if (!r.nKind) continue;
        // The size is compared with the room left rather than added to the position, which could
        // overflow. With 6 columns, an object at column 4 with width 3 is skipped because 3 > 6 -
        // 4. The position checks come first, so the room left is at least 1.
        if (r.nX < 0 || r.nY < 0 || r.nWidth < 1 || r.nHeight < 1 || r.nX >= m_nColumns || r.nY >= m_nRows ||
            r.nWidth > m_nColumns - r.nX || r.nHeight > m_nRows - r.nY)
            continue;
        m_Objects.push_back(r);
        ++added;
    }
    return added;
}

// Finds the object by its top-left cell alone; kind, index and size of the given record are
// ignored.
int KWndObjectMatrix::RemoveObject(const KWndObjectCell& record) {
    for (size_t i = 0; i < m_Objects.size(); ++i)
        if (m_Objects[i].nX == record.nX && m_Objects[i].nY == record.nY) {
            // Must come before the erase, because the tip's key is the index stored in the record
            // being removed.
            if (MouseOver().IsShowingFor(this, m_Objects[i].nIndex)) MouseOver().HideTip();
            m_Objects.erase(m_Objects.begin() + static_cast<long>(i));
            // Later objects move down one place, so the hover index follows: with 5 hovered,
            // removing 2 makes it 4.
            if (m_nHover == static_cast<int>(i)) m_nHover = -1;
            else if (m_nHover > static_cast<int>(i)) --m_nHover;
            ClearMark();
            return 1;
        }
    return 0;
}

void KWndObjectMatrix::Clear() {
    m_Objects.clear();
    m_nHover = -1;
    ClearMark();
}

// Matches the top-left cell alone, unlike ObjectFromPoint, which accepts any cell the object
// covers. A null output turns it into a mere test.
int KWndObjectMatrix::GetObjectAt(KWndObjectCell* out, int x, int y) const {
    for (const KWndObjectCell& o : m_Objects)
        if (o.nX == x && o.nY == y) {
            if (out) *out = o;
            return 1;
        }
    return 0;
}

bool KWndObjectMatrix::CellFromPoint(int x, int y, int* cx, int* cy) const {
    const int dx = x - m_nAbsoluteLeft, dy = y - m_nAbsoluteTop;
    // Checked before dividing, since integer division rounds toward zero: -1 / 33 is 0 and would
    // pass for the first column.
    if (dx < 0 || dy < 0) return false;
    *cx = dx / m_nCellWidth;
    *cy = dy / m_nCellHeight;
    return *cx < m_nColumns && *cy < m_nRows;
}

// Returns a position in m_Objects, or -1 off the grid or over a free cell. That position holds
// until an object is removed or the list is cleared, so it should not be kept across a
// notification.
int KWndObjectMatrix::ObjectFromPoint(int x, int y) const {
    int cx = 0, cy = 0;
    if (!CellFromPoint(x, y, &cx, &cy)) return -1;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const KWndObjectCell& o = m_Objects[i];
        if (cx >= o.nX && cx < o.nX + o.nWidth && cy >= o.nY && cy < o.nY + o.nHeight) return static_cast<int>(i);
    }
    return -1;
}

// Treats both rectangles as half-open, so touching edges do not overlap: an object on columns 2
// and 3 leaves a rectangle starting at column 4 free. Counting stops at 2, because callers just
// need to tell none, one and several apart. The first hit goes to the output, -1 if there is none.
int KWndObjectMatrix::Overlapping(int left, int top, int w, int h, int* first) const {
    int n = 0;
    *first = -1;
    for (size_t i = 0; i < m_Objects.size() && n < 2; ++i) {
        const KWndObjectCell& o = m_Objects[i];
        if (o.nX < left + w && left < o.nX + o.nWidth && o.nY < top + h && top < o.nY + o.nHeight) {
            if (n == 0) *first = static_cast<int>(i);
            ++n;
        }
    }
    return n;
}

// Finds where the held object would go, then either marks the place (preview) or notifies the
// parent. A place may overlap at most one object, which is then named as the one to exchange.
// First the rectangle centred on the pointer's cell is tried, then other rectangles covering that
// cell.
void KWndObjectMatrix::Drop(int x, int y, bool preview) {
    ClearMark();
    // A free-placement matrix has no cells to choose, so the raw mouse position is passed on and
    // the parent works out the place.
    if (m_Style & OBJCONT_S_ACCEPT_FREE) {
        if (!preview && m_pParentWnd) {
            KUiCellRef to{this, x, y};
            WndSendObjChanged(m_pParentWnd, nullptr, &to);
        }
        return;
    }
    KWndObjectCell held{};
    if (!WndRoot_GetHeldObject(&held)) return;
    const int w = held.nWidth, h = held.nHeight;
    if (w < 1 || h < 1 || w > m_nColumns || h > m_nRows) return;
    int cx = 0, cy = 0;
    if (!CellFromPoint(x, y, &cx, &cy)) return;
    // Centres the object on the cell and pulls it back from the right and bottom edges. With 6
    // columns and width 3, cell 2 gives right 4 and left 1; cell 5 gives right 6 and left 3. An
    // even width leans left: width 2 at cell 3 covers columns 2 and 3.
    int right = std::min(m_nColumns, cx + (w + 1) / 2), bottom = std::min(m_nRows, cy + (h + 1) / 2);
    int left = right - w, top = bottom - h;
    // At cell 0 a width of 3 gives left -1, so the rectangle is moved to start at 0. It still
    // fits, as objects wider than the grid were turned away above.
    if (left < 0) {
        left = 0;
        right = w;
    }
    if (top < 0) {
        top = 0;
        bottom = h;
    }
    // The source is the top-left cell of the object being replaced, not the cell under the
    // pointer, since the owner finds objects by that cell. Over free cells the source is null.
    auto send = [&](int overlapped, int l, int t) {
        if (!m_pParentWnd) return;
        KUiCellRef from{this, 0, 0};
        if (overlapped >= 0) {
            from.x = m_Objects[static_cast<size_t>(overlapped)].nX;
            from.y = m_Objects[static_cast<size_t>(overlapped)].nY;
        }
        KUiCellRef to{this, l, t};
        WndSendObjChanged(m_pParentWnd, overlapped >= 0 ? &from : nullptr, &to);
    };
    int first = -1;
    // With no overlap first stays -1, so the same call serves both a plain put-down and an
    // exchange.
    if (Overlapping(left, top, w, h, &first) <= 1) {
        if (!preview) {
            send(first, left, top);
        } else if (first >= 0) {
            m_nMarkObject = first;
        } else {
            m_MarkRect[0] = left;
            m_MarkRect[1] = top;
            m_MarkRect[2] = w;
            m_MarkRect[3] = h;
        }
        return;
    }
    // A single cell has no other position that covers the pointer, so a search would just repeat
    // the one that failed.
    if (w * h <= 1) return;
    // Goes through the rectangles that contain the pointer's cell, by column and then from top to
    // bottom, and the first that fits wins. For width 2 at column 3 the left edges tried are 2 and
    // 3.
    for (int l = std::max(cx - w + 1, 0); l <= cx; ++l)
        for (int t = std::max(cy - h + 1, 0); t <= cy; ++t) {
            if (l + w > m_nColumns || t + h > m_nRows) continue;
            if (Overlapping(l, t, w, h, &first) <= 1) {
                if (!preview) send(first, l, t);
                return;
            }
        }
}

// The index must be valid. The tip is keyed by the object's nIndex, the same value the mouse
// handler checks, so moving to another object replaces the tip while resting on one leaves it
// alone.
void KWndObjectMatrix::ShowTip(int index, int x, int y) {
    const KWndObjectCell& o = m_Objects[static_cast<size_t>(index)];
    KUiObjectSource* source = g_UiServices.objects;
    const int inWorld = (source && source->HasNoCharacter()) ? 1 : 0;
    ShowObjectTip(this, o.nIndex, o.nKind, o.nIndex, m_nContainerId, x, y, inWorld);
}

int KWndObjectMatrix::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
    switch (uMsg) {
        case WM_MOUSEMOVE:
        case WM_MOUSEHOVER: {
            SetFlag(OBJCONT_F_MOUSE_OVER, true);
            m_nHover = ObjectFromPoint(x, y);
            if (m_nHover < 0) MouseOver().HideTip();
            else if (!MouseOver().IsShowingFor(this, m_Objects[static_cast<size_t>(m_nHover)].nIndex))
                ShowTip(m_nHover, x, y);
            // The mark is worked out anew on each move, because Drop clears the old one before it
            // searches.
            if ((m_Style & OBJCONT_F_ACCEPT_DROP) && WndRoot_GetHeldObject(nullptr)) Drop(x, y, true);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const int index = ObjectFromPoint(x, y);
            if (m_Style & OBJCONT_F_PICKUP_DISABLED) {
                if (!m_pParentWnd) return 0;
                ClearMark();
                if (index >= 0) {
                    // A copy, because the parent may add or remove objects while handling the
                    // click, and a reference into the vector could then dangle.
                    KWndObjectCell copy = m_Objects[static_cast<size_t>(index)];
                    WndSendObjPickup(m_pParentWnd, &copy, this);
                }
            } else if (WndRoot_GetHeldObject(nullptr)) {
                Drop(x, y, false);
            } else if (index >= 0 && m_pParentWnd) {
                const KWndObjectCell& o = m_Objects[static_cast<size_t>(index)];
                KUiCellRef from{this, o.nX, o.nY};
                WndSendObjChanged(m_pParentWnd, &from, nullptr);
            }
            return 0;
        }
        case WM_RBUTTONDOWN: {
            if (!m_pParentWnd) return 0;
            ClearMark();
            const int index = ObjectFromPoint(x, y);
            if (index >= 0) {
                KWndObjectCell copy = m_Objects[static_cast<size_t>(index)];
                WndSendObjRClick(m_pParentWnd, &copy, this);
            }
            return 0;
        }
        case WND_MSG_MOUSE_LEAVE:
            // m_nHover keeps its value, but PaintWindow ignores it while this flag is off.
            SetFlag(OBJCONT_F_MOUSE_OVER, false);
            ClearMark();
            KWndWindow::WndProc(uMsg, uParam, nParam);
            return 0;
        default: return KWndWindow::WndProc(uMsg, uParam, nParam);
    }
}

// The border is taken off the outside of the whole object, not off each cell it spans. With cells
// of 33 and a border of 1, an object at column 2 with width 2 starts 67 pixels from the left edge
// and is 64 wide.
void KWndObjectMatrix::ObjectRect(const KWndObjectCell& o, int* x, int* y, int* w, int* h) const {
    *x = m_nAbsoluteLeft + m_nBorder + m_nCellWidth * o.nX;
    *y = m_nAbsoluteTop + m_nBorder + m_nCellHeight * o.nY;
    *w = m_nCellWidth * o.nWidth - 2 * m_nBorder;
    *h = m_nCellHeight * o.nHeight - 2 * m_nBorder;
}

void KWndObjectMatrix::PaintWindow() {
    KWndWindow::PaintWindow();
    KUiObjectSource* source = g_UiServices.objects;
    KUiIconStyle itemStyle;
    itemStyle.mode = KUiIconStyle::ITEM;
    itemStyle.item = {.centred = 1, .showStack = 1, .coolDown = 1};
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const KWndObjectCell& o = m_Objects[i];
        int x = 0, y = 0, w = 0, h = 0;
        ObjectRect(o, &x, &y, &w, &h);
        const int state = QueryState(o, m_nContainerId);
        uint32_t bg = 0;
        // The put-down mark outranks hover, and hover outranks the state. A state without a colour
        // of its own falls back to NormalColor.
        if (static_cast<int>(i) == m_nMarkObject) bg = PutdownColor;
        else if (static_cast<int>(i) == m_nHover && (m_Style & OBJCONT_F_MOUSE_OVER)) bg = MouseOverColor;
        else if (m_Style & OBJCONT_S_HAVE_BG_COLOR) bg = StateColor(state) ? StateColor(state) : NormalColor;
        FillCell(x, y, w, h, bg);
        if (!source) continue;
        KUiIconStyle style;
        if (IsIconKind(o.nKind)) style.mode = KUiIconStyle::PLAIN;
        else if (o.nKind == WND_CELL_ITEM) style = itemStyle;
        source->DrawIcon(o.nKind, o.nIndex, x, y, w, h, style);
        if (o.nKind == WND_CELL_ITEM && (state & STATE_QUALITY)) DrawQualityFrame(m_Glow, o, x, y, w, h);
    }
    // Drawn after the objects. Drop sets either this rectangle or m_nMarkObject, so the two marks
    // do not appear together.
    if (m_MarkRect[2] > 0 && m_MarkRect[3] > 0)
        FillCell(m_nAbsoluteLeft + m_nBorder + m_nCellWidth * m_MarkRect[0],
                 m_nAbsoluteTop + m_nBorder + m_nCellHeight * m_MarkRect[1],
                 m_nCellWidth * m_MarkRect[2] - 2 * m_nBorder, m_nCellHeight * m_MarkRect[3] - 2 * m_nBorder,
                 PutdownColor);
}

// Works out the wanted order from scratch and asks for a single move, so the owner has to call it
// again once the move has taken effect in m_Objects. The call that finds everything in place ends
// the sort.
void KWndObjectMatrix::SortObjects() {
    KUiObjectSource* source = g_UiServices.objects;
    const size_t cells = static_cast<size_t>(m_nColumns) * static_cast<size_t>(m_nRows);
    // One entry per cell, filled by each object's top-left cell, so that before sorting the list
    // follows the grid row by row. In 6 columns, the object at column 2 of row 1 lands in entry 8.
    std::vector<const KWndObjectCell*> list(std::max<size_t>(cells, 1), nullptr);
    for (const KWndObjectCell& o : m_Objects) {
        const size_t at = static_cast<size_t>(o.nX) + static_cast<size_t>(o.nY) * static_cast<size_t>(m_nColumns);
        if (at < list.size() && !list[at]) list[at] = &o;
    }
    auto field = [&](int id, const KWndObjectCell* o) { return source ? source->SortField(*o, id) : 0; };
    // Higher kinds come first; items of the same kind are then ordered by four sort fields, lower
    // values first, where the first difference decides. The stable sort leaves equal objects in
    // grid order, so they are not swapped back and forth between calls.
    std::stable_sort(list.begin(), list.end(), [&](const KWndObjectCell* a, const KWndObjectCell* b) {
        if (!a || !b) return a && !b;  // empty entries last
        if (a->nKind != b->nKind) return a->nKind > b->nKind;
        if (a->nKind != WND_CELL_ITEM) return false;
        for (int id = 0; id < 4; ++id) {
            const int fa = field(id, a), fb = field(id, b);
            if (fa != fb) return fa < fb;
        }
        return false;
    });
    for (size_t i = 0; i < list.size(); ++i) {
        const KWndObjectCell* o = list[i];
        // Empty entries were sorted to the end, so the first one means no objects remain.
        if (!o) break;
        // The place in the list gives the target cell: entry 8 with 6 columns is column 2, row 1.
        const int x = static_cast<int>(i % static_cast<size_t>(m_nColumns));
        const int y = static_cast<int>(i / static_cast<size_t>(m_nColumns));
        if (o->nX == x && o->nY == y) continue;
        // While a move is pending, clicks are reported instead of taking or dropping objects,
        // which would disturb the order being built.
        EnablePickup(false);
        g_bSorting = true;
        if (source) {
            // Source and target differ in position alone, and both name this matrix's container.
            // The pointers in the list are not used after the request, as m_Objects may change
            // because of it.
            KWndObjectCell from = *o, to = *o;
            from.nPlace = to.nPlace = m_nContainerId;
            to.nX = x;
            to.nY = y;
            source->MoveItem(from, to);
        }
        return;
    }
    // Reached when nothing is out of place, which includes an empty matrix, so the parent gets the
    // notification in that case too.
    EnablePickup(true);
    g_bSorting = false;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_OBJS_SORTED, 0, 0);
}
