// Key combinations written and read as text.
#include <gtest/gtest.h>

#include <cstdint>

#include "services/UiShortcutKeys.h"

// A combination holds the key code in the low 16 bits and the modifiers above: Shift 0x10000, Ctrl
// 0x20000, Alt 0x40000, Ext 0x80000. Alt+Shift+F4 is thus 0x50000 plus 0x73. The plus sign in
// "Num+" belongs to the key's name and does not separate parts.
TEST(KeyText, ParsesNamesModifiersAndBlanks) {
    struct Case {
        const char* text;
        uint32_t combination;
    } cases[] = {
        {"Ctrl + A", 0x20041},       {"control+a", 0x20041},    {"CTRL + A", 0x20041},
        {"Shift + Enter", 0x1000D},  {"Return", 13},            {"Alt+Shift+F4", 0x50073},
        {"PageUp", 33},              {"prior", 33},             {"ESC", 27},
        {"Ctrl + Num+", 0x2006B},    {"Num+", 107},             {"\\", 220},
        {"LDButton", 256},           {" \t Ext + Space ", 0x80020},
        // Invalid: a modifier twice, two keys, no key, unknown or empty parts.
        {"Ctrl + Control + A", 0},   {"A + B", 0},              {"Ctrl", 0},
        {"Menu", 0},                 {"Windows", 0},            {"Ctrl + Nothing", 0},
        {"Ctrl + ", 0},              {"", 0},                   {"+", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Shortcut_ParseKeyText(c.text), c.combination) << c.text;
    EXPECT_EQ(Shortcut_ParseKeyText(nullptr), 0u);
}

// Modifiers are printed in a fixed order, Shift, Ctrl, Alt, whatever order they were typed in. A
// combination that cannot be named in full gives an empty text, not a partial one.
TEST(KeyText, PrintsDisplayNames) {
    struct Case {
        uint32_t combination;
        const char* text;
    } cases[] = {
        {0x20041, "Ctrl + A"},        {0x1000D, "Shift + Enter"},  {0x70041, "Shift + Ctrl + Alt + A"},
        {91, "Windows"},              {93, "Menu"},                {257, "RDButton"},
        {0x100041, ""},               // modifier bit 4 has no name
        {0x1000000, ""},              {272, ""},                   {0x20000, ""},  // no key
        {7, ""},                      // a code without a name
    };
    for (const Case& c : cases) EXPECT_EQ(Shortcut_KeyText(c.combination), c.text) << std::hex << c.combination;
}

TEST(KeyText, EveryPrintedTextOfANamedKeyParsesBackExceptTheTwoWithoutParseNames) {
    for (uint32_t key = 1; key < 272; ++key) {
        // No modifier, Shift alone, and Ctrl with Alt.
        for (const uint32_t modifiers : {0u, 0x10000u, 0x60000u}) {
            const std::string text = Shortcut_KeyText(modifiers | key);
            // Codes without a name print nothing to parse; 91 and 93 print "Windows" and "Menu",
            // which the parser answers with 0.
            if (text.empty() || key == 91 || key == 93) continue;
            EXPECT_EQ(Shortcut_ParseKeyText(text.c_str()), modifiers | key) << text;
        }
    }
}
