// The relation service: may this character act on that one.  Sixteen named
// predicates between two characters, three predicate words {all, any, none}
// built from them, the fixed table of relation codes by kind and camp, and
// the callers' short flags.  Built once by g_InitRelations at start-up (the
// table is also built on first use), read only afterwards; main thread only.
#pragma once

#include <cstdint>

class KNpc;

// Relation codes of the table and of g_GetNpcRelation.
enum KNpcRelationCode {
    relation_none = 1,
    relation_self = 2,
    relation_ally = 4,
    relation_enemy = 8,
    relation_obj = 16,
};

// Predicate bits (the keywords "self" .. "enemy" of the relation settings).
enum KNpcRelationBit {
    rel_self = 0,
    rel_obj,
    rel_npc,
    rel_partner,
    rel_player,
    rel_hide,
    rel_freeze,
    rel_dead,
    rel_team,
    rel_camp,
    rel_white,
    rel_friend,
    rel_family,
    rel_tong,
    rel_union,
    rel_enemy,
    rel_count,
};

// Callers' short flags: 31 no condition, 13 npcs and players but not self;
// otherwise 2 self, 4 allies, 8 enemies, 16 include objects, 32 players
// only, 64 include hidden characters.
struct KRelationMask {
    int32_t all = 0;
    int32_t any = 0;
    int32_t none = 0;
};

int g_InitRelations();
// The code of the table cell [kind a][kind b][camp a][camp b]; a kind
// outside 0..6 or a camp outside 0..9 has no relation (1).
int g_RelationTableCode(int kindA, int kindB, int campA, int campB);
KRelationMask g_NpcRelationMask(int flags);
// One predicate of a towards b (bit 0..15; other bits never hold).
bool g_NpcRelationPredicate(const KNpc& a, const KNpc& b, int bit);
// The three-word test: every predicate of all, one of any (when not 0), none
// of none.  Indexes outside 1..255 fail.
int g_NpcRelationCheck(int a, int b, int32_t all, int32_t any, int32_t none);
int g_NpcRelation(int a, int b, int flags);
// 2 self, else 16 object, else 8 enemy, else 4 team, else 1.
int g_GetNpcRelation(int a, int b);
