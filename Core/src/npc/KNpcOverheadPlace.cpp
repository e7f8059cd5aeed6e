// Placing what the names pass noted over the world (names and life bars,
// ground labels, chat bubbles) where each can be read, then drawing it.
#include "npc/KNpcOverheadPlace.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/KWorldStartup.h"
#include "npc/KNpcInfoDraw.h"

namespace {

using overhead::Box;
using overhead::Meet;
using overhead::Moved;

using overhead::Shell;

// ------------------------------------------------------------- the screen
//
// The view and the windows over it as the program handed them, in the
// picture's coordinates (the camera's offset, as it stood when they were
// handed, added: the program hands them after the camera moved, as it
// paints the scene).
constexpr size_t kMaxCovered = 64;
struct OverheadScreen {
    bool known = false;
    Box view;
    Box covered[kMaxCovered];
    size_t count = 0;
    // The same edges side by side, as Cut reads them (all at once).
    int lefts[kMaxCovered], tops[kMaxCovered], rights[kMaxCovered], bottoms[kMaxCovered];
};
OverheadScreen s_Screen;

// ----------------------------------------------------------- what is noted

enum Kind : uint8_t { kLines, kGround, kBubble };
struct Noted {
    Kind kind = kLines;
    int key = 0;  // the character's index, or the ground object's
    KNpc* npc = nullptr;
    int x = 0, y = 0, z = 0, selected = 0;
    uint32_t colour = 0;
    char text[96] = {};
    // A ground label's object: its picture, when known (else its point).
    bool pictured = false;
    Box picture;
};
// The frame's notes, kept with their room from frame to frame.  Each
// character has at most one of each kind (its slot below, 0: none); a
// frame labels at most kMaxGround objects, more are drawn where they are.
std::vector<Noted> s_Noted;
static_assert(MAX_NPC <= 256);
uint16_t s_Slot[2][MAX_NPC] = {};
constexpr size_t kMaxGround = 256;
size_t s_GroundCount = 0;

Noted* NoteFor(Kind kind, int index) {
    if (index <= 0 || index >= MAX_NPC) return nullptr;
    uint16_t& slot = s_Slot[kind == kBubble][index];
    if (slot) return &s_Noted[slot - 1u];
    s_Noted.emplace_back();
    slot = uint16_t(s_Noted.size());
    return &s_Noted.back();
}

// ------------------------------------------------------------ the placing

// Room left between what was moved and what it was moved clear of, and
// the width of a character's body, which its own lines never cover
// (pixels).
constexpr int kGap = 2;
constexpr int kBodyHalfWidth = 8;
// Room kept beside a placed text along its row (two letters): two texts
// with less between them read as one line.
constexpr int kApart = 12;
// How far from where it would stand a box looks for room first, among
// the texts near by; then as far as the view goes, among all.
constexpr int kReach = 160;
constexpr int kFar = 1 << 20;
// A move along the row counts half again a move up or down (texts stack
// over their owners rather than slide off them, but slide beside a window
// rather than leap over it); a box no longer over its owner's column
// counts this much more (in halves of a pixel, as the costs).
constexpr int kOffColumn = 96;
// Room looked for per frame, in boxes compared and moves gathered and
// sorted, each charged before it is done: a crowd with no room left for
// all its names costs no more than this; what is left then stands where it
// stood the frame before (kept inside the view's edges).
constexpr long kFrameBudget = 1L << 12;
// And per look of one box, so that one with no room near by leaves some
// to the rest.
constexpr long kBoxBudget = 1L << 12;
long s_Budget = 0, s_BoxBudget = 0;

// Charges the frame's and the box's budgets; false when either ran out.
bool Charge(long units) {
    s_Budget -= units;
    s_BoxBudget -= units;
    return s_Budget > 0 && s_BoxBudget > 0;
}

// What a box is kept clear of besides the placed texts: the windows, then
// the body under it (those near it; s_FixedFar: all).
std::vector<Box> s_Fixed, s_FixedFar;
// The texts placed so far this frame, each widened by kApart on both sides.
std::vector<Box> s_Placed;

// The placed texts by the cells of a grid over where the scene's texts
// stand (the view, when known), so that a box is compared with those near
// it only.  One outside the grid counts in its border cells.
constexpr int kCell = 64;
constexpr int kMostCells = 64;  // along each side
struct PlacedGrid {
    int left = 0, top = 0, cols = 1, rows = 1;
    // Per cell, its newest entry (kNoEntry: none) and how many it holds.
    // The entries, each a placed text and the entry before it in its cell,
    // lie in one array written in order: a list per cell, each a vector of
    // its own, was written all over memory, a cache miss per text.
    static constexpr uint32_t kNoEntry = UINT32_MAX;
    struct Entry {
        uint32_t placed, next;
    };
    std::vector<uint32_t> head{kNoEntry}, count{0};
    std::vector<Entry> entries;
    // Per placed text, the last look that met it (each met once a look).
    std::vector<uint32_t> seen;
    uint32_t look = 0;
};
PlacedGrid s_Grid;

void ResetGrid(const Box& area) {
    PlacedGrid& g = s_Grid;
    g.left = area.left;
    g.top = area.top;
    const long w = long(area.right) - area.left, h = long(area.bottom) - area.top;
    g.cols = int(std::clamp((w + kCell - 1) / kCell, 1L, long(kMostCells)));
    g.rows = int(std::clamp((h + kCell - 1) / kCell, 1L, long(kMostCells)));
    g.head.assign(size_t(g.cols) * size_t(g.rows), PlacedGrid::kNoEntry);
    g.count.assign(g.head.size(), 0);
    g.entries.clear();
    g.seen.clear();
    g.look = 0;
}

// The cells a box lies over, held to the grid.
struct Cells {
    int x0, y0, x1, y1;
};
Cells CellsOf(const Box& b) {
    const PlacedGrid& g = s_Grid;
    auto cell = [](long v, int count) { return int(std::clamp(v >= 0 ? v / kCell : (v - kCell + 1) / kCell, 0L, long(count - 1))); };
    return {cell(long(b.left) - g.left, g.cols), cell(long(b.top) - g.top, g.rows),
            cell(long(b.right) - 1 - g.left, g.cols), cell(long(b.bottom) - 1 - g.top, g.rows)};
}

int AddPlaced(const Box& b) {
    const Box wide{b.left - kApart, b.top, b.right + kApart, b.bottom};
    const uint32_t index = uint32_t(s_Placed.size());
    s_Placed.push_back(wide);
    s_Grid.seen.push_back(0);
    const Cells c = CellsOf(wide);
    PlacedGrid& g = s_Grid;
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) {
            const size_t k = size_t(y) * size_t(g.cols) + size_t(x);
            g.entries.push_back({index, g.head[k]});
            g.head[k] = uint32_t(g.entries.size() - 1);
            ++g.count[k];
        }
    return int(index);
}

