// Object cells: the single box and the matrix, their clicks and drops, the
// hand exchange between two matrices, sorting, painting by state, and the
// highlight frame.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "engine/KIniFile.h"
#include "support/ui_harness.h"
#include "support/widgets_world_shell.h"
#include "ui/KMouseOver.h"
#include "ui/widgets/KWndObjectBox.h"

namespace {

// Objects default to one cell at the top left; the record's last field stays 0.
KWndObjectCell Obj(int kind, int index, int x = 0, int y = 0, int w = 1, int h = 1) {
    return KWndObjectCell{kind, index, x, y, w, h, 0};
}

// A box 40 x 40 at (10, 10); two matrices of 10 x 6 cells of 20 pixels.
const char kLayout[] =
    "[Panel]\nWidth=600\nHeight=400\n"
    "[Box]\nLeft=10\nTop=10\nWidth=40\nHeight=40\nEnableClickEmpty=1\nShortcut=1\nSubScript=0\n"
    "[Bag]\nLeft=0\nTop=100\nWidth=200\nHeight=120\nHUnits=10\nVUnits=6\nUnitBorder=1\n"
    "[Store]\nLeft=300\nTop=100\nWidth=200\nHeight=120\nHUnits=10\nVUnits=6\n";

// A hand exchange as the owner saw it (the cell records live during the
// notification only).
struct Exchange {
    // The flags tell a missing side of the exchange from a copied cell record, because the
    // pointers themselves must not be kept.
    bool hasFrom = false, hasTo = false;
    KUiCellRef from{}, to{};
};

// An object click as the owner saw it: the message, the object reported
// (kind 0: none) and the cell window.
struct ObjClick {
    uint32_t msg;
    KWndObjectCell object;
    KWndWindow* cell;
};

// The panel plays the owner of one box and two matrices. Its handler copies what each notification
// names into exchanges or clicks and changes no cell, so an object stays where it was after a
// click until the test moves it itself.
struct CellFixture {
    UiHarness ui;
    WidgetsWorldShell world;
    UiProbe panel{ui.log, "panel"};
    KWndObjectBox box;
    KWndObjectMatrix bag, store;
    CellFixture() {
        panel.AppendChild(&box);
        panel.AppendChild(&bag);
        panel.AppendChild(&store);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout(kLayout, {{&panel, "Panel"}, {&box, "Box"}, {&bag, "Bag"}, {&store, "Store"}}));
        panel.handler = [this](uint32_t msg, WPARAM w, LPARAM l) {
            if (msg == WND_NOTIFY_OBJ_CHANGED) {
                // A null "from" means nothing is lifted from a cell, a null "to" that nothing is
                // put down. A swap has both.
                const auto [from, to] = WndObjChangeOf(w, l);
                Exchange e;
                if ((e.hasFrom = from != nullptr)) e.from = *from;
                if ((e.hasTo = to != nullptr)) e.to = *to;
                exchanges.push_back(e);
            } else if (msg == WND_NOTIFY_OBJ_PICKUP || msg == WND_NOTIFY_OBJ_RCLICK) {
                const KWndObjectCell* object = WndObjCellOf(w);
                // A null object is stored as an empty record, whose kind 0 stands for no object.
                clicks.push_back({msg, object ? *object : KWndObjectCell{}, WndFromLParam(l)});
            }
            return 0;
        };
    }
    ~CellFixture() {
        // The hand and the tip live outside the fixture. Left alone, a held object would carry
        // over into the next test and the tip could still refer to a cell that is gone.
        WndRoot_ClearHeldObject();
        MouseOver().Cancel();
    }
    // Screen centre of a matrix cell.
    static std::pair<int, int> Cell(const KWndObjectMatrix& m, int cx, int cy) {
        int x = 0, y = 0;
        m.GetAbsolutePos(&x, &y);
        // Both matrices have cells of 20 pixels (200 / 10 and 120 / 6), so 10 more reaches the
        // centre. Cell (9, 2) of the bag is at (190, 150).
        return {x + cx * 20 + 10, y + cy * 20 + 10};
    }
    const UiMessage* Last(uint32_t msg) { return ui.log.Last("panel", msg); }
    std::vector<Exchange> exchanges;
    std::vector<ObjClick> clicks;
};

}  // namespace

