// What the loose-file layer asks of the package layer.
#pragma once

class IFile;

namespace kpak {
// A pooled KPakFile over the element of that name, or null.
IFile* OpenElement(const char* name);
bool ElementExists(const char* name);
bool HasPackages();
}  // namespace kpak
