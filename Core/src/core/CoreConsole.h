// The world library's console lines (start-up banner, manager lines, invalid
// protocol ids): written to standard output.  Tests can capture them.
#pragma once

#include <string>

#include "engine/KDebug.h"

void g_CoreConsole(const char* format, ...) VY_PRINTF(1, 2);

// While capturing, console lines are also appended to a text that
// TakeConsoleCapture returns (and clears).
void SetConsoleCapture(bool on);
std::string TakeConsoleCapture();
