// The chat centre on a scripted world: friends the server reports sorted
// into units and groups, the groups' rules (the tenth group, renames,
// deletion), the server's friend packets, the view's online-first member
// list, its menus by clicks and its line background, add-in units, group
// names in the settings, and the blacklist saved as script lines and read
// back with hostile names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/KClientCallback.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/team_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "support/services_recording_windows.h"
#include "windows/dialogs/KUiTextInput.h"
#include "windows/friends/KUiChatCentre.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=200\nHeight=400\n"
    "[CloseBtn]\nLeft=180\nTop=0\nWidth=16\nHeight=16\n"
    "[FindBtn]\nLeft=150\nTop=0\nWidth=16\nHeight=16\n"
    "[UnitBtnFriend]\nLeft=0\nTop=20\nWidth=30\nHeight=16\n"
    "[UnitBtnShiTu]\nLeft=30\nTop=20\nWidth=30\nHeight=16\n"
    "[UnitBtnMate]\nLeft=60\nTop=20\nWidth=30\nHeight=16\n"
    "[UnitBtnEnemy]\nLeft=90\nTop=20\nWidth=30\nHeight=16\n"
    "[UnitBtnBlackList]\nLeft=120\nTop=20\nWidth=30\nHeight=16\n"
    "[UnitBtnOther]\nLeft=150\nTop=20\nWidth=30\nHeight=16\n"
    "[ScrollBar]\nLeft=184\nTop=40\nWidth=14\nHeight=200\n"
    "[GroupBtn]\nLeft=4\nTop=40\nWidth=170\nHeight=16\n"
    "[MemberList]\nLeft=4\nTop=56\nWidth=170\nHeight=100\nFont=12\nOfflineColor=128,128,128\nNumLine=4,12\n"
    "InitLine=8\n"
    "[TailImg]\nLeft=0\nTop=300\nWidth=200\nHeight=8\n";

// Unit names are compared byte for byte. This one names unit 0 and also appears in its group
// packets and as its section in the settings.
const char* const kFriends = "H\xB6o h\xF7u";
const char* const kMaster = "S\xAD \xAE\xE5";

// The schemes are written before the window opens, and the packet record is emptied last, so that
// nothing sent during the setup is counted. The window is not owned here: the destructor closes it
// while the harness and the world, being members, are still alive.
struct FriendsTest : ::testing::Test {
    FriendsTest() {
        UiRegisterListedWindows();
        g_UiServices.popup = PopupMenu_Host();  // menus take the mouse first
        ui.WriteScheme<KUiChatCentre>(kScheme);
        ui.WriteScheme<KUiTextInput>("[Main]\nWidth=200\nHeight=80\n");
        centre = KUiChatCentre::OpenWindow(false);
        ui.NameControls(*centre);
        Blacklist_Init();
        world.packets.clear();
    }
    ~FriendsTest() override {
        Blacklist_Clear();
        PopupMenu_Cancel();
        KUiTextInput::CloseWindow(true);
        KUiChatCentre::CloseWindow(true);
    }
    KFriendUnits& units() { return centre->Units(); }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& line : centre->GetLines()) out.push_back(line.szName);
        return out;
    }
    // Unused slots come back as empty strings, and so does group 0, which has no name. The result
    // therefore has ten entries, and an index in it is the group's index in the unit.
    std::vector<std::string> GroupNames(int unit) {
        std::vector<std::string> out;
        for (const auto& g : units().Get(unit)->groups) out.push_back(g.name);
        return out;
    }
    // The packets sent, as their operation byte and what follows the header.
    std::vector<std::pair<int, std::string>> Packets() const {
        // Checks the header while cutting it off. Bytes 1 and 2 hold, low byte first, the packet's
        // size without its first byte: a packet of 7 bytes carries 6, 0. EXPECT is used because
        // gtest's ASSERT macros need a function returning void.
        std::vector<std::pair<int, std::string>> out;
        for (const auto& p : world.packets) {
            EXPECT_GE(p.size(), 5u);
            EXPECT_EQ(p[0], 252);
            EXPECT_EQ(p[1] | (p[2] << 8), static_cast<int>(p.size()) - 1);
            EXPECT_EQ(p[3], 8);
            out.emplace_back(p[4], std::string(p.begin() + 5, p.end()));
        }
        return out;
    }

    // Mouse on line n of the member list.
    std::pair<int, int> LinePoint(int n) {
        int x = 0, y = 0;
        centre->m_List.GetAbsolutePos(&x, &y);
        const int h = centre->m_List.GetItemHeight();
        return {x + 10, y + n * h + h / 2};
    }
    void RightClickLine(int n) {
        const auto [x, y] = LinePoint(n);
        ui.MouseMove(x, y);
        ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
        ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
    }
    // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of another
    // button-down, so a whole click comes first and then that message with its own release.
    void DoubleClickLine(int n) {
        const auto [x, y] = LinePoint(n);
        ui.Click(x, y);
        ui.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
        ui.Send(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
    }
    // A click on item n of the open menu.
    void ClickMenuItem(int n) {
        // The menu is looked up at each call because choosing an item can replace it with another
        // menu. A failed ASSERT leaves only this helper; the calling test goes on.
        const KPopupMenuData* menu = PopupMenu_Current();
        ASSERT_NE(menu, nullptr);
        ui.Click(menu->nX + 4, menu->nY + n * menu->nItemHeight + menu->nItemHeight / 2);
    }

    UiHarness ui;
    TeamWorldShell world;
    // Dangles once a test closes the window; such a test has to set it again before using units()
    // or the line helpers.
    KUiChatCentre* centre = nullptr;
};

