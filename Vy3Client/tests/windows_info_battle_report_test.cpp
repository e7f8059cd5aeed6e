// The battle report: a report fills the header, the top-ten rows and the
// player's own results without showing the window; an added line replaces
// the minutes left and shows it, and closing then empties the report.  The
// grid is laid out from the scheme's unit, which may be missing.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "platform/ByteReader.h"
#include "services/UiWindowRegistry.h"
#include "support/app_fake_core_shell.h"
#include "support/ui_harness.h"
#include "windows/info/KUiBattleReport.h"

namespace {

// Left_Right is the layout unit (4) and TitleFont the title's font size (12); with the offsets in
// TopPos they give the positions that the first test works out.
constexpr const char* kScheme =
    "[Main]\nLeft=100\nTop=60\nWidth=600\nHeight=460\nLeft_Right=4\nTitleFont=12\n"
    "TitleTextColor=255,255,0\nSelfTitleColor=0,255,0\nSelfInfoColor=200,200,200\nTopTenTitleColor=255,128,0\n"
    "[TopPos]\nTopInfoPos=8\nSelfInfoPos=40\nSelfGradePos=150\nTopTenPos=180\n"
    "[WhiteNumber]\nWidth=60\nHeight=14\nFont=12\nColor=255,255,255\n"
    "[YellowNumber]\nWidth=60\nHeight=14\nFont=12\nColor=255,255,0\n";

// Packs the minutes, the two counts and a 32-byte title, in the order that KBattleReportHeader is
// copied from in Report.
std::vector<uint8_t> Header(int minutes, int a, int b, const std::string& title) {
    plat::ByteWriter w;
    w.i32(minutes).i32(a).i32(b).fixedString(title, 32);
    return w.buffer();
}

// The fields stand in record order, which is not the order of the columns on screen: the grid
// shows text, name, points, players, streak, npcs.
struct Entry {
    int points, players, npcs, streak;
    std::string name, text;
};
// Builds the block of records as raw bytes, so the record's layout is tested along with the
// window. The zeros fill the parts of a record that these tests leave unset.
std::vector<uint8_t> Entries(const std::vector<Entry>& entries) {
    plat::ByteWriter w;
    for (const Entry& e : entries)
        w.i32(e.points).i32(e.players).i32(e.npcs).zeros(8).i32(e.streak).zeros(8).fixedString(e.name, 32).fixedString(e.text, 32);
    std::vector<uint8_t> out = w.buffer();
    // Pads with zeroed records up to the full number of rows. Even an empty list therefore gives a
    // full block, never an empty buffer.
    out.resize(static_cast<size_t>(kBattleEntrySize) * kBattleTopRows, 0);
    return out;
}

// Stands in as the application's core for as long as it lives and answers the query for the
// player's own results.
class BattleWorld : public RecordingCoreShell {
public:
    // saved_ is initialised before the body runs, so it holds the earlier core and not this
    // object.
    BattleWorld() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~BattleWorld() { App().SetCore(saved_); }
    // The first argument carries the address of the caller's buffer, which must have room for the
    // eight numbers. When 0 is returned the buffer is left untouched.
    int QueryData(int id, intptr_t a, intptr_t) override {
        if (id != QRY_BATTLE_REPORT || !answer) return 0;
        std::memcpy(reinterpret_cast<void*>(a), own, sizeof(own));
        return 1;
    }
    bool answer = true;
    // As the first test shows, index 0 is the points, 1, 2, 4 and 5 go to m_Own[0] to m_Own[3], 3
    // is the deaths and 7 the rank.
    int32_t own[8] = {};

private:
    iCoreShell* saved_;
};

// Registers the windows and writes the scheme before a test opens the report, since the layout
// comes from that scheme.
struct BattleReportTest : ::testing::Test {
    BattleReportTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiBattleReport>(kScheme);
    }
    // A destructor's body runs before the members are destroyed, so the window goes while the
    // harness and the scripted core still exist.
    ~BattleReportTest() override { KUiBattleReport::CloseWindow(true); }
    static std::string Text(const KWndText& label) {
        char text[64] = {};
        label.GetText(text, sizeof(text));
        return text;
    }
    static int X(const KWndWindow& w) {
        int x = 0, y = 0;
        w.GetPosition(&x, &y);
        return x;
    }
    static int Y(const KWndWindow& w) {
        int x = 0, y = 0;
        w.GetPosition(&x, &y);
        return y;
    }
    // The records as written byte by byte (none for an empty one).
    static void Report(const std::vector<uint8_t>& entries, const std::vector<uint8_t>& header) {
        // The division drops a partial record at the end. Copying into typed rows gives the window
        // properly aligned records in place of a byte buffer.
        std::vector<KBattleReportRow> rows(entries.size() / sizeof(KBattleReportRow));
        if (!rows.empty()) std::memcpy(rows.data(), entries.data(), rows.size() * sizeof(KBattleReportRow));
        // The header starts zeroed and the copy is bounded by both sizes, so a short buffer leaves
        // the remaining fields at zero.
        KBattleReportHeader head{};
        if (!header.empty()) std::memcpy(&head, header.data(), std::min(header.size(), sizeof head));
        // An empty buffer becomes a null pointer. No row count is passed, so the length of the
        // list has to show in the records themselves.
        UiCall<UIOP(KUiBattleReport, ShowReport)>(rows.empty() ? nullptr : rows.data(), header.empty() ? nullptr : &head);
    }
    // Declared before world, so the harness is built first and world puts the earlier core back
    // before the harness is destroyed.
    UiHarness ui;
    BattleWorld world;
};

