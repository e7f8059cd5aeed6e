// The storage window: the storage mode and the closing notice, items moved
// in and out by picking up, putting down and right clicks, the rented and
// unrented extension pages, money moved through the amount box, sorting
// only in the storage mode alone, and the container notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreNotify.h"
#include "windows/dialogs/KUiInformation2.h"
#include "platform/Win32Defs.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/items/KUiSplitItem.h"
#include "windows/storage/KUiSecurityLock.h"
#include "windows/storage/KUiStoreBox.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=300\nTop=40\nWidth=240\nHeight=300\nClassName=storebox\n"
    "[Money]\nLeft=10\nTop=10\nWidth=120\nHeight=16\n"
    "[BtnLock]\nLeft=140\nTop=10\nWidth=40\nHeight=16\n"
    "[BtnUnLock]\nLeft=140\nTop=10\nWidth=40\nHeight=16\n"
    "[GetMoneyBtn]\nLeft=190\nTop=10\nWidth=40\nHeight=16\n"
    "[CloseBtn]\nLeft=190\nTop=270\nWidth=40\nHeight=20\n"
    "[ItemBox]\nLeft=10\nTop=60\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
    "[BtnPage_0]\nLeft=10\nTop=36\nWidth=30\nHeight=20\n"
    "[BtnPage_1]\nLeft=45\nTop=36\nWidth=30\nHeight=20\n"
    "[BtnPage_2]\nLeft=80\nTop=36\nWidth=30\nHeight=20\n"
    "[BtnPage_3]\nLeft=115\nTop=36\nWidth=30\nHeight=20\n"
    "[BtnRent]\nLeft=80\nTop=100\nWidth=60\nHeight=20\n"
    "[ClearStoreBtn]\nLeft=10\nTop=270\nWidth=40\nHeight=20\n"
    "[SaveMoneyBtn]\nLeft=60\nTop=270\nWidth=40\nHeight=20\n"
    "[ShadowImage]\nLeft=10\nTop=60\nWidth=200\nHeight=100\nColor=0,0,0\n";

constexpr const char* kMoneyScheme =
    "[Main]\nWidth=160\nHeight=80\n"
    "[MoneyInput]\nLeft=10\nTop=10\nWidth=140\nHeight=16\n"
    "[OkBtn]\nLeft=10\nTop=50\nWidth=60\nHeight=20\n"
    "[CancelBtn]\nLeft=90\nTop=50\nWidth=60\nHeight=20\n";

// An ASSERT in a void helper leaves only the helper, so the calling test runs on after a missing
// record. Callers therefore check the size of the request list with their own ASSERT before they
// index into it.
void ExpectRecord(const std::optional<KUiObjectDesc>& r, int index, int x, int y, int place) {
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->nIndex, index);
    EXPECT_EQ(r->nX, x);
    EXPECT_EQ(r->nY, y);
    EXPECT_EQ(r->nPlace, place);
}

// Gives the item indexes in the grid's own order, so the comparisons check order as well as
// content: a new item is expected last, and a removal closes the gap.
std::vector<int> Indexes(const KWndObjectMatrix& grid) {
    std::vector<int> out;
    for (int i = 0; i < grid.GetObjectCount(); ++i) out.push_back(grid.GetObject(i).nIndex);
    return out;
}

