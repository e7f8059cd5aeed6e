/*
 * Spins a wheel picture and brings it to rest on a given frame. Opening stores the result, begins
 * a UI mode and starts the spin; the stop button starts the slowing, and the pulse carries the
 * wheel through stopped to finished. SetState is the one place where the state changes, so the
 * buttons and the answer to the core stay in step with it.
 */
#include "windows/info/KUiRollingWheel.h"

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "services/KUiContext.h"
#include "ui/UiClock.h"
#include "ui/WndMessage.h"

// Compares frames because a call to AdvanceImageFrame need not move the picture; SlowDown counts
// only real steps.
bool KUiWheelImage::Advance() {
    const int before = m_Image.frame;
    AdvanceImageFrame(m_Image);
    return m_Image.frame != before;
}

const KUiControlTable<KUiRollingWheel> KUiRollingWheel::kControls = {
    {"ImgWheel", UI_MEMBER(KUiRollingWheel, m_Wheel), "KWndImage"},
    {"BtnStop", UI_MEMBER(KUiRollingWheel, m_Stop), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiRollingWheel, m_Close), "KWndButton"},
};
const KUiHandlerTable<KUiRollingWheel> KUiRollingWheel::kHandlers = {
    {UI_MEMBER(KUiRollingWheel, m_Stop), WND_NOTIFY_CLICK, &KUiRollingWheel::OnStop},
    {UI_MEMBER(KUiRollingWheel, m_Close), WND_NOTIFY_CLICK, &KUiRollingWheel::OnClose},
};

// Covers destruction that does not come through CloseWindow, so the mode does not outlive the
// window.
KUiRollingWheel::~KUiRollingWheel() { App().UiContext().EndMode(&m_nModeId); }

KUiRollingWheel* KUiRollingWheel::OpenWindow(int result) {
    KUiRollingWheel* window = Create();
    if (!window) return nullptr;
    window->m_nResult = result;
    App().UiContext().BeginMode(kMode, &window->m_nModeId);
    window->BringToTop();
    window->SetState(kSpinning);
    window->Show();
    return window;
}

void KUiRollingWheel::CloseWindow(bool) {
    if (KUiRollingWheel* window = Existing()) App().UiContext().EndMode(&window->m_nModeId);
    KUiSingleton<KUiRollingWheel>::CloseWindow(true);
}

void KUiRollingWheel::SetState(int state) {
    // Entering the current state again does nothing. Reopening a spinning wheel therefore only
    // swaps the result, and the answer below is sent once per stop.
    if (state == m_nState) return;
    // Both buttons start off hidden and disabled, and each case turns on what it needs. While
    // slowing or stopped, Close is visible but stays disabled until kFinished.
    for (KWndButton* button : {&m_Stop, &m_Close}) {
        button->Enable(0);
        button->Hide();
    }
    m_nState = state;
    switch (state) {
        case kFinished:
            m_Close.Enable(1);
            m_Close.Show();
            break;
        case kSpinning:
            m_Stop.Enable(1);
            m_Stop.Show();
            break;
        case kSlowing:
            m_bPassedTarget = false;
            m_nDivisor = 1;
            m_nCounter = 20;
            m_nSlowSteps = 0;
            m_Close.Show();
            break;
        case kStopped:
            CoreAction::RollingWheelAnswer(App().Core(), 0, 0);
            m_Close.Show();
            break;
        default: break;
    }
}

void KUiRollingWheel::OnStop() {
    if (m_nState == kSpinning) SetState(kSlowing);
}

// Steps get rarer as the divisor grows to 4. From 20 the counter steps at 20, 18 and 16, then at
// 12, 8 and so on; below zero the remainder test still works.
void KUiRollingWheel::SlowDown() {
    if (m_nCounter % m_nDivisor == 0 && m_Wheel.Advance()) {
        ++m_nSlowSteps;
        // Results count from 1 and frames from 0, so result 3 means frame 2. The first pass only
        // sets the flag, and the second one stops the wheel.
        if (m_Wheel.GetFrame() == m_nResult - 1) {
            if (m_bPassedTarget) SetState(kStopped);
            m_bPassedTarget = true;
        }
    }
    // Two full turns show every frame twice: a target not among them is
    // never shown, and the wheel stops where it is.  A still picture has
    // nothing to turn.
    const int frames = m_Wheel.KnownFrames();
    // The state is tested again because the loop above may already have stopped the wheel. With 8
    // frames the limit is passed at step 18.
    if (m_nState == kSlowing && (frames == 1 || (frames >= 2 && m_nSlowSteps > 2 * frames + 1))) SetState(kStopped);
    --m_nCounter;
    if (m_nDivisor < 4) ++m_nDivisor;
}

void KUiRollingWheel::Pulse() {
    switch (m_nState) {
        case kSpinning:
            if (m_nCounter % 2 == 0) m_Wheel.Advance();
            // Only the counter's parity matters while spinning.
            m_nCounter = (m_nCounter + 1) & 0xFFFF;
            break;
        case kSlowing: SlowDown(); break;
        // Stopped lasts until the next pulse, which enables Close.
        case kStopped: SetState(kFinished); break;
        default: break;
    }
}

int KUiRollingWheel::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiRollingWheel)
