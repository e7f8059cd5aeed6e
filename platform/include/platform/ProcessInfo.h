// Facts about the running program.
#pragma once

#include <string>

namespace plat {

// The folder that holds the running program, with a trailing '/'.
std::string ProgramDir();
// Sets the folder ProgramDir() answers (tests point it at the build's bin folder).
void SetProgramDirForTests(const std::string& dir);

}  // namespace plat
