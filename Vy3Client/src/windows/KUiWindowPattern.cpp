/*
 * Finds and opens files of the current scheme folder and decides whether a window's scheme is
 * complete enough to lay it out. The layout templates of the header call these functions in that
 * order, and a single flag relaxes the completeness check.
 */
#include "windows/KUiWindowPattern.h"

#include <cstring>
#include <map>
#include <string>

#include "engine/KDebug.h"
#include "services/KUiContext.h"

namespace {
bool g_bPartialSchemesAllowed = false;
}  // namespace

void UiAllowPartialSchemes(bool allow) { g_bPartialSchemesAllowed = allow; }
bool UiPartialSchemesAllowed() { return g_bPartialSchemesAllowed; }

void UiCurrentSchemeFolder(char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    // Emptied again because a failed call may have written to the buffer; callers then get "" and
    // no partial path.
    if (!App().UiContext().GetCurrentSchemePath(out, size)) out[0] = '\0';
}

IIniFile* UiOpenSchemeFile(const char* folder, const char* file) {
    if (!folder || !file || !file[0]) return nullptr;
    char path[260];
    const int n = std::snprintf(path, sizeof(path), "%s\\%s", folder, file);
    // snprintf returns the length without the terminator: 259 still fits, while 260 or more was
    // cut and would name another file.
    if (n <= 0 || n >= static_cast<int>(sizeof(path))) return nullptr;
    return g_OpenIniFile(path, 0, 0);
}

bool UiSchemeIsWhole(const char* folder, const char* file, IIniFile* scheme,
                     const std::vector<KUiSchemeSection>& sections) {
    // This also passes a null scheme, so the caller must still test the pointer before using it.
    if (g_bPartialSchemesAllowed) return true;
    if (!scheme) {
        g_DebugLog("window scheme %s\\%s is missing: the window is not opened", folder ? folder : "",
                   file ? file : "");
        return false;
    }
    // The other files the window lays parts out from, each opened once.
    std::map<std::string, KHeldIni> others;
    bool whole = true;
    for (const KUiSchemeSection& need : sections) {
        IIniFile* ini = scheme;
        const char* in = file;
        if (need.file) {
            auto it = others.find(need.file);
            // A failed open is stored too, so a missing file is tried once however many sections
            // need it.
            if (it == others.end()) it = others.emplace(need.file, KHeldIni(UiOpenSchemeFile(folder, need.file))).first;
            ini = it->second.Get();
            in = need.file;
            if (!ini) {
                g_DebugLog("window scheme %s\\%s is missing (it lays out [%s] of %s): the window is not opened",
                           folder ? folder : "", in, need.section, file ? file : "");
                whole = false;
                // The loop goes on after a failure so that one run logs everything that is
                // missing.
                continue;
            }
        }
        if (need.section && ini->IsSectionExist(need.section)) continue;
        g_DebugLog("window scheme %s\\%s has no section [%s]: the window is not opened", folder ? folder : "", in,
                   need.section ? need.section : "");
        whole = false;
    }
    return whole;
}
