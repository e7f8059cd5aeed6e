// Client script functions that load tab and ini files under names of the
// script's choosing, read them, and save an ini file.  Scripts name files
// only by relative paths inside the game folder (no drive, no parent or
// empty part, no forward slash, no control byte), and save only under the
// user folder.
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "core/KScriptFuns.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"

namespace scriptfn {
namespace {

// Callers read paths with one byte more than this limit, so an overlong path arrives as 260 bytes
// and IsSafeGamePath refuses it; cutting at 259 would turn it into the name of another file.
constexpr size_t kPathLimit = 259;
constexpr size_t kNameLimit = 255;
constexpr size_t kCellLimit = 1023;

// A loaded file under a script's name: the file, its path and how many
// loads hold it.
template <typename File>
struct Entry {
    File* file = nullptr;
    std::string path;
    int refs = 0;
};
template <typename File>
using Cache = std::map<std::string, Entry<File>>;

// Scripts share one cache per file type, so the same name can stand for a tab file and an ini file
// at once.
Cache<ITabFile>& Tabs() {
    static Cache<ITabFile> cache;
    return cache;
}
Cache<IIniFile>& Inis() {
    static Cache<IIniFile> cache;
    return cache;
}

// Ignores the reference counts: a file is released once here, however many loads still hold it.
template <typename File>
void ReleaseAll(Cache<File>& cache) {
    for (auto& [name, entry] : cache)
        if (entry.file) entry.file->Release();
    cache.clear();
}

// A save goes to a file below the user folder only.
bool IsUserPath(const std::string& path) {
    if (!IsSafeGamePath(path)) return false;
    const std::string body = path[0] == '\\' ? path.substr(1) : path;
    static const char kUser[] = "user\\";
    // At least one byte must follow the prefix: "user\" has 5 bytes and fails, "user\a" has 6 and
    // goes on. The comparison below ignores case, so "\User\a.ini" passes, while "users\a" fails
    // at its fifth byte.
    if (body.size() <= sizeof kUser - 1) return false;
    for (size_t i = 0; i + 1 < sizeof kUser; ++i)
        if (std::tolower(static_cast<unsigned char>(body[i])) != kUser[i]) return false;
    return true;
}

template <typename File, typename Open>
int Load(Cache<File>& cache, const std::string& path, const std::string& name, Open open) {
    if (name.empty()) return 0;
    auto it = cache.find(name);
    if (it != cache.end()) {
        // A name stays tied to its path. The texts must match exactly, so the same path in another
        // case or with an added leading backslash gives 0. A match needs no new path check,
        // because only paths that passed it are stored.
        if (it->second.path != path) return 0;
        // Two loads of one name need two unloads before the file is released.
        ++it->second.refs;
        return 1;
    }
    if (!IsSafeGamePath(path)) {
        g_DebugLog("script file refused: %s", path.c_str());
        return 0;
    }
    File* file = open(path.c_str());
    if (!file) return 0;
    cache[name] = Entry<File>{file, path, 1};
    return 1;
}

template <typename File>
int UnLoad(Cache<File>& cache, const std::string& name) {
    auto it = cache.find(name);
    if (it == cache.end()) return 0;
    if (--it->second.refs <= 0) {
        if (it->second.file) it->second.file->Release();
        cache.erase(it);
    }
    return 1;
}

// The pointer belongs to the cache and is good until the name's last unload, a save under that
// name or a world reset.
template <typename File>
File* Find(Cache<File>& cache, const std::string& name) {
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second.file;
}

ITabFile* OpenTab(const char* path) { return g_OpenTabFile(path); }
IIniFile* OpenIni(const char* path) { return g_OpenIniFile(path); }

}  // namespace

bool IsSafeGamePath(const std::string& path) {
    if (path.empty() || path.size() > kPathLimit) return false;
    // The bytes are read as unsigned so that those from 0x80 up do not become negative and fail
    // the control-byte test.
    for (unsigned char c : path)
        if (c < 0x20 || c == '/' || c == ':') return false;
    size_t start = path[0] == '\\' ? 1 : 0;
    // The bound includes path.size() so that a trailing backslash yields a last, empty part: for
    // "a\" start reaches 2, the size, and the path is refused. For "\a\b" the parts are "a" and
    // "b", then start is 5 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void ClearScriptFiles() {
    ReleaseAll(Tabs());
    ReleaseAll(Inis());
}

int TabFile_Load(lua_State* L) {
    if (Int(L, 3) != 0) return Push(L, 0);
    return Push(L, Load(Tabs(), Text(L, 1, kPathLimit + 1), Text(L, 2, kNameLimit), OpenTab));
}

int TabFile_UnLoad(lua_State* L) { return Push(L, UnLoad(Tabs(), Text(L, 1, kNameLimit))); }

int TabFile_GetColumCount(lua_State* L) {
    ITabFile* tab = Find(Tabs(), Text(L, 1, kNameLimit));
    return Push(L, tab ? tab->GetWidth() : 0);
}

int TabFile_GetRowCount(lua_State* L) {
    ITabFile* tab = Find(Tabs(), Text(L, 1, kNameLimit));
    return Push(L, tab ? tab->GetHeight() : 0);
}

int TabFile_GetCell(lua_State* L) {
    ITabFile* tab = Find(Tabs(), Text(L, 1, kNameLimit));
    const std::string fallback = Text(L, 4, kCellLimit);
    char cell[kCellLimit + 1] = "";
    if (tab) {
        if (IsNumber(L, 3)) tab->GetString(Int(L, 2), Int(L, 3), fallback.c_str(), cell, sizeof cell);
        else tab->GetString(Int(L, 2), Text(L, 3, kNameLimit).c_str(), fallback.c_str(), cell, sizeof cell, 1);
    } else {
        // The fallback has at most 1023 bytes, so the last byte of the zeroed buffer is left as
        // terminator.
        std::memcpy(cell, fallback.data(), fallback.size());
    }
    cell[kCellLimit] = '\0';
    return Push(L, cell);
}

int IniFile_Load(lua_State* L) {
    return Push(L, Load(Inis(), Text(L, 1, kPathLimit + 1), Text(L, 2, kNameLimit), OpenIni));
}

int IniFile_UnLoad(lua_State* L) { return Push(L, UnLoad(Inis(), Text(L, 1, kNameLimit))); }

int IniFile_GetData(lua_State* L) {
    IIniFile* ini = Find(Inis(), Text(L, 1, kNameLimit));
    char value[kCellLimit + 1] = "";
    if (ini)
        ini->GetString(Text(L, 2, kNameLimit).c_str(), Text(L, 3, kNameLimit).c_str(), "", value, sizeof value);
    value[kCellLimit] = '\0';
    return Push(L, value);
}

int IniFile_SetData(lua_State* L) {
    if (IIniFile* ini = Find(Inis(), Text(L, 1, kNameLimit)))
        ini->WriteString(Text(L, 2, kNameLimit).c_str(), Text(L, 3, kNameLimit).c_str(),
                         Text(L, 4, kCellLimit).c_str());
    return 0;
}

int IniFile_SaveFile(lua_State* L) {
    const std::string name = Text(L, 1, kNameLimit);
    const std::string path = Text(L, 2, kPathLimit + 1);
    IIniFile* ini = Find(Inis(), name);
    if (!ini) return Push(L, 0);
    if (!IsUserPath(path)) {
        g_DebugLog("script save refused: %s", path.c_str());
        return Push(L, 0);
    }
    const int saved = ini->Save(path.c_str());
    // The name now stands for the saved file alone.
    auto it = Inis().find(name);
    // The old entry has to go before the load, which would refuse a known name with a different
    // path. The new entry starts with one reference, however many the old one had. If reopening
    // fails, the name is no longer loaded, and the result still reports the save alone.
    it->second.file->Release();
    Inis().erase(it);
    Load(Inis(), path, name, OpenIni);
    return Push(L, saved);
}

}  // namespace scriptfn

void RegisterScriptFunsFiles() {
    RegisterWorldReset("script files", scriptfn::ClearScriptFiles);
}
