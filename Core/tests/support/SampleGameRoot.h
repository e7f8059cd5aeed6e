// The generated sample game folder (<build>/sample-game, the target
// sample-game) as the engine's root for one test, with its packages loaded
// as the game loads them; the earlier paths come back and the packages go
// when the object goes.
#pragma once

#include <string>

#include "engine/KFilePath.h"

class SampleGameRoot {
public:
    SampleGameRoot() = default;
    ~SampleGameRoot();
    SampleGameRoot(const SampleGameRoot&) = delete;
    SampleGameRoot& operator=(const SampleGameRoot&) = delete;

    // False, with the reason in *why, when the folder was not built or its
    // packages do not load.
    bool Enter(std::string* why);

private:
    bool entered_ = false, packages_ = false;
    char savedRoot_[KFILE_PATH_MAX] = {};
    char savedFile_[KFILE_PATH_MAX] = {};
};
