/*
 * Moves messages through a linked list: Push adds a heap node at the tail, Pop copies the head out
 * and frees it, Clear frees what is left.
 */
#include "world/KWorldMsg.h"

#include <new>

int KWorldMsgQueue::Push(int id, int p1, int p2, int p3, uint32_t generation) {
    KWorldMsgNode* n = new (std::nothrow) KWorldMsgNode;
    if (!n) return 0;
    n->m_nMsgId = id;
    n->m_nParam[0] = p1;
    n->m_nParam[1] = p2;
    n->m_nParam[2] = p3;
    n->m_uGeneration = generation;
    m_List.AddTail(n);
    return 1;
}

bool KWorldMsgQueue::Pop(KWorldMsgNode* out) {
    KNode* n = m_List.RemoveHead();
    if (!n) return false;
    // The cast holds because Push puts nothing but KWorldMsgNode objects into the list.
    KWorldMsgNode* m = static_cast<KWorldMsgNode*>(n);
    out->m_nMsgId = m->m_nMsgId;
    for (int i = 0; i < 3; ++i) out->m_nParam[i] = m->m_nParam[i];
    out->m_uGeneration = m->m_uGeneration;
    delete m;
    return true;
}

void KWorldMsgQueue::Clear() {
    while (KNode* n = m_List.RemoveHead()) delete static_cast<KWorldMsgNode*>(n);
}
