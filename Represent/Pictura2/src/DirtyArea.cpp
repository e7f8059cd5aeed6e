#include "DirtyArea.h"

#include <algorithm>

namespace pictura {

namespace {

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool Inside(const RECT& r, const RECT& outer) {
    return outer.left <= r.left && outer.top <= r.top && r.right <= outer.right && r.bottom <= outer.bottom;
}

}  // namespace

void DirtyArea::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    strips_.resize(static_cast<size_t>((height_ + kStripRows - 1) / kStripRows));
    for (std::vector<Piece>& s : strips_) s.clear();
    area_ = 0;
    count_ = 0;
    held_ = false;
}

void DirtyArea::AddToStrips(const Piece& p) {
    // (Cut to the canvas: no row is below 0.)
    const RECT& c = p.rect;
    const size_t first = size_t(c.top) / kStripRows, last = size_t(c.bottom - 1) / kStripRows;
    if (first == last) {
        AddToStrip(first, p);
        return;
    }
    // The pixels added, shared out by rows.
    const int64_t rows = c.bottom - c.top;
    for (size_t s = first; s <= last; ++s) {
        const LONG top = std::max<LONG>(c.top, LONG(s * kStripRows));
        const LONG bottom = std::min<LONG>(c.bottom, LONG((s + 1) * kStripRows));
        AddToStrip(s, Piece{RECT{c.left, top, c.right, bottom}, p.added * (bottom - top) / rows});
    }
}

void DirtyArea::AddToStrip(size_t strip, Piece p) {
    std::vector<Piece>& list = strips_[strip];
    Piece joint;
    for (size_t i = 0; i < list.size();) {
        if (!Join(list[i], p, &joint)) {
            ++i;
            continue;
        }
        if (Inside(p.rect, list[i].rect)) return;
        // Joined: the joint box may meet those looked at before.
        area_ -= AreaOf(list[i].rect);
        --count_;
        list[i] = list.back();
        list.pop_back();
        p = joint;
        i = 0;
    }
    list.push_back(p);
    area_ += AreaOf(p.rect);
    ++count_;
}

void DirtyArea::TakeInTexts(const std::vector<RECT>& texts) {
    Finish();
    for (size_t s = 0; s < strips_.size(); ++s) {
        if (strips_[s].empty()) continue;
        const LONG top = static_cast<LONG>(s) * kStripRows, bottom = std::min<LONG>(top + kStripRows, height_);
        // The texts' rows in the strip, their columns on the canvas.
        texts_.clear();
        for (const RECT& t : texts) {
            const RECT c{std::max<LONG>(t.left, 0), std::max(t.top, top), std::min<LONG>(t.right, width_),
                         std::min(t.bottom, bottom)};
            if (!Empty(c)) texts_.push_back(c);
        }
        if (texts_.empty()) continue;
        // Grown and added again until none reaches into a text's columns
        // without holding them all (a rectangle grown may meet others, or
        // reach into another text).  What a text adds is painted: added.
        for (;;) {
            bool grew = false;
            grown_.clear();
            for (Piece d : strips_[s]) {
                for (const RECT& t : texts_)
                    if (Meet(t, d.rect) && (t.left < d.rect.left || t.right > d.rect.right)) {
                        d.rect = Union(d.rect, t);
                        d.added = AreaOf(d.rect);
                        grew = true;
                    }
                grown_.push_back(d);
            }
            if (!grew) break;
            for (const Piece& d : strips_[s]) area_ -= AreaOf(d.rect);
            count_ -= strips_[s].size();
            strips_[s].clear();
            for (const Piece& d : grown_) AddToStrip(s, d);
        }
    }
}

void DirtyArea::CopyTo(std::vector<RECT>* out) const {
    // (After TakeInTexts: nothing is held.)
    out->clear();
    for (const std::vector<Piece>& s : strips_)
        for (const Piece& p : s) out->push_back(p.rect);
}

}  // namespace pictura
