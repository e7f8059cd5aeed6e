// The trade and wager windows: a whole exchange from the started event to
// its end with every request to the world byte for byte, cancelling, the
// money entry's answers, bag items offered (by a right click in the bag or
// from the cursor) drawn in the own offer only until the exchange ends, the
// count-down before confirming, a refused open that cancels the exchange,
// wager rounds (draw, win) and the log's scroll buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "windows/dialogs/KUiInformation2.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "support/trade_world_shell.h"
#include "support/ui_harness.h"
#include "support/window_areas.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiSplitItem.h"
#include "windows/team/KUiGiveItem.h"
#include "windows/trade/KUiGambling.h"
#include "windows/trade/KUiTrade.h"

namespace {

// Controls both windows share, then each window's own.
constexpr const char* kShared =
    "[OtherName]\nLeft=10\nTop=5\nWidth=120\nHeight=14\n"
    "[OtherItemsBox]\nLeft=10\nTop=20\nWidth=100\nHeight=50\nHUnits=5\nVUnits=3\n"
    "[OtherMoney]\nLeft=10\nTop=75\nWidth=100\nHeight=14\n"
    "[SelfItemsBox]\nLeft=10\nTop=100\nWidth=100\nHeight=60\nHUnits=5\nVUnits=3\n"
    "[SelfMoney]\nLeft=10\nTop=165\nWidth=100\nHeight=14\n"
    "[EditMoneyBtn]\nLeft=120\nTop=165\nWidth=20\nHeight=14\n"
    "[TxtWaitTime]\nLeft=150\nTop=165\nWidth=40\nHeight=14\n"
    "[BtnLock]\nLeft=10\nTop=185\nWidth=40\nHeight=20\n"
    "[BtnConfirm]\nLeft=60\nTop=185\nWidth=40\nHeight=20\n"
    "[BtnClose]\nLeft=280\nTop=2\nWidth=16\nHeight=16\n"
    "[ListOperInfo]\nLeft=10\nTop=210\nWidth=600\nHeight=39\nFont=12\nMaxMsgCount=32\n"
    "[BtnUp]\nLeft=620\nTop=210\nWidth=12\nHeight=12\n"
    "[BtnDown]\nLeft=620\nTop=236\nWidth=12\nHeight=12\n";

const std::string kTradeScheme = std::string("[Main]\nLeft=0\nTop=0\nWidth=640\nHeight=260\n") + kShared +
                                 "[InfoText]\nLeft=150\nTop=20\nWidth=150\nHeight=14\n"
                                 "LockMsgColor=255,0,0\nLockMsgBorderColor=0,0,255\nUnlockMsgColor=0,255,0\n"
                                 "[BtnCancel]\nLeft=110\nTop=185\nWidth=40\nHeight=20\n"
                                 "[BtnLookIP]\nLeft=160\nTop=185\nWidth=20\nHeight=20\n"
                                 "[BtnLookEquipments]\nLeft=190\nTop=185\nWidth=20\nHeight=20\n";

const std::string kWagerScheme = std::string("[Main]\nLeft=0\nTop=0\nWidth=640\nHeight=260\n") + kShared +
                                 "[TxtInfo]\nLeft=150\nTop=20\nWidth=150\nHeight=14\n"
                                 "LockMsgColor=255,0,0\nLockMsgBorderColor=0,0,255\nUnlockMsgColor=0,255,0\n"
                                 "[OtherChoiceImage]\nLeft=150\nTop=40\nWidth=30\nHeight=30\n"
                                 "[SelfChoiceImage]\nLeft=150\nTop=100\nWidth=30\nHeight=30\n"
                                 "[BtnForfex]\nLeft=200\nTop=100\nWidth=20\nHeight=20\n"
                                 "[BtnCloth]\nLeft=230\nTop=100\nWidth=20\nHeight=20\n"
                                 "[BtnStone]\nLeft=260\nTop=100\nWidth=20\nHeight=20\n";

std::string Text(const KWndText& t) { return t.GetTextPtr() ? t.GetTextPtr() : ""; }

std::vector<std::string> Log(const KWndMessageListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) {
        char line[256] = {};
        list.GetOneMessage(i, line, sizeof(line), true);
        out.emplace_back(line);
    }
    return out;
}

