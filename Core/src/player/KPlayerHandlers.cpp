// The server messages that the player handles: the current-player sync that
// binds the client player to its character, the world-entered message, the
// task values, the lock state, the server's echo request and the flag word.
#include <algorithm>
#include <cstdint>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KGameSettings.h"
#include "core/WorldRegistrations.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"

namespace {

KPlayer& Me() { return g_Player[1]; }

// S2C_SYNC_CURRENT_PLAYER (49 bytes).
void OnSyncCurrentPlayer(plat::ByteReader& msg) {
    KCurrentPlayerSync s;
    s.npcId = msg.u32();
    s.baseCapacity = msg.u16();
    for (uint16_t& a : s.attributes) a = msg.u16();
    s.luck = msg.u16();
    s.experience = msg.u64();
    s.characterByte = msg.u8();
    s.extBagRows = msg.u8();
    s.extRepCount = msg.u8();
    s.faction = msg.u8();
    s.value29 = msg.u16();
    s.value31 = msg.u16();
    s.money = msg.u32();
    s.storedMoney = msg.u32();
    s.word41 = msg.u32();
    s.word45 = msg.u32();
    if (!msg.ok()) return;
    Me().OnCurrentPlayerSync(s);
}

// S2C_WORLD_ENTERED (the id alone).
void OnWorldEntered(plat::ByteReader&) { Me().OnWorldEntered(); }

// S2C_PLAYER_5C: a non-zero value is echoed back at once.
void OnServerCall(plat::ByteReader& msg) {
    const uint32_t value = msg.u32();
    if (!msg.ok()) return;
    Me().AnswerServerCall(value);
}

// S2C_TASK_VALUE: {u32 id, i32 value, u8 temporary flag}.
void OnTaskValue(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int32_t value = msg.i32();
    const uint8_t temporary = msg.u8();
    if (!msg.ok()) return;
    KPlayerTask& task = Me().m_cTask;
    if (temporary) {
        task.SetTempValue(static_cast<int>(id), value);
        if (id == 4) ntf::SeriesKill(value, 0);
        return;
    }
    task.SetValue(id, value);
    const int battleTask = g_BattleMgr.GetTaskId(KBattleMgr::GROUP_ID);
    if (battleTask != 0 && id == static_cast<uint32_t>(battleTask)) ntf::PlayerBaseChanged(0, 0);
    if (id == 2043) ntf::TeamBar(value, 0);
}

// S2C_TASK_LIST: up to 79 pairs {u32 id, i32 value}; id 0 ends the list.
void OnTaskList(plat::ByteReader& msg) {
    constexpr int kPairs = 79;
    for (int i = 0; i < kPairs && msg.has(8); ++i) {
        const uint32_t id = msg.u32();
        const int32_t value = msg.i32();
        if (id == 0) break;
        Me().m_cTask.SetValue(id, value);
    }
}

// S2C_LOCK_STATE: {i8 state, u32 code}.
void OnLockState(plat::ByteReader& msg) {
    const int8_t state = msg.i8();
    const int32_t code = msg.i32();
    if (!msg.ok()) return;
    Me().OnLockState(state, code);
}

// S2C_PLAYER_B1: the player's restriction flag word.
void OnRestrictionFlags(plat::ByteReader& msg) {
    const uint32_t flags = msg.u32();
    if (!msg.ok()) return;
    Me().SetRestrictionFlags(flags);
}

// S2C_PLAYER_RELATION: {u16 length, u16 sub-type, data}; each sub-type's
// data is read only when the message holds it.
void OnPlayerRelation(plat::ByteReader& msg) {
    msg.skip(2);
    const uint16_t subType = msg.u16();
    if (!msg.ok()) return;
    switch (subType) {
    case 2: {
        const uint32_t id = msg.u32();
        const uint32_t flags = msg.u32();
        if (!msg.ok()) return;
        if (KNpc* npc = g_GetNpc(NpcSet.SearchID(id))) npc->SetSyncFlags(flags);
        break;
    }
    case 5: {
        const uint16_t effect = msg.u16();
        const uint16_t time = msg.u16();
        if (!msg.ok()) return;
        if (KNpc* npc = g_GetNpc(g_nClientPlayerNpc)) {
            npc->SetStateEffect(effect, time, time, 0);
            ntf::BuffBar(0, 0);
        }
        break;
    }
    default:
        // Sub-type 4 names the relations between players, which the
        // characters do not keep yet; other sub-types are not used.
        break;
    }
}

// S2C_PLAYER_A3: {u8 sub-command, u32 value}: 1 the coin balance, 2 the
// base carrying capacity (reached by adding the difference).
void OnPlayerValue(plat::ByteReader& msg) {
    const uint8_t sub = msg.u8();
    const uint32_t value = msg.u32();
    if (!msg.ok()) return;
    if (sub == 1) Me().SetCoinBalance(static_cast<int>(value));
    if (sub == 2) {
        // A 16-bit capacity: the difference is worked out wide, then bounded.
        const int64_t delta = int64_t{static_cast<int32_t>(value)} - Me().m_wBaseCapacity;
        Me().AddBaseCapacity(static_cast<int>(std::clamp<int64_t>(delta, -0xFFFF, 0xFFFF)));
    }
}

// S2C_APP_STATE: byte 1 to the interface.
void OnAppState(plat::ByteReader& msg) {
    const uint8_t state = msg.u8();
    if (!msg.ok()) return;
    ntf::AppState(state, 0);
}

}  // namespace

void RegisterPlayerHandlers() {
    RegisterS2CHandler(S2C_SYNC_CURRENT_PLAYER, 0, OnSyncCurrentPlayer);
    RegisterS2CHandler(S2C_WORLD_ENTERED, 0, OnWorldEntered);
    RegisterS2CHandler(S2C_PLAYER_5C, 0, OnServerCall);
    RegisterS2CHandler(S2C_TASK_VALUE, 0, OnTaskValue);
    RegisterS2CHandler(S2C_TASK_LIST, 0, OnTaskList);
    RegisterS2CHandler(S2C_LOCK_STATE, 0, OnLockState);
    RegisterS2CHandler(S2C_PLAYER_B1, 0, OnRestrictionFlags);
    RegisterS2CHandler(S2C_PLAYER_RELATION, 5, OnPlayerRelation);
    RegisterS2CHandler(S2C_PLAYER_FREE_POINTS, 0, OnPlayerValue);
    RegisterS2CHandler(S2C_APP_STATE, 0, OnAppState);
}
