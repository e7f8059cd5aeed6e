// The desktop's session bus, kept from SDL (internal to the platform layer).
//
// SDL greets the session bus itself when its video starts, and later asks it
// about the screen saver and input methods, each time waiting on the calling
// thread: the greeting with no limit at all.  A bus that takes the connection
// in and never answers would hold the game before its window is ever seen.
// So SDL is given no session bus: before its video starts, the variable that
// names the bus is set, for the rest of the run, to an address that fails at
// once.  The platform's own bus work (the notification icon and its balloon,
// which never wait) and the programs the game starts still get the desktop's.
#pragma once

#include <string>
#include <vector>

namespace plat::detail {

// Keeps the desktop's session bus variable and hides it from SDL.  Called
// before SDL's video starts; again, it keeps what the variable names now
// unless that is the hidden address.
void KeepSessionBusFromSdl();

// The session bus variable as the desktop gave it (false when it gave none).
bool DesktopBusVariable(std::string* value);

// The environment for a program the game starts: the process's own, with
// the session bus variable as the desktop gave it.
class ChildEnvironment {
public:
    ChildEnvironment();
    char** Get() { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

}  // namespace plat::detail