struct TradeTest : ::testing::Test {
    TradeTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiTrade>(kTradeScheme);
        ui.WriteScheme<KUiGambling>(kWagerScheme);
        ui.WriteScheme<KUiItem>("[Main]\nLeft=0\nTop=300\nWidth=220\nHeight=120\n"
                                "[ItemBox]\nLeft=10\nTop=10\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n");
        ui.WriteScheme<KUiGetMoney>("[Main]\nWidth=120\nHeight=60\n[MoneyInput]\nLeft=5\nTop=5\nWidth=100\nHeight=16\n"
                                    "[OkBtn]\nLeft=5\nTop=30\nWidth=40\nHeight=20\n"
                                    "[CancelBtn]\nLeft=60\nTop=30\nWidth=40\nHeight=20\n");
        world.money = 500000;
    }
    ~TradeTest() override {
        WndRoot_ClearHeldObject();
        KUiTrade::CloseWindow(true);
        KUiGambling::CloseWindow(true);
        KUiGetMoney::CloseWindow(true);
        KUiGiveItem::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    // Trade event kind 1 or 2 with the other player's name in a 64-byte buffer.
    void Start(int kind, const char* name = "Bob") {
        char buffer[64] = {};
        std::strncpy(buffer, name, sizeof(buffer) - 1);
        callback.TradeEvent(kind, reinterpret_cast<intptr_t>(buffer), 0);
    }
    // The exchange window Start opened (the trade or the wager), its
    // controls named; null when none is open.
    KUiTradeBase* Opened() {
        if (KUiTrade* t = KUiTrade::GetWindow()) {
            ui.NameControls(*t);
            return t;
        }
        if (KUiGambling* g = KUiGambling::GetWindow()) {
            ui.NameControls(*g);
            return g;
        }
        return nullptr;
    }
    void Event(int kind, intptr_t data, int param) { callback.TradeEvent(kind, data, param); }
    void Money(int kind, int amount, int flag) {
        int32_t record[2] = {1, amount};
        callback.TradeEvent(kind, reinterpret_cast<intptr_t>(record), flag);
    }
    // The money entry box answers the window (-1: cancelled).
    static void AnswerMoney(KWndWindow* window, LPARAM amount) {
        KUiGetMoney::CloseWindow(true);
        window->WndProc(WND_NOTIFY_RESULT, 1, amount);
    }
    void Room(KUiObjectDesc record, int added) { callback.ObjectEvent(2, &record, added); }
    // Both sides lock (events of the given kind) and the count-down runs out.
    void BothLockAndWait(int lockKind) {
        Event(lockKind, reinterpret_cast<intptr_t>(""), 1);
        Event(lockKind, reinterpret_cast<intptr_t>("7K"), 0);
        ui.Advance(5000);
        ui.FrameWalk();
    }

    UiHarness ui;
    TradeWorldShell world;
    KClientCallback callback;
};

