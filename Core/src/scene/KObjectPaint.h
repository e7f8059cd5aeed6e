// Painting one game object (character, afterimage slot...) by kind and index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/CoreRecords.h"

// kind 6: character by index (flags bit 2 draws its body); kind 9: missile by
// index (with its light through g_GetLightInfo); kind (slot << 16) + 8:
// a character's afterimage slot.  Items need their drawing options and are
// drawn through g_PaintObjectIcon only.  Any other kind draws nothing, and
// nothing is drawn while no presentation shell is lent.
void g_PaintObject(int kind, int index, int x, int y, int width, int height, int flags);
// The end of a frame's names pass (flags bit 4 for every object): the
// names, life bars, ground labels and bubbles it noted, each placed where
// it can be read (clear of the others, the windows and the view's edges).
void g_EndNamesPass();
// Asks the memory for what drawing these characters (indexes 1..255; others
// are passed over) will read, all at once, so that the loads overlap instead
// of each draw waiting for its own.  A hint: nothing changes.
void g_PrefetchCharacters(const int* indexes, size_t count);
// An object's icon for the user interface: an item (kinds 5 and 12, or the
// open shop's goods by id, kind 11) with the style's options, or none without
// them; any other kind as g_PaintObject draws it with the placement's value
// as its flags (a skill centred on the point or with its corner there).
void g_PaintObjectIcon(int kind, int index, int x, int y, int width, int height, const KObjectIconStyle& style);

// An object's light: place, height, colour (ARGB) and radius.
struct KLightInfo {
    int x = 0, y = 0, height = 0;
    uint32_t colour = 0;
    int radius = 0;
};
// Type 6 with index 1..255: the character's place and height; type 9: a
// missile's place, height, colour and radius.  Other types
// and indexes leave the record as it is and answer false.
bool g_GetLightInfo(int type, int index, KLightInfo* info);
// Where the scene puts the lights of the moving objects that carry one: each
// carrier lit at its light info's place, or left unlit when it has none.
struct KLightCarrier;
void g_GetLightPlace(KLightCarrier* carriers, size_t count);

// A cool-down overlay at a screen point: `value` is the time left of
// `total`; below 0 the flash sprite's frame -value while it has one.
// Nothing for a total of 0 or less or a value equal to the total.
void g_PaintCoolDown(int x, int y, int value, int total, const char* sprite, const char* flashSprite);
// A sprite animated by the tick count at a screen point (an interval below
// 2 counts as 45 ms).
void g_PaintAnimatedSprite(int x, int y, const char* sprite);
