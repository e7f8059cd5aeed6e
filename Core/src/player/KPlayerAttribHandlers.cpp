// The server messages of the player's attributes, experience, levels,
// leadership, series and faction, and the level-up window's queries.
#include <cstdint>
#include <cstring>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldRegistrations.h"
#include "player/KPlayerSetting.h"
#include "protocol/S2CDispatch.h"

namespace {

KPlayer& Me() { return g_Player[1]; }

// S2C_PLAYER_EXP: {u64 experience, i64 change}.
void OnExperience(plat::ByteReader& msg) {
    const int64_t experience = msg.i64();
    const int64_t change = msg.i64();
    if (!msg.ok()) return;
    Me().SetExp(experience, change);
}

// S2C_PLAYER_FACTION: {u8 camp, u8 faction, ...}.
void OnFaction(plat::ByteReader& msg) {
    const uint8_t camp = msg.u8();
    const uint8_t faction = msg.u8();
    if (!msg.ok()) return;
    Me().m_cFaction.SetFaction(faction);
    if (KNpc* npc = g_GetNpc(Me().m_nIndex)) npc->SetCamp(camp);
    ntf::PlayerBaseChanged(0, 0);
}

// S2C_LEADERSHIP_LEVEL: {u32 experience}.
void OnLeadership(plat::ByteReader& msg) {
    const uint32_t experience = msg.u32();
    if (!msg.ok()) return;
    Me().OnLeadershipExp(experience);
}

// S2C_PLAYER_LEVEL_UP: four u16 increments.
void OnLevelUp(plat::ByteReader& msg) {
    uint16_t increments[4];
    for (uint16_t& v : increments) v = msg.u16();
    if (!msg.ok()) return;
    Me().OnLevelUp(increments);
}

// S2C_PLAYER_SERIES: {u8 series}.
void OnSeries(plat::ByteReader& msg) {
    const uint8_t series = msg.u8();
    if (!msg.ok()) return;
    Me().SetNpcSeries(series);
}

void OnResetAttributes(plat::ByteReader&) { Me().ResetAttributesToBase(); }

// S2C_PLAYER_ATTRIB: {u8 selector, u32 base value, 4 bytes, u16 remaining points}.
void OnAttribute(plat::ByteReader& msg) {
    const uint8_t selector = msg.u8();
    const uint32_t value = msg.u32();
    msg.skip(4);
    const uint16_t remaining = msg.u16();
    if (!msg.ok()) return;
    Me().OnAttributeSync(selector, value, remaining);
}

// QRY_LEVELUP_ATTRIB: {i32 level, u16 strength, dexterity, vitality,
// energy} of the client player; 0.
int LevelUpAttributes(void* record, int) {
    const KNpc* npc = g_GetNpc(Me().m_nIndex);
    if (!record || !npc) return 0;
    auto* out = static_cast<uint8_t*>(record);
    const int32_t level = npc->m_nLevel;
    std::memcpy(out, &level, 4);
    std::memcpy(out + 4, Me().m_BaseAttrib, 8);
    return 0;
}

// QRY_LEVELUP_VALUE: 1..4 the level row's attribute points of level `arg`
// for the client's series; 5 and 6 the life of `arg` vitality and the mana
// of `arg` energy.
int LevelUpValue(int sub, int arg) {
    const KNpc* npc = g_GetNpc(Me().m_nIndex);
    if (!npc) return 0;
    if (sub >= 1 && sub <= 4) {
        const KLevelRow* row = g_PlayerSetting.GetLevelRow(npc->m_nSeries, arg);
        return row ? row->attributes[sub - 1] : 0;
    }
    if (sub == 5 || sub == 6) {
        const float factor = g_PlayerSetting.GetFactor(
            npc->m_nSeries, sub == 5 ? KBaseValueRow::LIFE_VIT : KBaseValueRow::MANA_ENG);
        return static_cast<int>(static_cast<float>(arg) * factor);
    }
    return 0;
}


}  // namespace

void RegisterLevelUpShellRows() {
    RegisterShellRow<ShellRow::Query::LevelUpAttrib, LevelUpAttributes>();
    RegisterShellRow<ShellRow::Query::LevelUpValue, LevelUpValue>();
}

void RegisterPlayerAttribHandlers() {
    RegisterS2CHandler(S2C_PLAYER_EXP, 0, OnExperience);
    RegisterS2CHandler(S2C_PLAYER_FACTION, 0, OnFaction);
    RegisterS2CHandler(S2C_LEADERSHIP_LEVEL, 0, OnLeadership);
    RegisterS2CHandler(S2C_PLAYER_LEVEL_UP, 0, OnLevelUp);
    RegisterS2CHandler(S2C_PLAYER_SERIES, 0, OnSeries);
    RegisterS2CHandler(S2C_PLAYER_RESET_ATTRIB, 0, OnResetAttributes);
    RegisterS2CHandler(S2C_PLAYER_ATTRIB, 0, OnAttribute);
}
