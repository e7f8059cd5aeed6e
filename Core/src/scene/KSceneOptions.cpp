// The options window's ACT_OPTION (sub-id, value): the shell's hooks 27 and
// 31, dynamic lights, the music and sound-effect volumes, weather and the
// number of characters drawn around the focus.  Other sub-ids do nothing.
#include "core/CoreGlobals.h"
#include "core/CoreIds.h"
#include "core/ShellIdHandlers.h"
#include "represent/iRepresentShell.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"
#include "sound/KMapMusic.h"

namespace {

int OnOption(intptr_t subId, intptr_t value) {
    iRepresentShell* shell = g_ScenePlace.Shell();
    switch (subId) {
        case 0:
            if (shell) shell->ReservedHook27(1, value != 0);
            break;
        case 1:
            g_ScenePlace.SetDrawFlag(value != 0);
            if (shell) shell->ReservedHook27(0, value != 0);
            break;
        case 2: g_SetMusicVolume(static_cast<int>(value)); break;
        case 3: g_SetSoundVolume(static_cast<int>(value)); break;
        case 4:
            if (shell) shell->ReservedHook31(static_cast<int>(value));
            break;
        case 5: g_ScenePlace.EnableWeather(value != 0); break;
        case 7: g_SetMaxShownCharacters(static_cast<int>(value)); break;
        default: break;
    }
    return 1;
}
const ShellIdRegistrar kOption(SHELL_OP_DO_ACTION, ACT_OPTION, OnOption);

}  // namespace
