// The scene's life, region slots, loader thread, map change, grid and
// barrier lookups, and the drawing-tree object operations.
#include "scene/KScenePlaceC.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/CoreNotifyHelpers.h"
#include "map/KSubWorldSet.h"
#include "engine/KHeld.h"
#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "map/KMapCoords.h"
#include "represent/iRepresentShell.h"

// Keeps the 49 region slots of a 7 by 7 window around the focus region filled from disk, and shows
// the inner 5 by 5 of them through the grid that drawing, lighting and barrier lookups use.
// StartLoader must run before LoadScene, and nothing is read until SetFocusRegion queues slots for
// the loader thread. That thread reads one slot at a time and links it into the grid, while Pulse
// rebuilds the tree and lights on the caller's thread. Locks nest in one order: scene, then queue,
// then load; taking them the other way round can deadlock.
KScenePlaceC g_ScenePlace;
KScenePlaceC* g_GetScenePlace() { return &g_ScenePlace; }

// Column and row of each window cell, from the centre (3, 3) outwards. Entries 0 to 24 cover
// columns and rows 1 to 5, exactly the 5 by 5 grid, which is why the code below compares the load
// cursor with 24.
const int8_t g_SceneSpiral[kSceneSlots][2] = {
    {3, 3}, {3, 4}, {2, 4}, {2, 3}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {3, 5}, {2, 5}, {1, 5},
    {1, 4}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6},
    {4, 6}, {3, 6}, {2, 6}, {1, 6}, {0, 6}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0},
    {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}};

namespace {

constexpr uint32_t kReadyWaitMs = 30000;
constexpr int kNtfMapLoading = 31;

// Takes 64 bits because the difference of two region numbers held as int may not fit in an int.
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// ---- KSceneEvent ----

void KSceneEvent::Set() {
    {
        std::lock_guard<std::mutex> g(m_Lock);
        m_bSet = true;
    }
    // Notified after the lock is released, so a woken waiter doesn't run straight into a mutex
    // that is still held.
    m_Cv.notify_all();
}

void KSceneEvent::Reset() {
    std::lock_guard<std::mutex> g(m_Lock);
    m_bSet = false;
}

bool KSceneEvent::IsSet() {
    std::lock_guard<std::mutex> g(m_Lock);
    return m_bSet;
}

// Returns at once if the event is already set, and false if the time runs out. The predicate
// guards against spurious wake-ups.
bool KSceneEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> g(m_Lock);
    if (!m_Cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_bSet; })) return false;
    // Without the manual flag a successful wait uses up the signal, so one Set lets one waiter
    // through.
    if (!m_bManual) m_bSet = false;
    return true;
}

// ---- life ----

KScenePlaceC::KScenePlaceC() {
    // The load order is a permutation of the slot numbers. Later steps only rearrange it, so no
    // slot is lost or listed twice.
    for (int i = 0; i < kSceneSlots; ++i) m_LoadOrder[i] = i;
}

// A std::thread that is still joinable when destroyed ends the program, so the loader has to be
// joined here.
KScenePlaceC::~KScenePlaceC() { Terminate(); }

iRepresentShell* KScenePlaceC::Shell() const { return m_Env.shell ? m_Env.shell : g_pRepresentShell; }

