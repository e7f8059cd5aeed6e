/*
 * Wraps POSIX file calls for looking at, reading, renaming and removing files and folders, and
 * replaces whole files so that a reader finds the old or the new content. ReplaceFileWhole writes
 * and syncs a temporary beside the target, then renames it over. A process that ended midway
 * leaves such a temporary, which RemoveLeftoverTemporaries later recognises by the process id in
 * its name. Tests set a step and an error in two shared atomics to make a write fail there.
 */
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ProcessInfo.h"

namespace plat {

// lstat does not follow links, so a link with a missing target still counts as existing.
bool PathExists(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// Follows links. The stamp is the folder's modification time, written only on success; it changes
// when entries are added, removed or renamed.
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
    // Null or a failing fstat also answers true, so that only a file known not to be a folder gets
    // false.
    return !file || fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode);
}

// Reads exactly size bytes or returns false, and then the buffer may be partly filled. pread
// leaves the file's own position alone.
bool ReadFileAt(std::FILE* file, uint64_t offset, void* buffer, size_t size) {
    if (!file || (!buffer && size) || offset > static_cast<uint64_t>(INT64_MAX)) return false;
    const int fd = fileno(file);
    auto* p = static_cast<char*>(buffer);
    while (size) {
        const ssize_t got = pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

int64_t OpenFileSize(std::FILE* file) {
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0 || st.st_size < 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// "." and ".." are in the list, which is unsorted; a folder that cannot be opened gives an empty
// one.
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
    // A taken name is a final no; other errors may only mean that links are not supported here.
    if (errno == EEXIST) return false;
    // File systems without hard links: check, then rename.
    if (PathExists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Replaces an existing target in one step; both paths must be on the same file system.
bool RenameReplacing(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

std::atomic<int> g_failingStep{0};
// 0 means that no step fails, whatever g_failingStep holds.
std::atomic<int> g_failingError{0};

// The error a test asked the step to fail with; 0 when it goes ahead.
int InjectedFailure(WriteStep step) {
    return g_failingStep.load(std::memory_order_relaxed) == static_cast<int>(step)
               ? g_failingError.load(std::memory_order_relaxed)
               : 0;
}

bool WriteAll(int fd, const char* data, size_t size, int* error) {
    while (size) {
        // One call may take less than asked, so the data goes in pieces of at most 1 GiB: 2.5 GiB
        // needs at least three writes.
        const ssize_t n = ::write(fd, data, std::min<size_t>(size, size_t{1} << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool EndsWith(const char* name, const char* suffix) {
    const size_t n = std::strlen(name), s = std::strlen(suffix);
    return n > s && std::strcmp(name + n - s, suffix) == 0;
}

// The temporaries of whole-file writes: "<file>.<process id>-<number>.tmp".
std::atomic<unsigned> g_temporaryNumber{0};

// Stays in the target's own folder, as rename cannot cross file systems.
std::string TemporaryName(const std::string& path, unsigned number) {
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(number) + kReplaceTemporarySuffix;
}

// The process that made the temporary called name; 0 when name is not one.
pid_t MakerOfTemporary(const char* name) {
    if (!EndsWith(name, kReplaceTemporarySuffix)) return 0;
    const std::string stem(name, std::strlen(name) - std::strlen(kReplaceTemporarySuffix));
    const size_t dot = stem.rfind('.');
    const size_t dash = stem.rfind('-');
    // In "save.dat.1234-7" the last dot is at 8 and the dash at 13, so the digits at 9 to 12 are
    // the id 1234. The checks demand a file name before the dot and at least one character on each
    // side of the dash.
    if (dot == std::string::npos || dot == 0 || dash == std::string::npos || dash < dot + 2 || dash + 1 == stem.size())
        return 0;
    const auto digits = [&](size_t from, size_t to) {
        // Ten digits hold any 32-bit number and keep atoll from overflowing.
        return to - from <= 10 && std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(from),
                                               stem.begin() + static_cast<std::ptrdiff_t>(to),
                                               [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(dot + 1, dash) || !digits(dash + 1, stem.size())) return 0;
    const long long pid = std::atoll(stem.c_str() + dot + 1);
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// Takes over dirFd and closes it on both paths. depth counts the folder levels still to go down: 0
// cleans this folder only.
void RemoveLeftoversAt(int dirFd, int depth) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            // A save that still runs in another program keeps its own.
            const pid_t maker = MakerOfTemporary(name);
            if (maker && !ProcessIsRunning(maker)) ::unlinkat(dirFd, name, 0);
        }
        else if (S_ISDIR(st.st_mode) && depth > 0) folders.emplace_back(name);
    }
    for (const std::string& name : folders) {
        // A folder swapped for a link since the listing is not entered.
        const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) RemoveLeftoversAt(sub, depth - 1);
    }
    ::closedir(dir);
}

}  // namespace

// Returns the failed step with its errno, or a default result on success. Until the rename the
// file at path is untouched, so a failure before it loses nothing.
WriteResult ReplaceFileWhole(const std::string& path, const void* data, size_t size, bool privateFile) {
    if (path.empty() || path.back() == '/' || (!data && size)) return {WriteStep::Create, EINVAL};
    struct stat old {};
    // stat follows a link to learn the mode, but the rename replaces the link itself.
    const bool replacing = !privateFile && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A temporary of this write's own: another program saving the same file
    // at the same moment has its own, so each renames whole what it wrote.
    // Made afresh, never through a link; a name taken goes to the next.
    std::string temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 64; ++tries) {
        temporary = TemporaryName(path, g_temporaryNumber.fetch_add(1, std::memory_order_relaxed));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privateFile ? 0600 : 0666);
        // Only a taken name is worth another number.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return {WriteStep::Create, errno};
    // error is passed by value, before close and unlink can change errno. fd is -1 once closed, so
    // it is not closed twice.
    auto abandon = [&](WriteStep step, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return WriteResult{step, error ? error : EIO};
    };
    // The mode asked at creation is narrowed by the umask; a private file
    // must be 0600 before its content is there.
    if (privateFile && ::fchmod(fd, 0600) != 0) return abandon(WriteStep::Create, errno);
    // The new file takes the permissions of the old one, which a rename alone would lose.
    if (replacing) ::fchmod(fd, old.st_mode & 07777);
    if (const int error = InjectedFailure(WriteStep::Create)) return abandon(WriteStep::Create, error);

    int error = 0;
    const auto* bytes = static_cast<const char*>(data);
    if (const int injected = InjectedFailure(WriteStep::Write)) {
        // Writes half first, 5 of 10 bytes, so that a test meets a partly written temporary.
        WriteAll(fd, bytes, size / 2, &error);
        return abandon(WriteStep::Write, injected);
    }
    if (!WriteAll(fd, bytes, size, &error)) return abandon(WriteStep::Write, error);
    if (const int injected = InjectedFailure(WriteStep::Sync)) return abandon(WriteStep::Sync, injected);
    // Must come before the rename: after a crash the new name could otherwise stand for content
    // that never reached the disk.
    if (::fsync(fd) != 0) return abandon(WriteStep::Sync, errno);
    // A failing close may be the first to report that the data did not
    // reach the disk.
    const int closed = ::close(fd);
    // Saved at once, before later calls change errno.
    const int closeError = errno;
    fd = -1;
    if (const int injected = InjectedFailure(WriteStep::Close)) return abandon(WriteStep::Close, injected);
    if (closed != 0) return abandon(WriteStep::Close, closeError);
    if (const int injected = InjectedFailure(WriteStep::Rename)) return abandon(WriteStep::Rename, injected);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return abandon(WriteStep::Rename, errno);
    // The entry's change; a folder that cannot be synced leaves the new file
    // in place all the same.
    SyncFolderOf(path);
    return {};
}

void InjectWriteFailureForTests(WriteStep step, int error) {
    // One step at a time can fail; error 0 turns the failure off again.
    g_failingError.store(error, std::memory_order_relaxed);
    g_failingStep.store(static_cast<int>(step), std::memory_order_relaxed);
}

std::string SystemErrorText(int error) {
    char buf[256];
    // This is the GNU strerror_r, which returns the text and may not use buf at all.
    return strerror_r(error, buf, sizeof(buf));
}

WriteTrouble TroubleOfWriteError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return WriteTrouble::NoRoom;
        case EACCES:
        case EPERM:
        case EROFS: return WriteTrouble::NoRight;
        default: return WriteTrouble::Other;
    }
}

void RemoveLeftoverTemporaries(const std::string& folder, int levels) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are gone by now, since with one the open would follow a link despite
    // O_NOFOLLOW.
    if (path.empty() || levels < 0) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) RemoveLeftoversAt(fd, levels);
}

// False when the folder exists already; missing parents are not made.
bool MakeFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0777) == 0; }

bool MakePrivateFolder(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0700) == 0; }

// Checks and changes the one opened folder, so a path switched in between does not matter; a link
// or another user's folder is refused.
bool SetPrivateFolderMode(const std::string& path) {
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

std::string WorkingFolder() {
    std::string buf(4096, '\0');
    if (!getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    // No bits for group or others: 0700 passes, 0750 leaves 050 and fails.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A folder that is set but not private counts as unset.
    if (!runtime || !*runtime || !IsPrivateFolder(runtime)) return {};
    return runtime;
}

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// True means that the folder was opened and read; single files may still be there. Subfolders and
// links stay.
bool DeleteRegularFilesIn(const std::string& folder) {
    std::string path = folder;
    // A trailing separator would make the system follow a link in the
    // folder's place.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty()) return false;
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return false;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
    return true;
}

bool RemoveEmptyFolder(const std::string& path) { return !path.empty() && ::rmdir(path.c_str()) == 0; }

}  // namespace plat
