// The forge window: opening on the forge type with its mode, items put in
// and taken out, bag items laid in (by a right click in the bag or from the
// cursor) drawn in the forge only until it lets go of them, the conditions
// and the cost colour, a combine run through its effect stages with the
// requests sent, closing refused while it runs, and a stage that never ends
// cut off by its time-out.  Also the window of the sample game folder as it
// is drawn: every item picture of the sample shows whole inside each cell,
// over nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreNotify.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/sample_game_items.h"
#include "support/ui_harness.h"
#include "support/window_areas.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/storage/KUiCombineItem.h"

namespace {

std::string Scheme() {
    std::string s = "[Main]\nLeft=200\nTop=40\nWidth=300\nHeight=300\nEnoughColor=0,255,0\nNotEnoughColor=255,0,0\n";
    for (int i = 0; i < 9; ++i)
        s += "[Item" + std::to_string(i + 1) + "]\nLeft=" + std::to_string(10 + 30 * i) +
             "\nTop=40\nWidth=28\nHeight=28\n";
    return s + "[TitleImage]\nLeft=10\nTop=5\nWidth=100\nHeight=20\n"
               "[ListInfo]\nLeft=10\nTop=80\nWidth=280\nHeight=40\n"
               "[BtnCombine]\nLeft=10\nTop=260\nWidth=60\nHeight=20\n"
               "[BtnCancel]\nLeft=80\nTop=260\nWidth=60\nHeight=20\n"
               "[CloseBtn]\nLeft=150\nTop=260\nWidth=60\nHeight=20\n"
               "[EffectBegin]\nLeft=10\nTop=130\nWidth=50\nHeight=50\n"
               "[EffectWaiting]\nLeft=10\nTop=130\nWidth=50\nHeight=50\n"
               "[EffectEnd]\nLeft=10\nTop=130\nWidth=50\nHeight=50\n"
               "[TxtMoneyCost]\nLeft=10\nTop=230\nWidth=100\nHeight=16\n"
               "[TitleInfo]\n0=\\ui\\up.spr\n1=\\ui\\up2.spr\n2=\\ui\\mix.spr\n3=\\ui\\work.spr\n";
}

constexpr const char* kBoxScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n"
    "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n"
    "[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n";

// The forge's answers to the conditions query.
class ForgeWorld : public ItemWorldShell {
public:
    int QueryData(int id, intptr_t a, intptr_t b) override {
        if (id == QRY_FORGE_82) {
            if (b) *reinterpret_cast<int*>(b) = cost;
            return conditions;
        }
        return ItemWorldShell::QueryData(id, a, b);
    }
    int conditions = 0;
    int cost = 0;
};

std::string Line(const KWndMessageListBox& list) {
    char text[256] = {};
    list.GetOneMessage(0, text, sizeof(text), true);
    return text;
}

struct CombineTest : ::testing::Test {
    CombineTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiCombineItem>(Scheme());
        ui.WriteScheme<KUiInformation3>(kBoxScheme);
        world.values[QRY_FORGE_TYPE] = 3;
        world.values[QRY_MONEY] = 5000;
        world.rooms[LST_COMBINE_ROOM] = {RoomItem(41, 0, 0), RoomItem(42, 2, 0)};
    }
    ~CombineTest() override {
        WndRoot_ClearHeldObject();
        if (KUiCombineItem* w = KUiCombineItem::Existing()) w->Reset();
        KUiCombineItem::CloseWindow(true);
        KUiInformation3::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    KUiCombineItem* Open() { return ui.Open<KUiCombineItem>(); }
    int Count(int action) {
        int n = 0;
        for (const auto& a : world.actions) n += a.id == action;
        return n;
    }
    int ItemOps(int kind) {
        int n = 0;
        for (const auto& op : world.itemOps) n += op.kind == kind;
        return n;
    }
    // Frames until the stage changes (at most n).
    void Frames(int n, uint32_t ms = 20) {
        for (int i = 0; i < n; ++i) {
            ui.Advance(ms);
            ui.FrameWalk();
            ui.Paint();
        }
    }

    UiHarness ui;
    ForgeWorld world;
};

TEST_F(CombineTest, OpensOnTheForgeTypeWithItsModeAndCells) {
    world.values[QRY_FORGE_TYPE] = 0;
    EXPECT_EQ(KUiCombineItem::OpenWindow(), nullptr);
    world.values[QRY_FORGE_TYPE] = 3;
    KUiCombineItem* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x200u);
    EXPECT_EQ(std::string(w->m_Title.GetDrawParam().name), "\\ui\\mix.spr");
    KUiObjectDesc cell{};
    EXPECT_TRUE(UiGetObject(w->m_Cells[0], &cell));
    EXPECT_EQ(cell.nIndex, 41);
    EXPECT_TRUE(UiGetObject(w->m_Cells[2], &cell));
    EXPECT_EQ(cell.nIndex, 42);
    EXPECT_FALSE(UiGetObject(w->m_Cells[1], &cell) && cell.nKind);

