#include "platform/ProcessInfo.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <mutex>

namespace plat {
namespace {
std::mutex g_lock;
std::string g_override;

// 1 while a request waits to be taken.  Only the handler and
// TakeTerminationRequest touch it; the signal may come on any of the
// program's threads, so it is an atomic (lock-free: safe in a handler).
std::atomic<int> g_termination{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnTerminationSignal(int sig) {
    if (g_termination.exchange(1) != 0) {
        // Asked again before the program took the first request (it hangs):
        // the default action, as if nothing were watched.
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

std::string ReadExeDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "./";
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}
}  // namespace

std::string ProgramDir() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_override.empty()) return g_override;
    static const std::string dir = ReadExeDir();
    return dir;
}

void SetProgramDirForTests(const std::string& dir) {
    std::lock_guard<std::mutex> g(g_lock);
    g_override = dir;
    if (!g_override.empty() && g_override.back() != '/') g_override += '/';
}

uint32_t UserId() { return static_cast<uint32_t>(::geteuid()); }

int ProcessId() { return static_cast<int>(::getpid()); }

bool ProcessIsRunning(int pid) {
    if (pid <= 0) return false;
    // A process of another user answers "not permitted" but is there.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

void WatchTerminationRequests() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TakeTerminationRequest() {
    // Asked every pass of the loop: a plain read while nothing waits.
    return g_termination.load(std::memory_order_relaxed) != 0 && g_termination.exchange(0) != 0;
}

}  // namespace plat
