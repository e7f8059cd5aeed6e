// The item window and the object places: the refresh from the world's
// rooms, picking items up and putting them down (in a grid, across grids,
// onto equipment, during a trade), the right-click and locked-click tables
// of the UI modes, quick moves, splitting a stack, sorting, the extension
// bag's rows, the container events and the buttons.  Also the equipment
// page of the sample game folder as it is drawn: every item of the sample
// that can be worn shows whole inside its cell, over nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/sample_game_items.h"
#include "support/window_areas.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "windows/dialogs/KUiInformation2.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/items/KUiSplitItem.h"

namespace {

// The window at (100, 50); both grids 10 x 5 cells of 20 pixels at (10, 100)
// inside it; the equipment page below.
const std::string kScheme = [] {
    std::string s =
        "[Main]\nLeft=100\nTop=50\nWidth=300\nHeight=460\nClassName=itembag\n"
        "[BtnPage_0]\nLeft=10\nTop=70\nWidth=40\nHeight=20\nCheckBox=1\n"
        "[BtnPage_1]\nLeft=60\nTop=70\nWidth=40\nHeight=20\nCheckBox=1\n"
        "[ItemBox]\nLeft=10\nTop=100\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
        "[ExtItemBox]\nLeft=10\nTop=100\nWidth=200\nHeight=140\nHUnits=10\nVUnits=7\n"
        "[Personal_Main]\nLeft=220\nTop=100\nWidth=70\nHeight=90\nClassName=personal\n"
        "[Personal_BtnOpenShop]\nLeft=0\nTop=0\nWidth=70\nHeight=20\n"
        "[Personal_BtnOpenStoreBox]\nLeft=0\nTop=30\nWidth=70\nHeight=20\n"
        "[Personal_BtnExchangeWeight]\nLeft=0\nTop=60\nWidth=70\nHeight=20\n"
        "[BtnEquip]\nLeft=110\nTop=70\nWidth=40\nHeight=20\nCheckBox=1\n"
        "[Money]\nLeft=10\nTop=10\nWidth=120\nHeight=14\n[BindMoney]\nLeft=10\nTop=30\nWidth=120\nHeight=14\n"
        "[Weight]\nLeft=10\nTop=50\nWidth=120\nHeight=14\n"
        "[BtnDiscardLock]\nLeft=160\nTop=70\nWidth=20\nHeight=20\nCheckBox=1\n"
        "[MarkPriceBtn]\nLeft=190\nTop=70\nWidth=20\nHeight=20\n"
        "[ClearStoreBtn]\nLeft=220\nTop=70\nWidth=20\nHeight=20\n"
        "[CloseBtn]\nLeft=270\nTop=4\nWidth=20\nHeight=20\n"
        "[Equip]\nLeft=0\nTop=250\nWidth=300\nHeight=210\n"
        "[EquipShadow]\nLeft=0\nTop=0\nWidth=300\nHeight=210\n"
        "[PetObjBox]\nLeft=250\nTop=150\nWidth=30\nHeight=30\n"
        "[BtnEquipClose]\nLeft=280\nTop=0\nWidth=20\nHeight=20\n";
    for (int i = 0; i < 7; ++i)
        s += "[DisableImg_" + std::to_string(i) + "]\nLeft=10\nTop=" + std::to_string(100 + 20 * i) +
             "\nWidth=200\nHeight=20\n";
    for (int part = 0; part < kEquipPartCount; ++part)
        s += std::string("[") + kEquipPartSections[part] + "]\nLeft=" + std::to_string(10 + (part % 6) * 40) +
             "\nTop=" + std::to_string(10 + (part / 6) * 40) + "\nWidth=32\nHeight=32\n";
    return s;
}();

struct ScopedMode {
    explicit ScopedMode(uint32_t bit) { App().UiContext().BeginMode(bit, &id); }
    ~ScopedMode() { App().UiContext().EndMode(&id); }
    int id = 0;
};

KUiObjectDesc Placed(KUiObjectDesc o, int place) {
    o.nPlace = place;
    return o;
}

void ExpectRecord(const std::optional<KUiObjectDesc>& r, int index, int x, int y, int place) {
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->nKind, UOD_ITEM);
    EXPECT_EQ(r->nIndex, index);
    EXPECT_EQ(r->nX, x);
    EXPECT_EQ(r->nY, y);
    EXPECT_EQ(r->nPlace, place);
}

