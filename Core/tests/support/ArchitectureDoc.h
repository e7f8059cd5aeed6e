// Reads the layer lists of ARCHITECTURE.md, so that the include-rule tests
// can hold the page to the orders they enforce.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The folders listed under the heading line `heading` of the page at `doc`:
// of each numbered line ("1. `world/` ...") up to the next heading, the first
// name in backquotes, without its slash.  Empty when the page or the heading
// is missing.
std::vector<std::string> ArchitectureLayers(const std::filesystem::path& doc, const std::string& heading);
