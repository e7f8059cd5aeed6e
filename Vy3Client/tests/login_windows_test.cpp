// The login-stage windows on their own: the on-screen keyboard's lay-out,
// the recent-server list, name and account tests, data texts, the
// experience percentage, the message boxes and the connection box's status
// messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "app/KClientStates.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "engine/KIniFile.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiDisconnect.h"
#include "windows/dialogs/KUiInformation2.h"
#include "login/KUiInitBackground.h"
#include "context/KAppContext.h"
#include "support/app_fake_core_shell.h"
#include "login/KUiLogin.h"
#include "login/KUiLoginOpeners.h"
#include "login/KUiLoginShared.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "login/KUiNewPlayer.h"
#include "login/KUiPortrait.h"
#include "windows/KUiRoleNames.h"
#include "login/KUiSelPlayer.h"
#include "login/KUiSelServer.h"
#include "login/KUiVirtualKeyboard.h"
#include "net/KLogin.h"
#include "services/KClientCallback.h"
#include "services/KGameUiHooks.h"
#include "services/UiWindowRegistry.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "support/ui_harness.h"
#include "ui/KWndEdit.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndScrollBar.h"

namespace {

// --- on-screen keyboard ---------------------------------------------------------------

TEST(LoginKeyboard, EveryLayoutIsAPermutationWithTheEditKeysTogether) {
    // The keyboard is arranged without being opened, since the key positions do not need a window
    // tree. The generator has a fixed seed, so a failing arrangement comes back on the next run.
    KUiVirtualKeyboard kb;
    std::mt19937 random(7);
    // Samples the range 0 to 32767 in steps of 37, which makes 886 arrangements. The value is
    // printed with a failure so that the arrangement can be repeated.
    for (int a = 0; a < 32768; a += 37) {
        kb.Arrange(a, random);
        std::set<int> positions, cells;
        for (int k = 0; k < KUiVirtualKeyboard::KEY_COUNT; ++k) {
            positions.insert(kb.GetKey(k).position);
            cells.insert(kb.CellOfKey(k));
        }
        // Fifty different positions with 0 as the smallest and 49 as the largest leave no gap and
        // no double, so the layout is a permutation.
        ASSERT_EQ(positions.size(), 50u) << a;
        EXPECT_EQ(*positions.begin(), 0);
        EXPECT_EQ(*positions.rbegin(), 49);
        ASSERT_EQ(cells.size(), 50u) << a;
        const int s = kb.GetKey(KUiVirtualKeyboard::KEY_SHIFT).position;
        // The shift key's position fixes the group of three, as backspace and the re-arrange key
        // follow directly. Starting at 0 it takes positions 0 to 2, and starting at 47 it takes 47
        // to 49, the last one.
        EXPECT_TRUE(s == 0 || s == 8 || s == 39 || s == 47) << a;
        EXPECT_EQ(kb.GetKey(KUiVirtualKeyboard::KEY_BACK).position, s + 1);
        EXPECT_EQ(kb.GetKey(KUiVirtualKeyboard::KEY_RANGE).position, s + 2);
        // Every cell of the grid names exactly one key.
        for (int cell = 0; cell < 52; ++cell) ASSERT_GE(kb.KeyOfCell(cell), 0) << a << " " << cell;
        // The grid has 52 cells for 50 keys, so some cells must share a key. Backspace is one that
        // stretches: the cell to the right of its own still answers with backspace.
        EXPECT_EQ(kb.KeyOfCell(kb.CellOfKey(KUiVirtualKeyboard::KEY_BACK) + 1), KUiVirtualKeyboard::KEY_BACK);
    }
}

// Types through real mouse input on the keyboard's window and reads the result from the password
// edit. It covers shift, backspace, a release over another key, and the re-arrange key.
TEST(LoginKeyboard, KeysTypeIntoThePasswordEditWithShift) {
    UiHarness ui;
    ui.WriteFile("\\ui\\001a\\login\\virtualkeyboard.ini",
                 "[Main]\nLeft=0\nTop=300\nWidth=398\nHeight=128\nFrameFly=4\n[Key]\nKeyWidth=28\n"
                 "KeyNumFormat=\\spr\\num_%c.spr\nKeyCharFormat=\\spr\\sym_%d_%s%n.spr\n");
    // The edit is declared after its parent panel, so it is destroyed first and the panel never
    // holds a dead child.
    UiProbe panel(ui.log, "panel");
    KWndEdit32 password;
    panel.AppendChild(&password);
    WndRoot_AddWindow(&panel, 1);
    ASSERT_TRUE(ui.Layout("[P]\nWidth=300\nHeight=50\n[E]\nWidth=200\nHeight=20\nType=1\nPassword=1\n",
                          {{&panel, "P"}, {&password, "E"}}));
    {
        KUiVirtualKeyboard& kb = *ui.Open<KUiVirtualKeyboard>();
        // Names the edit that receives the characters. The keyboard is opened on its own here,
        // without a login window to do this for it.
        kb.SetTarget(&password);
        ASSERT_NE(KUiVirtualKeyboard::GetIfVisible(), nullptr);
        // Image names come from the data formats without acting as formats.
        EXPECT_STREQ(kb.GetKey(3).image.name, "\\spr\\num_1.spr");
        // Only the first placeholder takes the key's value, here 1. The %s and %n behind it stay
        // as plain characters, since a real format call would read arguments that do not exist.
        EXPECT_STREQ(kb.GetKey(40).image.name, "\\spr\\sym_1_%s%n.spr");
        // Turns a key into a screen point. The grid is 13 cells wide, so cell 15 is column 2 of
        // row 1. The 4 is the frame width from FrameFly, and the 5 moves the point off the cell's
        // edge. The cell is looked up on each call because the arrangement is random.
        auto centre = [&](int key) {
            const int cell = kb.CellOfKey(key);
            int x = 0, y = 0;
            kb.GetAbsolutePos(&x, &y);
            return std::pair<int, int>{x + 4 + (cell % 13) * kb.GetCellWidth() + 5,
                                       y + 4 + (cell / 13) * kb.GetCellHeight() + 5};
        };
        // Sends move, press and release at one point, since a key types when the button is
        // released.
        auto press = [&](int key) {
            auto [x, y] = centre(key);
            ui.MouseMove(x, y);
            ui.LButtonDown(x, y);
            ui.LButtonUp(x, y);
        };
        press(13);                              // a
        press(KUiVirtualKeyboard::KEY_SHIFT);   // shift on
        press(14);                              // B
        press(3);                               // !
        // Backspace removes the last character of the edit, so "aB!" becomes "aB" again.
        press(KUiVirtualKeyboard::KEY_BACK);    // removes "!"
        // Shift stays on after other keys have been typed. That is why key 15 gives a capital C
        // below.
        EXPECT_TRUE(kb.IsShiftOn());
        // Pressing one key and releasing over another types the pressed key.
        auto [x1, y1] = centre(15);
        // Key 16 is just the place where the button is released. The text grows by the C of key
        // 15, where it was pressed.
        auto [x2, y2] = centre(16);
        ui.MouseMove(x1, y1);
        ui.LButtonDown(x1, y1);
        ui.LButtonUp(x2, y2);
        EXPECT_STREQ(password.GetTextBuffer(), "aBC");
        // The re-arrange key lays the keys out anew without typing.
        press(KUiVirtualKeyboard::KEY_RANGE);
        EXPECT_STREQ(password.GetTextBuffer(), "aBC");
        // The keyboard is hidden while the edit it types into still exists, as both the edit and
        // the panel end with this test.
        kb.Hide();
    }
    password.ClearText(true);
}

// A tip host that records who owns the tip.
struct RecordingTip : KUiTipHost {
    // Clears the owner but leaves the text, so a test can still look at what was shown last.
    void Cancel() override { owner = nullptr; }
    void OnWindowGone(KWndWindow* w) override {
        // Another window's end must not take away a tip it does not own.
        if (owner == w) owner = nullptr;
    }
    bool IsOwner(KWndWindow* w) override { return owner == w; }
    void ShowText(KWndWindow* o, int, int, const char* t, int n, uint32_t) override {
        owner = o;
        // Copies by the given length, so the text does not have to end with a zero.
        text.assign(t, static_cast<size_t>(n));
    }
    void Step() override {}
    KWndWindow* owner = nullptr;
    std::string text;
};

TEST(LoginKeyboard, TheReArrangeKeyHasATip) {
    UiHarness ui;
    RecordingTip tip;
    // Installs the recorder for the time of this test. It is a local object, so the pointer has to
    // be cleared before the test returns or the services would keep a dangling one.
    g_UiServices.tip = &tip;
    ui.WriteFile("\\ui\\001a\\login\\virtualkeyboard.ini",
                 "[Main]\nLeft=0\nTop=300\nWidth=398\nHeight=128\nFrameFly=4\n");
    KUiVirtualKeyboard& kb = *ui.Open<KUiVirtualKeyboard>();
    // Gives a key's place as the packed position of a mouse message. The window stands at 0,300
    // with a frame of 4, and the numbers are added by hand because the messages go straight to
    // WndProc and not through the root.
    auto centre = [&](int key) {
        const int cell = kb.CellOfKey(key);
        return MAKE_POS_LPARAM(4 + (cell % 13) * kb.GetCellWidth() + 5, 300 + 4 + (cell / 13) * kb.GetCellHeight() + 5);
    };
    // Hovering over the re-arrange key shows the tip with the keyboard as its owner.
    kb.WndProc(WM_MOUSEHOVER, 0, centre(KUiVirtualKeyboard::KEY_RANGE));
    EXPECT_EQ(tip.owner, &kb);
    EXPECT_FALSE(tip.text.empty());
    // Moving to another key takes the tip away, although the pointer is still inside the keyboard.
    kb.WndProc(WM_MOUSEMOVE, 0, centre(20));
    EXPECT_EQ(tip.owner, nullptr);
    kb.WndProc(WM_MOUSEHOVER, 0, centre(KUiVirtualKeyboard::KEY_RANGE));
    // Leaving the window ends the tip too. The hover before it is needed so that there is a tip to
    // end.
    kb.WndProc(WND_MSG_MOUSE_LEAVE, 0, 0);
    EXPECT_EQ(tip.owner, nullptr);
    kb.Hide();
    g_UiServices.tip = nullptr;
}

TEST(LoginKeyboard, ComesWithThePasswordFocusAndGoesWithTheLoginWindow) {
    UiHarness ui;
    // The login object outlives a test. It is reset so that no account is remembered, which the
    // first focus check below depends on.
    App().Login().Reset();
    ui.WriteScheme<KUiLogin>(
        "[Main]\nWidth=400\nHeight=200\n[Account]\nLeft=10\nTop=10\nWidth=200\nHeight=20\nType=1\n"
        "[Password]\nLeft=10\nTop=40\nWidth=200\nHeight=20\nType=1\nPassword=1\n");
    ui.WriteScheme<KUiVirtualKeyboard>("[Main]\nLeft=0\nTop=300\nWidth=398\nHeight=128\nFrameFly=4\n");
    ui.Open<KUiLogin>();
    EXPECT_EQ(WndRoot_GetFocus(), ui.Find("Account")) << "no account remembered";
    EXPECT_EQ(KUiVirtualKeyboard::GetIfVisible(), nullptr);
    ui.Click("Password");
    // The keyboard is checked a frame after the focus has moved. The same holds below for its
    // going away.
    ui.FrameWalk();
    KUiVirtualKeyboard* kb = KUiVirtualKeyboard::GetIfVisible();
    ASSERT_NE(kb, nullptr) << "the password's focus brings the keyboard";
    // Its keys type into the password edit.
    const int cell = kb->CellOfKey(13);
    int x = 0, y = 0;
    kb->GetAbsolutePos(&x, &y);
    ui.Click(x + 4 + (cell % 13) * kb->GetCellWidth() + 2, y + 4 + (cell / 13) * kb->GetCellHeight() + 2);
    EXPECT_STREQ(ui.Get<KWndEdit>("Password")->GetTextBuffer(), "a");
    ui.Click("Account");
    ui.FrameWalk();
    EXPECT_EQ(KUiVirtualKeyboard::GetIfVisible(), nullptr) << "and the account's takes it away";
    ui.Click("Password");
    ui.FrameWalk();
    ASSERT_NE(KUiVirtualKeyboard::GetIfVisible(), nullptr);
    KUiLogin::CloseWindow(true);
    // No frame runs between the close and this check, so the keyboard must be deleted within
    // CloseWindow itself. It was opened again just before to make sure there was one.
    EXPECT_EQ(KUiVirtualKeyboard::Existing(), nullptr) << "deleted with the login window";
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    App().Login().Reset();
}

// --- recent servers ---------------------------------------------------------------------

struct RecentCase {
    // The name appears in the trace of a failing case, and the address is the server the player
    // chose.
    const char* name;
    const char* address;
    std::vector<std::string> expected;  // addresses 1..8 after the choice
};

// Puts a server into a recent list of eight and checks the new order. A new address pushes a8 off
// the end. Choosing a4 moves a1 to a3 down by one and leaves a5 to a8 where they were.
TEST(LoginServerList, ChosenServersMoveToTheTopOfTheRecentList) {
    const RecentCase cases[] = {
        {"already first", "a1", {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}},
        {"not listed", "new", {"new", "a1", "a2", "a3", "a4", "a5", "a6", "a7"}},
        {"entry 4", "a4", {"a4", "a1", "a2", "a3", "a5", "a6", "a7", "a8"}},
    };
    for (const RecentCase& c : cases) {
        SCOPED_TRACE(c.name);
        IIniFile* ini = g_CreateIniFile();
        // The stored count is 5 although eight entries follow. After the choice the count must be
        // 8, so the old value does not limit the list.
        ini->WriteInteger("Region_0", "Count", 5);
        for (int i = 1; i <= 8; ++i) {
            const std::string n = std::to_string(i);
            ini->WriteString("Region_0", (n + "_Title").c_str(), ("T" + n).c_str());
            ini->WriteString("Region_0", (n + "_Address").c_str(), ("a" + n).c_str());
        }
        KServerEntry server{};
        // The title carries blanks at both ends and a " - fast" tail, as a server list writes it.
        // The recent list stores the bare "New Land".
        std::snprintf(server.Title, sizeof(server.Title), "%s", " \tNew Land - fast ");
        std::snprintf(server.Address, sizeof(server.Address), "%s", c.address);
        PutRecentServer(ini, server);
        int count = 0;
        ini->GetInteger("Region_0", "Count", 0, &count);
        EXPECT_EQ(count, 8);
        for (int i = 1; i <= 8; ++i) {
            char addr[32] = {};
            ini->GetString("Region_0", (std::to_string(i) + "_Address").c_str(), "", addr, sizeof(addr));
            // Entries in the file count from 1 and the expected vector from 0, hence the shift by
            // one.
            EXPECT_EQ(addr, c.expected[static_cast<size_t>(i - 1)]) << i;
        }
        char title[64] = {};
        ini->GetString("Region_0", "1_Title", "", title, sizeof(title));
        // A server that is already first keeps its stored title T1. In the other two cases entry 1
        // takes the cleaned title of the chosen server.
        EXPECT_STREQ(title, std::string(c.address) == "a1" ? "T1" : (std::string(c.address) == "a4" ? "New Land" : "New Land"));
        ini->Release();
    }
}

// --- names, texts and numbers ---------------------------------------------------------------

TEST(LoginNames, AccountAndCharacterNameTests) {
    // Bytes go in as unsigned values. 0x80 is accepted and its neighbour 0x81 is not, so the limit
    // above plain ASCII is exact.
    EXPECT_TRUE(loginui::IsAccountNameChar('a'));
    EXPECT_TRUE(loginui::IsAccountNameChar(0x80));
    EXPECT_FALSE(loginui::IsAccountNameChar(0x81));
    for (char c : std::string(" _-@.")) EXPECT_FALSE(loginui::IsAccountNameChar(static_cast<uint8_t>(c))) << c;
    // Message 0 means the name is accepted, 19 refuses its length and 18 a character in it. The
    // lengths tried are 5 and 17, which fail, and 6 and 16, which pass. An empty name counts as
    // too short.
    const struct {
        const char* name;
        int message;
    } cases[] = {{"abcdef", 0},          {"abcde", 19},        {"abcdefghijklmnopq", 19}, {"abc def", 18},
                 {"abc_def", 18},        {"abc-def", 18},      {"abcdefghijklmnop", 0},   {"abcdef\x80", 0},
                 {"abcdef\xB8", 18},     {"", 19}};
    for (const auto& c : cases) EXPECT_EQ(CheckNewRoleName(c.name), c.message) << c.name;
}

TEST(LoginTexts, DataTextsAreNeverFormats) {
    char out[64];
    // A text from the data files is filled in by hand, so its placeholders can never make a format
    // call read arguments that were not passed.
    FormatDataText(out, sizeof(out), "Busy, %d tries left", 5);
    EXPECT_STREQ(out, "Busy, 5 tries left");
    // Just the first %d takes the number. The second one, %s and %n stay as written, and %%
    // becomes a single percent sign.
    FormatDataText(out, sizeof(out), "%s %n %d %d 100%%", 7);
    EXPECT_STREQ(out, "%s %n 7 %d 100%");
    // A size of 8 leaves room for seven characters and the terminator, so the text is cut after
    // "g".
    FormatDataText(out, 8, "abcdefghijk", 1);
    EXPECT_STREQ(out, "abcdefg");
    FormatKeyImageName(out, sizeof(out), "k_%c_%c.spr", 'q');
    EXPECT_STREQ(out, "k_q_%c.spr");
}

TEST(LoginNumbers, ExperiencePercentNeverDividesByZero) {
    // The result is a percentage: 50 of 200 gives 25. A whole of zero or less gives 0 in place of
    // a division.
    EXPECT_DOUBLE_EQ(RoleExperiencePercent(50, 200), 25.0);
    EXPECT_DOUBLE_EQ(RoleExperiencePercent(50, 0), 0.0);
    EXPECT_DOUBLE_EQ(RoleExperiencePercent(50, -4), 0.0);
    // Both values are beyond 32 bits, so this fails if either is narrowed on the way. The true
    // ratio is one half.
    EXPECT_DOUBLE_EQ(RoleExperiencePercent(int64_t{3} << 40, int64_t{6} << 40), 50.0);
    // Experience far above the amount needed gives 0 and not 40,000,000 percent.
    EXPECT_DOUBLE_EQ(RoleExperiencePercent(20000000, 50), 0.0);
}

// --- message boxes -------------------------------------------------------------------------

struct BoxFixture {
    // The probe writes into the harness's log, so the harness must be declared first and destroyed
    // last.
    UiHarness ui;
    UiProbe asker{ui.log, "asker"};
    BoxFixture() {
        ui.WriteFile("\\ui\\001a\\Information.ini",
                     "[Main]\nLeft=100\nTop=100\nWidth=300\nHeight=120\n[Info]\nWidth=280\nHeight=60\n"
                     "[FirstBtn]\nLeft=10\nTop=90\nWidth=60\nHeight=20\n[SecondBtn]\nLeft=120\nTop=90\nWidth=60\n"
                     "Height=20\n[ThirdBtn]\nLeft=230\nTop=90\nWidth=60\nHeight=20\n");
        // The asker joins the window tree because the boxes send their answer to it as a window
        // message, which the probe records.
        WndRoot_AddWindow(&asker, 1);
    }
    // Removes the box while the harness and the asker still exist, as the members are destroyed
    // after this body has run.
    ~BoxFixture() { DestroyLoginWindows(); }
};

TEST(LoginMessageBox, ButtonsCompactAndAnswerTheirIndex) {
    BoxFixture f;
    // Just the third text is given. The box closes the gap, so "Ok" lands on the first button and
    // its answer is index 0 and not 2. The 42 comes back in wParam to tell the asker which
    // question was answered.
    ShowInformation("Third only", &f.asker, nullptr, nullptr, "Ok", 42);
    KUiInformation* box = KUiInformation::GetIfVisible();
    ASSERT_NE(box, nullptr);
    f.ui.NameControls(*box);
    EXPECT_TRUE(f.ui.Find("FirstBtn")->IsVisible());
    EXPECT_FALSE(f.ui.Find("SecondBtn")->IsVisible());
    int x = 0, y = 0;
    f.ui.Find("FirstBtn")->GetPosition(&x, &y);
    // A single button is centred: (300 - 60) / 2 = 120, whatever its Left in the layout says.
    EXPECT_EQ(x, (300 - 60) / 2);
    EXPECT_EQ(WndRoot_GetModal(0), box);
    f.ui.Advance(400);
    f.ui.KeyDown(VK_RETURN);
    const UiMessage* m = f.ui.log.Last("asker", WND_NOTIFY_RESULT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wParam, 42u);
    EXPECT_EQ(m->lParam, 0);
    EXPECT_FALSE(box->IsVisible());
    // The answer must also release the modal place, or the rest of the window tree would stay shut
    // off from input.
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);

