#include "context/KScreenShot.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "context/KUiHooks.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "platform/CRuntime.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"

namespace {

char g_szCapturePath[260] = {};

bool MakeNativeFolders(const std::string& path) {
    std::string p;
    for (char c : path) p += c == '\\' ? '/' : c;
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            const std::string level = p.substr(0, i);
            if (!plat::MakePrivateFolder(level) && !plat::PathExists(level)) return false;
        }
    }
    return true;
}

}  // namespace

bool SetScreenShotPath(const char* path) {
    const size_t n = path ? std::strlen(path) : 0;
    if (n > 0 && n < 260) {
        std::snprintf(g_szCapturePath, sizeof(g_szCapturePath), "%s", path);
        if (path[n - 1] != '\\' && path[n - 1] != '/') {
            if (n + 1 >= sizeof(g_szCapturePath)) g_szCapturePath[n - 1] = '\\';  // keep the final separator
            else std::strcat(g_szCapturePath, "\\");
        }
        return true;
    }
    const std::string desktop = plat::UserDesktopFolder();
    if (desktop.empty() || desktop.size() + 12 >= sizeof(g_szCapturePath)) return false;
    std::snprintf(g_szCapturePath, sizeof(g_szCapturePath), "%s\\ScreenShot\\", desktop.c_str());
    return true;
}

const char* GetScreenShotPath() { return g_szCapturePath; }

bool MakeTimeFileNameAt(char* buffer, size_t size, time_t when) {
    if (!buffer || size < 128) return false;
    struct tm t {};
    plat::LocalTime(when, &t);
    std::strftime(buffer, size, "%Y-%m-%d_%H-%M-%S", &t);
    return true;
}

bool MakeTimeFileName(char* buffer, size_t size) { return MakeTimeFileNameAt(buffer, size, std::time(nullptr)); }

bool SaveScreenShot(bool jpeg, int quality) {
    if (!g_szCapturePath[0] && !SetScreenShotPath(nullptr)) return false;
    char name[128];
    if (!MakeTimeFileName(name, sizeof(name))) return false;
    std::string file = std::string(g_szCapturePath) + name;
    if (file.size() > 256) file.resize(256);
    file += jpeg ? ".jpg" : ".bmp";
    // The folder: a game path under the root, or an absolute folder.
    std::string folder = g_szCapturePath;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty() && folder[0] == '/') MakeNativeFolders(folder);
    else if (!folder.empty()) g_CreatePath(folder.c_str());
    return App().Represent().SaveScreenshot(file.c_str(), jpeg ? 1 : 0, static_cast<uint32_t>(quality));
}

// Closing the window asks the quit question in every state, the world
// included (there the player would otherwise be held in the game with the
// escape menu, which never quits).  The texts, the buttons' too, are the game
// folder's.  The game's own box asks, so the main loop goes on behind it: the
// world ticks, the link is served (the server's pings answered) and the
// screen painted; its Yes ends the game later.  The system's box, which holds
// the loop until it is answered, asks only where the game's box cannot show.
int UiConfirmQuit() {
    IIniFile* ini = UiHooks().GetSettingIni();
    if (!ini) return 0;
    char text[128] = {}, caption[64] = {}, yes[32] = {}, no[32] = {};
    ini->GetString("InfoString", "23", "", text, sizeof(text));
    ini->GetString("InfoString", "24", "", caption, sizeof(caption));
    if (!text[0] || !caption[0]) return 0;
    ini->GetString("InfoString", "Yes", "", yes, sizeof(yes));
    ini->GetString("InfoString", "No", "", no, sizeof(no));
    if (UiHooks().AskQuitInGame(text, yes[0] ? yes : nullptr, no[0] ? no : nullptr)) return 1;
    const int answer = UiHooks().AskYesNo(text, caption, yes[0] ? yes : nullptr, no[0] ? no : nullptr);
    // No keeps the game; Yes, or no box at all, lets it quit.
    return answer == 0 ? 1 : 0;
}
