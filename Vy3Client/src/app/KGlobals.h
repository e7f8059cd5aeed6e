// The program-wide pointers of the game program: set by GameInit, cleared by
// GameExit, tested for null by every caller.
#pragma once

class iCoreShell;
class iRepresentShell;
class KMusic;

extern iCoreShell* g_pCoreShell;
extern iRepresentShell* g_pRepresent;
extern KMusic* g_pMusic;
