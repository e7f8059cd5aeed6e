/*
 * Keeps a player's state on the client, from a blank record through the server's sync to requests
 * sent back. The character itself lives among the npcs: m_nIndex ties the two together, and
 * methods that change the character look it up first and stop when it is missing. Script calls
 * leave their answer in m_nScriptResult, which OnRevive reads to decide whether to send. Requests
 * check the local state and then build a packet; they do not apply the outcome themselves, so the
 * lock state, for example, changes only through OnLockState and Reset.
 */
#include "player/KPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/KSysMsg.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IGuildModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/IReputeModule.h"
#include "core/modules/ITradeModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KScriptMgr.h"
#include "npc/Npc.h"
#include "player/KPlayerSetting.h"
#include "protocol/ClientPacket.h"

KPlayer g_Player[MAX_PLAYER];
// An alias, not a copy: every change of the m_nIndex of player 1 shows here at once.
int& g_nClientPlayerNpc = g_Player[1].m_nIndex;

// Whole seconds, cut and not rounded: 12999 ms gives 12.
int g_PlayerSeconds() { return static_cast<int>(g_GetTickCount() / 1000); }

namespace {
constexpr int kResistanceCap = 75;
constexpr int kResistances = 6;
constexpr const char* kWrongLockCode =  // "Mật mã bảo vệ không chính xác!"
    "M\xCB" "t m\xB7" " b\xB6" "o v\xD6" " kh\xAB" "ng ch\xDD" "nh x\xB8" "c!";
}  // namespace

KPlayer::KPlayer() : m_cNotice(this), m_cFaction(this), m_cTask(this), m_cPK(this), m_cTitle(this) { Reset(); }

KPlayer::~KPlayer() { Reset(); }

// A negative index becomes 0. The index is written after Reset and to the node as well, so that
// both agree; Reset itself leaves m_nPlayerIndex alone.
void KPlayer::Init(int index) {
    if (index < 0) index = 0;
    Reset();
    m_nPlayerIndex = index;
    m_Node.m_nIndex = index;
}

// Blank does not mean all zero: some fields start at -1, 1 or another value that later checks rely
// on. The record is cut loose from its character by m_nIndex = 0, but the character is not
// removed.
void KPlayer::Reset() {
    m_nRunMode = 1;
    m_nFramesSinceDrag = 5;
    m_MouseDown[0] = m_MouseDown[1] = 0;
    m_dwStateFlags = 0;
    m_nPeapleIdx = m_nSelectedNpc = m_nLastScriptNpc = 0;
    m_nIndex = 0;
    m_nSpare = -1;
    m_nAutoReplyState = 0;
    std::memset(m_szAutoReply, 0, sizeof m_szAutoReply);
    m_nNextLevelExp = 48;
    m_wRemainPoints = m_wRemainSkillPoints = 0;
    std::memset(m_BaseAttrib, 0, sizeof m_BaseAttrib);
    std::memset(m_CurAttrib, 0, sizeof m_CurAttrib);
    m_nLuck = m_nBaseLuck = 0;
    m_wBaseCapacity = m_wCapacity = 0;
    m_nAttribChangeTotal = 0;
    m_nExp = 0;
    m_nLeadExp = 0;
    m_nNextLeadExp = 0;
    m_nObjUnderCursor = 0;
    m_nTargetObject = 0;
    m_nLeadLevel = 1;
    std::memset(m_DialogFunctions, 0, sizeof m_DialogFunctions);
    m_nDialogOptions = m_nDialogPending = m_nDialogCall = 0;
    m_nScriptResult = 0;
    m_nCoinBalance = 0;
    m_nRequestStamp = 0;
    const int shop[7] = {-1, -1, 0, 0, 100, -1, 0};
    std::memcpy(m_OpenShop, shop, sizeof shop);
    m_cFaction.Reset();
    m_cTask.Reset();
    m_cPK.Reset();
    m_cTitle.Reset();
    m_nStallState = 0;
    // A negative state together with code 0 is what operation 0 of SetProtectionLock asks for, so
    // after a reset a first code can be set.
    m_nLockState = -1;
    m_nLockCode = 0;
    m_nTeamId = 0;
    m_nActionStamp = 0;
    std::memset(m_WeaponBonus, 0, sizeof m_WeaponBonus);
    m_SyncValues[0] = m_SyncValues[1] = 0;
    m_nWorldEnteredTime = 0;
    m_dwID = 0;
    m_dwRestrictionFlags = 0;
    // The client player's friend groups, chat state, repute, territory
    // membership and exchange go with it.
    if (this == &g_Player[1]) {
        g_Modules.chat->ResetPlayer();
        g_Modules.repute->ResetPlayer();
        g_Modules.guild->ResetPlayer();
        g_Modules.trade->ResetPlayer();
        g_Modules.partners->ResetPlayer();
    }
}

