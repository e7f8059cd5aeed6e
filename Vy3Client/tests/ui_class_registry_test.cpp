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
