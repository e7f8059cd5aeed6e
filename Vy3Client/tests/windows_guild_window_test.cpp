// The guild window: opened only for a member, its header and figures from
// the guild data, the member pages downloading, paging and showing the
// cache, the actions with their requests and flood guard, and the notice
// input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiWindowRegistry.h"
#include "support/guild_world_shell.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/guild/KUiGuildDialogs.h"
#include "windows/guild/KUiGuildManager.h"
#include "windows/guild/KUiGuildTextInput.h"

namespace {

constexpr const char* kManagerScheme =
    "[Main]\nLeft=130\nTop=70\nWidth=600\nHeight=460\n"
    "[TxtGuildName]\nLeft=10\nTop=10\nWidth=200\nHeight=14\n"
    "[TxtSelfDuty]\nLeft=10\nTop=30\nWidth=100\nHeight=14\n"
    "[TxtSelfTitle]\nLeft=120\nTop=30\nWidth=100\nHeight=14\n"
    "[TxtSelfPoint]\nLeft=230\nTop=30\nWidth=100\nHeight=14\n"
    "[Info]\nLeft=10\nTop=440\nWidth=100\nHeight=14\n"
    "[BtnClose]\nLeft=570\nTop=4\nWidth=20\nHeight=20\n";

// Builds the sections of one member page, each name carrying the page as its prefix. tabLeft
// places the page's tab button; the tabs are 64 wide and stand 70 apart (0, 70, 140, 210, 280), so
// they never overlap and the last ends at 344, inside the 360 of WndMembers.
std::string MemberPageScheme(const std::string& page, int tabLeft, bool paged) {
    std::string s = "[" + page + "]\nLeft=0\nTop=24\nWidth=360\nHeight=340\n";
    // The colours stand in this one section, yet the paging test reads them from rows of
    // PageMembers: 0,255,0 comes back as 0x00FF00 and 128,128,128 as 0x808080. Dropping them here
    // would therefore break a test of another page.
    if (page == "PageLeader") s += "OnlineColor=0,255,0\nOfflineColor=128,128,128\n";
    s += "[" + page + "_ImgHeader]\nLeft=0\nTop=0\nWidth=340\nHeight=18\n";
    // The five cells 100+40+80+60+60 fill the width of 340. LineHeight=14 is repeated as a plain
    // number in ClickRow and in the right-click test, so all three must change together; eight
    // rows take 112 of the 200 pixels.
    s += "[" + page + "_List]\nLeft=0\nTop=20\nWidth=340\nHeight=200\nCell=5\nCellWidth=100,40,80,60,60\nLineHeight=14\n";
    // The leader and sages pages are built without these sections; the managers and members pages
    // have them, and the tests click the buttons by these very names.
    if (paged)
        s += "[" + page + "_TxtPage]\nLeft=160\nTop=300\nWidth=40\nHeight=14\n" +
             "[" + page + "_BtnFirst]\nLeft=10\nTop=300\nWidth=40\nHeight=20\n" +
             "[" + page + "_BtnPrev]\nLeft=60\nTop=300\nWidth=40\nHeight=20\n" +
             "[" + page + "_BtnNext]\nLeft=110\nTop=300\nWidth=40\nHeight=20\n";
    s += "[" + page + "_Btn]\nLeft=" + std::to_string(tabLeft) + "\nTop=0\nWidth=64\nHeight=20\nCheckBox=1\n";
    return s;
}

std::string MemberScheme() {
    return "[WndMembers]\nLeft=10\nTop=60\nWidth=360\nHeight=380\n"
           "[PageBoard]\nLeft=0\nTop=24\nWidth=360\nHeight=340\n"
           "[PageBoard_Annouce_List]\nLeft=0\nTop=0\nWidth=340\nHeight=200\n"
           "[PageBoard_Btn]\nLeft=0\nTop=0\nWidth=64\nHeight=20\nCheckBox=1\n" +
           MemberPageScheme("PageLeader", 70, false) + MemberPageScheme("PageSages", 140, false) +
           MemberPageScheme("PageManager", 210, true) + MemberPageScheme("PageMembers", 280, true);
}

// Builds the information page and the action page. The action buttons are numbered, not named: the
// number in PageTransaction_Btn_0 to PageTransaction_Btn_6 is what the tests click and what
// Enabled() uses as its index.
std::string FunctionScheme() {
    std::string s =
        "[WndFunctions]\nLeft=380\nTop=60\nWidth=200\nHeight=380\n"
        "[PageGuildInfo]\nLeft=0\nTop=24\nWidth=200\nHeight=340\n"
        "[PageGuildInfo_Btn]\nLeft=0\nTop=0\nWidth=90\nHeight=20\nCheckBox=1\n"
        "[PageTransaction]\nLeft=0\nTop=24\nWidth=200\nHeight=340\n"
        "[PageTransaction_Btn]\nLeft=100\nTop=0\nWidth=90\nHeight=20\nCheckBox=1\n";
    const char* texts[] = {"TxtLeader", "TxtMemberCount", "TxtLevel", "TxtMoney", "TxtCredit", "TxtActivity"};
    for (int i = 0; i < 6; ++i)
        s += std::string("[PageGuildInfo_") + texts[i] + "]\nLeft=10\nTop=" + std::to_string(10 + 20 * i) +
             "\nWidth=150\nHeight=14\n";
    // A step of 30 under a height of 24 leaves 6 pixels between buttons; button 6 begins at 10 +
    // 30 * 6 = 190 and ends at 214, well inside the page's 340.
    for (int i = 0; i < 7; ++i)
        s += "[PageTransaction_Btn_" + std::to_string(i) + "]\nLeft=10\nTop=" + std::to_string(10 + 30 * i) +
             "\nWidth=150\nHeight=24\n";
    return s;
}

constexpr const char* kConfirmScheme =
    "[Main]\nLeft=100\nTop=100\nWidth=300\nHeight=120\n"
    "[Info]\nLeft=10\nTop=10\nWidth=280\nHeight=60\n"
    "[BtnClose]\nLeft=280\nTop=2\nWidth=16\nHeight=16\n"
    "[BtnConfirm]\nLeft=30\nTop=86\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=190\nTop=86\nWidth=80\nHeight=24\n";
constexpr const char* kAssignScheme =
    "[Main]\nLeft=100\nTop=100\nWidth=300\nHeight=160\nAssignString=%s to %s?\nErrorFigure=Choose\n"
    "[BtnDirector]\nLeft=10\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnManager]\nLeft=110\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnMember]\nLeft=210\nTop=40\nWidth=80\nHeight=24\nCheckBox=1\n"
    "[BtnConfirm]\nLeft=30\nTop=120\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=190\nTop=120\nWidth=80\nHeight=24\n"
    "[PlayerName]\nLeft=10\nTop=10\nWidth=200\nHeight=14\n"
    "[ErrorBox]\nLeft=10\nTop=80\nWidth=280\nHeight=14\n";
constexpr const char* kInputScheme =
    "[Main]\nLeft=100\nTop=100\nWidth=360\nHeight=150\n"
    "[StringInput]\nLeft=10\nTop=30\nWidth=340\nHeight=60\nType=2\n"
    "[BtnConfirm]\nLeft=30\nTop=110\nWidth=96\nHeight=24\n"
    "[BtnCancel]\nLeft=220\nTop=110\nWidth=96\nHeight=24\n";
constexpr const char* kBoxScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n"
    "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n";

// "Thao tác quá nhanh, hãy chờ giây lát."
const char* const kTooFast = "Thao t\xB8" "c qu\xB8 nhanh, h\xB7y ch\xEA gi\xA9y l\xB8t.";
// Compared byte for byte with the text of the message box. Here no escape is followed by a hex
// digit, so the literal needs no split; in the one above, \xB8 followed directly by the letter c
// would be read as a single longer escape.
const char* const kTooShort = "Nh\xCBp chu\xE7i qu\xB8 \xDDt!";

// Makes a list entry whose figures all follow from the level, so that a cell can be foretold:
// level 2 gives nValue16 = 2, nValue32[0] = 20 and nValue32[1] = 3. nLast carries the on-line mark
// that decides the row's colour.
KPilgarlicItem Member(const std::string& name, int level, bool online) {
    KPilgarlicItem m{};
    // The record was zeroed above and at most size - 1 bytes are copied, so a name that is too
    // long is cut and still ends in a zero.
    std::strncpy(m.szName, name.c_str(), sizeof m.szName - 1);
    m.nValue16 = level;
    m.nValue8 = 1;
    m.nValue32[0] = 10 * level;
    m.nValue32[1] = level + 1;
    m.nLast = online ? 1 : 0;
    return m;
}

// Takes the length from the control instead of looking for a terminator, so the comparison covers
// exactly the characters the control says it holds.
std::string Text(const KWndText& t) { return std::string(t.GetTextPtr(), static_cast<size_t>(t.GetLength())); }

struct GuildWindowTest : ::testing::Test {
    // The schemes are written before a test opens a window, since a window takes its layout from
    // them. The two inner pages have files of their own under guild, so their path is put together
    // by hand from the current scheme folder.
    GuildWindowTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiGuildManager>(kManagerScheme);
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof folder);
        ui.WriteFile(std::string(folder) + "\\guild\\guildmember.ini", MemberScheme());
        ui.WriteFile(std::string(folder) + "\\guild\\guildfunctions.ini", FunctionScheme());
        ui.WriteScheme<KUiGuildConfirm>(kConfirmScheme);
        ui.WriteScheme<KUiGuildAssignBox>(kAssignScheme);
        ui.WriteScheme<KUiGuildTextInput>(kInputScheme);
        ui.WriteScheme<KUiInformation>(kBoxScheme);
    }
    // The body of a destructor runs before the members are destroyed, so the windows are closed,
    // and one more frame is walked, while ui and world are both still alive. Windows that outlived
    // the test would also be found by the next one.
    ~GuildWindowTest() override {
        KUiGuildManager::CloseWindow(true);
        KUiGuildConfirm::CloseWindow(true);
        KUiGuildAssignBox::CloseWindow(true);
        KUiGuildTextInput::CloseWindow(true);
        KUiInformation::CloseWindow(true);
        WndRoot_FrameWalk();
    }

    // Opens the window as the tool bar and the command script do, and
    // names its controls.
    KUiGuildManager* Open() {
        UiOpen<UiWindowId::KUiGuildManager>();
        KUiGuildManager* w = KUiGuildManager::Existing();
        // The window may refuse to open; Existing() then gives null, there is nothing to name, and
        // the null goes back to the test, which checks for it.
        if (w) ui.NameControls(*w);
        return w;
    }
    // The guild data the world library reports for the player.
    void GuildData(int post, int members, int managers = 0, int directors = 0, const char* who = "Me") {
        // Sends the player's record and the guild's record together. The window takes the data
        // only if the player's name is its own, which is why who can be set to a stranger. Call
        // this before a member tab is clicked: the post and the counts come from here.
        KUiTerritoryPlayer player{};
        std::strncpy(player.ref.szName, who, sizeof player.ref.szName - 1);
        player.nRank = post;
        KUiTerritoryData data{};
        std::strcpy(data.szName, "Ravens");
        std::strcpy(data.szLord, "Boss");
        std::strcpy(data.szNotice, "Meet at <c=green>dawn<c>");
        // These values are picked to be told apart on the information page: the level reads 3, the
        // credit 88 and the activity 99.
        data.byValue[1] = 3;
        data.nValue[0] = 1234567;
        data.nValue[1] = 88;
        data.nValue[2] = 99;
        // The counts travel as single bytes, so a test cannot ask for more than 255 of a post.
        // byFlags[3] is the upper number of the member count, as in 14/120.
        data.byFlags[0] = static_cast<uint8_t>(members);
        data.byFlags[1] = static_cast<uint8_t>(managers);
        data.byFlags[2] = static_cast<uint8_t>(directors);
        data.byFlags[3] = 120;
        UiCall<UIOP(KUiGuildManager, OnGuildList)>(&player, &data);
    }
    // A chunk of a post's list as the world library reports it.
    void Chunk(int post, int first, const std::vector<KPilgarlicItem>& members, const char* guild = "Ravens") {
        // The head tells where the chunk belongs: nKind is the post, nValue the index of its first
        // member in the whole list and nCount how many follow. Sixteen members served by sevens go
        // out as (0, 7), (7, 7) and (14, 2).
        KUiTerritoryListHead head{};
        std::strcpy(head.szName, guild);
        head.nKind = post;
        head.nValue = first;
        head.nCount = static_cast<int>(members.size());
        UiCall<UIOP(KUiGuildManager, OnGuildData)>(&head, members.data());
    }
    // Answers every list request with the next chunk of `all` (7 at most).
    void Serve(int post, const std::vector<KPilgarlicItem>& all) {
        // Goes by index and reads the size again on every round, because a chunk can make the
        // window ask for the next one and so lengthen the very list being walked. With 16 members
        // the requests for 0, 7 and 14 are answered in one call. Answered requests stay in the
        // list, so a second call for the same post would answer them again.
        for (size_t served = 0; served < world.requests.size(); ++served) {
            // A copy, not a reference: Chunk can lead to a new request, and when the vector grows
            // a reference into it would dangle.
            const GuildWorldShell::Request r = world.requests[served];
            if (r.id != GACT_MEMBER_ANSWER || r.list.nKind != post) continue;
            const size_t first = static_cast<size_t>(r.list.nValue);
            // A request from beyond the end gets no answer at all, not an empty chunk. With an
            // empty list this holds from index 0 on, so Serve then sends nothing.
            if (first >= all.size()) continue;
            const size_t end = std::min(all.size(), first + 7);
            Chunk(post, static_cast<int>(first), {all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(end)});
        }
    }
    // Entry i has level i + 1 and is on line when i is even: the first is p0, level 1, on line;
    // the second is p1, level 2, off line.
    std::vector<KPilgarlicItem> Members(const std::string& prefix, int count) {
        std::vector<KPilgarlicItem> out;
        for (int i = 0; i < count; ++i) out.push_back(Member(prefix + std::to_string(i), i + 1, i % 2 == 0));
        return out;
    }
    // The rows a member list shows: the name column of each.
    std::vector<std::string> Rows(const std::string& list) {
        std::vector<std::string> rows;
        KWndList* l = ui.Get<KWndList>(list);
        // The list's keys count from 1, not from 0. A list that cannot be found gives no rows, the
        // same result as an empty one.
        for (int key = 1; l && key <= l->GetCount(); ++key) {
            char name[64] = {};
            l->GetItemText(key, 0, name, sizeof name);
            rows.emplace_back(name);
        }
        return rows;
    }
    // Clicks the middle of a row, counting keys from 1: key 4 lies at y + 3 * 14 + 7 = y + 49. The
    // 20 pixels to the right fall in the name column. This holds for a list that is not scrolled
    // and has the scheme's line height of 14.
    void ClickRow(const std::string& list, int key) {
        int x = 0, y = 0;
        ui.Find(list)->GetAbsolutePos(&x, &y);
        ui.Click(x + 20, y + (key - 1) * 14 + 7);
    }
    // Gives one entry per action button, in the order of the button numbers, true where it can be
    // used. The action page's controls must have been named by Open() before.
    std::vector<bool> Enabled() {
        std::vector<bool> on;
        for (int i = 0; i < 7; ++i) on.push_back(!ui.Find("PageTransaction_Btn_" + std::to_string(i))->IsDisabled());
        return on;
    }
    // Finds the visible window of a class and names its controls anew. This must be repeated
    // whenever another box comes up, because the confirm box, the assign box and the text input
    // all have a BtnConfirm, and a click by name has to reach the box now in front.
    template <class W>
    W* Named() {
        W* w = W::GetIfVisible();
        if (w) ui.NameControls(*w);
        return w;
    }
    // Opens the window as the guild's lord with `count` members shown on
    // the members page.
    KUiGuildManager* LordWithMembers(int count) {
        // The order counts: the guild data gives post and counts, the tab click asks for the list,
        // Serve answers what was asked, and the last click brings up the action page so that its
        // buttons can be clicked. With a count of 0 no chunk is sent.
        KUiGuildManager* w = Open();
        GuildData(GUILD_POST_LORD, count);
        ui.Click("PageMembers_Btn");
        Serve(GUILD_POST_MEMBER, Members("p", count));
        ui.Click("PageTransaction_Btn");
        return w;
    }

    UiHarness ui;
    GuildWorldShell world;
};

