/*
 * Keeps the characters, missiles, players and ground objects of one map region and steps all but
 * the players in Activate. Init empties the region and gives it its id, origin and neighbour ids;
 * SetOwner must come after it, because Init's Clear puts the slot back to -1, and before LoadFile,
 * which hands that slot to the character module. List nodes belong to others and are only linked
 * here, with m_nRef and IsLinked keeping a node out of a second list. The cell flags let the cell
 * searches give up early without walking a list.
 */
#include "map/KRegion.h"

#include <algorithm>

#include "engine/KDebug.h"
#include "core/modules/IMissileModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPlayerModule.h"
#include "map/KRegionFile.h"

namespace {

constexpr int kMaxNpc = 255;
constexpr int kMaxMissile = 499;

// Index 0 and anything past the table give null, which the add and remove methods below treat as
// nothing to do.
KRegionNode* NpcNode(int npc) {
    return npc >= 1 && npc <= kMaxNpc ? g_Modules.npcs->Node(npc) : nullptr;
}
KRegionNode* MissileNode(int m) {
    return m >= 1 && m <= kMaxMissile ? g_Modules.missiles->Node(m) : nullptr;
}

}  // namespace

// ---- KCellFlags ----

void KCellFlags::Mark(int cx, int cy) {
    if (!Inside(cx, cy)) return;
    m_Bits[cx] |= 1u << cy;
    ++m_Counts[At(cx, cy)];
}

// A cell is freed only by as many Unmarks as Marks: after two Marks the first Unmark leaves count
// 1 and the bit set, the second clears both. A further Unmark stops at the bit test, so the count
// cannot go below 0.
void KCellFlags::Unmark(int cx, int cy) {
    if (!Inside(cx, cy)) return;
    const uint32_t bit = 1u << cy;
    if (!(m_Bits[cx] & bit)) return;
    if (--m_Counts[At(cx, cy)] <= 0) {
        m_Counts[At(cx, cy)] = 0;
        m_Bits[cx] &= ~bit;
    }
}

bool KCellFlags::Test(int cx, int cy) const { return Inside(cx, cy) && (m_Bits[cx] & (1u << cy)); }

// Going through Test keeps a cell outside the grid from indexing m_Counts.
int KCellFlags::Count(int cx, int cy) const { return Test(cx, cy) ? m_Counts[At(cx, cy)] : 0; }

void KCellFlags::Clear() {
    std::fill(std::begin(m_Bits), std::end(m_Bits), 0u);
    std::fill(std::begin(m_Counts), std::end(m_Counts), 0);
}

// ---- KRegion ----

KRegion::KRegion() { ResetLinks(); }

KRegion::~KRegion() {
    // The nodes belong to their characters and missiles: only unlink them.
    while (m_NpcList.RemoveHead()) {
    }
    while (m_MissileList.RemoveHead()) {
    }
    while (m_PlayerList.RemoveHead()) {
    }
}

void KRegion::ResetLinks() {
    for (int i = 0; i < 8; ++i) {
        m_nNeighbourSlot[i] = -1;
        m_nNeighbourId[i] = map::kNoRegion;
        m_pNeighbour[i] = nullptr;
    }
}

// Clear has to run first, since it also wipes the id and links filled in below. Only neighbour ids
// are set here; slots and pointers stay at -1 and null.
int KRegion::Init(int rx, int ry) {
    Clear();
    m_nRegionId = map::PackRegionId(rx, ry);
    m_nOriginX = rx * map::kRegionWidth;
    m_nOriginY = ry * map::kRegionHeight;
    for (int i = 0; i < 8; ++i) {
        const int nx = rx + map::kRegionDirDx[i];
        const int ny = ry + map::kRegionDirDy[i];
        // From rx = 0 a direction with dx = -1 gives nx = -1, so that side gets kNoRegion instead
        // of a packed id.
        m_nNeighbourId[i] =
            nx >= 0 && ny >= 0 && nx <= map::kMaxRegionX && ny <= map::kMaxRegionY ? map::PackRegionId(nx, ny)
                                                                                    : map::kNoRegion;
    }
    return 1;
}

// The lists stay but their cell marks are dropped, so an object added before this call is no
// longer found by cell.
void KRegion::SetOwner(int subWorld, int slot) {
    m_NpcCells.Clear();
    m_ObjCells.Clear();
    m_nOwner = subWorld;
    m_nSlot = slot;
}

void KRegion::LoadFile(const char* mapPath, int rx, int ry) {
    // Done before the early returns, so characters are reattached even when there is no path or
    // file.
    g_Modules.npcs->ReattachScene(m_nSlot, m_nRegionId);
    if (!mapPath || !*mapPath) return;
    char name[260];
    if (!map::RegionFileName(name, sizeof name, mapPath, rx, ry, "Region_C.dat")) return;
    std::vector<uint8_t> bytes;
    if (!map::ReadGameFile(name, &bytes)) return;  // a missing file leaves the region empty
    LoadFromBytes(bytes.data(), bytes.size(), name);
}

