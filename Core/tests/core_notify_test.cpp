// The world library's notifications: each sender reaches the typed function
// of its line of the list with its values intact, through the integer form
// of the lent callback; an id off the list reaches no function.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "support/WorldFixture.h"

namespace {

class CoreNotifyTest : public WorldFixture {};

// These live at namespace scope so that the captureless lambdas below can name them, and so that
// their addresses stay fixed and can be compared with the words the callback receives.
KUiObjectDesc g_Object{};
KRankRecord g_Ranks[2] = {};
KBattleReportRow g_Rows[2] = {};
KBattleReportHeader g_Header{};
const char g_Text[] = "text";

TEST_F(CoreNotifyTest, SendersReachTheirTypedFunctionWithTheirValues) {
    LendCallback();
    struct Case {
        std::function<int()> send;
        int id;
        std::string function;
        // Both values are held as pointer-sized words, the form in which the callback gets them,
        // so a pointer, a negative number and a large unsigned value are all checked by the same
        // comparison.
        intptr_t param1, param2;
    } cases[] = {
        {[] { return ntf::PlayerBaseChanged(0, 0); }, NTF_PLAYER_BASE_CHANGED, "PlayerBaseChanged", 0, 0},
        {[] { return ntf::ShortcutChanged(&g_Object, 1); }, NTF_SHORTCUT_CHANGED, "ShortcutChanged",
         reinterpret_cast<intptr_t>(&g_Object), 1},
        {[] { return ntf::MapFlag(-32, 64); }, NTF_MAP_FLAG, "MapFlag", -32, 64},
        {[] { return ntf::CombineResult(3, g_Text); }, NTF_COMBINE_RESULT, "CombineResult", 3,
         reinterpret_cast<intptr_t>(g_Text)},
        {[] { return ntf::BattleReport(g_Rows, &g_Header); }, NTF_BATTLE_REPORT, "BattleReport",
         reinterpret_cast<intptr_t>(g_Rows), reinterpret_cast<intptr_t>(&g_Header)},
        {[] { return ntf::TeamChanged(nullptr, 0); }, NTF_TEAM_CHANGED, "TeamChanged", 0, 0},
        // Unsigned values above the int range stay positive words.
        {[] { return ntf::RankList(g_Ranks, (uint32_t{0x8001} << 16) | 10); }, NTF_RANK_LIST, "RankList",
         reinterpret_cast<intptr_t>(g_Ranks), intptr_t{0x8001000A}},
        {[] { return ntf::SelectNpc(0xF0000001u, 0); }, NTF_SELECT_NPC, "SelectNpc", intptr_t{0xF0000001}, 0},
        {[] { return ntf::ItemActionMode(0, 0xFFFFFFFFu); }, NTF_ITEM_ACTION_MODE, "ItemActionMode", 0,
         intptr_t{0xFFFFFFFF}},
        {[] { return ntf::News(g_Text, nullptr); }, NTF_NEWS, "News", reinterpret_cast<intptr_t>(g_Text), 0},
        {[] { return ntf::NewsEx(g_Text, nullptr); }, NTF_NEWS_EX, "NewsEx", reinterpret_cast<intptr_t>(g_Text), 0},
    };
    // The answer depends on the id, so a sender that dropped the receiver's result or passed a
    // wrong id could not return the expected number.
    callback.onNotify = [](int id, intptr_t, intptr_t) { return id + 1000; };
    for (const Case& c : cases) {
        // Each case must start with an empty record, since the count of one below is meant for
        // this send alone.
        callback.Clear();
        EXPECT_EQ(c.send(), c.id + 1000) << c.function;  // the receiver's answer comes back
        // This has to stop the test on failure because the next line takes the first recorded
        // call.
        ASSERT_EQ(callback.calls.size(), 1u) << c.function;
        const RecordingClientCallback::Call& call = callback.calls[0];
        EXPECT_EQ(call.op, "OnCoreNotify") << c.function;
        EXPECT_EQ(call.id, c.id) << c.function;
        EXPECT_EQ(call.texts, std::vector<std::string>{c.function});
        EXPECT_EQ(call.param1, c.param1) << c.function;
        EXPECT_EQ(call.param2, c.param2) << c.function;
    }
}

TEST_F(CoreNotifyTest, EveryListedIdReachesItsOwnFunction) {
    // Through the integer form, as the game program's entry point gets it.
    struct Line {
        // Both fields are filled by expanding the list: NUMBER is the id and #NAME turns the
        // function's name into text. A line added to the list is thus tested with no change here.
        int id;
        const char* function;
    } const lines[] = {
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) {NUMBER, #NAME},
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
    };
    for (const Line& line : lines) {
        callback.Clear();
        // The start value -7 differs from the expected 0, so a zero afterwards proves that the
        // dispatcher wrote the answer.
        int answer = -7;
        // The callback is passed directly, so nothing has to be lent first. For lines whose first
        // value is a pointer, 5 is no readable address, so the receiver may pass it on but not
        // read through it.
        ASSERT_TRUE(DispatchCoreNotify(callback, line.id, 5, 0, answer)) << line.function;
        EXPECT_EQ(answer, 0) << line.function;
        ASSERT_EQ(callback.calls.size(), 1u) << line.function;
        EXPECT_EQ(callback.calls[0].id, line.id);
        EXPECT_EQ(callback.calls[0].texts, std::vector<std::string>{line.function});
    }
}

TEST_F(CoreNotifyTest, UnlistedIdsReachNoFunction) {
    LendCallback();
    for (const int id : {0, 5, 8, 15, 96, -1, 1 << 20}) {
        callback.Clear();
        int answer = -7;
        EXPECT_FALSE(DispatchCoreNotify(callback, id, 1, 2, answer)) << id;
        // A refused id must leave the caller's answer as it was.
        EXPECT_EQ(answer, -7) << id;
        EXPECT_TRUE(callback.Notifications(id).empty()) << id;
        // The boundary keeps the word form: an unlisted id is heard as such.
        EXPECT_EQ(g_OnCoreNotify(id, 1, 2), 0);
        // The direct dispatch above must have left no record, so the single call counted here
        // comes from g_OnCoreNotify.
        ASSERT_EQ(callback.calls.size(), 1u);
        EXPECT_EQ(callback.calls[0].op, "UnlistedNotify");
    }
}

}  // namespace
