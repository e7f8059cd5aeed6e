// The rankings window on a scripted world: a ladder asked of the server at
// most once every ten seconds, the server's ladders appended to the cache
// file and shown from it afterwards, the list's columns, the pages and
// ladder buttons by click, the player menu on a row, and hostile counts in
// the notification and the cache file.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "windows/KUiRoleNames.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/team_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "windows/KUiGameSpace.h"
#include "windows/info/KUiStrengthRank.h"

namespace {

// Each ladder has a section named by its id, with a Count and its records under the keys 1, 2 and
// so on.
constexpr const char* kCache = "\\user\\temp\\ranktempdata.ini";

// Page 0: ladders 1 and 13 (13 is above the index count); page 1: ladder 3;
// page 2: none.
constexpr const char* kScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=500\nHeight=400\n"
    "[BtnClose]\nLeft=460\nTop=0\nWidth=30\nHeight=20\n"
    "[Btn_Page_0]\nLeft=0\nTop=0\nWidth=60\nHeight=20\n"
    "[Btn_Page_1]\nLeft=70\nTop=0\nWidth=60\nHeight=20\n"
    "[Btn_Page_2]\nLeft=140\nTop=0\nWidth=60\nHeight=20\n"
    "[Page_0]\nLeft=0\nTop=30\nWidth=500\nHeight=360\nLadderCount=2\n"
    "[Btn_0_0]\nLeft=0\nTop=0\nWidth=60\nHeight=20\nCheckBox=1\nLadderID=1\n"
    "[Btn_0_1]\nLeft=70\nTop=0\nWidth=60\nHeight=20\nCheckBox=1\nLadderID=13\n"
    "[RankList_0]\nLeft=0\nTop=40\nWidth=490\nHeight=200\nCell=7\nCellWidth=30,80,30,60,50,80,80\n"
    "LineHeight=16\n"
    "[Page_1]\nLeft=0\nTop=30\nWidth=500\nHeight=360\nLadderCount=1\n"
    "[Btn_1_0]\nLeft=0\nTop=0\nWidth=60\nHeight=20\nCheckBox=1\nLadderID=3\n"
    "[RankList_1]\nLeft=0\nTop=40\nWidth=490\nHeight=200\nCell=7\n"
    "[Page_2]\nLeft=0\nTop=30\nWidth=500\nHeight=360\nLadderCount=0\n";

// Builds one record. The list shows value in the fifth column and big in the sixth, the reverse of
// their order here.
KRankRecord Rank(const char* name, int a, int b, int big, int value, const char* text = "") {
    KRankRecord r{};
    // The record starts zeroed and the copy leaves the last byte alone, so a long name is cut and
    // still ends in a zero.
    std::strncpy(r.szName, name, sizeof(r.szName) - 1);
    r.byValueA = static_cast<uint8_t>(a);
    r.byValueB = static_cast<uint8_t>(b);
    r.nValueA = big;
    r.nValueB = value;
    std::strncpy(r.szName2, text, sizeof(r.szName2) - 1);
    return r;
}

// Ten records as the world library hands them over: the named ones first,
// the rest with empty names.
std::vector<KRankRecord> Ladder(std::vector<KRankRecord> named) {
    named.resize(RANK_LIST_ENTRIES);
    return named;
}

// Opens the cache on each call, so a test sees what the window has written so far. A missing file,
// section or key gives -1.
int CacheInt(const char* section, const char* key) {
    KHeldIni ini(g_OpenIniFile(kCache, 1, 0));
    int value = -1;
    if (ini) ini.Get()->GetInteger(section, key, -1, &value);
    return value;
}

struct RankTest : ::testing::Test {
    RankTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiStrengthRank>(kScheme);
    }
    // A test that stops at a failed ASSERT can leave the player menu open, so it is cancelled
    // before the window is destroyed.
    ~RankTest() override {
        PopupMenu_Cancel();
        KUiStrengthRank::CloseWindow(true);
    }
    // Opens the window and gives its controls names for ui.Click. The two ladder buttons get names
    // by ladder id, which read better in the tests than their page and position.
    KUiStrengthRank* Open() {
        EXPECT_EQ(UiOpen<UiWindowId::KUiStrengthRank>(), 1);
        KUiStrengthRank* w = KUiStrengthRank::Existing();
        // A failed EXPECT does not stop the test, so the pointer can still be null here and is
        // handed on to the caller to check.
        if (w) {
            ui.NameControls(*w);
            ui.Name(&w->m_Pages[0].m_Ladders[0], "ladder 1");
            ui.Name(&w->m_Pages[0].m_Ladders[1], "ladder 13");
        }
        return w;
    }
    // The ladders asked of the server since the last call.
    std::vector<intptr_t> Requests() {
        std::vector<intptr_t> ids;
        // Other actions are recorded too; only those with the ladder request's code count, and
        // their second argument is the ladder's id.
        for (const auto& c : world.calls)
            if (c.op == "DoAction" && c.args[0] == ACT_SEND_57) ids.push_back(c.args[1]);
        // The whole log is emptied, so a test has to call this at each point where it wants to
        // know what was sent in between.
        world.calls.clear();
        return ids;
    }
    void Receive(int ladder, const std::vector<KRankRecord>& records, int count = RANK_LIST_ENTRIES) {
        // The notice packs the ladder into the bits above the low 16 and the count into the low
        // 16: ladder 13 with ten records is 13 * 65536 + 10 = 851978.
        ClientCallback().OnCoreNotify(NTF_RANK_LIST, reinterpret_cast<intptr_t>(records.data()),
                                      (intptr_t{ladder} << 16) | count);
        // One frame is walked before the test looks at the rows.
        ui.FrameWalk();
    }
    // Reads a row cell by cell. The key is the rank and starts at 1, while the columns count from
    // 0.
    std::vector<std::string> Row(int page, int key) {
        std::vector<std::string> cells;
        KWndList& list = KUiStrengthRank::Existing()->m_Pages[page].m_List;
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            char text[64] = {};
            list.GetItemText(key, c, text, sizeof(text));
            cells.emplace_back(text);
        }
        return cells;
    }
    int Rows(int page) { return KUiStrengthRank::Existing()->m_Pages[page].m_List.GetCount(); }

    UiHarness ui;
    TeamWorldShell world;
};

