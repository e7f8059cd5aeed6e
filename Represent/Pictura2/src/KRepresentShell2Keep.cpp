// Keeping a frame's drawing calls: every record of a batch and every text
// becomes a call of the frame's list, its bytes kept one after another and
// its hash beside it, to be lined up with the last frame's at its end.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KFont2.h"
#include "engine/IInlinePicEngineSink.h"
#include "KRepresentShell2.h"
#include "KeptCalls.h"

using namespace pictura::kept;

namespace {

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

}  // namespace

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
        if (c.fresh || !LooksHold(m_Last, c)) return false;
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
    // The looks of its inline pictures follow the text (its length tells
    // where it ends): the call is the same as another only while they are.
    bool looks = false, fresh = false;
    if (length > 0 && pictura::InlineSink() && std::memchr(text, 6, size_t(length))) {
        looks = true;
        fresh = !AppendPicLooks(text, length, &m_Kept.bytes);
    }
    const size_t size = m_Kept.bytes.size() - at;
    FrameCall& c = KeepAt(op, at, size, world, Hash(m_Kept.bytes.data() + at, size));
    c.looks = looks;
    c.fresh = fresh;
    return c;
}

bool KRepresentShell2::AppendPicLooks(const char* text, int length, std::vector<uint8_t>* out) {
    IInlinePicEngineSink* sink = pictura::InlineSink();
    if (!sink) return false;
    // Every byte 6 with two bytes after it, also one inside another code's
    // numbers: a look too many costs a comparison, one missed a picture
    // left behind.
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i + 2 < length; ++i) {
        if (t[i] != 6) continue;
        const uint32_t key = sink->PicLookKey(static_cast<uint16_t>(t[i + 1] | t[i + 2] << 8));
        if (key == 0) return false;
        uint8_t bytes[4];
        std::memcpy(bytes, &key, sizeof bytes);
        out->insert(out->end(), bytes, bytes + sizeof bytes);
    }
    return true;
}

bool KRepresentShell2::LooksHold(const FrameList& list, const FrameCall& c) {
    if (!c.looks) return true;
    const uint8_t* b = Bytes(list, c);
    size_t head = 0;
    int32_t length = 0;
    if (c.op == Op::PlainText) {
        PlainHead h;
        std::memcpy(&h, b, sizeof h);
        head = sizeof h;
        length = h.length;
    } else if (c.op == Op::RichText) {
        RichHead h;
        std::memcpy(&h, b, sizeof h);
        head = sizeof h;
        length = h.length;
    } else {
        return false;
    }
    if (length < 0 || head + size_t(length) > c.size) return false;
    std::vector<uint8_t>& now = m_LooksNow;
    now.clear();
    if (!AppendPicLooks(reinterpret_cast<const char*>(b + head), length, &now)) return false;
    const size_t kept = c.size - head - size_t(length);
    return now.size() == kept && std::memcmp(now.data(), b + head + length, kept) == 0;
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
    // Kept straight into the frame's bytes (an image record without its
    // name).
    const size_t at = m_Kept.bytes.size();
    if (!KeptWithoutName(kind)) {
        m_Kept.bytes.insert(m_Kept.bytes.end(), record, record + size);
    } else {
        m_Kept.bytes.insert(m_Kept.bytes.end(), record, record + kNameAt);
        m_Kept.bytes.insert(m_Kept.bytes.end(), record + kHintAt, record + std::min(size, kExtraAt));
    }
    const size_t kept = m_Kept.bytes.size() - at;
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
    FrameCall& c = KeepAt(Op::Record, at, kept, !singlePlane, hash, kind, singlePlane);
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
