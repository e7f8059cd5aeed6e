// The shortcut bar: its refresh from the world library's quick slots and
// mouse skills, the world's container events and skill notifications, using
// a quick slot (right press or script, gated by the UI modes), putting an
// item on a slot and lifting it, and opening the skill chooser from the
// skill cells.
#include <gtest/gtest.h>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/skills_world_shell.h"
#include "support/ui_harness.h"
#include "windows/skills/KUiShortcutBar.h"
#include "windows/skills/KUiSkillTree.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=200\nTop=540\nWidth=400\nHeight=40\n"
    "[Item_0]\nLeft=10\nTop=4\nWidth=32\nHeight=32\n[Item_1]\nLeft=46\nTop=4\nWidth=32\nHeight=32\n"
    "[Item_2]\nLeft=82\nTop=4\nWidth=32\nHeight=32\n[Item_3]\nLeft=118\nTop=4\nWidth=32\nHeight=32\n"
    "[ImediaSkill_0]\nLeft=300\nTop=4\nWidth=32\nHeight=32\n[ImediaSkill_1]\nLeft=340\nTop=4\nWidth=32\nHeight=32\n";

// A mode held for one scope.
struct ScopedMode {
    // BeginMode and EndMode are given the same pointer, the address of id, so the scope ends the
    // mode it began. The value of id is never read here; it exists to give each holder an address
    // of its own.
    explicit ScopedMode(uint32_t bit) { App().UiContext().BeginMode(bit, &id); }
    ~ScopedMode() { App().UiContext().EndMode(&id); }
    int id = 0;
};

struct ShortcutBarTest : ::testing::Test {
    ShortcutBarTest() {
        UiRegisterListedWindows();
        // Modes live in the shared application context and outlast a fixture, so they are reset
        // both here and in the destructor. A mode left in force would block the clicks of the next
        // test.
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiShortcutBar>(kScheme);
    }
    // The body runs before the members are destroyed, so the chooser that the skill cells may have
    // opened is closed while the harness and the fake world still exist. An item left on the
    // cursor would turn the next test's lift into a put.
    ~ShortcutBarTest() override {
        KUiSkillTree::CloseWindow(true);
        WndRoot_ClearHeldObject();
        App().UiContext().ResetModes();
    }
    static KUiObjectDesc Cell(KWndObjectBox& box) {
        KUiObjectDesc object{};
        UiGetObject(box, &object);
        return object;
    }
    // Builds the record of a container event: x is the slot number, and place 3 is the one the bar
    // itself reports for its slots when they are used or lifted.
    static KUiObjectDesc QuickObject(int x, int kind, int index) {
        KUiObjectDesc o{};
        o.nKind = kind;
        o.nIndex = index;
        o.nX = x;
        o.nPlace = 3;
        return o;
    }

    UiHarness ui;
    SkillWorldShell world;
};

TEST_F(ShortcutBarTest, OpeningAsksNothingAndTheRefreshFillsEveryCell) {
    KUiShortcutBar* bar = ui.Open<KUiShortcutBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(world.actions.empty());
    EXPECT_TRUE(world.queries.empty());
    EXPECT_EQ(Cell(bar->m_Items[0]).nKind, 0);

    // Slot 2 is left empty on purpose, so the refresh is checked on items, a skill and a gap at
    // once. The mouse skills are two pairs of kind and id, left first: 11 goes to the left cell
    // and 21 to the right.
    world.quickSlots = {{{UOD_ITEM, 101}, {UOD_SHORTCUT_SKILL, 7}, {0, 0}, {UOD_ITEM, 104}}};
    world.mouseSkills = {UOD_SHORTCUT_SKILL, 11, UOD_SHORTCUT_SKILL, 21};
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));
    // One request goes out per slot, four in all, including the slot that turns out to be empty.
    EXPECT_EQ(world.Actions(ACT_GET_QUICK_SLOT).size(), 4u);
    EXPECT_EQ(Cell(bar->m_Items[0]).nIndex, 101);
    EXPECT_EQ(Cell(bar->m_Items[1]).nKind, UOD_SHORTCUT_SKILL);
    EXPECT_EQ(Cell(bar->m_Items[2]).nKind, 0);
    EXPECT_EQ(Cell(bar->m_Items[3]).nIndex, 104);
    EXPECT_EQ(Cell(bar->m_LeftSkill).nIndex, 11);
    EXPECT_EQ(Cell(bar->m_RightSkill).nIndex, 21);

    // A slot the world does not answer keeps what it showed; a record of a
    // kind a cell cannot show empties it.
    world.quickAnswer = 0;
    world.mouseSkills = {UOD_ITEM, 5, 0, 0};
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));
    EXPECT_EQ(Cell(bar->m_Items[0]).nIndex, 101);
    EXPECT_EQ(Cell(bar->m_LeftSkill).nKind, 0);
    EXPECT_EQ(Cell(bar->m_RightSkill).nKind, 0);
    world.quickAnswer = 1;
    // The world answers again here, so slot 0 must lose item 101 because of the record's kind.
    // With quickAnswer at 0 it would have kept the item.
    world.quickSlots[0] = {UOD_CLIENT_STATE, 3};
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));
    EXPECT_EQ(Cell(bar->m_Items[0]).nKind, 0);

    // Closing empties the cells.
    KUiShortcutBar::CloseWindow(false);
    // The cells can still be read through bar because CloseWindow(false) hides the window and
    // keeps the object.
    EXPECT_EQ(Cell(bar->m_Items[3]).nKind, 0);
}

