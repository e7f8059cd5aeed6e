/*
 * Stores a bitmap font as run-length coded glyphs and draws GBK or GB2312 text with it. A font
 * comes from a file through Load or is cut out of a bitmap by MakeFont, and SaveToMemory writes
 * the layout that LoadFromMemory reads. To draw, character codes become glyph numbers, m_Table
 * turns these into offsets in m_Data, and g_pCanvas draws the runs found there. Offset 0 stands
 * for a glyph with nothing to draw.
 */
#include "engine/KFont.h"

#include <algorithm>
#include <cstring>

#include "MediaFile.h"
#include "engine/KBitmap.h"
#include "engine/KBmpFile.h"
#include "engine/KCanvas.h"
#include "engine/KColors.h"
#include "engine/KDebug.h"
#include "platform/ByteReader.h"

// Checks that the runs fill each row exactly and end inside the data. For a width of 16, bytes
// 0x0A and 0x06 make a row of 10 + 6. A run of length 0 adds no pixels but uses up a byte, so the
// walk still ends.
bool FontValidateGlyph(const uint8_t* data, size_t size, size_t offset, int width, int height) {
    if (!data || offset >= size) return false;
    size_t p = offset;
    for (int r = 0; r < height; ++r) {
        int n = 0;
        while (n < width) {
            if (p >= size) return false;
            const int len = data[p++] & 0x1F;
            if (len > width - n) return false;
            n += len;
        }
    }
    return true;
}

void KFont::Clear() {
    m_Data.clear();
    m_Table.clear();
    m_nCapacity = 0;
    m_nCount = 0;
    m_nUsed = 0;
}

// Gives -1 for a number out of range and 0 for a glyph without runs.
int KFont::GetGlyphOffset(int n) const {
    if (n < 0 || n >= m_nCount) return -1;
    return static_cast<int>(m_Table[static_cast<size_t>(n)]);
}

int KFont::Load(const char* path, int charaset) {
    Clear();
    m_nCharaset = charaset;
    g_DebugLog("KFont::Load(%s)...", path ? path : "");
    std::vector<uint8_t> file;
    if (!media::ReadWholeFile(path, file)) return 0;
    return LoadFromMemory(file.data(), file.size(), charaset);
}

// Reads magic, data size, glyph count, cell width and height, then the offset table and the data.
// The members are set only after all checks, so a failed load leaves the font empty.
int KFont::LoadFromMemory(const void* bytes, size_t size, int charaset) {
    Clear();
    m_nCharaset = charaset;
    plat::ByteReader r(bytes, size);
    const uint8_t* magic = r.view(4);
    const uint32_t dataSize = r.u32(), count = r.u32();
    const int width = r.u16(), height = r.u16();
    // The fourth byte compared is the terminating zero of the literal.
    if (!r.ok() || std::memcmp(magic, "ASF", 4) != 0) return 0;
    // The count is tested first, by division, so that the subtraction cannot go below zero. Both
    // sizes are thus bounded by the input before anything is allocated.
    if (count > r.remaining() / 4 || dataSize > r.remaining() - size_t(count) * 4) return 0;
    std::vector<uint32_t> table(count);
    for (uint32_t& o : table) o = r.u32();
    std::vector<uint8_t> data(dataSize);
    r.bytes(data.data(), data.size());
    if (!r.ok()) return 0;
    // Every glyph must lie whole inside the data block.
    for (uint32_t o : table)
        if (o && !FontValidateGlyph(data.data(), data.size(), o, width, height)) return 0;
    m_Table = std::move(table);
    m_Data = std::move(data);
    m_nCapacity = m_nCount = static_cast<int>(count);
    m_nUsed = static_cast<int>(dataSize);
    m_nFontWidth = width;
    m_nFontHeight = height;
    return 1;
}

// Writes only the used glyphs and bytes; spare capacity from MakeFont is left out.
std::vector<uint8_t> KFont::SaveToMemory() const {
    plat::ByteWriter w;
    w.bytes("ASF", 4).u32(static_cast<uint32_t>(m_nUsed)).u32(static_cast<uint32_t>(m_nCount));
    w.u16(static_cast<uint16_t>(m_nFontWidth)).u16(static_cast<uint16_t>(m_nFontHeight));
    for (int i = 0; i < m_nCount; ++i) w.u32(m_Table[static_cast<size_t>(i)]);
    w.bytes(m_Data.data(), static_cast<size_t>(m_nUsed));
    return std::move(w.buffer());
}

