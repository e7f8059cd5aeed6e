// Client script functions about the player and its character: tasks, bits
// and bytes of values, place, life and mana, money, PK, skills, guild and
// partner, the player's bags.
#include <algorithm>
#include <cstdint>

#include "core/KScriptFuns.h"
#include "core/modules/IGuildModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IMapModule.h"
#include "core/modules/IPartnerModule.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "skill/KNpcSkillList.h"

namespace scriptfn {
namespace {

// Packs the group into the high 16 bits and the id into the low 16: group 2 with id 5 gives
// 0x00020005. The mask keeps a negative or large id from spilling into the group.
uint32_t TaskKey(int group, int id) {
    return (static_cast<uint32_t>(group) << 16) | (static_cast<uint32_t>(id) & 0xFFFF);
}

// Bits count from 1 at the lowest end, so bit 3 of 5 is 1 and bit 32 is the sign bit. Shifting as
// unsigned fills with zeros, and a bit outside 1..32 answers 0, which also avoids an undefined
// shift.
int BitOf(int32_t value, int bit) {
    return bit >= 1 && bit <= 32 ? static_cast<int>((static_cast<uint32_t>(value) >> (bit - 1)) & 1) : 0;
}

// Bytes count from 1 at the lowest end: byte 2 of 0x12345678 is 0x56. A byte outside 1..4 answers
// 0.
int ByteOf(int32_t value, int byte) {
    return byte >= 1 && byte <= 4 ? static_cast<int>((static_cast<uint32_t>(value) >> (8 * (byte - 1))) & 0xFF) : 0;
}

// Map id, x / 32 and y / 32 of a character.
int PushWorldPos(lua_State* L, const KNpc* npc) {
    int x = 0, y = 0, map = 0;
    if (npc) {
        npc->GetMapPos(&x, &y);
        map = g_Modules.map->SubWorldMapId(npc->m_nSubWorld);
    }
    Push(L, map);
    // Integer division drops the fraction, so x = 100 gives 3. Without a character all three
    // results are 0.
    Push(L, x / 32);
    Push(L, y / 32);
    return 3;
}

// The item query of the bag functions: genre and up to five more values;
// absent values match any.
void ReadQuery(lua_State* L, int32_t (&query)[6]) {
    // Only positions past the last argument become -1. An argument that is present but not a
    // number, such as nil, reads as 0 through Int and so does not act as the wildcard.
    for (int i = 0; i < 6; ++i) query[i] = i < Count(L) ? Int(L, i + 1) : -1;
}

}  // namespace

int GetTaskTemp(lua_State* L) {
    KPlayer* p = Player(L);
    // The id keeps its low 16 bits, so 65537 reads the same value as 1.
    return Push(L, p ? p->m_cTask.GetTempValue(Int(L, 1) & 0xFFFF) : 0);
}

int SetTaskTemp(lua_State* L) {
    // The value is the server's: the arguments are read and nothing changes.
    (void)Int(L, 1);
    (void)Int(L, 2);
    return 0;
}

int GetBit(lua_State* L) { return Push(L, BitOf(Int(L, 1), Int(L, 2))); }

int SetBit(lua_State* L) {
    const int32_t value = Int(L, 1);
    const int bit = Int(L, 2);
    (void)Int(L, 3);
    // A bit outside 1..32 hands the value back unchanged, whereas SetByte answers 0 for a bad byte
    // position.
    if (bit < 1 || bit > 32) return Push(L, value);
    return Push(L, static_cast<int32_t>(static_cast<uint32_t>(value) | (1u << (bit - 1))));
}

int GetTaskBit(lua_State* L) {
    KPlayer* p = Player(L);
    // Arguments 1 and 2 form the task key and argument 3 picks the bit, with the same numbering as
    // GetBit.
    return Push(L, p ? BitOf(p->m_cTask.GetValue(TaskKey(Int(L, 1), Int(L, 2))), Int(L, 3)) : 0);
}

int GetByte(lua_State* L) { return Push(L, ByteOf(Int(L, 1), Int(L, 2))); }

int SetByte(lua_State* L) {
    const uint32_t value = static_cast<uint32_t>(Int(L, 1));
    const int byte = Int(L, 2);
    if (byte < 1 || byte > 4) return Push(L, 0);
    const int shift = 8 * (byte - 1);
    // Clears the chosen byte, then inserts the low 8 bits of argument 3: 0x11223344 with byte 2
    // and 0xAB becomes 0x1122AB44.
    const uint32_t replaced = (value & ~(0xFFu << shift)) | ((static_cast<uint32_t>(Int(L, 3)) & 0xFF) << shift);
    return Push(L, static_cast<int32_t>(replaced));
}

int GetTaskByte(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? ByteOf(p->m_cTask.GetValue(TaskKey(Int(L, 1), Int(L, 2))), Int(L, 3)) : 0);
}

