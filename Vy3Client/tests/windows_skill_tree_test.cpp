// The skill chooser and the nine skill shortcut slots: the chooser's grid
// (laid out from the anchor, rows filled from the right), its clicks that set
// a mouse button's skill, binding a slot with a hot key while it is open,
// the slots' use while it is closed, their groups, and saving and loading
// them with the player's settings.
#include <gtest/gtest.h>

#include <string>

#include "core/CoreNotify.h"
#include "engine/KIniFile.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/skills_world_shell.h"
#include "support/ui_harness.h"
#include "windows/skills/KUiSkillTree.h"

namespace {

// Must equal BtnSize in the scheme below, because the tests work out window sizes, icon positions
// and pointer targets from it.
constexpr int kCell = 30;
constexpr const char* kScheme =
    "[Main]\nLeftBtnPos=300,500\nRightBtnPos=400,500\nBtnSize=30,30\nKeyFont=10\nKeyColor=255,255,0\n";

// The settings text of a slot: its 16 bytes as upper-case hexadecimal.
std::string SlotHex(uint32_t kind, uint32_t id, uint32_t hand) {
    // Each word is written lowest byte first, so id 11 becomes 0B000000. Four words give 32
    // digits, the last eight being zero.
    std::string out;
    char byte[3];
    for (uint32_t word : {kind, id, hand, 0u})
        for (int b = 0; b < 4; ++b) {
            // The mask keeps a value to two digits, which with the terminator exactly fills the
            // three-byte buffer.
            std::snprintf(byte, sizeof(byte), "%02X", (word >> (8 * b)) & 0xFF);
            out += byte;
        }
    return out;
}

struct SkillTreeTest : ::testing::Test {
    SkillTreeTest() {
        UiRegisterListedWindows();
        // The slots are static and outlive the window, so they are cleared before and after each
        // test.
        KUiSkillTree::ClearSlots();
        ui.WriteScheme<KUiSkillTree>(kScheme);
        // Skill 11 is in both lists, 12 and 13 are usable by the left hand alone and 21 by the
        // right alone. The tests lean on this to tell the hands apart.
        world.left = HandSkills({11, 12, 13});
        world.right = HandSkills({11, 21});
    }
    ~SkillTreeTest() override {
        KUiSkillTree::CloseWindow(true);
        KUiSkillTree::ClearSlots();
        // The hot key table is shared too; a command added by one test would otherwise put key
        // text on icons in a later one.
        Shortcut_ClearAll();
    }
    // The centre of cell (row, column) of the open chooser, in screen pixels.
    static std::pair<int, int> CellCentre(const KUiSkillTree* tree, int row, int column) {
        // Half a cell is added to stay clear of the borders. With ten skills the window starts at
        // 90,470, so row 1, column 7 gives 90 + 210 + 15 = 315 and 470 + 30 + 15 = 515.
        int x = 0, y = 0;
        tree->GetAbsolutePos(&x, &y);
        return {x + column * kCell + kCell / 2, y + row * kCell + kCell / 2};
    }
    // The centre of the cell of a skill of the open chooser.
    std::pair<int, int> SkillCentre(const KUiSkillTree* tree, int skillId) {
        // Asks HitTest about a ten by ten block of cells and does not assume where a skill is laid
        // out. A negative hit is a gap and must be skipped before GetEntry. When nothing matches,
        // the failure is recorded but the test goes on with -1,-1.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const auto [cx, cy] = CellCentre(tree, y, x);
                const int hit = tree->HitTest(cx, cy);
                if (hit >= 0 && tree->GetEntry(hit).skillId == skillId) return {cx, cy};
            }
        ADD_FAILURE() << "skill " << skillId << " is not in the chooser";
        return {-1, -1};
    }
    // Points at a skill of the chooser for the hand and presses a slot's key.
    void Bind(int hand, int skillId, int slot) {
        // The order matters: the chooser must be open for the key to bind, and the pointer must be
        // on the icon before the key comes. It is hidden at the end, since a slot key pressed
        // later would otherwise bind again where the test expects the slot to be used.
        KUiSkillTree* tree = KUiSkillTree::OpenWindow(hand, 1);
        const auto [x, y] = SkillCentre(tree, skillId);
        ui.MouseMove(x, y);
        UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), slot);
        tree->Hide();
    }
    void LoadSlots(const std::string& section) {
        ui.WriteFile("\\slots.ini", "[ShortSkill]\n" + section);
        IIniFile* ini = g_OpenIniFile("\\slots.ini", 0, 0);
        // An assertion in a helper leaves the helper but not the test, so a file that fails to
        // open shows up in the caller's own checks as well.
        ASSERT_NE(ini, nullptr);
        UiWindowCall(UIOP(KUiSkillTree, LoadPrivateSetting), reinterpret_cast<intptr_t>(ini));
        // The file is released by the code that opened it, after the window has finished reading.
        ini->Release();
    }
    static bool Holds(int slot, int id, int hand) {
        const KUiSkillSlot& s = KUiSkillTree::Slot(slot);
        return s.kind == UOD_SHORTCUT_SKILL && s.skillId == uint32_t(id) && s.hand == uint32_t(hand);
    }

    UiHarness ui;
    SkillWorldShell world;
};