// A placed text taken away (moved again): its entry meets nothing.
constexpr Box kGone{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
void RemovePlaced(int index) {
    if (index >= 0 && size_t(index) < s_Placed.size()) s_Placed[size_t(index)] = kGone;
}

// Calls `met` with each placed text that meets the box, once, until it
// answers true (then true); false when none did or the budget ran out
// first (*out set then).
template <class Met>
bool AnyPlacedMeeting(const Box& b, bool* out, Met&& met) {
    PlacedGrid& g = s_Grid;
    const Cells c = CellsOf(b);
    if (!Charge(long(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1))) {
        *out = true;
        return false;
    }
    const uint32_t look = ++g.look;
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x) {
            const size_t k = size_t(y) * size_t(g.cols) + size_t(x);
            if (!Charge(long(g.count[k]))) {
                *out = true;
                return false;
            }
            for (uint32_t e = g.head[k]; e != PlacedGrid::kNoEntry; e = g.entries[e].next) {
                const uint32_t i = g.entries[e].placed;
                if (g.seen[i] == look) continue;
                g.seen[i] = look;
                if (Meet(b, s_Placed[i]) && met(s_Placed[i])) return true;
            }
        }
    return false;
}

std::vector<int> s_Dx, s_Dy;
// A search's boxes in the way, and the moves along a row they bar.
std::vector<Box> s_InTheWay;
std::vector<std::pair<int, int>> s_Barred;
struct Bar {
    int first, second;  // the moves along a row it bars (between)
    int top, bottom;    // the rows it stands across
};
std::vector<Bar> s_Bars;

struct Move {
    int dx = 0, dy = 0;
    bool hidden = false;  // its owner is under a window: not drawn
};

bool Inside(const Box& b) {
    const Box& v = s_Screen.view;
    return !s_Screen.known || (b.left >= v.left && b.top >= v.top && b.right <= v.right && b.bottom <= v.bottom);
}

// Free of the windows and the body, with `placed` of the texts placed
// (`slack`: of the room kept beside them, this much may be taken), and
// inside the view; false too when the budget ran out (*out set).
bool FreeOf(const Box& b, bool placed, bool* out, int slack = 0) {
    if (!Inside(b)) return false;
    if (!Charge(long(s_Fixed.size()) + 1)) {
        *out = true;
        return false;
    }
    for (const Box& f : s_Fixed)
        if (Meet(b, f)) return false;
    if (!placed) return true;
    const bool met = AnyPlacedMeeting(b, out, [&](const Box& p) {
        return slack == 0 || Meet(b, {p.left + slack, p.top, p.right - slack, p.bottom});
    });
    return !met && !*out;
}

// Keys that sort in the order wanted (both sorts of this file sort plain
// keys: one instance of the sort, quick to build): of the moves, and of
// the frame's notes (rank, owner, place in the list).
std::vector<uint64_t> s_Keys, s_Order;

// The moves no longer than `reach`, from `low` to `high` and no shorter
// than `from`, nearest first (the leftward first of two as near), each
// once.
void SortMoves(std::vector<int>& moves, int reach, int low, int high, int from) {
    std::vector<uint64_t>& keys = s_Keys;
    keys.clear();
    for (const int d : moves)
        if (std::abs(d) <= reach && d >= low && d <= high && std::abs(d) >= from) keys.push_back(uint64_t(std::abs(d)) << 32 | uint32_t(int64_t(d) + (1LL << 31)));
    std::sort(keys.begin(), keys.end());
    moves.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i] != keys[i - 1]) moves.push_back(int(int64_t(keys[i] & 0xFFFFFFFFu) - (1LL << 31)));
}

// The moves that set a box's edges against another's (the view's: from
// inside, with no gap).
void AddEdges(const Box& b, const Box& o, int gap) {
    s_Dy.push_back(o.top - gap - b.bottom);
    s_Dy.push_back(o.bottom + gap - b.top);
}

// The tiers of the search: among the texts near by, among all placed,
// clear of the windows and the body only.
enum Tier { kNear, kAll, kWindows };
enum Found { kFound, kNone, kOut };

