#include "scene/KSceneLight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CoreWord.h"
#include "engine/KRandom.h"
#include "platform/ByteReader.h"
#include "represent/iRepresentShell.h"
#include "scene/KSceneTree.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VY_LIGHT_X86 1
#include <immintrin.h>
#endif

namespace {

// floor(v / 32): the shift of a signed value rounds towards minus infinity.
int FloorDiv32(int64_t v) { return static_cast<int>(v >> 5); }

// The wide steps of a grey light's box: eight cells a step, so a step may
// read up to seven columns past the box (the quotients and the sums have
// that many more entries; the step adds 0 there).
constexpr int kWideStep = 8;
// More steps than this in a falloff: the table look-ups are the cheaper.
constexpr int kMaxSteps = 16;

bool g_AllowWide = true;

}  // namespace

void KSelfBreathLight::Step(uint32_t nowMs) {
    const float elapsed = static_cast<float>(nowMs - last);
    if (period > 0) current += elapsed / period * (highest - lowest) * static_cast<float>(direction) * 2.0f;
    if (direction > 0 && current > highest) {
        current = highest;
        direction = -1;
    } else if (direction < 0 && current < lowest) {
        current = lowest;
        direction = 1;
    }
    last = nowMs;
    radius = static_cast<int32_t>(current);
}

KLightFields g_ReadLightRecord(const map::KLightRecord& rec) {
    plat::ByteReader r(rec.raw, sizeof rec.raw);
    KLightFields f;
    f.x = r.i32();
    f.y = r.i32();
    f.height = r.i32();
    f.colour = r.u32();
    f.radius1 = r.i32();
    f.radius2 = r.i32();
    return f;
}

std::unique_ptr<KSelfBreathLight> g_MakePlacedLight(const map::KLightRecord& rec, uint32_t nowMs,
                                                    uint32_t (*random)(uint32_t)) {
    const KLightFields f = g_ReadLightRecord(rec);
    const int32_t hi = std::max(f.radius1, f.radius2), lo = std::min(f.radius1, f.radius2);
    if (lo < 0) return nullptr;
    auto light = std::make_unique<KSelfBreathLight>(nowMs);
    light->x = f.x;
    light->y = f.y;
    light->height = f.height;
    light->colour = f.colour;
    light->lowest = static_cast<float>(int64_t{hi} - 8);
    light->highest = static_cast<float>(hi);
    light->current = light->lowest + static_cast<float>(random(8));
    light->radius = static_cast<int32_t>(light->current);
    light->period = 87.5f + static_cast<float>(random(15));
    return light;
}

KLightMap::KLightMap() = default;

// The cell arrays are made at their first use: the program-wide scene holds
// a map from before main, and a program that never enters the world never
// pays for them.
void KLightMap::MakeOccluders() {
    if (m_Occluders.empty()) m_Occluders.assign(kCells, Occluder{});
}

void KLightMap::MakeSums() {
    if (!m_Colour.empty()) return;
    m_AccR.assign(kCells, 0);
    m_AccG.assign(kCells, 0);
    m_AccB.assign(kCells, 0);
    m_AccGrey.assign(kCells + kWideStep, 0);
    m_Colour.assign(kCells, kAmbient);
    m_bChannelsAdded = true;
}

const uint32_t* KLightMap::AmbientMap() {
    static const std::vector<uint32_t> ambient(kCells, kAmbient);
    return ambient.data();
}

bool KLightMap::AllowWide(bool allow) {
    const bool was = g_AllowWide;
    g_AllowWide = allow;
    return was;
}

void KLightMap::ClearOccluders() {
    for (Occluder& o : m_Occluders) o = Occluder{};  // none while not made
    m_bAnyOccluder = false;
    ++m_nOccluderChange;
}

void KLightMap::Mark(int col, int row, uint32_t id, float ex, float ey) {
    // The outermost rows and columns never hold an occluder.
    if (col < 1 || row < 1 || col > kCols - 2 || row > kRows - 2) return;
    MakeOccluders();
    ++m_nOccluderChange;
    Occluder& o = m_Occluders[Index(col, row)];
    o.id = id;
    o.extentX = ex;
    o.extentY = ey;
    m_bAnyOccluder = m_bAnyOccluder || id != 0;
}

