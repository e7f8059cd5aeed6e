/*
 * Shows modal message boxes and carries the player's answer back to the window that asked. Two
 * boxes are created on first use and then kept, so a new message replaces the text, target and
 * parameter of the one before. The free functions hand their labels to ShowMessage, which loads
 * the layout once, places the buttons and makes the box modal. WndProc turns clicks and keys into
 * Answer, which notifies the target.
 */
#include "login/KUiMsgBox.h"

#include <cstring>

#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "ui/KWndRoot.h"

namespace {

const char* const kButtonSections[3] = {"FirstBtn", "SecondBtn", "ThirdBtn"};
KUiMessageBox* s_pInformation = nullptr;
KUiMessageBox* s_pInformation3 = nullptr;

}  // namespace

KUiMessageBox::KUiMessageBox(int buttons, const char* iniFile) : m_nButtons(buttons), m_pIniFile(iniFile) {
    AddChild(&m_Info);
    for (int i = 0; i < m_nButtons; ++i) AddChild(&m_Buttons[i]);
}

// Whichever way a box is deleted, it leaves the modal state and clears the pointer to it, so the
// next request builds a new one.
KUiMessageBox::~KUiMessageBox() {
    WndRoot_RemoveModal(this);
    if (s_pInformation == this) s_pInformation = nullptr;
    if (s_pInformation3 == this) s_pInformation3 = nullptr;
}

void KUiMessageBox::Load() {
    // Set before the file is opened: if that fails, later messages do not try again.
    m_bLoaded = true;
    if (IIniFile* ini = loginui::OpenSchemeIni(m_pIniFile)) {
        Init(ini, "Main");
        m_Info.Init(ini, "Info");
        for (int i = 0; i < m_nButtons; ++i) m_Buttons[i].Init(ini, kButtonSections[i]);
        ini->Release();
    }
    int y = 0, w = 0, h = 0;
    // ShowMessage moves the buttons, so their scheme positions are kept here as the base for each
    // new layout.
    for (int i = 0; i < m_nButtons; ++i) m_Buttons[i].GetPosition(&m_LayoutX[i], &y);
    m_Buttons[0].GetSize(&w, &h);
    m_nCentreX = (m_Width - w) / 2;
    Hide();
    WndRoot_AddWindow(this, 2);
}

void KUiMessageBox::ShowMessage(const char* message, KWndWindow* target, const char* const* labels,
                                intptr_t parameter, int length) {
    if (!message) return;
    if (!m_bLoaded) Load();
    m_Target = KWndRef(target);
    m_nParam = parameter;
    m_Info.SetText(message, length);
    // Given texts move up into the empty slots before them.
    const char* texts[3] = {};
    int n = 0;
    // Labels {null, "A", "B"} become {"A", "B"} on buttons 0 and 1. The index answered is thus the
    // place among the shown buttons, not the caller's slot.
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
        int at = m_LayoutX[i];
        // A single button goes to the centre, as does the middle one of three; two buttons keep
        // their scheme places.
        if (n == 1) at = m_nCentreX;
        else if (n == 3 && i == 1) at = m_nCentreX;
        b.SetPosition(at, y);
    }
    loginui::PlaySound(0);
    BringToTop();
    Show();
    WndRoot_SetModal(this);
}

void KUiMessageBox::Answer(int index) {
    KWndWindow* target = m_Target.Get();
    const intptr_t param = m_nParam;
    // Target and parameter are taken out and the box is closed before the target is told, so a
    // target that opens this box again in its reply keeps its new message.
    m_Target = KWndRef();
    WndRoot_RemoveModal(this);
    Hide();
    if (target) target->WndProc(WND_NOTIFY_RESULT, static_cast<WPARAM>(param), index);
}

void KUiMessageBox::Close() {
    m_Target = KWndRef();
    WndRoot_RemoveModal(this);
    Hide();
}

int KUiMessageBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        for (int i = 0; i < m_nButtons; ++i) {
            if (WndFromParam(uParam) == &m_Buttons[i]) {
                Answer(i);
                return 1;
            }
        }
        return 1;
    }
    const bool key = uMsg == WM_KEYDOWN && (uParam == VK_RETURN || uParam == VK_ESCAPE || uParam == VK_SPACE);
    if (key || uMsg == WND_MSG_ENTER || uMsg == WND_MSG_ESCAPE) {
        // With a second button shown there is a real choice, so the key is left unhandled and only
        // a click answers.
        if (m_nButtons > 1 && m_Buttons[1].IsVisible()) return 0;
        Answer(m_Buttons[0].IsVisible() ? 0 : -1);
        return 1;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void ShowInformation(const char* message, KWndWindow* target, const char* first, const char* second,
                     const char* third, intptr_t parameter) {
    if (!message) return;
    if (!s_pInformation) s_pInformation = new KUiMessageBox(3, "Information.ini");
    const char* labels[3] = {first, second, third};
    s_pInformation->ShowMessage(message, target, labels, parameter);
}

void CloseInformation() {
    if (s_pInformation) s_pInformation->Close();
}

KUiMessageBox* GetInformationBox() { return s_pInformation; }

void ShowInformation3(const char* message, KWndWindow* target, const char* first, const char* second,
                      intptr_t parameter, int length) {
    if (!message) return;
    if (!s_pInformation3) s_pInformation3 = new KUiMessageBox(2, "Information3.ini");
    const char* labels[3] = {first, second, nullptr};
    s_pInformation3->ShowMessage(message, target, labels, parameter, length);
}

void CloseInformation3() {
    if (s_pInformation3) s_pInformation3->Close();
}

KUiMessageBox* GetInformation3Box() { return s_pInformation3; }

void DestroyMessageBoxes() {
    delete s_pInformation;
    delete s_pInformation3;
    s_pInformation = s_pInformation3 = nullptr;
}
