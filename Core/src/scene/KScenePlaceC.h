// The drawable scene of the current map: a 7 x 7 window of regions around
// the focus region, read by a loader thread of its own in spiral order, the
// inner 5 x 5 of them in the drawing grid; the barrier lookups, the drawing
// tree, the painting and the camera.
//
// Threads.  The main thread makes every call; the loader thread only reads
// slots and links them.  Locks, always taken in this order: scene lock, then
// queue lock, then load lock (the loader takes queue then load and gives the
// queue lock back before reading).  The words both threads use are atomic.
// The loader links a slot only when, under the queue lock, the slot still
// carries the ticket it was read for and the scene still shows the map it
// was read for.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/KSceneLight.h"
#include "scene/KSceneMiniMap.h"
#include "scene/KSceneRegion.h"
#include "scene/KSceneTree.h"
#include "scene/KWeather.h"

class iRepresentShell;

constexpr int kSceneSlots = 49;
constexpr int kSceneGrid = 25;
constexpr int32_t kNoFocusRegion = static_cast<int32_t>(0x80001D5F);

// A Win32-style event on the standard library.
class KSceneEvent {
public:
    explicit KSceneEvent(bool manualReset) : m_bManual(manualReset) {}
    void Set();
    void Reset();
    // True when signalled within the time (an auto-reset event is consumed).
    bool Wait(uint32_t ms);
    bool IsSet();

private:
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    bool m_bSet = false;
    bool m_bManual;
};

// The spiral load order: cell (column, row) of the 7 x 7 window, focus at
// (3, 3); the first 25 are the inner 5 x 5.
extern const int8_t g_SceneSpiral[kSceneSlots][2];

// What the world lends the scene.  Every entry left null falls back to the
// world's own: the lent presentation shell, the lent timer (a steady clock
// while none is lent), the shell's notifications, the world's object
// painting, the map list of the sub-world set.
struct KSceneEnvironment {
    iRepresentShell* shell = nullptr;
    // Milliseconds on the world's timer (0 while none is lent).
    uint32_t (*timerElapsed)() = nullptr;
    // NTF_MAP_LOADING and friends to the user interface.
    void (*notify)(int id, intptr_t a, intptr_t b) = nullptr;
    // Paints one moving object (g_PaintObject).
    void (*paintObject)(int type, int index, int x, int y, int w, int h, int flags) = nullptr;
    // The map list: folder and display name of a map id; false when unknown.
    bool (*mapInfo)(int mapId, char* resName, int resSize, char* name, int nameSize) = nullptr;
    int autoCamera = 0;
};

class KScenePlaceC {
public:
    KScenePlaceC();
    ~KScenePlaceC();
    KScenePlaceC(const KScenePlaceC&) = delete;
    KScenePlaceC& operator=(const KScenePlaceC&) = delete;

    KSceneEnvironment& Env() { return m_Env; }
    // The presentation shell in use: the environment's, else the lent one.
    iRepresentShell* Shell() const;

    // ---- life, map change, loader ----
    bool StartLoader();
    bool LoadScene(int mapId);
    void SetFocusRegion(int regionX, int regionY);
    void Pulse();
    int ClearAll();
    void Terminate();
    void InvalidateImages();
    void SetRepresentShell(iRepresentShell* shell);
    // Back to the state of a fresh scene, the loader left running (world
    // reset).  The ground images are forgotten without a call to the shell
    // that made them, which may be gone.
    void ResetState();
    bool IsStarted() const { return m_bStarted; }
    int IsLoading() const { return m_nLoading.load(); }
    int GetMapId() const { return m_nMapId.load(); }
    const char* MapPath() const { return m_szMapPath; }

