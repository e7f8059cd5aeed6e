#include "Writers.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/KBitmap.h"
#include "engine/KPakList.h"
#include "engine/KSprite.h"
#include "platform/ByteReader.h"
#include "platform/TextEncoding.h"

namespace sg {

namespace {

uint8_t Scale(uint8_t c, double f) { return static_cast<uint8_t>(std::min(255.0, c * f)); }

// Palette: 0 transparent key, 1 colour, 2 dark, 3 light, 4 white, 5 outline,
// 16..47 a ramp from dark to light.
void SetPalette(KBitmap& bmp, const SpriteSpec& s) {
    KPAL32* p = bmp.GetPal32();
    auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
        p[i].Red = r;
        p[i].Green = g;
        p[i].Blue = b;
        p[i].Alpha = 0;
    };
    set(0, 0, 0, 0);
    set(1, s.r, s.g, s.b);
    set(2, Scale(s.r, 0.55), Scale(s.g, 0.55), Scale(s.b, 0.55));
    set(3, Scale(s.r, 1.4), Scale(s.g, 1.4), Scale(s.b, 1.4));
    set(4, 255, 255, 255);
    set(5, 16, 16, 16);
    set(6, 236, 198, 160);  // skin
    for (int i = 0; i < 32; ++i) {
        const double f = 0.5 + i / 31.0;
        set(16 + i, Scale(s.r, f), Scale(s.g, f), Scale(s.b, f));
    }
    bmp.MakePalette();
}

void Rect(KBitmap& b, int x0, int y0, int x1, int y1, int index) {
    for (int y = std::max(0, y0); y < std::min(b.GetHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(b.GetWidth(), x1); ++x) b.PutPixel(x, y, index);
}

void Border(KBitmap& b, int thick, int index) {
    const int w = b.GetWidth(), h = b.GetHeight();
    Rect(b, 0, 0, w, thick, index);
    Rect(b, 0, h - thick, w, h, index);
    Rect(b, 0, 0, thick, h, index);
    Rect(b, w - thick, 0, w, h, index);
}

void Ellipse(KBitmap& b, double cx, double cy, double rx, double ry, int index) {
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) b.PutPixel(x, y, index);
        }
}

// The outline of an ellipse, `thick` pixels wide (inside its edge).
void Ring(KBitmap& b, double cx, double cy, double rx, double ry, double thick, int index) {
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double outer = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry);
            const double irx = std::max(rx - thick, 0.5), iry = std::max(ry - thick, 0.5);
            const double inner = (dx * dx) / (irx * irx) + (dy * dy) / (iry * iry);
            if (outer <= 1.0 && inner > 1.0) b.PutPixel(x, y, index);
        }
}

// A solid block over [x0, x1) x [y0, y1): shaded from light at its top to
// dark at its bottom, with a dark outline, a light edge along its top and
// left, and corners cut by `cut` pixels (left clear).
void ShadedBlock(KBitmap& b, int x0, int y0, int x1, int y1, int cut) {
    for (int y = y0; y < y1; ++y) {
        const int dy = std::min(y - y0, y1 - 1 - y);
        const int inset = std::max(0, cut - dy);
        const int shade = 16 + 31 - (y - y0) * 31 / std::max(1, y1 - y0 - 1);
        for (int x = x0 + inset; x < x1 - inset; ++x) {
            const bool edge = x == x0 + inset || x == x1 - 1 - inset || y == y0 || y == y1 - 1;
            const bool light = x == x0 + 1 + inset || y == y0 + 1;
            b.PutPixel(x, y, edge ? 5 : light ? 3 : shade);
        }
    }
}

