// The walk to a far point of the current map: the path map gives the route
// cell by cell, the walker pulls it straight (each leg runs from where the
// character stands to the farthest cell of the route that a straight line
// on the path map reaches) and sends the client's character along it one
// run a leg, a long leg in even parts the character's run takes, never more
// than two runs a second.  A character held up on its way is steered around
// the scene's barriers; the walk ends in the target's cell, when the
// character stops making progress, or when the player moves the character
// himself.  Main thread only.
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
    // The world's frame counter (18 frames a second).
    virtual uint32_t Frame() = 0;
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
    // The farthest a run may go on each axis: the character's own step
    // drops a destination further away than this.
    static constexpr int kMaxRun = 5000;
    // Frames at least between two runs of a walk.
    static constexpr uint32_t kRunGap = 10;

    // Heads for a point (exposed for tests).
    void WalkToward(int tx, int ty);

private:
    // The ten fields of the walk back to none (the walker's heading stays).
    void ClearWalk(int subWorldId);
    void Arrive();
    // The run from (x, y) along the route: to the farthest point of the
    // route ahead in a straight line on the path map (the target itself
    // from its cell or in sight of it), or the first even part of that leg
    // that a run can take; false without a route from here.  `onTheWay`:
    // the character stands short of its run's end.
    bool NextRun(int x, int y, bool onTheWay, int* rx, int* ry);
    // Whether the rate of runs lets one go now.
    bool MayRun();
    // Sends the character running to a point.
    void Run(int x, int y);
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
    bool m_bRun = false;  // a run of this walk went out
    int m_nRunX = 0, m_nRunY = 0;
    int m_nStill = 0;  // steps in a row without moving
    bool m_bRanOnce = false;  // a run went out since the world began
    uint32_t m_uRunFrame = 0;  // the frame of the last run
    int m_nHeading = -1;
};

extern KAutoPath g_AutoPath;
// Starts the client character's walk to a map point of the current map and
// tells the windows; 1 when it started.
int g_StartAutoPathTo(int x, int y);
