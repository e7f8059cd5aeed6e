// The team windows on a scripted world: the team bar's slots (at most
// eleven, a skull for members far above the client, the captain's colour and
// flag, the player menu for a member out of sight) and the team manager's
// states and requests (create, invite, apply, kick, appoint, leave, the loot
// and experience rules, the recruiting mode, the announcement text, the
// personal switches and their settings).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/KClientCallback.h"
#include "services/UiWindowRegistry.h"
#include "support/team_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "windows/KUiGameSpace.h"
#include "windows/dialogs/KUiTextInput.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/team/KUiTeamBar.h"
#include "windows/team/KUiTeamManage.h"

namespace {

// Runs the team bar and team manager windows against a scripted world and checks what they show
// and what they request. The fixture writes a small layout scheme for each window. A test then
// fills in the world's team, member and nearby records, opens a window, clicks controls or sends
// notices, and reads back the controls and the calls the world recorded. World data has to be set
// before the window opens or a notice makes it read again, and controls have to be named before a
// click or lookup by name. The windows are reached through static accessors, so the fixture closes
// them after each test.
std::string Text(const KWndText& text) {
    char buffer[64] = {};
    text.GetText(buffer, sizeof(buffer));
    return buffer;
}

// Every control of the manager in its own cell of a grid, so that clicks by
// name land on it.
std::string ManagerScheme() {
    std::string ini =
        "[Main]\nLeft=0\nTop=0\nWidth=600\nHeight=400\n"
        "CaptainFlagImage_0=\\spr\\team\\mode0.spr\nCaptainFlagImage_1=\\spr\\team\\mode1.spr\n"
        "CaptainFlagImage_2=\\spr\\team\\mode2.spr\n"
        "[TxtTeamFlag]\nLeft=0\nTop=380\nWidth=100\nHeight=14\nColor=10,20,30\n"
        "[MemberList]\nLeft=0\nTop=0\nWidth=100\nHeight=100\nFont=12\n"
        "[NearbyList]\nLeft=120\nTop=0\nWidth=100\nHeight=100\nFont=12\n";
    const char* cells[] = {"BtnTeamFlag", "BtnAutoReplyInvite", "BtnShowTeamBar", "BtnCaptainPick", "BtnAllPick",
                           "BtnClassicExp", "BtnAverageExp", "BtnCreate", "BtnApplyJoin", "Invite", "Kick",
                           "Appoint", "Leave", "Dismiss", "Refresh", "BtnTeamInfo", "CloseTeam", "Cancel"};
    // Four cells to a row, 80 apart and 70 wide, rows 30 apart and 24 high, so no two overlap.
    // Kick is entry 10: column 2, row 2, Left=400, Top=60. The grid starts at 240 because the
    // nearby list ends at 220; a cell on top of a list would take its clicks.
    int i = 0;
    for (const char* cell : cells) {
        ini += "[" + std::string(cell) + "]\nLeft=" + std::to_string(240 + (i % 4) * 80) +
               "\nTop=" + std::to_string((i / 4) * 30) + "\nWidth=70\nHeight=24\n";
        // The six Btn entries left after these exceptions are the switches whose checked state the
        // tests read: the two personal ones, the two loot rules and the two experience rules. A
        // new plain button whose name starts with Btn has to be added to the exceptions.
        if (std::strncmp(cell, "Btn", 3) == 0 && std::strcmp(cell, "BtnCreate") != 0 &&
            std::strcmp(cell, "BtnApplyJoin") != 0 && std::strcmp(cell, "BtnTeamFlag") != 0 &&
            std::strcmp(cell, "BtnTeamInfo") != 0)
            ini += "CheckBox=1\n";
        ++i;
    }
    return ini;
}

// The numbers here are the source of the expected values below. Eleven rows of MemberWndHeight 30
// make the 330 of the frame, a slot is 28 high, and the life bar is 80 wide. Flag pictures exist
// for 0 and 2, faction pictures for 0 and 1, so other indexes have nothing to draw.
constexpr const char* kBarScheme =
    "[Main]\nLeft=0\nTop=100\nWidth=120\nHeight=330\nMemberWndHeight=30\nCaptainTextColor=255,255,0\n"
    "CaptainFlagImage_0=\\spr\\team\\flag0.spr\nCaptainFlagImage_2=\\spr\\team\\flag2.spr\n"
    "[MemberInfo]\nWidth=120\nHeight=28\n"
    "[MemberInfo_Name]\nLeft=20\nTop=0\nWidth=80\nHeight=14\nColor=0,255,0\n"
    "[MemberInfo_Level]\nLeft=100\nTop=0\nWidth=20\nHeight=14\n"
    "[MemberInfo_Faction]\nLeft=0\nTop=0\nWidth=16\nHeight=16\n"
    "[MemberInfo_Captain]\nLeft=0\nTop=16\nWidth=12\nHeight=12\n"
    "[MemberInfo_Skeleton]\nLeft=100\nTop=0\nWidth=16\nHeight=16\n"
    "[MemberInfo_Border]\nLeft=0\nTop=0\nWidth=120\nHeight=28\n"
    "[MemberInfo_Life]\nLeft=20\nTop=16\nWidth=80\nHeight=6\nImage=\\spr\\team\\life.spr\n"
    "[Faction]\n0_Image=\\spr\\team\\f0.spr\n1_Image=\\spr\\team\\f1.spr\n";

// Numbers are narrowed to one byte, so a value above 255 would wrap. A life of 130 fits and is
// passed on unclamped, which lets a test check how the bar treats it.
KUiTeamMemberRec Member(const char* name, int level, int leader = 0, int flag = 0, int faction = 1, int life = 50) {
    KUiTeamMemberRec m{};
    m.byLeader = static_cast<uint8_t>(leader);
    m.byMode = static_cast<uint8_t>(flag);
    m.byFaction = static_cast<uint8_t>(faction);
    m.byLevel = static_cast<uint8_t>(level);
    m.byLife = static_cast<uint8_t>(life);
    // Copies at most one byte less than the field; the zeroed record supplies the terminator, so a
    // long name is cut but still ends.
    std::strncpy(m.szName, name, sizeof(m.szName) - 1);
    return m;
}

struct TeamTest : ::testing::Test {
    TeamTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiTeamBar>(kBarScheme);
        ui.WriteScheme<KUiTeamManage>(ManagerScheme());
        ui.WriteScheme<KUiTextInput>("[Main]\nLeft=300\nTop=250\nWidth=200\nHeight=100\n"
                                     "[EdtText]\nLeft=10\nTop=30\nWidth=180\nHeight=16\n");
        ui.WriteScheme<KUiPlayerBar>("[Main]\nLeft=700\nTop=0\nWidth=10\nHeight=10\n");
        // Same size as the life control in the scheme, so the visible part of the picture can be
        // checked in pixels: 80 is full.
        ui.shell.AddImage("\\spr\\team\\life.spr", 80, 6);
        // The client's own level, against which the skull rule is measured: 69 is 19 above it and
        // 70 is 20 above.
        world.queries[{QRY_PLAYER_NPC_VALUE, 0}] = 50;
        // The client's name sits at the start of the base info. The leader test lists a member
        // with this same name to stand for the player.
        std::strcpy(reinterpret_cast<char*>(world.baseInfo), "Minh");
    }
    // This body runs before the members are destroyed, so the windows close while the harness and
    // the world still exist.
    ~TeamTest() override {
        KUiTeamBar::CloseWindow(true);
        KUiTeamManage::CloseWindow(true);
        KUiTextInput::CloseWindow(true);
        KUiPlayerBar::CloseWindow(true);
        PopupMenu_Cancel();
    }
    // In a team of `count` members; the client leads when leader is set.
    void SetTeam(int leader, int count, int mode = 1, int pick = 0, int exp = 0) {
        // Stays 1 even for a count of 0, so SetTeam(0, 0) describes an emptied team, not a client
        // outside one. Tests for a client without a team leave SetTeam out.
        world.inTeam = 1;
        // The order is the layout the windows read: leader, count, recruiting mode, a fixed 7,
        // loot rule, experience rule. Swapping two entries would still compile and give wrong
        // rules.
        const int32_t info[6] = {leader, count, mode, 7, pick, exp};
        std::memcpy(world.teamInfo, info, sizeof(info));
    }
    // Naming comes after opening because it works on the controls of the window just opened;
    // Shown, Enabled and clicks by name depend on it.
    KUiTeamManage* OpenManager() {
        KUiTeamManage* w = KUiTeamManage::OpenWindow(true);
        ui.NameControls(*w);
        return w;
    }
    bool Shown(const char* name) { return ui.Find(name)->IsVisible() != 0; }
    // False for a hidden control as well as for a disabled one. A test that means "visible but
    // disabled" has to check Shown too, as is done for Leave. The name must already be registered,
    // since the result of Find is used without a null check.
    bool Enabled(const char* name) { return ui.Find(name)->IsVisible() && !ui.Find(name)->IsDisabled(); }