TEST_F(GuildWindowTest, OpensOnlyForAMemberWhoseCharacterIsInTheWorld) {
    // Each refusal has its own cause: first no guild, then a guild but no character index. The
    // window must come up once both are in order, so neither refusal may leave anything behind
    // that blocks a later opening.
    world.inGuild = 0;
    EXPECT_EQ(Open(), nullptr);

    world.inGuild = 1;
    world.ownIndex = 0;  // the player's character cannot be found
    EXPECT_EQ(Open(), nullptr);
    // Checked before the successful opening, so that the single request found afterwards is known
    // to come from that opening and not from a refused one.
    EXPECT_TRUE(world.Of(GACT_APPLY).empty());

    world.ownIndex = 7;
    KUiGuildManager* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsVisible());
    const auto asked = world.Of(GACT_APPLY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_STREQ(asked[0].player.szName, "Me");
    EXPECT_EQ(asked[0].player.nIndex, 7);

    // The command script's toggle and the close button both destroy it.
    UiWindowClose(UiWindowId::KUiGuildManager, false);
    EXPECT_EQ(KUiGuildManager::Existing(), nullptr);
    // Opening again right after the close also shows that the toggle left nothing in the way;
    // Open() names the controls of the new window, which the click on BtnClose needs.
    Open();
    ui.Click("BtnClose");
    EXPECT_EQ(KUiGuildManager::Existing(), nullptr);
}