// Milliseconds from the environment's hook, else the core timer, else the steady clock. The last
// is cut to 32 bits and wraps after about 49.7 days, so compare times by unsigned difference.
uint32_t KScenePlaceC::Now() const {
    if (m_Env.timerElapsed) return m_Env.timerElapsed();
    if (g_pCoreTimer) return g_GetCoreTimerElapse();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Calling it again while running changes nothing. If the thread can't be created it returns false
// with m_bStarted still false, so a later call may try again.
bool KScenePlaceC::StartLoader() {
    if (m_bStarted) return true;
    m_bQuit.store(false);
    m_WorkEvent.Reset();
    m_ReadyEvent.Reset();
    try {
        m_Loader = std::thread([this] { LoaderLoop(); });
    } catch (...) {
        return false;
    }
    m_bStarted = true;
    return true;
}

// ClearAll comes first because it resets the work event; done after the Set below, it would wipe
// out the wake-up. The quit flag is stored before that Set so the woken loader sees it, and images
// go only once the thread has ended.
void KScenePlaceC::Terminate() {
    if (!m_bStarted) return;
    ClearAll();
    m_bQuit.store(true);
    m_WorkEvent.Set();
    if (m_Loader.joinable()) m_Loader.join();
    m_WorkEvent.Reset();
    m_nRebuild.store(0);
    for (int i = 0; i < m_nGroundImages; ++i) {
        if (Shell()) Shell()->DestroyImage(m_GroundImages[i].name);
        m_GroundImages[i] = KGroundImage{};
    }
    m_nGroundImages = 0;
    m_MiniMap.DestroyImages(Shell());
    m_bStarted = false;
}

// Puts the scene back to its starting values but leaves the loader thread running. The ground
// image records are only forgotten here, whereas Terminate destroys the images through the shell.
void KScenePlaceC::ResetState() {
    ClearAll();
    ClearFocus();
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    for (auto& g : m_GroundImages) g = KGroundImage{};
    m_nGroundImages = 0;
    m_NearList.clear();
    m_nSeen = m_nSeenLast = 0;
    m_nThreshold = m_nThresholdPrev = 0;
    m_bFreeView = false;
    m_nPlayerX = m_nPlayerY = m_nScrollX = m_nScrollY = 0;
    m_View = ViewRect{};
    m_nHalfWidth = m_nHeightMargin = 0;
    m_bDynamicLights = true;
    m_Weather.Reset();
    m_MiniMap.ForgetImages();
    for (int& d : m_DisplaySwitch) d = 0;
}

void KScenePlaceC::SetRepresentShell(iRepresentShell* shell) {
    m_Env.shell = shell;
    InvalidateImages();
}

// Marks each ground image as undrawn and asks for a repaint, while the regions keep the images
// they hold.
void KScenePlaceC::InvalidateImages() {
    m_nRepaint.store(1);
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    for (auto& g : m_GroundImages) g.drawn = false;
}

void KScenePlaceC::SetLoadingState(int value) {
    // A ready signal left from an earlier load must not end the next wait.
    if (value != 0) m_ReadyEvent.Reset();
    // Repeating the current value raises no new notice. Only a real change sets the flag that
    // Pulse turns into a notification, and only a change to 0 signals the ready event.
    if (m_nLoading.exchange(value) == value) return;
    m_nLoadingChanged.store(1);
    if (value == 0) m_ReadyEvent.Set();
}

// ---- the loader thread ----

void KScenePlaceC::LoaderLoop() {
    // A private copy of the map folder, because the read runs without the queue lock and ClearAll
    // may empty the member meanwhile.
    char path[sizeof m_szMapPath];
    for (;;) {
        // The one-second limit is a fallback: if a reset of the event swallows the wake-up from
        // Terminate, the quit flag is still noticed at the next timeout.
        if (!m_WorkEvent.Wait(1000)) {
            if (m_bQuit.load()) return;
            continue;
        }
        if (m_bQuit.load()) return;
        int slot = -1;
        uint64_t ticket = 0, serial = 0;
        std::unique_lock<std::mutex> q(m_QueueLock);
        // Held from the choice of slot until the read ends, while the queue lock is dropped before
        // the read. Others can then rearrange the queue during a slow read, and wait only if they
        // need this slot.
        std::unique_lock<std::mutex> l(m_LoadLock);
        if (m_nCursor >= 0) {
            slot = m_LoadOrder[m_nCursor];
            if (m_Slots[slot].m_State.load() != SLOT_QUEUED) {
                // Nothing to read here (a slot left over outside the
                // window): step over it.
                if (++m_nCursor >= kSceneSlots) m_nCursor = -1;
                slot = -1;
            } else {
                // Ticket and serial identify what this read was meant for. LinkLoadedRegion
                // compares them again and refuses the result if the slot or the map has changed in
                // between.
                ticket = m_Slots[slot].m_Ticket.load();
                serial = m_nMapSerial.load();
                std::memcpy(path, m_szMapPath, sizeof path);
            }
        }
        // Reset under the queue lock: RequeueRegions moves the cursor under that lock and sets the
        // event afterwards, so new work can't have its signal erased here.
        if (m_nCursor < 0) m_WorkEvent.Reset();
        q.unlock();
        bool read = false;
        if (slot >= 0) read = m_Slots[slot].Load(path);
        l.unlock();
        // Called with no lock held, since it takes the scene lock first; keeping the queue or load
        // lock here would break the lock order.
        if (read) LinkLoadedRegion(slot, ticket, serial);
    }
}

bool KScenePlaceC::LinkLoadedRegion(int slot, uint64_t ticket, uint64_t serial) {
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    std::unique_lock<std::mutex> q(m_QueueLock);
    KScenePlaceRegionC& r = m_Slots[slot];
    // Between the end of the read and this point no lock was held, so the slot may have been moved
    // or the map cleared. A stale result is counted and dropped.
    if (r.m_Ticket.load() != ticket || m_nMapSerial.load() != serial || r.m_State.load() != SLOT_LOADED) {
        m_nStaleRefused.fetch_add(1);
        return false;
    }
    // The number of entries ahead of the cursor, or all 49 when the cursor is -1. It is taken
    // before the cursor steps past this slot.
    const int n = m_nCursor < 0 ? kSceneSlots : m_nCursor;
    if (m_nCursor >= 0 && m_LoadOrder[m_nCursor] == slot)
        if (++m_nCursor >= kSceneSlots) m_nCursor = -1;
    for (int i = 0; i < n; ++i) {
        KScenePlaceRegionC& o = m_Slots[m_LoadOrder[i]];
        if (&o == &r || o.m_State.load() != SLOT_LOADED) continue;
        // Merging goes both ways, because the region read later has to learn from the earlier one
        // and the earlier one from it.
        r.MergeNeighbour(o);
        o.MergeNeighbour(r);
    }
    const int cursor = m_nCursor;
    if (cursor < 0) m_WorkEvent.Reset();
    q.unlock();
    m_nLinked.fetch_add(1);
    if (n > 24) {
        SetLoadingState(0);
        m_nRepaint.store(1);
    }
    // Offset from the focus region, with the focus at column and row 2. With focus 100, region 101
    // lands in column 3 and region 103 in column 5, outside the grid.
    const int col = r.m_nRegionX - m_nFocusRegionX.load() + 2;
    const int row = r.m_nRegionY - m_nFocusRegionY.load() + 2;
    if (col >= 0 && col < 5 && row >= 0 && row < 5) {
        AttachGround(&r);
        m_Grid[row * 5 + col] = &r;
        // While a full load is still inside the first 25 entries no rebuild is asked for, which
        // saves building the tree again for each region that arrives.
        if (cursor < 0 || cursor > 24) m_nRebuild.store(1);
    }
    return true;
}

// ---- map change ----

namespace {

// The map's ground from its settings' `rect` in regions (both ends
// included); without a sound one, everything east and south of (0, 0).
void ReadMapBounds(IIniFile* settings, int bounds[4]) {
    bounds[0] = bounds[1] = 0;
    bounds[2] = bounds[3] = INT32_MAX;
    int rect[4] = {};
    if (!settings || settings->GetMultiInteger("MAIN", "rect", rect, 4) != 4) return;
    // Region numbers are 16-bit in a packed region id.
    const bool sound = rect[0] >= 0 && rect[1] >= 0 && rect[0] <= rect[2] && rect[1] <= rect[3] &&
                       rect[2] < 0x7FFF && rect[3] < 0x7FFF;
    if (!sound) {
        g_DebugLog("scene: the map's rect %d,%d,%d,%d is not a rectangle of regions", rect[0], rect[1], rect[2],
                   rect[3]);
        return;
    }
    bounds[0] = rect[0] * map::kRegionWidth;
    bounds[1] = rect[1] * map::kRegionHeight;
    // The rect's last region is included, so the bound is the last point before the region after
    // it: a rect from 0 to 0 gives 0 to kRegionWidth - 1.
    bounds[2] = (rect[2] + 1) * map::kRegionWidth - 1;
    bounds[3] = (rect[3] + 1) * map::kRegionHeight - 1;
}

}  // namespace

// The old map is cleared before the new one is looked up, so a failure further down leaves no map
// at all, not the previous one.
bool KScenePlaceC::LoadScene(int mapId) {
    if (!m_bStarted) return false;
    ClearAll();
    char res[64] = {}, name[64] = {};
    bool known;
    if (m_Env.mapInfo) {
        known = m_Env.mapInfo(mapId, res, sizeof res, name, sizeof name);
    } else {
        const KMapRecord* rec = g_SubWorldSet.FindMap(mapId);
        known = rec != nullptr;
        if (rec) {
            std::snprintf(res, sizeof res, "%s", rec->ResName);
            std::snprintf(name, sizeof name, "%s", rec->MapName);
        }
    }
    if (!known) {
        g_DebugLog("scene: map %d is not in the map list", mapId);
        return false;
    }
    char path[sizeof m_szMapPath];
    const int n = std::snprintf(path, sizeof path, "\\maps\\%s", res);
    // snprintf returns the length it wanted, so a result at or above the buffer size means the
    // folder name was cut short.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        g_DebugLog("scene: map %d folder name too long", mapId);
        return false;
    }
    // The map's settings file must be there (the little map reads it).
    char wor[sizeof path + 8];
    std::snprintf(wor, sizeof wor, "%s.wor", path);
    const KHeldIni settings(g_OpenIniFile(wor));
    if (!settings) {
        g_DebugLog("scene: %s does not open", wor);
        return false;
    }
    m_MiniMap.LoadMap(Shell(), settings.Get(), path);
    m_bMapSettingsRead = true;
    ReadMapBounds(settings.Get(), m_MapBounds);
    {
        std::lock_guard<std::mutex> q(m_QueueLock);
        // Stored only after the settings file has opened. A non-empty path is what ClearAll takes
        // as the sign that there is a map to clear.
        std::memcpy(m_szMapPath, path, sizeof path);
        std::snprintf(m_szMapName, sizeof m_szMapName, "%s", name);
    }
    m_nMapId.store(mapId);
    m_nFocusRegionX.store(kNoFocusRegion);
    m_nFocusRegionY.store(kNoFocusRegion);
    m_nMovedX = m_nMovedY = 0;
    {
        std::lock_guard<std::recursive_mutex> s(m_SceneLock);
        std::lock_guard<std::mutex> q(m_QueueLock);
        // Gives each slot a different placeholder position at or below zero: slot 0 gets (0, 0)
        // and slot 10 gets (-3, -1).
        for (int i = 0; i < kSceneSlots; ++i) m_Slots[i].SetPosition(-(i % 7), -(i / 7));
    }
    if (Shell() && m_nGroundImages == 0) {
        // The images are made once and reused by later maps. When CreateImage returns 0 the name
        // number still advances but the record is reused, so the valid records stay contiguous
        // from index 0.
        for (int i = 0; m_nGroundImages < kSceneGrid && i < 100; ++i) {
            KGroundImage& g = m_GroundImages[m_nGroundImages];
            std::snprintf(g.name, sizeof g.name, "_*PlaceGround*_#~%d~#_", i);
            g.nameId = Shell()->CreateImage(g.name, 512, 512, 0);
            if (g.nameId) ++m_nGroundImages;
            else g = KGroundImage{};
        }
    }
    SetLoadingState(1);
    return true;
}

