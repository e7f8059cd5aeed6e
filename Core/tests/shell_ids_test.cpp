// The shell's multiplexed operations against a small world prepared here:
// the client player and its character, another player, a monster, a few
// skills, window class scripts.  Every id of every operation is called; the
// data queries, operation requests and the list, map, team and territory
// answers are checked from tables; ids out of range and missing records are
// refused; class scripts and sounds are held to their folders.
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
#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSet.h"
#include "pick/KPickInput.h"
#include "shell/KShellCommon.h"
#include "skill_world.h"

namespace {

using skilltest::Table;

constexpr int kBolt = 10, kAura = 11, kLeftOnly = 12;
constexpr int kMe = 5, kAnn = 6, kWolf = 7;
constexpr uint32_t kAnnId = 0x0606, kWolfId = 0x0707;

// Calls of the test scripts land here through a client script function.
std::vector<std::string> g_ScriptCalls;
int RecordCall(lua_State* L) {
    std::string line;
    for (int i = 1; i <= lua_gettop(L); ++i) line += (i > 1 ? "," : "") + std::string(lua_tostring(L, i) ? lua_tostring(L, i) : "?");
    g_ScriptCalls.push_back(line);
    return 0;
}
const TLua_Funcs kRecordFuns[] = {{"ShellTestRecord", RecordCall}};
const ClientScriptFunctions kFuns(kRecordFuns);

struct HorseItems final : IItemModule {
    int EquippedItemAt(int place) override { return place == 10 ? horse : 0; }
    int horse = 0;
};

// The chat lists as calls.
struct ChatCalls final : IChatModule {
    int SendChat(const KUiChatRecord* r, const char* text) override {
        return Log("say " + std::to_string(r->wTextLength) + " " + text);
    }
    int SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* r, const char* text) override {
        char header[16];
        std::snprintf(header, sizeof header, "%02X%02X%02X%02X", r->header[0], r->header[1], r->header[2], r->header[3]);
        return Log("private " + std::to_string(id) + " " + std::to_string(value) + " " + std::to_string(r->byFlag) +
                   "/" + std::to_string(r->byHeaderLength) + "/" + std::to_string(r->wTextLength) + " " + header +
                   " " + std::to_string(std::strlen(text)));
    }
    void SetChatTarget(int kind, int a, int b) override {
        Log("target " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void SwitchChannel(int channel, int on) override { Log("channel " + std::to_string(channel) + " " + std::to_string(on)); }
    int CheckChatCost(int kind, int show) override { return Log("cost " + std::to_string(kind) + " " + std::to_string(show)) + 1; }
    int CreateGroup(const char* name) override { return Log(std::string("create ") + name); }
    int RenameGroup(int group, const char* name) override { return Log("rename " + std::to_string(group) + " " + name); }
    int DeleteGroup(int group) override { return Log("delete " + std::to_string(group)); }
    int RemoveFriend(uint32_t id, int group) override { return Log("remove " + std::to_string(id) + " " + std::to_string(group)); }
    int FindFriendGroup(uint32_t id) override { return id == 0x66 ? 2 : -1; }
    int MoveFriend(uint32_t id, int from, int to) override {
        return Log("move " + std::to_string(id) + " " + std::to_string(from) + " " + std::to_string(to));
    }
    int NextGroup(int index, KUiFriendGroup* out) override {
        if (index > 3) return -1;
        out->nCount = 2;
        return 3;
    }
    int GetGroupMembers(int group, KUiPlayerEntry*, int capacity) override {
        return Log("members " + std::to_string(group) + " " + std::to_string(capacity));
    }
    int Log(const std::string& line) {
        calls.push_back(line);
        return 1;
    }
    std::vector<std::string> calls;
};

class ShellIds : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        g_ScriptCalls.clear();
        Table t;
        skilltest::SkillRow(t, kBolt, "Bolt", {{"SkillType", "0"}, {"StartPosition", "1"}});
        skilltest::SkillRow(t, kAura, "Aura", {{"SkillType", "2"}, {"LRSkill", "2"}, {"IsAura", "1"}});
        skilltest::SkillRow(t, kLeftOnly, "Left", {{"SkillType", "0"}, {"LRSkill", "1"}});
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
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\n");
        ASSERT_EQ(NpcSet.Init(), 1);
        for (int i = 1; i <= kWolf; ++i) ASSERT_EQ(NpcSet.AddNpc(0, 0xFFFF0001u, 0, -1, 0, 0, 0, 0, 0), i);
        for (int i = 1; i < kMe; ++i) NpcSet.Remove(i);
        KNpc& me = Place(kMe, 768, 704, true);
        std::strcpy(me.m_szName, "Hero");
        std::strcpy(me.m_szTitle, "A title longer than thirty-two bytes in all");
        me.m_nTemplateId = NPC_TEMPLATE_MALE;
        me.m_dwPlayerId = 0x77;
        me.m_nLevel = 42;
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

        KPlayer& player = g_Player[1];
        player.m_nIndex = kMe;
        player.m_dwID = 0x11223344;
        player.m_cFaction.SetFaction(2);
        player.m_cMoney = {1234, 5678, 3, 2};
        player.m_CurAttrib[0] = 11, player.m_CurAttrib[3] = 14;
        player.m_nExp = 900, player.m_nNextLevelExp = 4000;
        player.m_nLeadLevel = 4, player.m_nLeadExp = 70, player.m_nNextLeadExp = 200;
        player.m_nRunMode = 1;
        for (int id : {kBolt, kAura, kLeftOnly}) List(kMe).AddSkill(id, 1, 0, 0, 0);
    }
    void TearDown() override {
        g_ScriptMgr.Release();
        NpcSet.Release();
        SkillWorld::TearDown();
    }
    static intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }
    size_t SentOf(uint8_t id) const {
        size_t n = 0;
        for (const auto& p : net.sent) n += !p.empty() && p[0] == id;
        return n;
    }

    HorseItems items;
};

