#include "engine/KSprite.h"

#include <cstring>

#include "MediaFile.h"
#include "engine/KCanvas.h"
#include "platform/ByteReader.h"

bool SprValidateFrame(const void* frame, size_t length) {
    if (!frame || length < sizeof(SPRFRAME)) return false;
    plat::ByteReader r(frame, length);
    const int width = r.u16(), height = r.u16();
    r.skip(4);
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const int n = r.u8();
            const uint8_t alpha = r.u8();
            if (!r.ok() || n == 0 || n > width - x) return false;
            if (alpha && !r.skip(static_cast<size_t>(n))) return false;
            x += n;
        }
    }
    return r.ok();
}

namespace {
// Appends a frame at the next 8-byte boundary of data.
void AppendFrame(std::vector<uint64_t>& data, std::vector<size_t>& starts, std::vector<int>& lengths,
                 const uint8_t* frame, size_t length) {
    const size_t start = data.size() * 8;
    data.resize(data.size() + (length + 7) / 8, 0);
    std::memcpy(reinterpret_cast<uint8_t*>(data.data()) + start, frame, length);
    starts.push_back(start);
    lengths.push_back(static_cast<int>(length));
}

bool ReadHeader(const uint8_t* h, int& width, int& height, int& cx, int& cy, int& frames, int& colors, int& dirs,
                int& interval) {
    if (h[0] != 'S' || h[1] != 'P' || h[2] != 'R') return false;
    width = plat::LoadLE16(h + 4);
    height = plat::LoadLE16(h + 6);
    cx = plat::LoadLE16(h + 8);
    cy = plat::LoadLE16(h + 10);
    frames = plat::LoadLE16(h + 12);
    colors = plat::LoadLE16(h + 14);
    dirs = plat::LoadLE16(h + 16);
    interval = plat::LoadLE16(h + 18);
    return colors <= 256;
}
}  // namespace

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
    plat::ByteReader r(bytes, size);
    const uint8_t* head = r.view(32);
    if (!head) return 0;
    Header h{};
    if (!ReadHeader(head, h.width, h.height, h.centerX, h.centerY, h.frames, h.colors, h.directions, h.interval))
        return 0;
    std::vector<KPAL24> pal(static_cast<size_t>(h.colors));
    if (!r.bytes(pal.data(), pal.size() * 3)) return 0;
    plat::ByteReader table = r.take(static_cast<size_t>(h.frames) * 8);
    if (!table.ok()) return 0;
    const size_t base = r.pos();
    std::vector<uint64_t> data;
    std::vector<size_t> starts;
    std::vector<int> lengths;
    for (int i = 0; i < h.frames; ++i) {
        const uint32_t offset = table.u32(), length = table.u32();
        const plat::ByteReader frame = r.sub(base + offset, length);
        if (!table.ok() || !frame.ok() || !SprValidateFrame(frame.data(), length)) return 0;
        AppendFrame(data, starts, lengths, frame.data(), length);
    }
    Adopt(h, std::move(pal), std::move(data), std::move(starts), std::move(lengths));
    MakePalette();
    return 1;
}

