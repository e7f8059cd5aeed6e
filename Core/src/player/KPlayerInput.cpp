// The player's movement, interaction and targeting operations that the
// mouse input, the movement keys and the characters' steps call.
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/ITradeModule.h"
#include "map/KMapCoords.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "core/KScriptMgr.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "protocol/ClientPacket.h"
#include "protocol/CoreSenders.h"

namespace {
constexpr uint32_t kActionDelayFrames = 37;
constexpr int kHorsePlace = 10;
// A key whose high half is all ones carries no skill, so FindStateNode turns it away.
constexpr uint32_t kSkillLessKey = 0xFFFF0000u;
constexpr const char* kCannotCancel = "Tr\xB9ng th\xB8i n\xB5y kh\xABng th\xD3 h\xF1y b\xE1.";
constexpr const char* kCannotPause = "Tr\xB9ng th\xB8i n\xB5y kh\xABng th\xD3 t\xB9m d\xF5ng.";
}  // namespace

void KPlayer::SetSelectedNpc(int npcIndex) {
    m_nSelectedNpc = npcIndex;
    const KNpc* npc = g_GetNpc(npcIndex);
    ntf::SelectNpc(npc ? npc->m_dwID : 0u, 0);
}

// Starts the action delay even when the character is dead, reviving or gone; only the stand and
// its command are left out then.
int KPlayer::StopForAction() {
    if (KNpc* npc = g_GetNpc(m_nIndex)) {
        if (npc->m_nDoing != do_death && npc->m_nDoing != do_revive) {
            npc->DoStand();
            npc->SendCommand(0, 0, 0, 0);
        }
    }
    // The stamp keeps the frame plus one, so that 0 always means none.
    m_nActionStamp = static_cast<int>(g_SubWorldSet.m_nLoopRate + 1);
    return 1;
}

int KPlayer::IsInActionDelay() {
    if (m_nActionStamp == 0) return 0;
    // Takes the extra one off the stamp again. A stop on frame 100 stores 101, so frame 136 gives
    // 36 and still waits, while frame 137 gives 37 and clears the stamp.
    const uint32_t passed = g_SubWorldSet.m_nLoopRate - (static_cast<uint32_t>(m_nActionStamp) - 1);
    if (passed < kActionDelayFrames) return 1;
    m_nActionStamp = 0;
    return 0;
}

int KPlayer::RequestInteract(int npcIndex) {
    const KNpc* npc = npcIndex >= 1 ? g_GetNpc(npcIndex) : nullptr;
    if (!npc || !m_nIndex || IsInActionDelay()) return 0;
    // This restarts the delay, so it has to follow the check above; the other way round, the
    // request would be refused by its own stamp.
    StopForAction();
    return KClientPacket::Standard(C2S_NPC_INTERACT).u32(npc->m_dwID).Send() ? 1 : 0;
}

void KPlayer::MoveInDirection(int direction, int distance) {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) return;
    int x = 0, y = 0;
    npc->GetMapPos(&x, &y);
    g_OffsetByDirection(&x, &y, 2 * distance, direction, 64);
    npc->MoveTo(x, y, m_nRunMode ? 2 : 1);
}

bool KPlayer::IsBusy() const { return g_Modules.trade->IsTrading() || m_nStallState != 0; }

int KPlayer::ActOnObject(int object) {
    if (g_Modules.trade->IsTrading()) return 0;
    const int kind = g_Modules.objects->Kind(object);
    if (kind != 2 && kind != 10) return 0;
    g_SendObjAction(g_Modules.objects->ServerId(object), static_cast<int>(g_Modules.objects->RegionId(object)));
    return 1;
}

void KPlayer::FinishObjectAction(int object, int actor) {
    const int kind = g_Modules.objects->Kind(object);
    // Stands before the actor test because a pet's pick-up goes out too; what follows concerns the
    // player's own character.
    if (kind == 3 || kind == 4) g_Modules.items->RequestPickUp(object, actor);
    if (actor != 0) return;  // a pet's own target is its control's business
    if (kind == 2 || kind == 8 || kind == 9 || kind == 10) ActOnObject(object);
    // The character's target object too: its AI would else ask again on
    // every frame until the server's removal arrives.
    if (KNpc* npc = g_GetNpc(m_nIndex)) npc->m_AI.m_nTargetObj = 0;
    m_nObjUnderCursor = 0;
    m_nTargetObject = 0;
}

