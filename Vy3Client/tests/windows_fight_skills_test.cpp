// The skills window: its route pages built from the faction's scheme file,
// the cells filled with each route's skills on every opening, the names and
// levels they draw, and what it does without a faction or a scheme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/UiObjectCells.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/skills_world_shell.h"
#include "support/ui_harness.h"
#include "windows/skills/KUiFightSkills.h"

namespace {

// This file places the window itself and its close button. The route pages come from a second
// file, which WriteFaction writes. CloseBtn needs a real area because the tests click it by name.
constexpr const char* kMainScheme =
    "[Main]\nLeft=100\nTop=50\nWidth=300\nHeight=400\n[CloseBtn]\nLeft=270\nTop=5\nWidth=24\nHeight=24\n";

// The text offsets count from the cell's own corner, so the paint checks expect the name at cell +
// (40, 4) and the level from cell + (40, 22).
std::string Cell(int page, int cell, int left, int top, const char* name) {
    return "[Page_" + std::to_string(page) + "_Skill_" + std::to_string(cell) + "]\nLeft=" + std::to_string(left) +
           "\nTop=" + std::to_string(top) + "\nWidth=120\nHeight=40\nSkillName=" + name +
           "\nSkillNameTextLeft=40\nSkillNameTextTop=4\nLevelTextLeft=40\nLevelTextTop=22\n";
}

// Two route pages, with three cells and one. Cells on page 0 are 50 apart and 40 high, so they
// never overlap. The font and the first cell's name vary for the name cutting test. The colours
// come back in the paint checks as 0xFFFFFF, 0x808080 and 0x000040.
std::string FactionScheme(int font, const char* firstName = "Chem") {
    return "[Main]\nLeft=10\nTop=40\nWidth=280\nHeight=350\nPageCount=2\n"
           "[PageBtn_0]\nLeft=0\nTop=0\nWidth=60\nHeight=20\n[PageBtn_1]\nLeft=64\nTop=0\nWidth=60\nHeight=20\n"
           "[SkillPage_0]\nLeft=0\nTop=24\nWidth=280\nHeight=300\nSkillCount=3\n"
           "[SkillPage_1]\nLeft=0\nTop=24\nWidth=280\nHeight=300\nSkillCount=1\n"
           "[SkillText]\nFont=" + std::to_string(font) +
           "\nColor=255,255,255\nDisabledColor=128,128,128\nBorderColor=0,0,64\n" + Cell(0, 0, 0, 0, firstName) +
           Cell(0, 1, 0, 50, "Kiem") + Cell(0, 2, 0, 100, "Dao") + Cell(1, 0, 0, 0, "Thuong");
}

// The schemes and the scripted world are filled in before any test calls Open, because the window
// builds its pages from them when it is created. Class 1 goes with the "warrior" file.
struct FightSkillsTest : ::testing::Test {
    FightSkillsTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiFightSkills>(kMainScheme);
        WriteFaction("warrior", FactionScheme(12));
        world.basics.byClass = 1;
        // Skill 101 has level 5 and skill 102 level 0, which counts as not learned. Two skills for
        // three cells leave the last cell empty.
        world.routes[1] = {{UOD_SKILL_20004, 101, 5, 0}, {UOD_SKILL_20004, 102, 0, 0}};
        world.routes[2] = {{UOD_SKILL_20004, 201, 100, 0}};
    }
    // Passing true discards the window instead of hiding it, so no pages carry over to the next
    // test. It runs while ui and world still exist, since members are destroyed after the
    // destructor's body.
    ~FightSkillsTest() override { KUiFightSkills::CloseWindow(true); }
    void WriteFaction(const std::string& word, const std::string& text) {
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        ui.WriteFile(std::string(folder) + "\\FightSkill_" + word + ".ini", text);
    }
    // The number of page buttons depends on the faction's scheme, so they get their click names
    // only after the window is built. A test that clicks "PageBtn_1" must open the window through
    // here.
    KUiFightSkills* Open() {
        KUiFightSkills* window = ui.Open<KUiFightSkills>();
        if (!window) return nullptr;
        for (int i = 0; i < window->m_Sub.GetBuiltPageCount(); ++i)
            ui.Name(window->m_Sub.GetPageButton(i), "PageBtn_" + std::to_string(i));
        return window;
    }
    // The texts drawn by one paint of the window.
    std::vector<UiRecordingShell::Text> Paint() {
        // Texts left from earlier paints would shift the indexes and counts that the tests check.
        ui.shell.ClearDrawn();
        ui.Paint();
        return ui.shell.texts;
    }
    // The description starts zeroed, so an empty cell reads as kind 0.
    static KUiObjectDesc Icon(KUiSkillItemBox* cell) {
        KUiObjectDesc object{};
        UiGetObject(cell->m_Icon, &object);
        return object;
    }

