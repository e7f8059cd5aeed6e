/*
 * Turns the ticked options into a code, hands that code to the class script when the player
 * presses exit, and acts on the record that comes back through ShowInfo. OnSelType keeps m_nCode
 * in step with the buttons, and OnExit passes it on. ShowInfo either fills the list or only marks
 * a leave, which the next Pulse carries out. The window is modal from Show to Hide.
 */
#include "windows/delegation/KUiDelegation.h"

#include <cstring>

#include "context/KState.h"
#include "engine/KEncodeText.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/WndMessage.h"

const KUiControlTable<KUiDelegation> KUiDelegation::kControls = {
    {"BtnClose", UI_MEMBER(KUiDelegation, m_Close), "KWndButton"},
    {"BtnSelType_1", UI_MEMBER(KUiDelegation, m_Options[0]), "KWndButton"},
    {"BtnSelType_2", UI_MEMBER(KUiDelegation, m_Options[1]), "KWndButton"},
    {"BtnSelType_3", UI_MEMBER(KUiDelegation, m_Options[2]), "KWndButton"},
    {"BtnSelType_4", UI_MEMBER(KUiDelegation, m_Options[3]), "KWndButton"},
    {"ListOperInfo", UI_MEMBER(KUiDelegation, m_Info), "KWndMessageListBox"},
    {"BtnExitGame", UI_MEMBER(KUiDelegation, m_Exit), "KWndButton"},
    {"BtnInfo", UI_MEMBER(KUiDelegation, m_InfoBtn), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiDelegation, m_Cancel), "KWndButton"},
};

const KUiHandlerTable<KUiDelegation> KUiDelegation::kHandlers = {
    {UI_MEMBER(KUiDelegation, m_Close), WND_NOTIFY_CLICK, &KUiDelegation::Hide},
    {UI_MEMBER(KUiDelegation, m_Cancel), WND_NOTIFY_CLICK, &KUiDelegation::Hide},
    {UI_MEMBER(KUiDelegation, m_Exit), WND_NOTIFY_CLICK, &KUiDelegation::OnExit},
};

int KUiDelegation::OpenWith() {
    PlayUiSound(0);
    return OpenWindow() ? 1 : 0;
}

void KUiDelegation::Show() {
    // A leave order left from an earlier opening would otherwise be carried out by the next Pulse.
    m_bLeavePending = false;
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiDelegation::Hide() {
    // The destructor runs Hide too, so the root does not keep a destroyed window as its modal one.
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiDelegation::OnSelType(int option, bool ticked) {
    if (option < 0 || option >= kOptionCount) return;
    // Option 0 excludes the others, so any click clears it first; only a click on option 0 itself
    // ticks it again.
    m_Options[0].CheckButton(false);
    CallClassScript("OnSelType", option, 0);
    m_nCode = 0;
    if (option == 0) {
        // The ticked argument is ignored here: option 0 cannot be clicked off, and its code is 0.
        for (KWndButton& b : m_Options) b.CheckButton(false);
        m_Options[0].CheckButton(true);
        return;
    }
    m_Options[option].CheckButton(ticked);
    // Options 2, 3 and 4 combine; their set gives the code.
    static constexpr int kCodes[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    // Option i sets bit i - 1. Options 1 and 2 ticked give set 3 and code 4; option 3 alone gives
    // set 4 and code 3.
    int set = 0;
    for (int i = 1; i < kOptionCount; ++i)
        if (m_Options[i].IsButtonChecked()) set |= 1 << (i - 1);
    m_nCode = kCodes[set];
}

// In play the window's class script decides; where no script took the call
// (a world without one), the player leaves at once rather than being held
// in the world with no way out.
void KUiDelegation::OnExit() {
    if (GetCurrentState() != CLIENT_STATE_PLAY || !CallClassScript("OnExitGame", m_nCode, 0)) LeaveGame();
}

void KUiDelegation::LeaveGame() {
    Hide();
    SetState(CLIENT_STATE_SELSVR);
}

void KUiDelegation::Pulse() {
    if (!m_bLeavePending) return;
    // Cleared before leaving, so one order leads to one LeaveGame.
    m_bLeavePending = false;
    LeaveGame();
}

void KUiDelegation::ShowInfo(const KDelegationInfo* info) {
    if (!info) return;
    if (info->nLeave) {
        m_bLeavePending = true;
        return;
    }
    // szText may fill its whole field without a terminator, hence the bounded strnlen and the
    // extra byte.
    char text[sizeof(info->szText) + 1];
    const size_t length = strnlen(info->szText, sizeof(info->szText));
    std::memcpy(text, info->szText, length);
    text[length] = '\0';
    const int encoded = TEncodeText(text, static_cast<int>(length));
    m_Info.Clear();
    m_Info.AddOneMessage(text, encoded);
}

int KUiDelegation::WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        // The options are handled here and not in kHandlers because OnSelType needs the button's
        // index and its new check state.
        for (int i = 0; i < kOptionCount; ++i) {
            if (wParam == WndToParam(&m_Options[i])) {
                OnSelType(i, lParam != 0);
                return 1;
            }
        }
    }
    return RunHandlers(this, kHandlers, uMsg, wParam, lParam) ? 1 : KWndImage::WndProc(uMsg, wParam, lParam);
}

const KUiOperationTable KUiDelegation::kOperations = {
    UiOpEntry<UIOP(KUiDelegation, ShowInfo)>([](const KDelegationInfo* info) {
        KUiDelegation* w = Existing();
        if (!w || !info) return 0;
        w->ShowInfo(info);
        return 1;
    }),
};

UI_DEFINE_WINDOW(KUiDelegation)
