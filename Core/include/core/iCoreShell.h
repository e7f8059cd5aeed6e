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

// Splits one game-server frame into its messages, sizing each with the length
// table, and hands each to the shell's dispatcher with its real length.  A
// message that cannot be sized, or whose length field lies, ends the frame.
// Returns the number of messages dispatched.
extern "C" int CoreHandleServerFrame(const void* frame, uint32_t length);