struct ItemWindowTest : ::testing::Test {
    ItemWindowTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        g_UiServices.callClassScript = [](const KClassScriptRequest& r) {
            return CoreAction::CallClassScript(App().Core(), &r, 0);
        };
        ui.WriteScheme<KUiItem>(kScheme);
        world.rooms[LST_BAG] = {RoomItem(11, 0, 0), RoomItem(12, 3, 1, 2, 2)};
        world.rooms[LST_EXT_BAG] = {RoomItem(21, 1, 0)};
        world.rooms[LST_EQUIPMENT] = {RoomItem(31, 0, 0, 2, 2), RoomItem(35, 5, 0), RoomItem(33, 3, 0)};
    }
    ~ItemWindowTest() override {
        App().UiContext().ResetModes();
        WndRoot_ClearHeldObject();
        KUiSplitItem::CloseWindow(true);
        KUiInformation2::CloseWindow(true);
    }
    KUiItem* Open() {
        KUiItem* w = ui.Open<KUiItem>();
        if (w) {
            ui.Name(&w->m_Equip.m_Cells[3], "WeaponCell");
            for (int i = 0; i < 7; ++i) ui.Name(&w->m_RowBtn[i], "Row" + std::to_string(i));
        }
        return w;
    }
    // The centre of cell (x, y) of a grid.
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
    // The world put an item of the bag into the hand.
    static void Hold(int index, int x, int y, int place) {
        const KUiObjectDesc held{UOD_ITEM, index, x, y, 1, 1, place};
        ClientCallback().ObjectEvent(1, const_cast<KUiObjectDesc*>(&held), 1);
    }
    static std::vector<int> Indexes(const KWndObjectMatrix& grid) {
        std::vector<int> out;
        for (int i = 0; i < grid.GetObjectCount(); ++i) out.push_back(grid.GetObject(i).nIndex);
        return out;
    }

    UiHarness ui;
    ItemWorldShell world;
};

}  // namespace

TEST(ObjectPlaces, RoomsAndListsOfThePlaces) {
    struct Case {
        int place, room, list;
        bool hand;
    };
    const Case cases[] = {
        {UOP_QUICK_SLOT, -1, -1, false},          {UOP_EQUIPMENT, 0, LST_EQUIPMENT, true},
        {UOP_BAG, 1, LST_BAG, true},              {UOP_REPOSITORY, 2, LST_REPOSITORY, true},
        {UOP_EXT_BAG, 3, LST_EXT_BAG, true},      {UOP_EXT_REPOSITORY_1, 4, LST_EXT_REPOSITORY_1, true},
        {UOP_EXT_REPOSITORY_3, 6, LST_EXT_REPOSITORY_3, true},
        {UOP_SHOP_GOODS, -1, -1, false},          {UOP_TRADE_OWN, 7, -1, false},
        {UOP_TRADE_OTHER, 8, -1, false},          {UOP_GIVE_BOX, 9, LST_GIVE_ROOM, false},
        {UOP_COMBINE_BOX, 10, LST_COMBINE_ROOM, false}, {UOP_BUY_BACK, 11, LST_ROOM_11, false},
        {UOP_OWN_STALL, -1, -1, false},           {8, -1, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiItemRoomOfPlace(c.place), c.room) << c.place;
        EXPECT_EQ(UiRoomListOfPlace(c.place), c.list) << c.place;
        EXPECT_EQ(UiIsHandPlace(c.place), c.hand) << c.place;
    }
    int open = 0;
    for (int part = 0; part < kEquipPartCount; ++part) open += UiEquipPartTakesInput(part);
    EXPECT_EQ(open, 9);
    EXPECT_FALSE(UiEquipPartTakesInput(5));
    EXPECT_TRUE(UiEquipPartTakesInput(3));
    EXPECT_FALSE(UiEquipPartTakesInput(17));
    EXPECT_STREQ(kEquipPartSections[16], "Chop");
}

TEST(ObjectPlaces, RoomQueriesAreBoundedAndTakeThePlace) {
    UiHarness ui;
    ItemWorldShell world;
    world.rooms[LST_GIVE_ROOM] = {RoomItem(1, 0, 0), KUiObjectDesc{}, RoomItem(3, 2, 0)};
    std::vector<KUiObjectDesc> out;
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, false, false, out), 2);
    EXPECT_EQ(out[1].nIndex, 3);
    EXPECT_EQ(out[1].nPlace, UOP_GIVE_BOX);
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, true, false, out), 3);
    // A hostile count: nothing, or at most the most one query takes (the
    // entries the world did not write stay empty).
    world.roomCount = -5;
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, true, false, out), 0);
    world.roomCount = 100000;
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, true, false, out), kMaxRoomObjects);
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, false, false, out), 2);
    world.roomCount = ItemWorldShell::kRecordCount;
    // The item on the cursor is left out when asked.
    const KUiObjectDesc held{UOD_ITEM, 3, 2, 0, 1, 1, UOP_GIVE_BOX};
    ASSERT_EQ(UiStartHoldObject(&held, nullptr), 1);
    EXPECT_EQ(UiQueryRoomObjects(LST_GIVE_ROOM, UOP_GIVE_BOX, false, true, out), 1);
    WndRoot_ClearHeldObject();
}

