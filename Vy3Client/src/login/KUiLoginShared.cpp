/*
 * Small helpers for the login windows: opening files of the current scheme, playing sounds,
 * reading numbered messages and lower-casing names. They keep no state of their own and reach
 * settings and sounds through the UI hooks and services.
 */
#include "login/KUiLoginShared.h"

#include <cstdio>
#include <cstring>

#include "context/KUiHooks.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"
#include "windows/KUiWindowPattern.h"

namespace loginui {

IIniFile* OpenSchemeIni(const char* name) {
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    return UiOpenSchemeFile(folder, name);
}

void PlaySound(int index) {
    if (g_UiServices.playUiSound) g_UiServices.playUiSound(index);
}

void PlaySoundByName(const char* name) {
    if (name && name[0]) PlayUiSoundByName(name);
}

void InfoString(int n, char* out, size_t size) {
    if (!out || !size) return;
    // Set first, so a missing settings file leaves an empty string.
    out[0] = 0;
    IIniFile* ini = UiHooks().GetSettingIni();
    if (!ini) return;
    char key[16];
    std::snprintf(key, sizeof(key), "%d", n);
    char text[128] = {};
    ini->GetString("InfoString", key, "", text, sizeof(text));
    // Copied through "%s", so a percent sign in the message stays plain text and a long one is cut
    // to size.
    std::snprintf(out, size, "%s", text);
}

void LowerAscii(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

}  // namespace loginui