void KLightMap::AddWall(int sx, int sy, int ex, int ey, uint32_t id) {
    if (sx >= ex) return;
    const int64_t ax = int64_t{sx} - m_nOriginX, ay = int64_t{sy} - m_nOriginY;
    const int64_t bx = int64_t{ex} - m_nOriginX, by = int64_t{ey} - m_nOriginY;
    const float extX = static_cast<float>(std::llabs(bx - ax)), extY = static_cast<float>(std::llabs(by - ay));
    const int c0 = FloorDiv32(ax), r0 = FloorDiv32(ay), c1 = FloorDiv32(bx), r1 = FloorDiv32(by);
    const int64_t spanX = std::llabs(int64_t{c1} - c0), spanY = std::llabs(int64_t{r1} - r0);
    const bool alongX = spanX >= spanY;
    const int64_t steps = std::max(spanX, spanY);
    // The longer axis moves one cell a step: only the steps near the grid are walked.
    const int64_t first = alongX ? c0 : r0, dir = (alongX ? c1 - c0 : r1 - r0) >= 0 ? 1 : -1;
    const int64_t limit = alongX ? kCols : kRows;
    int64_t from = dir > 0 ? -2 - first : first - limit - 1;
    int64_t to = dir > 0 ? limit + 1 - first : first + 2;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, steps - 1);
    int prevCol = 0, prevRow = 0;
    for (int64_t i = from; i <= to; ++i) {
        const int col = FloorDiv32(ax + (bx - ax) * i / steps);
        const int row = FloorDiv32(ay + (by - ay) * i / steps);
        if (i > from && (alongX ? row != prevRow : col != prevCol)) {
            // The neighbouring cell the line passes across the shorter axis,
            // so that the marked cells touch side to side.
            if (alongX) Mark(col, prevRow, id, extX, extY);
            else Mark(prevCol, row, id, extX, extY);
        }
        Mark(col, row, id, extX, extY);
        prevCol = col;
        prevRow = row;
    }
    Mark(c1, r1, id, extX, extY);
}

void KLightMap::AddPost(int x, int y, uint32_t id) {
    const int col = FloorDiv32(int64_t{x} - m_nOriginX), row = FloorDiv32(int64_t{y} - m_nOriginY);
    if (!Inside(col, row)) return;
    MakeOccluders();
    ++m_nOccluderChange;
    Occluder& o = m_Occluders[Index(col, row)];
    o.id = id;
    o.extentX = 0;
    o.extentY = 0;
    m_bAnyOccluder = m_bAnyOccluder || id != 0;
}

void KLightMap::MakeOccluderSums() {
    if (m_nSumsChange == m_nOccluderChange && !m_OccluderSums.empty()) return;
    m_nSumsChange = m_nOccluderChange;
    m_OccluderSums.assign(static_cast<size_t>((kRows + 1) * (kCols + 1)), 0);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const size_t at = static_cast<size_t>((row + 1) * (kCols + 1) + col + 1);
            m_OccluderSums[at] = m_OccluderSums[at - 1] + m_OccluderSums[at - (kCols + 1)] -
                                 m_OccluderSums[at - (kCols + 1) - 1] + (m_Occluders[Index(col, row)].id != 0);
        }
}

bool KLightMap::AnyOccluderIn(int col0, int row0, int col1, int row1) const {
    auto sum = [&](int col, int row) { return m_OccluderSums[static_cast<size_t>(row * (kCols + 1) + col)]; };
    return sum(col1 + 1, row1 + 1) - sum(col0, row1 + 1) - sum(col1 + 1, row0) + sum(col0, row0) != 0;
}