int KSprite::LoadNamed(const char* name, bool for3D) {
    SPROFFS* offs = nullptr;
    SPRHEAD* header = SprGetHeader(name, &offs);
    if (!header) return 0;
    const auto* hb = reinterpret_cast<const uint8_t*>(header);
    Header h{};
    bool ok = ReadHeader(hb, h.width, h.height, h.centerX, h.centerY, h.frames, h.colors, h.directions, h.interval);
    std::vector<KPAL24> pal;
    std::vector<uint64_t> data;
    std::vector<size_t> starts;
    std::vector<int> lengths;
    if (ok) {
        pal.resize(static_cast<size_t>(h.colors));
        std::memcpy(pal.data(), hb + 32, pal.size() * 3);
        const uint8_t* table = hb + 32 + 3 * h.colors;
        if (offs) {
            // Read whole: the frame table (checked against the image) indexes
            // the frames that follow it.
            const uint8_t* frames = reinterpret_cast<const uint8_t*>(offs) + 8 * h.frames;
            for (int i = 0; ok && i < h.frames; ++i) {
                const uint8_t* f = frames + plat::LoadLE32(table + 8 * i);
                const uint32_t length = plat::LoadLE32(table + 8 * i + 4);
                ok = SprValidateFrame(f, length);
                if (ok) AppendFrame(data, starts, lengths, f, length);
            }
        } else {
            // Stored frame by frame: the table holds each frame's length.
            for (int i = 0; ok && i < h.frames; ++i) {
                const int32_t stored = static_cast<int32_t>(plat::LoadLE32(table + 8 * i + 4));
                const size_t length = stored < 0 ? 0u - static_cast<uint32_t>(stored) : static_cast<uint32_t>(stored);
                SPRFRAME* f = SprGetFrame(header, i);
                ok = f && SprValidateFrame(f, length);
                if (ok) AppendFrame(data, starts, lengths, reinterpret_cast<const uint8_t*>(f), length);
                SprReleaseFrame(f);
            }
        }
    }
    SprReleaseHeader(header);
    if (!ok) return 0;
    Adopt(h, std::move(pal), std::move(data), std::move(starts), std::move(lengths));
    if (for3D) Make4444Palette();
    else MakePalette();
    return 1;
}

int KSprite::Load(const char* name) { return LoadNamed(name, false); }
int KSprite::LoadFor3D(const char* name) { return LoadNamed(name, true); }

void KSprite::MakePalette() {
    m_Pal16.assign(256, 0);
    g_Pal24ToPal16(m_Pal24.data(), m_Pal16.data(), m_nColors);
}

void KSprite::Make4444Palette() {
    m_Pal16.assign(256, 0);
    for (int i = 0; i < m_nColors; ++i)
        m_Pal16[i] = static_cast<unsigned short>(((m_Pal24[i].Red >> 4) << 8) | ((m_Pal24[i].Green >> 4) << 4) |
                                                 (m_Pal24[i].Blue >> 4));
}

void KSprite::Free() {
    m_Data.clear();
    m_FrameStart.clear();
    m_FrameLength.clear();
    m_Pal24.clear();
    m_Pal16.clear();
    m_nFrames = 0;
    m_nColors = 0;
}

const SPRFRAME* KSprite::GetFrame(int n) const {
    if (n < 0 || n >= m_nFrames || static_cast<size_t>(n) >= m_FrameStart.size()) return nullptr;
    return reinterpret_cast<const SPRFRAME*>(reinterpret_cast<const uint8_t*>(m_Data.data()) + m_FrameStart[n]);
}

int KSprite::GetFrameLength(int n) const { return GetFrame(n) ? m_FrameLength[n] : 0; }

int KSprite::NextFrame(int n) const { return n + 1 >= m_nFrames ? 0 : n + 1; }

template <class F>
void KSprite::Placed(int x, int y, int n, bool centred, F draw) {
    const SPRFRAME* f = GetFrame(n);
    if (!f || !g_pCanvas) return;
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
        c.DrawSpriteBorder(px, py, w, h, colour, runs);
    });
}

int KSprite::GetPixelAlpha(int n, int x, int y) const {
    const SPRFRAME* f = GetFrame(n);
    if (!f) return 0;
    x -= f->OffsetX;
    y -= f->OffsetY;
    const int w = f->Width, h = f->Height;
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(f) + sizeof(SPRFRAME);
    for (int row = 0; row <= y; ++row) {
        int col = 0;
        while (col < w) {
            const int len = s[0];
            const uint8_t alpha = s[1];
            if (row == y && x < col + len) return alpha;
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
    if (!sprite->Load(node->GetName())) {
        delete sprite;
        node->m_lpData = nullptr;
        return 0;
    }
    node->m_lpData = sprite;
    return 1;
}

void KSpriteCache::FreeNode(KCacheNode* node) {
    if (!node) return;
    delete static_cast<KSprite*>(node->m_lpData);
    node->m_lpData = nullptr;
}

KSprite* KSpriteCache::GetSprite(const char* name, KCacheNode* hint) {
    KCacheNode* node = GetNode(name, hint);
    return node ? static_cast<KSprite*>(node->m_lpData) : nullptr;
}
