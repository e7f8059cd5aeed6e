// The small world of the shell's tests: the client player and its
// character, another player and a monster in the character set, a few
// skills with damage, and window class scripts whose calls are recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/KScriptMgr.h"
#include "core/iCoreShell.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IReputeModule.h"
#include "engine/KFilePath.h"
#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "item/KPlayerItems.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSet.h"
#include "pick/KPickInput.h"
#include "shell/KShellCommon.h"
#include "skill_world.h"
#include "social/KPlayerGuild.h"

namespace shelltest {

using skilltest::Table;

constexpr int kBolt = 10, kAura = 11, kLeftOnly = 12, kFire = 15, kBlaze = 16;
// These are places in the character set. SetUp adds characters until kWolf is reached and removes
// those below kMe, so the three must stay consecutive with kMe lowest and kWolf highest.
constexpr int kMe = 5, kAnn = 6, kWolf = 7;
// Server ids differ from the set places 6 and 7, so a result shows which of the two a call used.
constexpr uint32_t kAnnId = 0x0606, kWolfId = 0x0707;

// Calls of the test scripts land here through a client script function.
inline std::vector<std::string> g_ScriptCalls;
// Joins the script's arguments with commas, so ShellTestRecord('Hit', 'x', 'y') is stored as
// Hit,x,y. An argument that lua_tostring cannot turn into text, such as nil or a table, becomes a
// question mark instead of a null pointer in the string.
inline int RecordCall(lua_State* L) {
    std::string line;
    for (int i = 1; i <= lua_gettop(L); ++i) line += (i > 1 ? "," : "") + std::string(lua_tostring(L, i) ? lua_tostring(L, i) : "?");
    g_ScriptCalls.push_back(line);
    return 0;
}
const TLua_Funcs kRecordFuns[] = {{"ShellTestRecord", RecordCall}};
// Being constants at namespace scope, this object and its table exist once per source file that
// includes the header, while the inline g_ScriptCalls is one list shared by all of them.
const ClientScriptFunctions kFuns(kRecordFuns);

// Answers for place 10 alone; a caller asking for another place gets 0, the same as with no horse
// set.
struct HorseItems final : IItemModule {
    int EquippedItemAt(int place) override { return place == 10 ? horse : 0; }
    int horse = 0;
};

class ShellIds : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        // The list is global and outlives a fixture, so calls recorded by the previous test must
        // go first.
        g_ScriptCalls.clear();
        Table t;
        skilltest::SkillRow(t, kBolt, "Bolt", {{"SkillType", "0"}, {"StartPosition", "1"}, {"SkillIcon", "bolt_icon.spr"}});
        skilltest::SkillRow(t, kAura, "Aura", {{"SkillType", "2"}, {"LRSkill", "2"}, {"IsAura", "1"}});
        skilltest::SkillRow(t, kLeftOnly, "Left", {{"SkillType", "0"}, {"LRSkill", "1"}});
        skilltest::SkillRow(t, kFire, "Fire", {{"IsDamage", "1"}, {"LvlSetting1", "firedamage_v"}, {"LvlData1", "10,3,20"}});
        skilltest::SkillRow(t, kBlaze, "Blaze",
                            {{"IsDamage", "1"}, {"LvlSetting1", "firedamage_v"}, {"LvlData1", "30,3,40"},
                             {"LvlSetting2", "colddamage_v"}, {"LvlData2", "5,0,8"}});
        // Two scripts define Hit, one in the window class folder and one outside it. The second
        // records only the word evil, so a call that reached the wrong file can be told from the
        // result.
        LoadTable(t, {{"\\script\\ui\\class\\probe.lua",
                       "function Hit(a, b) ShellTestRecord('Hit', a, b) end\n"
                       "function HitText(s, a, b) ShellTestRecord('HitText', s, a, b) end\n"},
                      {"\\script\\evil.lua", "function Hit(a, b) ShellTestRecord('evil') end\n"},
                      {"\\script\\ui\\class\\menuaction.lua",
                       "function OnViewPos(id) ShellTestRecord('OnViewPos', id) end\n"},
                      {"\\script\\ui\\class\\selectnpc.lua",
                       "function OnSelectNpc(id) ShellTestRecord('OnSelectNpc', id) end\n"
                       "function OnSelectMySelf() ShellTestRecord('OnSelectMySelf') end\n"},
                      {"\\script\\task\\taskpanel.lua",
                       "function LoadTaskList(v) ShellTestRecord('LoadTaskList', v) end\n"
                       "function LoadTaskIntro(v) ShellTestRecord('LoadTaskIntro', v) end\n"}});
        LendNetClient();
        g_Modules.items = &items;

