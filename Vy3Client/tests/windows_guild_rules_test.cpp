// The guild window's rules: paging, action buttons by post, the flood guard
// and the requests the confirmation answers send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "support/app_fake_core_shell.h"
#include "windows/guild/KUiGuildRules.h"

namespace {

// Stands in as the application's core while it lives and restores the former one afterwards. A
// request is kept only if it has both the record and the name, so sent and names stay the same
// length; both are copies, as the pointers belong to the caller.
class ManageShell : public FakeCoreShell {
public:
    ManageShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~ManageShell() { App().SetCore(saved_); }
    int GuildAction(int id, intptr_t record, intptr_t param) override {
        if (id == GACT_MANAGE && record && param) {
            sent.push_back(*reinterpret_cast<const KUiTerritoryManage*>(record));
            names.emplace_back(reinterpret_cast<const char*>(param));
        }
        return 0;
    }
    std::vector<KUiTerritoryManage> sent;
    std::vector<std::string> names;

private:
    iCoreShell* saved_;
};

// Writes the enabled buttons as digits, so buttons 0 and 6 give "06" and none gives an empty
// string. Taking the array by reference keeps its length part of the type.
std::string On(const bool (&enabled)[GUILD_ACTION_BUTTONS]) {
    std::string s;
    for (int i = 0; i < GUILD_ACTION_BUTTONS; ++i)
        if (enabled[i]) s += static_cast<char>('0' + i);
    return s;
}

TEST(GuildPagingTest, PagesAreRoundedUpAndTheLastPageStartsInTheList) {
    struct Case {
        int entries, pages;
        std::vector<int> firstRows;  // of pages 0, 1, ...
    } cases[] = {
        {0, 1, {0}}, {1, 1, {0}}, {7, 1, {0}}, {8, 1, {0}}, {9, 2, {0, 8}}, {16, 2, {0, 8}}, {17, 3, {0, 8, 16}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuildPageCount(c.entries), c.pages) << c.entries;
        for (size_t p = 0; p < c.firstRows.size(); ++p)
            EXPECT_EQ(GuildPageFirstRow(c.entries, static_cast<int>(p)), c.firstRows[p]) << c.entries << " page " << p;
    }
    // A page beyond the list starts at its last entry.
    EXPECT_EQ(GuildPageFirstRow(16, 5), 15);
    EXPECT_EQ(GuildPageFirstRow(16, -1), 0);
}

TEST(GuildRulesTest, ButtonsFollowTheOwnPostAndTheChosenMember) {
    // The array is not initialized, so GuildActionRules has to set every entry before On reads
    // them.
    bool enabled[GUILD_ACTION_BUTTONS];
    struct Post {
        int own;
        const char* buttons;
    } posts[] = {{0, "6"}, {1, "06"}, {2, "06"}, {3, "06"}, {4, "46"}};
    for (const Post& p : posts) {
        GuildActionRules(p.own, false, enabled);
        EXPECT_EQ(On(enabled), p.buttons) << p.own;
    }
    GuildActionRules(4, true, enabled);
    EXPECT_EQ(On(enabled), "");

    struct Choice {
        int own, list;
        const char* name;
        bool kept;
        const char* buttons;  // added to the post's own buttons
    } choices[] = {
        {4, 3, "Dir", true, "2346"},  {4, 1, "Mem", true, "12346"}, {4, 2, "Man", true, "12346"},
        {4, 4, "Lord", true, "46"},   {3, 1, "Mem", true, "0126"},  {3, 3, "Dir", true, "06"},
        {2, 1, "Mem", true, "06"},    {4, 1, "Me", false, "46"},    {4, 1, "", false, "46"},
    };
    for (const Choice& c : choices) {
        GuildActionRules(c.own, false, enabled);
        enabled[1] = enabled[2] = enabled[3] = true;  // left over from an earlier choice
        EXPECT_EQ(GuildSelectionRules(c.own, c.list, c.name, "Me", enabled), c.kept) << c.own << c.list << c.name;
        EXPECT_EQ(On(enabled), c.buttons) << c.own << c.list << c.name;
    }
}

TEST(GuildRulesTest, FloodGuardAllowsOneActionOfAStampEveryTenSeconds) {
    KGuildFloodGuard guard;
    EXPECT_TRUE(guard.Allow(1, 20000));
    // At 29999 only 9999 ms have passed. The refused try doesn't restart the wait, or the one at
    // 30000 would fail as well.
    EXPECT_FALSE(guard.Allow(1, 29999));
    EXPECT_TRUE(guard.Allow(2, 29999));  // stamps are separate
    EXPECT_TRUE(guard.Allow(1, 30000));
    // Stamps outside 0 to GUILD_FLOOD_STAMPS - 1 are refused whatever the time.
    EXPECT_FALSE(guard.Allow(-1, 90000));
    EXPECT_FALSE(guard.Allow(GUILD_FLOOD_STAMPS, 90000));
}

TEST(GuildRulesTest, EachYesSendsItsGuildRequest) {
    ManageShell shell;
    struct Case {
        int kind, type, a, b;
    } cases[] = {{GUILD_ANSWER_EXPEL, 1, 2, 77}, {GUILD_ANSWER_MAKE_LORD, 3, 2, 77}, {GUILD_ANSWER_LEAVE, 4, 3, -1}};
    for (const Case& c : cases) {
        shell.sent.clear();
        shell.names.clear();
        // The numbers 2, 3 and 77 differ so that the expected parameters show which argument was
        // used: expelling and making a lord send 2 and 77, leaving sends 3 and puts -1 in place of
        // 77.
        ASSERT_TRUE(SendGuildAnswer(c.kind, 1, 2, 3, 77, "Target")) << c.kind;
        ASSERT_EQ(shell.sent.size(), 1u);
        EXPECT_EQ(shell.sent[0].nType, c.type);
        EXPECT_EQ(shell.sent[0].nParam[0], c.a);
        EXPECT_EQ(shell.sent[0].nParam[1], c.b);
        EXPECT_EQ(shell.names[0], "Target");
    }
    shell.sent.clear();
    EXPECT_FALSE(SendGuildAnswer(GUILD_ANSWER_EXPEL, 0, 2, 3, 77, "Target"));  // "no"
    EXPECT_FALSE(SendGuildAnswer(1, 1, 2, 3, 77, "Target"));                   // no such kind
    EXPECT_TRUE(shell.sent.empty());
    // A long name is cut to a name's length.
    ASSERT_TRUE(SendGuildAnswer(GUILD_ANSWER_EXPEL, 1, 1, 3, 77, std::string(60, 'x').c_str()));
    // The names were not cleared after the loop, so the new one is the last. It keeps 31 of the 60
    // characters.
    EXPECT_EQ(shell.names.back(), std::string(31, 'x'));
}

}  // namespace
