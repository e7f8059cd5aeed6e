// The give item window on a scripted world, by clicks: opened by the
// server's request with its notice, items put into the give cell and taken
// back, bag items laid in (by a right click in the bag or from the cursor)
// drawn in the give cell only until the world takes them back, the give
// confirmed (busy until the server answers), the server's answers, taking
// back and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/ui_harness.h"
#include "support/window_areas.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/team/KUiGiveItem.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=80\nTop=100\nWidth=260\nHeight=260\n"
    "[Notice]\nLeft=12\nTop=12\nWidth=236\nHeight=80\nFont=12\nMaxMsgCount=4\n"
    "[ItemBox]\nLeft=34\nTop=100\nWidth=192\nHeight=96\nHUnits=8\nVUnits=4\n"
    "[BtnOK]\nLeft=12\nTop=220\nWidth=72\nHeight=24\n"
    "[BtnCancel]\nLeft=94\nTop=220\nWidth=72\nHeight=24\n"
    "[BtnClose]\nLeft=176\nTop=220\nWidth=72\nHeight=24\n";

std::string Notice(const KUiGiveItem& w) {
    char text[256] = {};
    w.m_Notice.GetOneMessage(0, text, sizeof(text), true);
    return text;
}

struct GiveTest : ::testing::Test {
    GiveTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiGiveItem>(kScheme);
        world.values[QRY_FORGE_TYPE] = 5;
        world.rooms[LST_GIVE_ROOM] = {RoomItem(41, 0, 0)};
    }
    ~GiveTest() override {
        WndRoot_ClearHeldObject();
        KUiGiveItem::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    // The server's request, as the world library passes it on.
    KUiGiveItem* Ask(const char* notice) {
        ClientCallback().OnCoreNotify(NTF_GIVE_ITEM_OPEN, reinterpret_cast<intptr_t>(notice), 1);
        KUiGiveItem* w = KUiGiveItem::GetIfVisible();
        if (w) ui.NameControls(*w);
        return w;
    }
    // A click on cell (x, y) of the give cell.
    void ClickCell(const KUiGiveItem& w, int x, int y) {
        int left = 0, top = 0;
        w.m_ItemBox.GetAbsolutePos(&left, &top);
        ui.Click(left + 24 * x + 12, top + 24 * y + 12);
    }
    void Hold(const KUiObjectDesc& object) { ClientCallback().ObjectEvent(1, const_cast<KUiObjectDesc*>(&object), 1); }
    int Count(int action) {
        int n = 0;
        for (const auto& a : world.actions) n += a.id == action;
        return n;
    }
    int Gives() {
        int n = 0;
        for (const auto& op : world.itemOps) n += op.kind == 3 && op.param == KUiGiveItem::kGiveForgeType;
        return n;
    }
    bool ButtonsEnabled(const KUiGiveItem& w) {
        return !w.m_OK.IsDisabled() && !w.m_Cancel.IsDisabled() && !w.m_Close.IsDisabled();
    }

    UiHarness ui;
    ItemWorldShell world;
};

TEST_F(GiveTest, OpensOnlyForAGiveObjectWithTheNoticeAsText) {
    world.values[QRY_FORGE_TYPE] = 0;
    EXPECT_EQ(Ask("Nop vat pham"), nullptr);
    world.values[QRY_FORGE_TYPE] = 5;
    KUiGiveItem* w = Ask("N\xE9p %s %n <c=green>3<c>");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), KUiGiveItem::kGiveMode);
    EXPECT_NE(KUiItem::GetIfVisible(), nullptr) << "the bag opens beside it";
    EXPECT_EQ(Notice(*w).substr(0, 10), "N\xE9p %s %n ") << "the notice is text, never a format";
    KUiObjectDesc cell{};
    EXPECT_TRUE(UiGetObjectAt(w->m_ItemBox, &cell, 0, 0));
    EXPECT_EQ(cell.nIndex, 41);

    // A second request while it is shown only refreshes the cell.
    world.rooms[LST_GIVE_ROOM] = {RoomItem(42, 3, 1)};
    Ask("Another text");
    EXPECT_EQ(Notice(*w).substr(0, 4), "N\xE9p ");
    EXPECT_FALSE(UiGetObjectAt(w->m_ItemBox, &cell, 0, 0) && cell.nKind);
    EXPECT_TRUE(UiGetObjectAt(w->m_ItemBox, &cell, 3, 1));

    // A container notice of kind 1 changes nothing in the cell.
    KUiObjectDesc money{1, 9, 5, 2, 1, 1, UOP_GIVE_BOX};
    ClientCallback().ObjectEvent(2, &money, 1);
    EXPECT_FALSE(UiGetObjectAt(w->m_ItemBox, &cell, 5, 2) && cell.nKind);
}

