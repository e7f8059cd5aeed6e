// The NPC set: indexes, id maps, requested ids, ageing, searches, templates.
#include "npc/KNpcSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "npc/KNpcGold.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSound.h"

// Keeps the fixed pool of NPC slots and answers every question of which slot holds whom. Slots
// move between a free and a used list; adding one fills the record, links it to the map and hands
// back its index, with 0 standing for failure or nobody. Two maps lead from server ids and player
// ids to slots and must change together with the ids inside the records. Records age by their last
// sync frame and are dropped when stale, as are pending id requests. Templates are built from a
// table on demand and cached by id, series and level. Init must succeed before templates, and so
// new NPCs, can be had.
KNpcSet NpcSet;

namespace {
constexpr const char* NPC_TEMPLATE_FILE = "\\settings\\npc\\npcs.txt";
constexpr const char* NPC_SPECIAL_FILE = "\\settings\\player\\res\\instant_special.txt";
constexpr const char* NPC_SOUND_LIST_FILE = "\\settings\\SoundList.txt";
// Size of the id-to-row index, so an id must fit the 16 bits that TemplateKey gives it.
constexpr int TEMPLATE_IDS = 65536;

// Packs the id into the high 16 bits, the series into the next 8 and the level into the low 8. Id
// 5, series 2, level 10 gives 0x0005020A. Larger values would be cut and collide, which is why
// GetTemplate checks the ranges first.
uint32_t TemplateKey(int id, int series, int level) {
    return (uint32_t(id) << 16) | (uint32_t(series & 0xFF) << 8) | uint32_t(level & 0xFF);
}
}  // namespace

KNpcSet::KNpcSet() = default;

KNpcSet::~KNpcSet() = default;

int KNpcSet::Init() {
    m_Free.Init(MAX_NPC);
    m_Used.Init(MAX_NPC);
    // Slot 0 is never put on the list: the walks start from it and read a result of 0 as the end,
    // so it can't hold an NPC.
    for (int i = MAX_NPC - 1; i >= 1; --i) {
        m_Free.Insert(i);
        // The table numbers the owners when it is made.
        if (g_Npc.IsMade()) g_Npc[i].m_Gold.owner = i;
    }
    m_IdMap.clear();
    m_PlayerIdMap.clear();
    m_PartnerCounters[0] = m_PartnerCounters[1] = 0;
    m_nShowFlags = 7;
    m_ReqFree.Init(NPC_REQUEST_SLOTS);
    m_ReqUsed.Init(NPC_REQUEST_SLOTS);
    // Request slots follow the same rule as NPC slots: 0 stays out because it marks the end of a
    // walk.
    for (int i = NPC_REQUEST_SLOTS - 1; i >= 1; --i) m_ReqFree.Insert(i);
    for (auto& r : m_Requests) r = Request{};
    // A failure here or at the table below ends Init with 0. The slot lists are already filled by
    // then, but the row index is not rebuilt and the resources are not loaded.
    if (!g_LoadGoldNpcTemplates()) return 0;
    m_Table.Reset(g_OpenTabFile(NPC_TEMPLATE_FILE));
    if (!m_Table) {
        std::printf("[ERROR] Can not open %s\n", NPC_TEMPLATE_FILE);
        return 0;
    }
    // The trailing parentheses zero the array. Row 0 then means that an id has no template, which
    // GetTemplate relies on.
    m_RowOf.reset(new int32_t[TEMPLATE_IDS]());
    const int height = m_Table->GetHeight();
    for (int row = 2; row <= height; ++row) {
        int id = 0;
        m_Table->GetInteger(row, "Id", 0, &id, 1);
        // A missing Id reads as 0 and is skipped, so template 0 never gets a row. When two rows
        // carry the same id, the later one wins.
        if (id >= 1 && id < TEMPLATE_IDS) m_RowOf[id] = row;
    }
    g_NpcResList.Init();
    g_NpcLifeBar.Load();
    m_LookSet = {{0, 0}, {8, 1}, {16, 2}, {32, 3}};
    return 1;
}

