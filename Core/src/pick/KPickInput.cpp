// Picking and the direct commands of the world view: what lies under a
// screen point, the mouse input of the client player (hover and its cursor
// shape, held buttons, the action of a press or a held move), moving to a
// screen point or in a direction and turning the standing character.
// Plugged into the shell as the input module.
#include "pick/KPickInput.h"

#include <algorithm>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IInputModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/ITradeModule.h"
#include "core/CoreRecords.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "platform/Win32Defs.h"
#include "player/Player.h"
#include "skill/KNpcSkillList.h"

namespace {

constexpr int kMoveDelayFrames = 5;
constexpr int kSearchMode = 31;
constexpr int kEnemy = 8;
constexpr uintptr_t kModifierMask = ~uintptr_t(0x13);  // keeps Shift 4 and Control 8

KPlayer& ClientPlayer() { return g_Player[1]; }

int ClientNpc() {
    const int index = g_NpcLink().GetClientNpc();
    return g_IsNpcIndex(index) ? index : 0;
}

int SignedLow(intptr_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF); }
int SignedHigh(intptr_t packed) { return static_cast<int16_t>((static_cast<uint32_t>(packed) >> 16) & 0xFFFF); }

int Relation(int client, int other, int flags) { return g_Modules.npcs->NpcRelation(client, other, flags); }

int SearchNpc(int x, int y, int mode, int selfOnly) {
    return NpcSet.SearchNpcAtPoint(x, y, mode, 0, selfOnly, Relation);
}

bool IsEnemy(int me, int other) { return g_IsNpcIndex(other) && other != me && Relation(me, other, kEnemy) != 0; }

// What lies under the point: the character (search mode 31) and the ground
// object, remembered by the player.
void FindUnderCursor(int x, int y) {
    KPlayer& player = ClientPlayer();
    player.m_nPeapleIdx = SearchNpc(x, y, kSearchMode, 0);
    player.m_nObjUnderCursor = ObjSet.SearchAtPoint(x, y, 40);
}

void Hover(int x, int y) {
    FindUnderCursor(x, y);
    const KPlayer& player = ClientPlayer();
    int shape = 0;
    if (const KNpc* npc = g_GetNpc(player.m_nPeapleIdx)) {
        shape = npc->m_nKind == kind_dialoger ? 2 : (IsEnemy(ClientNpc(), player.m_nPeapleIdx) ? 1 : 0);
    } else if (player.m_nObjUnderCursor > 0) {
        switch (g_Modules.objects->Kind(player.m_nObjUnderCursor)) {
        case 0: shape = 2; break;
        case 3:
        case 4: shape = 3; break;
        case 10: shape = 8; break;
        default: return;  // no shape for other kinds
        }
    }
    ntf::CursorShape(0, shape);
}

// A move or a cast the player orders ends the walk to a far point, which
// would else turn the character back to its route on the next frame.
void EndAutoWalk() { g_Modules.autoPlay->StopAutoPath(); }

// The character's target: the attack target and the character its AI walks
// to and fights or talks to.
void SetTarget(KNpc& npc, int target) {
    npc.m_nAttackTarget = target;
    npc.m_AI.m_nTargetNpc = target;
}

void Act(int x, int y, uintptr_t modifiers, int button) {
    KPlayer& player = ClientPlayer();
    if (g_Modules.trade->IsTrading()) return;
    if (button == 0) {
        if (const uint32_t item = g_Modules.items->HandItemId()) {
            g_Modules.items->RequestDrop(item);
            return;
        }
    }
    const int me = ClientNpc();
    if (!me) return;
    KNpc& npc = g_Npc[me];
    if (!npc.CanAct()) {
        SetTarget(npc, 0);
        return;
    }
    KNpcSkillList& skills = g_NpcSkillList(me);
    npc.SetActiveSkill(button == 0 ? skills.GetLeftSkill() : skills.GetRightSkill());
    if ((modifiers & MK_SHIFT) || button == 1) {
        // A cast at the point: the character leaves the target it went for.
        SetTarget(npc, 0);
        EndAutoWalk();
        skills.CastActiveSkill(x, y);
        return;
    }
    if (modifiers) return;
    EndAutoWalk();
    int mx = x, my = y;
    g_NpcLink().ScreenToMap(x, y, 0, &mx, &my);
    const int under = player.m_nPeapleIdx;
    // An enemy or a dialogue character becomes the target, which the AI
    // then runs to and fights or talks to; a click elsewhere drops the old
    // target, so that the walk is not turned back to it.
    const bool target =
        g_IsNpcIndex(under) && under != me && (g_Npc[under].m_nKind == kind_dialoger || IsEnemy(me, under));
    SetTarget(npc, target ? under : 0);
    if (player.m_nFramesSinceDrag < kMoveDelayFrames) return;
    // The object under the cursor becomes the target object of the player
    // and of the character, whose AI picks it up once there.
    player.m_nTargetObject = player.m_nObjUnderCursor;
    npc.m_AI.m_nTargetObj = player.m_nObjUnderCursor;
    npc.MoveTo(mx, my, player.m_nRunMode ? 2 : 1);
    player.m_nFramesSinceDrag = 0;
}

void ButtonDown(int x, int y, uintptr_t flags, int button) {
    ClientPlayer().m_MouseDown[button] = 1;
    FindUnderCursor(x, y);
    Act(x, y, flags & kModifierMask, button);
}

void HeldMove(int x, int y, uintptr_t flags, int button) {
    if (!ClientPlayer().m_MouseDown[button]) return;
    Act(x, y, flags & kModifierMask, button);
}

}  // namespace