TEST_F(BattleReportTest, ReportFillsWithoutShowingAndIsDrawn) {
    // Opening with false creates the window but leaves it hidden, so it has to be fetched with
    // Existing.
    ASSERT_EQ(UiOpen<UiWindowId::KUiBattleReport>(false), 1);
    KUiBattleReport* report = KUiBattleReport::Existing();
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->IsVisible()) << "entering the game creates it hidden";

    // The eight values all differ, so a result read from the wrong index would show up in the
    // label checks.
    const int32_t own[8] = {120, 7, 30, 2, 4, 9, 1, 3};
    std::memcpy(world.own, own, sizeof(own));
    Report(Entries({{500, 20, 40, 6, "Ahn", "Kim"}, {400, 10, 3, 2, "Binh", "Moc"}, {90, 1, 0, 1, "Chi", "Thuy"}}),
           Header(15, 48, 52, "Tong Kim"));
    EXPECT_FALSE(report->IsVisible());
    EXPECT_EQ(Text(report->m_Header[0]), "Tong Kim");
    EXPECT_EQ(Text(report->m_Header[1]), "S\xE8 ng\xAD\xEAi 48 : 52");
    EXPECT_EQ(Text(report->m_Header[2]), "C\xDFn l\xB9i: 15 ph\xF3t");
    // The record {500, 20, 40, 6, Ahn, Kim} appears as text, name, points, players, streak, npcs:
    // the two names change places and the streak comes before the npcs.
    const std::vector<std::string> row0 = {"Kim", "Ahn", "500", "20", "6", "40"};
    for (int c = 0; c < kBattleColumns; ++c) EXPECT_EQ(Text(report->m_Cells[0][c]), row0[c]) << c;
    EXPECT_EQ(Text(report->m_Cells[2][1]), "Chi");
    // Only three entries were given; the fourth record is zero padding and its name cell stays
    // empty.
    EXPECT_EQ(Text(report->m_Cells[3][1]), "");
    EXPECT_EQ(Text(report->m_Own[0]), "7");
    EXPECT_EQ(Text(report->m_Own[1]), "30");
    EXPECT_EQ(Text(report->m_Own[2]), "4");
    EXPECT_EQ(Text(report->m_Own[3]), "9");
    // The literal is split after \xDD because the c that follows is a hexadecimal digit and would
    // be taken into the escape.
    EXPECT_EQ(Text(report->m_Points), "\xA7i\xD3m t\xDD" "ch l\xF2y: 120");
    EXPECT_EQ(Text(report->m_Deaths), "T\xF6 vong: 2");
    EXPECT_EQ(Text(report->m_Rank), "H\xB9ng: 3");

    // Laid out by the unit (4) and the title font (12).
    const int h1 = static_cast<int>(Text(report->m_Header[0]).size());
    EXPECT_EQ(X(report->m_Header[0]), 16);
    // The title has 8 characters, so its width term is 8 * 12 / 4 = 24, and 16 units of 4 add 64:
    // the counts start at 88.
    EXPECT_EQ(X(report->m_Header[1]), h1 * 12 / 4 + 64);
    EXPECT_EQ(Y(report->m_Header[1]), 8);
    // The row step is the unit times itself plus the font, 16 + 12 = 28. Row 0 lies one step below
    // TopTenPos, at 208, and row 9 ten steps below, at 460.
    EXPECT_EQ(Y(report->m_Cells[0][0]), (4 * 4 + 12) + 180);
    EXPECT_EQ(Y(report->m_Cells[9][0]), 10 * (4 * 4 + 12) + 180);
    EXPECT_EQ(X(report->m_Own[0]), 96 * 4);
    EXPECT_EQ(Y(report->m_Own[3]), 40 + 2 * 12 * 4);
    // The colours come from the YellowNumber and WhiteNumber sections. Rows count from 0, so the
    // second row on screen is the first yellow one.
    EXPECT_EQ(report->m_Cells[1][0].GetTextColor(), 0xFFFF00u) << "odd rows yellow";
    EXPECT_EQ(report->m_Cells[0][0].GetTextColor(), 0xFFFFFFu);

    // Shown by the player's command, it draws its texts.
    UiOpen<UiWindowId::KUiBattleReport>(true);
    ASSERT_TRUE(report->IsVisible());
    // Cleared first, so that the texts collected below come from this one paint.
    ui.shell.ClearDrawn();
    ui.Paint();
    std::set<std::string> drawn;
    for (const auto& t : ui.shell.texts) drawn.insert(t.text);
    EXPECT_TRUE(drawn.count("Ahn"));
    // So do the labels the window places itself, which have no width of
    // their own: the title, the counts, the own results' names and the
    // top ten's headers.
    for (const KWndText32* label : {&report->m_Header[0], &report->m_Header[1], &report->m_SelfTitle[0],
                                    &report->m_RowLabel[2], &report->m_Points, &report->m_Rank, &report->m_TopHeader[0]})
        EXPECT_TRUE(drawn.count(Text(*label))) << Text(*label);
}