    // Two buttons: Enter is not the box's; a click answers the button.
    ShowInformation("Two", &f.asker, "Yes", "No", nullptr, 7);
    // The log is cleared so that Last cannot find the answer to the previous question.
    f.ui.log.Clear();
    // A result of 0 tells the caller that the box did not use the key. With two buttons Enter has
    // no clear meaning, while a single button takes it as its click.
    EXPECT_EQ(box->WndProc(WND_MSG_ENTER, 0, 0), 0);
    f.ui.Click("SecondBtn");
    ASSERT_NE(f.ui.log.Last("asker", WND_NOTIFY_RESULT), nullptr);
    EXPECT_EQ(f.ui.log.Last("asker", WND_NOTIFY_RESULT)->lParam, 1);

    // No button: Esc answers -1.
    ShowInformation("None", &f.asker, nullptr, nullptr, nullptr, 0);
    f.ui.log.Clear();
    EXPECT_EQ(box->WndProc(WND_MSG_ESCAPE, 0, 0), 1);
    // The value -1 stands outside the button indexes, so the asker can tell a dismissal from an
    // answer.
    EXPECT_EQ(f.ui.log.Last("asker", WND_NOTIFY_RESULT)->lParam, -1);
}

// On a desktop that shows no question box the game's own box asks the quit
// question with the folder's button texts: No keeps the game, Yes ends it.
TEST(LoginMessageBox, TheQuitQuestionInTheGamesBoxEndsTheGameOnYes) {
    BoxFixture f;
    UiRegisterListedWindows();  // the windows hand the hooks their question box
    ResetStateMachineForTests();
    App().States().PlaceAt(CLIENT_STATE_INIT);
    // No comes first on purpose: it must leave the quit request at 0, which could not be seen any
    // more once Yes had set it.
    for (const char* button : {"SecondBtn", "FirstBtn"}) {
        // The call returns true when the box has taken the question. The button texts are raw
        // bytes of the game's own character set, so the label is compared byte for byte.
        ASSERT_TRUE(GameUiHooks().AskQuitInGame("Quit?", "C\xe3", "Kh\xabng"));
        KUiInformation* box = KUiInformation::GetIfVisible();
        ASSERT_NE(box, nullptr);
        f.ui.NameControls(*box);
        char label[16] = {};
        static_cast<KWndLabeledButton*>(f.ui.Find("FirstBtn"))->GetLabel(label, sizeof(label));
        EXPECT_STREQ(label, "C\xe3");
        f.ui.Click(button);
        EXPECT_EQ(IsQuitRequested(), std::string(button) == "FirstBtn" ? 1 : 0) << button;
    }
    ResetStateMachineForTests();
}