void DrawFrame(KBitmap& b, const SpriteSpec& s, int frame) {
    const int w = s.width, h = s.height;
    b.Clear(0);
    if (s.style == "fill") {
        Rect(b, 0, 0, w, h, 1);
    } else if (s.style == "frame") {
        Border(b, std::max(1, std::min(w, h) / 16), 3);
        // The sprite writer takes the top-left pixel's colour as the
        // transparent one: keep that corner clear so the inside stays clear.
        b.PutPixel(0, 0, 0);
    } else if (s.style == "item") {
        // An object's picture: one solid body with cut corners; the margin
        // and corners stay clear.
        ShadedBlock(b, 1, 1, w - 1, h - 1, std::max(1, std::min(w, h) / 8));
    } else if (s.style == "gate") {
        // A gateway: two posts under a beam that reaches past them, the way
        // through them clear.
        const int post = std::max(2, w / 6), beam = std::max(2, h / 7), in = std::max(1, w / 12);
        ShadedBlock(b, 1 + in, beam, 1 + in + post, h - 1, 0);
        ShadedBlock(b, w - 1 - in - post, beam, w - 1 - in, h - 1, 0);
        ShadedBlock(b, 1, 1, w - 1, 1 + beam, 0);
    } else if (s.style == "halo") {
        // An effect on a character: a ring lying flat round it that rises
        // from its feet to above its head over the frames.
        const double t = s.frames > 1 ? static_cast<double>(frame) / (s.frames - 1) : 0.0;
        const double rx = w * 0.44, ry = std::max(2.0, w * 0.14);
        const double cy = (h - 1 - ry) - t * (h - 2 - 2 * ry);
        Ring(b, w / 2.0, cy, rx, ry, 2.0, 3);
        Ring(b, w / 2.0, cy, rx - 2.0, ry - 1.0, 1.0, 1);
    } else if (s.style == "burst") {
        // A burst: a ring that grows from the middle to the edge over the
        // frames.
        const double t = s.frames > 1 ? static_cast<double>(frame) / (s.frames - 1) : 1.0;
        const double r = 0.2 + 0.8 * t;
        Ring(b, w / 2.0, h / 2.0, (w / 2.0 - 1) * r, (h / 2.0 - 1) * r, std::max(2.0, std::min(w, h) / 12.0), 3);
    } else if (s.style == "face") {
        // A small round face: eyes, and a mouth that opens on every other
        // frame.
        Ellipse(b, w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, 1);
        Ellipse(b, w * 0.34, h * 0.38, std::max(1.0, w * 0.08), std::max(1.0, h * 0.1), 5);
        Ellipse(b, w * 0.66, h * 0.38, std::max(1.0, w * 0.08), std::max(1.0, h * 0.1), 5);
        if (frame % 2) Ellipse(b, w / 2.0, h * 0.7, w * 0.18, std::max(1.0, h * 0.1), 5);
        else Rect(b, static_cast<int>(w * 0.3), static_cast<int>(h * 0.68), static_cast<int>(w * 0.7) + 1,
                  static_cast<int>(h * 0.68) + 1, 5);
    } else if (s.style == "panel") {
        Rect(b, 0, 0, w, h, 2);
        Border(b, 2, 3);
    } else if (s.style == "portrait") {
        // A head and shoulders on the panel's ground; the frames after the
        // first have a light edge (the one the header shows).
        Rect(b, 0, 0, w, h, 2);
        Ellipse(b, w / 2.0, h * 1.02, w * 0.40, h * 0.30, 1);                  // shoulders
        Rect(b, static_cast<int>(w * 0.44), static_cast<int>(h * 0.55), static_cast<int>(w * 0.56) + 1,
             static_cast<int>(h * 0.76), 6);                                     // neck
        Ellipse(b, w / 2.0, h * 0.36, w * 0.22, h * 0.22, 5);                  // hair
        Ellipse(b, w / 2.0, h * 0.45, w * 0.18, h * 0.19, 6);                  // face
        Ellipse(b, w * 0.42, h * 0.45, std::max(1.0, w * 0.03), std::max(1.0, h * 0.03), 5);
        Ellipse(b, w * 0.58, h * 0.45, std::max(1.0, w * 0.03), std::max(1.0, h * 0.03), 5);
        Border(b, 2, frame == 0 ? 3 : 4);
    } else if (s.style == "button") {
        Rect(b, 0, 0, w, h, frame == 1 ? 2 : frame == 2 ? 3 : 1);
        Border(b, 1, frame == 1 ? 5 : 4);
    } else if (s.style == "bar") {
        for (int x = 0; x < w; ++x) Rect(b, x, 0, x + 1, h, 16 + x * 31 / std::max(1, w - 1));
    } else if (s.style == "tile") {
        Rect(b, 0, 0, w, h, 1);
        uint32_t seed = 12345u + static_cast<uint32_t>(frame) * 7919u;
        for (int i = 0; i < w * h / 12; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int x = static_cast<int>((seed >> 8) % static_cast<uint32_t>(w));
            const int y = static_cast<int>((seed >> 20) % static_cast<uint32_t>(h));
            b.PutPixel(x, y, (seed & 1) ? 2 : 3);
        }
    } else if (s.style == "figure") {
        // A standing figure seen from above at an angle; a light mark shows
        // the facing direction of the frame.
        Ellipse(b, w / 2.0, h * 0.92, w * 0.35, h * 0.06, 5);     // shadow
        Ellipse(b, w / 2.0, h * 0.62, w * 0.28, h * 0.30, 1);     // body
        Ellipse(b, w / 2.0, h * 0.22, w * 0.18, h * 0.14, 3);     // head
        const double a = 2 * M_PI * frame / std::max(1, s.frames);
        Ellipse(b, w / 2.0 - std::sin(a) * w * 0.14, h * 0.22 + std::cos(a) * h * 0.06, w * 0.06, h * 0.04, 5);
    }
}