int GetWorldPos(lua_State* L) {
    KNpc* npc = nullptr;
    // Player fills npc only when it succeeds, so its result is tested before npc is used; the
    // getters below depend on the same order.
    return PushWorldPos(L, Player(L, &npc) ? npc : nullptr);
}

int GetNpcWorldPos(lua_State* L) {
    const int index = Int(L, 1);
    // Works on any character index from 1 to 255 and needs no current player. An index outside
    // that range gives three zeros instead of a lookup.
    return PushWorldPos(L, index >= 1 && index <= 255 ? g_GetNpc(index) : nullptr);
}

int GetWorldName(lua_State* L) {
    // Starts empty, so an argument that is not a number returns an empty string.
    char name[64] = "";
    if (IsNumber(L, 1)) g_SubWorldSet.GetMapName(Int(L, 1), name, sizeof name);
    // Ends the text within the buffer even if the lookup filled all 64 bytes.
    name[sizeof name - 1] = '\0';
    return Push(L, name);
}

int GetSex(lua_State* L) {
    KNpc* npc = nullptr;
    return Push(L, Player(L, &npc) ? npc->m_nFemale : 0);
}

int GetPlayerLevel(lua_State* L) {
    KNpc* npc = nullptr;
    return Push(L, Player(L, &npc) ? npc->m_nLevel : 0);
}

int GetExp(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? static_cast<double>(p->m_nExp) : 0);
}

int GetCurCamp(lua_State* L) {
    KNpc* npc = nullptr;
    return Push(L, Player(L, &npc) ? npc->m_nCurrentCamp : 0);
}

int GetFactionId(lua_State* L) {
    KPlayer* p = Player(L);
    // No player answers -1 here, not the 0 most getters in this group use.
    return Push(L, p ? p->m_cFaction.GetFaction() : -1);
}

int GetLife(lua_State* L) {
    KNpc* npc = nullptr;
    if (!Player(L, &npc)) return Push(L, 0);
    // The argument chooses current, maximum or base life; a missing one reads as 0 and gives
    // current life. GetMana uses the same numbering.
    switch (Int(L, 1)) {
    case 0: return Push(L, npc->m_nLife);
    case 1: return Push(L, npc->m_nLifeMax);
    case 2: return Push(L, npc->m_nLifeBase);
    default: return Push(L, 0);
    }
}

int SetLife(lua_State* L) {
    KNpc* npc = nullptr;
    if (!Player(L, &npc) || Int(L, 1) != 0) return 0;
    // std::clamp requires its upper bound not to be below its lower one, so a negative maximum is
    // raised to 0 first. With a maximum of 500, 900 becomes 500 and -5 becomes 0.
    npc->m_nLife = std::clamp(Int(L, 2), 0, std::max(npc->m_nLifeMax, 0));
    return 0;
}

int GetMana(lua_State* L) {
    KNpc* npc = nullptr;
    if (!Player(L, &npc)) return Push(L, 0);
    switch (Int(L, 1)) {
    case 0: return Push(L, npc->m_nMana);
    case 1: return Push(L, npc->m_nManaMax);
    case 2: return Push(L, npc->m_nManaBase);
    default: return Push(L, 0);
    }
}