TEST(LoginMessageBox, ATargetDestroyedMeanwhileHearsNothing) {
    BoxFixture f;
    // Made on the heap so that it can be deleted while its question is still open.
    auto* gone = new UiProbe(f.ui.log, "gone");
    WndRoot_AddWindow(gone, 1);
    ShowInformation("Question", gone, "Ok", nullptr, nullptr, 1);
    delete gone;
    // Cleared after the deletion, so what is counted is the effect of the answer alone.
    f.ui.log.Clear();
    // The answer is given directly. With its target gone the box must drop it instead of sending
    // to the old pointer.
    KUiInformation::Existing()->Answer(0);
    EXPECT_TRUE(f.ui.log.entries.empty());
    // A null message shows nothing.
    ShowInformation(nullptr, &f.asker, "Ok", nullptr, nullptr, 0);
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr);
}

TEST(LoginMessageBox, OneEscapeDismissesQueuedTalkUpToTheFirstQuestion) {
    UiHarness ui;
    FakeCoreShell core;
    // The world side is replaced by a recorder. It is a local object, so SetCore(nullptr) has to
    // run before the test ends.
    App().SetCore(&core);
    // The four records are zeroed first, and each text "line n" is 6 characters long. Just the
    // last one asks for an answer.
    KUiTalkRecord talk[4] = {};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(talk[i].text, sizeof(talk[i].text), "line %d", i);
        talk[i].length = 6;
        talk[i].needAnswer = i == 3;
    }
    talk[1].length = 9999;  // a hostile length stays inside the record
    KUiInformation2* box = KUiInformation2::Create();
    box->QueueTalk(talk, 4);
    EXPECT_STREQ(box->GetText(), "line 0");
    ui.NameControls(*box);
    EXPECT_FALSE(ui.Find("BtnConfirm")->IsVisible());
    // The first line is on show, so three of the four are still queued.
    EXPECT_EQ(box->QueuedLeft(), 3u);
    box->WndProc(WND_MSG_ESCAPE, 0, 0);
    EXPECT_FALSE(box->IsVisible());
    // One Escape runs through the plain lines and also answers the question. The world hears a
    // single action, for the question, and nothing for the lines before it.
    EXPECT_EQ(core.actions, std::vector<int>{11});
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);

    // A window target stays disabled until the answer.
    UiProbe asker(ui.log, "asker");
    WndRoot_AddWindow(&asker, 1);
    // With a window as its target the answer goes to that window as a message, and Enter counts as
    // 1.
    ShowInformation2("Sure?", -1, true, &asker, 5);
    EXPECT_TRUE(asker.IsDisabled());
    EXPECT_TRUE(ui.Find("BtnConfirm")->IsVisible());
    box->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_FALSE(asker.IsDisabled());
    ASSERT_NE(ui.log.Last("asker", WND_NOTIFY_RESULT), nullptr);
    EXPECT_EQ(ui.log.Last("asker", WND_NOTIFY_RESULT)->lParam, 1);
    KUiInformation2::CloseWindow(true);
    ui.FrameWalk();
    App().SetCore(nullptr);
}