// A text field of 32 bytes as far as its end.
std::string Text(const char* field) { return std::string(field, strnlen(field, 32)); }

// A record filled with a mark, so that fields a query must not write show.
template <size_t N>
struct Marked {
    Marked() { bytes.fill(0xAB); }
    template <typename T>
    T* As() {
        static_assert(sizeof(T) <= N);
        return reinterpret_cast<T*>(bytes.data());
    }
    intptr_t P() { return reinterpret_cast<intptr_t>(bytes.data()); }
    alignas(8) std::array<uint8_t, N> bytes;
};

TEST_F(ShellIds, EveryIdOfEveryOperationTakesMissingRecordsAndOnlyKnownIdsAnswer) {
    iCoreShell* shell = Shell();
    // With null records and zero arguments every id answers without touching
    // memory it was not given (the sanitizers watch this loop).
    for (int id = -3; id < 140; ++id) {
        SCOPED_TRACE(id);
        shell->QueryData(id, 0, 0);
        shell->QueryList(id, 0, 0);
        shell->TeamAction(id, 0, 0);
        shell->GuildAction(id, 0, 0);
        shell->SceneAction(id, 0, 0);
        shell->ItemOperation(id, nullptr, 0);
        shell->TradeOperation(id, 0, 0);
        if (id != ACT_EXIT_GAME && id != ACT_LEAVE_WORLD) shell->DoAction(id, 0, 0);
    }
    // Ids outside each table answer 0, whatever the arguments.
    Marked<256> any;
    for (int id : {-1, 0, 10, 20, 27, 47, 62, 63, 64, 71, 72, 73, 77, 80, 99, 127, 128, 100000})
        EXPECT_EQ(shell->QueryData(id, any.P(), any.P()), 0) << "query " << id;
    for (int id : {-1, 0, 40, 67, 68, 93, 127, 128, 100000})
        EXPECT_EQ(shell->DoAction(id, any.P(), any.P()), 0) << "action " << id;
    for (int id : {-1, 36, 127, 100000}) EXPECT_EQ(shell->QueryList(id, any.P(), 1), 0) << "list " << id;
    for (int id : {-1, 18, 100000}) EXPECT_EQ(shell->TeamAction(id, any.P(), 1), 0) << "team " << id;
    for (int id : {-1, 12 + 1, 100000}) EXPECT_EQ(shell->GuildAction(id, any.P(), 1), 0) << "guild " << id;
    for (int id : {-1, 12, 100000}) EXPECT_EQ(shell->SceneAction(id, any.P(), 1), 0) << "scene " << id;
    EXPECT_EQ(std::count(any.bytes.begin(), any.bytes.end(), 0xAB), 256) << "an unknown id wrote into the record";
    // Ids that do nothing answer 1.
    for (int id : {15, 19, 20, 51, 66, 75, 76, 77, 78, 79, 80, 81, 83, 84, 85})
        EXPECT_EQ(shell->DoAction(id, 0, 0), 1) << "action " << id;
    // Queries that fill a record answer 0 without one.
    for (int id : {QRY_PLAYER_BASE_INFO, QRY_PLAYER_RUNTIME_ATTRIB, QRY_PLAYER_FIGHT_INFO, QRY_SHORTCUT_SKILLS,
                   QRY_ROUTE_SKILLS, QRY_LEFT_SKILLS, QRY_RIGHT_SKILLS, QRY_SKILL_LIST, QRY_LEADERSHIP, QRY_MAP_NAME,
                   QRY_BATTLE_REPORT, QRY_TIME64, QRY_EMPTY_OBJECT})
        EXPECT_EQ(shell->QueryData(id, 0, 0), 0) << "query " << id;
    EXPECT_EQ(shell->SceneAction(SACT_MAP_INFO, 0, 0), 0);
}

