/*
 * Shows dialogues in three modal windows and sends the index of the chosen option to the world
 * library. OpenWindow creates and raises a window, then Fill reads the record: the text goes to
 * the info control, and the options become list lines, labelled buttons or a single OK button.
 * SendAnswer, shared by the windows, hides the window before it reports the choice. KUiMsgSel also
 * moves its selection by itself: TrackMouse sets the scroll flags and Pulse steps at intervals
 * while one is set.
 */
#include "windows/dialogs/KUiMsgSel.h"

#include <algorithm>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"

namespace {

// The literal is split after \xF3 because the following "c" is a hex digit and would otherwise be
// read as part of the escape.
const char* const kEndOfDialogue = "K\xD5t th\xF3" "c \xAE\xE8i tho\xB9i";  // "Kết thúc đối thoại"
// Takes the place of an option that the list would not accept.
const char* const kScriptFault = "[--Script x\xF6 l\xFD l\xE7i--]";

// The scheme-change operation of a dialogue window.
template <class W, UiOp op>
KUiOperationTable SchemeOperation() {
    return {UiOpEntry<op>([](const char* folder) {
        if (folder) W::LoadScheme(folder);
        return 1;
    })};
}

// A dialogue window created (on first use), brought up and with the
// window-opened sound.
template <class W>
W* Raise() {
    // Only creates and raises the window. Reveal shows it at the end of Fill, when the new content
    // is in place.
    W* window = W::Create();
    if (!window) return nullptr;
    PlayUiSound(0);
    window->BringToTop();
    return window;
}

}  // namespace

// ------------------------------------------------------------ shared part

KUiDialogWindow::~KUiDialogWindow() { WndRoot_RemoveModal(this); }

// The modal hold must go whichever way the window closes, not only through SendAnswer.
void KUiDialogWindow::OnClosing(bool) { WndRoot_RemoveModal(this); }

// The option records lie directly behind the head in memory, so the head must be the start of one
// block that holds them all. A valid record with no options still gives a non-null pointer and a
// count of 0; null means no usable record. Callers therefore test the pointer, not the count.
const KUiDialogOptionRecord* KUiDialogWindow::Options(const KUiDialogRecordHead* r, int& count) {
    count = 0;
    if (!r || r->optionCount < 0) return nullptr;
    // Larger counts are cut to kMaxOptions, so no caller walks further than that.
    count = std::min<int>(r->optionCount, kMaxOptions);
    return reinterpret_cast<const KUiDialogOptionRecord*>(r + 1);
}

// Clears the list first, so that lines of the previous dialogue can't be chosen under the new
// text. The length is held between 0 and the size of the record's text array.
void KUiDialogWindow::TakeText(const KUiDialogRecordHead& r) {
    m_Select.List().Clear();
    m_Info.SetText(r.text, std::clamp<int>(r.textLength, 0, static_cast<int>(sizeof r.text)));
}

// Each Fill ends here even without a usable record; the window then appears with the text it had
// before.
void KUiDialogWindow::Reveal() {
    Show();
    WndRoot_SetModal(this);
}

void KUiDialogWindow::SendAnswer(int index) {
    KWndRef self(this);
    // The window closes first: the world's answer may open the next one.
    WndRoot_RemoveModal(this);
    Hide();
    CoreAction::DialogAnswer(App().Core(), 0, index);
}

// --------------------------------------------------------------- KUiMsgSel

const KUiControlTable<KUiMsgSel> KUiMsgSel::kControls = {
    {"Select", UI_MEMBER(KUiMsgSel, m_Select), "KScrollMessageListBox"},
    {"InfoText", UI_MEMBER(KUiMsgSel, m_Info), "KWndText512"},
    {"BtnCancel", UI_MEMBER(KUiMsgSel, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiMsgSel, m_Close), "KWndButton"},
    {"BtnUp", UI_MEMBER(KUiMsgSel, m_Up), "KWndButton"},
    {"BtnDown", UI_MEMBER(KUiMsgSel, m_Down), "KWndButton"},
    {"ImgAddition", UI_MEMBER(KUiMsgSel, m_Addition), "KWndImage"},
};
const KUiHandlerTable<KUiMsgSel> KUiMsgSel::kHandlers = {
    {UI_MEMBER(KUiMsgSel, m_Cancel), WND_NOTIFY_CLICK, &KUiMsgSel::OnLeave},
    {UI_MEMBER(KUiMsgSel, m_Close), WND_NOTIFY_CLICK, &KUiMsgSel::OnLeave},
    {UI_MEMBER(KUiMsgSel, m_Up), WND_NOTIFY_CLICK, &KUiMsgSel::OnUpButton},
    {UI_MEMBER(KUiMsgSel, m_Down), WND_NOTIFY_CLICK, &KUiMsgSel::OnDownButton},
    {nullptr, WND_MSG_ESCAPE, &KUiMsgSel::OnLeave},
    {nullptr, WND_MSG_ENTER, &KUiMsgSel::OnEnter},
};
const KUiOperationTable KUiMsgSel::kOperations = [] {
    // Extends the shared one-entry table with a second operation; the other two windows use that
    // table as it is.
    KUiOperationTable table = SchemeOperation<KUiMsgSel, UIOP(KUiMsgSel, LoadScheme)>();
    table.push_back(UiOpEntry<UIOP(KUiMsgSel, CloseAndClear)>([] {
        CloseAndClear();
        return 1;
    }));
    return table;
}();