// Returns 0 and touches nothing when no map is set. Otherwise it stops the queue first and
// releases the slots second, so the loader can't pick a slot that is being emptied.
int KScenePlaceC::ClearAll() {
    if (!m_szMapPath[0]) return 0;
    m_nMapId.store(-1);
    SetLoadingState(0);
    // Going to loading state 0 may just have set this event, and a signal left standing would end
    // the next map's wait too early.
    m_ReadyEvent.Reset();
    m_WorkEvent.Reset();
    {
        std::lock_guard<std::mutex> q(m_QueueLock);
        std::lock_guard<std::mutex> l(m_LoadLock);  // a read in progress ends first
        m_nCursor = -1;
        // A region already read but not yet linked carries the old serial, so this makes
        // LinkLoadedRegion refuse it.
        m_nMapSerial.fetch_add(1);
    }
    {
        std::lock_guard<std::recursive_mutex> s(m_SceneLock);
        m_Tree.Clear(false);
        m_Lighting.Clear();
        m_Weather.Clear();
        m_MiniMap.FreePicture();
        m_bMapSettingsRead = false;
        // With no settings the bounds fall back to everything east and south of (0, 0).
        ReadMapBounds(nullptr, m_MapBounds);
        for (auto*& g : m_Grid) g = nullptr;
        std::lock_guard<std::mutex> q(m_QueueLock);
        for (auto& slot : m_Slots) slot.Release();
        m_szMapPath[0] = '\0';
        m_szMapName[0] = '\0';
    }
    m_nRebuild.store(0);
    m_nRepaint.store(0);
    return 1;
}