int KNpcSet::Release() {
    // Back to the state before Init: a restarted world starts from scratch.
    m_Free.Clear();
    m_Used.Clear();
    m_ReqFree.Clear();
    m_ReqUsed.Clear();
    m_IdMap.clear();
    m_PlayerIdMap.clear();
    m_LookSet.clear();
    // Lets the specials and sounds be read again on their next use after a restart.
    m_bExtraLoaded = false;
    // Pointers handed out by GetTemplate die here, since the cache owns the templates.
    m_Templates.clear();
    m_Table.Reset();
    m_RowOf.reset();
    g_ReleaseNpcLevelScripts();
    return 1;
}

// Gives -1 for an unknown key because 0 is a real value: key 0 gives 0, key 16 gives 2, key 5
// gives -1.
int KNpcSet::GetLookSetKey(int key) const {
    auto it = m_LookSet.find(key);
    return it == m_LookSet.end() ? -1 : it->second;
}

// ---------------------------------------------------------------- indexes

int KNpcSet::AddNpc(int series, uint32_t templateAndLevel, int subWorld, int region, int cellX, int cellY,
                    int fineX, int fineY, int kind) {
    // Only looks at the next free slot. It leaves the free list further down, once the template
    // has loaded, so a failed load has no list change to undo.
    const int index = m_Free.GetNext(0);
    if (index <= 0) {
        std::printf("[ERROR] NpcCount is have full! Can not add anymore!\n");
        return 0;
    }
    // The newcomer inherits no aim at the slot.
    g_ForgetNpcAims(index);
    KNpc& npc = g_Npc[index];
    npc.Reset();
    // These two values mark an NPC that is not a scene NPC; MoveToRegion passes over a first word
    // of 0.
    npc.m_nSceneWord1 = 0;
    npc.m_nSceneWord2 = -1;
    npc.m_nIndex = index;
    npc.m_Gold.owner = index;
    npc.m_Gold.id = 0;
    // The player templates -1 and -2 travel as 0xFFFF and 0xFFFE.
    const int high = int(templateAndLevel >> 16);
    // The high half is the template and the low half the level: 0xFFFF0005 is the male player
    // template at level 5, 0x00070005 is template 7 at level 5.
    const int templateId = high == 0xFFFF ? NPC_TEMPLATE_MALE : (high == 0xFFFE ? NPC_TEMPLATE_FEMALE : high);
    const int level = int(templateAndLevel & 0xFFFF);
    if (!npc.Load(templateId, level, series)) {
        npc.m_nIndex = 0;
        return 0;
    }
    npc.SetKind(kind < kind_num ? kind : kind_normal);
    npc.m_nSubWorld = subWorld;
    KNpcLink& link = g_NpcLink();
    // A region slot that is in range but not loaded counts as no region. The NPC is still created,
    // only without a place on the map.
    if (region >= 0 && region < NPC_LOADED_REGIONS && !link.IsRegion(region)) region = -1;
    if (region >= NPC_LOADED_REGIONS) region = -1;
    npc.m_nRegion = region;
    if (region >= 0) npc.m_nRegionId = link.GetRegionId(region);
    m_Free.Remove(index);
    m_Used.Insert(index);
    // Without a region there is no position to set. The NPC is in use and can be found by id, but
    // its cell, home and destination are left as Load and Reset made them.
    if (region < 0) return index;
    // Each coordinate is checked by itself, and a bad one becomes 0 without failing the call or
    // touching the others.
    if (cellX < 0 || cellX >= NPC_REGION_CELLS_X) cellX = 0;
    if (cellY < 0 || cellY >= NPC_REGION_CELLS_Y) cellY = 0;
    if (fineX < 0 || fineX >= NPC_CELL_WIDTH * 1024) fineX = 0;
    if (fineY < 0 || fineY >= NPC_CELL_HEIGHT * 1024) fineY = 0;
    npc.m_nCellX = cellX;
    npc.m_nCellY = cellY;
    npc.m_nFineX = fineX;
    npc.m_nFineY = fineY;
    // Works from the region, cell and fine values, so those must be stored first. Home and
    // destination then start at the spawn point, which leaves the newcomer nowhere to walk.
    npc.GetMapPos(&npc.m_nMapX, &npc.m_nMapY);
    npc.m_nHomeX = npc.m_nMapX;
    npc.m_nHomeY = npc.m_nMapY;
    npc.m_nDestX = npc.m_nMapX;
    npc.m_nDestY = npc.m_nMapY;
    link.AddNpcToRegion(region, index);
    // Client-only NPCs don't occupy a cell. Whoever changes that flag later must settle the cell
    // count too, as AddSceneNpc does.
    if (!npc.m_nClientOnly) link.AddNpcCell(region, cellX, cellY);
    return index;
}

