/*
 * Turns polled mouse state into queued messages. Each UpdateState call reads the input device,
 * updates the position according to the working mode and then sends move, still and button
 * messages that carry that position and the key state. The last button bytes and the still timer
 * are kept between calls, so the messages depend on regular polling.
 */
#include "engine/KMouse.h"

#include "engine/KDirectInput.h"
#include "engine/KMsgQueue.h"
#include "engine/KWin32App.h"
#include "platform/Window.h"

KMouse* g_pMouse = nullptr;

KMouse::KMouse(KTimerClock* clock)
    : m_rcWorking{0, 0, 800, 600},
      m_bWorkingMode(1),
      m_nX(0),
      m_nY(0),
      m_bLastLeft(0),
      m_bLastRight(0),
      m_bKeyState(0),
      m_Timer(clock),
      m_bStill(0) {
    g_pMouse = this;
}

KMouse::~KMouse() {
    if (g_pMouse == this) g_pMouse = nullptr;
}

void KMouse::SetWorkingRect(const RECT* rect) {
    if (rect) m_rcWorking = *rect;
}
// Mode 1 follows the window's pointer and mode 0 adds up device movement; with other values the
// position stays as SetPos left it.
void KMouse::SetWorkingMode(uint8_t mode) { m_bWorkingMode = mode; }
void KMouse::SetKeyState(uint8_t state) { m_bKeyState = state; }
void KMouse::SetPos(const POINT* pos) {
    if (!pos) return;
    m_nX = pos->x;
    m_nY = pos->y;
}
void KMouse::GetPos(POINT* pos) const {
    if (!pos) return;
    pos->x = m_nX;
    pos->y = m_nY;
}

void KMouse::UpdateState() {
    int dx = 0, dy = 0;
    uint8_t left = 0, right = 0;
    // A failed read changes nothing: no message is sent and the buttons keep their last known
    // state.
    if (!g_pDirectInput || !g_pDirectInput->GetMouseState(&dx, &dy, &left, &right)) return;
    if (m_bWorkingMode == 1) {
        // The window reports the pointer in client coordinates already.
        if (plat::Window* w = static_cast<plat::Window*>(g_GetMainHWnd())) {
            const POINT p = w->CursorPos();
            m_nX = p.x;
            m_nY = p.y;
        }
    } else if (m_bWorkingMode == 0) {
        // Movement counts double: dx = 5 moves the position by 10. The limits below are inclusive,
        // so with the initial rectangle x can reach 800.
        m_nX += 2 * dx;
        m_nY += 2 * dy;
        if (m_nX < m_rcWorking.left) m_nX = m_rcWorking.left;
        if (m_nX > m_rcWorking.right) m_nX = m_rcWorking.right;
        if (m_nY < m_rcWorking.top) m_nY = m_rcWorking.top;
        if (m_nY > m_rcWorking.bottom) m_nY = m_rcWorking.bottom;
    }
    MakeMessages(dx, dy, left, right);
}

void KMouse::MakeMessages(int dx, int dy, uint8_t left, uint8_t right) {
    const int x = m_nX, y = m_nY, k = m_bKeyState;
    // Judged by device movement, not position, so pushing against the edge in mode 0 still sends
    // moves.
    const bool moved = dx != 0 || dy != 0;
    if (moved) {
        g_SendMessage(MSG_MOUSE_MOVE, x, y, k);
        m_bStill = 0;
    }
    // The first poll without movement starts the timer; later ones let it run on.
    if (!moved && !m_bStill) {
        m_bStill = 1;
        m_Timer.Start();
    }
    if (!moved && m_bStill && m_Timer.Passed(500)) {
        g_SendMessage(MSG_MOUSE_STILL, x, y, k);
        // Clearing the flag restarts the wait, so a resting mouse sends the still message again
        // and again.
        m_bStill = 0;
    }
    const bool leftDown = (left & 0x80) != 0;
    // A press sends DOWN on the poll where the byte changes, HELD on each later poll with the same
    // byte, and UP on release.
    if (left != m_bLastLeft) {
        g_SendMessage(leftDown ? MSG_MOUSE_LBUTTON_DOWN : MSG_MOUSE_LBUTTON_UP, x, y, k);
        m_bLastLeft = left;
    } else if (leftDown) {
        g_SendMessage(MSG_MOUSE_LBUTTON_HELD, x, y, k);
    }
    const bool rightDown = (right & 0x80) != 0;
    if (right != m_bLastRight) {
        g_SendMessage(rightDown ? MSG_MOUSE_RBUTTON_DOWN : MSG_MOUSE_RBUTTON_UP, x, y, k);
        m_bLastRight = right;
    } else if (rightDown) {
        g_SendMessage(MSG_MOUSE_RBUTTON_HELD, x, y, k);
    }
}