int IsDead(lua_State* L) {
    KNpc* npc = nullptr;
    // Three answers are possible: -1 without a player, 1 dead, 0 alive.
    if (!Player(L, &npc)) return Push(L, -1);
    return Push(L, npc->IsDead() ? 1 : 0);
}

int GetFightState(lua_State* L) {
    KNpc* npc = nullptr;
    return Push(L, Player(L, &npc) ? npc->m_nFightMode : 0);
}

int GetCash(lua_State* L) { return Push(L, Player(L) ? g_Modules.items->GetMoney(0) : 0); }
int GetExtBagState(lua_State* L) { return Push(L, Player(L) ? g_Modules.items->GetExtBagRows() : 0); }
int GetExtRepState(lua_State* L) { return Push(L, Player(L) ? g_Modules.items->GetExtRepCount() : 0); }

int GetTask(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? p->m_cTask.GetValue(TaskKey(Int(L, 1), Int(L, 2))) : 0);
}

int GetPK(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? p->m_cPK.GetPKValue() : 0);
}

int GetPKState(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? p->m_cPK.GetMode() : 0);
}

int IsCanAddSkill(lua_State* L) {
    KPlayer* p = Player(L);
    if (!p) return Push(L, 0);
    const KNpcSkillList& skills = g_NpcSkillList(p->m_nIndex);
    const int skill = Int(L, 1);
    // A skill that cannot be learned answers -1. Otherwise 1 means its level is still 0 or less,
    // and 0 means it already has a level; 0 is also the answer without a player.
    if (!skills.CanLearnSkill(skill)) return Push(L, -1);
    return Push(L, skills.GetLevel(skill) <= 0 ? 1 : 0);
}

int HaveSkill(lua_State* L) {
    KPlayer* p = Player(L);
    return Push(L, p ? g_NpcSkillList(p->m_nIndex).HasSkill(Int(L, 1)) : 0);
}

int GetSkillState(lua_State* L) {
    KNpc* npc = nullptr;
    int level = 0, protect = 0, time = 0, valueC = 0;
    // Failure returns the single value -1 and success returns four values, so a script must check
    // the first result before using the others.
    if (!Player(L, &npc) || !npc->GetSkillStateInfo(Int(L, 1), &level, &protect, &time, &valueC, nullptr))
        return Push(L, -1);
    Push(L, level);
    Push(L, protect);
    Push(L, time);
    Push(L, valueC);
    return 4;
}

int ClearCDTime(lua_State* L) {
    if (KPlayer* p = Player(L)) g_NpcSkillList(p->m_nIndex).ClearCooldowns();
    return 0;
}

int GuildGetId(lua_State* L) { return Push(L, Player(L) ? g_Modules.guild->GuildId() : 0); }

int GetCurPartner(lua_State* L) {
    return Push(L, Player(L) && g_Modules.partners->HasSummonedPartner() ? 1 : 0);
}

// The test of Player comes first, so the item module is not asked without a valid player, and a
// negative count is reported as 0.
int CountFreeBagCell(lua_State* L) { return Push(L, Player(L) ? std::max(g_Modules.items->CountFreeBagCells(), 0) : 0); }

int GetItemCountInBags(lua_State* L) {
    if (!Player(L)) return Push(L, 0);
    int32_t query[6];
    ReadQuery(L, query);
    return Push(L, std::max(g_Modules.items->CountItemsInBags(query), 0));
}

int GetItemCountInReps(lua_State* L) {
    if (!Player(L)) return Push(L, 0);
    int32_t query[6];
    ReadQuery(L, query);
    return Push(L, std::max(g_Modules.items->CountItemsInReps(query), 0));
}

int GetItemInBags(lua_State* L) {
    if (!Player(L)) return Push(L, 0);
    int32_t query[6];
    ReadQuery(L, query);
    // The module's answer is passed on as it stands, with no raising of negative values to 0 as
    // the counting functions do.
    return Push(L, g_Modules.items->FindItemInBags(query));
}

}  // namespace scriptfn
