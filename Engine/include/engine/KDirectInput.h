// The engine's mouse and keyboard devices, read from the main window's input
// state once a frame.
#pragma once

#include <cstdint>

class KDirectInput {
public:
    KDirectInput();
    ~KDirectInput();
    KDirectInput(const KDirectInput&) = delete;
    KDirectInput& operator=(const KDirectInput&) = delete;

    // Opens the mouse and keyboard of the main window; 1, or 0 after a message
    // box when there is no window to read.
    int Init();
    void Exit();
    // Pointer steps since the last read and the left and right button bytes
    // (0x80 when down); 1, or 0 without a mouse device.
    int GetMouseState(int* dx, int* dy, uint8_t* left, uint8_t* right);
    // The 256 key bytes indexed by hardware scan code (0x80 when down).
    int GetKeyboardState(uint8_t* keys);
    // Exclusive: the pointer is captured and hidden and only relative steps
    // arrive; otherwise the mouse is shared with the desktop.
    int SetMouseBehavior(int exclusive);

private:
    bool m_bMouse;
    bool m_bKeyboard;
};

extern KDirectInput* g_pDirectInput;