TEST_F(GuildWindowTest, ShowsTheGuildDataOfItsOwnPlayerOnly) {
    KUiGuildManager* w = Open();
    ASSERT_NE(w, nullptr);
    // The figures are the same as in the call below and only the name differs, so the empty guild
    // name can only be due to the stranger.
    GuildData(GUILD_POST_LORD, 10, 2, 1, "Stranger");
    EXPECT_EQ(Text(w->m_GuildName), "");

    GuildData(GUILD_POST_LORD, 10, 2, 1);
    EXPECT_EQ(Text(w->m_GuildName), "Ravens");
    EXPECT_EQ(Text(w->m_SelfDuty), "Lord");
    EXPECT_EQ(Text(w->m_SelfTitle), "---");
    EXPECT_EQ(Text(w->m_SelfPoint), "42");
    EXPECT_EQ(Text(w->m_GuildInfo.m_Leader), "Boss");
    // 10 members, 2 managers and 1 director make 13; the lord is in none of these counts and is
    // added, which gives 14. The 120 is byFlags[3].
    EXPECT_EQ(Text(w->m_GuildInfo.m_MemberCount), "14/120");
    EXPECT_EQ(Text(w->m_GuildInfo.m_Level), "3");
    EXPECT_EQ(Text(w->m_GuildInfo.m_Credit), "88");
    EXPECT_EQ(Text(w->m_GuildInfo.m_Activity), "99");
    ASSERT_EQ(w->m_Board.m_Notice.GetCount(), 1);
    char notice[64];
    // Read this way the message comes without its colour marks: what was sent as Meet at
    // <c=green>dawn<c> is compared as plain words.
    w->m_Board.m_Notice.GetOneMessage(0, notice, sizeof notice, true);
    EXPECT_STREQ(notice, "Meet at dawn");
    // A lord may rewrite the notice and download lists; the rest waits for a
    // member chosen.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false, true}));

    // The new text must reach two places, the board on show and the kept guild record, since other
    // windows read the record through Territory().
    UiCall<UIOP(KUiGuildManager, SetBoardText)>("New notice");
    w->m_Board.m_Notice.GetOneMessage(0, notice, sizeof notice, true);
    EXPECT_STREQ(notice, "New notice");
    EXPECT_STREQ(KUiGuildManager::Territory().szNotice, "New notice");
}