// UTF-8 to code points; a malformed byte stands for itself.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        const int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t cp = n == 0 ? b : b & (0x3F >> n);
        bool ok = i + n < utf8.size() || n == 0;
        for (int k = 1; ok && k <= n; ++k) {
            const auto c = static_cast<uint8_t>(utf8[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = cp << 6 | (c & 0x3F);
        }
        out.push_back(ok ? cp : b);
        i += ok ? n + 1 : 1;
    }
    return out;
}

// Writes the label in white with a dark outline: centred on the bitmap, or
// from the top left of a line (at x, y) as tall as a 24-pixel button.
bool DrawLabel(KBitmap& b, const std::string& text, const std::string& facePath, bool centred = true, int atX = 0,
               int atY = 0) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib)) return false;
    if (FT_New_Face(lib, facePath.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    const int lineH = centred ? b.GetHeight() : 24;
    const int px = std::max(8, std::min(13, lineH * 11 / 24));
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    const std::vector<uint32_t> cps = CodePoints(text);
    int width = 0;
    for (uint32_t cp : cps)
        if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
            width += static_cast<int>(face->glyph->advance.x >> 6);
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-face->size->metrics.descender >> 6);
    const int baseline = (centred ? 0 : atY) + (lineH - ascender - descender) / 2 + ascender;
    const int w = b.GetWidth(), h = b.GetHeight();
    std::vector<uint8_t> ink(static_cast<size_t>(w * h), 0);
    int pen = centred ? (w - width) / 2 : atX;
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0
                                                                    : row[x] >= 128;
                const int cx = pen + face->glyph->bitmap_left + static_cast<int>(x);
                const int cy = baseline - face->glyph->bitmap_top + static_cast<int>(y);
                if (on && cx >= 0 && cy >= 0 && cx < w && cy < h) ink[static_cast<size_t>(cy * w + cx)] = 1;
            }
        pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (ink[static_cast<size_t>(y * w + x)]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && ink[static_cast<size_t>(ny * w + nx)];
                }
            if (near) b.PutPixel(x, y, 5);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[static_cast<size_t>(y * w + x)]) b.PutPixel(x, y, 4);
    return true;
}

// Distance from a point to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    const double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

// A tick across most of the picture: a white stroke about a fifth of its
// side thick, ringed by the dark outline, so that a ticked box reads at a
// glance (a check glyph of the label font is a speck at these sizes).
void DrawTick(KBitmap& b) {
    const double w = b.GetWidth(), h = b.GetHeight();
    const double half = std::max(1.0, std::min(w, h) / 10.0);
    const double ax = w * 0.18, ay = h * 0.52, mx = w * 0.42, my = h * 0.78, bx = w * 0.84, by = h * 0.2;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = std::min(SegmentDistance(px, py, ax, ay, mx, my), SegmentDistance(px, py, mx, my, bx, by));
            if (d <= half) b.PutPixel(x, y, 4);
            else if (d <= half + 1.0) b.PutPixel(x, y, 5);
        }
}

// Small letters with two marks above (a circumflex or breve and a tone):
// at the small sizes the hinter squeezes both marks and the letter into the
// few rows above the baseline, so the marks run together and the letter
// comes out shorter than its plain form.  Such a letter is put together
// from its plain letter, the hatted letter's hat where it stands, and the
// toned letter's tone beside the hat (a tilde over it when there is room):
// whenever the face's own drawing does not keep the plain letter's body.
struct TwoMarks {
    uint32_t letter, plain, hatted, toned;
};
// The tone comes from the face's combining mark, drawn alone (the hinter
// keeps its shape whole there).
constexpr uint32_t kGrave = 0x300, kAcute = 0x301, kTilde = 0x303, kHook = 0x309;
constexpr TwoMarks kTwoMarks[] = {
    {0x1EA7, 'a', 0xE2, kGrave},  {0x1EA5, 'a', 0xE2, kAcute},  {0x1EA9, 'a', 0xE2, kHook},  {0x1EAB, 'a', 0xE2, kTilde},
    {0x1EB1, 'a', 0x103, kGrave}, {0x1EAF, 'a', 0x103, kAcute}, {0x1EB3, 'a', 0x103, kHook}, {0x1EB5, 'a', 0x103, kTilde},
    {0x1EC1, 'e', 0xEA, kGrave},  {0x1EBF, 'e', 0xEA, kAcute},  {0x1EC3, 'e', 0xEA, kHook},  {0x1EC5, 'e', 0xEA, kTilde},
    {0x1ED3, 'o', 0xF4, kGrave},  {0x1ED1, 'o', 0xF4, kAcute},  {0x1ED5, 'o', 0xF4, kHook},  {0x1ED7, 'o', 0xF4, kTilde},
};

