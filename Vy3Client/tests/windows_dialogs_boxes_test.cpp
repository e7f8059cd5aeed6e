// The text input box (a number clamped while typed, a text checked on
// accept, the answer to the world library or to a target window), the
// revive dialog (its texts shown every frame through the message box, the
// choice sent, a refused choice asked again, the box gone with the dialog,
// the data file's text never used as a format) and the level-up summary opened from its system
// message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/KChatFilter.h"
#include "app/KClientStates.h"
#include "context/KScreenShot.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "engine/KEncodeText.h"
#include "engine/KOneTimePad.h"
#include "login/KUiDisconnect.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/dialogs_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/dialogs/KReviveWnd.h"
#include "windows/dialogs/KUiLevelUp.h"
#include "windows/dialogs/KUiSysMsgCentre.h"
#include "windows/dialogs/KUiTextInput.h"
#include "windows/options/KUiESCDlg.h"

namespace {

using Call = DialogsWorldShell::Call;

// Drives the text input box, the revive dialog and the level-up summary with core notifications,
// keys and clicks, and checks the calls that reach the recording world. The fixtures build on each
// other: BoxesTest supplies harness, world and chat filter, ReviveTest the dialog's data file,
// DeadTest the play state, the quit question and a dialog already on screen. Revive texts appear
// in the one shared message box and only after a frame has run, so those tests call Frame before
// reading or clicking it. Controls are clicked by name, which works once Input or Box has named
// them.
constexpr const char* kInputScheme =
    "[Main]\nLeft=300\nTop=250\nWidth=200\nHeight=100\n"
    "[TxtTitle]\nLeft=10\nTop=8\nWidth=180\nHeight=14\n"
    "[EdtText]\nLeft=10\nTop=30\nWidth=180\nHeight=16\n"
    "[BtnAccept]\nLeft=20\nTop=60\nWidth=60\nHeight=24\n"
    "[BtnCancel]\nLeft=120\nTop=60\nWidth=60\nHeight=24\n"
    "[BtnClose]\nLeft=180\nTop=2\nWidth=16\nHeight=16\n";
constexpr const char* kBoxScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n"
    "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n"
    "[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n"
    "[ThirdBtn]\nLeft=212\nTop=92\nWidth=88\nHeight=24\n";

const char* const kTooShort = "Nh\xCBp chu\xE7i qu\xB8 \xDDt!";
// The literals are split where a letter such as a or c follows an escape: both are hex digits and
// would be read as part of it. The compiler joins the pieces again.
const char* const kTooLong = "S\xE8 t\xF5 nh\xCBp v\xB5o v\xAD\xEEt qu\xB8 \xAE\xE9 d\xB5i t\xE8i \xAE" "a cho ph\xD0p!";
const char* const kRejected = "Tr\xAD\xEAng nh\xCBp ch\xF8" "a t\xF5 ng\xF7 kh\xABng th\xDD" "ch h\xEEp.";

struct BoxesTest : ::testing::Test {
    BoxesTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiTextInput>(kInputScheme);
        ui.WriteScheme<KUiInformation>(kBoxScheme);
        std::string rule = "+badword";
        // The rule is enciphered in place and the line break added afterwards in clear. The file
        // has to exist before Initialize, or the filter would have no rule to reject "a badword"
        // with.
        EDOneTimePad_Encipher(rule.data(), static_cast<int>(rule.size()));
        ui.WriteFile("\\settings\\chatsent.flt", rule + "\r\n");
        chatFilter.Initialize();
    }
    ~BoxesTest() override {
        chatFilter.Release();
        KUiTextInput::CloseWindow(true);
        KReviveWnd::CloseWindow(true);
        KUiLevelUp::CloseWindow(true);
        KUiSysMsgCentre::CloseWindow(true);
        KUiInformation::CloseWindow(true);
        // This body runs before the members are destroyed, so the last walk still has the harness
        // and the world to work with.
        WndRoot_FrameWalk();
    }
    // Gives the visible box, or null, and names its controls; call it after an opening and before
    // clicking a button by name.
    KUiTextInput* Input() {
        KUiTextInput* box = KUiTextInput::GetIfVisible();
        if (box) ui.NameControls(*box);
        return box;
    }
    // The same for the message box: ask for it again whenever the box may have been reopened.
    KUiInformation* Box() {
        KUiInformation* box = KUiInformation::GetIfVisible();
        if (box) ui.NameControls(*box);
        return box;
    }
    // "(none)" tells a missing box from one with an empty text.
    std::string BoxText() {
        KUiInformation* box = KUiInformation::GetIfVisible();
        return box ? std::string(box->GetText(), static_cast<size_t>(box->GetTextLength())) : "(none)";
    }
    // Gives "" both for an empty edit and for no box at all, so an empty result alone does not
    // show that the box is open.
    std::string Edit() {
        KUiTextInput* box = KUiTextInput::GetIfVisible();
        return box ? std::string(box->m_Text.GetTextBuffer(), static_cast<size_t>(box->m_Text.GetLength())) : "";
    }
    // Time moves on before the press, so two presses in a row do not fall on the same moment.
    void Key(UINT vk) {
        ui.Advance(301);
        ui.KeyDown(vk);
    }
    // One turn of the game loop: the clock moves, then the windows are walked. The revive dialog
    // puts its text in the message box during this walk.
    void Frame() {
        ui.Advance(20);
        ui.FrameWalk();
    }

