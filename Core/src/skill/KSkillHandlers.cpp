// The server message that adds, removes and updates the client player's
// skills, and the neighbours in force.
#include <cstdint>

#include "core/WorldRegistrations.h"
#include "protocol/S2CDispatch.h"
#include "skill/KSkillNeighbours.h"

namespace {

KSkillNeighbours* g_Neighbours = nullptr;

// S2C_SKILL_DATA (variable length): {u16 length, u8 sub-type, i32 skill id,
// i32 level or experience, i32 experience, i32 slot}; the fields after the
// skill id are read only by the sub-types that use them.
constexpr uint32_t kSkillDataMin = 8;  // id, length, sub-type, skill id

enum SKILL_DATA_SUB { SKILL_DATA_ADD = 0, SKILL_DATA_REMOVE, SKILL_DATA_LEVEL, SKILL_DATA_EXP };

void g_OnSkillPacket(plat::ByteReader& msg) {
    msg.u16();
    const uint8_t sub = msg.u8();
    const int32_t skillId = msg.i32();
    if (!msg.ok()) return;
    KSkillNeighbours& n = g_SkillNeighbours();
    switch (sub) {
        case SKILL_DATA_ADD: {
            const int32_t level = msg.i32();
            const int32_t exp = msg.i32();
            const int32_t slot = msg.i32();
            if (msg.ok()) n.AddSkill(skillId, level, exp, slot);
            break;
        }
        case SKILL_DATA_REMOVE:
            n.RemoveSkill(skillId);
            break;
        case SKILL_DATA_LEVEL: {
            const int32_t level = msg.i32();
            if (msg.ok()) n.SetSkillLevel(skillId, level);
            break;
        }
        case SKILL_DATA_EXP: {
            const int32_t exp = msg.i32();
            if (msg.ok()) n.SetSkillExp(skillId, exp);
            break;
        }
        default:
            break;  // later sub-types change nothing
    }
}

}  // namespace

KSkillNeighbours& g_SkillNeighbours() { return g_Neighbours ? *g_Neighbours : g_SkillListNeighbours(); }

void g_SetSkillNeighbours(KSkillNeighbours* neighbours) { g_Neighbours = neighbours; }

void RegisterSkillHandlers() {
    RegisterS2CHandler(S2C_SKILL_DATA, kSkillDataMin, g_OnSkillPacket);
}