    ui.Click("CloseBtn");
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(Count(ACT_FORGE_OP5), 1);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
}

TEST_F(CombineTest, DoesNotOpenWhileAnotherModeIsInForce) {
    // trade, shop, own stall, storage, item mall, an item action
    for (unsigned mode : {0x1u, 0x2u, 0x20u, 0x100u, 0x800u, 0x10000u}) {
        int other = 0;
        App().UiContext().BeginMode(mode, &other);
        EXPECT_EQ(KUiCombineItem::OpenWindow(), nullptr) << mode;
        EXPECT_EQ(App().UiContext().GetModeMask(), mode);
        EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiCombineItem)) << mode;
        EXPECT_FALSE(UiWindowIsVisible(UiWindowId::KUiItem)) << mode;
        App().UiContext().EndMode(&other);
    }
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x200u);
}

TEST_F(CombineTest, ItemsGoInAndOutAndTheConditionsShowTheCost) {
    KUiCombineItem* w = Open();
    // Held from the bag, onto cell 4.
    const KUiObjectDesc held{UOD_ITEM, 11, 2, 3, 1, 1, UOP_BAG};
    ClientCallback().ObjectEvent(1, const_cast<KUiObjectDesc*>(&held), 1);
    ui.Click("Item5");
    auto puts = world.Requests(ACT_FORGE_PUT_ITEM);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].from->nIndex, 11);
    EXPECT_EQ(puts[0].from->nX, 4);
    EXPECT_EQ(puts[0].from->nPlace, UOP_BAG);
    WndRoot_ClearHeldObject();
    // An item in a cell is taken out again.
    ui.Click("Item1");
    puts = world.Requests(ACT_FORGE_PUT_ITEM);
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].from->nIndex, 41);
    EXPECT_EQ(puts[1].from->nPlace, UOP_COMBINE_BOX);

    // The world's event puts the item in: not enough money for the cost.
    world.conditions = 2;
    world.cost = 8000;
    const KUiObjectDesc placed{UOD_ITEM, 11, 4, 0, 1, 1, UOP_COMBINE_BOX};
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&placed), 1);
    KUiObjectDesc cell{};
    EXPECT_TRUE(UiGetObject(w->m_Cells[4], &cell));
    EXPECT_NE(Line(w->m_Info).find("8000"), std::string::npos) << Line(w->m_Info);
    EXPECT_EQ(w->m_Cost.GetTextColor() & 0xFFFFFF, 0xFF0000u);
    world.conditions = 0;
    world.cost = 3000;
    ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&placed), 0);
    EXPECT_EQ(w->m_Cost.GetTextColor() & 0xFFFFFF, 0x00FF00u);
}

