#include "windows/KUiWindowPattern.h"

#include <cstring>

#include "services/KUiContext.h"

void UiCurrentSchemeFolder(char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    if (!g_UiContext.GetCurrentSchemePath(out, size)) out[0] = '\0';
}

IIniFile* UiOpenSchemeFile(const char* folder, const char* file) {
    if (!folder || !file || !file[0]) return nullptr;
    char path[260];
    const int n = std::snprintf(path, sizeof(path), "%s\\%s", folder, file);
    if (n <= 0 || n >= static_cast<int>(sizeof(path))) return nullptr;
    return g_OpenIniFile(path, 0, 0);
}
