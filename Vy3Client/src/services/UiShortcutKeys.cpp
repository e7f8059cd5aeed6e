/*
 * Turns key combinations into text and back through two separate tables, each built on first use
 * and then kept. Shortcut_KeyText looks the key code up in DisplayNames and puts the modifier
 * names in front; Shortcut_ParseKeyText splits at '+' and merges the ParseNames entries of the
 * pieces. Some keys have several spellings for the parser but a single one for display: "Return"
 * and "Enter" both read as 13, which is shown as "Enter".
 */
#include "services/UiShortcutKeys.h"

#include <array>
#include <cctype>
#include <map>
#include <string>

#include "platform/CRuntime.h"

namespace {

// Bounds the display table: codes 0 to 271 can be looked up, and the highest one named is 258.
constexpr int kKeyCount = 272;
// Indexed by the combination's bit number minus 16; an empty name makes a combination with that
// bit unprintable.
constexpr const char* kModifierNames[8] = {"Shift", "Ctrl", "Alt", "Ext", "", "", "", ""};

// Indexed by key code. An entry left empty means the key has no display name, which
// Shortcut_KeyText answers with an empty text.
const std::array<std::string, kKeyCount>& DisplayNames() {
    static const std::array<std::string, kKeyCount> names = [] {
        std::array<std::string, kKeyCount> n;
        const std::pair<int, const char*> fixed[] = {
            {1, "LButton"},    {2, "RButton"},     {3, "Cancel"},    {4, "MButton"},      {8, "BackSpace"},
            {9, "Tab"},        {12, "Clear"},      {13, "Enter"},    {19, "Pause"},       {20, "CapLock"},
            {27, "ESC"},       {28, "Convert"},    {29, "NonConvert"}, {30, "Accept"},    {31, "ModeChange"},
            {32, "Space"},     {33, "PageUp"},     {34, "PageDown"}, {35, "End"},         {36, "Home"},
            {37, "Left"},      {38, "Up"},         {39, "Right"},    {40, "Down"},        {41, "Select"},
            {42, "Print"},     {43, "Execute"},    {44, "PrintScreen"}, {45, "Insert"},   {46, "Delete"},
            {47, "Help"},      {91, "Windows"},    {93, "Menu"},     {106, "Num*"},       {107, "Num+"},
            {108, "Separator"}, {109, "Num-"},     {110, "Num."},    {111, "Num/"},       {144, "NumLock"},
            {145, "ScrollLock"}, {186, ";"},       {187, "="},       {188, ","},          {189, "-"},
            {190, "."},        {191, "/"},         {192, "`"},       {219, "["},          {220, "\\"},
            {221, "]"},        {222, "'"},         {256, "LDButton"}, {257, "RDButton"},  {258, "MDButton"},
        };
        for (const auto& [code, name] : fixed) n[code] = name;
        for (int i = 0; i < 10; ++i) {
            // The key codes of digits and letters equal their ASCII codes, while the number pad
            // starts at 96: for i = 5, code 53 is "5" and code 101 is "Num5".
            n['0' + i] = std::string(1, static_cast<char>('0' + i));
            n[96 + i] = "Num" + std::to_string(i);
        }
        for (int i = 0; i < 26; ++i) n['A' + i] = std::string(1, static_cast<char>('A' + i));
        for (int i = 0; i < 24; ++i) n[112 + i] = "F" + std::to_string(i + 1);
        return n;
    }();
    return names;
}

// The mask holds the bits a name claims, the value the bits it sets. The parser refuses a name
// whose mask meets bits already claimed.
struct ParseEntry {
    uint32_t mask;
    uint32_t value;
};

// Names that differ only in case count as the same map key, so the parser's lookup ignores case.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return plat::CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

const std::map<std::string, ParseEntry, CaseLess>& ParseNames() {
    static const std::map<std::string, ParseEntry, CaseLess> names = [] {
        std::map<std::string, ParseEntry, CaseLess> m;
        const std::pair<const char*, uint32_t> modifiers[] = {
            {"Shift", KEY_SHIFT}, {"Control", KEY_CONTROL}, {"Ctrl", KEY_CONTROL},
            {"Alt", KEY_ALT},     {"Menu", KEY_ALT},        {"Ext", KEY_EXT},
        };
        // A modifier claims just its own bit, so different modifiers combine but "Ctrl+Control" is
        // refused.
        for (const auto& [name, bit] : modifiers) m[name] = {bit, bit};
        const std::pair<const char*, uint32_t> keys[] = {
            {"LButton", 1},     {"RButton", 2},      {"Cancel", 3},       {"MButton", 4},     {"BackSpace", 8},
            {"Tab", 9},         {"Clear", 12},       {"Return", 13},      {"Pause", 19},      {"Convert", 28},
            {"NonConvert", 29}, {"Accept", 30},      {"ModeChange", 31},  {"Escape", 27},     {"Space", 32},
            {"Prior", 33},      {"Next", 34},        {"End", 35},         {"Home", 36},       {"Left", 37},
            {"Up", 38},         {"Right", 39},       {"Down", 40},        {"Insert", 45},     {"Delete", 46},
            {"Select", 41},     {"Print", 42},       {"Execute", 43},     {"SnapShot", 44},   {"Help", 47},
            {"Num+", 107},      {"Num-", 109},       {"Num*", 106},       {"Num/", 111},      {"Separator", 108},
            {"Num.", 110},      {"CapLock", 20},     {"NumLock", 144},    {"ScrollLock", 145}, {";", 186},
            {"=", 187},         {",", 188},          {"-", 189},          {".", 190},         {"/", 191},
            {"`", 192},         {"[", 219},          {"\\", 220},         {"]", 221},         {"'", 222},
            {"Break", 19},      {"ESC", 27},         {"Enter", 13},       {"BACK", 8},        {"INS", 45},
            {"DEL", 46},        {"PageUp", 33},      {"PageDown", 34},    {"ScrlLock", 145},  {"NumAdd", 107},
            {"NumSub", 109},    {"NumMul", 106},     {"NumDiv", 111},     {"NumDecimal", 110}, {"PrintScreen", 44},
            {"LDButton", 256},  {"RDButton", 257},   {"MDButton", 258},
        };
        // A key claims all 16 low bits, not just those of its code. Tab (9) and Up (38) have no
        // bit in common, so with narrower masks "Tab+Up" would pass and merge into 47, which is
        // Help.
        for (const auto& [name, code] : keys) m[name] = {0xFFFF, code};
        for (int i = 0; i < 10; ++i) {
            m[std::string(1, static_cast<char>('0' + i))] = {0xFFFF, static_cast<uint32_t>('0' + i)};
            m["Num" + std::to_string(i)] = {0xFFFF, static_cast<uint32_t>(96 + i)};
        }
        for (int i = 0; i < 26; ++i) m[std::string(1, static_cast<char>('A' + i))] = {0xFFFF, uint32_t('A' + i)};
        for (int i = 0; i < 24; ++i) m["F" + std::to_string(i + 1)] = {0xFFFF, static_cast<uint32_t>(112 + i)};
        return m;
    }();
    return names;
}

// Control characters count as blank too; bytes from 0x80 up count as text. The unsigned conversion
// keeps the argument within the range isgraph accepts.
bool IsBlank(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x80 && !std::isgraph(byte);
}

}  // namespace

