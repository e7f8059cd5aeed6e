/*
 * Builds a sprite frame by frame and turns it into a file image, or takes an existing image apart
 * for editing. AddFrame and AddAlphaFrame encode a bitmap and pass the bytes to Append, which
 * keeps them in a list in file order. The first frame sets the palette that all frames share.
 * SaveToMemory derives the offset table afresh from the list, and LoadFromMemory replaces the
 * whole state only after every frame has been checked.
 */
#include <algorithm>
#include <cstring>
#include <iterator>

#include "MediaFile.h"
#include "SpriteEncode.h"
#include "engine/KBitmap.h"
#include "engine/KBmpFile.h"
#include "engine/KCanvas.h"
#include "engine/KSprFormat.h"
#include "engine/KSprite.h"
#include "platform/ByteReader.h"

int KSpriteCodec::Convert(const KBitmap* colour, const KBitmap* alpha) {
    m_pColor = colour;
    m_pAlpha = alpha;
    // Earlier output is dropped before the inputs are tested, so a failed call leaves no old frame
    // behind.
    m_Out.clear();
    m_nLength = 0;
    if (!colour || !alpha || !colour->GetBitmap() || !alpha->GetBitmap()) return 0;
    m_nWidth = colour->GetWidth();
    m_nHeight = colour->GetHeight();
    auto a = [&](int x, int y) { return alpha->GetPixel(x, y); };
    int left, top, right, bottom;
    // Only the rectangle with non-zero alpha is stored, and its left and top become the frame's
    // offsets. A wholly transparent bitmap still gives a 1 by 1 frame at (0, 0).
    media::CoveredRect(m_nWidth, m_nHeight, [&](int x, int y) { return a(x, y) != 0; }, left, top, right, bottom);
    m_Out = media::EncodeFrame(left, top, right, bottom, a, [&](int x, int y) { return colour->GetPixel(x, y); });
    m_nLength = static_cast<int>(m_Out.size());
    return 1;
}

// ---------------------------------------------------------------------------

KSpriteMaker::KSpriteMaker() {
    std::memset(m_Pal24, 0, sizeof m_Pal24);
    std::memset(m_Pal16, 0, sizeof m_Pal16);
}

int KSpriteMaker::Append(const KBitmap* bitmap, const uint8_t* frame, int length) {
    // The file header holds the frame count in 16 bits.
    if (m_nFrames >= 0xFFFF) return 0;
    // This branch also runs after DelFrame has removed the last frame, so the next bitmap sets a
    // new palette and size.
    if (m_nFrames == 0) {
        m_nWidth = bitmap->GetWidth();
        m_nHeight = bitmap->GetHeight();
        m_nColors = bitmap->GetColors();
        g_Pal32ToPal24(bitmap->GetPal32(), m_Pal24, m_nColors);
        g_Pal24ToPal16(m_Pal24, m_Pal16, m_nColors);
    } else {
        // Only the colour count is compared; the frame's indices are shown through the first
        // frame's palette. Fewer colours are accepted.
        if (bitmap->GetColors() > m_nColors) return 0;
        m_nWidth = std::max(m_nWidth, bitmap->GetWidth());
        m_nHeight = std::max(m_nHeight, bitmap->GetHeight());
    }
    KSprNode node;
    node.m_nLength = length;
    // Storage is rounded up to whole 8-byte words, while m_nLength keeps the exact count that goes
    // into the file: 13 bytes take two words but are saved as 13.
    node.m_Frame.assign((static_cast<size_t>(length) + 7) / 8, 0);
    if (length > 0) std::memcpy(node.m_Frame.data(), frame, static_cast<size_t>(length));
    m_Frames.push_back(std::move(node));
    ++m_nFrames;
    return 1;
}

int KSpriteMaker::AddFrame(const KBitmap* bitmap, int useKey) {
    KBmp2Spr conv;
    if (!conv.Convert(bitmap, useKey)) return 0;
    // Append copies the bytes, so conv may go out of scope afterwards.
    return Append(bitmap, conv.GetSprite(), conv.GetLength());
}

int KSpriteMaker::AddAlphaFrame(const KBitmap* colour, const KBitmap* alpha) {
    KSpriteCodec codec;
    if (!codec.Convert(colour, alpha)) return 0;
    return Append(colour, codec.GetSprite(), codec.GetLength());
}

// Later frames move down by one number. Width and height stay as they are, even if the removed
// frame was the largest.
int KSpriteMaker::DelFrame(int n) {
    if (n < 0 || n >= m_nFrames) return 0;
    auto it = m_Frames.begin();
    std::advance(it, n);
    m_Frames.erase(it);
    --m_nFrames;
    return 1;
}

// The list keeps its nodes in place, so the pointer survives added frames and ends with its own
// frame's removal, Free or a successful load.
const KSprNode* KSpriteMaker::GetFrame(int n) const {
    if (n < 0 || n >= m_nFrames) return nullptr;
    auto it = m_Frames.begin();
    std::advance(it, n);
    return &*it;
}

