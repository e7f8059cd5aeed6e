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

    // Canvases at most this wide keep each strip's pieces as lanes of
    // 16-bit edges (see Lanes), wider ones as a list of pieces; both join
    // alike.
    static constexpr int kLanesWidth = 32767;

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
        const int64_t left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
        const int64_t right = std::min<LONG>(r.right, width_), bottom = std::min<LONG>(r.bottom, height_);
        if (left >= right || top >= bottom) return;
        if (held_) {
            Held& h = pending_;
            const int64_t l = std::min(h.left, left), t = std::min(h.top, top);
            const int64_t rr = std::max(h.right, right), b = std::max(h.bottom, bottom);
            const int64_t added = h.added + (right - left) * (bottom - top), box = (rr - l) * (b - t);
            // They meet when no gap between their edges is below 1 (one
            // test: the sign of all four).
            const int64_t gaps = (right - h.left - 1) | (h.right - left - 1) | (bottom - h.top - 1) | (h.bottom - top - 1);
            if ((gaps >= 0) | Near(box, added)) {
                h = Held{l, t, rr, b, std::min(added, box)};
                return;
            }
        }
        Hold(left, top, right, bottom);
    }
    void Finish() {
        if (held_) AddHeld();
        held_ = false;
    }
    // Then grows the rectangles over the columns of the texts they reach.
    void TakeInTexts(const std::vector<RECT>& texts);

    // The pixels and rectangles (at most: those not yet added to the strips
    // counted as added alone).
    int64_t Area() const {
        return area_ + (held_ ? (pending_.right - pending_.left) * (pending_.bottom - pending_.top) : 0);
    }
    size_t Count() const { return count_ + (held_ ? 1 : 0); }
    // The rectangles, strip by strip; those of strip s (rows from
    // s * kStripRows on).
    void CopyTo(std::vector<RECT>* out) const;
    size_t StripCount() const { return strips_.size(); }
    const std::vector<Piece>& Strip(size_t s) const {
        if (unpack_) Unpack();
        return strips_[s];
    }

private:
    static int64_t AreaOf(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }
    static bool Meet(const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    static RECT Union(const RECT& a, const RECT& b) {
        return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    // Whether the joint box of two pieces that do not meet holds little
    // more than the pixels added to both.  added: the sum of their own
    // (never below 0); where it is more than the box, the box is within
    // the bound as it is with the joint piece's, which keeps at most the
    // box.
    static bool Near(int64_t box, int64_t added) { return box <= added + std::min(kJoinSlack, added >> 2); }

    // The piece held, its edges 64-bit like its areas: the joint box's
    // edges, each worked out in a register of its own, are stored one by
    // one and read back one by one by the next add (as a RECT the compiler
    // puts them together into one store, and the next add's reads of them
    // wait for it).
    struct Held {
        int64_t left, top, right, bottom, added;
    };
    // The piece held goes to the strips, this one is held instead.
    void Hold(int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (held_) AddHeld();
        pending_ = Held{left, top, right, bottom, (right - left) * (bottom - top)};
        held_ = true;
    }
    // The piece held to the strips it crosses.
    void AddHeld();
    // (The edges one by one, in registers.)
    void AddToStrip(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added);
    void AddToPieces(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added);
    void AddToLanes(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added);
    size_t StripSize(size_t strip) const { return lanes_ ? stripLanes_[strip].count : strips_[strip].size(); }
    // The strips' pieces put together from the lanes.
    void Unpack() const;
    void UnpackStrip(size_t strip) const;

    // A strip's pieces by edge, eight side by side, so that a piece is
    // tested against eight at once.  Within a strip a joint box is at most
    // kStripRows high: on a canvas at most kLanesWidth wide the columns and
    // the rows from the strip's first are 16-bit numbers, a box's area is
    // their product, and it and the pixels added fit 32 bits.
    struct Lanes {
        int16_t left[8], top[8], right[8], bottom[8];
        int32_t added[8];
    };
    // A lane past a strip's last piece joins no piece, so that no test
    // needs to know where the last is: it meets none (its right edge is
    // left of all), and whatever its joint box with one (its width may
    // wrap round to -32768), the pixels added to both are far below it.
    static constexpr int16_t kNoEdge = -1;
    static constexpr int32_t kNoAdded = -(1 << 30);
    static Lanes NoLanes();
    struct StripLanes {
        std::vector<Lanes> blocks;  // at least one
        size_t count = 0;
    };
    static void ClearLanes(StripLanes* lanes);

    int width_ = 0, height_ = 0;
    bool lanes_ = false;  // the canvas is narrow enough for them
    std::vector<StripLanes> stripLanes_;
    // Each strip's pieces: while lanes_, put together from the lanes when
    // asked for (unpack_: the lanes have changed since).
    mutable std::vector<std::vector<Piece>> strips_;
    mutable bool unpack_ = false;
    int64_t area_ = 0;
    size_t count_ = 0;
    Held pending_{0, 0, 0, 0, 0};  // the rectangles added since the last cut into strips
    bool held_ = false;
    std::vector<RECT> texts_;  // kept from frame to frame
    std::vector<Piece> grown_;
};

}  // namespace pictura
