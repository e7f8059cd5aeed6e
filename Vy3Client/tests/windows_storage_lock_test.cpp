// The security lock: a password set, changed and unlocked through the
// shuffled number pad with the requests sent, the fields masked and wiped
// after every send, cancel and close (nothing of the code left in the
// buffers, the drawn texts or the debug log), the form checks with their
// messages, and the pad's own refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/CoreIds.h"
#include "engine/KDebug.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "platform/ScratchFolder.h"
#include "platform/Win32Defs.h"
#include "services/UiWindowRegistry.h"
#include "support/items_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/storage/KUiSecurityLock.h"

namespace {

// BtnLock and BtnUnLock share one rectangle, so a click at that spot reaches whichever of the two
// is shown for the current lock state; the tests check which one is visible.
constexpr const char* kLockScheme =
    "[Main]\nLeft=100\nTop=350\nWidth=300\nHeight=100\n"
    "[TxtState]\nLeft=10\nTop=10\nWidth=200\nHeight=16\nNonePwdText=none\nLockStateText=locked\n"
    "UnLockStateText=open\n"
    "[BtnLock]\nLeft=10\nTop=40\nWidth=60\nHeight=20\n"
    "[BtnUnLock]\nLeft=10\nTop=40\nWidth=60\nHeight=20\n"
    "[BtnResetPwd]\nLeft=80\nTop=40\nWidth=60\nHeight=20\n"
    "[BtnClose]\nLeft=150\nTop=40\nWidth=60\nHeight=20\n";

// Main covers x 100 to 400, and the pad's scheme starts at x 450, so the open pad leaves the
// fields and buttons here uncovered.
constexpr const char* kPasswordScheme =
    "[Main]\nLeft=100\nTop=100\nWidth=300\nHeight=200\n"
    "[ImgCreatePwd]\nLeft=10\nTop=5\nWidth=50\nHeight=20\n"
    "[ImgChangePwd]\nLeft=70\nTop=5\nWidth=50\nHeight=20\n"
    "[ImgUnlock]\nLeft=130\nTop=5\nWidth=50\nHeight=20\n"
    "[EdtOldPwd]\nLeft=10\nTop=40\nWidth=100\nHeight=20\n"
    "[EdtNewPwd]\nLeft=10\nTop=70\nWidth=100\nHeight=20\n"
    "[EdtConfirmPwd]\nLeft=10\nTop=100\nWidth=100\nHeight=20\n"
    "[BtnConfirm]\nLeft=10\nTop=150\nWidth=60\nHeight=20\n"
    "[BtnCancel]\nLeft=100\nTop=150\nWidth=60\nHeight=20\n";

std::string PadScheme() {
    std::string s = "[Main]\nLeft=450\nTop=100\nWidth=200\nHeight=160\nNumberPath=\\ui\\pad\n"
                    "[Number]\nLeft=10\nTop=10\nWidth=180\nHeight=20\n";
    // The section name is a button's position, not the digit it shows. Positions fill two rows of
    // five, 36 apart across and 30 down: button 7 gets Left=10+2*36=82 and Top=40+30=70.
    for (int i = 0; i < 10; ++i)
        s += "[" + std::to_string(i) + "]\nLeft=" + std::to_string(10 + (i % 5) * 36) +
             "\nTop=" + std::to_string(40 + (i / 5) * 30) + "\nWidth=30\nHeight=24\n";
    return s + "[Clear]\nLeft=10\nTop=110\nWidth=50\nHeight=20\n"
               "[Confirm]\nLeft=70\nTop=110\nWidth=50\nHeight=20\n"
               "[Cancel]\nLeft=130\nTop=110\nWidth=50\nHeight=20\n";
}

// The box spans x 240 to 560 and y 230 to 360, which overlaps both the password window and the
// pad, so tests dismiss it before they click on.
constexpr const char* kBoxScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n"
    "[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n"
    "[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n"
    "[ThirdBtn]\nLeft=212\nTop=92\nWidth=88\nHeight=24\n";

const char* const kSixDigits = "M\xCBt m\xB7 b\xB6o v\xD6 ph\xB6i 6 k\xFD t\xF9.";
// The literal is split before the "c" because a hex escape takes in every hex digit that follows:
// "\xB8c" would be read as one oversized escape. The same split is needed below wherever a, c or
// another hex digit comes next.
const char* const kMismatch = "M\xCBt m\xB7 x\xB8" "c nh\xCBn kh\xABng kh\xEDp.";
const char* const kSameAsOld = "M\xCBt m\xB7 m\xEDi kh\xABng \xAE\xAD\xEE" "c tr\xEFng v\xEDi m\xCBt m\xB7 c\xF2.";
const char* const kMustUnlock = "Ph\xB6i m\xEB kh\xE3" "a m\xEDi c\xE3 th\xD3 thay \xAE\xE6i m\xCBt m\xB7.";
const char* const kNoPassword = "Ch\xAD" "a t\xB9o m\xCBt m\xB7 kh\xABng th\xD3 thay \xAE\xE6i.";
const char* const kFullLength = "M\xCBt m\xB7 c\xF1" "a b\xB9n \xAE\xB7 \xAE\xF1 \xAE\xE9 d\xB5i";
const char* const kNoLeadingZero = "M\xCBt m\xB7 kh\xABng th\xD3 b\xBEt \xAE\xC7u b\xBBng s\xE8 0";

// Checks all 32 bytes instead of stopping at the terminator, so digits left behind a zeroed first
// byte still fail. The edit's buffer must be at least 32 bytes long.
bool AllZero(const KWndEdit& edit) {
    const char* p = edit.GetTextBuffer();
    for (int i = 0; i < 32; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Each test gets its own world, schemes and log file. The windows are reached through static
// calls, so they must be closed here between tests, or one test's window would be found by the
// next.
struct LockTest : ::testing::Test {
    LockTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiSecurityLock>(kLockScheme);
        ui.WriteScheme<KUiPasswordConfirm>(kPasswordScheme);
        ui.WriteScheme<KUiVirtualNumberKey>(PadScheme());
        ui.WriteScheme<KUiInformation>(kBoxScheme);
        g_SetDebugLogTarget((scratch.Path() + "/debug.log").c_str());
    }
    ~LockTest() override {
        // This body runs before the members are destroyed, so the log lets go of its file while
        // the scratch folder still exists, and the windows close while ui and world are still
        // there.
        g_SetDebugLogTarget(nullptr);
        KUiVirtualNumberKey::CloseWindow(true);
        KUiPasswordConfirm::CloseWindow(true);
        KUiSecurityLock::CloseWindow(true);
        KUiInformation::CloseWindow(true);
        WndRoot_FrameWalk();
    }
    // The values used are -1 for no password, 0 for unlocked and 1 for locked. A lock window that
    // is already open shows the change after UpdateState.
    void State(int state) { world.values[QRY_LOCK_STATE] = state; }
    KUiSecurityLock* OpenLock() {
        KUiSecurityLock* lock = KUiSecurityLock::OpenWindow();
        ui.NameControls(*lock);
        return lock;
    }
    // Besides returning the visible window or null, this names its controls, which Click needs to
    // find them. Enter relies on that side effect.
    KUiPasswordConfirm* Password() {
        KUiPasswordConfirm* w = KUiPasswordConfirm::GetIfVisible();
        if (w) ui.NameControls(*w);
        return w;
    }
    KUiVirtualNumberKey* Pad() {
        KUiVirtualNumberKey* pad = KUiVirtualNumberKey::GetIfVisible();
        if (pad) ui.NameControls(*pad);
        return pad;
    }
    // Clicks the pad's buttons for the digits (by the digit each shows).
    void PressDigits(const std::string& digits) {
        // The digit is looked up on each press because the layout is shuffled: if button 2 shows
        // 7, the digit 7 clicks "2". The inner loop does not stop at a match, so it counts on the
        // layout staying put while the pad is open.
        KUiVirtualNumberKey* pad = Pad();
        ASSERT_NE(pad, nullptr);
        for (char c : digits)
            for (int i = 0; i < 10; ++i)
                if (pad->DigitOf(i) == c - '0') ui.Click(std::to_string(i));
    }
    // Enters a number into a field of the password window through the pad.
    void Enter(const char* field, const std::string& digits) {
        // A failed ASSERT in a helper leaves the helper, not the test, so the test's later checks
        // may fail as a consequence.
        ASSERT_NE(Password(), nullptr);
        ui.Click(field);
        PressDigits(digits);
        ui.Click("Confirm");
        ASSERT_EQ(KUiVirtualNumberKey::GetIfVisible(), nullptr);
    }
    std::string BoxText() {
        // "(none)" tells a missing box apart from one with an empty text.
        KUiInformation* box = KUiInformation::GetIfVisible();
        return box ? std::string(box->GetText(), static_cast<size_t>(box->GetTextLength())) : "(none)";
    }
    void DismissBox() {
        if (KUiInformation* box = KUiInformation::GetIfVisible()) box->Answer(0);
    }
    std::vector<HudWorldShell::Call> LockActions() {
        std::vector<HudWorldShell::Call> out;
        // The range test relies on the lock action ids being consecutive. The world's list is not
        // cleared in between, so the counts add up over a test.
        for (const auto& a : world.actions)
            if (a.id >= ACT_LOCK_SET_CODE && a.id <= ACT_LOCK_UNLOCK) out.push_back(a);
        return out;
    }
    // The window must still exist: sending and Escape hide it and leave its buffers readable,
    // while Cancel removes it, after which the reference would dangle.
    void ExpectWiped(KUiPasswordConfirm& w) {
        for (int f = 0; f < 3; ++f) EXPECT_TRUE(AllZero(w.FieldEdit(f))) << "field " << f;
    }

    plat::ScratchFolder scratch{"vy-lock"};
    UiHarness ui;
    ItemWorldShell world;
};

TEST_F(LockTest, APasswordIsSetChangedAndUnlockedWithNothingOfItLeftBehind) {
    // No password yet: the lock button leads to the password window in create mode.
    State(-1);
    KUiSecurityLock* lock = OpenLock();
    EXPECT_TRUE(lock->m_BtnLock.IsVisible());
    EXPECT_FALSE(lock->m_BtnUnLock.IsVisible());
    ui.Click("BtnLock");
    EXPECT_FALSE(lock->IsVisible());
    KUiPasswordConfirm* pw = Password();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->GetMode(), KUiPasswordConfirm::kCreate);
    // Passes when the old password's button is disabled, as there is no old code to give in create
    // mode.
    EXPECT_FALSE(pw->m_BtnOld.IsDisabled() == 0);
    EXPECT_TRUE(pw->FieldEdit(0).IsPassword() && pw->FieldEdit(1).IsPassword() && pw->FieldEdit(2).IsPassword());
    Enter("EdtNewPwd", "123456");
    Enter("EdtConfirmPwd", "123456");
    // Shows that the masked field really holds the digits, so the wipe check after sending has
    // something to prove.
    EXPECT_EQ(std::string(pw->FieldEdit(2).GetTextBuffer()), "123456");
    // Painted while the fields are full; otherwise the check of drawn texts at the end would not
    // cover this moment.
    ui.Paint();
    ui.Click("BtnConfirm");
    ASSERT_EQ(LockActions().size(), 1u);
    EXPECT_EQ(LockActions()[0].id, ACT_LOCK_SET_CODE);
    EXPECT_EQ(LockActions()[0].a, 123456);
    EXPECT_EQ(LockActions()[0].b, 0);
    EXPECT_FALSE(pw->IsVisible());
    ExpectWiped(*pw);

    // Unlocked: changing the password (confirmed with Enter), then locking.
    State(0);
    lock = OpenLock();
    ui.Click("BtnResetPwd");
    pw = Password();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->GetMode(), KUiPasswordConfirm::kChange);
    Enter("EdtOldPwd", "123456");
    Enter("EdtNewPwd", "654321");
    Enter("EdtConfirmPwd", "654321");
    ui.Paint();
    ui.KeyDown(VK_RETURN);
    ASSERT_EQ(LockActions().size(), 2u);
    EXPECT_EQ(LockActions()[1].id, ACT_LOCK_CHANGE_CODE);
    // For a change, a carries the old code and b the new one; the other requests with a code put
    // it in a.
    EXPECT_EQ(LockActions()[1].a, 123456);
    EXPECT_EQ(LockActions()[1].b, 654321);
    ExpectWiped(*pw);
    lock = OpenLock();
    ui.Click("BtnLock");
    ASSERT_EQ(LockActions().size(), 3u);
    EXPECT_EQ(LockActions()[2].id, ACT_LOCK_LOCK);

