/*
 * Builds the table of world modules from one list, included several times with a different
 * WORLD_MODULE each time. Each entry starts as a shared do-nothing object, so callers need no null
 * check before a module is plugged.
 */
#include "core/WorldModules.h"

#include "core/modules/AllModules.h"
#include "npc/Npc.h"

namespace {
// The do-nothing default of an interface: the interface's own bodies.
template <class Interface>
struct NoModule final : Interface {};
template <class Interface>
constinit NoModule<Interface> kNoModule{};
}  // namespace

constinit KWorldModules g_Modules = {
#define WORLD_MODULE(member, Interface) &kNoModule<Interface>,
#include "core/WorldModuleList.inc"
#undef WORLD_MODULE
};

KWorldModules DefaultWorldModules() {
    return {
#define WORLD_MODULE(member, Interface) &kNoModule<Interface>,
#include "core/WorldModuleList.inc"
#undef WORLD_MODULE
    };
}

// Returns the full number of modules even when `out` is null or too small, so a first call can
// give the size needed.
int WorldModuleSlots(KWorldModuleSlot* out, int capacity) {
    int count = 0;
#define WORLD_MODULE(member, Interface)                                                                 \
    if (out && count < capacity) out[count] = {#member, g_Modules.member == &kNoModule<Interface>};     \
    ++count;
#include "core/WorldModuleList.inc"
#undef WORLD_MODULE
    return count;
}