void KUiMsgSel::OnSchemeLoaded(IIniFile&) { m_Addition.Hide(); }

KUiMsgSel* KUiMsgSel::OpenWindow(const KUiDialogRecordHead* record) {
    KUiMsgSel* window = Raise<KUiMsgSel>();
    if (window) window->Fill(record);
    return window;
}

void KUiMsgSel::Fill(const KUiDialogRecordHead* record) {
    int count = 0;
    if (const KUiDialogOptionRecord* options = Options(record, count)) {
        TakeText(*record);
        KWndMessageListBox& list = List();
        // Every option keeps its line, so that a line's number is the
        // option's index.
        if (list.GetCapacity() < std::max(count, 1)) list.SetCapacity(std::max(count, 1));
        // This line has index 0, so choosing it sends 0 like a first option.
        if (count == 0) list.AddOneMessage(kEndOfDialogue, -1);
        for (int i = 0; i < count; ++i) {
            const KUiDialogOptionRecord& option = options[i];
            // An option may fill its array with no terminator, so the search for its end stops at
            // the array's size.
            const int length = static_cast<int>(strnlen(option.text, sizeof option.text));
            if (!list.AddOneMessage(option.text, length)) list.AddOneMessage(kScriptFault, -1);
        }
    }
    Reveal();
    m_uLastStep = UiGetCurrentTime();
    StopScrolling();
}

void KUiMsgSel::CloseAndClear() {
    // Closing comes first, and the window is looked up again afterwards, so the list is cleared
    // only if the window still exists.
    CloseWindow(false);
    if (KUiMsgSel* window = Existing()) window->List().Clear();
}

void KUiMsgSel::OnClosing(bool destroy) {
    StopScrolling();
    KUiDialogWindow::OnClosing(destroy);
}

void KUiMsgSel::Answer(int index) {
    StopScrolling();
    // The list is cleared before sending, because the world's answer may fill this same window
    // again and a later clear would wipe the new options.
    List().Clear();
    SendAnswer(index);
}

// Stops at the first line, and does nothing when no line is selected (-1).
void KUiMsgSel::MoveUp() {
    const int selected = List().GetCurSel();
    if (selected > 0) List().SetCurSel(selected - 1);
}

void KUiMsgSel::MoveDown() {
    const int selected = List().GetCurSel();
    if (selected < List().GetCount() - 1) List().SetCurSel(selected + 1);
}

void KUiMsgSel::OnUpButton() {
    StopScrolling();
    MoveUp();
}

void KUiMsgSel::OnDownButton() {
    StopScrolling();
    MoveDown();
}

void KUiMsgSel::OnEnter() {
    const int selected = List().GetCurSel();
    // Without a selected line, Enter leaves the dialogue open.
    if (selected >= 0) Answer(selected);
}

// Takes screen-wide coordinates, matching GetAbsolutePos. A point outside the window, or left or
// right of the list, leaves the scroll flags as they were.
void KUiMsgSel::TrackMouse(int x, int y) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    GetAbsolutePos(&wx, &wy);
    GetSize(&ww, &wh);
    if (x < wx || x > wx + ww || y < wy || y > wy + wh) return;
    int lx = 0, ly = 0, lw = 0, lh = 0;
    List().GetAbsolutePos(&lx, &ly);
    List().GetSize(&lw, &lh);
    if (x < lx || x > lx + lw) return;
    // The bands lie just outside the list's edges. For a list from 100 to 300 and a band of 10, y
    // from 90 to 100 scrolls up and 300 to 310 scrolls down; other heights clear both flags.
    m_bScrollUp = y >= ly - kScrollBand && y <= ly;
    m_bScrollDown = y >= ly + lh && y <= ly + lh + kScrollBand;
}