TEST(WidgetsObjectBox, TheBoxTakesGivesAndReportsItsObject) {
    CellFixture f;
    f.box.SetObject(WND_CELL_ITEM, 7, 1, 1);
    KWndObjectCell got{};
    ASSERT_EQ(f.box.GetObject(&got), 1);
    EXPECT_EQ(got.nIndex, 7);
    // Nothing held, pick-up enabled: the object goes to the hand.
    f.ui.Click("Box");
    ASSERT_EQ(f.exchanges.size(), 1u);
    EXPECT_TRUE(f.exchanges[0].hasFrom);
    EXPECT_EQ(f.exchanges[0].from.window, &f.box);
    EXPECT_FALSE(f.exchanges[0].hasTo);
    // A held object dropped onto it: the exchange names the box twice.
    KWndObjectCell held = Obj(WND_CELL_ITEM, 9);
    WndRoot_StartHoldObject(&held, nullptr);
    f.ui.Click("Box");
    // The box still has its object, as the handler did not take it after the first click; that is
    // why this exchange has both sides.
    ASSERT_EQ(f.exchanges.size(), 2u);
    EXPECT_TRUE(f.exchanges[1].hasFrom);
    EXPECT_TRUE(f.exchanges[1].hasTo);
    EXPECT_EQ(f.exchanges[1].to.window, &f.box);
    WndRoot_ClearHeldObject();

    // Pick-up disabled: a click reports the object, or null on the empty box.
    f.box.EnablePickup(false);
    // The counts below start from here; the last one adds up three clicks.
    f.ui.log.Clear();
    f.ui.Click("Box");
    ASSERT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJ_PICKUP), 1);
    f.ui.RightClick("Box");
    ASSERT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJ_RCLICK), 1);
    f.box.SetObject(WND_CELL_ITEM, 0, 1, 1);  // index 0 empties
    EXPECT_EQ(f.box.GetObject(&got), 0);
    // The record held index 7 from the earlier call, so a failed read clears it and does not leave
    // the old object behind.
    EXPECT_EQ(got.nKind, 0);
    f.ui.Click("Box");
    f.ui.RightClick("Box");
    // One click on the full box and two on the empty one: a right click on an empty box arrives as
    // a pick-up report with a null object, not as a right click. The empty box reports at all
    // because its layout sets EnableClickEmpty.
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJ_PICKUP), 3);
    EXPECT_EQ(f.Last(WND_NOTIFY_OBJ_PICKUP)->wParam, 0u);
}

TEST(WidgetsObjectBox, AGenreAcceptsOnlyItsKinds) {
    CellFixture f;
    // The results fit a comparison of the held kind's low 16 bits with the whole genre: 0x20004
    // gives 4 and passes genre 4, while 0x10004 also gives 4 and so fails genre 0x10004. Genre 0
    // takes kind 5, which genre 4 refuses.
    struct Case {
        int genre, heldKind, accepted;
    } cases[] = {
        {4, 0x20004, 1}, {4, 4, 1}, {4, 5, 0}, {0x10004, 0x10004, 0}, {0, 5, 1}, {5, WND_CELL_ITEM, 1},
    };
    for (const Case& c : cases) {
        KWndObjectCell held = Obj(c.heldKind, 3);
        // Each case starts with an empty hand, so the kind held is the one from its own row.
        WndRoot_ClearHeldObject();
        WndRoot_StartHoldObject(&held, nullptr);
        f.box.SetObjectGenre(c.genre);
        EXPECT_EQ(f.box.DropHeld(true), c.accepted) << c.genre << " " << c.heldKind;
    }
    WndRoot_ClearHeldObject();
    EXPECT_EQ(f.box.DropHeld(true), 0);  // nothing held
}