    UiHarness ui;
    DialogsWorldShell world;
    CChatFilter chatFilter;
};

// ---------------------------------------------------------------- text input

TEST_F(BoxesTest, TheServersNumberIsClampedWhileTypedAndSent) {
    KUiTextInputRequest request{};
    // The text has 30 characters, so the 31 bytes copied include its terminating zero, at index
    // 30.
    std::memcpy(request.title, "How many? and a title too long", 31);
    request.title[31] = 'X';  // not terminated: 31 characters are taken
    request.mode = 0;
    request.min = 1;
    request.max = 100;
    ClientCallback().OnCoreNotify(NTF_TEXT_INPUT, reinterpret_cast<intptr_t>(&request), 0);
    KUiTextInput* box = Input();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->m_Title.GetTextPtr()), "How many? and a title too long");
    EXPECT_EQ(WndRoot_GetModal(0), box);
    EXPECT_EQ(WndRoot_GetFocus(), &box->m_Text);
    EXPECT_EQ(Edit(), "1") << "0 shown, and clamped at once";

    // A second request while the box shows is dropped.
    ClientCallback().OnCoreNotify(NTF_TEXT_INPUT, reinterpret_cast<intptr_t>(&request), 0);
    EXPECT_EQ(KUiTextInput::GetIfVisible(), box);

    // Removing the only digit leaves the edit empty, as the clamp passes over an empty text;
    // otherwise the player could not clear the number to type another.
    ui.Char(VK_BACK);
    EXPECT_EQ(Edit(), "");
    // Typed one by one: 2 and 25 are within 1 to 100, 250 is over and becomes 100.
    ui.Type("250");
    EXPECT_EQ(Edit(), "100");
    // The steps 10 and 1 are in range and stay as they are; the third backspace empties the edit.
    for (int i = 0; i < 3; ++i) ui.Char(VK_BACK);
    EXPECT_EQ(Edit(), "") << "an emptied edit is not refilled";
    ui.Type("0");
    EXPECT_EQ(Edit(), "1");
    Key(VK_RETURN);
    // An accepted box sends 0 with the text; a cancelled one sends -1 with an empty text.
    EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_INPUT_STRING, 0, "1"}}));
    EXPECT_EQ(KUiTextInput::GetIfVisible(), nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
}

