// The login road through the real windows: the notice board, the server
// list, the login window, the connection box, the character selection and
// the game server's handshake, driven by input at the window-tree root
// against a fake gateway and game server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "login/KUiConnectInfo.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLogin.h"
#include "login/KUiLoginOpeners.h"
#include "login/KUiNewPlayer.h"
#include "login/KUiNotice.h"
#include "login/KUiSelPlayer.h"
#include "login/KUiSelServer.h"
#include "login/KUiSysMenu.h"
#include "services/UiWindowOpeners.h"
#include "support/net_login_fixture.h"
#include "support/ui_harness.h"
#include "ui/widgets/KWndList3.h"

namespace {

// Hooks that open the windows through the table of window openers, as the
// game's hooks do.
class RoutingHooks : public KUiHooks {
public:
    // Registers this object as the process-wide hooks, and the destructor clears them again. Calls
    // made through the hooks between these two points reach the App's window openers, so the
    // windows under test open one another without the test's help.
    RoutingHooks() { SetUiHooks(this); }
    ~RoutingHooks() override { SetUiHooks(nullptr); }
    void OpenStartScreen() override { App().WindowOpeners().OpenStartScreen(); }
    void OpenServerSelection() override { App().WindowOpeners().OpenServerSelection(); }
    void CloseLoginMenu() override { App().WindowOpeners().CloseLoginMenu(); }
    void OpenLoginMenu() override { App().WindowOpeners().OpenLoginMenu(); }
    void LeaveCharacterSelection() override { App().WindowOpeners().LeaveCharacterSelection(); }
    void OpenCharacterSelection(int n) override { App().WindowOpeners().OpenCharacterSelection(n); }
    void ShowConnectInfo(int m, int f, int r) override { App().WindowOpeners().ShowConnectInfo(m, f, r); }
    void HideServerSelection() override { App().WindowOpeners().HideServerSelection(); }
    void CloseWindowsOnTimeout(int s) override { App().WindowOpeners().CloseWindowsOnTimeout(s); }
    // Entering the game is recorded in the flag instead of being routed to the window openers,
    // unlike the other overrides here.
    void UiEnterGame() override { entered = true; }
    bool entered = false;
};

// Each row is a path and the ini text written there by SetUp. Both sit in arrays of 400
// characters, terminator included, so a longer layout text does not compile until the size is
// raised. The section names matter as much as the numbers: the tests find the controls by them
// after NameControls.
const char kLayouts[][2][400] = {
    {"\\ui\\001a\\Notice.ini",
     "[Main]\nLeft=200\nTop=100\nWidth=400\nHeight=300\n[NoticeList]\nWidth=300\nHeight=100\n"
     "[CloseBtn]\nLeft=150\nTop=250\nWidth=96\nHeight=24\n[NoticeInfo]\n1=Welcome\n"},
    {"\\ui\\001a\\SelectServer.ini",
     "[Main]\nLeft=200\nTop=100\nWidth=360\nHeight=300\n[RegionList_0]\nLeft=10\nTop=10\nWidth=120\nHeight=200\n"
     "Font=12\n[ServerList]\nLeft=150\nTop=10\nWidth=190\nHeight=200\nFont=12\n"
     "[Login]\nLeft=150\nTop=250\nWidth=96\nHeight=24\n[BtnExit]\nLeft=250\nTop=250\nWidth=96\nHeight=24\n"},
    {"\\ui\\001a\\ConnectInfo.ini",
     "[RuningImgBg]\nLeft=250\nTop=250\nWidth=300\nHeight=110\n[ConfirmBtn]\nLeft=100\nTop=76\nWidth=96\nHeight=24\n"
     "[CancelDelRole]\nLeft=160\nTop=76\nWidth=96\nHeight=24\n[DelRole]\nLeft=40\nTop=76\nWidth=96\nHeight=24\n"
     "[Password]\nLeft=60\nTop=44\nWidth=180\nHeight=20\nPassword=1\n"
     "[Message]\nFont=12\nPos=16,14\nSize=268,50\n"},
    {"\\ui\\001a\\login\\UiSysMenu.ini",
     "[Main]\nLeft=600\nTop=100\nWidth=120\nHeight=120\n[BtnRegister]\nLeft=10\nTop=10\nWidth=96\nHeight=24\n"
     "[BtnChangePassword]\nLeft=10\nTop=40\nWidth=96\nHeight=24\n[BtnBack]\nLeft=10\nTop=70\nWidth=96\nHeight=24\n"
     "RegisterUrl=https://example.test/register\n"},
    {"\\ui\\001a\\login\\UiLogin.ini",
     "[Main]\nLeft=250\nTop=150\nWidth=300\nHeight=200\n[Account]\nLeft=80\nTop=20\nWidth=180\nHeight=20\nType=1\n"
     "[Password]\nLeft=80\nTop=50\nWidth=180\nHeight=20\nType=1\nPassword=1\n"
     "[LoginBtn]\nLeft=100\nTop=150\nWidth=96\nHeight=24\n[RememberBtn]\nLeft=80\nTop=80\nWidth=16\nHeight=16\n"
     "[AccountListBtn]\nLeft=262\nTop=20\nWidth=20\nHeight=20\n[AccountList]\nLeft=80\nTop=40\nWidth=180\n"
     "Height=100\nFont=12\n"},
    {"\\ui\\001a\\login\\virtualkeyboard.ini",
     "[Main]\nLeft=200\nTop=400\nWidth=398\nHeight=128\nFrameFly=4\n[Key]\nKeyWidth=28\nKeyHeight=28\n"},
    {"\\ui\\001a\\login\\SelectPlayer.ini",
     "[SelRole]\nLeft=40\nTop=100\nWidth=720\nHeight=400\n[Ok]\nLeft=510\nTop=336\nWidth=96\nHeight=24\n"
     "[Cancel]\nLeft=610\nTop=336\nWidth=96\nHeight=24\n[Del]\nLeft=510\nTop=362\nWidth=96\nHeight=24\n"
     "[New]\nLeft=610\nTop=362\nWidth=96\nHeight=24\n[PlayListWnd]\nLeft=20\nTop=20\nWidth=220\nHeight=240\n"
     "DefaultSpace=70\n[BtnPlayer]\nWidth=220\nHeight=64\n[PlayerInfoBg]\nLeft=500\nTop=20\nWidth=210\n"
     "Height=300\n"},
};

// Puts a real window tree beside the fake gateway of the network fixture. Input goes in through
// ui, the windows react through routing, and the tests read what reached the gateway or answer in
// its place.
class LoginRoadTest : public NetLoginTest {
protected:
    // The base SetUp runs first because the Config.ini copied below is read from its folder. The
    // ini files are written before a test sets a state, since that is what opens the first window
    // and makes it read its layout.
    void SetUp() override {
        NetLoginTest::SetUp();
        RegisterLoginWindows();
        // Copies the network fixture's Config.ini into the harness's files, so both sides work
        // from the same text.
        ui.WriteFile("\\Config.ini", folder.Read("\\Config.ini"));
        for (const auto& l : kLayouts) ui.WriteFile(l[0], l[1]);
        // Keys under InfoString are the message numbers that the tests compare with
        // GetMessageNumber. Number 4 is left out, and GatewayAnswersShowTheirMessages relies on
        // that: a number without a text shows an empty one. The %d of number 7 is filled in when
        // the message is shown.
        ui.WriteFile("\\settings\\misc\\ui.ini",
                     "[Main]\nAutoReconnectHideTimes=3\n[InfoString]\n1=Connecting\n2=Checking the account\n"
                     "3=No connection\n6=Wrong password\n7=Busy, %d tries left\n11=Reading the characters\n"
                     "12=Entering the world\n16=Bad account name\n17=Enter account and password\n");
        // One server in one named region keeps the choice certain: Enter in the server list can
        // pick just this entry. The region list still counts two rows, as RegionCount says.
        ui.WriteFile("\\Settings\\ServerIPList.ini",
                     "[List]\nRegionCount=2\nRegion_1=Local\n[Region_1]\nCount=1\n1_Title=Local test - fast\n"
                     "1_Address=127.0.0.1\n1_State=1\n");
        // The remembered region selects row 1 of the region list when the window opens, and with
        // it the one server. Without it the Enter pressed by the tests might not find a selected
        // server.
        ui.WriteFile("\\user\\uicommon.ini", "[Login]\nSelServerRegion=1\n");
        // The state machine and the login object live outside the fixture, so both are put back to
        // a start without a chosen server before the test begins.
        ResetStateMachineForTests();
        App().Login().SelectServer(nullptr);
    }
    // The windows go first, while the harness, the hooks and the network fixture still stand. The
    // members ui and routing are destroyed after this method has returned.
    void TearDown() override {
        DestroyLoginWindows();
        NetLoginTest::TearDown();
    }