TEST_F(ShortcutBarTest, ContainerEventsAndSkillNotificationsReachOnlyAVisibleBar) {
    KUiShortcutBar* bar = ui.Open<KUiShortcutBar>();
    ASSERT_NE(bar, nullptr);
    KUiObjectDesc added = QuickObject(1, UOD_ITEM, 301);
    // The last argument tells adding from removing: 1 puts item 301 in the cell named by nX, and 0
    // below empties that cell again.
    ClientCallback().ObjectEvent(2, &added, 1);
    EXPECT_EQ(Cell(bar->m_Items[1]).nIndex, 301);
    // The bar has cells 0 to 3, so slot 5 must be ignored. The loop leaves out cell 1, which still
    // shows item 301.
    KUiObjectDesc beyond = QuickObject(5, UOD_ITEM, 302);
    ClientCallback().ObjectEvent(2, &beyond, 1);
    for (int i : {0, 2, 3}) EXPECT_EQ(Cell(bar->m_Items[i]).nKind, 0) << i;
    ClientCallback().ObjectEvent(2, &added, 0);
    EXPECT_EQ(Cell(bar->m_Items[1]).nKind, 0) << "removed";

    KUiObjectDesc skill{};
    skill.nKind = UOD_SHORTCUT_SKILL;
    skill.nIndex = 33;
    // The notification carries the record as a pointer in an integer, and its last argument picks
    // the cell: 1 the right, 0 the left. With 2 it picks neither, so the right cell still shows 33
    // at the end although the record then held 34.
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_CHANGED, reinterpret_cast<intptr_t>(&skill), 1);
    EXPECT_EQ(Cell(bar->m_RightSkill).nIndex, 33);
    skill.nIndex = 34;
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_CHANGED, reinterpret_cast<intptr_t>(&skill), 0);
    EXPECT_EQ(Cell(bar->m_LeftSkill).nIndex, 34);
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_CHANGED, reinterpret_cast<intptr_t>(&skill), 2);
    skill.nKind = UOD_ITEM;
    skill.nIndex = 35;
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_CHANGED, reinterpret_cast<intptr_t>(&skill), 0);
    EXPECT_EQ(Cell(bar->m_LeftSkill).nIndex, 34) << "another kind changes nothing";
    EXPECT_EQ(Cell(bar->m_RightSkill).nIndex, 33);

    KUiShortcutBar::CloseWindow(false);
    ClientCallback().ObjectEvent(2, &added, 1);
    // Opening does not ask the world for anything, so neither the event missed while hidden nor
    // the earlier contents come back by themselves.
    KUiShortcutBar::OpenWindow();
    EXPECT_EQ(Cell(bar->m_Items[1]).nKind, 0) << "a hidden bar is stale until the next refresh";
}