TEST_F(TradeTest, AWholeExchangeSendsEachRequestOnceAndTheEndClosesTheWindow) {
    KUiItem::CloseWindow(true);
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    EXPECT_TRUE(trade->IsVisible());
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x1u);
    EXPECT_NE(KUiItem::GetIfVisible(), nullptr);  // the item window opens beside it
    EXPECT_EQ(Text(trade->m_OtherName), "Bob");
    EXPECT_EQ(Log(trade->m_ListOperInfo), (std::vector<std::string>{"Giao d\xDE" "ch v\xEDi Bob "}));
    EXPECT_EQ(trade->m_Info.GetTextColor(), 0x00FF00u);
    EXPECT_TRUE(trade->m_BtnConfirm.IsDisabled());
    ui.FrameWalk();
    EXPECT_EQ(trade->GetCash(), 500000);

    // Money: the entry box asks, the amount goes out, the world acknowledges.
    ui.Click("EditMoneyBtn");
    EXPECT_NE(KUiGetMoney::GetIfVisible(), nullptr);
    EXPECT_TRUE(trade->m_BtnLock.IsDisabled());
    ui.Type("3");  // in units of 10,000
    ui.KeyDown(VK_RETURN);
    EXPECT_EQ(KUiGetMoney::GetIfVisible(), nullptr);
    EXPECT_EQ(Text(trade->m_SelfMoney), "3v\xB9n");
    EXPECT_TRUE(trade->m_BtnLock.IsDisabled());  // until the world acknowledges
    Money(3, 30000, 1);
    EXPECT_FALSE(trade->m_BtnLock.IsDisabled());

    // An item held on the cursor is offered into the clicked cell.
    KUiObjectDesc held{UOD_ITEM, 77, 4, 2, 1, 2, 5};
    ASSERT_EQ(UiStartHoldObject(&held, nullptr), 1);
    ui.Click("SelfItemsBox");
    WndRoot_ClearHeldObject();
    Room(KUiObjectDesc{UOD_ITEM, 77, 2, 0, 1, 2, 18}, 1);
    ASSERT_EQ(trade->m_SelfItemsBox.GetObjectCount(), 1);
    EXPECT_EQ(trade->m_SelfItemsBox.GetObject(0).nIndex, 77);

    // The other side's offer.
    Room(KUiObjectDesc{UOD_ITEM, 90, 0, 0, 1, 1, 19}, 1);
    Room(KUiObjectDesc{1, 12345, 0, 0, 0, 0, 19}, 1);
    EXPECT_EQ(trade->m_OtherItemsBox.GetObjectCount(), 1);
    EXPECT_EQ(Text(trade->m_OtherMoney), "1v\xB9n2345");
    Money(3, 20000, 0);
    Event(5, reinterpret_cast<intptr_t>("Sword"), 0);
    EXPECT_EQ(Text(trade->m_OtherMoney), "2v\xB9n");
    EXPECT_EQ(trade->GetOtherMoney(), 20000);

    // Locking: the own offer freezes, then both lock and the count-down runs.
    ui.Click("BtnLock");
    EXPECT_TRUE(trade->m_BtnLock.IsDisabled());
    EXPECT_TRUE(trade->m_SelfItemsBox.IsDisabled());
    EXPECT_TRUE(trade->m_EditMoneyBtn.IsDisabled());
    Event(7, reinterpret_cast<intptr_t>(""), 1);
    EXPECT_EQ(trade->GetCountDownLength(), 0u);
    Event(7, reinterpret_cast<intptr_t>("7K"), 0);
    EXPECT_EQ(trade->m_Info.GetTextColor(), 0xFF0000u);
    std::vector<std::string> shown;
    for (int i = 0; i < 6; ++i) {
        ui.FrameWalk();
        shown.push_back(Text(trade->m_TxtWaitTime));
        if (i < 5) ui.Click("BtnConfirm");  // refused while it counts down
        ui.Advance(1000);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"(5)", "(4)", "(3)", "(2)", "(1)", ""}));
    EXPECT_FALSE(trade->m_BtnConfirm.IsDisabled());
    EXPECT_FALSE(trade->IsConfirmed());
    ui.Click("BtnConfirm");
    EXPECT_TRUE(trade->IsConfirmed());
    EXPECT_TRUE(trade->m_BtnConfirm.IsButtonChecked());
    EXPECT_TRUE(trade->m_BtnConfirm.IsDisabled());

    EXPECT_EQ(Log(trade->m_ListOperInfo),
              (std::vector<std::string>{"Giao d\xDE" "ch v\xEDi Bob ", "Ch\xF3 \xFD: Ti\xD2n 20000",
                                        "Ch\xF3 \xFD: V\xCBt ph\xC8m Sword", "\xA7\xB7 kh\xE3" "a giao d\xDE" "ch.",
                                        "M\xB7 giao d\xDE" "ch: 7K"}));

    Event(9, 0, 0);
    EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
    EXPECT_EQ(KUiItem::GetIfVisible(), nullptr);
    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{
                                MoneyOffer(30000),
                                TradeItem({UOD_ITEM, 77, 2, 0, 1, 2, 5}),
                                {TradeWorldShell::kLock, {}, 30000, 0},
                                {TradeWorldShell::kConfirm, {}, 20000, 0},
                            }));
}

TEST_F(TradeTest, CancelAndCloseBothCancelWithTheServerButTheEndEventSendsNothing) {
    for (const char* button : {"BtnCancel", "BtnClose"}) {
        SCOPED_TRACE(button);
        world.trades.clear();
        Start(1);
        KUiTrade* trade = KUiTrade::GetWindow();
        ASSERT_NE(trade, nullptr);
        ui.NameControls(*trade);
        ui.Click(button);
        EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
        EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
        EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{{TradeWorldShell::kCancel, {}, 0, 0}}));
        ui.FrameWalk();  // the window marked for deletion goes
    }
    world.trades.clear();
    Start(1);
    Event(9, 0, 0);
    EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
    EXPECT_TRUE(world.trades.empty());
}