TEST(WidgetsObjectBox, HoverShowsTheObjectTipAndPaintingFollowsTheState) {
    CellFixture f;
    f.world.queryData = [](int id, intptr_t, intptr_t record) {
        // The world answers a tip query by writing into the caller's record, which arrives as an
        // integer; the text goes 256 bytes in.
        if (id == QRY_OBJECT_TIP) std::snprintf(reinterpret_cast<char*>(record) + 256, 64, "a fine sword");
        return 0;
    };
    f.world.queryList = [](int id, intptr_t, intptr_t) {
        if (id == LST_CAN_EQUIP) return 2 | 16;  // not usable, with a quality frame
        // This is the colour of the quality frame: pure green, which the frame check below looks
        // for.
        if (id == LST_ITEM_FIELD_400) return 0x00FF00;
        return 0;
    };
    IIniFile* ini = g_CreateIniFile();
    ini->WriteString("ObjContColor", "Alpha", "64");
    ini->WriteString("ObjContColor", "NotUseableColor", "255,0,0");
    ini->WriteString("ObjContColor", "MouseOverColor", "0,0,255");
    KWndColor::LoadObjContColors(ini, "ObjContColor");
    ini->Release();
    // Alpha 64 ends up as 8 in the top byte, an eighth of the ini value, above the red of 255,0,0.
    // The painted fill carries the same 8.
    EXPECT_EQ(KWndColor::NotUseableColor, 0x08FF0000u);

    f.box.SetObject(WND_CELL_ITEM, 7, 1, 1);
    f.ui.shell.ClearDrawn();
    f.ui.Paint();
    ASSERT_EQ(f.world.icons.size(), 1u);
    EXPECT_EQ(f.world.icons[0].x, 10);
    EXPECT_EQ(f.world.icons[0].w, 40);
    std::vector<KDrawAlphaRect> fills;
    int frames = 0;
    for (const auto& b : f.ui.shell.batches) {
        if (b.kind == DRAW_KIND_ALPHA_RECTS) fills.push_back(b.Record<KDrawAlphaRect>(0));
        if (b.kind == DRAW_KIND_FRAME_RECTS) {
            const auto r = b.Record<KDrawFrameRect>(0);
            // The frame lies one pixel outside the box, whose left edge is at 10.
            EXPECT_EQ(r.x1, 9);
            EXPECT_EQ(r.color.g, 255);
            ++frames;
        }
    }
    // A single fill shows the state: red for an object that cannot be used, while the mouse is
    // elsewhere.
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color.r, 255);
    EXPECT_EQ(fills[0].color.a, 8);
    EXPECT_EQ(frames, 1);

    f.ui.MouseMove("Box");
    EXPECT_TRUE(MouseOver().IsShowingFor(&f.box, 0));
    f.ui.shell.ClearDrawn();
    f.box.PaintWindow();
    // Under the mouse the fill is the blue hover colour, although the object is still not usable;
    // the red fill would have 0 here.
    for (const auto& b : f.ui.shell.batches)
        if (b.kind == DRAW_KIND_ALPHA_RECTS) EXPECT_EQ(b.Record<KDrawAlphaRect>(0).color.b, 255);
    // Emptied while its tip shows: the tip goes.
    f.box.Clear();
    EXPECT_EQ(MouseOver().GetObjectId(), -1);
    // The colours are static and shared by the cells of later tests, so they go back to 0.
    KWndColor::NormalColor = KWndColor::NotUseableColor = KWndColor::MouseOverColor = 0;
}

