// Painting only what changed.  Between BeginFrame and EndFrame the shell
// keeps every drawing call (one per record of a batch) instead of drawing
// it; at EndFrame it lines the frame's calls up with the last frame's: calls
// met in both, in the same order, with the same bytes and camera, and no
// image of theirs changed since, cover the same pixels as before.  Only the
// rectangles of the others (where they drew last frame and where they draw
// now) are painted again, by every call of the frame that reaches them,
// clipped to them: the canvas ends up with exactly the pixels of a whole
// paint.  A frame like the last one paints and presents nothing.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "KFont2.h"
#include "KRepresentShell2.h"

namespace {

bool IsImageKind(int kind) {
    return kind == DRAW_KIND_IMAGES || kind == DRAW_KIND_IMAGE_PARTS || kind == DRAW_KIND_IMAGE_PARTS_EX ||
           kind == DRAW_KIND_SURFACES;
}

// The store's hints (name id and position) of an image record.
constexpr size_t kHintAt = 160, kHintEnd = 166;
constexpr size_t kNameAt = 32, kNameBytes = 128;
// Bytes the shell never reads (the extended part record's tail).
constexpr size_t kExtraAt = sizeof(KDrawImagePart);
static_assert(kExtraAt > kHintEnd && sizeof(KDrawImage) >= kHintEnd);

// A quick first check before the bytes are compared: eight bytes at a step,
// each word multiplied into its own lane so that the steps do not wait on
// one another.
uint64_t Hash(const uint8_t* p, size_t n) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t a = 0x243F6A8885A308D3ull ^ n, b = 0x13198A2E03707344ull;
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, p + i + 8, 8);
        a = (a ^ x) * kMul;
        b = (b ^ y) * kMul;
        a ^= a >> 29;
        b ^= b >> 31;
    }
    // The last bytes in one or two reads (that may overlap those before).
    const size_t rest = n - i;
    if (rest >= 8) {
        uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, p + n - 8, 8);
        a = (a ^ x) * kMul;
        b = (b ^ y) * kMul;
    } else if (rest >= 4) {
        uint32_t x, y;
        std::memcpy(&x, p + i, 4);
        std::memcpy(&y, p + n - 4, 4);
        a = (a ^ (uint64_t{x} | (uint64_t{y} << 32))) * kMul;
    } else if (rest > 0) {
        a = (a ^ (uint64_t{p[i]} | (uint64_t{p[i + rest / 2]} << 8) | (uint64_t{p[n - 1]} << 16))) * kMul;
    }
    uint64_t h = (a ^ (b * 0xC2B2AE3D27D4EB4Full)) * kMul;
    return h ^ (h >> 32);
}

// Whether n bytes agree, for the few bytes of a record's fields: words
// read whole (the last one overlapping those before) instead of a call.
bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    if (n < 8) {
        if (n < 4) {
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i]) return false;
            return true;
        }
        uint32_t x[2], y[2];
        std::memcpy(&x[0], a, 4);
        std::memcpy(&x[1], a + n - 4, 4);
        std::memcpy(&y[0], b, 4);
        std::memcpy(&y[1], b + n - 4, 4);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    uint64_t diff = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        diff |= x ^ y;
    }
    uint64_t x, y;
    std::memcpy(&x, a + n - 8, 8);
    std::memcpy(&y, b + n - 8, 8);
    return (diff | (x ^ y)) == 0;
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool Meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
int64_t Area(const RECT& r) { return Empty(r) ? 0 : int64_t{r.right - r.left} * (r.bottom - r.top); }

