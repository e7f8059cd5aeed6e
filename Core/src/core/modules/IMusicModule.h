// The map music.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IMusicModule {
public:
    virtual void Init() {}
    // Gives a volume already passed through the volume curve to the lent
    // music player as it stands.
    virtual void ApplyVolume(int /*curvedVolume*/) {}
    virtual void Update(int /*mapId*/, uint32_t /*clock*/) {}
    virtual void Stop() {}

protected:
    ~IMusicModule() = default;
};