    // Locked: the unlock button asks for the password.
    State(1);
    KUiSecurityLock::UpdateState();
    EXPECT_TRUE(lock->m_BtnUnLock.IsVisible());
    EXPECT_FALSE(lock->m_BtnLock.IsVisible());
    ui.Click("BtnUnLock");
    pw = Password();
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->GetMode(), KUiPasswordConfirm::kUnlock);
    // Unlocking takes its single code in the confirm field, index 2, so the new password's button
    // is disabled.
    EXPECT_FALSE(pw->m_BtnNew.IsDisabled() == 0);
    Enter("EdtConfirmPwd", "654321");
    ui.Click("BtnConfirm");
    ASSERT_EQ(LockActions().size(), 4u);
    EXPECT_EQ(LockActions()[3].id, ACT_LOCK_UNLOCK);
    EXPECT_EQ(LockActions()[3].a, 654321);
    ExpectWiped(*pw);

    // Nothing of either code was drawn or logged.
    for (const auto& t : ui.shell.texts) {
        // Three digits are enough to fail, so a code drawn in part is caught too. No other text
        // drawn in this test may contain these sequences.
        EXPECT_EQ(t.text.find("123"), std::string::npos) << t.text;
        EXPECT_EQ(t.text.find("654"), std::string::npos) << t.text;
    }
    std::ifstream log(scratch.Path() + "/debug.log");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged.find("123456"), std::string::npos);
    EXPECT_EQ(logged.find("654321"), std::string::npos);
}

