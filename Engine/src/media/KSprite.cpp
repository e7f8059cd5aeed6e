/*
 * Loads a sprite into memory of its own and draws its run-encoded frames on g_pCanvas. Both load
 * paths collect palette and frames in locals, hand them over through Adopt once every frame has
 * passed ValidateFrame, and then build the 16-bit palette, so a failed load leaves the sprite as
 * it was. Drawing goes through Placed, which finds the frame and its position. KSpriteCache keeps
 * such sprites as the data of its nodes and deletes them with FreeNode.
 */
#include "engine/KSprite.h"

#include <cstring>

#include "MediaFile.h"
#include "engine/KCanvas.h"
#include "engine/KSprFormat.h"
#include "platform/ByteReader.h"

bool SprValidateFrame(const void* frame, size_t length) { return sprformat::ValidateFrame(frame, length); }

namespace {
// Appends a frame at the next 8-byte boundary of data.
void AppendFrame(std::vector<uint64_t>& data, std::vector<size_t>& starts, std::vector<int>& lengths,
                 const uint8_t* frame, size_t length) {
    // Starts are kept as byte offsets, not pointers, because the resize below may move the buffer.
    // A first frame of 13 bytes takes (13 + 7) / 8 = 2 words, so the next one starts at byte 16.
    const size_t start = data.size() * 8;
    data.resize(data.size() + (length + 7) / 8, 0);
    if (length) std::memcpy(reinterpret_cast<uint8_t*>(data.data()) + start, frame, length);
    starts.push_back(start);
    lengths.push_back(static_cast<int>(length));
}

// The sprite's own header fields from the file's header.
template <class SpriteHeader>
void FromFormat(const sprformat::Header& f, SpriteHeader& h) {
    h.width = f.width;
    h.height = f.height;
    h.centerX = f.centerX;
    h.centerY = f.centerY;
    h.frames = f.frames;
    h.colors = f.colours;
    h.directions = f.directions;
    h.interval = f.interval;
}
}  // namespace

// Replaces everything except m_Pal16, which still belongs to the previous sprite; the caller must
// build it next, from the m_Pal24 and m_nColors set here.
void KSprite::Adopt(const Header& h, std::vector<KPAL24>&& pal, std::vector<uint64_t>&& data,
                    std::vector<size_t>&& starts, std::vector<int>&& lengths) {
    m_nWidth = h.width;
    m_nHeight = h.height;
    m_nCenterX = h.centerX;
    m_nCenterY = h.centerY;
    m_nFrames = h.frames;
    m_nColors = h.colors;
    m_nDirections = h.directions;
    m_nInterval = h.interval;
    m_Pal24 = std::move(pal);
    m_Data = std::move(data);
    m_FrameStart = std::move(starts);
    m_FrameLength = std::move(lengths);
}

int KSprite::LoadFromMemory(const void* bytes, size_t size) {
    sprformat::Header f;
    if (!sprformat::CheckImage(bytes, size, &f)) return 0;
    Header h{};
    FromFormat(f, h);
    // The copy of three bytes a colour relies on KPAL24 being exactly three bytes.
    std::vector<KPAL24> pal(static_cast<size_t>(h.colors));
    if (!pal.empty())  // a sprite may name no colours at all
        std::memcpy(pal.data(), static_cast<const uint8_t*>(bytes) + sprformat::PaletteOffset(), pal.size() * 3);
    const plat::ByteReader r(bytes, size);
    const size_t base = sprformat::DataOffset(f);
    std::vector<uint64_t> data;
    std::vector<size_t> starts;
    std::vector<int> lengths;
    for (int i = 0; i < h.frames; ++i) {
        sprformat::FrameEntry e;
        if (!sprformat::ReadFrameEntry(bytes, size, f, i, &e)) return 0;
        // Table offsets count from the end of the table, hence the base. CheckImage has bounded
        // the range, but the runs inside it are still untested.
        const plat::ByteReader frame = r.sub(base + e.offset, e.length);
        if (!frame.ok() || !sprformat::ValidateFrame(frame.data(), e.length)) return 0;
        AppendFrame(data, starts, lengths, frame.data(), e.length);
    }
    Adopt(h, std::move(pal), std::move(data), std::move(starts), std::move(lengths));
    MakePalette();
    return 1;
}