int KNpcSet::AddNpcAtMapPos(int series, uint32_t templateAndLevel, int subWorld, int x, int y, int kind) {
    // Only subworld 0 is served. A point outside the loaded regions is not refused here: AddNpc
    // then makes an NPC without a region.
    if (subWorld != 0) return 0;
    int region, cx, cy, fx, fy;
    g_NpcLink().MapToRegion(x, y, &region, &cx, &cy, &fx, &fy);
    return AddNpc(series, templateAndLevel, subWorld, region, cx, cy, fx, fy, kind);
}

int KNpcSet::AddRegionNpc(int subWorld, const KRegionNpcRecord& r) {
    // Both values are packed into 16-bit halves below. Refusing negative templates also keeps
    // records from reaching the player templates.
    if (r.level < 0 || r.level > 0xFFFF || r.templateId < 0 || r.templateId > NPC_MAX_TEMPLATE) return 0;
    const int index = AddNpcAtMapPos(r.series, (uint32_t(r.templateId) << 16) | uint32_t(r.level), subWorld, r.x,
                                     r.y, r.kind);
    if (!index) return 0;
    KNpc& npc = g_Npc[index];
    char name[32];
    // Copied and ended by hand because the record's name may fill all 32 bytes without a closing
    // zero.
    std::memcpy(name, r.name, sizeof(name));
    name[31] = 0;
    npc.SetName(name);
    npc.SetKind(r.kind);
    npc.SetCamp(r.camp);
    npc.SetCurrentCamp(r.camp);
    npc.SetSeries(r.series);
    return index;
}

int KNpcSet::AddSceneNpc(int templateId, int value1, int value2, int x, int y, int value3) {
    int region, cx, cy, fx, fy;
    KNpcLink& link = g_NpcLink();
    link.MapToRegion(x, y, &region, &cx, &cy, &fx, &fy);
    // Unlike AddNpcAtMapPos, a scene NPC is refused when its point lies in no region.
    if (region < 0) return 0;
    if (templateId < 0 || templateId > NPC_MAX_TEMPLATE) return 0;
    const int index = AddNpc(0, (uint32_t(templateId) << 16) | 1u, 0, region, cx, cy, fx, fy, kind_normal);
    if (!index) return 0;
    KNpc& npc = g_Npc[index];
    // Packs value2 into the high half and the low 16 bits of value1 into the low half: value1 7
    // and value2 3 give 196615. SearchSceneNpc needs the same packed word as its first key.
    npc.m_nSceneWord1 = int((uint32_t(value2) << 16) | (uint32_t(value1) & 0xFFFF));
    npc.m_nSceneWord2 = value3;
    // Set again because AddNpc stores no region id when it turns the region down. With the id
    // kept, MoveToRegion can place the NPC once that region is loaded.
    npc.m_nRegionId = link.GetRegionId(region);
    // AddNpc may have counted the NPC in its cell. That must be given back before the flag below
    // is set, since from then on it counts as occupying none.
    if (!npc.m_nClientOnly && npc.m_nRegion >= 0) link.ReleaseNpcCell(npc.m_nRegion, npc.m_nCellX, npc.m_nCellY);
    npc.m_nClientOnly = 1;
    // Ageing starts from this frame; an old stamp could get the NPC removed on the next sweep.
    npc.m_uLastSync = link.GetFrame();
    return index;
}

