// A set of compiled scripts, each in a state of its own, found by the name id
// of its file path (A-Z folded to a-z).  Loads single files, folders of
// ".lua" files and lists of files named in a tab-separated table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/KLuaScript.h"

class KQzScriptSet {
public:
    // Called with each script's state before its file runs; the result is not
    // used.
    typedef int (*PreLoadCallBack)(KLuaScript* script, const char* path);
    // ForEach: 0 stops the walk.
    typedef int (*ForEachCallBack)(KLuaScript* script, const char* path);

    KQzScriptSet() = default;
    ~KQzScriptSet() { Release(); }
    KQzScriptSet(const KQzScriptSet&) = delete;
    KQzScriptSet& operator=(const KQzScriptSet&) = delete;

    // Room for `capacity` scripts; 0 for capacity 0.  A script's element and
    // state are made when a script first takes its place, so room that is
    // never used costs nothing.
    int Init(unsigned capacity);
    int LoadScript(const char* path);
    // Every ".lua" file below the folder (full paths; the working folder is
    // never changed), in ascending byte order of the names at each level.
    // Stops with 0 at the first script that fails.
    int LoadScriptInDirectory(const char* folder);
    // The scripts named in column 1 of a tab-separated table, row by row; 1
    // when the table opened, whatever the single loads gave.
    int LoadScriptInPackPartnerFile(const char* table);
    // Reloads a loaded script in place (or loads a new one).  `caller` is the
    // state asking: a script cannot reload itself.
    int ReloadScript(const char* path, lua_State* caller);
    KLuaScript* GetScript(uint32_t id);
    KLuaScript* GetScript(const char* path);
    const char* FindFile(uint32_t id) const;
    KLuaScript* GetFirstScript();
    KLuaScript* GetNextScript(unsigned i);
    unsigned GetScriptCount() const { return m_nScriptCount; }
    unsigned GetFailedScriptCount() const { return m_nFailedScriptCount; }
    void ForEach(ForEachCallBack callback);
    // Compiles and runs a script file in the given state.
    int LuaInclude(lua_State* state, const char* path);
    void SetCanUseUnpackFile(int flag) { m_bCanUseUnpackFile = flag; }
    void SetPreLoadCallBack(PreLoadCallBack callback) { m_pPreLoadCallBack = callback; }
    // Closes every loaded state; the elements stay.
    void ClearAll();
    int Release();

    // The id of a path: at most 259 bytes, A-Z folded, then the name id.
    static uint32_t ScriptId(const char* path);

private:
    struct Element {
        int loaded = 0;
        KLuaScript script;
        char path[260] = {};
    };
    int LoadDirectory(const std::string& full, const std::string& root, int depth);
    int PackageOnly() const { return m_bCanUseUnpackFile ? 0 : 1; }
    void Prepare(Element& e);
    // The element of place i (< capacity), made on first use.
    Element& Slot(unsigned i);

    unsigned m_nScriptCount = 0;
    unsigned m_nFailedScriptCount = 0;
    // Places 0 .. size-1 have been used (each one holds its element).
    std::vector<std::unique_ptr<Element>> m_Elements;
    unsigned m_nCapacity = 0;
    PreLoadCallBack m_pPreLoadCallBack = nullptr;
    int m_bCanUseUnpackFile = 1;
    std::map<uint32_t, unsigned> m_Ids;
};
