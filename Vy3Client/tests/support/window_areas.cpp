// Where the windows of a laid-out window tree lie on the screen.
#include "support/window_areas.h"

#include "ui/KWndWindow.h"

namespace {

// Lists the shown windows of a tree and checks a picture's rectangle against them, giving each
// fault as a sentence for a test's failure text. The recursion puts a parent before its children
// and skips a hidden window with its whole subtree. ShownParts supplies the list that
// PictureFaults takes as `parts`.
void AddShownParts(KWndWindow* w, std::vector<KWndWindow*>& out) {
    for (KWndWindow* c = w->GetFirstChild(); c; c = c->GetNextWnd()) {
        if (!c->IsVisible()) continue;
        out.push_back(c);
        AddShownParts(c, out);
    }
}

}  // namespace

Area ScreenArea(const KWndWindow& w) {
    Area b;
    w.GetAbsolutePos(&b.x, &b.y);
    w.GetSize(&b.w, &b.h);
    return b;
}

Area GridCell(const KWndWindow& grid, int x, int y, int size) {
    Area b;
    grid.GetAbsolutePos(&b.x, &b.y);
    // With the grid at (100,50) and size 28, cell (2,1) is the 28x28 area at (156,78).
    return {b.x + size * x, b.y + size * y, size, size};
}

std::string Describe(const Area& b) {
    return "(" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + ")";
}

// Each half is rounded down by itself: a 4 wide picture in a 5 wide box at x 10 starts at 10 + 2 -
// 2 = 10.
Area CentredOn(const Area& box, int w, int h) { return {box.x + box.w / 2 - w / 2, box.y + box.h / 2 - h / 2, w, h}; }

std::vector<KWndWindow*> ShownParts(KWndWindow* top) {
    std::vector<KWndWindow*> out;
    if (top) AddShownParts(top, out);
    return out;
}

bool IsWithin(const KWndWindow* w, const KWndWindow* outer) {
    for (; w; w = w->GetParent())
        if (w == outer) return true;
    return false;
}

std::vector<std::string> PictureFaults(const Area& box, int w, int h, const KWndWindow& cell,
                                       const KWndWindow& inner, const std::vector<KWndWindow*>& parts) {
    std::vector<std::string> faults;
    const Area shown = CentredOn(box, w, h);
    // Needs its own test: a 0x0 picture lands on the box's centre and would pass as held by it.
    if (w <= 0 || h <= 0) faults.push_back("the picture cannot be read");
    if (!box.Holds(shown)) faults.push_back("the picture " + Describe(shown) + " leaves its box " + Describe(box));
    if (!ScreenArea(cell).Holds(box))
        faults.push_back("the box " + Describe(box) + " leaves its cell " + Describe(ScreenArea(cell)));
    for (const KWndWindow* part : parts) {
        // Skips `inner` and the windows around it, which the picture is meant to cover.
        if (IsWithin(&inner, part) || !ScreenArea(*part).Meets(shown)) continue;
        const KWndWindow* parent = part->GetParent();
        if (parent && !IsWithin(&inner, parent) && ScreenArea(*parent).Meets(shown)) continue;  // told with it
        faults.push_back("the picture " + Describe(shown) + " covers a part of the window at " +
                         Describe(ScreenArea(*part)));
    }
    return faults;
}