    UiHarness ui;
    SkillWorldShell world;
};

TEST_F(FightSkillsTest, EachRoutePageTakesTheRoutesSkillsWhenOpened) {
    KUiFightSkills* window = Open();
    ASSERT_NE(window, nullptr);
    KUiFightSkillsSub& sub = window->m_Sub;
    ASSERT_EQ(sub.GetBuiltPageCount(), 2);
    EXPECT_EQ(sub.GetPage(0)->GetCellCount(), 3);
    EXPECT_EQ(sub.GetPage(1)->GetCellCount(), 1);
    EXPECT_STREQ(sub.GetPage(0)->GetCell(1)->GetName(), "Kiem");

    // Page n asks for route n + 1, once per opening and in page order, hence exactly {1, 2}.
    std::vector<intptr_t> routes;
    for (const auto& q : world.queries)
        if (q.id == QRY_ROUTE_SKILLS) routes.push_back(q.b);
    EXPECT_EQ(routes, (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(Icon(sub.GetPage(0)->GetCell(0)).nIndex, 101);
    EXPECT_EQ(Icon(sub.GetPage(0)->GetCell(0)).nKind, UOD_SKILL_20004);
    EXPECT_TRUE(sub.GetPage(0)->GetCell(0)->IsLearned());
    EXPECT_FALSE(sub.GetPage(0)->GetCell(1)->IsLearned());
    EXPECT_EQ(Icon(sub.GetPage(0)->GetCell(2)).nKind, 0) << "a route with fewer skills than cells";
    EXPECT_EQ(Icon(sub.GetPage(1)->GetCell(0)).nIndex, 201);

    // Page 0 shows: a learned name with its level, a name in the disabled
    // colour, and nothing for the empty cell.
    int cellX = 0, cellY = 0;
    sub.GetPage(0)->GetCell(0)->GetAbsolutePos(&cellX, &cellY);
    const auto texts = Paint();
    // The three texts are "Chem", "5" and "Kiem". An unlearned skill draws no level, and the empty
    // cell does not draw even its scheme name "Dao".
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Chem");
    EXPECT_EQ(texts[0].x, cellX + 40);
    EXPECT_EQ(texts[0].y, cellY + 4);
    EXPECT_EQ(texts[0].color, 0xFFFFFFu);
    EXPECT_EQ(texts[0].borderColor, 0x000040u);
    EXPECT_EQ(texts[1].text, "5");
    // Integer division: 17 / 4 gives 4, so the level starts at cellX + 44.
    EXPECT_EQ(texts[1].x, cellX + 40 + (29 - 12) / 4);
    EXPECT_EQ(texts[1].y, cellY + 22);
    EXPECT_EQ(texts[2].text, "Kiem");
    EXPECT_EQ(texts[2].color, 0x808080u);

    // The second page's button shows the route's level 100: its x offset
    // is (29 - 36) / 4 = -1.
    ui.Click("PageBtn_1");
    EXPECT_EQ(sub.GetActiveIndex(), 1);
    sub.GetPage(1)->GetCell(0)->GetAbsolutePos(&cellX, &cellY);
    const auto second = Paint();
    // Only the active page is drawn: "Thuong" and its level.
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1].text, "100");
    // C++ division truncates toward zero, so -7 / 4 is -1; rounding down would give -2.
    EXPECT_EQ(second[1].x, cellX + 40 - 1);
}

