// Key combinations as text: bits 0..15 the key code (Windows virtual keys,
// 256..258 the double clicks), bits 16..23 the modifiers.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t KEY_SHIFT = 0x10000;
constexpr uint32_t KEY_CONTROL = 0x20000;
constexpr uint32_t KEY_ALT = 0x40000;
constexpr uint32_t KEY_EXT = 0x80000;

// "Ctrl + A"; empty when the combination has no display name.
std::string Shortcut_KeyText(uint32_t combination);
// The combination of a text such as "ctrl+a"; 0 when invalid or keyless.
uint32_t Shortcut_ParseKeyText(const char* text);