// The cheapest move, no longer than the tier's reach either way (and no
// more than `up` up and `down` down), that sets the box clear of what the tier
// keeps it from, inside the view.  The cheapest lies where each of its
// edges meets an edge of something in its way (or stays): those moves are
// tried, the nearest first, until no cheaper one is left.  kOut: the budget
// ran out before any was found (*reached: the least move up or down not
// looked at; a search again from `from` goes on from there).
Found Search(const Box& b, int column, Tier tier, int up, int down, int from, int* reached, Move* found) {
    *reached = from;
    s_BoxBudget = kBoxBudget;
    const int reach = tier == kNear ? kReach : kFar;
    s_Dy.assign(1, 0);
    if (s_Screen.known) {
        const Box& v = s_Screen.view;
        AddEdges(b, {v.right, v.bottom, v.left, v.top}, 0);
    }
    // What the box keeps clear of: the fixed, and the placed the tier sees.
    std::vector<Box>& in = s_InTheWay;
    const std::vector<Box>& fixed = tier == kNear ? s_Fixed : s_FixedFar;
    in.assign(fixed.begin(), fixed.end());
    bool out = false;
    if (tier == kNear) {
        // What a move within reach could meet lies round the box.
        const Box around{b.left - kReach, b.top - std::min(kReach, up), b.right + kReach,
                         b.bottom + std::min(kReach, down)};
        AnyPlacedMeeting(around, &out, [&](const Box& p) {
            in.push_back(p);
            return false;
        });
        if (out) return kOut;
    } else if (tier == kAll) {
        if (!Charge(long(s_Placed.size()))) return kOut;
        for (const Box& p : s_Placed)
            if (p.left < p.right) in.push_back(p);
    }
    for (const Box& o : in) AddEdges(b, o, kGap);
    if (!Charge(long(s_Dy.size()) * 8)) return kOut;
    // (Those short of `from` were looked at before.)
    SortMoves(s_Dy, reach, -up, down, from);
    // Down the moves up or down, the nearest first: what stands across the
    // row the box would take bars the moves along it between its edges;
    // the moves that set the box's edges against theirs (or the view's, or
    // none) are tried.
    // What is in the way bars the moves along a row between its edges, the
    // same on every row it stands across: those bars in order once, a
    // row's are those across it, in order already.
    std::vector<Bar>& bars = s_Bars;
    bars.clear();
    for (const Box& o : in) bars.push_back({o.left - b.right, o.right - b.left, o.top, o.bottom});
    std::sort(bars.begin(), bars.end(),
              [](const Bar& l, const Bar& r) { return l.first != r.first ? l.first < r.first : l.second < r.second; });
    std::vector<std::pair<int, int>>& barred = s_Barred;
    barred.resize(bars.size());
    long best = LONG_MAX;
    for (const int dy : s_Dy) {
        if (2L * std::abs(dy) >= best) break;
        *reached = std::abs(dy);
        const int top = b.top + dy, bottom = b.bottom + dy;
        if (s_Screen.known && (top < s_Screen.view.top || bottom > s_Screen.view.bottom)) continue;
        if (!Charge(long(in.size()) + 1)) return best != LONG_MAX ? kFound : kOut;
        size_t across = 0;
        for (const Bar& r : bars) {
            barred[across] = {r.first, r.second};
            across += size_t(r.top < bottom) & size_t(top < r.bottom);
        }
        s_Dx.assign(1, 0);
        for (size_t i = 0; i < across; ++i) {
            s_Dx.push_back(barred[i].first - kGap);
            s_Dx.push_back(barred[i].second + kGap);
        }
        if (s_Screen.known) {
            s_Dx.push_back(s_Screen.view.left - b.left);
            s_Dx.push_back(s_Screen.view.right - b.right);
        }
        if (!Charge(long(s_Dx.size() + across) * 2)) return best != LONG_MAX ? kFound : kOut;
        // Joined where they overlap: a move is barred when it lies strictly
        // inside one of them.
        size_t joined = 0;
        for (size_t i = 0; i < across; ++i) {
            const std::pair<int, int> r = barred[i];
            if (joined > 0 && r.first < barred[joined - 1].second)
                barred[joined - 1].second = std::max(barred[joined - 1].second, r.second);
            else
                barred[joined++] = r;
        }
        const auto barredEnd = barred.begin() + std::ptrdiff_t(joined);
        // The cheapest free move along the row (of two as cheap, the
        // shorter, then the leftward).
        long row = LONG_MAX;
        int rowDx = 0;
        for (const int dx : s_Dx) {
            if (std::abs(dx) > reach) continue;
            const long cost = 3L * std::abs(dx) + 2L * std::abs(dy);
            if (cost >= best) continue;
            const Box c = Moved(b, dx, dy);
            if (!Inside(c)) continue;
            const auto after = std::upper_bound(barred.begin(), barredEnd, std::pair{dx, INT_MAX});
            if (after != barred.begin() && dx > after[-1].first && dx < after[-1].second) continue;
            const long total = cost + (c.left <= column && column < c.right ? 0 : kOffColumn);
            const bool shorter = std::abs(dx) < std::abs(rowDx) || (std::abs(dx) == std::abs(rowDx) && dx < rowDx);
            if (total < row || (total == row && shorter)) {
                row = total;
                rowDx = dx;
            }
        }
        if (row < best) {
            best = row;
            *found = {rowDx, dy};
        }
    }
    return best != LONG_MAX ? kFound : kNone;
}

