/*
 * Runs one modal box that takes a number or a short text and hands the answer to a target window
 * or to the core. OpenWindow stores mode, limits and target; Show then sets up the edit from them
 * and disables the target. While the player types, ClampNumber corrects numbers, and OnAccept
 * filters and measures the text, leaving the box open when it refuses it. Accepting and cancelling
 * both enable the target before answering it, then close the box.
 */
#include "windows/dialogs/KUiTextInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "ui/KWndClassRegistry.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"

namespace {

const char* const kClose = "\xA7\xE3ng";  // "Đóng"
// The literals are split before an a or c because a hex escape takes in all hex digits that follow
// it: \xF8a would be read as one escape.
const char* const kRejected = "Tr\xAD\xEAng nh\xCBp ch\xF8" "a t\xF5 ng\xF7 kh\xABng th\xDD" "ch h\xEEp.";
const char* const kTooShort = "Nh\xCBp chu\xE7i qu\xB8 \xDDt!";
const char* const kTooLong = "S\xE8 t\xF5 nh\xCBp v\xB5o v\xAD\xEEt qu\xB8 \xAE\xE9 d\xB5i t\xE8i \xAE" "a cho ph\xD0p!";

void Tell(const char* text) { ShowInformation(text, nullptr, kClose, nullptr, nullptr, 0); }

}  // namespace

