/*
 * Keeps the nine loaded regions around the client's character in fixed slots and re-centres them
 * as it moves. LoadMap enters a map, puts the wanted region in a slot, fills the slots around it
 * and links them; MoveNpcRegion calls it again when the client's character changes region. The
 * step tests walk from slot to slot over those links and ask the scene for the barrier. Removals
 * and region changes of characters, objects and missiles are queued by PostMessage and carried out
 * later by ProcessMessages, so posting one does not alter a list at that moment.
 */
#include "map/KSubWorld.h"

#include <cstdio>
#include <cstring>

#include "engine/KDebug.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IMissileModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISceneModule.h"
#include "map/KSubWorldSet.h"

KSubWorld SubWorld[MaxSubWorldCount];

namespace {

constexpr int kMaxNpc = 255;
constexpr int kMaxMissile = 499;

bool ValidRegionId(uint32_t id) {
    return id != map::kNoRegion && map::RegionIdY(id) <= map::kMaxRegionY;
}

}  // namespace

KSubWorld::KSubWorld() {
    // 0 is a real slot, so an empty place must be -1.
    for (int& s : m_nFocusNeighbour) s = -1;
}

KSubWorld::~KSubWorld() = default;

// Does nothing when no sub-world is entered. The region array stays allocated, and the clock, the
// map mode and the path keep their values.
void KSubWorld::LeaveMap() {
    if (m_SubWorldID == -1) return;
    if (m_Region)
        for (int i = 0; i < kSubWorldRegionCount; ++i) m_Region[i].Clear();
    m_Messages.Clear();
    // The index stays: the world's scripts and the regions' owner field
    // name the live sub-world by it, and there is only one.
    m_SubWorldID = -1;
    // With no map recorded, LoadMap treats the next id, even the same one, as a new map.
    m_nMapId = -1;
    m_nFocusSlot = 0;
    for (int& s : m_nFocusNeighbour) s = -1;
}

void KSubWorld::ResetState() {
    LeaveMap();
    // LeaveMap returns early when no sub-world is entered, so the regions and the queue are
    // cleared here as well.
    if (m_Region)
        for (int i = 0; i < kSubWorldRegionCount; ++i) m_Region[i].Clear();
    m_Messages.Clear();
    m_nIndex = 0;
    m_nMapMode = 0;
    m_dwCurrentTime = 0;
    m_nFocusSlot = 0;
    m_szMapPath[0] = '\0';
}

bool KSubWorld::OnServerChangeMap(int mapId, int subWorldId, uint32_t regionId, uint32_t serverClock) {
    const int me = g_Modules.player->ClientNpc();
    // Runs before the clock is replaced, because it needs the gap between the two. The unsigned
    // difference wraps and the cast gives it a sign: from 1000 to a server clock of 400 it is
    // -600.
    if (me > 0) g_Modules.npcs->OnMapChange(me, static_cast<int>(serverClock - m_dwCurrentTime));
    bool entered = true;
    if (mapId != m_nMapId) {
        LoadMap(mapId, regionId, subWorldId);
        // LoadMap also answers false for a bad region id after it has recorded the map, so entry
        // is judged by the recorded id and not by its result.
        entered = m_nMapId == mapId;
        if (entered) {
            g_Modules.autoPlay->OnMapEntered(mapId);
            m_dwCurrentTime = 0x80000000u;
            g_Modules.npcs->RemoveOutdated();
        }
    }
    m_dwCurrentTime = serverClock;
    g_Modules.autoPlay->LoadConfig(1);
    return entered;
}

int KSubWorld::FindRegion(uint32_t regionId) const {
    if (!m_Region || regionId == map::kNoRegion) return -1;
    for (int i = 0; i < kSubWorldRegionCount; ++i)
        if (m_Region[i].m_nRegionId == regionId) return i;
    return -1;
}

// Finds a slot for a region missing from the window centred on (rx, ry): one that is not loaded,
// or whose region lies outside that window. Slots whose region belongs to the window are passed
// over even before LoadMap has marked them as taken, so filling one neighbour does not evict
// another. Answers -1 when no slot qualifies.
int KSubWorld::ChooseSlotFor(int rx, int ry, int focusSlot, const int* taken) const {
    for (int i = 0; i < kSubWorldRegionCount; ++i) {
        if (i == focusSlot || taken[i]) continue;
        const KRegion& r = m_Region[i];
        if (!r.IsLoaded()) return i;
        // Region numbers come from the server's focus: far apart, their
        // squares overflow an int.
        const int64_t dx = int64_t(r.RegionX()) - rx;
        const int64_t dy = int64_t(r.RegionY()) - ry;
        // Inside the window the largest squared distance is 1 + 1 = 2, at a corner; a region two
        // columns away gives 4 and its slot may be reused.
        if (dx * dx + dy * dy > 2) return i;
    }
    return -1;
}

