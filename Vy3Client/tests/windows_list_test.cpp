// The window list and the operation list: every window the client
// callback, the UI life cycle and the UI script functions use (they can
// name only listed ones) is registered by the program, and answers every
// operation of the list that is its own, and only those.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/KUiHooksInstall.h"
#include "context/KUiHooks.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndClassRegistry.h"
#include "windows/hud/KUiToolBarButtons.h"

namespace {

bool Answers(const KUiWindowOps& ops, UiOp op) {
    if (!ops.operations) return false;
    for (const KUiOperationEntry& entry : *ops.operations)
        if (entry.op == op && entry.run) return true;
    return false;
}

std::string OperationName(UiOp op) {
    return std::string(UiWindowName(UiOperationWindow(op))) + "." + UiOperationName(op);
}

// The windows as the program registers them when it installs its UI hooks.
struct WindowListTest : ::testing::Test {
    WindowListTest() {
        UiClearWindowRegistry();
        InstallGameUiHooks();
    }
    ~WindowListTest() override { UiClearWindowRegistry(); }
};

TEST_F(WindowListTest, TheProgramRegistersEveryListedWindow) {
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto window = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(window);
        EXPECT_TRUE(ops.IsVisible || ops.Exists || ops.operations || ops.Open || ops.Close)
            << UiWindowName(window) << " is listed but not registered";
        EXPECT_EQ(UiWindowByName(UiWindowName(window)), window) << UiWindowName(window);
    }
    EXPECT_EQ(UiWindowByName("KUiNoSuchWindow"), UiWindowId::Count);
    EXPECT_EQ(UiWindowByName(nullptr), UiWindowId::Count);
}

TEST_F(WindowListTest, EveryOperationIsAnsweredByItsWindow) {
    for (int i = 0; i < kUiOperationCount; ++i) {
        const auto op = static_cast<UiOp>(i);
        EXPECT_TRUE(Answers(UiRegisteredWindow(UiOperationWindow(op)), op))
            << OperationName(op) << " is not answered by its window";
    }
}

TEST_F(WindowListTest, AWindowAnswersOnlyItsOwnOperations) {
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto window = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(window);
        if (!ops.operations) continue;
        std::set<int> seen;
        for (const KUiOperationEntry& entry : *ops.operations) {
            EXPECT_EQ(UiOperationWindow(entry.op), window)
                << UiWindowName(window) << " answers " << OperationName(entry.op);
            EXPECT_TRUE(seen.insert(static_cast<int>(entry.op)).second) << OperationName(entry.op) << " twice";
        }
    }
}

// The services reach the windows' own pieces through the openers table that
// the window list fills: the quit question in the game's box, the window
// classes the schemes name (the tool bar's) and the game's file dialog.
TEST_F(WindowListTest, TheWindowsHandTheServicesTheirOwnPieces) {
    const KUiWindowOpeners& openers = App().WindowOpeners();
    EXPECT_NE(openers.AskQuitInGame, nullptr);
    EXPECT_NE(openers.ShowFileDialog, nullptr);
    ASSERT_NE(openers.RegisterWindowClasses, nullptr);
    KWndClassRegistry& classes = GetWindowClassRegistry();
    classes.ClearForTests();
    openers.RegisterWindowClasses();
    for (const char* name : g_GameToolBarClasses) EXPECT_NE(classes.FindWindowClass(name), nullptr) << name;
    classes.ClearForTests();
}

TEST_F(WindowListTest, CallsOnWindowsNotRegisteredDoNothing) {
    UiClearWindowRegistry();
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiShop));
    EXPECT_FALSE(UiWindowExists(UiWindowId::KUiShop));
    EXPECT_EQ(UiWindowOpen(UiWindowId::KUiShop, 1, 2), 0);
    UiWindowClose(UiWindowId::KUiShop, true);
    EXPECT_EQ(UiWindowCall(UIOP(KUiShop, UpdateData), 1, 2), 0);
    EXPECT_EQ(UiWindowCall(static_cast<UiOp>(-1)), 0);
    EXPECT_EQ(UiWindowCall(UiOp::Count), 0);
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::Count));
}

}  // namespace
