// The player's repute with the camps of the world, and the repute settings.
#pragma once

#include "core/WorldModules.h"

class IReputeModule {
public:
    // Reads the repute settings table; 1 when it gave camps.
    virtual int LoadSettings() { return 0; }
    virtual void ClearSettings() {}
    // The player's level and points in a (camp, class); 0 when the server
    // told none.
    virtual int GetRepute(int /*camp*/, int /*cls*/, int* /*level*/, int* /*points*/) { return 0; }
    // A level's points to rise and the character level it requires; 0 when
    // the settings define no such level.
    virtual int GetLevelSetting(int /*camp*/, int /*cls*/, int /*level*/, int* /*levelUp*/, int* /*reqLevel*/) {
        return 0;
    }
    // The name of a camp (cls 0), class (level 0) or level; "" when none.
    virtual const char* GetName(int /*camp*/, int /*cls*/, int /*level*/) { return ""; }
    // The player record is reset: its repute goes.
    virtual void ResetPlayer() {}

protected:
    ~IReputeModule() = default;
};
