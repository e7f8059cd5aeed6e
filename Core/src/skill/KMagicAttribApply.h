// The magic-attribute processor: one handler per attribute id that adds an
// attribute's values to a character's fighting values, or subtracts them
// again when the item or state that brought them goes away.
#pragma once

#include "skill/KFightSkill.h"

namespace KMagicAttribProcessor {
// Applies an attribute (remove != 0: all three values negated) from a
// source character (1..255, else none) to a target character index.
// Nothing for a target outside 1..255, an id outside 1..4114 or an id
// without handler.
void Apply(int source, int target, int extra, const KMagicAttrib& attrib, int remove);
// The remove flag of the attribute being applied (0 outside Apply).
int IsRemoving();
// The source of the attribute being applied (0 outside Apply).
int GetSource();
// 1 when the id has a handler (also the empty ones).
int HasHandler(int id);
}  // namespace KMagicAttribProcessor

// Applies or removes every attribute of a list in order.
void g_ApplyAttribList(int source, int target, const KMagicAttribList& list, int remove);