TEST_F(FriendsTest, ServerFriendsAreSortedIntoUnitsAndGroups) {
    // The arguments are name, unit, group and on-line state. An empty unit name means unit 0 and
    // an empty group name group 0; a named group that does not exist yet is made in the first free
    // slot, here slot 1.
    ClientCallback().FriendGroupSet("Lan", "", "Ban hoc", 1);
    ClientCallback().FriendGroupSet("Cuc", "", "Ban hoc", 0);
    ClientCallback().FriendGroupSet("An", "", "Ban hoc", 0);
    ClientCallback().FriendGroupSet("Dao", "", "", 1);
    ClientCallback().FriendGroupSet("Thay", kMaster, "", 1);
    ClientCallback().FriendGroupSet("Ma", "No such unit", "", 1);
    EXPECT_EQ(units().FindUnitOfMember("Ma"), -1);
    EXPECT_EQ(GroupNames(0)[1], "Ban hoc");
    EXPECT_EQ(units().Get(0)->groups[1].count, 3);
    EXPECT_EQ(units().FindUnitOfMember("Thay"), 1);

    // A friend is in one server unit at a time.
    ClientCallback().FriendAdded(kMaster, "Dao");
    EXPECT_EQ(units().Get(0)->members.count("Dao"), 0u);
    EXPECT_EQ(units().Get(1)->members.count("Dao"), 1u);
    // Dao was the only member of group 0, so its count must fall from 1 to 0 along with the entry
    // in the members map.
    EXPECT_EQ(units().Get(0)->groups[0].count, 0);

    // The shown group: online members first, the others in the offline colour.
    centre->ShowUnit(0);
    centre->ShowGroup(1);
    // Lan is the only one on line. An and Cuc follow by name, although Cuc was reported first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Lan", "An", "Cuc"}));
    EXPECT_EQ(centre->GetLines()[0].uColor, 0u);
    // The scheme's OfflineColor=128,128,128, each part being 0x80.
    EXPECT_EQ(centre->GetLines()[1].uColor, 0x808080u);
    EXPECT_TRUE(centre->m_Groups[1].IsVisible());
    EXPECT_FALSE(centre->m_Groups[2].IsVisible());

    // Coming on line moves a member up and is told once.
    ClientCallback().FriendOnlineChanged("Cuc", 1);
    // With two members on line the name decides between them, so Cuc comes before Lan.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cuc", "Lan", "An"}));
    KUiTextArgs cuc{{"Cuc", nullptr, nullptr, nullptr}};
    EXPECT_EQ(UiCall<UIOP(KUiChatCentre, SetUnitMemberStatus)>(&cuc, 1), 0)
        << "no change";

    // Known players colour the chat: friends yes, strangers and enemies no.
    ClientCallback().FriendGroupSet("Thu", "C\xF5u nh\xA9n", "", 1);
    for (const auto& [name, known] : std::vector<std::pair<const char*, int>>{
             {"Lan", 1}, {"Thay", 1}, {"Thu", 0}, {"Nobody", 0}, {"", 0}})
        EXPECT_EQ(UiCall<UIOP(KUiChatCentre, IsKnownPlayer)>(name), known) << name;
}

