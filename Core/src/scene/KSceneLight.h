// The scene's point lights and the light map: flickering lights placed by
// the region files and lights carried by moving objects, turned every painted
// frame into 48 x 96 cells of 32 map units over the 3 x 3 regions around the
// focus region, with shadows cast by the walls and posts of the scenery.
// Main thread, under the scene lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "map/KRegionFile.h"

// A light: its owner (the moving object's drawing node, null for a placed
// light), its place in map units, colour (ARGB) and radius.
class KLightBase {
public:
    virtual ~KLightBase() = default;
    // One step of the light's own change (nothing for a plain light).
    virtual void Step(uint32_t /*nowMs*/) {}

    void* owner = nullptr;
    int32_t x = 0, y = 0, height = 0;
    uint32_t colour = 0;
    int32_t radius = 0;
};

// A placed light whose radius breathes between two values: a full swing
// from the lowest to the highest takes half a period.
class KSelfBreathLight : public KLightBase {
public:
    explicit KSelfBreathLight(uint32_t nowMs) : last(nowMs) {}
    void Step(uint32_t nowMs) override;

    float lowest = 0, highest = 0, current = 0;
    float period = 100;  // milliseconds
    int32_t direction = 1;
    uint32_t last = 0;
};

// The light record of a region file's scenery section.
struct KLightFields {
    int32_t x = 0, y = 0, height = 0;
    uint32_t colour = 0;
    int32_t radius1 = 0, radius2 = 0;
};
KLightFields g_ReadLightRecord(const map::KLightRecord& rec);

// The placed light of a record, or null when its smaller radius is negative.
// `random(n)` gives 0..n-1.
std::unique_ptr<KSelfBreathLight> g_MakePlacedLight(const map::KLightRecord& rec, uint32_t nowMs,
                                                    uint32_t (*random)(uint32_t));

class KLightMap {
public:
    static constexpr int kCols = 48;
    static constexpr int kRows = 96;
    static constexpr int kCells = kCols * kRows;
    static constexpr uint32_t kAmbient = 0xFF101010u;

    KLightMap();

    // Map units of the grid's top-left corner.
    void SetOrigin(int x, int y) {
        m_nOriginX = x;
        m_nOriginY = y;
    }
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }

    // Occluders, in map units.  Each gets the id the caller hands out
    // (NextOccluderId).
    void ClearOccluders();
    uint32_t NextOccluderId() { return ++m_nOccluderCounter; }
    // A wall from start to end: drawn only when start x < end x.
    void AddWall(int sx, int sy, int ex, int ey, uint32_t id);
    // A post: its start point's cell.
    void AddPost(int x, int y, uint32_t id);
    uint32_t OccluderAt(int col, int row) const {
        return Inside(col, row) && !m_Occluders.empty() ? m_Occluders[Index(col, row)].id : 0;
    }

    // Whether a point sees a light (both relative to the grid origin).
    bool CanSee(int cx, int cy, int lx, int ly) const;

    // The light map of the given lights.
    void Compute(const std::vector<const KLightBase*>& lights);
    // The ambient colour everywhere until the first Compute.
    const uint32_t* ColourMap() const { return m_Colour.empty() ? AmbientMap() : m_Colour.data(); }
    // Tests: whether the wide steps may be used (where the processor has
    // them); gives the previous setting.
    static bool AllowWide(bool allow);
    uint32_t ColourAt(int col, int row) const { return ColourMap()[Index(col, row)]; }
    uint32_t Ambient() const { return m_nAmbient; }

    static bool Inside(int col, int row) { return col >= 0 && row >= 0 && col < kCols && row < kRows; }
    static int Index(int col, int row) { return row * kCols + col; }