int KSprite::LoadNamed(const char* name, bool for3D) {
    // Whether offs gets set decides how the frames are fetched below: set means the whole image
    // follows the header, null means each frame is fetched by itself.
    SPROFFS* offs = nullptr;
    SPRHEAD* header = SprGetHeader(name, &offs);
    if (!header) return 0;
    const auto* hb = reinterpret_cast<const uint8_t*>(header);
    sprformat::Header f;
    bool ok = sprformat::ReadHeader(hb, sprformat::kHeaderSize, &f);
    Header h{};
    std::vector<KPAL24> pal;
    std::vector<uint64_t> data;
    std::vector<size_t> starts;
    std::vector<int> lengths;
    if (ok) {
        FromFormat(f, h);
        // The header image holds at least the header, palette and table.
        const size_t tableEnd = sprformat::DataOffset(f);
        pal.resize(static_cast<size_t>(h.colors));
        if (!pal.empty()) std::memcpy(pal.data(), hb + sprformat::PaletteOffset(), pal.size() * 3);
        for (int i = 0; ok && i < h.frames; ++i) {
            sprformat::FrameEntry e;
            ok = sprformat::ReadFrameEntry(hb, tableEnd, f, i, &e);
            if (!ok) break;
            if (offs) {
                // Read whole: the frame table (checked against the image by
                // SprGetHeader) indexes the frames that follow it.
                const uint8_t* frame = hb + tableEnd + e.offset;
                // Failures in this loop are kept in ok instead of returning, so that control still
                // reaches SprReleaseHeader.
                ok = sprformat::ValidateFrame(frame, e.length);
                if (ok) AppendFrame(data, starts, lengths, frame, e.length);
            } else {
                // Stored frame by frame: the table holds each frame's size.
                const size_t length = sprformat::StoredFrameSize(e.length);
                SPRFRAME* frame = SprGetFrame(header, i);
                ok = frame && sprformat::ValidateFrame(frame, length);
                if (ok) AppendFrame(data, starts, lengths, reinterpret_cast<const uint8_t*>(frame), length);
                // The bytes have been copied by now, so the frame is given back before the next is
                // fetched, also when it failed validation.
                SprReleaseFrame(frame);
            }
        }
    }
    // hb points into the header, so nothing may read through it from here on; the palette and
    // frames are already copies.
    SprReleaseHeader(header);
    if (!ok) return 0;
    Adopt(h, std::move(pal), std::move(data), std::move(starts), std::move(lengths));
    // The two palettes differ in pixel format, so a sprite loaded for 3D holds colours that the
    // canvas palette from g_Pal24ToPal16 would not have.
    if (for3D) Make4444Palette();
    else MakePalette();
    return 1;
}

int KSprite::Load(const char* name) { return LoadNamed(name, false); }
int KSprite::LoadFor3D(const char* name) { return LoadNamed(name, true); }

void KSprite::MakePalette() {
    // The palette has all 256 entries whatever the colour count, so any index byte in a run stays
    // in range; unused entries are 0.
    m_Pal16.assign(256, 0);
    g_Pal24ToPal16(m_Pal24.data(), m_Pal16.data(), m_nColors);
}

// Keeps the top four bits of each channel, red highest, and leaves bits 12 to 15 zero. Red 0xFF,
// green 0x80 and blue 0x10 give 0xF81.
void KSprite::Make4444Palette() {
    m_Pal16.assign(256, 0);
    for (int i = 0; i < m_nColors; ++i)
        m_Pal16[i] = static_cast<unsigned short>(((m_Pal24[i].Red >> 4) << 8) | ((m_Pal24[i].Green >> 4) << 4) |
                                                 (m_Pal24[i].Blue >> 4));
}

// Size, centre, directions and interval keep their values; the zero frame count is what makes
// GetFrame return null afterwards.
void KSprite::Free() {
    m_Data.clear();
    m_FrameStart.clear();
    m_FrameLength.clear();
    m_Pal24.clear();
    m_Pal16.clear();
    m_nFrames = 0;
    m_nColors = 0;
}

// The pointer leads into m_Data, so it holds only until the next successful load or Free. The
// 8-byte steps of AppendFrame keep the header fields aligned.
const SPRFRAME* KSprite::GetFrame(int n) const {
    if (n < 0 || n >= m_nFrames || static_cast<size_t>(n) >= m_FrameStart.size()) return nullptr;
    return reinterpret_cast<const SPRFRAME*>(reinterpret_cast<const uint8_t*>(m_Data.data()) + m_FrameStart[n]);
}

int KSprite::GetFrameLength(int n) const { return GetFrame(n) ? m_FrameLength[n] : 0; }

