// Glyph runs: each byte a run, length in bits 0-4, coverage level in bits 5-7.
#include "engine/KGlyphLine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "engine/KCanvas.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VY_GLYPH_X86 1
#include <immintrin.h>
#endif

namespace {

// Where the glyph cells of a line lie: from the first cell's left edge to
// the last cell's right edge.
struct Extent {
    int left = 0;
    int width = 0;
};

Extent ExtentOf(int cellWidth, const KGlyphLine::Glyph* glyphs, int count) {
    if (count <= 0) return {};
    int left = glyphs[0].x, right = glyphs[0].x + cellWidth;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, glyphs[i].x);
        right = std::max(right, glyphs[i].x + cellWidth);
    }
    return {left, right - left};
}

int GroupsOf(int width) { return (width + 15) / 16; }

// Eight 16-bit pixels as one value (the compilers' vector extension: one
// register where the processor has such, plain words elsewhere).
typedef uint16_t Eight __attribute__((vector_size(16)));

// For each byte of eight mask bits, the eight pixel lanes it selects
// (0xFFFF where the bit is set, bit i for lane i), to draw eight pixels
// with whole-register masking instead of a test per pixel.
struct LaneTable {
    uint16_t lanes[256][8];
    constexpr LaneTable() : lanes{} {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) lanes[b][i] = (b >> i & 1) ? 0xFFFF : 0;
    }
    Eight operator[](unsigned bits) const {
        Eight e;
        std::memcpy(&e, lanes[bits], sizeof e);
        return e;
    }
};
alignas(16) constexpr LaneTable kLanes;

// The visible rows of a line on the canvas: row r's pixels start at
// first + r * pitch (the line's column 0), its covered groups of sixteen
// pixels are [spans[2r], spans[2r + 1]), its mask words at mask + r * words
// (per group a core word, then a rim word).  `room`: how many pixels from a
// row's start may be read and written back as they were (the line's width,
// or more while the canvas row goes on).
struct LineJob {
    uint8_t* first;
    size_t pitch;
    int rows;
    const uint16_t* spans;
    const uint16_t* mask;
    size_t words;
    int room;
    uint16_t colour, border;
};

// Eight pixels at p: the core lanes set to colour, the rim lanes to border,
// the others left as they are (core and rim are never both set in a lane).
inline void MaskEight(uint16_t* p, unsigned core, unsigned rim, Eight colour, Eight border) {
    Eight px;
    std::memcpy(&px, p, sizeof px);
    const Eight c = kLanes[core], r = kLanes[rim];
    px = (px & ~(c | r)) | (colour & c) | (border & r);
    std::memcpy(p, &px, sizeof px);
}

void DrawLinePlain(const LineJob& j) {
    const Eight colour8 = j.colour - Eight{};
    const Eight border8 = j.border - Eight{};
    const int room = j.room;
    for (int r = 0; r < j.rows; ++r) {
        auto* p = reinterpret_cast<uint16_t*>(j.first + r * j.pitch);
        const uint16_t* m = j.mask + r * j.words;
        for (int g = j.spans[2 * r]; g < j.spans[2 * r + 1]; ++g) {
            const unsigned core = m[g * 2], rim = m[g * 2 + 1];
            for (int half = 0; half < 2; ++half) {
                const unsigned c = core >> (8 * half) & 0xFF, rr = rim >> (8 * half) & 0xFF;
                if (!(c | rr)) continue;
                uint16_t* q = p + g * 16 + half * 8;
                if (g * 16 + half * 8 + 8 <= room) {
                    MaskEight(q, c, rr, colour8, border8);
                } else {
                    // Only bits of pixels inside the line are ever set.
                    for (unsigned bits = c | rr; bits; bits &= bits - 1) {
                        const int i = std::countr_zero(bits);
                        q[i] = (c >> i & 1) ? j.colour : j.border;
                    }
                }
            }
        }
    }
}

#if defined(VY_GLYPH_X86)
// Sixteen pixels a step with masked stores: only the lanes whose bit is set
// are written, so nothing else of the canvas is read or touched.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))) void DrawLineAvx512(const LineJob& j) {
    const __m256i colour = _mm256_set1_epi16(static_cast<short>(j.colour));
    const __m256i border = _mm256_set1_epi16(static_cast<short>(j.border));
    uint8_t* row = j.first;
    const uint16_t* m = j.mask;
    for (int r = 0; r < j.rows; ++r, row += j.pitch, m += j.words) {
        auto* p = reinterpret_cast<uint16_t*>(row);
        for (int g = j.spans[2 * r], end = j.spans[2 * r + 1]; g < end; ++g) {
            _mm256_mask_storeu_epi16(p + g * 16, static_cast<__mmask16>(m[g * 2]), colour);
            _mm256_mask_storeu_epi16(p + g * 16, static_cast<__mmask16>(m[g * 2 + 1]), border);
        }
    }
}
#endif

using LineDrawer = void (*)(const LineJob&);

LineDrawer WideLineDrawer() {
#if defined(VY_GLYPH_X86)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return DrawLineAvx512;
#endif
    return DrawLinePlain;
}

// Chosen at the first drawing (main thread only, as all drawing).
LineDrawer g_DrawLine = nullptr;