void KRegion::LoadFromBytes(const uint8_t* data, size_t size, const char* nameForLog) {
    map::KRegionFile file;
    if (!file.Parse(data, size, nameForLog)) return;
    std::vector<map::KRegionNpcRecord> npcs;
    map::ParseNpcSection(file.Section(map::SEC_NPC), &npcs);
    for (const auto& rec : npcs) {
        // A character already in the scene for this record is kept, so loading the region again
        // does not create it twice.
        if (g_Modules.npcs->FindScene(m_nRegionId, rec.index) > 0) continue;
        g_Modules.npcs->AddScene(rec, RegionX(), RegionY());
    }
    std::vector<map::KRegionObjRecord> objs;
    map::ParseObjectSection(file.Section(map::SEC_OBJECT), &objs);
    for (const auto& rec : objs) g_Modules.objects->AddFromRegion(rec);
}

void KRegion::Clear() {
    m_NpcCells.Clear();
    m_ObjCells.Clear();
    // NpcIndices returns a copy, so RemoveNpc can unlink nodes during the loop.
    for (int npc : NpcIndices()) {
        g_Modules.npcs->SetPlace(npc, -1, map::kNoRegion);
        RemoveNpc(npc);
    }
    for (int m : MissileIndices()) {
        g_Modules.missiles->Remove(m);
        g_Modules.missiles->SetRegionSlot(m, -1);
        // Remove may already have unlinked the node; the check keeps m_nRef from being lowered
        // twice.
        if (KRegionNode* n = MissileNode(m); n && n->IsLinked()) {
            n->Remove();
            if (n->m_nRef > 0) --n->m_nRef;
        }
    }
    // Missiles the missile module does not know still leave the list.
    while (KNode* n = m_MissileList.RemoveHead()) {
        KRegionNode* rn = static_cast<KRegionNode*>(n);
        if (rn->m_nRef > 0) --rn->m_nRef;
    }
    // A copy, so the loop holds even if a module call changes m_Objects.
    const std::vector<int> objs = m_Objects;
    for (int obj : objs) {
        g_Modules.objects->RemoveSilently(obj);
        g_Modules.objects->Free(obj);
        g_Modules.objects->SetRegionSlot(obj, -1);
    }
    m_Objects.clear();
    while (KNode* n = m_PlayerList.RemoveHead()) {
        KRegionNode* rn = static_cast<KRegionNode*>(n);
        if (rn->m_nRef > 0) --rn->m_nRef;
    }
    while (KNode* n = m_NpcList.RemoveHead()) {  // characters the module did not take off
        KRegionNode* rn = static_cast<KRegionNode*>(n);
        if (rn->m_nRef > 0) --rn->m_nRef;
    }
    m_nSlot = -1;
    m_nRegionId = map::kNoRegion;
    m_nNpcTurn = m_nObjTurn = 0;
    ResetLinks();
}

// Does not touch m_NpcCells: FindNpcInCell sees the character only once its cell is marked
// separately.
void KRegion::AddNpc(int npc) {
    KRegionNode* n = NpcNode(npc);
    if (!n || n->m_nRef != 0 || n->IsLinked()) return;
    n->m_nIndex = npc;
    m_NpcList.AddTail(n);
    n->m_nRef = 1;
}

// m_nRef says that some list holds the node, not which one, so the caller must pick the region the
// character is in.
void KRegion::RemoveNpc(int npc) {
    KRegionNode* n = NpcNode(npc);
    if (!n || n->m_nRef <= 0) return;
    n->Remove();
    --n->m_nRef;
    g_Modules.npcs->SetResSpecial(npc, 1);
}

void KRegion::AddMissile(int missile) {
    KRegionNode* n = MissileNode(missile);
    if (!n || n->m_nRef != 0 || n->IsLinked()) return;
    n->m_nIndex = missile;
    m_MissileList.AddTail(n);
    n->m_nRef = 1;
}

void KRegion::RemoveMissile(int missile) {
    KRegionNode* n = MissileNode(missile);
    if (!n || n->m_nRef <= 0) return;
    n->Remove();
    --n->m_nRef;
}

void KRegion::AddObject(int obj) {
    m_Objects.push_back(obj);
    int cx = -1, cy = -1;
    if (g_Modules.objects->Cell(obj, &cx, &cy) && cx >= 0 && cy >= 0) m_ObjCells.Mark(cx, cy);
}

// The cell is asked for now, not remembered from AddObject, so the object must still report the
// cell it was marked in.
void KRegion::RemoveObject(int obj) {
    auto it = std::find(m_Objects.begin(), m_Objects.end(), obj);
    if (it == m_Objects.end()) return;
    m_Objects.erase(it);
    int cx = -1, cy = -1;
    if (g_Modules.objects->Cell(obj, &cx, &cy) && cx >= 0 && cy >= 0) m_ObjCells.Unmark(cx, cy);
}

int KRegion::AddPlayer(KRegionNode* node) {
    if (!node) return 0;
    if (node->m_nRef != 0 || node->IsLinked()) {
        g_DebugLog("Add Player To Region Failed %d\n", node->m_nRef);
        return 0;
    }
    node->m_nIndex = 1;
    m_PlayerList.AddTail(node);
    node->m_nRef = 1;
    return 1;
}

