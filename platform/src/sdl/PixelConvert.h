// Frames of 16-bit pixels into the 32-bit pixels of a window: each 5- or
// 6-bit channel widened to 8 bits with its high bits repeated in the low
// ones, so black stays black, white stays white and the way back (taking the
// high bits) gives the pixel again.  Pure arithmetic, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::detail {

// width x height pixels of `from` (5-5-5 when is555, else 5-6-5; rows
// fromPitch bytes apart) into `to` (rows toPitch bytes apart): red in bits
// 16-23 when redHigh (else 0-7), green in 8-15, blue in the other byte, and
// `alpha` (0 or 0xFF000000) OR-ed in.  The stores may go past the caches;
// they are complete when the call returns.
void ConvertFrame16To32(const void* from, size_t fromPitch, void* to, size_t toPitch, int width, int height,
                        bool is555, bool redHigh, uint32_t alpha);

// Destination cache lines: each row's stores past the caches are cheapest
// in whole lines.
constexpr size_t kLineBytes = 64;
// As ConvertFrame16To32, each row widened to whole kLineBytes lines of `to`
// where the columns [lo, hi) (lo <= 0, hi >= width, relative to the
// rectangle's first column) reach their ends: the pixels beside the
// rectangle are read from `from` beside it as well.  For a window that
// shows the frame already everywhere but in the rectangle: converting the
// pixels beside it writes what is there.
void ConvertInWholeLines(const void* from, size_t fromPitch, void* to, size_t toPitch, int width, int height, int lo,
                         int hi, bool is555, bool redHigh, uint32_t alpha);
// Tests: with false the widest steps (AVX2) are not used, with true they are
// where the processor has them.  True when the conversion now runs as asked.
bool AllowWideConvert(bool allow);

}  // namespace plat::detail