void KUiMsgSel::Pulse() {
    // The mouse moves over the list and its buttons reach those controls,
    // not the window: the rule follows the cursor itself.
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    // Tracking runs only when the cursor has moved. A key or button that stopped the scrolling
    // would otherwise be overruled at the next pulse by a mouse at rest in a band.
    if (x != m_nMouseX || y != m_nMouseY) {
        m_nMouseX = x;
        m_nMouseY = y;
        TrackMouse(x, y);
    }
    // Both directions share m_uLastStep, which Fill restarts, so the first step doesn't follow at
    // once on opening.
    if (m_bScrollUp && UiTimerElapsed(kScrollInterval, m_uLastStep)) MoveUp();
    if (m_bScrollDown && UiTimerElapsed(kScrollInterval, m_uLastStep)) MoveDown();
}

int KUiMsgSel::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    KWndMessageListBox* list = &List();
    switch (uMsg) {
        case WM_KEYDOWN:
            // A key press takes over from the mouse scrolling. Every key is reported as handled,
            // so none reaches the handler table or the base class from here.
            StopScrolling();
            if (uParam == VK_RETURN) OnEnter();
            else if (uParam == VK_UP) MoveUp();
            else if (uParam == VK_DOWN) MoveDown();
            return 1;
        case WM_MOUSEMOVE:
            TrackMouse(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
            return KUiDialogWindow::WndProc(uMsg, uParam, nParam);
        case WND_NOTIFY_LIST_CLICK:
            // A click that belongs to another list or to no line goes on to the handler table.
            if (WndFromParam(uParam) != list || nParam < 0) break;
            StopScrolling();
            Answer(static_cast<int>(nParam));
            return 1;
        case WND_NOTIFY_LIST_HOVER:
            if (WndFromParam(uParam) != list) break;
            // The hovered line becomes the selection, and scrolling stops so that it doesn't move
            // the selection away again.
            StopScrolling();
            if (nParam >= 0) list->SetCurSel(static_cast<int>(nParam));
            else MoveDown();
            return 1;
        default: break;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    return KUiDialogWindow::WndProc(uMsg, uParam, nParam);
}

// -------------------------------------------------------------- KUiMsgSel2

const KUiControlTable<KUiMsgSel2> KUiMsgSel2::kControls = {
    {"Select", UI_MEMBER(KUiMsgSel2, m_Select), "KScrollMessageListBox"},
    {"InfoText", UI_MEMBER(KUiMsgSel2, m_Info), "KWndText512"},
    {"BtnCancel", UI_MEMBER(KUiMsgSel2, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiMsgSel2, m_Close), "KWndButton"},
    {"Btn_0", UI_MEMBER(KUiMsgSel2, m_Options[0]), "KWndLabeledButton"},
    {"Btn_1", UI_MEMBER(KUiMsgSel2, m_Options[1]), "KWndLabeledButton"},
    {"Btn_2", UI_MEMBER(KUiMsgSel2, m_Options[2]), "KWndLabeledButton"},
    {"Btn_3", UI_MEMBER(KUiMsgSel2, m_Options[3]), "KWndLabeledButton"},
    {"Btn_4", UI_MEMBER(KUiMsgSel2, m_Options[4]), "KWndLabeledButton"},
    {"Btn_5", UI_MEMBER(KUiMsgSel2, m_Options[5]), "KWndLabeledButton"},
};
// There is no row for WND_MSG_ENTER, so Enter chooses no option here and passes to the base class.
const KUiHandlerTable<KUiMsgSel2> KUiMsgSel2::kHandlers = {
    {UI_MEMBER(KUiMsgSel2, m_Cancel), WND_NOTIFY_CLICK, &KUiMsgSel2::OnLeave},
    {UI_MEMBER(KUiMsgSel2, m_Close), WND_NOTIFY_CLICK, &KUiMsgSel2::OnLeave},
    {nullptr, WND_MSG_ESCAPE, &KUiMsgSel2::OnLeave},
};
const KUiOperationTable KUiMsgSel2::kOperations = SchemeOperation<KUiMsgSel2, UIOP(KUiMsgSel2, LoadScheme)>();

// Runs after a layout load and before each fill. Without it, a dialogue of two options after one
// of five would keep three old buttons that still answer.
void KUiMsgSel2::ResetButtons() {
    for (KWndLabeledButton& button : m_Options) {
        button.SetLabel("");
        button.Enable(0);
        button.Hide();
    }
}

void KUiMsgSel2::OnSchemeLoaded(IIniFile&) { ResetButtons(); }

KUiMsgSel2* KUiMsgSel2::OpenWindow(const KUiDialogRecordHead* record) {
    KUiMsgSel2* window = Raise<KUiMsgSel2>();
    if (window) window->Fill(record);
    return window;
}

void KUiMsgSel2::Fill(const KUiDialogRecordHead* record) {
    ResetButtons();
    int count = 0;
    if (const KUiDialogOptionRecord* options = Options(record, count)) {
        TakeText(*record);
        // Button i carries option i. Options from kButtons onwards get no button and can't be
        // chosen in this window.
        for (int i = 0; i < std::min(count, kButtons); ++i) {
            const KUiDialogOptionRecord& option = options[i];
            char text[sizeof option.text] = {};
            // SetLabel gets no length, so the text must end in a zero: at most size - 1 bytes are
            // copied into a zeroed buffer, and an option that fills its whole array loses its last
            // byte.
            std::memcpy(text, option.text, strnlen(option.text, sizeof option.text - 1));
            m_Options[i].SetLabel(text);
            m_Options[i].SetToolTipText(text, -1);
            m_Options[i].Enable(1);
            m_Options[i].Show();
        }
    }
    Reveal();
}

int KUiMsgSel2::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        // Option buttons are recognised by address before the handler table runs, and the position
        // in m_Options is the answer's index.
        for (int i = 0; i < kButtons; ++i) {
            if (WndFromParam(uParam) != &m_Options[i]) continue;
            Answer(i);
            return 1;
        }
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    return KUiDialogWindow::WndProc(uMsg, uParam, nParam);
}