void KNpcSet::Remove(int index) {
    if (!g_IsNpcIndex(index)) return;
    // Done first, so that nothing still aiming at this slot turns on the next NPC to use it.
    g_ForgetNpcAims(index);
    KNpc& npc = g_Npc[index];
    if (npc.m_dwPlayerId) {
        auto it = m_PlayerIdMap.find(npc.m_dwPlayerId);
        // The id may have passed to another slot since, so the entry goes only if it still points
        // here. This has to come before Reset, which clears the ids needed for the lookup.
        if (it != m_PlayerIdMap.end() && it->second == index) m_PlayerIdMap.erase(it);
    }
    if (npc.m_dwID) {
        auto it = m_IdMap.find(npc.m_dwID);
        if (it != m_IdMap.end() && it->second == index) m_IdMap.erase(it);
    }
    // A caller that forgot to take it off its region leaves no dangling link.
    npc.LeaveMap();
    npc.ClearSkillStates();
    npc.m_Res.RemoveFromScene(1);
    npc.Reset();
    // Reset is followed by restoring the owner number, which belongs to the slot and not to the
    // NPC that left it.
    npc.m_Gold.owner = index;
    // Removing a slot twice must not put it on the free list twice, so only a slot in use changes
    // lists.
    if (m_Used.IsLinked(index)) {
        m_Used.Remove(index);
        m_Free.Insert(index);
    }
}

void KNpcSet::RemoveAll() {
    for (int i = m_Used.GetNext(0); i > 0;) {
        // The next index is fetched first because Remove moves this slot to the free list, where
        // its link no longer leads through the used ones.
        const int next = m_Used.GetNext(i);
        TakeOffMap(i);
        Remove(i);
        i = next;
    }
    m_IdMap.clear();
    m_PlayerIdMap.clear();
}

void KNpcSet::TakeOffMap(int index) { g_Npc[index].LeaveMap(); }

void KNpcSet::RemoveOutdatedNpcs() {
    KNpcLink& link = g_NpcLink();
    const uint32_t now = link.GetFrame();
    const int client = link.GetClientNpc();
    for (int i = m_Used.GetNext(0); i > 0;) {
        const int next = m_Used.GetNext(i);
        KNpc& npc = g_Npc[i];
        // The player's own NPC and partners with a controller never age out. The subtraction is
        // unsigned and stays right when the frame counter wraps: now 5 and last sync 0xFFFFFFFE
        // give 7.
        if (i != client && !(npc.m_nKind == kind_partner && npc.m_pPartnerCtrl) &&
            now - npc.m_uLastSync > NPC_SYNC_TIMEOUT) {
            TakeOffMap(i);
            Remove(i);
        }
        i = next;
    }
    for (int s = m_ReqUsed.GetNext(0); s > 0;) {
        const int next = m_ReqUsed.GetNext(s);
        // An unanswered request is forgotten after the timeout, so that the same id can be asked
        // for again.
        if (now - m_Requests[s].frame > NPC_REQUEST_TIMEOUT) {
            m_ReqUsed.Remove(s);
            m_ReqFree.Insert(s);
            m_Requests[s] = Request{};
        }
        s = next;
    }
}

int KNpcSet::GetNextNpcIndex(int index) const {
    // Pass 0 to get the first NPC in use; 0 comes back at the end and for an index out of range. A
    // caller that removes NPCs while walking must fetch the next index before each removal.
    if (index < 0 || index >= MAX_NPC) return 0;
    return m_Used.GetNext(index);
}

// ---------------------------------------------------------------- ids

int KNpcSet::SetNpcId(int index, uint32_t id) {
    if (!g_IsNpcIndex(index)) return 0;
    KNpc& npc = g_Npc[index];
    // When the id changes, the old entry goes, but only if it still leads to this slot and not to
    // a later holder of the same id.
    if (npc.m_dwID && npc.m_dwID != id) {
        auto it = m_IdMap.find(npc.m_dwID);
        if (it != m_IdMap.end() && it->second == index) m_IdMap.erase(it);
    }
    npc.m_dwID = id;
    // A duplicate id moves to the newest slot. The earlier NPC keeps the number in its record but
    // SearchID no longer finds it, and removing that NPC leaves the new entry alone. An id of 0
    // only unbinds.
    if (id) m_IdMap[id] = index;
    return 1;
}