int KRegion::RemovePlayer(KRegionNode* node) {
    if (!node || node->m_nRef <= 0 || !node->IsLinked()) {
        g_DebugLog("Remove Player From Region Failed %d\n", node ? node->m_nRef : 0);
        return 0;
    }
    node->Remove();
    --node->m_nRef;
    return 1;
}

// A snapshot in list order that stays valid while the list changes.
std::vector<int> KRegion::NpcIndices() const {
    std::vector<int> out;
    for (KNode* n = m_NpcList.GetHead(); n; n = n->GetNext()) out.push_back(static_cast<KRegionNode*>(n)->m_nIndex);
    return out;
}

std::vector<int> KRegion::MissileIndices() const {
    std::vector<int> out;
    for (KNode* n = m_MissileList.GetHead(); n; n = n->GetNext())
        out.push_back(static_cast<KRegionNode*>(n)->m_nIndex);
    return out;
}

void KRegion::Activate() {
    // The characters' records are asked for all at once: their loads overlap
    // instead of each step waiting for its own.
    for (KNode* n = m_NpcList.GetHead(); n; n = n->GetNext())
        g_Modules.npcs->PrefetchActivation(static_cast<KRegionNode*>(n)->m_nIndex);
    int count = 0;
    for (KNode* n = m_NpcList.GetHead(); n;) {
        KNode* next = n->GetNext();  // the step may take the character out
        g_Modules.npcs->Activate(static_cast<KRegionNode*>(n)->m_nIndex);
        ++count;
        n = next;
    }
    // With 3 characters the turn runs from 0 to 6 and the next step, 7 > 6, returns it to 0; with
    // none it stays 0.
    if (++m_nNpcTurn > count * 2) m_nNpcTurn = 0;
    const std::vector<int> objs = m_Objects;  // steps may post, never erase here
    for (int obj : objs)
        g_Modules.objects->Activate(obj);
    if (++m_nObjTurn > static_cast<int>(m_Objects.size()) * 2) m_nObjTurn = 0;
    for (KNode* n = m_MissileList.GetHead(); n;) {
        // Read before the step, which may unlink the missile.
        KNode* next = n->GetNext();
        g_Modules.missiles->Activate(static_cast<KRegionNode*>(n)->m_nIndex);
        n = next;
    }
    const int me = g_Modules.player->ClientNpc();
    // Only the region whose slot holds the client's character does this, after its own characters,
    // objects and missiles have stepped.
    if (me > 0 && g_Modules.npcs->RegionSlot(me) == m_nSlot) g_Modules.player->UpdateAutoPath();
}

// Returns 0 for none, which is free because indices start at 1. A null accept takes the first
// character in the cell.
int KRegion::FindNpcInCell(int cx, int cy, bool (*accept)(int npc, void* ctx), void* ctx) const {
    if (!m_NpcCells.Test(cx, cy)) return 0;
    for (KNode* n = m_NpcList.GetHead(); n; n = n->GetNext()) {
        const int npc = static_cast<KRegionNode*>(n)->m_nIndex;
        int ncx = -1, ncy = -1;
        // The flag only says that the cell is occupied, so each character's own cell is compared.
        if (!g_Modules.npcs->Cell(npc, &ncx, &ncy) || ncx != cx || ncy != cy) continue;
        if (!accept || accept(npc, ctx)) return npc;
    }
    return 0;
}

int KRegion::FindNpcIf(bool (*accept)(int npc, void* ctx), void* ctx) const {
    for (KNode* n = m_NpcList.GetHead(); n; n = n->GetNext()) {
        const int npc = static_cast<KRegionNode*>(n)->m_nIndex;
        if (!accept || accept(npc, ctx)) return npc;
    }
    return 0;
}

int KRegion::FindObjectAt(int cx, int cy) const {
    if (!m_ObjCells.Test(cx, cy)) return 0;
    for (int obj : m_Objects) {
        int ocx = -1, ocy = -1;
        if (g_Modules.objects->Cell(obj, &ocx, &ocy) && ocx == cx && ocy == cy) return obj;
    }
    return 0;
}

// Unlike FindObjectAt, passes over other kinds: if a kind 1 object was added before a kind 3 one
// in the same cell, FindObjectAt returns the first and this the second.
int KRegion::FindItemAt(int cx, int cy) const {
    if (!m_ObjCells.Test(cx, cy)) return 0;
    for (int obj : m_Objects) {
        int ocx = -1, ocy = -1;
        IObjectModule& objects = *g_Modules.objects;
        if (objects.Cell(obj, &ocx, &ocy) && ocx == cx && ocy == cy && objects.Kind(obj) == 3) return obj;
    }
    return 0;
}

// Takes out the index alone: unlike RemoveObject it leaves the cell mark in place and asks the
// object module nothing.
bool KRegion::TakeObjectIndex(int obj) {
    auto it = std::find(m_Objects.begin(), m_Objects.end(), obj);
    if (it == m_Objects.end()) return false;
    m_Objects.erase(it);
    return true;
}