// Two reports in a row, the second shorter and without own results, show what a report overwrites
// and what it leaves alone.
TEST_F(BattleReportTest, ShorterReportKeepsLaterRowsAndOwnResultsWhenUnanswered) {
    KUiBattleReport* report = KUiBattleReport::OpenWindow(0);
    std::vector<Entry> five;
    for (int i = 0; i < 5; ++i) five.push_back({i, i, i, i, "P" + std::to_string(i), ""});
    world.own[1] = 11;
    Report(Entries(five), Header(1, 1, 1, "A"));
    world.answer = false;
    // One entry followed by zeroed records: row 0 is replaced, while rows 1 to 4 keep P1 to P4.
    Report(Entries({{9, 9, 9, 9, "Q", ""}}), Header(1, 1, 1, "B"));
    EXPECT_EQ(Text(report->m_Cells[0][1]), "Q");
    EXPECT_EQ(Text(report->m_Cells[1][1]), "P1") << "rows beyond the list keep their texts";
    EXPECT_EQ(Text(report->m_Cells[4][1]), "P4");
    EXPECT_EQ(Text(report->m_Own[0]), "11") << "unanswered: the own results stay";
    // Missing records change nothing; a name filling its field is cut by the label.
    Report(Entries({}), {});
    // Entries pads an empty list to a full block, so the call above still passes rows; this one
    // covers null for both pointers.
    UiCall<UIOP(KUiBattleReport, ShowReport)>(nullptr, nullptr);
    Report(Entries({{1, 1, 1, 1, std::string(32, 'N'), std::string(32, 'T')}}), Header(1, 1, 1, std::string(32, 'H')));
    for (const std::string& cut : {Text(report->m_Cells[0][1]), Text(report->m_Header[0])}) {
        EXPECT_GE(cut.size(), 30u);
        EXPECT_LT(cut.size(), 32u);
    }
    // The text field full of T lies right behind the name in the record, so a read past the name's
    // end would bring in a T.
    EXPECT_EQ(Text(report->m_Cells[0][1]).find_first_not_of('N'), std::string::npos);
}