// ---- focus region, re-queue, grid ----

void KScenePlaceC::SetFocusRegion(int regionX, int regionY) {
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    // Movement adds up since the last re-queue. The window reaches one region beyond the grid, so
    // a single step needs no new regions: from 100 to 101 the grid spans 99 to 103 and the window
    // still ends at 103. A second step brings the sum to 2 and re-queues, while a step back
    // returns it to 0.
    m_nMovedX += int64_t{regionX} - m_nFocusRegionX.load();
    m_nMovedY += int64_t{regionY} - m_nFocusRegionY.load();
    m_nFocusRegionX.store(regionX);
    m_nFocusRegionY.store(regionY);
    m_Tree.Clear(true);
    if (Abs64(m_nMovedX) < 2 && Abs64(m_nMovedY) < 2) {
        RefreshRegionGrid();
        return;
    }
    // From focus 100, a move of 4 needs grid columns 102 to 106 while the old window ended at 103.
    // The state is raised before the re-queue because raising it resets the ready event, which
    // could otherwise erase the signal of the new load.
    if (Abs64(m_nMovedX) > 3 || Abs64(m_nMovedY) > 3) SetLoadingState(1);
    RequeueRegions();
    // Cleared only now, since RequeueRegions works out the new rows and columns from these sums.
    m_nMovedX = m_nMovedY = 0;
    RefreshRegionGrid();
}

