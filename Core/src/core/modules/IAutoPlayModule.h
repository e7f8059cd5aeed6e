// Auto-play: the characters' AI step, automatic path-finding and the
// auto-play options of the shell.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IAutoPlayModule {
public:
    // `runtimeOnly` 1: the part that changes with the map.
    virtual void LoadConfig(int /*runtimeOnly*/) {}
    // The AI's per-tick operation of a character (only while ready and not a
    // dialogue character).
    virtual void AiActivate(KNpc& /*npc*/) {}
    // A new map was entered: auto path stops, the path map loads.
    virtual void OnMapEntered(int /*mapId*/) {}
    // The client character's step of the walk to a far point.
    virtual void StepAutoPath() {}

    // Shell operations (core/CoreShellList.inc); the options answer the ids
    // no per-id handler took.  StopAutoPath also stops auto-play moves.
    virtual int GetAutoAiOption(int /*option*/, intptr_t /*record*/, intptr_t /*param*/) { return 0; }
    virtual int SetAutoAiOption(int /*option*/, intptr_t /*record*/, intptr_t /*value*/) { return 0; }
    virtual int StopAutoPath() { return 0; }
    // The client's hand skills changed: pick the fight skill again.
    virtual void OnHandSkillChanged() {}

protected:
    ~IAutoPlayModule() = default;
};
