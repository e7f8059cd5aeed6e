/*
 * Keeps a picture of one palette index per pixel, in unpadded rows from the top down, and moves it
 * between memory, its "BM08" file form and the canvas. Load only fetches the bytes; LoadFromMemory
 * checks them, sizes the picture through Init and fills the 32-bit palette. Draw uses the 16-bit
 * palette, so MakePalette has to run after the colours change and before drawing.
 */
#include "engine/KBitmap.h"

#include <algorithm>
#include <cstring>

#include "MediaFile.h"
#include "engine/KCanvas.h"
#include "platform/ByteReader.h"

// Checks everything before touching a member, so a refused size leaves the old picture intact. The
// product is taken in 64 bits to keep the pixel limit meaningful for large sides.
int KBitmap::Init(int width, int height, int colors) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<int64_t>(width) * height > kMaxPixels || colors < 0 || colors > 256)
        return 0;
    m_nWidth = width;
    m_nHeight = height;
    m_nColors = colors;
    m_Bits.assign(static_cast<size_t>(width) * height, 0);
    return 1;
}

void KBitmap::Clear(int index) { std::fill(m_Bits.begin(), m_Bits.end(), static_cast<uint8_t>(index)); }

// Outside the picture the answer is 0, which can't be told from a real index 0.
int KBitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || m_Bits.empty()) return 0;
    return m_Bits[static_cast<size_t>(y) * m_nWidth + x];
}

void KBitmap::PutPixel(int x, int y, int index) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || m_Bits.empty()) return;
    m_Bits[static_cast<size_t>(y) * m_nWidth + x] = static_cast<uint8_t>(index);
}

void KBitmap::MakePalette() { g_Pal32ToPal16(m_Pal32, m_Pal16, m_nColors); }

void KBitmap::Draw(int x, int y) {
    if (g_pCanvas && !m_Bits.empty()) g_pCanvas->DrawBitmap(x, y, m_nWidth, m_nHeight, m_Bits.data(), m_Pal16);
}

int KBitmap::Load(const char* name) {
    std::vector<uint8_t> file;
    if (!media::ReadWholeFile(name, file)) return 0;
    return LoadFromMemory(file.data(), file.size());
}

int KBitmap::LoadFromMemory(const void* data, size_t size) {
    plat::ByteReader r(data, size);
    const uint8_t* magic = r.view(4);
    const uint32_t w = r.u32(), h = r.u32(), colors = r.u32();
    if (!r.ok() || std::memcmp(magic, "BM08", 4) != 0) return 0;
    // Sizes must fit the file before anything is allocated.
    if (colors > 256 || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return 0;
    // Four bytes per colour plus one per pixel: a 2 by 2 picture with 256 colours needs 1024 + 4 =
    // 1028 bytes after the header.
    const uint64_t need = uint64_t(colors) * 4 + uint64_t(w) * h;
    if (need > r.remaining()) return 0;
    if (!Init(static_cast<int>(w), static_cast<int>(h), static_cast<int>(colors))) return 0;
    // Entries past the file's colour count become zero instead of keeping those of an earlier
    // picture.
    std::memset(m_Pal32, 0, sizeof m_Pal32);
    for (uint32_t i = 0; i < colors; ++i) {
        m_Pal32[i].Blue = r.u8();
        m_Pal32[i].Green = r.u8();
        m_Pal32[i].Red = r.u8();
        m_Pal32[i].Alpha = r.u8();
    }
    r.bytes(m_Bits.data(), m_Bits.size());
    return r.ok() ? 1 : 0;
}

std::vector<uint8_t> KBitmap::SaveToMemory() const {
    plat::ByteWriter w;
    w.str("BM08").u32(static_cast<uint32_t>(m_nWidth)).u32(static_cast<uint32_t>(m_nHeight));
    w.u32(static_cast<uint32_t>(m_nColors));
    for (int i = 0; i < m_nColors; ++i)
        w.u8(m_Pal32[i].Blue).u8(m_Pal32[i].Green).u8(m_Pal32[i].Red).u8(m_Pal32[i].Alpha);
    w.bytes(m_Bits.data(), m_Bits.size());
    return std::move(w.buffer());
}

int KBitmap::Save(const char* path) const {
    const std::vector<uint8_t> bytes = SaveToMemory();
    return media::WriteWholeFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}