int KNpcSet::SetPlayerId(int index, uint32_t playerId) {
    if (!g_IsNpcIndex(index)) return 0;
    KNpc& npc = g_Npc[index];
    if (npc.m_dwPlayerId && npc.m_dwPlayerId != playerId) {
        auto it = m_PlayerIdMap.find(npc.m_dwPlayerId);
        if (it != m_PlayerIdMap.end() && it->second == index) m_PlayerIdMap.erase(it);
    }
    npc.m_dwPlayerId = playerId;
    // Same rule as for NPC ids: the last slot to claim a player id owns the entry, and 0 is never
    // mapped.
    if (playerId) m_PlayerIdMap[playerId] = index;
    return 1;
}

int KNpcSet::SearchID(uint32_t id) const {
    if (id == 0) return 0;
    auto it = m_IdMap.find(id);
    return it == m_IdMap.end() ? 0 : it->second;
}

int KNpcSet::SearchPlayerID(uint32_t playerId) const {
    if (playerId == 0) return 0;
    auto it = m_PlayerIdMap.find(playerId);
    return it == m_PlayerIdMap.end() ? 0 : it->second;
}

void KNpcSet::AddRequestedNpcId(uint32_t id) {
    // A repeated request does not renew the frame, so the timeout runs from the first one.
    if (IsNpcIdRequested(id)) return;
    const int slot = m_ReqFree.GetNext(0);
    // With all slots taken the request is dropped silently, and IsNpcIdRequested goes on answering
    // 0 for it.
    if (slot <= 0) return;
    m_ReqFree.Remove(slot);
    m_ReqUsed.Insert(slot);
    m_Requests[slot].id = id;
    m_Requests[slot].frame = g_NpcLink().GetFrame();
}

int KNpcSet::IsNpcIdRequested(uint32_t id) const {
    for (int s = m_ReqUsed.GetNext(0); s > 0; s = m_ReqUsed.GetNext(s))
        if (m_Requests[s].id == id) return 1;
    return 0;
}

void KNpcSet::RemoveRequestedNpcId(uint32_t id) {
    for (int s = m_ReqUsed.GetNext(0); s > 0; s = m_ReqUsed.GetNext(s)) {
        if (m_Requests[s].id == id) {
            m_ReqUsed.Remove(s);
            m_ReqFree.Insert(s);
            m_Requests[s] = Request{};
            // The slot has just changed lists, so the walk must stop here and not step on from it.
            return;
        }
    }
}

// ---------------------------------------------------------------- searches

int KNpcSet::SearchName(const char* name) const {
    // Looks at NPCs of every kind and returns the first match in list order, whereas
    // SearchPlayerName takes players only.
    if (!name) return 0;
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i))
        if (std::strncmp(g_Npc[i].m_szName, name, KNpc::NAME_SIZE) == 0) return i;
    return 0;
}

int KNpcSet::SearchPlayerName(const char* name) const {
    if (!name) return 0;
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i))
        if (g_Npc[i].m_nKind == kind_player && std::strncmp(g_Npc[i].m_szName, name, KNpc::NAME_SIZE) == 0)
            return i;
    return 0;
}

int KNpcSet::SearchPlayerByNameId(uint32_t nameId) const {
    // Hashes the name of each player on every call, so the cost grows with the number of players.
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i))
        if (g_Npc[i].m_nKind == kind_player && g_FileName2Id(g_Npc[i].m_szName) == nameId) return i;
    return 0;
}

int KNpcSet::SearchLivingByKey(int key) const {
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        const KNpc& n = g_Npc[i];
        // Skips the dead and those without a region, so the result is an NPC that stands on the
        // map.
        if (n.m_nRegion >= 0 && !n.IsDead() && n.m_nTemplateId == key) return i;
    }
    return 0;
}

int KNpcSet::SearchSceneNpc(int key1, int key2) const {
    // Regions are not checked, so a scene NPC waiting for its region is found as well. Both words
    // must match; ordinary NPCs hold 0 and -1.
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i))
        if (g_Npc[i].m_nSceneWord1 == key1 && g_Npc[i].m_nSceneWord2 == key2) return i;
    return 0;
}

