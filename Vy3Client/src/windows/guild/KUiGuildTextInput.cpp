/*
 * Opens a single modal box for editing a text and reports the outcome to a target window.
 * OpenWindow stores target and limits before showing the box; the buttons, the window's key
 * messages and the keys passed up by the edit all end in OnConfirm or OnCancel. Both answer first
 * and close afterwards, because closing forgets the target.
 */
#include "windows/guild/KUiGuildTextInput.h"

#include <algorithm>

#include "ui/KWndClassRegistry.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"

namespace {

// "Nhập chuỗi quá ít!"
const char* const kTooShort = "Nh\xCBp chu\xE7i qu\xB8 \xDDt!";
// "Số từ nhập vào vượt quá độ dài tối đa cho phép!"
const char* const kTooLong = "S\xE8 t\xF5 nh\xCBp v\xB5o v\xAD\xEEt qu\xB8 \xAE\xE9 d\xB5i t\xE8i \xAE" "a cho ph\xD0p!";
const char* const kClose = "\xA7\xE3ng";  // "Đóng"

}  // namespace

const KUiControlTable<KUiGuildTextInput> KUiGuildTextInput::kControls = {
    {"StringInput", UI_MEMBER(KUiGuildTextInput, m_Input), "KWndEdit256"},
    {"BtnConfirm", UI_MEMBER(KUiGuildTextInput, m_Confirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiGuildTextInput, m_Cancel), "KWndButton"},
};
const KUiHandlerTable<KUiGuildTextInput> KUiGuildTextInput::kHandlers = {
    {UI_MEMBER(KUiGuildTextInput, m_Confirm), WND_NOTIFY_CLICK, &KUiGuildTextInput::OnConfirm},
    {UI_MEMBER(KUiGuildTextInput, m_Cancel), WND_NOTIFY_CLICK, &KUiGuildTextInput::OnCancel},
    {nullptr, WND_MSG_ENTER, &KUiGuildTextInput::OnConfirm},
    {nullptr, WND_MSG_ESCAPE, &KUiGuildTextInput::OnCancel},
};

// Takes the window off the modal list even when it is destroyed without Hide having run.
KUiGuildTextInput::~KUiGuildTextInput() { WndRoot_RemoveModal(this); }

KUiGuildTextInput* KUiGuildTextInput::OpenWindow(const char* text, KWndWindow* target, WPARAM parameter, int min,
                                                 int max) {
    KUiGuildTextInput* input = Create();
    if (!input) return nullptr;
    PlayUiSound(0);
    // Target and limits are set on every open, so none carries over from an earlier use.
    if (target) input->m_Target.Set(target, parameter);
    else input->m_Target.Clear();
    input->m_nMin = min;
    input->m_nMax = max;
    input->m_Input.SetText(text ? text : "");
    input->BringToTop();
    input->Show();
    return input;
}

void KUiGuildTextInput::CloseWindow(bool destroy) {
    // Cleared before the base closes the window, so nothing that happens during closing can answer
    // the target.
    if (KUiGuildTextInput* input = Existing()) input->m_Target.Clear();
    KUiSingleton<KUiGuildTextInput>::CloseWindow(destroy);
}

void KUiGuildTextInput::Show() {
    int x = 0, y = 0;
    ClampPopupPosition(&x, &y, m_Width, m_Height, false, false, -1, -1, false);
    SetPosition(x, y);
    KWndImage::Show();
    WndRoot_SetFocus(&m_Input, 0);
    WndRoot_SetModal(this);
}

void KUiGuildTextInput::Hide() {
    // Gives up the focus only if the edit still holds it; another window's focus stays untouched.
    if (WndRoot_GetFocus() == &m_Input) WndRoot_SetFocus(nullptr, 0);
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiGuildTextInput::OnConfirm() {
    char text[kTextBytes] = {};
    // The clamp keeps the terminator's index inside the buffer, whatever length the edit reports.
    const int length = std::clamp(m_Input.GetText(text, sizeof text), 0, kTextBytes - 1);
    text[length] = '\0';
    // Both limits are inclusive and count bytes, not characters. A text outside them leaves the
    // box open for correction and sends no answer.
    if (length < m_nMin) {
        ShowInformation(kTooShort, nullptr, kClose, nullptr, nullptr, 0);
        return;
    }
    if (length > m_nMax) {
        ShowInformation(kTooLong, nullptr, kClose, nullptr, nullptr, 0);
        return;
    }
    // The text lives in a local buffer that ends with this function, so the answer has to go out
    // from here.
    m_Target.Answer(WndTextToParam(text));
    CloseWindow(true);
}

void KUiGuildTextInput::OnCancel() {
    m_Target.Answer(0);
    CloseWindow(true);
}

int KUiGuildTextInput::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_EDIT_KEY && WndFromParam(uParam) == &m_Input) {
        // The edit holds the keyboard focus and hands up the keys it does
        // not use.
        if (nParam == VK_RETURN) OnConfirm();
        else if (nParam == VK_ESCAPE) OnCancel();
        else return 0;
        // 1 tells the edit that the key was used, 0 above that it was not.
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiGuildTextInput)