bool KLightMap::CanSee(int cx, int cy, int lx, int ly) const {
    // Without walls or posts every cell sees every light: no ray to walk
    // (a light of the scene's characters touches hundreds of cells a frame).
    if (!m_bAnyOccluder) return true;
    const int cCol = FloorDiv32(cx), cRow = FloorDiv32(cy);
    const int lCol = FloorDiv32(lx), lRow = FloorDiv32(ly);
    if (cCol == lCol && cRow == lRow) return true;
    const Occluder own = Inside(cCol, cRow) ? m_Occluders[Index(cCol, cRow)] : Occluder{};
    const int64_t dx = int64_t{lx} - cx, dy = int64_t{ly} - cy;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = alongX ? std::llabs(int64_t{lCol} - cCol) : std::llabs(int64_t{lRow} - cRow);
    const int64_t major = alongX ? std::llabs(dx) : std::llabs(dy);
    // Step i moves one cell along the longer axis (32 units: one column or
    // row from the point's own) and minor x 32 x i / major along the other,
    // the quotient cut towards 0.  That quotient is kept as a whole part and
    // a remainder, each step adding minor x 32 / major to it, in place of a
    // division a step.
    const int64_t minor = alongX ? dy : dx;
    const int64_t sign = minor < 0 ? -1 : 1, add = std::llabs(minor) * 32;
    const int64_t addWhole = major > 0 ? add / major : 0, addRest = major > 0 ? add % major : 0;
    const int majorCell = alongX ? cCol : cRow, majorStep = (alongX ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorStart = alongX ? cy : cx;
    int64_t whole = 0, rest = 0;
    for (int64_t i = 1; i < n && major > 0; ++i) {
        rest += addRest;
        const int64_t carry = rest >= major ? 1 : 0;  // no branch: the carries follow no pattern
        whole += addWhole + carry;
        rest -= major & -carry;
        const int along = majorCell + majorStep * static_cast<int>(i);
        const int across = FloorDiv32(minorStart + sign * whole);
        const int col = alongX ? along : across, row = alongX ? across : along;
        if (!Inside(col, row)) continue;
        const uint32_t id = m_Occluders[Index(col, row)].id;
        if (id != 0 && id != own.id) return false;
    }
    if (own.id == 0 || own.extentX == 0) return true;
    return own.extentX * static_cast<float>(cy - ly) - own.extentY * static_cast<float>(cx - lx) < 0;
}

namespace {

// floor(sqrt(near x 65536)) for every near below 65536, as the weight of a
// lit cell takes it: one look-up in place of a square root per cell.
const uint16_t* ScaledRoots() {
    static const std::vector<uint16_t> roots = [] {
        std::vector<uint16_t> t(65536);
        for (uint32_t n = 0; n < t.size(); ++n)
            t[n] = static_cast<uint16_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{n} * 65536))));
        return t;
    }();
    return roots.data();
}

}  // namespace

const KLightMap::Falloff& KLightMap::FalloffFor(uint32_t radius, uint32_t r6, uint32_t g6, uint32_t b6,
                                                 uint32_t size) {
    Falloff& f = m_Falloff;
    const uint32_t colour6 = r6 << 12 | g6 << 6 | b6;
    if (f.radius != radius || f.colour6 != colour6) {
        f.radius = radius;
        f.colour6 = colour6;
        f.size = 0;
        f.stepAt.clear();
    }
    if (size <= f.size) return f;
    // A cell's weight is 65536 - sqrt(q x 65536) (0 from q = 65536 on); a
    // channel grows by weight x channel / 65536.
    const uint16_t* roots = ScaledRoots();
    f.r.resize(size + 1);
    f.g.resize(size + 1);
    f.b.resize(size + 1);
    for (uint32_t q = f.size; q < size; ++q) {
        const uint32_t weight = q < 65536 ? 65536u - roots[q] : 0u;
        f.r[q] = static_cast<uint8_t>((weight * r6) >> 16);
        f.g[q] = static_cast<uint8_t>((weight * g6) >> 16);
        f.b[q] = static_cast<uint8_t>((weight * b6) >> 16);
    }
    // The roots never fall as q grows, so neither do the entries: each drop
    // of d is d steps at its q.
    for (uint32_t q = std::max(f.size, 1u); q < size; ++q)
        for (uint32_t d = f.r[q - 1] - f.r[q]; d > 0; --d) f.stepAt.push_back(q);
    f.r[size] = f.g[size] = f.b[size] = 0;
    f.size = size;
    return f;
}

