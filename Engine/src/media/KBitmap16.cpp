/*
 * Keeps a picture of 16-bit pixels in the display's own layout and moves it to and from its "BM16"
 * file form. Load hands the file's bytes to LoadFromMemory, which checks the sizes, allocates
 * through Init and then converts the pixels if the file was written under the other layout. Saving
 * records the current display mask beside the raw pixels, and that is what makes the later
 * conversion possible.
 */
#include "engine/KBitmap16.h"

#include <algorithm>
#include <cstring>

#include "MediaFile.h"
#include "engine/KBitmap.h"
#include "engine/KColors.h"
#include "platform/ByteReader.h"

int KBitmap16::Init(int width, int height) {
    if (width <= 0 || height <= 0 || width > KBitmap::kMaxSide || height > KBitmap::kMaxSide ||
        static_cast<int64_t>(width) * height > KBitmap::kMaxPixels)
        return 0;
    m_nWidth = width;
    m_nHeight = height;
    m_Bits.assign(static_cast<size_t>(width) * height, 0);
    return 1;
}

void KBitmap16::Clear() { std::fill(m_Bits.begin(), m_Bits.end(), 0); }

// Clearing alone would keep the capacity, hence the request to shrink. Width and height stay set,
// so the pixel accessors must test for an empty buffer before trusting them.
void KBitmap16::Free() {
    m_Bits.clear();
    m_Bits.shrink_to_fit();
}

unsigned short KBitmap16::GetPixel(int x, int y) const {
    if (m_Bits.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return 0;
    return m_Bits[static_cast<size_t>(y) * m_nWidth + x];
}

void KBitmap16::PutPixel(int x, int y, unsigned short pixel) {
    if (m_Bits.empty() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    m_Bits[static_cast<size_t>(y) * m_nWidth + x] = pixel;
}

int KBitmap16::Load(const char* name) {
    std::vector<uint8_t> file;
    if (!media::ReadWholeFile(name, file)) return 0;
    return LoadFromMemory(file.data(), file.size());
}

int KBitmap16::LoadFromMemory(const void* data, size_t size) {
    plat::ByteReader r(data, size);
    const uint8_t* magic = r.view(4);
    const uint32_t w = r.u32(), h = r.u32(), mask = r.u32();
    if (!r.ok() || std::memcmp(magic, "BM16", 4) != 0) return 0;
    if (w == 0 || h == 0 || w > KBitmap::kMaxSide || h > KBitmap::kMaxSide) return 0;
    // Two bytes per pixel, multiplied in 64 bits and compared before Init, so a short file can't
    // cause a large allocation.
    if (uint64_t(w) * h * 2 > r.remaining()) return 0;
    if (!Init(static_cast<int>(w), static_cast<int>(h))) return 0;
    for (auto& p : m_Bits) p = r.u16();
    if (!r.ok()) return 0;
    // A mask of 0xFFFF stands for the 565 layout and any other value is taken as 555; when file
    // and display agree the pixels stay as read.
    const uint32_t display = g_GetRGBBitMask16();
    // Pixels stored in the other layout are converted to the display's.
    if (mask == 0xFFFF && display != 0xFFFF) g_565To555(m_nWidth, m_nHeight, m_Bits.data());
    else if (mask != 0xFFFF && display == 0xFFFF) g_555To565(m_nWidth, m_nHeight, m_Bits.data());
    return 1;
}

std::vector<uint8_t> KBitmap16::SaveToMemory() const {
    plat::ByteWriter w;
    w.str("BM16").u32(static_cast<uint32_t>(m_nWidth)).u32(static_cast<uint32_t>(m_nHeight));
    w.u32(g_GetRGBBitMask16());
    for (unsigned short p : m_Bits) w.u16(p);
    return std::move(w.buffer());
}

int KBitmap16::Save(const char* path) const {
    const std::vector<uint8_t> bytes = SaveToMemory();
    return media::WriteWholeFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}
