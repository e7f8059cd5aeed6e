// The windows the end-to-end plays aim at and watch, by class name, and
// their controls by scheme section (main thread).  Apart from the world
// library's headers: some of its records bear a window's name.
#pragma once

#include <string>

class KWndWindow;

namespace e2e {

// A control of a shown window: "Main" is the window itself; a bar's buttons
// go by their sections.  Null when the window is not shown or has no such
// control.
KWndWindow* FindControl(const std::string& window, const std::string& section);

}  // namespace e2e
