// The window list and the operation list: every window and operation the
// client callback, the UI life cycle and the UI script functions use (they
// can name only listed ones) is answered by a built window, or stands on the
// "not built yet" part of a list, which may only shrink.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/KUiHooks.h"
#include "services/UiWindowRegistry.h"

namespace {

// The windows and operations not built when the lists were made: a line may
// leave the "not built yet" parts, none may join them.
const std::set<std::string> kNotBuiltWhenListed = {
    "KObjContColors", "KReviveWnd", "KSelColorList", "KSysMsgCentrePad", "KUiAutoAI", "KUiBattleReport",
    "KUiBuffBar", "KUiChatBar", "KUiChatCentre", "KUiChatStatus", "KUiCombineItem", "KUiDelegation", "KUiESCDlg",
    "KUiEmoteTable", "KUiFaceSelector", "KUiFightSkills", "KUiGambling", "KUiGiveItem", "KUiGuildCreateSheet",
    "KUiGuildManager", "KUiHeaderControlBar", "KUiHeldObject", "KUiHelper", "KUiHelper2", "KUiHelper_SkillTree",
    "KUiItem", "KUiItemInfo", "KUiLevelUp", "KUiMarket", "KUiMiniMap", "KUiMsgPad", "KUiMsgSel", "KUiMsgSel2",
    "KUiMsgSel3", "KUiNewsMessage", "KUiNewsMessageEx", "KUiOptions", "KUiParadeEquip", "KUiPartnerControlBar",
    "KUiPetChangeName", "KUiPetControlBar", "KUiPetFilterItem", "KUiPetLogRecord", "KUiPetSellItem", "KUiPlayerBar",
    "KUiPlayerShop", "KUiPlayerStall", "KUiProcessTimer", "KUiQueryPath", "KUiRollingWheel", "KUiSecurityLock",
    "KUiSelPlayerNearby", "KUiSelectNpc", "KUiSeriesKill", "KUiShop", "KUiShoppingCart", "KUiShortcutBar",
    "KUiSkillTree", "KUiSplitItem", "KUiStatus", "KUiStoreBox", "KUiStrengthRank", "KUiSysMsgCentre", "KUiTaskNote",
    "KUiTeamBar", "KUiTeamManage", "KUiTextInput", "KUiToolsControlBar", "KUiTopIconBar", "KUiTopMessage",
    "KUiTrade", "KUiTradeConfirm", "W",
};
const std::set<std::string> kOperationsNotBuiltWhenListed = {
    "KUiGameSpace.TogglePlayerNumbers",
};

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

TEST_F(WindowListTest, TheProgramRegistersEveryBuiltWindowAndNoOtherIs) {
    for (int i = 0; i < kUiWindowCount; ++i) {
        const auto window = static_cast<UiWindowId>(i);
        const KUiWindowOps& ops = UiRegisteredWindow(window);
        const bool registered = ops.IsVisible || ops.Exists || ops.operations || ops.Open || ops.Close;
        EXPECT_EQ(registered, UiWindowIsBuilt(window)) << UiWindowName(window);
        EXPECT_EQ(UiWindowByName(UiWindowName(window)), window) << UiWindowName(window);
        if (!UiWindowIsBuilt(window))
            EXPECT_TRUE(kNotBuiltWhenListed.count(UiWindowName(window)))
                << UiWindowName(window) << " joined the windows not built yet: build it instead";
    }
    EXPECT_EQ(UiWindowByName("KUiNoSuchWindow"), UiWindowId::Count);
    EXPECT_EQ(UiWindowByName(nullptr), UiWindowId::Count);
}

TEST_F(WindowListTest, EveryOperationIsAnsweredByItsBuiltWindowOrListedAsNotBuilt) {
    for (int i = 0; i < kUiOperationCount; ++i) {
        const auto op = static_cast<UiOp>(i);
        const UiWindowId window = UiOperationWindow(op);
        const bool answered = Answers(UiRegisteredWindow(window), op);
        if (!UiWindowIsBuilt(window)) {
            EXPECT_FALSE(answered) << OperationName(op);
            EXPECT_TRUE(UiOperationIsBuilt(op)) << OperationName(op) << ": its window is on the not-built list";
            continue;
        }
        if (UiOperationIsBuilt(op)) {
            EXPECT_TRUE(answered) << OperationName(op) << " is not answered by its window";
        } else {
            EXPECT_FALSE(answered) << OperationName(op) << " is answered now: move its line up";
            EXPECT_TRUE(kOperationsNotBuiltWhenListed.count(OperationName(op)))
                << OperationName(op) << " joined the operations not built yet";
        }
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

TEST_F(WindowListTest, CallsOnWindowsNotBuiltDoNothing) {
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::W));
    EXPECT_FALSE(UiWindowExists(UiWindowId::W));
    EXPECT_EQ(UiWindowOpen(UiWindowId::W, 1, 2), 0);
    UiWindowClose(UiWindowId::W, true);
    EXPECT_EQ(UiWindowCall(UIOP(W, Show), 1, 2), 0);
    EXPECT_EQ(UiWindowCall(static_cast<UiOp>(-1)), 0);
    EXPECT_EQ(UiWindowCall(UiOp::Count), 0);
    EXPECT_FALSE(UiWindowIsVisible(UiWindowId::Count));
}

}  // namespace
