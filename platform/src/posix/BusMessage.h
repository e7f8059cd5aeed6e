// Small helpers of the platform's own session-bus work (internal to the
// platform layer): text the bus takes, a message kept for a scope, and the
// end of a private connection.
#pragma once

#include <dbus/dbus.h>

#include <string>
#include <utility>

namespace plat::detail {

// The largest message the platform's bus connections take.  What they are
// sent (a panel's calls, the answers and signals of the bus and of the
// notification server) is a few KiB at most; a larger message ends the
// connection at its first bytes, before it is read.
constexpr long kMaxBusMessageBytes = 64 * 1024;

// Text for the bus: valid UTF-8 or nothing (the library refuses other text).
inline const char* BusText(const std::string& s) {
    return dbus_validate_utf8(s.c_str(), nullptr) ? s.c_str() : "";
}

// A message of the library, let go with the object.
struct BusMessage {
    DBusMessage* m = nullptr;
    explicit BusMessage(DBusMessage* msg = nullptr) : m(msg) {}
    ~BusMessage() {
        if (m) dbus_message_unref(m);
    }
    BusMessage(BusMessage&& o) noexcept : m(std::exchange(o.m, nullptr)) {}
    BusMessage(const BusMessage&) = delete;
    BusMessage& operator=(const BusMessage&) = delete;
    BusMessage& operator=(BusMessage&&) = delete;
    explicit operator bool() const { return m != nullptr; }
};

// Closes a private connection and lets it go.
inline void CloseBusConnection(DBusConnection* c) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
}

}  // namespace plat::detail
