/*
 * Runs the reconnection as a small state machine driven from Pulse. Show opens the window and
 * Start sets the first wait; when that runs out, Attempt begins a login, whose status Pulse then
 * follows until the world is reached or the try fails and a new wait begins. m_bWaiting tells the
 * countdown from a login in progress, and m_bFinal stops both, leaving only the message box's
 * button as a way out. The first failures are kept silent, counted down in m_nSilentLeft;
 * m_nAttempts and the progress texts come into use once it is 0.
 */
#include "login/KUiDisconnect.h"

#include <cstdio>

#include "context/KState.h"
#include "context/KUiHooks.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "net/KLogin.h"
#include "platform/TextEncoding.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"

namespace {

// Literals here are UTF-8, while the message box and the format strings work on TCVN3 text, so
// every literal passes through this before it is shown.
std::string Game(const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); }

const char* const kLeaveGame = "Tho\u00e1t kh\u1ecfi tr\u00f2 ch\u01a1i";

// A bound of 0 gives 0 instead of dividing by zero. Used to spread the waits over a random range.
uint32_t RandomBelow(uint32_t n) { return n ? LoginRandomNext() % n : 0; }

}  // namespace

const KUiControlTable<KUiDisconnect> KUiDisconnect::kControls = {};

UI_DEFINE_WINDOW(KUiDisconnect)

void KUiDisconnect::Show(bool kicked) {
    // A lost connection ends any revive choice.
    UiWindowClose(UiWindowId::KReviveWnd, true);
    if (KUiDisconnect* window = OpenWindow()) window->Start(kicked);
}

void KUiDisconnect::Start(bool kicked) {
    m_bFinal = false;
    m_nAttempts = 0;
    m_bWaiting = true;
    m_uStart = UiGetCurrentTime();
    // The first wait lasts 1000 to 10999 ms.
    m_uWait = 1000 + RandomBelow(10000);
    // With a threshold of 0, the first wait never shows the numbered countdown, since no remaining
    // time is below 0.
    m_uThreshold = 0;
    int hide = 3;
    if (IIniFile* ini = UiHooks().GetSettingIni()) ini->GetInteger("Main", "AutoReconnectHideTimes", 3, &hide);
    // A negative setting counts as 0, so progress is shown from the first try.
    m_nSilentLeft = hide < 0 ? 0 : hide;
    KWndWindow::Show();
    char text[128];
    loginui::InfoString(22, text, sizeof(text));
    ShowText(text, false);
    // Must follow the ShowText above: it replaces that text and sets m_bFinal, so the wait
    // prepared here never runs out.
    if (kicked) ShowFinal("T\u00e0i kho\u1ea3n \u0111\u00e3 \u0111\u0103ng nh\u1eadp \u1edf n\u01a1i kh\u00e1c!");
}

void KUiDisconnect::OnClosing(bool) { WndRoot_RemoveModal(this); }

void KUiDisconnect::CloseWindow(bool backToStart) {
    // Static, so it works without a window too. After the box and the window are closed only
    // application-wide state is touched.
    CloseInformation3();
    KUiSingleton::CloseWindow(true);
    if (backToStart) {
        App().Login().Reset();
        SetState(CLIENT_STATE_INIT);
    }
}

void KUiDisconnect::ShowText(const std::string& text, bool withButton) {
    // Keeps the text before encoding, because Pulse compares it with freshly built text to avoid
    // showing the same box again each frame.
    m_Shown = text;
    const std::string leave = Game(kLeaveGame);
    // The colour markup becomes control bytes (a colour may hold 0 bytes).
    std::string encoded = text;
    const int length = TEncodeText(encoded.data(), static_cast<int>(encoded.size()));
    ShowInformation3(encoded.data(), this, withButton ? leave.c_str() : nullptr, nullptr, 0, length);
}

void KUiDisconnect::ShowFinal(const char* utf8) {
    m_bFinal = true;
    ShowText(Game(utf8), true);
}

void KUiDisconnect::Attempt() {
    if (m_nSilentLeft <= 0) {
        ++m_nAttempts;
        // The twelfth counted try is not made: after 11 logins the counter returns to 0 and a
        // 60-second pause starts instead. Its threshold of 16000 to 20999 ms decides when the
        // pause switches to the numbered countdown.
        if (m_nAttempts >= MAX_ATTEMPTS) {
            m_nAttempts = 0;
            m_bWaiting = true;
            m_uStart = UiGetCurrentTime();
            m_uWait = LONG_WAIT_MS;
            m_uThreshold = 16000 + RandomBelow(5000);
            return;
        }
    }
    // The old login must be cleared before a new one is started; clearing m_bWaiting then makes
    // Pulse follow its status.
    App().Login().Reset();
    App().Login().AutoReconnect();
    m_bWaiting = false;
}

