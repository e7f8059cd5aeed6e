// Dispatch of the game server's messages to their handlers.
//
// How to register a handler: the file defines it and registers it from its
// registration function, which its subsystem's plug calls
// (core/WorldRegistrations.h):
//
//     #include "protocol/S2CDispatch.h"
//     namespace {
//     void OnNpcRemove(plat::ByteReader& msg) {
//         uint32_t npcId = msg.u32();      // fields from offset 1 on
//         if (!msg.ok()) return;           // never reached when minLength covers it
//         ...
//     }
//     }  // namespace
//     void RegisterNpcSyncHandlers() { RegisterS2CHandler(S2C_NPC_REMOVE, 0, OnNpcRemove); }
//
// The reader covers exactly the one message (byte 0 is the id) and stands at
// offset 1; for a variable-length message the u16 length field is at offsets
// 1-2 and the handler reads past it.  `minLength` is the least total length
// (id byte included) that the handler needs: a shorter message is dropped
// with a debug-log line before the handler runs.  0 stands for the list's
// fixed length of the id (a variable-length id gives its own minimum).  A handler still reads only
// through the reader and checks ok() before it applies values it read past
// its minimum.  Values that index tables are range-checked where they are
// stored.  One handler per id: a second registration of an id is refused.
// Every registered handler joins the hostile-frame test automatically.
#pragma once

#include <cstdint>

#include "core/IKManager.h"
#include "core/iCoreShell.h"
#include "platform/ByteReader.h"
#include "protocol/Protocol.h"

using S2CHandler = void (*)(plat::ByteReader& message);

struct S2CHandlerEntry {
    S2CHandler handler;
    uint32_t minLength;
};

// Registers the handler of a server message id (0x41..0xFD); minLength 0
// takes the list's fixed length.  False when the id is outside that range,
// the handler is null, or the id has another handler already; the same
// handler again (the world wired anew) keeps its first entry.
bool RegisterS2CHandler(int id, uint32_t minLength, S2CHandler handler);

// The handler registered for an id, or null.
const S2CHandlerEntry* GetS2CHandler(int id);

// Dispatches one message of `length` bytes by its first byte: nothing for a
// null or empty message; "Invalid Protocol %d\n" on the console for an id
// outside 0x41..0xFD; nothing for an id without a handler; a debug-log line
// and nothing else for a message shorter than its handler's minimum.
void DispatchServerMessage(const uint8_t* message, uint32_t length);

// The frame splitter (CoreSplitServerFrame): walks one game-server frame,
// sizing each message with the length table, and hands each to `receiver`
// with its real length.  A message that cannot be sized (id outside
// 0x41..0xFD, unknown length), a fixed-length message that runs past the
// frame, or a variable-length one whose length field is below its handler's
// minimum (at least 3) or runs past the frame ends the walk: nothing after it
// is read.  The result says where and why it stopped.
CoreFrameResult SplitServerFrame(const uint8_t* frame, uint32_t length, CoreFrameReceiver receiver, void* context);
// The same with DispatchServerMessage as the receiver; an id outside the
// world's range where the walk stopped is reported as an invalid protocol.
// Returns the number of messages dispatched.
int SplitServerFrame(const uint8_t* frame, uint32_t length);

// Sees every message that DispatchServerMessage accepts for dispatch (id in
// range), before its handler is looked up; for tests and tracing.  Null: none.
using S2CDispatchObserver = void (*)(const uint8_t* message, uint32_t length);
void SetS2CDispatchObserver(S2CDispatchObserver observer);

// The dispatcher as a world manager ("Protocol"); it is not in the manager
// table and is never started or released.
class KProtocolProcess final : public IKManager {
public:
    const char* GetName() override { return "Protocol"; }
    void HandlePacket(const uint8_t* message, uint32_t length) { DispatchServerMessage(message, length); }
};
extern KProtocolProcess g_ProtocolProcess;
