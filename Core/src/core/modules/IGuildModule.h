// The player's guild.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IGuildModule {
public:
    // Shell operations (core/CoreShellList.inc); GuildAction answers the ids
    // no per-id handler took.
    virtual int GuildAction(int /*id*/, intptr_t /*record*/, intptr_t /*param*/) { return 0; }
    virtual int ApplyJoinGuild(const KUiPlayerRef* /*player*/) { return 0; }

    // The lord's name of the player's territory ("" when none).
    virtual const char* LordName() { return ""; }
    // The player record is reset: the membership goes.
    virtual void ResetPlayer() {}

protected:
    ~IGuildModule() = default;
};
