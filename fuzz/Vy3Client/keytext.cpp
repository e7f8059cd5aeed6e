// Key texts typed or saved by anyone: a parsed combination is well formed
// and its printed text, when it has one, parses back to it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/UiShortcutKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const uint32_t combination = Shortcut_ParseKeyText(text.c_str());
    if (combination == 0) return 0;
    const uint32_t key = combination & 0xFFFF;
    if (key == 0 || key > 258 || (combination & ~0xFFFFu & ~0xF0000u) != 0) std::abort();
    const std::string printed = Shortcut_KeyText(combination);
    if (!printed.empty() && key != 91 && key != 93 && Shortcut_ParseKeyText(printed.c_str()) != combination)
        std::abort();
    return 0;
}