TEST_F(GiveTest, ItemsGoInAtTheClickedCellAndComeBackOut) {
    KUiGiveItem* w = Ask("Nop");
    ASSERT_NE(w, nullptr);
    // Held from the bag, onto cell (4, 2).
    Hold(KUiObjectDesc{UOD_ITEM, 11, 2, 3, 1, 1, UOP_BAG});
    ClickCell(*w, 4, 2);
    auto puts = world.Requests(ACT_FORGE_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].from->nIndex, 11);
    EXPECT_EQ(puts[0].from->nX, 4);
    EXPECT_EQ(puts[0].from->nY, 2);
    EXPECT_EQ(puts[0].from->nPlace, UOP_BAG);
    WndRoot_ClearHeldObject();

    // The world puts it in; a click on it takes it out of the give room.
    const KUiObjectDesc placed{UOD_ITEM, 11, 4, 2, 1, 1, UOP_GIVE_BOX};
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&placed), 1);
    ClickCell(*w, 4, 2);
    puts = world.Requests(ACT_FORGE_PUT_ITEM);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].from->nIndex, 11);
    EXPECT_EQ(puts[1].from->nPlace, UOP_GIVE_BOX);

    // Anything but an item held is dropped, and the pressed item comes out.
    Hold(KUiObjectDesc{UOD_SKILL, 3, 0, 0, 1, 1, 23});
    ClickCell(*w, 4, 2);
    EXPECT_FALSE(UiGetHeldObject(nullptr));
    puts = world.Requests(ACT_FORGE_PUT_ITEM);
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(puts[2].from->nIndex, 11);
    EXPECT_EQ(puts[2].from->nPlace, UOP_GIVE_BOX);
}

TEST_F(GiveTest, AGiveWaitsForTheServersAnswer) {
    KUiGiveItem* w = Ask("Nop");
    ASSERT_NE(w, nullptr);
    // The world's give object busy: nothing is sent.
    world.values[QRY_FORGE_BUSY] = 1;
    ui.Click("BtnOK");
    EXPECT_EQ(Gives(), 0);
    world.values[QRY_FORGE_BUSY] = 0;

    ui.Click("BtnOK");
    EXPECT_EQ(Gives(), 1);
    EXPECT_FALSE(ButtonsEnabled(*w));
    ui.Click("BtnOK");
    ui.Click("BtnCancel");
    ui.Click("BtnClose");
    EXPECT_EQ(Gives(), 1) << "busy until the server answers";
    EXPECT_EQ(Count(ACT_FORGE_OP4), 0);
    EXPECT_TRUE(w->IsVisible());

    // Refused: the buttons come back; taking the items back keeps it open.
    world.rooms[LST_GIVE_ROOM].clear();
    ClientCallback().OnCoreNotify(NTF_GIVE_ITEM_45, 0, 0);
    EXPECT_TRUE(ButtonsEnabled(*w));
    ui.Click("BtnCancel");
    EXPECT_EQ(Count(ACT_FORGE_OP4), 1);
    EXPECT_TRUE(w->IsVisible());

    // Taken: the window closes, tells the world and ends the mode.
    ui.Click("BtnOK");
    ClientCallback().OnCoreNotify(NTF_GIVE_ITEM_45, 1, 0);
    EXPECT_EQ(KUiGiveItem::Existing(), nullptr);
    EXPECT_EQ(Count(ACT_FORGE_OP5), 1);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);

    // Asked again and closed by its button: the same.
    w = Ask("Nop");
    ASSERT_NE(w, nullptr);
    ui.Click("BtnClose");
    EXPECT_EQ(KUiGiveItem::Existing(), nullptr);
    EXPECT_EQ(Count(ACT_FORGE_OP5), 2);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
}

// How the player lays bag item 12, at (3, 1), into give cell (2, 1): a right
// click asks for a free give cell ((2, 1) here) and lays the item there; a
// left click takes the item onto the cursor and a click on the give cell
// lays the held item there, the world emptying the cursor as it takes it.
constexpr LayingIn kLayingIn[] = {
    {"right click", false, UOP_GIVE_BOX},
    {"left click, then the give cell", true, UOP_BAG},
};

// How the give box lets go of its items: the button the player presses, the
// request it sends and the world's notification once the server agreed.
constexpr LettingGo kLettingGo[] = {
    {"closed", "BtnClose", ACT_FORGE_OP5, NTF_GIVE_ITEM_OPEN},
    {"taken back", "BtnCancel", ACT_FORGE_OP4, NTF_GIVE_ITEM_46},
};