const uint32_t* KLightMap::QuotientsFor(uint32_t radius, int reach, int off, const uint32_t** rem) {
    Quotients& c = m_Quotients;
    const int stride = 2 * reach + 1 + kWideStep;
    if (c.radius != radius || c.reach != reach) {
        c.radius = radius;
        c.reach = reach;
        c.made = 0;
        c.quot.assign(static_cast<size_t>(32 * stride), 0);
        c.rem.assign(static_cast<size_t>(32 * stride), 0);
    }
    uint32_t* quot = &c.quot[static_cast<size_t>(off * stride)];
    uint32_t* r = &c.rem[static_cast<size_t>(off * stride)];
    *rem = r;
    if (c.made & 1u << off) return quot;
    c.made |= 1u << off;
    // A square below 2^24 over a radius below 2^31, divided in double: the
    // quotient rounds to no whole number it does not reach, so its floor is
    // the integer quotient.
    const double radiusD = static_cast<double>(radius);
    for (int k = -reach; k <= reach; ++k) {
        const int d = k * 32 + 16 - off;
        const uint32_t square = static_cast<uint32_t>(d * d);
        const uint32_t q = static_cast<uint32_t>(static_cast<double>(square) / radiusD);
        quot[k + reach] = q;
        r[k + reach] = square - q * radius;
    }
    return quot;
}

namespace {

#if defined(VY_LIGHT_X86)
__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The box of a grey light with no occluder about, eight columns a step:
// each cell's quotient q as AddLight takes it, then its gain from the
// staircase (`first` less one for each step whose start q reaches), added
// to the cell's sum.  The lanes of a step past the box's width add 0.
// acc is the box's top-left sum (rows kCols apart), cq/cr the columns' and
// rq/rr the rows' quotients and remainders, from the box's first on.
__attribute__((target("avx2"))) void GreyBoxAvx2(uint32_t* acc, int width, int height, const uint32_t* cq,
                                                  const uint32_t* cr, const uint32_t* rq, const uint32_t* rr,
                                                  uint32_t radius, uint32_t first, const uint32_t* at, int steps) {
    // A step is reached from at - 1 on (q > at - 1); all quotients,
    // remainders and step starts lie below 2^31, so the signed comparisons
    // hold.  The comparisons give -1 where true.
    __m256i before[kMaxSteps];
    for (int k = 0; k < steps; ++k) before[k] = _mm256_set1_epi32(static_cast<int>(at[k] - 1));
    const __m256i top = _mm256_set1_epi32(static_cast<int>(first));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int row = 0; row < height; ++row) {
        const __m256i rowQuot = _mm256_set1_epi32(static_cast<int>(rq[row]));
        // A carry when colRem + rowRem >= radius, i.e. colRem > radius - rowRem - 1.
        const __m256i noCarryUpTo = _mm256_set1_epi32(static_cast<int>(radius - rr[row] - 1));
        uint32_t* sum = acc + static_cast<ptrdiff_t>(row) * KLightMap::kCols;
        for (int col = 0; col < width; col += kWideStep) {
            const __m256i q = _mm256_sub_epi32(_mm256_add_epi32(Load8(cq + col), rowQuot),
                                               _mm256_cmpgt_epi32(Load8(cr + col), noCarryUpTo));
            __m256i gain = top;
            for (int k = 0; k < steps; ++k) gain = _mm256_add_epi32(gain, _mm256_cmpgt_epi32(q, before[k]));
            const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(width - col), lane);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sum + col),
                                _mm256_add_epi32(Load8(sum + col), _mm256_and_si256(gain, inside)));
        }
    }
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

}  // namespace

bool KLightMap::AddGreyBoxWide(const Falloff& f, uint32_t least, uint32_t size, uint32_t* acc, int width,
                               int height, const uint32_t* cq, const uint32_t* cr, const uint32_t* rq,
                               const uint32_t* rr, uint32_t radius) {
#if defined(VY_LIGHT_X86)
    if (!g_AllowWide || !HasAvx2()) return false;
    // Every quotient of the box lies in least..size - 1: the steps up to
    // `least` are in the gain of `least`, those from `size` on are never
    // reached.
    const auto from = std::upper_bound(f.stepAt.begin(), f.stepAt.end(), least);
    const auto to = std::lower_bound(from, f.stepAt.end(), size);
    const int steps = static_cast<int>(to - from);
    if (steps > kMaxSteps) return false;
    GreyBoxAvx2(acc, width, height, cq, cr, rq, rr, radius, f.r[least], steps ? &*from : nullptr, steps);
    return true;
#else
    (void)f, (void)least, (void)size, (void)acc, (void)width, (void)height, (void)cq, (void)cr, (void)rq, (void)rr,
        (void)radius;
    return false;
#endif
}