TEST_F(SkillTreeTest, TheGridFillsRowsOfEightFromTheRightAndCoversTheAnchor) {
    world.left = HandSkills({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    KUiSkillTree* tree = KUiSkillTree::OpenWindow(1, 1);
    ASSERT_TRUE(tree->IsVisible());
    int x = 0, y = 0, w = 0, h = 0;
    tree->GetAbsolutePos(&x, &y);
    tree->GetSize(&w, &h);
    // Ten skills make a full row of eight and a row of two. The window is 240 by 60, and its
    // corner is 300 + 30 - 240 = 90 and 500 + 30 - 60 = 470, so its bottom right cell lies exactly
    // on the anchor.
    EXPECT_EQ(w, 8 * kCell);
    EXPECT_EQ(h, 2 * kCell);
    EXPECT_EQ(x, 300 + kCell - w);
    EXPECT_EQ(y, 500 + kCell - h);

    // {row, column, skill hit (0 none)}
    const int cases[][3] = {{0, 7, 1}, {0, 0, 8}, {1, 7, 9}, {1, 6, 10}, {1, 5, 0}, {1, 0, 0}, {2, 7, 0}};
    for (const auto& c : cases) {
        const auto [cx, cy] = CellCentre(tree, c[0], c[1]);
        const int hit = tree->HitTest(cx, cy);
        EXPECT_EQ(hit < 0 ? 0 : tree->GetEntry(hit).skillId, c[2]) << c[0] << "," << c[1];
        EXPECT_EQ(tree->PtInWindow(cx, cy, 0) != 0, c[2] != 0) << c[0] << "," << c[1];
    }

    ui.Paint();
    ASSERT_EQ(world.icons.size(), 10u);
    EXPECT_EQ(world.icons[0].x, 300);
    EXPECT_EQ(world.icons[0].y, 470);
    EXPECT_EQ(world.icons[8].x, 300) << "the second row begins at the right edge";
    EXPECT_EQ(world.icons[8].y, 500);
    // The tenth skill sits one cell left of the ninth: 300 - 30 = 270.
    EXPECT_EQ(world.icons[9].x, 270);
    EXPECT_EQ(world.icons[0].kind, UOD_SHORTCUT_SKILL);
    EXPECT_EQ(world.icons[0].w, kCell);

    // The right-button chooser hangs from its own anchor.
    tree = KUiSkillTree::OpenWindow(0, 1);
    tree->GetAbsolutePos(&x, &y);
    tree->GetSize(&w, &h);
    // The right hand has two skills in one row, so the left edge is 400 + 30 - 60 = 370 and the
    // top stays at the anchor's 500.
    EXPECT_EQ(w, 2 * kCell);
    EXPECT_EQ(x, 400 + kCell - w);
    EXPECT_EQ(y, 500);
}

TEST_F(SkillTreeTest, TheWorldsListIsCheckedBeforeItIsShown) {
    // A count beyond the array, entries that are not skills, and rows that
    // jump: the grid shows only skills, in runs of rows.
    world.left = {{UOD_SHORTCUT_SKILL, 5, 0, 0}, {UOD_ITEM, 6, 0, 0}, {UOD_SHORTCUT_SKILL, 0, 0, 0},
                  {UOD_SHORTCUT_SKILL, 7, 9, 0}, {UOD_SHORTCUT_SKILL, 8, -4, 0}};
    world.handCount = 1000;
    KUiSkillTree* tree = KUiSkillTree::OpenWindow(1, 1);
    // The item and the skill with id 0 are dropped, leaving 5, 7 and 8. Their rows 0, 9 and -4
    // each differ from the one before, so each skill starts a new row and the grid is one cell
    // wide and three high.
    ASSERT_EQ(tree->GetEntryCount(), 3);
    int w = 0, h = 0;
    tree->GetSize(&w, &h);
    EXPECT_EQ(w, kCell);
    EXPECT_EQ(h, 3 * kCell);
    const int expected[] = {5, 7, 8};
    for (int row = 0; row < 3; ++row) {
        const auto [cx, cy] = CellCentre(tree, row, 0);
        const int hit = tree->HitTest(cx, cy);
        ASSERT_GE(hit, 0) << row;
        EXPECT_EQ(tree->GetEntry(hit).skillId, expected[row]);
    }
    // A negative count must give an empty list, and the three entries shown before must go.
    world.handCount = -3;
    tree->UpdateData();
    EXPECT_EQ(tree->GetEntryCount(), 0);
}

TEST_F(SkillTreeTest, AClickMakesTheSkillTheButtonsSkillAndAnyPressCloses) {
    for (const int hand : {1, 0}) {
        KUiSkillTree* tree = KUiSkillTree::OpenWindow(hand, 1);
        EXPECT_EQ(WndRoot_GetCapture(), tree) << "the first click anywhere reaches it";
        // Skill 11 is used because both hands have it, so the same steps run for either chooser.
        const auto [x, y] = SkillCentre(tree, 11);
        ui.Click(x, y);
        ASSERT_EQ(world.handSkills.size(), 1u);
        EXPECT_EQ(world.handSkills[0].kind, UOD_SHORTCUT_SKILL);
        EXPECT_EQ(world.handSkills[0].id, 11);
        // Hand and button are numbered the opposite way round: hand 1 is the left and sets button
        // 0, hand 0 sets button 1.
        EXPECT_EQ(world.handSkills[0].button, hand ? 0 : 1);
        EXPECT_FALSE(tree->IsVisible());
        EXPECT_EQ(WndRoot_GetCapture(), nullptr);
        // Emptied so that the next pass again finds its own request at index 0, and so that the
        // closing presses below start from nothing.
        world.handSkills.clear();
    }
    // A press beside the icons, a right press and Esc only close it.
    KUiSkillTree* tree = KUiSkillTree::OpenWindow(1, 1);
    ui.Click(5, 5);
    EXPECT_FALSE(tree->IsVisible());
    KUiSkillTree::OpenWindow(1, 1);
    // The right press is aimed at an icon on purpose: the button alone must keep it from choosing
    // skill 12.
    const auto [x, y] = SkillCentre(tree, 12);
    ui.Send(WM_RBUTTONDOWN, 0, MAKE_POS_LPARAM(x, y));
    EXPECT_FALSE(tree->IsVisible());
    KUiSkillTree::OpenWindow(1, 1);
    ui.KeyDown(VK_ESCAPE);
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_TRUE(world.handSkills.empty());

    // With no skills the window has no size; a click only closes it.
    world.left.clear();
    tree = KUiSkillTree::OpenWindow(1, 1);
    // A window without a size cannot be hit by position, so the click at the anchor reaches it
    // through the mouse capture taken on opening.
    ui.Click(300, 500);
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_TRUE(world.handSkills.empty());
}

TEST_F(SkillTreeTest, EnteringTheGameCreatesItHiddenAndTheScriptTogglesIt) {
    // Neither call may show the window or take the capture; a hidden chooser holding the mouse
    // would swallow the first click in the game.
    UiOpen<UiWindowId::KUiSkillTree>(true, false);
    UiOpen<UiWindowId::KUiSkillTree>(false, false);
    ASSERT_NE(KUiSkillTree::Existing(), nullptr);
    EXPECT_FALSE(KUiSkillTree::Existing()->IsVisible());
    EXPECT_EQ(WndRoot_GetCapture(), nullptr);
    ASSERT_EQ(RunUiScript("Open(\"leftskill\")"), 1);
    ASSERT_NE(KUiSkillTree::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiSkillTree::GetIfVisible()->GetHand(), 1);
    // The same command a second time closes the chooser, so the right-hand command after it starts
    // from a closed window.
    RunUiScript("Open(\"leftskill\")");
    EXPECT_EQ(KUiSkillTree::GetIfVisible(), nullptr);
    RunUiScript("Open(\"rightskill\")");
    ASSERT_NE(KUiSkillTree::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiSkillTree::GetIfVisible()->GetHand(), 0);
}

TEST_F(SkillTreeTest, AHotKeyBindsTheSkillUnderThePointerToOneSlotOfItsHand) {
    Bind(1, 11, 1);
    Bind(0, 11, 7);
    ASSERT_TRUE(Holds(1, 11, 1));
    ASSERT_TRUE(Holds(7, 11, 0));
    // Binding left skill 11 again moves it from slot 1 to slot 4. Slot 7 holds the same skill for
    // the right hand and must not be touched, since the search for an old slot compares the hand
    // too.
    Bind(1, 11, 4);
    EXPECT_TRUE(Holds(4, 11, 1));
    EXPECT_EQ(KUiSkillTree::Slot(1).kind, 0u) << "a skill is bound to one slot of its hand";
    EXPECT_TRUE(Holds(7, 11, 0)) << "the other hand's slot stays";

    // The script's direct form binds too while the chooser is open; the
    // pointer beside the icons binds nothing.
    KUiSkillTree* tree = KUiSkillTree::OpenWindow(1, 1);
    const auto [x, y] = SkillCentre(tree, 13);
    ui.MouseMove(x, y);
    ASSERT_EQ(RunUiScript("DirectShortcutSkill(2)"), 1);
    EXPECT_TRUE(Holds(2, 13, 1));
    // The same script text casts when the chooser is closed, so an empty cast list shows that it
    // bound the slot instead.
    EXPECT_TRUE(world.casts.empty());
    ui.MouseMove(1, 1);
    UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), 3);
    EXPECT_EQ(KUiSkillTree::Slot(3).kind, 0u);
    // Slot numbers outside 0..8 bind nothing.
    ui.MouseMove(x, y);
    for (const int slot : {9, -1, 1 << 20}) UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), slot);
    EXPECT_TRUE(Holds(2, 13, 1));
    for (int n = 0; n < KUiSkillTree::kSlotCount; ++n)
        if (n != 2 && n != 4 && n != 7) EXPECT_EQ(KUiSkillTree::Slot(n).kind, 0u) << n;
}

