/*
 * A message node that owns a private copy of its data, allocated from the engine's memory manager.
 */
#include "engine/KMsgNode.h"

#include <cstring>

#include "engine/KMemManager.h"

KMsgNode::~KMsgNode() {
    if (m_pMsg) g_MemManager.Free(m_pMsg);
}

void KMsgNode::SetMsg(const void* data, int length) {
    // The old buffer is freed before the copy, so data must not point into it.
    if (m_pMsg) g_MemManager.Free(m_pMsg);
    m_pMsg = nullptr;
    m_nMsgLen = 0;
    if (!data || length <= 0) return;
    m_pMsg = g_MemManager.Malloc(static_cast<size_t>(length));
    // A failed allocation leaves the node empty with length 0.
    if (!m_pMsg) return;
    std::memcpy(m_pMsg, data, static_cast<size_t>(length));
    m_nMsgLen = length;
}
