/*
 * Brings one folder's files in step with another's, opens web addresses and finds the user's
 * desktop folder. The folder functions list both sides through Dir, match names without ASCII case
 * and work relative to the open descriptors. OpenUrl checks the address first, then either records
 * it for tests under the null backend or starts xdg-open from PATH, with a detached thread waiting
 * for it to end.
 */
#include "platform/Desktop.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Backend.h"
#include "posix/ProgramPath.h"
#include "posix/SessionBus.h"


namespace plat {
namespace {

// Folds ASCII only; the bytes of other UTF-8 characters pass unchanged, so those letters match
// only in the same case.
std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Owns a folder's descriptor. Work relative to it stays in the same folder even if its path is
// renamed meanwhile. Check ok() before use.
class Dir {
public:
    explicit Dir(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Dir() {
        if (fd_ >= 0) close(fd_);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
    int fd() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

    // Every entry but "." and "..", with its own (not followed) status.
    std::map<std::string, struct stat> Entries() const {
        std::map<std::string, struct stat> out;
        // closedir closes the descriptor it was given, so it gets a duplicate and fd_ stays open.
        // Both share one read position: list a Dir once, as a second listing would start at the
        // end.
        const int dupFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (dupFd < 0) return out;
        DIR* d = fdopendir(dupFd);
        if (!d) {
            close(dupFd);
            return out;
        }
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            struct stat st;
            if (fstatat(fd_, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) out.emplace(e->d_name, st);
        }
        closedir(d);
        return out;
    }

private:
    int fd_;
};

// CopyOne gives the copy its source's time, so equal times to the nanosecond mark a file as
// already copied.
bool SameTime(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Copies one regular file between the folders through a temporary file that
// is renamed over the target name.
bool CopyOne(const Dir& from, const std::string& name, const struct stat& st, const Dir& to,
             const std::string& targetName) {
    const int in = openat(from.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    struct stat now;
    // The name may stand for something else than when the folder was listed, so the open file
    // itself is checked.
    if (fstat(in, &now) != 0 || !S_ISREG(now.st_mode)) {
        close(in);
        return false;
    }
    static std::atomic<unsigned> counter{0};
    const std::string tmp = ".vy-copy-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int out = openat(to.fd(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(in, buf, sizeof(buf));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            // write may take only part of the block; done moves on until all n bytes are out.
            const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    if (ok) {
        // The time comes from the listing, not from now: a source changed since then has a
        // different time and is copied again at the next update.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = futimens(out, times) == 0;
        // Adds read and write for the owner: source mode 0444 becomes 0644.
        fchmod(out, (st.st_mode & 0777) | S_IRUSR | S_IWUSR);
    }
    if (close(out) != 0) ok = false;
    // Only a complete, closed copy takes the target name; after a failure the old target is
    // untouched.
    if (ok) ok = renameat(to.fd(), tmp.c_str(), to.fd(), targetName.c_str()) == 0;
    if (!ok) unlinkat(to.fd(), tmp.c_str(), 0);
    return ok;
}

std::mutex g_urlLock;
std::vector<std::string> g_urls;

}  // namespace

std::string detail::FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty and relative entries are passed over, so a program in the working folder is not
        // picked up through them.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

namespace {

bool IsWebAddress(const std::string& url) {
    const std::string l = Lower(url);
    const size_t scheme = l.rfind("http://", 0) == 0 ? 7 : l.rfind("https://", 0) == 0 ? 8 : 0;
    if (scheme == 0 || url.size() == scheme) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

int UpdateFolderFiles(const std::string& from, const std::string& to) {
    Dir src(from), dst(to);
    if (!src.ok() || !dst.ok()) return 0;
    const auto targets = dst.Entries();
    std::map<std::string, std::string> byLower;
    // When target names differ only in case, the first in byte order is used.
    for (const auto& [name, st] : targets) byLower.emplace(Lower(name), name);
    int copied = 0;
    for (const auto& [name, st] : src.Entries()) {
        if (!S_ISREG(st.st_mode)) continue;  // folders, links and devices stay out
        std::string targetName = name;
        if (const auto it = byLower.find(Lower(name)); it != byLower.end()) {
            // The existing spelling is kept: Readme.txt replaces README.TXT under that name,
            // rather than adding a second file.
            targetName = it->second;
            const struct stat& have = targets.at(targetName);
            if (S_ISDIR(have.st_mode)) continue;
            if (S_ISREG(have.st_mode) && SameTime(have, st)) {
                if (!(have.st_mode & S_IWUSR)) fchmodat(dst.fd(), targetName.c_str(), have.st_mode | S_IWUSR, 0);
                continue;
            }
        }
        if (CopyOne(src, name, st, dst, targetName)) ++copied;
    }
    return copied;
}

int DeleteFilesMissingFrom(const std::string& folder, const std::string& reference) {
    Dir dir(folder), ref(reference);
    if (!dir.ok()) return 0;
    std::map<std::string, bool> keep;
    // A reference that cannot be opened counts as empty, so all entries but folders are up for
    // deletion then.
    if (ref.ok())
        for (const auto& [name, st] : ref.Entries()) keep.emplace(Lower(name), true);
    int deleted = 0;
    for (const auto& [name, st] : dir.Entries()) {
        if (S_ISDIR(st.st_mode) || keep.count(Lower(name))) continue;
        if (unlinkat(dir.fd(), name.c_str(), 0) == 0) ++deleted;
    }
    return deleted;
}

OpenUrlResult OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) return OpenUrlResult::Refused;
    if (CurrentBackend() == Backend::Null) {
        std::lock_guard<std::mutex> g(g_urlLock);
        g_urls.push_back(url);
        return OpenUrlResult::Started;
    }
    const std::string opener = detail::FindOnPath("xdg-open");
    if (opener.empty()) return OpenUrlResult::NoOpener;
    std::string arg0 = "xdg-open";
    std::string arg1 = url;
    // The address travels as one argument with no shell in between, so its characters need no
    // quoting.
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    detail::ChildEnvironment env;
    if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, env.Get()) != 0) return OpenUrlResult::NoOpener;
    // Reap the opener when it ends, without holding up the game.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return OpenUrlResult::Started;
}

// Empty when neither variable is set; the folder need not exist.
std::string UserDesktopFolder() {
    const char* xdg = std::getenv("XDG_DESKTOP_DIR");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return std::string(home) + "/Desktop";
}

namespace null {
std::vector<std::string> TakeOpenedUrls() {
    std::lock_guard<std::mutex> g(g_urlLock);
    std::vector<std::string> out;
    out.swap(g_urls);
    return out;
}
}  // namespace null

}  // namespace plat
