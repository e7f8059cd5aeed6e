/*
 * Reads and writes uncompressed BMP files, 8-bit ones for palette pictures and 24-bit ones for
 * 16-bit pictures, and also saves raw pixel buffers and turns a palette picture into an encoded
 * sprite frame. The loaders share one header check, prove that the pixel rows lie inside the data,
 * and only then size the target bitmap. The savers build the whole file in memory before writing
 * it. Rows are stored from the bottom up and padded to four bytes, so each path flips the picture
 * vertically.
 */
#include "engine/KBmpFile.h"

#include <cstring>

#include "MediaFile.h"
#include "SpriteEncode.h"
#include "engine/KBitmap.h"
#include "engine/KBitmap16.h"
#include "engine/KColors.h"
#include "platform/ByteReader.h"

namespace {
// The header fields the loaders need; they may be relied on only after ReadHeaders has returned
// true.
struct BmpInfo {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
};

// Reads both headers; false for anything that is no plain bottom-up BMP of
// a sane size with the bit depth asked for.
bool ReadHeaders(plat::ByteReader& r, BmpInfo& info, uint16_t bits) {
    // Every field is read in file order, even the unused ones, because skipping one would shift
    // all that follow. The reader's state is tested once, after the last field.
    const uint16_t type = r.u16();
    r.u32();  // file size
    r.u16();
    r.u16();
    info.pixelOffset = r.u32();
    info.headerSize = r.u32();
    info.width = r.i32();
    info.height = r.i32();
    r.u16();  // planes
    info.bits = r.u16();
    info.compression = r.u32();
    r.u32();  // image size
    r.i32();
    r.i32();
    info.colorsUsed = r.u32();
    r.u32();
    // 0x4D42 is "BM" read as a little-endian word.
    if (!r.ok() || type != 0x4D42 || info.compression != 0 || info.bits != bits) return false;
    // Headers longer than 40 bytes are accepted; the palette is located from headerSize, so the
    // extra fields are stepped over.
    if (info.headerSize < 40 || info.headerSize > r.size()) return false;
    // A negative height marks a top-down BMP, which is refused here, as the row loops count on
    // bottom-up order.
    if (info.width <= 0 || info.height <= 0 || info.width > KBitmap::kMaxSide || info.height > KBitmap::kMaxSide)
        return false;
    return true;
}

void WriteHeaders(plat::ByteWriter& w, uint32_t rowBytes, int width, int height, int colors, uint16_t bits) {
    // The 14-byte file header and the 40-byte info header make 54, followed by four bytes per
    // palette entry: 256 colours put the pixels at 1078, and a 24-bit file has them at 54.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(colors);
    w.u16(0x4D42).u32(rowBytes * static_cast<uint32_t>(height) + offset).u16(0).u16(0).u32(offset);
    w.u32(40).i32(width).i32(height).u16(1).u16(bits).u32(0).u32(0).i32(2880).i32(2880);
    w.u32(static_cast<uint32_t>(colors)).u32(0);
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
uint32_t Padded(uint64_t bytes) { return static_cast<uint32_t>((bytes + 3) & ~uint64_t(3)); }

// Widens a 5- or 6-bit field to 8 bits so that packing gives it back.
uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// The top bits are repeated at the bottom, so 63 becomes 255 rather than 252, and 32 becomes 130,
// which shifts back to 32.
uint8_t Widen6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
}  // namespace

// ---------------------------------------------------------------------------
// 8-bit files

int KBmpFile::Load(const char* name, KBitmap* bitmap) {
    std::vector<uint8_t> file;
    if (!bitmap || !media::ReadWholeFile(name, file)) return 0;
    return LoadFromMemory(file.data(), file.size(), bitmap);
}

// Palette and rows are checked before Init, so a file refused for its headers or its length leaves
// both the bitmap and this object's size fields as they were.
int KBmpFile::LoadFromMemory(const void* data, size_t size, KBitmap* bitmap) {
    if (!bitmap) return 0;
    plat::ByteReader r(data, size);
    BmpInfo info;
    if (!ReadHeaders(r, info, 8)) return 0;
    // In the BMP format a colour count of zero means the full palette for the bit depth.
    const uint32_t colors = info.colorsUsed ? info.colorsUsed : 256;
    if (colors > 256) return 0;
    const uint32_t pitch = Padded(static_cast<uint64_t>(info.width));
    // The palette and every row must lie inside the file.
    plat::ByteReader pal = r.sub(14 + info.headerSize, size_t(colors) * 4);
    plat::ByteReader rows = r.sub(info.pixelOffset, size_t(pitch) * static_cast<uint32_t>(info.height));
    if (!pal.ok() || !rows.ok()) return 0;
    if (!bitmap->Init(info.width, info.height, static_cast<int>(colors))) return 0;
    m_nWidth = info.width;
    m_nHeight = info.height;
    m_nColors = static_cast<int>(colors);
    m_nPitch = static_cast<int>(pitch);
    KPAL32* p = bitmap->GetPal32();
    // Clears all 256 entries, since the file may supply fewer and the bitmap may hold an older
    // palette.
    std::memset(p, 0, sizeof(KPAL32) * 256);
    for (uint32_t i = 0; i < colors; ++i) {
        p[i].Blue = pal.u8();
        p[i].Green = pal.u8();
        p[i].Red = pal.u8();
        p[i].Alpha = pal.u8();
    }
    bitmap->MakePalette();
    uint8_t* bits = bitmap->GetBitmap();
    // The first row in the file is the lowest of the picture, so y runs downwards while the reader
    // moves forwards. The padding is skipped after each row to reach the start of the next.
    for (int y = m_nHeight - 1; y >= 0; --y) {
        rows.bytes(bits + static_cast<size_t>(y) * m_nWidth, static_cast<size_t>(m_nWidth));
        rows.skip(pitch - static_cast<uint32_t>(m_nWidth));
    }
    return rows.ok() ? 1 : 0;
}

// An empty result means there was nothing to save; Save relies on that to fail before it looks
// into the bitmap.
std::vector<uint8_t> KBmpFile::SaveToMemory(const KBitmap* bitmap) {
    if (!bitmap || !bitmap->GetBitmap()) return {};
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight(), colors = bitmap->GetColors();
    const uint32_t pitch = Padded(static_cast<uint64_t>(w));
    plat::ByteWriter out;
    WriteHeaders(out, pitch, w, h, colors, 8);
    const KPAL32* p = bitmap->GetPal32();
    for (int i = 0; i < colors; ++i) out.u8(p[i].Blue).u8(p[i].Green).u8(p[i].Red).u8(p[i].Alpha);
    for (int y = h - 1; y >= 0; --y) {
        out.bytes(bitmap->GetBitmap() + static_cast<size_t>(y) * w, static_cast<size_t>(w));
        out.zeros(pitch - static_cast<uint32_t>(w));
    }
    return std::move(out.buffer());
}

int KBmpFile::Save(const char* name, const KBitmap* bitmap) {
    const std::vector<uint8_t> bytes = SaveToMemory(bitmap);
    if (bytes.empty()) return 0;
    // The size fields are set before the write, so they describe the bitmap even if writing fails.
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    m_nColors = bitmap->GetColors();
    m_nPitch = static_cast<int>(Padded(static_cast<uint64_t>(m_nWidth)));
    return media::WriteWholeFile(name, bytes.data(), bytes.size()) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 24-bit files

int KBmpFile24::Load(const char* name, KBitmap16* bitmap) {
    std::vector<uint8_t> file;
    if (!bitmap || !media::ReadWholeFile(name, file)) return 0;
    return LoadFromMemory(file.data(), file.size(), bitmap);
}

// Expands nothing in advance: each padded row is viewed in place and packed pixel by pixel into
// the display's 16-bit layout.
int KBmpFile24::LoadFromMemory(const void* data, size_t size, KBitmap16* bitmap) {
    if (!bitmap) return 0;
    plat::ByteReader r(data, size);
    BmpInfo info;
    if (!ReadHeaders(r, info, 24)) return 0;
    const uint32_t pitch = Padded(static_cast<uint64_t>(info.width) * 3);
    plat::ByteReader rows = r.sub(info.pixelOffset, size_t(pitch) * static_cast<uint32_t>(info.height));
    if (!rows.ok()) return 0;
    if (!bitmap->Init(info.width, info.height)) return 0;
    m_nWidth = info.width;
    m_nHeight = info.height;
    m_nPitch = static_cast<int>(pitch);
    for (int y = m_nHeight - 1; y >= 0; --y) {
        const uint8_t* row = rows.view(pitch);
        if (!row) return 0;
        unsigned short* dst = bitmap->GetPointer(0, y);
        // The file stores blue, green, red, while g_RGB is given red first, hence the descending
        // offsets.
        for (int x = 0; x < m_nWidth; ++x) dst[x] = g_RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return 1;
}

std::vector<uint8_t> KBmpFile24::SaveToMemory(const KBitmap16* bitmap) {
    if (!bitmap || !bitmap->GetBitmap()) return {};
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // Three bytes per pixel before padding: a width of 3 takes 9 bytes and is stored as 12.
    const uint32_t pitch = Padded(static_cast<uint64_t>(w) * 3);
    // The pixels carry no layout of their own, so the display's mask decides whether green has six
    // bits or five.
    const bool is565 = g_GetRGBBitMask16() == 0xFFFF;
    plat::ByteWriter out;
    WriteHeaders(out, pitch, w, h, 0, 24);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const unsigned p = bitmap->GetPixel(x, y);
            if (is565) out.u8(Widen5(p & 0x1F)).u8(Widen6((p >> 5) & 0x3F)).u8(Widen5(p >> 11));
            else out.u8(Widen5(p & 0x1F)).u8(Widen5((p >> 5) & 0x1F)).u8(Widen5((p >> 10) & 0x1F));
        }
        out.zeros(pitch - static_cast<uint32_t>(w) * 3);
    }
    return std::move(out.buffer());
}

int KBmpFile24::Save(const char* name, const KBitmap16* bitmap) {
    const std::vector<uint8_t> bytes = SaveToMemory(bitmap);
    if (bytes.empty()) return 0;
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    m_nPitch = static_cast<int>(Padded(static_cast<uint64_t>(m_nWidth) * 3));
    return media::WriteWholeFile(name, bytes.data(), bytes.size()) ? 1 : 0;
}

namespace {
// Writes a top-down buffer as a 24-bit BMP, starting from its last row. The first three bytes of
// each pixel are copied unchanged, so the buffer must already hold them in blue, green, red order;
// a fourth byte is left out.
int SaveBuffer(const char* name, const void* pixels, size_t pitch, int width, int height, int bytesPerPixel) {
    if (!pixels || width <= 0 || height <= 0) return 0;
    const uint32_t rowBytes = Padded(static_cast<uint64_t>(width) * 3);
    plat::ByteWriter out;
    WriteHeaders(out, rowBytes, width, height, 0, 24);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = src + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) out.bytes(row + static_cast<size_t>(x) * bytesPerPixel, 3);
        out.zeros(rowBytes - static_cast<uint32_t>(width) * 3);
    }
    return media::WriteWholeFile(name, out.buffer().data(), out.size()) ? 1 : 0;
}
}  // namespace

