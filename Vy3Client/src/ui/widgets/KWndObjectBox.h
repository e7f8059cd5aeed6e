// Cells of game objects (items, skills, goods, named by a KWndObjectCell).
// KWndObjectBox holds at most one object (an equipment place, a quick slot);
// KWndObjectMatrix is a grid whose objects may span several cells (a bag, a
// storage, a shop page).  Both draw the object's icon through the world
// library, colour the cell by the object's state, show its tip, and turn
// clicks into notifications from which the owning window builds its requests:
// take an object into the hand, drop the held object into a cell or onto
// another object, or report a click.  A matrix can also re-sort its objects
// one move at a time.  Objects that do not lie inside the grid are never
// taken in.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndObjectCell.h"
#include "ui/KWndGlowFrame.h"
#include "ui/KWndWindow.h"

class IIniFile;

// Flag-word bits of both classes.
enum : uint32_t {
    OBJCONT_F_MOUSE_OVER = 0x400,
    OBJCONT_F_PICKUP_DISABLED = 0x800,
    OBJCONT_F_ACCEPT_DROP = 0x1000,
    OBJCONT_S_HAVE_BG_COLOR = 0x2000,
    OBJCONT_S_ACCEPT_FREE = 0x4000,
    OBJCONT_S_CLICK_EMPTY = 0x8000,
};

// A cell named in a notification: the box or matrix and the cell (0, 0 for a
// box; a mouse position for a free-placement matrix).
struct KUiCellRef {
    KWndWindow* window;
    int x, y;
};

// The object-cell colours of the scheme, shared by every cell: 0x00RRGGBB
// with the alpha-rectangle byte (Alpha / 8) on top; 0 for none.
struct KWndColor {
    static uint32_t NormalColor, NotUseableColor, SpecialColor, MouseOverColor, PutdownColor;
    // Section ObjContColor of the scheme's common settings (the scheme's
    // loading reaches it as the window KObjContColors).
    static void LoadObjContColors(IIniFile* ini, const char* section);
};

class KWndObjectBox : public KWndWindow, public KWndColor {
public:
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(KWndObjectBox); }

    void SetObject(int kind, int index, int width, int height);
    int GetObject(KWndObjectCell* out) const;
    void Clear() { SetObject(0, 0, 0, 0); }
    void SetObjectGenre(int genre) { m_nGenre = genre; }
    void SetContainerId(int id) { m_nContainerId = id; }
    void EnablePickup(bool enable) { SetFlag(OBJCONT_F_PICKUP_DISABLED, !enable); }
    void CopyTo(KWndObjectBox* other) const;
    // Drops the object held by the root here: 0 when the genre refuses it.
    // testOnly: only the check.
    int DropHeld(bool testOnly);
    // The two values the owning window passes to the icon and the tip.
    void SetIconValues(int first, int second) {
        m_nIconValue1 = first;
        m_nIconValue2 = second;
    }

private:
    void ShowTip(int x, int y);

    int m_nGenre = 0;
    KWndObjectCell m_Object{};
    int m_nContainerId = 0;
    int m_nSubScript = 1;
    int m_nShortcut = 0;
    int m_nIconValue1 = 0, m_nIconValue2 = 0;
    KWndGlowFrame m_Glow;
};

class KWndObjectMatrix : public KWndWindow, public KWndColor {
public:
    static constexpr int kMaxUnits = 256;

    ~KWndObjectMatrix() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Pulse() override { m_Glow.Pulse(); }

    // Appends the records of a kind other than 0 that lie inside the grid;
    // the number taken.
    int AddObjects(const KWndObjectCell* records, int count);
    int RemoveObject(const KWndObjectCell& record);
    void Clear();
    int GetObjectAt(KWndObjectCell* out, int x, int y) const;
    int ObjectFromPoint(int x, int y) const;
    void EnablePickup(bool enable) { SetFlag(OBJCONT_F_PICKUP_DISABLED, !enable); }
    void EnableDrop(bool enable) { SetFlag(OBJCONT_F_ACCEPT_DROP, enable); }
    void SetContainerId(int id) { m_nContainerId = id; }
    void CopyTo(KWndObjectMatrix* other) const;
    // One step of sorting: asks the world library to move the first object
    // that is out of place, or reports WND_NOTIFY_OBJS_SORTED.
    void SortObjects();

    int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
    const KWndObjectCell& GetObject(int i) const { return m_Objects[static_cast<size_t>(i)]; }
    int GetHoverIndex() const { return m_nHover; }
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    // The put-down mark: the object a drop would replace (-1 none) or the
    // rectangle of cells where it would go (width 0: none).
    int GetMarkedObject() const { return m_nMarkObject; }
    void GetMarkedRect(int* x, int* y, int* w, int* h) const {
        *x = m_MarkRect[0];
        *y = m_MarkRect[1];
        *w = m_MarkRect[2];
        *h = m_MarkRect[3];
    }

    // Whether a matrix is sorting (the owners treat its container as busy).
    static bool IsSorting();

private:
    bool CellFromPoint(int x, int y, int* cx, int* cy) const;
    void ClearMark();
    // Objects overlapping the rectangle of cells, up to two.
    int Overlapping(int left, int top, int w, int h, int* first) const;
    void Drop(int x, int y, bool preview);
    void ShowTip(int index, int x, int y);
    void ObjectRect(const KWndObjectCell& o, int* x, int* y, int* w, int* h) const;

    int m_nColumns = 1, m_nRows = 1;
    int m_nCellWidth = 1, m_nCellHeight = 1;
    int m_nBorder = 0;
    std::vector<KWndObjectCell> m_Objects;
    int m_nHover = -1;
    int m_nMarkObject = -1;
    int m_MarkRect[4] = {0, 0, 0, 0};
    int m_nContainerId = 0;
    KWndGlowFrame m_Glow;
};
