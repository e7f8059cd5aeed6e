// Emptying the per-user folders: only regular files go, symbolic links and
// sub-folders are never entered or followed.
#include <string>

#include "engine/KFilePath.h"
#include "platform/FileSystem.h"
#include "services/KUiContext.h"

void DeleteFolderFiles(const char* gamePath, bool removeFolder) {
    if (!gamePath || !*gamePath) return;
    std::string relative = gamePath;
    if (relative.find("..") != std::string::npos) return;
    char full[KFILE_PATH_MAX];
    if (!g_GetFullPath(full, sizeof(full), gamePath)) return;
    std::string native = full;
    for (char& c : native)
        if (c == '\\') c = '/';
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (!plat::DeleteRegularFilesIn(native)) return;
    if (removeFolder) plat::RemoveEmptyFolder(native);
}
