// The program-wide pointers of the game program: set by GameInit, cleared by
// GameExit, tested for null by every caller.
#pragma once

class iCoreShell;

extern iCoreShell* g_pCoreShell;
