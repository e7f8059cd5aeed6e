// Local stream sockets: a listening socket at a path in the file system that
// only programs of the same user may talk to, and the connections it takes.
// Everything here is non-blocking; results are plain values.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Socket.h"

namespace plat {

// One accepted connection, always non-blocking.
class LocalStream {
public:
    LocalStream() = default;
    ~LocalStream();
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;
    LocalStream(LocalStream&& o) noexcept;
    LocalStream& operator=(LocalStream&& o) noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    // One receive or send call: Ok, WouldBlock, Closed (receive only) or a
    // failure.  Send never raises SIGPIPE.
    NetResult Receive(void* buffer, size_t size);
    NetResult Send(const void* data, size_t size);
    void Close();

private:
    explicit LocalStream(int fd) : fd_(fd) {}
    friend class LocalListener;
    int fd_ = -1;
};

class LocalListener {
public:
    LocalListener() = default;
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Listens at path; the socket is made with no access for other users.  A
    // socket of this user's left at path by an earlier run is replaced;
    // anything else there, or a path too long for a socket, makes it fail.
    bool Listen(const std::string& path, int backlog = 8);
    // Takes one waiting connection without waiting; the result is closed when
    // none waits.  Connections whose peer runs as another user, or whose user
    // cannot be told, are closed unheard and skipped.
    LocalStream AcceptSameUser();
    // Stops listening and removes the socket from the file system.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
};

// Removes path when it is a local socket owned by this user (one left behind
// by an earlier run).  True when removed.
bool RemoveOwnLocalSocket(const std::string& path);

}  // namespace plat