void KLightMap::AddLight(const KLightBase& light) {
    const int64_t rx = int64_t{light.x} - m_nOriginX, ry = int64_t{light.y} - m_nOriginY;
    if (rx < 0 || ry < 0) return;
    const int64_t lcol64 = rx / 32, lrow64 = ry / 32;
    if (lcol64 >= kCols || lrow64 >= kRows) return;
    const int lcol = static_cast<int>(lcol64), lrow = static_cast<int>(lrow64);
    if (light.radius < 32) return;
    const uint32_t r6 = (light.colour >> 18) & 63, g6 = (light.colour >> 10) & 63, b6 = (light.colour >> 2) & 63;
    const int lx = static_cast<int>(rx), ly = static_cast<int>(ry);
    // The cells less than radius / 32 rings away (at most the grid's size),
    // i.e. those within that many columns and rows of the light's own cell.
    const int reach = static_cast<int>(std::min<int64_t>(light.radius / 32, kRows + kCols)) - 1;
    const int col0 = std::max(0, lcol - reach), col1 = std::min(kCols - 1, lcol + reach);
    const int row0 = std::max(0, lrow - reach), row1 = std::min(kRows - 1, lrow + reach);
    const int width = col1 - col0 + 1, height = row1 - row0 + 1;
    // A cell's squared distance is dx^2 + dy^2 (below 2^24 inside the grid).
    // Each square is divided by the radius once, per column and per row
    // (the same for every light of this radius as far into its cell);
    // a cell's quotient is then the two quotients' sum, plus one when the
    // two remainders reach the radius together.
    const uint32_t radius = static_cast<uint32_t>(light.radius);
    const uint32_t *colRem, *rowRem;
    const uint32_t* colQuot = QuotientsFor(radius, reach, lx & 31, &colRem);
    const uint32_t* rowQuot = QuotientsFor(radius, reach, ly & 31, &rowRem);
    // The light's own column and row have the least quotients; from the box's
    // first column and row on.
    const uint32_t least = colQuot[reach] + rowQuot[reach];
    const uint32_t *cq = colQuot + (col0 - lcol + reach), *cr = colRem + (col0 - lcol + reach);
    const uint32_t *rq = rowQuot + (row0 - lrow + reach), *rr = rowRem + (row0 - lrow + reach);
    // Every quotient of the box is below `size` (the largest lie at its
    // ends); from 65536 on a cell takes nothing, which the table's last
    // entry (index size) gives.
    const uint32_t maxColQuot = std::max(cq[0], cq[width - 1]), maxRowQuot = std::max(rq[0], rq[height - 1]);
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{maxColQuot} + maxRowQuot + 2, 65536));
    const Falloff& f = FalloffFor(radius, r6, g6, b6, size);
    const uint32_t none = f.size;
    const bool grey = r6 == g6 && g6 == b6;
    // A cell's way to the light runs between the two, inside the box: in a
    // box without a wall or post every cell sees the light.
    if (m_bAnyOccluder) MakeOccluderSums();
    const bool shaded = m_bAnyOccluder && AnyOccluderIn(col0, row0, col1, row1);
    // Each row in two passes: the cells' table indexes (`none` for a cell
    // the light does not reach), then what each channel gains (one sum for
    // a grey light).  A grey light with no wall or post in its box and every
    // quotient a real entry (below 65536) needs no indexes: one pass.
    const bool onePass = grey && !shaded && size < 65536;
    if (onePass &&
        AddGreyBoxWide(f, least, size, &m_AccGrey[Index(col0, row0)], width, height, cq, cr, rq, rr, radius))
        return;
    uint32_t index[kCols];
    for (int y = 0; y < height; ++y) {
        const int row = row0 + y;
        const uint32_t rowQ = rq[y], rowR = rr[y];
        if (onePass) {
            const uint8_t* t = f.r.data();
            uint32_t* __restrict sum = &m_AccGrey[Index(col0, row)];
            const uint32_t carryFrom = radius - rowR;  // colRem + rowRem >= radius
            for (int x = 0; x < width; ++x) sum[x] += t[cq[x] + rowQ + (cr[x] >= carryFrom)];
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Both remainders are below the radius (at most 2^31 - 1): their
            // sum fits in 32 bits.
            const uint32_t q = cq[x] + rowQ + (cr[x] + rowR >= radius ? 1u : 0u);
            index[x] = std::min(q, none);
        }
        // Likewise a cell with no wall or post between it and the light's
        // cell (its own cell included) sees it.
        if (shaded)
            for (int x = 0; x < width; ++x) {
                const int col = col0 + x;
                if (index[x] == none ||
                    !AnyOccluderIn(std::min(col, lcol), std::min(row, lrow), std::max(col, lcol), std::max(row, lrow)))
                    continue;
                if (!CanSee(col * 32 + 16, row * 32 + 16, lx, ly)) index[x] = none;
            }
        if (grey) {
            uint32_t* __restrict sum = &m_AccGrey[Index(col0, row)];
            for (int x = 0; x < width; ++x) sum[x] += f.r[index[x]];
            continue;
        }
        m_bChannelsAdded = true;
        uint32_t* __restrict r = &m_AccR[Index(col0, row)];
        uint32_t* __restrict g = &m_AccG[Index(col0, row)];
        uint32_t* __restrict b = &m_AccB[Index(col0, row)];
        for (int x = 0; x < width; ++x) {
            r[x] += f.r[index[x]];
            g[x] += f.g[index[x]];
            b[x] += f.b[index[x]];
        }
    }
}

