// Finding a program the way the desktop's services start them.
#pragma once

#include <string>

namespace plat::detail {
// The full path of an executable program of that name in a folder of PATH
// (absolute folders only); empty when there is none.
std::string FindOnPath(const char* program);
}  // namespace plat::detail
