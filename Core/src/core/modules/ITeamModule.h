// The player's team.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class ITeamModule {
public:
    virtual void Clear() {}

    // Shell operations (core/CoreShellList.inc); TeamAction answers the ids
    // no per-id handler took.
    virtual int TeamAction(int /*id*/, intptr_t /*record*/, intptr_t /*param*/) { return 0; }
    virtual int ApplyJoinTeam(const KUiPlayerRef* /*player*/) { return 0; }

protected:
    ~ITeamModule() = default;
};