// 10 and 20 ask for a group, not a single kind: 10 takes 11 to 19 and 20 takes anything above 20,
// so an equipped kind of exactly 10 or 20 meets neither. 0 accepts whatever is equipped.
int KPlayer::CheckWeaponKind(int required) const {
    const int k = g_Modules.items->EquippedWeaponKind();
    switch (required) {
    case 0: return 1;
    case 10: return k >= 11 && k <= 19 ? 1 : 0;
    case 20: return k > 20 ? 1 : 0;
    default: return k == required ? 1 : 0;
    }
}

// Adds the shared slot 0, the group's slot and the kind's own slot. Kind 13 sums slots 0, 10 and
// 13; kind 0 gets slot 0 alone, as the last test keeps it from being counted twice.
int KPlayer::GetWeaponKindBonus() const {
    const int k = g_Modules.items->EquippedWeaponKind();
    if (k < 0 || k >= WEAPON_KINDS) return 0;
    int bonus = m_WeaponBonus[0];
    if (k >= 11 && k <= 19) bonus += m_WeaponBonus[10];
    if (k > 20) bonus += m_WeaponBonus[20];
    if (k != 0) bonus += m_WeaponBonus[k];
    return bonus;
}

int KPlayer::TaskByte(int variable, int n) const {
    if (n < 1 || n > 3) return 0;
    // Bytes count from 1 at the low end: a value of 0x030201 gives 1, 2 and 3 for n = 1, 2 and 3.
    // The top byte can't be read this way.
    return static_cast<int>((static_cast<uint32_t>(m_cTask.GetValue(static_cast<uint32_t>(variable))) >> (8 * (n - 1))) & 0xFF);
}

bool KPlayer::IsRiding() const {
    const KNpc* npc = g_GetNpc(m_nIndex);
    return npc && g_Modules.items->EquippedItemAt(kHorsePlace) && npc->m_nDoing != do_sit;
}

int KPlayer::UpdateRiding(int wanted) {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) return 0;
    if (!g_Modules.items->EquippedItemAt(kHorsePlace)) {
        // Without a horse the riding look is cleared at once, whatever was wanted.
        npc->SetRideLook(0);
        return 0;
    }
    // Any non-zero look counts as riding, so wanting what is already shown changes nothing and
    // returns 0.
    if ((npc->m_nRideLook != 0) == (wanted != 0)) return 0;
    g_Modules.items->SetRiding(wanted ? 1 : 0);
    return 1;
}

void KPlayer::OnSelectNpc(int npcIndex) {
    if (npcIndex == -1) npcIndex = m_nPeapleIdx;
    // Every index outside 1 to 255 becomes 0, so that different invalid indices compare equal
    // below and don't run the script again.
    if (npcIndex < 1 || npcIndex > 255) npcIndex = 0;
    if (npcIndex == m_nLastScriptNpc) return;
    m_nLastScriptNpc = npcIndex;
    const KNpc* npc = g_GetNpc(npcIndex);
    CallScriptFunction(g_ScriptMgr.m_dwPlayerScriptId, "OnSelectNpc", 0, "d",
                       npc ? static_cast<int>(npc->m_dwID) : 0);
}

// The key holds the skill in its high half and the effect in its low half: 0x00050012 finds the
// entry of skill 5 only while its effect's low 16 bits are 0x12. The result points into the
// character's own map, so use it before the states change.
const KStateNode* KPlayer::FindStateNode(uint32_t key) const {
    const KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc || (key & kSkillLessKey) == kSkillLessKey) return nullptr;
    const auto it = npc->m_SkillStates.find(static_cast<int>(key >> 16));
    if (it == npc->m_SkillStates.end() || (it->second.effectId & 0xFFFF) != static_cast<int>(key & 0xFFFF))
        return nullptr;
    return &it->second;
}

int KPlayer::RequestCancelState(uint32_t key, int cancel) {
    const KStateNode* state = FindStateNode(key);
    // An option of 0 refuses without a word; a skill that forbids the change also tells the user.
    if (!state || state->option == 0) return 0;
    const KFightSkill* skill = g_GetFightSkill(state->skillId, 1);
    if (!skill) return 0;
    if (cancel ? !skill->GetStateCanCancel() : !skill->GetStateCanPause()) {
        g_ShowSystemMessage(cancel ? kCannotCancel : kCannotPause);
        return 0;
    }
    // 2 cancels; otherwise the request toggles, 1 for a running state and 0 for a paused one.
    const uint8_t mode = cancel ? 2 : (state->paused ? 0 : 1);
    return KClientPacket::Standard(C2S_CANCEL_STATE).i32(state->skillId).u8(mode).Send() ? 1 : 0;
}
