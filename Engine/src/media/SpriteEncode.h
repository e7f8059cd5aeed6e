// Run encoding of one sprite frame: the 8-byte frame header (width, height,
// offset x, offset y) and then every row of the frame rectangle cut into runs
// of equal alpha, at most 255 pixels each; a run is its length and alpha,
// followed by its palette indices when the alpha is not 0.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

template <class AlphaAt, class IndexAt>
std::vector<uint8_t> EncodeFrame(int left, int top, int right, int bottom, AlphaAt alphaAt, IndexAt indexAt) {
    const int w = right - left, h = bottom - top;
    std::vector<uint8_t> out;
    out.reserve(8 + static_cast<size_t>(w) * h * 3);
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(w);
    put16(h);
    put16(left);
    put16(top);
    for (int y = top; y < bottom; ++y) {
        int x = left;
        while (x < right) {
            const uint8_t a = static_cast<uint8_t>(alphaAt(x, y));
            int n = 1;
            while (x + n < right && n < 255 && static_cast<uint8_t>(alphaAt(x + n, y)) == a) ++n;
            out.push_back(static_cast<uint8_t>(n));
            out.push_back(a);
            if (a)
                for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(indexAt(x + i, y)));
            x += n;
        }
    }
    return out;
}

// The smallest rectangle holding every pixel for which covered(x, y) holds;
// (0, 0)-(1, 1) when there is none.
template <class Covered>
void CoveredRect(int width, int height, Covered covered, int& left, int& top, int& right, int& bottom) {
    left = width;
    top = height;
    right = 0;
    bottom = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (covered(x, y)) {
                if (x < left) left = x;
                if (x + 1 > right) right = x + 1;
                if (y < top) top = y;
                if (y + 1 > bottom) bottom = y + 1;
            }
    if (right <= left || bottom <= top) {
        left = top = 0;
        right = bottom = 1;
    }
}

}  // namespace media
