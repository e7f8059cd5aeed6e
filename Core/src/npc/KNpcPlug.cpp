// The NPC set in the world's manager table, its reset for a fresh world and
// the characters' module: what the map, the dispatch and the shell ask of the
// character table.
#include "core/CoreRecords.h"
#include "core/ManagerTable.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/INpcModule.h"
#include "core/modules/ISkillModule.h"
#include "map/KRegionFile.h"
#include "map/KRegionNode.h"
#include "npc/KNpc.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcRelation.h"
#include "npc/KNpcSet.h"

namespace {

class KNpcModule final : public INpcModule {
public:
    KRegionNode* Node(int npc) override { return npc >= 1 && npc <= 255 ? &nodes_[npc] : nullptr; }
    void Activate(int npc) override {
        if (KNpc* n = g_GetNpc(npc)) n->Activate();
    }
    void PrefetchActivation(int npc) override {
        if (const KNpc* n = g_GetNpc(npc)) n->PrefetchActivation();
    }
    void SetPlace(int npc, int slot, uint32_t regionId) override {
        if (KNpc* n = g_GetNpc(npc)) {
            n->m_nRegion = slot;
            n->m_nRegionId = static_cast<int>(regionId);
        }
    }
    void SetResSpecial(int npc, int flag) override {
        // Out of every region's list, it is no longer drawn either.  A move
        // between two lists keeps the drawing: the scene moves it itself.
        if (KNpc* n = g_GetNpc(npc); n && flag) n->m_Res.RemoveFromScene(1);
    }
    int RegionSlot(int npc) override {
        KNpc* n = g_GetNpc(npc);
        return n ? n->m_nRegion : -1;
    }
    bool Cell(int npc, int* cx, int* cy) override {
        KNpc* n = g_GetNpc(npc);
        if (!n) return false;
        *cx = n->m_nCellX;
        *cy = n->m_nCellY;
        return true;
    }
    void Remove(int npc) override { NpcSet.Remove(npc); }
    int Kind(int npc) override {
        KNpc* n = g_GetNpc(npc);
        return n ? n->m_nKind : -1;
    }
    uint32_t Generation(int npc) override {
        KNpc* n = g_GetNpc(npc);
        return n ? n->m_dwID : 0u;
    }
    void ReattachScene(int slot, uint32_t) override { NpcSet.MoveToRegion(slot); }
    int FindScene(uint32_t regionId, int record) override {
        return NpcSet.SearchSceneNpc(static_cast<int>(regionId), record);
    }
    int AddScene(const map::KRegionNpcRecord& rec, int rx, int ry) override {
        const int index = NpcSet.AddSceneNpc(static_cast<int>(rec.templateId & 0x7FFFFFFF), rx, ry, rec.x, rec.y,
                                             rec.index);
        if (index > 0)
            if (KNpc* n = g_GetNpc(index)) {
                n->SetKind(rec.kind);
                n->SendCommand(1);
            }
        return index;
    }
    void OnMapChange(int npc, int clockDelta) override {
        // The skills' cast times follow the world clock to the server's
        // value; the cast ends and the character stands.
        g_Modules.skills->ShiftCastTimes(npc, clockDelta);
        if (KNpc* n = g_GetNpc(npc)) {
            n->EndSkill();
            n->SendCommand(1);
        }
    }
    void RemoveOutdated() override { NpcSet.RemoveOutdatedNpcs(); }
    void RemoveAll() override { NpcSet.RemoveAll(); }
    void RequestCancel(uint32_t npcId) override { NpcSet.RemoveRequestedNpcId(npcId); }
    void InitRelations() override { g_InitRelations(); }
    int RelationCheck(int a, int b, int32_t all, int32_t any, int32_t none) override {
        return g_NpcRelationCheck(a, b, all, any, none);
    }
    int NpcRelation(int a, int b, int flags) override { return g_NpcRelation(a, b, flags); }
    int RelationCode(int a, int b) override { return g_GetNpcRelation(a, b); }
    int SetNpcChatText(const KUiPlayerRef* ref, const char* text, int length) override {
        KNpc* n = ref ? g_GetNpc(ref->nIndex) : nullptr;
        if (!n || n->m_nKind != kind_player || n->m_dwID != ref->uId) return 0;
        n->SetChatText(text, length < 511 ? length : 511);
        return 1;
    }
    int GetNpcRelation(int npc, int flags) override { return g_NpcRelation(g_NpcLink().GetClientNpc(), npc, flags); }
    // The stall state of the character of a server id (0 unknown).
    int GetNpcFieldById(uint32_t id) override {
        const KNpc* n = id ? g_GetNpc(NpcSet.SearchID(id)) : nullptr;
        return n ? n->m_nStall : 0;
    }

private:
    KRegionNode nodes_[256];  // the characters' region list nodes (index 1..255)
};

KNpcModule g_NpcModule;

}  // namespace

void PlugNpcs(KWorldModules& modules) {
    modules.npcs = &g_NpcModule;
    PlugManager(MGR_NPC, &NpcSet);
    RegisterWorldReset("npc set", [] {
        NpcSet.Release();
        // Characters not made yet are in their first state already; only their
        // skill lists (kept apart) are cleared as a reset of each would.
        if (g_Npc.IsMade())
            for (int i = 1; i < MAX_NPC; ++i) g_Npc[i].Reset();
        else
            for (int i = 1; i < MAX_NPC; ++i) g_Modules.skills->ClearSkillList(i);
        g_NpcResList.Release();
    });
    RegisterNpcStateHandlers();
    RegisterNpcSyncHandlers();
}