TEST_F(LockTest, FormErrorsShowTheirMessageSendNothingAndKeepTheWindow) {
    // An empty code means the field is left untouched. The third case shows that the old code's
    // length is checked even when the new pair is valid; the fifth has matching codes of full
    // length, so that just the equality with the old one is left to refuse.
    struct Case {
        int mode;
        const char *oldCode, *newCode, *confirmCode;
        const char* message;
    } cases[] = {
        {KUiPasswordConfirm::kCreate, "", "12345", "12345", kSixDigits},
        {KUiPasswordConfirm::kCreate, "", "123456", "123457", kMismatch},
        {KUiPasswordConfirm::kChange, "12345", "123456", "123456", kSixDigits},
        {KUiPasswordConfirm::kChange, "111111", "222222", "222223", kMismatch},
        {KUiPasswordConfirm::kChange, "111111", "111111", "111111", kSameAsOld},
        {KUiPasswordConfirm::kUnlock, "", "", "", kSixDigits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        KUiPasswordConfirm* pw = KUiPasswordConfirm::OpenWindow(c.mode);
        ui.NameControls(*pw);
        if (*c.oldCode) Enter("EdtOldPwd", c.oldCode);
        if (*c.newCode) Enter("EdtNewPwd", c.newCode);
        if (*c.confirmCode) Enter("EdtConfirmPwd", c.confirmCode);
        ui.Click("BtnConfirm");
        EXPECT_EQ(BoxText(), c.message);
        // Nothing clears the actions between cases, so this also covers the cases before.
        EXPECT_TRUE(LockActions().empty());
        EXPECT_TRUE(pw->IsVisible());
        DismissBox();
        // Cancelling empties the fields.
        ui.Click("BtnCancel");
        // Cancel leaves no window behind, so pw must not be used from here on; the next case opens
        // a new one.
        EXPECT_EQ(KUiPasswordConfirm::Existing(), nullptr);
        WndRoot_FrameWalk();
    }
}

TEST_F(LockTest, EscapeHidesThePasswordWindowAndWipesItsFields) {
    KUiPasswordConfirm* pw = KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kUnlock);
    ui.NameControls(*pw);
    Enter("EdtConfirmPwd", "987654");
    ui.KeyDown(VK_ESCAPE);
    EXPECT_FALSE(pw->IsVisible());
    ExpectWiped(*pw);
    EXPECT_TRUE(LockActions().empty());
}

