// Painting only what changed.  Between BeginFrame and EndFrame the shell
// keeps every drawing call (one per record of a batch) instead of drawing
// it; at EndFrame it lines the frame's calls up with the last frame's: calls
// met in both, in the same order, with the same bytes and camera, and no
// image of theirs changed since, cover the same pixels as before.  Only the
// rectangles of the others (where they drew last frame and where they draw
// now) are painted again, by every call of the frame that reaches them,
// clipped to them: the canvas ends up with exactly the pixels of a whole
// paint.  A frame like the last one paints and presents nothing.  A call
// that only moved (a figure walking, its name above it) is drawn anew where
// it went, from the last frame's look-ups and pixels moved with it.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "KFont2.h"
#include "KRepresentShell2.h"
#include "DirtyArea.h"
#include "KeptCalls.h"

using namespace pictura::kept;
using pictura::DirtyArea;

namespace {

bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// How many calls ahead a call of one frame is looked for in the other.
constexpr size_t kLookAhead = 48;
// The first calls that do not line up are looked for call by call (a
// look at the hashes side by side); past this many the rest of both frames
// is chained by hash.
constexpr int kPlainMisses = 64;
// How many calls ahead the last frame's are fetched into the caches.
constexpr size_t kAhead = 6;

// The calls of one frame by hash: for a hash, its calls in order, and the
// first of them past a point that only moves forward (so that a search
// ahead costs the calls of that hash it passes, not the calls between).
class HashChains {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The tables live in the caller's vectors, kept from frame to frame.
    HashChains(std::vector<uint64_t>& slotHash, std::vector<uint32_t>& slotFirst, std::vector<uint32_t>& next)
        : hash_(slotHash), first_(slotFirst), next_(next) {}

    // Over the calls from `from` on (the questions never reach back of it).
    void Build(const std::vector<uint64_t>& hashes, size_t from) {
        size_t cap = 16;
        while (cap < 2 * (hashes.size() - from)) cap <<= 1;
        // A slot's hash is read only while it holds a call, and every call's
        // link is written below: only the slots are cleared.
        if (hash_.size() < cap) hash_.resize(cap);
        first_.assign(cap, kNone);
        mask_ = cap - 1;
        if (next_.size() < hashes.size()) next_.resize(hashes.size());
        // From the end, so that each hash's slot ends at its first call.
        for (size_t k = hashes.size(); k-- > from;) {
            const size_t p = Probe(hashes[k]);
            next_[k] = first_[p];
            hash_[p] = hashes[k];
            first_[p] = static_cast<uint32_t>(k);
        }
    }
    // The first call with hash h after call `after`; `after` never goes
    // back from one question to the next.
    uint32_t FirstAfter(uint64_t h, size_t after) {
        const size_t p = Probe(h);
        uint32_t c = first_[p];
        while (c != kNone && c <= after) c = next_[c];
        if (first_[p] != kNone) first_[p] = c;
        return c;
    }
    uint32_t Next(uint32_t k) const { return next_[k]; }

private:
    // The slot of h, or the empty slot (first kNone) where it would go.
    size_t Probe(uint64_t h) const {
        for (size_t p = h & mask_;; p = (p + 1) & mask_)
            if (first_[p] == kNone || hash_[p] == h) return p;
    }
    std::vector<uint64_t>& hash_;
    std::vector<uint32_t>& first_;
    std::vector<uint32_t>& next_;
    size_t mask_ = 0;
};
// Past this many rectangles, or this share of the canvas, the frame is
// painted whole (each rectangle is a pass over the frame's calls).
constexpr size_t kMaxDirty = 64;
// After this many compared frames in a row that changed too much, this many
// frames are drawn at once before the next comparison.
constexpr int kCrowdMissesToRun = 2;
constexpr int kCrowdRun = 15;

}  // namespace

void KRepresentShell2::SetChangeTracking(bool on) {
    m_bTracking = on;
    m_bInFrame = false;
    m_bWholeNext = true;
    m_Kept.Clear();
    m_Last.Clear();
    m_bLastWhole = false;
    m_nCrowdMisses = 0;
    m_nCrowdFrames = 0;
}