TEST_F(ItemWindowTest, OpeningFillsTheGridsTheMoneyAndTheEquipmentButNotTheHeldItem) {
    world.values[QRY_MONEY] = 1234567;
    Hold(12, 3, 1, UOP_BAG);
    KUiItem* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Indexes(w->m_ItemBox), std::vector<int>{11});
    EXPECT_EQ(w->m_ItemBox.GetObject(0).nPlace, UOP_BAG);
    EXPECT_EQ(Indexes(w->m_ExtItemBox), std::vector<int>{21});
    EXPECT_EQ(w->m_ExtItemBox.GetObject(0).nPlace, UOP_EXT_BAG);
    EXPECT_FALSE(w->m_ExtItemBox.IsVisible());
    KWndText80 expected;
    expected.SetMoneyText(1234567, "");
    EXPECT_STREQ(w->m_Money.GetTextPtr(), expected.GetTextPtr());
    EXPECT_STREQ(w->m_Weight.GetTextPtr(), "0/0");
    EXPECT_EQ(w->m_BtnPage[0].IsButtonChecked(), 1);

    // The first opening shows the equipment page with the worn items.
    EXPECT_TRUE(w->m_Equip.IsVisible());
    EXPECT_EQ(w->m_BtnEquip.IsButtonChecked(), 1);
    KUiObjectDesc cell{};
    ASSERT_TRUE(UiGetObject(w->m_Equip.m_Cells[0].m_Box, &cell));
    EXPECT_EQ(cell.nIndex, 31);
    ASSERT_TRUE(UiGetObject(w->m_Equip.m_Cells[3].m_Box, &cell));
    EXPECT_EQ(cell.nIndex, 33);
    EXPECT_FALSE(UiGetObject(w->m_Equip.m_Cells[1].m_Box, &cell));

    // Hidden with its button, it stays hidden on later openings.
    ui.Click("BtnEquip");
    EXPECT_FALSE(w->m_Equip.IsVisible());
    ui.Click("CloseBtn");
    EXPECT_FALSE(w->IsVisible());
    Open();
    EXPECT_FALSE(w->m_Equip.IsVisible());
    EXPECT_EQ(w->m_BtnEquip.IsButtonChecked(), 0);
    ui.Click("BtnEquip");
    EXPECT_TRUE(w->m_Equip.IsVisible());
    ui.Click("BtnEquipClose");
    EXPECT_FALSE(w->m_Equip.IsVisible());
    EXPECT_FALSE(w->IsEquipShown());
}

TEST_F(ItemWindowTest, ItemsArePickedUpAndPutDownWithTheRequestsSent) {
    KUiItem* w = Open();
    // A click on an item takes it into the hand.
    ClickCell(w->m_ItemBox, 0, 0);
    auto takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 1u);
    ExpectRecord(takes[0].from, 11, 0, 0, UOP_BAG);
    EXPECT_FALSE(takes[0].to.has_value());

    // Held, a click on a free cell moves it there.
    Hold(11, 0, 0, UOP_BAG);
    ClickCell(w->m_ItemBox, 6, 2);
    auto puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    ExpectRecord(puts[0].from, 11, 0, 0, UOP_BAG);
    ExpectRecord(puts[0].to, 11, 6, 2, UOP_BAG);

    // Back onto the cell it came from: it returns without a move.
    ClickCell(w->m_ItemBox, 0, 0);
    takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_FALSE(takes[1].from.has_value());
    ExpectRecord(takes[1].to, 11, 0, 0, UOP_BAG);

    // Onto the extension bag (page 1): a move to place 7.
    world.values[QRY_EXT_BAG_ROWS] = 7;
    ui.Click("BtnPage_1");
    ASSERT_TRUE(w->m_ExtItemBox.IsVisible());
    ClickCell(w->m_ExtItemBox, 4, 4);
    puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 2u);
    ExpectRecord(puts[1].to, 11, 4, 4, UOP_EXT_BAG);

    // Onto an equipment cell: a move to that part of place 4.
    ui.Click("WeaponCell");
    puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 3u);
    ExpectRecord(puts[2].to, 11, 3, 0, UOP_EQUIPMENT);

    // While the forge works nothing is asked.
    world.values[QRY_FORGE_BUSY] = 1;
    ClickCell(w->m_ExtItemBox, 2, 2);
    EXPECT_EQ(world.Requests(ACT_PUT_ITEM).size(), 3u);
}

