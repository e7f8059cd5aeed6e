// Texts on their way out of the program (the terminal, a log file, a
// desktop box): the game's own 8-bit texts (TCVN3) become UTF-8, text that
// already is UTF-8 stays as it is.
#pragma once

#include <string>

std::string g_LogTextForOutside(const char* text);
