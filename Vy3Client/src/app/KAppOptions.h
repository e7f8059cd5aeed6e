// The program's own settings: the console switch of its command line, the
// game folder and a frame limit for unattended runs.
#pragma once

#include <cstdint>
#include <string>

// Settings of the program itself, from its command line and environment.
struct KAppOptions {
    bool console = false;         // the c switch
    std::string gameFolder;       // --game-folder=, VY_GAME_FOLDER; empty: working folder
    uint32_t quitAfterFrames = 0; // --quit-after-frames=, VY_QUIT_AFTER_FRAMES; 0: never
};

// Reads the legacy switches of a command-line text: "-c" or "/c" (either
// case) asks for a console; blanks, tabs, CR, LF and 'x' between switches are
// skipped; scanning ends at the first other character.
bool ScanConsoleSwitch(const char* commandLine);
// The program's arguments and environment into options.  Arguments starting
// with "--" are settings; the others form the legacy command line.
KAppOptions ParseAppOptions(int argc, const char* const* argv);