TEST_F(ItemWindowTest, DuringATradeTheHeldItemOnlyGoesBackToItsOwnGrid) {
    KUiItem* w = Open();
    world.values[QRY_EXT_BAG_ROWS] = 7;
    ScopedMode trade(0x1);
    Hold(11, 0, 0, UOP_BAG);
    ClickCell(w->m_ItemBox, 7, 3);
    auto takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 1u);
    ExpectRecord(takes[0].to, 11, 0, 0, UOP_BAG);
    EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());

    ui.Click("BtnPage_1");
    ClickCell(w->m_ExtItemBox, 2, 2);
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 1u);
    EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());
    // Nor does the window close while the trade runs.
    KUiItem::CloseWindow(false);
    EXPECT_TRUE(w->IsVisible());
}

TEST_F(ItemWindowTest, EquipmentCellsTakeAndReturnTheirItemsAndSomeTakeNoInput) {
    KUiItem* w = Open();
    ui.Click("Helm");
    auto takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 1u);
    ExpectRecord(takes[0].from, 31, 0, 0, UOP_EQUIPMENT);

    Hold(33, 3, 0, UOP_EQUIPMENT);
    ui.Click("WeaponCell");
    takes = world.Requests(ACT_TAKE_ITEM);
    ASSERT_EQ(takes.size(), 2u);
    ExpectRecord(takes[1].to, 33, 3, 0, UOP_EQUIPMENT);
    WndRoot_ClearHeldObject();

    // The cuff shows its item but cannot be clicked.
    KUiObjectDesc cuff{};
    EXPECT_TRUE(UiGetObject(w->m_Equip.m_Cells[5].m_Box, &cuff));
    ui.Click("Cuff");
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 2u);

    // With the storage box shown, equipment does not move.
    RecordingWindowSet windows({"KUiStoreBox", "KUiChatBar"});
    windows.SetVisible("KUiStoreBox", true);
    ui.Click("Helm");
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 2u);
    windows.SetVisible("KUiStoreBox", false);
    // Control+click links the item into the chat input instead.
    ui.system.modifiers = 2;
    ui.Click("Helm");
    ui.system.modifiers = 0;
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 2u);
    ASSERT_TRUE(windows.Called("KUiChatBar", "InsertItemLink"));
}

TEST_F(ItemWindowTest, RightClicksActByTheUiMode) {
    KUiItem* w = Open();
    RecordingWindowSet windows({"KUiTrade", "KUiStoreBox", "KUiGiveItem", "KUiCombineItem"});
    // No mode: worn when it can be, else used.
    world.freeCells[LST_EQUIP_PART_OF] = KUiObjectDesc{0, 0, 3, 0, 0, 0, UOP_EQUIPMENT};
    RightClickCell(w->m_ItemBox, 0, 0);
    auto puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    ExpectRecord(puts[0].from, 11, 0, 0, UOP_BAG);
    ExpectRecord(puts[0].to, 11, 3, 0, UOP_EQUIPMENT);
    world.freeCells.erase(LST_EQUIP_PART_OF);
    RightClickCell(w->m_ItemBox, 0, 0);
    ASSERT_EQ(world.itemOps.size(), 1u);
    EXPECT_EQ(world.itemOps[0].kind, 1);
    EXPECT_EQ(world.itemOps[0].param, UOP_BAG);
    EXPECT_EQ(world.itemOps[0].object->nIndex, 11);

    {  // A shop: the hint without Shift, a sale of one with it.
        ScopedMode shop(0x2);
        RightClickCell(w->m_ItemBox, 0, 0);
        EXPECT_TRUE(world.Requests(ACT_SHOP_SELL).empty());
        ASSERT_NE(KUiInformation2::GetIfVisible(), nullptr);
        EXPECT_NE(std::string(KUiInformation2::GetIfVisible()->GetText()).find("Shift"), std::string::npos);
        KUiInformation2::CloseWindow(false);
        ui.system.modifiers = 1;
        RightClickCell(w->m_ItemBox, 0, 0);
        ui.system.modifiers = 0;
        const auto sells = world.Requests(ACT_SHOP_SELL);
        ASSERT_EQ(sells.size(), 1u);
        ExpectRecord(sells[0].from, 11, 0, 0, UOP_BAG);
        EXPECT_EQ(sells[0].b, 1);
    }
    {  // A trade: into the own offer, leaving the bag grid at once.
        ScopedMode trade(0x1);
        RightClickCell(w->m_ItemBox, 0, 0);  // no trade window: nothing
        EXPECT_TRUE(world.Requests(ACT_TRADE_ITEM).empty());
        world.freeCells[LST_FREE_ROOM7_CELL] = KUiObjectDesc{0, 0, 2, 1, 0, 0, UOP_TRADE_OWN};
        windows.SetVisible("KUiTrade", true);
        RightClickCell(w->m_ItemBox, 0, 0);
        const auto trades = world.Requests(ACT_TRADE_ITEM);
        ASSERT_EQ(trades.size(), 1u);
        ExpectRecord(trades[0].from, 11, 2, 1, UOP_TRADE_OWN);
        EXPECT_EQ(Indexes(w->m_ItemBox), std::vector<int>{12});
    }
    {  // Storage: only with the storage box shown; a failed search is silent.
        ScopedMode storage(0x100);
        RightClickCell(w->m_ItemBox, 3, 1);
        windows.SetVisible("KUiStoreBox", true);
        RightClickCell(w->m_ItemBox, 3, 1);
        EXPECT_EQ(world.Requests(ACT_PUT_ITEM).size(), 1u);
        world.freeCells[LST_FREE_REPOSITORY_CELL] = KUiObjectDesc{0, 0, 5, 5, 0, 0, UOP_EXT_REPOSITORY_2};
        RightClickCell(w->m_ItemBox, 3, 1);
        puts = world.Requests(ACT_PUT_ITEM);
        ASSERT_EQ(puts.size(), 2u);
        ExpectRecord(puts[1].to, 12, 5, 5, UOP_EXT_REPOSITORY_2);
    }
    {  // Give or combine: the give box first, the combine box while not busy.
        ScopedMode give(0x200);
        world.freeCells[LST_FREE_ROOM10_CELL] = KUiObjectDesc{0, 0, 1, 0, 0, 0, UOP_COMBINE_BOX};
        windows.SetVisible("KUiCombineItem", true);
        world.values[QRY_FORGE_BUSY] = 1;
        RightClickCell(w->m_ItemBox, 3, 1);
        EXPECT_TRUE(world.Requests(ACT_FORGE_PUT_ITEM).empty());
        world.values[QRY_FORGE_BUSY] = 0;
        RightClickCell(w->m_ItemBox, 3, 1);
        const auto forge = world.Requests(ACT_FORGE_PUT_ITEM);
        ASSERT_EQ(forge.size(), 1u);
        ExpectRecord(forge[0].from, 12, 1, 0, UOP_COMBINE_BOX);
        EXPECT_TRUE(Indexes(w->m_ItemBox).empty());
    }
    // Nothing moves quickly while the hand holds an item.
    Hold(21, 1, 0, UOP_EXT_BAG);
    KUiObjectDesc any = Placed(RoomItem(21, 1, 0), UOP_EXT_BAG);
    EXPECT_EQ(w->QuickMove(any, 2), 0);
}

