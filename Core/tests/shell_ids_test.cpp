// The shell's data queries against the prepared world: every id of every
// operation is called, ids out of range and missing records are refused,
// and the answers that read the player, its character and the world are
// checked from tables.
#include "core/ShellIdHandlers.h"
#include "player/KPlayerDialog.h"
#include "shell_world.h"

namespace shelltest {
namespace {

// The player's repute: 640 points in camp 1, class 1.
struct Repute final : IReputeModule {
    // Camp 1 with class 1 is the one pair that has an answer; for others the result is 0 and both
    // outputs stay as they were. The vitals query must show the 640 points, not the level 3.
    int GetRepute(int camp, int cls, int* level, int* points) override {
        if (camp != 1 || cls != 1) return 0;
        *level = 3;
        *points = 640;
        return 1;
    }
};

TEST_F(ShellIds, EveryIdOfEveryOperationTakesMissingRecordsAndOnlyKnownIdsAnswer) {
    iCoreShell* shell = Shell();
    // With null records and zero arguments every id answers without touching
    // memory it was not given (the sanitizers watch this loop).
    for (int id = -3; id < 140; ++id) {
        // The range runs from below 0 to past 127 and the results are ignored: what counts is that
        // null arguments do no harm. DoAction skips the exit and leave ids, so nothing is shown
        // here about those two.
        SCOPED_TRACE(id);
        shell->QueryData(id, 0, 0);
        shell->QueryList(id, 0, 0);
        shell->TeamAction(id, 0, 0);
        shell->GuildAction(id, 0, 0);
        shell->SceneAction(id, 0, 0);
        shell->ItemOperation(id, nullptr, 0);
        if (id != ACT_EXIT_GAME && id != ACT_LEAVE_WORLD) shell->DoAction(id, 0, 0);
    }
    // Ids outside each table answer 0, whatever the arguments.
    Marked<256> any;
    // Both arguments point at the marked record, so an id wrongly taken as known has somewhere to
    // write and is noticed by the count below. Ids belong to their operation: 77 and 80 are
    // refused as queries here but answer 1 as actions further down.
    for (int id : {-1, 0, 10, 20, 27, 47, 62, 63, 64, 71, 72, 73, 77, 80, 99, 127, 128, 100000})
        EXPECT_EQ(shell->QueryData(id, any.P(), any.P()), 0) << "query " << id;
    for (int id : {-1, 0, 40, 67, 68, 93, 127, 128, 100000})
        EXPECT_EQ(shell->DoAction(id, any.P(), any.P()), 0) << "action " << id;
    for (int id : {-1, 36, 127, 100000}) EXPECT_EQ(shell->QueryList(id, any.P(), 1), 0) << "list " << id;
    for (int id : {-1, 18, 100000}) EXPECT_EQ(shell->TeamAction(id, any.P(), 1), 0) << "team " << id;
    for (int id : {-1, 12 + 1, 100000}) EXPECT_EQ(shell->GuildAction(id, any.P(), 1), 0) << "guild " << id;
    for (int id : {-1, 13, 100000}) EXPECT_EQ(shell->SceneAction(id, any.P(), 1), 0) << "scene " << id;
    // One count covers the six loops above, because they share the record and nothing marks it
    // again between them.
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

// Every id of the team, territory and scene operations is answered by a
// typed row of its own: an id left to its module's word-taking fallback
// would answer 0 without a word.
TEST_F(ShellIds, TheTeamTerritoryAndSceneIdsEachHaveTheirRow) {
    struct Row {
        const char* name;
        int op, id;
    };
    // Each list file is included with its macro defined to turn an entry into one row: the name
    // becomes the label, the id is kept and the other arguments are dropped. An entry added to a
    // list is therefore checked without a change here.
    const Row rows[] = {
#define CORE_TEAM(Name, Id, value, First, Second) {"team " #Name, SHELL_OP_TEAM_ACTION, Id},
#include "core/CoreTeamList.inc"
#define CORE_GUILD(Name, Id, value, First, Second) {"guild " #Name, SHELL_OP_GUILD_ACTION, Id},
#include "core/CoreGuildList.inc"
#define CORE_SCENE(Name, Id, value, First, Second) {"scene " #Name, SHELL_OP_SCENE_ACTION, Id},
#include "core/CoreSceneList.inc"
    };
    // Looks the handler up without calling it, so the test shows that a row exists, not what it
    // answers.
    for (const Row& row : rows) EXPECT_NE(FindShellIdHandler(row.op, row.id), nullptr) << row.name;
}

TEST_F(ShellIds, DataQueriesReadThePreparedWorld) {
    iCoreShell* shell = Shell();
    // 53 is the id that the map name row passes as param2. The record is handed over to the set,
    // so map must not be used after this.
    auto map = std::make_unique<KMapRecord>();
    std::strcpy(map->MapName, "A map name that is longer than the thirty-two bytes of the buffer");
    ASSERT_TRUE(g_SubWorldSet.AddMap(53, std::move(map)));
    // The values set from here on come back in the tables below: do_sit as the SIT bit of
    // byMotion, modes 2 and 3 as the pk pair, stall state 2 in QRY_IS_STATE_2 and 300 as the
    // weight limit.
    g_Npc[kMe].m_nDoing = do_sit;
    g_Player[1].m_cPK.SetMode(2, 3, 0);
    g_Player[1].m_nStallState = 2;
    g_Player[1].m_wCapacity = 300;
    g_PlayerGuild().m_dwTerritoryId = 0x5151;
    g_PlayerGuild().m_nReserved = 12;
    Repute repute;
    ScopedOverride<IReputeModule*> reputeSlot(g_Modules.repute, &repute);
    std::strcpy(g_Npc[kAnn].m_szNameTag, "Fort");

    // result is whatever the query answers and not a sign of success: own vitals fill the record
    // and answer 0, while base info for an unknown id answers 1.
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
             // 31 characters and the terminator make 32 bytes.
             EXPECT_EQ(Text(b->szTitle), "A title longer than thirty-two ") << "cut and terminated";
             EXPECT_EQ(b->uId, 0x77u);
             EXPECT_EQ(b->byClass, 2);
             EXPECT_EQ(b->byFemale, 0);
             EXPECT_EQ(b->nPortrait, 9);
             EXPECT_EQ(b->uTerritoryId, 0x5151u) << "the player's territory";
             EXPECT_EQ(b->nTerritoryValue, 12);
             // wTaskValue is two bytes wide, but the query stores one of them and leaves the other
             // marked.
             EXPECT_EQ(reinterpret_cast<const uint8_t*>(&b->wTaskValue)[1], 0xAB) << "the byte after it is not written";
         }},
        {"another player's base info", QRY_PLAYER_BASE_INFO, kAnnId, 1,
         [](Marked<2048>& r) {
             const auto* b = r.As<KUiRoleBasics>();
             EXPECT_EQ(Text(b->szName), "Ann");
             EXPECT_EQ(b->byFemale, 1);
             EXPECT_EQ(b->byClass, 0);
             EXPECT_EQ(b->uTerritoryId, 0u) << "only the client's territory";
             // 0xABAB is the untouched mark: for another player this field is skipped, not
             // cleared, so a caller that reuses a record would still see the old value.
             EXPECT_EQ(b->wTaskValue, 0xABAB) << "the group value is the client's only";
             EXPECT_EQ(static_cast<uint32_t>(b->nTerritoryValue), 0xABABABABu);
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
             EXPECT_EQ(v->nRepute, 640) << "camp 1, class 1";
         }},
        {"another player's life with the client's values", QRY_PLAYER_RUNTIME_ATTRIB, kAnnId, 0,
         [](Marked<2048>& r) {
             // Life comes from Ann, experience from the client. Her 20 of 80 is also the 25 that
             // the life percent query must answer below.
             const auto* v = r.As<KUiRoleVitals>();
             EXPECT_EQ(v->nMaxLife, 80);
             EXPECT_EQ(v->nLife, 20);
             EXPECT_EQ(v->nExp, 900);
         }},
        {"fight values", QRY_PLAYER_FIGHT_INFO, 0, 0,
         [](Marked<2048>& r) {
             // The record is read as plain 32-bit words, so an index is a position in it: c[15]
             // lies at byte 60.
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
             // Two pairs of a word and a skill id, left hand first, 16 bytes in all. The ids are
             // those set just before the loop, and the fifth word must keep its mark.
             const auto* s = r.As<int32_t>();
             EXPECT_EQ(s[0], 0x40004);
             EXPECT_EQ(s[1], kLeftOnly);
             EXPECT_EQ(s[2], 0x40004);
             EXPECT_EQ(s[3], kAura);
             EXPECT_EQ(static_cast<uint32_t>(s[4]), 0xABABABABu);
         }},
        {"left-hand skills", QRY_LEFT_SKILLS, 0, 4, nullptr},
        {"right-hand skills", QRY_RIGHT_SKILLS, 0, 4, nullptr},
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
             // The four values joined by OR give 0 only if each of them is 0.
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
             // The text kept is 31 characters long; with its terminator it fills bytes 0 to 31, so
             // byte 32 must still be marked.
             EXPECT_EQ(std::string(r.As<char>()), std::string("A map name that is longer than "));
             EXPECT_EQ(r.bytes[32], 0xAB);
         }},
        {"time of the world", QRY_TIME64, 0, 1,
         [](Marked<2048>& r) {
             const auto* t = r.As<uint32_t>();
             // The time arrives as two 32-bit words, low word first. The expected value is the
             // local clock plus the 3600 seconds set as the difference, with 5 seconds of room
             // because both clocks are read at different moments.
             const int64_t seconds = int64_t{t[0]} | (int64_t{t[1]} << 32);
             EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr) + 3600), 5.0);
         }},
    };
    // The clock difference and both hand skills must be in place before the loop, which is where
    // the queries and the checks in the table run.
    ScopedOverride<int32_t> offset(g_ServerClock.difference, 3600);
    ASSERT_EQ(List(kMe).SetLeftSkill(kLeftOnly, 0), 1);
    ASSERT_EQ(List(kMe).SetRightSkill(kAura, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each row, so that marks overwritten by one query cannot hide or fake
        // a write by the next.
        Marked<2048> record;
        EXPECT_EQ(shell->QueryData(c.id, record.P(), c.param2), c.result);
        // The rows for left-hand and right-hand skills have a null check: calling an empty
        // std::function would throw.
        if (c.check) c.check(record);
    }

    // These queries give their answer in the return value alone, so there is no record to check.
    struct Value {
        const char* what;
        int id;
        intptr_t param1, param2;
        int result;
    };
    // The stall queries take a character index in param1, where -1 means the client, but -2 and
    // 300 match nobody and give 0. QRY_PLAYER_IS_MALE takes an id in param2 instead, with 0 for
    // the client.
    const Value values[] = {
        {"money", QRY_MONEY, 0, 0, 1234},
        {"stored money", QRY_MONEY_STORED, 0, 0, 5678},
        {"extension rows", QRY_EXT_BAG_ROWS, 0, 0, 3},
        {"extension repositories", QRY_EXT_STORAGE_COUNT, 0, 0, 2},
        {"weight limit", QRY_23, 0, 0, 300},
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

    // 7 is a mark that tells two cases apart: the client without a name tag gets 0 written, while
    // an unknown id leaves the 7. The result is 0 in both, so the caller cannot tell them apart by
    // it.
    uint32_t territory = 7;
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_BY_ID_FIELD, kAnnId, P(&territory)), 0);
    EXPECT_EQ(territory, g_FileName2Id("Fort"));
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_BY_ID_FIELD, 1000 + kMe, P(&territory)), 0);
    EXPECT_EQ(territory, 0u) << "the client has no territory name";
    territory = 7;
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_BY_ID_FIELD, 0x999, P(&territory)), 0);
    EXPECT_EQ(territory, 7u) << "an unknown id writes nothing";
    int32_t pk[2] = {};
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_PAIR_54, P(&pk[0]), P(&pk[1])), 1);
    EXPECT_EQ(pk[0], 2);
    EXPECT_EQ(pk[1], 3);
    // The table above asked the same query with a null buffer and room for none and still expected
    // 1, so the answer counts the players in view, not the entries written.
    KNpcViewEntry seen[2];
    std::memset(seen, 0xAB, sizeof seen);
    EXPECT_EQ(shell->QueryData(QRY_NEARBY_PLAYERS, P(seen), 1), 1);
    EXPECT_EQ(Text(seen[0].name), "Ann");
    EXPECT_EQ(static_cast<uint8_t>(seen[1].name[0]), 0xAB) << "one entry asked for";
}

}  // namespace
}  // namespace shelltest
