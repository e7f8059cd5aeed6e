/*
 * Implements an intrusive doubly linked list, with the links inside the nodes and a sentinel at
 * each end of the list. A linked node therefore has two non-null neighbours, and insertion and
 * removal need no special case for the ends. The list does not own its nodes: removal only
 * detaches them, and deleting them is left to the caller.
 */
#include "engine/KList.h"

#include "engine/KStrBase.h"
#include "engine/KStrList.h"

KNode* KNode::GetNext() const {
    KNode* n = m_pNext;
    // The tail sentinel is the one without a successor, so reaching it reads as the end of the
    // list.
    return n && n->m_pNext ? n : nullptr;
}

KNode* KNode::GetPrev() const {
    KNode* p = m_pPrev;
    return p && p->m_pPrev ? p : nullptr;
}

void KNode::InsertBefore(KNode* node) {
    // Refuses a node that is already linked, which would corrupt its old list, and a target with
    // no predecessor, such as the head sentinel.
    if (!node || !node->m_pPrev || m_pNext || m_pPrev) return;
    m_pNext = node;
    m_pPrev = node->m_pPrev;
    node->m_pPrev->m_pNext = this;
    node->m_pPrev = this;
}

void KNode::InsertAfter(KNode* node) {
    if (!node || !node->m_pNext || m_pNext || m_pPrev) return;
    m_pPrev = node;
    m_pNext = node->m_pNext;
    node->m_pNext->m_pPrev = this;
    node->m_pNext = this;
}

void KNode::Remove() {
    if (m_pPrev) m_pPrev->m_pNext = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    // Cleared links mark the node as free, which the insert methods require before they take it
    // again.
    m_pNext = nullptr;
    m_pPrev = nullptr;
}

KList::KList() {
    m_ListHead.m_pNext = &m_ListTail;
    m_ListTail.m_pPrev = &m_ListHead;
}

KList::~KList() {
    // Detaches the remaining nodes so that none keeps a pointer into the sentinels that are about
    // to vanish.
    while (RemoveHead()) {
    }
    m_ListHead.m_pNext = nullptr;
    m_ListTail.m_pPrev = nullptr;
}

KNode* KList::GetHead() const { return m_ListHead.GetNext(); }

KNode* KList::GetTail() const { return m_ListTail.GetPrev(); }

void KList::AddHead(KNode* node) {
    if (node) node->InsertAfter(&m_ListHead);
}

void KList::AddTail(KNode* node) {
    if (node) node->InsertBefore(&m_ListTail);
}

void KList::AddAfter(KNode* after, KNode* node) {
    if (node && after && after != &m_ListTail) node->InsertAfter(after);
}

KNode* KList::RemoveHead() {
    KNode* n = GetHead();
    if (n) n->Remove();
    return n;
}

KNode* KList::RemoveTail() {
    KNode* n = GetTail();
    if (n) n->Remove();
    return n;
}

void KList::Remove(KNode* node) {
    // Detaching a sentinel would cut the chain from the list, so both are refused.
    if (node && node != &m_ListHead && node != &m_ListTail) node->Remove();
}

int KList::GetNodeCount() const {
    int n = 0;
    for (KNode* p = GetHead(); p; p = p->GetNext()) ++n;
    return n;
}

void KStrNode::SetName(const char* name) { g_StrCpyLen(m_Name, name, NAME_SIZE); }

KStrNode* KStrList::Find(const char* name) const {
    for (KNode* p = GetHead(); p; p = p->GetNext()) {
        // The cast relies on the list holding nothing but KStrNode objects.
        KStrNode* s = static_cast<KStrNode*>(p);
        if (g_StrCmp(s->GetName(), name)) return s;
    }
    return nullptr;
}