TEST_F(ItemWindowTest, LockedClicksOfferDealsOrRunTheItemActionScripts) {
    RecordingWindowSet windows({"KUiTradeConfirm"});
    KUiTradeConfirmRequest offered{};
    windows.OnCall("KUiTradeConfirm", "Open", [&](intptr_t a, intptr_t) {
        offered = *reinterpret_cast<const KUiTradeConfirmRequest*>(a);
        return 1;
    });
    KUiItem* w = Open();
    std::snprintf(world.price.szName, sizeof(world.price.szName), "%s", "Sword");
    world.price.nPrice = 700;
    {
        ScopedMode shop(0x2);
        w->LockPickup(true);
        ClickCell(w->m_ItemBox, 0, 0);
        EXPECT_TRUE(world.Requests(ACT_TAKE_ITEM).empty());
        ASSERT_TRUE(windows.Called("KUiTradeConfirm", "Open"));
        EXPECT_EQ(offered.object.nIndex, 11);
        EXPECT_EQ(offered.object.nPlace, UOP_BAG);
        EXPECT_EQ(offered.price.nPrice, 700);
        EXPECT_EQ(offered.action, 1);
        EXPECT_EQ(offered.count, 1);
    }
    {
        ScopedMode repair(0x10);
        windows.Clear();
        world.priceAnswer = 0;  // no price: no offer
        ClickCell(w->m_ItemBox, 0, 0);
        EXPECT_FALSE(windows.Called("KUiTradeConfirm", "Open"));
        world.priceAnswer = 1;
        ui.Click("Helm");
        ASSERT_TRUE(windows.Called("KUiTradeConfirm", "Open"));
        EXPECT_EQ(offered.action, 2);
        EXPECT_EQ(offered.object.nPlace, UOP_EQUIPMENT);
        w->LockPickup(false);
    }
    // Notification 86 kinds 1..3 begin their modes and lock picking up.
    struct Case {
        int kind;
        uint32_t mode;
        const char* function;
    };
    for (const Case c : {Case{1, 0x10000, "OnLockItem"}, Case{2, 0x20000, "OnUnLockItem"},
                         Case{3, 0x40000, "OnUpgradeItem"}}) {
        world.scripts.clear();
        ClientCallback().OnCoreNotify(NTF_ITEM_ACTION_MODE, 0, c.kind);
        EXPECT_EQ(App().UiContext().GetModeMask(), c.mode) << c.kind;
        ClickCell(w->m_ItemBox, 3, 1);
        ASSERT_EQ(world.scripts.size(), 1u) << c.kind;
        EXPECT_EQ(world.scripts[0].function, c.function);
        EXPECT_EQ(world.scripts[0].a, 12);
        // Closing ends the mode and unlocks.
        KUiItem::CloseWindow(false);
        EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
        Open();
        ClickCell(w->m_ItemBox, 3, 1);
        EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).back().from->nIndex, 12);
    }
}