// Adds r to a short list of rectangles: ones that overlap, or whose union
// costs little more than both, become one.
void AddDirty(std::vector<RECT>* list, RECT r) {
    if (Empty(r)) return;
    // No two rectangles of the list would become one, and they do not
    // overlap: one inside a rectangle of the list leaves the list as it is
    // (but for the order, which paints nothing differently).
    for (const RECT& d : *list)
        if (d.left <= r.left && d.top <= r.top && r.right <= d.right && r.bottom <= d.bottom) return;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < list->size(); ++i) {
            const RECT& d = (*list)[i];
            const RECT u = Union(d, r);
            if (Meet(d, r) || Area(u) <= (Area(d) + Area(r)) * 5 / 4 + 1024) {
                r = u;
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    list->push_back(r);
}

// A kept text call: its numbers, then its bytes.
#pragma pack(push, 1)
struct PlainHead {
    int32_t fontId, x, y, lineWidth, z, length;
    uint32_t color, border;
};
struct RichHead {
    int32_t fontId, lineWidth, length;
    KRichTextParam param;
};
#pragma pack(pop)

// How many calls ahead a call of one frame is looked for in the other.
constexpr size_t kLookAhead = 48;
// The first calls that do not line up are looked for call by call (a
// look at the hashes side by side); past this many the rest of both frames
// is chained by hash.
constexpr int kPlainMisses = 64;
// How many calls ahead the last frame's are fetched into the caches.
constexpr size_t kAhead = 6;

// The screen point of a call's (x, y, z) under its camera, as ToScreen
// gives it; false when it does not fit an int (or is the kept pen's mark).
bool ScreenPoint(int32_t x, int32_t y, int32_t z, bool world, int ox, int oy, int64_t* sx, int64_t* sy) {
    int64_t px = x, py = y;
    if (world) {
        px = int64_t{x} - ox;
        py = int64_t{y / 2} - static_cast<int32_t>((static_cast<int64_t>(z) * 887) >> 10) - oy;
    }
    *sx = px;
    *sy = py;
    auto fits = [](int64_t v) { return v > INT32_MIN && v <= INT32_MAX; };
    return fits(px) && fits(py);
}

// r moved by (dx, dy), when it stays within int.
bool MovedRect(const RECT& r, int64_t dx, int64_t dy, RECT* out) {
    const int64_t v[4] = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    for (int64_t e : v)
        if (e < INT32_MIN || e > INT32_MAX) return false;
    *out = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
    return true;
}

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
// painted whole.
constexpr size_t kMaxDirty = 24;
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

int KRepresentShell2::KeptCallMark(uint32_t* frame) {
    if (!Keeping() || m_bDrawAtOnce) return -1;
    if (frame) *frame = m_uFrame;
    return static_cast<int>(m_Kept.calls.size());
}

bool KRepresentShell2::RepeatKeptCalls(uint32_t frame, int from, int to) {
    if (!Keeping() || m_bDrawAtOnce || !m_bLastWhole || frame + 1 != m_uFrame) return false;
    if (from < 0 || to < from || static_cast<size_t>(to) > m_Last.calls.size()) return false;
    bool penKept = false;
    for (int i = from; i < to; ++i) {
        const FrameCall& c = m_Last.calls[size_t(i)];
        // Inline pictures may look different in this frame.
        if (c.fresh) return false;
        if (i > from && c.offset != m_Last.calls[size_t(i) - 1].offset + m_Last.calls[size_t(i) - 1].size) return false;
        if (c.op == Op::PlainText) {
            PlainHead h;
            std::memcpy(&h, Bytes(m_Last, c), sizeof h);
            penKept = penKept || (h.z == REPRESENT_SCREEN_Z && (h.x == KFont2::kPenKeep || h.y == KFont2::kPenKeep));
        }
    }
    if (penKept) m_bWholeNext = true;
    if (from == to) return true;
    // A list keeps its calls' bytes one after another: the run's bytes
    // come over in one piece and each call moves by the same amount.
    const uint32_t first = m_Last.calls[size_t(from)].offset;
    const FrameCall& end = m_Last.calls[size_t(to) - 1];
    const uint32_t bytes = end.offset + end.size - first;
    const int64_t shift = static_cast<int64_t>(m_Kept.bytes.size()) - int64_t{first};
    m_Kept.bytes.insert(m_Kept.bytes.end(), m_Last.bytes.data() + first, m_Last.bytes.data() + first + bytes);
    for (int i = from; i < to; ++i) {
        FrameCall c = m_Last.calls[size_t(i)];
        c.repeatOf = static_cast<uint32_t>(i);
        c.matchOf = UINT32_MAX;
        c.offset = static_cast<uint32_t>(c.offset + shift);
        // A record's pixels are measured again unless the call is found in
        // the last frame (its picture may have changed since).
        if (c.op == Op::Record || c.op == Op::PlainText) {
            c.rect = RECT{0, 0, 0, 0};
            c.measured = false;
        }
        m_Kept.calls.push_back(c);
        m_Kept.hashes.push_back(m_Last.hashes[size_t(i)]);
    }
    return true;
}

void KRepresentShell2::DrawnOutside() {
    // Drawn on the canvas outside a kept frame: the next one is painted whole.
    if (m_bTracking && m_nDrawing == 0) m_bWholeNext = true;
}

void KRepresentShell2::ImageChanged(const char* name) {
    if (m_bTracking && name) m_Changed.insert(ImageNameId(name, kNameBytes));
}

KRepresentShell2::FrameCall& KRepresentShell2::Keep(Op op, const void* bytes, size_t size, bool world) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    const size_t at = m_Kept.bytes.size();
    m_Kept.bytes.insert(m_Kept.bytes.end(), from, from + size);
    return KeepAt(op, at, size, world, Hash(from, size));
}

