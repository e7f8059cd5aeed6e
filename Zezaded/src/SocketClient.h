// The transport under every connection: one TCP socket to one server, opened
// on the caller's thread (connect, then the server's greeting), read by a
// worker thread of its own, written on the caller's thread.
//
// The worker waits on the socket and on a wake-up signal together.  A close
// from another thread shuts the socket down and wakes the worker; the socket
// itself is released by whichever thread lets go of it last, so it is never
// closed under a thread that still uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "IOBuffer.h"
#include "Threads.h"
#include "WireFormat.h"
#include "platform/Socket.h"

namespace RodovoDuzaZad {

class CSocketClient : protected Win32::CThread {
public:
    CSocketClient(size_t maxFreeBuffers, size_t bufferSize);
    // Stops and waits for the worker first, then closes any socket.
    ~CSocketClient() override;

    void StartWorker() { CThread::Start(); }
    void SetServer(const std::string& address, int32_t port);
    // Connects, reads and checks the greeting; false on any failure (the
    // socket is then gone).  Raises the library's exceptions for failed
    // system calls (a refused connect among them).
    bool Open();
    // Closes the open socket abortively; without one it does nothing.
    void CloseConnection();
    // Sends the buffer's used bytes; a send that cannot complete in time, or
    // fails, closes the connection.  Nothing is sent without an open socket.
    void SendBuffer(CIOBuffer* buffer);
    void SendBytes(const void* data, size_t size);
    void RequestStop();
    void StopAndWait();

    bool IsOpen() const;
    bool IsWorkerRunning() const { return CThread::IsRunning(); }
    uint32_t GetReceiveKey() const { return receiveKey_.load(); }
    uint32_t GetSendKey() const { return sendKey_.load(); }
    void SetSendKey(uint32_t key) { sendKey_.store(key); }
    CIOBuffer::Allocator& IOAllocator() { return ioAllocator_; }

    // The greeting must be complete within greetingMs; one send may wait at
    // most sendMs for the socket to take its bytes.
    void SetTimeouts(int greetingMs, int sendMs);
    static constexpr int kGreetingTimeoutMs = 5000;
    static constexpr int kSendTimeoutMs = 5000;
    // An unreachable server is given up on after this long (the system alone
    // would keep the caller waiting for minutes).
    static constexpr int kConnectTimeoutMs = 20000;

protected:
    virtual void OnConnectionEstablished() {}
    virtual void OnConnectionClosed() {}
    virtual void OnStopRequested() {}
    virtual void OnThreadExit() {}
    // A socket passed its greeting and is about to be read (socket lock held);
    // serial numbers the connections of this object.
    virtual void OnConnectionOpened(uint64_t serial) { (void)serial; }
    // How many received bytes ReadCompleted can take now.
    virtual size_t ReadRoom() = 0;
    // Takes the buffer's bytes (at most ReadRoom()); false when they make the
    // stream unusable, which closes the connection.
    virtual bool ReadCompleted(CIOBuffer* buffer, uint64_t serial) = 0;
    virtual void OnTrace(const char* text);

    // Tells a worker that waits for room that some was freed.
    void NotifyRoomFreed();

private:
    enum class ReadOutcome { More, Ended, Failed, BadData };

    int ThreadMain() override;
    void ReadLoop(const std::shared_ptr<plat::TcpSocket>& socket, uint64_t serial);
    ReadOutcome ReadPending(plat::TcpSocket& socket, CIOBuffer* buffer, uint64_t serial);
    std::shared_ptr<plat::TcpSocket> CreateConnectedSocket(const std::string& address, int32_t port);
    bool ReadGreeting(plat::TcpSocket& socket, ConnectionKeys* keys);
    void CloseConnection(const std::shared_ptr<plat::TcpSocket>& expected);
    std::shared_ptr<plat::TcpSocket> CurrentSocket(uint64_t* serial = nullptr);

    CIOBuffer::Allocator ioAllocator_;
    std::atomic<uint32_t> receiveKey_{0};
    std::atomic<uint32_t> sendKey_{0};
    ServerGreeting greeting_{};
    std::shared_ptr<plat::TcpSocket> socket_;  // guarded by socketLock_
    uint64_t serial_ = 0;                      // guarded by socketLock_
    plat::WakeSignal wake_;
    Win32::CManualResetEvent shutdownEvent_;
    Win32::CManualResetEvent connectedEvent_;
    mutable Win32::CCriticalSection socketLock_;
    std::string address_;
    int32_t port_ = 0;
    std::atomic<bool> starved_{false};
    std::atomic<int> greetingTimeoutMs_{kGreetingTimeoutMs};
    std::atomic<int> sendTimeoutMs_{kSendTimeoutMs};
};

}  // namespace RodovoDuzaZad