TEST_F(SkillTreeTest, WithTheChooserClosedSlotsSetTheButtonSkillOrCast) {
    UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), 4);
    EXPECT_TRUE(world.handSkills.empty()) << "the chooser was never created";
    Bind(1, 12, 4);
    Bind(0, 21, 6);
    // Binding left the pointer on an icon; this moves it to a point the casts below can be
    // recognised by.
    ui.MouseMove(222, 333);

    // The plain form makes the slot's skill that of its own hand's button and casts nothing: slot
    // 4 sets button 0 and slot 6 button 1. The empty slot 5 sends no request.
    UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), 4);
    UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), 6);
    UiWindowCall(UIOP(KUiSkillTree, ShortcutSkill), 5);  // empty
    ASSERT_EQ(world.handSkills.size(), 2u);
    EXPECT_EQ(world.handSkills[0].id, 12);
    EXPECT_EQ(world.handSkills[0].button, 0);
    EXPECT_EQ(world.handSkills[1].id, 21);
    EXPECT_EQ(world.handSkills[1].button, 1);

    // The direct form and the world library's request (notification 83)
    // cast: at the pointer, or on the target it names.
    RunUiScript("DirectShortcutSkill(4)");
    // The first argument is the slot and the second the target. Target 0 casts at the pointer,
    // 222,333, while 77 is sent as x -1 and y 77. Slot 5 is empty and slot 9 does not exist, so
    // with the script's cast there are three.
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_SKILL_USE, 6, 0);
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_SKILL_USE, 6, 77);
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_SKILL_USE, 5, 77);
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_SKILL_USE, 9, 0);
    ASSERT_EQ(world.casts.size(), 3u);
    EXPECT_EQ(world.casts[0].x, 222);
    EXPECT_EQ(world.casts[0].y, 333);
    EXPECT_EQ(world.casts[0].id, 12);
    EXPECT_EQ(world.casts[1].x, 222);
    EXPECT_EQ(world.casts[1].id, 21);
    EXPECT_EQ(world.casts[2].x, -1);
    EXPECT_EQ(world.casts[2].y, 77);
    EXPECT_EQ(world.casts[2].id, 21);

    // While the chooser is open the world's request still casts.
    KUiSkillTree::OpenWindow(1, 1);
    // Unlike the script's direct form, which would bind here, the notification casts whether or
    // not the chooser is open.
    ClientCallback().OnCoreNotify(NTF_SHORTCUT_SKILL_USE, 4, 0);
    EXPECT_EQ(world.casts.size(), 4u);
}

