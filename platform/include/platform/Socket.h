// TCP sockets over IPv4: a connected stream socket, a listening socket and a
// wake-up signal that lets one thread interrupt another thread's wait on a
// socket.  Results are plain values; nothing here throws or raises signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class NetStatus {
    Ok,          // the call did what was asked (possibly part of a send)
    WouldBlock,  // a non-blocking call found nothing to do yet
    Closed,      // the peer ended the stream in order (receive gave 0 bytes)
    Reset,       // the connection was reset or aborted (or the socket was shut down)
    TimedOut,    // a wait or a connect ran out of time
    Refused,     // nobody listens at the address
    Failed,      // any other failure; sysError tells which
};

struct NetResult {
    NetStatus status = NetStatus::Failed;
    size_t count = 0;  // bytes moved when status is Ok
    int sysError = 0;  // the system's error number for failures, else 0
};

// The system's text for an error number.
std::string NetErrorText(int sysError);

// Parses a strict dotted-quad IPv4 text ("a.b.c.d", each part 0..255) into an
// address in network byte order.
bool ParseDottedQuad(const char* text, uint32_t* addressNetworkOrder);

// The first IPv4 address of a host name, as dotted-quad text ("a.b.c.d");
// a dotted quad comes back as it is.  Empty when the name cannot be resolved.
// Asking the system's resolver may wait for the network.
std::string ResolveHostIPv4(const char* host);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& o) noexcept;
    TcpSocket& operator=(TcpSocket&& o) noexcept;

    // Opens a blocking TCP connection to a dotted-quad IPv4 address.  A
    // timeout of 0 or less waits as long as the system does.
    static TcpSocket Connect(const char* dottedQuad, uint16_t port, NetResult* result, int timeoutMs = 0);

    bool IsOpen() const { return fd_ >= 0; }
    bool SetNonBlocking(bool on);
    bool SetNoDelay(bool on);
    // Size of the system's receive buffer (for tests that want a slow reader).
    bool SetReceiveBufferSize(int bytes);

    // One receive or send call.  In blocking mode they wait; in non-blocking
    // mode they answer WouldBlock.  Send never raises SIGPIPE.
    NetResult Receive(void* buffer, size_t size);
    NetResult Send(const void* data, size_t size);

    // Waits until the socket is readable / writable (or has failed or hung up,
    // which the next call then reports).  Ok, TimedOut or Failed.
    NetStatus WaitReadable(int timeoutMs) const;
    NetStatus WaitWritable(int timeoutMs) const;

    // Ends both directions of the stream without releasing the socket: threads
    // waiting on it wake up and their next call fails.  Safe to call from any
    // thread while another uses the socket.
    void Shutdown();
    // Makes the final Close abortive: the peer sees a reset, unsent data is dropped.
    bool SetAbortiveClose();
    void Close();

    uint16_t LocalPort() const;
    int Handle() const { return fd_; }

private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    friend class TcpListener;
    int fd_ = -1;
};

class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on a dotted-quad address; port 0 picks a free port (see Port()).
    bool Listen(const char* dottedQuad, uint16_t port, int backlog = 8);
    uint16_t Port() const;
    // Accepts one connection, waiting at most timeoutMs (a negative value
    // waits without limit).  The returned socket is closed when none came.
    TcpSocket Accept(int timeoutMs);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A level-triggered wake-up: Signal() makes waits that include it return until
// Drain() is called.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    bool IsValid() const { return readFd_ >= 0; }
    void Signal();
    void Drain();

private:
    friend struct SocketWait;
    int readFd_ = -1;
    int writeFd_ = -1;
};

// One wait on a socket and a wake-up signal together.
struct SocketWait {
    bool readable = false;  // data (or the end of the stream) can be received
    bool hangup = false;    // the connection is gone in both directions
    bool error = false;     // the socket holds a pending error
    bool woken = false;     // the wake-up signal is set
    bool timedOut = false;
    bool failed = false;    // the wait itself failed

    // Waits at most timeoutMs (negative: no limit) for the wake-up signal and,
    // when a socket is given, for it to become readable (only when wantRead),
    // to hang up or to fail.
    static SocketWait Wait(const TcpSocket* socket, bool wantRead, const WakeSignal& wake, int timeoutMs);
};

}  // namespace plat