TEST_F(CombineTest, ACombineRunsThroughItsStagesAndCannotBeClosedMeanwhile) {
    KUiCombineItem* w = Open();
    ui.Click("BtnCombine");
    KUiInformation3* box = KUiInformation3::GetIfVisible();
    ASSERT_NE(box, nullptr);
    box->Answer(0);  // "agree"
    EXPECT_EQ(w->GetStage(), 1);
    EXPECT_TRUE(w->m_BtnClose.IsDisabled());
    ui.Click("CloseBtn");
    KUiCombineItem::CloseWindow(false);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(Count(ACT_FORGE_OP5), 0);
    ui.Click("Item1");  // nothing moves while the effect runs
    EXPECT_TRUE(world.Requests(ACT_FORGE_PUT_ITEM).empty());

    // The effects have no frames here: they end at once; the request goes.
    Frames(4);
    EXPECT_EQ(w->GetStage(), 4);
    EXPECT_EQ(ItemOps(3), 1);
    // The world library sends the forge kind, then the text.
    ClientCallback().OnCoreNotify(NTF_COMBINE_RESULT, 3, reinterpret_cast<intptr_t>("done %s %n"));
    EXPECT_EQ(Line(w->m_Info), "done %s %n");
    EXPECT_EQ(w->GetStage(), 5);
    Frames(2);
    EXPECT_EQ(w->GetStage(), 0);
    EXPECT_EQ(ItemOps(4), 1);
    EXPECT_FALSE(w->m_BtnClose.IsDisabled());
    ui.Click("CloseBtn");
    EXPECT_FALSE(w->IsVisible());
}

TEST_F(CombineTest, StagesThatNeverEndAreCutOffByTheirTimeOut) {
    // A begin effect too slow to reach its last frame.
    ui.shell.AddImage("\\ui\\slow.spr", 50, 50, 4, 100);
    std::string scheme = Scheme();
    scheme.replace(scheme.find("[EffectBegin]\n"), 14, "[EffectBegin]\nAnimation=1\nImage=\\ui\\slow.spr\nInterval=100000\n");
    ui.WriteScheme<KUiCombineItem>(scheme);
    KUiCombineItem* w = Open();
    ui.Click("BtnCombine");
    KUiInformation3::GetIfVisible()->Answer(0);
    ASSERT_EQ(w->GetStage(), 1);
    Frames(5);
    EXPECT_EQ(w->GetStage(), 1);
    Frames(1, KUiCombineItem::kStageTimeout);
    EXPECT_GE(w->GetStage(), 2);

    // The server never answers: the controls come back, nothing is finished.
    Frames(3);
    ASSERT_EQ(w->GetStage(), 4);
    Frames(1, KUiCombineItem::kAnswerTimeout);
    EXPECT_EQ(w->GetStage(), 0);
    EXPECT_EQ(ItemOps(4), 0);
    EXPECT_FALSE(w->m_BtnCombine.IsDisabled());
}

// How the player lays bag item 12, at (3, 1), into forge cell 0, with the
// world's answers as it gives them: a right click asks for a free forge cell
// (cell 0 here) and lays the item there; a left click takes the item onto
// the cursor and a click on the forge's first cell lays the held item there,
// the world emptying the cursor first.
constexpr LayingIn kLayingIn[] = {
    {"right click", false, UOP_COMBINE_BOX},
    {"left click, then a forge cell", true, UOP_BAG},
};

// How the forge lets go of its items: the button the player presses, the
// request it sends and the world's notification once the server agreed.
constexpr LettingGo kLettingGo[] = {
    {"closed", "CloseBtn", ACT_FORGE_OP5, NTF_COMBINE_MODE},
    {"emptied", "BtnCancel", ACT_FORGE_OP4, NTF_COMBINE_SET_MODE},
};