KRepresentShell2::FrameCall& KRepresentShell2::KeepText(Op op, const void* head, size_t headSize, const char* text,
                                                        int length, bool world) {
    // Written straight into the frame's bytes, and hashed there.
    const size_t at = m_Kept.bytes.size();
    const auto* h = static_cast<const uint8_t*>(head);
    m_Kept.bytes.insert(m_Kept.bytes.end(), h, h + headSize);
    if (length > 0) m_Kept.bytes.insert(m_Kept.bytes.end(), text, text + length);
    const size_t size = m_Kept.bytes.size() - at;
    return KeepAt(op, at, size, world, Hash(m_Kept.bytes.data() + at, size));
}

KRepresentShell2::FrameCall& KRepresentShell2::KeepAt(Op op, size_t at, size_t size, bool world, uint64_t hash,
                                                      int kind, int singlePlane) {
    FrameCall& c = m_Kept.calls.emplace_back();
    c.op = op;
    c.kind = static_cast<uint8_t>(kind);
    c.singlePlane = static_cast<uint8_t>(singlePlane ? 1 : 0);
    c.offset = static_cast<uint32_t>(at);
    c.size = static_cast<uint32_t>(size);
    if (world) {
        c.originX = m_nOriginX;
        c.originY = m_nOriginY;
    }
    m_Kept.hashes.push_back(hash ^ (uint64_t(uint32_t(c.originX)) * 0x9E3779B97F4A7C15ull) ^
                            (uint64_t(uint32_t(c.originY)) * 0xC2B2AE3D27D4EB4Full) ^ (uint64_t(op) << 56) ^
                            (uint64_t(c.kind) << 48) ^ (uint64_t(c.singlePlane) << 40));
    return c;
}

void KRepresentShell2::Kept(FrameCall& c) {
    if (!m_bDrawAtOnce) return;
    // Kept for the next frame's comparison, and drawn now.
    ++m_nDrawing;
    c.rect = RECT{0, 0, 0, 0};
    Run(c, true, false);
    --m_nDrawing;
}