TEST_F(GuildWindowTest, MemberPagesDownloadAndPageThroughEightRowsAPage) {
    KUiGuildManager* w = Open();
    GuildData(GUILD_POST_MEMBER, 16);
    ui.Click("PageMembers_Btn");
    // Opening the tab asks for the first chunk alone, from index 0; the later ones are asked for
    // as the answers come in.
    auto lists = world.Of(GACT_MEMBER_ANSWER);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_STREQ(lists[0].list.szName, "Ravens");
    EXPECT_EQ(lists[0].list.nKind, GUILD_POST_MEMBER);
    EXPECT_EQ(lists[0].list.nValue, 0);

    const std::vector<KPilgarlicItem> all = Members("p", 16);
    Serve(GUILD_POST_MEMBER, all);
    lists = world.Of(GACT_MEMBER_ANSWER);
    // Two full chunks of seven lead to requests from 7 and from 14. The third brings members 14
    // and 15, the 16 announced are complete, and no fourth request follows.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[1].list.nValue, 7);
    EXPECT_EQ(lists[2].list.nValue, 14);

    // 16 members make two pages of eight.
    EXPECT_EQ(Rows("PageMembers_List"), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"}));
    EXPECT_EQ(Text(w->m_MemberList.m_TxtPage), "1/2");
    EXPECT_TRUE(w->m_MemberList.m_BtnNext.IsVisible());
    char cell[64];
    // Key 2 is p1 with level 2: column 1 shows the level and column 3 shows nValue32[0], which is
    // 10 * 2 = 20.
    w->m_MemberList.m_List.GetItemText(2, 1, cell, sizeof cell);
    EXPECT_STREQ(cell, "2");
    w->m_MemberList.m_List.GetItemText(2, 3, cell, sizeof cell);
    EXPECT_STREQ(cell, "20");
    EXPECT_EQ(w->m_MemberList.m_List.FindRow(1)->color, 0x00FF00u) << "on line";
    EXPECT_EQ(w->m_MemberList.m_List.FindRow(2)->color, 0x808080u) << "off line";

    ui.Click("PageMembers_BtnNext");
    EXPECT_EQ(Text(w->m_MemberList.m_TxtPage), "2/2");
    // The second page begins with entry 8 of the list and holds p8 to p15, eight rows again, so
    // the page size does not follow the chunk size of seven.
    EXPECT_EQ(Rows("PageMembers_List").front(), "p8");
    EXPECT_EQ(Rows("PageMembers_List").size(), 8u);
    ui.Click("PageMembers_BtnNext");  // no third page
    EXPECT_EQ(Text(w->m_MemberList.m_TxtPage), "2/2");
    ui.Click("PageMembers_BtnFirst");
    EXPECT_EQ(Text(w->m_MemberList.m_TxtPage), "1/2");

    // Seven managers fit one page: no paging buttons.
    GuildData(GUILD_POST_MEMBER, 16, 7);
    // The first guild data announced no managers, so the new figures have to arrive before this
    // tab is opened. Seven entries fit in a single chunk.
    ui.Click("PageManager_Btn");
    Serve(GUILD_POST_MANAGER, Members("m", 7));
    EXPECT_EQ(Rows("PageManager_List").size(), 7u);
    EXPECT_EQ(Text(w->m_Managers.m_TxtPage), "1/1");
    // The button has to be hidden and disabled as well; either check alone would let the other
    // half go wrong unseen.
    EXPECT_FALSE(w->m_Managers.m_BtnNext.IsVisible());
    EXPECT_TRUE(w->m_Managers.m_BtnNext.IsDisabled());
}

TEST_F(GuildWindowTest, AListDownloadedOnceIsShownFromTheCacheNextTime) {
    Open();
    GuildData(GUILD_POST_MEMBER, 9);
    ui.Click("PageMembers_Btn");
    Serve(GUILD_POST_MEMBER, Members("p", 9));
    // Nine members came in as chunks of seven and two; the file must be there by the time the list
    // is complete, before the window closes.
    EXPECT_TRUE(ui.game.Exists(GUILD_CACHE_FILE));
    ui.Click("BtnClose");
    WndRoot_FrameWalk();
    // Without this the requests of the first session would still be found below, and the check
    // that the cache spared the download would fail.
    world.requests.clear();

    Open();
    GuildData(GUILD_POST_MEMBER, 9);
    ui.Click("PageMembers_Btn");
    EXPECT_TRUE(world.Of(GACT_MEMBER_ANSWER).empty());
    // Nine cached members give a page of eight and a second page holding p8 alone, so the whole
    // list came back from the file and not just its first chunk.
    EXPECT_EQ(Rows("PageMembers_List").size(), 8u);
    ui.Click("PageMembers_BtnNext");
    EXPECT_EQ(Rows("PageMembers_List"), std::vector<std::string>{"p8"});

    // "Download again" throws the cached list away and asks for it anew.
    ui.Click("PageTransaction_Btn");
    ui.Click("PageTransaction_Btn_6");
    const auto lists = world.Of(GACT_MEMBER_ANSWER);
    // Nothing answers this request, so the list stays empty: the old rows must go at once and not
    // wait for the new download.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].list.nKind, GUILD_POST_MEMBER);
    EXPECT_EQ(lists[0].list.nValue, 0);
    EXPECT_TRUE(Rows("PageMembers_List").empty());
}

TEST_F(GuildWindowTest, ChunksWithoutTheWindowOrOfAnotherGuildStayOutOfItsLists) {
    Chunk(GUILD_POST_MEMBER, 0, Members("x", 3));
    EXPECT_FALSE(ui.game.Exists(GUILD_CACHE_FILE)) << "no window: nothing kept";

    KUiGuildManager* w = Open();
    GuildData(GUILD_POST_MEMBER, 3);
    ui.Click("PageMembers_Btn");
    Chunk(GUILD_POST_MEMBER, 0, Members("o", 3), "Others");
    EXPECT_TRUE(Rows("PageMembers_List").empty());
    // That chunk counted: the list's own first chunk is now out of order.
    Chunk(GUILD_POST_MEMBER, 0, Members("p", 3));
    EXPECT_TRUE(Rows("PageMembers_List").empty());
    // Looks into the kept list itself and not only at the rows drawn, so entries that were stored
    // but not shown would be noticed too.
    EXPECT_EQ(w->Lists().List(GUILD_POST_MEMBER)->Count(), 0);
}

TEST_F(GuildWindowTest, ActionsAskFirstThenSendTheirRequest) {
    // For each action: the button, then the expected nType, nParam[0] and nParam[1], and the name
    // that goes along as the request's text. nParam[0] is the post of the chosen member.
    struct Case {
        const char* button;
        int type, a, b;
        const char* name;
    } cases[] = {
        {"PageTransaction_Btn_1", 1, GUILD_POST_MEMBER, 7, "p3"},  // expel
        {"PageTransaction_Btn_3", 3, GUILD_POST_MEMBER, 7, "p3"},  // make lord
    };
    LordWithMembers(5);
    ui.Click("PageMembers_Btn");
    // Keys count from 1 and the names from 0, so key 4 is p3.
    ClickRow("PageMembers_List", 4);
    ui.Click("PageTransaction_Btn");
    // With nobody chosen a lord has buttons 4 and 6; choosing a member adds 1, 2 and 3. Button 0,
    // leaving, stays off for the lord.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true, true, true, false, true}));
    for (const Case& c : cases) {
        // Cleared for each case so that the count of one below speaks of this action alone. The
        // second action follows the first without a wait and still goes through, so the flood
        // guard is kept per action.
        world.requests.clear();
        ui.Click(c.button);
        KUiGuildConfirm* box = Named<KUiGuildConfirm>();
        ASSERT_NE(box, nullptr) << c.button;
        EXPECT_NE(Text(box->m_Info).find("p3"), std::string::npos) << c.button;
        ui.Click("BtnConfirm");
        const auto sent = world.Of(GACT_MANAGE);
        ASSERT_EQ(sent.size(), 1u) << c.button;
        EXPECT_EQ(sent[0].manage.nType, c.type) << c.button;
        EXPECT_EQ(sent[0].manage.nParam[0], c.a) << c.button;
        EXPECT_EQ(sent[0].manage.nParam[1], c.b) << c.button;
        EXPECT_EQ(sent[0].text, c.name) << c.button;
    }

    // The same action again within ten seconds is refused.
    world.requests.clear();
    ui.Advance(5000);
    ui.Click("PageTransaction_Btn_1");
    KUiGuildConfirm* box = Named<KUiGuildConfirm>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(box->m_Info), kTooFast);
    ui.Click("BtnConfirm");
    EXPECT_TRUE(world.requests.empty());
    // Together with the 5000 above this makes 10000 ms since the expulsion was sent, the end of
    // the wait. The refused try in between came only 5000 ms ago.
    ui.Advance(5000);
    ui.Click("PageTransaction_Btn_1");
    ASSERT_NE(Named<KUiGuildConfirm>(), nullptr);
    ui.Click("BtnCancel");  // a no sends nothing
    EXPECT_TRUE(world.requests.empty());
}