bool KRepresentShell2::Same(const FrameCall& a, const FrameCall& b) const {
    if (a.fresh || b.fresh || a.op != b.op || a.kind != b.kind || a.singlePlane != b.singlePlane ||
        a.size != b.size || a.originX != b.originX || a.originY != b.originY)
        return false;
    const uint8_t* pa = Bytes(m_Last, a);
    const uint8_t* pb = Bytes(m_Kept, b);
    if (a.op == Op::Record && KeptWithoutName(a.kind)) {
        // As kept: the picture's id, not its name's bytes.
        return a.nameId == b.nameId && std::memcmp(pa, pb, kNameAt) == 0 &&
               std::memcmp(pa + kKeptHintEnd, pb + kKeptHintEnd, a.size - kKeptHintEnd) == 0;
    }
    if (a.op == Op::Record && IsImageKind(a.kind)) {
        const size_t end = std::min<size_t>(a.size, kExtraAt);
        return a.nameId == b.nameId && std::memcmp(pa, pb, kNameAt) == 0 &&
               std::memcmp(pa + kHintEnd, pb + kHintEnd, end - kHintEnd) == 0;
    }
    return std::memcmp(pa, pb, a.size) == 0;
}

void KRepresentShell2::Run(FrameCall& c, bool measure, bool measureOnly) {
    const int ox = m_nOriginX, oy = m_nOriginY;
    m_nOriginX = c.originX;
    m_nOriginY = c.originY;
    if (measure) m_Canvas.SetMeasure(&c.rect, !measureOnly);
    const uint8_t* b = Bytes(m_Kept, c);
    switch (c.op) {
        case Op::Fill: {
            uint16_t pixel = 0;
            std::memcpy(&pixel, b, sizeof pixel);
            m_Canvas.FillClip(pixel);
            break;
        }
        case Op::Record: {
            // Drawn from the kept bytes themselves, with the store's hints
            // the call holds (the kept hint bytes are not part of the call).
            uint8_t* rec = m_Kept.bytes.data() + c.offset;
            const bool image = IsImageKind(c.kind);
            if (measureOnly && !IsImageKind(c.kind)) {
                // Points and lines: the rectangle around their ends.
                int32_t v[6] = {};
                std::memcpy(v, rec, c.kind == DRAW_KIND_POINTS ? 12 : 24);
                int x1 = v[0], y1 = v[1], x2 = v[0], y2 = v[1];
                if (c.kind != DRAW_KIND_POINTS) x2 = v[3], y2 = v[4];
                if (!c.singlePlane) {
                    ToScreen(x1, y1, v[2]);
                    ToScreen(x2, y2, c.kind == DRAW_KIND_POINTS ? v[2] : v[5]);
                }
                RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
                r = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, m_Canvas.GetWidth()),
                         std::min<LONG>(r.bottom, m_Canvas.GetHeight())};
                if (!Empty(r)) c.rect = Empty(c.rect) ? r : Union(c.rect, r);
                break;
            }
            if (!image) {
                ExecBatch(1, rec, c.kind, c.singlePlane);
                break;
            }
            ImagePlan* plan = m_bPlanning && c.kind != DRAW_KIND_SURFACES ? PlanOf(c) : nullptr;
            if (plan && plan->stamp == PlanStamp(m_uPlanFrame)) {
                // Planned already: drawn without a look-up.
                if (plan->result == PlanResult::Draw) {
                    RECT clip;
                    m_Canvas.GetClipRect(&clip);
                    DrawPlanned(*plan, clip);
                }
                break;
            }
            // An image record kept without its name is drawn from a whole
            // copy (the store finds the picture by the id).
            alignas(8) uint8_t whole[kWholeRecord];
            if (KeptWithoutName(c.kind)) {
                WholeRecord(rec, c.size, whole);
                rec = whole;
            }
            std::memcpy(rec + kHintAt, &c.nameId, 4);
            std::memcpy(rec + kHintAt + 4, &c.pos, 2);
            ExecBatch(1, rec, c.kind, c.singlePlane, plan);
            std::memcpy(&c.nameId, rec + kHintAt, 4);
            std::memcpy(&c.pos, rec + kHintAt + 4, 2);
            break;
        }
        case Op::PlainText: {
            PlainHead h;
            std::memcpy(&h, b, sizeof h);
            ExecPlainText(h.fontId, reinterpret_cast<const char*>(b + sizeof h), h.length, h.x, h.y, h.color,
                          h.lineWidth, h.z, h.border);
            break;
        }
        case Op::RichText: {
            RichHead h;
            std::memcpy(&h, b, sizeof h);
            KRichTextParam param = h.param;
            RichCall(h.fontId, &param, reinterpret_cast<const char*>(b + sizeof h), h.length, h.lineWidth, nullptr,
                     nullptr);
            break;
        }
    }
    if (measure) {
        m_Canvas.SetMeasure(nullptr, true);
        c.measured = true;
    }
    m_nOriginX = ox;
    m_nOriginY = oy;
}