TEST_F(ItemWindowTest, ShiftClickOnAStackOpensTheSplitDialog) {
    KUiItem* w = Open();
    ui.system.modifiers = 1;
    world.stack = 5;
    ClickCell(w->m_ItemBox, 3, 1);
    KUiSplitItem* split = KUiSplitItem::GetIfVisible();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetMost(), 4);
    EXPECT_EQ(split->GetRecord().nIndex, 12);
    EXPECT_EQ(split->GetRecord().nPlace, UOP_BAG);
    EXPECT_EQ(split->m_ScrollBar.GetMaxValue(), 4);
    EXPECT_TRUE(world.Requests(ACT_TAKE_ITEM).empty());
    split->Hide();

    // Not a stack, or a mode that forbids splitting: the item is taken.
    world.stack = 1;
    ClickCell(w->m_ItemBox, 3, 1);
    world.stack = 5;
    {
        ScopedMode mode(0x20);  // allows picking up, not splitting
        ClickCell(w->m_ItemBox, 0, 0);
    }
    ui.system.modifiers = 0;
    EXPECT_EQ(KUiSplitItem::GetIfVisible(), nullptr);
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 2u);
}

TEST_F(ItemWindowTest, SortingIsRefusedInModesAndUnderLockThenMovesOneItemAStep) {
    KUiItem* w = Open();
    {
        ScopedMode storage(0x100);
        ui.Click("ClearStoreBtn");
        ASSERT_NE(KUiInformation2::GetIfVisible(), nullptr);
        EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());
        KUiInformation2::CloseWindow(false);
    }
    world.values[QRY_IS_LOCKED] = 1;
    ui.Click("ClearStoreBtn");
    EXPECT_NE(KUiInformation2::GetIfVisible(), nullptr);
    EXPECT_TRUE(world.Requests(ACT_PUT_ITEM).empty());
    KUiInformation2::CloseWindow(false);
    world.values[QRY_IS_LOCKED] = 0;

    // Item 12 at (3, 1) is out of place: it goes to (1, 0).
    ui.Click("ClearStoreBtn");
    EXPECT_TRUE(w->IsSorting());
    EXPECT_TRUE(w->m_BtnClearStore.IsDisabled());
    EXPECT_TRUE(w->m_BtnPage[1].IsDisabled());
    auto puts = world.Requests(ACT_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    ExpectRecord(puts[0].to, 12, 1, 0, UOP_BAG);
    // The world moves it; within three frames the grid finds itself sorted.
    KUiObjectDesc from = Placed(RoomItem(12, 3, 1, 2, 2), UOP_BAG), to = Placed(RoomItem(12, 1, 0, 2, 2), UOP_BAG);
    ClientCallback().ObjectEvent(2, &from, 0);
    ClientCallback().ObjectEvent(2, &to, 1);
    for (int i = 0; i < 3; ++i) w->Pulse();
    EXPECT_FALSE(w->IsSorting());
    EXPECT_FALSE(w->m_BtnClearStore.IsDisabled());
    EXPECT_EQ(world.Requests(ACT_PUT_ITEM).size(), 1u);
    ClickCell(w->m_ItemBox, 1, 0);
    EXPECT_EQ(world.Requests(ACT_TAKE_ITEM).size(), 1u);
}

