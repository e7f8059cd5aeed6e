/*
 * Tracks whether the input method is open and whether language changes are forbidden, and derives
 * from both whether the main window takes text input. Closing and opening save and restore the
 * conversion and sentence modes, and window messages pass through WndMsg, which can close the
 * input method again. The state is kept even while there is no window.
 */
#include "engine/KIme.h"

#include "platform/Window.h"

KIme* g_pIme = nullptr;

namespace {
plat::Window* Target() {
    plat::Window* w = plat::MainWindow();
    return (w && !w->IsDestroyed()) ? w : nullptr;
}
}  // namespace

KIme::KIme()
    : m_bDisableLanguageChange(0),
      m_bTurnedOn(1),
      m_bConversionSaved(0),
      m_bClosedByUs(0),
      m_dwSavedConversion(0),
      m_dwSavedSentence(0),
      m_dwConversion(0),
      m_nCaretX(0),
      m_nCaretY(0),
      m_bOpen(true),
      m_dwSentence(0) {
    g_pIme = this;
    // Starts from the window's actual state; without a window the input method counts as open.
    if (plat::Window* w = Target()) m_bOpen = w->TextInput();
}

KIme::~KIme() {
    if (g_pIme == this) g_pIme = nullptr;
}

void KIme::ApplyTextInput() {
    plat::Window* w = Target();
    if (!w) return;
    // Text input goes off only when the input method is closed and language changes are forbidden.
    // CloseIME alone, with changes allowed, leaves it on.
    const bool on = m_bOpen || !m_bDisableLanguageChange;
    if (w->TextInput() != on) w->SetTextInput(on);
}

void KIme::CloseIME() {
    m_bConversionSaved = 1;
    m_bClosedByUs = 1;
    // The modes are saved only on the step from open to closed. A second close would otherwise
    // save the values set just below and lose the user's.
    if (m_bOpen) {
        m_bOpen = false;
        m_dwSavedConversion = m_dwConversion;
        m_dwSavedSentence = m_dwSentence;
    }
    m_dwConversion = IME_CMODE_CHARCODE;
    m_dwSentence = 0;
    ApplyTextInput();
}

void KIme::OpenIME() {
    if (!m_bOpen) m_bOpen = true;
    if (m_bConversionSaved) {
        m_dwConversion = m_dwSavedConversion;
        m_dwSentence = m_dwSavedSentence;
    }
    m_bConversionSaved = 0;
    ApplyTextInput();
    // Sends the window the remembered caret place again now that text input is on.
    SetCaretPos(m_nCaretX, m_nCaretY);
}

// Asks the window itself, so the answer can differ from m_bOpen.
int KIme::IsIme() {
    plat::Window* w = Target();
    return (w && w->TextInput()) ? 1 : 0;
}

void KIme::SetCaretPos(int x, int y) {
    // Kept even without a window, so that OpenIME and WndMsg can send it later.
    m_nCaretX = x;
    m_nCaretY = y;
    if (plat::Window* w = Target()) w->SetTextInputRect(x, y, 1, CARET_HEIGHT);
}

std::string KIme::GetComposition() const {
    plat::Window* w = Target();
    return w ? w->Composition() : std::string();
}

void KIme::DisableLanguageChange() {
    m_bDisableLanguageChange = 1;
    ApplyTextInput();
}

void KIme::EnableLanguageChange() {
    m_bDisableLanguageChange = 0;
    m_bClosedByUs = 0;
    ApplyTextInput();
}

void KIme::TurnOn() { m_bTurnedOn = 1; }
void KIme::TurnOff() { m_bTurnedOn = 0; }

void KIme::ResetIme() {
    EnableLanguageChange();
    TurnOn();
}

int KIme::WndMsg(HWND, UINT message, WPARAM wParam, LPARAM) {
    // 0 leaves the message to the caller, 1 marks it as handled.
    if (!m_bTurnedOn) return 0;
    if (message == WM_INPUTLANGCHANGEREQUEST) {
        if (m_bDisableLanguageChange) return 1;  // refused
        SetCaretPos(m_nCaretX, m_nCaretY);
        return 1;
    }
    // A user's attempt to open the input method while changes are forbidden
    // closes it again.
    if (message == WM_IME_NOTIFY && m_bDisableLanguageChange && wParam == IMN_SETOPENSTATUS) {
        CloseIME();
        return 1;
    }
    return 0;
}
