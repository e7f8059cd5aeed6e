/*
 * Implements the modal boxes with two or three labelled buttons and passes the index of the chosen
 * button to the asking window. Both boxes share KUiMessageBox: OnSchemeLoaded notes the button
 * layout, ShowMessage fills and places the buttons, and Answer closes the box and reports. The
 * Show functions create their box on first use, while the Close functions only touch one that
 * exists. The quit question and the notice at the end are built on the three-button box.
 */
#include "windows/dialogs/KUiMsgBox.h"

#include "context/KState.h"
#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "ui/WndMessage.h"

namespace {

// The operations of a box: closing it, creating it hidden and laying it out
// from another scheme folder.
template <class Box, UiOp close, UiOp initialize, UiOp loadScheme>
KUiOperationTable BoxOperations() {
    return {
        UiOpEntry<close>([] {
            // Closing doesn't create a box, and reports 1 even when there was none to close.
            if (Box* box = Box::Existing()) box->Close();
            return 1;
        }),
        UiOpEntry<initialize>([] { return Box::Create() ? 1 : 0; }),
        // (scheme folder)
        UiOpEntry<loadScheme>([](const char* folder) {
            if (folder) Box::LoadScheme(folder);
            return 1;
        }),
    };
}

}  // namespace

const KUiControlTable<KUiInformation> KUiInformation::kControls = {
    {"Info", UI_MEMBER(KUiInformation, m_Info), "KWndText352"},
    {"FirstBtn", UI_MEMBER(KUiInformation, m_Buttons[0]), "KWndLabeledButton"},
    {"SecondBtn", UI_MEMBER(KUiInformation, m_Buttons[1]), "KWndLabeledButton"},
    {"ThirdBtn", UI_MEMBER(KUiInformation, m_Buttons[2]), "KWndLabeledButton"},
};
const KUiHandlerTable<KUiInformation> KUiInformation::kHandlers = {
    {UI_MEMBER(KUiInformation, m_Buttons[0]), WND_NOTIFY_CLICK, &KUiInformation::OnFirst},
    {UI_MEMBER(KUiInformation, m_Buttons[1]), WND_NOTIFY_CLICK, &KUiInformation::OnSecond},
    {UI_MEMBER(KUiInformation, m_Buttons[2]), WND_NOTIFY_CLICK, &KUiInformation::OnThird},
};
const KUiOperationTable KUiInformation::kOperations = BoxOperations<KUiInformation, UIOP(KUiInformation, Close),
                                                                     UIOP(KUiInformation, Initialize),
                                                                     UIOP(KUiInformation, LoadScheme)>();
UI_DEFINE_WINDOW(KUiInformation)

const KUiControlTable<KUiInformation3> KUiInformation3::kControls = {
    {"Info", UI_MEMBER(KUiInformation3, m_Info), "KWndText352"},
    {"FirstBtn", UI_MEMBER(KUiInformation3, m_Buttons[0]), "KWndLabeledButton"},
    {"SecondBtn", UI_MEMBER(KUiInformation3, m_Buttons[1]), "KWndLabeledButton"},
};
const KUiHandlerTable<KUiInformation3> KUiInformation3::kHandlers = {
    {UI_MEMBER(KUiInformation3, m_Buttons[0]), WND_NOTIFY_CLICK, &KUiInformation3::OnFirst},
    {UI_MEMBER(KUiInformation3, m_Buttons[1]), WND_NOTIFY_CLICK, &KUiInformation3::OnSecond},
};
const KUiOperationTable KUiInformation3::kOperations = BoxOperations<KUiInformation3, UIOP(KUiInformation3, Close),
                                                                       UIOP(KUiInformation3, Initialize),
                                                                       UIOP(KUiInformation3, LoadScheme)>();
UI_DEFINE_WINDOW(KUiInformation3)

KUiMessageBox::~KUiMessageBox() { WndRoot_RemoveModal(this); }

// Keeps the x positions the layout gives. ShowMessage moves the buttons, so their current
// positions can't serve as the reference later.
void KUiMessageBox::OnSchemeLoaded(IIniFile&) {
    int y = 0, w = 0, h = 0;
    for (int i = 0; i < m_nButtons; ++i) m_Buttons[i].GetPosition(&m_LayoutX[i], &y);
    m_Buttons[0].GetSize(&w, &h);
    // The first button's width stands for all of them: a box 300 wide with a button of 80 gives
    // 110.
    m_nCentreX = (m_Width - w) / 2;
}