// A cell asks the world for an item's icon with the item's drawing options
// (the box's from its settings and icon values, the matrix's fixed), for a
// skill or another plain icon at the cell's corner without options, and for
// any other kind for nothing.
TEST(WidgetsObjectCells, EachKindAsksForItsIconInItsOwnStyle) {
    using Options = std::array<int32_t, 7>;
    // An array lets one comparison cover the whole set of options. The literals below are
    // positional, so they must keep this order: centred, kind count, stack, cool-down, big,
    // female, alpha.
    auto fields = [](const KItemPaintOptions& o) {
        return Options{o.Centred, o.ShowKindCount, o.ShowStack, o.CoolDown, o.Big, o.Female, o.Alpha};
    };
    struct Case {
        int kind;
        KIconPlacement placement;
        bool item;
        Options options;  // the defaults when no options are passed
    };
    constexpr KIconPlacement kNone = KIconPlacement::None, kAtPoint = KIconPlacement::AtPoint;
    // Options made by default stand for a request that passed none.
    const Options kNoOptions = fields(KItemPaintOptions{});
    // Box: Shortcut=1 and SubScript=0 in its settings, icon values 1 and 0.
    const Options kBoxItem{1, 1, 0, 1, 1, 0, -1};
    // The last two kinds still reach the world, but with neither a placement nor item options.
    const Case boxCases[] = {{WND_CELL_ITEM, kNone, true, kBoxItem}, {WND_CELL_GOODS, kNone, true, kBoxItem},
                             {UOD_SKILL, kAtPoint, false, kNoOptions}, {UOD_SHORTCUT_SKILL, kAtPoint, false, kNoOptions},
                             {13, kAtPoint, false, kNoOptions},      {14, kAtPoint, false, kNoOptions},
                             {12, kNone, false, kNoOptions},         {UOD_CLIENT_STATE, kNone, false, kNoOptions}};
    CellFixture f;
    f.box.SetIconValues(1, 0);
    for (const Case& c : boxCases) {
        f.box.SetObject(c.kind, 7, 1, 1);
        // Icons of the previous case are dropped before painting. Both matrices are empty here, so
        // the single icon left is the box's.
        f.world.icons.clear();
        f.ui.Paint();
        ASSERT_EQ(f.world.icons.size(), 1u) << c.kind;
        const WidgetsWorldShell::Icon& icon = f.world.icons[0];
        EXPECT_EQ(icon.kind, c.kind);
        EXPECT_EQ(icon.placement, c.placement) << c.kind;
        EXPECT_EQ(icon.hasItem, c.item) << c.kind;
        EXPECT_EQ(fields(icon.item), c.options) << c.kind;
    }
    // The matrix part counts icons over a paint of the whole panel, so the box must add none.
    f.box.Clear();

    // Matrix: only items carry options; goods are not drawn there.
    const Case matrixCases[] = {{WND_CELL_ITEM, kNone, true, Options{1, 0, 1, 1, 0, 0, -1}},
                                {WND_CELL_GOODS, kNone, false, kNoOptions},
                                {UOD_SKILL_10004, kAtPoint, false, kNoOptions},
                                {13, kNone, false, kNoOptions}};
    std::vector<KWndObjectCell> records;
    // Each record takes the next free column of row 0, its number being the count so far. Objects
    // do not overlap and icon i below belongs to case i.
    for (const Case& c : matrixCases) records.push_back(Obj(c.kind, 7, static_cast<int>(records.size()), 0));
    ASSERT_EQ(f.bag.AddObjects(records.data(), static_cast<int>(records.size())), static_cast<int>(records.size()));
    f.world.icons.clear();
    f.ui.Paint();
    ASSERT_EQ(f.world.icons.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const Case& c = matrixCases[i];
        const WidgetsWorldShell::Icon& icon = f.world.icons[i];
        EXPECT_EQ(icon.kind, c.kind);
        EXPECT_EQ(icon.placement, c.placement) << c.kind;
        EXPECT_EQ(icon.hasItem, c.item) << c.kind;
        EXPECT_EQ(fields(icon.item), c.options) << c.kind;
    }
}

TEST(WidgetsObjectMatrix, OnlyObjectsInsideTheGridAreTaken) {
    CellFixture f;
    // Objects 1 and 3 are taken. The others fail in turn: kind 0, column 10 in a grid that ends at
    // 9, a width of 2 from column 9, column -1, and a width of 0.
    const KWndObjectCell records[] = {Obj(WND_CELL_ITEM, 1, 0, 0), Obj(0, 2, 1, 0),      Obj(WND_CELL_ITEM, 3, 9, 5),
                                     Obj(WND_CELL_ITEM, 4, 10, 0), Obj(WND_CELL_ITEM, 5, 9, 0, 2, 1), Obj(WND_CELL_ITEM, 6, -1, 0),
                                     Obj(WND_CELL_ITEM, 7, 2, 2, 0, 1)};
    EXPECT_EQ(f.bag.AddObjects(records, 7), 2);
    EXPECT_EQ(f.bag.AddObjects(records, 0), 0);
    EXPECT_EQ(f.bag.AddObjects(nullptr, 3), 0);
    KWndObjectCell got{};
    EXPECT_EQ(f.bag.GetObjectAt(&got, 9, 5), 1);
    EXPECT_EQ(got.nIndex, 3);
    auto [x, y] = f.Cell(f.bag, 9, 5);
    // The result is a position in the matrix's own list, not the object's nIndex: object 3 was the
    // second one taken.
    EXPECT_EQ(f.bag.ObjectFromPoint(x, y), 1);
    EXPECT_EQ(f.bag.ObjectFromPoint(x + 20, y), -1);  // outside the grid
    // The object is found by its cell alone; kind and index are 0 in the request. A second removal
    // finds nothing.
    EXPECT_EQ(f.bag.RemoveObject(Obj(0, 0, 9, 5)), 1);
    EXPECT_EQ(f.bag.RemoveObject(Obj(0, 0, 9, 5)), 0);
    EXPECT_EQ(f.bag.GetObjectCount(), 1);
}

