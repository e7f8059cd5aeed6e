/*
 * Stores scripts in a binary search tree keyed by either text or number, with the kind of key
 * fixed at construction. A second, doubly linked list through the same entries records how
 * recently they were used. GetScript looks a key up, creates and inserts a script on request, and
 * can move the entry to the newest end. Each entry owns its script. Before an entry is destroyed
 * it must leave both the list and the tree, in DeleteT as in the destructor.
 */
#include "engine/KScriptSet.h"

#include <cstdio>
#include <cstring>

#include "engine/KStrBase.h"

namespace {
// The key is cut to the size of the stored field first, just as SetKey does, so a key too long for
// the field still matches its own entry.
int Compare(const char* key, const TScript* e) {
    char k[sizeof e->szKey];
    g_StrCpyLen(k, key, sizeof k);
    int c = std::strcmp(k, e->szKey);  // compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares instead of subtracting, because an unsigned difference would wrap: 1 minus 2 is a huge
// positive number.
int Compare(uint32_t key, const TScript* e) { return key < e->nKey ? -1 : (key > e->nKey ? 1 : 0); }

void SetKey(TScript* e, const char* key) { g_StrCpyLen(e->szKey, key, sizeof e->szKey); }
void SetKey(TScript* e, uint32_t key) { e->nKey = key; }

// Lets the templates check that the type of the key they were given fits the key style of the set.
constexpr int StyleOf(const char*) { return KEY_STRING; }
constexpr int StyleOf(uint32_t) { return KEY_NUMBER; }
}  // namespace

KScriptSet::KScriptSet(int keyStyle) {
    if (keyStyle != KEY_NUMBER && keyStyle != KEY_STRING) {
        std::printf("UnKnown ScriptSet KeyStyle:[%d]. So Set Key As Default KeyStyle KEY_STRING.\n", keyStyle);
        keyStyle = KEY_STRING;
    }
    m_nKeyStyle = keyStyle;
}

KScriptSet::~KScriptSet() {
    // Every entry of the tree, touched or not.
    while (m_pRoot) {
        TScript* e = m_pRoot;
        // Removing the root over and over needs no recursion, and DeleteScript moves another entry
        // up to the root until none is left.
        Unrecent(e);
        DeleteScript(e);
        DestroyEntry(e);
    }
}

void KScriptSet::DestroyEntry(TScript* entry) {
    if (entry->pScript) {
        entry->pScript->Exit();
        delete entry->pScript;
    }
    delete entry;
}

int KScriptSet::RunFunction(const char*, const char*, const char*, ...) { return 1; }
int KScriptSet::RunFunction(uint32_t, const char*, const char*, ...) { return 1; }
// These versions create nothing, so GetScript can add entries only where CreateScript supplies a
// real script.
KScript* KScriptSet::CreateScript(uint32_t, int) { return nullptr; }
KScript* KScriptSet::CreateScript(const char*, int) { return nullptr; }
const char* KScriptSet::GetScriptFileNameFromKey(uint32_t) { return nullptr; }
const char* KScriptSet::GetScriptFileNameFromKey(const char* key) { return key; }
int KScriptSet::GetInitStackSize(uint32_t) { return 0; }
int KScriptSet::GetInitStackSize(const char*) { return 0; }

// Returns the matching entry, or on a miss the last entry visited, which is where the key would be
// attached. Callers must therefore test `found` and not the pointer. With 50 at the root and
// children 30 and 70, searching for 60 returns 70 with found 0. An empty tree gives null.
template <class K>
TScript* KScriptSet::SearchT(K key, int* found) const {
    if (found) *found = 0;
    TScript* e = m_pRoot;
    TScript* last = nullptr;
    while (e) {
        last = e;
        int c = Compare(key, e);
        if (c == 0) {
            if (found) *found = 1;
            return e;
        }
        e = c < 0 ? e->pLeftChild : e->pRightChild;
    }
    return last;
}

TScript* KScriptSet::SearchScript(const char* key, int* found) const {
    if (found) *found = 0;
    return m_nKeyStyle == KEY_STRING && key ? SearchT(key, found) : nullptr;
}

TScript* KScriptSet::SearchScript(uint32_t key, int* found) const {
    if (found) *found = 0;
    return m_nKeyStyle == KEY_NUMBER ? SearchT(key, found) : nullptr;
}

// Attaches a new entry below the one where the search ended. A key that already exists, or one of
// the wrong kind, gives null and leaves the tree unchanged. The tree is not rebalanced, so keys
// inserted in sorted order form a chain.
template <class K>
TScript* KScriptSet::InsertT(K key) {
    if (m_nKeyStyle != StyleOf(key)) return nullptr;
    int found = 0;
    TScript* at = SearchT(key, &found);
    if (found) {
        std::printf("Have Exist This Key In TScript Sets\n");
        return nullptr;
    }
    TScript* e = new TScript;
    SetKey(e, key);
    e->pParent = at;
    if (!at)
        m_pRoot = e;
    else if (Compare(key, at) < 0)
        at->pLeftChild = e;
    else
        at->pRightChild = e;
    return e;
}

TScript* KScriptSet::InsertScript(const char* key) { return key ? InsertT(key) : nullptr; }
TScript* KScriptSet::InsertScript(uint32_t key) { return InsertT(key); }

void KScriptSet::Unrecent(TScript* e) {
    // A sole list member has no neighbours, so m_pNewest is tested too. Without this check, an
    // entry that was never listed would set both ends of the list to null.
    bool listed = e->pNewer || e->pOlder || m_pNewest == e;
    if (!listed) return;
    if (e->pNewer) e->pNewer->pOlder = e->pOlder;
    else m_pNewest = e->pOlder;
    if (e->pOlder) e->pOlder->pNewer = e->pNewer;
    else m_pOldest = e->pNewer;
    e->pNewer = e->pOlder = nullptr;
}

// Puts the entry at the newest end. For the order A, B with B oldest, touching B detaches it,
// makes A the oldest and links B in front of A. Pass 0 for `found` only when the entry is not in
// the list yet.
void KScriptSet::UpdateRecent(int found, TScript* entry) {
    if (!entry) return;
    if (found) Unrecent(entry);
    entry->pOlder = m_pNewest;
    entry->pNewer = nullptr;
    if (m_pNewest) m_pNewest->pNewer = entry;
    m_pNewest = entry;
    if (!m_pOldest) m_pOldest = entry;
}

// Finds a script or, if asked, creates one. `touch` decides whether this use counts in the recency
// list; entries never touched are not in it.
template <class K>
KScript* KScriptSet::GetScriptT(K key, int create, int touch) {
    if (m_nKeyStyle != StyleOf(key)) {
        if (m_nKeyStyle == KEY_STRING)
            std::printf("The ScriptSet's Key Is Not a Number. So Can Not Find A CorrRespond Script.\n");
        else
            std::printf("The ScriptSet's Key Is Not a String. So Can Not Find A CorrRespond Script.\n");
        return nullptr;
    }
    int found = 0;
    TScript* at = SearchT(key, &found);
    if (found) {
        if (touch) UpdateRecent(1, at);
        return at->pScript;
    }
    if (!create) return nullptr;
    // The script is created before the entry, so a failed creation leaves no empty entry in the
    // tree.
    KScript* script = CreateScript(key, GetInitStackSize(key));
    if (!script) {
        std::printf("Can not Create Script Instance ,Mayby No Memorys.\n");
        return nullptr;
    }
    TScript* e = InsertT(key);
    // Without an entry nobody would own the new script, so it is deleted here.
    if (!e) {
        delete script;
        return nullptr;
    }
    e->pScript = script;
    if (touch) UpdateRecent(0, e);
    return script;
}

KScript* KScriptSet::GetScript(const char* key, int create, int touch) {
    if (!key) return nullptr;
    return GetScriptT(key, create, touch);
}

KScript* KScriptSet::GetScript(uint32_t key, int create, int touch) { return GetScriptT(key, create, touch); }

// Unlinks an entry from the tree but neither frees it nor touches the recency list.
void KScriptSet::DeleteScript(TScript* e) {
    if (!e) return;
    // Puts `with` in the place of `old` below its parent, or at the root. `with` is null when a
    // leaf is removed. The children of both entries are left to the caller.
    auto replace = [this](TScript* old, TScript* with) {
        TScript* p = old->pParent;
        if (!p) m_pRoot = with;
        else if (p->pLeftChild == old) p->pLeftChild = with;
        else p->pRightChild = with;
        if (with) with->pParent = p;
    };
    if (e->pLeftChild && e->pRightChild) {
        // The largest entry of the left subtree takes over the place, which keeps the key order.
        // Removing 50 from a tree with 30 and 70 below it, and 40 to the right of 30, picks 40; it
        // gets 30 on its left and 70 on its right.
        TScript* m = e->pLeftChild;
        while (m->pRightChild) m = m->pRightChild;
        // If the replacement is the direct left child, it keeps its own left subtree. Running this
        // block then would make it its own child.
        if (m != e->pLeftChild) {
            replace(m, m->pLeftChild);
            m->pLeftChild = e->pLeftChild;
            m->pLeftChild->pParent = m;
        }
        replace(e, m);
        m->pRightChild = e->pRightChild;
        m->pRightChild->pParent = m;
    } else {
        replace(e, e->pLeftChild ? e->pLeftChild : e->pRightChild);
    }
    e->pParent = e->pLeftChild = e->pRightChild = nullptr;
}

template <class K>
int KScriptSet::DeleteT(K key) {
    if (m_nKeyStyle != StyleOf(key)) return 0;
    int found = 0;
    TScript* e = SearchT(key, &found);
    if (!found) return 0;
    // The list must be mended while the entry's links are still valid, otherwise its neighbours
    // would point to freed memory.
    Unrecent(e);
    DeleteScript(e);
    DestroyEntry(e);
    return 1;
}

int KScriptSet::DeleteScript(const char* key) { return key ? DeleteT(key) : 0; }
int KScriptSet::DeleteScript(uint32_t key) { return DeleteT(key); }

// Returns the number of entries in the recency list; the argument just chooses the direction of
// the walk.
int KScriptSet::ListRecent(int fromOldest) const {
    int n = 0;
    if (fromOldest)
        for (TScript* e = m_pOldest; e; e = e->pNewer) ++n;
    else
        for (TScript* e = m_pNewest; e; e = e->pOlder) ++n;
    return n;
}

int KScriptSet::ListScriptsKey() const {
    // Iterative walk: no recursion depth limit on a degenerate tree.
    int n = 0;
    // The parent links replace a stack: `prev` tells from which side the walk came to `cur`.
    const TScript* cur = m_pRoot;
    const TScript* prev = nullptr;
    while (cur) {
        const TScript* next;
        // Arriving from the parent means a first visit, so each entry is counted once. At the root
        // both sides are null. For a root with two leaves the walk is root, left, root, right,
        // root, and the count is 3.
        if (prev == cur->pParent) {
            ++n;
            next = cur->pLeftChild ? cur->pLeftChild : (cur->pRightChild ? cur->pRightChild : cur->pParent);
        } else if (prev == cur->pLeftChild && cur->pRightChild) {
            next = cur->pRightChild;
        } else {
            next = cur->pParent;
        }
        prev = cur;
        cur = next;
    }
    return n;
}
