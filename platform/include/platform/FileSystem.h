// The file-system services the engine's file layer needs beyond reading and
// writing open files: whether a path exists, folder listings with their
// modification stamp, removing, renaming without replacing, replacing a
// file whole, making a folder (also one only the user may enter), making a
// file only the user may read and the working folder.  Paths are native ('/'-separated) byte strings.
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
// Reads exactly size bytes at offset of an open file in one positioned read,
// leaving the file's own position and buffer alone.  False when fewer bytes
// were there or the read failed.
bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size);
// The names in a folder ("." and ".." included), in the system's order; empty
// when it cannot be read.
std::vector<std::string> ListFolder(const std::string& folder);
// Removes a file.  True on success.
bool RemoveFile(const std::string& path);
// Renames from to to, never replacing an existing to.  True on success.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames from to to in one step, replacing a file at to (a reader sees
// the old file or the new one, never a part).  True on success.
bool RenameReplacing(const std::string& from, const std::string& to);
// The steps of replacing a file whole, in their order.
enum class WriteStep { None, Create, Write, Sync, Close, Rename };
// What became of a whole-file write: the step that failed (None: the file
// is in place) and the system's error number.
struct WriteResult {
    WriteStep failed = WriteStep::None;
    int error = 0;
    explicit operator bool() const { return failed == WriteStep::None; }
};
// The suffix of the temporary files whole-file writes go through.
inline constexpr const char kReplaceTemporarySuffix[] = ".tmp";
// Replaces the file at path with size bytes of data, whole or not at all.
// The bytes go to a temporary beside it of this write's own, named path +
// ".<process id>-<number>.tmp" (two programs saving one file at once each
// write their own, and the one that renames last wins, whole), every write
// is checked, the file is synced and closed, and only then renamed over
// path; the folder is synced after.  On any failure
// the temporary file is removed and the file at path stays as it was.  The
// new file is 0600 when privateFile; otherwise it keeps the mode of the file
// it replaces (a new one: 0666 less the umask).
WriteResult ReplaceFileWhole(const std::string& path, const void* data, size_t size, bool privateFile = false);
// Tests: the given step of every following ReplaceFileWhole fails with
// error, after the steps before it were done for real (WriteStep::None:
// none fails).  A failing write has written part of the data.
void InjectWriteFailureForTests(WriteStep step, int error);
// The system's text for an error number (in English).
std::string SystemErrorText(int error);
// What a failed write's error number means to the one who saves: no room
// left (the disk, a quota, a file size limit), no right to write there (a
// read-only disk, the file's or folder's modes), or anything else.
enum class WriteTrouble { NoRoom, NoRight, Other };
WriteTrouble TroubleOfWriteError(int error);
// Removes the files killed whole-file writes left directly in folder and in
// its sub-folders levels deep: regular files named as ReplaceFileWhole names
// its temporaries, made by a process that no longer runs (a save still under
// way in another program keeps its own).  Other files stay; symbolic links
// are never followed nor removed.
void RemoveLeftoverTemporaries(const std::string& folder, int levels = 1);
// Makes one folder (its parent must exist).  True when made; false when it
// exists already or cannot be made.
bool MakeFolder(const std::string& path);
// Makes one folder only its owner may enter, read or write (mode 0700).
// True when made; false when something is there already or it cannot be made.
bool MakePrivateFolder(const std::string& path);
// Narrows an existing folder of this user's own to mode 0700.  A symbolic
// link at path is never followed; false for anything but such a folder.
bool SetPrivateFolderMode(const std::string& path);
// The process's working folder ("." when it cannot be told).
std::string WorkingFolder();
// True when path is a folder (not a link to one) owned by this user that
// nobody else may enter, read or write.
bool IsPrivateFolder(const std::string& path);
// The user's runtime folder ($XDG_RUNTIME_DIR) when it is set and private;
// empty otherwise.
std::string UserRuntimeFolder();
// The folder for temporary files: $TMPDIR when set, else /tmp.
std::string TempFolder();
// Removes the regular files directly in folder.  Symbolic links (also in the
// folder's own place), sub-folders and anything else stay untouched and are
// never followed.  False when folder cannot be opened as a folder.
bool DeleteRegularFilesIn(const std::string& folder);
// Removes an empty folder.  True on success.
bool RemoveEmptyFolder(const std::string& path);

}  // namespace plat