int KFont::Save(const char* path) {
    g_DebugLog("KFont::Save(%s)...", path ? path : "");
    if (m_nCount < 1) {
        media::WriteWholeFile(path, nullptr, 0);
        return 0;
    }
    const std::vector<uint8_t> bytes = SaveToMemory();
    return media::WriteWholeFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}

// Packs equal neighbours into bytes holding the length in the low five bits and the pixel's top
// three bits above. Sixteen pixels of 0xE5 become 0xF0; 32 of them need two bytes, 0xFF and 0xE1,
// as a run ends at 31. At worst out needs one byte a pixel.
int KFont::GetFontLine(const uint8_t* row, int width, uint8_t* out) const {
    int n = 0, x = 0;
    while (x < width) {
        const uint8_t v = row[x];
        int len = 1;
        while (x + len < width && len < 31 && row[x + len] == v) ++len;
        out[n++] = static_cast<uint8_t>((v & 0xE0) | len);
        x += len;
    }
    return n;
}

int KFont::GetFontRect(const uint8_t* cell, int pitch, uint8_t* out) const {
    int n = 0;
    for (int y = 0; y < m_nFontHeight; ++y) n += GetFontLine(cell + static_cast<size_t>(y) * pitch, m_nFontWidth, out + n);
    return n;
}

int KFont::AddWord(int length, const uint8_t* bytes) {
    if (m_nCount < m_nCapacity && m_nUsed + length < static_cast<int>(m_Data.size())) {
        // Each row gives at least one byte, so a length equal to the height means one run per row.
        // Such a glyph takes no data and gets offset 0.
        if (length > m_nFontHeight) {
            std::memcpy(&m_Data[static_cast<size_t>(m_nUsed)], bytes, static_cast<size_t>(length));
            m_Table[static_cast<size_t>(m_nCount)] = static_cast<uint32_t>(m_nUsed);
            m_nUsed += length;
        } else {
            // Every row is a single run.
            m_Table[static_cast<size_t>(m_nCount)] = 0;
        }
        ++m_nCount;
        return 1;
    }
    g_DebugLog("KFont::AddWord() Failed : Size overflow");
    return 0;
}

// Numbers the cells row by row: a 320 by 160 bitmap with 16 by 16 cells has 20 columns, so row 2,
// column 3 is glyph 43. The old font is kept if the bitmap does not load.
int KFont::MakeFont(const char* bmpPath, int width, int height) {
    if (width <= 0 || height <= 0 || width > 32 || height > 32) return 0;
    KBitmap bm;
    KBmpFile bmp;
    if (!bmp.Load(bmpPath, &bm)) return 0;
    Clear();
    m_nFontWidth = width;
    m_nFontHeight = height;
    const int cols = bm.GetWidth() / width, rows = bm.GetHeight() / height;
    m_nCapacity = cols * rows;
    m_Table.assign(static_cast<size_t>(m_nCapacity), 0);
    // One byte per pixel is the worst case. Of the two extra bytes, one keeps offset 0 free and
    // the other satisfies the strict comparison in AddWord.
    m_Data.assign(static_cast<size_t>(bm.GetWidth()) * bm.GetHeight() + 2, 0);
    m_Data[0] = 0;
    m_nUsed = 1;
    std::vector<uint8_t> cell(static_cast<size_t>(width) * height);
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            const uint8_t* src = bm.GetBitmap() + static_cast<size_t>(cy) * height * bm.GetWidth() +
                                 static_cast<size_t>(cx) * width;
            const int n = GetFontRect(src, bm.GetWidth(), cell.data());
            if (!AddWord(n, cell.data())) break;  // the next row of cells is tried
        }
    }
    return 1;
}

// Lists the double-byte codes in the order DoubleGlyph numbers them, one lead byte to a line.
int KFont::MakeText(const char* path) {
    std::vector<uint8_t> out;
    if (m_nCharaset == CHARASET_GBK) {
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                out.push_back(static_cast<uint8_t>(lead));
                out.push_back(static_cast<uint8_t>(trail));
            }
            out.push_back('\r');
            out.push_back('\n');
        }
    } else if (m_nCharaset == CHARASET_GB2312) {
        for (int lead = 0xA1; lead <= 0xFE; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                out.push_back(static_cast<uint8_t>(lead));
                out.push_back(static_cast<uint8_t>(trail));
            }
            out.push_back('\r');
            out.push_back('\n');
        }
    }
    return media::WriteWholeFile(path, out.data(), out.size()) ? 1 : 0;
}

