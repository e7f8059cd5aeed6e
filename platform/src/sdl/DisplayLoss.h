// The watch over the display's connection (internal to the SDL backend).
#pragma once

#include "platform/DisplayLoss.h"

namespace plat::detail {

// Called once SDL's video is up: on X11, losing the connection runs the
// display-lost path (platform/DisplayLoss.h) instead of Xlib's exit, and
// the platform's handler takes X protocol errors (posix/XErrors.h).
void WatchDisplayConnection();

// The native window on X11 whose destruction by another program ends the
// process as a lost display does; forgotten before SDL destroys it.
void WatchNativeWindow(void* sdlWindow);
void ForgetNativeWindow(void* sdlWindow);

// Acts on the X errors kept since the last look, outside Xlib (a window's
// pump, a present): a watched window destroyed by another program runs the
// display-lost path and never returns; any other error is told once.
void CheckXErrors();

}  // namespace plat::detail
