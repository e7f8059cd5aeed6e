#include "login/KUiLoginShared.h"

#include <cstdio>
#include <cstring>

#include "app/KUiHooks.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"

namespace loginui {

void SchemePath(char* out, size_t size) {
    if (!out || !size) return;
    int version = 1;
    char mode[8] = "a";
    if (IIniFile* ini = g_OpenIniFile("\\config.ini")) {
        ini->GetInteger("Client", "UiVersion", 1, &version);
        ini->GetString("Client", "UiMode", "a", mode, sizeof(mode));
        ini->Release();
    }
    if (version < 0 || version > 999) version = 1;
    char letter = mode[0];
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z') letter = 'a';
    std::snprintf(out, size, "\\ui\\%03d%c", version, letter);
}

IIniFile* OpenSchemeIni(const char* name) {
    if (!name) return nullptr;
    char folder[64];
    SchemePath(folder, sizeof(folder));
    char path[300];
    std::snprintf(path, sizeof(path), "%s\\%s", folder, name);
    return g_OpenIniFile(path);
}

bool LoadLayout(const char* file, const LayoutItem* items, size_t count) {
    IIniFile* ini = OpenSchemeIni(file);
    if (!ini) return false;
    for (size_t i = 0; i < count; ++i)
        if (items[i].window && items[i].section) items[i].window->Init(ini, items[i].section);
    ini->Release();
    return true;
}

void PlaySound(int index) {
    if (g_UiServices.playUiSound) g_UiServices.playUiSound(index);
}

void PlaySoundByName(const char* name) {
    if (name && name[0]) PlayUiSoundByName(name);
}

void InfoString(int n, char* out, size_t size) {
    if (!out || !size) return;
    out[0] = 0;
    IIniFile* ini = UiHooks().GetSettingIni();
    if (!ini) return;
    char key[16];
    std::snprintf(key, sizeof(key), "%d", n);
    char text[128] = {};
    ini->GetString("InfoString", key, "", text, sizeof(text));
    std::snprintf(out, size, "%s", text);
}

void LowerAscii(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

}  // namespace loginui