// Asks the processor to fetch the canvas memory of [p, p + bytes) into its
// caches for writing: a line's rows lie a canvas pitch apart, which the
// processor does not foresee, and each row is only a few dozen pixels.
inline void PrefetchForWrite(const uint8_t* p, size_t bytes) {
    if (!bytes) return;
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 1);
    __builtin_prefetch(p + bytes - 1, 1);
}

}  // namespace

size_t KGlyphLine::SizeOf(int cellWidth, int cellHeight, const Glyph* glyphs, int count) {
    const int width = cellWidth > 0 && cellHeight > 0 ? ExtentOf(cellWidth, glyphs, count).width : 0;
    const size_t height = width > 0 ? static_cast<size_t>(cellHeight) : 0;
    const size_t maskBytes = height * GroupsOf(width) * 2 * sizeof(uint16_t);
    const size_t bytes = sizeof(KGlyphLine) + height * sizeof(RowSpan) + maskBytes;
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

const KGlyphLine* KGlyphLine::Compose(void* place, int cellWidth, int cellHeight, const Glyph* glyphs, int count) {
    auto* line = new (place) KGlyphLine();
    line->m_nBytes = static_cast<uint32_t>(SizeOf(cellWidth, cellHeight, glyphs, count));
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0) return line;
    const Extent e = ExtentOf(cellWidth, glyphs, count);
    line->m_nLeft = e.left;
    line->m_nWidth = e.width;
    line->m_nHeight = cellHeight;
    line->m_nGroups = GroupsOf(e.width);
    const size_t rowWords = static_cast<size_t>(line->m_nGroups) * 2;
    auto* rows = reinterpret_cast<RowSpan*>(line + 1);
    auto* mask = reinterpret_cast<uint16_t*>(rows + cellHeight);
    std::memset(mask, 0, rowWords * static_cast<size_t>(cellHeight) * sizeof(uint16_t));
    // The same walk over the runs as DrawFontWithBorder: a run never crosses
    // its row's end.  A covered pixel becomes core or rim, whatever an
    // earlier glyph made it.
    for (int g = 0; g < count; ++g) {
        const auto* s = static_cast<const uint8_t*>(glyphs[g].runs);
        const int x0 = glyphs[g].x - e.left;
        for (int r = 0; r < cellHeight; ++r) {
            uint16_t* m = mask + static_cast<size_t>(r) * rowWords;
            int n = 0;
            while (n < cellWidth) {
                const uint8_t b = *s++;
                const int len = std::min(b & 0x1F, cellWidth - n);
                if (b >> 5) {
                    const int set = (b >> 5) == 7 ? 0 : 1;  // word of the group set: core 0, rim 1
                    for (int col = x0 + n; col < x0 + n + len; ++col) {
                        const auto bit = static_cast<uint16_t>(1u << (col & 15));
                        m[(col >> 4) * 2 + set] |= bit;
                        m[(col >> 4) * 2 + (set ^ 1)] &= static_cast<uint16_t>(~bit);
                    }
                }
                n += len;
            }
        }
    }
    // Each row is drawn over its covered groups only.
    for (int r = 0; r < cellHeight; ++r) {
        const uint16_t* m = mask + static_cast<size_t>(r) * rowWords;
        int first = 0, end = line->m_nGroups;
        while (first < end && !(m[first * 2] | m[first * 2 + 1])) ++first;
        while (end > first && !(m[end * 2 - 2] | m[end * 2 - 1])) --end;
        rows[r] = {static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
    }
    return line;
}

void KGlyphLine::UseWideStores(bool use) { g_DrawLine = use ? WideLineDrawer() : DrawLinePlain; }

bool KGlyphLine::Draw(KCanvas& canvas, int x, int y, int colour, int border) const {
    if (m_nWidth <= 0) return true;
    KClipper c;
    // Nothing visible: no glyph of the line would be drawn either.
    if (!canvas.MakeClip(x + m_nLeft, y, m_nWidth, m_nHeight, &c)) return true;
    // The first or last cell is cut (or lies wholly outside).
    if (c.left || c.right) return false;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
    if (!base) return true;
    if (!g_DrawLine) g_DrawLine = WideLineDrawer();
    LineJob job{};
    job.first = base + static_cast<size_t>(c.y) * pitch + static_cast<size_t>(c.x) * 2;
    job.pitch = static_cast<size_t>(pitch);
    job.rows = c.height;
    static_assert(sizeof(RowSpan) == 2 * sizeof(uint16_t));
    job.spans = reinterpret_cast<const uint16_t*>(Rows() + c.top);
    job.mask = Mask(c.top);
    job.words = static_cast<size_t>(m_nGroups) * 2;
    // The line's last group may be short.  While the canvas row goes on its
    // pixels past the line's width may be read and written back as they
    // were, so that it is drawn as the others are.
    job.room = std::max(m_nWidth, std::min(m_nGroups * 16, canvas.GetWidth() - c.x));
    job.colour = static_cast<uint16_t>(colour);
    job.border = static_cast<uint16_t>(border);
    // Every row's pixels are asked for first, so that their fetches from
    // memory overlap instead of one waiting for the other.
    uint8_t* row = job.first;
    for (int r = 0; r < c.height; ++r, row += pitch) {
        const int first = job.spans[2 * r], end = job.spans[2 * r + 1];
        if (first < end) PrefetchForWrite(row + first * 32, size_t(std::min(end * 16, m_nWidth) - first * 16) * 2);
    }
    g_DrawLine(job);
    canvas.UnlockCanvas();
    return true;
}
