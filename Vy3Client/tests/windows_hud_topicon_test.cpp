// The top icon bar and the kill-streak display: the lock picture follows the
// world's lock state, the mall icon asks for the mall's hot page unless a mode
// or the mall is up and stops its animation under the mouse; a new streak
// shows its digits 16 pixels apart for three seconds (a later value starts
// them again), the character table stops at a bad row, and values of 0 or
// below change nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "services/UiWindowRegistry.h"
#include "support/app_fake_core_shell.h"
#include "support/ui_harness.h"
#include "windows/hud/KUiTopIconBar.h"

namespace {

class LockWorld : public RecordingCoreShell {
public:
    // The current core, which may be null, is remembered before this object takes its place, and
    // the destructor puts it back. The object must therefore outlive whatever asks the core during
    // a test.
    LockWorld() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~LockWorld() { App().SetCore(saved_); }
    // Only the lock state has an answer that a test can set; other queries get 0.
    int QueryData(int id, intptr_t, intptr_t) override { return id == QRY_LOCK_STATE ? lock : 0; }
    int DoAction(int id, intptr_t a, intptr_t) override {
        // The text arrives as an address in an integer argument and is copied into a string at
        // once, so the list does not depend on the caller's buffer.
        if (id == ACT_OPEN_SHOP) shops.emplace_back(reinterpret_cast<const char*>(a));
        return 1;
    }
    int lock = 0;
    std::vector<std::string> shops;

private:
    iCoreShell* saved_;
};

struct TopIconTest : ::testing::Test {
    TopIconTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiTopIconBar>(
            "[Main]\nLeft=300\nTop=0\nWidth=108\nHeight=36\n"
            "[SecurityIconBtn]\nLeft=2\nTop=2\nWidth=32\nHeight=32\nImageUnLock=\\spr\\open.spr\n"
            "ImageLock=\\spr\\locked.spr\n"
            "[IBShopBtn]\nLeft=38\nTop=2\nWidth=32\nHeight=32\nImage=\\spr\\mall.spr\n"
            "[AutoAIBtn]\nLeft=74\nTop=2\nWidth=32\nHeight=32\n");
        ui.WriteScheme<KUiSeriesKill>("[Main]\nLeft=300\nTop=100\nWidth=160\nHeight=48\n"
                                      "Image=\\spr\\bg.spr\nFlyCharX=40\nFlyCharY=10\n");
        for (char c : std::string("0123456789")) ui.shell.AddImage(std::string("\\spr\\d") + c + ".spr", 16, 20);
        ui.shell.AddImage("\\spr\\mall.spr", 32, 32, 4, 50);
        ui.shell.AddImage("\\spr\\bg.spr", 160, 48, 2);
    }
    // Both windows are closed in the destructor body, before the members go. The world is declared
    // after the harness and so is destroyed first; a window closed later than this would no longer
    // find it as the core.
    ~TopIconTest() override {
        KUiTopIconBar::CloseWindow(true);
        KUiSeriesKill::CloseWindow(true);
    }
    void WriteTable(const std::string& rows) {
        // The heading row is added here, so the tests pass only data rows, with a tab between the
        // character and its sprite.
        ui.WriteFile("\\settings\\misc\\serieskill.txt", "Char\tImage\n" + rows);
    }
    // The digit sprites drawn by the last paint: (name, x, frame).
    std::vector<std::tuple<std::string, int, int>> DigitsDrawn() {
        // Clearing first limits the result to this one paint. Each call paints again, so calling
        // it twice at the same clock time gives the same list.
        ui.shell.ClearDrawn();
        ui.Paint();
        std::vector<std::tuple<std::string, int, int>> out;
        for (const auto& b : ui.shell.batches) {
            if (b.kind != DRAW_KIND_IMAGES) continue;
            for (int i = 0; i < b.count; ++i) {
                const KDrawImage d = b.Record<KDrawImage>(i);
                const std::string name = d.name;
                // The name must begin with this prefix, which keeps the digits d0 to d9 and leaves
                // out the background bg.spr.
                if (name.rfind("\\spr\\d", 0) == 0) out.emplace_back(name, d.x, d.frame);
            }
        }
        return out;
    }
    UiHarness ui;
    LockWorld world;
};

