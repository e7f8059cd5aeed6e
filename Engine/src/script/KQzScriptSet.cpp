/*
 * Keeps many Lua scripts, each with its own state, and finds them by an id computed from the path.
 * m_Ids maps an id to a position in m_Elements, and the first m_nScriptCount elements are the
 * registered ones. Init sets the capacity and must come before loading. LoadScript prepares a
 * state, runs the file and registers it on success; the folder and table loaders feed paths into
 * it. GetScript also retries an entry whose reload failed.
 */
#include "engine/KQzScriptSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../file/KFilePathInternal.h"
#include "engine/KDebug.h"
#include "engine/KFilePath.h"
#include "engine/KStrBase.h"
#include "engine/KTabFile.h"

namespace {
constexpr int kMaxFolderDepth = 32;  // a link loop ends here

void Say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}
}  // namespace

// Lowercasing makes the id independent of the letter case of the path. It is done on a copy,
// because g_StrLower changes its argument in place.
uint32_t KQzScriptSet::ScriptId(const char* path) {
    char buf[260];
    g_StrCpyLen(buf, path, sizeof buf);
    g_StrLower(buf);
    return g_FileName2Id(buf);
}

int KQzScriptSet::Init(unsigned capacity) {
    // A zero capacity is refused before Release, so the existing scripts survive such a call.
    if (capacity == 0) return 0;
    Release();
    // Must follow Release, which sets the capacity to zero.
    m_nCapacity = capacity;
    return 1;
}

// Elements are held by pointer, so their addresses stay the same when the vector grows and script
// pointers given out earlier remain usable.
KQzScriptSet::Element& KQzScriptSet::Slot(unsigned i) {
    while (m_Elements.size() <= i) m_Elements.push_back(std::make_unique<Element>());
    return *m_Elements[i];
}

// The callback runs after the libraries are open and before any code of the script, so it can
// register functions that the script needs while loading. e.path must be filled in beforehand.
void KQzScriptSet::Prepare(Element& e) {
    e.script.Init();
    if (m_pPreLoadCallBack) m_pPreLoadCallBack(&e.script, e.path);
}

// Loading a path that is already registered counts as success and does not run the file again.
int KQzScriptSet::LoadScript(const char* path) {
    if (!path || !*path) return 0;
    char rel[KFILE_PATH_MAX];
    if (!g_GetRelativePath(rel, sizeof rel, path)) return 0;
    uint32_t id = ScriptId(rel);
    if (m_Ids.count(id)) {
        g_DebugLog("Script File %s Was Loaded!", rel);
        std::printf("\nScript File %s Was Loaded!\n", rel);
        std::fflush(stdout);
        return 1;
    }
    if (m_nScriptCount >= m_nCapacity) {
        g_DebugLog("The number of script file is overflow!");
        Say("The number of script file is overflow!\n");
        return 0;
    }
    // This is the first slot after the registered ones. The count rises only on success, so a
    // failed load leaves the slot to be reused by the next one.
    Element& e = Slot(m_nScriptCount);
    g_StrCpyLen(e.path, rel, sizeof e.path);
    Prepare(e);
    if (e.script.DoFile(e.path, PackageOnly())) {
        e.loaded = 1;
        m_Ids[id] = m_nScriptCount;
        ++m_nScriptCount;
        return 1;
    }
    e.script.Exit();
    ++m_nFailedScriptCount;
    g_DebugLog("Cann't load file %s, please check it!", rel);
    std::printf("\nCann't load file %s, please check it!\n", rel);
    std::fflush(stdout);
    return 0;
}

int KQzScriptSet::LoadScriptInDirectory(const char* folder) {
    if (!folder || !*folder) return 0;
    char full[KFILE_PATH_MAX];
    char root[KFILE_PATH_MAX];
    if (!g_GetFullPath(full, sizeof full, folder) || !g_GetRootPath(root, sizeof root)) return 0;
    // Both paths are absolute, so the walk can later cut the root off each file path.
    return LoadDirectory(full, root, 0);
}

// Walks a folder and its subfolders and loads files whose names end in ".lua" in exactly that
// case. The first script that fails ends the whole walk with 0. A folder that cannot be listed, or
// lies too deep, counts as success so that the rest still loads.
int KQzScriptSet::LoadDirectory(const std::string& full, const std::string& root, int depth) {
    if (depth > kMaxFolderDepth) return 1;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(kfile::NativePath(full), ec);
    if (ec) return 1;  // a folder that cannot be listed loads nothing
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    for (const fs::directory_entry& d : it) {
        std::error_code e2;
        bool isFolder = d.is_directory(e2);
        // An entry whose type cannot be determined is treated as a file.
        entries.push_back({d.path().filename().string(), isFolder && !e2});
    }
    // A fixed order, whatever the file system gives.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    std::string base = full;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    for (const Entry& e : entries) {
        if (e.name == "." || e.name == "..") continue;
        std::string path = base + e.name;
        if (e.folder) {
            if (!LoadDirectory(path, root, depth + 1)) return 0;
            continue;
        }
        // Files outside the root are skipped, since they have no path relative to it.
        if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) continue;
        // With root "C:\game\" and path "C:\game\script\a.lua", this leaves "script\a.lua".
        std::string rest = path.substr(root.size());
        if (rest.size() < 4 || path.size() < 4 || path.compare(path.size() - 4, 4, ".lua") != 0) continue;
        if (!LoadScript(rest.c_str())) return 0;
    }
    return 1;
}