    // Runs frames of the network agent and the window tree until done.
    bool Frames(const std::function<bool()>& done, int timeoutMs = 10000) {
        // A round moves the harness's clock on by 20 ms and walks one frame before it asks done,
        // so five rounds are 100 ms for the windows. The timeout is handed to Pump. Callers assert
        // the result, because running out of time is reported as false and does not fail the test
        // by itself.
        return Pump(
            [&] {
                ui.Advance(20);
                ui.FrameWalk();
                return done();
            },
            timeoutMs);
    }

    // Walks from the start state to the visible server list, the common opening of the tests
    // below. The ASSERT macros in a void helper leave just the helper, so after a failure here the
    // calling test goes on with its next line.
    void OpenServerList() {
        SetState(CLIENT_STATE_INIT);
        KUiNotice* notice = KUiNotice::GetIfVisible();
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(KUiInitBackground::GetIfVisible(), nullptr);
        // Gives the controls of this window their layout section names, which Find, Get and Click
        // then look up. It has to be repeated for each window, once that window exists.
        ui.NameControls(*notice);
        char text[32] = {};
        // The expected 7 is the length of "Welcome" without its terminator, taken from entry 1 of
        // NoticeInfo in the layout.
        EXPECT_EQ(ui.Get<KWndMessageListBox>("NoticeList")->GetOneMessage(0, text, sizeof(text), false), 7);
        EXPECT_STREQ(text, "Welcome");
        // Closing the notice board is what moves the state on to the server selection, checked
        // after one frame.
        ui.Click("CloseBtn");
        ui.FrameWalk();
        ASSERT_EQ(GetCurrentState(), CLIENT_STATE_SELSVR);
        ASSERT_NE(KUiSelServer::GetIfVisible(), nullptr);
    }