TEST_F(BoxesTest, ATextOutOfBoundsOrRejectedLeavesTheBoxOpen) {
    // Five characters are below the minimum of 6. The edit stops typing at max - 1 characters, so
    // a long text cannot be typed in; bounds of -5 and -1 make the empty text, of length 0, too
    // long instead. The last text fits its bounds and fails on the filter alone.
    struct Case {
        const char* name;
        int min, max;
        std::string typed;
        const char* message;
    } cases[] = {
        {"too short", 6, 20, "abcde", kTooShort},
        {"too long", -5, -1, "", kTooLong},
        {"rejected by the chat filter", 0, 20, "a badword", kRejected},
    };
    for (const Case& c : cases) {
        world.calls.clear();
        ASSERT_NE(KUiTextInput::OpenWindow(1, "Ad", c.min, c.max), nullptr) << c.name;
        ui.Type(c.typed);
        Key(VK_RETURN);
        EXPECT_EQ(BoxText(), c.message) << c.name;
        EXPECT_NE(KUiTextInput::GetIfVisible(), nullptr) << c.name;
        EXPECT_TRUE(world.calls.empty()) << c.name;
        // Both boxes are closed here, so the next case neither reads an old message nor has its
        // opening dropped.
        CloseInformation();
        KUiTextInput::CloseWindow(true);
    }
}

TEST_F(BoxesTest, ATargetWindowGetsTheTrimmedTextAndIsUsableAgain) {
    UiProbe target(ui.log, "team");
    std::string answer = "(none)";
    WPARAM parameter = 0;
    // The target is answered by message: w brings back the number given at opening, l the text, or
    // 0 for a cancel.
    target.handler = [&](uint32_t m, WPARAM w, LPARAM l) {
        if (m == WND_NOTIFY_RESULT) {
            parameter = w;
            answer = l ? WndTextOf(l) : "(cancel)";
        }
        return 0;
    };
    ASSERT_NE(KUiTextInput::OpenWindow(1, "Ad", 6, 20, &target, 77), nullptr);
    Input();
    // The target is disabled while its box is open and has to be enabled again on every way out:
    // accept, cancel and destruction.
    EXPECT_TRUE(target.IsDisabled());
    ui.Type("abcdefghijklmnopqrstuvwxyz");
    // With a maximum of 20 the edit takes 19 of the 26 letters, up to s.
    EXPECT_EQ(Edit(), "abcdefghijklmnopqrs") << "at most max - 1 characters";
    // 19 less 13 leaves the six letters abcdef; the three blanks typed next must be gone from the
    // answer, and six still meets the minimum.
    for (int i = 0; i < 13; ++i) ui.Char(VK_BACK);
    ui.Type("   ");
    ui.Click("BtnAccept");
    EXPECT_EQ(answer, "abcdef");
    EXPECT_EQ(parameter, 77u);
    EXPECT_FALSE(target.IsDisabled());
    // A target takes the answer in place of the world library, which hears nothing.
    EXPECT_TRUE(world.calls.empty());

    // Cancelling answers 0; the next opening without a target answers the
    // world library.
    ASSERT_NE(KUiTextInput::OpenWindow(1, "Ad", 0, 20, &target, 5), nullptr);
    Input();
    ui.Click("BtnClose");
    EXPECT_EQ(answer, "(cancel)");
    EXPECT_FALSE(target.IsDisabled());
    for (const char* way : {"BtnCancel", "BtnClose", "escape"}) {
        world.calls.clear();
        // No target is given this time, so the one from the last opening must have been forgotten
        // or it would get this answer.
        ASSERT_NE(KUiTextInput::OpenWindow(1, "Ad", 0, 20), nullptr);
        Input();
        ui.Type("abc");
        if (std::string(way) == "escape") Key(VK_ESCAPE);
        else ui.Click(way);
        // The typed "abc" is dropped: a cancel sends no text.
        EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_INPUT_STRING, -1, ""}})) << way;
        EXPECT_EQ(KUiTextInput::GetIfVisible(), nullptr) << way;
    }

    // A box destroyed without an answer leaves its target usable.
    ASSERT_NE(KUiTextInput::OpenWindow(1, "Ad", 0, 20, &target, 5), nullptr);
    KUiTextInput::CloseWindow(true);
    WndRoot_FrameWalk();
    EXPECT_FALSE(target.IsDisabled());
}

