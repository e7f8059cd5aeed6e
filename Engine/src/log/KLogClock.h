// The local time that log file names and lines are stamped with (tests
// replace it to get fixed names).
#pragma once

#include <ctime>

namespace klog {
extern std::tm (*g_localNow)();
std::tm SystemLocalNow();
}  // namespace klog