    // A key after a pause: the root drops a key repeated within 300 ms.
    void Key(UINT vk) {
        ui.Advance(400);
        ui.KeyDown(vk);
    }

    // Types the account (unless the window remembered it and put the focus
    // on the password) and the password, each ended by Enter.
    void LogIn(const std::string& account, const std::string& password) {
        KUiLogin* login = KUiLogin::GetIfVisible();
        ASSERT_NE(login, nullptr);
        ui.NameControls(*login);
        // When the window has already put the focus on the password, typing the account would put
        // it into the wrong edit. The account argument is then unused and the remembered one is
        // sent.
        if (WndRoot_GetFocus() == ui.Find("Account")) {
            ui.Type(account);
            Key(VK_RETURN);
        }
        EXPECT_EQ(WndRoot_GetFocus(), ui.Find("Password"));
        ui.Type(password);
        // Enter in the password edit starts the login, which hides the login window. The helper
        // does not wait for an answer, so the caller reads the request from the gateway next.
        Key(VK_RETURN);
    }

    // The harness is declared before the hooks, so it is built first and destroyed last. The hooks
    // are thereby taken down while the window tree still exists.
    UiHarness ui;
    RoutingHooks routing;
};

// Plays one whole login by keyboard and mouse. At each stage the test checks the frame the client
// sent, sends the answer itself, and runs frames until the next window or status appears.
TEST_F(LoginRoadTest, FromTheNoticeBoardToTheGameServerHandshake) {
    OpenServerList();
    ui.NameControls(*KUiSelServer::GetIfVisible());
    EXPECT_EQ(ui.Get<KWndList3>("RegionList_0")->GetCount(), 2);
    EXPECT_EQ(ui.Get<KWndList3>("RegionList_0")->GetCurSel(), 1);
    EXPECT_EQ(ui.Get<KWndList3>("ServerList")->GetCount(), 1);
    EXPECT_EQ(ui.Get<KWndList3>("ServerList")->GetCurSel(), 0);

    // Enter chooses the selected server: the connection box, then the login.
    Key(VK_RETURN);
    // The client dials the gateway as soon as a server is chosen. The server list has gone at
    // once, while the login window needs further frames to take in the finished connection.
    ASSERT_TRUE(gateway.WaitConnection());
    EXPECT_EQ(KUiSelServer::GetIfVisible(), nullptr);
    ASSERT_TRUE(Frames([] { return KUiLogin::GetIfVisible() != nullptr; }));
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_LOGIN);
    EXPECT_NE(KUiSysMenu::GetIfVisible(), nullptr);
    ui.NameControls(*KUiLogin::GetIfVisible());
    EXPECT_EQ(WndRoot_GetFocus(), ui.Find("Account"));

