/*
 * A fixed-size message store that works as a stack: sending appends, while g_GetMessage and
 * g_PeekMessage look at the newest message first.
 */
#include "engine/KMsgQueue.h"

namespace {
// Slot 0 holds the oldest message, slot count - 1 the newest.
KMessage g_messages[MSG_QUEUE_CAPACITY];
int g_count = 0;
}  // namespace

void g_SendMessage(int id, int a, int b, int c) {
    // When full, the new message is dropped without notice to the sender.
    if (g_count >= MSG_QUEUE_CAPACITY) return;
    g_messages[g_count++] = {id, a, b, c};
}

int g_GetMessage(KMessage* msg) {
    if (g_count == 0) {
        if (msg) msg->id = 0;
        return 0;
    }
    --g_count;
    if (msg) *msg = g_messages[g_count];
    return 1;
}

int g_PeekMessage(KMessage* msg) {
    if (g_count == 0) {
        if (msg) msg->id = 0;
        return 0;
    }
    if (msg) *msg = g_messages[g_count - 1];
    return 1;
}

// The slots keep their old content; only the count decides what is valid.
void g_ClearMessage() { g_count = 0; }

int g_GetMessageCount() { return g_count; }