// The least move that brings a box inside the view's edges (a box larger
// than the view: its left or top edge to the view's).
int IntoRange(int low, int high, int from, int to) {
    if (from < low || to - from > high - low) return low - from;
    return to > high ? high - to : 0;
}

// Whether the windows leave less than a quarter of a box in sight (a
// sliver between two of them is not a character or a thing seen), counted
// at up to 8 x 8 points spread over it: per window, the columns and the
// rows of points it covers, as bits.  Quick when no window meets it or
// one holds it all.
bool UnderWindows(const Box& b) {
    if (!s_Screen.known) return false;
    const Box o{b.left, b.top, std::max(b.right, b.left + 1), std::max(b.bottom, b.top + 1)};
    // The windows that meet it, looked for without a branch per window
    // (most texts meet none).
    const OverheadScreen& s = s_Screen;
    const Box* meeting[kMaxCovered];
    size_t count = 0;
    for (size_t k = 0; k < s.count; ++k) {
        meeting[count] = &s.covered[k];
        count += size_t(o.left < s.rights[k]) & size_t(s.lefts[k] < o.right) & size_t(o.top < s.bottoms[k]) &
                 size_t(s.tops[k] < o.bottom);
    }
    if (count == 0) return false;
    for (size_t k = 0; k < count; ++k) {
        const Box& w = *meeting[k];
        if (w.left <= o.left && w.top <= o.top && o.right <= w.right && o.bottom <= w.bottom) return true;
    }
    const long width = long(o.right) - o.left, height = long(o.bottom) - o.top;
    const long across = std::min(width, 8L), down = std::min(height, 8L);
    long xs[8], ys[8];
    // The middles of 8 equal parts (a shift: no division), or each pixel
    // of a box less than 8 across.
    for (long i = 0; i < across; ++i) xs[i] = o.left + (across == 8 ? (2 * i + 1) * width >> 4 : i);
    for (long j = 0; j < down; ++j) ys[j] = o.top + (down == 8 ? (2 * j + 1) * height >> 4 : j);
    uint8_t hidden[8] = {};
    for (size_t k = 0; k < count; ++k) {
        const Box& w = *meeting[k];
        unsigned columns = 0;
        for (long i = 0; i < across; ++i) columns |= unsigned(xs[i] >= w.left && xs[i] < w.right) << i;
        for (long j = 0; j < down; ++j)
            if (ys[j] >= w.top && ys[j] < w.bottom) hidden[j] |= uint8_t(columns);
    }
    long seen = 0;
    for (long j = 0; j < down; ++j) {
        // The bits of a byte counted (the library's count is a call here).
        unsigned v = hidden[j];
        v = v - ((v >> 1) & 0x55u);
        v = (v & 0x33u) + ((v >> 2) & 0x33u);
        seen += across - long((v + (v >> 4)) & 0x0Fu);
    }
    return seen * 4 < across * down;
}

// A move kept inside the view's edges.
Move InView(const Box& b, Move m) {
    if (!s_Screen.known) return m;
    const Box& v = s_Screen.view;
    const Box c = Moved(b, m.dx, m.dy);
    m.dx += IntoRange(v.left, v.right, c.left, c.right);
    m.dy += IntoRange(v.top, v.bottom, c.top, c.bottom);
    return m;
}

// What one text of the frame is and where it goes.
struct Placing {
    size_t note = 0;  // in s_Noted
    uint64_t key = 0;  // its kind and owner (StoodKey)
    Box b;             // where it would stand
    Box owner;         // what it is read over: the character's body, the object's picture or point
    Box body;          // what it never covers (a character's text: its owner's body)
    bool hasBody = false;
    bool label = false;  // a ground label: near its item, clear of every character's body
    Move last;           // where it stood the frame before
    Move m;              // where it stands
    int entry = -1;      // among the placed, while it stands there
    // Where its search stopped when a budget ran out: the tier, and the
    // least move up or down not looked at (the next search goes on there).
    uint8_t tier = 0;
    int from = 0;
    enum State : uint8_t { kHidden, kDone, kOwed, kLeftOut } state = kDone;
};

// A ground label keeps near its item: no more than two rows over where it
// would stand (over the item), no more than two rows below the item.
constexpr int kLabelRows = 2 * (12 + kGap);

// How low a label may go: two rows below its item.
int LabelFloor(const Placing& p) { return std::max(p.b.bottom, p.owner.bottom) + kLabelRows; }

// The characters' bodies the frame's texts are over (ground labels keep
// clear of them all).
std::vector<Box> s_Bodies;

// The windows, the text's own body and, for a label, the bodies it could
// meet within its reach: those within reach of where it would stand (or of
// `at`, where it stands) in s_Fixed, all in s_FixedFar (for the looks as
// far as the view goes).
void FixedFor(const Placing& p, const Box& at) {
    s_Fixed.clear();
    s_FixedFar.clear();
    const Box near{std::min(p.b.left - kReach, at.left), std::min(p.b.top - kReach, at.top),
                   std::max(p.b.right + kReach, at.right), std::max(p.b.bottom + kReach, at.bottom)};
    for (size_t i = 0; s_Screen.known && i < s_Screen.count; ++i) {
        s_FixedFar.push_back(s_Screen.covered[i]);
        if (Meet(s_Screen.covered[i], near)) s_Fixed.push_back(s_Screen.covered[i]);
    }
    if (p.hasBody) {
        s_Fixed.push_back(p.body);
        s_FixedFar.push_back(p.body);
    }
    if (!p.label) return;
    const Box reach{p.b.left - kReach, p.b.top - kLabelRows, p.b.right + kReach, LabelFloor(p)};
    for (const Box& body : s_Bodies)
        if (Meet(body, reach)) {
            s_Fixed.push_back(body);
            s_FixedFar.push_back(body);
        }
}

