// Text from the desktop (input method, clipboard) and game text on its way
// out: conversion must stay inside its input whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view s(reinterpret_cast<const char*>(data), size);
    for (plat::CodePage cp : {plat::CodePage::Tcvn3, plat::CodePage::Gbk}) {
        int dropped = 0;
        const std::string game = plat::Utf8ToGame(s, cp, &dropped);
        if (dropped < 0 || game.size() > 2 * size) __builtin_trap();
        const std::string back = plat::GameToUtf8(s, cp);
        // Converting the game text back and forth again must not grow it.
        if (plat::Utf8ToGame(plat::GameToUtf8(game, cp), cp).size() > game.size()) __builtin_trap();
        (void)back;
        // Marks typed alone: taken off the front whole, and put onto any
        // character the first bytes make.
        std::vector<uint32_t> marks;
        const std::string_view rest = plat::TakeLeadingMarks(s, marks);
        // Each mark is two bytes of UTF-8; what is left is the text's end.
        if (rest.size() > s.size() || s.size() - rest.size() != 2 * marks.size() ||
            rest.data() != s.data() + (s.size() - rest.size()))
            __builtin_trap();
        if (size >= 4) {
            const uint16_t ch = static_cast<uint16_t>(data[0] << 8 | data[1]);
            const uint32_t mark = 0x0300u + data[2] % 0x80u;
            (void)plat::ComposeGameChar(ch, mark, cp);
            (void)plat::ComposeGameChar(data[3], mark, cp);
        }
    }
    return 0;
}
