/*
 * Keeps its own copies of named nodes in a fixed set of lists, chosen by a hash of the name. Find
 * and Delete hash the name as Add did, and the destructor deletes the copies still held.
 */
#include "engine/KHashTable.h"

KHashTable::~KHashTable() {
    for (KHashList& l : m_Lists)
        while (KNode* n = l.RemoveHead()) delete n;
}

int KHashTable::Bucket(const char* name) {
    if (!name) return 0;
    unsigned sum = 0;
    // The position weight tells anagrams apart: "ab" sums to 97 + 196 = 293, "ba" to 98 + 194 =
    // 292.
    for (unsigned pos = 1; name[pos - 1]; ++pos)
        sum += static_cast<unsigned char>(name[pos - 1]) * pos;
    return static_cast<int>(sum % BUCKETS);
}

void KHashTable::Add(KStrNode* node) {
    if (!node) return;
    KStrNode* copy = new KStrNode;
    copy->SetName(node->GetName());
    // Equal names are not refused; the newest copy sits nearest the head, so Find meets it first.
    m_Lists[Bucket(copy->GetName())].AddHead(copy);
}

KStrNode* KHashTable::Find(const char* name) const {
    if (!name) return nullptr;
    return m_Lists[Bucket(name)].Find(name);
}

void KHashTable::Delete(const char* name) {
    KStrNode* n = Find(name);
    if (!n) return;
    n->Remove();
    delete n;
}

void KHashNode::SetName(const char* name) {
    if (IsLinked() && m_pHashTable) {
        m_pHashTable->Delete(GetName());
        KStrNode::SetName(name);
        m_pHashTable->Add(this);
    } else {
        KStrNode::SetName(name);
    }
}