// A line of the world (NTF_MESSAGE_LINE: a refusal of the lock, stall,
// trade or fight rules) shows in the second box; while the box shows a
// question of the world, the line waits behind it and the answer still goes
// to the world.
TEST(LoginMessageBox, WorldLinesShowInTheSecondBoxBehindAQuestion) {
    UiHarness ui;
    FakeCoreShell core;
    App().SetCore(&core);
    UiRegisterListedWindows();
    // Builds one record for the box. The length is taken from the source text and not from the
    // copy, so a text passed in here has to fit the record's buffer.
    auto record = [](const char* text, bool needAnswer) {
        KUiTalkRecord r{};
        std::snprintf(r.text, sizeof(r.text), "%s", text);
        r.length = static_cast<int16_t>(std::strlen(text));
        r.needAnswer = needAnswer ? 1 : 0;
        return r;
    };
    KClientCallback callback;
    // The literal is split before "ch" because c is a hexadecimal digit: written together, it
    // would be read as part of the escape before it.
    const KUiTalkRecord refusal = record("Kh\xABng th\xD3 giao d\xDE""ch", false);
    EXPECT_EQ(callback.OnCoreNotify(NTF_MESSAGE_LINE, reinterpret_cast<intptr_t>(&refusal), 0), 1);
    KUiInformation2* box = KUiInformation2::GetIfVisible();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), refusal.text);
    box->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_FALSE(box->IsVisible());
    // A plain line is closed without telling the world, as there is no answer to give.
    EXPECT_TRUE(core.actions.empty());

    const KUiTalkRecord question = record("Question?", true);
    box->QueueTalk(&question, 1);
    callback.OnCoreNotify(NTF_MESSAGE_LINE, reinterpret_cast<intptr_t>(&refusal), 0);
    EXPECT_STREQ(box->GetText(), "Question?");
    box->WndProc(WND_MSG_ENTER, 0, 0);
    // The action is sent once, for the question. The waiting line then takes its place in the same
    // box without a further action.
    EXPECT_EQ(core.actions, std::vector<int>{ACT_MSGBOX_ANSWER});
    EXPECT_TRUE(box->IsVisible());
    EXPECT_STREQ(box->GetText(), refusal.text);
    KUiInformation2::CloseWindow(true);
    ui.FrameWalk();
    App().SetCore(nullptr);
}