TEST_F(LockTest, ResetRefusedWhileLockedOrWithoutAPassword) {
    // The first pair names the element type and the second is converted to it. State 0, where the
    // reset is allowed, is covered by the first test.
    for (auto [state, message] : {std::pair<int, const char*>{1, kMustUnlock}, {-1, kNoPassword}}) {
        State(state);
        OpenLock();
        ui.Click("BtnResetPwd");
        EXPECT_EQ(BoxText(), message);
        EXPECT_EQ(KUiPasswordConfirm::GetIfVisible(), nullptr);
        DismissBox();
    }
}

TEST_F(LockTest, ThePadIsShuffledAndRefusesALeadingZeroAndASeventhDigit) {
    KUiPasswordConfirm* pw = KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kUnlock);
    ui.NameControls(*pw);
    std::set<std::string> orders;
    for (int round = 0; round < 3; ++round) {
        ui.Click("EdtConfirmPwd");
        KUiVirtualNumberKey* pad = Pad();
        ASSERT_NE(pad, nullptr);
        std::string order;
        for (int i = 0; i < 10; ++i) order += static_cast<char>('0' + pad->DigitOf(i));
        // Ten distinct digits on ten buttons make the order a full permutation, with no digit
        // missing or doubled.
        EXPECT_EQ(std::set<char>(order.begin(), order.end()).size(), 10u) << order;
        EXPECT_TRUE(pad->m_Number.IsPassword());
        orders.insert(order);
        ui.Click("Cancel");
        EXPECT_EQ(KUiVirtualNumberKey::GetIfVisible(), nullptr);
    }
    // Two different orders among the three openings are enough, so a chance repeat does not fail
    // the test.
    EXPECT_GT(orders.size(), 1u);

    ui.Click("EdtConfirmPwd");
    PressDigits("0");
    EXPECT_EQ(BoxText(), kNoLeadingZero);
    DismissBox();
    // The refused zero must not stay in the number, or the six digits that follow would not fit.
    EXPECT_EQ(Pad()->m_Number.GetLength(), 0);
    PressDigits("123456");
    PressDigits("7");
    EXPECT_EQ(BoxText(), kFullLength);
    DismissBox();
    // The seventh digit is dropped and does not push out an earlier one.
    EXPECT_EQ(std::string(Pad()->m_Number.GetTextBuffer()), "123456");
    ui.Click("Clear");
    // Clear has to zero the whole buffer; a length of 0 alone could leave the digits in memory.
    EXPECT_TRUE(AllZero(Pad()->m_Number));
    PressDigits("2");
    ui.Click("Cancel");  // no answer: the field stays empty
    EXPECT_EQ(pw->FieldEdit(2).GetLength(), 0);
    ui.Click("EdtConfirmPwd");
    ui.Click("Confirm");  // nothing entered: the field stays empty
    EXPECT_EQ(pw->FieldEdit(2).GetLength(), 0);
}

}  // namespace