template <class Render>
void ComposeTwoMarks(uint32_t cp, const Render& render, int cellW, int cellH, std::vector<uint8_t>& cell) {
    const TwoMarks* m = nullptr;
    for (const TwoMarks& t : kTwoMarks)
        if (t.letter == cp) m = &t;
    if (!m) return;
    const std::vector<uint8_t> plain = render(m->plain), hatted = render(m->hatted), toned = render(m->toned);
    if (plain.empty() || hatted.empty()) return;
    const auto at = [&](const std::vector<uint8_t>& c, int x, int y) { return c[static_cast<size_t>(y * cellW + x)]; };
    // The plain letter's top row: the marks lie above it.
    int bodyTop = cellH;
    for (int y = 0; y < cellH && bodyTop == cellH; ++y)
        for (int x = 0; x < cellW; ++x)
            if (at(plain, x, y)) bodyTop = y;
    if (!cell.empty()) {
        bool same = true;
        for (int y = bodyTop; y < cellH && same; ++y)
            for (int x = 0; x < cellW && same; ++x) same = (at(cell, x, y) != 0) == (at(plain, x, y) != 0);
        if (same) return;  // the face keeps the letter whole
    }
    // A mark's pixels and box: what a letter has above the body's top.
    struct Mark {
        std::vector<uint8_t> px;
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    };
    const auto markOf = [&](const std::vector<uint8_t>& c) {
        Mark k;
        k.px.assign(c.size(), 0);
        for (int y = 0; y + 1 < bodyTop; ++y)
            for (int x = 0; x < cellW; ++x)
                if (at(c, x, y)) {
                    k.px[static_cast<size_t>(y * cellW + x)] = 1;
                    k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
                    k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
                }
        return k;
    };
    Mark hat = markOf(hatted);
    Mark tone = toned.empty() ? Mark{} : markOf(toned);
    if (hat.x1 < 0) return;
    // In the smallest cells the face's tones lose rows to the hinter: they
    // are drawn from these patterns there.
    if (cellH <= 12 || tone.x1 < 0) {
        static const char* const kGravePattern[] = {"#.", ".#"};
        static const char* const kAcutePattern[] = {".#", "#."};
        static const char* const kHookPattern[] = {"##", ".#", "#."};
        static const char* const kTildePattern[] = {".#.#", "#.#."};
        const char* const* rows = m->toned == kGrave   ? kGravePattern
                                  : m->toned == kAcute ? kAcutePattern
                                  : m->toned == kHook  ? kHookPattern
                                                       : kTildePattern;
        const int count = m->toned == kHook ? 3 : 2;
        tone = Mark{};
        tone.px.assign(static_cast<size_t>(cellW * cellH), 0);
        for (int y = 0; y < count && y < cellH; ++y)
            for (int x = 0; rows[y][x] && x < cellW; ++x)
                if (rows[y][x] == '#') {
                    tone.px[static_cast<size_t>(y * cellW + x)] = 1;
                    tone.x0 = std::min(tone.x0, x), tone.x1 = std::max(tone.x1, x);
                    tone.y0 = std::min(tone.y0, y), tone.y1 = std::max(tone.y1, y);
                }
    }
    const int tw = tone.x1 - tone.x0 + 1, th = tone.y1 - tone.y0 + 1;
    int hatShift = 0, dx = 0, dy = 0;
    if (m->toned == kTilde && hat.y0 - 1 - th >= 0) {
        // A tilde over the hat, a row left between them.
        dy = hat.y0 - 2 - tone.y1;
        dx = (hat.x0 + hat.x1) / 2 - (tone.x0 + tone.x1) / 2;
    } else {
        // Beside the hat's upper right, a column left between them where
        // the cell has room (else the hat moves left), its top row no
        // higher than the cell's.
        const int room = cellW - tw;
        hatShift = std::clamp(hat.x1 + 1 - room, 0, hat.x0);
        const int left = std::min(hat.x1 - hatShift + 2, room);
        dx = left - tone.x0;
        dy = std::max(0, hat.y0 - th + 1) - tone.y0;
    }
    std::vector<uint8_t> out = plain;
    for (int y = 0; y < cellH; ++y)
        for (int x = hatShift; x < cellW; ++x)
            if (hat.px[static_cast<size_t>(y * cellW + x)]) out[static_cast<size_t>(y * cellW + x - hatShift)] = 7;
    for (int y = tone.y0; y <= tone.y1; ++y)
        for (int x = tone.x0; x <= tone.x1; ++x) {
            if (!tone.px[static_cast<size_t>(y * cellW + x)]) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < cellW && ny < cellH) out[static_cast<size_t>(ny * cellW + nx)] = 7;
        }
    cell = std::move(out);
}

}  // namespace

