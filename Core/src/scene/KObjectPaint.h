// Painting one game object (character, afterimage slot...) by kind and index.
#pragma once

#include <cstdint>

// kind 6: character by index (flags bit 2 draws its body); kind (slot << 16) + 8:
// a character's afterimage slot.  Any other kind draws nothing, and nothing is
// drawn while no presentation shell is lent.
void g_PaintObject(int kind, int index, int x, int y, int width, int height, intptr_t flags);
