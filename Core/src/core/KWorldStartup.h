// Helpers of the world's start-up that others use.
#pragma once

// Paints one frame of the loading screen at `percent`; 1 when painted, 0 when
// not (no presentation shell, no "\config.ini", or the frame did not begin).
int g_ShowLoadingProgress(int percent);

// A numbered text of the world library from "\settings\StringResource.txt"
// (row named by the id in decimal, column "STRING"); empty when missing.
void g_GetResString(int id, char* text, int size);

// The library's sound cache (256 entries once the world is initialised).
class KSoundCache;
KSoundCache& g_GetSoundCache();

// The limits printed in the start-up banner.
constexpr int MAX_SUBWORLD = 1;
constexpr int MAX_PLAYER = 2;
constexpr int MAX_NPC = 256;
constexpr int MAX_ITEM = 4000;
constexpr int MAX_OBJ = 256;
constexpr int MAX_NPC_LEVEL = 255;
constexpr int MAX_SKILL = 2000;
constexpr int MAX_SKILL_LEVEL = 64;
constexpr int MAX_MISSILE = 500;