void KRepresentShell2::KeepRecord(const uint8_t* record, size_t size, int kind, int singlePlane, uint32_t id,
                                  int16_t pos) {
    // Kept straight into the frame's bytes.
    const size_t at = m_Kept.bytes.size();
    m_Kept.bytes.insert(m_Kept.bytes.end(), record, record + size);
    // Hashed from the caller's bytes: the copy's are still on their way.
    const uint8_t* copy = record;
    uint64_t hash = 0;
    if (IsImageKind(kind)) {
        // An image record is its picture's id (the store knows pictures by
        // it, whatever the name's case or what follows its end in the field)
        // and the bytes around the name and the store's hints.
        const size_t end = std::min(size, kExtraAt);
        hash = Hash(copy, kNameAt) ^ (Hash(copy + kHintEnd, end - kHintEnd) * 0xC2B2AE3D27D4EB4Full) ^
               (uint64_t{id} * 0x9E3779B97F4A7C15ull);
    } else {
        hash = Hash(copy, size);
    }
    // The camera matters to records in world points only.
    FrameCall& c = KeepAt(Op::Record, at, size, !singlePlane, hash, kind, singlePlane);
    c.nameId = id;
    c.pos = pos;
    Kept(c);
}

void KRepresentShell2::DrawBatch(int count, void* records, int kind, int singlePlane) {
    if (count <= 0 || !records) return;
    auto* rec = static_cast<uint8_t*>(records);
    if (!Keeping()) {
        DrawnOutside();
        ExecBatch(count, rec, kind, singlePlane);
        return;
    }
    const size_t stride = DrawRecordSize(kind);
    if (stride == 0 || (kind == DRAW_KIND_SURFACES && !singlePlane)) return;  // draws nothing
    if (!IsImageKind(kind)) {
        for (int i = 0; i < count; ++i, rec += stride) KeepRecord(rec, stride, kind, singlePlane, 0, -1);
        return;
    }
    // The store's hints go back to the caller as when drawn at once.  Only
    // an extended batch needs to know here whether a sprite's frame exists
    // (a missing one ends it); the others look their frames up when they
    // are painted, and a call painted nowhere never touches its frame.
    const auto held = HoldStore();
    for (int i = 0; i < count; ++i, rec += stride) {
        if (i + 1 < count) {
            int16_t next = -1;
            std::memcpy(&next, rec + stride + 164, 2);
            m_Store.Prefetch(next);
        }
        int type = 0;
        std::memcpy(&type, rec + 30, 2);
        type = static_cast<int16_t>(type);
        if (kind == DRAW_KIND_IMAGE_PARTS_EX) type = IMAGE_TYPE_SPRITE;
        if (type != IMAGE_TYPE_BITMAP16 && type != IMAGE_TYPE_SPRITE) continue;
        const bool wantFrame = kind == DRAW_KIND_IMAGE_PARTS_EX;
        uint32_t id = 0;
        int16_t pos = -1, frame = 0;
        std::memcpy(&id, rec + 160, 4);
        std::memcpy(&pos, rec + 164, 2);
        std::memcpy(&frame, rec + 166, 2);
        KFrameRef f;
        const void* data =
            kind == DRAW_KIND_SURFACES
                ? m_Store.FetchHeld(reinterpret_cast<const char*>(rec + kNameAt), &id, &pos, 0, IMAGE_TYPE_BITMAP16,
                                    nullptr, nullptr, kNameBytes)
                : m_Store.FetchHeld(reinterpret_cast<const char*>(rec + kNameAt), &id, &pos,
                                    type != IMAGE_TYPE_SPRITE ? 0 : wantFrame ? frame : -1, type, &f, nullptr,
                                    kNameBytes);
        std::memcpy(rec + 160, &id, 4);
        std::memcpy(rec + 164, &pos, 2);
        // A picture missing from an extended batch ends the batch.
        if (!data && kind == DRAW_KIND_IMAGE_PARTS_EX) break;
        KeepRecord(rec, stride, kind, singlePlane, id, pos);
    }
}

void KRepresentShell2::DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color,
                                     int lineWidth, int z, uint32_t borderColor) {
    if (!Keeping()) {
        DrawnOutside();
        ExecPlainText(fontId, text, length, x, y, color, lineWidth, z, borderColor);
        return;
    }
    if (!text || !FontById(fontId)) return;
    if (length == -1) length = static_cast<int>(std::strlen(text));
    if (length < 0) length = 0;
    const PlainHead head{fontId, x, y, lineWidth, z, length, color, borderColor};
    FrameCall& c = KeepText(Op::PlainText, &head, sizeof head, text, length, z != REPRESENT_SCREEN_Z);
    // A pen kept from the text before depends on every call before it.
    if (z == REPRESENT_SCREEN_Z && (x == KFont2::kPenKeep || y == KFont2::kPenKeep)) m_bWholeNext = true;
    // Inline pictures may change from frame to frame.
    if (pictura::InlineSink() && std::memchr(text, 6, size_t(length))) c.fresh = true;
    Kept(c);
}