TEST_F(TradeTest, ARefusedOpenCancelsTheExchangeWithTheServer) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        world.trades.clear();
        int shopMode = 0;
        App().UiContext().BeginMode(0x2, &shopMode);  // a shop is open
        Start(kind);
        EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
        EXPECT_EQ(KUiGambling::GetWindow(), nullptr);
        EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{{TradeWorldShell::kCancel, {}, 0, 0}}));
        App().UiContext().EndMode(&shopMode);
        // Later events of the refused exchange reach no window.
        Money(kind == 1 ? 3 : 4, 100, 0);
        Room(KUiObjectDesc{UOD_ITEM, 9, 0, 0, 1, 1, 18}, 1);
        EXPECT_EQ(world.trades.size(), 1u);
    }
}

TEST_F(TradeTest, OnlyLeavingTheWorldClosesTheWindowsOfAnExchange) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        Start(kind);
        auto exists = [] { return KUiTrade::GetWindow() || KUiGambling::GetWindow(); };
        ASSERT_TRUE(exists());
        UiCloseAllWindows(false);  // the other game windows close, the exchange stays
        EXPECT_TRUE(exists());
        EXPECT_EQ(App().UiContext().GetModeMask(), 0x1u);
        UiCloseAllWindows(true);
        EXPECT_FALSE(exists());
        EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
        EXPECT_TRUE(world.trades.empty());
        ui.FrameWalk();
    }
}

TEST_F(TradeTest, TheMoneyEntrysAnswers) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    ui.FrameWalk();
    struct Case {
        const char* what;
        LPARAM answer;
        std::vector<TradeWorldShell::Sent> sent;
        int own;
        bool lockUsable;
    };
    const Case cases[] = {
        {"cancelled", -1, {}, 0, true},
        {"the same amount", 0, {}, 0, true},
        {"a new amount", 40000, {MoneyOffer(40000)}, 40000, false},
        {"above the cash: the last amount again", 900000, {MoneyOffer(40000)}, 40000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.trades.clear();
        ui.Click("EditMoneyBtn");
        EXPECT_TRUE(trade->IsMoneyEntryOpen());
        AnswerMoney(trade, c.answer);
        EXPECT_EQ(world.trades, c.sent);
        EXPECT_EQ(trade->GetOwnMoney(), c.own);
        EXPECT_EQ(trade->m_BtnLock.IsDisabled() == 0, c.lockUsable);
        Money(3, c.own, 1);
        EXPECT_FALSE(trade->IsMoneyEntryOpen());
    }
}

// A coin more than the world finds in the purse (spent since the window
// last looked) is refused: the window says so, keeps the amount it had and
// waits for nothing.  Exactly all the money carried goes out and waits for
// the world's word.
TEST_F(TradeTest, AllTheMoneyCarriedIsOfferedAndACoinMoreIsRefusedAloud) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    world.money = 30000;
    ui.FrameWalk();  // the window learns the cash
    world.money = 29999;
    const size_t logged = Log(trade->m_ListOperInfo).size();

    ui.Click("EditMoneyBtn");
    AnswerMoney(trade, 30000);
    EXPECT_TRUE(world.trades.empty()) << "refused: nothing went out";
    EXPECT_FALSE(trade->IsMoneyEntryOpen()) << "nothing to wait for";
    EXPECT_EQ(trade->GetOwnMoney(), 0);
    EXPECT_EQ(Text(trade->m_SelfMoney), "0");
    EXPECT_FALSE(trade->m_BtnLock.IsDisabled());
    const std::vector<std::string> log = Log(trade->m_ListOperInfo);
    ASSERT_EQ(log.size(), logged + 1);
    EXPECT_EQ(log.back(), "Kh\xABng \xAE\xF1 ti\xD2n!");

    ui.FrameWalk();
    ui.Click("EditMoneyBtn");
    AnswerMoney(trade, 29999);
    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{MoneyOffer(29999)}));
    EXPECT_EQ(trade->GetOwnMoney(), 29999);
    EXPECT_TRUE(trade->IsMoneyEntryOpen()) << "waits for the world's word";
    EXPECT_TRUE(trade->m_BtnLock.IsDisabled());
    Money(3, 29999, 1);
    EXPECT_FALSE(trade->IsMoneyEntryOpen());
    EXPECT_EQ(Log(trade->m_ListOperInfo).size(), logged + 1);
}

