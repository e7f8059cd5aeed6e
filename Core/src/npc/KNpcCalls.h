// Narrow calls from the characters into the skills, the AI, the player and
// the partner code.  Until those parts plug themselves in, every call does
// nothing and reports "no skill", "no AI", "nothing learnt": the record and
// the per-tick step stay right without them.
#pragma once

#include <cstdint>

class KNpc;

// Values of a skill at a level that the doings read (GetSkillValue).
enum NPC_SKILL_VALUE {
    npc_skill_param1 = 0,       // rush length, flash range
    npc_skill_param2 = 1,       // flash frames; 1: child skill aimed at the destination
    npc_skill_child_id = 2,     // the child skill, 0 none
    npc_skill_child_num = 3,    // rounds of child casts for this NPC
    npc_skill_launch_delay = 4, // launch delay of missile `arg` for this NPC
    npc_skill_type = 5,         // skill type (0 missiles, 1 instant ...)
    npc_skill_rush_state = 6,   // the skill state a rush puts on, 0 none
};

struct KNpcCalls {
    // Level of a learnt skill (0: not learnt).
    int (*GetSkillLevel)(KNpc& npc, int skillId) = nullptr;
    // Attack radius of a skill at a level (the attack range word).
    int (*GetSkillRange)(KNpc& npc, int skillId, int level) = nullptr;
    // Casts the active skill at (x, y); 1 when the cast went out.
    int (*CastSkill)(KNpc& npc, int skillId, int level, int x, int y) = nullptr;
    // Pre-cast, physical, action and cast-time facts of a skill.
    int (*GetCastActionId)(int skillId, int level) = nullptr;
    int (*IsPhysical)(int skillId, int level) = nullptr;
    // One of NPC_SKILL_VALUE (0 when unknown).
    int (*GetSkillValue)(KNpc& npc, int skillId, int level, int what, int arg) = nullptr;
    // The AI's per-tick operation (only while ready and not kind 3).
    void (*AiActivate)(KNpc& npc) = nullptr;
    // Takes a skill state's attributes off again when it ends.
    void (*RemoveStateAttribs)(KNpc& npc, int skillId, int level) = nullptr;
    // A special state ends (index 0..5).
    void (*EndSpecialState)(KNpc& npc, int state) = nullptr;
    // Hands a partner's death to its partner control.
    void (*PartnerDeath)(KNpc& npc) = nullptr;
    // Partner feeding check every 90 ticks.
    void (*PartnerAutoFeed)(KNpc& npc) = nullptr;
    // The client character's carried weight has reached its limit.
    int (*IsOverloaded)(KNpc& npc) = nullptr;
    // The client character is in its action delay.
    int (*InActionDelay)(KNpc& npc) = nullptr;
    // The player's run flag.
    int (*IsRunMode)(KNpc& npc) = nullptr;
    // Copies camps and fight mode to the client's summoned partners.
    void (*SyncPartners)(KNpc& npc) = nullptr;
    // The client character may cast the skill now (fight mode or a peace
    // skill, cool-down over, cast check and cost passed).
    int (*CanCast)(KNpc& npc, int skillId) = nullptr;
    // The skill is an aura.
    int (*IsAura)(int skillId) = nullptr;
    // Stops automatic path-finding and auto-play moves.
    void (*StopAutoPath)() = nullptr;
    // Delivers a chat text on a channel (-1: the system) from a sender.
    void (*SendChannelText)(int channel, const char* sender, const char* text, int length) = nullptr;
};

// The calls in force; members left null do nothing.
KNpcCalls& g_NpcCalls();