    // ---- barriers ----
    int GetBarrier(int x, int y);
    int GetBarrierFine(int x, int y, int fineX, int fineY);
    int SetObjectBarrier(int x, int y, int kind);
    int ClearObjectBarrier(int x, int y);
    // The map's ground, in map units, from the `rect` of its settings file
    // (left, top, right, bottom regions, both ends included); a map whose
    // settings give none reaches as far east and south as its points go.
    // Nothing lies west of 0 or north of 0.
    bool OnMap(int x, int y) const;
    // Brings a point onto the map, each axis to its nearest edge; true when
    // it was off the map.
    bool ClampToMap(int* x, int* y) const;

    // ---- drawing tree ----
    KSceneNode* AddObject(int type, int index, int x, int y, void* object, uint32_t passMask);
    KSceneNode* UpdateObject(int type, int index, int x, int y, void* object, KSceneNode** node, uint32_t passMask);
    void RemoveObject(int type, int index, KSceneNode** node);
    void Preprocess();

    // ---- painting ----
    void Paint();
    uint32_t PaintClock() const { return m_uPaintClock; }

    // ---- operations ----
    void SetFocus(int x, int y, int height);
    void FollowFocus();
    void GetFocusPosition(int* x, int* y, int* height) const;
    void ClearFocus();
    void SetFreeView(int on);
    void ScrollView(int dx, int dy);
    void SetViewSize(int width, int height);
    void ScreenToMap(int* x, int* y, int height);
    int GetMapInfo(char* name, int nameSize, int* mapId, int* x, int* y) const;
    void SetTimeOfDay(uint32_t clock) { m_nMinuteOfDay = static_cast<int>(clock / 100 % 1440); }
    int MinuteOfDay() const { return m_nMinuteOfDay; }
    void SetDrawFlag(int flag) { m_bDynamicLights = flag != 0; }
    void EnableWeather(int flag) { m_Weather.Enable(flag != 0); }
    void SetWeather(int id) { m_Weather.SetWeather(id); }
    KSceneWeather& Weather() { return m_Weather; }

    // ---- for tests and the inside of the scene ----
    // Slots of the load order, loaded before the cursor.
    std::vector<int> LoadOrderRegions() const;  // packed ids, in load order
    int LoadCursor();
    KScenePlaceRegionC* GridRegion(int col, int row) const;
    int LinkedCount() const { return m_nLinked.load(); }
    uint64_t StaleLinksRefused() const { return m_nStaleRefused.load(); }
    int FocusRegionX() const { return m_nFocusRegionX.load(); }
    int FocusRegionY() const { return m_nFocusRegionY.load(); }
    const KSceneTree& Tree() const { return m_Tree; }
    KSceneLighting& Lighting() { return m_Lighting; }
    KSceneMiniMap& MiniMap() { return m_MiniMap; }
    // The little map's operations of the user interface.
    void SetLittleMapShow(int flags, int size);
    void PaintLittleMap(int x, int y);
    int SetLittleMapFocus(int x, int y);
    int GetMapViewInfo(int32_t* record);
    int GetMapRectCells(int32_t* record);
    struct ViewRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    ViewRect View() const { return m_View; }
    int m_DisplaySwitch[8] = {};

private:
    friend struct KSceneLoaderAccess;
    void LoaderLoop();
    bool LinkLoadedRegion(int slot, uint64_t ticket, uint64_t mapSerial);
    void RequeueRegions();
    void RefreshRegionGrid();
    void SetLoadingState(int value);
    void AttachGround(KScenePlaceRegionC* r);
    void DetachGround(KScenePlaceRegionC* r);
    bool InGridRange(int rx, int ry) const;
    KScenePlaceRegionC* GridRegionAt(int x, int y);
    void PaintGround(KScenePlaceRegionC* r);
    bool GroundInView(const KScenePlaceRegionC& r) const;
    void DrawGroundImage(KScenePlaceRegionC* r, bool force);
    void PaintEntry(KSceneEntry* e);
    void PaintScenery(map::KSceneryRecord* rec, uint32_t* imageId, int16_t* pos, bool inList);
    void PaintWall(KScenePiece* p);
    bool DrawNodeAllowed(KSceneNode* n, int x, int y);
    void PaintObjectAt(KSceneNode* n, int x, int y, int pass);
    static void InterpolatedNode(const KSceneNode* n, uint32_t now, int* x, int* y);
    uint32_t Now() const;
    void MoverPosition(int* x, int* y, int* h) const;

