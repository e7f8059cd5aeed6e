// The name tables of characters: series section names, faction names and the
// series and gender characters of the character sprites; and the portrait
// table of the scheme folder.
#pragma once

#include <cstddef>

// The faction name of index 0 to 4; 5 to 9 the series characters, 10 and 11
// the gender characters; "" outside.
const char* GetFactionName(int index);
// "None", "Gold", "Wood", "Water", "Fire", "Earth"; "" outside.
const char* GetSeriesSectionName(int index);
// The sprite of a character: "<prefix>_<series>_<gender>_<variant>.spr"
// (variant 2 standing, 1 the selection animation, 0 the loop after it).
void MakeRoleSpriteName(char* out, size_t size, const char* prefix, int series, int gender, int variant);

// The portrait table ("Portrait.ini" of the scheme folder).
int LoadPortraitTable();
int FreePortraitTable();
// The image of portrait number (1 from the first); a number beyond the count
// gives portrait 1, 0 the empty entry; null without a table.
const char* GetPortraitImage(int female, int number, int small);
int GetPortraitCount(int female);
void GetPortraitCellSize(int* width, int* height);
