/*
 * Translates key positions, numbered as USB HID usages, into Windows virtual keys and into indexes
 * of a 256-byte key-state table. Both translations go through one lookup, so a key added there
 * reaches them together. The virtual-key path also applies Num Lock; the table path ignores it,
 * since its index names the physical key. Nothing is kept between calls, and 0 stands for "no such
 * key" throughout.
 */
#include <cstring>

#include "platform/Input.h"

namespace plat {
namespace {

struct KeyInfo {
    uint16_t vk;
    uint8_t scan;  // set-1 make code
    // Tells apart keys that share a make code, such as keypad 1 and End (both 0x4F).
    bool extended;
};

// HID usage -> virtual key and set-1 scan code.  Index = usage.
KeyInfo Lookup(int usage) {
    static const KeyInfo kLetters[26] = {
        {'A', 0x1E, false}, {'B', 0x30, false}, {'C', 0x2E, false}, {'D', 0x20, false}, {'E', 0x12, false},
        {'F', 0x21, false}, {'G', 0x22, false}, {'H', 0x23, false}, {'I', 0x17, false}, {'J', 0x24, false},
        {'K', 0x25, false}, {'L', 0x26, false}, {'M', 0x32, false}, {'N', 0x31, false}, {'O', 0x18, false},
        {'P', 0x19, false}, {'Q', 0x10, false}, {'R', 0x13, false}, {'S', 0x1F, false}, {'T', 0x14, false},
        {'U', 0x16, false}, {'V', 0x2F, false}, {'W', 0x11, false}, {'X', 0x2D, false}, {'Y', 0x15, false},
        {'Z', 0x2C, false}};
    if (usage >= 4 && usage <= 29) return kLetters[usage - 4];
    // '1' to '9' run in step with scan codes 2 to 10: usage 32 gives '3' and scan 4. Zero follows
    // 9 on the keyboard but precedes '1' as a character, so it has its own line.
    if (usage >= 30 && usage <= 38) return {static_cast<uint16_t>('1' + usage - 30), static_cast<uint8_t>(2 + usage - 30), false};
    if (usage == 39) return {'0', 0x0B, false};
    // F1 to F10 only, scans 0x3B to 0x44; F11 and F12 leave that run and are in the switch.
    if (usage >= 58 && usage <= 67) return {static_cast<uint16_t>(VK_F1 + usage - 58), static_cast<uint8_t>(0x3B + usage - 58), false};
    switch (usage) {
    case 40: return {VK_RETURN, 0x1C, false};
    case 41: return {VK_ESCAPE, 0x01, false};
    case 42: return {VK_BACK, 0x0E, false};
    case 43: return {VK_TAB, 0x0F, false};
    case 44: return {VK_SPACE, 0x39, false};
    case 45: return {VK_OEM_MINUS, 0x0C, false};
    case 46: return {VK_OEM_PLUS, 0x0D, false};
    case 47: return {VK_OEM_4, 0x1A, false};
    case 48: return {VK_OEM_6, 0x1B, false};
    case 49: return {VK_OEM_5, 0x2B, false};
    case 50: return {VK_OEM_5, 0x2B, false};  // non-US hash sits where backslash is
    case 51: return {VK_OEM_1, 0x27, false};
    case 52: return {VK_OEM_7, 0x28, false};
    case 53: return {VK_OEM_3, 0x29, false};
    case 54: return {VK_OEM_COMMA, 0x33, false};
    case 55: return {VK_OEM_PERIOD, 0x34, false};
    case 56: return {VK_OEM_2, 0x35, false};
    case 57: return {VK_CAPITAL, 0x3A, false};
    case 68: return {VK_F11, 0x57, false};
    case 69: return {VK_F12, 0x58, false};
    case 70: return {VK_SNAPSHOT, 0x37, true};
    case 71: return {VK_SCROLL, 0x46, false};
    case 72: return {VK_PAUSE, 0x45, true};
    case 73: return {VK_INSERT, 0x52, true};
    case 74: return {VK_HOME, 0x47, true};
    case 75: return {VK_PRIOR, 0x49, true};
    case 76: return {VK_DELETE, 0x53, true};
    case 77: return {VK_END, 0x4F, true};
    case 78: return {VK_NEXT, 0x51, true};
    case 79: return {VK_RIGHT, 0x4D, true};
    case 80: return {VK_LEFT, 0x4B, true};
    case 81: return {VK_DOWN, 0x50, true};
    case 82: return {VK_UP, 0x48, true};
    case 83: return {VK_NUMLOCK, 0x45, false};
    case 84: return {VK_DIVIDE, 0x35, true};
    case 85: return {VK_MULTIPLY, 0x37, false};
    case 86: return {VK_SUBTRACT, 0x4A, false};
    case 87: return {VK_ADD, 0x4E, false};
    case 88: return {VK_RETURN, 0x1C, true};
    case 89: return {VK_NUMPAD1, 0x4F, false};
    case 90: return {VK_NUMPAD2, 0x50, false};
    case 91: return {VK_NUMPAD3, 0x51, false};
    case 92: return {VK_NUMPAD4, 0x4B, false};
    case 93: return {VK_NUMPAD5, 0x4C, false};
    case 94: return {VK_NUMPAD6, 0x4D, false};
    case 95: return {VK_NUMPAD7, 0x47, false};
    case 96: return {VK_NUMPAD8, 0x48, false};
    case 97: return {VK_NUMPAD9, 0x49, false};
    case 98: return {VK_NUMPAD0, 0x52, false};
    case 99: return {VK_DECIMAL, 0x53, false};
    case 100: return {VK_OEM_102, 0x56, false};
    case 101: return {VK_APPS, 0x5D, true};
    // Left and right modifiers share a virtual key, so only the scan code or the extended flag
    // separates them: Control is 0x1D on both sides, Shift 0x2A and 0x36.
    case 224: return {VK_CONTROL, 0x1D, false};
    case 225: return {VK_SHIFT, 0x2A, false};
    case 226: return {VK_MENU, 0x38, false};
    case 227: return {VK_LWIN, 0x5B, true};
    case 228: return {VK_CONTROL, 0x1D, true};
    case 229: return {VK_SHIFT, 0x36, false};
    case 230: return {VK_MENU, 0x38, true};
    case 231: return {VK_RWIN, 0x5C, true};
    // Negative and unlisted usages end here; callers test for the zeros.
    default: return {0, 0, false};
    }
}

}  // namespace

UINT VirtualKeyOf(int scancode, bool numLock) {
    const UINT vk = Lookup(scancode).vk;
    // Without Num Lock only the keypad digits and the decimal key change meaning; the keypad's
    // operators and Enter pass through.
    if (numLock || ((vk < VK_NUMPAD0 || vk > VK_NUMPAD9) && vk != VK_DECIMAL)) return vk;
    switch (vk) {
    case VK_NUMPAD0: return VK_INSERT;
    case VK_NUMPAD1: return VK_END;
    case VK_NUMPAD2: return VK_DOWN;
    case VK_NUMPAD3: return VK_NEXT;
    case VK_NUMPAD4: return VK_LEFT;
    case VK_NUMPAD5: return VK_CLEAR;
    case VK_NUMPAD6: return VK_RIGHT;
    case VK_NUMPAD7: return VK_HOME;
    case VK_NUMPAD8: return VK_UP;
    case VK_NUMPAD9: return VK_PRIOR;
    // Only VK_DECIMAL can get here, given the test above.
    default: return VK_DELETE;
    }
}

uint8_t KeyStateIndexOf(int scancode) {
    const KeyInfo k = Lookup(scancode);
    if (k.scan == 0) return 0;
    // The listed make codes are all below 0x80, so the top bit is free for the flag: Enter gives
    // 0x1C, keypad Enter 0x9C.
    return static_cast<uint8_t>(k.scan | (k.extended ? 0x80 : 0));
}

// `scancodeDown` is indexed by usage and must hold `count` entries; null leaves every key up.
void FillKeyStateTable(const uint8_t* scancodeDown, int count, uint8_t out[256]) {
    std::memset(out, 0, 256);
    if (!scancodeDown) return;
    for (int s = 0; s < count; ++s) {
        if (!scancodeDown[s]) continue;
        // Keys without an index are skipped, so out[0] stays 0. Usages 49 and 50 share index 0x2B,
        // which is down if either is.
        if (const uint8_t i = KeyStateIndexOf(s)) out[i] = 0x80;
    }
}

}  // namespace plat
