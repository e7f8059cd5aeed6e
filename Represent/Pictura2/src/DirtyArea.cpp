#include "DirtyArea.h"

#include <algorithm>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#define PICTURA_DIRTY_LANES 1
#endif

namespace pictura {

namespace {

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

#if defined(PICTURA_DIRTY_LANES)
// A piece tested against a strip's eight lanes at once (rows from the
// strip's first), by the same test as Meet and Near: a strip holds a dozen
// pieces or so, and which one a piece joins first is not foreseeable, so
// testing them one by one costs a mispredicted branch as often as not.
struct LaneTest {
    __m128i left, top, right, bottom, added;

    LaneTest(LONG l, LONG t, LONG r, LONG b, int32_t a)
        : left(_mm_set1_epi16(int16_t(l))),
          top(_mm_set1_epi16(int16_t(t))),
          right(_mm_set1_epi16(int16_t(r))),
          bottom(_mm_set1_epi16(int16_t(b))),
          added(_mm_set1_epi32(a)) {}

    // The bits of the lanes this piece joins (the low eight), and of those
    // it lies inside (the high eight).
    template <class Lanes>
    unsigned Joins(const Lanes& q) const {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.left));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.top));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.right));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.bottom));
        const __m128i meet = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(right, l), _mm_cmpgt_epi16(r, left)),
                                           _mm_and_si128(_mm_cmpgt_epi16(bottom, t), _mm_cmpgt_epi16(b, top)));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(l, left), _mm_cmpgt_epi16(right, r)),
                                         _mm_or_si128(_mm_cmpgt_epi16(t, top), _mm_cmpgt_epi16(bottom, b)));
        // The joint boxes' widths and heights; their areas 32-bit, from the
        // low and high halves of the products.
        const __m128i w = _mm_sub_epi16(_mm_max_epi16(r, right), _mm_min_epi16(l, left));
        const __m128i h = _mm_sub_epi16(_mm_max_epi16(b, bottom), _mm_min_epi16(t, top));
        const __m128i low = _mm_mullo_epi16(w, h), high = _mm_mulhi_epi16(w, h);
        const __m128i far = _mm_packs_epi32(Far(_mm_unpacklo_epi16(low, high), q.added),
                                            Far(_mm_unpackhi_epi16(low, high), q.added + 4));
        const __m128i apart = _mm_andnot_si128(meet, far);
        return ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(apart, out))) & 0xFFFFu;
    }
    // Whether each joint box holds more than the pixels added to both and
    // kJoinSlack or a quarter of those (Near's test, the two bounds apart).
    __m128i Far(__m128i box, const int32_t* a) const {
        const __m128i both = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), added);
        const __m128i slack = _mm_set1_epi32(int32_t(DirtyArea::kJoinSlack));
        return _mm_or_si128(_mm_cmpgt_epi32(box, _mm_add_epi32(both, slack)),
                            _mm_cmpgt_epi32(box, _mm_add_epi32(both, _mm_srli_epi32(both, 2))));
    }
};
#endif

}  // namespace

void DirtyArea::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    strips_.resize(static_cast<size_t>((height_ + kStripRows - 1) / kStripRows));
    for (std::vector<Piece>& s : strips_) s.clear();
#if defined(PICTURA_DIRTY_LANES)
    lanes_ = width_ <= kLanesWidth;
#endif
    stripLanes_.resize(strips_.size());
    for (StripLanes& s : stripLanes_) {
        ClearLanes(&s);
        if (s.blocks.empty()) s.blocks.push_back(NoLanes());
    }
    unpack_ = false;
    area_ = 0;
    count_ = 0;
    held_ = false;
}

void DirtyArea::AddHeld() {
    // (Cut to the canvas: no row is below 0.)
    const LONG left = LONG(pending_.left), top = LONG(pending_.top);
    const LONG right = LONG(pending_.right), bottom = LONG(pending_.bottom);
    const size_t first = size_t(top) / kStripRows, last = size_t(bottom - 1) / kStripRows;
    LONG from = top, to = bottom;
    int64_t added = pending_.added;
    for (size_t s = first;; ++s) {
        if (first != last) {
            // The pixels added, shared out by rows.
            from = std::max<LONG>(top, LONG(s * kStripRows));
            to = std::min<LONG>(bottom, LONG((s + 1) * kStripRows));
            added = pending_.added * (to - from) / (bottom - top);
        }
        AddToStrip(s, left, from, right, to, added);
        if (s == last) break;
    }
}

inline void DirtyArea::AddToStrip(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added) {
    if (lanes_)
        AddToLanes(strip, left, top, right, bottom, added);
    else
        AddToPieces(strip, left, top, right, bottom, added);
}

void DirtyArea::AddToPieces(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added) {
    std::vector<Piece>& list = strips_[strip];
    for (size_t i = 0; i < list.size();) {
        const Piece& q = list[i];
        const RECT u = Union(q.rect, RECT{left, top, right, bottom});
        if (!Meet(q.rect, RECT{left, top, right, bottom}) && !Near(AreaOf(u), q.added + added)) {
            ++i;
            continue;
        }
        if (q.rect.left <= left && q.rect.top <= top && right <= q.rect.right && bottom <= q.rect.bottom) return;
        // Joined: the joint box may meet those looked at before.
        area_ -= AreaOf(q.rect);
        --count_;
        added = std::min(q.added + added, AreaOf(u));
        left = u.left, top = u.top, right = u.right, bottom = u.bottom;
        list[i] = list.back();
        list.pop_back();
        i = 0;
    }
    list.push_back(Piece{RECT{left, top, right, bottom}, added});
    area_ += int64_t{right - left} * (bottom - top);
    ++count_;
}