// Whether a window covers any of the box: drawn there it would be cut.
bool Cut(const Box& b) {
    if (!s_Screen.known) return false;
    const OverheadScreen& s = s_Screen;
    int met = 0;
    for (size_t i = 0; i < s.count; ++i)
        met |= int(b.left < s.rights[i]) & int(s.lefts[i] < b.right) & int(b.top < s.bottoms[i]) & int(s.tops[i] < b.bottom);
    return met != 0;
}

// The search for room of a text whose place is taken (FixedFor done):
// moved the least, near its owner, clear of the windows, of the body and of
// what was placed (first among what stands near, then among all); else
// clear of the windows only; else only inside the view's edges.  A label
// looks only near its item, within two rows: kNone when there is no room
// there.  kOut: the budget ran out first.
Found Find(Placing& p, Move* m) {
    const Box& v = s_Screen.view;
    int column = (p.owner.left + p.owner.right) / 2;
    if (s_Screen.known) {
        column = std::clamp(column, v.left, v.right - 1);
        // An owner half under a window: its column is where it shows (as
        // near the window as a box moved clear of it starts).
        for (size_t i = 0; i < s_Screen.count; ++i) {
            const Box& c = s_Screen.covered[i];
            if (!Meet(c, p.owner) || column < c.left - kGap || column >= c.right + kGap) continue;
            if (p.owner.right > c.right) column = c.right + kGap;
            else if (p.owner.left < c.left) column = c.left - kGap - 1;
        }
    }
    const int floor = p.label ? std::max(0, LabelFloor(p) - p.b.bottom) : kFar;
    for (const Tier tier : {kNear, kAll, kWindows}) {
        if (tier < p.tier) continue;
        int reached = 0;
        const Found f = Search(p.b, column, tier, p.label ? kLabelRows : kFar, floor, tier == p.tier ? p.from : 0,
                               &reached, m);
        if (f == kOut) {
            p.tier = uint8_t(tier);
            p.from = reached;
            return kOut;
        }
        p.tier = 0;
        p.from = 0;
        if (f == kFound || p.label) return f;
    }
    *m = {};
    if (s_Screen.known)
        *m = {IntoRange(v.left, v.right, p.b.left, p.b.right), IntoRange(v.top, v.bottom, p.b.top, p.b.bottom)};
    return kFound;
}

// Where a text can be read, as a frame that places all it can does it:
// where it stands when nothing is in its way; else where Find puts it.  A
// box wholly off the view stays where it is.  One whose owner the windows
// hide (all but a sliver) is not drawn: the owner is not seen, and what
// would stick out beside a window would be a name cut short or one far
// from anyone seen.  Once the frame's budget has run out (or the box's,
// before any room was found) the text is owed its search and stands as it
// stood the frame before, inside the view.
void Place(Placing& p) {
    if (UnderWindows(p.owner)) {
        p.state = Placing::kHidden;
        return;
    }
    p.m = {};
    p.state = Placing::kDone;
    if (s_Screen.known && !Meet(p.b, s_Screen.view)) return;
    p.state = Placing::kOwed;
    p.m = InView(p.b, p.last);
    if (s_Budget <= 0) return;
    s_BoxBudget = kBoxBudget;
    FixedFor(p, p.b);
    bool out = false;
    if (FreeOf(p.b, true, &out)) {
        p.m = {};
        p.state = Placing::kDone;
        p.tier = 0;
        p.from = 0;
        return;
    }
    if (out) return;
    Move m;
    const Found f = Find(p, &m);
    if (f == kOut) return;
    p.m = m;
    p.state = f == kFound ? Placing::kDone : Placing::kLeftOut;
}

// Where each text stood the frame before, by kind and owner (characters
// and ground objects are numbered below 256; `frame`: the frame it was
// written in), and the frame's count.
static_assert(MAX_NPC <= 256 && MAX_OBJ <= 256);
struct Stood {
    uint32_t frame = 0;
    Move move;
    uint8_t tier = 0;  // where its search stopped (Placing)
    int from = 0;
};
Stood s_Stood[3][256];
uint32_t s_Frame = 1;

// After a frame whose search was cut off by the budget, or took much of it,
// the frames settle the scene instead of placing it anew: every text first stands where it
// stood (each one seen by the rest), then each is looked at in turn, the
// ones a window cuts or the view's edge first, then from where the last
// frame's looking stopped: it goes back to its own place when that is
// free, stays when where it stands is free, and only else is searched for
// room, clear of all the others.  So a crowd that stays has every text
// placed within a few frames, and a text that did not move and whose
// neighbours did not is not searched again.  The frames place anew once
// all is looked at and every text stands in its own place.
bool s_Settling = false;
uint64_t s_Resume = 0;  // the key the looking starts at
std::vector<Placing> s_Placings;
std::vector<uint64_t> s_Squares;
// The owed texts in the order they are looked at: those cut first.
std::vector<uint32_t> s_Visits, s_Later;
std::vector<int> s_More;

uint64_t StoodKey(int kind, int key) { return uint64_t(kind) << 32 | uint32_t(key); }

