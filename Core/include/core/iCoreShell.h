// The world library's shell: the one object through which the game program
// starts, drives, queries and stops the world.  Get it with
// CoreGetShell(CORE_INTERFACE_VERSION); it lives from load to unload and is
// never freed by the caller.  Every operation is made on the main thread.
//
// Multiplexed operations take an id and two arguments; an argument that may
// carry a caller-owned record is pointer-sized (intptr_t).  An id that an
// operation does not handle answers 0 and changes nothing.
#pragma once

#include <cstdint>

#include "core/CoreAutoPlay.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/IClientCallback.h"

#define CORE_INTERFACE_VERSION 19

class iRepresentShell;
class KMusic;
class KTimer;
struct IClient;

class iCoreShell {
public:
    // The operations, their order and their comments: core/CoreShellList.inc.
#define CORE_SHELL_OP(R, Name, Params, Args) virtual R Name Params = 0;
#include "core/CoreShellList.inc"
#undef CORE_SHELL_OP

protected:
    ~iCoreShell() = default;
};

// The library's one export: the shell when the low 16 bits of `version` are
// CORE_INTERFACE_VERSION, else null.  The same object on every call.
extern "C" iCoreShell* CoreGetShell(int version);

// Where and why the walk through a game-server frame stopped.
enum CoreFrameStop {
    CORE_FRAME_DONE = 0,     // every message of the frame was handed on
    CORE_FRAME_UNSIZED = 1,  // the message at `offset` has an id the length table cannot size
                             // (outside 0x41..0xFD, or of unknown length): the caller's own
                             // messages (the server switch 0x35) stop here
    CORE_FRAME_CUT = 2,      // the message at `offset` runs past the frame, or its length field
                             // is below its handler's minimum: the rest is dropped
    CORE_FRAME_HALTED = 3,   // the receiver asked to stop after the message before `offset`
};
struct CoreFrameResult {
    int messages;     // messages handed on
    uint32_t offset;  // where the walk stopped (the frame's length when done)
    int stop;         // CoreFrameStop
};
// Receives one message of a frame with its real length; answers 0 to stop
// the walk after it.
using CoreFrameReceiver = int (*)(void* context, const void* message, uint32_t length);

// The one frame splitter: walks one game-server frame, sizing each message
// with the length table and the handlers' minimum lengths, and hands each to
// `receiver` until the frame ends or a message cannot be sized or does not
// fit.  Nothing after that message is read.
extern "C" CoreFrameResult CoreSplitServerFrame(const void* frame, uint32_t length, CoreFrameReceiver receiver,
                                                void* context);

// CoreSplitServerFrame with the shell's dispatcher as the receiver; an id
// outside the world's range is reported as an invalid protocol.  Returns the
// number of messages dispatched.
extern "C" int CoreHandleServerFrame(const void* frame, uint32_t length);