TEST_F(ShortcutBarTest, AQuickSlotIsUsedByARightPressOrTheScriptOnlyWithoutModes) {
    world.quickSlots = {{{UOD_ITEM, 101}, {0, 0}, {0, 0}, {UOD_ITEM, 104}}};
    ASSERT_NE(ui.Open<KUiShortcutBar>(), nullptr);
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));

    ui.RightClick("Item_0");
    ASSERT_EQ(world.itemUses.size(), 1u);
    EXPECT_EQ(world.itemUses[0].first.nKind, UOD_ITEM);
    EXPECT_EQ(world.itemUses[0].first.nIndex, 101);
    EXPECT_EQ(world.itemUses[0].first.nX, 0);
    EXPECT_EQ(world.itemUses[0].first.nPlace, 3);
    EXPECT_EQ(world.itemUses[0].second, 3);
    for (const uint32_t mode : {0x20u, 0x2u}) {
        // The mode is held inside the loop body, so 0x20 and 0x2 are tried one at a time and each
        // must block the use alone.
        ScopedMode held(mode);
        ui.RightClick("Item_0");
    }
    EXPECT_EQ(world.itemUses.size(), 1u) << "a mode in force";

    ASSERT_EQ(RunUiScript("ShortcutUseItem(3)"), 1);
    RunUiScript("ShortcutUseItem(4)");
    RunUiScript("ShortcutUseItem(-1)");
    RunUiScript("ShortcutUseItem(1)");  // empty: kind 0, which the world ignores
    // The right press, slot 3 and the empty slot 1 make three uses; slots 4 and -1 lie outside the
    // bar and add none.
    ASSERT_EQ(world.itemUses.size(), 3u);
    EXPECT_EQ(world.itemUses[1].first.nIndex, 104);
    EXPECT_EQ(world.itemUses[1].first.nX, 3);
    EXPECT_EQ(world.itemUses[2].first.nKind, 0);
    EXPECT_EQ(world.itemUses[2].first.nX, 1);
}

TEST_F(ShortcutBarTest, ALeftPressPutsTheHeldItemOnTheSlotOrLiftsTheSlotsItem) {
    world.quickSlots = {{{UOD_ITEM, 101}, {0, 0}, {0, 0}, {0, 0}}};
    ASSERT_NE(ui.Open<KUiShortcutBar>(), nullptr);
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));

    KUiObjectDesc held{};
    held.nKind = UOD_ITEM;
    held.nIndex = 200;
    held.nWidth = 1;
    held.nHeight = 2;
    held.nPlace = 5;
    // A put takes the held record as it is and changes nX to the slot pressed, here 2. Index, size
    // and source place must arrive untouched.
    UiStartHoldObject(&held, nullptr);
    ui.Click("Item_2");
    ASSERT_EQ(world.puts.size(), 1u);
    EXPECT_EQ(world.puts[0].nIndex, 200);
    EXPECT_EQ(world.puts[0].nX, 2);
    EXPECT_EQ(world.puts[0].nHeight, 2);
    EXPECT_EQ(world.puts[0].nPlace, 5) << "the place the item comes from";
    WndRoot_ClearHeldObject();

    // With nothing on the cursor the press lifts the slot's own item, which reaches the world
    // through the same call as a put, with slot 0 and place 3 as its source.
    ui.Click("Item_0");
    ASSERT_EQ(world.puts.size(), 2u);
    EXPECT_EQ(world.puts[1].nIndex, 101);
    EXPECT_EQ(world.puts[1].nX, 0);
    EXPECT_EQ(world.puts[1].nPlace, 3);
    ui.Click("Item_1");
    EXPECT_EQ(world.puts.size(), 2u) << "an empty cell with an empty cursor";
    {
        ScopedMode trade(0x2);
        ui.Click("Item_0");
    }
    EXPECT_EQ(world.puts.size(), 2u) << "a mode in force";
}

TEST_F(ShortcutBarTest, TheSkillCellsOpenTheChooserOfTheirHand) {
    world.mouseSkills = {UOD_SHORTCUT_SKILL, 11, UOD_SHORTCUT_SKILL, 21};
    world.left = HandSkills({11, 12});
    world.right = HandSkills({21});
    ASSERT_NE(ui.Open<KUiShortcutBar>(), nullptr);
    UiWindowCall(UIOP(KUiShortcutBar, UpdateData));
    // The left cell opens hand 1 and the right cell hand 0.
    const std::pair<const char*, int> cells[] = {{"ImediaSkill_0", 1}, {"ImediaSkill_1", 0}};
    for (const auto& [cell, hand] : cells) {
        // The chooser must open on the press, before any release. It is hidden again before the
        // button goes up, so the release does not land on an open chooser.
        ui.LButtonDown(cell);
        KUiSkillTree* tree = KUiSkillTree::GetIfVisible();
        ASSERT_NE(tree, nullptr) << cell;
        EXPECT_EQ(tree->GetHand(), hand);
        tree->Hide();
        ui.LButtonUp(cell);
    }
    EXPECT_TRUE(world.puts.empty()) << "a skill cell is never picked up";
    // Right presses use the item slots; on a skill cell they must not reach the world as an item
    // use.
    ui.RightClick("ImediaSkill_0");
    EXPECT_TRUE(world.itemUses.empty());
}

}  // namespace