// Numbers are split into groups of four digits: 123456789 is 1, 2345 and 6789, with a unit after
// each of the first two. The last group is written only when the one before it is not zero, so
// 100009999 shows just the first. Values below 10000, negative ones included, stay plain.
TEST(RankNumbersTest, LargeValuesAreWrittenWithTheirUnits) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9999, "9999"},
        {-5, "-5"},
        {50000, "5v\xB9n"},
        {12345, "1v\xB9n" "2345"},
        {100000000, "1\xF8\x63"},
        {100009999, "1\xF8\x63"},
        {300050000, "3\xF8\x63" "5v\xB9n"},
        {123456789, "1\xF8\x63" "2345v\xB9n" "6789"},
        {INT_MAX, "21\xF8\x63" "4748v\xB9n" "3647"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBigNumber(c.value), c.text) << c.value;
}

TEST_F(RankTest, ALadderIsAskedOnceThenShownFromTheCache) {
    KUiStrengthRank* w = Open();
    ASSERT_NE(w, nullptr);
    // Opening picks the first ladder of page 0. The cache is still empty, so that ladder is asked
    // for at once.
    EXPECT_EQ(w->GetShownLadder(), 1);
    EXPECT_EQ(Requests(), (std::vector<intptr_t>{1}));
    EXPECT_TRUE(w->m_Pages[0].m_Ladders[0].IsButtonChecked());

    // Ten records, two with names: only those are shown, all ten cached.
    Receive(1, Ladder({Rank("Lan", 90, 2, 123456789, 77, ""), Rank("Cuc", 80, 255, 50000, 5, "Rong")}));
    ASSERT_EQ(Rows(0), 2);
    // The second byte appears as a faction name, the large value in its short form, and an empty
    // last text as three dashes.
    EXPECT_EQ(Row(0, 1), (std::vector<std::string>{"1", "Lan", "90", GetFactionName(2), "77",
                                                   "1\xF8\x63" "2345v\xB9n" "6789", "---"}));
    // 255 is no faction, so the cell is empty.
    EXPECT_EQ(Row(0, 2), (std::vector<std::string>{"2", "Cuc", "80", "", "5", "5v\xB9n", "Rong"}));
    EXPECT_EQ(CacheInt("1", "Count"), 10);
    ui.shell.ClearDrawn();
    ui.Paint();
    bool drawn = false;
    for (const auto& t : ui.shell.texts) drawn |= t.text == "Lan";
    EXPECT_TRUE(drawn) << "the rows are drawn";
    {
        KHeldIni ini(g_OpenIniFile(kCache, 1, 0));
        char hex[200] = {};
        ini.Get()->GetString("1", "1", "", hex, sizeof(hex));
        // Two digits stand for each byte, so a record of 76 bytes takes 152.
        EXPECT_EQ(std::strlen(hex), 152u);
        EXPECT_EQ(std::string(hex, 6), "4C616E") << "the name's bytes in upper-case hexadecimal";
    }

    // Closing forgets the ladder; reopening reads it from the cache.
    ui.Click("BtnClose");
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->GetShownLadder(), 0);
    EXPECT_EQ(Rows(0), 0);
    Open();
    ui.FrameWalk();
    // The ladder was forgotten on closing, but its records are in the cache, so no request goes
    // out.
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Rows(0), 2);
    EXPECT_EQ(Row(0, 2)[1], "Cuc");

    // Ladder 13 counts numbers; a ladder id above the index count is still
    // asked for and held back like the others.
    ui.Click("ladder 13");
    EXPECT_EQ(w->GetShownLadder(), 13);
    EXPECT_TRUE(w->m_Pages[0].m_Ladders[1].IsButtonChecked());
    EXPECT_FALSE(w->m_Pages[0].m_Ladders[0].IsButtonChecked());
    ui.Click("ladder 1");
    ui.Click("ladder 13");
    // The clicks were 13, 1, 13. Ladder 1 comes from the cache, and the second 13 falls within the
    // gap, so one request is left.
    EXPECT_EQ(Requests(), (std::vector<intptr_t>{13})) << "the second time within ten seconds sends nothing";
    // Ladder 13 has had no answer and is not in the cache, so once the gap has passed a click asks
    // for it again.
    ui.Advance(KUiStrengthRank::kRequestGapMs);
    ui.Click("ladder 1");
    ui.Click("ladder 13");
    EXPECT_EQ(Requests(), (std::vector<intptr_t>{13}));
    Receive(13, Ladder({Rank("Dao", 3, 200, 7, 1)}));
    // On this ladder the second byte is shown as the number 200 and not as a faction, and an empty
    // last text stays empty.
    EXPECT_EQ(Row(0, 1), (std::vector<std::string>{"1", "Dao", "3", "200", "1", "7", ""}));

    // The second page shows its own ladder; the third has none.
    ui.Click("Btn_Page_1");
    EXPECT_EQ(w->GetActiveIndex(), 1);
    EXPECT_EQ(Requests(), (std::vector<intptr_t>{3}));
    ui.Click("Btn_Page_2");
    EXPECT_EQ(w->GetActiveIndex(), 2);
    // The scheme gives this page no ladder, so switching to it must not send anything.
    EXPECT_TRUE(Requests().empty());

    ui.KeyDown(VK_ESCAPE);
    EXPECT_FALSE(w->IsVisible());
    // The cache is deleted by its own operation; closing the window left the file in place.
    UiCall<UIOP(KUiStrengthRank, DeleteCache)>();
    EXPECT_FALSE(ui.game.Exists(kCache));
}