TEST_F(GuildWindowTest, SelectionDecidesWhichActionsAnOfficerMayUse) {
    // The vectors follow the button numbers. A lord who picks a director may change the post (2)
    // or hand over the lead (3) but not expel (1); a director may leave (0) and may expel or
    // change a plain member; a plain member may only leave. A lord who picks himself gets the same
    // as with nobody chosen.
    struct Case {
        int ownPost;
        const char* tab;
        const char* list;
        const char* chosen;
        std::vector<bool> enabled;
    } cases[] = {
        {GUILD_POST_LORD, "PageSages_Btn", "PageSages_List", "d0", {false, false, true, true, true, false, true}},
        {GUILD_POST_DIRECTOR, "PageMembers_Btn", "PageMembers_List", "p1",
         {true, true, true, false, false, false, true}},
        {GUILD_POST_MEMBER, "PageMembers_Btn", "PageMembers_List", "p1",
         {true, false, false, false, false, false, true}},
        {GUILD_POST_LORD, "PageMembers_Btn", "PageMembers_List", "Me", {false, false, false, false, true, false, true}},
    };
    for (const Case& c : cases) {
        Open();
        GuildData(c.ownPost, 3, 0, 2);
        ui.Click(c.tab);
        // Both lists are offered whichever tab was opened; Serve answers only what was asked for,
        // so the other call does no harm.
        Serve(GUILD_POST_MEMBER, {Member("p0", 1, true), Member("p1", 2, true), Member("Me", 3, true)});
        Serve(GUILD_POST_DIRECTOR, {Member("d0", 1, true), Member("d1", 2, true)});
        const std::vector<std::string> rows = Rows(c.list);
        // Turns the place in the list into a key: the first row has index 0 and key 1. A name not
        // found would give the key after the last row, and the click would choose nobody.
        const int key = static_cast<int>(std::find(rows.begin(), rows.end(), c.chosen) - rows.begin()) + 1;
        ClickRow(c.list, key);
        ui.Click("PageTransaction_Btn");
        EXPECT_EQ(Enabled(), c.enabled) << c.ownPost << " " << c.chosen;
        ui.Click("BtnClose");
        WndRoot_FrameWalk();
        // Each case needs a fresh download. With the file left in place the next window would show
        // the cached list, and with the old requests left in place Serve would answer them a
        // second time.
        ui.game.Remove(GUILD_CACHE_FILE);
        world.requests.clear();
    }
}

