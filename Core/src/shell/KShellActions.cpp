// The windows' operation requests (KCoreShell::DoAction) that act on the
// player, its character, the characters' display switches, the world's
// scripts and sounds.  A refusal by the client's own checks shows its
// message and answers 1.
#include <cstring>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/KWorldStartup.h"
#include "core/ShellIdHandlers.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KFilePath.h"
#include "engine/KSoundCache.h"
#include "engine/KWavSound.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "protocol/CoreSenders.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"
#include "shell/KShellCommon.h"
#include "core/ShellRows.h"
#include "skill/KNpcSkillList.h"
#include "social/SocialCommon.h"

using namespace shell;

namespace {

constexpr int kHorsePlace = 10;
constexpr int kJumping = 4;
constexpr const char* kMenuScript = "\\script\\ui\\class\\menuaction.lua";
constexpr const char* kTaskPanelScript = "\\script\\task\\taskpanel.lua";

// "Trên ngựa không thể tiến hành!"
constexpr const char* kRiding = "Tr\xAAn ng\xF9""a kh\xABng th\xD3 ti\xD5n h\xB5nh!";
// "Bạn đang ngồi thiền không thể lên ngựa"
constexpr const char* kSitting = "B\xB9n \xAE""ang ng\xE5i thi\xD2n kh\xABng th\xD3 l\xAAn ng\xF9""a";
// "Tự truy tìm tọa độ bản thân? Thật ngớ ngẩn!"
constexpr const char* kOwnPos = "T\xF9 truy t\xD7m t\xE4""a \xAE\xE9 b\xB6n th\xA9n? Th\xCBt ng\xED ng\xC8n!";
// "Chức năng này đang được hoàn thiện"
constexpr const char* kNotReady = "Ch\xF8""c n\xA8ng n\xB5y \xAE""ang \xAE\xAD\xEE""c ho\xB5n thi\xD6n";
// "Nhân vật trong trạng thái khóa!"
constexpr const char* kLocked = "Nh\xA9n v\xCBt trong tr\xB9ng th\xB8i kh\xE3""a!";
// "Đang ở trạng thái <c=green>chiến đấu<c> không thể thực hiện thao tác."
constexpr const char* kFighting =
    "\xA7""ang \xEB tr\xB9ng th\xB8i <c=green>chi\xD5n \xAE\xCAu<c> kh\xABng th\xD3 th\xF9""c hi\xD6n thao t\xB8""c.";

int Done(intptr_t, intptr_t) { return 1; }
int Answered(int, int) { return 1; }

int ExitGame(int, int) {
    g_SubWorldSet.Clear();
    g_ScenePlace.ClearAll();
    return 1;
}

int LeaveWorld(int, int) {
    g_SubWorldSet.Clear();
    return 1;
}

int Ping(int, int) {
    g_SendPing();
    return 1;
}

// ACT_SWITCH_STANCE: 1 run mode, 2 sit or stand, 4 ride or get off.
int SwitchStance(int what, int) {
    KPlayer& me = Me();
    KNpc* npc = ClientNpc();
    switch (what) {
        case 1: me.m_nRunMode = me.m_nRunMode ? 0 : 1; break;
        case 2:
            if (!npc) break;
            if (g_Modules.player->ClientRiding()) {
                Say(kRiding);
            } else if (npc->m_nDoing == do_sit) {
                npc->SitDown(0);
            } else {
                me.SetStateFlag(1, true);
                npc->SitDown(1);
            }
            break;
        case 4:
            if (!npc || !g_Modules.items->EquippedItemAt(kHorsePlace)) break;
            if (npc->m_nDoing == do_sit) Say(kSitting);
            else if (npc->m_nDoing != kJumping) g_SendRideHorse(g_Modules.player->ClientRiding() ? 0 : 1);
            break;
        default: break;
    }
    return 1;
}

// ACT_SET_HAND_SKILL: param2 0 the left hand, 1 the right.
int SetHandSkill(const void* record, int hand) {
    const auto* object = static_cast<const KUiObjectDesc*>(record);
    const int me = ClientNpcIndex();
    if (!object || !me || object->nIndex <= 0) return 1;
    KNpcSkillList& skills = g_NpcSkillList(me);
    if (hand == 0) skills.SetLeftSkill(object->nIndex, 1);
    else if (hand == 1) skills.SetRightSkill(object->nIndex, 1);
    return 1;
}

int OpenShop(const char* text, int) {
    if (text) Me().SendCommandLine("OpenShop", text);
    return 1;
}

// ACT_PLAY_SOUND: a sound of the game folder, once, unless it plays already.
int PlaySound(const char* file, int) {
    if (!file || !StaysInGameFolder(file, KFILE_PATH_MAX)) return 1;
    KCacheNode* node = g_GetSoundCache().GetNode(file, nullptr);
    KWavSound* sound = node ? KSoundCache::GetSound(node) : nullptr;
    if (sound && !sound->IsPlaying()) sound->Play(0, g_GetSoundVolume() * 100 - 10000, 0);
    return 1;
}

template <int Flag>
int ShowFlag(int, int on) {
    NpcSet.SetShowFlag(Flag, on != 0);
    return 1;
}

// ACT_VIEW_POS: another player's position through the menu script.
int ViewPos(const KUiPlayerRef* ref, int) {
    if (!ref) return 1;
    uint32_t id = ref->uOwnerId;
    if (id == 0 || id == 0xFFFFFFFFu) {
        char name[sizeof ref->szName];
        CopyText(name, sizeof name, ref->szName);
        if (!name[0]) return 1;
        id = g_FileName2Id(name);
    }
    if (id == Me().m_dwID) {
        Say(kOwnPos);
        return 1;
    }
    RunScript(kMenuScript, "OnViewPos", "d", static_cast<int>(id));
    return 1;
}

// ACT_FOLLOW_PLAYER: a player's character becomes the client's follow
// target: the one the record was made for, wherever his slot is now.
int FollowPlayer(const KUiPlayerRef* ref, int) {
    KNpc* me = ClientNpc();
    if (!me || !ref) return 1;
    const KNpc* other = social::HeldCharacter(ref);
    if (other && other->m_nKind == kind_player) me->m_nFollowTarget = other->m_nIndex;
    return 1;
}

int QueryRank(int list, int) {
    g_SendQueryRank(list);
    return 1;
}

template <const char* const* Text>
int Message(int, int) {
    return Say(*Text);
}

// ACT_GET_PLAYER_POS: the client character's map position.
int PlayerPos(int32_t* x, int32_t* y) {
    const KNpc* npc = ClientNpc();
    int mx = 0, my = 0;
    if (npc) npc->GetMapPos(&mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    return 1;
}

int TickRequest(uint32_t value, int) {
    Me().SendTickRequest(value);
    return 1;
}

int CancelState(int key, int mode) {
    return Me().RequestCancelState(key, mode);
}

int TaskPanel(int which, int value) {
    if (which == 0 || which == 1)
        RunScript(kTaskPanelScript, which == 0 ? "LoadTaskList" : "LoadTaskIntro", "d", value);
    return 1;
}

// ACT_CALL_CLASS_SCRIPT: a function of a window class script.  Class and
// function come from the game program's windows and name a script of the
// class folder only: both must be plain names.  Answers 1 when the function
// ran and 0 when no such script or function took the call, so that a window
// can fall back to its own action (the exit window leaves the world).
struct KClassScriptCall {
    char szClass[32];
    char szFunction[32];
    int32_t nValue[2];
};
static_assert(sizeof(KClassScriptCall) == 72);

int CallClassScript(const void* record, const char* text) {
    const auto* call = static_cast<const KClassScriptCall*>(record);
    if (!call) return 0;
    if (!IsPlainName(call->szClass, sizeof call->szClass) || !IsPlainName(call->szFunction, sizeof call->szFunction))
        return 0;
    char path[96];
    std::snprintf(path, sizeof path, "\\script\\ui\\class\\%s.lua", call->szClass);
    char function[sizeof call->szFunction];
    CopyText(function, sizeof function, call->szFunction);
    if (text) return RunScript(path, function, "sdd", text, call->nValue[0], call->nValue[1]) ? 1 : 0;
    return RunScript(path, function, "dd", call->nValue[0], call->nValue[1]) ? 1 : 0;
}

constexpr const char* const kNotReadyText = kNotReady;
constexpr const char* const kLockedText = kLocked;
constexpr const char* const kFightingText = kFighting;

}  // namespace

// The rows of the operations above, and the reserved ids that only answer 1.
void RegisterActionShellRows() {
    RegisterShellRow<ShellRow::Action::ExitGame, ExitGame>();
    RegisterShellRow<ShellRow::Action::Ping, Ping>();
    RegisterShellRow<ShellRow::Action::SwitchStance, SwitchStance>();
    RegisterShellRow<ShellRow::Action::SetHandSkill, SetHandSkill>();
    RegisterShellRow<ShellRow::Action::Empty19, Answered>();
    RegisterShellRow<ShellRow::Action::Empty20, Answered>();
    RegisterShellRow<ShellRow::Action::OpenShop, OpenShop>();
    RegisterShellRow<ShellRow::Action::PlaySound, PlaySound>();
    RegisterShellRow<ShellRow::Action::ShowNpcNames, ShowFlag<NPC_SHOW_NAMES>>();
    RegisterShellRow<ShellRow::Action::ShowLifeBars, ShowFlag<NPC_SHOW_LIFEBARS>>();
    RegisterShellRow<ShellRow::Action::NpcDisplayFlag, ShowFlag<NPC_SHOW_8>>();
    RegisterShellRow<ShellRow::Action::LeaveWorld, LeaveWorld>();
    RegisterShellRow<ShellRow::Action::ViewPos, ViewPos>();
    RegisterShellRow<ShellRow::Action::FollowPlayer, FollowPlayer>();
    RegisterShellRow<ShellRow::Action::Send57, QueryRank>();
    RegisterShellRow<ShellRow::Action::Message58, Message<&kNotReadyText>>();
    RegisterShellRow<ShellRow::Action::GetPlayerPos, PlayerPos>();
    RegisterShellRow<ShellRow::Action::Message64, Message<&kLockedText>>();
    RegisterShellRow<ShellRow::Action::Message65, Message<&kFightingText>>();
    RegisterShellRow<ShellRow::Action::Empty76, Answered>();
    RegisterShellRow<ShellRow::Action::TickRequest, TickRequest>();
    RegisterShellRow<ShellRow::Action::CancelState, CancelState>();
    RegisterShellRow<ShellRow::Action::TaskPanel, TaskPanel>();
    RegisterShellRow<ShellRow::Action::CallClassScript, CallClassScript>();
    for (int id : {15, 51, 66, 75, 77, 78, 79, 80, 81, 83, 84, 85}) {
        if (FindShellIdHandler(SHELL_OP_DO_ACTION, id) != Done) RegisterShellIdHandler(SHELL_OP_DO_ACTION, id, Done);
    }
}

