// Where a frame painted in parts is painted again: rectangles of the canvas
// that never overlap (a pixel painted twice would be blended twice).
//
// Each rectangle lies within one strip of kStripRows rows.  Within a strip
// a rectangle added joins those it meets, and those whose joint box holds
// little more than the pixels added to both; strips never join.  A crowd
// spread over the screen so paints about the pixels that changed: joining
// whatever meets or lies near, over the whole canvas, grows into the box
// round the crowd.
//
// A line of text is drawn in one piece only while no side of it is cut
// (else glyph by glyph, which blends differently); a cut above or below is
// drawn in one piece.  TakeInTexts makes every rectangle that reaches into
// a text's rows hold all of its columns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Win32Defs.h"

namespace pictura {

class DirtyArea {
public:
    // A figure (some 90 rows) crosses at most one strip's edge, so most of
    // its calls are drawn into one rectangle: each call drawn into several
    // costs its whole set-up again.
    static constexpr int kStripRows = 128;
    // Pixels a joint box may hold besides those added to it, at most a
    // quarter of those (a box joined with one beside it and again with the
    // next would otherwise grow over a whole row of gaps a little at a
    // time).
    static constexpr int64_t kJoinSlack = 512;

    // A rectangle and how many of its pixels were added (at most).
    struct Piece {
        RECT rect;
        int64_t added;
    };

    // Empty, over a canvas of this size.
    void Reset(int width, int height);
    // Adds r (cut to the canvas).  Rectangles added one after the other
    // whose joint box costs little more than both are joined before they
    // are cut into strips (a figure's calls follow each other); Finish adds
    // the last.
    void Add(const RECT& r) {
        const RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width_),
                     std::min<LONG>(r.bottom, height_)};
        if (c.left >= c.right || c.top >= c.bottom) return;
        const Piece p{c, int64_t{c.right - c.left} * (c.bottom - c.top)};
        if (held_ && Join(pending_, p, &pending_)) return;
        Finish();
        pending_ = p;
        held_ = true;
    }
    void Finish() {
        if (held_) AddToStrips(pending_);
        held_ = false;
    }
    // Then grows the rectangles over the columns of the texts they reach.
    void TakeInTexts(const std::vector<RECT>& texts);

    // The pixels and rectangles (at most: those not yet added to the strips
    // counted as added alone).
    int64_t Area() const { return area_ + (held_ ? AreaOf(pending_.rect) : 0); }
    size_t Count() const { return count_ + (held_ ? 1 : 0); }
    // The rectangles, strip by strip; those of strip s (rows from
    // s * kStripRows on).
    void CopyTo(std::vector<RECT>* out) const;
    size_t StripCount() const { return strips_.size(); }
    const std::vector<Piece>& Strip(size_t s) const { return strips_[s]; }

private:
    static int64_t AreaOf(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }
    static bool Meet(const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    static RECT Union(const RECT& a, const RECT& b) {
        return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    // Whether two pieces join (they meet, or their joint box holds little
    // more than the pixels added to both): then *joint is the joint piece.
    static bool Join(const Piece& a, const Piece& b, Piece* joint) {
        const RECT u = Union(a.rect, b.rect);
        const int64_t area = AreaOf(u), added = std::min(a.added + b.added, area);
        if (!Meet(a.rect, b.rect) && area > added + std::min(kJoinSlack, added / 4)) return false;
        *joint = Piece{u, added};
        return true;
    }
    void AddToStrips(const Piece& p);
    void AddToStrip(size_t strip, Piece p);

    int width_ = 0, height_ = 0;
    std::vector<std::vector<Piece>> strips_;
    int64_t area_ = 0;
    size_t count_ = 0;
    Piece pending_{{0, 0, 0, 0}, 0};  // the rectangles added since the last cut into strips
    bool held_ = false;
    std::vector<RECT> texts_;  // kept from frame to frame
    std::vector<Piece> grown_;
};

}  // namespace pictura