std::vector<uint8_t> MakeSprite(const SpriteSpec& s, const std::string& facePath) {
    KSpriteMaker maker;
    KBitmap bmp;
    if (!bmp.Init(s.width, s.height, 256)) return {};
    SetPalette(bmp, s);
    // Only frames, figures, item pictures, gates, effects and faces have
    // see-through parts; the writer treats the colour of their top-left
    // pixel (left clear) as transparent.
    const int transparent = s.style == "frame" || s.style == "figure" || s.style == "item" || s.style == "gate" ||
                            s.style == "halo" || s.style == "burst" || s.style == "face";
    for (int f = 0; f < s.frames; ++f) {
        DrawFrame(bmp, s, f);
        for (const SpriteSpec::Well& well : s.wells) {
            Rect(bmp, well.x, well.y, well.x + well.w, well.y + well.h, 5);
            Rect(bmp, well.x, well.y + well.h - 1, well.x + well.w, well.y + well.h, 3);
            Rect(bmp, well.x + well.w - 1, well.y, well.x + well.w, well.y + well.h, 3);
        }
        for (const SpriteSpec::Label& l : s.labels)
            if (!DrawLabel(bmp, l.text, facePath, false, l.x, l.y)) return {};
        const std::string& text = f < static_cast<int>(s.frameTexts.size()) ? s.frameTexts[static_cast<size_t>(f)] : s.text;
        if (text == "\u2713") DrawTick(bmp);
        else if (!text.empty() && !DrawLabel(bmp, text, facePath)) return {};
        if (!maker.AddFrame(&bmp, transparent)) return {};
    }
    maker.SetCenter(s.centreX, s.centreY);
    maker.SetDirections(s.style == "figure" ? s.frames : 1);
    maker.SetInterval(1);
    std::vector<uint8_t> bytes = maker.SaveToMemory();
    if (s.placeX || s.placeY) {
        // Every frame (already cut to its picture) moves by the place; the
        // canvas grows to hold it.
        auto get16 = [&bytes](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
        auto put16 = [&bytes](size_t at, int v) {
            bytes[at] = static_cast<uint8_t>(v);
            bytes[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        constexpr size_t kHead = 32;
        const size_t table = kHead + static_cast<size_t>(maker.GetColors()) * 3;
        const size_t frames = table + static_cast<size_t>(s.frames) * 8;
        plat::ByteReader offsets(bytes.data() + table, static_cast<size_t>(s.frames) * 8);
        for (int f = 0; f < s.frames; ++f) {
            const size_t at = frames + offsets.u32();
            offsets.u32();
            if (!offsets.ok() || at + 8 > bytes.size()) return {};
            put16(at + 4, get16(at + 4) + s.placeX);
            put16(at + 6, get16(at + 6) + s.placeY);
        }
        put16(4, s.width + s.placeX);
        put16(6, s.height + s.placeY);
    }
    return bytes;
}

std::vector<uint8_t> MakeFont(const FontSpec& spec, const std::string& facePath, std::string& error) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib)) {
        error = "cannot start FreeType";
        return {};
    }
    if (FT_New_Face(lib, facePath.c_str(), 0, &face)) {
        error = "cannot open the font face " + facePath;
        FT_Done_FreeType(lib);
        return {};
    }
    // Every byte advances half the font size, so the glyphs are drawn into
    // cells of that width (a little wider lets accents overhang).
    const int cellW = spec.size / 2 + 1;
    const int cellH = spec.size;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.size * 5 / 6));
    // Letters the face lacks (a monospaced face often lacks most Vietnamese
    // ones) come from the condensed sans face beside it when there is one.
    FT_Face fallback = nullptr;
    {
        const size_t slash = facePath.find_last_of('/');
        const std::string dir = slash == std::string::npos ? std::string() : facePath.substr(0, slash + 1);
        if (FT_New_Face(lib, (dir + "DejaVuSansCondensed.ttf").c_str(), 0, &fallback) == 0)
            FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(spec.size * 5 / 6));
        else
            fallback = nullptr;
    }
    // The baseline leaves the face's whole descent inside the cell, so tails
    // (g, y, q), the underscore and the dot-below tone are kept; the marks
    // above capitals use the rows above the ascender.
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int baseline = std::clamp(cellH - std::max(descent, 2), 1, cellH - 1);

    // The game draws glyphs with an outline: level 7 is the letter, any
    // other level the outline colour.  Letters are rendered hinted in one bit
    // (crisp at these small sizes) and ringed by a one-pixel outline.
    constexpr uint8_t kBody = 7, kOutline = 1;
    // A letter's body pixels in its cell; empty when the faces lack it.
    const auto render = [&](uint32_t cp) {
        std::vector<uint8_t> cell;
        FT_Face from = face;
        if (FT_Get_Char_Index(face, cp) == 0) {
            if (!fallback || FT_Get_Char_Index(fallback, cp) == 0) return cell;
            from = fallback;
        }
        if (FT_Load_Char(from, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return cell;
        const FT_Bitmap& bm = from->glyph->bitmap;
        cell.assign(static_cast<size_t>(cellW * cellH), 0);
        const int left = std::max(0, from->glyph->bitmap_left);
        const int top = baseline - from->glyph->bitmap_top;
        bool any = false;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x) {
                const int cx = left + static_cast<int>(x), cy = top + static_cast<int>(y);
                if (cx < 0 || cy < 0 || cx >= cellW || cy >= cellH) continue;
                const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0
                                                                    : row[x] >= 128;
                if (!on) continue;
                cell[static_cast<size_t>(cy * cellW + cx)] = kBody;
                any = true;
            }
        if (!any) cell.clear();
        return cell;
    };
    std::vector<uint32_t> table(256, 0);
    std::vector<uint8_t> data = {0};
    std::vector<uint8_t> cov;
    for (int b = 33; b < 256; ++b) {
        const uint32_t cp = b < 0x80 ? static_cast<uint32_t>(b) : plat::Tcvn3ToCodePoint(static_cast<uint8_t>(b));
        if (cp == 0 || b == 0x7F) continue;
        cov = render(cp);
        ComposeTwoMarks(cp, render, cellW, cellH, cov);
        if (cov.empty()) continue;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x) {
                uint8_t& c = cov[static_cast<size_t>(y * cellW + x)];
                if (c) continue;
                for (int dy = -1; dy <= 1 && !c; ++dy)
                    for (int dx = -1; dx <= 1 && !c; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < cellW && ny < cellH &&
                            cov[static_cast<size_t>(ny * cellW + nx)] == kBody)
                            c = kOutline;
                    }
            }
        table[static_cast<size_t>(b)] = static_cast<uint32_t>(data.size());
        for (int y = 0; y < cellH; ++y) {
            int x = 0;
            while (x < cellW) {
                const uint8_t level = cov[static_cast<size_t>(y * cellW + x)];
                int len = 1;
                while (x + len < cellW && len < 31 && cov[static_cast<size_t>(y * cellW + x + len)] == level) ++len;
                data.push_back(static_cast<uint8_t>(len | (level << 5)));
                x += len;
            }
        }
    }
    if (fallback) FT_Done_Face(fallback);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    plat::ByteWriter w;
    w.bytes("ASF", 4).u32(static_cast<uint32_t>(data.size())).u32(256).u16(static_cast<uint16_t>(cellW)).u16(
        static_cast<uint16_t>(cellH));
    for (uint32_t off : table) w.u32(off);
    w.bytes(data.data(), data.size());
    return std::move(w.buffer());
}