TEST(WidgetsObjectMatrix, DropsFindTheirPlace) {
    CellFixture f;
    // The place is the mouse cell less half the object's size, rounded down: cell (9, 2) gives 9 -
    // 1 = 8 and 2 - 1 = 1, and columns 8 and 9 end exactly at the grid's edge.
    KWndObjectCell held = Obj(WND_CELL_ITEM, 50, 0, 0, 2, 3);
    WndRoot_StartHoldObject(&held, nullptr);
    // A 2 x 3 object at the right edge goes to columns 8..9.
    auto [ex, ey] = f.Cell(f.bag, 9, 2);
    f.ui.Click(ex, ey);
    ASSERT_EQ(f.exchanges.size(), 1u);
    EXPECT_FALSE(f.exchanges[0].hasFrom);
    EXPECT_EQ(f.exchanges[0].to.x, 8);
    EXPECT_EQ(f.exchanges[0].to.y, 1);

    // Over one object: the drop replaces it, and the preview marks it.
    const KWndObjectCell one[] = {Obj(WND_CELL_ITEM, 1, 8, 2)};
    // The object at (8, 2) lies inside the area of the same drop, columns 8 to 9 and rows 1 to 3.
    f.bag.AddObjects(one, 1);
    // The click above was accepted without this; the marks read below are made with it on.
    f.bag.EnableDrop(true);
    f.ui.MouseMove(ex, ey);
    EXPECT_EQ(f.bag.GetMarkedObject(), 0);
    f.ui.Click(ex, ey);
    ASSERT_EQ(f.exchanges.size(), 2u);
    // "From" names the replaced object's own cell (8, 2), while the drop itself would start at (8,
    // 1).
    EXPECT_EQ(f.exchanges[1].from.x, 8);
    EXPECT_EQ(f.exchanges[1].from.y, 2);
    // Over an empty place the preview marks the cells.
    auto [lx, ly] = f.Cell(f.bag, 1, 1);
    f.ui.MouseMove(lx, ly);
    int mx = 0, my = 0, mw = 0, mh = 0;
    f.bag.GetMarkedRect(&mx, &my, &mw, &mh);
    // The mouse at cell (1, 1) puts the 2 x 3 object at (0, 0) by the same halving.
    EXPECT_EQ(std::vector<int>({mx, my, mw, mh}), std::vector<int>({0, 0, 2, 3}));
    EXPECT_EQ(f.bag.GetMarkedObject(), -1);

    // Over two objects a larger object tries the other places that cover
    // the mouse cell; a 1 x 1 object never covers two.
    f.bag.Clear();
    // The third object is held back for the later cases; the first two fill columns 0 and 1.
    const KWndObjectCell two[] = {Obj(WND_CELL_ITEM, 1, 0, 0), Obj(WND_CELL_ITEM, 2, 1, 0), Obj(WND_CELL_ITEM, 3, 2, 0)};
    f.bag.AddObjects(two, 2);
    WndRoot_ClearHeldObject();
    KWndObjectCell wide = Obj(WND_CELL_ITEM, 60, 0, 0, 2, 1);
    WndRoot_StartHoldObject(&wide, nullptr);
    // Centred on cell 1, the 2 x 1 object would start at column 0 and cover both objects. Starting
    // at column 1 still covers the mouse cell and meets just one.
    auto [cx, cy] = f.Cell(f.bag, 1, 0);
    f.exchanges.clear();
    f.ui.Click(cx, cy);
    ASSERT_EQ(f.exchanges.size(), 1u);
    EXPECT_EQ(f.exchanges[0].from.x, 1);  // at (1, 0) it replaces only the second
    EXPECT_EQ(f.exchanges[0].to.x, 1);
    f.bag.AddObjects(two + 2, 1);
    // Columns 0 to 2 are now full. Width 1 covers a single object and replaces it. Width 3 covers
    // three objects from column 0 and two from column 1, and column -1 is off the grid, so no
    // exchange is sent.
    struct Case {
        int width;
        size_t exchanges;
    } cases[] = {{1, 1}, {3, 0}};
    for (const Case& c : cases) {
        KWndObjectCell h = Obj(WND_CELL_ITEM, 61, 0, 0, c.width, 1);
        WndRoot_ClearHeldObject();
        WndRoot_StartHoldObject(&h, nullptr);
        f.exchanges.clear();
        f.ui.Click(cx, cy);
        EXPECT_EQ(f.exchanges.size(), c.exchanges) << c.width;
    }

    // Free placement reports the mouse point.
    const char freeLayout[] = "[Free]\nLeft=0\nTop=300\nWidth=100\nHeight=50\nHUnits=5\nVUnits=2\nAcceptFree=1\n";
    KWndObjectMatrix free;
    f.panel.AppendChild(&free);
    ASSERT_TRUE(f.ui.Layout(freeLayout, {{&free, "Free"}}));
    f.exchanges.clear();
    // The 3 x 1 object of the last case is still in the hand. Cells here are 20 x 25 pixels, so a
    // grid answer would have been cell (1, 0) and not the point itself.
    f.ui.Click(37, 311);
    ASSERT_EQ(f.exchanges.size(), 1u);
    EXPECT_EQ(f.exchanges[0].to.x, 37);
    EXPECT_EQ(f.exchanges[0].to.y, 311);
    free.Detach();
}