// Wraps to the first frame after the last: with 4 frames, 2 gives 3 and 3 gives 0.
int KSprite::NextFrame(int n) const { return n + 1 >= m_nFrames ? 0 : n + 1; }

template <class F>
void KSprite::Placed(int x, int y, int n, bool centred, F draw) {
    // The shared front of the drawing methods: a bad frame number or a missing canvas draws
    // nothing.
    const SPRFRAME* f = GetFrame(n);
    if (!f || !g_pCanvas) return;
    // The frame holds only a part of the sprite's area, and its offsets put that part back. With x
    // 100, OffsetX 12 and centre 40, drawing lands at 112, or at 72 when centred.
    int px = x + f->OffsetX, py = y + f->OffsetY;
    if (centred) {
        px -= m_nCenterX;
        py -= m_nCenterY;
    }
    draw(*g_pCanvas, px, py, f->Width, f->Height, reinterpret_cast<const uint8_t*>(f) + sizeof(SPRFRAME));
}

void KSprite::Draw(int x, int y, int n) {
    Placed(x, y, n, false, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSprite(px, py, w, h, runs, m_Pal16.data());
    });
}
void KSprite::DrawCenter(int x, int y, int n) {
    Placed(x, y, n, true, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSprite(px, py, w, h, runs, m_Pal16.data());
    });
}
void KSprite::DrawAlpha(int x, int y, int n, int alpha) {
    Placed(x, y, n, false, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSpriteAlpha(px, py, w, h, runs, m_Pal16.data(), alpha);
    });
}
void KSprite::DrawAlphaCenter(int x, int y, int n, int alpha) {
    Placed(x, y, n, true, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSpriteAlpha(px, py, w, h, runs, m_Pal16.data(), alpha);
    });
}
void KSprite::DrawMixColor(int x, int y, int n, int colour, int level) {
    Placed(x, y, n, false, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSpriteMixColor(px, py, w, h, runs, m_Pal16.data(), colour, level);
    });
}
void KSprite::DrawWithColor(int x, int y, int n, int colour, int level) {
    Placed(x, y, n, false, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        c.DrawSpriteWithColor(px, py, w, h, runs, m_Pal16.data(), colour, level);
    });
}
void KSprite::DrawBorder(int x, int y, int n, int colour) {
    Placed(x, y, n, false, [&](KCanvas& c, int px, int py, int w, int h, const uint8_t* runs) {
        // The border takes its one colour from the caller, so no palette is passed.
        c.DrawSpriteBorder(px, py, w, h, colour, runs);
    });
}

int KSprite::GetPixelAlpha(int n, int x, int y) const {
    const SPRFRAME* f = GetFrame(n);
    if (!f) return 0;
    // The point is relative to the position Draw would be given, without the centre shift, so only
    // the frame's offsets come off.
    x -= f->OffsetX;
    y -= f->OffsetY;
    const int w = f->Width, h = f->Height;
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(f) + sizeof(SPRFRAME);
    // Rows have no index and vary in byte length, so the runs must be walked from the top to reach
    // row y.
    for (int row = 0; row <= y; ++row) {
        int col = 0;
        while (col < w) {
            const int len = s[0];
            const uint8_t alpha = s[1];
            // With runs of 3 and 7 pixels and x 5, the first ends at 3 and is passed over; the
            // second reaches 10 and answers.
            if (row == y && x < col + len) return alpha;
            // Palette indices follow only a run whose alpha is not 0. The walk ends because
            // ValidateFrame admitted no run of length zero.
            s += 2 + (alpha ? len : 0);
            col += len;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------

int KSpriteCache::LoadNode(KCacheNode* node) {
    if (!node) return 0;
    auto* sprite = new KSprite;
    // The node's name doubles as the file name. On failure the node is left with null data, so
    // FreeNode has nothing to delete.
    if (!sprite->Load(node->GetName())) {
        delete sprite;
        node->m_lpData = nullptr;
        return 0;
    }
    node->m_lpData = sprite;
    return 1;
}

// Clearing the pointer makes a second call harmless, since deleting null does nothing.
void KSpriteCache::FreeNode(KCacheNode* node) {
    if (!node) return;
    delete static_cast<KSprite*>(node->m_lpData);
    node->m_lpData = nullptr;
}

// The sprite stays the property of its node, so callers must not delete it.
KSprite* KSpriteCache::GetSprite(const char* name, KCacheNode* hint) {
    KCacheNode* node = GetNode(name, hint);
    return node ? static_cast<KSprite*>(node->m_lpData) : nullptr;
}