    // The account is typed with a capital so that the lower-cased form in the frame proves the
    // conversion.
    LogIn("Player", kPassword);
    std::vector<uint8_t> req;
    ASSERT_TRUE(gateway.ReadFrame(&req));
    const std::string bytes(req.begin(), req.end());
    EXPECT_NE(bytes.find("player"), std::string::npos) << "the account goes out lower-cased";
    EXPECT_EQ(bytes.find(kPassword), std::string::npos) << "the password never goes out as it was typed";
    // What the frame carries for the password is the fixture's block, so both sides must build it
    // in the same way for the account to be accepted.
    EXPECT_NE(bytes.find(block), std::string::npos);
    ASSERT_NE(KUiConnectInfo::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiConnectInfo::GetIfVisible()->GetMessageNumber(), 2);
    EXPECT_EQ(KUiLogin::GetIfVisible(), nullptr);

    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    // The role list is held back until the acceptance has been handled, so the client meets the
    // two answers one after the other in the order of the login.
    ASSERT_TRUE(Frames([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    ASSERT_TRUE(gateway.SendFrame(RoleList(2, {"Alpha", "Beta"})));
    ASSERT_TRUE(Frames([] { return KUiSelPlayer::GetIfVisible() != nullptr; }));
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELCHAR);
    KUiSelPlayer* sel = KUiSelPlayer::GetIfVisible();
    EXPECT_EQ(sel->GetRoleCount(), 2);
    // The first character is selected when the window opens, which is why the test goes on to
    // choose the second: a selection that ignored the click would send "Alpha".
    EXPECT_EQ(sel->GetSelected(), 0);
    ui.NameControls(*sel);
    // Slots count from 0, so index 1 is the second character. The button is reached through the
    // list's array and given a name by hand further down, so that Click can find it.
    KWndPlayerButton& beta = ui.Get<KUiSelPlayer_List>("PlayListWnd")->m_Buttons[1];
    EXPECT_STREQ(beta.m_Name.GetTextPtr(), "Beta");
    EXPECT_FALSE(ui.Find("New")->IsDisabled());

    // The second character, then Enter.
    ui.Name(&beta, "Beta");
    ui.Click("Beta");
    EXPECT_EQ(sel->GetSelected(), 1);
    // Moves the pointer away from the character window, whose corner is at 40,100, so that Enter
    // has to act on the selection and not on what lies under the pointer.
    ui.MouseMove(5, 5);
    Key(VK_RETURN);
    std::vector<uint8_t> select;
    ASSERT_TRUE(gateway.ReadFrame(&select));
    // The exact size is asserted before the bytes are indexed. The name starts at offset 33, which
    // leaves 65 - 33 = 32 bytes for it, terminator included, and it is read as a C string.
    ASSERT_EQ(select.size(), 65u);
    EXPECT_EQ(select[0], 'b');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&select[33])), "Beta");
    ASSERT_NE(KUiConnectInfo::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiConnectInfo::GetIfVisible()->GetMessageNumber(), 12);

    // A second listening peer plays the game server. Its port is not fixed but asked from the peer
    // and passed on in the gateway's answer.
    FakePeer game;
    // The address is the loopback one with its bytes in network order, as a little-endian machine
    // holds it in a 32-bit word.
    ASSERT_TRUE(gateway.SendFrame(GameServer("Beta", 5, 0x0100007F, game.Port())));
    ASSERT_TRUE(Frames([] { return App().Login().GetStatus() == LOGIN_S_GAME_CONNECTED; }));
    ASSERT_TRUE(game.WaitConnection());
    std::vector<uint8_t> hello;
    // The client speaks first on the new link: the handshake frame arrives without the game server
    // having sent anything.
    ASSERT_TRUE(game.ReadFrame(&hello));
    ASSERT_EQ(hello.size(), 17u);
    EXPECT_EQ(hello[0], 'B');
}