std::string TableOfDigits() {
    std::string rows;
    for (char c = '0'; c <= '9'; ++c) rows += std::string(1, c) + "\t\\spr\\d" + c + ".spr\n";
    return rows;
}

TEST_F(TopIconTest, TheLockPictureFollowsTheWorld) {
    // The lock is set before the bar opens, so the first check shows that opening already asks the
    // world, without a call to UpdateLockIcon.
    world.lock = 1;
    KUiTopIconBar* bar = ui.Open<KUiTopIconBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->m_Security.GetDrawParam().name, "\\spr\\locked.spr");
    world.lock = 0;
    UiWindowCall(UIOP(KUiTopIconBar, UpdateLockIcon));
    EXPECT_STREQ(bar->m_Security.GetDrawParam().name, "\\spr\\open.spr");
    EXPECT_EQ(bar->m_Security.GetFrame(), 1);
}

TEST_F(TopIconTest, TheMallIconAsksForTheHotPageAndStopsUnderTheMouse) {
    KUiTopIconBar* bar = ui.Open<KUiTopIconBar>();
    ASSERT_NE(bar, nullptr);
    ui.Click("IBShopBtn");
    EXPECT_EQ(world.shops, (std::vector<std::string>{"Hot"}));

    // The click has left the mouse over the icon, where the animation stands still, so it has to
    // move away before the playing can be checked.
    ui.MouseMove(0, 300);
    int frame = bar->m_Mall.GetFrame();
    for (int i = 0; i < 3; ++i) {
        ui.Advance(60);
        bar->Pulse();
    }
    EXPECT_NE(bar->m_Mall.GetFrame(), frame) << "the icon plays";
    ui.Hover("IBShopBtn");
    // Without this condition an unchanged frame would prove nothing about the mouse, so the test
    // stops here if the hover did not register.
    ASSERT_TRUE(bar->m_Mall.IsOver());
    frame = bar->m_Mall.GetFrame();
    for (int i = 0; i < 3; ++i) {
        ui.Advance(60);
        bar->Pulse();
    }
    EXPECT_EQ(bar->m_Mall.GetFrame(), frame) << "under the mouse it stops";
}

TEST_F(TopIconTest, AStreakShowsItsDigitsForThreeSeconds) {
    WriteTable(TableOfDigits());
    ASSERT_EQ(UiOpen<UiWindowId::KUiSeriesKill>(), 1);
    KUiSeriesKill* streak = KUiSeriesKill::Existing();
    ASSERT_NE(streak, nullptr);
    EXPECT_FALSE(streak->IsVisible()) << "created hidden";

    for (int value : {0, -3}) {
        UiWindowCall(UIOP(KUiSeriesKill, Show), value);
        EXPECT_FALSE(streak->IsVisible()) << value;
        EXPECT_STREQ(streak->GetDigits(), "");
    }

    UiWindowCall(UIOP(KUiSeriesKill, Show), 1234);
    ASSERT_TRUE(streak->IsVisible());
    using D = std::tuple<std::string, int, int>;
    // The first digit stands at the window's left of 300 plus FlyCharX of 40, and each further one
    // 16 to the right: 340, 356, 372, 388.
    EXPECT_EQ(DigitsDrawn(), (std::vector<D>{{"\\spr\\d1.spr", 340, 0},
                                             {"\\spr\\d2.spr", 356, 0},
                                             {"\\spr\\d3.spr", 372, 0},
                                             {"\\spr\\d4.spr", 388, 0}}));
    ui.Advance(80);
    // The check comes before the next line takes the first element, which would be undefined on an
    // empty list.
    ASSERT_FALSE(DigitsDrawn().empty());
    EXPECT_EQ(std::get<2>(DigitsDrawn()[0]), 1) << "the short flash";
    streak->Pulse();
    EXPECT_EQ(streak->GetFrame(), 1) << "the background waits 100 ms";
    // The background shows frame 1 after 80 ms and has changed to frame 0 by 180 ms. The change
    // happens in Pulse, so the clock alone is not enough.
    ui.Advance(100);
    streak->Pulse();
    EXPECT_EQ(streak->GetFrame(), 0);

    // A second value two seconds later keeps it three seconds after itself.
    ui.Advance(1820);
    // So far 80 + 100 + 1820 = 2000 ms have passed since the first value. After another 2900 the
    // first one's three seconds are long over, and the window is still visible only because the
    // second value started the time again.
    UiWindowCall(UIOP(KUiSeriesKill, Show), 5);
    ui.Advance(2900);
    streak->Pulse();
    EXPECT_TRUE(streak->IsVisible());
    EXPECT_EQ(DigitsDrawn().size(), 1u);
    ui.Advance(100);
    // Exactly 3000 ms after the second value the window hides, so the limit itself already counts
    // as over. The background is back at frame 1, as at the start of a streak.
    streak->Pulse();
    EXPECT_FALSE(streak->IsVisible());
    EXPECT_EQ(streak->GetFrame(), 1);
}