// The character must already exist, since it is found by the server's id. Without it the player is
// left with index 0, nothing else of the sync is taken over and the result is false.
bool KPlayer::OnCurrentPlayerSync(const KCurrentPlayerSync& sync) {
    const int index = NpcSet.SearchID(sync.npcId);
    m_nIndex = index > 0 ? index : 0;
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) {
        m_nIndex = 0;
        return false;
    }
    // Set aside because the next line clears it; SetLevel further down puts it back.
    const int level = npc->m_nLevel;
    npc->m_nLevel = 0;
    npc->m_nLifeBase = npc->m_nLifeMax = 0;
    npc->m_nManaBase = npc->m_nManaMax = 0;
    npc->m_WalkSpeed.total = npc->m_RunSpeed.total = 0;

    // The index follows from the record's place in g_Player, so this must be an element of that
    // array: the record at g_Player + 3 gets 3.
    m_nPlayerIndex = this == &g_Player[1] ? 1 : static_cast<int>(this - g_Player);
    m_dwID = npc->m_dwPlayerId;
    npc->SetKind(kind_player);
    npc->m_nPlayerIndex = m_nPlayerIndex;
    npc->m_PlayerValues[0] = sync.characterByte;

    SetResistanceCaps();
    m_cFaction.SetFaction(sync.faction);

    // The level comes back, at most the highest player level, with the
    // experience its next level needs.
    int maxLevel = g_Modules.player->MaxLevel();
    // A limit of 0 or less counts as none given, and 255 is used in its place.
    if (maxLevel <= 0) maxLevel = 255;
    npc->SetLevel(level > maxLevel ? maxLevel : level);
    // Reads the level back from the character after SetLevel, so a level that was cut to the
    // maximum is the one that counts.
    m_nNextLevelExp = g_PlayerSetting.GetLevelExp(npc->m_nSeries, npc->m_nLevel + 1);

    // Capacity and attributes move by the difference, so bonuses stay.
    AddBaseCapacity(sync.baseCapacity - m_wBaseCapacity);
    // With base 20, current 35 and a synced 25, the difference of 5 makes the current value 40 and
    // the bonus of 15 survives. The current value must be worked out before the base is
    // overwritten. A result below 0 becomes 0, as the field is unsigned.
    for (int i = 0; i < 4; ++i) {
        const int cur = m_CurAttrib[i] + (sync.attributes[i] - m_BaseAttrib[i]);
        m_CurAttrib[i] = static_cast<uint16_t>(cur < 0 ? 0 : cur);
        m_BaseAttrib[i] = sync.attributes[i];
    }

    m_nLuck = m_nBaseLuck = sync.luck;
    m_nExp = static_cast<int64_t>(sync.experience);
    m_SyncValues[0] = sync.value31;
    m_SyncValues[1] = sync.value29;
    // The money and bag sizes live in the item rooms alone.
    g_Modules.items->SetMoneyAndSizes(sync.money, sync.storedMoney, sync.extBagRows, sync.extRepCount);
    npc->m_PlayerValues[1] = static_cast<int>(sync.word41);
    npc->m_PlayerValues[2] = static_cast<int>(sync.word45);

    // The speed totals were set to 0 above; this gives them their standard values again.
    ResetMoveSpeeds();
    return true;
}