TEST_F(SkillTreeTest, GroupPeersAreTheOtherTwoSlotsOfTheGroupPreviousFirst) {
    // Loading drops skills the hand cannot use, so 50 must be in the right hand's list before the
    // slots are read.
    world.right = HandSkills({50});
    // The groups are slots 0 to 2, 3 to 5 and 6 to 8, and neighbours wrap inside a group. Slot 4
    // gives 3 then 5; slot 5 gives 4, then 3 by wrapping; slot 0 gives 2 by wrapping, then 1.
    const int peers[9][2] = {{2, 1}, {0, 2}, {1, 0}, {5, 4}, {3, 5}, {4, 3}, {8, 7}, {6, 8}, {7, 6}};
    for (int n = 0; n < 9; ++n) {
        // Each load replaces all nine slots, so skill 50 sits in slot n alone. A slot kept from
        // the pass before would be found instead and give the wrong peers.
        LoadSlots("ShortcutSkill_" + std::to_string(n) + "=" + SlotHex(UOD_SHORTCUT_SKILL, 50, 0) + "\n");
        int first = -1, second = -1;
        ASSERT_TRUE(KUiSkillTree::GetSlotGroupPeers(50, &first, &second)) << n;
        EXPECT_EQ(first, peers[n][0]) << n;
        EXPECT_EQ(second, peers[n][1]) << n;
    }
    EXPECT_FALSE(KUiSkillTree::GetSlotGroupPeers(51, nullptr, nullptr));

    // Notification 82 hands the peers to auto-play; an unknown skill sends nothing.
    ClientCallback().OnCoreNotify(NTF_SKILL_GROUP_PEERS, 51, 0);
    EXPECT_TRUE(world.autoAi.empty());
    ClientCallback().OnCoreNotify(NTF_SKILL_GROUP_PEERS, 50, 0);
    ASSERT_EQ(world.autoAi.size(), 1u);
    EXPECT_EQ(world.autoAi[0].id, 54);
    // The loop ended with skill 50 in slot 8, whose previous slot is 7 and whose next wraps to 6.
    EXPECT_EQ(world.autoAi[0].a, 7);
    EXPECT_EQ(world.autoAi[0].b, 6);
}