void KLightMap::Compute(const std::vector<const KLightBase*>& lights) {
    MakeSums();
    m_nAmbient = kAmbient;
    // The map is made from the origin, the occluders and the lights'
    // places, radii and colours alone: while none of them changed, the last
    // map stands (the characters move at the world's pace, slower than the
    // frames are painted).
    m_Inputs.clear();
    for (const KLightBase* l : lights)
        if (l) m_Inputs.push_back({l->x, l->y, l->radius, l->colour});
    const bool same = m_bMapMade && m_Inputs == m_MapInputs && m_nMapOriginX == m_nOriginX &&
                      m_nMapOriginY == m_nOriginY && m_nMapOccluderChange == m_nOccluderChange;
    if (same) return;
    m_Inputs.swap(m_MapInputs);
    m_bMapMade = true;
    m_nMapOriginX = m_nOriginX;
    m_nMapOriginY = m_nOriginY;
    m_nMapOccluderChange = m_nOccluderChange;
    // The channels' own sums start at 16; only a coloured light changes
    // them, so they are refilled only after one did.
    if (m_bChannelsAdded) {
        std::fill(m_AccR.begin(), m_AccR.end(), 16u);
        std::fill(m_AccG.begin(), m_AccG.end(), 16u);
        std::fill(m_AccB.begin(), m_AccB.end(), 16u);
        m_bChannelsAdded = false;
    }
    std::fill(m_AccGrey.begin(), m_AccGrey.end(), 0u);
    for (const KLightBase* l : lights)
        if (l) AddLight(*l);
    // Each channel of an inner cell: the mean of the cell, the ones above
    // and below and the one on the left, the grey lights' part counted in
    // each channel (its four-cell sum is taken once for all three).
    const uint32_t *r = m_AccR.data(), *g = m_AccG.data(), *b = m_AccB.data(), *k = m_AccGrey.data();
    auto four = [](const uint32_t* a, int i) { return a[i] + a[i - kCols] + a[i + kCols] + a[i - 1]; };
    if (!m_bChannelsAdded) {
        for (int row = 1; row < kRows - 1; ++row) {
            // Grey lights alone: each channel's four sums are 4 x 16, so all
            // three channels are one mean.
            uint32_t* __restrict out = &m_Colour[Index(0, row)];
            const int at = Index(0, row);
            for (int col = 1; col < kCols - 1; ++col) {
                const uint32_t mean = std::min((64 + four(k, at + col)) / 4, 255u);
                out[col] = 0xFF000000u | mean * 0x010101u;
            }
        }
    } else {
        for (int row = 1; row < kRows - 1; ++row) {
            uint32_t* __restrict out = &m_Colour[Index(0, row)];
            const int at = Index(0, row);
            for (int col = 1; col < kCols - 1; ++col) {
                const int i = at + col;
                const uint32_t grey = four(k, i);
                const uint32_t mr = (four(r, i) + grey) / 4, mg = (four(g, i) + grey) / 4, mb = (four(b, i) + grey) / 4;
                out[col] = 0xFF000000u | std::min(mr, 255u) << 16 | std::min(mg, 255u) << 8 | std::min(mb, 255u);
            }
        }
    }
    const uint32_t border = m_nAmbient | 0xFF000000u;
    for (int col = 0; col < kCols; ++col) m_Colour[Index(col, 0)] = m_Colour[Index(col, kRows - 1)] = border;
    for (int row = 0; row < kRows; ++row) m_Colour[Index(0, row)] = m_Colour[Index(kCols - 1, row)] = border;
}