struct StoreBoxTest : ::testing::Test {
    StoreBoxTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        // Routes the window's script calls into the core, where the world records them in
        // world.scripts. The request is passed by address and is valid only during the call.
        g_UiServices.callClassScript = [](const KClassScriptRequest& r) {
            return CoreAction::CallClassScript(App().Core(), &r, 0);
        };
        ui.WriteScheme<KUiStoreBox>(kScheme);
        ui.WriteScheme<KUiGetMoney>(kMoneyScheme);
        // Item 61 takes the single cell (0, 0). Item 62 is two by two with its corner at (3, 1),
        // so it covers columns 3 to 4 and rows 1 to 2. The sorting test depends on this layout.
        world.rooms[LST_REPOSITORY] = {RoomItem(61, 0, 0), RoomItem(62, 3, 1, 2, 2)};
        world.rooms[LST_EXT_REPOSITORY_1] = {RoomItem(71, 1, 1)};
        world.values[QRY_MONEY_STORED] = 250000;
        world.values[QRY_MONEY] = 90000;
        world.values[QRY_LOCK_STATE] = 0;
        // One extension is rented, so page 1 shows its items while page 2 gets the rent offer.
        world.values[QRY_EXT_STORAGE_COUNT] = 1;
    }
    // The body runs before the members are destroyed, so the windows close while the harness and
    // the world still exist. The hook and the modes are global and must not reach the next test.
    // The reset also drops a mode left behind when a failed ASSERT skipped its EndMode.
    ~StoreBoxTest() override {
        WndRoot_ClearHeldObject();
        KUiGetMoney::CloseWindow(true);
        KUiPasswordConfirm::CloseWindow(true);
        KUiInformation2::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
        g_UiServices.callClassScript = nullptr;
    }
    KUiStoreBox* Open() { return ui.Open<KUiStoreBox>(); }
    // Finds the middle of a cell on the screen. The item box is 200 by 100 pixels with 10 by 5
    // units, so a cell is 20 pixels wide and high: cell (7, 3) lies 150 right of and 70 below the
    // grid's corner. A change to ItemBox in the scheme needs the same change here.
    static std::pair<int, int> Cell(KWndObjectMatrix& grid, int x, int y) {
        int gx = 0, gy = 0;
        grid.GetAbsolutePos(&gx, &gy);
        return {gx + 20 * x + 10, gy + 20 * y + 10};
    }
    void ClickCell(KWndObjectMatrix& grid, int x, int y) {
        const auto p = Cell(grid, x, y);
        ui.Click(p.first, p.second);
    }
    void RightClickCell(KWndObjectMatrix& grid, int x, int y) {
        const auto p = Cell(grid, x, y);
        ui.MouseMove(p.first, p.second);
        ui.Send(WM_RBUTTONDOWN, 0, MAKE_POS_LPARAM(p.first, p.second));
        ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(p.first, p.second));
    }
    // Puts an item in the hand directly through object event 1. No click is involved, so no take
    // request is added to the counts the tests check.
    static void Hold(int index, int x, int y, int place) {
        const KUiObjectDesc held{UOD_ITEM, index, x, y, 1, 1, place};
        ClientCallback().ObjectEvent(1, const_cast<KUiObjectDesc*>(&held), 1);
    }
    int Count(int action) {
        int n = 0;
        for (const auto& a : world.actions) n += a.id == action;
        return n;
    }

    UiHarness ui;
    ItemWorldShell world;
};

TEST_F(StoreBoxTest, OpeningRunsTheStorageModeAndClosingEndsItWithTheNotice) {
    KUiStoreBox* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x100u);
    EXPECT_TRUE(UiWindowIsVisible(UiWindowId::KUiItem));
    EXPECT_EQ(Indexes(w->Grid(0)), (std::vector<int>{61, 62}));
    // A prefix test: rfind from position 0 can match only at the start. It accepts any way of
    // writing 250000 that begins with 25.
    EXPECT_EQ(std::string(w->m_Money.GetTextPtr()).rfind("25", 0), 0u) << w->m_Money.GetTextPtr();
    // Both lock buttons have the same rectangle in the scheme, so exactly one may show; lock state
    // 0 calls for BtnLock.
    EXPECT_TRUE(w->m_BtnLock.IsVisible());
    EXPECT_FALSE(w->m_BtnUnLock.IsVisible());
    EXPECT_FALSE(w->m_BtnRent.IsVisible());
    ui.Click("CloseBtn");
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(Count(ACT_PING), 1);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
    EXPECT_NE(KUiStoreBox::Existing(), nullptr);  // kept, hidden
}

