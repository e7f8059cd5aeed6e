// The walk to a far point of the current map: the path map gives the route
// cell by cell, and the walker sends the client's character along it one
// straight leg at a time (a new run only when the route turns, the leg is
// nearly walked or the character stopped), steering around the scene's
// barriers; the walk ends on arrival, when the character stops making
// progress, or when the player moves the character himself.  Main thread
// only.
#pragma once

#include <cstdint>

// What the walk needs of the world: the client's character, its moves and
// the barriers around it, the user interface.
class KAutoPathWorld {
public:
    virtual ~KAutoPathWorld() = default;
    // The client character's map point; false when there is none.
    virtual bool ClientPoint(int* x, int* y) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // The character's step length in map units (at least 1).
    virtual int StepLength() = 0;
    // Whether a step of (dx, dy) fine units (1/1024 of a cell) from a map
    // point meets a barrier.
    virtual bool Blocked(int x, int y, int dx, int dy) = 0;
    virtual uint32_t Random(uint32_t n) = 0;
    // The auto-path bar: (1, shown) the walk, (2, on) the auto-play switch.
    virtual void ShowAutoPath(int a, int b) = 0;
    virtual void SystemMessage(const char* text) = 0;
    virtual bool AutoPlayOn() = 0;
};

// The world's own: the client character through the character table and the
// current map.
KAutoPathWorld& g_DefaultAutoPathWorld();

class KPathMap;

class KAutoPath {
public:
    explicit KAutoPath(KPathMap& map) : m_Map(map) {}

    void SetWorld(KAutoPathWorld* world) { m_pWorld = world; }
    KAutoPathWorld& World() { return m_pWorld ? *m_pWorld : g_DefaultAutoPathWorld(); }

    // Starts a walk from (x0, y0) to (x1, y1) on the sub-world; the active flag.
    int Walk(int subWorldId, int x0, int y0, int x1, int y1);
    // One step with the character's map point.
    void Step(int subWorldId, int x, int y);
    void Stop();
    // Back to no walk, nobody told (world reset).
    void Reset();
    bool IsActive() const { return m_bActive; }
    int Heading() const { return m_nHeading; }
    int UnchangedCount() const { return m_nUnchanged; }
    int TargetX() const { return m_nTargetX; }
    int TargetY() const { return m_nTargetY; }
    // The end of the leg the character was last sent along; false before
    // the first.
    bool Leg(int* x, int* y) const {
        *x = m_nLegX;
        *y = m_nLegY;
        return m_bLeg;
    }

    // Heads for a point (exposed for tests).
    void WalkToward(int tx, int ty);

private:
    // The ten fields of the walk back to none (the walker's heading stays).
    void ClearWalk(int subWorldId);
    void Arrive();
    // The leg from (x, y): the end of the straight stretch of the route
    // ahead within reach of one run (the target itself when the stretch
    // ends there); false without a route from here.  `keep` tells whether
    // the current leg still lies on that stretch and is not nearly walked.
    bool NextLeg(int x, int y, int* lx, int* ly, bool* keep);
    int FreeDistance(int px, int py, int heading, int step);
    bool TryHeading(int px, int py, int heading, int wanted);
    void RandomDetour(int px, int py);

    KPathMap& m_Map;
    KAutoPathWorld* m_pWorld = nullptr;
    bool m_bActive = false;
    int m_nStartX = 0, m_nStartY = 0;
    int m_nTargetX = 0, m_nTargetY = 0;
    int m_nCurrentX = 0, m_nCurrentY = 0;
    int64_t m_nLastDistance = 0;
    int m_nUnchanged = 0;
    int m_nSubWorldId = -1;
    bool m_bLeg = false;
    int m_nLegX = 0, m_nLegY = 0;
    int m_nStill = 0;  // steps in a row without moving
    int m_nHeading = -1;
};

extern KAutoPath g_AutoPath;
// Starts the client character's walk to a map point of the current map and
// tells the windows; 1 when it started.
int g_StartAutoPathTo(int x, int y);