// A lock the world refuses leaves the offer open, says so, and can be tried again.
TEST_F(TradeTest, ARefusedLockLeavesTheOfferOpenAndSaysSo) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    ui.FrameWalk();
    world.refuseLock = true;
    ui.Click("BtnLock");
    EXPECT_TRUE(world.trades.empty());
    EXPECT_FALSE(trade->m_BtnLock.IsDisabled()) << "not locked";
    EXPECT_FALSE(trade->m_EditMoneyBtn.IsDisabled());
    EXPECT_EQ(Log(trade->m_ListOperInfo).back(), "Ch\xAD" "a kh\xE3" "a \xAE\xAD\xEE" "c giao d\xDE" "ch.");
    world.refuseLock = false;
    ui.Click("BtnLock");
    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{{TradeWorldShell::kLock, {}, 0, 0}}));
    EXPECT_TRUE(trade->m_BtnLock.IsDisabled());
}

TEST_F(TradeTest, GridClicksOfferTheItemInTheCellAndTheOtherOfferIsNeverPicked) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    Room(KUiObjectDesc{UOD_ITEM, 55, 0, 0, 5, 3, 18}, 1);
    Room(KUiObjectDesc{UOD_ITEM, 66, 0, 0, 5, 3, 19}, 1);
    ui.Click("SelfItemsBox");
    ui.Click("OtherItemsBox");
    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{TradeItem({UOD_ITEM, 55, 0, 0, 5, 3, 18})}));
    EXPECT_EQ(UiGetHeldObject(nullptr), 0);
    // Taking out goes only while the trade mode (alone or with giving) holds.
    int other = 0;
    App().UiContext().BeginMode(0x2, &other);
    ui.Click("SelfItemsBox");
    EXPECT_EQ(world.trades.size(), 1u);
    App().UiContext().EndMode(&other);
    // A removed item leaves the grid.
    Room(KUiObjectDesc{UOD_ITEM, 55, 0, 0, 5, 3, 18}, 0);
    EXPECT_EQ(trade->m_SelfItemsBox.GetObjectCount(), 0);
}

// The two windows of an exchange: the started event that opens one and the
// end event the world sends when the exchange is over.
struct Exchange {
    const char* name;
    int started;
    int ended;
};
constexpr Exchange kExchanges[] = {{"trade", 1, 9}, {"wager", 2, 11}};

// How the player offers bag item 12, at (3, 1), into own cell (2, 0): a
// right click asks for a free cell of the own offer ((2, 0) here) and offers
// the item there; a left click takes the item onto the cursor and a click on
// the own cell offers the held item there, the world emptying the cursor
// once the server put it in.
constexpr LayingIn kOfferings[] = {
    {"right click", false, 18},
    {"left click, then the own cell", true, 5},
};

// An item offered, whichever way and in either window, leaves the bag's
// cells and shows in the own offer only (the world keeps it in its bag
// room, only referenced by the offer), with one request naming the item and
// the cell.  When the exchange ends, cancelled by the player or ended by the
// world, the bag shows the item in its cell again once it is open.
TEST_F(TradeTest, ItemsOfferedShowInTheOwnOfferOnlyUntilTheExchangeEnds) {
    world.rooms[LST_BAG] = {RoomItem(11, 0, 0), RoomItem(12, 3, 1)};
    world.freeCells[LST_FREE_ROOM7_CELL] = KUiObjectDesc{0, 0, 2, 0, 0, 0, 18};
    for (const Exchange& ex : kExchanges)
        for (const LayingIn& in : kOfferings)
            for (bool cancelled : {true, false}) {
                SCOPED_TRACE(std::string(ex.name) + ", " + in.how + (cancelled ? ", cancelled" : ", ended"));
                world.trades.clear();
                world.requests.clear();
                Start(ex.started);
                KUiTradeBase* w = Opened();
                ASSERT_NE(w, nullptr);
                KUiItem* items = KUiItem::GetIfVisible();
                ASSERT_NE(items, nullptr);
                const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
                const Area bag = ScreenArea(items->m_ItemBox);
                int ox = 0, oy = 0;
                w->m_SelfItemsBox.GetAbsolutePos(&ox, &oy);
                const Area ownCell{ox + 2 * 20, oy, 20, 20};
                world.icons.clear();
                ui.Paint();
                ASSERT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the bag does not show its item";

                if (in.leftClick) {
                    ui.Click(bagCell.x + 10, bagCell.y + 10);
                    ASSERT_EQ(world.OnlyTakenItem(), std::optional<int>(12)) << "the click does not take the item";
                    KUiObjectDesc inHand{UOD_ITEM, 12, 3, 1, 1, 1, 5};
                    callback.ObjectEvent(1, &inHand, 0);
                    ui.Click(ownCell.x + 10, ownCell.y + 10);
                } else {
                    ui.RightClick(bagCell.x + 10, bagCell.y + 10);
                }
                EXPECT_EQ(world.trades,
                          (std::vector<TradeWorldShell::Sent>{TradeItem({UOD_ITEM, 12, 2, 0, 1, 1, in.place})}));
                // The server put it in: the cursor is emptied, the own cell shows it.
                if (in.leftClick) callback.ObjectEvent(1, nullptr, 0);
                Room(KUiObjectDesc{UOD_ITEM, 12, 2, 0, 1, 1, 18}, 1);
                world.icons.clear();
                ui.Paint();
                EXPECT_EQ(world.ShownOnlyIn(12, ownCell, bag, 11), "") << "in the own offer";

                // The exchange ends (the world's end event follows the
                // player's cancel too); the world's bag still holds the item.
                if (cancelled) {
                    ui.Click("BtnClose");
                    EXPECT_EQ(world.trades.back(), (TradeWorldShell::Sent{TradeWorldShell::kCancel, {}, 0, 0}));
                }
                Event(ex.ended, 0, 0);
                EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
                EXPECT_EQ(KUiGambling::GetWindow(), nullptr);
                EXPECT_EQ(KUiItem::GetIfVisible(), nullptr) << "the bag stays open without the item";
                ui.FrameWalk();
                items = KUiItem::OpenWindow();
                ASSERT_NE(items, nullptr);
                world.icons.clear();
                ui.Paint();
                EXPECT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the item does not come back to its bag cell";
                EXPECT_EQ(world.ItemDrawnAt(12).size(), 1u) << "the item is drawn more than once";
                EXPECT_TRUE(world.ItemDrawnWithin(11, bag));
                KUiItem::CloseWindow(true);
                App().UiContext().ResetModes();
                ui.FrameWalk();
            }
}