// The world's talk (NTF_TALK: its parts and their count) shows its first
// part in the second box and the others one after another.
TEST(LoginMessageBox, WorldTalkShowsItsPartsInTurn) {
    UiHarness ui;
    FakeCoreShell core;
    App().SetCore(&core);
    UiRegisterListedWindows();
    KUiTalkRecord parts[2] = {};
    for (int i = 0; i < 2; ++i) {
        std::snprintf(parts[i].text, sizeof(parts[i].text), "Part %d", i + 1);
        parts[i].length = 6;
    }
    KClientCallback callback;
    // The notification carries a pointer to the first part and the number of parts. The result 1
    // says that the talk was taken.
    EXPECT_EQ(callback.OnCoreNotify(NTF_TALK, reinterpret_cast<intptr_t>(parts), 2), 1);
    KUiInformation2* box = KUiInformation2::GetIfVisible();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), "Part 1");
    EXPECT_EQ(box->QueuedLeft(), 1u);
    // Enter moves on to the next part, and the box stays up while there is one. After the last
    // part it hides.
    box->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_STREQ(box->GetText(), "Part 2");
    box->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_FALSE(box->IsVisible());
    // A null pointer is refused with 0 even though the count claims one part, so the pointer is
    // checked before a part is read.
    EXPECT_EQ(callback.OnCoreNotify(NTF_TALK, 0, 1), 0);
    KUiInformation2::CloseWindow(true);
    ui.FrameWalk();
    App().SetCore(nullptr);
}