KRepresentShell2::ImagePlan* KRepresentShell2::PlanOf(const FrameCall& c) {
    ImagePlan* plan = &m_Plans[static_cast<size_t>(&c - m_Kept.calls.data())];
    const uint64_t now = PlanStamp(m_uPlanFrame);
    if (plan->stamp == now || c.matchOf >= m_LastPlans.size()) return plan;
    // The same call's plan from the last frame's paint, the store unmoved.
    const ImagePlan& last = m_LastPlans[c.matchOf];
    if (last.stamp == PlanStamp(m_uPlanFrame - 1) && !last.screenLater) {
        CopyPlan(*plan, last);
        plan->stamp = now;
    }
    return plan;
}

void KRepresentShell2::DrawKeptNow() {
    ++m_nDrawing;
    for (FrameCall& c : m_Kept.calls) {
        c.rect = RECT{0, 0, 0, 0};
        Run(c, true, false);
    }
    --m_nDrawing;
    m_bDrawAtOnce = true;
}

bool KRepresentShell2::Differences() {
    std::vector<FrameCall>& last = m_Last.calls;
    std::vector<FrameCall>& now = m_Kept.calls;
    std::vector<FrameCall*>& fresh = m_Fresh;  // calls of this frame to measure
    fresh.clear();
    // Calls of pictures changed since the last frame draw anew.
    if (!m_Changed.empty())
        for (FrameCall& c : now)
            if (c.op == Op::Record && IsImageKind(c.kind) && m_Changed.count(c.nameId))
                c.fresh = true;
    // Past this share of the canvas the frame is painted whole: the search
    // stops as soon as the rectangles already found reach it (a crowd on
    // the move is not lined up call by call).
    const int64_t wholeArea = int64_t{m_Canvas.GetWidth()} * m_Canvas.GetHeight() * 7;
    DirtyArea& dirty = m_DirtyArea;
    dirty.Reset(m_Canvas.GetWidth(), m_Canvas.GetHeight());
    bool tooMuch = false;
    auto gone = [&](const FrameCall& c) {
        if (Empty(c.rect)) return;
        dirty.Add(c.rect);
        tooMuch = tooMuch || dirty.Area() * 10 >= wholeArea;
    };
    // The calls' hashes side by side, and each frame's calls by hash: the
    // look-ahead visits only calls whose hash agrees, and compares them whole.
    const std::vector<uint64_t>& lastHash = m_Last.hashes;
    const std::vector<uint64_t>& nowHash = m_Kept.hashes;
    // Built past the first few calls that do not line up, over the calls
    // from there on (a frame that lines up call by call, or nearly, needs
    // none).
    HashChains lastChains(m_ChainHash[0], m_ChainFirst[0], m_ChainNext[0]);
    HashChains nowChains(m_ChainHash[1], m_ChainFirst[1], m_ChainNext[1]);
    bool chains = false;
    int misses = 0;
    // Where a moved call's pixels may be moved with it.
    RECT bounds;
    m_Canvas.GetClipRect(&bounds);
    bounds = RECT{std::max<LONG>(bounds.left, 0), std::max<LONG>(bounds.top, 0),
                  std::min<LONG>(bounds.right, m_Canvas.GetWidth()), std::min<LONG>(bounds.bottom, m_Canvas.GetHeight())};
    size_t i = 0, j = 0;
    while (i < last.size() && j < now.size()) {
        // The last frame's calls, their bytes and plans were made a frame
        // ago and have left the caches: asked for a few calls ahead.
        if (i + 2 * kAhead < last.size()) {
            const char* call = reinterpret_cast<const char*>(&last[i + 2 * kAhead]);
            __builtin_prefetch(call);
            __builtin_prefetch(call + sizeof(FrameCall) - 1);
        }
        if (i + kAhead < last.size()) {
            const uint8_t* bytes = m_Last.bytes.data() + last[i + kAhead].offset;
            __builtin_prefetch(bytes);
            __builtin_prefetch(bytes + kKeptHintEnd + 16);
            if (i + kAhead < m_LastPlans.size()) {
                const char* plan = reinterpret_cast<const char*>(&m_LastPlans[i + kAhead]);
                __builtin_prefetch(plan);
                __builtin_prefetch(plan + sizeof(ImagePlan) - 1);
            }
        }
        // This frame's plans (as old as the last frame's) are written.
        if (j + kAhead < now.size()) {
            const char* plan = reinterpret_cast<const char*>(&m_Plans[j + kAhead]);
            __builtin_prefetch(plan, 1);
            __builtin_prefetch(plan + sizeof(ImagePlan) - 1, 1);
        }
        // A call repeated from the last frame at this place matches it
        // without a look at its bytes.
        if ((now[j].repeatOf == i && !now[j].fresh && !last[i].fresh) ||
            (lastHash[i] == nowHash[j] && Same(last[i], now[j]))) {
            now[j].rect = last[i].rect;
            now[j].measured = last[i].measured;
            now[j].matchOf = static_cast<uint32_t>(i);
            ++i, ++j;
            continue;
        }
        // The same call moved (a walking figure, the name above it) is not
        // looked for further on: it draws anew where it went.
        if (MovedFrom(last[i], now[j], bounds)) {
            gone(last[i++]);
            // Where it went, when known already, beside where it was (the
            // two are joined before they are cut into strips).
            if (now[j].measured) gone(now[j++]);
            else fresh.push_back(&now[j++]);
            if (dirty.Count() > kMaxDirty || tooMuch) return false;
            continue;
        }
        if (!chains && ++misses > kPlainMisses) {
            lastChains.Build(lastHash, i);
            nowChains.Build(nowHash, j);
            chains = true;
        }
        // The nearer of: this frame's call further on in the last frame, the
        // last frame's call further on in this one.
        size_t a = 0, b = 0;
        if (chains) {
            for (uint32_t k = lastChains.FirstAfter(nowHash[j], i); k != HashChains::kNone && k - i <= kLookAhead;
                 k = lastChains.Next(k))
                if (Same(last[k], now[j])) {
                    a = k - i;
                    break;
                }
            for (uint32_t k = nowChains.FirstAfter(lastHash[i], j); k != HashChains::kNone && k - j <= kLookAhead;
                 k = nowChains.Next(k))
                if (Same(last[i], now[k])) {
                    b = k - j;
                    break;
                }
        } else {
            for (size_t k = i + 1, end = std::min(last.size(), i + kLookAhead + 1); k < end && !a; ++k)
                if (lastHash[k] == nowHash[j] && Same(last[k], now[j])) a = k - i;
            for (size_t k = j + 1, end = std::min(now.size(), j + kLookAhead + 1); k < end && !b; ++k)
                if (nowHash[k] == lastHash[i] && Same(last[i], now[k])) b = k - j;
        }
        if (a && (!b || a <= b)) {
            for (size_t k = 0; k < a; ++k) gone(last[i + k]);
            i += a;
        } else if (b) {
            for (size_t k = 0; k < b; ++k) fresh.push_back(&now[j + k]);
            j += b;
        } else {
            gone(last[i++]);
            fresh.push_back(&now[j++]);
        }
        if (dirty.Count() > kMaxDirty || tooMuch) return false;
    }
    for (; i < last.size() && !tooMuch; ++i) gone(last[i]);
    if (tooMuch) return false;
    for (; j < now.size(); ++j) fresh.push_back(&now[j]);
    // Where the new calls draw: laid out and clipped, not drawn.
    ++m_nDrawing;
    for (FrameCall* c : fresh) {
        if (!c->measured) {
            c->rect = RECT{0, 0, 0, 0};
            Run(*c, true, true);
        }
        dirty.Add(c->rect);
    }
    --m_nDrawing;
    dirty.Finish();
    return dirty.Count() <= kMaxDirty && dirty.Area() * 10 < wholeArea;
}