TEST(WidgetsObjectMatrix, ObjectsAreDraggedFromOneMatrixToAnother) {
    CellFixture f;
    const KWndObjectCell sword[] = {Obj(WND_CELL_ITEM, 7, 3, 1, 1, 2)};
    f.bag.AddObjects(sword, 1);
    // The owner's side of the hand exchange: take into the hand, put down.
    f.panel.handler = [&](uint32_t msg, WPARAM w, LPARAM l) {
        if (msg != WND_NOTIFY_OBJ_CHANGED) return 0;
        const auto [from, to] = WndObjChangeOf(w, l);
        // A source without a target is a pick-up. The object is copied to the hand before it
        // leaves the matrix, because the removal needs the copied cell and the hand needs the
        // whole record.
        if (from && !to) {
            auto* m = static_cast<KWndObjectMatrix*>(from->window);
            KWndObjectCell o{};
            m->GetObjectAt(&o, from->x, from->y);
            WndRoot_StartHoldObject(&o, nullptr);
            m->RemoveObject(o);
        } else if (to) {
            KWndObjectCell o{};
            WndRoot_GetHeldObject(&o);
            // The held record still carries the cell it was lifted from, so the target cell must
            // replace it before the object is added.
            o.nX = to->x;
            o.nY = to->y;
            static_cast<KWndObjectMatrix*>(to->window)->AddObjects(&o, 1);
            // The hand is emptied last, after its object has a new place.
            WndRoot_ClearHeldObject();
        }
        return 1;
    };
    // The sword covers rows 1 and 2 of column 3, so this click lands on its lower half and still
    // lifts it.
    auto [bx, by] = f.Cell(f.bag, 3, 2);
    f.ui.Click(bx, by);
    EXPECT_EQ(f.bag.GetObjectCount(), 0);
    ASSERT_TRUE(WndRoot_GetHeldObject(nullptr));
    auto [sx, sy] = f.Cell(f.store, 5, 4);
    f.ui.Click(sx, sy);
    ASSERT_EQ(f.store.GetObjectCount(), 1);
    EXPECT_EQ(f.store.GetObject(0).nIndex, 7);
    EXPECT_EQ(f.store.GetObject(0).nX, 5);
    EXPECT_EQ(f.store.GetObject(0).nY, 3);  // two cells high, centred on the mouse cell
    EXPECT_FALSE(WndRoot_GetHeldObject(nullptr));
}

