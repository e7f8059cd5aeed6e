// A set of KScript objects in a binary search tree, keyed by text or by
// number, with a list of the most recently touched.  A derived set makes the
// scripts (CreateScript); the set owns them and deletes them with their entry.
#pragma once

#include <cstdint>

#include "engine/KScript.h"

enum KScriptKeyStyle { KEY_NUMBER = 0, KEY_STRING = 1 };

struct TScript {
    char szKey[32] = {};  // text key, at most 31 bytes
    uint32_t nKey = 0;    // number key
    KScript* pScript = nullptr;
    TScript* pParent = nullptr;
    TScript* pLeftChild = nullptr;
    TScript* pRightChild = nullptr;
    TScript* pNewer = nullptr;
    TScript* pOlder = nullptr;
};

class KScriptSet {
public:
    KScriptSet() : KScriptSet(KEY_STRING) {}
    // A style other than 0 or 1 is reported and taken as KEY_STRING.
    explicit KScriptSet(int keyStyle);
    virtual ~KScriptSet();
    KScriptSet(const KScriptSet&) = delete;
    KScriptSet& operator=(const KScriptSet&) = delete;

    virtual int Run(uint32_t key) { (void)key; return 1; }
    virtual int Run(const char* key) { (void)key; return 1; }
    virtual int RunFunction(const char* key, const char* name, const char* format, ...);
    virtual int RunFunction(uint32_t key, const char* name, const char* format, ...);
    virtual KScript* CreateScript(uint32_t key, int stackSize);
    virtual KScript* CreateScript(const char* key, int stackSize);
    virtual const char* GetScriptFileNameFromKey(uint32_t key);
    virtual const char* GetScriptFileNameFromKey(const char* key);
    virtual int GetInitStackSize(uint32_t key);
    virtual int GetInitStackSize(const char* key);

    // The entry where the walk stopped (null for an empty set), *found = 1 on
    // an equal key.  Text keys compare as unsigned bytes.
    TScript* SearchScript(const char* key, int* found) const;
    TScript* SearchScript(uint32_t key, int* found) const;
    // A new leaf for the key, or null (reported) when the key exists.
    TScript* InsertScript(const char* key);
    TScript* InsertScript(uint32_t key);
    // The key's script; a missing one is made when `create` is set; `touch`
    // moves (or adds) the entry to the newest end of the recent list.
    KScript* GetScript(const char* key, int create, int touch);
    KScript* GetScript(uint32_t key, int create, int touch);
    // Exits and deletes the key's script and entry; 0 when not found.
    int DeleteScript(const char* key);
    int DeleteScript(uint32_t key);
    // Takes an entry out of the tree (not out of the recent list).
    void DeleteScript(TScript* entry);
    void UpdateRecent(int found, TScript* entry);
    // Entries of the recent list, from the oldest (flag set) or the newest.
    int ListRecent(int fromOldest) const;
    int GetCount() const { return ListRecent(0); }
    // Entries in the tree.
    int ListScriptsKey() const;
    int GetKeyStyle() const { return m_nKeyStyle; }
    TScript* GetNewest() const { return m_pNewest; }
    TScript* GetOldest() const { return m_pOldest; }

private:
    template <class K>
    KScript* GetScriptT(K key, int create, int touch);
    template <class K>
    TScript* SearchT(K key, int* found) const;
    template <class K>
    TScript* InsertT(K key);
    template <class K>
    int DeleteT(K key);
    void Unrecent(TScript* entry);
    void DestroyEntry(TScript* entry);

    TScript* m_pRoot = nullptr;
    TScript* m_pNewest = nullptr;
    TScript* m_pOldest = nullptr;
    int m_nKeyStyle = KEY_STRING;
};

// The set for C scripts: the same operations.
class KEicScriptSet : public KScriptSet {
public:
    using KScriptSet::KScriptSet;
};