TEST_F(GuildWindowTest, LeavingAsksThenSendsTheOwnPost) {
    Open();
    GuildData(GUILD_POST_MANAGER, 3, 1);
    ui.Click("PageTransaction_Btn");
    // Leaving needs no row chosen, so the request speaks of the player: nParam[0] is the own post,
    // nParam[1] is -1 and the text is the own name.
    ui.Click("PageTransaction_Btn_0");
    ASSERT_NE(Named<KUiGuildConfirm>(), nullptr);
    ui.Click("BtnConfirm");
    const auto sent = world.Of(GACT_MANAGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].manage.nType, 4);
    EXPECT_EQ(sent[0].manage.nParam[0], GUILD_POST_MANAGER);
    EXPECT_EQ(sent[0].manage.nParam[1], -1);
    EXPECT_EQ(sent[0].text, "Me");
}

TEST_F(GuildWindowTest, ChangingAPostHidesTheWindowUntilTheAssignBoxAnswers) {
    KUiGuildManager* w = LordWithMembers(3);
    ui.Click("PageMembers_Btn");
    // Key 2 is p1, whose present post is plain member; that is why the assign box has its member
    // button disabled.
    ClickRow("PageMembers_List", 2);
    ui.Click("PageTransaction_Btn");
    ui.Click("PageTransaction_Btn_2");
    KUiGuildAssignBox* box = Named<KUiGuildAssignBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_TRUE(box->m_Member.IsDisabled()) << "the member's present post";
    ui.Click("BtnManager");
    ui.Click("BtnConfirm");
    // The choice is confirmed twice, first in the assign box and then in the confirm box. Named()
    // has to run in between, since both buttons are called BtnConfirm.
    ASSERT_NE(Named<KUiGuildConfirm>(), nullptr);
    ui.Click("BtnConfirm");
    const auto sent = world.Of(GACT_MANAGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].manage.nType, 2);
    EXPECT_EQ(sent[0].manage.nParam[0], GUILD_POST_MEMBER);
    // nParam[0] is the post the member had and nParam[2] the one chosen for him; exchanging the
    // two would ask for the change backwards.
    EXPECT_EQ(sent[0].manage.nParam[2], GUILD_POST_MANAGER);
    EXPECT_EQ(sent[0].text, "p1");
    EXPECT_TRUE(w->IsVisible());
}

