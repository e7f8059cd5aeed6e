// Losing the display: the X server the main window is on ends (a desktop
// log-out, a crash of the display server) while the program runs.
//
// The connection cannot come back, and nothing may wait on it any more: the
// platform layer stops touching the display at once (window and display
// calls then do nothing), calls the program's hook on the thread that found
// the connection gone, and ends the process with status 1 when the hook
// returns, without the destructors of static objects (a window or renderer
// destroyed there would reach the dead connection).  The hook saves what can
// be saved without the display; should it take longer than a few seconds,
// the process ends all the same, saying so.  A window on an X display has
// the process ignore SIGPIPE (unless the program handles it), so that a
// write to the gone server is found as a loss like any other call.
//
// The main window destroyed by another program (a client of the X server
// that destroys windows it does not own, as `xdotool windowclose` does) is
// lost the same way: the window cannot come back either.  The X server
// tells it as an error of a request naming the window; the platform finds
// it in the window's pump (or a present), and from there goes the same way.
// Any other X protocol error is told once on standard error and the program
// goes on: none ends it.
#pragma once

namespace plat {

enum class DisplayLoss {
    ConnectionEnded,  // the connection to the X server ended
    WindowDestroyed,  // the main window was destroyed by another program
};

// `display` names the display (":0"), `what` what was lost.  Null: no hook.
using DisplayLostHook = void (*)(const char* display, DisplayLoss what);
// Sets the hook (null: none; the platform then says in one line what
// went).  Returns the one set before.
DisplayLostHook SetDisplayLostHook(DisplayLostHook hook);

// True once the display's connection (or the main window) was lost.
bool DisplayLost();

// The process status when the display's connection (or the main window)
// was lost.
constexpr int kDisplayLostStatus = 1;

}  // namespace plat
