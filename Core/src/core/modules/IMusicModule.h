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
    // The world was entered: map music from now on, chosen at once.
    virtual void PlayStage(int /*mapId*/, uint32_t /*clock*/) {}
    // One file until it ends (scripts and the server's dialogues).
    virtual void PlayFile(const char* /*file*/) {}
    virtual void Stop() {}
    // The music volume option as stored (after the volume curve).
    virtual int Volume() { return 0; }

protected:
    ~IMusicModule() = default;
};
