// World messages: what world objects ask of the current map while it walks
// its region lists (leave a region, change region).  They are queued and
// handled at the start of the next tick, before any region runs.
//
// A removal message carries, beside the index, the generation that the
// index had when the message was posted; the handler drops the message when
// the index has been freed and handed out again since, so a late message
// never frees a newer object.
#pragma once

#include <cstdint>

#include "engine/KList.h"
#include "engine/KNode.h"

enum KWorldMsgId {
    WM_NPC_REMOVE = 1001,         // p1 NPC index
    WM_OBJ_REMOVE = 2001,         // p1 object index
    WM_OBJ_CHANGE_REGION = 2002,  // p1 old slot, p2 new slot (-1 none), p3 object index
    WM_MISSILE_REMOVE = 4001,     // p1 missile index
    WM_MISSILE_CHANGE_REGION = 4002,  // p1 old slot, p2 new slot, p3 missile index
};

class KWorldMsgNode : public KNode {
public:
    int m_nMsgId = 0;
    int m_nParam[3] = {0, 0, 0};
    uint32_t m_uGeneration = 0;  // of the index a removal message names

    // Appends a message to the current map's queue (sub-world 0); the
    // generation of a removal message's index is taken now.  1 on success.
    static int Post(int id, int p1, int p2 = 0, int p3 = 0);
};

// The queue of one sub-world: owns its nodes, oldest first.
class KWorldMsgQueue {
public:
    KWorldMsgQueue() = default;
    ~KWorldMsgQueue() { Clear(); }
    KWorldMsgQueue(const KWorldMsgQueue&) = delete;
    KWorldMsgQueue& operator=(const KWorldMsgQueue&) = delete;

    int Push(int id, int p1, int p2, int p3, uint32_t generation);
    // Takes the oldest message out (copied); false when empty.
    bool Pop(KWorldMsgNode* out);
    void Clear();
    int Count() const { return m_List.GetNodeCount(); }

private:
    KList m_List;
};