// An item laid into the forge, whichever way, leaves the bag's cells and
// shows in the forge's cell only (the world keeps it in its bag room, only
// referenced by the forge box), with one request naming the item and the
// forge cell.  When the forge lets go of its items, closed or emptied on
// the server's answer, the item is drawn in its bag cell again.
TEST_F(CombineTest, ItemsLaidInShowInTheForgeOnlyUntilItLetsGo) {
    ui.WriteScheme<KUiItem>(kItemWindowBesideScheme);
    world.rooms[LST_BAG] = {RoomItem(11, 0, 0), RoomItem(12, 3, 1)};
    world.freeCells[LST_FREE_ROOM10_CELL] = KUiObjectDesc{0, 0, 0, 0, 0, 0, UOP_COMBINE_BOX};
    for (const LayingIn& in : kLayingIn)
        for (const LettingGo& out : kLettingGo) {
            SCOPED_TRACE(std::string(in.how) + ", " + out.how);
            world.rooms[LST_COMBINE_ROOM].clear();
            world.actions.clear();
            world.requests.clear();
            KUiCombineItem* w = Open();
            ASSERT_NE(w, nullptr);
            KUiItem* items = KUiItem::GetIfVisible();
            ASSERT_NE(items, nullptr);
            const Area bagCell = GridCell(items->m_ItemBox, 3, 1, 20);
            const Area bag = ScreenArea(items->m_ItemBox);
            const Area forgeCell = ScreenArea(w->m_Cells[0]);
            world.icons.clear();
            ui.Paint();
            ASSERT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the bag does not show its item";

            const KUiObjectDesc inHand{UOD_ITEM, 12, 3, 1, 1, 1, UOP_BAG};
            if (in.leftClick) {
                ui.Click(bagCell.x + 10, bagCell.y + 10);
                ASSERT_EQ(world.OnlyTakenItem(), std::optional<int>(12)) << "the click does not take the item";
                ClientCallback().ObjectEvent(1, const_cast<KUiObjectDesc*>(&inHand), 0);
                ui.Click("Item1");
            } else {
                ui.RightClick(bagCell.x + 10, bagCell.y + 10);
            }
            ASSERT_EQ(world.OnlyPut(12, 0, 0, in.place), "");
            // The world took it: the cursor is emptied, the forge cell shows it.
            if (in.leftClick) ClientCallback().ObjectEvent(1, nullptr, 0);
            world.rooms[LST_COMBINE_ROOM] = {RoomItem(12, 0, 0)};
            const KUiObjectDesc placed{UOD_ITEM, 12, 0, 0, 1, 1, UOP_COMBINE_BOX};
            ClientCallback().ObjectEvent(2, const_cast<KUiObjectDesc*>(&placed), 1);
            world.icons.clear();
            ui.Paint();
            EXPECT_EQ(world.ShownOnlyIn(12, forgeCell, bag, 11), "") << "in the forge";

            // The player lets go of the forge; the server agrees and the
            // world empties the forge box.
            ui.Click(out.button);
            EXPECT_EQ(Count(out.action), 1);
            world.rooms[LST_COMBINE_ROOM].clear();
            ClientCallback().OnCoreNotify(out.answer, 3, 0);
            world.icons.clear();
            ui.Paint();
            EXPECT_TRUE(world.ItemDrawnWithin(12, bagCell)) << "the item does not come back to its bag cell";
            EXPECT_TRUE(world.ItemDrawnWithin(11, bag));
            KUiCombineItem::CloseWindow(true);
            KUiItem::CloseWindow(true);
            App().UiContext().ResetModes();
        }
}

// --- the window of the sample game folder -------------------------------------------------

std::string SampleScheme() { return ReadSampleGameFile(std::string("ui/001a/") + KUiCombineItem::kSchemeFile); }