TEST_F(ShellIds, DataQueriesReadThePreparedWorld) {
    iCoreShell* shell = Shell();
    auto map = std::make_unique<KMapRecord>();
    std::strcpy(map->MapName, "A map name that is longer than the thirty-two bytes of the buffer");
    ASSERT_TRUE(g_SubWorldSet.AddMap(53, std::move(map)));
    g_Npc[kMe].m_nDoing = do_sit;
    g_Player[1].m_cPK.SetMode(2, 3, 0);
    g_Player[1].m_nStallState = 2;

    struct Case {
        const char* what;
        int id;
        intptr_t param2;
        int result;
        std::function<void(Marked<2048>&)> check;
    };
    const Case cases[] = {
        {"own base info", QRY_PLAYER_BASE_INFO, 0, 1,
         [](Marked<2048>& r) {
             const auto* b = r.As<KUiRoleBasics>();
             EXPECT_EQ(Text(b->szName), "Hero");
             EXPECT_EQ(Text(b->szTitle), "A title longer than thirty-two ") << "cut and terminated";
             EXPECT_EQ(b->uId, 0x77u);
             EXPECT_EQ(b->byClass, 2);
             EXPECT_EQ(b->byFemale, 0);
             EXPECT_EQ(b->nPortrait, 9);
             EXPECT_EQ(b->uTerritoryId, 0x55u);
             EXPECT_EQ(reinterpret_cast<const uint8_t*>(&b->wTaskValue)[1], 0xAB) << "the byte after it is not written";
         }},
        {"another player's base info", QRY_PLAYER_BASE_INFO, kAnnId, 1,
         [](Marked<2048>& r) {
             const auto* b = r.As<KUiRoleBasics>();
             EXPECT_EQ(Text(b->szName), "Ann");
             EXPECT_EQ(b->byFemale, 1);
             EXPECT_EQ(b->byClass, 0);
             EXPECT_EQ(b->uTerritoryId, 0u) << "only the client's territory";
             EXPECT_EQ(b->wTaskValue, 0xABAB) << "the group value is the client's only";
         }},
        {"an unknown id clears four fields only", QRY_PLAYER_BASE_INFO, 0x999, 1,
         [](Marked<2048>& r) {
             const auto* b = r.As<KUiRoleBasics>();
             EXPECT_EQ(b->byClass, 0);
             EXPECT_EQ(b->byFemale, 0);
             EXPECT_EQ(b->nPortrait, 0);
             EXPECT_EQ(b->uTerritoryId, 0u);
             EXPECT_EQ(static_cast<uint8_t>(b->szName[0]), 0xAB);
         }},
        {"own vitals", QRY_PLAYER_RUNTIME_ATTRIB, 0, 0,
         [](Marked<2048>& r) {
             const auto* v = r.As<KUiRoleVitals>();
             EXPECT_EQ(v->nMaxLife, 500);
             EXPECT_EQ(v->nLife, 250);
             EXPECT_EQ(v->nMaxMana, 300);
             EXPECT_EQ(v->nMana, 30);
             EXPECT_EQ(static_cast<uint32_t>(v->nMaxStamina), 0xABABABABu) << "not written";
             EXPECT_EQ(v->nReserved[0], 0);
             EXPECT_EQ(v->nExp, 900);
             EXPECT_EQ(v->nExpNeeded, 4000);
             EXPECT_EQ(v->nExpNeeded2, 4000);
             EXPECT_EQ(v->byHorse, 4);
             EXPECT_EQ(v->byMotion, ROLE_MOTION_RUN | ROLE_MOTION_SIT);
         }},
        {"another player's life with the client's values", QRY_PLAYER_RUNTIME_ATTRIB, kAnnId, 0,
         [](Marked<2048>& r) {
             const auto* v = r.As<KUiRoleVitals>();
             EXPECT_EQ(v->nMaxLife, 80);
             EXPECT_EQ(v->nLife, 20);
             EXPECT_EQ(v->nExp, 900);
         }},
        {"fight values", QRY_PLAYER_FIGHT_INFO, 0, 0,
         [](Marked<2048>& r) {
             const auto* c = r.As<int32_t>();
             EXPECT_EQ(c[0], 1234);
             EXPECT_EQ(c[1], 42);
             EXPECT_EQ(c[2], 11);
             EXPECT_EQ(c[5], 14);
             EXPECT_EQ(c[11], 33);
             EXPECT_EQ(c[15], 30) << "a resistance above its maximum shows the maximum";
             EXPECT_EQ(c[16], 10);
         }},
        {"hand skills", QRY_SHORTCUT_SKILLS, 0, 0,
         [](Marked<2048>& r) {
             const auto* s = r.As<int32_t>();
             EXPECT_EQ(s[0], 0x40004);
             EXPECT_EQ(s[1], kLeftOnly);
             EXPECT_EQ(s[2], 0x40004);
             EXPECT_EQ(s[3], kAura);
             EXPECT_EQ(static_cast<uint32_t>(s[4]), 0xABABABABu);
         }},
        {"left-hand skills", QRY_LEFT_SKILLS, 0, 2, nullptr},
        {"right-hand skills", QRY_RIGHT_SKILLS, 0, 2, nullptr},
        {"right-only skills", QRY_SKILL_LIST, 0, 1,
         [](Marked<2048>& r) { EXPECT_EQ(r.As<KUiSkillEntry>()->skillId, kAura); }},
        {"leadership", QRY_LEADERSHIP, 0, 0,
         [](Marked<2048>& r) {
             const auto* l = r.As<int32_t>();
             EXPECT_EQ(l[0], 4);
             EXPECT_EQ(l[1], 70);
             EXPECT_EQ(l[2], 200);
         }},
        {"empty object", QRY_EMPTY_OBJECT, 0, 0,
         [](Marked<2048>& r) {
             const auto* o = r.As<KUiObjectDesc>();
             EXPECT_EQ(o->nKind | o->nIndex | o->nX | o->nY, 0);
             EXPECT_EQ(static_cast<uint32_t>(o->nWidth), 0xABABABABu);
         }},
        {"clear 160", QRY_CLEAR_RECORD_160, 0, 0,
         [](Marked<2048>& r) {
             EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.begin() + 160, 0), 160);
             EXPECT_EQ(r.bytes[160], 0xAB);
         }},
        {"clear 80", QRY_CLEAR_RECORD_80, 0, 0,
         [](Marked<2048>& r) {
             EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.begin() + 80, 0), 80);
             EXPECT_EQ(r.bytes[80], 0xAB);
         }},
        {"map name cut to 32 bytes", QRY_MAP_NAME, 53, 1,
         [](Marked<2048>& r) {
             EXPECT_EQ(std::string(r.As<char>()), std::string("A map name that is longer than "));
             EXPECT_EQ(r.bytes[32], 0xAB);
         }},
        {"time of the world", QRY_TIME64, 0, 1,
         [](Marked<2048>& r) {
             const auto* t = r.As<uint32_t>();
             const int64_t seconds = int64_t{t[0]} | (int64_t{t[1]} << 32);
             EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr) + 3600), 5.0);
         }},
    };
    g_Player[1].m_nServerTimeOffset = 3600;
    ASSERT_EQ(List(kMe).SetLeftSkill(kLeftOnly, 0), 1);
    ASSERT_EQ(List(kMe).SetRightSkill(kAura, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Marked<2048> record;
        EXPECT_EQ(shell->QueryData(c.id, record.P(), c.param2), c.result);
        if (c.check) c.check(record);
    }

    struct Value {
        const char* what;
        int id;
        intptr_t param1, param2;
        int result;
    };
    const Value values[] = {
        {"money", QRY_MONEY, 0, 0, 1234},
        {"stored money", QRY_MONEY_STORED, 0, 0, 5678},
        {"extension rows", QRY_EXT_BAG_ROWS, 0, 0, 3},
        {"extension repositories", QRY_EXT_STORAGE_COUNT, 0, 0, 2},
        {"the client is male", QRY_PLAYER_IS_MALE, 0, 0, 1},
        {"Ann is not", QRY_PLAYER_IS_MALE, 0, kAnnId, 0},
        {"nobody counts as male", QRY_PLAYER_IS_MALE, 0, 0x999, 1},
        {"faction check", QRY_FACTION_CHECK, 0, 0, 0},
        {"reserved word", QRY_39, 0, 0, 0},
        {"level", QRY_PLAYER_NPC_VALUE, 0, 0, 42},
        {"own stall state 2", QRY_IS_STATE_2, -1, 0, 1},
        {"own stall state is not 1", QRY_IS_STATE_1, -1, 0, 0},
        {"Ann keeps a stall", QRY_IS_STATE_1, kAnn, 0, 1},
        {"index 300", QRY_IS_STATE_1, 300, 0, 0},
        {"index -2", QRY_IS_STATE_1, -2, 0, 0},
        {"fight mode", QRY_PLAYER_NPC_FIELD_74, 0, 0, 1},
        {"direction", QRY_PLAYER_NPC_FIELD_96, 0, 0, 17},
        {"Ann's life", QRY_NPC_LIFE_PERCENT, kAnnId, 0, 25},
        {"no id", QRY_NPC_LIFE_PERCENT, 0, 0, 0},
        {"players in view", QRY_NEARBY_PLAYERS, 0, 0, 1},
    };
    for (const Value& v : values) EXPECT_EQ(shell->QueryData(v.id, v.param1, v.param2), v.result) << v.what;

    int32_t pk[2] = {};
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_PAIR_54, P(&pk[0]), P(&pk[1])), 1);
    EXPECT_EQ(pk[0], 2);
    EXPECT_EQ(pk[1], 3);
    KNpcViewEntry seen[2];
    std::memset(seen, 0xAB, sizeof seen);
    EXPECT_EQ(shell->QueryData(QRY_NEARBY_PLAYERS, P(seen), 1), 1);
    EXPECT_EQ(Text(seen[0].name), "Ann");
    EXPECT_EQ(static_cast<uint8_t>(seen[1].name[0]), 0xAB) << "one entry asked for";
}