TEST_F(StoreBoxTest, DoesNotOpenWhileAnotherModeIsInForce) {
    // trade, shop, own stall, another's stall, give, item mall, an item action
    for (unsigned mode : {0x1u, 0x2u, 0x20u, 0x40u, 0x200u, 0x800u, 0x10000u}) {
        int other = 0;
        // The address of the local serves as the owner of the mode, and EndMode must be given the
        // same address to release it.
        App().UiContext().BeginMode(mode, &other);
        EXPECT_EQ(KUiStoreBox::OpenWindow(), nullptr) << mode;
        // A refused opening must leave the mask as it was, with neither the storage mode added nor
        // the other mode dropped.
        EXPECT_EQ(App().UiContext().GetModeMask(), mode);
        EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiStoreBox)) << mode;
        EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiItem)) << mode;
        App().UiContext().EndMode(&other);
    }
    // Once the last foreign mode has ended the window opens normally, so the refusals left nothing
    // behind that blocks it.
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x100u);
}

TEST_F(StoreBoxTest, ItemsMoveBetweenTheBagAndTheStorage) {
    KUiStoreBox* w = Open();
    // A stored item is picked up.
    ClickCell(w->Grid(0), 0, 0);
    auto takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 1u);
    ExpectRecord(takes[0].from, 61, 0, 0, UOP_REPOSITORY);

    // A bag item in the hand goes down on a free storage cell.
    Hold(11, 2, 2, UOP_BAG);
    ClickCell(w->Grid(0), 7, 3);
    auto puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    ExpectRecord(puts[0].from, 11, 2, 2, UOP_BAG);
    ExpectRecord(puts[0].to, 11, 7, 3, UOP_REPOSITORY);

    // Back on the cell it came from: no move, it returns.
    Hold(61, 0, 0, UOP_REPOSITORY);
    ClickCell(w->Grid(0), 0, 0);
    // Still the one put from the bag. The return goes out as a take request with an empty source
    // and only the destination filled in.
    EXPECT_EQ(world.Requests(ACT_PUT_ITEM).size(), 1u);
    takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_FALSE(takes[1].from.has_value());
    ExpectRecord(takes[1].to, 61, 0, 0, UOP_REPOSITORY);
    // No answer from the world empties the hand here, so the test does it before the right click.
    WndRoot_ClearHeldObject();

    // A right click sends a stored item to a free bag cell.
    world.freeCells[LST_FREE_BAG_CELL] = KUiObjectDesc{0, 0, 5, 4, 0, 0, UOP_EXT_BAG};
    RightClickCell(w->Grid(0), 3, 1);
    puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 2u);
    ExpectRecord(puts[1].from, 62, 3, 1, UOP_REPOSITORY);
    ExpectRecord(puts[1].to, 62, 5, 4, UOP_EXT_BAG);
    // The free cell was reported with index 0 and no size, so the index and the two by two size in
    // the request must come from the stored item.
    EXPECT_EQ(puts[1].to->nWidth, 2);

    // With another mode in force as well, clicks move nothing.
    int other = 0;
    // The mask now holds 0x100 and 0x200 together. The storage mode being set is not enough; it
    // has to be the only one.
    App().UiContext().BeginMode(0x200, &other);
    ClickCell(w->Grid(0), 0, 0);
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 2u);
    App().UiContext().EndMode(&other);

    // The world's container events change the grids and the money.
    const KUiObjectDesc added{UOD_ITEM, 63, 9, 4, 1, 1, UOP_REPOSITORY};
    // Object event 2 reports a container change: last argument 1 adds the item, 0 removes it. Cell
    // (9, 4) is the last one of the 10 by 5 grid.
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&added), 1);
    EXPECT_EQ(Indexes(w->Grid(0)), (std::vector<int>{61, 62, 63}));
    const KUiObjectDesc gone{UOD_ITEM, 61, 0, 0, 1, 1, UOP_REPOSITORY};
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&gone), 0);
    EXPECT_EQ(Indexes(w->Grid(0)), (std::vector<int>{62, 63}));
    // For money the second field, an item's index elsewhere, carries the amount.
    const KUiObjectDesc money{1, 7000, 0, 0, 0, 0, UOP_REPOSITORY};
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&money), 1);
    EXPECT_EQ(std::string(w->m_Money.GetTextPtr()), "7000");
}

