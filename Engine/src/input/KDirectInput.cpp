/*
 * Reads mouse and keyboard state from the main window. The constructor registers two hooks through
 * which the engine starts and stops input, and both reach the object through a global pointer.
 * Reads fail until Init has set the device flags, and again after Exit or once the window is gone.
 */
#include "engine/KDirectInput.h"

#include "engine/KDebug.h"
#include "engine/KEngine.h"
#include "platform/Window.h"

KDirectInput* g_pDirectInput = nullptr;

namespace {
// With no input object there is nothing to start, and that counts as success.
int InitHook() { return g_pDirectInput ? g_pDirectInput->Init() : 1; }
void ExitHook() {
    if (g_pDirectInput) g_pDirectInput->Exit();
}
// The window the devices read; none once it was closed.
plat::Window* Device() {
    // Looked up on each call, never stored, because the window can be destroyed while this object
    // lives on.
    plat::Window* w = plat::MainWindow();
    return (w && !w->IsDestroyed()) ? w : nullptr;
}
}  // namespace

KDirectInput::KDirectInput() : m_bMouse(false), m_bKeyboard(false) {
    g_pDirectInput = this;
    g_EngineMediaHooks.initInput = InitHook;
    g_EngineMediaHooks.exitInput = ExitHook;
}

KDirectInput::~KDirectInput() {
    Exit();
    // If a newer object has taken over the global pointer, the hooks serve that one and must stay.
    if (g_pDirectInput == this) {
        g_pDirectInput = nullptr;
        g_EngineMediaHooks.initInput = nullptr;
        g_EngineMediaHooks.exitInput = nullptr;
    }
}

int KDirectInput::Init() {
    // A second Init first releases the devices, which also ends relative mouse mode.
    if (m_bMouse || m_bKeyboard) Exit();
    if (!Device()) {
        g_MessageBox("DirectInput : DirectInputCreate() Failed");
        return 0;
    }
    m_bMouse = true;
    m_bKeyboard = true;
    g_DebugLog("DirectInput init ok");
    return 1;
}

void KDirectInput::Exit() {
    if (!m_bMouse && !m_bKeyboard) return;
    // Gives the pointer back if SetMouseBehavior made it relative; this has to run while m_bMouse
    // still tells that the mouse was in use.
    if (m_bMouse)
        if (plat::Window* w = Device()) w->SetRelativeMouse(false);
    m_bMouse = false;
    m_bKeyboard = false;
    g_DebugLog("DirectInput release ok");
}

// Any output may be null. When the result is 0, none of them has been written.
int KDirectInput::GetMouseState(int* dx, int* dy, uint8_t* left, uint8_t* right) {
    plat::Window* w = Device();
    if (!m_bMouse || !w) return 0;
    int x = 0, y = 0;
    uint8_t l = 0, r = 0;
    w->ReadMouse(x, y, l, r);
    if (dx) *dx = x;
    if (dy) *dy = y;
    if (left) *left = l;
    if (right) *right = r;
    return 1;
}

int KDirectInput::GetKeyboardState(uint8_t* keys) {
    plat::Window* w = Device();
    if (!m_bKeyboard || !w || !keys) return 0;
    w->ReadKeyboard(keys);
    return 1;
}

int KDirectInput::SetMouseBehavior(int exclusive) {
    plat::Window* w = Device();
    if (!m_bMouse || !w) return 0;
    if (!w->SetRelativeMouse(exclusive != 0)) {
        g_DebugLog("DirectInput : SetCooperativeLevel() Failed");
        return 0;
    }
    return 1;
}
