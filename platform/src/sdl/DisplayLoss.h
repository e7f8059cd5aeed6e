// The watch over the display's connection (internal to the SDL backend).
#pragma once

#include "platform/DisplayLoss.h"

namespace plat::detail {

// Called once SDL's video is up: on X11, losing the connection runs the
// display-lost path (platform/DisplayLoss.h) instead of Xlib's exit.
void WatchDisplayConnection();

}  // namespace plat::detail