TEST_F(FriendsTest, GroupRulesAndTheServersGroupPackets) {
    // Group 0 takes one of the ten slots, which leaves nine for names.
    for (int g = 1; g <= 9; ++g) ASSERT_TRUE(units().CreateUnitGroup(0, ("G" + std::to_string(g)).c_str()));
    EXPECT_FALSE(units().CreateUnitGroup(0, "G10")) << "nine named groups at most";
    units().CreateUnitMember(0, "Lan", "Elsewhere");
    EXPECT_EQ(units().Get(0)->members.at("Lan"), "") << "no free slot: group 0";
    units().CreateUnitMember(0, "Cuc", "G3");
    units().CreateUnitMember(0, "An", "G5");
    // From here the record is not cleared again: the comparison at the end covers every operation
    // below, in order, and the refused renames must add nothing to it.
    world.packets.clear();

    EXPECT_FALSE(units().RenameUnitGroup(0, "G3", "G4")) << "the new name exists";
    EXPECT_FALSE(units().RenameUnitGroup(0, "", "Zero")) << "group 0 keeps its name";
    EXPECT_TRUE(world.packets.empty());
    ASSERT_TRUE(units().RenameUnitGroup(0, "G3", "Ban"));
    // A member refers to its group by name, so a rename has to rewrite its members' entries too.
    EXPECT_EQ(units().Get(0)->members.at("Cuc"), "Ban");

    // Deleting a group: its members go to group 0, the groups behind it move up.
    ASSERT_TRUE(units().MoveUnitGroup(0, "Ban", "", true));
    EXPECT_EQ(units().Get(0)->members.at("Cuc"), "");
    // "Ban" stood in slot 3. G4 to G9 each move down one slot and the last slot becomes free.
    EXPECT_EQ(GroupNames(0), (std::vector<std::string>{"", "G1", "G2", "G4", "G5", "G6", "G7", "G8", "G9", ""}));
    // Lan was there already and Cuc joins her.
    EXPECT_EQ(units().Get(0)->groups[0].count, 2);
    // G5 moved from slot 5 to slot 4 and took its count, An, with it.
    EXPECT_EQ(units().Get(0)->groups[4].count, 1);

    ASSERT_TRUE(units().MoveUnitMember(0, "An", "G1"));
    ASSERT_TRUE(units().DeleteUnitMember(0, "An", true));
    EXPECT_EQ(units().Get(0)->groups[1].count, 0);

    const std::string unit = kFriends;
    // A group packet holds byte 1, the unit, a line feed, the group and a zero, then byte 2, a
    // name and a zero for each member, and a closing zero. The zeros are added as characters
    // because a zero inside a literal would end the string there. A removal carries the name
    // filled up to 32 bytes: 2 for "An" and 30 zeros.
    const std::vector<std::pair<int, std::string>> expected = {
        {2, std::string("\1") + unit + "\nBan" + '\0' + "\2Cuc" + '\0' + '\0'},  // rename
        {2, std::string("\1") + unit + "\n" + '\0' + "\2Cuc" + '\0' + '\0'},     // delete: to group 0
        {2, std::string("\1") + unit + "\nG1" + '\0' + "\2An" + '\0' + '\0'},    // move one member
        {3, std::string("An") + std::string(30, '\0')},                        // removal
    };
    EXPECT_EQ(Packets(), expected);
}