// A give box the server opened during the exchange keeps the bag open when
// the exchange ends: the item the own offer took shows in its bag cell
// again, drawn once, whichever way the exchange ended.
TEST_F(TradeTest, AnExchangeEndingBesideTheGiveBoxGivesTheBagItsItemBack) {
    world.rooms[LST_BAG] = {RoomItem(11, 0, 0), RoomItem(12, 3, 1)};
    world.values[QRY_FORGE_TYPE] = 5;
    for (const Exchange& ex : kExchanges)
        for (bool cancelled : {true, false}) {
            SCOPED_TRACE(std::string(ex.name) + (cancelled ? ", cancelled" : ", ended"));
            Start(ex.started);
            KUiTradeBase* w = Opened();
            ASSERT_NE(w, nullptr);
            callback.OnCoreNotify(NTF_GIVE_ITEM_OPEN, reinterpret_cast<intptr_t>("Nop"), 1);
            ASSERT_NE(KUiGiveItem::GetIfVisible(), nullptr);
            KUiItem* items = KUiItem::GetIfVisible();
            ASSERT_NE(items, nullptr);
            const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
            int ox = 0, oy = 0;
            w->m_SelfItemsBox.GetAbsolutePos(&ox, &oy);
            KUiObjectDesc inHand{UOD_ITEM, 12, 3, 1, 1, 1, 5};
            callback.ObjectEvent(1, &inHand, 0);
            ui.Click(ox + 50, oy + 10);
            callback.ObjectEvent(1, nullptr, 0);
            Room(KUiObjectDesc{UOD_ITEM, 12, 2, 0, 1, 1, 18}, 1);
            KUiObjectDesc there{};
            ASSERT_FALSE(UiGetObjectAt(items->m_ItemBox, &there, 3, 1) && there.nKind)
                << "the offered item is still in the bag grid";

            if (cancelled) ui.Click("BtnClose");
            Event(ex.ended, 0, 0);
            EXPECT_EQ(KUiTrade::GetWindow(), nullptr);
            EXPECT_EQ(KUiGambling::GetWindow(), nullptr);
            ui.FrameWalk();
            ASSERT_EQ(KUiItem::GetIfVisible(), items) << "the give box no longer keeps the bag open";
            world.icons.clear();
            ui.Paint();
            const std::vector<Area> drawn = world.ItemDrawnAt(12);
            ASSERT_EQ(drawn.size(), 1u) << "the item is not drawn once";
            EXPECT_TRUE(bagCell.Holds(drawn[0])) << "the item does not come back to its bag cell";
            KUiGiveItem::CloseWindow(true);
            KUiItem::CloseWindow(true);
            App().UiContext().ResetModes();
            ui.FrameWalk();
        }
}