// ------------------------------------------------------------------ revive

struct ReviveTest : BoxesTest {
    // Writes the dialog's data file with the message as it stands, marks included. Call it before
    // the notification that opens the dialog.
    void Scheme(const std::string& message) {
        ui.WriteScheme<KReviveWnd>("[Main]\nMsg=" + message +
                                   "\nFirstBtn=Home\nSecondBtn=Paid\nThirdBtn=Here\n");
    }
};

TEST_F(ReviveTest, TheChoiceIsSentAndTheDialogCloses) {
    Scheme("Wait %d s (%d)");
    // The one number behind both marks of the message, which is why 7 appears twice.
    world.queryData = [](int id, intptr_t, intptr_t) { return id == QRY_TASK_TEMP_1 ? 7 : 0; };
    // A first argument of 1 opens the dialog; 2, used further down, closes it.
    ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
    ASSERT_NE(KReviveWnd::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr) << "the box shows from the next frame";
    Frame();
    EXPECT_EQ(BoxText(), "Wait 7 s (7)");
    const struct {
        const char* button;
        int choice;
    } buttons[] = {{"FirstBtn", 0}, {"SecondBtn", 1}, {"ThirdBtn", 2}};
    for (const auto& b : buttons) {
        world.calls.clear();
        // On the first pass the dialog is still open from above, so this also covers a second
        // notification while it shows; the later passes open it anew.
        ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
        Frame();
        ASSERT_NE(Box(), nullptr);
        ui.Click(b.button);
        EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_REVIVE, b.choice, ""}})) << b.button;
        EXPECT_EQ(KReviveWnd::GetIfVisible(), nullptr) << b.button;
        // One more frame shows that the dialog has really stopped, since an open one would put the
        // box back.
        Frame();
        EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr) << b.button;
    }
}

TEST_F(ReviveTest, ARefusedChoiceIsAskedAgainAndClosingTakesTheBox) {
    Scheme("Dead");
    // The world now answers a revive with 0, a refusal, so the click must leave the dialog open.
    world.reviveAnswer = 0;
    ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
    Frame();
    ASSERT_NE(Box(), nullptr);
    ui.Click("FirstBtn");
    EXPECT_EQ(world.calls.size(), 1u);
    ASSERT_NE(KReviveWnd::GetIfVisible(), nullptr);
    // The click closed the box; the dialog, still open, shows it again in the next frame.
    Frame();
    EXPECT_EQ(BoxText(), "Dead") << "asked again";

    // Closed by the world while the box shows (revived by itself): the box
    // goes with it, and no answer is sent.
    ClientCallback().OnCoreNotify(NTF_REVIVE, 2, 0);
    EXPECT_EQ(KReviveWnd::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    Frame();
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr);
    // Still the one refused click: being closed by the world counts as no choice.
    EXPECT_EQ(world.calls.size(), 1u);
}

TEST_F(ReviveTest, TheAutomaticReviveActsOnlyWhileTheDialogShows) {
    Scheme("Dead");
    // No dialog is open yet, so the automatic revive has nothing to act on and sends nothing.
    ClientCallback().OnCoreNotify(NTF_REVIVE_2, 0, 0);
    EXPECT_TRUE(world.calls.empty());
    ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
    Frame();
    ASSERT_NE(Box(), nullptr);
    ClientCallback().OnCoreNotify(NTF_REVIVE_2, 0, 0);
    // It sends choice 2, the same as a click on the third button.
    EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_REVIVE, 2, ""}}));
    EXPECT_EQ(KReviveWnd::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr) << "closed without a click";
}