void KScenePlaceC::RequeueRegions() {
    // Called with the scene lock held.
    std::unique_lock<std::mutex> q(m_QueueLock);
    const int fx = m_nFocusRegionX.load(), fy = m_nFocusRegionY.load();
    // The slot the loader may be reading at this moment; it must not be given a new position
    // during the read.
    const int remembered = m_nCursor >= 0 ? m_LoadOrder[m_nCursor] : -1;
    const int n = m_nCursor < 0 ? kSceneSlots : m_nCursor;
    // A move this far gives every cell a new region, so no slot is kept: a
    // slot whose position only happens to lie near the new focus (the
    // placeholder (0, 0) of a map just entered) would hold a region twice.
    const bool all = Abs64(m_nMovedX) > 6 || Abs64(m_nMovedY) > 6;
    auto within3 = [&](int slot) {
        const KScenePlaceRegionC& r = m_Slots[slot];
        return !all && Abs64(int64_t{r.m_nRegionX} - fx) <= 3 && Abs64(int64_t{r.m_nRegionY} - fy) <= 3;
    };
    int order[kSceneSlots];
    int front = 0, back = kSceneSlots - 1;
    // Sorts the order into three runs: kept slots the cursor has passed, kept slots still waiting,
    // and slots free for reuse. Keeping the first two apart lets the cursor restart exactly
    // between them.
    for (int i = 0; i < n; ++i) {
        const int s = m_LoadOrder[i];
        if (within3(s)) order[front++] = s;
        else order[back--] = s;
    }
    const int keptLoaded = front;
    for (int i = n; i < kSceneSlots; ++i) {
        const int s = m_LoadOrder[i];
        if (within3(s)) order[front++] = s;
        else order[back--] = s;
    }
    const int kept = front;
    // The back was filled from the end: put it in encounter order.
    for (int a = kept, b = kSceneSlots - 1; a < b; ++a, --b) std::swap(order[a], order[b]);

    // Cells of the 7 x 7 window that need a region, in spiral order.
    bool newCol[7] = {}, newRow[7] = {};
    if (!all) {
        const int mx = static_cast<int>(m_nMovedX), my = static_cast<int>(m_nMovedY);
        for (int c = 0; c < 7; ++c) {
            // Columns of the moved window that the old one didn't cover: a move of 2 marks columns
            // 5 and 6, a move of -2 marks 0 and 1.
            newCol[c] = mx > 0 ? c >= 7 - mx : (mx < 0 ? c <= -mx - 1 : false);
            newRow[c] = my > 0 ? c >= 7 - my : (my < 0 ? c <= -my - 1 : false);
        }
    }
    int given = 0;
    for (int i = 0; i < kSceneSlots; ++i) {
        const int col = g_SceneSpiral[i][0], row = g_SceneSpiral[i][1];
        if (!all && !newCol[col] && !newRow[row]) continue;
        if (kept + given >= kSceneSlots) break;
        const int s = order[kept + given];
        ++given;
        // Taking the load lock and dropping it at once is enough, because the loader also needs
        // the queue lock, held here, to begin another read.
        if (s == remembered) {
            // Wait for a read of this slot in progress to end.
            std::lock_guard<std::mutex> l(m_LoadLock);
        }
        KScenePlaceRegionC& r = m_Slots[s];
        // The slot is about to stand for another region, so no grid cell may go on pointing to it.
        for (auto*& g : m_Grid)
            if (g == &r) g = nullptr;
        // Window cell (3, 3) is the focus region itself, hence the offset of 3.
        r.SetPosition(fx - 3 + col, fy - 3 + row);
    }
    std::memcpy(m_LoadOrder, order, sizeof order);
    const bool anyQueued = kept > keptLoaded || given > 0;
    // With all slots loaded, a sideways move of 2 keeps 35 and reassigns 14, so the cursor becomes
    // 35 and only the new cells are read. With nothing waiting it is -1.
    m_nCursor = anyQueued && keptLoaded < kSceneSlots ? keptLoaded : -1;
    q.unlock();
    if (given > 0 || anyQueued) m_WorkEvent.Set();
}

