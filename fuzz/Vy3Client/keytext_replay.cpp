// A saved-bindings line from the character's settings file, replayed: it can
// only add bindings, aliases, phrases and blacklist names, and the bindings
// it adds hold parsed keys and bounded texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/KIniFile.h"
#include "services/KClientCallback.h"
#include "services/UiScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    IIniFile* ini = g_CreateIniFile();
    if (!ini) return 0;
    ini->WriteInteger("ScriptAuto", "Version", 1);
    ini->WriteString("ScriptAuto", "0", line.c_str());
    Shortcut_ClearCommands();
    Shortcut_LoadSaved(ini);
    ini->Release();
    for (int i = 0; i < Shortcut_GetCount(); ++i) {
        const KShortcutCommand* c = Shortcut_Get(i);
        if (!c || std::strlen(c->szName) > 31 || std::strlen(c->szScript) > 127) std::abort();
        if (c->uKey > 0xFFFFFF) std::abort();
    }
    Shortcut_ClearAll();
    Blacklist_Clear();
    return 0;
}
