// Text from the desktop (input method, clipboard) and game text on its way
// out: conversion must stay inside its input whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    }
    return 0;
}
