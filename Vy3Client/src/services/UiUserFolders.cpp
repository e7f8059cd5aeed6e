// Emptying the per-user folders: only regular files go, symbolic links and
// sub-folders are never entered or followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/KFilePath.h"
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
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The trailing
    // slashes have to be cut first, because a path ending in one would resolve the link.
    const int dirFd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    // On success the stream owns dirFd and closedir closes it; only after a failure must it be
    // closed by hand.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
    // Succeeds only on an empty folder, so one still holding a sub-folder or a link stays.
    if (removeFolder) ::rmdir(native.c_str());
}
