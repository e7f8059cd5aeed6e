/*
 * Holds the lent pointers and small globals, and supplies the tick count. RegisterCoreGlobals adds
 * ResetCoreGlobals to the world resets, so a reset forgets the lent objects without freeing them.
 */
#include "core/CoreGlobals.h"

#include <chrono>

#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/KWorldStartup.h"
#include "engine/KSoundCache.h"
#include "engine/KTimer.h"

IClientCallback* g_pClientCallback = nullptr;
iRepresentShell* g_pRepresentShell = nullptr;
KMusic* g_pMusicPlayer = nullptr;
IClient* g_pNetClient = nullptr;
KTimer* g_pCoreTimer = nullptr;
int g_bAutoCamera = 0;
int g_nPing = 0;

namespace {
CoreTickSource g_TickSource = nullptr;

uint32_t SystemTickCount() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count returns to 0 after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t g_GetCoreTimerElapse() { return g_pCoreTimer ? g_pCoreTimer->GetElapse() : 0; }

uint32_t g_GetTickCount() { return g_TickSource ? g_TickSource() : SystemTickCount(); }

void g_SetTickSource(CoreTickSource source) { g_TickSource = source; }

// A replaced tick source is not touched here; g_SetTickSource(nullptr) removes it.
void ResetCoreGlobals() {
    g_pClientCallback = nullptr;
    g_pRepresentShell = nullptr;
    g_pMusicPlayer = nullptr;
    g_pNetClient = nullptr;
    g_pCoreTimer = nullptr;
    g_bAutoCamera = 0;
    g_nPing = 0;
}

void RegisterCoreGlobals() {
    RegisterWorldReset("core globals", ResetCoreGlobals);
}

KSoundCache& g_GetSoundCache() {
    // Built on the first call, so it does not depend on the order of static initialisers.
    static KSoundCache cache;
    return cache;
}
