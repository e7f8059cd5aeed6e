// The engine's mouse: turns the mouse device's state into engine messages
// (KMsgQueue.h) once a frame.  Each message carries the position in a and b
// and the key state byte in c.
#pragma once

#include <cstdint>

#include "engine/KTimer.h"
#include "platform/Win32Defs.h"

enum {
    MSG_MOUSE_LBUTTON_UP = 21,
    MSG_MOUSE_LBUTTON_DOWN = 22,
    MSG_MOUSE_LBUTTON_HELD = 23,
    MSG_MOUSE_RBUTTON_UP = 24,
    MSG_MOUSE_RBUTTON_DOWN = 25,
    MSG_MOUSE_RBUTTON_HELD = 26,
    MSG_MOUSE_MOVE = 27,
    MSG_MOUSE_STILL = 28,
};

class KMouse {
public:
    // `clock` times the pointer's rest (null: the system's clock).
    explicit KMouse(KTimerClock* clock = nullptr);
    ~KMouse();
    KMouse(const KMouse&) = delete;
    KMouse& operator=(const KMouse&) = delete;

    void SetWorkingRect(const RECT* rect);
    // 1: the pointer follows the system cursor; 0: it moves by twice the
    // device's relative steps inside the working rectangle.
    void SetWorkingMode(uint8_t mode);
    void SetKeyState(uint8_t state);
    void SetPos(const POINT* pos);
    void GetPos(POINT* pos) const;
    // Reads the device and sends the messages.
    void UpdateState();

private:
    void MakeMessages(int dx, int dy, uint8_t left, uint8_t right);

    RECT m_rcWorking;
    uint8_t m_bWorkingMode;
    int m_nX;
    int m_nY;
    uint8_t m_bLastLeft;
    uint8_t m_bLastRight;
    uint8_t m_bKeyState;
    KTimer m_Timer;
    int m_bStill;
};

extern KMouse* g_pMouse;