    UiHarness ui;
    TeamWorldShell world;
};

// ------------------------------------------------------------------ team bar

TEST_F(TeamTest, BarShowsAtMostElevenMembersWithLevelSkullCaptainAndLife) {
    SetTeam(0, 13);
    // Twelve records are one more than the bar has slots, so the limit itself is tested. The first
    // three are replaced below with the special cases.
    for (int i = 0; i < 12; ++i) world.barMembers.push_back(Member(("M" + std::to_string(i)).c_str(), 10));
    world.barMembers[0] = Member("Lan", 50 + 19, 1, 2, 0, 130);
    world.barMembers[1] = Member("Cuc", 50 + 20, 0, 0, 9, 40);
    world.barMembers[2] = Member("", 30);
    KUiTeamBar* bar = KUiTeamBar::OpenWindow();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetShownCount(), 11);
    EXPECT_FALSE(bar->m_Slots[10].IsVisible() == 0);

    KUiTeamMemberInfo& lan = bar->m_Slots[0];
    EXPECT_EQ(Text(lan.m_Name), "Lan");
    EXPECT_EQ(Text(lan.m_Level), "69") << "19 levels above still shows the number";
    EXPECT_TRUE(lan.m_Level.IsVisible());
    EXPECT_FALSE(lan.m_Skeleton.IsVisible());
    // The mask drops the top byte and leaves the colour: 255,255,0 from CaptainTextColor is
    // 0xFFFF00. The ordinary name colour 0,255,0 gives 0x00FF00 for the next slot.
    EXPECT_EQ(lan.m_Name.GetTextColor() & 0xFFFFFF, 0xFFFF00u) << "the captain's colour";
    EXPECT_TRUE(lan.m_Captain.IsVisible());
    EXPECT_STREQ(lan.m_Captain.GetDrawParam().name, "\\spr\\team\\flag2.spr");
    EXPECT_STREQ(lan.m_Faction.GetDrawParam().name, "\\spr\\team\\f0.spr");
    EXPECT_EQ(lan.m_Life.GetPart().right, 80) << "life above 100 fills the bar";

    KUiTeamMemberInfo& cuc = bar->m_Slots[1];
    EXPECT_FALSE(cuc.m_Level.IsVisible()) << "20 levels above shows the skull";
    EXPECT_TRUE(cuc.m_Skeleton.IsVisible());
    EXPECT_FALSE(cuc.m_Captain.IsVisible());
    EXPECT_EQ(cuc.m_Name.GetTextColor() & 0xFFFFFF, 0x00FF00u);
    EXPECT_STREQ(cuc.m_Faction.GetDrawParam().name, "") << "a faction index beyond the four changes nothing";
    // 40 percent of the 80 pixel bar is 32.
    EXPECT_EQ(cuc.m_Life.GetPart().right, 32);

    // Hit test: 1 + the slot under the point.
    int x = 0, y = 0;
    bar->m_Slots[3].GetAbsolutePos(&x, &y);
    EXPECT_EQ(bar->PtInWindow(x + 5, y + 5, 0), 4);

    // The world says the team shrank: the bar follows.
    SetTeam(0, 0);
    KUiTeamManage::OpenWindow(false);
    world.barMembers.clear();
    ClientCallback().OnCoreNotify(NTF_TEAM_MONEY, 0, 0);
    // The bar pointer is used again after the notice, so the emptied bar must remain a live
    // object.
    EXPECT_EQ(bar->GetShownCount(), 0);
    for (auto& slot : bar->m_Slots) EXPECT_FALSE(slot.IsVisible());
}

