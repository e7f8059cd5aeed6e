// The security lock: the player's own six-digit second password that keeps
// the character's items safe.  The lock window shows the state and offers to
// lock, unlock and change the password; the password window takes a password
// in one of three modes (create, change, unlock) through the number pad, an
// on-screen pad whose digit buttons are shuffled every time it opens.  The
// state and the password live in the world library; these windows only
// check the form of what was entered.
//
// The password never stays in memory longer than it is needed: the fields
// and the pad show it masked, their buffers are wiped when the request is
// sent, when the window is cancelled or closed, and nothing of it is logged.
// The pad's order comes from the system's unpredictable random source, so
// that the positions clicked do not tell the digits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// Zero-fills memory in a way the compiler may not leave out.
void UiWipeSecret(void* memory, size_t size);

class KUiSecurityLock : public KWndImage, public KUiSingleton<KUiSecurityLock> {
public:
    UI_WINDOW_MEMBERS(KUiSecurityLock, "securitylock\\uisecuritylock.ini", 1);
    static const KUiOperationTable kOperations;

    static KUiSecurityLock* OpenWindow();
    // Shows the world library's lock state (when the window exists).
    static void UpdateState();

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndText32 m_State;
    KWndButton m_BtnLock, m_BtnUnLock, m_BtnResetPwd, m_BtnClose;

private:
    void ShowState();
    void OnLock();
    void OnUnLock();
    void OnResetPwd();

    char m_NoneText[32] = {}, m_LockedText[32] = {}, m_UnlockedText[32] = {};
};

class KUiPasswordConfirm : public KWndImage, public KUiSingleton<KUiPasswordConfirm> {
public:
    UI_WINDOW_MEMBERS(KUiPasswordConfirm, "securitylock\\passwordconfirm.ini", 1);
    enum Mode { kCreate = 0, kChange = 1, kUnlock = 2 };
    enum Field { kOld = 0, kNew = 1, kConfirm = 2 };

    KUiPasswordConfirm();
    ~KUiPasswordConfirm() override;
    // Opens in the mode given (a mode outside 0..2 shows no mode and sends
    // nothing); the fields start empty.
    static KUiPasswordConfirm* OpenWindow(int mode);
    // Empties the fields, then hides or destroys the window.
    static void CloseWindow(bool destroy);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The mode shown, -1 for none.
    int GetMode() const;
    KWndEdit32& FieldEdit(int field) { return *m_Fields[field]; }

    KWndImage m_ImgCreate, m_ImgChange, m_ImgUnlock;
    KWndEdit32 m_Old, m_New, m_Confirm;
    KWndButton m_BtnOld, m_BtnNew, m_BtnConfirmField, m_BtnConfirm, m_BtnCancel;

private:
    void OnFieldButton(int field);
    void OnConfirm();
    void OnCancel();
    // Fills the field with the number entered (0 leaves it as it was).
    void SetField(int field, int number);
    // Checks the form of the entry for the mode (with the messages).
    bool CheckInput(int mode, int oldCode, int newCode, int confirmCode) const;
    void WipeFields();

    KWndEdit32* m_Fields[3] = {&m_Old, &m_New, &m_Confirm};
};

class KUiVirtualNumberKey : public KWndShowAnimate, public KUiSingleton<KUiVirtualNumberKey> {
public:
    UI_WINDOW_MEMBERS(KUiVirtualNumberKey, "securitylock\\uivirtualnumberkey.ini", 1);

    KUiVirtualNumberKey();
    ~KUiVirtualNumberKey() override;
    // A fresh pad that answers target with WND_NOTIFY_RESULT (wParam field,
    // lParam the number entered) when confirmed.
    static KUiVirtualNumberKey* OpenWindow(KWndWindow* target, int field);
    // Closing always destroys the pad (and wipes what was entered).
    static void CloseWindow(bool destroy = true);

    // Shuffles the digits over the ten buttons.
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    // The digit each button enters.
    int DigitOf(int button) const { return m_Digits[button]; }

    KWndEdit32 m_Number;
    KWndButton m_Keys[10];
    KWndButton m_Clear, m_Confirm, m_Cancel;

private:
    void OnDigit(int digit);
    void OnConfirm();

    KUiAnswerTarget m_Target;
    uint16_t m_Digits[10] = {};
    char m_NumberPath[80] = {};
};