TEST_F(RankTest, LaddersNotShownOnlyGrowTheCache) {
    // Arrives before the window has been opened: the records still go into the cache.
    Receive(2, Ladder({Rank("Lan", 1, 1, 1, 1)}));
    KUiStrengthRank* w = Open();
    Receive(2, Ladder({Rank("Cuc", 1, 1, 1, 1)}));
    EXPECT_EQ(Rows(0), 0) << "ladder 1 is shown";
    EXPECT_EQ(CacheInt("2", "Count"), 20) << "a ladder received twice is held twice";
    KRankRecord second{};
    KHeldIni ini(g_OpenIniFile(kCache, 1, 0));
    // The second batch is numbered on from the first, so its first record has the key 11.
    ASSERT_TRUE(ini.Get()->GetStruct("2", "11", &second, sizeof(second)));
    EXPECT_STREQ(second.szName, "Cuc");
    EXPECT_EQ(w->GetShownLadder(), 1);
}

TEST_F(RankTest, HostileCountsAreSurvived) {
    // A count far beyond the records, a broken record, a count at its limit.
    const std::string good(152, '4');
    // Each pair 44 is one byte, so a good record has names filled to the end without a terminator.
    // Record 4 is valid but stands behind the broken record 3, so it must not be reached.
    ui.game.Write(kCache, "[1]\r\nCount=2000000000\r\n1=" + good + "\r\n2=" + good + "\r\n3=XYZ\r\n4=" + good +
                              "\r\n[5]\r\nCount=2147483647\r\n");
    Open();
    ui.FrameWalk();
    // The cache already has a section for ladder 1, so the server is not asked.
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Rows(0), 2) << "read up to the broken record";

    // A notification claiming more records than the ten it carries.
    std::vector<KRankRecord> records = Ladder({Rank("Lan", 1, 1, 1, 1)});
    // The second text then runs up to the end of its field, so whoever reads it has to stop at the
    // field's size.
    for (auto& r : records) std::memset(r.szName2, 'x', sizeof(r.szName2));  // no terminator
    // 0xFFFF is the largest count the low 16 bits can carry; it has to be cut to the ten records
    // behind the pointer.
    Receive(5, records, 0xFFFF);
    // 2147483647 + 10 does not fit in an int, so the section is begun again with these ten.
    EXPECT_EQ(CacheInt("5", "Count"), 10) << "a count that cannot grow starts afresh";
    // A count of 0 adds nothing, and the number held for ladder 1 stays as it was.
    Receive(1, records, 0);
    EXPECT_EQ(CacheInt("1", "Count"), 2000000000);
}