// What the bar hides of the world: its shown slots, one row each, not the
// frame kept for eleven (the world shows through the rest, and what stands
// there keeps its name), with all that their parts draw; a bar with a picture of
// its own hides its frame.
TEST_F(TeamTest, BarHidesOnlyItsShownSlotsFromTheWorld) {
    SetTeam(0, 3);
    // The team info says three members but one record is given. The covered area follows the
    // records: one slot, from 100 to 100 + 28 = 128.
    world.barMembers = {Member("Lan", 40)};
    KUiTeamBar* bar = KUiTeamBar::OpenWindow();
    ASSERT_NE(bar, nullptr);
    // Starts from an empty list on each call, so a result holds nothing from an earlier one. The
    // four numbers are left, top, right and bottom.
    auto cover = [&] {
        std::vector<int32_t> out;
        bar->GetCover(&out);
        return out;
    };
    // The scheme: the bar at (0, 100), 120 x 330; slots 120 x 28, 30 apart.
    EXPECT_EQ(cover(), (std::vector<int32_t>{0, 100, 120, 128}));
    world.barMembers = {Member("Lan", 40), Member("Cuc", 40)};
    bar->LoadTeam();
    // One rectangle spans both slots, including the gap of 2 between them: the second slot starts
    // at 130 and ends at 158.
    EXPECT_EQ(cover(), (std::vector<int32_t>{0, 100, 120, 158}));
    SetTeam(0, 0);
    world.barMembers.clear();
    bar->LoadTeam();
    EXPECT_TRUE(cover().empty()) << "no member shown, nothing hidden";
    bar->SetImage(IMAGE_TYPE_SPRITE, "\\spr\\team\\life.spr", false);
    // With a picture of its own the bar hides its whole frame even with no member shown: 100 + 330
    // = 430.
    EXPECT_EQ(cover(), (std::vector<int32_t>{0, 100, 120, 430}));
    // A part of a shown slot whose picture reaches past the slot (a faction
    // picture 32 high on a slot 28 high) hides the world there too.
    bar->SetImage(IMAGE_TYPE_SPRITE, "", false);
    ui.shell.AddImage("\\spr\\team\\f1.spr", 16, 32);
    SetTeam(0, 3);
    // Member gives faction 1 by default, so this slot draws the 32 high picture registered above.
    // It starts at the top of the slot and ends at 132, past the slot's own end at 128.
    world.barMembers = {Member("Lan", 40)};
    bar->LoadTeam();
    EXPECT_EQ(cover(), (std::vector<int32_t>{0, 100, 120, 132}));
}

