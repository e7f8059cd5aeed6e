// Parses arbitrary ini text, walks every section once (the walk must reach
// each section and end), reads every key through each getter, and checks that
// saving is stable: the saved text loads back to the same saved text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/KIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IIniFile* base = g_CreateIniFile();
    auto* ini = static_cast<KIniFileImpl*>(base);
    ini->LoadBuffer(data, size);

    char section[64] = "";
    char key[64];
    char value[128];
    const int sections = ini->GetSectionCount();
    int walked = 0;
    while (ini->GetNextSection(section, section)) {
        if (++walked > sections) std::abort();  // the walk went round in a cycle
        key[0] = '\0';
        for (int k = 0; k < 64 && ini->GetNextKey(section, key, key); ++k) {
            int i, j, m[16];
            float f, g;
            unsigned char bytes[8];
            RECT r;
            ini->GetString(section, key, "d", value, sizeof value);
            ini->GetString(section, key, "d", value, 1);
            ini->GetInteger(section, key, 0, &i);
            ini->GetInteger2(section, key, &i, &j);
            ini->GetFloat(section, key, 0, &f);
            ini->GetFloat2(section, key, &f, &g);
            ini->GetMultiInteger(section, key, m, 16);
            ini->GetRect(section, key, &r);
            ini->GetStruct(section, key, bytes, sizeof bytes);
            ini->GetBool(section, key, &i);
        }
    }

    if (walked != sections) std::abort();  // the walk ended early

    std::string saved = ini->SaveText();
    ini->LoadBuffer(saved.data(), saved.size());
    if (ini->SaveText() != saved) std::abort();
    ini->WriteInteger("Fuzz", "n", 1);
    ini->EraseSection("Fuzz");
    base->Release();
    return 0;
}
