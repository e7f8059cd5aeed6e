/*
 * Turns engine folder names into native paths and passes them to the platform's folder update and
 * clean-up calls; a null or empty name makes either function return without touching the disk.
 */
#include "engine/KFolderCopy.h"

#include <string>

#include "../file/KFilePathInternal.h"
#include "platform/Desktop.h"

namespace {
std::string NativeFolder(const char* folder) { return kfile::NativePath(kfile::FullPath(folder)); }
}  // namespace

void g_UpdateFiles(const char* sourceFolder, const char* targetFolder) {
    if (!sourceFolder || !targetFolder || !*sourceFolder || !*targetFolder) return;
    plat::UpdateFolderFiles(NativeFolder(sourceFolder), NativeFolder(targetFolder));
}

void g_DeleteFiles(const char* folder, const char* referenceFolder) {
    if (!folder || !referenceFolder || !*folder || !*referenceFolder) return;
    plat::DeleteFilesMissingFrom(NativeFolder(folder), NativeFolder(referenceFolder));
}
