#include "core/WorldReset.h"

#include "core/WorldInstall.h"

#include <cstddef>
#include <vector>

namespace {
struct Entry {
    const char* name;
    WorldResetFn fn;
};
std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace

void RegisterWorldReset(const char* name, WorldResetFn fn) {
    if (!fn) return;
    for (const Entry& e : Registry())
        if (e.fn == fn) return;
    Registry().push_back({name, fn});
}

void ResetWorldState() {
    // The first call wires the world first, so that its resets are registered.
    EnsureWorldInstalled();
    // Index loop: a reset may not register further resets, but be safe if so.
    // The resets run with the modules a test put in place (a character leaves
    // the test's own map), then start-up's modules come back.
    for (std::size_t i = 0; i < Registry().size(); ++i) Registry()[i].fn();
    InstallWorld();
}

int WorldResetCount() { return static_cast<int>(Registry().size()); }