TEST_F(ReviveTest, ALostConnectionDestroysTheDialog) {
    Scheme("Dead");
    ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
    // Existing also finds a hidden window, so the null below means destroyed and not merely
    // hidden.
    ASSERT_NE(KReviveWnd::Existing(), nullptr);
    KUiDisconnect::Show(false);
    EXPECT_EQ(KReviveWnd::Existing(), nullptr);
    // The fixture's destructor does not close this window, so the test does it.
    KUiDisconnect::CloseWindow(false);
}

TEST_F(ReviveTest, TheDataFilesTextIsNeverAFormat) {
    // Only %d and %i are replaced, and at most two of them: the third %d stays as text. %% becomes
    // one percent sign, while %s, %n, %x and a lone % at the end are shown as written. Given to
    // printf, %s and %n would take an argument for a pointer.
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"No places", "No places"},
        {"%d and %i", "42 and 42"},
        {"%s %n %x 100%% %d %d %d", "%s %n %x 100% 42 42 %d"},
        {"ends in %", "ends in %"},
    };
    world.queryData = [](int id, intptr_t, intptr_t) { return id == QRY_TASK_TEMP_1 ? 42 : 0; };
    for (const Case& c : cases) {
        // The box the gone dialog showed goes with it.
        KReviveWnd::CloseWindow(true);
        Scheme(c.message);
        ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
        Frame();
        EXPECT_EQ(BoxText(), c.shown) << c.message;
    }
    // Without the scheme file the box still offers three (empty) buttons.
    KReviveWnd::CloseWindow(true);
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof folder);
    ui.game.Remove(std::string(folder) + "\\" + KReviveWnd::kSchemeFile);
    ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
    Frame();
    // Besides checking the box, this call names its buttons, which Find needs on the next line.
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(ui.Find("ThirdBtn")->IsVisible());
}

// While the character lies dead the player can still leave: the window's
// close asks the quit question in the box the choice shows in, and the
// choice waits behind it (it took the box back every frame, so the question
// never stayed and the game could not be left).  "Không" gives the choice
// back; "Có" ends the game.
struct DeadTest : ReviveTest {
    // The program's hooks as far as the quit question goes: the folder's
    // texts, asked in the game's own box.
    struct QuitHooks : KUiHooks {
        bool AskQuitInGame(const char* text, const char* yes, const char* no) override {
            // The leading :: picks the free function; without it the name would find this member,
            // which would call itself without end.
            return ::AskQuitInGame(text, yes, no);
        }
    };
    DeadTest() {
        ui.WriteFile("\\settings\\misc\\ui.ini",
                     "[InfoString]\r\n23=Quit the game?\r\n24=Quit\r\nYes=Co\r\nNo=Khong\r\n");
        ui.WriteScheme<KUiESCDlg>(
            "[Main]\nLeft=300\nTop=200\nWidth=200\nHeight=200\n"
            "[GameToSelPlayer]\nLeft=20\nTop=10\nWidth=160\nHeight=24\n"
            "[ContinueGame]\nLeft=20\nTop=40\nWidth=160\nHeight=24\n"
            "[Options]\nLeft=20\nTop=70\nWidth=160\nHeight=24\n"
            "[OffLine]\nLeft=20\nTop=100\nWidth=160\nHeight=24\n"
            "[ExitGame]\nLeft=20\nTop=130\nWidth=160\nHeight=24\n");
        SetUiHooks(&hooks);
        ResetStateMachineForTests();
        App().States().PlaceAt(CLIENT_STATE_PLAY);
        // Esc as the sample folder binds it in the world.
        UiInstallToolkitServices(true);
        Shortcut_ClearAll();
        Shortcut_SetContext(1);
        // After C++ has read the literal, the script still sees escaped quotes inside its third
        // argument, so the command bound to the key is Open("escape").
        RunUiScript("AddCommand(\"Escape\", \"Escape\", \"Open(\\\"escape\\\")\", 1)");
        Scheme("Dead");
        ClientCallback().OnCoreNotify(NTF_REVIVE, 1, 0);
        // This frame brings up the box, so each test starts with the choice on screen; the calls
        // made so far are then cleared to let a test expect none.
        Frame();
        world.calls.clear();
    }
    ~DeadTest() override {
        KUiESCDlg::CloseWindow(true);
        Shortcut_ClearAll();
        UiInstallToolkitServices(false);
        ResetStateMachineForTests();
        hooks.ReleaseFiles();
        // The hooks are a member of this struct and are gone before the base destructor closes its
        // windows, so the global pointer has to be cleared here.
        SetUiHooks(nullptr);
    }
    // A few frames, as the game loop runs behind a question.
    void Frames() {
        // Several frames give the dialog repeated chances to take the box back; one might not show
        // it.
        for (int i = 0; i < 5; ++i) Frame();
    }
    QuitHooks hooks;
};

