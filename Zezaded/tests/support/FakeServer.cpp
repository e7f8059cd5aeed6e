/*
 * Plays the remote end of a connection for the client under test, and records the events that
 * client reports. A test accepts the client first, then sends a greeting that hands out two keys;
 * server frames go out under the first, and client frames are read under the second, which each
 * frame read replaces. Connection calls work on one accepted socket at a time, and reads and waits
 * measure their time against a steady clock. Event counts are shared between the callback and the
 * waiting test under a mutex.
 */
#include "FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace fake {

namespace {
using Clock = std::chrono::steady_clock;
// Never negative, because poll takes a negative time-out as waiting for ever; once the deadline
// has passed, 0 still allows one check without waiting.
int Left(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}
void PutLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

// Applying the same key twice gives the input back, so this one function both scrambles and
// unscrambles.
Bytes Xor(const Bytes& in, uint32_t key) {
    Bytes out = in;
    for (size_t i = 0; i < out.size(); ++i) out[i] ^= static_cast<uint8_t>(key >> (8 * (i % 4)));
    return out;
}

Bytes ServerFrame(const std::string& payload, uint32_t key) {
    Bytes body = Xor(Bytes(payload.begin(), payload.end()), key);
    // The length counts its own two bytes: "welcome" has 7 bytes, so the frame starts with 9, 0.
    // The payload may have at most 65533 bytes for the sum to fit the field.
    const size_t n = body.size() + 2;
    Bytes out{static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Greeting(uint32_t clientReceiveKey, uint32_t clientSendKey, uint8_t kind, uint8_t result) {
    Bytes g(34, 0xEE);  // the uninterpreted bytes carry junk on purpose
    g[2] = kind;
    g[3] = result;
    // Keys travel complemented, lowest byte first: 0x11223344 becomes 0xEEDDCCBB and is stored as
    // BB CC DD EE.
    PutLE32(g, 10, ~clientReceiveKey);
    PutLE32(g, 14, ~clientSendKey);
    return g;
}

Server::Server() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back; if any step fails,
    // port_ stays 0.
    sa.sin_port = 0;
    if (listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0 &&
        ::listen(listenFd_, 4) == 0) {
        socklen_t len = sizeof(sa);
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
}

Server::~Server() {
    Close();
    CloseListener();
}

void Server::CloseListener() {
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

bool Server::Accept(int timeoutMs) {
    pollfd p{listenFd_, POLLIN, 0};
    if (listenFd_ < 0 || ::poll(&p, 1, timeoutMs) != 1) return false;
    fd_ = ::accept(listenFd_, nullptr, nullptr);
    if (fd_ < 0) return false;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    timeval tv{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    return true;
}

bool Server::Write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Server::ReadExactly(size_t n, Bytes* out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    out->clear();
    while (out->size() < n) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, Left(deadline)) != 1) return false;
        uint8_t buf[4096];
        // Asks for no more than is still missing, so bytes of the following frame stay in the
        // socket for the next call.
        ssize_t got = ::recv(fd_, buf, std::min(sizeof(buf), n - out->size()), 0);
        if (got <= 0) return false;
        out->insert(out->end(), buf, buf + got);
    }
    return true;
}

bool Server::ReadClientFrame(std::string* payload, int timeoutMs, uint16_t* lengthField) {
    Bytes head;
    if (!ReadExactly(6, &head, timeoutMs)) return false;
    const uint16_t length = static_cast<uint16_t>(head[0] | (head[1] << 8));
    if (lengthField) *lengthField = length;
    // The smallest frame is 7 bytes: 2 of length, 4 of key and 1 of payload. A shorter length
    // would also make length - 6 below come out as zero or wrap around.
    if (length < 7) return false;
    const uint32_t next = head[2] | (head[3] << 8) | (head[4] << 16) | (static_cast<uint32_t>(head[5]) << 24);
    Bytes body;
    if (!ReadExactly(length - 6u, &body, timeoutMs)) return false;
    Bytes plain = Xor(body, sendKey);
    // Replaced only after the body was unscrambled, since the announced key applies to the next
    // frame, not to this one.
    sendKey = next;
    payload->assign(plain.begin(), plain.end());
    return true;
}

bool Server::WaitPeerGone(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, Left(deadline)) != 1) return false;
        uint8_t buf[4096];
        ssize_t got = ::recv(fd_, buf, sizeof(buf), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
}

Server::PeerEnd Server::WaitPeerEnd(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, Left(deadline)) != 1) return PeerEnd::StillOpen;
        uint8_t buf[4096];
        ssize_t got = ::recv(fd_, buf, sizeof(buf), 0);
        // recv returns 0 when the peer closed in order; an error other than the two that merely
        // call for a retry counts as a reset.
        if (got == 0) return PeerEnd::Orderly;
        if (got < 0 && errno != EAGAIN && errno != EINTR) return PeerEnd::Reset;
    }
}

void Server::SetReceiveBuffer(int bytes) {
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
}

void Server::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void Server::Reset() {
    if (fd_ < 0) return;
    // Lingering switched on with a time of 0 makes close drop unsent data and send a reset instead
    // of the normal closing sequence.
    linger l{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    Close();
}

void Events::Callback(uintptr_t user, const uint32_t* event) {
    auto* self = reinterpret_cast<Events*>(user);
    {
        // The lock is needed because the callback may come from another thread than the one in
        // Count or WaitFor; it is let go before notify_all so that a woken waiter can take it at
        // once.
        std::lock_guard<std::mutex> g(self->lock_);
        if (*event == CLIENT_EVENT_CONNECTED) ++self->connected_;
        if (*event == CLIENT_EVENT_CLOSED) ++self->closed_;
    }
    self->cv_.notify_all();
}

int Events::Count(uint32_t event) {
    std::lock_guard<std::mutex> g(lock_);
    return event == CLIENT_EVENT_CONNECTED ? connected_ : closed_;
}

bool Events::WaitFor(uint32_t event, int n, int timeoutMs) {
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs),
                        [&] { return (event == CLIENT_EVENT_CONNECTED ? connected_ : closed_) >= n; });
}

bool WaitPacket(IClient* client, std::string* payload, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        uint32_t n = 0;
        const void* p = client->ReceivePacket(&n);
        // The size, not the pointer, tells whether a packet came. The deadline is checked after
        // the attempt, so even a time-out of 0 polls once.
        if (n) {
            payload->assign(static_cast<const char*>(p), n);
            return true;
        }
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HRESULT Connect(IClient* client, uint16_t port, const char* address) {
    return client->Connect(&address, port, CLIENT_CONNECT_GUARD);
}

}  // namespace fake