const KUiControlTable<KUiTextInput> KUiTextInput::kControls = {
    {"TxtTitle", UI_MEMBER(KUiTextInput, m_Title), "KWndText32"},
    {"EdtText", UI_MEMBER(KUiTextInput, m_Text), "KWndEdit32"},
    {"BtnAccept", UI_MEMBER(KUiTextInput, m_Accept), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiTextInput, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiTextInput, m_Close), "KWndButton"},
};
const KUiHandlerTable<KUiTextInput> KUiTextInput::kHandlers = {
    {UI_MEMBER(KUiTextInput, m_Accept), WND_NOTIFY_CLICK, &KUiTextInput::OnAccept},
    {UI_MEMBER(KUiTextInput, m_Cancel), WND_NOTIFY_CLICK, &KUiTextInput::OnCancel},
    {UI_MEMBER(KUiTextInput, m_Close), WND_NOTIFY_CLICK, &KUiTextInput::OnCancel},
    {UI_MEMBER(KUiTextInput, m_Text), WND_NOTIFY_EDIT_CHANGE, &KUiTextInput::ClampNumber},
    {nullptr, WND_MSG_ENTER, &KUiTextInput::OnAccept},
    {nullptr, WND_MSG_ESCAPE, &KUiTextInput::OnCancel},
};
const KUiOperationTable KUiTextInput::kOperations = {
    // (scheme folder)
    UiOpEntry<UIOP(KUiTextInput, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
};

KUiTextInput::~KUiTextInput() {
    WndRoot_RemoveModal(this);
    // A box destroyed without an answer leaves its target usable.
    ReleaseTarget();
}

KUiTextInput* KUiTextInput::OpenWindow(int mode, const char* title, int min, int max, KWndWindow* target,
                                       intptr_t parameter) {
    KUiTextInput* box = Create();
    if (!box) return nullptr;
    PlayUiSound(0);
    box->m_Title.SetText(title ? title : "");
    box->m_nMode = mode;
    box->m_nMin = min;
    box->m_nMax = max;
    if (target) {
        // A box still tied to another window enables that one first. It would otherwise stay
        // disabled, as the later release reaches just the new target.
        if (box->m_Target.Window() != target) box->ReleaseTarget();
        box->m_Target.Set(target, static_cast<WPARAM>(parameter));
    }
    box->BringToTop();
    box->Show();
    return box;
}

int KUiTextInput::OpenWith(const KUiTextInputRequest* r) {
    if (!r) return 0;
    // A title that fills all 32 bytes has no zero; copying at most 31 into a zeroed buffer of 32
    // leaves the last byte as the terminator.
    char title[kTextBytes + 1] = {};
    std::memcpy(title, r->title, strnlen(r->title, kTextBytes));
    return OpenWindow(r->mode, title, r->min, r->max) ? 1 : 0;
}

// Enables the target but leaves m_Target set, since OnAccept and OnCancel call Answer on it right
// after.
KWndWindow* KUiTextInput::ReleaseTarget() {
    KWndWindow* target = m_Target.Window();
    if (target) target->Enable(1);
    return target;
}

void KUiTextInput::Show() {
    // Digits for a number; for a text, letters of both widths.
    m_Text.SetType(m_nMode == 0 ? 0 : 2);
    // A text's length limit is held to 0..32: a max of 100 gives 32, a negative one 0.
    if (m_nMode == 0) m_Text.SetIntText(0);
    else m_Text.SetLimitLength(std::clamp(m_nMax, 0, kTextBytes + 1));
    int x = 0, y = 0;
    ClampPopupPosition(&x, &y, m_Width, m_Height, false, false, -1, -1, true);
    SetPosition(x, y);
    KWndImage::Show();
    WndRoot_SetFocus(&m_Text, 0);
    WndRoot_SetModal(this);
    // Hide does not undo this; OnAccept, OnCancel and the destructor do, through ReleaseTarget.
    if (KWndWindow* target = m_Target.Window()) target->Enable(0);
}

void KUiTextInput::Hide() {
    if (WndRoot_GetFocus() == &m_Text) WndRoot_SetFocus(nullptr, 0);
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

// Brings a typed number into range on each edit change: with limits 1 and 50, 75 becomes 50. An
// empty field is left alone so the player can clear it and type anew. The edit is rewritten only
// when the shown text differs from the wanted one, so a correct number is not set again.
void KUiTextInput::ClampNumber() {
    if (m_nMode != 0 || m_Text.GetLength() == 0) return;
    int value = m_Text.GetIntNumber();
    if (value < m_nMin) value = m_nMin;
    else if (value > m_nMax) value = m_nMax;
    char shown[kTextBytes + 1] = {};
    const int length = std::max(m_Text.GetText(shown, sizeof shown), 0);
    int end = length;
    while (end > 0 && shown[end - 1] == ' ') --end;
    shown[end] = '\0';
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "%d", value);
    if (std::strcmp(shown, wanted) != 0) m_Text.SetIntText(value);
}

void KUiTextInput::OnAccept() {
    char text[kTextBytes + 1] = {};
    const int got = std::max(m_Text.GetText(text, sizeof text), 0);
    // Trailing spaces do not count towards the limits: "ab" followed by two spaces has length 2.
    int length = got;
    while (length > 0 && text[length - 1] == ' ') --length;
    text[length] = '\0';
    if (!App().ChatFilter().CheckText(text)) {
        Tell(kRejected);
        return;
    }
    if (m_nMode != 0 && length < m_nMin) {
        Tell(kTooShort);
        return;
    }
    if (m_nMode != 0 && length > m_nMax) {
        Tell(kTooLong);
        return;
    }
    if (m_Target.IsSet()) {
        ReleaseTarget();
        m_Target.Answer(WndTextToParam(text));
    } else if (App().HasCore()) {
        // The last argument tells the core the outcome: 0 with a text here, -1 without one in
        // OnCancel.
        CoreAction::InputString(App().Core(), text, 0);
    }
    CloseWindow(true);
}

void KUiTextInput::OnCancel() {
    if (m_Target.IsSet()) {
        ReleaseTarget();
        m_Target.Answer(0);
    } else if (App().HasCore()) {
        CoreAction::InputString(App().Core(), 0, -1);
    }
    CloseWindow(true);
}

int KUiTextInput::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_RETURN) OnAccept();
        else if (uParam == VK_ESCAPE) OnCancel();
        return 0;
    }
    if (uMsg == WND_NOTIFY_EDIT_KEY) {
        // The edit holds the keyboard focus and hands up the keys it does
        // not use: Enter accepts, Escape cancels as it does on the box.
        if (WndFromParam(uParam) != &m_Text) return 0;
        if (nParam == VK_RETURN) OnAccept();
        else if (nParam == VK_ESCAPE) OnCancel();
        else return 0;
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    // Clicks and edit changes without a handler end here and do not reach the base class.
    if (uMsg == WND_NOTIFY_CLICK || uMsg == WND_NOTIFY_EDIT_CHANGE) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiTextInput)