TEST_F(GuildWindowTest, TheNoticeInputSendsANoticeOfAllowedLength) {
    LordWithMembers(0);
    ui.Click("PageTransaction_Btn_4");
    KUiGuildTextInput* input = Named<KUiGuildTextInput>();
    ASSERT_NE(input, nullptr);
    // The input gets the notice with its colour marks, unlike the board, so that an edit does not
    // lose them.
    EXPECT_EQ(std::string(input->m_Input.GetTextBuffer()), "Meet at <c=green>dawn<c>");
    EXPECT_EQ(WndRoot_GetFocus(), &input->m_Input);

    // Ten characters are too few: the input stays.
    input->m_Input.SetText("");
    // Typed key by key, which works because the edit already has the focus. The text is exactly
    // ten characters long, counting the blank and the exclamation mark.
    ui.Type("ten chars!");
    ui.KeyDown(VK_RETURN);
    KUiInformation* info = KUiInformation::GetIfVisible();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->GetText(), static_cast<size_t>(info->GetTextLength())), kTooShort);
    // The message box has to go before the input can be used again. The pointer in input stays
    // good because the refused notice did not close its window, as the next line checks.
    CloseInformation();
    ASSERT_NE(KUiGuildTextInput::GetIfVisible(), nullptr);
    EXPECT_TRUE(world.Of(GACT_SET_NOTICE).empty());

    // With 24 characters this passes the length check; the request must carry the text unchanged
    // and the input closes itself.
    input->m_Input.SetText("ten chars! and some more");
    ui.Click("BtnConfirm");
    const auto sent = world.Of(GACT_SET_NOTICE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "ten chars! and some more");
    EXPECT_EQ(KUiGuildTextInput::GetIfVisible(), nullptr);
}