TEST_F(ShellIds, DisplaySwitchesAreSetByActionsAndReadByQueries) {
    iCoreShell* shell = Shell();
    const struct {
        int action, query;
    } pairs[] = {{ACT_SHOW_NPC_NAMES, QRY_SHOW_NPC_NAMES},
                 {ACT_SHOW_LIFE_BARS, QRY_SHOW_LIFE_BARS},
                 {ACT_NPC_DISPLAY_FLAG, QRY_NPC_DISPLAY_FLAG}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.action);
        for (int on : {1, 0, 7}) {
            EXPECT_EQ(shell->DoAction(p.action, 0, on), 1);
            EXPECT_EQ(shell->QueryData(p.query, 0, 0), on ? 1 : 0);
        }
    }
    // Each switch is its own.
    shell->DoAction(ACT_SHOW_NPC_NAMES, 0, 0);
    shell->DoAction(ACT_SHOW_LIFE_BARS, 0, 1);
    EXPECT_EQ(shell->QueryData(QRY_SHOW_NPC_NAMES, 0, 0), 0);
}

TEST_F(ShellIds, OperationRequestsActOnThePlayer) {
    iCoreShell* shell = Shell();
    KPlayer& player = g_Player[1];
    KNpc& me = g_Npc[kMe];
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int id;
        intptr_t param1, param2;
        int result;
        std::function<void()> check;
        std::vector<std::string> messages;
    };
    static const KUiObjectDesc kLeftSkill{UOD_SHORTCUT_SKILL, kLeftOnly, 0, 0, 0, 0, 0};
    static const KUiObjectDesc kNoSkill{UOD_SHORTCUT_SKILL, 0, 0, 0, 0, 0, 0};
    static KUiPlayerRef self{}, ann{}, wolf{}, nobody{};
    std::strcpy(self.szName, "Hero");
    self.uOwnerId = player.m_dwID;
    std::strcpy(ann.szName, "Ann");
    ann.uOwnerId = 0x66;
    ann.nIndex = kAnn;
    wolf.nIndex = kWolf;
    nobody.uOwnerId = 0;
    const std::string kRiding = "Tr\xAAn ng\xF9""a kh\xABng th\xD3 ti\xD5n h\xB5nh!";
    const std::string kSitting = "B\xB9n \xAE""ang ng\xE5i thi\xD2n kh\xABng th\xD3 l\xAAn ng\xF9""a";
    const std::string kOwnPos = "T\xF9 truy t\xD7m t\xE4""a \xAE\xE9 b\xB6n th\xA9n? Th\xCBt ng\xED ng\xC8n!";
    const Case cases[] = {
        {"run mode toggles", nullptr, ACT_SWITCH_STANCE, 1, 0, 1, [&] { EXPECT_EQ(player.m_nRunMode, 0); }, {}},
        {"sitting down marks the state flag", nullptr, ACT_SWITCH_STANCE, 2, 0, 1,
         [&] {
             EXPECT_TRUE(player.HasStateFlag(1));
             EXPECT_EQ(me.m_Command.id, cmd_sit);
         },
         {}},
        {"no sitting on a horse", [&] { me.m_nRideLook = 1; }, ACT_SWITCH_STANCE, 2, 0, 1,
         [&] { EXPECT_FALSE(player.HasStateFlag(1)); }, {kRiding}},
        {"no horse, no riding", nullptr, ACT_SWITCH_STANCE, 4, 0, 1, [&] { EXPECT_EQ(SentOf(0x74), 0u); }, {}},
        {"riding up", [&] { items.horse = 7; }, ACT_SWITCH_STANCE, 4, 0, 1,
         [&] { EXPECT_EQ(SentOf(0x74), 1u); }, {}},
        {"no riding while sitting",
         [&] {
             items.horse = 7;
             me.m_nDoing = do_sit;
         },
         ACT_SWITCH_STANCE, 4, 0, 1, [&] { EXPECT_EQ(SentOf(0x74), 0u); }, {kSitting}},
        {"ping", nullptr, ACT_PING, 0, 0, 1, [&] { EXPECT_EQ(SentOf(0x78), 1u); }, {}},
        {"left hand skill", nullptr, ACT_SET_HAND_SKILL, P(&kLeftSkill), 0, 1,
         [&] { EXPECT_EQ(List(kMe).GetLeftSkill(), kLeftOnly); }, {}},
        {"right hand skill", nullptr, ACT_SET_HAND_SKILL, P(&kLeftSkill), 1, 1,
         [&] { EXPECT_NE(List(kMe).GetRightSkill(), kLeftOnly) << "a left-only skill"; }, {}},
        {"skill 0 changes nothing", nullptr, ACT_SET_HAND_SKILL, P(&kNoSkill), 0, 1,
         [&] { EXPECT_NE(List(kMe).GetLeftSkill(), 0); }, {}},
        {"open shop", nullptr, ACT_OPEN_SHOP, P("Hot"), 0, 1, [&] { EXPECT_EQ(SentOf(0x85), 1u); }, {}},
        {"view own position", nullptr, ACT_VIEW_POS, P(&self), 0, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); },
         {kOwnPos}},
        {"view a position", nullptr, ACT_VIEW_POS, P(&ann), 0, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnViewPos,102"}); }, {}},
        {"view by an empty name", nullptr, ACT_VIEW_POS, P(&nobody), 0, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); },
         {}},
        {"follow a player", nullptr, ACT_FOLLOW_PLAYER, P(&ann), 0, 1, [&] { EXPECT_EQ(me.m_nFollowTarget, kAnn); },
         {}},
        {"no following a monster", nullptr, ACT_FOLLOW_PLAYER, P(&wolf), 0, 1,
         [&] { EXPECT_EQ(me.m_nFollowTarget, 0); }, {}},
        {"rank list", nullptr, ACT_SEND_57, 3, 0, 1, [&] { EXPECT_EQ(SentOf(0x70), 1u); }, {}},
        {"tick request", nullptr, ACT_TICK_REQUEST, 9, 0, 1, [&] { EXPECT_EQ(SentOf(0x81), 1u); }, {}},
        {"cancel a state", nullptr, ACT_CANCEL_STATE, 0x123, 1, 1, [&] { EXPECT_EQ(SentOf(0x69), 1u); }, {}},
        {"task list", nullptr, ACT_TASK_PANEL, 0, 5, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"LoadTaskList,5"}); }, {}},
        {"task intro", nullptr, ACT_TASK_PANEL, 1, 6, 1,
         [] { EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"LoadTaskIntro,6"}); }, {}},
        {"no third task panel", nullptr, ACT_TASK_PANEL, 2, 6, 1, [] { EXPECT_TRUE(g_ScriptCalls.empty()); }, {}},
        {"sound outside the game folder", nullptr, ACT_PLAY_SOUND, P("..\\..\\x.wav"), 0, 1, nullptr, {}},
        {"no sound name", nullptr, ACT_PLAY_SOUND, 0, 0, 1, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.sent.clear();
        g_ScriptCalls.clear();
        messages.clear();
        player.m_nRunMode = 1;
        player.SetStateFlag(1, false);
        me.m_nDoing = do_stand;
        me.m_nRideLook = 0;
        me.m_nFollowTarget = 0;
        me.m_Command = {};
        items.horse = 0;
        if (c.prepare) c.prepare();
        EXPECT_EQ(shell->DoAction(c.id, c.param1, c.param2), c.result);
        if (c.check) c.check();
        EXPECT_EQ(messages, c.messages);
    }

    // The messages of ids 58, 64 and 65.
    messages.clear();
    for (int id : {ACT_MESSAGE_58, ACT_MESSAGE_64, ACT_MESSAGE_65}) EXPECT_EQ(shell->DoAction(id, 0, 0), 1);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "Nh\xA9n v\xCBt trong tr\xB9ng th\xB8i kh\xE3""a!");

    int32_t x = 0, y = 0;
    EXPECT_EQ(shell->DoAction(ACT_GET_PLAYER_POS, P(&x), P(&y)), 1);
    EXPECT_EQ(x, 768);
    EXPECT_EQ(y, 704);
    EXPECT_EQ(shell->QueryList(LST_PLAYER_POS, 0, 0), 768);
    EXPECT_EQ(shell->QueryList(LST_PLAYER_POS_Y, 0, 0), 704);
}