bool KScenePlaceC::InGridRange(int rx, int ry) const {
    return Abs64(int64_t{rx} - m_nFocusRegionX.load()) <= 2 && Abs64(int64_t{ry} - m_nFocusRegionY.load()) <= 2;
}

// A region that already has an image keeps it. If none is free the region stays without one, so
// users of m_pGroundImage must allow for null.
void KScenePlaceC::AttachGround(KScenePlaceRegionC* r) {
    r->BuildPieces();
    if (r->m_pGroundImage) return;
    for (int i = 0; i < m_nGroundImages; ++i) {
        if (m_GroundImages[i].inUse) continue;
        m_GroundImages[i].inUse = true;
        // The image may still show the region that used it before, so it counts as undrawn.
        m_GroundImages[i].drawn = false;
        m_GroundImages[i].wanted = false;
        r->m_pGroundImage = &m_GroundImages[i];
        return;
    }
}

void KScenePlaceC::DetachGround(KScenePlaceRegionC* r) {
    if (r->m_pGroundImage) {
        r->m_pGroundImage->inUse = false;
        r->m_pGroundImage->drawn = false;
        r->m_pGroundImage->wanted = false;
        r->m_pGroundImage = nullptr;
    }
    r->FreePieces();
}

void KScenePlaceC::RefreshRegionGrid() {
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    // Regions leaving the grid give back their images before the loop below hands images out. Each
    // cell is emptied because a focus change shifts the place of those that stay.
    for (auto*& g : m_Grid) {
        if (g && !InGridRange(g->m_nRegionX, g->m_nRegionY)) DetachGround(g);
        g = nullptr;
    }
    int cursor;
    {
        std::lock_guard<std::mutex> q(m_QueueLock);
        const int n = m_nCursor < 0 ? kSceneSlots : m_nCursor;
        const int fx = m_nFocusRegionX.load(), fy = m_nFocusRegionY.load();
        for (int i = 0; i < n; ++i) {
            KScenePlaceRegionC& r = m_Slots[m_LoadOrder[i]];
            if (r.m_State.load() != SLOT_LOADED || !InGridRange(r.m_nRegionX, r.m_nRegionY)) continue;
            AttachGround(&r);
            m_Grid[(r.m_nRegionY - fy + 2) * 5 + (r.m_nRegionX - fx + 2)] = &r;
        }
        cursor = m_nCursor;
    }
    // Skipped while the cursor is within the first 25 entries; LinkLoadedRegion then asks for the
    // rebuild once the cursor is past them.
    if (cursor < 0 || cursor > 24) {
        m_nRebuild.store(1);
        m_nRepaint.store(1);
    }
}