TEST_F(SkillTreeTest, SlotsAreSavedInThePlayersFileAndLoadedBack) {
    Bind(1, 11, 4);
    Bind(0, 21, 0);
    // The player must be set before the folder is created and the settings saved, because the
    // file's path is built from the player's folder name.
    App().UiContext().SetPlayerFolder("account", "hero");
    App().UiContext().CreateUserFolder();
    const std::string file = std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\uiconfig.ini";
    ASSERT_EQ(App().UiContext().SavePlayerSettings(), 1);
    const std::string text = ui.game.Read(file);
    // Written out in full, not built with SlotHex, so the stored format itself is pinned down:
    // kind, then id 11 as 0B000000, then hand 1 as 01000000, then a zero word.
    EXPECT_NE(text.find("ShortcutSkill_4=040004000B0000000100000000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("ShortcutSkill_0=" + SlotHex(UOD_SHORTCUT_SKILL, 21, 0)), std::string::npos) << text;

    // Without this the checks at the end would pass on the slots still in memory, even if loading
    // did nothing.
    KUiSkillTree::ClearSlots();
    IIniFile* ini = App().UiContext().GetPlayerIni();
    ASSERT_NE(ini, nullptr);
    UiWindowCall(UIOP(KUiSkillTree, LoadPrivateSetting), reinterpret_cast<intptr_t>(ini));
    App().UiContext().ClosePlayerIni(false);
    // The slots are checked after the player is closed, so they must not depend on the settings
    // file staying open.
    App().UiContext().ClosePlayer();
    EXPECT_TRUE(Holds(4, 11, 1));
    EXPECT_TRUE(Holds(0, 21, 0));
    EXPECT_EQ(KUiSkillTree::Slot(8).kind, 0u);
}

TEST_F(SkillTreeTest, LoadingDropsDuplicatesAndSkillsTheHandCannotUse) {
    // Of two slots with the same skill and hand the lower one wins, so 1 keeps skill 12 and 5 is
    // emptied. Hand 7 in slot 2 is stored as 1, which Holds checks exactly. Slot 3 has 7 digits
    // where 32 are needed, and slot 4 shows that a bad entry before it does not stop the load.
    const std::string slots = "ShortcutSkill_1=" + SlotHex(UOD_SHORTCUT_SKILL, 12, 1) + "\n" +
                              "ShortcutSkill_2=" + SlotHex(UOD_SHORTCUT_SKILL, 13, 7) + "\n" +  // hand 7 is left
                              "ShortcutSkill_5=" + SlotHex(UOD_SHORTCUT_SKILL, 12, 1) + "\n" +  // a duplicate
                              "ShortcutSkill_6=" + SlotHex(UOD_SHORTCUT_SKILL, 12, 0) + "\n" +  // right: not usable
                              "ShortcutSkill_7=" + SlotHex(UOD_SHORTCUT_SKILL, 99, 1) + "\n" +  // not usable
                              "ShortcutSkill_3=0400040\n" +                                    // too short
                              "ShortcutSkill_4=" + SlotHex(UOD_SHORTCUT_SKILL, 21, 0) + "\n";
    LoadSlots(slots);
    EXPECT_TRUE(Holds(1, 12, 1));
    EXPECT_TRUE(Holds(2, 13, 1));
    EXPECT_TRUE(Holds(4, 21, 0));
    for (const int n : {0, 3, 5, 6, 7, 8}) EXPECT_EQ(KUiSkillTree::Slot(n).kind, 0u) << n;

    // The world's lists are asked once each after the slots were read.
    EXPECT_EQ(world.QueryCount(QRY_LEFT_SKILLS), 1);
    EXPECT_EQ(world.QueryCount(QRY_RIGHT_SKILLS), 1);

    // An emptied slot's key goes at the next save.
    ui.WriteFile("\\save.ini", "[ShortSkill]\nShortcutSkill_7=" + SlotHex(UOD_SHORTCUT_SKILL, 99, 1) + "\n");
    IIniFile* ini = g_OpenIniFile("\\save.ini", 0, 0);
    ASSERT_NE(ini, nullptr);
    // Slot 7 was dropped by the load above, so saving must delete the key already in this file.
    // Left there, it would be read again at the next load.
    KUiSkillTree::SavePrivateSetting(ini);
    char text[64] = {};
    EXPECT_EQ(ini->GetString("ShortSkill", "ShortcutSkill_7", "", text, sizeof(text)), 0);
    ini->Release();

    // No settings file: every slot is empty.
    UiWindowCall(UIOP(KUiSkillTree, LoadPrivateSetting), 0);
    // Slots 1, 2 and 4 were still filled until this call, so it must empty them and not merely
    // leave the slots alone.
    for (int n = 0; n < KUiSkillTree::kSlotCount; ++n) EXPECT_EQ(KUiSkillTree::Slot(n).kind, 0u) << n;
}

TEST_F(SkillTreeTest, ARefreshEmptiesSlotsOfSkillsNoLongerUsable) {
    Bind(1, 12, 3);
    Bind(0, 21, 6);
    // The list is shortened after binding because Bind has to find skill 12 in the chooser.
    // Opening it again fetches the new list and empties slot 3.
    world.left = HandSkills({11});
    KUiSkillTree::OpenWindow(1, 1);
    EXPECT_EQ(KUiSkillTree::Slot(3).kind, 0u);
    EXPECT_TRUE(Holds(6, 21, 0)) << "only the chooser's hand is checked";
}

TEST_F(SkillTreeTest, TheSlotsHotKeyIsWrittenOnItsIcon) {
    // The chooser finds a slot's key through the command whose text is the direct form with that
    // slot's number, so this text decides that slot 5 gets a label.
    ASSERT_EQ(RunUiScript("AddCommand(\"Ctrl + A\", \"bind\", \"DirectShortcutSkill(5)\", 1)"), 1);
    const int command = Shortcut_FindCommand("DirectShortcutSkill(5)");
    ASSERT_GE(command, 0);
    const std::string key = Shortcut_GetKeyText(command);
    // An empty key text would make the comparison with the drawn label meaningless.
    ASSERT_FALSE(key.empty());
    Bind(1, 12, 5);
    Bind(1, 13, 2);  // no key bound to slot 2
    KUiSkillTree* tree = KUiSkillTree::OpenWindow(1, 1);
    // Earlier drawing is discarded so that the single text counted is the label of slot 5; skill
    // 13 in slot 2 has no key and must add none.
    ui.shell.ClearDrawn();
    ui.Paint();
    ASSERT_EQ(ui.shell.texts.size(), 1u);
    const auto& text = ui.shell.texts[0];
    EXPECT_EQ(text.text, key);
    EXPECT_EQ(text.font, 10);
    const auto [cx, cy] = SkillCentre(tree, 12);
    // The label starts one font size, 10 pixels, in from the icon's right and bottom edges, and
    // one pixel higher. Skill 12 is the second of three, so its icon is at 270,500 and the text at
    // 290,519.
    EXPECT_EQ(text.x, cx - kCell / 2 + kCell - 10);
    EXPECT_EQ(text.y, cy - kCell / 2 + kCell - 10 - 1);
    // The mask leaves out the alpha byte; the rest is KeyColor 255,255,0 from the scheme.
    EXPECT_EQ(text.color & 0xFFFFFFu, 0xFFFF00u);
    EXPECT_EQ(text.borderColor, 0xff000000u);
}

}  // namespace