std::vector<uint8_t> MakePathMap(const PathMapSpec& spec) {
    plat::ByteWriter w;
    w.i32(spec.minX).i32(spec.minY).i32(spec.maxX).i32(spec.maxY);
    const int width = (spec.maxX - spec.minX + 1) * 16, height = (spec.maxY - spec.minY + 1) * 32;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const bool wall = spec.wall && x >= spec.wallX0 && x <= spec.wallX1 && y >= spec.wallY0 && y <= spec.wallY1;
            w.u16(wall ? 1 : 0);
        }
    return std::move(w.buffer());
}

std::vector<uint8_t> MakeRegion(const std::string& groundSprite, int groundFrames) {
    // Sections 0 (obstacles, all free), 2 and 3 (no characters or objects),
    // 4 (ground tiles); 1 and 5 absent.
    plat::ByteWriter ground;
    if (!groundSprite.empty()) {
        const uint32_t tiles = 16 * 16;
        ground.u32(tiles).u32(0).u32(0);
        for (uint16_t y = 0; y < 16; ++y)
            for (uint16_t x = 0; x < 16; ++x) {
                ground.u16(x).u16(y).u16(static_cast<uint16_t>((x + y) % std::max(1, groundFrames)));
                ground.u16(static_cast<uint16_t>(groundSprite.size())).str(groundSprite);
            }
        ground.patchU32(8, static_cast<uint32_t>(ground.size()));
    }
    const uint32_t obstacle = 2048, head = 12, groundLen = static_cast<uint32_t>(ground.size());
    plat::ByteWriter w;
    w.u32(6);
    w.u32(0).u32(obstacle);
    w.u32(0).u32(0);
    w.u32(obstacle).u32(head);
    w.u32(obstacle + head).u32(head);
    w.u32(groundLen ? obstacle + 2 * head : 0).u32(groundLen);
    w.u32(0).u32(0);
    w.zeros(obstacle);
    w.zeros(head).zeros(head);
    w.bytes(ground.buffer().data(), ground.size());
    return std::move(w.buffer());
}