TEST_F(FightSkillsTest, LongNamesAreCutByTheFontWidth) {
    struct Case {
        int font;
        const char* name;
        const char* drawn;
    };
    // A letter counts as half the font size, and a name is cut only when it is wider than 70, so
    // exactly 70 stays whole. The cut leaves ten letters, not as many as would fit: at font 12
    // eleven letters would take just 66.
    const Case cases[] = {
        {12, "ABCDEFGHIJKLMNO", "ABCDEFGHIJ"},  // 6 x 15 = 90 > 70
        {8, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},  // 4 x 15 = 60
        {12, "ABCDEFGHIJKL", "ABCDEFGHIJ"},  // 6 x 12 = 72
        {14, "ABCDEFGHIJ", "ABCDEFGHIJ"},  // 7 x 10 = 70
    };
    for (const Case& c : cases) {
        WriteFaction("warrior", FactionScheme(c.font, c.name));
        ASSERT_NE(Open(), nullptr);
        const auto texts = Paint();
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_EQ(texts[0].text, c.drawn) << c.font << " " << c.name;
        EXPECT_EQ(texts[0].font, c.font);
        // The window must be discarded here, or the next round would show the old one instead of
        // building from the rewritten scheme.
        KUiFightSkills::CloseWindow(true);
        ui.FrameWalk();
    }
}

TEST_F(FightSkillsTest, ShownAgainItKeepsItsPagesAndRefreshesTheLevels) {
    KUiFightSkills* window = Open();
    ASSERT_NE(window, nullptr);
    // The button only hides the window; the same pointer is expected back below.
    ui.Click("CloseBtn");
    EXPECT_FALSE(window->IsVisible());
    world.basics.byClass = 2;  // the pages stay those of the faction at creation
    // Both skills rise by one level, so the first must draw "6" and the second must turn from
    // unlearned to learned without the pages being rebuilt.
    world.routes[1] = {{UOD_SKILL_20004, 101, 6, 0}, {UOD_SKILL_20004, 102, 1, 0}};
    ASSERT_EQ(RunUiScript("Open(\"skills\")"), 1);
    EXPECT_EQ(KUiFightSkills::GetIfVisible(), window);
    ASSERT_EQ(window->m_Sub.GetBuiltPageCount(), 2);
    EXPECT_TRUE(window->m_Sub.GetPage(0)->GetCell(1)->IsLearned());
    const auto texts = Paint();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "6");
    RunUiScript("Open(\"skills\")");
    EXPECT_EQ(KUiFightSkills::GetIfVisible(), nullptr) << "the script toggles it";

    // Clicking a cell neither picks the skill up nor asks anything.
    KUiFightSkills::OpenWindow();
    // Cleared after the opening, so that only what the click causes is counted.
    world.actions.clear();
    int x = 0, y = 0;
    window->m_Sub.GetPage(0)->GetCell(0)->m_Icon.GetAbsolutePos(&x, &y);
    ui.Click(x + 5, y + 5);
    EXPECT_EQ(UiGetHeldObject(nullptr), 0);
    EXPECT_TRUE(world.actions.empty());
}

TEST_F(FightSkillsTest, WithoutAFactionOrItsSchemeTheWindowOpensWithoutPages) {
    struct Case {
        int byClass;
        std::string faction;  // the scheme file written, "" for none
        const char* text;
    };
    // No faction, an unknown class, a class whose file is absent, then page counts of zero and
    // below. The third row relies on no "wizard" file existing yet; it is written only after the
    // loop.
    const Case cases[] = {
        {0, "warrior", "PageCount=2"},
        {7, "warrior", "PageCount=2"},
        {2, "", ""},
        {3, "summoner", "[Main]\nPageCount=0\n"},
        {3, "summoner", "[Main]\nPageCount=-5\n"},
    };
    for (const Case& c : cases) {
        world.basics.byClass = static_cast<uint8_t>(c.byClass);
        if (!c.faction.empty()) WriteFaction(c.faction, c.text);
        KUiFightSkills* window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_Sub.GetBuiltPageCount(), 0) << c.byClass;
        EXPECT_TRUE(window->IsVisible());
        // Closing must work even when no page was built.
        ui.Click("CloseBtn");
        EXPECT_FALSE(window->IsVisible()) << c.byClass;
        KUiFightSkills::CloseWindow(true);
        ui.FrameWalk();
    }

    // Counts beyond reason are held to the window's limits.
    world.basics.byClass = 2;
    // Excessive counts are cut down to the limits rather than refused, so the window still gets
    // pages, and page 0 its cells.
    WriteFaction("wizard", "[Main]\nPageCount=100000\n[SkillPage_0]\nSkillCount=1000000\n");
    KUiFightSkills* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_Sub.GetBuiltPageCount(), KUiFightSkillsSub::kMaxPages);
    EXPECT_EQ(window->m_Sub.GetPage(0)->GetCellCount(), KUiFightSkillsSubPage::kMaxCells);
}

}  // namespace
