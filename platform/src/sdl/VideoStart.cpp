#include "sdl/VideoStart.h"

#include <SDL.h>

#include <cstdlib>

#include "posix/SdlSessionBus.h"
#include "posix/SessionBus.h"
#include "posix/XErrors.h"

namespace plat::detail {
namespace {

// SDL's drivers that open no window anyone can see.
bool Windowless(const char* driver) {
    return SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0;
}

// Whether SDL_VIDEODRIVER (or the same hint set by the program) names the
// driver; it may list several, separated by commas.
bool Asked(const char* driver) {
    const char* list = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!list) return false;
    const size_t n = SDL_strlen(driver);
    for (const char* p = list; *p;) {
        const char* comma = SDL_strchr(p, ',');
        const size_t len = comma ? static_cast<size_t>(comma - p) : SDL_strlen(p);
        if (len == n && SDL_strncasecmp(p, driver, n) == 0) return true;
        if (!comma) break;
        p = comma + 1;
    }
    return false;
}

// Whether a Wayland server could be found at all: through a socket handed
// down, a socket path, or the runtime folder.  Without one, the Wayland
// library would say on standard error that it found none.
bool WaylandToFind() {
    const char* socket = std::getenv("WAYLAND_SOCKET");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (socket && *socket) || (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

}  // namespace

std::string NoDisplayText(const char* display) {
    if (!display) return "no X display could be opened (DISPLAY is not set); set DISPLAY to a running X server";
    if (!*display) return "no X display could be opened (DISPLAY is empty); set DISPLAY to a running X server";
    return std::string("no X display \"") + display + "\" could be opened; set DISPLAY to a running X server";
}

bool StartVideo(std::string& error) {
    // SDL's own calls on the session bus wait on this thread, its greeting
    // without end on a bus that never answers: it is given the bus only when
    // the bus answers at once.  A window nobody sees needs none.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && Windowless(asked))
        KeepSessionBusFromSdl();
    else
        OfferSessionBusToSdl();
    // With no driver asked for and no Wayland server to find, the X server
    // and the console's screen are the ones tried.
    const bool xOrConsole = !SDL_GetHint(SDL_HINT_VIDEODRIVER) && !WaylandToFind() &&
                            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm") == SDL_TRUE;
    // SDL's X11 video keeps the X error handler it finds as it starts and
    // puts it back as it ends: the platform's, not Xlib's default, which
    // ends the program at the first refused request.
    InstallXErrorHandler();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Asked for X alone, SDL's own text does not say which display.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        error = xOrConsole || (asked && SDL_strcasecmp(asked, "x11") == 0) ? NoDisplayText(std::getenv("DISPLAY"))
                                                                           : std::string(SDL_GetError());
        if (xOrConsole) SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !Windowless(driver) || Asked(driver)) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = NoDisplayText(std::getenv("DISPLAY"));
    return false;
}

}  // namespace plat::detail