// The colour is packed with the g_RGB in force now, so it must be set again if the display's
// layout changes later.
void KFont::SetColor(int red, int green, int blue) {
    m_nColor = g_RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
}

int KFont::DoubleGlyph(int lead, int trail) const {
    // Each lead has 190 trails, since 0x7F is skipped; trail >> 7 closes that gap. Lead 0x81 gives
    // 0 for trail 0x40, 62 for 0x7E and 63 for 0x80.
    if (m_nCharaset == CHARASET_GBK) return lead * 190 + trail - (trail >> 7) - 24574;
    if (m_nCharaset == CHARASET_GB2312) return lead * 94 + trail - 15295;
    return -1;
}

int KFont::SingleGlyph(int e) const {
    if (m_nCharaset == CHARASET_GBK) {
        if (e < 33 || e > 126) return -1;
        // Steps over 127 as the trail bytes do: 94 gives 126 and 95 gives 128, which end up as
        // neighbouring glyphs 6522 and 6523.
        const int f = e < 95 ? e + 32 : e + 33;
        return f - (f >> 7) + 6396;
    }
    // Character 33 gives 188, the same glyph as the pair 0xA3 0xA1 in DoubleGlyph.
    if (m_nCharaset == CHARASET_GB2312) return (e >= 33 && e <= 127) ? e + 155 : -1;
    return -1;
}

bool KFont::IsLead(int e) const {
    return (m_nCharaset == CHARASET_GBK && e > 0x80) || (m_nCharaset == CHARASET_GB2312 && e > 0xA0);
}

// Ignores glyph -1, which the lookups return for characters they cannot map.
void KFont::DrawFontAlpha(int glyph, int x, int y, int alpha) {
    if (m_Data.empty() || glyph < 0 || glyph >= m_nCount || !g_pCanvas) return;
    const uint32_t offset = m_Table[static_cast<size_t>(glyph)];
    if (!offset || offset >= m_Data.size()) return;
    const uint8_t* runs = &m_Data[offset];
    if (m_nTextStyle == 1) g_pCanvas->DrawFont(x, y, m_nFontWidth, m_nFontHeight, m_nColor, alpha, runs);
    else g_pCanvas->DrawFontSolid(x, y, m_nFontWidth, m_nFontHeight, m_nColor, alpha, runs);
}

void KFont::DrawFont(int glyph, int x, int y) { DrawFontAlpha(glyph, x, y, 31); }

// When first is not a lead byte, the character drawn is second.
void KFont::DrawWord(int x, int y, int first, int second) {
    if (IsLead(first & 0xFF)) DrawFont(DoubleGlyph(first & 0xFF, second & 0xFF), x, y);
    else DrawFont(SingleGlyph(second & 0xFF), x, y);
}

// Double-byte characters advance a full cell and single ones half a cell, drawn or not, so a space
// still moves the pen. Wrapping is tested after drawing: with cells of 16 and a line width of 40,
// characters go to 0, 16 and 32, and the third reaches past the width.
void KFont::Layout(int x, int y, int alpha, const char* text) {
    if (!text || (m_nCharaset != CHARASET_GBK && m_nCharaset != CHARASET_GB2312)) return;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    int pen = 0;
    while (*s) {
        const int e = *s++;
        if (IsLead(e)) {
            // A lead byte at the end of the text has no trail to take.
            if (!*s) break;
            const int trail = *s++;
            DrawFontAlpha(DoubleGlyph(e, trail), x + pen, y, alpha);
            pen += m_nFontWidth;
        } else {
            const int g = SingleGlyph(e);
            if (g >= 0) DrawFontAlpha(g, x + pen, y, alpha);
            else if (e == '\n') pen = m_nLineWidth;
            pen += m_nFontWidth / 2;
        }
        if (pen >= m_nLineWidth) {
            pen = 0;
            y += m_nLineHeight;
        }
    }
}

void KFont::DrawTextA(int x, int y, const char* text) { Layout(x, y, 31, text); }
void KFont::DrawTextAlpha(int x, int y, int alpha, const char* text) { Layout(x, y, alpha, text); }
