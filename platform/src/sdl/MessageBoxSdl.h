// The native box behind plat::ShowMessageBox, replaceable so that tests can
// see when and how the real backend asks for one.
#pragma once

#include <string>

namespace plat::detail {

// Shows the box; 0 when it was shown.
using NativeBoxFn = int (*)(const std::string& title, const std::string& text);
// Puts `fn` in place (null: the SDL box) and gives back the one before.
NativeBoxFn SetNativeBox(NativeBoxFn fn);
// Whether the video system is up (a box can be shown only then).
bool VideoIsUp();

}  // namespace plat::detail