TEST_F(TeamTest, BarNoticeUpdatesMembersOrOpensTheBar) {
    SetTeam(0, 2);
    world.barMembers = {Member("Lan", 60, 0, 0, 1)};
    KUiTeamManage::OpenWindow(false);
    ClientCallback().OnCoreNotify(NTF_TEAM_BAR, 0, 0);
    KUiTeamBar* bar = KUiTeamBar::GetIfVisible();
    ASSERT_NE(bar, nullptr) << "the notice without a value opens the bar";
    EXPECT_EQ(Text(bar->m_Slots[0].m_Level), "60");
    ClientCallback().OnCoreNotify(NTF_TEAM_BAR, 3, 0);
    // The world's record still says level 60 and faction 1, so the 0 and the missing picture come
    // from the notice with value 3 and not from reading the members again.
    EXPECT_EQ(Text(bar->m_Slots[0].m_Level), "0");
    EXPECT_STREQ(bar->m_Slots[0].m_Faction.GetDrawParam().name, "");
}

TEST_F(TeamTest, RightClickOnAMemberOpensThePlayerMenuInOrOutOfSight) {
    SetTeam(0, 3);
    world.barMembers = {Member("Lan", 40), Member("Cuc", 40)};
    // Cuc alone is in view, under index 9, so the two clicks below take the two different paths.
    world.inView = {TeamWorldShell::Entry("Cuc", 9)};
    KUiTeamBar* bar = KUiTeamBar::OpenWindow();
    ui.Name(&bar->m_Slots[0].m_Name, "lan");
    ui.Name(&bar->m_Slots[1].m_Name, "cuc");

    ui.RightClick("lan");
    ASSERT_NE(PopupMenu_Current(), nullptr);
    EXPECT_STREQ(KUiGameSpace::Instance().MenuTarget().szName, "Lan");
    EXPECT_EQ(KUiGameSpace::Instance().MenuTarget().nIndex, -1) << "out of sight";
    EXPECT_EQ(KUiGameSpace::Instance().MenuTarget().uId, 0u);
    PopupMenu_Cancel();

    ui.RightClick("cuc");
    EXPECT_EQ(KUiGameSpace::Instance().MenuTarget().nIndex, 9) << "in view: the character found by name";
    // Each right click makes one search by name, also for the member who is not found and gets
    // index -1 and id 0.
    EXPECT_EQ(world.searched, (std::vector<std::string>{"Lan", "Cuc"}));
}

