// A session bus that stops sending part way through a message, for tests.
#pragma once

#include <cstddef>
#include <memory>

namespace vytest {

// A relay, on a thread of its own, between the programs that connect to it
// and the session bus DBUS_SESSION_BUS_ADDRESS named when it was made
// (which then names the relay while it lives): a bus whose sending can be
// made to stop part way through a message.
class BusRelay {
public:
    BusRelay();
    ~BusRelay();
    BusRelay(const BusRelay&) = delete;
    BusRelay& operator=(const BusRelay&) = delete;
    bool Running() const;
    // The connections open now pass on at most `bytes` more bytes from the
    // bus to their programs, then nothing; later connections pass all.
    void HoldAfter(size_t bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vytest
