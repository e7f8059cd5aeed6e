/*
 * Serves numbered texts from one shared table that is opened on request and dropped at a world
 * reset.
 */
#include "core/KStringResource.h"

#include <cstdio>

#include "engine/KHeld.h"
#include "core/KWorldStartup.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"

namespace {
KHeldTab g_StringResource;
}  // namespace

void g_OpenStringResource() {
    g_StringResource.Reset();
    g_StringResource.Reset(g_OpenTabFile(STRING_RESOURCE_FILE));
}

void g_GetResString(int id, char* text, int size) {
    if (!text || size <= 0) return;
    // Emptied first, so an unopened table yields an empty text.
    text[0] = 0;
    if (!g_StringResource) return;
    char row[16];
    // The id becomes the row's name: 12 looks up row "12".
    std::snprintf(row, sizeof row, "%d", id);
    if (!g_StringResource->GetString(row, "STRING", "", text, static_cast<unsigned>(size))) text[0] = 0;
}

void RegisterStringResource() {
    RegisterWorldReset("string resource", [] { g_StringResource.Reset(); });
}