// Walks the used NPCs and scores how far the point lies from each figure, the lowest score
// winning. A figure is a box reaching 50 to either side of its standing point and upwards by an
// amount taken from its height. Enemies and, in strict mode, dialogue NPCs end the walk at once.
// Gives 0 when nothing is hit.
int KNpcSet::SearchNpcAtPoint(int sx, int sy, int flags, int strict, int selfOnly, RelationTest relation) const {
    KNpcLink& link = g_NpcLink();
    int x, y;
    link.ScreenToMap(sx, sy, 0, &x, &y);
    const int client = link.GetClientNpc();
    int best = 51, found = 0;
    // Without a relation callback everyone passes and nobody counts as an enemy.
    auto passes = [&](int i, int f) { return relation ? relation(client, i, f) != 0 : f == 0 || f == flags; };
    auto isEnemy = [&](int i) { return relation ? relation(client, i, 8) != 0 : false; };
    // The records lie far apart and are seldom in the cache when the cursor
    // is looked at: the lines of the first test are asked for all at once,
    // so that their loads overlap instead of waiting one after another.
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        __builtin_prefetch(&g_Npc[i].m_nRegion);
        __builtin_prefetch(&g_Npc[i].m_nFineY);
        __builtin_prefetch(&g_Npc[i].m_nClientOnly);
    }
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        const KNpc& n = g_Npc[i];
        if (n.m_nRegion < 0 || n.m_nClientOnly) continue;
        if (!selfOnly && i == client) continue;
        // Where the character stands first: its height and the relation
        // tests read further lines of the records, and most characters are
        // far from the point.  One 51 or more to the side never wins (its
        // distance is at least that, the best so far at most 51).
        int px, py;
        n.GetMapPos(&px, &py);
        const int64_t u = std::llabs(int64_t(px) - x);
        const int64_t d = int64_t(py) - y;
        if (u >= 51 || d < 0) continue;
        const int64_t h = int64_t(n.m_Res.GetHeight()) * 887;
        // Below 512 the shifted height would be 0, and it is the divisor further down.
        if (h <= 511) continue;
        const int64_t hh = h >> 9;
        if (d > hh) continue;
        if (!passes(i, flags)) continue;
        // Height is scaled to 0..50 to compare with the sideways distance, and the larger of the
        // two counts. With height 60, hh is 60 * 887 >> 9 = 103; a point 40 up and 10 aside scores
        // max(40 * 50 / 103, 10) = 19.
        const int64_t v = std::max(d * 50 / hh, u);
        // The first enemy in list order wins even over a better score found earlier, so this is
        // not the nearest enemy.
        if (u < 50 && isEnemy(i)) {
            found = i;
            break;
        }
        if (strict && n.m_nKind == kind_dialoger && u < 50) {
            found = i;
            break;
        }
        // A tie keeps the earlier NPC.
        if (v < best) {
            best = int(v);
            found = i;
        }
    }
    // The others compete here too: if one of them scores better than the player's own NPC at this
    // point, the answer is 0.
    if (selfOnly && found != client) return 0;
    return found;
}

void KNpcSet::MoveToRegion(int region) {
    KNpcLink& link = g_NpcLink();
    if (region < 0 || region >= NPC_LOADED_REGIONS || !link.IsRegion(region)) return;
    const int id = link.GetRegionId(region);
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        KNpc& n = g_Npc[i];
        // Compares the region's id, not its slot number, because a slot can hold different regions
        // over time.
        if (n.m_nSceneWord1 == 0 || n.m_nRegionId != id) continue;
        if (n.m_nRegion >= 0) continue;
        link.AddNpcToRegion(region, i);
        n.m_nRegion = region;
        // The NPC may have waited long without a region; a fresh stamp keeps the next sweep from
        // removing it at once.
        n.m_uLastSync = link.GetFrame();
        n.SendCommand(cmd_stand);
    }
}

// ---------------------------------------------------------------- players in view

