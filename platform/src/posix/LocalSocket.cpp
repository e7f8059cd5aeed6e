/*
 * Non-blocking Unix domain stream sockets: a listener bound to a filesystem path hands out
 * connected streams whose peer runs under the same effective user. Each object owns at most one
 * descriptor, with -1 meaning none, and closes it when destroyed. Calls answer at once through a
 * NetResult or an empty stream, so the caller decides when to try again. Accepting yields nothing
 * until Listen has succeeded, and closing the listener also removes its path.
 */
#include "platform/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat {
namespace {

// Having to wait is an ordinary outcome, so its sysError is cleared to 0; the other outcomes keep
// the errno value.
NetResult Failure(int err) {
    NetResult r;
    r.sysError = err;
    if (err == EAGAIN || err == EWOULDBLOCK) {
        r.status = NetStatus::WouldBlock;
        r.sysError = 0;
    } else if (err == ECONNRESET || err == ECONNABORTED || err == EPIPE) {
        r.status = NetStatus::Reset;
    } else {
        r.status = NetStatus::Failed;
    }
    return r;
}

}  // namespace

LocalStream::~LocalStream() { Close(); }

LocalStream::LocalStream(LocalStream&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

LocalStream& LocalStream::operator=(LocalStream&& o) noexcept {
    if (this != &o) {
        Close();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

NetResult LocalStream::Receive(void* buffer, size_t size) {
    while (true) {
        const ssize_t got = ::recv(fd_, buffer, size, MSG_DONTWAIT);
        if (got > 0) return {NetStatus::Ok, static_cast<size_t>(got), 0};
        // On a stream 0 means the peer has finished sending, but recv also returns 0 for a size of
        // 0, so the buffer must not be empty.
        if (got == 0) return {NetStatus::Closed, 0, 0};
        if (errno != EINTR) return Failure(errno);
    }
}

NetResult LocalStream::Send(const void* data, size_t size) {
    while (true) {
        // Without MSG_NOSIGNAL a write to a peer that has gone would raise SIGPIPE, which ends the
        // process by default; with it the call fails with EPIPE, reported as Reset. A count below
        // size is still Ok, and the caller sends the rest.
        const ssize_t sent = ::send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) return {NetStatus::Ok, static_cast<size_t>(sent), 0};
        if (errno != EINTR) return Failure(errno);
    }
}

void LocalStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

LocalListener::~LocalListener() { Close(); }

bool LocalListener::Listen(const std::string& path, int backlog) {
    Close();
    sockaddr_un address {};
    // Strictly shorter than sun_path, because the copy below includes the terminating zero.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // bind refuses a path that exists, so a socket left over from an earlier run goes first. A
    // regular file or another user's socket stays, and bind then fails.
    RemoveOwnLocalSocket(path);
    // The socket file gets its mode at bind, so the mask keeps group and others out from its first
    // moment. The mask belongs to the whole process and is put back right after.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::umask(old);
    if (bound != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

LocalStream LocalListener::AcceptSameUser() {
    // A look first: a refused accept still makes and drops a whole socket
    // in the system, a look at the listener makes nothing.
    pollfd waiting{fd_, POLLIN, 0};
    if (fd_ < 0 || ::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & (POLLIN | POLLERR | POLLHUP)))
        return LocalStream();
    // A peer of another user is closed and the next in the queue is tried; an empty queue fails
    // with EAGAIN and ends the loop.
    while (fd_ >= 0) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            break;
        }
        ucred peer {};
        socklen_t size = sizeof(peer);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer) ||
            peer.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        return LocalStream(fd);
    }
    return LocalStream();
}

void LocalListener::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    fd_ = -1;
    path_.clear();
}

// lstat looks at the path itself, so a symbolic link to a socket does not count as one and is left
// in place.
bool RemoveOwnLocalSocket(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() &&
           ::unlink(path.c_str()) == 0;
}

}  // namespace plat