// -------------------------------------------------------------- team manager

TEST_F(TeamTest, NotInATeamOffersCreationUnderTheAnnouncementAndChosenRules) {
    world.nearby = {TeamWorldShell::Entry("Hoa", 4), TeamWorldShell::Entry("Dao", 5, 1)};
    KUiTeamManage* w = OpenManager();
    ASSERT_TRUE(w->IsVisible());
    EXPECT_EQ(Text(w->m_TeamFlag), "Kh\xABng tuy\xD3n");
    EXPECT_TRUE(Enabled("BtnCreate"));
    EXPECT_TRUE(Enabled("BtnTeamInfo"));
    EXPECT_TRUE(Shown("Leave"));
    // Leave stays visible but disabled outside a team, while Dismiss is hidden. The leader test
    // shows the two changing places once the leader is alone.
    EXPECT_FALSE(Enabled("Leave"));
    EXPECT_FALSE(Shown("Dismiss"));
    EXPECT_EQ(w->m_Nearby.GetCount(), 2);
    EXPECT_EQ(w->m_Members.GetCount(), 0);

    // The announcement from the text input; a 32-character text is refused.
    ui.Click("BtnTeamInfo");
    ASSERT_NE(KUiTextInput::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiTextInput::GetIfVisible()->Mode(), 1);
    ui.Advance(301);
    ui.KeyDown(VK_ESCAPE);
    ASSERT_EQ(KUiTextInput::GetIfVisible(), nullptr);
    EXPECT_FALSE(w->IsDisabled());
    // The result is handed straight to the window as the text input would send it: kNoticeParam
    // says which question is answered and the last parameter carries the text.
    w->WndProc(WND_NOTIFY_RESULT, KUiTeamManage::kNoticeParam, WndTextToParam("Di san boss"));
    EXPECT_EQ(Text(w->m_TeamInfo), "Di san boss");
    const std::string tooLong(32, 'x');
    w->WndProc(WND_NOTIFY_RESULT, KUiTeamManage::kNoticeParam, WndTextToParam(tooLong.c_str()));
    // The refused text leaves the earlier announcement in place instead of clearing or cutting it.
    EXPECT_STREQ(w->GetNotice().szName, "Di san boss");

    // Rules chosen before creation travel with the request.
    ui.Click("BtnCaptainPick");
    ui.Click("BtnAverageExp");
    EXPECT_TRUE(w->m_CaptainPick.IsButtonChecked());
    EXPECT_FALSE(w->m_AllPick.IsButtonChecked());
    ui.Click("BtnCreate");
    EXPECT_STREQ(world.notice.szName, "Di san boss");
    // 1 stands for the captain's pick here and for the average experience rule on the next line.
    EXPECT_EQ(world.notice.nPickMode, 1);
    EXPECT_EQ(world.notice.nExpMode, 1);
    EXPECT_EQ(world.Requests(), (std::vector<int>{TACT_SET_PICK_MODE, TACT_SET_EXP_MODE, TACT_CREATE}));

    // A nearby player who leads a joinable team: apply; another: invite.
    w->m_Nearby.SetCurSel(1);
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Nearby), 1);
    EXPECT_TRUE(Enabled("BtnApplyJoin"));
    // Invite and apply exclude each other: choosing a player who leads a joinable team hides
    // Invite, and clearing the selection hides the apply button and disables Invite.
    EXPECT_FALSE(Shown("Invite"));
    ui.Click("BtnApplyJoin");
    EXPECT_STREQ(world.target.szName, "Dao");
    w->m_Nearby.SetCurSel(0);
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Nearby), 0);
    EXPECT_TRUE(Enabled("Invite"));
    ui.Click("Invite");
    EXPECT_STREQ(world.target.szName, "Hoa");
    EXPECT_STREQ(world.notice.szName, "Di san boss");
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Nearby), -1);
    EXPECT_FALSE(Enabled("Invite"));
    EXPECT_FALSE(Shown("BtnApplyJoin"));

    // The invitation from the world view's player menu carries the same text.
    char notice[64] = {};
    // Asks through the registered window operation, not the window pointer. A result above 0 means
    // that a text was written to the buffer.
    EXPECT_GT(UiCall<UIOP(KUiTeamManage, GetTeamNotice)>(notice, sizeof(notice)), 0);
    EXPECT_STREQ(notice, "Di san boss");
}