TEST_F(StoreBoxTest, ExtensionPagesShowTheirItemsOrTheRentOffer) {
    KUiStoreBox* w = Open();
    ui.Click("BtnPage_1");
    EXPECT_EQ(w->GetPage(), 1);
    EXPECT_FALSE(w->Grid(0).IsVisible());
    EXPECT_TRUE(w->Grid(1).IsVisible());
    EXPECT_EQ(Indexes(w->Grid(1)), (std::vector<int>{71}));
    // Items of an extension page carry that page's own place, so requests made from it name the
    // right container.
    EXPECT_EQ(w->Grid(1).GetObject(0).nPlace, UOP_EXT_REPOSITORY_1);
    EXPECT_FALSE(w->m_BtnRent.IsVisible());

    // Page 2 is not rented: its empty grid under the shadow, the rent button.
    ui.Click("BtnPage_2");
    EXPECT_FALSE(w->Grid(1).IsVisible());
    EXPECT_TRUE(w->Grid(2).IsVisible());
    EXPECT_EQ(w->Grid(2).GetObjectCount(), 0);
    EXPECT_TRUE(w->m_Shadow.IsVisible());
    ASSERT_TRUE(w->m_BtnRent.IsVisible());
    ui.Click("BtnRent");
    ASSERT_EQ(world.scripts.size(), 1u);
    EXPECT_EQ(world.scripts[0].function, "OnClickBtnRent");
    EXPECT_EQ(world.scripts[0].a, 1);

    // The script's box answers: buying the page.
    w->WndProc(WND_NOTIFY_RESULT, 3, 1);
    ASSERT_EQ(world.scripts.size(), 2u);
    EXPECT_EQ(world.scripts[1].function, "OnBuyExtRep");
    // A result of 0 is a refusal and must not call the buying script, so the count stays at 2.
    w->WndProc(WND_NOTIFY_RESULT, 3, 0);
    EXPECT_EQ(world.scripts.size(), 2u);

    // Rented: the overlay goes.
    ClientCallback().OnCoreNotify(NTF_STORE_WINDOW, 0, 2);
    // The world's extension count is still 1 here, so the notification alone removes the overlay,
    // with page 2 still in front.
    EXPECT_FALSE(w->m_BtnRent.IsVisible());
    EXPECT_FALSE(w->m_Shadow.IsVisible());

    ui.Click("BtnPage_0");
    EXPECT_TRUE(w->Grid(0).IsVisible());
    EXPECT_FALSE(w->Grid(2).IsVisible());
}

TEST_F(StoreBoxTest, MoneyMovesThroughTheAmountBoxAndACancelMovesNothing) {
    Open();
    ui.FrameWalk();  // the bag money is read every frame
    ui.Click("SaveMoneyBtn");
    KUiGetMoney* box = KUiGetMoney::GetIfVisible();
    ASSERT_NE(box, nullptr);
    // The amount box is a separate window, so its controls have to be named before they can be
    // clicked by name, and again after the second opening.
    ui.NameControls(*box);
    ui.Click("MoneyInput");
    ui.Type("5");
    ui.Click("OkBtn");
    ui.Click("GetMoneyBtn");
    box = KUiGetMoney::GetIfVisible();
    ASSERT_NE(box, nullptr);
    ui.NameControls(*box);
    ui.Click("CancelBtn");
    std::vector<std::pair<intptr_t, intptr_t>> transfers;
    for (const auto& a : world.actions)
        if (a.id == ACT_MONEY_TRANSFER) transfers.push_back({a.a, a.b});
    // The box counts in units of 10000: typing 5 moves 50000, which the 90000 in the bag covers.
    // The cancelled withdrawal adds no second entry.
    EXPECT_EQ(transfers, (std::vector<std::pair<intptr_t, intptr_t>>{{1, 50000}}));
}