Stood* StoodOf(uint64_t key) {
    const uint64_t kind = key >> 32, owner = key & 0xFFFFFFFFu;
    return kind < 3 && owner < 256 ? &s_Stood[kind][owner] : nullptr;
}


// The frame's order keys by rank and owner (see g_DrawOverheads).
uint64_t s_Ranked[4 * 256];

int Rank(const Noted& n) {
    if (n.kind == kLines) return overhead::IsClient(*n.npc) ? 0 : 1;
    return n.kind == kGround ? 2 : 3;
}

// A label that stands for others of its square that found no room near
// it tells how many (" +N", room for two digits kept beside each label of
// a square with more than one).
constexpr int kMoreWidth = 4 * 12 / 2;

void DrawLabel(const Noted& n, int dx, int dy, int more = 0) {
    const int width = int(strnlen(n.text, sizeof n.text)) * 12 / 2;
    char text[sizeof n.text + 8];
    std::snprintf(text, sizeof text, more > 0 ? "%s +%d" : "%s", n.text, std::min(more, 99));
    if (iRepresentShell* shell = Shell())
        shell->DrawPlainText(12, text, -1, n.x - width / 2 + dx, n.y + 2 * dy, n.colour, 0, n.z, 0);
}

Box LabelBox(const Noted& n, bool more) {
    const int width = int(strnlen(n.text, sizeof n.text)) * 12 / 2;
    const int top = overhead::ScreenY(n.y, n.z);
    return {n.x - width / 2, top, n.x - width / 2 + width + (more ? kMoreWidth : 0), top + 12};
}

// The square of the ground a label's item lies on (32 pixels across), in
// 40 bits (squares 2^20 apart share one).
uint64_t SquareOf(const Noted& n) {
    return uint64_t(uint32_t(n.x >> 5) & 0xFFFFFu) << 20 | (uint32_t(n.y >> 5) & 0xFFFFFu);
}

// The body of a character standing at (x, y) under a box: from the box's
// bottom (or its head, when lower) to its feet.
Box BodyUnder(const Box& b, int x, int y, int head) {
    return {x - kBodyHalfWidth, std::max(b.bottom, overhead::ScreenY(y, head)), x + kBodyHalfWidth,
            overhead::ScreenY(y, 0) + 4};
}

// Notes what is drawn over a character (its lines or its bubble), field by
// field: a character's notes have no text to clear.
void NoteOver(Kind kind, KNpc& npc, int x, int y, int z, int selected) {
    const int index = overhead::IndexOf(npc);
    if (Noted* n = NoteFor(kind, index)) {
        n->kind = kind;
        n->key = index;
        n->npc = &npc;
        n->x = x;
        n->y = y;
        n->z = z;
        n->selected = selected;
    }
}

}  // namespace

void g_SetOverheadScreen(const int32_t* rects, int count) {
    s_Screen.known = false;
    s_Screen.count = 0;
    if (!rects) {
        // A new scene (or none): where texts stood before means nothing.
        s_Frame += 2;
        s_Settling = false;
        return;
    }
    // Where the screen's corner lies in the picture.
    int ox = 0, oy = 0;
    if (iRepresentShell* shell = Shell()) shell->ScreenToWorld(&ox, &oy, 0);
    // Screen pixels far beyond any screen are held at a bound that keeps
    // the sums in range.
    auto at = [](int v, int offset) {
        constexpr int kFar = 1 << 20;
        return std::clamp(v, -kFar, kFar) + std::clamp(offset, -kFar, kFar);
    };
    auto box = [&](const int32_t* r) { return Box{at(r[0], ox), at(r[1], oy / 2), at(r[2], ox), at(r[3], oy / 2)}; };
    const Box view = box(rects);
    if (view.right <= view.left || view.bottom <= view.top) return;
    s_Screen.view = view;
    s_Screen.known = true;
    for (int i = 0; i < count && s_Screen.count < kMaxCovered; ++i) {
        Box c = box(rects + 4 * (size_t(i) + 1));
        c = {std::max(c.left, view.left), std::max(c.top, view.top), std::min(c.right, view.right),
             std::min(c.bottom, view.bottom)};
        if (c.right > c.left && c.bottom > c.top) {
            s_Screen.lefts[s_Screen.count] = c.left;
            s_Screen.tops[s_Screen.count] = c.top;
            s_Screen.rights[s_Screen.count] = c.right;
            s_Screen.bottoms[s_Screen.count] = c.bottom;
            s_Screen.covered[s_Screen.count++] = c;
        }
    }
}

void overhead::NoteLines(KNpc& npc, int x, int y, int head, int selected) { NoteOver(kLines, npc, x, y, head, selected); }

void overhead::NoteBubble(KNpc& npc, int x, int y, int z) { NoteOver(kBubble, npc, x, y, z, 0); }

void overhead::NoteGroundLabel(int object, const char* text, uint32_t colour, int x, int y, int z, const Box* picture) {
    if (!text || !text[0]) return;
    Noted* n = nullptr;
    for (Noted& o : s_Noted)
        if (o.kind == kGround && o.key == object) n = &o;
    if (!n) {
        if (s_GroundCount >= kMaxGround) {
            Noted plain{kGround, object, nullptr, x, y, z, 0, colour, {}, false, {}};
            std::snprintf(plain.text, sizeof plain.text, "%s", text);
            DrawLabel(plain, 0, 0);
            return;
        }
        ++s_GroundCount;
        n = &s_Noted.emplace_back();
    }
    *n = {kGround, object, nullptr, x, y, z, 0, colour, {}, picture != nullptr, picture ? *picture : Box{}};
    std::snprintf(n->text, sizeof n->text, "%s", text);
}

