// A list node carrying a copied byte buffer and a pointer.
#pragma once

#include "engine/KNode.h"

class KMsgNode : public KNode {
public:
    KMsgNode() = default;
    ~KMsgNode() override;

    // Replaces the buffer with a copy of `length` bytes of `data` (null data
    // or a length of 0 leaves no buffer).
    void SetMsg(const void* data, int length);
    void* GetMsgBuf() const { return m_pMsg; }
    int GetMsgLen() const { return m_nMsgLen; }
    void* GetPtr() const { return m_pPtr; }
    void SetPtr(void* p) { m_pPtr = p; }

private:
    void* m_pPtr = nullptr;
    void* m_pMsg = nullptr;
    int m_nMsgLen = 0;
};
