// Palette spans of the sprite routines with the widest steps the processor
// has: d[i] = pal[idx[i]] over a run of palette indices, and the two blends
// of such a run with the canvas (CanvasBlend.h gives them pixel by pixel).
//
// On x86 with AVX2 a run of kGatherMin pixels or more gathers the palette
// entries of eight pixels at once (from the palette widened to 32 bits an
// entry).  With AVX-512BW a run of kLookupMin pixels or more looks its
// pixels up 32 at a time in the palette held in eight registers, a
// table-lookup permute per quarter of the palette; that set-up pays only on
// long runs (interface pictures).  The blends gather eight sources at once
// and weigh them in 32-bit lanes.  Every other processor and every shorter
// run takes the plain loop.  All give the same pixels.
//
// Frames kept in screen pixels (KCanvas::DrawScreenFrame) copy their opaque
// pixels by bit masks of 32 columns: with AVX-512BW one masked load and
// store a mask, else a copy per stretch of set bits.  Their soft pixels
// blend sixteen at a time under the same masks with AVX-512BW, else one by
// one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CanvasBlend.h"

namespace sprite_spans {

constexpr int kGatherMin = 8;
constexpr int kLookupMin = 64;

// A palette of 256 pixels widened to 32 bits an entry, the form the gathers
// read.
struct WidePalette {
    alignas(32) uint32_t p[256];
};

// The wide steps the processor has (and tests allow).
enum class Level { Plain = 0, Gather = 1, Lookup = 2 };
// n >= kGatherMin pixels from the widened palette.
using GatherFn = void (*)(uint16_t* d, const uint8_t* idx, int n, const uint32_t* wide);
// n >= kLookupMin pixels from the palette of 256 pixels.
using LookupFn = void (*)(uint16_t* d, const uint8_t* idx, int n, const uint16_t* pal);
// n >= kGatherMin pixels: d[i] = MixDiff(pal[idx[i]], d[i], a, mask), wide
// the palette widened.
using MixDiffFn = void (*)(uint16_t* d, const uint8_t* idx, int n, const uint32_t* wide, uint32_t a,
                           uint32_t mask);
// n >= kGatherMin pixels: d[i] = Mix(pal[idx[i]], d[i], w, mask), spread the
// palette spread.
using MixFn = void (*)(uint16_t* d, const uint8_t* idx, int n, const uint32_t* spread, uint32_t w, uint32_t mask);
// The palette of 256 pixels widened to 32 bits an entry.
using WidenFn = void (*)(const uint16_t* pal, uint32_t* wide);
// Rows of a frame kept in screen pixels: in each of rows rows, for chunks
// first..last of 32 columns, the pixels whose bit is set in the row's mask
// of the chunk (and in firstMask, lastMask for the end chunks) are copied
// from the frame's row to the canvas row.
struct ScreenRows {
    const uint32_t* masks = nullptr;  // the first row's mask of chunk 0
    int chunks = 0;                   // masks a row
    const uint16_t* src = nullptr;    // the first row's pixel of frame column 0
    ptrdiff_t srcPitch = 0;           // pixels
    // The canvas address of frame column 0 on the first row.  It may lie
    // left of the canvas (a frame cut on the left): only set bits, all of
    // visible columns, are written.
    uintptr_t dst = 0;
    ptrdiff_t dstPitch = 0;  // bytes
    int rows = 0;
    int first = 0, last = -1;
    uint32_t firstMask = 0, lastMask = 0;
};
using ScreenCopyFn = void (*)(const ScreenRows& r);
// The soft pixels of such rows: masks are the soft masks, and each pixel
// whose bit is set becomes MixDiff(src, dst, alphas >> 3, mask), the alphas
// one byte a pixel at srcPitch a row like the pixels.
struct ScreenSoftRows : ScreenRows {
    const uint8_t* alphas = nullptr;  // the first row's alpha of frame column 0
    uint32_t mask = 0;                // the spread form's channel mask
};
using ScreenBlendFn = void (*)(const ScreenSoftRows& r);
// The bits of chunk k of a row's masks in the visible columns.
inline uint32_t VisibleBits(const ScreenRows& r, const uint32_t* row, int k) {
    uint32_t m = row[k];
    if (k == r.first) m &= r.firstMask;
    if (k == r.last) m &= r.lastMask;
    return m;
}
struct Kernels {
    WidenFn widen = nullptr;
    GatherFn gather = nullptr;  // null: no gathers (nor widening, nor the blends below)
    LookupFn lookup = nullptr;  // null: no lookups
    MixDiffFn mixDiff = nullptr;
    MixFn mix = nullptr;
    ScreenCopyFn screenCopy = nullptr;  // never null
    ScreenBlendFn screenBlend = nullptr;  // never null
};
const Kernels& Wide();

// Tests: the widest level the copies may use.  Gives the level now in use,
// which is lower when the processor lacks the asked one.
Level LimitLevel(Level most);

// The spans of one drawing call with one palette, for i in 0..n-1.  The
// palette is widened the first time a run wants a gather, so a sprite of
// short runs never pays for it.  The destination never overlaps the indices
// or the palette.
class PaletteSpans {
public:
    explicit PaletteSpans(const uint16_t* pal) : pal_(pal), k_(Wide()) {}
    // d[i] = pal[idx[i]].
    void Copy(uint16_t* __restrict d, const uint8_t* __restrict idx, int n) {
        if (n >= kLookupMin && k_.lookup) {
            k_.lookup(d, idx, n, pal_);
        } else if (n >= kGatherMin && k_.gather) {
            if (!widened_) Widen();
            k_.gather(d, idx, n, widePal_.p);
        } else {
            for (int i = 0; i < n; ++i) d[i] = pal_[idx[i]];
        }
    }
    // d[i] = MixDiff(pal[idx[i]], d[i], a, mask).
    void MixDiff(uint16_t* __restrict d, const uint8_t* __restrict idx, int n, uint32_t a, uint32_t mask) {
        if (n >= kGatherMin && k_.mixDiff) {
            if (!widened_) Widen();
            k_.mixDiff(d, idx, n, widePal_.p, a, mask);
            return;
        }
        for (int i = 0; i < n; ++i) d[i] = canvas::MixDiff(pal_[idx[i]], d[i], a, mask);
    }

private:
    void Widen() {
        k_.widen(pal_, widePal_.p);
        widened_ = true;
    }
    const uint16_t* pal_;
    Kernels k_;
    bool widened_ = false;
    WidePalette widePal_;
};

// d[i] = Mix(pal[idx[i]], d[i], w, mask), given the palette spread.
inline void Mix(const Kernels& k, uint16_t* __restrict d, const uint8_t* __restrict idx, int n,
                const uint32_t* __restrict spread, uint32_t w, uint32_t mask) {
    if (n >= kGatherMin && k.mix) k.mix(d, idx, n, spread, w, mask);
    else canvas::MixSpan(d, idx, n, spread, w, mask);
}

}  // namespace sprite_spans