// The creation window as the game folder lays it out: a container over the
// series buttons' area, the gender choices in a container, the name edit on
// its background picture.
const char kNewPlayerLayout[] =
    "[NewPlayer]\nWidth=800\nHeight=600\n[Nativeplace]\n2=3\n"
    "[ButtonGroup]\nLeft=40\nTop=420\nWidth=300\nHeight=60\nPosCount=1\n0=40,420\n"
    "[Container]\nWidth=300\nHeight=60\n"
    "[Gold]\nLeft=10\nTop=18\nWidth=90\nHeight=24\nCheckBox=1\n"
    "[Water]\nLeft=105\nTop=18\nWidth=90\nHeight=24\nCheckBox=1\n"
    "[Fire]\nLeft=200\nTop=18\nWidth=90\nHeight=24\nCheckBox=1\n"
    "[GenderSelect]\nLeft=420\nTop=140\nWidth=340\nHeight=300\nPosCount=1\n0=420,140\n"
    "[EditBG]\nLeft=90\nTop=30\nWidth=180\nHeight=20\n"
    "[Name]\nLeft=94\nTop=32\nWidth=172\nHeight=16\nFont=12\nType=2\n"
    "[ContainerGender]\nLeft=90\nTop=70\nWidth=230\nHeight=110\n"
    "[Male]\nLeft=100\nTop=80\nWidth=64\nHeight=96\nCheckBox=1\n"
    "[Female]\nLeft=200\nTop=80\nWidth=64\nHeight=96\nCheckBox=1\n"
    "[OK]\nLeft=60\nTop=264\nWidth=96\nHeight=24\n[Cancel]\nLeft=184\nTop=264\nWidth=96\nHeight=24\n";

// Makes a character with clicks and typing alone, so it also proves that the containers and the
// edit's background let the mouse through to the controls they overlap.
TEST_F(LoginRoadTest, ANewCharacterIsMadeByMouse) {
    // This layout must be in place before New opens the creation window. Its Nativeplace entry 2=3
    // gives series 2 the starting level 3 that is checked in the frame at the end.
    ui.WriteFile("\\ui\\001a\\login\\NewPlayer.ini", kNewPlayerLayout);
    OpenServerList();
    Key(VK_RETURN);
    ASSERT_TRUE(gateway.WaitConnection());
    ASSERT_TRUE(Frames([] { return KUiLogin::GetIfVisible() != nullptr; }));
    LogIn("player", kPassword);
    std::vector<uint8_t> req;
    // The login request is not examined here but has to be read out, or the later ReadFrame would
    // return it in place of the creation request.
    ASSERT_TRUE(gateway.ReadFrame(&req));
    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    ASSERT_TRUE(Frames([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    ASSERT_TRUE(gateway.SendFrame(RoleList(1, {"Alpha"})));
    ASSERT_TRUE(Frames([] { return KUiSelPlayer::GetIfVisible() != nullptr; }));
    ui.NameControls(*KUiSelPlayer::GetIfVisible());
    ui.Click("New");
    KUiNewPlayer* create = KUiNewPlayer::GetIfVisible();
    ASSERT_NE(create, nullptr);
    ui.NameControls(*create);
    // The edit's background lies under the edit.
    EXPECT_EQ(ui.Find("EditBG")->GetNextWnd(), ui.Find("Name"));

    // The button lies inside the 300 by 60 area of Container. A click at its place must reach the
    // button, whose series number is 2.
    ui.Click("Water");
    EXPECT_EQ(create->GetRecord().Series, 2);
    EXPECT_TRUE(ui.Get<KWndButton>("Water")->IsButtonChecked());
    // The gender container spans 90 to 320 across and 70 to 180 down, and so covers this button at
    // 200,80 entirely.
    ui.Click("Female");
    EXPECT_EQ(create->GetRecord().Gender, 1);
    EXPECT_TRUE(ui.Get<KWndButton>("Female")->IsButtonChecked());
    // The edit lies within the rectangle of its background picture, so the focus shows that the
    // click found the edit and not the picture.
    ui.Click("Name");
    EXPECT_EQ(WndRoot_GetFocus(), ui.Find("Name"));
    ui.Type("Newcomer");
    EXPECT_STREQ(ui.Get<KWndEdit>("Name")->GetTextBuffer(), "Newcomer");
    ui.Paint();
    // Looks through the texts recorded by the last paint for one that is the whole name. A correct
    // buffer alone would not show that the name can be seen.
    bool drawn = false;
    for (const auto& t : ui.shell.texts) drawn |= t.text == "Newcomer";
    EXPECT_TRUE(drawn) << "the typed name is drawn";

    ui.Click("OK");
    std::vector<uint8_t> made;
    ASSERT_TRUE(gateway.ReadFrame(&made));
    // Fourteen bytes come before the name and a terminator follows it: 14 + 8 + 1 = 23 for
    // "Newcomer", so the frame grows with the length of the name.
    ASSERT_EQ(made.size(), 15u + 8u);
    EXPECT_EQ(made[10], 1) << "gender";
    EXPECT_EQ(made[11], 2) << "series";
    EXPECT_EQ(made[13], 3) << "the series' starting level";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&made[14])), "Newcomer");
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_CREATING);
}

