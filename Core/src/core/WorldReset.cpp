#include "core/WorldReset.h"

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

void RunWorldResets() {
    // Index loop: a reset may not register further resets, but be safe if so.
    for (std::size_t i = 0; i < Registry().size(); ++i) Registry()[i].fn();
}

namespace {
int g_nRefusedRegistrations = 0;
}  // namespace

void NoteRefusedRegistration() { ++g_nRefusedRegistrations; }
int RefusedRegistrations() { return g_nRefusedRegistrations; }

int WorldResetCount() { return static_cast<int>(Registry().size()); }