TEST_F(FriendsTest, LongGroupListsAreSplitAndEnteringTheWorldAsksOnce) {
    // Each name has 24 or 25 characters, and its mark and zero add two bytes, so the 60 entries
    // need 1610 bytes. The split is tested only while that is more than one packet may hold.
    for (int i = 0; i < 60; ++i) units().CreateUnitMember(0, ("Member_with_a_long_name" + std::to_string(i)).c_str(), "");
    units().CreateUnitGroup(0, "Team");
    world.packets.clear();
    ASSERT_TRUE(units().MoveUnitGroup(0, "", "Team", false));
    ASSERT_GE(world.packets.size(), 2u);
    size_t names = 0;
    for (const auto& p : world.packets) {
        EXPECT_LE(p.size(), ServerNotify::kMaxGroupPacket);
        // Each part is closed by its own zero, so it can be read without the others.
        EXPECT_EQ(p.back(), 0);
        // Byte 2 marks a member and occurs in none of the names used here, so counting it counts
        // members. The count starts behind the five header bytes, whose length field could hold a
        // 2 as well.
        for (size_t i = 5; i < p.size(); ++i) names += p[i] == 2 ? 1 : 0;
    }
    EXPECT_EQ(names, 60u);

    world.packets.clear();
    UiCall<UIOP(KUiChatCentre, OnEnterGame)>();
    ASSERT_EQ(world.packets.size(), 1u);
    EXPECT_EQ(world.packets[0], (std::vector<uint8_t>{252, 6, 0, 8, 4, 0xFF, 0x01}));
    EXPECT_TRUE(units().Get(0)->members.empty());
    // The four server units take indexes 0 to 3, so the blacklist, added by the fixture, stays at
    // 4.
    EXPECT_EQ(units().FindUnit(BLACKLIST_UNIT), 4) << "add-in units stay, emptied";
}

// World entry makes the store (its four server units) and then enters the
// game: one friend-list request in all, and one more at each later entry.
TEST_F(FriendsTest, EnteringTheWorldAsksForTheFriendListOnce) {
    const std::vector<uint8_t> request{252, 6, 0, 8, 4, 0xFF, 0x01};
    KUiChatCentre::CloseWindow(true);
    // The close takes full effect in the frame walk; without it the first entry below would not
    // start from a new store.
    ui.FrameWalk();  // the store goes with the window
    world.packets.clear();
    for (int entry = 1; entry <= 2; ++entry) {
        UiOpen<UiWindowId::KUiChatCentre>(false);
        UiCall<UIOP(KUiChatCentre, OnEnterGame)>();
        // The record is kept between the rounds, so the total must equal the number of entries.
        // Only packets identical to the request are counted.
        EXPECT_EQ(std::count(world.packets.begin(), world.packets.end(), request), entry);
    }
    // The window the fixture opened was destroyed above, so its pointer is replaced by that of the
    // new one.
    centre = KUiChatCentre::Existing();
}

TEST_F(FriendsTest, AddinUnitsAreLimitedAndDeletingTheShownOneShowsTheFirst) {
    EXPECT_EQ(units().DeleteUnit(kFriends), -1) << "server units stay";
    // Starts behind the units already there, the four of the server and the blacklist, and fills
    // the store to its limit.
    for (int i = units().Count(); i < KFriendUnits::kMaxUnits; ++i)
        EXPECT_EQ(units().CreateUnit(("Unit" + std::to_string(i)).c_str(), &AddinNotifier()), i);
    EXPECT_EQ(units().CreateUnit("One more", &AddinNotifier()), -1);
    // The store is full at this point, so an existing name must be found before the limit refuses
    // a new unit.
    EXPECT_EQ(units().CreateUnit("Unit7", &AddinNotifier()), 7) << "an existing name gives its index";
    centre->ShowUnit(7);
    // The sixth button stands for every unit from index 5 up, so unit 7 checks button 5.
    EXPECT_TRUE(centre->m_UnitBtns[5].IsButtonChecked());
    // A successful deletion answers with the number of units left.
    EXPECT_EQ(units().DeleteUnit("Unit7"), KFriendUnits::kMaxUnits - 1);
    EXPECT_EQ(centre->GetShownUnit(), 0);
    EXPECT_TRUE(centre->m_UnitBtns[0].IsButtonChecked());
}

