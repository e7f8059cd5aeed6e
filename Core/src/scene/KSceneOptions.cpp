// The options window's ACT_OPTION (sub-id, value): the shell's hooks 27 and
// 31, dynamic lights, the music and sound-effect volumes, weather and the
// number of characters drawn around the focus.  Other sub-ids do nothing.
#include "core/CoreGlobals.h"
#include "core/CoreIds.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldModules.h"
#include "core/modules/IMusicModule.h"
#include "represent/iRepresentShell.h"
#include "scene/KScenePlaceC.h"
#include "scene/KWeather.h"

namespace {

int OnOption(int subId, int value) {
    iRepresentShell* shell = g_ScenePlace.Shell();
    switch (subId) {
        case 0:
            if (shell) shell->ReservedHook27(1, value != 0);
            break;
        case 1:
            g_ScenePlace.SetDrawFlag(value != 0);
            if (shell) shell->ReservedHook27(0, value != 0);
            break;
        case 2: g_Modules.music->ApplyVolume(g_VolumeCurve(value)); break;
        case 3:
            g_SetSoundVolume(value);
            g_ScenePlace.Weather().ApplySoundVolume();
            break;
        case 4:
            if (shell) shell->ReservedHook31(value);
            break;
        case 5: g_ScenePlace.EnableWeather(value != 0); break;
        case 7: g_SetMaxShownCharacters(value); break;
        default: break;
    }
    return 1;
}

}  // namespace

void RegisterOptionShellRows() {
    RegisterShellRow<ShellRow::Action::Option, OnOption>();
}