// The sample's forge window laid out from its scheme in the sample folder,
// every cell holding an item of one picture of the sample at a time (any
// item of the bag can be laid in, and the result can be any item), and
// painted.  The world draws an item's picture at its own size centred on
// the box it is given: that picture must lie inside the box, the box inside
// its cell, and the picture must cover nothing else of the window (a
// neighbouring cell, the title, the state line, the cost, the buttons).
TEST_F(CombineTest, EverySampleItemPictureShowsWholeInEachCell) {
    const std::vector<SamplePicture> pictures = SampleItemPictures();
    ASSERT_FALSE(pictures.empty()) << SampleGameFolder() << ": build the sample-game target";
    ui.WriteScheme<KUiCombineItem>(SampleScheme());
    KUiCombineItem* w = Open();
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    const std::vector<KWndWindow*> parts = ShownParts(w);

    constexpr int kFirstIndex = 600;
    for (const SamplePicture& picture : pictures) {
        SCOPED_TRACE(picture.name + " " + std::to_string(picture.w) + "x" + std::to_string(picture.h));
        world.rooms[LST_COMBINE_ROOM].clear();
        for (int i = 0; i < KUiCombineItem::kCells; ++i)
            world.rooms[LST_COMBINE_ROOM].push_back(
                RoomItem(kFirstIndex + i, i, 0, std::max(1, picture.w / 24), std::max(1, picture.h / 24)));
        w->SetMode(3);
        world.icons.clear();
        ui.Paint();
        for (int i = 0; i < KUiCombineItem::kCells; ++i) {
            const KWndObjectBox& cell = w->m_Cells[i];
            const auto* icon = world.IconOf(UOD_ITEM, kFirstIndex + i);
            if (!icon) {
                ADD_FAILURE() << "the item of Item" << i + 1 << " is not drawn";
                continue;
            }
            const Area box{icon->x, icon->y, icon->w, icon->h};
            for (const std::string& fault : PictureFaults(box, picture.w, picture.h, cell, cell, parts))
                ADD_FAILURE() << "Item" << i + 1 << ": " << fault;
        }
    }
}

// The sample's forge window: its panel picture is the window's size (the
// panel draws the cells' wells), and the cells, the title, the state line,
// the cost and the buttons lie inside the window and apart from each other;
// the effects, played over the cells while the forge works, lie inside it.
TEST_F(CombineTest, TheSampleWindowKeepsItsControlsApart) {
    ui.WriteScheme<KUiCombineItem>(SampleScheme());
    KUiCombineItem* w = Open();
    ASSERT_NE(w, nullptr) << "the window does not open from the sample's scheme";
    const Area within = ScreenArea(*w);
    const SamplePicture panel = SamplePictureOf(w->GetDrawParam().name);
    EXPECT_TRUE(panel.w == within.w && panel.h == within.h)
        << "the panel " << panel.name << " is " << panel.w << "x" << panel.h << ", the window " << Describe(within);

    std::vector<std::pair<std::string, const KWndWindow*>> controls = {
        {"TitleImage", &w->m_Title},       {"ListInfo", &w->m_Info},        {"TxtMoneyCost", &w->m_Cost},
        {"BtnCombine", &w->m_BtnCombine}, {"BtnCancel", &w->m_BtnCancel}, {"CloseBtn", &w->m_BtnClose}};
    for (int i = 0; i < KUiCombineItem::kCells; ++i)
        controls.emplace_back("Item" + std::to_string(i + 1), &w->m_Cells[i]);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Area a = ScreenArea(*controls[i].second);
        EXPECT_TRUE(a.w > 0 && a.h > 0) << controls[i].first << " has no size";
        EXPECT_TRUE(within.Holds(a)) << controls[i].first << " " << Describe(a) << " leaves the window "
                                     << Describe(within);
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(a.Meets(ScreenArea(*controls[j].second)))
                << controls[i].first << " " << Describe(a) << " overlaps " << controls[j].first << " "
                << Describe(ScreenArea(*controls[j].second));
    }
    for (const KWndImage* effect : {&w->m_EffectBegin, &w->m_EffectWaiting, &w->m_EffectEnd})
        EXPECT_TRUE(within.Holds(ScreenArea(*effect))) << "an effect " << Describe(ScreenArea(*effect))
                                                       << " leaves the window " << Describe(within);
}

}  // namespace