void KRepresentShell2::PaintKept() {
    const RECT whole{0, 0, m_Canvas.GetWidth(), m_Canvas.GetHeight()};
    // The store's lock once for the frame (the new calls measured, then the
    // frame painted), not at every record.
    const auto held = HoldStore();
    if (m_Plans.size() < m_Kept.calls.size()) m_Plans.resize(m_Kept.calls.size());
    ++m_uPlanFrame;
    m_bPlanning = true;
    std::vector<RECT>& dirty = m_Dirty;
    dirty.clear();
    const bool compared = !m_bWholeNext;
    const bool wholeFrame = !compared || !Differences();
    m_bWholeNext = false;
    if (compared) {
        m_nCrowdMisses = wholeFrame ? m_nCrowdMisses + 1 : 0;
        if (m_nCrowdMisses >= kCrowdMissesToRun) m_nCrowdFrames = kCrowdRun;
    }
    if (!wholeFrame) {
        // A line of text cut at a side is drawn glyph by glyph: every
        // rectangle reaching into a text holds all its columns.
        std::vector<RECT>& texts = m_DirtyTexts;
        texts.clear();
        for (const FrameCall& c : m_Kept.calls)
            if ((c.op == Op::PlainText || c.op == Op::RichText) && !Empty(c.rect)) texts.push_back(c.rect);
        m_DirtyArea.TakeInTexts(texts);
        m_DirtyArea.CopyTo(&dirty);
    }
    m_Changed.clear();
    RECT clip;
    m_Canvas.GetClipRect(&clip);
    m_Canvas.SetClipRect(&whole);
    // The check: the last frame's pixels, to paint this one whole over them
    // as well and compare.
    std::vector<uint16_t> before;
    if (m_bCheck && !wholeFrame) before = CanvasCopy();
    ++m_nDrawing;
    if (wholeFrame) {
        for (FrameCall& c : m_Kept.calls) {
            c.rect = RECT{0, 0, 0, 0};
            Run(c, true, false);
        }
    } else {
        // The display learns of each rectangle once; then each call, in
        // order, is drawn into the rectangles it meets (looked for in the
        // strips it crosses).  The rectangles do not overlap: which one is
        // painted first changes no pixel.
        for (const RECT& d : dirty) m_Canvas.SetPaintWindow(&d);
        const int strip = DirtyArea::kStripRows, strips = int(m_DirtyArea.StripCount());
        for (FrameCall& c : m_Kept.calls) {
            if (Empty(c.rect)) continue;
            const int from = std::max<int>(c.rect.top, 0) / strip;
            const int to = std::min<int>(c.rect.bottom - 1, whole.bottom - 1) / strip;
            for (int s = from; s <= to && s < strips; ++s)
                for (const DirtyArea::Piece& d : m_DirtyArea.Strip(size_t(s)))
                    if (Meet(c.rect, d.rect)) {
                        m_Canvas.SetPaintWindow(&d.rect, false);
                        Run(c, false, false);
                    }
        }
        m_Canvas.SetPaintWindow(nullptr);
    }
    --m_nDrawing;
    // The check paints without plans: a plan that outlived its picture
    // shows there.
    m_bPlanning = false;
    if (!before.empty()) CheckAgainstWhole(before);
    m_Canvas.SetClipRect(&clip);
    if (wholeFrame || !dirty.empty()) m_Canvas.UpdateScreen();
}