TEST_F(FriendsTest, MenusWhisperRemoveAndMoveMembersByClicks) {
    RecordingWindowSet windows{{"KUiChatBar"}};
    centre->Show();
    units().CreateUnitGroup(0, "Ban");
    units().CreateUnitMember(0, "Lan", "");
    units().CreateUnitMember(0, "Cuc", "");
    centre->ShowUnit(0);
    // Both are off line and so sorted by name. The line numbers clicked below depend on this
    // order: 0 is Cuc, 1 is Lan.
    ASSERT_EQ(Shown(), (std::vector<std::string>{"Cuc", "Lan"}));

    DoubleClickLine(1);
    EXPECT_TRUE(windows.Called("KUiChatBar", "BeginWhisper"));

    RightClickLine(1);
    ASSERT_NE(PopupMenu_Current(), nullptr);
    // The menu's id carries the line it was opened on, here 1. The move menu that follows keeps
    // the same offset, so the choice still applies to Lan.
    EXPECT_EQ(PopupMenu_MenuId(), KUiChatCentre::kMemberMenuId + 1);
    EXPECT_EQ(PopupMenu_Current()->nItemCount, 5);
    ClickMenuItem(4);  // move to another group
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_MenuId(), KUiChatCentre::kMoveMenuId + 1);
    // Lan is in group 0, which is not offered as a target, so "Ban" is the first item.
    EXPECT_EQ(std::string(PopupMenu_Current()->Items()[0].szText), "Ban");
    ClickMenuItem(0);
    EXPECT_EQ(units().Get(0)->members.at("Lan"), "Ban");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cuc"}));

    RightClickLine(0);
    ClickMenuItem(3);  // remove
    EXPECT_EQ(units().FindUnitOfMember("Cuc"), -1);

    // The group menu: a new group from the text input; deleting group 1.
    ui.Name(&centre->m_Groups[1], "group 1");
    ui.RightClick("GroupBtn");
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_Current()->nItemCount, 1) << "group 0 can only add";
    ClickMenuItem(0);
    ASSERT_NE(KUiTextInput::GetIfVisible(), nullptr);
    // The name as the text input answers it.
    centre->WndProc(WND_NOTIFY_RESULT, KUiChatCentre::kNewGroupAnswer, WndTextToParam("Moi"));
    EXPECT_EQ(GroupNames(0)[2], "Moi");
    // The text input has to be gone before the next click is aimed at the group button.
    KUiTextInput::CloseWindow(true);
    ui.FrameWalk();
    ui.RightClick("group 1");
    ClickMenuItem(2);
    // With "Ban" deleted, "Moi" moves from slot 2 to slot 1 and Lan falls back to group 0.
    EXPECT_EQ(GroupNames(0)[1], "Moi");
    EXPECT_EQ(units().Get(0)->members.at("Lan"), "");

    // The other units' menu shows the chosen unit.
    const int addin = units().CreateUnit("Bang hoi", &AddinNotifier());
    ASSERT_GE(addin, KUiChatCentre::kUnitButtons - 1);
    ui.Click("UnitBtnOther");
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_MenuId(), KUiChatCentre::kUnitMenuId);
    // The menu has one item per unit in store order, so a unit's index is also its item number in
    // the click below.
    ASSERT_EQ(PopupMenu_Current()->nItemCount, units().Count());
    ClickMenuItem(addin);
    EXPECT_EQ(centre->GetShownUnit(), addin);
    EXPECT_TRUE(centre->m_UnitBtns[5].IsButtonChecked());
    EXPECT_FALSE(centre->m_UnitBtns[0].IsButtonChecked());
}

TEST_F(FriendsTest, TheLineBackgroundIsDrawnBehindEveryVisibleLine) {
    ui.WriteScheme<KUiChatCentre>(std::string(kScheme) +
                                  "[ListBgImg]\nLeft=4\nTop=40\nWidth=170\nHeight=0\nImage=\\spr\\line.spr\nFrame=1\n");
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    // The window was opened with the scheme lacking this section, so the changed scheme must be
    // loaded again.
    KUiChatCentre::LoadScheme(folder);
    ui.shell.AddImage("\\spr\\line.spr", 170, 14, 2);
    centre->Show();
    // The record of drawn images is cleared first, so each call returns the positions of a single
    // paint.
    const auto lines = [&] {
        ui.shell.ClearDrawn();
        ui.Paint();
        std::vector<std::pair<int, int>> at;
        for (const KDrawImagePart& p : ui.shell.ImageParts())
            if (std::string(p.name) == "\\spr\\line.spr") {
                EXPECT_EQ(p.frame, 1);
                EXPECT_EQ(p.right, 170);
                at.emplace_back(p.x, p.y);
            }
        return at;
    };
    int x = 0, y = 0;
    centre->GetAbsolutePos(&x, &y);
    const int height = std::max(centre->m_List.GetItemHeight(), 8);
    auto drawn = lines();
    // No friends were added: the background belongs to the visible lines, filled or empty. ASSERT
    // stops the test before the indexes below could run past the end.
    ASSERT_EQ(static_cast<int>(drawn.size()), centre->GetVisibleLines());
    EXPECT_EQ(drawn[0], std::make_pair(x + 4, y + 40));
    EXPECT_EQ(drawn[1], std::make_pair(x + 4, y + 40 + height));

    // Dragging the tail down shows more lines, each with its background.
    const int before = centre->GetVisibleLines();
    // The high word of the last argument is the vertical move and the low word, here 0, the
    // horizontal one. A move of two line heights must add exactly two lines.
    centre->WndProc(WND_NOTIFY_MOVED, WndToParam(&centre->m_Tail), static_cast<LPARAM>((2 * height) << 16));
    ASSERT_EQ(centre->GetVisibleLines(), before + 2);
    EXPECT_EQ(static_cast<int>(lines().size()), before + 2);
}