bool KSubWorld::LoadMap(int mapId, uint32_t regionId, int subWorldId) {
    if (!m_Region) {
        m_Region.reset(new KRegion[kSubWorldRegionCount]);
        m_nFocusSlot = 0;
    }
    if (mapId != m_nMapId) {
        LeaveMap();
        const int me = g_Modules.player->ClientNpc();
        // Its old slot has just been cleared, so its place must not name it any longer.
        if (me > 0) g_Modules.npcs->SetPlace(me, -1, map::kNoRegion);
        // A map the running scene refuses is not entered: nothing of it is
        // recorded, so the next change to it tries again.  (Without a
        // running scene, as in the map's own tests, there is nobody to ask.)
        if (!g_Modules.scene->LoadScene(mapId) && g_Modules.scene->IsStarted()) {
            g_DebugLog("map %d: the scene refused it", mapId);
            m_nMapId = -1;
            m_SubWorldID = -1;
            m_nMapMode = 0;
            m_szMapPath[0] = '\0';
            return false;
        }
        char res[64] = {};
        g_SubWorldSet.GetResName(mapId, res, sizeof res);
        std::snprintf(m_szMapPath, sizeof m_szMapPath, "%s\\%s", "\\maps", res);
        m_nMapMode = 1;
        m_nMapId = mapId;
        m_SubWorldID = subWorldId;
        m_nCellWidth = map::kCellWidth;
        m_nCellHeight = map::kCellHeight;
    }
    // Checked after the map is recorded: a bad region id leaves the map entered but sets up no
    // window for it.
    if (!ValidRegionId(regionId)) {
        g_DebugLog("map %d: region id 0x%08x has no region", mapId, regionId);
        return false;
    }
    const int rx = map::RegionIdX(regionId);
    const int ry = map::RegionIdY(regionId);

    // A region already in the window keeps its slot and its contents; otherwise the new centre
    // takes over the last focus slot.
    int focus = FindRegion(regionId);
    if (focus < 0) {
        focus = m_nFocusSlot >= 0 && m_nFocusSlot < kSubWorldRegionCount ? m_nFocusSlot : 0;
        KRegion& r = m_Region[focus];
        r.Init(rx, ry);
        r.SetOwner(m_nIndex, focus);
        r.LoadFile(m_szMapPath, rx, ry);
    }
    g_Modules.scene->SetFocusRegion(rx, ry);
    m_nFocusSlot = focus;

    KRegion& f = m_Region[focus];
    // Marks the slots claimed for the new window, so that two neighbours are not given the same
    // one.
    int taken[kSubWorldRegionCount] = {};
    taken[focus] = 1;
    for (int i = 0; i < 8; ++i) {
        const uint32_t nid = f.m_nNeighbourId[i];
        int slot = -1;
        if (nid != map::kNoRegion) {
            slot = FindRegion(nid);
            if (slot < 0) {
                const int nx = rx + map::kRegionDirDx[i];
                const int ny = ry + map::kRegionDirDy[i];
                slot = ChooseSlotFor(rx, ry, focus, taken);
                if (slot >= 0) {
                    KRegion& n = m_Region[slot];
                    n.Init(nx, ny);
                    n.SetOwner(m_nIndex, slot);
                    n.LoadFile(m_szMapPath, nx, ny);
                }
            }
        }
        if (slot >= 0) taken[slot] = 1;
        m_nFocusNeighbour[i] = slot;
        f.m_nNeighbourSlot[i] = slot;
        f.m_pNeighbour[i] = slot >= 0 ? &m_Region[slot] : nullptr;
    }

    // Every window region links to the window regions around it; places
    // outside the 3 x 3 window stay unlinked.
    auto slotAt = [&](int ox, int oy) -> int {
        if (ox < -1 || ox > 1 || oy < -1 || oy > 1) return -1;
        if (ox == 0 && oy == 0) return focus;
        return m_nFocusNeighbour[map::RegionStepToDir(ox, oy)];
    };
    // Runs after the first loop has settled all eight neighbours, since slotAt reads their slots.
    for (int i = 0; i < 8; ++i) {
        const int s = m_nFocusNeighbour[i];
        if (s < 0) continue;
        KRegion& n = m_Region[s];
        const int ox = map::kRegionDirDx[i];
        const int oy = map::kRegionDirDy[i];
        for (int d = 0; d < 8; ++d) {
            // For the region east of the focus, at (1, 0), a step west gives (0, 0), the focus,
            // and a step east gives (2, 0), which has no slot.
            const int t = slotAt(ox + map::kRegionDirDx[d], oy + map::kRegionDirDy[d]);
            n.m_nNeighbourSlot[d] = t;
            n.m_pNeighbour[d] = t >= 0 ? &m_Region[t] : nullptr;
        }
    }
    return true;
}