// An offer the world refuses leaves the item where it was: the bag grid
// keeps it in its cell, whichever way it was offered.
TEST_F(TradeTest, AnItemTheWorldRefusesStaysInTheBagGrid) {
    world.rooms[LST_BAG] = {RoomItem(12, 3, 1)};
    world.freeCells[LST_FREE_ROOM7_CELL] = KUiObjectDesc{0, 0, 2, 0, 0, 0, 18};
    world.actionAnswer = 0;
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    KUiItem* items = KUiItem::GetIfVisible();
    ASSERT_NE(items, nullptr);
    const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
    int ox = 0, oy = 0;
    trade->m_SelfItemsBox.GetAbsolutePos(&ox, &oy);
    for (const LayingIn& in : kOfferings) {
        SCOPED_TRACE(in.how);
        world.trades.clear();
        if (in.leftClick) {
            KUiObjectDesc inHand{UOD_ITEM, 12, 3, 1, 1, 1, 5};
            callback.ObjectEvent(1, &inHand, 0);
            ui.Click(ox + 50, oy + 10);
        } else {
            ui.RightClick(bagCell.x + 10, bagCell.y + 10);
        }
        EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{TradeItem({UOD_ITEM, 12, 2, 0, 1, 1, in.place})}));
        KUiObjectDesc there{};
        EXPECT_TRUE(UiGetObjectAt(items->m_ItemBox, &there, 3, 1) && there.nIndex == 12)
            << "the refused item left its bag cell";
        WndRoot_ClearHeldObject();
    }
}

TEST_F(TradeTest, ALockEventAfterBothLockedRestartsTheCountDown) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    Event(7, reinterpret_cast<intptr_t>(""), 1);
    Event(7, reinterpret_cast<intptr_t>(""), 0);
    ui.Advance(3000);
    ui.FrameWalk();
    EXPECT_EQ(Text(trade->m_TxtWaitTime), "(2)");
    Event(7, reinterpret_cast<intptr_t>(""), 0);
    ui.FrameWalk();
    EXPECT_EQ(Text(trade->m_TxtWaitTime), "(5)");
    EXPECT_TRUE(trade->m_BtnConfirm.IsDisabled());
}

TEST_F(TradeTest, WithoutAWorldShellTheButtonsDoNothing) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    ui.NameControls(*trade);
    iCoreShell* saved = App().CoreOrNull();
    App().SetCore(nullptr);
    ui.Click("BtnLock");
    ui.Click("BtnCancel");
    App().SetCore(saved);
    EXPECT_EQ(KUiTrade::GetWindow(), trade);
    EXPECT_FALSE(trade->IsOwnLocked());
    EXPECT_TRUE(world.trades.empty());
}

TEST_F(TradeTest, HoldingTheLogButtonsScrollsAtOnceThenEveryFifth) {
    Start(1);
    KUiTrade* trade = KUiTrade::GetWindow();
    ASSERT_NE(trade, nullptr);
    for (int i = 0; i < 9; ++i) Event(5, reinterpret_cast<intptr_t>("Gem"), 0);
    const int last = trade->m_ListOperInfo.GetTopLine();
    EXPECT_EQ(last, 10 - 3);  // the newest line is the last one shown
    ui.NameControls(*trade);
    ui.Click("BtnDown");
    EXPECT_EQ(trade->m_ListOperInfo.GetTopLine(), last);  // not below the last page
    std::vector<int> tops;
    for (int i = 0; i < 7; ++i) {
        trade->WndProc(WND_NOTIFY_BUTTON_HELD, WndToParam(&trade->m_BtnUp), 0);
        tops.push_back(trade->m_ListOperInfo.GetTopLine());
    }
    EXPECT_EQ(tops, (std::vector<int>{last - 1, last - 1, last - 1, last - 1, last - 1, last - 2, last - 2}));
    ui.Click("BtnUp");
    EXPECT_EQ(trade->m_ListOperInfo.GetTopLine(), last - 3);
}

// --- wager -------------------------------------------------------------------------------------