TEST_F(StoreBoxTest, SortingRunsOnlyInTheStorageModeAloneAndNotUnderTheLock) {
    KUiStoreBox* w = Open();
    // This query decides whether sorting is refused; the lock buttons follow QRY_LOCK_STATE
    // instead, which stays 0 here.
    world.values[QRY_IS_LOCKED] = 1;
    // The section ClearStoreBtn belongs to the sort button, m_BtnSort in the window.
    ui.Click("ClearStoreBtn");
    EXPECT_FALSE(w->IsSorting());
    EXPECT_NE(KUiInformation2::GetIfVisible(), nullptr);
    KUiInformation2::CloseWindow(true);
    EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());

    world.values[QRY_IS_LOCKED] = 0;
    int other = 0;
    App().UiContext().BeginMode(0x200, &other);
    ui.Click("ClearStoreBtn");
    EXPECT_FALSE(w->IsSorting());
    EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());
    App().UiContext().EndMode(&other);

    // Item 62 at (3, 1) is out of place: it goes to (1, 0).
    ui.Click("ClearStoreBtn");
    // Item 61 already sits at (0, 0). The next spot for a two by two item is (1, 0), covering
    // columns 1 to 2 and rows 0 to 1. The sort and page buttons stay disabled until the sorting
    // ends.
    EXPECT_TRUE(w->IsSorting());
    EXPECT_TRUE(w->m_BtnSort.IsDisabled());
    EXPECT_TRUE(w->m_BtnPage[1].IsDisabled());
    auto puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    ExpectRecord(puts[0].to, 62, 1, 0, UOP_REPOSITORY);
    KUiObjectDesc from{UOD_ITEM, 62, 3, 1, 2, 2, UOP_REPOSITORY}, to{UOD_ITEM, 62, 1, 0, 2, 2, UOP_REPOSITORY};
    // The world's answer to the move comes as a removal from the old cell and then an addition at
    // the new one. With both items in place, the following pulses find nothing left to move and
    // end the sorting.
    ClientCallback().ObjectEvent(2, &from, 0);
    ClientCallback().ObjectEvent(2, &to, 1);
    for (int i = 0; i < 3; ++i) w->Pulse();
    EXPECT_FALSE(w->IsSorting());
    EXPECT_FALSE(w->m_BtnSort.IsDisabled());
    EXPECT_FALSE(w->m_BtnPage[1].IsDisabled());
}

TEST_F(StoreBoxTest, LockButtonsLeadToTheSecurityLock) {
    KUiStoreBox* w = Open();
    // Changed after opening and without a notification, so the click itself must read the state.
    // With -1 it leads to creating a password, with 0 it sends the lock request at once.
    world.values[QRY_LOCK_STATE] = -1;
    ui.Click("BtnLock");
    KUiPasswordConfirm* pw = KUiPasswordConfirm::GetIfVisible();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->GetMode(), KUiPasswordConfirm::kCreate);
    KUiPasswordConfirm::CloseWindow(false);

    world.values[QRY_LOCK_STATE] = 0;
    ui.Click("BtnLock");
    EXPECT_EQ(Count(ACT_LOCK_LOCK), 1);

    world.values[QRY_LOCK_STATE] = 1;
    // The buttons swap on this notification; changing the value the world returns is not relied on
    // to do it.
    ClientCallback().OnCoreNotify(NTF_LOCK_STATE, 1, 0);
    EXPECT_FALSE(w->m_BtnLock.IsVisible());
    ASSERT_TRUE(w->m_BtnUnLock.IsVisible());
    ui.Click("BtnUnLock");
    pw = KUiPasswordConfirm::GetIfVisible();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->GetMode(), KUiPasswordConfirm::kUnlock);
}

}  // namespace