TEST_F(ItemWindowTest, TheExtensionBagShowsItsClosedRowsAndAsksTheScriptToOpenThem) {
    KUiItem* w = Open();
    world.values[QRY_EXT_BAG_ROWS] = 3;
    ui.Click("BtnPage_1");
    EXPECT_EQ(w->GetPage(), 1);
    EXPECT_FALSE(w->m_ItemBox.IsVisible());
    EXPECT_EQ(w->m_BtnPage[1].IsButtonChecked(), 1);
    EXPECT_EQ(w->m_BtnPage[0].IsButtonChecked(), 0);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w->m_RowShadow[i].IsVisible() != 0, i >= 3) << i;
        EXPECT_EQ(w->m_RowBtn[i].IsVisible() != 0, i >= 3) << i;
    }
    // Notification 53: five rows open now.
    ClientCallback().OnCoreNotify(NTF_ITEM_WINDOW, 0, 5);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(w->m_RowBtn[i].IsVisible() != 0, i >= 5) << i;

    // The overlay of the row under the mouse blinks every third frame and
    // comes back when the mouse leaves.
    ui.Hover("Row6");
    for (int i = 0; i < 3; ++i) w->Pulse();
    EXPECT_FALSE(w->m_RowShadow[6].IsVisible());
    for (int i = 0; i < 3; ++i) w->Pulse();
    EXPECT_TRUE(w->m_RowShadow[6].IsVisible());
    for (int i = 0; i < 3; ++i) w->Pulse();
    ui.MouseMove(5, 5);
    EXPECT_TRUE(w->m_RowShadow[6].IsVisible());
    EXPECT_TRUE(w->m_RowShadow[5].IsVisible());

    ui.Click("Row6");
    ASSERT_EQ(world.scripts.size(), 1u);
    EXPECT_EQ(world.scripts[0].function, "OnClickBtnBox");
    EXPECT_EQ(world.scripts[0].a, 6);
    // The script asks through the window's message box; a confirmation buys
    // that row, a refusal nothing.
    for (int answer : {0, 1}) {
        ClientCallback().OnCoreNotify(NTF_UI_SCRIPT_CALLBACK, reinterpret_cast<intptr_t>("<color=red>Buy?"), 1);
        KUiInformation2* box = KUiInformation2::GetIfVisible();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::string(box->GetText()).find("<color"), std::string::npos);
        EXPECT_TRUE(w->IsDisabled());
        box->Answer(answer);
        EXPECT_FALSE(w->IsDisabled());
    }
    ASSERT_EQ(world.scripts.size(), 2u);
    EXPECT_EQ(world.scripts[1].function, "OnBuyExtBag");
    EXPECT_EQ(world.scripts[1].a, 6);

    ui.Click("BtnPage_0");
    EXPECT_TRUE(w->m_ItemBox.IsVisible());
    EXPECT_FALSE(w->m_ExtItemBox.IsVisible());
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(w->m_RowBtn[i].IsVisible()) << i;
}

TEST_F(ItemWindowTest, ContainerEventsChangeTheirGridOrCell) {
    KUiItem* w = Open();
    struct Case {
        int place, index, x;
        int flag;
        std::vector<int> bag, ext;
    };
    const Case cases[] = {
        {UOP_BAG, 13, 7, 1, {11, 12, 13}, {21}},
        {UOP_BAG, 11, 0, 0, {12, 13}, {21}},
        {UOP_EXT_BAG, 22, 5, 1, {12, 13}, {21, 22}},
        {UOP_REPOSITORY, 40, 2, 1, {12, 13}, {21, 22}},  // not this window's
    };
    for (const Case& c : cases) {
        KUiObjectDesc record = Placed(RoomItem(c.index, c.x, 0), c.place);
        ClientCallback().ObjectEvent(2, &record, c.flag);
        EXPECT_EQ(Indexes(w->m_ItemBox), c.bag) << c.index;
        EXPECT_EQ(Indexes(w->m_ExtItemBox), c.ext) << c.index;
    }
    KUiObjectDesc boots = Placed(RoomItem(34, 4, 0), UOP_EQUIPMENT);
    ClientCallback().ObjectEvent(2, &boots, 1);
    KUiObjectDesc shown{};
    ASSERT_TRUE(UiGetObject(w->m_Equip.m_Cells[4].m_Box, &shown));
    EXPECT_EQ(shown.nIndex, 34);
    ClientCallback().ObjectEvent(2, &boots, 0);
    EXPECT_FALSE(UiGetObject(w->m_Equip.m_Cells[4].m_Box, &shown));
    // A part out of range changes nothing.
    KUiObjectDesc odd = Placed(RoomItem(35, 17, 0), UOP_EQUIPMENT);
    ClientCallback().ObjectEvent(2, &odd, 1);

    // The common tail of notifications refreshes from the world's rooms.
    ClientCallback().OnCoreNotify(NTF_52, 1, 0);
    EXPECT_EQ(Indexes(w->m_ItemBox), (std::vector<int>{11, 12}));
}