namespace {

// A text that stands may keep its place while its neighbours come no
// nearer than half the room kept beside them (a letter): it is not
// searched again for every pixel they walk.
constexpr int kSlack = kApart / 2;

void Put(Placing& p) { p.entry = AddPlaced(Moved(p.b, p.m.dx, p.m.dy)); }

// One owed text looked at again (see s_Settling); false when a budget ran
// out first (it then stands where it stood, owed still).
bool Settle(Placing& p) {
    const Move at = p.m;
    RemovePlaced(p.entry);
    p.entry = -1;
    s_BoxBudget = kBoxBudget;
    FixedFor(p, Moved(p.b, at.dx, at.dy));
    bool out = false;
    if (FreeOf(p.b, true, &out, kSlack)) {
        p.m = {};
        p.state = Placing::kDone;
        p.tier = 0;
        p.from = 0;
    } else if (!out && (at.dx || at.dy) && !Cut(Moved(p.b, at.dx, at.dy)) &&
               FreeOf(Moved(p.b, at.dx, at.dy), true, &out, kSlack)) {
        p.state = Placing::kDone;
        p.tier = 0;
        p.from = 0;
    } else if (!out) {
        Move m;
        const Found f = Find(p, &m);
        out = f == kOut;
        if (!out) {
            p.m = m;
            p.state = f == kFound ? Placing::kDone : Placing::kLeftOut;
        }
    }
    if (out) p.m = at;
    if (p.state != Placing::kLeftOut) Put(p);
    return !out;
}

}  // namespace