void KScenePlaceC::Pulse() {
    // Wait only while the loader has regions queued: with none (a map named
    // but no focus region given yet) no ready signal can come.
    if (m_nLoading.load() && LoadCursor() >= 0 && !m_ReadyEvent.Wait(kReadyWaitMs))
        g_DebugLog("scene: map %d still loading after %u ms", m_nMapId.load(), kReadyWaitMs);
    // The flag is taken before the work starts, so a request the loader raises during Preprocess
    // stays for the next pulse.
    if (m_nRebuild.exchange(0)) Preprocess();
    m_Lighting.Pulse(Now());
    m_Weather.Pulse();
    // The loader only raises a flag, so the notification always goes out on the thread that calls
    // Pulse.
    if (m_nLoadingChanged.exchange(0)) {
        if (m_Env.notify) m_Env.notify(kNtfMapLoading, m_nMapId.load(), m_nLoading.load());
        else ntf::MapLoading(m_nMapId.load(), m_nLoading.load());
    }
}

void KScenePlaceC::Preprocess() {
    // The lists below hold pointers into the slots, so the lock must last until both rebuilds are
    // done.
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    std::vector<KSceneTree::RegionScenery> regions;
    for (KScenePlaceRegionC* r : m_Grid) {
        if (!r) continue;
        r->BuildPieces();
        regions.push_back({&r->m_Header, &r->m_Pieces, &r->m_Scenery});
    }
    m_Tree.Rebuild(regions, m_nFocusX, m_nFocusY);
    std::vector<KSceneLightRegion> lights;
    for (KScenePlaceRegionC* r : m_Grid)
        if (r) lights.push_back({&r->m_Lights});
    // The light grid starts one region up and left of the focus region.
    const int fx = m_nFocusRegionX.load(), fy = m_nFocusRegionY.load();
    const bool focused = fx != kNoFocusRegion && fy != kNoFocusRegion;
    // Runs after the tree rebuild because it is given the tree. For focus region (100, 100) the
    // origin is (50688, 101376); without a focus it is (0, 0).
    m_Lighting.Rebuild(lights, m_Tree, focused ? static_cast<int>((int64_t{fx} - 1) * 512) : 0,
                       focused ? static_cast<int>((int64_t{fy} - 1) * 1024) : 0, m_bDynamicLights, Now());
}

// ---- lookups for tests ----

std::vector<int> KScenePlaceC::LoadOrderRegions() const {
    // The cast is there because a const method can't lock a member mutex that isn't mutable.
    std::lock_guard<std::mutex> q(const_cast<std::mutex&>(m_QueueLock));
    std::vector<int> out;
    for (int i = 0; i < kSceneSlots; ++i) {
        const KScenePlaceRegionC& r = m_Slots[m_LoadOrder[i]];
        out.push_back(static_cast<int>(map::PackRegionId(r.m_nRegionX, r.m_nRegionY)));
    }
    return out;
}

int KScenePlaceC::LoadCursor() {
    std::lock_guard<std::mutex> q(m_QueueLock);
    return m_nCursor;
}

KScenePlaceRegionC* KScenePlaceC::GridRegion(int col, int row) const {
    if (col < 0 || col >= 5 || row < 0 || row >= 5) return nullptr;
    std::lock_guard<std::recursive_mutex> s(const_cast<std::recursive_mutex&>(m_SceneLock));
    return m_Grid[row * 5 + col];
}

// ---- barriers ----

KScenePlaceRegionC* KScenePlaceC::GridRegionAt(int x, int y) {
    // The caller must hold the scene lock, as the grid is read here without taking it.
    int rx, ry;
    if (!map::PointToRegion(x, y, &rx, &ry) || !InGridRange(rx, ry)) return nullptr;
    const int col = rx - m_nFocusRegionX.load() + 2, row = ry - m_nFocusRegionY.load() + 2;
    KScenePlaceRegionC* r = m_Grid[row * 5 + col];
    // The cell may be empty or hold a region whose position no longer matches, so the position is
    // checked before the region is returned.
    return r && r->m_nRegionX == rx && r->m_nRegionY == ry ? r : nullptr;
}