TEST_F(GuildWindowTest, TheTextInputAnswersACancelAndNeverAWindowThatIsGone) {
    UiProbe target(ui.log, "target");
    std::vector<std::pair<WPARAM, std::string>> answers;
    target.handler = [&](uint32_t m, WPARAM w, LPARAM l) {
        // An answer with a zero lParam means cancel, otherwise it leads to the text. The handler
        // writes the word (cancel) for it, so a cancel cannot be mistaken for an empty text.
        if (m == WND_NOTIFY_RESULT) answers.emplace_back(w, l ? WndTextOf(l) : "(cancel)");
        return 0;
    };
    // The 9 is the caller's own number: it comes back as the wParam of the answer, by which a
    // target can tell one question from another.
    KUiGuildTextInput::OpenWindow("", &target, 9, 1, 20);
    Named<KUiGuildTextInput>();
    ui.KeyDown(VK_ESCAPE);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<WPARAM, std::string>{9, "(cancel)"}));
    EXPECT_EQ(KUiGuildTextInput::GetIfVisible(), nullptr);

    // The edit hands Enter up to the input.
    KUiGuildTextInput* input = KUiGuildTextInput::OpenWindow("abc", &target, 9, 1, 20);
    // Sends the edit's notification straight to the input and presses no key, so this checks the
    // input's side of the hand-over by itself.
    input->WndProc(WND_NOTIFY_EDIT_KEY, WndToParam(&input->m_Input), VK_RETURN);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second, "abc");

    {
        // The probe ends with this block while the input is still open. The confirm afterwards
        // must find its target gone, send nothing to it and still close the input.
        UiProbe gone(ui.log, "gone");
        KUiGuildTextInput::OpenWindow("abc", &gone, 9, 1, 20);
    }
    Named<KUiGuildTextInput>();
    ui.Click("BtnConfirm");
    EXPECT_EQ(KUiGuildTextInput::GetIfVisible(), nullptr);
}

TEST_F(GuildWindowTest, MembershipEventsAndExitThrowTheCacheAway) {
    Open();
    GuildData(GUILD_POST_MEMBER, 2);
    ui.Click("PageMembers_Btn");
    Serve(GUILD_POST_MEMBER, Members("p", 2));
    ASSERT_TRUE(ui.game.Exists(GUILD_CACHE_FILE));

    // Another member leaves: the list and the cache follow.
    KUiTerritoryEvent event{};
    std::strcpy(event.szName, "p0");
    event.nKind = 1;
    UiCall<UIOP(KUiGuildManager, OnGuildEvent)>(&event, 1);
    EXPECT_EQ(Rows("PageMembers_List"), std::vector<std::string>{"p1"});
    EXPECT_TRUE(ui.game.Exists(GUILD_CACHE_FILE));

    // The player is expelled: the cache goes and the window closes.
    std::strcpy(event.szName, "Me");
    // Only the name in the record has changed. The same event that took one row away before now
    // concerns the player and ends the window.
    UiCall<UIOP(KUiGuildManager, OnGuildEvent)>(&event, 1);
    EXPECT_FALSE(ui.game.Exists(GUILD_CACHE_FILE));
    EXPECT_EQ(KUiGuildManager::Existing(), nullptr);

    // Without the window any event throws the cache away; so does the exit.
    ui.WriteFile(GUILD_CACHE_FILE, "[Ravens_Member]\nCount=1\n0_Name=a\n");
    event.nKind = 5;
    UiCall<UIOP(KUiGuildManager, OnGuildEvent)>(&event, 0);
    EXPECT_FALSE(ui.game.Exists(GUILD_CACHE_FILE));
    // Written anew because the event above has just removed it; otherwise the check after
    // DeleteMemberCache would hold without the call doing anything.
    ui.WriteFile(GUILD_CACHE_FILE, "[Ravens_Member]\nCount=1\n0_Name=a\n");
    UiCall<UIOP(KUiGuildManager, DeleteMemberCache)>();
    EXPECT_FALSE(ui.game.Exists(GUILD_CACHE_FILE));
}

TEST_F(GuildWindowTest, ARightClickedMemberGetsThePlayerMenuInViewOrByNameOnly) {
    Open();
    GuildData(GUILD_POST_MEMBER, 2);
    ui.Click("PageMembers_Btn");
    Serve(GUILD_POST_MEMBER, Members("p", 2));
    // p0 is in view and p1 is not, so the two right clicks below take the two different ways to
    // the menu.
    world.inView = {"p0"};
    RecordingWindowSet windows({"KUiGameSpace"});
    std::vector<KUiPlayerRef> menus;
    windows.OnCall("KUiGameSpace", "PopupPlayerMenu", [&](intptr_t player, intptr_t) {
        // Only an address arrives here, so the record is copied and can still be read once the
        // call is over.
        menus.push_back(*reinterpret_cast<const KUiPlayerRef*>(player));
        return 1;
    });
    for (int key : {1, 2}) {
        int x = 0, y = 0;
        ui.Find("PageMembers_List")->GetAbsolutePos(&x, &y);
        // The same reckoning as in ClickRow: key 1 lies at y + 7 and key 2 at y + 21. The press
        // and the release are both sent at this point.
        const LPARAM at = MAKE_POS_LPARAM(x + 20, y + (key - 1) * 14 + 7);
        ui.MouseMove(x + 20, y + (key - 1) * 14 + 7);
        ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, at);
        ui.Send(WM_RBUTTONUP, 0, at);
    }
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_STREQ(menus[0].szName, "p0");
    EXPECT_EQ(menus[0].nIndex, 100);
    EXPECT_STREQ(menus[1].szName, "p1");
    // A member out of view has no index in the world, so the menu gets -1 and has the name to go
    // by.
    EXPECT_EQ(menus[1].nIndex, -1);
}

}  // namespace