// Checks that StartLogin turns these entries down by itself. One gateway connection serves the
// four cases and must stay silent to the end.
TEST_F(LoginRoadTest, RefusedAccountsNeverReachTheGateway) {
    // A forbidden character in the account gives message 16, and an empty account or password
    // gives 17.
    struct Case {
        std::string account, password;
        int message;
    } cases[] = {{"has space", "pw", 16}, {"under_score", "pw", 16}, {"", "pw", 17}, {"player", "", 17}};
    OpenServerList();
    Key(VK_RETURN);
    ASSERT_TRUE(gateway.WaitConnection());
    ASSERT_TRUE(Frames([] { return KUiLogin::GetIfVisible() != nullptr; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account + "|" + c.password);
        KUiLogin* login = KUiLogin::GetIfVisible();
        ASSERT_NE(login, nullptr);
        ui.NameControls(*login);
        // The texts are put into the edits directly and StartLogin is called, so the refusal must
        // come from there and not from the handling of keys.
        ui.Get<KWndEdit>("Account")->SetText(c.account.c_str());
        ui.Get<KWndEdit>("Password")->SetText(c.password.c_str());
        login->StartLogin();
        KUiConnectInfo* box = KUiConnectInfo::GetIfVisible();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetMessageNumber(), c.message);
        EXPECT_TRUE(box->HasConfirm());
        // The login window gives way to the box. The Enter below confirms it, and the next round
        // begins by asserting that the login window is visible again.
        EXPECT_EQ(KUiLogin::GetIfVisible(), nullptr);
        // Confirming leads back to the login window.
        Key(VK_RETURN);
        EXPECT_EQ(KUiConnectInfo::GetIfVisible(), nullptr);
    }
    std::vector<uint8_t> req;
    // Proves an absence, so it has to wait: nothing may arrive within 200 ms after the four
    // refusals.
    EXPECT_FALSE(gateway.ReadFrame(&req, 200));
}

// Sends a login, lets the gateway refuse it with a given result word, and checks the box's number,
// text and follow-up. The follow-up decides where Enter leads, and so whether another round can
// start.
TEST_F(LoginRoadTest, GatewayAnswersShowTheirMessages) {
    // The order of the cases matters. After the first two the login window returns over the same
    // gateway link, while the third ends that link and leads to the server list, so it must stay
    // last.
    struct Case {
        uint32_t word;
        int message;
        const char* text;
        int followUp;
    } cases[] = {
        {0x00050004, 6, "Wrong password", KUiConnectInfo::FOLLOW_LOGIN_AGAIN},
        {0x00050005, 7, "Busy, 5 tries left", KUiConnectInfo::FOLLOW_LOGIN_AGAIN},
        {0x00050002, 4, "", KUiConnectInfo::FOLLOW_SERVERS_1001},
    };
    OpenServerList();
    Key(VK_RETURN);
    ASSERT_TRUE(gateway.WaitConnection());
    ASSERT_TRUE(Frames([] { return KUiLogin::GetIfVisible() != nullptr; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_NE(KUiLogin::GetIfVisible(), nullptr);
        // From the second round on the window may have kept the account. LogIn settles that by
        // looking at the focus, so the rounds need no different treatment.
        LogIn("player", kPassword);
        std::vector<uint8_t> req;
        ASSERT_TRUE(gateway.ReadFrame(&req));
        ASSERT_TRUE(gateway.SendFrame(LoginResult(c.word, kAccount, block)));
        // Waits for the message number and not just for a visible box: the box is already up with
        // message 2 while the account is being checked.
        ASSERT_TRUE(Frames([&] {
            KUiConnectInfo* box = KUiConnectInfo::GetIfVisible();
            return box && box->GetMessageNumber() == c.message;
        })) << (KUiConnectInfo::Existing() ? KUiConnectInfo::Existing()->GetMessageNumber() : -1) << " status "
            << App().Login().GetStatus() << " result " << App().Login().PeekResult();
        KUiConnectInfo* box = KUiConnectInfo::GetIfVisible();
        EXPECT_EQ(box->GetFollowUp(), c.followUp);
        EXPECT_STREQ(box->GetMessageText(), c.text);
        EXPECT_TRUE(box->HasConfirm());
        Key(VK_RETURN);
    }
    // The last answer closed the gateway link: back to the server list.
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELSVR);
    EXPECT_NE(KUiSelServer::GetIfVisible(), nullptr);
}

}  // namespace
