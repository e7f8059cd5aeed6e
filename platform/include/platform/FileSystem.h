// The file-system services the engine's file layer needs beyond reading and
// writing open files: whether a path exists, folder listings with their
// modification stamp, removing, renaming without replacing, making a folder
// and the working folder.  Paths are native ('/'-separated) byte strings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// When a folder's entries last changed; two stamps compare equal while the
// folder's entries stay the same.
struct FolderStamp {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FolderStamp& o) const { return seconds == o.seconds && nanoseconds == o.nanoseconds; }
    bool operator!=(const FolderStamp& o) const { return !(*this == o); }
};

// True when something (a file, a folder, a link even to nothing) is there.
bool PathExists(const std::string& path);
// True when path is a folder; its stamp goes to stamp when given.
bool IsFolder(const std::string& path, FolderStamp* stamp = nullptr);
// True when path is there and is not a folder.
bool IsFileNotFolder(const std::string& path);
// True when the open file is a folder (or cannot be examined).
bool IsOpenFileFolder(std::FILE* file);
// The size in bytes of an open file; -1 when it cannot be told.
int64_t OpenFileSize(std::FILE* file);
// The names in a folder ("." and ".." included), in the system's order; empty
// when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);
// Removes a file.  True on success.
bool RemoveFile(const std::string& path);
// Renames from to to, never replacing an existing to.  True on success.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Makes one folder (its parent must exist).  True when made; false when it
// exists already or cannot be made.
bool MakeFolder(const std::string& path);
// The process's working folder ("." when it cannot be told).
std::string WorkingFolder();

}  // namespace plat