int Pick_ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) {
    const int x = SignedLow(position), y = SignedHigh(position);
    KPlayer& player = ClientPlayer();
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_MOUSEHOVER:
            if (flags & MK_LBUTTON) HeldMove(x, y, flags, 0);
            else if (flags & MK_RBUTTON) HeldMove(x, y, flags, 1);
            else Hover(x, y);
            return 1;
        case WM_LBUTTONDOWN: ButtonDown(x, y, flags, 0); return 1;
        case WM_LBUTTONUP: player.m_MouseDown[0] = 0; return 1;
        case WM_RBUTTONDOWN: ButtonDown(x, y, flags, 1); return 1;
        case WM_RBUTTONUP: player.m_MouseDown[1] = 0; return 1;
        default: return 0;
    }
}

int Pick_FindNpcAtPoint(int x, int y, int mode, int remember, KUiPlayerRef* out, int* kind, int param) {
    const int index = NpcSet.SearchNpcAtPoint(x, y, mode, param, 0, nullptr);
    if (remember & 0xFF) ClientPlayer().m_nPeapleIdx = index;
    if (index < 1) return 0;
    const KNpc& npc = g_Npc[index];
    if (out) {
        std::memset(out, 0, sizeof(*out));
        std::memcpy(out->szName, npc.m_szName, std::min(sizeof(out->szName), sizeof(npc.m_szName)));
        out->szName[sizeof(out->szName) - 1] = '\0';
        out->uId = npc.m_dwID;
        out->uOwnerId = npc.m_dwPlayerId;
        out->nIndex = index;
        out->nResKind = npc.GetResKind();
    }
    if (kind) *kind = npc.m_nKind;
    return 1;
}

int Pick_IsNpcAtPoint(int x, int y) { return SearchNpc(x, y, 2, 1) > 0 ? 1 : 0; }

int Pick_MoveTo(int x, int y, int mode) {
    if (mode < 0 || mode > 2) return 0;
    KPlayer& player = ClientPlayer();
    if (player.m_nFramesSinceDrag < kMoveDelayFrames) return 0;
    const int me = ClientNpc();
    if (!me) return 0;
    int mx = x, my = y;
    g_NpcLink().ScreenToMap(x, y, 0, &mx, &my);
    const int resolved = mode != 0 ? mode : (player.m_nRunMode ? 2 : 1);
    EndAutoWalk();
    g_Npc[me].MoveTo(mx, my, resolved);
    player.m_nFramesSinceDrag = 0;
    return 1;
}

int Pick_WalkInDirection(int direction, int mode) {
    if (direction < 0 || direction > 63 || mode < 0 || mode > 2) return 0;
    const int me = ClientNpc();
    if (!me) return 0;
    KPlayer& player = ClientPlayer();
    const KNpc& npc = g_Npc[me];
    const bool run = mode == 2 || (mode == 0 && player.m_nRunMode);
    EndAutoWalk();
    player.MoveInDirection(direction, run ? npc.m_RunSpeed.total : npc.m_WalkSpeed.total);
    player.m_nFramesSinceDrag = 0;
    return 1;
}

int Pick_TurnCharacter(int turn) {
    if (turn < 0 || turn > 3) return turn;
    const int me = ClientNpc();
    if (!me) return 0;
    KNpc& npc = g_Npc[me];
    if (npc.m_nDoing != do_stand && npc.m_nDoing != do_sit) return npc.m_nDir;
    int d = npc.m_nDir & 63;
    switch (turn) {
        case 0: d = d > 8 ? d - 8 : 63; break;
        case 1: d = d < 55 ? d + 8 : 0; break;
        default: d = d < 32 ? d + 32 : d - 32; break;
    }
    npc.m_nDir = d;
    return d;
}

namespace {
class KInputModule final : public IInputModule {
public:
    int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) override {
        return Pick_ProcessMouseInput(message, flags, position);
    }
    int FindNpcAtPoint(int x, int y, int relationMode, int remember, KUiPlayerRef* out, int* kind,
                       int param) override {
        return Pick_FindNpcAtPoint(x, y, relationMode, remember, out, kind, param);
    }
    int IsNpcAtPoint(int x, int y) override { return Pick_IsNpcAtPoint(x, y); }
    // With the low byte of `remember` set the object found becomes the
    // client player's pointed-at object.
    int FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) override {
        int found = 0;
        const int hit = g_ObjFindAtPoint(x, y, &found, kind);
        if (remember & 0xFF) ClientPlayer().m_nObjUnderCursor = found;
        if (index) *index = found;
        return hit;
    }
    int MoveTo(int x, int y, int mode) override { return Pick_MoveTo(x, y, mode); }
    int TurnCharacter(int turn) override { return Pick_TurnCharacter(turn); }
    int WalkInDirection(int direction, int mode) override { return Pick_WalkInDirection(direction, mode); }
    int FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) override {
        return Pick_FindNpcByName(name, out, kind);
    }
    int CastSkill(int x, int y, int skillId) override { return Pick_CastSkill(x, y, skillId); }
    int AttackNpc(int npcIndex, int skillId) override { return Pick_AttackNpc(npcIndex, skillId); }
    int SelectNpc(int npcIndex) override { return Pick_SelectNpc(npcIndex); }
    int SetTargetObject(int objectIndex) override { return Pick_SetTargetObject(objectIndex); }
    int SelectMyself() override { return Pick_SelectMyself(); }
};
KInputModule g_InputModule;
}  // namespace

void PlugInput(KWorldModules& modules) {
    modules.input = &g_InputModule;
    RegisterPickCommands();
}
