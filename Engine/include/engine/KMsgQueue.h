// A small global queue of engine messages (an id and three integers).  It is
// last in, first out and holds at most 100 messages; main thread only.
#pragma once

struct KMessage {
    int id;
    int a;
    int b;
    int c;
};

// Drops the message silently when 100 are queued.
void g_SendMessage(int id, int a, int b, int c);
// Takes the newest message: 1, or 0 with id = 0 when the queue is empty.
int g_GetMessage(KMessage* msg);
// Copies the newest message without taking it: 1, or 0 with id = 0.
int g_PeekMessage(KMessage* msg);
void g_ClearMessage();
// Messages queued now.
int g_GetMessageCount();

constexpr int MSG_QUEUE_CAPACITY = 100;