namespace {
// Being in view means being another player who has a region; distance plays no part.
bool InView(int i, int client) {
    const KNpc& n = g_Npc[i];
    return n.m_nKind == kind_player && n.m_nRegion >= 0 && i != client;
}
void FillEntry(KNpcViewEntry& e, int i) {
    const KNpc& n = g_Npc[i];
    std::memset(&e, 0, sizeof(e));
    std::memcpy(e.name, n.m_szName, sizeof(e.name));
    // A name that fills the whole field is cut by one character so that the entry is always
    // terminated.
    e.name[sizeof(e.name) - 1] = 0;
    e.id = n.m_dwID;
    e.playerId = n.m_dwPlayerId;
    e.level = n.m_nLevel;
    e.resKind = n.GetResKind();
    e.index = i;
}
}  // namespace

void KNpcSet::SendPlayerList(int campOnly) {
    KNpcLink& link = g_NpcLink();
    const int client = link.GetClientNpc();
    std::vector<KNpcViewEntry> entries;
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        if (!InView(i, client)) continue;
        const int kind = g_Npc[i].GetResKind();
        if (kind != 1 && kind != 2) continue;
        // With campOnly set, players of camp 0 are left out.
        if (campOnly && g_Npc[i].m_nCamp == 0) continue;
        entries.emplace_back();
        FillEntry(entries.back(), i);
    }
    // Sent even when nobody is in view, as a null pointer with count 0. The entries are local to
    // this call, so a receiver must copy what it wants to keep.
    link.Tell().PlayersInView(entries.empty() ? nullptr : entries.data(), int(entries.size()));
}

int KNpcSet::GetPlayersInView(KNpcViewEntry* entries, int count) const {
    const int client = g_NpcLink().GetClientNpc();
    int n = 0;
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        if (!InView(i, client)) continue;
        // Given a null array or a count of 0, this only counts, and the result is the full number.
        // Otherwise it stops when the array is full and returns how many were written, so a caller
        // can ask for the size first.
        if (entries && count > 0) {
            if (n >= count) break;
            FillEntry(entries[n], i);
        }
        ++n;
    }
    return n;
}