// Closing empties the report only after AddText has been called; the first half closes without it
// and the second half with it.
TEST_F(BattleReportTest, AddedLineShowsAndClosingThenEmptiesTheReport) {
    KUiBattleReport* report = KUiBattleReport::OpenWindow(0);
    Report(Entries({{5, 1, 1, 1, "Ahn", ""}}), Header(10, 2, 3, "Tong Kim"));
    // A report closed without an added line keeps its texts.
    KUiBattleReport::OpenWindow(1);
    KUiBattleReport::CloseWindow(false);
    EXPECT_EQ(Text(report->m_Cells[0][1]), "Ahn");

    // The percent signs must come out as typed, which shows that the line is not used as a format
    // string.
    UiCall<UIOP(KUiBattleReport, AddText)>("%s%n Phe Tong thang");
    EXPECT_TRUE(report->IsVisible());
    EXPECT_EQ(Text(report->m_Header[2]), "%s%n Phe Tong thang");
    // An empty line is ignored and the earlier text stays.
    UiCall<UIOP(KUiBattleReport, AddText)>("");
    EXPECT_EQ(Text(report->m_Header[2]), "%s%n Phe Tong thang");

    UiWindowClose(UiWindowId::KUiBattleReport, false);
    EXPECT_FALSE(report->IsVisible());
    EXPECT_EQ(Text(report->m_Header[0]), "");
    EXPECT_EQ(Text(report->m_Header[2]), "");
    EXPECT_EQ(Text(report->m_Cells[0][1]), "");
    EXPECT_EQ(Text(report->m_Own[0]), "");
    // The points label joins fixed words and a number, so emptying it leaves the words with 0,
    // while the plain number labels become blank.
    EXPECT_EQ(Text(report->m_Points), "\xA7i\xD3m t\xDD" "ch l\xF2y: 0");
    EXPECT_EQ(Text(report->m_SelfTitle[0]), "Th\xB5nh t\xDD" "ch c\xB8 nh\xA9n") << "fixed texts stay";
}

// A missing, zero or negative unit must count as 1; the horizontal layout divides by the unit.
TEST_F(BattleReportTest, MissingOrZeroUnitStillLaysOut) {
    for (const char* unit : {"", "Left_Right=0\n", "Left_Right=-3\n"}) {
        // Closed with true before the scheme is rewritten, so each pass opens the window on its
        // own scheme.
        KUiBattleReport::CloseWindow(true);
        ui.WriteScheme<KUiBattleReport>(std::string("[Main]\nWidth=600\nHeight=400\nTitleFont=12\n") + unit +
                                        "[TopPos]\nTopTenPos=100\n");
        KUiBattleReport* report = KUiBattleReport::OpenWindow(1);
        ASSERT_NE(report, nullptr) << unit;
        EXPECT_EQ(report->GetUnit(), 1) << unit;
        Report(Entries({{5, 1, 1, 1, "Ahn", ""}}), Header(10, 2, 3, "Tong Kim"));
        // With unit 1 the counts start at 8 * 12 / 1 + 16 = 112.
        EXPECT_EQ(X(report->m_Header[1]), 8 * 12 + 16) << unit;
        // The row step is now 1 * 1 + 12 = 13, which puts row 0 at 113.
        EXPECT_EQ(Y(report->m_Cells[0][0]), 1 + 12 + 100) << unit;
        ui.Paint();
    }
}

}  // namespace
