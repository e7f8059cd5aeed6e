// The maps' small pictures, encoded with the system's JPEG library.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Writers.h"

namespace sg {

namespace {

// Builds one map's picture as JPEG bytes. MakeMiniMap finds the rectangle of regions that share
// the spec's map folder, fills each region's square with its ground colour, draws the marks over
// that and hands the pixels to Encode. A failure gives an empty vector and a text in error; on
// success error is left as it was.
constexpr int kRegionPixels = 32;          // a region: 512 x 1024 map units
constexpr int kUnitsX = 16, kUnitsY = 32;  // map units of one pixel
constexpr int kMaxRegions = 64;            // a side of the picture, in regions
constexpr int kQuality = 95;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> px;
    void Put(int x, int y, Rgb c) {
        // Clipping here lets DrawMark run past the border: a mark close to the edge just loses its
        // outer pixels.
        if (x >= 0 && y >= 0 && x < width && y < height) px[static_cast<size_t>(y) * width + x] = c;
    }
};

constexpr Rgb kNoGround{64, 64, 64};
constexpr Rgb kOutline{16, 16, 16};

// A ring of side 5 round the point, outlined; the 3 x 3 inside (where the
// little map puts the character's dot) keeps the ground.  A gate: a block
// over the reach of a portal (96 units each way), outlined.
void DrawMark(Picture& p, int cx, int cy, const MiniMapSpec::Mark& m) {
    const Rgb colour{m.r, m.g, m.b};
    // Half sizes in pixels: 6 x 16 and 3 x 32 are both 96 map units, so a gate is 13 x 7 pixels
    // and another mark 7 x 7 with its outline.
    const int rx = m.gate ? 6 : 3, ry = 3;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) {
            const bool edge = dx == -rx || dx == rx || dy == -ry || dy == ry;
            if (edge) p.Put(cx + dx, cy + dy, kOutline);
            else if (m.gate || dx == -2 || dx == 2 || dy == -2 || dy == 2) p.Put(cx + dx, cy + dy, colour);
        }
}

// The library's errors leave through an exception (its own default ends
// the program).
[[noreturn]] void OnJpegError(j_common_ptr) { throw 1; }

bool Encode(const Picture& p, std::vector<uint8_t>& out) {
    // Zeroed, so that the destroy call below has nothing to release if creation fails.
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    err.error_exit = OnJpegError;
    // Starting from null makes the library allocate the buffer and grow it; the caller must free
    // it.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    bool ok = false;
    try {
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &mem, &memSize);
        c.image_width = static_cast<JDIMENSION>(p.width);
        c.image_height = static_cast<JDIMENSION>(p.height);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // Reads in_color_space, so that is set before; it also resets quality and sampling, so
        // those are set after.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, kQuality, TRUE);
        // 4:4:4: a mark a few pixels across keeps its colour.
        for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
        jpeg_start_compress(&c, TRUE);
        std::vector<JSAMPLE> row(static_cast<size_t>(p.width) * 3);
        while (c.next_scanline < c.image_height) {
            const Rgb* src = p.px.data() + static_cast<size_t>(c.next_scanline) * p.width;
            for (int x = 0; x < p.width; ++x) {
                row[static_cast<size_t>(x) * 3] = src[x].r;
                row[static_cast<size_t>(x) * 3 + 1] = src[x].g;
                row[static_cast<size_t>(x) * 3 + 2] = src[x].b;
            }
            JSAMPROW r = row.data();
            // Advances next_scanline, which ends the loop.
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        // Only after the finish call has flushed the last bytes are mem and memSize final.
        out.assign(mem, mem + memSize);
        ok = true;
    } catch (...) {
        ok = false;
    }
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not release the output buffer.
    std::free(mem);
    return ok;
}

}  // namespace

std::vector<uint8_t> MakeMiniMap(const MiniMapSpec& spec, const Recipe& recipe, std::string& error) {
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (const RegionSpec& g : recipe.regions) {
        if (g.mapFolder != spec.mapFolder) continue;
        if (maxX < 0) {
            minX = maxX = g.rx;
            minY = maxY = g.ry;
        }
        minX = std::min(minX, g.rx), maxX = std::max(maxX, g.rx);
        minY = std::min(minY, g.ry), maxY = std::max(maxY, g.ry);
    }
    if (maxX < 0) {
        error = "no region of " + spec.mapFolder;
        return {};
    }
    // A difference of 63 is 64 regions, or 2048 pixels, the longest side let through.
    if (maxX - minX >= kMaxRegions || maxY - minY >= kMaxRegions) {
        error = "the regions of " + spec.mapFolder + " span too far";
        return {};
    }
    Picture p;
    p.width = (maxX - minX + 1) * kRegionPixels;
    p.height = (maxY - minY + 1) * kRegionPixels;
    // Places in the rectangle that no region covers stay black, unlike the grey of a region
    // without a known ground.
    p.px.assign(static_cast<size_t>(p.width) * p.height, Rgb{});
    for (const RegionSpec& g : recipe.regions) {
        if (g.mapFolder != spec.mapFolder) continue;
        Rgb ground = kNoGround;
        // There is no break, so the last sprite with a matching path wins.
        for (const SpriteSpec& s : recipe.sprites)
            if (!g.ground.empty() && s.path == g.ground) ground = {s.r, s.g, s.b};
        const int x0 = (g.rx - minX) * kRegionPixels, y0 = (g.ry - minY) * kRegionPixels;
        for (int y = y0; y < y0 + kRegionPixels; ++y)
            for (int x = x0; x < x0 + kRegionPixels; ++x) p.Put(x, y, ground);
    }
    // The picture's top left corner in map units: with minX 2 it is 2 x 32 x 16 = 1024.
    const int64_t originX = int64_t{minX} * kRegionPixels * kUnitsX, originY = int64_t{minY} * kRegionPixels * kUnitsY;
    for (const MiniMapSpec::Mark& m : spec.marks) {
        const int64_t x = (m.x - originX) / kUnitsX, y = (m.y - originY) / kUnitsY;
        // The raw coordinates are compared because division rounds toward zero: 12 units left of
        // the origin gives -12 / 16 = 0, which would pass as column 0.
        if (m.x < originX || m.y < originY || x >= p.width || y >= p.height) {
            char at[64];
            std::snprintf(at, sizeof at, "%d,%d", m.x, m.y);
            error = std::string("a mark off the picture of ") + spec.mapFolder + " at " + at;
            return {};
        }
        DrawMark(p, static_cast<int>(x), static_cast<int>(y), m);
    }
    std::vector<uint8_t> bytes;
    if (!Encode(p, bytes)) {
        error = "cannot encode the picture of " + spec.mapFolder;
        return {};
    }
    return bytes;
}

}  // namespace sg