TEST_F(TeamTest, LeaderManagesMembersButNeverThemself) {
    KUiPlayerBar::OpenWindow();  // holds the client's name
    SetTeam(1, 3, 1, 1, 0);
    world.members = {TeamWorldShell::Entry("Minh", 1), TeamWorldShell::Entry("Lan", 2),
                     TeamWorldShell::Entry("Cuc", 3)};
    KUiTeamManage* w = OpenManager();
    EXPECT_EQ(Text(w->m_TeamFlag), "Tuy\xD3n ng\xAD\xEAi");
    EXPECT_TRUE(w->m_CaptainFlag.IsVisible());
    EXPECT_STREQ(w->m_CaptainFlag.GetDrawParam().name, "\\spr\\team\\mode1.spr");
    EXPECT_FALSE(Enabled("BtnCreate"));
    EXPECT_TRUE(Enabled("Leave"));
    EXPECT_FALSE(Shown("Dismiss"));
    EXPECT_EQ(w->m_Members.GetCount(), 3);
    EXPECT_TRUE(w->m_CaptainPick.IsButtonChecked());

    // Row 0 is the client, row 1 another member, -1 is no selection and 7 lies beyond the three
    // rows. Kick and Appoint may be enabled for row 1 alone.
    struct Case {
        int index;
        bool may;
    } cases[] = {{0, false}, {1, true}, {-1, false}, {7, false}};
    for (const Case& c : cases) {
        w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Members), c.index);
        EXPECT_EQ(Enabled("Kick"), c.may) << c.index;
        EXPECT_EQ(Enabled("Appoint"), c.may) << c.index;
    }
    // The last case left Kick disabled. Selecting row 2 has to make it usable again with no notice
    // sent by hand.
    w->m_Members.SetCurSel(2);
    // Forgets the calls made so far, so the list compared below holds just the requests of the
    // following clicks.
    world.calls.clear();
    ui.Click("Kick");
    EXPECT_STREQ(world.target.szName, "Cuc");
    ui.Click("Appoint");
    ui.Click("Leave");
    // Pressing the loot rule already in force sends nothing.
    ui.Click("BtnCaptainPick");
    EXPECT_TRUE(w->m_CaptainPick.IsButtonChecked());
    ui.Click("BtnAllPick");
    // Five clicks give four requests: the captain's pick was already in force, so the single loot
    // request comes from BtnAllPick.
    EXPECT_EQ(world.Requests(), (std::vector<int>{TACT_KICK, TACT_APPOINT_LEADER, TACT_LEAVE, TACT_SET_PICK_MODE}));

    // The recruiting-mode menu: the second entry renames with mode 1.
    ui.Click("BtnTeamFlag");
    ASSERT_NE(PopupMenu_Current(), nullptr);
    // The entry takes the colour of the TxtTeamFlag section: 10,20,30 is 0x0A, 0x14, 0x1E.
    EXPECT_EQ(PopupMenu_Current()->Items()[1].uTextColor & 0xFFFFFF, 0x0A141Eu);
    PopupMenu_SelectItem(1, true);
    EXPECT_EQ(world.Calls("TeamAction").back().args[0], TACT_RENAME);
    EXPECT_EQ(world.Calls("TeamAction").back().args[2], 1);

    // Alone in the team: dissolve instead of leave.
    SetTeam(1, 1);
    // The notice carries a pointer to the team info, so SetTeam has to fill it in first.
    ClientCallback().OnCoreNotify(NTF_TEAM_CHANGED, reinterpret_cast<intptr_t>(world.teamInfo), 0);
    EXPECT_FALSE(Shown("Leave"));
    EXPECT_TRUE(Enabled("Dismiss"));
}

