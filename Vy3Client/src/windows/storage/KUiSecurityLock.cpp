/*
 * Runs the windows of the second password: the lock window, the password window and the shuffled
 * number pad. The lock window reads the state from the core and, where a password is needed, hides
 * itself and opens the password window in the fitting mode. There each field button opens a pad,
 * which sends its number back as WND_NOTIFY_RESULT. On confirm the password window checks the
 * entries and passes them to the core. The lock window redraws its state only through ShowState,
 * so a change in the core becomes visible when UpdateState is called or the window is opened
 * again.
 */
#include "windows/storage/KUiSecurityLock.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "platform/Win32Defs.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"

namespace {

// The messages are raw bytes in a single-byte encoding, so the file must not be converted. Some
// literals are split, as in "\xE3" "a", because a hex escape swallows every hex digit that
// follows, and the letter a would otherwise become part of the number.
const char* const kClose = "\xA7\xE3ng";
const char* const kMustUnlock = "Ph\xB6i m\xEB kh\xE3" "a m\xEDi c\xE3 th\xD3 thay \xAE\xE6i m\xCBt m\xB7.";
const char* const kNoPassword = "Ch\xAD" "a t\xB9o m\xCBt m\xB7 kh\xABng th\xD3 thay \xAE\xE6i.";
const char* const kSixDigits = "M\xCBt m\xB7 b\xB6o v\xD6 ph\xB6i 6 k\xFD t\xF9.";
const char* const kMismatch = "M\xCBt m\xB7 x\xB8" "c nh\xCBn kh\xABng kh\xEDp.";
const char* const kSameAsOld = "M\xCBt m\xB7 m\xEDi kh\xABng \xAE\xAD\xEE" "c tr\xEFng v\xEDi m\xCBt m\xB7 c\xF2.";
const char* const kFullLength = "M\xCBt m\xB7 c\xF1" "a b\xB9n \xAE\xB7 \xAE\xF1 \xAE\xE9 d\xB5i";
const char* const kUse = "S\xF6 d\xF4ng";
const char* const kNoLeadingZero = "M\xCBt m\xB7 kh\xABng th\xD3 b\xBEt \xAE\xC7u b\xBBng s\xE8 0";
const char* const kGoOn = "Ti\xD5p t\xF4" "c";

constexpr int kCodeDigits = 6;

// The callers treat -1 as no password set, 0 as unlocked and 1 as locked. Without a core the
// answer is also -1, so the windows then behave as if no password had been made.
int LockState() { return App().HasCore() ? CoreQuery::LockState(App().Core(), 0, 0) : -1; }

void Tell(const char* message, const char* button) { ShowInformation(message, nullptr, button, nullptr, nullptr, 0); }

// The number a field holds (at most seven digits are read; 0 when empty).
int FieldNumber(const KWndEdit& edit) {
    const char* text = edit.GetTextBuffer();
    int value = 0;
    // Reading stops at the first character that is not a digit, so "12a4" gives 12. The cap on
    // digits keeps the value far below the limit of an int.
    for (int i = 0; text && i < edit.GetLength() && i < kCodeDigits + 1 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Works on the value, not on the text: an empty field reads as 0 and "012345" as 12345, and both
// are refused for being below 100000.
bool ValidCode(int code) { return code >= 100000 && code <= 1000000; }

// Wipes an integer that held a password.
void WipeCode(int& code) { UiWipeSecret(&code, sizeof(code)); }

// A draw in 0..n-1 from the system's unpredictable source.
uint32_t UnpredictableBelow(uint32_t n) {
    // The source is created at the first call and kept. The distribution gives each value the same
    // chance, which a plain remainder would not. n must be at least 1, as n - 1 would wrap around
    // for 0.
    static std::random_device source;
    return std::uniform_int_distribution<uint32_t>(0, n - 1)(source);
}

// The key of a key message (WM_KEYDOWN, or Esc and Enter as the root passes
// them on); 0 for other messages.
WPARAM KeyOf(uint32_t msg, WPARAM wParam) {
    if (msg == WM_KEYDOWN) return wParam;
    if (msg == WND_MSG_ESCAPE) return VK_ESCAPE;
    if (msg == WND_MSG_ENTER) return VK_RETURN;
    return 0;
}

}  // namespace

// The volatile pointer makes each byte a write that must happen. A plain memset on a buffer that
// is about to go out of scope may be dropped as useless.
void UiWipeSecret(void* memory, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// --- lock window ------------------------------------------------------------------------

const KUiControlTable<KUiSecurityLock> KUiSecurityLock::kControls = {
    {"TxtState", UI_MEMBER(KUiSecurityLock, m_State), "KWndText32"},
    {"BtnLock", UI_MEMBER(KUiSecurityLock, m_BtnLock), "KWndButton"},
    {"BtnUnLock", UI_MEMBER(KUiSecurityLock, m_BtnUnLock), "KWndButton"},
    {"BtnResetPwd", UI_MEMBER(KUiSecurityLock, m_BtnResetPwd), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiSecurityLock, m_BtnClose), "KWndButton"},
};

// The close button is bound to Hide, so it also gives up the modal state.
const KUiHandlerTable<KUiSecurityLock> KUiSecurityLock::kHandlers = {
    {UI_MEMBER(KUiSecurityLock, m_BtnLock), WND_NOTIFY_CLICK, &KUiSecurityLock::OnLock},
    {UI_MEMBER(KUiSecurityLock, m_BtnUnLock), WND_NOTIFY_CLICK, &KUiSecurityLock::OnUnLock},
    {UI_MEMBER(KUiSecurityLock, m_BtnResetPwd), WND_NOTIFY_CLICK, &KUiSecurityLock::OnResetPwd},
    {UI_MEMBER(KUiSecurityLock, m_BtnClose), WND_NOTIFY_CLICK, &KUiSecurityLock::Hide},
};

// Lets other parts of the program ask for a refresh by operation. The answer is 1 even when no
// window exists and nothing was redrawn.
const KUiOperationTable KUiSecurityLock::kOperations = {
    UiOpEntry<UIOP(KUiSecurityLock, UpdateState)>(
     []() {
         UpdateState();
         return 1;
     }),
};

void KUiSecurityLock::OnSchemeLoaded(IIniFile& ini) {
    // The three state texts come from the layout file and are empty when missing there. ShowState
    // picks among them, so they have to be loaded before it runs.
    ini.GetString("TxtState", "NonePwdText", "", m_NoneText, sizeof(m_NoneText));
    ini.GetString("TxtState", "LockStateText", "", m_LockedText, sizeof(m_LockedText));
    ini.GetString("TxtState", "UnLockStateText", "", m_UnlockedText, sizeof(m_UnlockedText));
}

KUiSecurityLock* KUiSecurityLock::OpenWindow() {
    KUiSecurityLock* window = Create();
    if (!window) return nullptr;
    PlayUiSound(0);
    window->BringToTop();
    // The state is written before the window appears, so it does not come up with an old text or
    // button.
    window->ShowState();
    window->Show();
    return window;
}

void KUiSecurityLock::UpdateState() {
    if (KUiSecurityLock* window = Existing()) window->ShowState();
}

void KUiSecurityLock::ShowState() {
    const int state = LockState();
    // An unknown state leaves the text and buttons as they were.
    if (state < -1 || state > 1) return;
    // Both buttons are hidden first and one is shown again, so lock and unlock are not offered
    // together. With no password the lock button stays, since OnLock then leads to creating one.
    m_BtnUnLock.Hide();
    m_BtnLock.Hide();
    if (state == 1) {
        m_State.SetText(m_LockedText);
        m_BtnUnLock.Show();
    } else {
        m_State.SetText(state == 0 ? m_UnlockedText : m_NoneText);
        m_BtnLock.Show();
    }
}

void KUiSecurityLock::Show() {
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiSecurityLock::Hide() {
    // Gives up the modal state before hiding, so that the root does not keep a hidden window as
    // its modal one.
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

int KUiSecurityLock::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (KeyOf(uMsg, uParam) == VK_ESCAPE) {
        Hide();
        return 1;
    }
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiSecurityLock::OnLock() {
    // The state is read again at the click, as it may have changed since the buttons were drawn.
    // With no password the click opens the create mode, when unlocked it asks the core to lock,
    // and when locked it does nothing.
    const int state = LockState();
    if (state == -1) {
        Hide();
        KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kCreate);
    } else if (state == 0 && App().HasCore()) {
        CoreAction::LockLock(App().Core(), 0, 0);
    }
}

void KUiSecurityLock::OnUnLock() {
    if (LockState() != 1) return;
    // Hides first, which releases the modal state before the password window takes it in its own
    // Show.
    Hide();
    KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kUnlock);
}

void KUiSecurityLock::OnResetPwd() {
    // A password can be changed only while unlocked. The other two states get a message and the
    // window stays open.
    const int state = LockState();
    if (state == 0) {
        Hide();
        KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kChange);
    } else if (state == 1) {
        Tell(kMustUnlock, kClose);
    } else if (state == -1) {
        Tell(kNoPassword, kClose);
    }
}

UI_DEFINE_WINDOW(KUiSecurityLock)

// --- password window --------------------------------------------------------------------

const KUiControlTable<KUiPasswordConfirm> KUiPasswordConfirm::kControls = {
    {"ImgCreatePwd", UI_MEMBER(KUiPasswordConfirm, m_ImgCreate), "KWndImage"},
    {"ImgChangePwd", UI_MEMBER(KUiPasswordConfirm, m_ImgChange), "KWndImage"},
    {"ImgUnlock", UI_MEMBER(KUiPasswordConfirm, m_ImgUnlock), "KWndImage"},
    {"EdtOldPwd", UI_MEMBER(KUiPasswordConfirm, m_Old), "KWndEdit32"},
    {"EdtNewPwd", UI_MEMBER(KUiPasswordConfirm, m_New), "KWndEdit32"},
    {"EdtConfirmPwd", UI_MEMBER(KUiPasswordConfirm, m_Confirm), "KWndEdit32"},
    {"EdtOldPwd", UI_MEMBER(KUiPasswordConfirm, m_BtnOld), "KWndButton"},
    {"EdtNewPwd", UI_MEMBER(KUiPasswordConfirm, m_BtnNew), "KWndButton"},
    {"EdtConfirmPwd", UI_MEMBER(KUiPasswordConfirm, m_BtnConfirmField), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiPasswordConfirm, m_BtnConfirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiPasswordConfirm, m_BtnCancel), "KWndButton"},
};

