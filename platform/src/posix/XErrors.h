// X protocol errors (internal to the platform layer).
//
// Xlib reports a failed request to one handler for the whole process; its
// default prints the error and ends the program with exit(), from inside the
// Xlib call, so that static destructors run while windows they would touch
// are gone.  The platform's handler takes its place whenever a connection of
// the platform's starts (SDL's X11 video sets a handler of its own as it
// starts, and may set others for a moment, putting back what was there).  It
// never ends the program and calls no Xlib function (it runs inside one): it
// only sorts and keeps each error, for the owner of the connection to act on
// outside Xlib:
// - an error on a watched connection (a tray icon's own) is counted for it;
// - an error saying a watched window is not there (BadWindow or BadDrawable
//   naming it: another program destroyed it) marks the window gone;
// - any other is kept, the first one to be told once.
#pragma once

#include <X11/Xlib.h>

namespace plat::detail {

// Sets the platform's handler (again, when another took its place).
void InstallXErrorHandler();

// Errors on a connection of the platform's own, counted while it is
// watched.  Watching sets the handler.
void WatchXErrors(Display* display);
int XErrorsOn(Display* display);
void ForgetXErrors(Display* display);

// A window on `display` whose errors tell that it is gone.  Forget it before
// destroying it (its destruction's own errors are not another program's).
void WatchXWindow(Display* display, unsigned long window);
void ForgetXWindow(unsigned long window);
// True once an error said a watched window is gone.
bool XWindowGone();

struct XErrorRecord {
    int code = 0;     // the error code
    int request = 0;  // the major and minor opcodes of the failed request
    int minor = 0;
    unsigned long resource = 0;
};
// The first error of no watched connection or window, once: true and the
// error the first time there is one, false ever after.
bool TakeXErrorToTell(XErrorRecord* error);
// The name of a core protocol error ("BadValue"), or null.
const char* XErrorName(int code);

}  // namespace plat::detail
