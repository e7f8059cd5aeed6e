// Auto-play: the characters' AI step, automatic path-finding and the
// auto-play options of the shell.
#pragma once

#include <cstdint>

#include "core/CoreAutoPlay.h"
#include "core/WorldModules.h"

class IAutoPlayModule {
public:
    // `runtimeOnly` 1: the part that changes with the map.
    virtual void LoadConfig(int /*runtimeOnly*/) {}
    // What the client player's AI step asks of auto-play, once a tick: its
    // pulse (non-zero: the step is taken), then every 10 ticks the follow
    // step and, when it did nothing, the fight step (non-zero: taken).
    virtual int Pulse() { return 0; }
    virtual int UpdateFollow() { return 0; }
    virtual int UpdateFight() { return 0; }
    // A pick-up partner's hand-off: 0 on its periodic tick, 1 every tick.
    virtual void AssignPartnerPickup(KNpc& /*partner*/, int /*everyTick*/) {}
    // An item the player asked to drop (its server id), which auto-play does
    // not pick up again.
    virtual void NoteDroppedItem(uint32_t /*serverId*/) {}
    // Records the map position of the character the client attacks.
    virtual void RecordTargetPosition(int /*npc*/) {}
    // A new map was entered: auto path stops, the path map loads.
    virtual void OnMapEntered(int /*mapId*/) {}
    // The client character's step of the walk to a far point.
    virtual void StepAutoPath() {}
    // The client player's per-frame step: auras, queued skills, revival,
    // repairs and the route over several maps.
    virtual void PlayerTick() {}

    // Shell operations (core/CoreShellList.inc): the options with number
    // values, and the records of the follow name, multi-point training and
    // the route.  StopAutoPath also stops auto-play moves.
    virtual int GetAutoAiOption(int /*option*/) { return 0; }
    virtual int SetAutoAiOption(int /*option*/, int /*first*/, int /*value*/) { return 0; }
    virtual int SetAutoFollowName(const char* /*name*/) { return 0; }
    virtual int GetAutoFollowName(char* /*buffer*/, int /*size*/) { return 0; }
    virtual int SetAutoMoveTarget(const KAutoMoveTarget* /*target*/) { return 0; }
    virtual int SetAutoMovePoint(int /*index*/, int /*x*/, int /*y*/) { return 0; }
    virtual int GetAutoMoveTarget(KAutoMoveTarget* /*target*/) { return 0; }
    virtual int SetAutoRoute(const KAutoRoute* /*route*/) { return 0; }
    virtual int StopAutoPath() { return 0; }
    // The client's hand skills changed: pick the fight skill again.
    virtual void OnHandSkillChanged() {}

protected:
    ~IAutoPlayModule() = default;
};
