// The server messages about a character's skill states, looks, protection,
// relation values, trade state and the texts and numbers over its head.
// Every handler reads through its bounded reader and ignores a character
// id it does not know; counts are checked against the message's real length.
#include <cstdint>
#include <vector>

#include "core/WorldRegistrations.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "npc/KSyncLookup.h"
#include "protocol/S2CDispatch.h"

namespace {

using npcsync::Known;
using npcsync::Stamp;

constexpr int kMaxStateRecords = 20;
constexpr size_t kStateRecordSize = 16;

// S2C_NPC_SKILL_STATES: {u16 count, npc id, u32 skill word (id, level,
// value a, record count, value c), u8 force, u8 paused, i32 time, i32 end
// value, count x {attribute id, three values}}.
void OnSkillStates(plat::ByteReader& msg) {
    msg.skip(2);
    const uint32_t id = msg.u32();
    const uint32_t word = msg.u32();
    const int force = msg.u8();
    const int paused = msg.u8();
    const int32_t time = msg.i32();
    const int32_t end = msg.i32();
    if (!msg.ok()) return;
    const int skillId = int(word & 0x3FFF);
    const int level = int((word >> 14) & 0x3F);
    const int valueA = int((word >> 20) & 0xF);
    const int records = int((word >> 24) & 0x7F);
    const int valueC = int(word >> 31);
    if (records > kMaxStateRecords) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    if (level == 0) {
        npc->RemoveSkillState(skillId);
        return;
    }
    // The attribute records must all be in the message.
    if (msg.remaining() < size_t(records) * kStateRecordSize) return;
    std::vector<KMagicAttrib> list(static_cast<size_t>(records));
    for (KMagicAttrib& a : list) {
        a.nAttribType = msg.i32();
        for (int32_t& v : a.nValue) v = msg.i32();
    }
    if (npc->AddSkillState(npc->m_nIndex, skillId, level, list, time, force, valueA, 0, valueC, end, paused)) return;
    // A skill the tables do not know: kept for the display only.
    npc->AddSkillState(skillId, level, time, 0);
    auto it = npc->m_SkillStates.find(skillId);
    if (it == npc->m_SkillStates.end()) return;
    it->second.paused = paused;
    it->second.option = valueA;
}

// S2C_NPC_TRADE_STATE: {u16 count, npc id, u8 state, text of count - 7}.
void OnTradeState(plat::ByteReader& msg) {
    const uint16_t count = msg.u16();
    const uint32_t id = msg.u32();
    const int state = msg.u8();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    const char* text = nullptr;
    int length = 0;
    if (count >= 8) {
        // The text runs to the end of the message whatever the count says.
        const size_t told = size_t(count) - 7;
        length = int(told < msg.remaining() ? told : msg.remaining());
        text = length > 0 ? reinterpret_cast<const char*>(msg.data() + msg.pos()) : nullptr;
        if (!text) length = 0;
    }
    npc->OnTradeState(state, text, length);
}

// S2C_NPC_STATE_EFFECTS: {six u16 effect ids, npc id}.
void OnStateEffects(plat::ByteReader& msg) {
    int ids[6];
    for (int& e : ids) e = msg.u16();
    const uint32_t id = msg.u32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc || npc->IsClientPlayer() || npc->m_nRegion < 0) return;
    const KNpc* me = g_GetNpc(g_NpcLink().GetClientNpc());
    if (me && npc->m_nKind == kind_partner && npc->m_dwPlayerId == me->m_dwID) return;
    npc->SyncStateEffects(ids);
}

// S2C_NPC_STATE_GRAPHICS: {u8 menu state, npc id}.
void OnStateGraphics(plat::ByteReader& msg) {
    const int state = msg.u8();
    const uint32_t id = msg.u32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    npc->m_nMenuState = state;
    npc->m_Res.SetMenuStateFlag(state);
    Stamp(*npc);
}

// S2C_NPC_GOLD_TEMPLATE: {npc id, u16 template}; ordinary characters only.
void OnGoldTemplate(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int templateId = msg.u16();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (npc && npc->m_nKind == kind_normal) npc->SetGoldTemplate(templateId);
}