// Takes script paths from column 1 of a table file. Empty cells are skipped and a failed script
// does not stop the loop, so 1 means that the table was opened, not that every script loaded.
int KQzScriptSet::LoadScriptInPackPartnerFile(const char* table) {
    ITabFile* t = table && *table ? g_OpenTabFile(table, 0, 0) : nullptr;
    if (!t) return 0;
    int height = t->GetHeight();
    for (int row = 1; row <= height; ++row) {
        char path[260];
        t->GetString(row, 1, "", path, sizeof path);
        if (path[0]) LoadScript(path);
    }
    t->Release();
    return 1;
}

// Returns null for an unknown id. An entry that is registered but not loaded, as after a failed
// reload, gets a fresh state and another try here.
KLuaScript* KQzScriptSet::GetScript(uint32_t id) {
    auto it = m_Ids.find(id);
    if (it == m_Ids.end() || it->second >= m_nScriptCount) return nullptr;
    Element& e = *m_Elements[it->second];
    if (e.loaded) return &e.script;
    e.script.Exit();
    Prepare(e);
    if (e.script.Load(e.path) == 1) {
        e.loaded = 1;
        return &e.script;
    }
    return nullptr;
}

KLuaScript* KQzScriptSet::GetScript(const char* path) {
    if (!path) return nullptr;
    return GetScript(ScriptId(path));
}

// The returned text lives in the element, so it must not be used after Release.
const char* KQzScriptSet::FindFile(uint32_t id) const {
    auto it = m_Ids.find(id);
    if (it == m_Ids.end() || it->second >= m_nScriptCount) return nullptr;
    return m_Elements[it->second]->path;
}

KLuaScript* KQzScriptSet::GetFirstScript() { return m_nScriptCount ? &m_Elements[0]->script : nullptr; }

KLuaScript* KQzScriptSet::GetNextScript(unsigned i) {
    // The second test catches the largest unsigned value, for which i + 1 wraps to 0 and would
    // otherwise return the first script.
    if (i + 1 >= m_nScriptCount || i + 1 == 0) return nullptr;
    return &m_Elements[i + 1]->script;
}

// Visits the scripts in the order they were registered, until the callback returns 0.
void KQzScriptSet::ForEach(ForEachCallBack callback) {
    if (!callback) return;
    for (unsigned i = 0; i < m_nScriptCount; ++i)
        if (!callback(&m_Elements[i]->script, m_Elements[i]->path)) break;
}

// Replaces the state of a registered script by running its file again, which discards all its
// globals. An unregistered path is loaded as new.
int KQzScriptSet::ReloadScript(const char* path, lua_State* caller) {
    if (!path || !*path) return 0;
    char half[KFILE_PATH_MAX];
    if (!g_GetHalfPath(half, sizeof half, path)) return 0;
    uint32_t id = ScriptId(half);
    auto it = m_Ids.find(id);
    if (it == m_Ids.end()) return LoadScript(half);
    unsigned i = it->second;
    if (i >= m_nScriptCount) return 0;
    Element& e = *m_Elements[i];
    // Nothing is done for an entry that is not loaded; GetScript will try it again on demand.
    if (!e.loaded) return 1;
    // A script cannot reload itself, because Exit would close the state in which it is still
    // running.
    if (caller && caller == e.script.GetLuaState()) {
        std::printf("Cant not reload by self: %s\n", e.path);
        std::fflush(stdout);
        return 0;
    }
    e.script.Exit();
    Prepare(e);
    if (e.script.DoFile(e.path, PackageOnly())) return 1;
    // The entry keeps its id and position, so a later GetScript can find it and retry.
    e.loaded = 0;
    return 0;
}

// Runs the file inside the calling script's own state. Nothing is registered in the set.
int KQzScriptSet::LuaInclude(lua_State* state, const char* path) {
    if (!state || !path || !*path) return 0;
    char buf[260];
    g_StrCpyLen(buf, path, sizeof buf);
    g_StrLower(buf);
    return KLuaScript::IncludeFile(state, buf, PackageOnly());
}

// Closes the loaded states but keeps the element objects and the capacity, so loading can start
// again at once. Release also gives those up.
void KQzScriptSet::ClearAll() {
    for (std::unique_ptr<Element>& e : m_Elements) {
        if (e->loaded) {
            e->script.Exit();
            e->loaded = 0;
        }
    }
    m_Ids.clear();
    m_nScriptCount = 0;
    m_nFailedScriptCount = 0;
}

int KQzScriptSet::Release() {
    ClearAll();
    m_Elements.clear();
    m_nCapacity = 0;
    return 1;
}
