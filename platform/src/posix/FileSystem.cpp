#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path, FolderStamp* stamp) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (stamp) {
        stamp->seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
        stamp->nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    }
    return true;
}

bool IsFileNotFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsOpenFileFolder(std::FILE* file) {
    struct stat st;
    return !file || fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode);
}

int64_t OpenFileSize(std::FILE* file) {
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || st.st_size < 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.empty() ? "." : folder.c_str())) {
        while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // A hard link fails when the target exists, so nothing is overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links: check, then rename.
    if (PathExists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

std::string WorkingFolder() {
    std::string buf(4096, '\0');
    if (!getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

}  // namespace plat
