// The world view's direct commands on characters and objects: finding a
// character by name, casting at a point, attacking, selecting, the pick-up
// target and the select-myself script.
#include <cstring>

#include "core/CoreRecords.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/Npc.h"
#include "pick/KPickInput.h"
#include "player/Player.h"
#include "shell/KShellCommon.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"

namespace {

constexpr int kEnemy = 8;
constexpr const char* kSelectScript = "\\script\\ui\\class\\selectnpc.lua";

KPendingCast g_PendingCast;

bool ReadyToCast(const KNpc& npc) { return npc.m_nReady && npc.m_nCastWait <= 0; }

bool IsEnemy(int me, int other) { return g_Modules.npcs->NpcRelation(me, other, kEnemy) != 0; }

// A skill the character fights with: learnt, and neither an aura nor a
// skill of the kinds the fight lists leave out (states, passives).
bool CanAttackWith(KNpc& npc, int skillId) {
    if (skillId <= 0 || g_Modules.skills->GetSkillLevel(npc, skillId) <= 0) return false;
    const KFightSkill* skill = g_GetFightSkill(skillId, 1);
    if (!skill || skill->IsAura()) return false;
    const int type = skill->GetSkillType();
    return type != 2 && type != 3 && type != 7;
}

void FillRef(KUiPlayerRef* out, const KNpc& npc, int index) {
    std::memset(out, 0, sizeof *out);
    shell::CopyText(out->szName, sizeof out->szName, npc.m_szName);
    out->uId = npc.m_dwID;
    out->uOwnerId = npc.m_dwPlayerId;
    out->nIndex = index;
    out->nResKind = npc.GetResKind();
}

// A pending cast at a character (x -1, y its index) is not made at the
// next one in its slot.
void ForgetPendingCastAt(int npc) {
    if (g_PendingCast.x == -1 && g_PendingCast.y == npc) g_PendingCast = KPendingCast{};
}

}  // namespace

const KPendingCast& Pick_PendingCast() { return g_PendingCast; }

int Pick_FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) {
    if (!name || !name[0]) return 0;
    const size_t length = shell::BoundedLength(name, KNpc::NAME_SIZE);
    if (length >= KNpc::NAME_SIZE) return 0;
    for (int i = 0; i < MAX_NPC; ++i) {
        const KNpc& npc = g_Npc[i];
        if (std::memcmp(npc.m_szName, name, length + 1) != 0) continue;
        if (out) {
            FillRef(out, npc, i);
            out->bFemale = npc.m_nFemale;
        }
        if (kind) *kind = npc.m_nKind;
        return 1;
    }
    return 0;
}

int Pick_CastSkill(int x, int y, int skillId) {
    const int me = shell::ClientNpcIndex();
    if (!me) return 0;
    KNpc& npc = g_Npc[me];
    KNpcSkillList& skills = g_NpcSkillList(me);
    if (const KFightSkill* skill = skills.GetSkill(skillId, -1); skill && skill->IsAura()) return 1;
    // A cast at a point drops the target first: the character no longer
    // runs to it and fights it by id.
    npc.m_nAttackTarget = 0;
    npc.m_AI.m_nTargetNpc = 0;
    if (ReadyToCast(npc)) {
        npc.SetActiveSkill(skillId);
        return skills.CastActiveSkill(x, y) ? 1 : 0;
    }
    g_PendingCast = {x, y, skillId};
    return 0;
}

int Pick_AttackNpc(int index, int skillId) {
    const int me = shell::ClientNpcIndex();
    if (!me || index == me || !g_IsNpcIndex(index)) return 0;
    KNpc& npc = g_Npc[me];
    // No attack with a skill that does not fight: the caller may try another.
    if (!CanAttackWith(npc, skillId)) return 0;
    if (ReadyToCast(npc)) {
        npc.SetActiveSkill(skillId);
    } else {
        if (npc.m_nAttackTarget == index && npc.m_nActiveSkill == skillId && npc.m_nPendingSkill == 0) return 1;
        npc.m_nPendingSkill = skillId;
    }
    if (!IsEnemy(me, index)) return 0;
    npc.m_nAttackTarget = index;
    // The character's AI goes for it: into range, then casts until it falls.
    npc.m_AI.m_nTargetNpc = index;
    shell::Me().SetSelectedNpc(index);
    return 1;
}

int Pick_SelectNpc(int index) {
    const int me = shell::ClientNpcIndex();
    if (index == me && me) return 0;
    if (!g_IsNpcIndex(index)) index = 0;
    if (index && g_Npc[index].m_nKind == kind_normal) {
        KPlayer& player = shell::Me();
        shell::RunScript(kSelectScript, "OnSelectNpc", "d", static_cast<int>(g_Npc[index].m_dwID));
        if (player.m_nDialogCall == 1) return 1;
        if (me && IsEnemy(me, index)) return 0;
    }
    // The character's AI goes to the selected character: it talks to one of
    // kind 3 when there, and leaves others alone.
    if (KNpc* own = shell::ClientNpc()) own->m_AI.m_nTargetNpc = index;
    shell::Me().SetSelectedNpc(index);
    return 1;
}

int Pick_SetTargetObject(int object) {
    KNpc* npc = shell::ClientNpc();
    if (!npc) return 1;
    npc->m_AI.m_nTargetObj = object < 0 ? 0 : object;
    // The character goes to the object itself (its AI acts on it once
    // near), unless it goes for a character: a click anywhere on a tall
    // picture, such as a gate's, leads to the gate.
    int x = 0, y = 0;
    if (object > 0 && npc->m_AI.m_nTargetNpc == 0 && g_Modules.objects->MapPos(object, &x, &y)) {
        npc->MoveTo(x, y, 0);
        shell::Me().m_nFramesSinceDrag = 0;
    }
    return 1;
}

int Pick_SelectMyself() {
    shell::RunScript(kSelectScript, "OnSelectMySelf", "");
    return 1;
}

void RegisterPickCommands() {
    RegisterWorldReset("pending cast", [] { g_PendingCast = KPendingCast{}; });
    g_AddNpcAimHolder(ForgetPendingCastAt);
}
