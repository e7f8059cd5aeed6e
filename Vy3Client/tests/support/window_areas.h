// Where the windows of a laid-out window tree lie on the screen, for the
// tests that check that what a window draws stays inside its place: areas
// that hold or meet each other, the shown windows of a tree.
#pragma once

#include <string>
#include <vector>

class KWndWindow;

// A rectangle of screen pixels.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    // The other area lies wholly inside this one.
    bool Holds(const Area& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
    // The two areas share at least one pixel.
    bool Meets(const Area& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// The window's place on the screen.
Area ScreenArea(const KWndWindow& w);

// Cell (x, y) of a grid of square cells of `size` pixels laid from the
// window's top left corner (a bag, a give box).
Area GridCell(const KWndWindow& grid, int x, int y, int size);

// "(x,y wxh)", to name an area in a failure.
std::string Describe(const Area& b);

// The area of a picture of w x h pixels drawn centred on the box, as the
// world draws an item's picture on the box it is given.
Area CentredOn(const Area& box, int w, int h);

// The shown windows of a tree, below its top (a hidden window hides its
// children).
std::vector<KWndWindow*> ShownParts(KWndWindow* top);

// The window is `outer` or lies in its tree.
bool IsWithin(const KWndWindow* w, const KWndWindow* outer);

// What is wrong with a picture of w x h pixels drawn centred on `box`, the
// box the world was given for the picture box `inner` of `cell`: the picture
// leaving the box, the box leaving the cell, the picture over a shown window
// of `parts` outside `inner` (told once with its parent when the picture
// covers the parent as well).  Empty when the picture shows whole in its
// cell, over nothing else.
std::vector<std::string> PictureFaults(const Area& box, int w, int h, const KWndWindow& cell,
                                       const KWndWindow& inner, const std::vector<KWndWindow*>& parts);
