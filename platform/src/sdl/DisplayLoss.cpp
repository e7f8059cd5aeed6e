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
//
// The main window destroyed by another program goes the same way, from the
// window's pump or a present that finds it told by an X error: from there
// on no SDL video call is made (SDL would go on drawing into, and asking
// about, a window that is not there), the hook runs and the process ends.
#include "sdl/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/DisplayLoss.h"
#include "posix/XErrors.h"

namespace plat {
namespace {

std::atomic<DisplayLostHook> g_hook{nullptr};
std::atomic<bool> g_lost{false};
// The name of the display of the watched windows (":0").
std::mutex g_nameLock;
std::string g_displayName;
// This thread runs the display-lost path.
thread_local bool t_handling = false;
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

// What was lost is told (by the hook, or here), the hook runs, and the
// process ends.  `name` names the display.
[[noreturn]] void EndForLoss(const char* name, DisplayLoss what) {
    const DisplayLostHook hook = g_hook.load();
    if (!hook) {
        if (what == DisplayLoss::WindowDestroyed)
            std::fprintf(stderr, "The game's window on the display %s was destroyed by another program; the program ends.\n",
                         name);
        else
            std::fprintf(stderr, "The connection to the display %s was lost; the program ends.\n", name);
        EndProcess();
    }
    std::thread(EndWhenHookHangs).detach();
    hook(name, what);
    EndProcess();
}

int ConnectionLost(Display* display) {
    if (g_lost.exchange(true)) {
        // The hook reached the dead connection after all: end here.  Another
        // thread that finds it gone waits for the first one to end the process.
        if (t_handling) EndProcess();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    t_handling = true;
    const char* name = display ? DisplayString(display) : nullptr;
    EndForLoss(name ? name : "", DisplayLoss::ConnectionEnded);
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
    // Xlib's default for a refused request ends the program from inside
    // the call that found it; SDL's own, set as its video starts, ends in it.
    InstallXErrorHandler();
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

void WatchNativeWindow(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    if (const char* name = DisplayString(info.info.x11.display)) {
        std::lock_guard<std::mutex> g(g_nameLock);
        g_displayName = name;
    }
    WatchXWindow(info.info.x11.display, info.info.x11.window);
}

void ForgetNativeWindow(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || DisplayLost() || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    ForgetXWindow(info.info.x11.window);
}

namespace {
std::string WatchedDisplayName() {
    {
        std::lock_guard<std::mutex> g(g_nameLock);
        if (!g_displayName.empty()) return g_displayName;
    }
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}
}  // namespace

void CheckXErrors() {
    if (DisplayLost()) return;
    if (XWindowGone()) {
        // Only the first to find the loss acts (a connection that ends
        // meanwhile is the other way in).
        if (g_lost.exchange(true))
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        t_handling = true;
        const std::string name = WatchedDisplayName();
        EndForLoss(name.c_str(), DisplayLoss::WindowDestroyed);
    }
    XErrorRecord e;
    if (TakeXErrorToTell(&e)) {
        const std::string name = WatchedDisplayName();
        const char* what = XErrorName(e.code);
        std::fprintf(stderr,
                     "The display %s refused a request of the game (%s%s, request %d.%d, resource 0x%lx); the game "
                     "goes on.\n",
                     name.c_str(), what ? what : "error ", what ? "" : std::to_string(e.code).c_str(), e.request, e.minor,
                     e.resource);
    }
}

}  // namespace detail
}  // namespace plat
