/*
 * Reads a font of run-coded glyphs from an ASF file and draws byte strings with it on the attached
 * canvas. Attach comes first, because it unloads the font and LoadFromFile refuses to work without
 * a canvas. Loading checks the runs of each glyph once and marks bad ones with offset 0, so
 * drawing has only that offset to test. DrawString tries a composed line from m_Lines and
 * otherwise draws glyph by glyph; either way the pen ends behind the text.
 */
#include "KFont2.h"

#include <cstring>
#include <new>
#include <string_view>

#include "PaletteMath.h"
#include "engine/KCanvas.h"
#include "engine/KFile.h"
#include "engine/KTextLayout.h"
#include "platform/ByteReader.h"

namespace {
// Both limits are tested before the table and data are allocated, so a damaged header cannot ask
// for more than 64 MiB of glyphs, and count * 4 stays within 4 MiB, far from 32-bit overflow.
constexpr uint32_t kMaxGlyphData = 64u << 20;
constexpr uint32_t kMaxGlyphs = 1u << 20;
// Composed lines: the longest text kept and the largest mask of one line.
constexpr int kMaxLineBytes = 128;
constexpr int64_t kMaxLineMask = 256 * 1024;

// True when the glyph at offset holds height rows of runs covering width
// pixels each inside the block.
bool GlyphFits(const std::vector<uint8_t>& data, uint32_t offset, int width, int height) {
    // Only the low five bits of a run byte, its length, matter here: at width 16, runs of 10 and 6
    // finish a row and the next byte starts the following one.
    size_t p = offset;
    for (int row = 0; row < height; ++row) {
        int n = 0;
        while (n < width) {
            if (p >= data.size()) return false;
            const int len = data[p++] & 0x1F;
            if (len == 0) return false;
            n += len;
        }
    }
    return true;
}
}  // namespace

iFont* CreateFont2() { return new (std::nothrow) KFont2(); }

bool KFont2::Attach(KCanvas* canvas) {
    Unload();
    m_pCanvas = canvas;
    return canvas != nullptr;
}

// Kept lines go together with the glyphs they were composed from; otherwise a font loaded later
// would draw known text in the old shapes.
void KFont2::FreeGlyphs() {
    m_Lines.Clear();
    m_Offsets.clear();
    m_Offsets.shrink_to_fit();
    m_Data.clear();
    m_Data.shrink_to_fit();
}

// The old glyphs go before the new file is opened, so a failed load leaves the font unloaded and
// drawing nothing.
bool KFont2::LoadFromFile(const char* file) {
    FreeGlyphs();
    m_bLoaded = false;
    if (!m_pCanvas || !file) return false;
    IFile* f = g_OpenFile(file, 0, 0);
    if (!f) return false;
    bool ok = false;
    uint8_t head[16];
    if (f->Read(head, 16) == 16 && std::memcmp(head, "ASF", 4) == 0) {
        plat::ByteReader r(head + 4, 12);
        const uint32_t dataSize = r.u32();
        const uint32_t count = r.u32();
        const int width = r.u16();
        const int height = r.u16();
        if (count && dataSize && count <= kMaxGlyphs && dataSize <= kMaxGlyphData && width > 0 && height > 0) {
            std::vector<uint8_t> table(size_t{count} * 4);
            m_Data.assign(dataSize, 0);
            if (f->Read(table.data(), count * 4) == count * 4 && f->Read(m_Data.data(), dataSize) == dataSize) {
                m_Offsets.resize(count);
                plat::ByteReader t(table.data(), table.size());
                for (uint32_t i = 0; i < count; ++i) {
                    const uint32_t off = t.u32();
                    // A glyph whose runs leave the block is dropped.
                    m_Offsets[i] = (off && off < dataSize && GlyphFits(m_Data, off, width, height)) ? off : 0;
                }
                m_nGlyphWidth = m_nCharWidth = width;
                m_nGlyphHeight = m_nCharHeight = height;
                ok = true;
            }
        }
    }
    f->Close();
    f->Release();
    if (!ok) {
        FreeGlyphs();
        return false;
    }
    m_bLoaded = true;
    return true;
}

void KFont2::Unload() {
    m_pCanvas = nullptr;
    m_bLoaded = false;
    FreeGlyphs();
}

void KFont2::SetBorderColor(uint32_t rgb) { m_wBorder = pictura::PixelOf(rgb); }

void KFont2::GetCharSize(int* width, int* height) {
    if (width) *width = m_nCharWidth;
    if (height) *height = m_nCharHeight;
}