// labels must hold at least m_nButtons entries. A null message changes nothing.
void KUiMessageBox::ShowMessage(const char* message, KWndWindow* target, const char* const* labels,
                                intptr_t parameter, int length) {
    if (!message) return;
    m_Answer.Set(target, static_cast<WPARAM>(parameter));
    m_Info.SetText(message, length);
    const char* texts[3] = {};
    int n = 0;
    // Closes the gaps, which also decides the reported index: labels of null, "A" and "B" give two
    // buttons, and "A" answers 0, not 1.
    for (int i = 0; i < m_nButtons; ++i)
        if (labels[i]) texts[n++] = labels[i];
    for (int i = 0; i < m_nButtons; ++i) {
        KWndLabeledButton& b = m_Buttons[i];
        int x = 0, y = 0;
        b.GetPosition(&x, &y);
        if (i >= n) {
            b.Hide();
            continue;
        }
        b.SetLabel(texts[i]);
        b.Show();
        // With layout positions 40 and 180 and a centre of 110, a single button sits at 110 and
        // two sit at 40 and 180. Of three, the second moves to 110 while the first and third keep
        // their layout places.
        int at = m_LayoutX[i];
        if (n == 1) at = m_nCentreX;
        else if (n == 3 && i == 1) at = m_nCentreX;
        b.SetPosition(at, y);
    }
    if (g_UiServices.playUiSound) g_UiServices.playUiSound(0);
    BringToTop();
    Show();
    WndRoot_SetModal(this);
}

// The box is released and hidden before the target hears the answer. The target may ask its next
// question in this same box, and hiding afterwards would take that question away.
void KUiMessageBox::Answer(int index) {
    WndRoot_RemoveModal(this);
    Hide();
    m_Answer.Answer(index);
}

void KUiMessageBox::Close() {
    // The target is forgotten first, so closing reports no answer.
    m_Answer.Clear();
    WndRoot_RemoveModal(this);
    Hide();
}

int KUiMessageBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // A click that no handler row took also ends here and doesn't reach the base class.
    if (RunButtonHandlers(uMsg, uParam, nParam) || uMsg == WND_NOTIFY_CLICK) return 1;
    const bool key = uMsg == WM_KEYDOWN && (uParam == VK_RETURN || uParam == VK_ESCAPE || uParam == VK_SPACE);
    if (key || uMsg == WND_MSG_ENTER || uMsg == WND_MSG_ESCAPE) {
        // With a second button visible, Enter, Space and Esc choose nothing. Only WND_MSG_ESCAPE
        // is handed to the target; the other keys return 0 as not handled.
        if (m_nButtons > 1 && m_Buttons[1].IsVisible()) {
            // No button is the obvious answer: the asking window may know
            // what Esc means to it.
            KWndWindow* target = m_Answer.Window();
            if (uMsg == WND_MSG_ESCAPE && target) return target->WndProc(WND_MSG_ESCAPE, WndToParam(this), 0) ? 1 : 0;
            return 0;
        }
        // A single button counts as pressed; a box without buttons reports -1.
        Answer(m_Buttons[0].IsVisible() ? 0 : -1);
        return 1;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void ShowInformation(const char* message, KWndWindow* target, const char* first, const char* second,
                     const char* third, intptr_t parameter) {
    if (!message) return;
    const char* labels[3] = {first, second, third};
    if (KUiInformation* box = KUiInformation::Create()) box->ShowMessage(message, target, labels, parameter);
}

void CloseInformation() {
    if (KUiInformation* box = KUiInformation::Existing()) box->Close();
}

void ShowInformation3(const char* message, KWndWindow* target, const char* first, const char* second,
                      intptr_t parameter, int length) {
    if (!message) return;
    // The two-button box reads only the first two entries.
    const char* labels[3] = {first, second, nullptr};
    if (KUiInformation3* box = KUiInformation3::Create())
        box->ShowMessage(message, target, labels, parameter, length);
}

void CloseInformation3() {
    if (KUiInformation3* box = KUiInformation3::Existing()) box->Close();
}

namespace {

// Hears the answer of the in-game quit question: the first button (Yes)
// ends the game.  Never destroyed: the box may still name it at exit.
class KQuitAnswer final : public KWndWindow {
public:
    int WndProc(uint32_t message, WPARAM, LPARAM answer) override {
        // Any other answer, such as 1 from the second button, leaves the game running.
        if (message == WND_NOTIFY_RESULT && answer == 0) SetState(CLIENT_STATE_DEAD);
        return 0;
    }
};

}  // namespace

bool AskQuitInGame(const char* text, const char* yes, const char* no) {
    // One object serves every quit question, since it keeps no state between them.
    static auto* s_Answer = new KQuitAnswer;
    // The fallback texts also protect the index: if yes were passed on as null, the second label
    // would move up to button 0, and choosing it would end the game.
    ShowInformation(text, s_Answer, yes ? yes : "Yes", no ? no : "No", nullptr, 0);
    // ShowInformation returns nothing, so the box's visibility is the sign that it came up.
    return KUiInformation::GetIfVisible() != nullptr;
}

bool ShowNoticeInGame(const char* text) {
    // The box holds one message and one target, so a notice must not replace a question that is
    // still open.
    if (!text || KUiInformation::GetIfVisible()) return false;
    ShowInformation(text, nullptr, "\xA7\xE3ng", nullptr, nullptr, 0);  // "Đóng"
    return KUiInformation::GetIfVisible() != nullptr;
}
