/*
 * Switches the engine's global paths to the sample folder, and undoes in the destructor just the
 * steps that Enter reached.
 */
#include "support/SampleGameRoot.h"

#include <filesystem>

#include "engine/KPakList.h"

bool SampleGameRoot::Enter(std::string* why) {
    const std::filesystem::path sample = std::filesystem::path(VY_BIN_DIR).parent_path() / "sample-game";
    // On failure the reason is written through `why`, which must not be null.
    if (!std::filesystem::exists(sample / "config.ini")) {
        *why = sample.string() + ": build the sample-game target";
        return false;
    }
    // Saved before the first change, since the destructor restores from these.
    g_GetRootPath(savedRoot_, sizeof savedRoot_);
    g_GetFilePath(savedFile_, sizeof savedFile_);
    entered_ = true;
    g_SetRootPath(sample.string().c_str());
    g_SetFilePath("\\");
    // The world's scripts are in the folder's package, as the game loads it.
    packages_ = true;
    if (g_LoadPackageFiles("\\package.ini", "Package") <= 0) {
        *why = "the sample folder's packages do not load";
        return false;
    }
    return true;
}

SampleGameRoot::~SampleGameRoot() {
    if (packages_) g_ClearPackageFiles();
    if (!entered_) return;
    g_SetRootPath(savedRoot_);
    g_SetFilePath(savedFile_);
}
