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

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct DBusConnection;

namespace plat::detail {

// The session bus's address: the session's variable, else the bus of the
// user's runtime folder.  Never an address that would start a bus; empty
// when the session has none.
std::string SessionBusAddress();

// A connect to the session bus, made on a thread of its own: a connect
// waits for as long as the bus does not take it in (on a bus whose queue of
// connections is full, until that bus goes), and the window's thread never
// waits for it.  Going
// before the connect has finished leaves it to its thread, which closes
// what it makes.  At most kMaxWaiting connects wait at a time: a bus that
// never takes them in holds a thread for each.
class BusOpening {
public:
    static constexpr int kMaxWaiting = 4;
    // Starts connecting; Started() is false when no thread could be started,
    // or kMaxWaiting connects are still waiting.
    explicit BusOpening(const std::string& address);
    ~BusOpening();
    BusOpening(const BusOpening&) = delete;
    BusOpening& operator=(const BusOpening&) = delete;

    bool Started() const { return shared_ != nullptr; }
    // True once the connect has finished (waiting until `waitUntil` at
    // most): the connection, the caller's from then on, or null when the
    // connect failed, is in *conn.  Once only.
    bool Take(DBusConnection** conn, std::chrono::steady_clock::time_point waitUntil = {});

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Keeps the desktop's session bus variable and hides it from SDL.  Called
// before SDL's video starts; again, it keeps what the variable names now
// unless that is the hidden address.
void KeepSessionBusFromSdl();

// Gives SDL the desktop's session bus variable back, where it was hidden.
void GiveSessionBusToSdl();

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