bool KScenePlaceC::OnMap(int x, int y) const {
    return x >= m_MapBounds[0] && y >= m_MapBounds[1] && x <= m_MapBounds[2] && y <= m_MapBounds[3];
}

// Moves the point to the nearest one on the map and returns true if it had to change.
bool KScenePlaceC::ClampToMap(int* x, int* y) const {
    const int cx = std::clamp(*x, m_MapBounds[0], m_MapBounds[2]);
    const int cy = std::clamp(*y, m_MapBounds[1], m_MapBounds[3]);
    const bool off = cx != *x || cy != *y;
    *x = cx;
    *y = cy;
    return off;
}

// Off the map's ground every point is blocked, whatever the loaded region
// next to the edge holds.
int KScenePlaceC::GetBarrier(int x, int y) {
    if (!OnMap(x, y)) return 1;
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    KScenePlaceRegionC* r = GridRegionAt(x, y);
    // A point whose region isn't in the grid, because it is too far away or not yet loaded, counts
    // as blocked.
    return r ? r->GetBarrier(x, y) : 1;
}

int KScenePlaceC::GetBarrierFine(int x, int y, int fineX, int fineY) {
    if (!OnMap(x, y)) return 1;
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    KScenePlaceRegionC* r = GridRegionAt(x, y);
    return r ? r->GetBarrierFine(x, y, fineX, fineY) : 1;
}

int KScenePlaceC::SetObjectBarrier(int x, int y, int kind) {
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    KScenePlaceRegionC* r = GridRegionAt(x, y);
    // Here 0 also covers a point with no region in the grid, where nothing is marked.
    return r ? r->SetObjectBarrier(x, y, kind) : 0;
}

int KScenePlaceC::ClearObjectBarrier(int x, int y) {
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    KScenePlaceRegionC* r = GridRegionAt(x, y);
    return r ? r->ClearObjectBarrier(x, y) : 0;
}

// ---- moving objects ----

KSceneNode* KScenePlaceC::AddObject(int type, int index, int x, int y, void* object, uint32_t passMask) {
    if (passMask == 0) return nullptr;
    int rx, ry;
    if (!map::PointToRegion(x, y, &rx, &ry) || !InGridRange(rx, ry)) return nullptr;
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    KSceneNode* n = m_Tree.TakeNode();
    if (!n) return nullptr;
    // Previous and current position start out equal, so a new object doesn't appear to have moved.
    n->x = n->px = x;
    n->y = n->py = y;
    n->type = type;
    n->index = index;
    n->object = object;
    n->passMask = passMask;
    n->moveTime = Now();
    m_Tree.InsertDynamic(n);
    return n;
}

// Creates, updates or removes, depending on the caller's handle and the position. A null handle is
// tried as a new object on each call, so one that was refused outside the grid appears once it
// comes into range.
KSceneNode* KScenePlaceC::UpdateObject(int type, int index, int x, int y, void* object, KSceneNode** node,
                                       uint32_t passMask) {
    if (!node) return nullptr;
    if (!*node) return *node = AddObject(type, index, x, y, object, passMask);
    KSceneNode* n = *node;
    int rx, ry;
    if (passMask != 0 && map::PointToRegion(x, y, &rx, &ry) && InGridRange(rx, ry)) {
        m_Tree.Touch();
        n->type = type;
        n->index = index;
        n->object = object;
        n->passMask = passMask;
        // Saved before the move, so px and py hold the position of the previous update; an object
        // standing still ends with both equal.
        n->px = n->x;
        n->py = n->y;
        if (n->x != x || n->y != y) {
            std::lock_guard<std::recursive_mutex> s(m_SceneLock);
            m_Tree.MoveDynamic(n, x, y);
        }
        n->moveTime = Now();
        return n;
    }
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    // A zero mask or a point outside the grid gives the node back to the tree. The handle is
    // cleared with it so that the caller can't use a returned node.
    m_Tree.GiveNode(n);
    *node = nullptr;
    return nullptr;
}

// Type and index are ignored, the handle alone decides. A second call with the same handle does
// nothing, since the first one cleared it.
void KScenePlaceC::RemoveObject(int, int, KSceneNode** node) {
    if (!node || !*node) return;
    std::lock_guard<std::recursive_mutex> s(m_SceneLock);
    m_Tree.GiveNode(*node);
    *node = nullptr;
}