TEST(WidgetsObjectMatrix, ClicksWithoutPickUpReportTheObjectAndTheCell) {
    CellFixture f;
    f.box.SetObject(WND_CELL_ITEM, 7, 1, 1);
    // The second object covers (4, 3) and (4, 4); a click on the lower cell reports the upper one,
    // where the object starts.
    const KWndObjectCell bagObjects[] = {Obj(WND_CELL_ITEM, 21, 2, 1), Obj(WND_CELL_ITEM, 22, 4, 3, 1, 2)};
    f.bag.AddObjects(bagObjects, 2);
    const KWndObjectCell storeObjects[] = {Obj(WND_CELL_GOODS, 31, 0, 0)};
    f.store.AddObjects(storeObjects, 1);
    // With pick-up on, a left click would start a hand exchange instead of a report.
    f.box.EnablePickup(false);
    f.bag.EnablePickup(false);
    f.store.EnablePickup(false);
    int bx = 0, by = 0;
    f.box.GetAbsolutePos(&bx, &by);
    const auto [x1, y1] = f.Cell(f.bag, 2, 1);
    const auto [x2, y2] = f.Cell(f.bag, 4, 4);  // the lower cell of the tall one
    const auto [x3, y3] = f.Cell(f.store, 0, 0);
    struct Case {
        const char* what;
        bool right;
        int x, y;
        uint32_t msg;
        // These are the values expected in the report; a box has no grid, so its cell is 0, 0.
        int kind, index, cellX, cellY;
        KWndWindow* cell;
    } cases[] = {
        {"box", false, bx + 5, by + 5, WND_NOTIFY_OBJ_PICKUP, WND_CELL_ITEM, 7, 0, 0, &f.box},
        {"box, right", true, bx + 5, by + 5, WND_NOTIFY_OBJ_RCLICK, WND_CELL_ITEM, 7, 0, 0, &f.box},
        {"bag", false, x1, y1, WND_NOTIFY_OBJ_PICKUP, WND_CELL_ITEM, 21, 2, 1, &f.bag},
        {"bag, tall", true, x2, y2, WND_NOTIFY_OBJ_RCLICK, WND_CELL_ITEM, 22, 4, 3, &f.bag},
        {"store", false, x3, y3, WND_NOTIFY_OBJ_PICKUP, WND_CELL_GOODS, 31, 0, 0, &f.store},
        {"store, right", true, x3, y3, WND_NOTIFY_OBJ_RCLICK, WND_CELL_GOODS, 31, 0, 0, &f.store},
    };
    for (const Case& c : cases) {
        f.clicks.clear();
        if (c.right) {
            // The mouse is moved there first, then the button goes down and up at the same point.
            f.ui.MouseMove(c.x, c.y);
            f.ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(c.x, c.y));
            f.ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(c.x, c.y));
        } else {
            f.ui.Click(c.x, c.y);
        }
        // Exactly one report a click: a right click on an object does not also arrive as a
        // pick-up.
        ASSERT_EQ(f.clicks.size(), 1u) << c.what;
        EXPECT_EQ(f.clicks[0].msg, c.msg) << c.what;
        EXPECT_EQ(f.clicks[0].object.nKind, c.kind) << c.what;
        EXPECT_EQ(f.clicks[0].object.nIndex, c.index) << c.what;
        EXPECT_EQ(f.clicks[0].object.nX, c.cellX) << c.what;
        EXPECT_EQ(f.clicks[0].object.nY, c.cellY) << c.what;
        EXPECT_EQ(f.clicks[0].cell, c.cell) << c.what;
    }
    // An empty box that takes clicks reports no object, still naming itself.
    f.box.Clear();
    f.clicks.clear();
    f.ui.Click(bx + 5, by + 5);
    ASSERT_EQ(f.clicks.size(), 1u);
    EXPECT_EQ(f.clicks[0].object.nKind, 0);
    EXPECT_EQ(f.clicks[0].cell, &f.box);
    // Exchanges were not cleared in between, so this holds for the whole row of clicks above.
    EXPECT_TRUE(f.exchanges.empty());
}