int KBmpFile24::SaveBuffer24(const char* name, const void* pixels, int pitch, int width, int height) {
    // A pitch that is zero, negative or shorter than a row is replaced by tightly packed rows. A
    // negative width counts as zero here and is then refused by SaveBuffer.
    const size_t minPitch = static_cast<size_t>(width > 0 ? width : 0) * 3;
    return SaveBuffer(name, pixels, pitch > 0 && size_t(pitch) > minPitch ? size_t(pitch) : minPitch, width, height,
                      3);
}

int KBmpFile24::SaveBuffer32(const char* name, const void* pixels, int pitch, int width, int height) {
    // As for 24 bits, but with four bytes per pixel: width 10 with pitch 0 steps 40 bytes a row.
    const size_t minPitch = static_cast<size_t>(width > 0 ? width : 0) * 4;
    return SaveBuffer(name, pixels, pitch > 0 && size_t(pitch) > minPitch ? size_t(pitch) : minPitch, width, height,
                      4);
}

// ---------------------------------------------------------------------------

void g_CreateAlphaFromRGB(void* pixels, int byteCount) {
    // Works in place on groups of four bytes and overwrites the fourth with a weighted mean of the
    // first three; a trailing incomplete group is left alone. The weights add up to 100, so the
    // result fits a byte: 200, 100, 50 gives 12450 / 100 = 124.
    if (!pixels || byteCount <= 0) return;
    auto* p = static_cast<uint8_t*>(pixels);
    for (int i = 0; i + 4 <= byteCount; i += 4) p[i + 3] = static_cast<uint8_t>((p[i] * 30 + p[i + 1] * 59 + p[i + 2] * 11) / 100);
}

// Drops the previous output first, so a failed conversion leaves length 0. With useKey set, the
// index of the top left pixel is the transparent one wherever it occurs; without it every pixel is
// solid.
int KBmp2Spr::Convert(const KBitmap* bitmap, int useKey) {
    m_pBitmap = bitmap;
    m_Out.clear();
    m_nLength = 0;
    if (!bitmap || !bitmap->GetBitmap()) return 0;
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    m_bUseKey = useKey;
    m_nKey = bitmap->GetPixel(0, 0);
    auto solid = [&](int x, int y) { return !useKey || bitmap->GetPixel(x, y) != m_nKey; };
    int left, top, right, bottom;
    media::CoveredRect(m_nWidth, m_nHeight, solid, left, top, right, bottom);
    // Only the rectangle that CoveredRect found is encoded, with solid pixels given as 255 and the
    // others as 0.
    m_Out = media::EncodeFrame(
        left, top, right, bottom, [&](int x, int y) { return solid(x, y) ? 255 : 0; },
        [&](int x, int y) { return bitmap->GetPixel(x, y); });
    m_nLength = static_cast<int>(m_Out.size());
    return 1;
}