void g_DrawOverheads() {
    std::vector<Noted>& noted = s_Noted;
    for (const Noted& n : noted)
        if (n.kind != kGround) s_Slot[n.kind == kBubble][n.key] = 0;
    s_GroundCount = 0;
    // Placed in an order of their own, not the pass's (which follows the
    // characters' depth and changes as they walk): the client's own lines
    // first, then the other characters', the ground labels, the bubbles.
    // Owners numbered below 256 (all but odd ground objects) are each
    // noted once per rank: one bit each, read in order, and no sort.
    std::vector<uint64_t>& order = s_Order;
    order.clear();
    uint64_t ranked[4 * 256 / 64] = {};
    bool sort = false;
    for (size_t i = 0; i < noted.size(); ++i) {
        const int rank = Rank(noted[i]);
        const uint32_t owner = uint32_t(noted[i].key);
        const uint64_t key = uint64_t(rank) << 48 | uint64_t(owner) << 16 | i;
        order.push_back(key);
        const uint32_t bit = uint32_t(rank) * 256 + owner;
        if (owner >= 256 || (ranked[bit / 64] >> (bit % 64) & 1)) {
            sort = true;
            continue;
        }
        ranked[bit / 64] |= uint64_t(1) << (bit % 64);
        s_Ranked[bit] = key;
    }
    if (sort) {
        std::sort(order.begin(), order.end());
    } else {
        order.clear();
        for (size_t w = 0; w < std::size(ranked); ++w)
            for (uint64_t bits = ranked[w]; bits; bits &= bits - 1)
                order.push_back(s_Ranked[w * 64 + size_t(std::countr_zero(bits))]);
    }
    s_Placed.clear();
    // The grid over the view, or, the view not known, over where the texts'
    // owners stand.
    Box area = s_Screen.view;
    if (!s_Screen.known && !noted.empty()) {
        area = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const Noted& n : noted) {
            const int y = overhead::ScreenY(n.y, 0);
            area = {std::min(area.left, n.x - kReach), std::min(area.top, y - kReach - 256),
                    std::max(area.right, n.x + kReach), std::max(area.bottom, y + kReach)};
        }
    }
    ResetGrid(area);
    s_Budget = kFrameBudget;
    // The characters' bodies, and the squares with more than one label.
    s_Bodies.clear();
    s_Keys.clear();
    for (const Noted& n : noted)
        if (n.kind == kGround) s_Keys.push_back(SquareOf(n));
    for (size_t i = 0; !s_Keys.empty() && i < noted.size(); ++i) {
        const Noted& n = noted[i];
        if (n.kind == kGround) continue;
        const int head = n.kind == kBubble ? n.z - 24 : n.z;
        s_Bodies.push_back({n.x - kBodyHalfWidth, overhead::ScreenY(n.y, head), n.x + kBodyHalfWidth,
                            overhead::ScreenY(n.y, 0) + 4});
    }
    std::sort(s_Keys.begin(), s_Keys.end());
    auto shared = [](uint64_t square) {
        const auto at = std::lower_bound(s_Keys.begin(), s_Keys.end(), square);
        return at + 1 < s_Keys.end() && at[1] == square;
    };

    // What each text is, in order.
    std::vector<Placing>& placings = s_Placings;
    placings.clear();
    if (Shell()) {
        for (const uint64_t key : order) {
            const size_t i = key & 0xFFFF;
            const Noted& n = noted[i];
            // Built where it is kept (a copy of the whole costs more).
            Placing& p = placings.emplace_back();
            p.note = i;
            p.key = StoodKey(n.kind, n.key);
            switch (n.kind) {
            case kLines:
                p.b = overhead::MeasureLines(*n.npc, n.x, n.y, n.z, n.selected);
                if (p.b.left >= p.b.right) {
                    // Nothing to place: drawn as it is (its flags may change).
                    p.state = Placing::kDone;
                    p.entry = -2;
                    break;
                }
                p.body = p.owner = BodyUnder(p.b, n.x, n.y, n.z);
                p.hasBody = true;
                break;
            case kGround: {
                p.label = true;
                p.b = LabelBox(n, shared(SquareOf(n)));
                const int ground = overhead::ScreenY(n.y, 0);
                p.owner = n.pictured ? n.picture : Box{n.x - 1, ground - 1, n.x + 1, ground + 1};
                break;
            }
            case kBubble:
                if (!overhead::Says(*n.npc)) {
                    placings.pop_back();
                    continue;
                }
                p.b = overhead::BubbleRoom(*n.npc, n.x, n.y, n.z);
                p.body = p.owner = BodyUnder(p.b, n.x, n.y, n.z - 24);
                p.hasBody = true;
                break;
            }
            if (const Stood* stood = StoodOf(p.key); stood && stood->frame + 1 == s_Frame) {
                p.last = stood->move;
                p.tier = stood->tier;
                p.from = stood->from;
            }
        }
    }

    bool owed = false;
    if (!s_Settling) {
        for (Placing& p : placings) {
            if (p.entry == -2) continue;
            Place(p);
            if (p.state == Placing::kOwed && !owed) {
                owed = true;
                s_Resume = p.key;
            }
            if (p.state == Placing::kDone || p.state == Placing::kOwed) Put(p);
        }
    } else {
        // Each where it stood, then looked at: the cut first, then from
        // where the looking stopped, round.
        s_Visits.clear();
        size_t start = placings.size();
        for (size_t i = 0; i < placings.size(); ++i) {
            Placing& p = placings[i];
            if (p.entry == -2) continue;
            if (p.key == s_Resume) start = i;
            if (UnderWindows(p.owner)) {
                p.state = Placing::kHidden;
                continue;
            }
            p.m = {};
            p.state = Placing::kDone;
            if (!s_Screen.known || Meet(p.b, s_Screen.view)) {
                p.m = InView(p.b, p.last);
                p.state = Placing::kOwed;
            }
            Put(p);
        }
        if (start == placings.size()) start = 0;
        s_Later.clear();
        for (size_t turn = 0; turn < placings.size(); ++turn) {
            const size_t i = (start + turn) % placings.size();
            const Placing& p = placings[i];
            if (p.state != Placing::kOwed) continue;
            const Box at = Moved(p.b, p.m.dx, p.m.dy);
            (Cut(at) || !Inside(at) ? s_Visits : s_Later).push_back(uint32_t(i));
        }
        s_Visits.insert(s_Visits.end(), s_Later.begin(), s_Later.end());
        // A text whose own budget ran out stays owed; the frame's, and the
        // next frame looks on from the first not looked at.
        for (const uint32_t visit : s_Visits) {
            Placing& p = placings[visit];
            if (s_Budget <= 0) {
                owed = true;
                s_Resume = p.key;
                break;
            }
            owed = !Settle(p) || owed;
        }
    }
    // The frames settle after one whose search was cut off or took more
    // than a quarter of the budget, and go on settling while a text stands
    // off its own place.
    bool off = false;
    for (const Placing& p : placings) off = off || (p.state == Placing::kDone && (p.m.dx || p.m.dy));
    s_Settling = owed || (s_Settling ? off : s_Budget < kFrameBudget - kFrameBudget / 4);

    // The labels that found no room near their items: counted on the first
    // label of their square drawn.
    std::vector<int>& more = s_More;
    more.assign(placings.size(), 0);
    s_Squares.clear();
    for (size_t j = 0; !s_Keys.empty() && j < placings.size(); ++j) {
        const Placing& p = placings[j];
        if (p.label && p.entry >= 0 && !Cut(Moved(p.b, p.m.dx, p.m.dy)))
            s_Squares.push_back(SquareOf(noted[p.note]) << 20 | j);
    }
    std::sort(s_Squares.begin(), s_Squares.end());
    for (const Placing& p : placings) {
        if (p.state != Placing::kLeftOut) continue;
        const uint64_t square = SquareOf(noted[p.note]) << 20;
        const auto at = std::lower_bound(s_Squares.begin(), s_Squares.end(), square);
        if (at != s_Squares.end() && (*at >> 20) == (square >> 20)) ++more[*at & 0xFFFFF];
    }

    // Drawn where placed, in order; what a window would cut is not drawn.
    for (size_t i = 0; i < placings.size(); ++i) {
        const Placing& p = placings[i];
        if (p.state == Placing::kHidden || p.state == Placing::kLeftOut) continue;
        const Noted& n = noted[p.note];
        if (p.entry != -2) {
            if (Stood* stood = StoodOf(p.key)) *stood = {s_Frame, p.m, p.tier, p.from};
            if (Cut(Moved(p.b, p.m.dx, p.m.dy))) continue;
        }
        switch (n.kind) {
        case kLines:
            // A pixel down the picture is 2 of the ground's y.
            overhead::DrawLines(*n.npc, n.x + p.m.dx, n.y + 2 * p.m.dy, n.z, n.selected);
            break;
        case kGround: DrawLabel(n, p.m.dx, p.m.dy, more[i]); break;
        case kBubble:
            // Its tail points down at the speaker while it stands above.
            overhead::PaintBubble(*n.npc, n.x + p.m.dx, n.y + 2 * p.m.dy, n.z, p.m.dy <= 0);
            break;
        }
    }
    noted.clear();
    s_Placed.clear();
    ++s_Frame;
}