TEST_F(ShellIds, ChatAndFriendRequestsReachTheChatListsAndTheServer) {
    ChatCalls chat;
    ScopedOverride<IChatModule*> chatSlot(g_Modules.chat, &chat);
    std::strcpy(g_Npc[kAnn].m_szName, "Ann");
    static KUiPlayerRef ann{}, away{}, offline{};
    std::strcpy(ann.szName, "Ann");
    ann.uId = 0x66;
    ann.nIndex = kAnn;
    std::strcpy(away.szName, "Bob");
    away.nIndex = 9;
    std::strcpy(offline.szName, "Cid");
    static const int32_t target[3] = {3, 44, 55};
    static const int32_t channel[1] = {5};
    static KUiChatRecord said{};
    said.wTextLength = 5;
    static KUiChatRecord flagged{};
    flagged.byFlag = 1;
    flagged.wTextLength = 5;
    // A private line: address bytes 1..4, a 600-byte text.
    static std::vector<uint8_t> message = [] {
        std::vector<uint8_t> m = {1, 2, 3, 4, 0x58, 0x02};
        m.insert(m.end(), 600, 'x');
        m.push_back(0);
        return m;
    }();
    struct Case {
        const char* what;
        int id;
        intptr_t p1, p2;
        int result;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
        size_t packets;
    };
    const std::string kNotNear = "Bob kh\xABng \xEB g\xC7n \xAE\xA9y!";
    const std::string kOffline = "Cid kh\xABng c\xE3 tr\xAAn m\xB9ng";
    const Case cases[] = {
        {"cost", ACT_CHECK_CHAT_COST, 2, 1, 2, {"cost 2 1"}, {}, 0},
        {"say", ACT_SAY_OVER_HEAD, P("hello"), P(&said), 1, {"say 5 hello"}, {}, 0},
        {"a flagged line is not said", ACT_SAY_OVER_HEAD, P("hello"), P(&flagged), 1, {}, {}, 0},
        {"no text", ACT_SAY_OVER_HEAD, 0, P(&said), 1, {}, {}, 0},
        {"target", ACT_CHAT_TARGET, P(target), 0, 1, {"target 3 44 55"}, {}, 0},
        {"to a name in view", ACT_CHAT_TO_NAME, P(&ann), 0, 1, {"target 8 " + std::to_string(kAnnId) + " 0"}, {}, 0},
        {"to a name not in view", ACT_CHAT_TO_NAME, P(&away), 0, 1, {}, {kNotNear}, 0},
        {"to a name off line", ACT_CHAT_TO_NAME, P(&offline), 0, 1, {}, {kOffline}, 0},
        {"channel on", ACT_CHANNEL_SWITCH, P(channel), 7, 1, {"channel 5 1"}, {}, 0},
        {"channel off", ACT_CHANNEL_SWITCH, P(channel), 0, 1, {"channel 5 0"}, {}, 0},
        {"create group", ACT_FRIEND_GROUP_CREATE, P("Pals"), 0, 1, {"create Pals"}, {}, 0},
        {"rename group", ACT_FRIEND_GROUP_RENAME, P("Mates"), 4, 1, {"rename 4 Mates"}, {}, 0},
        {"delete group", ACT_FRIEND_GROUP_DELETE, 0, 4, 1, {"delete 4"}, {}, 0},
        {"remove friend", ACT_FRIEND_REMOVE, P(&ann), 2, 1, {"remove 102 2"},
         {"B\xB9n v\xB5 Ann h\xF1y b\xE1 quan h\xD6 h\xB6o h\xF7u!"}, 0},
        {"move friend", ACT_FRIEND_MOVE, P(&ann), 5, 1, {"move 102 2 5"}, {}, 0},
        {"move a stranger", ACT_FRIEND_MOVE, P(&away), 5, 1, {}, {}, 0},
        {"private line cut to 511", ACT_CHAT_SEND, P(message.data()), P(&ann), 1,
         {"private 102 " + std::to_string(kAnn) + " 0/4/511 04030201 511"}, {}, 0},
        {"friend request", ACT_FRIEND_REQUEST, P(&ann), 0, 1, {}, {"B\xB9n xin Ann l\xB5m h\xB6o h\xF7u!"}, 1},
        {"friend answer", ACT_FRIEND_ADD, P("Ann"), 0, 1, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chat.calls.clear();
        messages.clear();
        net.sent.clear();
        EXPECT_EQ(Shell()->DoAction(c.id, c.p1, c.p2), c.result);
        EXPECT_EQ(chat.calls, c.calls);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(net.sent.size(), c.packets);
    }
    EXPECT_EQ(std::string(g_Npc[kMe].m_szChat, 5), "hello") << "said over the head";
    // The friend packets: {0xFC, u16 length, 8, kind, 0xFF, name[32] (, accepted)}.
    net.sent.clear();
    Shell()->DoAction(ACT_FRIEND_REQUEST, P(&ann), 0);
    Shell()->DoAction(ACT_FRIEND_ADD, P("Ann"), 0);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0].size(), 38u);
    EXPECT_EQ(net.sent[1].size(), 39u);
    EXPECT_EQ(std::vector<uint8_t>(net.sent[1].begin(), net.sent[1].begin() + 7),
              (std::vector<uint8_t>{0xFC, 38, 0, 8, 1, 0xFF, 'A'}));
    EXPECT_EQ(net.sent[1].back(), 1);
    // Group changes tell the windows.
    callback.Clear();
    Shell()->DoAction(ACT_FRIEND_GROUP_DELETE, 0, 1);
    EXPECT_EQ(callback.Notifications(NTF_FRIEND_GROUPS_CHANGED).size(), 1u);
    // The members of a group: as many as the group holds, no more.
    chat.calls.clear();
    KUiPlayerEntry members[2];
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 3), 1);
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 2), 0) << "group 2 is not in use";
    EXPECT_EQ(Shell()->QueryData(QRY_FRIEND_GROUP_MEMBERS, P(members), 10), 0);
    EXPECT_EQ(chat.calls, std::vector<std::string>{"members 3 2"});
}