// S2C_NPC_CHANGE_FEATURE: {npc id, i16 template, u16 part 4, u8 part 4
// colour, u8 look serial, u32 parts 1-3, u32 part 5 | mode | change kind}.
void OnChangeFeature(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int16_t templateId = msg.i16();
    const uint16_t part4 = msg.u16();
    const uint8_t part4Colour = msg.u8();
    const uint8_t serial = msg.u8();
    const uint32_t parts = msg.u32();
    const uint32_t last = msg.u32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    KNpcLook look;
    look.mode = int((last >> 20) & 0xFF);
    look.changeActive = int(last >> 28);
    look.lookTemplate = templateId;
    for (int p = 0; p < 3; ++p) {
        look.parts[0][p][0] = int((parts >> (10 * p)) & 0x7F);
        look.parts[0][p][1] = int((parts >> (10 * p + 7)) & 0x07);
    }
    look.parts[0][3][0] = part4;
    look.parts[0][3][1] = part4Colour;
    look.parts[0][4][0] = int(last & 0x7F);
    look.parts[0][4][1] = int((last >> 7) & 0x07);
    npc->ChangeFeature(look, look.changeActive);
    npc->m_nLookSerial = serial;
}

// S2C_NPC_SAY: {u16 count, npc id, text ended by a zero byte}.
void OnSay(plat::ByteReader& msg) {
    msg.skip(2);
    const uint32_t id = msg.u32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    // The text ends at its zero byte or at the end of the message.
    const char* text = reinterpret_cast<const char*>(msg.data() + msg.pos());
    size_t length = 0;
    while (length < msg.remaining() && text[length]) ++length;
    if (length) npc->SetChatText(text, int(length));
}

// S2C_NPC_PROTECT_FLAGS: {npc id, u8 protected (bits 0-6), 5 bytes, u32
// synchronised flags}.
void OnProtectFlags(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int value = msg.u8() & 0x7F;
    msg.skip(5);
    const uint32_t flags = msg.u32();
    if (!msg.ok()) return;
    if (KNpc* npc = Known(id)) {
        npc->SetProtected(value);
        npc->SetSyncFlags(flags);
    }
}

// S2C_NPC_PROTECT: {npc id, u8 protected}.
void OnProtect(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int value = msg.u8();
    if (!msg.ok()) return;
    if (KNpc* npc = Known(id)) npc->SetProtected(value);
}

// S2C_NPC_RELATION_IDS: {npc id, u8 first, u32 second}.
void OnRelationIds(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int first = msg.u8();
    const uint32_t second = msg.u32();
    if (!msg.ok()) return;
    if (KNpc* npc = Known(id)) npc->SetRelationIds(first, second);
}

// S2C_NPC_FLY_TEXT: {npc id, u8 kind, i32 value}.
void OnFlyText(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int kind = msg.u8();
    const int32_t value = msg.i32();
    if (!msg.ok()) return;
    if (KNpc* npc = Known(id)) npc->AddFlyChar(kind, value);
}

// Variable messages: count, id and the fixed fields before any text or
// record.

}  // namespace

void RegisterNpcStateHandlers() {
    RegisterS2CHandler(S2C_NPC_SKILL_STATES, 21, OnSkillStates);
    RegisterS2CHandler(S2C_NPC_TRADE_STATE, 8, OnTradeState);
    RegisterS2CHandler(S2C_NPC_SAY, 7, OnSay);
    RegisterS2CHandler(S2C_NPC_STATE_EFFECTS, 0, OnStateEffects);
    RegisterS2CHandler(S2C_NPC_STATE_GRAPHICS, 0, OnStateGraphics);
    RegisterS2CHandler(S2C_NPC_GOLD_TEMPLATE, 0, OnGoldTemplate);
    RegisterS2CHandler(S2C_NPC_CHANGE_FEATURE, 0, OnChangeFeature);
    RegisterS2CHandler(S2C_NPC_PROTECT_FLAGS, 0, OnProtectFlags);
    RegisterS2CHandler(S2C_NPC_PROTECT, 0, OnProtect);
    RegisterS2CHandler(S2C_NPC_RELATION_IDS, 0, OnRelationIds);
    RegisterS2CHandler(S2C_NPC_FLY_TEXT, 0, OnFlyText);
}
