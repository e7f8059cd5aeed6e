// The server messages about characters' skills: casts of other characters
// and their effects, cool-downs, special states and single attributes put
// on a character.  Every value that names a table entry (state ids,
// attribute ids, character indexes) is range-checked where it is used.
#include <cstdint>

#include "core/WorldRegistrations.h"
#include "npc/Npc.h"
#include "protocol/S2CDispatch.h"
#include "skill/KFightSkill.h"
#include "skill/KMagicAttribApply.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillCast.h"
#include "skill/KSpecialState.h"

namespace {

using npcsync::Known;
using npcsync::Stamp;

struct CastMessage {
    uint32_t caster = 0;
    int32_t skillId = 0, level = 0, x = 0, y = 0;
};

// Reads the cast layout {caster id, skill id, level, x, y}; x = -1 names a
// target id in y, which must be a known character in a region and is
// replaced by its index.  False when the message is to be ignored.
bool ReadCast(plat::ByteReader& msg, CastMessage& c) {
    c.caster = msg.u32();
    c.skillId = msg.i32();
    c.level = msg.i32();
    c.x = msg.i32();
    c.y = msg.i32();
    if (!msg.ok()) return false;
    if (c.x >= 0) return c.y >= 0;
    if (c.x != -1) return false;
    KNpc* target = Known(uint32_t(c.y));
    if (!target || target->m_nRegion < 0) return false;
    c.y = target->m_nIndex;
    return true;
}

// S2C_NPC_SKILL_CAST (25 bytes): another character starts to cast.
void OnNpcSkillCast(plat::ByteReader& msg) {
    CastMessage c;
    if (!ReadCast(msg, c)) return;
    KNpc* caster = Known(c.caster);
    if (!caster) return;
    KNpcSkillList& list = g_NpcSkillList(caster->m_nIndex);
    if (!caster->IsClientPlayer()) {
        if (!list.HasSkill(c.skillId))
            list.AddSkill(c.skillId, c.level, 0, 0, 0);
        else
            list.SetSkillLevel(c.skillId, c.level);
        caster->SendCommand(cmd_none);
        caster->OnServerCommand(cmd_skill, c.x, c.y, c.skillId, 0);
        Stamp(*caster);
        ++caster->m_nChangeCounter;
        return;
    }
    if (caster->m_nDoing != do_flash || caster->m_nActiveSkill != c.skillId) return;
    if (const KFightSkill* s = list.GetSkill(c.skillId, -1))
        caster->m_nFrames = g_SaturateInt(int64_t(caster->m_nFrames) + s->GetLaunchDelay(0, caster->m_nIndex));
}

// S2C_SKILL_CAST (25 bytes): the effect of a cast is created at once.
void OnSkillCast(plat::ByteReader& msg) {
    CastMessage c;
    if (!ReadCast(msg, c)) return;
    KNpc* caster = Known(c.caster);
    if (!caster) return;
    g_NpcCastSkill(caster->m_nIndex, c.skillId, c.x, c.y, c.level, 0, 0);
}

// S2C_NPC_SPECIAL_STATE (22 bytes): {npc id, u8 state, i32 hurt 1, i32 hurt
// 2, i32 value, i32 time}.
void OnSpecialState(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int state = msg.u8();
    const int32_t h1 = msg.i32(), h2 = msg.i32(), value = msg.i32(), time = msg.i32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    g_OnSyncSpecialState(*npc, state, value, time, h1, h2);
    Stamp(*npc);
}

// S2C_NPC_ITEM_ATTRIBS (21 bytes): {npc id, attribute id, three values}.
void OnItemAttribs(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    KMagicAttrib a;
    a.nAttribType = msg.i32();
    for (int32_t& v : a.nValue) v = msg.i32();
    if (!msg.ok() || a.nAttribType <= 0) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    KMagicAttribProcessor::Apply(0, npc->m_nIndex, 0, a, 0);
}

// S2C_SKILL_COOLDOWN (13 bytes): {npc id, skill id, wait in frames}.
void OnSkillCooldown(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int32_t skillId = msg.i32(), wait = msg.i32();
    if (!msg.ok()) return;
    KNpc* npc = Known(id);
    if (!npc) return;
    g_NpcSkillList(npc->m_nIndex).SetNextCastTime(skillId, int(g_NpcLink().GetFrame()), wait);
}

}  // namespace

void RegisterSkillListHandlers() {
    RegisterS2CHandler(S2C_NPC_SKILL_CAST, 0, OnNpcSkillCast);
    RegisterS2CHandler(S2C_SKILL_CAST, 0, OnSkillCast);
    RegisterS2CHandler(S2C_NPC_SPECIAL_STATE, 0, OnSpecialState);
    RegisterS2CHandler(S2C_NPC_ITEM_ATTRIBS, 0, OnItemAttribs);
    RegisterS2CHandler(S2C_SKILL_COOLDOWN, 0, OnSkillCooldown);
}