TEST_F(DeadTest, ClosingTheWindowAsksTheQuitQuestionAndQuitsOnYes) {
    ASSERT_EQ(BoxText(), "Dead");
    // No comes first: yes sets the quit request, after which the check for 0 could not hold.
    for (const char* answer : {"SecondBtn", "FirstBtn"}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(UiConfirmQuit(), 1) << "the game's box did not ask";
        Frames();
        // The question must outlast the frames above although the dialog behind it is still open.
        EXPECT_EQ(BoxText(), "Quit the game?");
        ASSERT_NE(Box(), nullptr);
        ui.Click(answer);
        Frames();
        if (std::string(answer) == "SecondBtn") {
            EXPECT_EQ(IsQuitRequested(), 0);
            EXPECT_EQ(BoxText(), "Dead") << "the choice did not come back";
        } else {
            EXPECT_EQ(IsQuitRequested(), 1);
        }
    }
    // The question uses the same button names as the choice, so a click that reached the dialog
    // instead would show up here as a revive.
    EXPECT_TRUE(world.calls.empty()) << "a revive was asked for";
}

TEST_F(DeadTest, EscOpensTheGameMenuAndTheChoiceComesBackAfterIt) {
    ASSERT_EQ(BoxText(), "Dead");
    Key(VK_ESCAPE);
    ASSERT_NE(KUiESCDlg::GetIfVisible(), nullptr) << "Esc did not open the game menu";
    Frames();
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr) << "the choice took the box over the menu";
    // The menu holds the modal place and the dialog keeps its box away, or the menu could not be
    // used.
    EXPECT_EQ(WndRoot_GetModal(0), KUiESCDlg::Existing());
    // Esc closes the menu as it does for a living character; the choice
    // is asked again.
    Key(VK_ESCAPE);
    EXPECT_EQ(KUiESCDlg::GetIfVisible(), nullptr);
    Frame();
    EXPECT_EQ(BoxText(), "Dead");
    // The box was closed in between, so its buttons are named again before the click.
    ASSERT_NE(Box(), nullptr);
    ui.Click("ThirdBtn");
    EXPECT_EQ(world.calls, (std::vector<Call>{{"DoAction", ACT_REVIVE, 2, ""}}));
    EXPECT_EQ(IsQuitRequested(), 0);
}

// ------------------------------------------------------------------ level-up

