// Facts about the running program.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// The folder that holds the running program, with a trailing '/'.
std::string ProgramDir();
// Sets the folder ProgramDir() answers (tests point it at the build's bin folder).
void SetProgramDirForTests(const std::string& dir);

// The user the program runs as (its effective user id).
uint32_t UserId();
// This process's id.
int ProcessId();
// True while a process with that id exists (also one of another user's).
bool ProcessIsRunning(int pid);

// Termination requests from the system (SIGTERM, and SIGINT from the
// terminal): once watched, such a request no longer ends the process at once
// but is kept until taken; the main window turns it into WM_ENDSESSION so
// that the program ends the way it always does.  A second request before the
// first was taken ends the process as before (a program that hangs stays
// killable).
void WatchTerminationRequests();
// True once for each request received since the last call.
bool TakeTerminationRequest();

}  // namespace plat
