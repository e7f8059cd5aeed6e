// Numbers shared by the characters of the world: table size, kinds, doings
// (KNpcActState), commands (KNpcCommand) and resource actions.
#pragma once

#include <cstdint>

// MAX_NPC: g_Npc holds 256 records; index 0 means none, 1..255 are usable.
#include "core/KWorldStartup.h"

inline bool g_IsNpcIndex(int index) { return index > 0 && index < MAX_NPC; }

// Kinds of character.
enum NPC_KIND {
    kind_normal = 0,   // an ordinary NPC
    kind_player = 1,   // another player or the client's own character
    kind_partner = 2,  // a summoned pet
    kind_dialoger = 3, // object-like NPC: runs no AI
    kind_num = 7,      // the NPC set accepts kinds 0..6
};

constexpr int NPC_SERIES_NUM = 6;
constexpr int NPC_MAX_LEVEL = 255;
constexpr int NPC_MAX_TEMPLATE = 65534;
// The two player templates; -2 is the female one.
constexpr int NPC_TEMPLATE_MALE = -1;
constexpr int NPC_TEMPLATE_FEMALE = -2;
// Camps of the relation table.
constexpr int NPC_CAMP_NUM = 10;

// The doing: what the character is doing now.
enum KNpcActState {
    do_none = 0,
    do_stand = 1,
    do_walk = 2,
    do_run = 3,
    do_magic = 6,   // cast
    do_attack = 7,
    do_sit = 8,
    do_hurt = 9,
    do_death = 10,  // dying
    do_partner = 12,
    do_special = 14,
    do_rush = 18,
    do_childcast = 19,
    do_flash = 21,
    do_revive = 24,  // dead: the corpse
};

// The pending command.
enum KNpcCommand {
    cmd_none = 0,
    cmd_stand = 1,
    cmd_walk = 2,
    cmd_run = 3,
    cmd_jump = 4,
    cmd_skill = 5,
    cmd_sit = 8,
    cmd_death = 10,
    cmd_unready = 11,
    cmd_partner = 12,
    cmd_movedirect = 17,
    cmd_revive = 24,
};

// The animation the resource plays.
enum NPC_RES_ACTION {
    act_sit = 1,
    act_stand = 2,
    act_walk = 3,
    act_skill = 4,
    act_hurt = 5,
    act_death = 6,
};

// Who is drawn: the client character, another player, anyone else.
enum NPC_DISPLAY_CLASS {
    npc_class_client = 0,
    npc_class_player = 1,
    npc_class_other = 2,
};