int KRepresentShell2::DrawRichText(int fontId, KRichTextParam* param, const char* text, int length,
                                   int lineWidth) {
    if (!Keeping()) {
        DrawnOutside();
        const int r = RichCall(fontId, param, text, length, lineWidth, nullptr, nullptr);
        return r < 0 ? 0 : r;
    }
    if (!param || !FontById(fontId) || fontId <= 0) return 0;
    if (!text) length = 0;
    if (length < 0) length = 0;
    const RichHead head{fontId, lineWidth, length, *param};
    FrameCall& c = KeepText(Op::RichText, &head, sizeof head, text, length, param->z != REPRESENT_SCREEN_Z);
    if (pictura::InlineSink() && length && std::memchr(text, 6, size_t(length))) c.fresh = true;
    Kept(c);
    // The same call at the same place of the last frame gave the answer.
    const size_t at = m_Kept.calls.size() - 1;
    if (!m_bDrawAtOnce && !c.fresh && at < m_Last.calls.size() && m_Last.calls[at].measured &&
        m_Last.hashes[at] == m_Kept.hashes[at] && Same(m_Last.calls[at], c)) {
        const FrameCall& last = m_Last.calls[at];
        c.rect = last.rect;
        c.measured = true;
        c.answer = last.answer;
        c.answerX = last.answerX;
        c.answerY = last.answerY;
        param->x = c.answerX;
        param->y = c.answerY;
        return c.answer;
    }
    // The answer (and the caller's converted point) from a layout that
    // draws nothing; it measures the call as well.
    RECT rect{0, 0, 0, 0};
    ++m_nDrawing;
    m_Canvas.SetMeasure(&rect, false);
    const int r = RichCall(fontId, param, text ? text : "", length, lineWidth, nullptr, nullptr);
    m_Canvas.SetMeasure(nullptr, true);
    --m_nDrawing;
    FrameCall& kept = m_Kept.calls.back();
    kept.answer = r < 0 ? 0 : r;
    kept.answerX = param->x;
    kept.answerY = param->y;
    if (!m_bDrawAtOnce) {
        kept.rect = rect;
        kept.measured = true;
    }
    return kept.answer;
}