TEST_F(ShellIds, ClassScriptsRunOnlyFromTheClassFolderByPlainNames) {
    struct Call {
        char szClass[32];
        char szFunction[32];
        int32_t nValue[2];
    };
    struct Case {
        const char* cls;
        const char* function;
        const char* text;
        std::vector<std::string> calls;
    } const cases[] = {
        {"probe", "Hit", nullptr, {"Hit,3,4"}},
        {"probe", "HitText", "say", {"HitText,say,3,4"}},
        {"..\\evil", "Hit", nullptr, {}},
        {"../evil", "Hit", nullptr, {}},
        {"\\script\\evil", "Hit", nullptr, {}},
        {"probe.lua", "Hit", nullptr, {}},
        {"probe", "Hit(1) --", nullptr, {}},
        {"", "Hit", nullptr, {}},
        {"probe", "", nullptr, {}},
        {"missing", "Hit", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + c.function);
        g_ScriptCalls.clear();
        Call call{};
        std::strcpy(call.szClass, c.cls);
        std::strcpy(call.szFunction, c.function);
        call.nValue[0] = 3, call.nValue[1] = 4;
        EXPECT_EQ(Shell()->DoAction(ACT_CALL_CLASS_SCRIPT, P(&call), P(c.text)), 1);
        EXPECT_EQ(g_ScriptCalls, c.calls);
    }
    // A class name that fills its field without an end is refused.
    g_ScriptCalls.clear();
    Call full;
    std::memset(full.szClass, 'p', sizeof full.szClass);
    std::strcpy(full.szFunction, "Hit");
    EXPECT_EQ(Shell()->DoAction(ACT_CALL_CLASS_SCRIPT, P(&full), 0), 1);
    EXPECT_TRUE(g_ScriptCalls.empty());
}