std::vector<uint16_t> KRepresentShell2::CanvasCopy() {
    std::vector<uint16_t> out;
    KDDSurface* surface = m_Canvas.GetSurface();
    if (!surface || !surface->Pixels()) return out;
    out.assign(surface->Pixels(), surface->Pixels() + size_t(surface->GetWidth()) * size_t(surface->GetHeight()));
    return out;
}

void KRepresentShell2::CheckAgainstWhole(const std::vector<uint16_t>& before) {
    KDDSurface* surface = m_Canvas.GetSurface();
    if (!surface || !surface->Pixels()) return;
    const std::vector<uint16_t> kept = CanvasCopy();
    auto paintWhole = [&] {
        ++m_nDrawing;
        for (FrameCall& c : m_Kept.calls) Run(c, false, false);
        --m_nDrawing;
        return CanvasCopy();
    };
    std::copy(before.begin(), before.end(), surface->Pixels());
    const std::vector<uint16_t> whole = paintWhole();
    // Where no call covers the canvas, a blend lands on what was there: a
    // whole paint blends it once more every frame, a frame painted where it
    // changed leaves it.  The whole paint is no measure for those pixels:
    // they are the ones a second whole paint changes again.
    std::vector<uint16_t> again;
    if (whole != kept) again = paintWhole();
    // The canvas goes on as it would without the check.
    std::copy(kept.begin(), kept.end(), surface->Pixels());
    if (again.empty()) return;
    size_t first = 0;
    while (first < whole.size() && (whole[first] == kept[first] || whole[first] != again[first])) ++first;
    if (first == whole.size()) return;
    const int w = surface->GetWidth();
    std::fprintf(stderr, "presentation: a frame painted where it changed differs from its whole paint at (%d, %d)\n",
                 static_cast<int>(first % size_t(w)), static_cast<int>(first / size_t(w)));
}
