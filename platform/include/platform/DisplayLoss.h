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
#pragma once

namespace plat {

// `display` names the display that went (":0").  Null: no hook.
using DisplayLostHook = void (*)(const char* display);
// Sets the hook (null: none; the platform then says in one line that the
// display went).  Returns the one set before.
DisplayLostHook SetDisplayLostHook(DisplayLostHook hook);

// True once the display's connection was lost.
bool DisplayLost();

// The process status when the display's connection was lost.
constexpr int kDisplayLostStatus = 1;

}  // namespace plat