bool KRepresentShell2::Same(const FrameCall& a, const FrameCall& b) const {
    if (a.fresh || b.fresh || a.op != b.op || a.kind != b.kind || a.singlePlane != b.singlePlane ||
        a.size != b.size || a.originX != b.originX || a.originY != b.originY)
        return false;
    const uint8_t* pa = Bytes(m_Last, a);
    const uint8_t* pb = Bytes(m_Kept, b);
    if (a.op == Op::Record && IsImageKind(a.kind)) {
        // As kept: the picture's id, not its name's bytes.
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

bool KRepresentShell2::Differences(std::vector<RECT>* dirty) {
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
    bool tooMuch = false;
    auto gone = [&](const FrameCall& c) {
        if (Empty(c.rect)) return;
        AddDirty(dirty, c.rect);
        int64_t area = 0;
        for (const RECT& d : *dirty) area += Area(d);
        tooMuch = tooMuch || area * 10 >= wholeArea;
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
            __builtin_prefetch(bytes + kHintAt);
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
            fresh.push_back(&now[j++]);
            if (dirty->size() > kMaxDirty || tooMuch) return false;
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
        if (dirty->size() > kMaxDirty || tooMuch) return false;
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
        AddDirty(dirty, c->rect);
    }
    --m_nDrawing;
    int64_t area = 0;
    for (const RECT& d : *dirty) area += Area(d);
    return dirty->size() <= kMaxDirty && area * 10 < wholeArea;
}

bool KRepresentShell2::MovedFrom(const FrameCall& was, FrameCall& c, const RECT& bounds) {
    if (was.fresh || c.fresh || was.op != c.op || was.size != c.size) return false;
    const uint8_t* pa = Bytes(m_Last, was);
    const uint8_t* pb = Bytes(m_Kept, c);
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    if (c.op == Op::Record && !IsImageKind(c.kind)) {
        // A point, line or rectangle (a life bar) of the same colour with
        // both ends moved alike: measured from its ends like a new one.
        if (was.kind != c.kind || was.singlePlane != c.singlePlane) return false;
        const bool point = c.kind == DRAW_KIND_POINTS;
        const size_t colourAt = point ? 12 : 24;
        if (c.size < colourAt || !SameBytes(pa + colourAt, pb + colourAt, c.size - colourAt)) return false;
        int32_t va[6] = {}, vb[6] = {};
        std::memcpy(va, pa, colourAt);
        std::memcpy(vb, pb, colourAt);
        const bool world = !c.singlePlane;
        for (size_t e = 0; e < colourAt / 12; ++e) {
            int64_t ex = 0, ey = 0, fx = 0, fy = 0;
            if (!ScreenPoint(va[3 * e], va[3 * e + 1], va[3 * e + 2], world, was.originX, was.originY, &ex, &ey) ||
                !ScreenPoint(vb[3 * e], vb[3 * e + 1], vb[3 * e + 2], world, c.originX, c.originY, &fx, &fy))
                return false;
            if (e == 0) {
                ax = fx - ex, ay = fy - ey;
            } else if (fx - ex != ax || fy - ey != ay) {
                return false;
            }
        }
        return true;
    }
    if (c.op == Op::Record) {
        // Everything but the point the same: the picture (by id), its frame,
        // the mode, colours, part and the rest of the record.
        if (!IsImageKind(c.kind) || c.kind == DRAW_KIND_SURFACES || was.kind != c.kind ||
            was.singlePlane != c.singlePlane || was.nameId != c.nameId)
            return false;
        const size_t end = std::min<size_t>(c.size, kExtraAt);
        if (!SameBytes(pa + 12, pb + 12, kNameAt - 12) || !SameBytes(pa + kHintEnd, pb + kHintEnd, end - kHintEnd))
            return false;
        int32_t va[3], vb[3];
        std::memcpy(va, pa, sizeof va);
        std::memcpy(vb, pb, sizeof vb);
        const bool world = !c.singlePlane;
        if (!ScreenPoint(va[0], va[1], va[2], world, was.originX, was.originY, &ax, &ay) ||
            !ScreenPoint(vb[0], vb[1], vb[2], world, c.originX, c.originY, &bx, &by))
            return false;
    } else if (c.op == Op::PlainText) {
        // The same text, font, colours and width: only where it starts.
        PlainHead ha, hb;
        std::memcpy(&ha, pa, sizeof ha);
        std::memcpy(&hb, pb, sizeof hb);
        const bool world = hb.z != REPRESENT_SCREEN_Z;
        if (ha.fontId != hb.fontId || ha.lineWidth != hb.lineWidth || ha.length != hb.length ||
            ha.color != hb.color || ha.border != hb.border || (ha.z != REPRESENT_SCREEN_Z) != world ||
            !SameBytes(pa + sizeof ha, pb + sizeof hb, c.size - sizeof hb))
            return false;
        // A text at the kept pen starts where the one before it ended.
        if (!ScreenPoint(ha.x, ha.y, ha.z, world, was.originX, was.originY, &ax, &ay) ||
            !ScreenPoint(hb.x, hb.y, hb.z, world, c.originX, c.originY, &bx, &by))
            return false;
    } else {
        return false;
    }
    const int64_t dx = bx - ax, dy = by - ay;
    if (c.op == Op::Record) {
        // The last frame's plan moved, made in its paint with the store as
        // it is now; none, and the call is planned when it is measured.
        const size_t at = static_cast<size_t>(&was - m_Last.calls.data());
        if (at >= m_LastPlans.size()) return true;
        const ImagePlan& lp = m_LastPlans[at];
        if (lp.stamp != PlanStamp(m_uPlanFrame - 1) || lp.screenLater) return true;
        RECT draw{lp.drawX, lp.drawY, lp.drawX, lp.drawY}, part;
        if (!MovedRect(draw, dx, dy, &draw) || !MovedRect(lp.partRect, dx, dy, &part)) return true;
        ImagePlan& p = m_Plans[static_cast<size_t>(&c - m_Kept.calls.data())];
        CopyPlan(p, lp);
        p.drawX = draw.left;
        p.drawY = draw.top;
        p.partRect = part;
        p.stamp = PlanStamp(m_uPlanFrame);
    }
    // Pixels clipped by nothing (all inside the bounds, on no side) are the
    // same pixels moved, and cut by the bounds where they leave them.
    const RECT& r = was.rect;
    if (!was.measured || Empty(r) || r.left <= bounds.left || r.top <= bounds.top || r.right >= bounds.right ||
        r.bottom >= bounds.bottom)
        return true;
    RECT moved;
    if (MovedRect(r, dx, dy, &moved)) {
        moved = RECT{std::max(moved.left, bounds.left), std::max(moved.top, bounds.top),
                     std::min(moved.right, bounds.right), std::min(moved.bottom, bounds.bottom)};
        c.rect = Empty(moved) ? RECT{0, 0, 0, 0} : moved;
        c.measured = true;
    }
    return true;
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
    const bool wholeFrame = !compared || !Differences(&dirty);
    m_bWholeNext = false;
    if (compared) {
        m_nCrowdMisses = wholeFrame ? m_nCrowdMisses + 1 : 0;
        if (m_nCrowdMisses >= kCrowdMissesToRun) m_nCrowdFrames = kCrowdRun;
    }
    if (!wholeFrame) TakeInWholeTexts(&dirty);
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
        for (RECT d : dirty) {
            d = RECT{std::max(d.left, whole.left), std::max(d.top, whole.top), std::min(d.right, whole.right),
                     std::min(d.bottom, whole.bottom)};
            if (Empty(d)) continue;
            m_Canvas.SetPaintWindow(&d);
            for (FrameCall& c : m_Kept.calls)
                if (Meet(c.rect, d)) Run(c, false, false);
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

void KRepresentShell2::TakeInWholeTexts(std::vector<RECT>* dirty) {
    // A line of text is drawn in one piece unless a side of it is cut, then
    // glyph by glyph: a rectangle that reaches into a text takes all of it
    // in (and rectangles that come to overlap become one).
    auto contains = [](const RECT& outer, const RECT& r) {
        return outer.left <= r.left && outer.top <= r.top && r.right <= outer.right && r.bottom <= outer.bottom;
    };
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<RECT>& out = m_DirtyOut;
        out.clear();
        for (RECT d : *dirty) {
            for (const FrameCall& c : m_Kept.calls)
                if ((c.op == Op::PlainText || c.op == Op::RichText) && Meet(c.rect, d) && !contains(d, c.rect)) {
                    d = Union(d, c.rect);
                    grew = true;
                }
            AddDirty(&out, d);
        }
        dirty->swap(out);
    }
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
    std::copy(before.begin(), before.end(), surface->Pixels());
    ++m_nDrawing;
    for (FrameCall& c : m_Kept.calls) Run(c, false, false);
    --m_nDrawing;
    const std::vector<uint16_t> whole = CanvasCopy();
    if (whole == kept) return;
    size_t first = 0;
    while (whole[first] == kept[first]) ++first;
    const int w = surface->GetWidth();
    std::fprintf(stderr, "presentation: a frame painted where it changed differs from its whole paint at (%d, %d)\n",
                 static_cast<int>(first % size_t(w)), static_cast<int>(first / size_t(w)));
}
