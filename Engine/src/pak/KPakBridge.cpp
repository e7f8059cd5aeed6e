/*
 * Answers as if no package were open: null, false, false.
 */
#include "KPakBridge.h"

namespace kpak {
IFile* OpenElement(const char*) { return nullptr; }
bool ElementExists(const char*) { return false; }
bool HasPackages() { return false; }
}  // namespace kpak
