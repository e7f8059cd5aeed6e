// Reading a script file for the script host: the loose file first, then the
// packages, or the packages only.
#pragma once

#include <string>

namespace kscript {
// The whole content of the file; false when it cannot be opened or read.
bool ReadScriptFile(const char* path, bool packageOnly, std::string& content);
}  // namespace kscript