int KNpcSet::GetPlayersInViewEx(KNpcViewEntry* entries, int count) const {
    const int client = g_NpcLink().GetClientNpc();
    int n = 0;
    for (int i = m_Used.GetNext(0); i > 0; i = m_Used.GetNext(i)) {
        // Works like GetPlayersInView but leaves out team members.
        if (!InView(i, client) || g_Npc[i].m_nTeamMember) continue;
        if (entries && count > 0) {
            if (n >= count) break;
            FillEntry(entries[n], i);
        }
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------- templates

KNpcTemplate* KNpcSet::GetTemplate(int id, int series, int level) {
    // These limits match the bit fields of the key. The player templates are negative and have no
    // row, so they end here.
    if (id < 0 || id >= TEMPLATE_IDS || series < 0 || series > 255 || level < 0 || level > 255) return nullptr;
    const uint32_t key = TemplateKey(id, series, level);
    auto hit = m_Templates.find(key);
    if (hit != m_Templates.end()) return hit->second.get();
    if (!m_RowOf || !m_Table) return nullptr;
    const int row = m_RowOf[id];
    if (row <= 0) return nullptr;
    // Level 0 is the base entry, read from the row once per id and series. Asking for id 5, series
    // 1 at levels 10 and 20 runs LoadRow once and LoadLevel twice.
    const uint32_t baseKey = TemplateKey(id, series, 0);
    auto base = m_Templates.find(baseKey);
    if (base == m_Templates.end()) {
        auto t = std::make_unique<KNpcTemplate>();
        // Failures are not cached, so the next request tries the row again.
        if (!t->LoadRow(m_Table.Get(), row)) return nullptr;
        t->m_nSeries = series;
        base = m_Templates.emplace(baseKey, std::move(t)).first;
    }
    if (level == 0) return base->second.get();
    // Works on a copy so that the level values don't leak into the base that other levels start
    // from.
    auto copy = std::make_unique<KNpcTemplate>(*base->second);
    copy->m_nLevel = level;
    if (!copy->LoadLevel(m_Table.Get(), row)) return nullptr;
    return m_Templates.emplace(key, std::move(copy)).first->second.get();
}

int KNpcSet::GetTemplateRecord(int id, void* buffer, int length) {
    KNpcTemplate* t = GetTemplate(id, 1, 1);
    // The whole record is copied or nothing; a shorter buffer gets 0 and stays untouched.
    if (!t || !buffer || length < int(sizeof(KNpcTemplate))) return 0;
    std::memcpy(buffer, t, sizeof(KNpcTemplate));
    return 1;
}

int KNpcSet::GetTemplateIdByName(const char* name) const {
    if (!m_Table || !name) return 0;
    const int height = m_Table->GetHeight();
    char cell[64];
    // Reads the table row by row on every call, and the first matching name wins.
    for (int row = 1; row <= height; ++row) {
        m_Table->GetString(row, 1, "", cell, sizeof(cell));
        if (std::strcmp(cell, name) == 0) {
            int id = 0;
            m_Table->GetInteger(row, "Id", 0, &id, 1);
            return id;
        }
    }
    return 0;
}

const char* KNpcSet::GetResName(int templateId, int series) {
    static const char* const male[3] = {"MaleWarrior", "MaleWarlock", "MaleMutans"};
    static const char* const female[3] = {"FemaleWarrior", "FemaleWarlock", "FemaleMutans"};
    if (templateId == NPC_TEMPLATE_MALE || templateId == NPC_TEMPLATE_FEMALE) {
        // Series 1 to 3 choose the player name: the male template with series 2 gives MaleWarlock.
        // Other series give null.
        if (series < 1 || series > 3) return nullptr;
        return templateId == NPC_TEMPLATE_MALE ? male[series - 1] : female[series - 1];
    }
    // Uses the base entry of series 0, so the series argument matters only for the player
    // templates.
    KNpcTemplate* t = GetTemplate(templateId, 0, 0);
    if (!t || !t->m_szResType[0]) return nullptr;
    // The result lives in a member buffer that the next such call overwrites, so copy it if it
    // must last.
    std::strncpy(m_szResName, t->m_szResType, sizeof(m_szResName) - 1);
    return m_szResName;
}

// ---------------------------------------------------------------- effects and sounds

void KNpcSet::LoadSpecialAndSounds() {
    if (m_bExtraLoaded) return;
    // Set before the files are opened, so a missing file is not tried again on every call until
    // Release.
    m_bExtraLoaded = true;
    if (KHeldTab t{g_OpenTabFile(NPC_SPECIAL_FILE)}) {
        // Id 0 is read from row 2, and so on up to id 19 in row 21.
        for (int i = 0; i < 20; ++i) {
            t->GetString(i + 2, 3, "", m_Specials[i].path, sizeof(m_Specials[i].path));
            t->GetInteger(i + 2, 4, 0, &m_Specials[i].v1);
            t->GetInteger(i + 2, 5, 0, &m_Specials[i].v2);
        }
    }
    if (KHeldIni ini{g_OpenIniFile(NPC_SOUND_LIST_FILE)}) {
        char key[8];
        for (int i = 0; i < 30; ++i) {
            std::snprintf(key, sizeof(key), "%d", i);
            ini->GetString("Game", key, "", m_Sounds[i], sizeof(m_Sounds[i]));
        }
    }
}

int KNpcSet::GetInstantSpecial(int id, char* buffer, int length, int* value1, int* value2) {
    // Emptied first, so the caller finds an empty string even when the id is out of range.
    if (buffer && length > 0) buffer[0] = 0;
    if (id < 0 || id >= 20) return 0;
    LoadSpecialAndSounds();
    const Special& s = m_Specials[id];
    // Strictly shorter, to leave room for the closing zero: a path of 10 characters needs a length
    // of 11. If it doesn't fit, the buffer stays empty, yet the values are filled and the result
    // is 1.
    if (buffer && int(std::strlen(s.path)) < length) std::strcpy(buffer, s.path);
    if (value1) *value1 = s.v1;
    if (value2) *value2 = s.v2;
    return 1;
}

int KNpcSet::PlaySound(int id) {
    if (id < 0 || id >= 30) return 0;
    LoadSpecialAndSounds();
    if (!m_Sounds[id][0]) return 0;
    // Maps a volume setting of 0..100 to -10000..0; 80 gives -2000.
    const int volume = g_NpcLink().GetSoundVolume() * 100 - 10000;
    return g_NpcPlaySound(m_Sounds[id], 0, volume);
}