TEST_F(TopIconTest, TheCharacterTableStopsAtABadRowAndMissingSpritesLeaveGaps) {
    const struct {
        const char* rows;
        bool loaded;
        const char* present;  // characters whose sprite is set
    } cases[] = {
        // Read from the last row up: "12" ends the load, rows above it stay unread.
        {"1\t\\spr\\d1.spr\n12\t\\spr\\d2.spr\n3\t\\spr\\d3.spr\n", false, "3"},
        {"1\t\\spr\\d1.spr\n\xC3\t\\spr\\d2.spr\n3\t\\spr\\d3.spr\n", false, "3"},
        {"1\t\\spr\\d1.spr\n2\t\\spr\\missing.spr\n3\t\n", true, "1"},
    };
    // Each case closes the window for good before opening it again, so that no sprite from the
    // previous table is left to satisfy the checks.
    for (const auto& c : cases) {
        WriteTable(c.rows);
        KUiSeriesKill::CloseWindow(true);
        KUiSeriesKill* streak = KUiSeriesKill::OpenWindow();
        ASSERT_NE(streak, nullptr);
        // A failed load is not undone: in the first two cases the result is false, but the row for
        // "3", read before the bad one, keeps its sprite. A sprite that is missing or not named is
        // no error and only leaves its character without a picture.
        EXPECT_EQ(streak->LoadCharTable(), c.loaded) << c.rows;
        for (int code = 0; code < KUiSeriesKill::kChars; ++code) {
            // Every code of the table is checked, so a sprite stored under a wrong character is
            // noticed too. Code 0 is never expected to have one.
            const bool expected = std::string(c.present).find(static_cast<char>(code)) != std::string::npos && code;
            EXPECT_EQ(streak->CharSprite(code).name[0] != '\0', expected) << c.rows << " code " << code;
        }
    }
    // "123" with only 1 known: one sprite, the gaps still advance.
    KUiSeriesKill::Show(321);
    using D = std::tuple<std::string, int, int>;
    // The window still holds the table of the last case, where only "1" has a sprite. The value
    // shown is 321, so the 1 is the third digit and stands at 340 + 2 * 16 = 372.
    EXPECT_EQ(DigitsDrawn(), (std::vector<D>{{"\\spr\\d1.spr", 372, 0}}));

    // The file is now entirely empty, without even the heading row that WriteTable would add.
    ui.WriteFile("\\settings\\misc\\serieskill.txt", "");
    KUiSeriesKill::CloseWindow(true);
    KUiSeriesKill* streak = KUiSeriesKill::OpenWindow();
    KUiSeriesKill::Show(7);
    EXPECT_TRUE(streak->IsVisible()) << "without a table the background still shows";
    EXPECT_TRUE(DigitsDrawn().empty());
}

}  // namespace