std::vector<uint8_t> MakeCursor(const CursorSpec& c) {
    constexpr int kSide = 32;
    // Arrow: inside where x <= y / 2 + 1 for the head (rows 0..19), a stem below.
    auto inside = [](int x, int y) {
        if (y < 20) return x <= y * 2 / 3;
        return y < 30 && x >= 4 && x <= 8;
    };
    std::vector<uint32_t> px(kSide * kSide, 0);  // 0xAARRGGBB, top-down
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            px[static_cast<size_t>(y * kSide + x)] =
                edge ? 0xFF101010u : (0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
        }
    const uint32_t xorBytes = kSide * kSide * 4, andBytes = kSide * 4;
    const uint32_t dib = 40 + xorBytes + andBytes;
    plat::ByteWriter w;
    w.u16(0).u16(2).u16(1);                                      // cursor directory, one entry
    w.u8(kSide).u8(kSide).u8(0).u8(0).u16(0).u16(0).u32(dib).u32(6 + 16);  // hot spot (0, 0)
    w.u32(40).i32(kSide).i32(kSide * 2).u16(1).u16(32).u32(0).u32(xorBytes + andBytes).zeros(16);
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t p = px[static_cast<size_t>(y * kSide + x)];
            w.u8(static_cast<uint8_t>(p)).u8(static_cast<uint8_t>(p >> 8)).u8(static_cast<uint8_t>(p >> 16)).u8(
                static_cast<uint8_t>(p >> 24));
        }
    for (int y = kSide - 1; y >= 0; --y)
        for (int byte = 0; byte < kSide / 8; ++byte) {
            uint8_t m = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!px[static_cast<size_t>(y * kSide + byte * 8 + bit)]) m |= static_cast<uint8_t>(0x80 >> bit);
            w.u8(m);
        }
    return std::move(w.buffer());
}

std::string TextToGame(const std::string& utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t j = i;
        while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) >= 0x20) ++j;
        out += plat::Utf8ToGame(std::string_view(utf8).substr(i, j - i), plat::CodePage::Tcvn3);
        if (j < utf8.size()) {
            const char c = utf8[j];
            if (c == '\n') out += "\r\n";
            else if (c != '\r') out.push_back(c);
            ++j;
        }
        i = j;
    }
    return out;
}