TEST_F(ShellIds, MapTeamAndTerritoryAnswers) {
    iCoreShell* shell = Shell();
    SubWorld[0].m_dwCurrentTime = 100u * (1440u * 3u + 75u) + 99u;
    Marked<128> info;
    EXPECT_EQ(shell->SceneAction(SACT_MAP_INFO, info.P(), 0), 1);
    EXPECT_EQ(info.As<KUiMapInfo>()->nTimeOfDay, 75);
    EXPECT_EQ(info.bytes[sizeof(KUiMapInfo)], 0xAB);

    EXPECT_EQ(shell->TeamAction(TACT_GET_3, 0, 0), 0);
    shell->TeamAction(TACT_SET_3, 0, 12);
    EXPECT_EQ(shell->TeamAction(TACT_GET_3, 0, 0), 12);
    callback.Clear();
    shell->TeamAction(TACT_2, 0, 0);
    EXPECT_EQ(callback.Notifications(NTF_NPC_10).size(), 1u);

    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, 0, 0), 0x55);
    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, kAnnId, 0), 0x99);
    EXPECT_EQ(shell->GuildAction(GACT_GET_ID, 0x999, 0), 0);

    EXPECT_EQ(shell->GetNpcFieldById(kAnnId), 1);
    EXPECT_EQ(shell->GetNpcFieldById(0x999), 0);
    // Level tables 1..3 only; rows inside the table only.
    for (int list : {0, 4, -1}) EXPECT_EQ(shell->GetGlobalRecord(0, list, 1), 0) << list;
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, -1), 0);
    EXPECT_EQ(shell->GetGlobalRecord(0, 1, 100000), 0);
}

TEST_F(ShellIds, PickingCommandsOnCharacters) {
    iCoreShell* shell = Shell();
    // By name: byte for byte, the whole record.
    KUiPlayerRef ref;
    std::memset(&ref, 0xAB, sizeof ref);
    int kind = -5;
    EXPECT_EQ(shell->FindNpcByName("", &ref, &kind), 0);
    EXPECT_EQ(shell->FindNpcByName(nullptr, &ref, &kind), 0);
    EXPECT_EQ(shell->FindNpcByName("ann", &ref, &kind), 0);
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(static_cast<uint8_t>(ref.szName[0]), 0xAB) << "nothing written";
    EXPECT_EQ(shell->FindNpcByName("Ann", &ref, &kind), 1);
    EXPECT_EQ(Text(ref.szName), "Ann");
    EXPECT_EQ(ref.nIndex, kAnn);
    EXPECT_EQ(ref.uId, kAnnId);
    EXPECT_EQ(ref.uOwnerId, 0x66u);
    EXPECT_EQ(ref.bFemale, 1);
    EXPECT_EQ(kind, kind_player);
    EXPECT_EQ(shell->FindNpcByName("Ann", nullptr, nullptr), 1);

    // An aura is never cast from a click; a busy character keeps the cast.
    net.sent.clear();
    EXPECT_EQ(shell->CastSkill(800, 704, kAura), 1);
    EXPECT_TRUE(net.sent.empty());
    g_Npc[kMe].m_nCastWait = 3;
    EXPECT_EQ(shell->CastSkill(810, 720, kBolt), 0);
    EXPECT_EQ(Pick_PendingCast().skill, kBolt);
    EXPECT_EQ(Pick_PendingCast().x, 810);
    g_Npc[kMe].m_nCastWait = 0;

    // Attacks go to enemies only, never to the client itself.
    EXPECT_EQ(shell->AttackNpc(kMe, kBolt), 0);
    EXPECT_EQ(shell->AttackNpc(kAnn, kBolt), 0) << "not an enemy";
    EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, 0);
    callback.Clear();
    EXPECT_EQ(shell->AttackNpc(kWolf, kBolt), 1);
    EXPECT_EQ(g_Npc[kMe].m_nAttackTarget, kWolf);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, kWolf);
    EXPECT_EQ(g_Npc[kMe].m_nActiveSkill, kBolt);
    EXPECT_EQ(shell->AttackNpc(300, kBolt), 0);

    // Selecting: enemies are attacked, not selected; the script hears of a
    // selected monster; 0 and out-of-range indexes clear the selection.
    g_Player[1].SetSelectedNpc(kAnn);
    g_ScriptCalls.clear();
    EXPECT_EQ(shell->SelectNpc(kWolf), 0);
    EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnSelectNpc," + std::to_string(kWolfId)});
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, kAnn);
    EXPECT_EQ(shell->SelectNpc(kMe), 0);
    EXPECT_EQ(shell->SelectNpc(kAnn), 1);
    EXPECT_EQ(shell->SelectNpc(400), 1);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, 0);

    g_ScriptCalls.clear();
    EXPECT_EQ(shell->SelectMyself(), 1);
    EXPECT_EQ(g_ScriptCalls, std::vector<std::string>{"OnSelectMySelf"});

    EXPECT_EQ(shell->SetTargetObject(-4), 1);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetObj, 0);
    EXPECT_EQ(shell->SetTargetObject(9), 1);
    EXPECT_EQ(g_Npc[kMe].m_AI.m_nTargetObj, 9);
}