// -------------------------------------------------------------- KUiMsgSel3

const KUiControlTable<KUiMsgSel3> KUiMsgSel3::kControls = {
    {"Select", UI_MEMBER(KUiMsgSel3, m_Select), "KScrollMessageListBox"},
    {"InfoText", UI_MEMBER(KUiMsgSel3, m_Info), "KWndText512"},
    {"BtnCancel", UI_MEMBER(KUiMsgSel3, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiMsgSel3, m_Close), "KWndButton"},
    {"BtnOK", UI_MEMBER(KUiMsgSel3, m_OK), "KWndButton"},
};
const KUiHandlerTable<KUiMsgSel3> KUiMsgSel3::kHandlers = {
    {UI_MEMBER(KUiMsgSel3, m_Cancel), WND_NOTIFY_CLICK, &KUiMsgSel3::OnLeave},
    {UI_MEMBER(KUiMsgSel3, m_Close), WND_NOTIFY_CLICK, &KUiMsgSel3::OnLeave},
    {UI_MEMBER(KUiMsgSel3, m_OK), WND_NOTIFY_CLICK, &KUiMsgSel3::OnOK},
    {nullptr, WND_MSG_ESCAPE, &KUiMsgSel3::OnLeave},
    {nullptr, WND_MSG_ENTER, &KUiMsgSel3::OnOK},
};
const KUiOperationTable KUiMsgSel3::kOperations = SchemeOperation<KUiMsgSel3, UIOP(KUiMsgSel3, LoadScheme)>();

void KUiMsgSel3::HideOK() {
    m_OK.Enable(0);
    m_OK.Hide();
}

void KUiMsgSel3::OnSchemeLoaded(IIniFile&) { HideOK(); }

KUiMsgSel3* KUiMsgSel3::OpenWindow(const KUiDialogRecordHead* record) {
    KUiMsgSel3* window = Raise<KUiMsgSel3>();
    if (window) window->Fill(record);
    return window;
}

void KUiMsgSel3::Fill(const KUiDialogRecordHead* record) {
    // Hidden first, so an OK button from an earlier dialogue doesn't stay when this record doesn't
    // call for one.
    HideOK();
    int count = 0;
    if (Options(record, count)) {
        TakeText(*record);
        // OK stands for the one option there is. With none or several, the text appears without
        // it.
        if (count == 1) {
            m_OK.Enable(1);
            m_OK.Show();
        }
    }
    Reveal();
}

int KUiMsgSel3::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The table goes first; the base class sees only what no row handled.
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    return KUiDialogWindow::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiMsgSel)
UI_DEFINE_WINDOW(KUiMsgSel2)
UI_DEFINE_WINDOW(KUiMsgSel3)