TEST_F(TeamTest, MemberWhoDoesNotLeadMayOnlyLeaveOrApply) {
    KUiPlayerBar::OpenWindow();
    // Mode 5 has no flag picture in the scheme. Both rules are 1, so the all-pick and classic
    // presses below ask for a real change, and their silence cannot come from the rule being in
    // force already.
    SetTeam(0, 2, 5, 1, 1);
    world.members = {TeamWorldShell::Entry("Lan", 2), TeamWorldShell::Entry("Minh", 1)};
    world.nearby = {TeamWorldShell::Entry("Hoa", 4)};
    KUiTeamManage* w = OpenManager();
    EXPECT_EQ(Text(w->m_TeamFlag), "") << "an unknown mode names nothing";
    EXPECT_FALSE(w->m_CaptainFlag.IsVisible());
    EXPECT_FALSE(Enabled("BtnCaptainPick"));
    EXPECT_TRUE(Enabled("Leave"));
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Members), 0);
    // Row 0 is Lan, not the client, so Kick is refused here for lack of leadership and not by the
    // rule against choosing oneself.
    EXPECT_FALSE(Enabled("Kick"));
    w->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&w->m_Nearby), 0);
    EXPECT_FALSE(Shown("Invite"));
    world.calls.clear();
    // The clicks go straight to the window procedure, past the disabled or hidden buttons, so the
    // handlers' own checks are what must refuse them.
    w->WndProc(WND_NOTIFY_CLICK, WndToParam(&w->m_AllPick), 0);
    w->WndProc(WND_NOTIFY_CLICK, WndToParam(&w->m_ClassicExp), 0);
    w->WndProc(WND_NOTIFY_CLICK, WndToParam(&w->m_Create), 0);
    w->WndProc(WND_NOTIFY_CLICK, WndToParam(&w->m_ApplyJoin), 0);
    EXPECT_TRUE(world.Requests().empty()) << "rules, creation and applications are not the member's";
    // An application reaches the world as a call of its own name, so it is counted apart from the
    // list of requests.
    EXPECT_EQ(world.Count("ApplyJoinTeam"), 0);
}

TEST_F(TeamTest, PersonalSwitchesDriveTheBarAndAutoAcceptAndAreSaved) {
    KUiTeamManage* w = OpenManager();
    KHeldIni settings(g_CreateIniFile());
    settings.Get()->WriteInteger("TeamManager", "ShowTeamBar", 0);
    settings.Get()->WriteInteger("TeamManager", "AutoReplyInvite", 1);
    // Loading takes effect at once: the world's auto-accept is set and the switch for the bar is
    // cleared without a click.
    UiCall<UIOP(KUiTeamManage, LoadPrivateSetting)>(settings.Get());
    EXPECT_EQ(world.autoAccept, 1);
    EXPECT_FALSE(w->m_ShowTeamBar.IsButtonChecked());

    ui.Click("BtnShowTeamBar");
    EXPECT_NE(KUiTeamBar::GetIfVisible(), nullptr);
    ui.Click("BtnShowTeamBar");
    // The second click undoes the first, which is why 0 is the value expected from the save below.
    EXPECT_EQ(KUiTeamBar::GetIfVisible(), nullptr);
    ui.Click("BtnAutoReplyInvite");
    EXPECT_EQ(world.autoAccept, w->m_AutoReplyInvite.IsButtonChecked());

    // A second, fresh ini, so the values read back come from the save and not from the settings
    // written above.
    KHeldIni saved(g_CreateIniFile());
    UiCall<UIOP(KUiTeamManage, SavePrivateSetting)>(saved.Get());
    // -1 is neither switch state, so a key the save left out would show up as a failure.
    int show = -1, reply = -1;
    saved.Get()->GetInteger("TeamManager", "ShowTeamBar", -1, &show);
    saved.Get()->GetInteger("TeamManager", "AutoReplyInvite", -1, &reply);
    EXPECT_EQ(show, 0);
    EXPECT_EQ(reply, w->m_AutoReplyInvite.IsButtonChecked());

    ui.Click("Cancel");
    EXPECT_EQ(KUiTeamManage::GetIfVisible(), nullptr);
    // Cancel takes the window off the screen but keeps the object, so it can still be found
    // without opening it again.
    EXPECT_NE(KUiTeamManage::Existing(), nullptr);
}

}  // namespace