        // The characters are the set's, so that searches by name and the
        // players in view find them.
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        // Both tables hold a header line and no rows, and they are written before NpcSet.Init
        // runs.
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\n");
        ASSERT_EQ(NpcSet.Init(), 1);
        // AddNpc must hand out 1 to 7 in order, or the constants would name other characters. The
        // fillers 1 to 4 are then removed, which leaves places 5, 6 and 7 in use.
        for (int i = 1; i <= kWolf; ++i) ASSERT_EQ(NpcSet.AddNpc(0, 0xFFFF0001u, 0, -1, 0, 0, 0, 0, 0), i);
        for (int i = 1; i < kMe; ++i) NpcSet.Remove(i);
        KNpc& me = Place(kMe, 768, 704, true);
        std::strcpy(me.m_szName, "Hero");
        // The title has 43 characters, so a 32-byte field of a record can hold only its beginning.
        std::strcpy(me.m_szTitle, "A title longer than thirty-two bytes in all");
        me.m_nTemplateId = NPC_TEMPLATE_MALE;
        me.m_dwPlayerId = 0x77;
        me.m_nLevel = 42;
        // Life stands at half and mana at a tenth of the maximum, so swapped fields or a mixed-up
        // maximum give different numbers.
        me.m_nLifeMax = 500, me.m_nLife = 250, me.m_nManaMax = 300, me.m_nMana = 30;
        me.m_PlayerValues[3] = 0x0209;  // display bytes 9 and 2
        me.m_dwGuildId = 0x55;
        me.m_nDir = 17;
        me.SetCamp(1);
        me.SetCurrentCamp(1);
        me.m_Defence.total = 33;
        me.m_DamageKinds[2].res = 40, me.m_DamageKinds[2].resMax = 30;  // cold above its maximum
        me.m_DamageKinds[3].res = 10, me.m_DamageKinds[3].resMax = 75;
        KNpc& ann = Place(kAnn, 800, 704);
        ann.m_nKind = kind_player;
        std::strcpy(ann.m_szName, "Ann");
        ann.m_nFemale = 1;
        ann.m_nTemplateId = NPC_TEMPLATE_FEMALE;
        ann.m_nLifeMax = 80, ann.m_nLife = 20;
        ann.m_dwPlayerId = 0x66;
        ann.m_dwGuildId = 0x99;
        ann.m_nStall = 1;
        ann.SetCamp(1);
        ann.SetCurrentCamp(1);
        NpcSet.SetNpcId(kAnn, kAnnId);
        KNpc& wolf = Place(kWolf, 900, 704);
        std::strcpy(wolf.m_szName, "Wolf");
        wolf.SetCamp(5);
        wolf.SetCurrentCamp(5);
        NpcSet.SetNpcId(kWolf, kWolfId);

        // The player record refers to its character by place in the set, so m_nIndex must match
        // the place filled above.
        KPlayer& player = g_Player[1];
        player.m_nIndex = kMe;
        player.m_dwID = 0x11223344;
        player.m_cFaction.SetFaction(2);
        g_PlayerItems.SetMoney(1234, 5678);
        g_PlayerItems.SetExtBagRows(3);
        g_PlayerItems.SetExtRepCount(2);
        player.m_CurAttrib[0] = 11, player.m_CurAttrib[3] = 14;
        player.m_nExp = 900, player.m_nNextLevelExp = 4000;
        player.m_nLeadLevel = 4, player.m_nLeadExp = 70, player.m_nNextLeadExp = 200;
        player.m_nRunMode = 1;
        // Comes after LoadTable, which supplies the rows for these ids, and after kMe has been
        // placed.
        for (int id : {kBolt, kAura, kLeftOnly, kFire, kBlaze}) List(kMe).AddSkill(id, 1, 0, 0, 0);
    }
    // Releases what this fixture added on top of SkillWorld before the base takes down its own
    // part.
    void TearDown() override {
        g_PlayerGuild().Clear();
        g_ScriptMgr.Release();
        NpcSet.Release();
        SkillWorld::TearDown();
    }
    static intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }
    // Counts the sent packets whose first byte is the given id. The empty check stands first
    // because p[0] must not be read from an empty packet.
    size_t SentOf(uint8_t id) const {
        size_t n = 0;
        for (const auto& p : net.sent) n += !p.empty() && p[0] == id;
        return n;
    }

    HorseItems items;
};

// A text field of 32 bytes as far as its end.
inline std::string Text(const char* field) { return std::string(field, strnlen(field, 32)); }

// A record filled with a mark, so that fields a query must not write show.
template <size_t N>
struct Marked {
    // A four-byte field left alone reads 0xABABABAB afterwards, which differs from a field the
    // query set to 0.
    Marked() { bytes.fill(0xAB); }
    template <typename T>
    T* As() {
        // A record larger than the buffer stops the build instead of letting a query write past
        // the end.
        static_assert(sizeof(T) <= N);
        return reinterpret_cast<T*>(bytes.data());
    }
    intptr_t P() { return reinterpret_cast<intptr_t>(bytes.data()); }
    // The alignment lets the bytes be viewed as a record with eight-byte members, such as
    // pointers.
    alignas(8) std::array<uint8_t, N> bytes;
};

}  // namespace shelltest
