// The give item window on a scripted world, by clicks: opened by the
// server's request with its notice, items put into the give cell and taken
// back, the give confirmed (busy until the server answers), the server's
// answers, taking back and closing.
#include <gtest/gtest.h>

#include <string>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/ui_harness.h"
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

}  // namespace