// A size of 0 or less takes the glyph cell's as it is now, so a later load does not change it. A
// width of 13 splits into advances of 6 and 7, and two bytes together move the pen by exactly 13.
// Kept lines can stay, as they are looked up by width too.
void KFont2::SetOutputSize(int width, int height) {
    m_nOutputWidth = width > 0 ? width : m_nCharWidth;
    m_nOutputHeight = height > 0 ? height : m_nCharHeight;
    m_nHalf[0] = m_nOutputWidth / 2;
    m_nHalf[1] = (m_nOutputWidth + 1) / 2;
}

void KFont2::DrawGlyph(uint8_t b, int x, int y, uint16_t pixel) {
    if (!m_pCanvas || !m_bLoaded) return;
    if (b >= m_Offsets.size() || m_Offsets[b] == 0) return;
    m_pCanvas->DrawFontWithBorder(x, y, m_nCharWidth, m_nCharHeight, pixel, 31, m_Data.data() + m_Offsets[b],
                                  m_wBorder);
}

const KGlyphLine* KFont2::LineOf(const char* text, int length) {
    if (length > kMaxLineBytes) return nullptr;
    const std::string_view t(text, static_cast<size_t>(length));
    const size_t hash = KTextLineCache::Hash(m_nOutputWidth, t);
    if (const KGlyphLine* kept = m_Lines.Find(m_nOutputWidth, t, hash)) return kept;
    // The line's cells span less than length output widths plus one cell.
    if ((int64_t{length} * m_nOutputWidth + m_nCharWidth) * m_nCharHeight > kMaxLineMask) return nullptr;
    // The glyph cells where DrawString would draw them, the pen starting at 0.
    KGlyphLine::Glyph glyphs[kMaxLineBytes];
    // count cannot pass length, which is at most kMaxLineBytes, so glyphs has room. At output
    // width 13 four bytes start at 0, 6, 13 and 19; a byte without a glyph still advances.
    int count = 0, advance = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < m_Offsets.size() && m_Offsets[b] != 0) glyphs[count++] = {advance, m_Data.data() + m_Offsets[b]};
        advance += m_nHalf[i & 1];
    }
    return m_Lines.Add(m_nOutputWidth, t, hash, m_nCharWidth, m_nCharHeight, glyphs, count);
}

int KFont2::DrawString(const char* text, int length, int x, int y, uint32_t colour, int lineWidth) {
    if (!text || !m_bLoaded) return y;
    if (length == -1) length = static_cast<int>(std::strlen(text));
    if (x == kPenKeep) x = m_nPenX;
    if (y == kPenKeep) y = m_nPenY;
    const uint16_t pixel = pictura::PixelOf(colour);
    if (lineWidth < 2 * m_nOutputWidth) lineWidth = 0;
    // One line without wrapping or line feeds: drawn from its composed form,
    // unless a glyph is cut by the clip rectangle's side.
    if (lineWidth == 0 && m_pCanvas && length > 0 && !std::memchr(text, 10, static_cast<size_t>(length))) {
        const KGlyphLine* line = LineOf(text, length);
        if (line && line->Draw(*m_pCanvas, x, y, pixel, m_wBorder)) {
            // The half advances alternate, starting with the lower one.
            m_nPenX = x + (length / 2) * (m_nHalf[0] + m_nHalf[1]) + (length & 1) * m_nHalf[0];
            m_nPenY = y;
            return y;
        }
    }
    int advance = 0, half = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        DrawGlyph(b, x + advance, y, pixel);
        if (b == 10) {
            advance = 0;
            y += m_nOutputHeight;
        } else {
            advance += m_nHalf[half];
            half ^= 1;
        }
        if (!lineWidth) continue;
        // Wraps once another whole cell no longer fits: with output width 16 and lineWidth 40,
        // three bytes (24 + 16 = 40) stay, the fourth (32 + 16 = 48) wraps. A line feed right
        // behind the wrap is swallowed, or it would add an empty line.
        if (m_nOutputWidth + advance > lineWidth) {
            if (i + 1 < length && text[i + 1] == 10) ++i;
            y += m_nOutputHeight;
            advance = 0;
            half = 0;
        } else if (advance != 0 && i + 4 < length && m_nHalf[half] + m_nOutputWidth + advance >= lineWidth) {
            // Reached only when one more half advance would fill the line; the line then ends
            // early if the layout helpers object to what would start the next one.
            const char* p = TGetSecondVisibleCharacterThisLine(text, i + 1, length);
            if (p && TIsCharacterNotAlowAtLineHead(p)) {
                y += m_nOutputHeight;
                advance = 0;
                half = 0;
            }
        }
    }
    // Where the next call goes on when it passes kPenKeep.
    m_nPenX = x + advance;
    m_nPenY = y;
    return y;
}

iFont* KFont2::AddRef() {
    if (m_nRef == -1) return nullptr;
    ++m_nRef;
    return this;
}

void KFont2::Release() {
    if (--m_nRef == 0) {
        Unload();
        delete this;
    }
}