// Sets only the ceilings, base and current, for the six damage kinds. The resistances themselves
// are not touched.
void KPlayer::SetResistanceCaps() {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) return;
    for (int i = 0; i < kResistances; ++i) {
        npc->m_DamageKinds[i].resMaxBase = kResistanceCap;
        npc->m_DamageKinds[i].resMax = kResistanceCap;
    }
}

void KPlayer::ResetMoveSpeeds() {
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc) return;
    npc->m_WalkSpeed.base = npc->m_WalkSpeed.total = 5;
    npc->m_RunSpeed.base = npc->m_RunSpeed.total = 10;
    npc->m_WalkSpeed.second = npc->m_RunSpeed.second = 0;
}

void KPlayer::OnWorldEntered() {
    // The pet list is asked for before the interface hears of the world.
    g_Modules.partners->OnWorldEntered();
    ntf::WorldEntered(0, 0);
}

void KPlayer::StampTime() { m_nWorldEnteredTime = g_PlayerSeconds(); }

void KPlayer::OnLogout(int value) {
    m_nStallState = 0;
    RunPlayerScriptEvent("PlayerEvent", "OnLogout", 0, "d", value);
}

void KPlayer::UpdateAutoPath() {
    ++m_nFramesSinceDrag;
    g_Modules.autoPlay->StepAutoPath();
    g_Modules.autoPlay->PlayerTick();
}

// ------------------------------------------------------------------ scripts

int KPlayer::RunPlayerScriptEvent(const char* table, const char* function, int wantResult, const char* format,
                                  ...) {
    // The letters of the format must match the arguments that follow, as in OnLogout, where "d"
    // goes with one int. The function is looked up in a table of the player script.
    va_list args;
    va_start(args, format);
    const int ok = ExecuteTableScript(g_ScriptMgr.m_dwPlayerScriptId, table, function, wantResult, format, args);
    va_end(args);
    return ok;
}

// The return value only tells whether the call ran. The script's own answer is in m_nScriptResult,
// and only when wantResult was set.
int KPlayer::CallScriptFunction(uint32_t scriptId, const char* function, int wantResult, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int ok = ExecuteScript(scriptId, function, wantResult, format, args);
    va_end(args);
    return ok;
}

namespace {

// Written before each call, so the script sees the player and script id it is being run for and
// not those of an earlier call.
void PublishGlobals(KLuaScript& script, const KPlayer& player, uint32_t scriptId) {
    auto publish = [&script](const char* name, double value) {
        script.PushNumber(value);
        script.SetGlobalName(name);
    };
    publish("PlayerId", static_cast<double>(player.m_dwID));
    publish("ScriptID", static_cast<double>(scriptId));
}

}  // namespace

int KPlayer::ExecuteScript(uint32_t scriptId, const char* function, int wantResult, const char* format,
                           va_list args) {
    // A call starts with no dialog call noted. m_nDialogPending is left alone unless the call
    // fails.
    m_nDialogCall = 0;
    // Cleared first so that a failed call cannot pass off an older answer as its own. Without
    // wantResult the earlier answer stays.
    if (wantResult) m_nScriptResult = 0;
    KLuaScript* script = scriptId ? g_ScriptMgr.GetScript(scriptId) : nullptr;
    if (script && function) {
        KScriptEnvGuard guard(script);
        guard.SetPlayerIndex(m_nPlayerIndex);
        PublishGlobals(*script, *this, scriptId);
        if (script->CallGlobalFunctionV(function, wantResult ? 1 : 0, format ? format : "", args)) {
            // The answer is on top of the Lua stack, at index -1. Anything that is not a number
            // counts as 0.
            if (wantResult) m_nScriptResult = script->IsNumber(-1) ? script->GetInt(-1) : 0;
            return 1;
        }
    }
    // Reached when the script or the function name is missing or the call failed; no dialog may
    // stay pending then.
    m_nDialogPending = 0;
    m_nDialogCall = 0;
    return 0;
}