TEST_F(RankTest, RightClickOnARowOpensThePlayerMenu) {
    // Only Cuc is in view, with index 9, so the two rows cover a player who is found and one who
    // is not.
    world.inView = {TeamWorldShell::Entry("Cuc", 9)};
    KUiStrengthRank* w = Open();
    Receive(1, Ladder({Rank("Lan", 1, 1, 1, 1), Rank("Cuc", 1, 1, 1, 1)}));
    int x = 0, y = 0;
    w->m_Pages[0].m_List.GetAbsolutePos(&x, &y);
    const auto rightClick = [&](int row) {
        // The rows are 16 high, as LineHeight says, and 8 more reaches the middle of one: row 1 is
        // hit 24 below the list's top.
        const int px = x + 40, py = y + 16 * row + 8;
        ui.MouseMove(px, py);
        ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(px, py));
        ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(px, py));
    };
    rightClick(0);
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_STREQ(KUiGameSpace::Instance().MenuTarget().szName, "Lan");
    EXPECT_EQ(KUiGameSpace::Instance().MenuTarget().nIndex, -1) << "not in view";
    // Cancelled so that the next check cannot be met by the menu of the first row.
    PopupMenu_Cancel();
    rightClick(1);
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(KUiGameSpace::Instance().MenuTarget().nIndex, 9) << "in view: the character found by name";
    PopupMenu_Cancel();

    // Ladders of numbers name no players.
    ui.Click("ladder 13");
    Receive(13, Ladder({Rank("Dao", 1, 1, 1, 1)}));
    rightClick(0);
    // The row does show a name, but on this kind of ladder it must not open a menu.
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

}  // namespace