// --- connection box ---------------------------------------------------------------------------

struct ConnectFixture {
    UiHarness ui;
    ConnectFixture() {
        // These are the texts for the message numbers used below. The numbers that are missing,
        // such as 3 and 17, are checked by number alone.
        ui.WriteFile("\\settings\\misc\\ui.ini", "[InfoString]\n2=Checking\n9=Creating\n11=Roles\n14=Password?\n");
        ui.WriteFile("\\ui\\001a\\ConnectInfo.ini",
                     "[RuningImgBg]\nWidth=300\nHeight=110\n[ConfirmBtn]\nLeft=100\nTop=76\nWidth=96\nHeight=24\n"
                     "[DelRole]\nLeft=40\nTop=76\nWidth=96\nHeight=24\n[Password]\nLeft=60\nTop=44\nWidth=180\n"
                     "Height=20\nPassword=1\n"
                     "[Message]\nFont=12\nPos=16,14\nSize=268,50\nColorChangeInterval=100\n"
                     "MsgColor=1,1,1\nMsgColor2=9,9,9\n");
        ResetStateMachineForTests();
        App().Login().Reset();
        // Comes after the files have been written, so the hooks hold nothing that was loaded
        // before them. The destructor repeats it for the next test.
        UiHooks().ReleaseFiles();
    }
    ~ConnectFixture() {
        // The login object outlives the fixture, so its forced status is put back to 0 before the
        // windows are destroyed.
        App().Login().SetStatusForTests(0);
        DestroyLoginWindows();
        UiHooks().ReleaseFiles();
    }
};