TEST_F(ShellIds, ObjectTipsOfSkillsAndStates) {
    iCoreShell* shell = Shell();
    auto tipOf = [&](int kind, int index) {
        auto tip = std::make_unique<KItemTipRecord>();
        std::memset(tip.get(), 0xAB, sizeof *tip);
        const KUiObjectDesc object{kind, index, 0, 0, 1, 1, 0};
        EXPECT_EQ(shell->QueryData(QRY_OBJECT_TIP, P(&object), P(tip.get())), 0);
        return tip;
    };
    for (int kind : {UOD_SKILL, UOD_SKILL_20004, UOD_SHORTCUT_SKILL}) {
        const auto tip = tipOf(kind, kBolt);
        EXPECT_NE(std::string(tip->Name).find("Bolt"), std::string::npos) << kind;
        EXPECT_LT(std::strlen(tip->Tip), sizeof tip->Tip);
    }
    // Nothing is written for an unknown skill, item or state, or a kind
    // without a tip.
    for (const auto& [kind, index] : std::vector<std::pair<int, int>>{
             {UOD_SKILL, 99}, {UOD_ITEM, 0}, {UOD_ITEM, 4000}, {UOD_ITEM, 17}, {UOD_CLIENT_STATE, (kBolt << 16) | 1},
             {UOD_CLIENT_STATE, -1}, {UOD_NONE, kBolt}, {UOD_SHOP_GOODS, 1}}) {
        const auto tip = tipOf(kind, index);
        EXPECT_EQ(static_cast<uint8_t>(tip->Name[0]), 0xAB) << kind << " " << index;
        EXPECT_EQ(static_cast<uint8_t>(tip->Tip[0]), 0xAB) << kind << " " << index;
    }
    EXPECT_EQ(shell->QueryData(QRY_OBJECT_TIP, 0, 0), 0);

    // An item of the pool: its name heads the tip.
    KItem& potion = g_Item[17];
    potion.m_Genre = 6;
    std::strcpy(potion.m_Name, "Potion");
    const auto tip = tipOf(UOD_ITEM, 17);
    EXPECT_NE(std::string(tip->Name).find("Potion"), std::string::npos);
    EXPECT_LT(std::strlen(tip->Tip), sizeof tip->Tip);
    potion.Clear();
}

TEST_F(ShellIds, StateListsSplitKeptStatesFromTheRestAndNeedAnIcon) {
    Folder().Write("\\settings\\fightskill\\stateeffect.txt",
                   "Id\tPosType\tIconFile\tBuff\tTip\n1\t\tbolt.spr\t4\tBolted\n2\t\t\t1\tPlain\n");
    {
        KHeldTab table(g_OpenTabFile("\\settings\\fightskill\\stateeffect.txt"));
        ASSERT_EQ(g_NpcResList.m_StateEffects.Load(table.Get()), 1);
    }
    KNpc& me = g_Npc[kMe];
    auto state = [&](int skill, int effect, int option) {
        KStateNode& n = me.m_SkillStates[skill];
        n.skillId = skill;
        n.level = 3;
        n.time = 90;
        n.effectId = effect;
        n.option = option;
        n.valueB = 7;
    };
    state(kBolt, 1, 0);      // a passing state
    state(kAura, 1, 0);      // skill type 2: a passing state too
    state(kLeftOnly, 1, 5);  // an option value: kept by the player
    state(13, 1, 0);         // a skill the tables do not know: nowhere
    state(14, 2, 5);         // no icon: nowhere
    auto list = [&](int which) {
        std::vector<KUiStateRecord> out(UI_STATE_LIST_SIZE + 4);
        std::memset(out.data(), 0xAB, out.size() * sizeof(KUiStateRecord));
        const int n = Shell()->QueryData(QRY_PLAYER_75, P(out.data()), which);
        EXPECT_EQ(out[UI_STATE_LIST_SIZE].nKind, static_cast<int32_t>(0xABABABAB)) << "past the 32 records";
        std::vector<int> keys;
        for (int i = 0; i < n; ++i) keys.push_back(out[i].nKey >> 16);
        if (n > 0) {
            EXPECT_EQ(out[0].nKind, UOD_CLIENT_STATE);
            EXPECT_EQ(out[0].nKey & 0xFFFF, 1);
            EXPECT_EQ(out[0].nValue[0], 3);
            EXPECT_EQ(out[0].nRemaining, 90);
            EXPECT_EQ(out[0].nItemValue, 4);
        }
        EXPECT_EQ(out[n].nKind, 0) << "the rest is cleared";
        return keys;
    };
    EXPECT_EQ(list(0), std::vector<int>{kLeftOnly});
    EXPECT_EQ(list(1), (std::vector<int>{kBolt, kAura}));

    // A state's tip is the tip of its skill state under the effect's title.
    auto tip = std::make_unique<KItemTipRecord>();
    const KUiObjectDesc object{UOD_CLIENT_STATE, (kBolt << 16) | 1, 0, 0, 1, 1, 0};
    EXPECT_EQ(Shell()->QueryData(QRY_OBJECT_TIP, P(&object), P(tip.get())), 0);
    EXPECT_NE(std::string(tip->Tip).find("Bolted"), std::string::npos) << tip->Tip;
    g_NpcResList.m_StateEffects.Clear();
}

TEST(ShellPaths, OnlyGamePathsInsideTheFolderAndPlainNamesPass) {
    struct Case {
        const char* text;
        bool inside, plain;
    } const cases[] = {
        {"\\sound\\ui\\click.wav", true, false},
        {"sound/ui/click.wav", true, false},
        {"..\\x.wav", false, false},
        {"\\sound\\..\\..\\x.wav", false, false},
        {"\\sound/../x.wav", false, false},
        {"c:\\x.wav", false, false},
        {"\\sound\\..x.wav", true, false},
        {"\\a\\\x01.wav", false, false},
        {"", false, false},
        {"probe", true, true},
        {"Probe_2", true, true},
        {"pro be", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::StaysInGameFolder(c.text, 260), c.inside) << c.text;
        EXPECT_EQ(shell::IsPlainName(c.text, 32), c.plain) << c.text;
    }
}

}  // namespace