int KPlayer::ExecuteTableScript(uint32_t scriptId, const char* table, const char* function, int wantResult,
                                const char* format, va_list args) {
    // Works like ExecuteScript but calls a function inside a table and leaves the dialog fields
    // alone, whether it succeeds or not.
    if (wantResult) m_nScriptResult = 0;
    KLuaScript* script = scriptId ? g_ScriptMgr.GetScript(scriptId) : nullptr;
    if (!script || !function) return 0;
    KScriptEnvGuard guard(script);
    guard.SetPlayerIndex(m_nPlayerIndex);
    PublishGlobals(*script, *this, scriptId);
    if (!script->CallTableFunctionV(table ? table : "", function, wantResult ? 1 : 0, format ? format : "", args))
        return 0;
    if (wantResult) m_nScriptResult = script->IsNumber(-1) ? script->GetInt(-1) : 0;
    return 1;
}

// ----------------------------------------------------------------- requests

int KPlayer::OnRevive(int choice) {
    // The choice is also the index into kEvents, so this check guards the array as well as the
    // packet.
    if (choice < 0 || choice > 2) return 0;
    KNpc* npc = g_GetNpc(m_nIndex);
    if (!npc || (npc->m_nDoing != do_death && npc->m_nDoing != do_revive)) return 0;
    static const char* const kEvents[3] = {"OnRemoteRevive", "OnRemoteReviveEx", "OnLocalRevive"};
    RunPlayerScriptEvent("Player", kEvents[choice], 1, "");
    // The script has the say: 0 stops the request. A script that is missing or fails also ends
    // here, because the result was cleared before the call. The player is not revived here; only
    // the request goes out.
    if (m_nScriptResult == 0) return 0;
    KClientPacket::Standard(C2S_REVIVE).u32(static_cast<uint32_t>(choice)).Send();
    return 1;
}

void KPlayer::SendTickRequest(uint32_t value) { KClientPacket::Standard(C2S_TICK_REQUEST).u32(value).Send(); }

void KPlayer::SendRequest60(uint32_t value) { KClientPacket::Standard(C2S_PLAYER_60).u32(value).Send(); }

void KPlayer::SendRequest61(uint32_t value) { KClientPacket::Standard(C2S_PLAYER_61).u32(value).Send(); }

int KPlayer::SendCommandLine(const char* name, const char* text) {
    if (!name) return 0;
    const size_t nameLength = std::strlen(name);
    if (nameLength >= 32) return 0;
    const size_t textLength = text ? std::strlen(text) : 0;
    // The longest text that passes is 966 characters, since 966 + 33 = 999.
    if (text && textLength + 33 >= 1000) return 0;
    char body[1000] = {};
    // Name and text are joined by one space. Without a text the space still follows the name.
    const int bodyLength = text ? std::snprintf(body, sizeof body, "%s %s", name, text)
                                : std::snprintf(body, sizeof body, "%s ", name);
    // Leaves room for four more bytes within 1000, so the body may have 996 characters at most. A
    // name of 31 with a text of 966 makes 998 and is refused here, though both passed the checks
    // above.
    if (bodyLength < 0 || bodyLength + 4 > 1000) return 0;
    KClientPacket p = KClientPacket::Bare(C2S_COMMAND_LINE);
    // The length counts itself, the body and the closing zero: "say hi" has 6 characters and gives
    // 2 + 6 + 1 = 9.
    p.u16(static_cast<uint16_t>(bodyLength + 3)).bytes(body, static_cast<size_t>(bodyLength)).u8(0);
    return p.Send() ? 1 : 0;
}

