// The window class registry and the placement of popups on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ui/KWndClassRegistry.h"
#include "ui/KWndRoot.h"

namespace {

KWndWindow* g_made = nullptr;
KWndWindow* MakeFirst() { return g_made = reinterpret_cast<KWndWindow*>(0x1000); }
KWndWindow* MakeSecond() { return g_made = reinterpret_cast<KWndWindow*>(0x2000); }

TWndClassInfo Info(const char* name, WndClassCreator creator) {
    TWndClassInfo i{};
    std::snprintf(i.szClassName, sizeof(i.szClassName), "%s", name);
    i.pCreator = creator;
    return i;
}

TEST(WindowClassRegistry, NamesAreUniqueCaseSensitiveAndLimitedTo99) {
    KWndClassRegistry r;
    EXPECT_EQ(r.RegisterWindowClass(Info("Player_Life", MakeFirst)), 1);
    EXPECT_EQ(r.RegisterWindowClass(Info("Player_Life", MakeSecond)), 0);
    EXPECT_EQ(r.CreateWindowByClass("Player_Life"), reinterpret_cast<KWndWindow*>(0x1000));
    EXPECT_EQ(r.CreateWindowByClass("player_life"), nullptr);
    EXPECT_EQ(r.CreateWindowByClass("Missing"), nullptr);
    EXPECT_EQ(r.CreateWindowByClass(nullptr), nullptr);

    EXPECT_EQ(r.RegisterWindowClass(Info("NoCreator", nullptr)), 2);
    EXPECT_NE(r.FindWindowClass("NoCreator"), nullptr);
    EXPECT_EQ(r.CreateWindowByClass("NoCreator"), nullptr);

    for (int i = 3; i <= 99; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Class%d", i);
        ASSERT_EQ(r.RegisterWindowClass(Info(name, MakeSecond)), i);
    }
    EXPECT_EQ(r.RegisterWindowClass(Info("OneTooMany", MakeSecond)), 0);
    EXPECT_EQ(r.FindWindowClass("OneTooMany"), nullptr);
}

TEST(WindowClassRegistry, AnUnterminatedNameIsCutToItsField) {
    KWndClassRegistry r;
    TWndClassInfo i{};
    std::memset(i.szClassName, 'A', sizeof(i.szClassName));
    i.pCreator = MakeFirst;
    EXPECT_EQ(r.RegisterWindowClass(i), 1);
    EXPECT_NE(r.FindWindowClass(std::string(31, 'A').c_str()), nullptr);
    EXPECT_EQ(r.FindWindowClass(std::string(40, 'A').c_str()), nullptr);
}

TEST(PopupPlacement, StaysOnTheScreen) {
    struct Case {
        int x, y, w, h;
        bool exact, keepClear;
        int sw, sh;
        int ex, ey;
    };
    const Case cases[] = {
        // Centred on the point, below a 32-pixel cursor in the upper half.
        {400, 100, 100, 50, false, false, 800, 600, 350, 132},
        // Threshold (600 - 32) / 2 = 284: at 284 below, at 285 above.
        {400, 284, 100, 100, false, false, 800, 600, 350, 316},
        {400, 285, 100, 100, false, false, 800, 600, 350, 185},
        // Exact point: threshold 300, the point is the top edge.
        {400, 300, 100, 100, true, false, 800, 600, 350, 300},
        {400, 301, 100, 100, true, false, 800, 600, 350, 201},
        // Right edge, with and without the chat dock strip.
        {790, 10, 100, 20, false, false, 800, 600, 700, 42},
        {790, 10, 100, 20, false, true, 800, 600, 440, 42},
        // Wider than the limit and taller than the screen.
        {50, 50, 900, 20, false, false, 800, 600, 0, 82},
        {50, 50, 20, 700, false, false, 800, 600, 40, 0},
        // Near the bottom.
        {10, 590, 20, 20, true, false, 800, 600, 0, 570},
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        ClampPopupPosition(&x, &y, c.w, c.h, true, c.exact, c.sw, c.sh, c.keepClear);
        EXPECT_EQ(x, c.ex) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(y, c.ey) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
}

// A popup beside a control (a button's tip) never lies over the control:
// above it low on the screen, below it high up, on the other side when the
// first has no room, and inside the screen (left of the chat dock's strip).
TEST(PopupPlacement, BesideAControlNeverOverIt) {
    struct Case {
        const char* what;
        int left, top, right, bottom;  // the control
        int w, h;                      // the popup
        int ex, ey;
    };
    // A windowed game: 800 x 600 of view and the dock's 260-pixel strip.
    constexpr int kScreenWidth = 1060, kScreenHeight = 600, kViewWidth = 800;
    const Case cases[] = {
        {"a tools bar button", 300, 566, 360, 596, 30, 17, 315, 547},
        {"a mini-map button high up", 700, 177, 726, 195, 120, 17, 653, 197},
        {"a button at the view's right edge", 780, 330, 800, 350, 100, 17, 700, 311},
        {"a button in the top-left corner", 0, 0, 40, 20, 60, 17, 0, 22},
        {"a button in the bottom-left corner", 0, 580, 40, 600, 60, 17, 0, 561},
        {"a tall popup high up", 100, 280, 140, 296, 80, 300, 80, 298},
        {"a tall popup low down", 100, 310, 140, 330, 80, 300, 80, 8},
        {"a tall control, its lower half low down", 100, 100, 140, 520, 80, 60, 80, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x = -1, y = -1;
        PlacePopupBeside(&x, &y, c.w, c.h, c.left, c.top, c.right, c.bottom, kScreenWidth, kScreenHeight, true);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_TRUE(x >= 0 && y >= 0 && x + c.w <= kViewWidth && y + c.h <= kScreenHeight);
        const bool over = x < c.right && c.left < x + c.w && y < c.bottom && c.top < y + c.h;
        EXPECT_FALSE(over) << "over the control";
    }
    // Too tall for either side: kept on the screen, over the control.
    int x = 0, y = 0;
    PlacePopupBeside(&x, &y, 100, 500, 100, 250, 140, 270, 800, 600, false);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 100);
}

TEST(PopupPlacement, TakesTheRootsCursorAndScreenSizeWhenAsked) {
    int oldWidth = 0, oldHeight = 0, oldX = 0, oldY = 0;
    WndRoot_GetScreenSize(&oldWidth, &oldHeight);
    WndRoot_GetCursorPos(&oldX, &oldY);
    WndRoot_SetScreenSize(1024, 768);
    WndRoot_SetCursorPos(1000, 700);
    int x = 0, y = 0;
    ClampPopupPosition(&x, &y, 200, 100, false, false, -1, -1, true);
    WndRoot_SetCursorPos(oldX, oldY);
    WndRoot_SetScreenSize(oldWidth, oldHeight);
    EXPECT_EQ(x, 1024 - 260 - 200);
    EXPECT_EQ(y, 600);
}

}  // namespace
