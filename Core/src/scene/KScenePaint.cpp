// Painting one frame of the scene: ground, the drawing tree's passes, the
// high scenery.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/modules/INpcModule.h"
#include "map/KMapCoords.h"
#include "represent/iRepresentShell.h"
#include "scene/KObjectPaint.h"
#include "scene/KScenePlaceC.h"

namespace {

constexpr int kBatch = 80;
// A positive number limits the other characters drawn, 0 hides them, and a negative number leaves
// only the node with index 1 in the sorted pass.
int g_MaxShown = 200;
uint32_t g_LastPaintClock = 0;

uint32_t WallClockMs() {
    using namespace std::chrono;
    // The 32-bit count wraps after about 49 days; users must take unsigned differences, which stay
    // right across the wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The name cut to the field and ended there (a copy, not a formatted print:
// it runs for every ground region and scenery piece of every frame).
void SetName(KDrawImage& d, const char* name) {
    const size_t n = name ? strnlen(name, sizeof d.name - 1) : 0;
    if (n) std::memcpy(d.name, name, n);
    d.name[n] = '\0';
}

KDrawImage BlankImage() {
    KDrawImage d;
    std::memset(&d, 0, sizeof d);
    d.pos = -1;
    d.alpha = 255;
    return d;
}

// Batches of records of one kind, sent in groups of 80.
template <class T>
class Batch {
public:
    Batch(iRepresentShell* shell, int kind) : shell_(shell), kind_(kind) {}
    // What is left is sent at the end of the scope. A record sent to the shell directly needs a
    // Flush before it, or it would be drawn ahead of records added earlier.
    ~Batch() { Flush(); }
    void Add(const T& rec) {
        recs_[count_++] = rec;
        if (count_ == kBatch) Flush();
    }
    void Flush() {
        if (count_ && shell_) shell_->DrawBatch(count_, recs_, kind_, 0);
        count_ = 0;
    }

private:
    iRepresentShell* shell_;
    int kind_;
    int count_ = 0;
    T recs_[kBatch];
};

void PutPoint(uint8_t* at, const map::KScenePoint3& p) {
    std::memcpy(at, &p.x, 4);
    std::memcpy(at + 4, &p.y, 4);
    std::memcpy(at + 8, &p.h, 4);
}

// Point num/den of the way from a to b: from 100 to 200 with 1/4 gives 125. den must not be 0; the
// products are 64-bit so that large coordinates do not overflow.
map::KScenePoint3 Lerp(const map::KScenePoint3& a, const map::KScenePoint3& b, int64_t num, int64_t den) {
    map::KScenePoint3 r;
    r.x = static_cast<int32_t>(a.x + (int64_t{b.x} - a.x) * num / den);
    r.y = static_cast<int32_t>(a.y + (int64_t{b.y} - a.y) * num / den);
    r.h = static_cast<int32_t>(a.h + (int64_t{b.h} - a.h) * num / den);
    return r;
}

KDrawImagePartEx FourCorner(const map::KSceneryRecord& rec, const map::KScenePoint3& p1, const map::KScenePoint3& p2,
                            const map::KScenePoint3& p3, const map::KScenePoint3& p4, int left, int right,
                            uint32_t imageId, int16_t pos) {
    KDrawImagePartEx d;
    std::memset(&d, 0, sizeof d);
    // Opposite corners 1 and 3 fill the record's own fields; 2 and 4 follow as raw points in
    // extra.
    d.x = p1.x, d.y = p1.y, d.z = p1.h;
    d.x2 = p3.x, d.y2 = p3.y, d.z2 = p3.h;
    PutPoint(d.extra, p2);
    PutPoint(d.extra + 12, p4);
    d.alpha = 255;
    d.type = IMAGE_TYPE_SPRITE;
    SetName(d, rec.name);
    d.nameId = imageId;
    d.pos = pos;
    d.frame = rec.frame;
    d.left = left;
    d.top = 0;
    d.right = right;
    d.bottom = rec.srcHeight;
    return d;
}

}  // namespace

uint32_t g_GetPaintClock() { return g_LastPaintClock; }
void g_SetMaxShownCharacters(int n) { g_MaxShown = n; }
int g_GetMaxShownCharacters() { return g_MaxShown; }

// Places a moving node between its last and its present position over 1/18 second: 25 ms into a
// move from 100 to 132 it stands at 114. A moveTime ahead of now counts as no time passed.
void KScenePlaceC::InterpolatedNode(const KSceneNode* n, uint32_t now, int* x, int* y) {
    const uint32_t elapsed = now - n->moveTime;
    double t = elapsed * 18.0 / 1000.0;
    if (static_cast<int32_t>(elapsed) < 0) t = 0;
    if (t > 1) t = 1;
    *x = n->px + static_cast<int>((n->x - n->px) * t);
    *y = n->py + static_cast<int>((n->y - n->py) * t);
}

void KScenePlaceC::DrawGroundImage(KScenePlaceRegionC* r, bool force) {
    KGroundImage* g = r->m_pGroundImage;
    iRepresentShell* shell = Shell();
    if (!shell || !g || (!force && g->drawn)) return;
    g->drawn = true;
    shell->ClearImage(g->name, g->nameId, g->pos);
    KDrawImage recs[kBatch];
    int count = 0;
    auto flush = [&] {
        if (count) shell->DrawBatchOnImage(count, recs, DRAW_KIND_IMAGES, g->name, g->nameId, &g->pos);
        count = 0;
    };
    for (const auto& t : r->m_Tiles) {
        KDrawImage d = BlankImage();
        d.x = t.cellX << 5;
        // The picture holds two map units of height per row, so a half cell is 32 rows here but 64
        // units in PaintGround.
        d.y = t.halfCellY << 5;
        d.mode = DRAW_MODE_COPY;
        d.type = IMAGE_TYPE_SPRITE;
        SetName(d, t.name);
        d.frame = t.frame;
        recs[count++] = d;
        if (count == kBatch) flush();
    }
    // After the tiles, so that the objects lie on top of them; positions become relative to the
    // region and y is halved.
    for (const auto& o : r->m_GroundObjects) {
        KDrawImage d = BlankImage();
        d.x = o.x - r->m_nOriginX;
        d.y = (o.y - r->m_nOriginY) / 2;
        d.flags = DRAW_FLAG_RAW_POINT;
        d.type = IMAGE_TYPE_SPRITE;
        SetName(d, o.name);
        d.frame = o.frame;
        recs[count++] = d;
        if (count == kBatch) flush();
    }
    flush();
}

// The view is the part of the map whose objects are painted; FollowFocus sets
// it with the shell's camera, reaching past the shell's canvas (of the view's
// size) on every side.  A region's ground picture covers the region only, so
// outside the view it cannot reach the canvas.  A view without a size yet
// takes every region.
bool KScenePlaceC::GroundInView(const KScenePlaceRegionC& r) const {
    if (m_View.right <= m_View.left || m_View.bottom <= m_View.top) return true;
    // 64-bit, so that adding the region's size to an origin near the int limit does not overflow.
    // A region that only touches the view's edge is out.
    const int64_t x = r.m_nOriginX, y = r.m_nOriginY;
    return x < m_View.right && x + map::kRegionWidth > m_View.left && y < m_View.bottom &&
           y + map::kRegionHeight > m_View.top;
}

void KScenePlaceC::PaintGround(KScenePlaceRegionC* r) {
    iRepresentShell* shell = Shell();
    if (!shell) return;
    if (KGroundImage* g = r->m_pGroundImage) {
        KDrawImage d = BlankImage();
        d.x = r->m_nOriginX;
        d.y = r->m_nOriginY;
        d.x2 = r->m_nOriginX + map::kRegionWidth;
        d.y2 = r->m_nOriginY + map::kRegionHeight;
        d.mode = DRAW_MODE_COPY;
        d.type = IMAGE_TYPE_BITMAP16;
        SetName(d, g->name);
        d.nameId = g->nameId;
        d.pos = g->pos;
        shell->DrawBatch(1, &d, DRAW_KIND_IMAGES, 0);
        // The store's hints it came back with serve the next frame (and the
        // next drawing into the picture).
        if (d.nameId == g->nameId) g->pos = d.pos;
        return;
    }
    Batch<KDrawImage> images(shell, DRAW_KIND_IMAGES);
    for (const auto& t : r->m_Tiles) {
        KDrawImage d = BlankImage();
        d.x = t.cellX * 32 + r->m_nOriginX;
        d.y = t.halfCellY * 64 + r->m_nOriginY;
        d.mode = DRAW_MODE_COPY;
        d.type = IMAGE_TYPE_SPRITE;
        SetName(d, t.name);
        d.frame = t.frame;
        images.Add(d);
    }
    const int64_t ox = r->m_nOriginX, oy = r->m_nOriginY;
    for (const auto& o : r->m_GroundObjects) {
        const int64_t x = o.x, y = o.y, w = o.width, h = o.height;
        // An object of kind 4 wholly inside the region goes out whole with the batch. Heights
        // count double because one image row covers two map units.
        if (o.kind == 4 && x >= ox && y >= oy && x + w < ox + map::kRegionWidth && y + 2 * h < oy + map::kRegionHeight) {
            KDrawImage d = BlankImage();
            d.x = o.x;
            d.y = o.y;
            d.flags = DRAW_FLAG_RAW_POINT;
            d.type = IMAGE_TYPE_SPRITE;
            SetName(d, o.name);
            d.frame = o.frame;
            images.Add(d);
            continue;
        }
        KDrawImagePart p;
        std::memset(&p, 0, sizeof p);
        p.pos = -1;
        p.alpha = 255;
        p.flags = DRAW_FLAG_RAW_POINT;
        p.type = IMAGE_TYPE_SPRITE;
        SetName(p, o.name);
        p.frame = o.frame;
        // The source rectangle is cut to the region. An object 100 wide that starts 20 units left
        // of the region gets left = 20 and right = 100 and is drawn from the region's edge, 80
        // wide.
        p.left = static_cast<int32_t>(std::max<int64_t>(ox - x, 0));
        p.top = static_cast<int32_t>(std::max<int64_t>((oy - y) / 2, 0));
        p.right = x + w >= ox + map::kRegionWidth ? static_cast<int32_t>(ox + map::kRegionWidth - x) : o.width;
        p.bottom = y + 2 * h >= oy + map::kRegionHeight ? static_cast<int32_t>((oy + map::kRegionHeight - y) / 2) : o.height;
        p.x = static_cast<int32_t>(x + p.left);
        p.y = static_cast<int32_t>(y + 2 * int64_t{p.top});
        p.x2 = static_cast<int32_t>(x + p.right);
        p.y2 = static_cast<int32_t>(y + 2 * int64_t{p.bottom});
        // The batch goes first, so that the list's order stays the drawing order.
        images.Flush();
        shell->DrawBatch(1, &p, DRAW_KIND_IMAGE_PARTS, 0);
    }
}

// Draws one piece in the form its record asks for: animated image, four corners, or two corners.
// imageId and pos go in as hints and come back as the shell left them. The caller must have
// checked the shell; inList turns the view tests on.
void KScenePlaceC::PaintScenery(map::KSceneryRecord* rec, uint32_t* imageId, int16_t* pos, bool inList) {
    iRepresentShell* shell = Shell();
    if (rec->interval != 0) {
        if (inList && rec->draw.y < m_View.top) return;
        KDrawImage d = BlankImage();
        d.x = rec->draw.x, d.y = rec->draw.y, d.z = rec->draw.h;
        d.flags = DRAW_FLAG_CENTRED;
        d.type = IMAGE_TYPE_SPRITE;
        SetName(d, rec->name);
        d.nameId = *imageId;
        d.pos = *pos;
        d.frame = rec->frame;
        shell->DrawBatch(1, &d, DRAW_KIND_IMAGES, 0);
        *imageId = d.nameId;
        *pos = d.pos;
        // Animation: measured on the first draw, then stepped by the paint clock.
        if (rec->interval == 1) {
            // 1 marks an animation not yet measured. A real interval of at least 20 replaces it,
            // so the mark cannot come back; fewer than two frames set 0, and from the next draw on
            // the piece takes the still forms below.
            KImageInfo info{};
            if (!shell->GetImageInfo(rec->name, &info, IMAGE_TYPE_SPRITE) || info.frames < 2) {
                rec->interval = 0;
                return;
            }
            rec->frameCount = info.frames;
            rec->animStamp = m_uPaintClock;
            rec->interval = std::max<int16_t>(info.interval, 20);
        }
        if (rec->interval <= 0 || rec->frameCount <= 0) return;
        const uint32_t interval = static_cast<uint32_t>(rec->interval);
        // Catches up on missed steps: 130 ms at interval 50 advances two frames and keeps 30 ms.
        // At the end of the cycle the rest is dropped and the stamp set to now, which bounds the
        // loop after a long pause.
        while (m_uPaintClock - rec->animStamp >= interval) {
            rec->animStamp += interval;
            if (++rec->frame >= rec->frameCount) {
                rec->frame = 0;
                rec->animStamp = m_uPaintClock;
                break;
            }
        }
        return;
    }
    if (rec->flags & 0x300u) {
        if (inList && !(rec->p[2].y > m_View.top && rec->p[2].x >= m_View.left && rec->p[3].x < m_View.right)) return;
        KDrawImagePartEx d = FourCorner(*rec, rec->p[0], rec->p[1], rec->p[2], rec->p[3], 0, rec->srcWidth, *imageId, *pos);
        shell->DrawBatch(1, &d, DRAW_KIND_IMAGE_PARTS_EX, 0);
        *imageId = d.nameId;
        *pos = d.pos;
        return;
    }
    if (inList && rec->p[2].y < m_View.top) return;
    KDrawImage d = BlankImage();
    d.x = rec->p[0].x, d.y = rec->p[0].y, d.z = rec->p[0].h;
    d.x2 = rec->p[2].x, d.y2 = rec->p[2].y, d.z2 = rec->p[2].h;
    d.flags = DRAW_FLAG_RAW_POINT;
    d.type = IMAGE_TYPE_SPRITE;
    SetName(d, rec->name);
    d.nameId = *imageId;
    d.pos = *pos;
    d.frame = rec->frame;
    shell->DrawBatch(1, &d, DRAW_KIND_IMAGES, 0);
    *imageId = d.nameId;
    *pos = d.pos;
}

void KScenePlaceC::PaintWall(KScenePiece* p) {
    const map::KSceneryRecord& rec = *p->rec;
    if (!(m_View.top < rec.p[2].y && m_View.left < rec.p[2].x && rec.p[3].x < m_View.right)) return;
    KDrawImagePartEx d;
    // The wall's span along x, from draw.x to endX. A span of 0 cannot be divided, so such a wall
    // is drawn whole.
    const int64_t den = int64_t{rec.endX} - rec.draw.x;
    if (p->split && den != 0) {
        // A split piece shows the part from sx to ex. With draw.x 100, endX 300, sx 150 and ex
        // 200, t1 is 50 and t2 is 100 of 200, so both edges are cut at a quarter and a half, and a
        // 256 wide image gives columns 64 to 128.
        const int64_t t1 = int64_t{p->sx} - rec.draw.x, t2 = int64_t{p->ex} - rec.draw.x;
        const auto a = Lerp(rec.p[0], rec.p[1], t1, den), b = Lerp(rec.p[0], rec.p[1], t2, den);
        const auto c = Lerp(rec.p[3], rec.p[2], t2, den), e = Lerp(rec.p[3], rec.p[2], t1, den);
        d = FourCorner(rec, a, b, c, e, static_cast<int>(rec.srcWidth * t1 / den),
                       static_cast<int>(rec.srcWidth * t2 / den), p->imageId, p->pos);
    } else {
        d = FourCorner(rec, rec.p[0], rec.p[1], rec.p[2], rec.p[3], 0, rec.srcWidth, p->imageId, p->pos);
    }
    Shell()->DrawBatch(1, &d, DRAW_KIND_IMAGE_PARTS_EX, 0);
    p->imageId = d.nameId;
    p->pos = d.pos;
}

// Decides if a node is drawn in the sorted pass, thinning out other characters by their distance
// from the focus. The blink counter spreads the work: at 16 the count restarts, at 17 the
// characters are counted, at 18 a new threshold is found, and at other values it is applied.
bool KScenePlaceC::DrawNodeAllowed(KSceneNode* n, int x, int y) {
    const int limit = g_MaxShown;
    const bool other =
        n->type == 6 && n->index < 256 && n->index != 1 && (n->passMask & kSceneCountedCharacter) != 0;
    if (!other) return !(limit < 0 && n->index != 1);
    if (limit <= 0) return false;
    // The focus may be any point a caller gave: the differences are kept
    // where their squares cannot overflow.
    const int64_t dx = std::clamp<int64_t>(int64_t{x} - m_nFocusX, -(int64_t{1} << 30), int64_t{1} << 30);
    const int64_t dy = std::clamp<int64_t>(int64_t{y} - m_nFocusY, -(int64_t{1} << 30), int64_t{1} << 30);
    const int64_t d = dx * dx + dy * dy;
    switch (g_GetBlinkCounter()) {
    case 16:
        m_nSeen = 0;
        // m_nSeen is not complete yet, so the verdict uses the count of the last measurement.
        return !(m_nThreshold && d > m_nThreshold && m_nSeenLast > limit);
    case 17:
        m_NearList.clear();
        // Counted before the verdict, so hidden characters count too.
        ++m_nSeen;
        m_nThresholdPrev = m_nThreshold;
        return !(m_nThreshold && d > m_nThreshold && m_nSeenLast > limit);
    case 18: {
        if (m_nSeen <= limit) return true;
        m_nSeenLast = m_nSeen;
        const size_t before = m_NearList.size();
        // Only the first limit entries are kept in order; a distance not smaller than these goes
        // behind them.
        const size_t span = std::min(before, static_cast<size_t>(limit));
        size_t at = span;
        for (size_t i = 0; i < span; ++i)
            if (m_NearList[i] > d) {
                at = i;
                break;
            }
        m_NearList.insert(m_NearList.begin() + static_cast<ptrdiff_t>(at), d);
        // The limit-th smallest distance, where 0 means no threshold. Limit 2 with squares 9, 4,
        // 25: the list grows to 9, then 4 9, both with threshold 0, then 4 9 25 with threshold 9.
        m_nThreshold = before < static_cast<size_t>(limit) ? 0 : m_NearList[static_cast<size_t>(limit) - 1];
        // The new threshold is still incomplete during this pass, so the previous one decides.
        return d <= m_nThresholdPrev;
    }
    default: return !(m_nThreshold && d > m_nThreshold && m_nSeen > limit);
    }
}

void KScenePlaceC::PaintObjectAt(KSceneNode* n, int x, int y, int pass) {
    // A painter in m_Env takes the place of g_PaintObject; Paint then leaves out the prefetch and
    // the end of the names' pass as well.
    if (m_Env.paintObject) m_Env.paintObject(n->type, n->index, x, y, 0, 0, pass);
    else g_PaintObject(n->type, n->index, x, y, 0, 0, pass);
}

// The order of calls is the drawing order: ground, lighting, pass 1, the sorted scenery mixed with
// pass 2, high scenery, pass 4, weather. A node takes part in the passes whose bit stands in its
// passMask.
void KScenePlaceC::Paint() {
    m_uPaintClock = WallClockMs();
    // Set before the tests below, so the clock runs on even in frames that paint nothing.
    g_LastPaintClock = m_uPaintClock;
    if (!m_bStarted || !m_szMapPath[0] || !Shell()) return;
    // Held to the end of the frame, because m_Moving and the walks use raw pointers into the
    // scene.
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    if (m_nRepaint.exchange(0)) {
        for (KScenePlaceRegionC* r : m_Grid)
            if (r && r->m_pGroundImage && !r->m_pGroundImage->drawn) r->m_pGroundImage->wanted = true;
    }
    auto inView = [&](int x, int y) {
        return x >= m_View.left && x < m_View.right && y >= m_View.top && y < m_View.bottom;
    };
    // The world's characters in view at the last frame (almost always the
    // ones of this frame): their records are asked for now, so that they
    // arrive while the ground is recorded, all together, instead of one
    // after another as each character is drawn.
    if (!m_Env.paintObject) g_PrefetchCharacters(m_Prefetch.data(), m_Prefetch.size());
    // The grid's regions and their ground pictures are seldom in the cache
    // at this point of a frame: their lines are asked for all at once first.
    for (const KScenePlaceRegionC* r : m_Grid)
        if (r) {
            __builtin_prefetch(&r->m_nOriginX);
            __builtin_prefetch(&r->m_pGroundImage);
        }
    for (const KScenePlaceRegionC* r : m_Grid)
        if (const KGroundImage* g = r ? r->m_pGroundImage : nullptr) {
            __builtin_prefetch(g->name);
            __builtin_prefetch(g->name + 64);
            __builtin_prefetch(&g->wanted);
        }
    for (KScenePlaceRegionC* r : m_Grid) {
        if (!r) continue;
        if (KGroundImage* g = r->m_pGroundImage) {
            // A picture off the screen would draw nothing: neither drawn
            // into nor copied.
            if (!GroundInView(*r)) continue;
            // A region out of view skips this and keeps its wanted flag, so its picture is drawn
            // once it comes into view.
            if (g->wanted) {
                std::lock_guard<std::mutex> q(m_QueueLock);
                g->wanted = false;
                DrawGroundImage(r, false);
            }
        }
        PaintGround(r);
    }
    // Every moving object of the frame is placed at one moment, once: the
    // passes read the place the walk below gave it.
    const uint32_t now = Now();
    const uint32_t frame = ++m_uPaintFrame;
    // The tree's change count at the moment of placing. While it is unchanged the pointers and
    // places in m_Moving hold; after a change the passes walk the tree again.
    const uint64_t placed = m_Tree.Changes();
    m_Moving.clear();
    m_Tree.PlainWalk([&](KSceneNode* n) {
        int x, y;
        InterpolatedNode(n, now, &x, &y);
        n->drawX = x;
        n->drawY = y;
        n->drawFrame = frame;
        n->drawInView = inView(x, y);
        if (n->drawInView) m_Moving.push_back(Moving{n, x, y});
    });
    auto paintMoving = [&](KSceneNode* n, int x, int y, uint32_t bit) {
        // Characters of the last pass are noted for the prefetch of the next frame.
        if (bit == 4 && n->type == 6) m_Prefetch.push_back(n->index);
        PaintObjectAt(n, x, y, static_cast<int>(bit));
    };
    auto plainPass = [&](uint32_t bit) {
        if (m_Tree.Changes() == placed) {
            for (const Moving& m : m_Moving)
                if (m.node->passMask & bit) paintMoving(m.node, m.x, m.y, bit);
            return;
        }
        // The tree changed while it was painted: walked again.
        m_Tree.PlainWalk([&](KSceneNode* n) {
            if (!(n->passMask & bit)) return;
            int x, y;
            InterpolatedNode(n, now, &x, &y);
            if (inView(x, y)) paintMoving(n, x, y, bit);
        });
    };
    m_Lighting.Paint(m_Tree, Shell(), m_bDynamicLights, g_GetLightPlace);
    plainPass(1);
    m_Tree.SortedWalk([&](KSceneEntry* e) {
        if (e->kind == 0) {
            auto* p = static_cast<KScenePiece*>(e);
            if (p->wall) PaintWall(p);
            else PaintScenery(p->rec, &p->imageId, &p->pos, true);
            return;
        }
        auto* n = static_cast<KSceneNode*>(e);
        if (!(n->passMask & 2)) return;
        int x = n->drawX, y = n->drawY;
        // The stored place is used only if this frame's walk set it and the tree has not changed
        // since.
        if (n->drawFrame != frame || m_Tree.Changes() != placed) {
            InterpolatedNode(n, now, &x, &y);
            if (!inView(x, y)) return;
        } else if (!n->drawInView) {
            return;
        }
        // Asked only for nodes in view, so characters outside it do not count towards the limit.
        if (!DrawNodeAllowed(n, x, y)) return;
        PaintObjectAt(n, x, y, 2);
    });
    for (map::KSceneryRecord* rec : m_Tree.HighList()) {
        // These records come without a KScenePiece, so endX and endY store the image id and place
        // between frames. PaintWall reads endX as geometry, so such a record cannot also serve as
        // a wall.
        uint32_t id = static_cast<uint32_t>(rec->endX);
        int16_t pos = static_cast<int16_t>(rec->endY);
        PaintScenery(rec, &id, &pos, false);
        rec->endX = static_cast<int32_t>(id);
        rec->endY = pos;
    }
    // Cleared only now, after the prefetch at the top has used it and right before pass 4 fills
    // it.
    m_Prefetch.clear();
    plainPass(4);
    if (!m_Env.paintObject) g_EndNamesPass();
    m_Weather.Paint(Shell());
}