// Checks an operation against the lock state and code last stored by OnLockState, then sends it.
// Nothing is stored here, so the state stays as it was until OnLockState is called. In the packet
// b goes before a.
int KPlayer::SetProtectionLock(int op, int a, int b) {
    switch (op) {
    case 0:
        // Only while no code is known: a negative state and code 0. Here a is the new code and
        // must lie in the permitted range.
        if (!(m_nLockState < 0 && m_nLockCode == 0)) return 0;
        if (a < MIN_LOCK_CODE || a > MAX_LOCK_CODE) return 0;
        break;
    case 1:
        // Here a is the present code and b the new one, which must be in range and different. Only
        // a wrong present code shows a message; the other refusals are silent.
        if (m_nLockState != 0 || b < MIN_LOCK_CODE || b > MAX_LOCK_CODE || a == b) return 0;
        if (a != m_nLockCode) {
            g_ShowSystemMessage(kWrongLockCode);
            return 0;
        }
        break;
    case 2:
        // Needs state 0 and a known code, but does not ask for the code again.
        if (m_nLockState != 0 || m_nLockCode == 0) return 0;
        break;
    case 3:
        // Possible only in a positive state, and a must match the known code.
        if (m_nLockState <= 0) return 0;
        if (a != m_nLockCode) {
            g_ShowSystemMessage(kWrongLockCode);
            return 0;
        }
        break;
    default:
        return 0;
    }
    // The codes go to the server only: nothing here logs or echoes them.
    KClientPacket::Bare(C2S_LOCK).u8(static_cast<uint8_t>(op)).i32(b).i32(a).Send();
    return 1;
}

void KPlayer::OnLockState(int state, int code) {
    // Both values are stored before the notification, so a listener that reads them sees the new
    // ones.
    m_nLockState = state;
    m_nLockCode = code;
    ntf::LockState(state, 0);
}

void KPlayer::AnswerServerCall(uint32_t value) {
    // The stamp is cleared even for value 0, which gets no answer.
    m_nActionStamp = 0;
    if (value == 0) return;
    KClientPacket::Bare(C2S_PLAYER_4F).u32(value).Send();
}

// ------------------------------------------------------------ small values

void KPlayer::SetStateFlag(int n, bool on) {
    // Numbers outside 1..31 all fall on bit 0, which keeps the shift within 32 bits: 5 gives 32,
    // while 0 and 40 both give 1.
    const uint32_t bit = 1u << (n >= 1 && n <= 31 ? n : 0);
    m_dwStateFlags = on ? (m_dwStateFlags | bit) : (m_dwStateFlags & ~bit);
}

// Uses the same mapping as SetStateFlag; the two must change together, or a flag would be read
// from another bit than it was written to.
bool KPlayer::HasStateFlag(int n) const { return (m_dwStateFlags & (1u << (n >= 1 && n <= 31 ? n : 0))) != 0; }

void KPlayer::AddBaseCapacity(int delta) {
    // The base takes what it can (0..0xFFFF); the capacity moves by the same
    // amount, so a cut larger than the base keeps the bonuses on top of it.
    const int64_t base = std::clamp<int64_t>(int64_t{m_wBaseCapacity} + delta, 0, 0xFFFF);
    // With a base of 100 and a delta of -150 the base stops at 0, and AddCapacity gets -100 and
    // not -150.
    const int applied = static_cast<int>(base - m_wBaseCapacity);
    m_wBaseCapacity = static_cast<uint16_t>(base);
    AddCapacity(applied);
}

// Returns the seconds still to wait, or 0 when a request may go. With a stamp of 100, second 103
// gives 2 and second 105 gives 0. Time that seems to run backwards counts as waited out. Without
// commit it only asks; with it, a permitted request starts the next five seconds.
int KPlayer::CheckRequestInterval(bool commit) {
    const int now = g_PlayerSeconds();
    const int passed = now - m_nRequestStamp;
    if (passed >= 0 && passed < 5) return 5 - passed;
    if (commit) m_nRequestStamp = now;
    return 0;
}