private:
    struct Occluder {
        uint32_t id = 0;
        float extentX = 0, extentY = 0;
    };
    void MakeOccluders();
    void MakeSums();
    static const uint32_t* AmbientMap();
    void Mark(int col, int row, uint32_t id, float ex, float ey);
    // Whether a wall or post lies in the cells col0..col1, row0..row1, by the
    // counts of occluder cells above and left of each cell (remade after a
    // change of the occluders).
    void MakeOccluderSums();
    bool AnyOccluderIn(int col0, int row0, int col1, int row1) const;
    void AddLight(const KLightBase& light);
    // The falloff of the lights of one radius and colour: what a cell adds to
    // each channel by its quotient q (squared distance / radius), for q below
    // `size`; index `size` holds 0 (no light).  Kept from light to light:
    // the characters' lights all share one.
    //
    // The first table (a grey light's) is also kept as a staircase: r[q] is
    // r[0] less one for every step at or below q, the steps in increasing
    // order (a falloff falls by a few steps over a light's cells), so that a
    // box can be summed with comparisons in place of table look-ups.
    struct Falloff {
        uint32_t radius = 0, colour6 = 0xFFFFFFFFu;
        uint32_t size = 0;
        std::vector<uint8_t> r, g, b;
        std::vector<uint32_t> stepAt;  // q of each step of one (a drop of d: d steps at its q)
    };
    const Falloff& FalloffFor(uint32_t radius, uint32_t r6, uint32_t g6, uint32_t b6, uint32_t size);
    // A light's squared distances along a row or column over its radius:
    // for the cells k = -reach..reach from the light's own (index k + reach),
    // the light `off` map units into its cell, (k x 32 + 16 - off)^2 /
    // radius and the remainder.  Kept for one radius and reach (the
    // characters' lights all share them), each offset made at its first
    // use: at most 32 x 295 entries an array.
    struct Quotients {
        uint32_t radius = 0;
        int reach = -1;
        uint32_t made = 0;  // bit off: that offset's entries are made
        std::vector<uint32_t> quot, rem;
    };
    const uint32_t* QuotientsFor(uint32_t radius, int reach, int off, const uint32_t** rem);
    // A grey light's box of width x height cells with no occluder about, its
    // quotients in least..size - 1, in wide steps; false when the processor
    // or the falloff's steps do not allow it (nothing added then).
    bool AddGreyBoxWide(const Falloff& f, uint32_t least, uint32_t size, uint32_t* acc, int width, int height,
                        const uint32_t* cq, const uint32_t* cr, const uint32_t* rq, const uint32_t* rr,
                        uint32_t radius);

    int m_nOriginX = 0, m_nOriginY = 0;
    uint32_t m_nOccluderCounter = 0;
    bool m_bAnyOccluder = false;  // a wall or post was marked since ClearOccluders
    uint64_t m_nOccluderChange = 0;  // counts the changes to the occluders
    std::vector<uint32_t> m_OccluderSums;  // (kRows + 1) x (kCols + 1)
    uint64_t m_nSumsChange = 0;            // m_nOccluderChange when the sums were made
    uint32_t m_nAmbient = kAmbient;
    std::vector<Occluder> m_Occluders;
    // The lights' sums per cell, one channel an array; grey lights (equal
    // channels) are summed once, into m_AccGrey, and added to all three.
    std::vector<uint32_t> m_AccR, m_AccG, m_AccB, m_AccGrey;
    bool m_bChannelsAdded = true;  // m_AccR/G/B hold more than their 16 a cell
    Falloff m_Falloff;
    Quotients m_Quotients;
    std::vector<uint32_t> m_Colour;
    // What the map in m_Colour was made from (the lights' fields that count).
    struct LightInput {
        int32_t x, y, radius;
        uint32_t colour;
        bool operator==(const LightInput&) const = default;
    };
    std::vector<LightInput> m_Inputs, m_MapInputs;
    bool m_bMapMade = false;
    int m_nMapOriginX = 0, m_nMapOriginY = 0;
    uint64_t m_nMapOccluderChange = 0;
};

class KSceneTree;
class KSceneNode;
class iRepresentShell;
struct KSceneLightRegion {
    const std::vector<map::KLightRecord>* lights;
};

// The scene's lights: the placed lights of the grid regions (remade at every
// rebuild), the lights of the moving objects that carry one (pass bit 8,
// placed where the object's light is), the occluders and the light map.
// A moving object that carries a light (its drawing node, type and index)
// and where its light is this frame: `lit` false when it has none.
struct KLightCarrier {
    KSceneNode* node = nullptr;
    int type = 0, index = 0;
    int x = 0, y = 0, height = 0;
    bool lit = false;
};

class KSceneLighting {
public:
    // Where the moving objects' lights are: all carriers of a frame in one
    // call, each given its place or left unlit.
    using LightPlaces = void (*)(KLightCarrier* carriers, size_t count);

    // Remakes the placed lights and, while the switch is on, the occluders
    // of the tree's scenery.  The origin is that of the grid.
    void Rebuild(const std::vector<KSceneLightRegion>& regions, const KSceneTree& tree, int originX, int originY,
                 bool dynamicLights, uint32_t nowMs);
    // The breathing of the placed lights.
    void Pulse(uint32_t nowMs);
    // The light map of this frame, handed to the shell (nothing while the
    // switch is off; the last map, not made anew, for a shell that does not
    // read it).
    void Paint(const KSceneTree& tree, iRepresentShell* shell, bool dynamicLights, LightPlaces place);
    void Clear();

    const KLightMap& Map() const { return m_Map; }
    KLightMap& Map() { return m_Map; }
    size_t PlacedCount() const { return m_Placed.size(); }
    const KSelfBreathLight& Placed(size_t i) const { return *m_Placed[i]; }

private:
    // The map of the placed lights and the carriers' lights.
    void Light(const KSceneTree& tree, LightPlaces place);

    std::vector<std::unique_ptr<KSelfBreathLight>> m_Placed;
    std::vector<KLightCarrier> m_Carriers;
    std::vector<KLightBase> m_ObjectLights;
    std::vector<const KLightBase*> m_All;
    KLightMap m_Map;
};