    KSceneEnvironment m_Env;
    bool m_bStarted = false;
    std::atomic<int> m_nLoading{0};
    std::atomic<int> m_nLoadingChanged{0};
    std::atomic<bool> m_bQuit{false};
    std::atomic<int> m_nFocusRegionX{kNoFocusRegion};
    std::atomic<int> m_nFocusRegionY{kNoFocusRegion};
    int64_t m_nMovedX = 0, m_nMovedY = 0;
    KSceneEvent m_WorkEvent{true};
    KSceneEvent m_ReadyEvent{false};
    std::atomic<int> m_nRebuild{0};
    std::atomic<int> m_nRepaint{0};
    std::recursive_mutex m_SceneLock;
    std::mutex m_QueueLock;
    std::mutex m_LoadLock;
    std::array<KScenePlaceRegionC, kSceneSlots> m_Slots;
    KScenePlaceRegionC* m_Grid[kSceneGrid] = {};
    std::array<KGroundImage, kSceneGrid> m_GroundImages;
    int m_nGroundImages = 0;
    char m_szMapPath[80] = {};
    char m_szMapName[64] = {};
    std::atomic<int> m_nMapId{-1};
    std::atomic<uint64_t> m_nMapSerial{0};
    int m_LoadOrder[kSceneSlots];
    int m_nCursor = -1;
    std::thread m_Loader;
    std::atomic<int> m_nLinked{0};
    std::atomic<uint64_t> m_nStaleRefused{0};
    KSceneTree m_Tree;
    KSceneLighting m_Lighting;
    KSceneMiniMap m_MiniMap;
    bool m_bMapSettingsRead = false;
    // The map's ground in map units: left, top, right, bottom (included).
    int m_MapBounds[4] = {0, 0, INT32_MAX, INT32_MAX};

    // Painting.
    uint32_t m_uPaintClock = 0;
    ViewRect m_View;
    int m_nHalfWidth = 0, m_nHeightMargin = 0;
    bool m_bDynamicLights = true;
    KSceneWeather m_Weather;
    int m_nMinuteOfDay = 0;
    // The characters whose names the last frame painted: their records are
    // asked for at the start of the next.
    std::vector<int> m_Prefetch;
    // The moving objects of the tree in view, in walking order, with their
    // places of this frame: the passes that draw moving objects alone go
    // through it instead of the tree while the tree stays as it was.
    struct Moving {
        KSceneNode* node;
        int x, y;
    };
    std::vector<Moving> m_Moving;
    uint32_t m_uPaintFrame = 0;
    // Nearest-characters limit state.
    std::vector<int64_t> m_NearList;
    int m_nSeen = 0, m_nSeenLast = 0;
    int64_t m_nThreshold = 0, m_nThresholdPrev = 0;

    // Camera.
    int m_nFocusX = 0, m_nFocusY = 0;
    bool m_bFreeView = false;
    int m_nPlayerX = 0, m_nPlayerY = 0;
    int m_nScrollX = 0, m_nScrollY = 0;
    struct Mover {
        int fromX = 0, fromY = 0, fromH = 0;
        int toX = 0, toY = 0, toH = 0;
        uint32_t stamp = 0;
    } m_Mover;
};

extern KScenePlaceC g_ScenePlace;
KScenePlaceC* g_GetScenePlace();

// Blink counter of the nearest-characters cycle: 0..18, one step a painted
// frame (kept by the shell, which steps it before each paint).
int g_GetBlinkCounter();
uint32_t g_GetPaintClock();
void g_SetMaxShownCharacters(int n);
int g_GetMaxShownCharacters();
// The focus copy that the character drawing reads.
void g_GetSceneFocusCopy(int* x, int* y);