const KUiHandlerTable<KUiPasswordConfirm> KUiPasswordConfirm::kHandlers = {
    {UI_MEMBER(KUiPasswordConfirm, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiPasswordConfirm::OnConfirm},
    {UI_MEMBER(KUiPasswordConfirm, m_BtnCancel), WND_NOTIFY_CLICK, &KUiPasswordConfirm::OnCancel},
};

KUiPasswordConfirm::KUiPasswordConfirm() {
    // m_Fields holds pointers to this object's own three edits, in the order of the Field enum.
    for (KWndEdit32* field : m_Fields) field->SetPassword();
}

// Covers destruction that does not pass through CloseWindow or Hide.
KUiPasswordConfirm::~KUiPasswordConfirm() { WipeFields(); }

void KUiPasswordConfirm::OnSchemeLoaded(IIniFile&) {
    // Masking is set again once the layout has been read, so it does not depend on what loading
    // did to the edits.
    for (KWndEdit32* field : m_Fields) field->SetPassword();
}

KUiPasswordConfirm* KUiPasswordConfirm::OpenWindow(int mode) {
    KUiPasswordConfirm* window = Create();
    if (!window) return nullptr;
    // The mode is not stored anywhere: it is the one image left visible, which GetMode reads back.
    // All three are hidden first so that an earlier mode cannot show through.
    window->m_ImgCreate.Hide();
    window->m_ImgChange.Hide();
    window->m_ImgUnlock.Hide();
    if (mode == kCreate) window->m_ImgCreate.Show();
    else if (mode == kChange) window->m_ImgChange.Show();
    else if (mode == kUnlock) window->m_ImgUnlock.Show();
    PlayUiSound(0);
    // Has to follow the choice of image, because UpdateData asks GetMode which buttons to enable.
    window->UpdateData();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiPasswordConfirm::CloseWindow(bool destroy) {
    // Wiped here because closing without destroying does not run the destructor, and the edits
    // would keep their text.
    if (KUiPasswordConfirm* window = Existing()) window->WipeFields();
    KUiSingleton<KUiPasswordConfirm>::CloseWindow(destroy);
}

int KUiPasswordConfirm::GetMode() const {
    if (m_ImgCreate.IsVisible()) return kCreate;
    if (m_ImgChange.IsVisible()) return kChange;
    if (m_ImgUnlock.IsVisible()) return kUnlock;
    return -1;
}

void KUiPasswordConfirm::UpdateData() {
    // The edits stay disabled, and entry goes through the buttons, which are laid out from the
    // same sections. Change enables all three, create the new and confirm buttons, and unlock only
    // the confirm button, so the password for unlocking is held in m_Confirm. With mode -1 nothing
    // is enabled.
    KWndButton* buttons[3] = {&m_BtnOld, &m_BtnNew, &m_BtnConfirmField};
    for (int i = 0; i < 3; ++i) {
        m_Fields[i]->Enable(false);
        buttons[i]->Enable(false);
    }
    const int mode = GetMode();
    if (mode == kChange) m_BtnOld.Enable(true);
    if (mode == kCreate || mode == kChange) m_BtnNew.Enable(true);
    if (mode >= 0) m_BtnConfirmField.Enable(true);
}

void KUiPasswordConfirm::Show() {
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiPasswordConfirm::Hide() {
    // Hiding wipes as well, so Esc leaves no digits behind in a window that may live on.
    WipeFields();
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiPasswordConfirm::WipeFields() {
    for (KWndEdit32* field : m_Fields) field->ClearText(true);
}

int KUiPasswordConfirm::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (KeyOf(uMsg, uParam) == VK_ESCAPE) {
        Hide();
        return 1;
    }
    // Enter acts like the confirm button, with the same checks.
    if (KeyOf(uMsg, uParam) == VK_RETURN) {
        OnConfirm();
        return 1;
    }
    if (uMsg == WND_NOTIFY_RESULT) {
        // The pad's answer: uParam is the field given to it at opening, nParam the number. WPARAM
        // is unsigned, so this single comparison keeps the index within m_Fields.
        if (uParam <= kConfirm) SetField(static_cast<int>(uParam), static_cast<int>(nParam));
        return 1;
    }
    if (uMsg == WND_NOTIFY_CLICK) {
        // The field buttons are handled here and not in kHandlers, because OnFieldButton needs to
        // know which field was clicked.
        if (uParam == WndToParam(&m_BtnOld)) return OnFieldButton(kOld), 1;
        if (uParam == WndToParam(&m_BtnNew)) return OnFieldButton(kNew), 1;
        if (uParam == WndToParam(&m_BtnConfirmField)) return OnFieldButton(kConfirm), 1;
    }
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndImage::WndProc(uMsg, uParam, nParam);
}

// The field number travels with the pad and comes back in its answer, which is how SetField knows
// where to write.
void KUiPasswordConfirm::OnFieldButton(int field) { KUiVirtualNumberKey::OpenWindow(this, field); }

void KUiPasswordConfirm::SetField(int field, int number) {
    // Confirming an empty pad answers 0, and the field then keeps its earlier entry.
    if (number <= 0) return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", number);
    m_Fields[field]->ClearText(true);
    m_Fields[field]->SetText(text);
    // The text buffer and the number are further copies of the password, so both are wiped once
    // the edit has its own.
    UiWipeSecret(text, sizeof(text));
    WipeCode(number);
}

// Checks the form first, then that the new entries match, then that the password differs from the
// old one, and stops with a message at the first failure. For a change, old 123456 with 654321
// entered twice passes, while old 123456 with 123456 entered twice is refused as the same. The
// core decides whether the old password is right.
bool KUiPasswordConfirm::CheckInput(int mode, int oldCode, int newCode, int confirmCode) const {
    switch (mode) {
        case kCreate:
            if (!ValidCode(newCode) || !ValidCode(confirmCode)) return Tell(kSixDigits, kClose), false;
            if (newCode != confirmCode) return Tell(kMismatch, kClose), false;
            return true;
        case kChange:
            if (!ValidCode(oldCode) || !ValidCode(newCode) || !ValidCode(confirmCode))
                return Tell(kSixDigits, kClose), false;
            if (newCode != confirmCode) return Tell(kMismatch, kClose), false;
            if (confirmCode == oldCode) return Tell(kSameAsOld, kClose), false;
            return true;
        case kUnlock:
            if (!ValidCode(confirmCode)) return Tell(kSixDigits, kClose), false;
            return true;
        // No mode is shown, so the entry is refused without a message.
        default: return false;
    }
}

void KUiPasswordConfirm::OnConfirm() {
    const int mode = GetMode();
    // The numbers are taken before Hide, which empties the fields. A failed check leaves the
    // window open with its fields intact, so the player can correct a single one.
    int oldCode = FieldNumber(m_Old), newCode = FieldNumber(m_New), confirmCode = FieldNumber(m_Confirm);
    if (CheckInput(mode, oldCode, newCode, confirmCode) && App().HasCore()) {
        // After the check the new and the confirm code are equal, so sending the confirm code is
        // enough. The last branch can only be unlock, since CheckInput refuses a missing mode.
        if (mode == kCreate) CoreAction::LockSetCode(App().Core(), confirmCode, 0);
        else if (mode == kChange) CoreAction::LockChangeCode(App().Core(), oldCode, confirmCode);
        else CoreAction::LockUnlock(App().Core(), confirmCode, 0);
        Hide();
    }
    // Runs on both paths, whether the request was sent or refused.
    WipeCode(oldCode);
    WipeCode(newCode);
    WipeCode(confirmCode);
}

// Cancel destroys the window, whereas Esc only hides it. Both wipe the fields.
void KUiPasswordConfirm::OnCancel() { CloseWindow(true); }

// --- number pad -------------------------------------------------------------------------

const KUiControlTable<KUiVirtualNumberKey> KUiVirtualNumberKey::kControls = {
    {"Number", UI_MEMBER(KUiVirtualNumberKey, m_Number), "KWndEdit32"},
    {"0", UI_MEMBER(KUiVirtualNumberKey, m_Keys[0]), "KWndButton"},
    {"1", UI_MEMBER(KUiVirtualNumberKey, m_Keys[1]), "KWndButton"},
    {"2", UI_MEMBER(KUiVirtualNumberKey, m_Keys[2]), "KWndButton"},
    {"3", UI_MEMBER(KUiVirtualNumberKey, m_Keys[3]), "KWndButton"},
    {"4", UI_MEMBER(KUiVirtualNumberKey, m_Keys[4]), "KWndButton"},
    {"5", UI_MEMBER(KUiVirtualNumberKey, m_Keys[5]), "KWndButton"},
    {"6", UI_MEMBER(KUiVirtualNumberKey, m_Keys[6]), "KWndButton"},
    {"7", UI_MEMBER(KUiVirtualNumberKey, m_Keys[7]), "KWndButton"},
    {"8", UI_MEMBER(KUiVirtualNumberKey, m_Keys[8]), "KWndButton"},
    {"9", UI_MEMBER(KUiVirtualNumberKey, m_Keys[9]), "KWndButton"},
    {"Clear", UI_MEMBER(KUiVirtualNumberKey, m_Clear), "KWndButton"},
    {"Confirm", UI_MEMBER(KUiVirtualNumberKey, m_Confirm), "KWndButton"},
    {"Cancel", UI_MEMBER(KUiVirtualNumberKey, m_Cancel), "KWndButton"},
};

// Only the confirm key is listed, as WndProc handles the digits, clear and cancel itself.
const KUiHandlerTable<KUiVirtualNumberKey> KUiVirtualNumberKey::kHandlers = {
    {UI_MEMBER(KUiVirtualNumberKey, m_Confirm), WND_NOTIFY_CLICK, &KUiVirtualNumberKey::OnConfirm},
};

KUiVirtualNumberKey::KUiVirtualNumberKey() { m_Number.SetPassword(); }

KUiVirtualNumberKey::~KUiVirtualNumberKey() {
    m_Number.ClearText(true);
    m_Target.Clear();
}

void KUiVirtualNumberKey::OnSchemeLoaded(IIniFile& ini) {
    // The folder of the digit images. UpdateData builds the file names from it, so it has to be
    // loaded before the digits are dealt.
    ini.GetString("Main", "NumberPath", "", m_NumberPath, sizeof(m_NumberPath));
    m_Number.SetPassword();
    // The display takes no typing, and digits enter only through OnDigit.
    m_Number.Enable(false);
}

KUiVirtualNumberKey* KUiVirtualNumberKey::OpenWindow(KWndWindow* target, int field) {
    CloseWindow(true);  // each opening builds a fresh pad
    KUiVirtualNumberKey* pad = Create();
    if (!pad) return nullptr;
    pad->m_Number.Enable(false);
    // The target is set before the pad is shown, so no click can be confirmed without a receiver.
    pad->m_Target.Set(target, static_cast<WPARAM>(field));
    PlayUiSound(0);
    pad->UpdateData();
    pad->BringToTop();
    pad->Show();
    WndRoot_SetModal(pad);
    return pad;
}

void KUiVirtualNumberKey::CloseWindow(bool) {
    KUiVirtualNumberKey* pad = Existing();
    if (!pad) return;
    // Everything that needs the pad happens before the base call, which destroys it. The pointer
    // must not be used after that.
    pad->m_Number.ClearText(true);
    pad->m_Target.Clear();
    WndRoot_RemoveModal(pad);
    KUiSingleton<KUiVirtualNumberKey>::CloseWindow(true);
}

void KUiVirtualNumberKey::UpdateData() {
    // Deals the digits without repeats: each round draws a position among those left, gives that
    // digit to the next button and closes the gap. If the first draw is 3, button 0 gets '3' and
    // "012456789" remains, so drawing 3 again gives '4'.
    char digits[] = "0123456789";
    int left = 10;
    for (int i = 0; i < 10; ++i) {
        const int r = static_cast<int>(UnpredictableBelow(static_cast<uint32_t>(left)));
        const char d = digits[r];
        char image[128];
        std::snprintf(image, sizeof(image), "%s\\%c.spr", m_NumberPath, d);
        m_Keys[i].SetImage(1, image, false);
        m_Keys[i].SetFrame(0);
        // The image and the stored value come from the same d. Were they to differ, a button would
        // show one digit and enter another.
        m_Digits[i] = static_cast<uint16_t>(d - '0');
        // Moves the digits after r and the terminator one place down. With left = 10 and r = 3
        // that is 7 bytes: six digits and the zero.
        std::memmove(digits + r, digits + r + 1, static_cast<size_t>(left - r));
        --left;
    }
}

int KUiVirtualNumberKey::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (KeyOf(uMsg, uParam) == VK_ESCAPE ||
        (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_Cancel))) {
        // Closes without answering, so the field in the password window keeps what it had. The pad
        // is gone after this call, so the method returns at once.
        CloseWindow(true);
        return 1;
    }
    if (uMsg == WND_NOTIFY_CLICK) {
        // Translates the button's position into the digit dealt to it, since the positions say
        // nothing about the values.
        for (int i = 0; i < 10; ++i)
            if (uParam == WndToParam(&m_Keys[i])) return OnDigit(m_Digits[i]), 1;
        if (uParam == WndToParam(&m_Clear)) return m_Number.ClearText(true), 1;
    }
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiVirtualNumberKey::OnDigit(int digit) {
    const int length = m_Number.GetLength();
    if (length >= kCodeDigits) return Tell(kFullLength, kUse);
    // A leading zero is refused because the entry is passed on as an integer, where it would
    // vanish: "012345" would arrive as 12345.
    if (length == 0 && digit == 0) return Tell(kNoLeadingZero, kGoOn);
    // At most five digits are present here, so the new one and the terminator fit. With "12"
    // shown, a button holding 7 gives "127".
    char text[kCodeDigits + 2] = {};
    std::memcpy(text, m_Number.GetTextBuffer(), static_cast<size_t>(length));
    text[length] = static_cast<char>('0' + digit);
    m_Number.ClearText(true);
    m_Number.SetText(text);
    UiWipeSecret(text, sizeof(text));
}

void KUiVirtualNumberKey::OnConfirm() {
    int number = FieldNumber(m_Number);
    m_Number.ClearText(true);
    // The target is copied because CloseWindow clears m_Target and destroys this object. From
    // there on only locals may be used.
    KUiAnswerTarget target = m_Target;
    m_Target.Clear();
    CloseWindow(true);
    // Answers after the pad is gone. The length is not checked here: a short number such as 123 is
    // passed on and refused later by CheckInput.
    target.Answer(number);
    WipeCode(number);
}
