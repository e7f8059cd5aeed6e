// The player's guild.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IGuildModule {
public:
    // Shell operation (core/CoreShellList.inc).
    virtual int ApplyJoinGuild(const KUiPlayerRef* /*player*/) { return 0; }

    // The lord's name of the player's territory ("" when none).
    virtual const char* LordName() { return ""; }
    // The player record is reset: the membership goes.
    virtual void ResetPlayer() {}
    // The second text of the territory record (32 bytes; "" for non-members),
    // copied cut and terminated into the buffer.
    virtual void GetSecondText(char* buffer, int size) {
        if (buffer && size > 0) buffer[0] = '\0';
    }
    // The player's guild id (0: none).
    virtual uint32_t GuildId() { return 0; }

protected:
    ~IGuildModule() = default;
};