TEST_F(FriendsTest, GroupNamesAreKeptInTheSettings) {
    units().CreateUnitGroup(0, "Ban");
    units().CreateUnitGroup(0, "Lop");
    units().CreateUnitGroup(1, "Mon");
    KHeldIni saved(g_CreateIniFile());
    UiCall<UIOP(KUiChatCentre, SavePrivateSetting)>(saved.Get());
    // Entering the game clears the group names, so the names found after loading can only come
    // from the settings.
    UiCall<UIOP(KUiChatCentre, OnEnterGame)>();
    EXPECT_EQ(GroupNames(0)[1], "");
    UiCall<UIOP(KUiChatCentre, LoadPrivateSetting)>(saved.Get());
    EXPECT_EQ(GroupNames(0)[1], "Ban");
    EXPECT_EQ(GroupNames(0)[2], "Lop");
    EXPECT_EQ(GroupNames(1)[1], "Mon");
    char value[32] = {};
    // The unit's name is the section and keys count from group1. Two names were saved, so group3
    // is absent and the default "-" comes back.
    saved.Get()->GetString(kFriends, "group3", "-", value, sizeof(value));
    EXPECT_STREQ(value, "-") << "written up to the first unnamed group";
}

TEST_F(FriendsTest, BlacklistRoundTripKeepsHostileNamesAsData) {
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"a\")ExitGame()--", "x\\"},
        {"]]..os.exit(1)..[[", ""},
        {"line\nbreak", "g\"1"},
        {"\xA7\xB9o", "%s%n"},
    };
    // The names and groups hold quotes, backslashes, brackets, a line feed and percent signs,
    // characters with a meaning in script or format text. Adding to the blacklist must also fill
    // its unit in the chat centre.
    for (const auto& [name, group] : hostile) Blacklist_Add(name.c_str(), group.c_str());
    const int unit = units().FindUnit(BLACKLIST_UNIT);
    ASSERT_EQ(unit, 4);
    EXPECT_EQ(units().Get(unit)->members.size(), hostile.size());

    KHeldIni saved(g_CreateIniFile());
    Shortcut_Save(saved.Get());
    // The blacklist and the unit's members are separate copies. Both are emptied, the second by
    // entering the game, so that loading has to restore each of them.
    Blacklist_Clear();
    UiCall<UIOP(KUiChatCentre, OnEnterGame)>();
    ASSERT_TRUE(units().Get(unit)->members.empty());

    // Loading runs the saved lines as script. A quote that ended its string early would change or
    // break the call, and the name would not come back byte for byte.
    ASSERT_EQ(Shortcut_LoadSaved(saved.Get()), 1);
    for (const auto& [name, group] : hostile) {
        EXPECT_TRUE(Blacklist_Contains(name.c_str())) << name;
        EXPECT_EQ(Blacklist_GetGroup(name.c_str()), group) << name;
        ASSERT_EQ(units().Get(unit)->members.count(name), 1u) << name;
        EXPECT_EQ(units().Get(unit)->members.at(name), group) << name;
    }
    // Being a member of the blacklist unit does not make a player known.
    EXPECT_FALSE(UiCall<UIOP(KUiChatCentre, IsKnownPlayer)>(hostile[1].first.c_str()));
}

}  // namespace
