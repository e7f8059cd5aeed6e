#include "core/KMiscMgr.h"

#include "core/KGameSettings.h"
#include "engine/KColors.h"

KMiscMgr g_MiscMgr;

int KMiscMgr::Init() {
    if (g_GetGameSettings().Load(GAME_SETTING_FILE)) g_LoadAdjustColorTable();
    // The caller does not look at the result.
    return 0;
}

int KMiscMgr::Release() {
    g_SetDefaultColorTable();
    return 1;
}