TEST_F(BoxesTest, TheLevelUpMessageOpensTheSummaryOfItsRecord) {
    ui.WriteScheme<KUiSysMsgCentre>("[Main]\nLeft=500\nTop=400\nWidth=200\nHeight=40\n"
                                    "[MsgIcon_1]\nLeft=0\nTop=16\nWidth=24\nHeight=24\n");
    ASSERT_NE(ui.Open<KUiSysMsgCentre>(), nullptr);
    ui.WriteScheme<KUiLevelUp>("[Main]\nLeft=100\nTop=100\nWidth=200\nHeight=200\n"
                               "[BtnClose]\nLeft=170\nTop=4\nWidth=20\nHeight=20\n");
    // The level table: base attributes by kind, life and mana from vitality
    // and energy.
    const KUiLevelUpRecord now{77, 25, 30, 45, 50};
    world.queryData = [&](int id, intptr_t a, intptr_t b) {
        if (id == QRY_LEVELUP_ATTRIB) {
            // For this query the first argument is the address of a buffer which the world fills.
            std::memcpy(reinterpret_cast<void*>(a), &now, sizeof now);
            return 0;
        }
        if (id != QRY_LEVELUP_VALUE) return 0;
        switch (a) {
            case 1: return b == 77 ? 22 : 0;
            case 2: return b == 77 ? 30 : 0;
            case 3: return b == 77 ? 40 : 0;
            case 4: return b == 77 ? 10 : 0;
            case 5: return static_cast<int>(b) * 10;
            case 6: return static_cast<int>(b) * 3;
            default: return 0;
        }
    };
    // The record sent with the message. Its 10 gives the first row, 9 to 10, and its 40 against
    // the 45 above gives the gains.
    const KUiLevelUpRecord then{10, 25, 30, 40, 50};
    ASSERT_TRUE(UiShowSystemMessage("Level!", 1, SMK_LEVEL_UP, 0, &then, sizeof then));
    KUiSysMsgCentre* centre = KUiSysMsgCentre::Existing();
    // The icon has to finish its flight before it can be clicked; the limit of 100 frames keeps a
    // stuck one from hanging the test.
    for (int i = 0; i < 100 && centre->FlightCount() > 0; ++i) Frame();
    ui.Click("MsgIcon_1");
    KUiLevelUp* window = KUiLevelUp::GetIfVisible();
    ASSERT_NE(window, nullptr);
    // Takes the control codes out of a copy, leaving the window's text alone. A text that got
    // shorter had codes in it and is marked as coloured.
    auto shown = [](KWndText& text) {
        std::string s(text.GetTextPtr(), static_cast<size_t>(text.GetLength()));
        const int plain = TRemoveCtrlInEncodedText(s.data(), static_cast<int>(s.size()));
        return s.substr(0, static_cast<size_t>(plain)) + (plain != text.GetLength() ? " (coloured)" : "");
    };
    // The second row is 45 * 10 = 450, a gain of 50 over 40 * 10; the third is 50 * 3 = 150 with
    // no gain. In 25(22+3) the table gives 22 and 3 come on top, and the left cell is 22 - 25 =
    // -3; likewise 10 - 50 = -40. The sixth row has no brackets and shows 45 - 40 = 5.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"9", "10"}, {"50", "450"}, {"0", "150"},       {"-3", "25(22+3) (coloured)"},
        {"0", "30"}, {"5", "45"},   {"-40", "50(10+40) (coloured)"},
    };
    // The index is not checked, so a row added to the window needs an entry in the table above.
    for (int r = 0; r < KUiLevelUp::kRows; ++r) {
        EXPECT_EQ(shown(window->m_Old[r]), rows[r].first) << r;
        EXPECT_EQ(shown(window->m_New[r]), rows[r].second) << r;
    }
    ui.NameControls(*window);
    ui.Click("BtnClose");
    EXPECT_EQ(KUiLevelUp::Existing(), nullptr);

    // A level record of level 1 shows 0 as the old level; without a record
    // nothing is filled.
    const KUiLevelUpRecord first{1, 0, 0, 0, 0};
    window = KUiLevelUp::OpenWindow(&first);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shown(window->m_Old[KUiLevelUp::kLevel]), "0");
    KUiLevelUp::CloseWindow(true);
    // A null record still opens the window, with its texts left empty.
    window = KUiLevelUp::OpenWindow(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_New[KUiLevelUp::kLevel].GetLength(), 0);
}

}  // namespace
