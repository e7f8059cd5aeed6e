/*
 * Starts and stops the engine through optional hooks, skipping those not set. The root path is set
 * before any hook runs.
 */
#include "engine/KEngine.h"

#include "engine/KDebug.h"
#include "engine/KFilePath.h"

KEngineMediaHooks g_EngineMediaHooks;

namespace {
const char kDebugViewerTitle[] = "Veyra3 Debug Viewer";
}

int g_InitEngine() {
    g_FindDebugWindow("TMainForm", kDebugViewerTitle);
    g_SetRootPath(nullptr);
    if (g_EngineMediaHooks.initDisplay && !g_EngineMediaHooks.initDisplay()) return 0;
    if (g_EngineMediaHooks.initInput && !g_EngineMediaHooks.initInput()) return 0;
    // The result is ignored, so the engine starts even without sound, whereas a failing display or
    // input hook stops the start.
    if (g_EngineMediaHooks.initSound) g_EngineMediaHooks.initSound();
    return 1;
}

void g_ExitEngine() {
    if (g_EngineMediaHooks.exitDisplay) g_EngineMediaHooks.exitDisplay();
    if (g_EngineMediaHooks.exitInput) g_EngineMediaHooks.exitInput();
    if (g_EngineMediaHooks.exitSound) g_EngineMediaHooks.exitSound();
}