inline void DirtyArea::AddToLanes(size_t strip, LONG left, LONG top, LONG right, LONG bottom, int64_t added) {
#if defined(PICTURA_DIRTY_LANES)
    StripLanes& lanes = stripLanes_[strip];
    const LONG first = LONG(strip) * kStripRows;
    top -= first;
    bottom -= first;
    size_t n = lanes.count;
    unpack_ = true;
    // Inside the first piece, that one joins it first: nothing changes (a
    // crowd's calls drawn where they were painted already mostly are).
    const Lanes& q0 = lanes.blocks.front();
    if (((left - q0.left[0]) | (top - q0.top[0]) | (q0.right[0] - right) | (q0.bottom[0] - bottom)) >= 0) return;
    for (;;) {
        // The first piece that joins this one (the lanes past the last
        // join none).
        const LaneTest test(left, top, right, bottom, int32_t(added));
        const Lanes* block = lanes.blocks.data();
        size_t i = 0;
        unsigned found = 0;
        for (; i < n; i += 8, ++block)
            if ((found = test.Joins(*block)) & 0xFFu) break;
        if (!(found & 0xFFu)) break;
        const unsigned k = unsigned(__builtin_ctz(found));
        if ((found >> 8 >> k) & 1u) {
            lanes.count = n;  // (those joined on the way stay taken out)
            return;
        }
        i += k;
        // Joined: the joint box may meet those looked at before.
        Lanes& q = lanes.blocks[i / 8];
        const LONG l = q.left[k], t = q.top[k], r = q.right[k], b = q.bottom[k];
        area_ -= int64_t{r - l} * (b - t);
        --count_;
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
        added = std::min(q.added[k] + added, int64_t{right - left} * (bottom - top));
        // The last in its place, and its lane past the last.
        --n;
        Lanes& last = lanes.blocks[n / 8];
        const size_t j = n % 8;
        q.left[k] = last.left[j];
        q.top[k] = last.top[j];
        q.right[k] = last.right[j];
        q.bottom[k] = last.bottom[j];
        q.added[k] = last.added[j];
        last.left[j] = last.top[j] = last.right[j] = last.bottom[j] = kNoEdge;
        last.added[j] = kNoAdded;
    }
    if (n / 8 == lanes.blocks.size()) lanes.blocks.push_back(NoLanes());
    Lanes& to = lanes.blocks[n / 8];
    to.left[n % 8] = int16_t(left);
    to.top[n % 8] = int16_t(top);
    to.right[n % 8] = int16_t(right);
    to.bottom[n % 8] = int16_t(bottom);
    to.added[n % 8] = int32_t(added);
    lanes.count = n + 1;
    area_ += int64_t{right - left} * (bottom - top);
    ++count_;
#else
    AddToPieces(strip, left, top, right, bottom, added);
#endif
}

DirtyArea::Lanes DirtyArea::NoLanes() {
    Lanes none;
    std::fill(std::begin(none.left), std::end(none.left), kNoEdge);
    std::fill(std::begin(none.top), std::end(none.top), kNoEdge);
    std::fill(std::begin(none.right), std::end(none.right), kNoEdge);
    std::fill(std::begin(none.bottom), std::end(none.bottom), kNoEdge);
    std::fill(std::begin(none.added), std::end(none.added), kNoAdded);
    return none;
}

void DirtyArea::ClearLanes(StripLanes* lanes) {
    for (size_t b = 0; b * 8 < lanes->count; ++b) lanes->blocks[b] = NoLanes();
    lanes->count = 0;
}

void DirtyArea::UnpackStrip(size_t strip) const {
    const StripLanes& lanes = stripLanes_[strip];
    const LONG first = LONG(strip) * kStripRows;
    std::vector<Piece>& list = strips_[strip];
    list.clear();
    for (size_t i = 0; i < lanes.count; ++i) {
        const Lanes& q = lanes.blocks[i / 8];
        const size_t k = i % 8;
        list.push_back(Piece{RECT{q.left[k], first + q.top[k], q.right[k], first + q.bottom[k]}, q.added[k]});
    }
}

void DirtyArea::Unpack() const {
    for (size_t s = 0; s < strips_.size(); ++s) UnpackStrip(s);
    unpack_ = false;
}

void DirtyArea::TakeInTexts(const std::vector<RECT>& texts) {
    Finish();
    for (size_t s = 0; s < strips_.size(); ++s) {
        if (StripSize(s) == 0) continue;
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
            if (lanes_) UnpackStrip(s);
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
            ClearLanes(&stripLanes_[s]);
            for (const Piece& d : grown_) AddToStrip(s, d.rect.left, d.rect.top, d.rect.right, d.rect.bottom, d.added);
        }
    }
}

void DirtyArea::CopyTo(std::vector<RECT>* out) const {
    // (After TakeInTexts: nothing is held.)
    if (unpack_) Unpack();
    out->clear();
    for (const std::vector<Piece>& s : strips_)
        for (const Piece& p : s) out->push_back(p.rect);
}

}  // namespace pictura
