// A named group of scripts kept for callers that name it: one script state and
// a folder name; its loading operations do nothing.
#pragma once

#include <cstdint>
#include <map>

#include "engine/KLuaScript.h"

class KScriptGroup {
public:
    explicit KScriptGroup(const char* folder);
    ~KScriptGroup() { Clear(); }
    KScriptGroup(const KScriptGroup&) = delete;
    KScriptGroup& operator=(const KScriptGroup&) = delete;

    void Clear() { m_Map.clear(); }
    KLuaScript* GetScript() { return &m_Script; }
    int GetFileCount() const { return m_nFileCount; }
    int SetCanUseUnpackFile(int flag) {
        m_bCanUseUnpackFile = flag;
        return 1;
    }
    int LoadAllScript() { return LoadScriptInDirectory(m_szFolder); }
    int LoadScript(const char*) { return 1; }
    int LoadScriptInDirectory(const char*) { return 1; }
    static int SetPackPartnerFile(const char*) { return 1; }
    KScriptGroup* GetThis() { return nullptr; }
    const char* GetFolder() const { return m_szFolder; }

private:
    char m_szFolder[260] = {};
    KLuaScript m_Script;
    std::map<uint32_t, int> m_Map;
    int m_nFileCount = 0;
    int m_bCanUseUnpackFile = 1;
};