void KSubWorld::MapToRegion(int x, int y, int* slot, int* cx, int* cy, int* fx, int* fy) const {
    // Returns without writing anything, so a caller should set its slot to -1 beforehand.
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0) return;
    int s = -1, ocx = 0, ocy = 0, ofx = 0, ofy = 0;
    map::KRegionPlace p;
    if (map::PointToPlace(x, y, &p)) {
        s = FindRegion(map::PackRegionId(p.rx, p.ry));
        if (s >= 0) {
            ocx = p.cx;
            ocy = p.cy;
            ofx = p.fx;
            ofy = p.fy;
        }
    }
    if (slot) *slot = s;
    if (cx) *cx = ocx;
    if (cy) *cy = ocy;
    if (fx) *fx = ofx;
    if (fy) *fy = ofy;
}

void KSubWorld::RegionToMap(int slot, int cx, int cy, int fx, int fy, int* x, int* y) const {
    const KRegion* r = Region(slot);
    if (!r || !r->IsLoaded()) {
        if (x) *x = 0;
        if (y) *y = 0;
        return;
    }
    // Offsets count 1024 to a map unit: with 32-unit cells, cell 3 and offset 5120 lie 96 + 5 =
    // 101 units from the region's origin.
    const int64_t mx = int64_t{m_nCellWidth} * cx + r->m_nOriginX + (fx >> 10);
    const int64_t my = int64_t{m_nCellHeight} * cy + r->m_nOriginY + (fy >> 10);
    if (x) *x = static_cast<int>(mx);
    if (y) *y = static_cast<int>(my);
}

int KSubWorld::MoveNpcRegion(uint32_t oldId, uint32_t newId, int npc) {
    if (npc < 1 || npc > kMaxNpc) return -1;
    const int me = g_Modules.player->ClientNpc();
    const int oldSlot = FindRegion(oldId);
    int newSlot = FindRegion(newId);
    // The unlinking comes before LoadMap, which may give the old slot to another region.
    if (oldSlot >= 0) {
        if (newSlot < 0 && npc != me) {
            m_Region[oldSlot].RemoveNpc(npc);
        } else if (KRegionNode* n = g_Modules.npcs->Node(npc)) {
            n->Remove();
            if (n->m_nRef > 0) --n->m_nRef;
            g_Modules.npcs->SetResSpecial(npc, 0);
        }
    }
    if (newId != map::kNoRegion) {
        if (npc == me && m_nMapId != -1) {
            LoadMap(m_nMapId, newId, m_SubWorldID);
            // LoadMap may have given slots to other regions, so the earlier lookup no longer
            // holds.
            newSlot = FindRegion(newId);
        }
        if (newSlot >= 0) m_Region[newSlot].AddNpc(npc);
    }
    g_Modules.npcs->SetPlace(npc, newSlot, newId);
    return newSlot;
}

int KSubWorld::GetBarrier(int x, int y) const {
    if (m_nCellWidth <= 0 || m_nCellHeight <= 0) return map::kBarrierOutsideLoaded;
    const uint32_t id = map::PointToRegionId(x, y);
    if (FindRegion(id) < 0) return map::kBarrierOutsideLoaded;
    return g_Modules.scene->GetBarrier(x, y);
}

