// The map (the sub-world set): the steps the shell drives each tick and at
// clean-up, and what the script context asks of it.
#pragma once

#include "core/WorldModules.h"

class IMapModule {
public:
    // Tick order: ProcessMessages, Pulse, then the scene's Pulse.
    virtual void ProcessMessages() {}
    virtual void Pulse() {}
    virtual void Clear() {}
    // The map id of a sub-world (0 when unknown).
    virtual int SubWorldMapId(int /*subWorld*/) { return 0; }

protected:
    ~IMapModule() = default;
};
