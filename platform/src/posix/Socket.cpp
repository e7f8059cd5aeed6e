/*
 * Wraps IPv4 TCP connections, a listener and a wake-up pipe over POSIX descriptors. The objects
 * own their descriptors and close them on destruction; a negative one means closed, and calls on
 * it fail or do nothing. Errors of connecting, receiving and sending pass through Fail, which
 * sorts errno into a NetStatus and keeps the raw number. Waits end in PollRetry, either for one
 * descriptor or, in SocketWait::Wait, for a socket and a wake pipe together. The pipe stays
 * readable until Drain empties it, so a woken thread has to drain before it waits again.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat {
namespace {

NetStatus StatusFor(int err) {
    switch (err) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have one value, a second case label for it would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
        return NetStatus::WouldBlock;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
        return NetStatus::Reset;
    case ECONNREFUSED:
        return NetStatus::Refused;
    case ETIMEDOUT:
        return NetStatus::TimedOut;
    default:
        return NetStatus::Failed;
    }
}

// The error comes in as an argument, so errno is read before a socket's destructor calls close()
// and may change it.
NetResult Fail(int err) {
    NetResult r;
    r.status = StatusFor(err);
    r.sysError = err;
    return r;
}

// poll() that restarts after signals, keeping the overall time limit roughly.
int PollRetry(pollfd* fds, nfds_t n, int timeoutMs) {
    for (;;) {
        int rc = ::poll(fds, n, timeoutMs);
        if (rc >= 0 || errno != EINTR) return rc;
    }
}

// Ok means only that poll() reported something. POLLERR and POLLHUP come unasked and count as Ok
// too, so the next call on the descriptor has to find the real error. A negative timeout waits
// without limit; 0 just looks.
NetStatus WaitFor(int fd, short events, int timeoutMs) {
    if (fd < 0) return NetStatus::Failed;
    pollfd p{fd, events, 0};
    int rc = PollRetry(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (rc < 0) return NetStatus::Failed;
    if (rc == 0) return NetStatus::TimedOut;
    if (p.revents & POLLNVAL) return NetStatus::Failed;
    return NetStatus::Ok;
}

}  // namespace

std::string NetErrorText(int sysError) {
    char buf[512];
    buf[0] = 0;
    // The GNU form may return a static string instead of filling buf.
    const char* text = strerror_r(sysError, buf, sizeof(buf));
    return text ? std::string(text) : std::string("Unknown error ") + std::to_string(sysError);
}

// A null output pointer makes this a plain check of the text. inet_pton wants all four decimal
// parts, so "127.1" is refused.
bool ParseDottedQuad(const char* text, uint32_t* addressNetworkOrder) {
    if (!text) return false;
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) return false;
    if (addressNetworkOrder) *addressNetworkOrder = a.s_addr;
    return true;
}

std::string ResolveHostIPv4(const char* host) {
    if (!host || !*host) return {};
    if (ParseDottedQuad(host, nullptr)) return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // With no socket type given, the list would repeat an address for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return {};
    std::string dotted;
    // The first IPv4 entry decides: the loop ends there even if its text could not be made, which
    // leaves the result empty.
    for (const addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text))) dotted = text;
        break;
    }
    ::freeaddrinfo(list);
    return dotted;
}

TcpSocket::~TcpSocket() { Close(); }

// The source is left at -1, so its destructor does not close the descriptor now owned here.
TcpSocket::TcpSocket(TcpSocket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& o) noexcept {
    if (this != &o) {
        // The descriptor held so far would leak if it were overwritten. The self check above keeps
        // this from closing the one about to be moved.
        Close();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

TcpSocket TcpSocket::Connect(const char* dottedQuad, uint16_t port, NetResult* result, int timeoutMs) {
    NetResult local;
    NetResult& r = result ? *result : local;
    r = NetResult{};
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (!ParseDottedQuad(dottedQuad, &sa.sin_addr.s_addr)) {
        r = Fail(EINVAL);
        return TcpSocket();
    }
    // From here s owns the descriptor, so every early return closes it.
    TcpSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.IsOpen()) {
        r = Fail(errno);
        return TcpSocket();
    }
    if (timeoutMs <= 0) {
        int rc;
        do {
            rc = ::connect(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        } while (rc < 0 && errno == EINTR);
        if (rc < 0) {
            r = Fail(errno);
            return TcpSocket();
        }
    } else {
        // connect() itself has no time limit, so it is only started here and the waiting is left
        // to poll().
        s.SetNonBlocking(true);
        if (::connect(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) < 0) {
            // Neither error ends the attempt: it goes on in the background, and its outcome is
            // read below.
            if (errno != EINPROGRESS && errno != EINTR) {
                r = Fail(errno);
                return TcpSocket();
            }
            NetStatus w = s.WaitWritable(timeoutMs);
            if (w != NetStatus::Ok) {
                r = Fail(w == NetStatus::TimedOut ? ETIMEDOUT : EIO);
                return TcpSocket();
            }
            // A refused connection makes the socket writable as well, so only SO_ERROR tells
            // success from failure. ECONNREFUSED found here becomes NetStatus::Refused.
            int err = 0;
            socklen_t len = sizeof(err);
            if (getsockopt(s.fd_, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
            if (err != 0) {
                r = Fail(err);
                return TcpSocket();
            }
        }
        s.SetNonBlocking(false);
    }
    r.status = NetStatus::Ok;
    return s;
}

bool TcpSocket::SetNonBlocking(bool on) {
    if (fd_ < 0) return false;
    int flags = fcntl(fd_, F_GETFL, 0);
    if (flags < 0) return false;
    // Changes one bit of the flags just read, so that the others survive.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd_, F_SETFL, flags) == 0;
}

bool TcpSocket::SetNoDelay(bool on) {
    int v = on ? 1 : 0;
    return fd_ >= 0 && setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v)) == 0;
}

bool TcpSocket::SetReceiveBufferSize(int bytes) {
    return fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) == 0;
}

NetResult TcpSocket::Receive(void* buffer, size_t size) {
    if (fd_ < 0) return Fail(EBADF);
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n > 0) return NetResult{NetStatus::Ok, static_cast<size_t>(n), 0};
        // A return of 0 means the peer ended its side, except when 0 bytes were asked for, which
        // says nothing about the peer.
        if (n == 0) return size == 0 ? NetResult{NetStatus::Ok, 0, 0} : NetResult{NetStatus::Closed, 0, 0};
        if (errno != EINTR) return Fail(errno);
    }
}

// May take fewer bytes than given: if 1000 are passed and 600 are reported, the caller has to send
// the last 400 again. MSG_NOSIGNAL turns the SIGPIPE of a broken connection, which would end the
// process by default, into EPIPE and so into Reset.
NetResult TcpSocket::Send(const void* data, size_t size) {
    if (fd_ < 0) return Fail(EBADF);
    for (;;) {
        ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
        if (n >= 0) return NetResult{NetStatus::Ok, static_cast<size_t>(n), 0};
        if (errno != EINTR) return Fail(errno);
    }
}

NetStatus TcpSocket::WaitReadable(int timeoutMs) const { return WaitFor(fd_, POLLIN, timeoutMs); }
NetStatus TcpSocket::WaitWritable(int timeoutMs) const { return WaitFor(fd_, POLLOUT, timeoutMs); }

// Ends both directions but keeps the descriptor, so Close is still needed.
void TcpSocket::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// With a linger time of 0, the later Close drops unsent data and resets the connection instead of
// ending it in order.
bool TcpSocket::SetAbortiveClose() {
    if (fd_ < 0) return false;
    linger l{};
    l.l_onoff = 1;
    l.l_linger = 0;
    return setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l)) == 0;
}

void TcpSocket::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

uint16_t TcpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) < 0) return 0;
    return ntohs(sa.sin_port);
}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(const char* dottedQuad, uint16_t port, int backlog) {
    // An earlier listener is given up first, even if the new address then turns out to be bad.
    Close();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (!ParseDottedQuad(dottedQuad, &sa.sin_addr.s_addr)) return false;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    int one = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) < 0 || ::listen(fd_, backlog) < 0) {
        Close();
        return false;
    }
    return true;
}

// After Listen with port 0 the system picks a free port, and this tells which. 0 means closed or
// failed.
uint16_t TcpListener::Port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) < 0) return 0;
    return ntohs(sa.sin_port);
}

TcpSocket TcpListener::Accept(int timeoutMs) {
    if (fd_ < 0 || WaitFor(fd_, POLLIN, timeoutMs) != NetStatus::Ok) return TcpSocket();
    int fd;
    do {
        fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // A failed accept leaves fd at -1, which gives a closed socket, the same answer as for a
    // timeout.
    return TcpSocket(fd);
}

void TcpListener::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

WakeSignal::WakeSignal() {
    int fds[2];
    // Both ends are non-blocking: Signal must not wait on a full pipe, nor Drain on an empty one.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        readFd_ = fds[0];
        writeFd_ = fds[1];
    }
}

WakeSignal::~WakeSignal() {
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
}

void WakeSignal::Signal() {
    if (writeFd_ < 0) return;
    const char b = 1;
    // A full pipe is already signalled; nothing more to do then.
    ssize_t n;
    do {
        n = ::write(writeFd_, &b, 1);
    } while (n < 0 && errno == EINTR);
}

// Reads until the pipe is empty, so any number of signals sent before count as one wake-up.
void WakeSignal::Drain() {
    if (readFd_ < 0) return;
    char buf[64];
    for (;;) {
        ssize_t n = ::read(readFd_, buf, sizeof(buf));
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        break;
    }
}

SocketWait SocketWait::Wait(const TcpSocket* socket, bool wantRead, const WakeSignal& wake, int timeoutMs) {
    SocketWait w;
    pollfd fds[2];
    nfds_t n = 0;
    // The wake pipe is always entry 0 and the socket, if open, entry 1. poll() skips a negative
    // descriptor, so a pipe that could not be made just never wakes.
    fds[n++] = pollfd{wake.readFd_, POLLIN, 0};
    const bool withSocket = socket && socket->IsOpen();
    // Without wantRead the events are 0, yet poll() still reports hang-ups and errors.
    if (withSocket) fds[n++] = pollfd{socket->Handle(), static_cast<short>(wantRead ? POLLIN : 0), 0};
    int rc = PollRetry(fds, n, timeoutMs < 0 ? -1 : timeoutMs);
    if (rc < 0) {
        w.failed = true;
        return w;
    }
    if (rc == 0) {
        w.timedOut = true;
        return w;
    }
    // Several flags may be set at once, such as woken and readable, so callers should not stop at
    // the first.
    w.woken = (fds[0].revents & POLLIN) != 0;
    if (withSocket) {
        const short r = fds[1].revents;
        w.readable = (r & POLLIN) != 0;
        w.hangup = (r & POLLHUP) != 0;
        w.error = (r & POLLERR) != 0;
        if (r & POLLNVAL) w.failed = true;
    }
    return w;
}

}  // namespace plat
