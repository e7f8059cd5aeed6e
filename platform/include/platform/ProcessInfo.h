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

}  // namespace plat