// An item laid into the give box, whichever way, leaves the bag's cells and
// shows in the give cell only (the world keeps it in its bag room, only
// referenced by the give box), with one request naming the item and the
// cell.  When the give box lets go of its items, closed or taken back on the
// server's answer, the item is drawn in its bag cell again.
TEST_F(GiveTest, ItemsLaidInShowInTheGiveBoxOnlyUntilItLetsGo) {
    ui.WriteScheme<KUiItem>(kItemWindowBesideScheme);
    world.rooms[LST_BAG] = {RoomItem(11, 0, 0), RoomItem(12, 3, 1)};
    world.freeCells[LST_FREE_ROOM9_CELL] = KUiObjectDesc{0, 0, 2, 1, 0, 0, UOP_GIVE_BOX};
    for (const LayingIn& in : kLayingIn)
        for (const LettingGo& out : kLettingGo) {
            SCOPED_TRACE(std::string(in.how) + ", " + out.how);
            world.rooms[LST_GIVE_ROOM].clear();
            world.actions.clear();
            world.requests.clear();
            KUiGiveItem* w = Ask("Nop");
            ASSERT_NE(w, nullptr);
            KUiItem* items = KUiItem::GetIfVisible();
            ASSERT_NE(items, nullptr);
            const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
            const Area bag = ScreenArea(items->m_ItemBox);
            const Area giveCell = GridCell(w->m_ItemBox, 2, 1, 24);
            world.icons.clear();
            ui.Paint();
            ASSERT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the bag does not show its item";

            const KUiObjectDesc inHand{UOD_ITEM, 12, 3, 1, 1, 1, UOP_BAG};
            if (in.leftClick) {
                ui.Click(bagCell.x + 10, bagCell.y + 10);
                ASSERT_EQ(world.OnlyTakenItem(), std::optional<int>(12)) << "the click does not take the item";
                Hold(inHand);
                ClickCell(*w, 2, 1);
            } else {
                ui.RightClick(bagCell.x + 10, bagCell.y + 10);
            }
            ASSERT_EQ(world.OnlyPut(12, 2, 1, in.place), "");
            // The world took it: the cursor is emptied, the give cell shows it.
            if (in.leftClick) ClientCallback().ObjectEvent(1, nullptr, 0);
            world.rooms[LST_GIVE_ROOM] = {RoomItem(12, 2, 1)};
            const KUiObjectDesc placed{UOD_ITEM, 12, 2, 1, 1, 1, UOP_GIVE_BOX};
            ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&placed), 1);
            world.icons.clear();
            ui.Paint();
            EXPECT_EQ(world.ShownOnlyIn(12, giveCell, bag, 11), "") << "in the give box";

            // The player lets go of the give box; the server agrees and the
            // world empties it.
            ui.Click(out.button);
            EXPECT_EQ(Count(out.action), 1);
            world.rooms[LST_GIVE_ROOM].clear();
            ClientCallback().OnCoreNotify(out.answer, 0, 0);
            world.icons.clear();
            ui.Paint();
            EXPECT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the item does not come back to its bag cell";
            EXPECT_EQ(world.ItemDrawnAt(12).size(), 1u) << "the item is drawn more than once";
            EXPECT_TRUE(world.ItemDrawnWithin(11, bag));
            KUiGiveItem::CloseWindow(true);
            KUiItem::CloseWindow(true);
            App().UiContext().ResetModes();
            ui.FrameWalk();
        }
}

// A give cell the world refuses leaves the item where it was: the bag grid
// keeps it in its cell, whichever way it was to be laid in.
TEST_F(GiveTest, AnItemTheWorldRefusesStaysInTheBagGrid) {
    ui.WriteScheme<KUiItem>(kItemWindowBesideScheme);
    world.rooms[LST_BAG] = {RoomItem(12, 3, 1)};
    world.rooms[LST_GIVE_ROOM].clear();
    world.freeCells[LST_FREE_ROOM9_CELL] = KUiObjectDesc{0, 0, 2, 1, 0, 0, UOP_GIVE_BOX};
    world.actionAnswer = 0;
    for (const LayingIn& in : kLayingIn) {
        SCOPED_TRACE(in.how);
        world.requests.clear();
        KUiGiveItem* w = Ask("Nop");
        ASSERT_NE(w, nullptr);
        KUiItem* items = KUiItem::GetIfVisible();
        ASSERT_NE(items, nullptr);
        if (in.leftClick) {
            Hold(KUiObjectDesc{UOD_ITEM, 12, 3, 1, 1, 1, UOP_BAG});
            ClickCell(*w, 2, 1);
        } else {
            const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
            ui.RightClick(bagCell.x + 10, bagCell.y + 10);
        }
        EXPECT_EQ(world.Requests(ACT_FORGE_PUT_ITEM).size(), 1u);
        KUiObjectDesc there{};
        EXPECT_TRUE(UiGetObjectAt(items->m_ItemBox, &there, 3, 1) && there.nIndex == 12)
            << "the refused item left its bag cell";
        WndRoot_ClearHeldObject();
        KUiGiveItem::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
        ui.FrameWalk();
    }
}

}  // namespace
