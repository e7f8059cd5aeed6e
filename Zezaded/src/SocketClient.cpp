#include "SocketClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Exceptions.h"

namespace RodovoDuzaZad {

namespace {
using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// How long the worker waits at most before it looks at its events again.
constexpr int kWorkerWaitMs = 1000;
// How many receives one readiness notice may lead to before the worker looks
// at its events again.
constexpr int kReadsPerWake = 64;
// A sender waiting for room looks this often whether its connection was
// closed meanwhile.
constexpr int kSendWaitSliceMs = 50;
}  // namespace

CSocketClient::CSocketClient(size_t maxFreeBuffers, size_t bufferSize) : ioAllocator_(bufferSize, maxFreeBuffers) {
    if (!wake_.IsValid()) throw CWin32Exception("CEvent::Create()", errno);
}

CSocketClient::~CSocketClient() {
    try {
        StopAndWait();
    } catch (...) {
    }
    try {
        CloseConnection();
    } catch (...) {
    }
}

void CSocketClient::SetServer(const std::string& address, int32_t port) {
    Win32::CCriticalSectionOwner g(socketLock_);
    address_ = address;
    port_ = port;
}

void CSocketClient::SetTimeouts(int greetingMs, int sendMs) {
    greetingTimeoutMs_.store(greetingMs);
    sendTimeoutMs_.store(sendMs);
}

bool CSocketClient::IsOpen() const {
    Win32::CCriticalSectionOwner g(socketLock_);
    return socket_ != nullptr;
}

std::shared_ptr<plat::TcpSocket> CSocketClient::CurrentSocket(uint64_t* serial) {
    Win32::CCriticalSectionOwner g(socketLock_);
    if (serial) *serial = serial_;
    return socket_;
}

void CSocketClient::OnTrace(const char* text) { Trace(text); }

void CSocketClient::NotifyRoomFreed() {
    if (starved_.exchange(false)) wake_.Signal();
}

std::shared_ptr<plat::TcpSocket> CSocketClient::CreateConnectedSocket(const std::string& address, int32_t port) {
    plat::NetResult r;
    auto socket = std::make_shared<plat::TcpSocket>(
        plat::TcpSocket::Connect(address.c_str(), static_cast<uint16_t>(port & 0xFFFF), &r, kConnectTimeoutMs));
    if (r.status != plat::NetStatus::Ok || !socket->IsOpen()) {
        if (r.sysError == 0) return nullptr;
        throw Win32::CSocketException("CSocket::Connect()", r.sysError);
    }
    return socket;
}

bool CSocketClient::ReadGreeting(plat::TcpSocket& socket, ConnectionKeys* keys) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(greetingTimeoutMs_.load());
    size_t got = 0;
    while (got < kGreetingSize) {
        if (socket.WaitReadable(MillisecondsLeft(deadline)) != plat::NetStatus::Ok) {
            OnTrace("the server's greeting did not arrive in time");
            return false;
        }
        plat::NetResult r = socket.Receive(greeting_.bytes + got, kGreetingSize - got);
        if (r.status != plat::NetStatus::Ok) {
            OnTrace("the server closed before its greeting was complete");
            return false;
        }
        got += r.count;
    }
    if (ParseGreeting(greeting_.bytes, got, keys) != GreetingCheck::Accepted) {
        OnTrace("the server's greeting was refused");
        return false;
    }
    return true;
}

bool CSocketClient::Open() {
    Win32::CCriticalSectionOwner g(socketLock_);
    if (socket_) return false;
    // Without a running worker nobody would ever read the connection.
    if (!IsRunning()) return false;
    std::shared_ptr<plat::TcpSocket> socket = CreateConnectedSocket(address_, port_);
    if (!socket) return false;
    ConnectionKeys keys;
    if (!ReadGreeting(*socket, &keys)) {
        socket->SetAbortiveClose();
        return false;
    }
    if (!socket->SetNonBlocking(true)) {
        socket->SetAbortiveClose();
        throw Win32::CSocketException("CSocket::SetNonBlocking()", errno);
    }
    receiveKey_.store(keys.receiveKey);
    sendKey_.store(keys.sendKey);
    ++serial_;
    OnConnectionOpened(serial_);
    socket_ = std::move(socket);
    connectedEvent_.Set();
    wake_.Signal();
    return true;
}

void CSocketClient::CloseConnection() { CloseConnection(nullptr); }

void CSocketClient::CloseConnection(const std::shared_ptr<plat::TcpSocket>& expected) {
    Win32::CCriticalSectionOwner g(socketLock_);
    if (!socket_ || (expected && socket_ != expected)) return;
    std::shared_ptr<plat::TcpSocket> socket = std::move(socket_);
    socket_.reset();
    connectedEvent_.Reset();
    // Abortive: the server sees a reset and unsent data is dropped.  No
    // shutdown here, which would first send an orderly end of stream; the
    // worker is woken through its signal instead, and a sender waiting for
    // room notices that its socket is no longer the current one.
    socket->SetAbortiveClose();
    wake_.Signal();
    socket.reset();  // the worker or a sender may still hold it; then they release it
    OnConnectionClosed();
}