TEST(WidgetsObjectMatrix, SortingMovesOneObjectAStep) {
    CellFixture f;
    // Already in order: sorted at once.
    const KWndObjectCell ordered[] = {Obj(WND_CELL_ITEM, 1, 0, 0), Obj(4, 2, 1, 0)};
    f.bag.AddObjects(ordered, 2);
    f.bag.SortObjects();
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJS_SORTED), 1);
    EXPECT_TRUE(f.world.moves.empty());
    // The sorting flag is static, one for all matrices, so a sort left unfinished would also be
    // seen by the others.
    EXPECT_FALSE(KWndObjectMatrix::IsSorting());

    // Items by genre: the item of genre 1 goes first.
    f.bag.Clear();
    f.world.queryList = [](int id, intptr_t o, intptr_t) {
        // Object 20 has genre 1 and the rest genre 2, which puts 20 ahead of 10 although 10 stands
        // first in the grid.
        if (id == LST_ITEM_GENRE) return reinterpret_cast<const KUiObjectDesc*>(o)->nIndex == 20 ? 1 : 2;
        return 0;
    };
    const KWndObjectCell mixed[] = {Obj(WND_CELL_ITEM, 10, 0, 0), Obj(WND_CELL_ITEM, 20, 4, 2)};
    f.bag.AddObjects(mixed, 2);
    f.bag.SetContainerId(3);
    f.bag.SortObjects();
    // One call asks for one move: object 20 from (4, 2) to the first cell. The target also names
    // the container id set above.
    ASSERT_EQ(f.world.moves.size(), 1u);
    EXPECT_EQ(f.world.moves[0].from.nIndex, 20);
    EXPECT_EQ(f.world.moves[0].to.nX, 0);
    EXPECT_EQ(f.world.moves[0].to.nY, 0);
    EXPECT_EQ(f.world.moves[0].to.nPlace, 3);
    EXPECT_TRUE(KWndObjectMatrix::IsSorting());
    // While sorting, clicks do not pick up.
    f.ui.log.Clear();
    auto [x, y] = f.Cell(f.bag, 0, 0);
    f.ui.Click(x, y);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJ_CHANGED), 0);
    // Object 10 is still at (0, 0), since the move was merely recorded; the click falls back to a
    // plain report.
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJ_PICKUP), 1);
    // The world moved them: the next step finishes.
    f.bag.Clear();
    const KWndObjectCell done[] = {Obj(WND_CELL_ITEM, 20, 0, 0), Obj(WND_CELL_ITEM, 10, 1, 0)};
    f.bag.AddObjects(done, 2);
    // The cells now read 20, 10 from the left, which is the wanted order, so this call asks for no
    // move, ends the sorting and tells the panel.
    f.bag.SortObjects();
    EXPECT_EQ(f.world.moves.size(), 1u);
    EXPECT_FALSE(KWndObjectMatrix::IsSorting());
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_OBJS_SORTED), 1);
}

TEST(WidgetsGlowFrame, ThePulseAndTheRunningPointGoRound) {
    KWndGlowFrame glow;
    glow.Set(10, 20, 4, 3, 0xFF0000, 0x00FF00, true);
    std::vector<std::pair<int, int>> path;
    // A 4 x 3 frame has 2 * (4 + 3) - 4 = 10 cells on its edge, so ten pulses make one round and
    // end at (0, 0). The points are relative to the frame, not to its position at (10, 20).
    for (int i = 0; i < 10; ++i) {
        glow.Pulse();
        int x = 0, y = 0;
        glow.GetRunningPoint(&x, &y);
        path.push_back({x, y});
    }
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                                                       {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(path, expected);
    // 255 down by 12 to below 160, one pulse to turn, then up past 254.
    KWndGlowFrame pulse;
    pulse.Set(0, 0, 5, 5, 0, 0, true);
    std::vector<int> values;
    for (int i = 0; i < 19; ++i) {
        pulse.Pulse();
        values.push_back(pulse.GetPulse());
    }
    // Eight steps of 12 take 255 to 159, the first value below 160. The ninth pulse turns without
    // changing it, and eight steps up bring back 255 at index 16, where the next pulse turns
    // again.
    EXPECT_EQ(values[7], 159);
    EXPECT_EQ(values[8], 159);
    EXPECT_EQ(values[9], 171);
    EXPECT_EQ(values[16], 255);
    EXPECT_EQ(values[17], 255);
    EXPECT_EQ(values[18], 243);
    EXPECT_EQ(pulse.GetAlpha(), 230);

    // The harness is made just before drawing, as its shell collects the batches that Draw sends.
    UiHarness ui;
    glow.Draw();
    int frames = 0, points = 0;
    for (const auto& b : ui.shell.batches) {
        // A batch can hold several records, so the records are counted and not the batches.
        if (b.kind == DRAW_KIND_FRAME_RECTS) frames += b.count;
        if (b.kind == DRAW_KIND_POINTS) {
            points += b.count;
            EXPECT_EQ(b.Record<KDrawPoint>(0).color.g, 255);  // the trail starts in the running colour
        }
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(points, 2 * (4 + 2));
    ui.shell.ClearDrawn();
    // With an image set, one image batch takes the place of both the frames and the running
    // points.
    glow.SetImage(5, 6, "\\spr\\glow.spr");
    glow.Draw();
    ASSERT_EQ(ui.shell.batches.size(), 1u);
    EXPECT_EQ(ui.shell.batches[0].kind, DRAW_KIND_IMAGES);
}
