// The end of the display's connection, as Xlib reports it.
//
// Xlib calls its I/O error handler from the call that found the connection
// gone; the handler must not return (Xlib then exits the process, and static
// destructors that destroy windows through the dead connection wait for
// answers that never come).  This one never returns: it marks the display
// lost (from then on the window and the display make no SDL video call),
// runs the program's hook on the caller's stack, with the display unlocked
// as Xlib leaves it, and ends the process with _exit.  SIGPIPE is ignored
// so that a write to the gone server reaches the handler too.
#include "sdl/DisplayLoss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/DisplayLoss.h"

namespace plat {
namespace {

std::atomic<DisplayLostHook> g_hook{nullptr};
std::atomic<bool> g_lost{false};
// How long the hook may take before the process ends without it.
constexpr int kHookSeconds = 4;

[[noreturn]] void EndProcess() {
    // What the program printed is kept; nothing else of its end runs.
    std::fflush(nullptr);
    _exit(kDisplayLostStatus);
}

// The hook did not come back in time (it waits for something that never
// comes): the process ends without it.  Nothing here takes a lock the
// stuck thread may hold.
void EndWhenHookHangs() {
    std::this_thread::sleep_for(std::chrono::seconds(kHookSeconds));
    char line[128];
    const int n = std::snprintf(line, sizeof(line),
                                "The display was lost and saving did not finish within %d s; the program ends.\n",
                                kHookSeconds);
    if (n > 0) {
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, static_cast<size_t>(n));
    }
    _exit(kDisplayLostStatus);
}

int ConnectionLost(Display* display) {
    thread_local bool handling = false;
    if (g_lost.exchange(true)) {
        // The hook reached the dead connection after all: end here.  Another
        // thread that finds it gone waits for the first one to end the process.
        if (handling) EndProcess();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    handling = true;
    const char* name = display ? DisplayString(display) : nullptr;
    if (!name) name = "";
    const DisplayLostHook hook = g_hook.load();
    if (!hook) {
        std::fprintf(stderr, "The connection to the display %s was lost; the program ends.\n", name);
        EndProcess();
    }
    std::thread(EndWhenHookHangs).detach();
    hook(name);
    EndProcess();
}

}  // namespace

DisplayLostHook SetDisplayLostHook(DisplayLostHook hook) { return g_hook.exchange(hook); }

bool DisplayLost() { return g_lost.load(std::memory_order_relaxed); }

namespace detail {

void WatchDisplayConnection() {
    // Xlib's handler is one for the whole process; SDL's X11 driver may set
    // its own when it starts, so this one is set again after each start.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(&ConnectionLost);
    // A write that finds the server just gone fails with EPIPE, and Xlib
    // then calls the handler; SIGPIPE's default action would end the
    // process first, without the hook and what it saves.  A handler the
    // program set itself stays.
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
}

}  // namespace detail
}  // namespace plat