void CSocketClient::SendBytes(const void* data, size_t size) {
    if (!IsOpen() || size == 0 || !data) return;
    size_t done = 0;
    while (done < size) {
        CIOBufferHolder buffer(ioAllocator_.Allocate());
        const size_t n = std::min(size - done, buffer->GetSize());
        buffer->AppendBytes(static_cast<const uint8_t*>(data) + done, n);
        SendBuffer(buffer.get());
        done += n;
    }
}

void CSocketClient::SendBuffer(CIOBuffer* buffer) {
    if (!buffer || buffer->GetUsed() == 0) return;
    std::shared_ptr<plat::TcpSocket> socket = CurrentSocket();
    if (!socket) return;
    const CIOBuffer::Transfer t = buffer->PrepareSend();
    const auto deadline = Clock::now() + std::chrono::milliseconds(sendTimeoutMs_.load());
    size_t sent = 0;
    while (sent < t.length) {
        plat::NetResult r = socket->Send(t.data + sent, t.length - sent);
        if (r.status == plat::NetStatus::Ok) {
            sent += r.count;
            continue;
        }
        if (r.status == plat::NetStatus::WouldBlock && !shutdownEvent_.IsSet()) {
            // Closed meanwhile by another thread: nothing more goes out.
            if (CurrentSocket() != socket) return;
            const int left = MillisecondsLeft(deadline);
            if (left > 0 && socket->WaitWritable(std::min(left, kSendWaitSliceMs)) != plat::NetStatus::Failed)
                continue;
            OnTrace("the server does not take our data");
        }
        // A frame that went out in part (or not at all) leaves the stream
        // unusable: the connection is closed.
        CloseConnection(socket);
        return;
    }
}

void CSocketClient::RequestStop() {
    shutdownEvent_.Set();
    wake_.Signal();
    CloseConnection();
    OnStopRequested();
}

void CSocketClient::StopAndWait() {
    RequestStop();
    CThread::Wait();
}

int CSocketClient::ThreadMain() {
    try {
        for (;;) {
            while (!shutdownEvent_.IsSet() && !connectedEvent_.IsSet()) {
                plat::SocketWait::Wait(nullptr, false, wake_, kWorkerWaitMs);
                wake_.Drain();
            }
            if (shutdownEvent_.IsSet()) break;
            uint64_t serial = 0;
            std::shared_ptr<plat::TcpSocket> socket = CurrentSocket(&serial);
            if (!socket) {
                // Closed again before the worker got to it; the close reset the event.
                std::this_thread::yield();
                continue;
            }
            ReadLoop(socket, serial);
            if (shutdownEvent_.IsSet()) break;
        }
    } catch (...) {
        try {
            CloseConnection();
        } catch (...) {
        }
    }
    OnThreadExit();
    return 0;
}

void CSocketClient::ReadLoop(const std::shared_ptr<plat::TcpSocket>& socket, uint64_t serial) {
    OnConnectionEstablished();
    CIOBufferHolder buffer(ioAllocator_.Allocate());
    bool failed = false;
    while (!shutdownEvent_.IsSet() && connectedEvent_.IsSet()) {
        starved_.store(true);
        const size_t room = ReadRoom();
        if (room) starved_.store(false);
        // Without room the socket is not watched at all: the bytes stay with
        // the system until the reader takes frames and wakes this thread.
        plat::SocketWait w = plat::SocketWait::Wait(room ? socket.get() : nullptr, true, wake_, kWorkerWaitMs);
        if (w.woken) wake_.Drain();
        if (!room || !(w.readable || w.hangup || w.error)) continue;
        const ReadOutcome outcome = ReadPending(*socket, buffer.get(), serial);
        if (outcome == ReadOutcome::More) continue;
        if (CurrentSocket() != socket) break;  // closed by another thread meanwhile
        if (outcome == ReadOutcome::Failed) {
            failed = true;
        } else if (outcome == ReadOutcome::BadData) {
            OnTrace("found error and close this connection!");
            CloseConnection(socket);
        } else {
            CloseConnection(socket);
        }
        break;
    }
    if (failed) {
        // A connection that failed ends the worker for good.
        shutdownEvent_.Set();
        CloseConnection(socket);
    }
}

CSocketClient::ReadOutcome CSocketClient::ReadPending(plat::TcpSocket& socket, CIOBuffer* buffer, uint64_t serial) {
    for (int i = 0; i < kReadsPerWake && !shutdownEvent_.IsSet(); ++i) {
        buffer->ClearData();
        const size_t room = std::min(ReadRoom(), buffer->GetSize());
        if (room == 0) return ReadOutcome::More;
        plat::NetResult r = socket.Receive(buffer->GetWritable(), room);
        switch (r.status) {
        case plat::NetStatus::Ok:
            buffer->Use(r.count);
            if (!ReadCompleted(buffer, serial)) return ReadOutcome::BadData;
            break;
        case plat::NetStatus::WouldBlock:
            return ReadOutcome::More;
        case plat::NetStatus::Closed:
            return ReadOutcome::Ended;
        default:
            return ReadOutcome::Failed;
        }
    }
    buffer->ClearData();
    return ReadOutcome::More;
}

}  // namespace RodovoDuzaZad