TEST_F(ItemWindowTest, ThePulseFollowsTheWorldAndTheButtonsSendTheirRequests) {
    RecordingWindowSet windows({"KUiPlayerStall"});
    KUiItem* w = Open();
    world.values[QRY_22] = 30;
    world.values[QRY_23] = 100;
    world.listValues[LST_35] = 1;
    w->Pulse();
    EXPECT_STREQ(w->m_Weight.GetTextPtr(), "30/100");
    EXPECT_EQ(w->m_BtnDiscardLock.IsButtonChecked(), 1);
    ui.Click("BtnDiscardLock");
    EXPECT_EQ(world.dropLocks, std::vector<int>{0}) << "the click unchecked it";
    ui.Click("BtnDiscardLock");
    EXPECT_EQ(world.dropLocks, (std::vector<int>{0, 1}));
    EXPECT_TRUE(world.itemOps.empty());

    ui.Click("MarkPriceBtn");
    EXPECT_TRUE(windows.Called("KUiPlayerStall", "Open"));

    ui.Click("Personal_BtnOpenStoreBox");
    ASSERT_EQ(world.scripts.size(), 1u);
    EXPECT_EQ(world.scripts[0].function, "OnOpenStoreBox");
    {
        ScopedMode shop(0x2);
        ui.Click("Personal_BtnOpenShop");
        EXPECT_EQ(world.scripts.size(), 1u);
    }
    // Notification 74 closes the window.
    ClientCallback().OnCoreNotify(NTF_SHOP_CLOSE, 0, 0);
    EXPECT_FALSE(w->IsVisible());
}

// --- the equipment page of the sample game folder ----------------------------------------

namespace {

std::string SampleScheme() { return ReadSampleGameFile(std::string("ui/001a/") + KUiItem::kSchemeFile); }

}  // namespace

// The sample's item window laid out from its scheme in the sample folder,
// wearing one item of the sample's equipment tables at a time on each part
// it can be worn on, and painted.  The world draws an item's picture at its
// own size centred on the box it is given; on the equipment page that
// picture must lie inside the box, the box inside its cell, and the picture
// must cover nothing else of the window (the figure, a neighbouring cell,
// the companion, the buttons, the bag below).
TEST_F(ItemWindowTest, EverySampleItemThatCanBeWornShowsWholeInItsCell) {
    const std::vector<SampleWornItem> items = SampleWornItems();
    ASSERT_FALSE(items.empty()) << SampleGameFolder() << ": build the sample-game target";
    ui.WriteScheme<KUiItem>(SampleScheme());
    world.rooms[LST_EQUIPMENT].clear();
    KUiItem* w = Open();
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    ASSERT_TRUE(w->m_Equip.IsVisible());
    const std::vector<KWndWindow*> parts = ShownParts(w);

    for (const SampleWornItem& item : items) {
        const KUiEquipItemBox& cell = w->m_Equip.m_Cells[item.part];
        SCOPED_TRACE(item.name + " (" + item.picture + " " + std::to_string(item.w) + "x" + std::to_string(item.h) +
                     ") worn on " + kEquipPartSections[item.part]);
        constexpr int kIndex = 700;
        const int cellsW = std::max(1, item.w / 24), cellsH = std::max(1, item.h / 24);
        world.rooms[LST_EQUIPMENT] = {RoomItem(kIndex, item.part, 0, cellsW, cellsH)};
        w->UpdateMoney();
        world.icons.clear();
        ui.Paint();
        const auto* icon = world.IconOf(UOD_ITEM, kIndex);
        if (!icon) {
            ADD_FAILURE() << "the worn item is not drawn";
            continue;
        }
        const Area box{icon->x, icon->y, icon->w, icon->h};
        for (const std::string& fault : PictureFaults(box, item.w, item.h, cell, cell.m_Box, parts))
            ADD_FAILURE() << fault;
    }
}

// The sample's equipment page: each cell, the figure, the companion's box
// and the page's button lie inside the page and apart from each other, so
// that a cell that holds its pictures shows them over nothing else, cells
// of the parts the sample has no item for included.
TEST_F(ItemWindowTest, TheSampleEquipmentPageKeepsItsControlsApart) {
    ui.WriteScheme<KUiItem>(SampleScheme());
    KUiItem* w = Open();
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    KUiEquip& page = w->m_Equip;
    std::vector<std::pair<std::string, const KWndWindow*>> controls = {
        {"EquipShadow", &page.m_Shadow}, {"PetObjBox", &page.m_PetBox}, {"BtnEquipClose", &page.m_BtnClose}};
    for (int part = 0; part < kEquipPartCount; ++part)
        controls.emplace_back(kEquipPartSections[part], &page.m_Cells[part]);
    const Area within = ScreenArea(page);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Area a = ScreenArea(*controls[i].second);
        EXPECT_TRUE(a.w > 0 && a.h > 0) << controls[i].first << " has no size";
        EXPECT_TRUE(within.Holds(a)) << controls[i].first << " " << Describe(a) << " leaves the page "
                                     << Describe(within);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(a.Meets(ScreenArea(*controls[j].second)))
                << controls[i].first << " " << Describe(a) << " overlaps " << controls[j].first << " "
                << Describe(ScreenArea(*controls[j].second));
    }
}
