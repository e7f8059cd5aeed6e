// Keyboard and mouse input as the window layer sees it, independent of the
// backend: keys are named by their USB HID usage (the numbering SDL's
// scancodes follow), and every backend turns its events into InputEvent so
// that one translator makes the game's window messages from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32Defs.h"

namespace plat {

// A few HID usages that tests and callers name directly.
enum Scancode : int {
    kScanA = 4,
    kScanZ = 29,
    kScan1 = 30,
    kScan0 = 39,
    kScanReturn = 40,
    kScanEscape = 41,
    kScanBackspace = 42,
    kScanTab = 43,
    kScanSpace = 44,
    kScanF1 = 58,
    kScanF10 = 67,
    kScanDelete = 76,
    kScanRight = 79,
    kScanLeft = 80,
    kScanDown = 81,
    kScanUp = 82,
    kScanKp1 = 89,
    kScanKp7 = 95,
    kScanKp0 = 98,
    kScanLCtrl = 224,
    kScanLShift = 225,
    kScanLAlt = 226,
    kScanRCtrl = 228,
    kScanRShift = 229,
    kScanRAlt = 230,
    kScanCount = 512,
};

// Modifier state carried by key events.
enum KeyMod : uint16_t {
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
    kModCaps = 8,
    kModNum = 16,
};

// Virtual-key code of a key (VK_SHIFT, VK_CONTROL and VK_MENU for both sides),
// 0 for a key the game has no code for.  With num lock off the keypad digits
// give the navigation keys.
UINT VirtualKeyOf(int scancode, bool numLock);

// Hardware scan code of a key in the form the keyboard state table uses:
// the set-1 make code, with 0x80 added for the extended keys.  0 when unknown.
uint8_t KeyStateIndexOf(int scancode);

// Fills the 256-byte keyboard state (0x80 for a key that is down, indexed by
// KeyStateIndexOf) from a per-scancode "is down" array of the given length.
void FillKeyStateTable(const uint8_t* scancodeDown, int count, uint8_t out[256]);

struct InputEvent {
    enum Type {
        KeyDown,
        KeyUp,
        Text,         // composed text, UTF-8
        MouseMove,    // x, y = position; dx, dy = relative step
        MouseDown,    // button 1 left, 2 middle, 3 right; clicks 2 = double click
        MouseUp,
        MouseWheel,   // dy = notches, positive away from the user
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        CloseRequested,  // the user asks the window to close
        TerminateRequested,  // the system asks the program to end (a signal)
        Composition,  // the input method's text being composed, UTF-8 (empty: none)
    };
    Type type = KeyDown;
    int scancode = 0;
    bool repeat = false;
    uint16_t mods = 0;
    std::string text;
    int x = 0, y = 0;
    int dx = 0, dy = 0;
    int button = 0;
    int clicks = 1;
};

}  // namespace plat