void KUiDisconnect::Pulse() {
    if (m_bFinal) return;
    if (m_bWaiting) {
        // Unsigned subtraction stays right when the millisecond clock wraps round.
        const uint32_t passed = UiGetCurrentTime() - m_uStart;
        const uint32_t remaining = passed >= m_uWait ? 0 : m_uWait - passed;
        if (remaining == 0) {
            Attempt();
            return;
        }
        if (m_nSilentLeft <= 0) {
            // Rounds up, so 15001 ms shows 16 and the last millisecond still shows 1, not 0.
            const unsigned seconds = (remaining + 999) / 1000;
            char text[160];
            if (remaining < m_uThreshold) {
                const std::string format =
                    Game("K\u1ebft n\u1ed1i l\u1ea1i l\u1ea7n th\u1ee9 <c=red>%d<c> sau %u gi\u00e2y...");
                std::snprintf(text, sizeof(text), format.c_str(), static_cast<int>(m_nAttempts), seconds);
            } else {
                const std::string format = Game("%u gi\u00e2y sau ti\u1ebfn h\u00e0nh t\u00e1i k\u1ebft n\u00f3i!");
                std::snprintf(text, sizeof(text), format.c_str(), seconds);
            }
            if (m_Shown != text) ShowText(text, true);
        }
        return;
    }
    const int status = App().Login().GetStatus();
    App().Login().ClearConnectFlags();
    const char* step = nullptr;
    if (status == LOGIN_S_IDLE) {
        // Idle means the try has ended. Results 10 (new version), 7 (account locked), 4, 5 and 18
        // (connection lost) and 6 (logged in elsewhere) are final; every other value leads to
        // another wait.
        const int result = App().Login().TakeResult();
        switch (result) {
            case 10:
                ShowFinal("\u0110\u00e3 c\u00f3 phi\u00ean b\u1ea3n m\u1edbi! Vui l\u00f2ng tho\u00e1t tr\u00f2 ch\u01a1i, ch\u1ea1y l\u1ea1i "
                          "Freshlet.exe \u0111\u1ec3 c\u1eadp nh\u1eadt!");
                return;
            case 7: ShowFinal("T\u00e0i kho\u1ea3n n\u00e0y \u0111\u00e3 b\u1ecb kh\u00f3a!"); return;
            case 4:
            case 5:
            case 18: ShowFinal("M\u1ea5t k\u1ebft n\u1ed1i m\u00e1y ch\u1ee7!"); return;
            case 6: ShowFinal("T\u00e0i kho\u1ea3n \u0111\u00e3 \u0111\u0103ng nh\u1eadp \u1edf n\u01a1i kh\u00e1c!"); return;
            default:
                m_bWaiting = true;
                m_uStart = UiGetCurrentTime();
                // A silent failure waits 11000 to 15999 ms, a shown one 16000 to 20999 ms. With
                // the default of 3, three failures pass before a countdown appears.
                if (m_nSilentLeft > 0) {
                    --m_nSilentLeft;
                    m_uWait = m_uThreshold = 11000 + RandomBelow(5000);
                } else {
                    m_uWait = m_uThreshold = 16000 + RandomBelow(5000);
                    step = "\u0110ang th\u1ef1c hi\u1ec7n k\u1ebft n\u1ed1i l\u1ea1i...";
                }
                break;
        }
    } else if (status == LOGIN_S_LOGIN_SENT) {
        step = "\u0110ang ki\u1ec3m tra th\u00f4ng tin \u0111\u0103ng nh\u1eadp...";
    } else if (status == LOGIN_S_ACCEPTED) {
        step = "\u0110ang l\u1ea5y th\u00f4ng tin nh\u00e2n v\u1eadt...";
    } else if (status == LOGIN_S_SELECTING || status == LOGIN_S_GAME_CONNECTED) {
        step = "\u0110ang \u0111\u0103ng nh\u1eadp v\u00e0o tr\u00f2 ch\u01a1i...";
    } else if (status == LOGIN_S_IN_WORLD) {
        // The window is being deleted, so return at once without touching its members.
        CloseWindow(false);
        return;
    }
    if (step && m_nSilentLeft <= 0) {
        const std::string format = Game("\u0110ang gi\u00fap b\u1ea1n th\u1ef1c hi\u1ec7n <c=red>%d<c>l\u1ea7n k\u1ebft n\u1ed1i l\u1ea1i \n");
        char text[200];
        std::snprintf(text, sizeof(text), "%s", format.c_str());
        const std::string stepText = Game(step);
        std::string shown;
        // The number goes in without handing the step text to a format.
        char head[200];
        std::snprintf(head, sizeof(head), text, static_cast<int>(m_nAttempts));
        shown = head + stepText + "...";
        if (m_Shown != shown) ShowText(shown, true);
    }
}

int KUiDisconnect::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_RESULT) {
        CloseWindow(true);
        return 1;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}