// Carries a fine step over cell and region borders. The arguments are written back only on
// success, so after a failure the caller still has the starting place for BarrierBeyondLoaded.
bool KSubWorld::StepPlace(int* slot, int* cx, int* cy, int* fx, int* fy, int dx, int dy) const {
    const KRegion* r = Region(*slot);
    if (!r || !r->IsLoaded() || m_nCellWidth <= 0 || m_nCellHeight <= 0) return false;
    // A 32-unit cell is 32768 fine units wide: offset 32000 plus a step of 1000 is 33000, which
    // becomes offset 232 in the next cell.
    const int64_t cw = int64_t{m_nCellWidth} << 10;
    const int64_t ch = int64_t{m_nCellHeight} << 10;
    int64_t nfx = int64_t{*fx} + dx;
    int64_t nfy = int64_t{*fy} + dy;
    int64_t ncx = *cx, ncy = *cy;
    // One cell at most on each axis.
    if (nfx < 0) nfx += cw, --ncx;
    else if (nfx >= cw) nfx -= cw, ++ncx;
    if (nfy < 0) nfy += ch, --ncy;
    else if (nfy >= ch) nfy -= ch, ++ncy;
    if (nfx < 0 || nfx >= cw || nfy < 0 || nfy >= ch) return false;
    int s = *slot;
    if (ncx < 0) {
        s = r->m_nNeighbourSlot[map::DIR_W];
        ncx += map::kRegionCellsX;
    } else if (ncx >= map::kRegionCellsX) {
        s = r->m_nNeighbourSlot[map::DIR_E];
        ncx -= map::kRegionCellsX;
    }
    // A diagonal crossing goes east or west first and then north or south from that region, so the
    // region on the way must be loaded too.
    r = Region(s);
    if (!r || !r->IsLoaded()) return false;
    if (ncy < 0) {
        s = r->m_nNeighbourSlot[map::DIR_N];
        ncy += map::kRegionCellsY;
    } else if (ncy >= map::kRegionCellsY) {
        s = r->m_nNeighbourSlot[map::DIR_S];
        ncy -= map::kRegionCellsY;
    }
    r = Region(s);
    if (!r || !r->IsLoaded()) return false;
    if (ncx < 0 || ncx >= map::kRegionCellsX || ncy < 0 || ncy >= map::kRegionCellsY) return false;
    *slot = s;
    *cx = static_cast<int>(ncx);
    *cy = static_cast<int>(ncy);
    *fx = static_cast<int>(nfx);
    *fy = static_cast<int>(nfy);
    return true;
}