TEST_F(TradeTest, AWagerRoundDrawsThenTheNextIsWon) {
    Start(2, "Kim");
    KUiGambling* wager = KUiGambling::GetWindow();
    ASSERT_NE(wager, nullptr);
    ui.NameControls(*wager);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x1u);
    EXPECT_EQ(Text(wager->m_OtherName), "Kim");
    EXPECT_EQ(wager->GetOwnHand(), KUiGambling::NO_HAND);

    ui.FrameWalk();
    ui.Click("EditMoneyBtn");
    AnswerMoney(wager, 10000);
    Money(4, 10000, 1);
    Room(KUiObjectDesc{UOD_ITEM, 31, 0, 0, 1, 1, 18}, 1);
    Room(KUiObjectDesc{UOD_ITEM, 32, 0, 0, 1, 1, 19}, 1);
    Money(4, 20000, 0);
    ui.Click("BtnLock");
    EXPECT_TRUE(wager->m_BtnLock.IsButtonChecked());
    BothLockAndWait(8);
    EXPECT_FALSE(wager->m_BtnConfirm.IsDisabled());

    // Confirming without a hand sends nothing; hands can change until confirmed.
    ui.Click("BtnConfirm");
    EXPECT_FALSE(wager->IsConfirmed());
    EXPECT_FALSE(wager->m_BtnConfirm.IsButtonChecked());
    ui.Click("BtnForfex");
    ui.Click("BtnStone");
    EXPECT_EQ(wager->GetOwnHand(), KUiGambling::HAND_ROCK);
    ui.Click("BtnConfirm");
    EXPECT_TRUE(wager->IsConfirmed());
    EXPECT_TRUE(wager->m_BtnCloth.IsDisabled());
    ui.Click("BtnCloth");
    EXPECT_EQ(wager->GetOwnHand(), KUiGambling::HAND_ROCK);

    // A draw: stakes stay, locks and confirmation are cleared.
    Event(10, KUiGambling::HAND_ROCK, 0);
    EXPECT_EQ(wager->GetOtherHand(), KUiGambling::HAND_ROCK);
    EXPECT_FALSE(wager->IsConfirmed() || wager->IsOwnLocked() || wager->IsOtherLocked());
    EXPECT_TRUE(wager->m_BtnConfirm.IsDisabled());
    EXPECT_EQ(wager->m_SelfItemsBox.GetObjectCount(), 1);
    EXPECT_EQ(wager->GetOwnMoney(), 10000);
    EXPECT_EQ(wager->GetOwnHand(), KUiGambling::HAND_ROCK);
    // A result while not confirmed is ignored.
    Event(10, KUiGambling::HAND_PAPER, 1);
    EXPECT_EQ(wager->GetOtherHand(), KUiGambling::HAND_ROCK);

    // Next round: won, both stakes are emptied.
    ui.Click("BtnLock");
    BothLockAndWait(8);
    ui.Click("BtnCloth");
    EXPECT_EQ(wager->GetOtherHand(), KUiGambling::NO_HAND);
    ui.Click("BtnConfirm");
    Event(10, KUiGambling::HAND_ROCK, 1);
    EXPECT_EQ(wager->GetOwnMoney(), 0);
    EXPECT_EQ(Text(wager->m_SelfMoney), "0");
    EXPECT_EQ(Text(wager->m_OtherMoney), "0");
    EXPECT_EQ(wager->m_SelfItemsBox.GetObjectCount(), 0);
    EXPECT_EQ(wager->m_OtherItemsBox.GetObjectCount(), 0);

    const std::vector<std::string> log = Log(wager->m_ListOperInfo);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "K\xD5t qu\xB6: TH\xBENG");
    EXPECT_NE(std::find(log.begin(), log.end(), std::string("K\xD5t qu\xB6: H\xDF" "A")), log.end());

    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{
                                MoneyOffer(10000),
                                {TradeWorldShell::kLock, {}, 10000, 0},
                                {TradeWorldShell::kConfirm, {}, 20000, KUiGambling::HAND_ROCK},
                                {TradeWorldShell::kLock, {}, 10000, 0},
                                {TradeWorldShell::kConfirm, {}, 20000, KUiGambling::HAND_PAPER},
                            }));

    // Leaving cancels with the server; the end event sends nothing.
    world.trades.clear();
    ui.Click("BtnClose");
    EXPECT_EQ(KUiGambling::GetWindow(), nullptr);
    EXPECT_EQ(world.trades, (std::vector<TradeWorldShell::Sent>{{TradeWorldShell::kCancel, {}, 0, 0}}));
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
    ui.FrameWalk();
    Start(2);
    Event(11, 0, 0);
    EXPECT_EQ(KUiGambling::GetWindow(), nullptr);
    EXPECT_EQ(world.trades.size(), 1u);
}

}  // namespace
