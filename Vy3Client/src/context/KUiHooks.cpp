#include "context/KUiHooks.h"

#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "context/KSaveReport.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"
#include "ui/KWndRoot.h"

namespace {

// The native form of a path under the game folder: separators become '/',
// existing components are found without regard to case.
std::string NativeGamePath(const char* gamePath) {
    char root[KFILE_PATH_MAX];
    g_GetRootPath(root, sizeof(root));
    std::string out = root;
    for (char& c : out)
        if (c == '\\') c = '/';
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    std::string rest = gamePath ? gamePath : "";
    for (char& c : rest)
        if (c == '\\') c = '/';
    size_t i = 0;
    bool missing = false;
    while (i < rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        const std::string comp = rest.substr(i, j - i);
        i = j + 1;
        if (comp.empty() || comp == ".") continue;
        if (comp == "..") return {};  // never leave the game folder
        std::string next = out + "/" + comp;
        if (!missing && !plat::PathExists(next)) {
            missing = true;
            for (const std::string& name : plat::ListFolder(out.empty() ? "/" : out)) {
                if (plat::CompareNoCase(name.c_str(), comp.c_str()) == 0) {
                    next = out + "/" + name;
                    missing = false;
                    break;
                }
            }
        }
        out = next;
    }
    return out;
}

}  // namespace

KUiHooks::~KUiHooks() = default;

KUiHooks& DefaultUiHooks() {
    static KUiHooks s_Default;
    return s_Default;
}

KUiHooks& UiHooks() { return App().Hooks(); }

void SetUiHooks(KUiHooks* hooks) { App().SetHooks(hooks); }

bool HasUiHooks() { return App().HasHooks(); }

IIniFile* KUiHooks::GetSettingIni() {
    if (!m_SettingIni && !m_bSettingTried) {
        m_bSettingTried = true;
        m_SettingIni.Reset(g_OpenIniFile(SETTING_INI, 0, 0));
    }
    return m_SettingIni.Get();
}

IIniFile* KUiHooks::GetCommonIni() {
    if (!m_CommonIni) {
        m_CommonIni.Reset(g_OpenIniFile(USER_COMMON_INI, 1, 0));
        if (!m_CommonIni) m_CommonIni.Reset(g_CreateIniFile());
    }
    return m_CommonIni.Get();
}

void KUiHooks::SaveCommonIni() {
    if (m_CommonIni) SavePrivateIni(m_CommonIni.Get(), USER_COMMON_INI);
}

void KUiHooks::ReleaseFiles() {
    m_SettingIni.Reset();
    m_bSettingTried = false;
    m_CommonIni.Reset();
}

void KUiHooks::EnableBackgroundInput(int enable) { WndRoot_EnableBackgroundInput(enable != 0); }

int CreatePrivateFolder(const char* gamePath) {
    const std::string native = NativeGamePath(gamePath);
    if (native.empty()) return 0;
    // Every level below the game folder is made 0700, or narrowed to it when
    // it is there already (an older folder may let others in).
    char root[KFILE_PATH_MAX];
    g_GetRootPath(root, sizeof(root));
    std::string rootNative = root;
    for (char& c : rootNative)
        if (c == '\\') c = '/';
    while (rootNative.size() > 1 && rootNative.back() == '/') rootNative.pop_back();
    for (size_t i = rootNative.size() + 1; i <= native.size(); ++i) {
        if (i == native.size() || native[i] == '/') {
            const std::string level = native.substr(0, i);
            if (plat::MakePrivateFolder(level)) continue;
            if (!plat::PathExists(level)) return 0;
            plat::SetPrivateFolderMode(level);
        }
    }
    return 1;
}

void RemoveLeftoverTemporaries(const char* gamePath, int levels) {
    const std::string native = NativeGamePath(gamePath);
    if (!native.empty()) plat::RemoveLeftoverTemporaries(native, levels);
}

int SavePrivateIni(IIniFile* ini, const char* gamePath) {
    if (!ini || !gamePath) return 0;
    if (NativeGamePath(gamePath).empty()) return 0;
    // The folder holding the file.
    std::string folder = gamePath;
    const size_t cut = folder.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) {
        folder.resize(cut);
        if (!CreatePrivateFolder(folder.c_str())) {
            SaveReport_FileSaved(gamePath, 0, "its folder cannot be made", SAVE_CAUSE_OTHER);
            return 0;
        }
    }
    // Written whole beside the file, synced, then put in its place in one
    // step, so that a failed save or a crash leaves the old file.
    return ini->SavePrivate(gamePath) ? 1 : 0;
}
