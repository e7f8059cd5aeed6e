// Starting SDL's video for a window or the display (internal to the SDL
// backend).
#pragma once

#include <string>

namespace plat::detail {

// Starts SDL's video (one more reference, as SDL_InitSubSystem does).  When
// no display can be opened SDL falls back to a driver without a window; a
// game that nobody sees would then run on unseen, so that run is taken only
// when the environment asks for such a driver (SDL_VIDEODRIVER=dummy or
// offscreen).  Otherwise the video is given back and the result is false,
// with `error` naming the display that could not be opened and what to do.
bool StartVideo(std::string& error);

// The sentence that says no display could be opened: the X display named
// by `display` (null or empty: DISPLAY is not set) and what to do.
std::string NoDisplayText(const char* display);

}  // namespace plat::detail