// The second argument of Show is the login status the box waits for. When a frame finds that
// status, the box moves on to the message and the follow-up of the next stage.
TEST(LoginConnectInfo, StatusMessagesFollowTheLogin) {
    ConnectFixture f;
    struct Case {
        // Status 4, for example, brings message 11 and then waits for status 5. Statuses 2 and 6
        // change the message and keep their own code as the follow-up.
        int status, message, followUp;
    } cases[] = {{2, 2, 2}, {4, 11, 5}, {6, 9, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Starts from message 60, which no stage leads to, so a change made by the frame is
        // certain to show.
        KUiConnectInfo* box = KUiConnectInfo::Show(60, c.status, 0);
        App().Login().SetStatusForTests(c.status);
        f.ui.FrameWalk();
        EXPECT_EQ(box->GetMessageNumber(), c.message);
        EXPECT_EQ(box->GetFollowUp(), c.followUp);
        EXPECT_FALSE(box->HasConfirm());
    }
    // A status other than the follow-up code changes nothing; nor does a
    // code of 1000 or above, which waits for the user.
    KUiConnectInfo* box = KUiConnectInfo::Show(60, 3, 0);
    App().Login().SetStatusForTests(2);
    f.ui.FrameWalk();
    EXPECT_EQ(box->GetMessageNumber(), 60);
    box = KUiConnectInfo::Show(60, 1001, 0);
    // The status is made equal to the code on purpose. Even so the box stays, which shows that the
    // limit of 1000 decides and not a missing match.
    App().Login().SetStatusForTests(1001);
    f.ui.FrameWalk();
    EXPECT_EQ(box->GetMessageNumber(), 60);
}

TEST(LoginConnectInfo, AnyFailureEndsTheWaitWithAMessageToClose) {
    ConnectFixture f;
    // A login asked for after the gateway link went is refused at once.
    ASSERT_EQ(App().Login().Login("player", "block", 1), 0);
    KUiConnectInfo* box = KUiConnectInfo::Show(2, 5, 0);
    f.ui.FrameWalk();
    // The failure becomes message 3 with a confirm button. The follow-up 1001 lies in the range
    // that waits for the user, so the box stays until it is closed.
    EXPECT_EQ(box->GetMessageNumber(), 3);
    EXPECT_EQ(box->GetFollowUp(), 1001);
    EXPECT_TRUE(box->HasConfirm());
    // A failure the table does not name (a re-login that gave up).
    box = KUiConnectInfo::Show(43, 4, 0);
    // A result without an entry of its own also falls back to message 3, so an unknown failure
    // cannot leave the player in front of a box without a button.
    App().Login().SetResultForTests(LOGIN_R_RELOGIN_TIMEOUT);
    f.ui.FrameWalk();
    EXPECT_EQ(box->GetMessageNumber(), 3);
    EXPECT_TRUE(box->HasConfirm());
}

TEST(LoginConnectInfo, TheHighlightRunsOverTheCharacters) {
    ConnectFixture f;
    // The code 1004 waits for the user, so the frames below cannot replace the text while the
    // highlight is watched.
    KUiConnectInfo::Show(2, 1004, 0);  // "Checking"
    // Paints afresh and gathers the characters drawn in the second colour, 9,9,9 in the layout.
    // The mask drops the top byte, so just red, green and blue are compared.
    auto lit = [&] {
        f.ui.shell.ClearDrawn();
        f.ui.Paint();
        std::string s;
        for (const auto& t : f.ui.shell.texts) {
            // The box's message is placed on the screen, not in the world.
            EXPECT_EQ(t.z, REPRESENT_SCREEN_Z) << t.text;
            if ((t.color & 0xFFFFFF) == 0x090909) s += t.text;
        }
        return s;
    };
    EXPECT_EQ(lit(), "C");
    f.ui.Advance(100);
    EXPECT_EQ(lit(), "h");
    // The highlight moves one character per 100 ms. After 800 ms in all it has passed the eight
    // letters of "Checking" and is back at the first.
    f.ui.Advance(700);
    EXPECT_EQ(lit(), "C");
}

TEST(LoginConnectInfo, DeletionPromptWantsAPassword) {
    ConnectFixture f;
    // Status 5 is the one with the characters on show, the point from which a deletion starts.
    App().Login().SetStatusForTests(5);
    KUiConnectInfo* box = KUiConnectInfo::Show(14, KUiConnectInfo::FOLLOW_ROLES_AGAIN, 0);
    f.ui.NameControls(*box);
    // The box attaches the controls its message needs and leaves the others without a parent. The
    // parent therefore tells which buttons this prompt offers: here the edit and DelRole, but not
    // the confirm button.
    EXPECT_EQ(f.ui.Find("Password")->GetParent(), box);
    EXPECT_EQ(f.ui.Find("DelRole")->GetParent(), box);
    EXPECT_EQ(f.ui.Find("ConfirmBtn")->GetParent(), nullptr);
    EXPECT_EQ(WndRoot_GetFocus(), f.ui.Find("Password"));
    f.ui.Click("DelRole");
    // An empty password asks again.
    EXPECT_EQ(box->GetMessageNumber(), 17);
    // The follow-up remembers that a deletion was under way, so confirming the complaint returns
    // to prompt 14 and not to the login.
    EXPECT_EQ(box->GetFollowUp(), KUiConnectInfo::FOLLOW_DELETE_PROMPT);
    f.ui.Advance(400);
    f.ui.KeyDown(VK_RETURN);
    EXPECT_EQ(box->GetMessageNumber(), 14);
}

// --- portraits ----------------------------------------------------------------------------------

TEST(LoginPortrait, GridHitTestAndChoice) {
    UiHarness ui;
    ui.WriteFile("\\ui\\001a\\Portrait.ini",
                 "[Main]\nWidth=40\nHeight=50\nMaleCount=5\nFemaleCount=1\n[MaleImage]\n1=m1\n2=m2\n3=m3\n4=m4\n5=m5\n"
                 "[FemaleImage]\n1=f1\n");
    ui.WriteFile("\\ui\\001a\\login\\UiPortrait.ini",
                 "[Main]\nLeft=100\nTop=100\nWidth=200\nHeight=200\nPortraitWndFemalePos=300,100\n"
                 "[Set]\nColumn=2\nLine=2\nSpacingH=10\nSpacingV=5\nListLeft=8\nListTop=4\n");
    // The table is read from Portrait.ini, so it can be loaded only after the file has been
    // written. FreePortraitTable releases it at the end.
    LoadPortraitTable();
    EXPECT_STREQ(GetPortraitImage(0, 3, 0), "m3");
    // Number 9 is beyond the five male portraits and falls back to the first one, while number 0
    // below gives an empty name.
    EXPECT_STREQ(GetPortraitImage(0, 9, 0), "m1");
    EXPECT_STREQ(GetPortraitImage(1, 0, 0), "");
    UiProbe target(ui.log, "target");
    WndRoot_AddWindow(&target, 1);
    KUiPortrait* p = KUiPortrait::Choose(false, &target, 77, 2);
    ASSERT_NE(p, nullptr);
    // The grid starts at 100 + 8 and 100 + 4, and a step is 40 + 10 across and 50 + 5 down. So 55
    // across is column 1, portrait 2, and 56 down is row 1, portrait 3. An offset of 45 falls into
    // the gap, and 120 down is past the second line: both give 0.
    const struct {
        int x, y, number;
    } cases[] = {{108 + 1, 104 + 1, 1},  {108 + 55, 104 + 1, 2}, {108 + 45, 104 + 1, 0},
                 {108 + 1, 104 + 56, 3}, {100, 100, 0},          {108 + 1, 104 + 120, 0}};
    for (const auto& c : cases) EXPECT_EQ(p->PortraitFromPoint(c.x, c.y), c.number) << c.x << "," << c.y;
    // Five portraits in two columns and two lines: one row more to scroll to,
    // so the fifth can be reached.
    ui.NameControls(*p);
    EXPECT_EQ(ui.Get<KWndScrollBar>("ScrollBar")->GetMaxValue(), 1);
    // Pressing the button is enough to choose. The caller's 77 returns in wParam and the
    // portrait's number in lParam, and the window closes.
    ui.LButtonDown(108 + 1, 104 + 56);
    const UiMessage* m = ui.log.Last("target", WND_NOTIFY_RESULT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->wParam, 77u);
    EXPECT_EQ(m->lParam, 3);
    EXPECT_EQ(KUiPortrait::GetIfVisible(), nullptr);
    // The female grid sits at its own place and has one portrait.
    p = KUiPortrait::Choose(true, &target, 0, 1);
    int x = 0, y = 0;
    p->GetPosition(&x, &y);
    EXPECT_EQ(x, 300);
    // This is the second column of the female grid. There is one female portrait, so the place is
    // empty and gives 0.
    EXPECT_EQ(p->PortraitFromPoint(308 + 55, 104 + 1), 0);
    KUiPortrait::CloseWindow(true);
    ui.FrameWalk();
    FreePortraitTable();
}

// --- background and reconnection -------------------------------------------------------------

TEST(LoginBackground, LooksShowTheirImages) {
    UiHarness ui;
    ui.WriteFile("\\ui\\001a\\InitBackground.ini",
                 "[Main]\nWidth=800\nHeight=600\n[Hint]\nHintNum=2\nHint_1=one\nHint_2=two\n[HintCtrl]\nWidth=300\n"
                 "Height=20\n");
    KUiInitBackground* bg = ui.Open<KUiInitBackground>();
    ASSERT_NE(bg, nullptr);
    // The hint is drawn at random from the two in the file, so either is right.
    const std::string hint = ui.Get<KWndText>("HintCtrl")->GetTextPtr();
    EXPECT_TRUE(hint == "one" || hint == "two") << hint;
    // The login look: the bird, the waterfall and the sunlight.
    EXPECT_TRUE(ui.Find("BirdSpr")->IsVisible());
    EXPECT_FALSE(ui.Find("SelPlayerSpr")->IsVisible());
    KUiInitBackground::SetLook(1);
    EXPECT_TRUE(ui.Find("SelPlayerSpr")->IsVisible());
    EXPECT_FALSE(ui.Find("BirdSpr")->IsVisible());
    // Setting the same look twice must not switch it back.
    KUiInitBackground::SetLook(1);
    EXPECT_TRUE(ui.Find("SelPlayerSpr")->IsVisible());
    KUiInitBackground::SetLook(7);
    EXPECT_TRUE(ui.Find("SelPlayerSpr")->IsVisible()) << "a look out of range changes nothing";
    // A scheme change lays the images out again and keeps the look.
    KUiInitBackground::LoadScheme("\\ui\\001a");
    EXPECT_TRUE(ui.Find("SelPlayerSpr")->IsVisible());
    EXPECT_FALSE(ui.Find("BirdSpr")->IsVisible());
    DestroyLoginWindows();
}

TEST(LoginDisconnect, SilentAttemptsComeFirst) {
    UiHarness ui;
    ui.WriteFile("\\settings\\misc\\ui.ini", "[Main]\nAutoReconnectHideTimes=3\n[InfoString]\n22=Lost\n");
    // Drops settings the hooks may hold from an earlier test, so the three silent attempts and the
    // text "Lost" come from the file above.
    UiHooks().ReleaseFiles();
    App().Login().Reset();
    KUiDisconnect::Show(false);
    KUiDisconnect* d = KUiDisconnect::Existing();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(KUiInformation3::Existing()->GetText(), std::string("Lost"));
    EXPECT_EQ(d->GetSilentLeft(), 3);
    EXPECT_LE(d->GetWait(), 10999u);
    // Each round is one silent attempt. The first frame after the wait makes it, the next one sees
    // it fail and starts a new wait, and the text stays "Lost" throughout. Three rounds use up the
    // AutoReconnectHideTimes of 3.
    for (int round = 0; round < 3; ++round) {
        // The wait has no fixed length, so the clock is moved by the value the window reports,
        // plus 1 ms to get past it.
        ui.Advance(d->GetWait() + 1);
        ui.FrameWalk();          // the attempt (it fails: no server)
        EXPECT_FALSE(d->IsWaiting());
        ui.FrameWalk();          // the failure starts the next wait
        EXPECT_TRUE(d->IsWaiting());
        EXPECT_EQ(KUiInformation3::Existing()->GetText(), std::string("Lost"));
        App().Login().Pulse();
    }
    EXPECT_EQ(d->GetSilentLeft(), 0);
    // The fourth wait counts down in the box.
    ui.Advance(1000);
    ui.FrameWalk();
    // With no silent attempt left the waiting is shown to the player, so the text is no longer the
    // plain message.
    EXPECT_NE(std::string(KUiInformation3::Existing()->GetText()), "Lost");
    // Its attempt number is drawn in red, not as raw markup.
    const std::string shown(KUiInformation3::Existing()->GetText(),
                            static_cast<size_t>(KUiInformation3::Existing()->GetTextLength()));
    EXPECT_EQ(shown.find("<c"), std::string::npos) << shown;
    // The length 6 is given for the same reason. The literal is split because the digit 0 after
    // \x00 would otherwise be read as part of that escape.
    EXPECT_NE(shown.find(std::string("\x02\xff\x00\x00" "0\x03", 6)), std::string::npos) << shown;
    KUiDisconnect::CloseWindow(false);
    EXPECT_FALSE(KUiDisconnect::IsOpen());
    DestroyLoginWindows();
    App().Login().Reset();
    UiHooks().ReleaseFiles();
}

}  // namespace