// ---- the scene's lights

void KSceneLighting::Rebuild(const std::vector<KSceneLightRegion>& regions, const KSceneTree& tree, int originX,
                             int originY, bool dynamicLights, uint32_t nowMs) {
    m_Map.SetOrigin(originX, originY);
    m_Placed.clear();
    for (const KSceneLightRegion& r : regions) {
        if (!r.lights) continue;
        for (const map::KLightRecord& rec : *r.lights)
            if (auto light = g_MakePlacedLight(rec, nowMs, g_Random)) m_Placed.push_back(std::move(light));
    }
    if (!dynamicLights) return;
    m_Map.ClearOccluders();
    tree.SortedWalk([&](KSceneEntry* e) {
        const uint32_t id = m_Map.NextOccluderId();
        if (e->kind != 0) return;
        const auto* p = static_cast<const KScenePiece*>(e);
        if (!p->rec) return;
        switch (p->rec->flags & 0x30u) {
            case 0x10u: m_Map.AddWall(p->sx, p->sy, p->ex, p->ey, id); break;
            case 0x20u: m_Map.AddPost(p->sx, p->sy, id); break;
            default: break;
        }
    });
}

void KSceneLighting::Pulse(uint32_t nowMs) {
    for (auto& l : m_Placed) l->Step(nowMs);
}

void KSceneLighting::Paint(const KSceneTree& tree, iRepresentShell* shell, bool dynamicLights, LightPlaces place) {
    if (!dynamicLights) return;
    // A shell that does not read the light map is spared making it: it is
    // handed the map as it last was.
    if (!shell || shell->UsesLightMap()) Light(tree, place);
    if (shell)
        shell->NotifyScenePosition(m_Map.OriginX(), m_Map.OriginY(), core_word::ToWord(m_Map.ColourMap()));
}

void KSceneLighting::Light(const KSceneTree& tree, LightPlaces place) {
    m_All.clear();
    for (auto& l : m_Placed) m_All.push_back(l.get());
    m_ObjectLights.clear();
    if (place) {
        m_Carriers.clear();
        tree.PlainWalk([&](KSceneNode* n) {
            if (!(n->passMask & 8)) return;
            KLightCarrier c;
            c.node = n;
            c.type = n->type;
            c.index = n->index;
            m_Carriers.push_back(c);
        });
        place(m_Carriers.data(), m_Carriers.size());
        for (const KLightCarrier& c : m_Carriers) {
            if (!c.lit) continue;
            KLightBase l;
            l.owner = c.node;
            l.x = c.x;
            l.y = c.y;
            l.height = c.height;
            l.colour = 0xFF808080u;
            l.radius = 320;
            m_ObjectLights.push_back(l);
        }
    }
    for (KLightBase& l : m_ObjectLights) m_All.push_back(&l);
    m_Map.Compute(m_All);
}

void KSceneLighting::Clear() {
    m_Placed.clear();
    m_ObjectLights.clear();
    m_All.clear();
    m_Map.ClearOccluders();
}
