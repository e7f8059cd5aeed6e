// Where the windows of a laid-out window tree lie on the screen.
#include "support/window_areas.h"

#include "ui/KWndWindow.h"

namespace {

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

std::string Describe(const Area& b) {
    return "(" + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.w) + "x" +
           std::to_string(b.h) + ")";
}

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