// Modifiers come out in bit order, lowest first: 0x30041 gives "Shift + Ctrl + A".
std::string Shortcut_KeyText(uint32_t combination) {
    if (combination > 0xFFFFFF) return {};
    const uint32_t key = combination & 0xFFFF;
    if (key >= kKeyCount || DisplayNames()[key].empty()) return {};
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(combination & (1u << (16 + bit)))) continue;
        // An unnamed modifier bit (20 to 23) voids the whole text, so that it is not shown as a
        // different, shorter combination.
        if (!*kModifierNames[bit]) return {};
        text += kModifierNames[bit];
        text += " + ";
    }
    return text + DisplayNames()[key];
}

// Each piece is trimmed, looked up and merged; one bad piece voids the whole text. For "ctrl+a"
// the value goes from 0x20000 to 0x20041.
uint32_t Shortcut_ParseKeyText(const char* text) {
    if (!text) return 0;
    const std::string all = text;
    uint32_t collectedMask = 0;
    uint32_t value = 0;
    size_t start = 0;
    while (true) {
        // The look-back of three characters must stay inside the current piece, hence the test
        // against start. In "ctrl+num+" the second piece starts at 5 and its '+' is at 8, so the
        // search moves on, finds no further '+' and leaves "num+" as the last piece.
        size_t plus = all.find('+', start);
        // The '+' of "Num+" belongs to the key name.
        if (plus != std::string::npos && plus >= start + 3 && plat::CompareNoCaseN(all.c_str() + plus - 3, "Num", 3) == 0)
            plus = all.find('+', plus + 1);
        const size_t end = plus == std::string::npos ? all.size() : plus;
        size_t a = start, b = end;
        while (a < b && IsBlank(all[a])) ++a;
        while (b > a && IsBlank(all[b - 1])) --b;
        // Reached for an empty text, a doubled separator as in "Ctrl++A", or a trailing one as in
        // "Ctrl+".
        if (a == b) return 0;
        const auto it = ParseNames().find(all.substr(a, b - a));
        if (it == ParseNames().end() || (it->second.mask & collectedMask)) return 0;
        collectedMask |= it->second.mask;
        value |= it->second.value;
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    // Modifiers alone leave the low 16 bits zero and are no combination.
    return (value & 0xFFFF) ? value : 0;
}