// A step that leaves the loaded regions: off the map's ground (west of 0,
// north of 0, or past the map's edge) it is blocked as any wall is, so that
// a character at the edge stops there; elsewhere the region is only not
// loaded yet.
int KSubWorld::BarrierBeyondLoaded(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const {
    const KRegion* r = Region(slot);
    if (!r || !r->IsLoaded() || m_nCellWidth <= 0 || m_nCellHeight <= 0) return map::kBarrierOutsideLoaded;
    const int64_t fineX = (int64_t{r->m_nOriginX} + int64_t{cx} * m_nCellWidth) * 1024 + fx + dx;
    const int64_t fineY = (int64_t{r->m_nOriginY} + int64_t{cy} * m_nCellHeight) * 1024 + fy + dy;
    // Floor division: a point just west of 0 is at -1, not 0.
    const int64_t x = fineX >= 0 ? fineX / 1024 : -((-fineX + 1023) / 1024);
    // -1024 gives -1 and -1025 gives -2, where plain division would give -1 for both.
    const int64_t y = fineY >= 0 ? fineY / 1024 : -((-fineY + 1023) / 1024);
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return map::kBarrierOutsideLoaded;
    return g_Modules.scene->OnMap(static_cast<int>(x), static_cast<int>(y)) ? map::kBarrierOutsideLoaded
                                                                             : map::kBarrierOffMap;
}

int KSubWorld::TestBarrierMove(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const {
    if (!StepPlace(&slot, &cx, &cy, &fx, &fy, dx, dy)) return BarrierBeyondLoaded(slot, cx, cy, fx, fy, dx, dy);
    int x, y;
    RegionToMap(slot, cx, cy, fx, fy, &x, &y);
    return g_Modules.scene->GetBarrier(x, y);
}

int KSubWorld::TestBarrierMoveFine(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const {
    if (!StepPlace(&slot, &cx, &cy, &fx, &fy, dx, dy)) return BarrierBeyondLoaded(slot, cx, cy, fx, fy, dx, dy);
    int x, y;
    RegionToMap(slot, cx, cy, fx, fy, &x, &y);
    // The scene gets the map unit and what is left within it: offset 5130 is unit 5 and remainder
    // 10.
    return g_Modules.scene->GetBarrierFine(x, y, fx & 1023, fy & 1023);
}

void KSubWorld::Activate() {
    if (m_SubWorldID == -1) return;
    ++m_dwCurrentTime;
    g_Modules.scene->SetTimeOfDay(m_dwCurrentTime);
    g_Modules.npcs->ClearFrameFlags();
    if (!m_Region) return;
    for (int i = 0; i < kSubWorldRegionCount; ++i) m_Region[i].Activate();
}

// Stamps a character's or object's removal with the target's generation at posting time.
// HandleMessage compares it, so the removal does not strike a newcomer that took the same index
// meanwhile.
int KSubWorld::PostMessage(int id, int p1, int p2, int p3) {
    uint32_t gen = 0;
    if (id == WM_NPC_REMOVE && p1 >= 1 && p1 <= kMaxNpc) gen = g_Modules.npcs->Generation(p1);
    if (id == WM_OBJ_REMOVE) gen = g_Modules.objects->Generation(p1);
    return m_Messages.Push(id, p1, p2, p3, gen);
}

void KSubWorld::ProcessMessages() {
    KWorldMsgNode msg;
    while (m_Messages.Pop(&msg)) HandleMessage(msg);
}

void KSubWorld::HandleMessage(const KWorldMsgNode& msg) {
    const int p1 = msg.m_nParam[0], p2 = msg.m_nParam[1], p3 = msg.m_nParam[2];
    switch (msg.m_nMsgId) {
    case WM_NPC_REMOVE: {
        if (p1 < 1 || p1 > kMaxNpc) return;
        if (g_Modules.npcs->Generation(p1) != msg.m_uGeneration) {
            g_DebugLog("world message %d: character %d was reused, message dropped", msg.m_nMsgId, p1);
            return;
        }
        // Slot and cell are read while the character still has them; its removal comes last.
        const int slot = g_Modules.npcs->RegionSlot(p1);
        if (KRegion* r = Region(slot)) {
            r->RemoveNpc(p1);
            int cx, cy;
            if (g_Modules.npcs->Cell(p1, &cx, &cy)) r->ReleaseNpcCell(cx, cy);
        }
        g_Modules.npcs->Remove(p1);
        return;
    }
    case WM_OBJ_REMOVE: {
        if (g_Modules.objects->Generation(p1) != msg.m_uGeneration) {
            g_DebugLog("world message %d: object %d was reused, message dropped", msg.m_nMsgId, p1);
            return;
        }
        const int slot = g_Modules.objects->RegionSlot(p1);
        if (KRegion* r = Region(slot)) r->RemoveObject(p1);
        g_Modules.objects->Free(p1);
        return;
    }
    // p1 is the old slot, p2 the new one and p3 the object. A p2 of -1 just takes it off the old
    // list, and a p1 of -1 just adds it to the new one.
    case WM_OBJ_CHANGE_REGION: {
        KRegion* from = Region(p1);
        KRegion* to = Region(p2);
        if (p2 == -1) {
            if (from) from->RemoveObject(p3);
        } else if (p1 == -1) {
            if (to) to->AddObject(p3);
        } else if (from && to && from->TakeObjectIndex(p3)) {
            // Reached when the old region really held the index, so an object that has already
            // left it is not put on the new list.
            to->PutObjectIndex(p3);
        }
        return;
    }
    case WM_MISSILE_REMOVE: {
        if (p1 < 1 || p1 > kMaxMissile) return;
        const int slot = g_Modules.missiles->RegionSlot(p1);
        if (KRegion* r = Region(slot)) {
            r->RemoveMissile(p1);
            g_Modules.missiles->Remove(p1);
        }
        return;
    }
    case WM_MISSILE_CHANGE_REGION: {
        if (p3 < 1 || p3 > kMaxMissile) return;
        if (p1 == -1) {
            if (KRegion* to = Region(p2)) to->AddMissile(p3);
            return;
        }
        if (KRegion* from = Region(p1)) from->RemoveMissile(p3);
        // Leaving the window ends a missile, whereas an object is just taken off the region's
        // list.
        if (p2 == -1) {
            g_Modules.missiles->Remove(p3);
        } else if (KRegion* to = Region(p2)) {
            to->AddMissile(p3);
        }
        return;
    }
    default: return;
    }
}

int KWorldMsgNode::Post(int id, int p1, int p2, int p3) { return SubWorld[0].PostMessage(id, p1, p2, p3); }

int g_SceneBarrierAt(int x, int y) { return g_Modules.scene->GetBarrier(x, y); }