void KSpriteMaker::Draw(int x, int y, int n) {
    const KSprNode* node = GetFrame(n);
    if (!node || !g_pCanvas) return;
    const SPRFRAME* f = node->GetFrame();
    g_pCanvas->DrawSprite(x + f->OffsetX, y + f->OffsetY, f->Width, f->Height, node->GetBytes() + sizeof(SPRFRAME),
                          m_Pal16);
}

// Palettes are not cleared; the next first frame or load fills them again.
void KSpriteMaker::Free() {
    m_Frames.clear();
    m_nWidth = m_nHeight = m_nCenterX = m_nCenterY = m_nFrames = m_nColors = 0;
    m_nDirections = m_nInterval = 1;
}

// Offsets count from the first frame byte and leave no padding: lengths 20, 13 and 30 give offsets
// 0, 20 and 33.
std::vector<SPROFFS> KSpriteMaker::MakeOffset() const {
    std::vector<SPROFFS> table;
    uint32_t offset = 0;
    for (const KSprNode& node : m_Frames) {
        table.push_back(SPROFFS{offset, static_cast<uint32_t>(node.m_nLength)});
        offset += static_cast<uint32_t>(node.m_nLength);
    }
    return table;
}

std::vector<uint8_t> KSpriteMaker::SaveToMemory() {
    plat::ByteWriter w;
    sprformat::Header h;
    h.width = static_cast<uint16_t>(m_nWidth);
    h.height = static_cast<uint16_t>(m_nHeight);
    h.centerX = static_cast<uint16_t>(m_nCenterX);
    h.centerY = static_cast<uint16_t>(m_nCenterY);
    h.frames = static_cast<uint16_t>(m_nFrames);
    h.colours = static_cast<uint16_t>(m_nColors);
    h.directions = static_cast<uint16_t>(m_nDirections);
    h.interval = static_cast<uint16_t>(m_nInterval);
    sprformat::WriteHeader(w, h);
    w.bytes(m_Pal24, static_cast<size_t>(m_nColors) * 3);
    // The frames below must be written in this same list order, or the offsets would point at the
    // wrong bytes.
    for (const SPROFFS& o : MakeOffset()) w.u32(o.Offset).u32(o.Length);
    for (const KSprNode& node : m_Frames) w.bytes(node.GetBytes(), static_cast<size_t>(node.m_nLength));
    return std::move(w.buffer());
}

int KSpriteMaker::Save(const char* path) {
    const std::vector<uint8_t> bytes = SaveToMemory();
    return media::WriteWholeFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}

int KSpriteMaker::Load(const char* name) {
    std::vector<uint8_t> file;
    if (!media::ReadWholeFile(name, file)) return 0;
    return LoadFromMemory(file.data(), file.size());
}

int KSpriteMaker::LoadFromMemory(const void* data, size_t size) {
    plat::ByteReader r(data, size);
    sprformat::Header h;
    if (!sprformat::ReadHeader(r, &h)) return 0;
    KPAL24 pal[256] = {};
    // A short palette is not noticed here but by the r.ok() test after the table, which is read
    // through readers of its own.
    r.bytes(pal, static_cast<size_t>(h.colours) * 3);
    std::vector<uint32_t> lengths(h.frames);
    for (int i = 0; i < h.frames; ++i) {
        // The stored offsets are not used: frames lie in table order.
        sprformat::FrameEntry e;
        if (!sprformat::ReadFrameEntry(data, size, h, i, &e)) return 0;
        lengths[static_cast<size_t>(i)] = e.length;
    }
    if (!r.ok() || !r.seek(sprformat::DataOffset(h))) return 0;
    std::list<KSprNode> frames;
    for (uint32_t len : lengths) {
        // Each view moves r on by len, so a frame starts where the one before it ended.
        const uint8_t* bytes = r.view(len);
        if (!bytes || !sprformat::ValidateFrame(bytes, len)) return 0;
        KSprNode node;
        node.m_nLength = static_cast<int>(len);
        node.m_Frame.assign((static_cast<size_t>(len) + 7) / 8, 0);
        if (len) std::memcpy(node.m_Frame.data(), bytes, len);
        frames.push_back(std::move(node));
    }
    // Nothing can fail from here on; every earlier return leaves the sprite being edited intact.
    Free();
    m_Frames = std::move(frames);
    m_nWidth = h.width;
    m_nHeight = h.height;
    m_nCenterX = h.centerX;
    m_nCenterY = h.centerY;
    m_nFrames = h.frames;
    m_nColors = h.colours;
    m_nDirections = h.directions;
    m_nInterval = h.interval;
    // All 256 entries are copied, so those past the colour count become zero.
    std::memcpy(m_Pal24, pal, sizeof m_Pal24);
    std::memset(m_Pal16, 0, sizeof m_Pal16);
    g_Pal24ToPal16(m_Pal24, m_Pal16, m_nColors);
    return 1;
}
