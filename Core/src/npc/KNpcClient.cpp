// The client character's own requests: moves, sitting, skills and auras are
// sent to the server and queued as commands; and the drawing entry points.
#include "npc/KNpc.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISceneModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpcLink.h"
#include "protocol/ClientPacket.h"
#include "protocol/CoreSenders.h"

void KNpc::MoveTo(int x, int y, int mode) {
    IPlayerModule& player = *g_Modules.player;
    if (player.InActionDelay(*this)) return;
    if (m_uSpecialMask & (1u << 3)) return;
    // A point off the map's ground (a click past its edge) is never asked
    // for: the character goes to the nearest point of the map instead, and
    // nowhere when it already stands there.
    if (g_Modules.scene->ClampToMap(&x, &y)) {
        int hereX = 0, hereY = 0;
        GetMapPos(&hereX, &hereY);
        if (hereX == x && hereY == y) return;
    }
    ClearWayPoints();
    const bool runFlag = player.IsRunMode(*this);
    const bool walk = mode == 1 || (mode == 0 && !runFlag);
    const bool run = mode == 2 || (mode == 0 && runFlag);
    if (!walk && !run) return;
    const int doing = walk ? do_walk : do_run;
    int x0 = 0, y0 = 0;
    if (m_nDoing == doing) {
        GetMapPos(&x0, &y0);
        m_nDestX = x;
        m_nDestY = y;
    }
    if (walk)
        g_SendNpcWalk(x0, y0, x, y);
    else
        g_SendNpcRun(x0, y0, x, y);
    SendCommand(walk ? cmd_walk : cmd_run, x, y);
}

void KNpc::MoveToNpc(int index, int mode) {
    if (!g_IsNpcIndex(index) || index == m_nIndex) return;
    int x, y;
    g_Npc[index].GetMapPos(&x, &y);
    MoveTo(x, y, mode);
}

void KNpc::SitDown(int sit) {
    if (m_nRideLook) return;
    ClearWayPoints();
    g_Modules.autoPlay->StopAutoPath();
    int x, y;
    GetMapPos(&x, &y);
    if (m_nDoing == do_walk || m_nDoing == do_run) {
        m_nDestX = x;
        m_nDestY = y;
    }
    SendCommand(sit ? cmd_sit : cmd_stand);
    g_SendSitDown(x, y, sit);
}

void KNpc::UseSkill(int x, int y) {
    if (m_nActiveSkill <= 0) return;
    if (IsClientPlayer()) {
        if (!g_Modules.skills->CanCast(*this, m_nActiveSkill, x, y)) {
            DoStand();
            m_nAttackTarget = 0;
            return;
        }
        if (x == -1) {
            if (!g_IsNpcIndex(y)) return;
            g_SendNpcSkill(m_nActiveSkill, -1, int(g_Npc[y].m_dwID));
        } else {
            g_SendNpcSkill(m_nActiveSkill, x, y);
        }
        // The request starts the skill's cast time at once: a cast whose
        // doing never runs (no action, a movement that fails) would else be
        // asked for again on the next tick.  A doing that runs sets it anew
        // when it casts.
        g_Modules.skills->NoteCastRequest(*this, m_nActiveSkill);
        DoStand();
    }
    DoSkill(m_nActiveSkill, x, y);
}

int KNpc::SetAuraSkill(int skillId) {
    ISkillModule& skills = *g_Modules.skills;
    int id = skillId;
    if (id < 1 || id > 1999) id = 0;
    if (id && skills.GetSkillLevel(*this, id) <= 0) id = 0;
    if (id && !skills.IsAura(id)) id = 0;
    if (id != m_nAuraSkill) KClientPacket::Standard(C2S_AURA_SKILL).u32(uint32_t(id)).Send();
    m_nAuraSkill = id;
    return id;
}

int g_DrawNpc(int index) {
    KNpc* n = g_GetNpc(index);
    if (!n || n->m_nIndex != index || n->m_nRegion < 0) return 0;
    int x, y;
    n->GetMapPos(&x, &y);
    const int cls = n->IsClientPlayer() ? npc_class_client : (n->m_nKind == kind_player ? npc_class_player : npc_class_other);
    n->Draw(x, y, cls, 0);
    return 1;
}

void g_DrawNpcAfterimage(int index, int slot) {
    if (KNpc* n = g_GetNpc(index)) n->m_Res.DrawAfterimageSlot(slot);
}