std::vector<uint8_t> MakeMusicWave(const MusicSpec& spec) {
    constexpr double kPi = 3.14159265358979;
    const auto rate = static_cast<uint32_t>(spec.rate);
    const auto channels = static_cast<uint32_t>(spec.channels);
    const uint32_t frames = static_cast<uint32_t>(int64_t{spec.ms} * rate / 1000);
    const uint32_t stepFrames = std::max<uint32_t>(1, rate * 60 / static_cast<uint32_t>(spec.tempo));
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    // sin(2 pi x) from a table, between its points in a straight line.
    constexpr int kTable = 4096;
    std::vector<double> table(kTable + 1);
    for (int i = 0; i <= kTable; ++i) table[size_t(i)] = std::sin(2 * kPi * i / kTable);
    auto sine = [&](double cycles) {
        const double x = (cycles - std::floor(cycles)) * kTable;
        const auto i = std::min(static_cast<size_t>(x), size_t{kTable - 1});
        return table[i] + (table[i + 1] - table[i]) * (x - static_cast<double>(i));
    };
    // One voice at frequency f, t seconds into its note: a sine, or a square
    // built from its odd harmonics below a third of the rate (no aliasing).
    auto voice = [&](double f, double t) {
        if (!spec.square) return sine(f * t);
        double v = 0;
        for (int k = 1; k <= 9 && k * f < rate / 3.0; k += 2) v += sine(k * f * t) / k;
        return v * 0.9;
    };
    uint32_t at = 0;
    for (size_t n = 0; at < frames && !spec.notes.empty(); n = (n + 1) % spec.notes.size()) {
        const MusicSpec::Note& note = spec.notes[n];
        const uint32_t length = stepFrames * static_cast<uint32_t>(note.steps);
        if (note.key >= 0) {
            const double f = 440.0 * std::pow(2.0, (note.key - 57) / 12.0);
            const double seconds = static_cast<double>(length) / rate;
            // 10 ms rise, a decay to a third, 25 ms fall at the note's end.
            const double decayStep = std::exp(-3.0 / rate);
            double decay = 1;
            for (uint32_t i = 0; i < length && at + i < frames; ++i, decay *= decayStep) {
                const double t = static_cast<double>(i) / rate;
                const double env = std::min({1.0, t / 0.01, (seconds - t) / 0.025}) * (0.35 + 0.65 * decay);
                const double melody = voice(f, t) * env, bass = sine(f / 2 * t) * env;
                left[at + i] = 0.42 * melody + 0.3 * bass;
                right[at + i] = 0.3 * melody + 0.42 * bass;
            }
        }
        at += length;
    }
    plat::ByteWriter w;
    const uint32_t dataBytes = frames * channels * 2;
    w.u32(0x46464952).u32(36 + dataBytes).u32(0x45564157);  // "RIFF" size "WAVE"
    w.u32(0x20746D66).u32(16).u16(1).u16(static_cast<uint16_t>(channels)).u32(rate);  // "fmt " PCM
    w.u32(rate * channels * 2).u16(static_cast<uint16_t>(channels * 2)).u16(16);
    w.u32(0x61746164).u32(dataBytes);  // "data"
    const uint32_t fade = rate * 2 / 5;  // the last 0.4 s fades out
    auto sample = [](double v) {
        return static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 30000)));
    };
    for (uint32_t i = 0; i < frames; ++i) {
        const double end = std::min(1.0, static_cast<double>(frames - i) / fade);
        const double l = left[i] * end, r = right[i] * end;
        if (channels == 1) w.u16(sample((l + r) / 2 * 1.4));
        else w.u16(sample(l)).u16(sample(r));
    }
    return std::move(w.buffer());
}

std::vector<uint8_t> MakeSound(const SoundSpec& spec) {
    plat::ByteWriter w;
    constexpr uint32_t kRate = 22050;
    const uint32_t samples = static_cast<uint32_t>(int64_t{spec.ms} * kRate / 1000);
    w.u32(0x46464952).u32(36 + samples * 2).u32(0x45564157);        // "RIFF" size "WAVE"
    w.u32(0x20746D66).u32(16).u16(1).u16(1).u32(kRate).u32(kRate * 2).u16(2).u16(16);  // "fmt " PCM mono
    w.u32(0x61746164).u32(samples * 2);                              // "data"
    for (uint32_t i = 0; i < samples; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / samples;
        const double v = std::sin(2.0 * 3.14159265358979 * spec.hz * i / kRate) * 12000.0 * fade;
        w.u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return std::move(w.buffer());
}

std::vector<uint8_t> MakePackage(const std::vector<std::pair<std::string, std::string>>& files) {
    // Header: "PACK", count, index offset, data offset, 16 spare bytes; the
    // data; the index: id, offset, size, method (0: stored) and stored size.
    constexpr uint32_t kDataStart = 32;
    plat::ByteWriter w;
    w.str("PACK").u32(static_cast<uint32_t>(files.size())).u32(0).u32(kDataStart).zeros(16);
    struct Entry {
        uint32_t id, offset, size;
    };
    std::vector<Entry> index;
    for (const auto& [name, bytes] : files) {
        index.push_back({KPakList::FileNameToId(name.c_str()), static_cast<uint32_t>(w.size()),
                         static_cast<uint32_t>(bytes.size())});
        w.str(bytes);
    }
    std::sort(index.begin(), index.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    w.patchU32(8, static_cast<uint32_t>(w.size()));
    for (const Entry& e : index) w.u32(e.id).u32(e.offset).u32(e.size).u32(e.size & 0xFFFFFF);
    return w.buffer();
}

}  // namespace sg
