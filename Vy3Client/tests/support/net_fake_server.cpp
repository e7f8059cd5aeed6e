/*
 * Plays the server's end of a connection on the loopback address for network tests. A background
 * thread accepts clients, greets them and queues their sockets; the test's thread takes one with
 * WaitConnection and then exchanges scrambled frames over it. The mutex guards the stop flag and
 * the queue, while the current socket and its key are used without it, so they belong to the
 * test's thread alone.
 */
#include "support/net_fake_server.h"

#include <chrono>

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Lowest byte first: 0x11223344 is stored as 44 33 22 11.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

FakePeer::FakePeer() {
    // Port 0 lets the system pick a free port, which can be read back only after listening has
    // begun.
    listener_.Listen("127.0.0.1", 0);
    port_ = listener_.Port();
    thread_ = std::thread([this] { AcceptLoop(); });
}

FakePeer::~FakePeer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // The thread uses the listener, so it must have ended before the listener is closed.
    if (thread_.joinable()) thread_.join();
    current_.Close();
    listener_.Close();
}

// Connections already accepted stay usable. The destructor may still follow, as the joined thread
// is no longer joinable.
void FakePeer::StopListening() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    listener_.Close();
}

void FakePeer::AcceptLoop() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        plat::TcpSocket s = listener_.Accept(50);
        if (!s.IsOpen()) continue;
        // The greeting: 34 bytes, kind 0x20 at 2, accepted (0) at 3, the
        // complements of the receive key at 10 and of the first send key at 14.
        uint8_t greeting[34] = {};
        greeting[2] = 0x20;
        greeting[3] = 0;
        // The keys are named from the client's side: it receives with kReceiveKey and sends its
        // first frame with kFirstSendKey.
        PutU32(greeting + 10, ~kReceiveKey);
        PutU32(greeting + 14, ~kFirstSendKey);
        size_t sent = 0;
        while (sent < sizeof(greeting)) {
            plat::NetResult r = s.Send(greeting + sent, sizeof(greeting) - sent);
            if (r.status != plat::NetStatus::Ok) break;
            sent += r.count;
        }
        // Queued only after the greeting step, so the test cannot send a frame ahead of it; the
        // sending itself runs without the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        accepted_.push_back(std::move(s));
        cv_.notify_all();
    }
}

bool FakePeer::WaitConnection(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !accepted_.empty(); }))
        return false;
    current_ = std::move(accepted_.front());
    accepted_.pop_front();
    // The key changes with each frame read, so a new connection must start again from the first
    // one.
    clientKey_ = kFirstSendKey;
    return true;
}

bool FakePeer::ReadExact(uint8_t* out, size_t n, int timeoutMs) {
    // One deadline covers all the pieces, so data trickling in cannot extend the wait.
    const int64_t deadline = NowMs() + timeoutMs;
    size_t got = 0;
    while (got < n) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        if (current_.WaitReadable(static_cast<int>(left)) != plat::NetStatus::Ok) return false;
        plat::NetResult r = current_.Receive(out + got, n - got);
        if (r.status != plat::NetStatus::Ok || r.count == 0) return false;
        got += r.count;
    }
    return true;
}

// The head is a two-byte length that counts the whole frame, then the key for the next frame:
// length 10 leaves a payload of 4. Head and payload each get the full timeout.
bool FakePeer::ReadFrame(std::vector<uint8_t>* payload, int timeoutMs) {
    if (!current_.IsOpen()) return false;
    uint8_t head[6];
    if (!ReadExact(head, 6, timeoutMs)) return false;
    const size_t length = head[0] | (head[1] << 8);
    const uint32_t nextKey = head[2] | (head[3] << 8) | (head[4] << 16) | (static_cast<uint32_t>(head[5]) << 24);
    // A smaller length would wrap around in the unsigned subtraction below.
    if (length < 6) return false;
    payload->assign(length - 6, 0);
    if (!payload->empty() && !ReadExact(payload->data(), payload->size(), timeoutMs)) return false;
    Scramble(payload->data(), payload->size(), clientKey_);
    // Replaced only after unscrambling, because the key a frame carries applies to the one after
    // it.
    clientKey_ = nextKey;
    return true;
}

// Discards whatever still arrives until the connection ends; a receive error counts as closed too.
bool FakePeer::WaitClosed(int timeoutMs) {
    if (!current_.IsOpen()) return true;
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        if (current_.WaitReadable(static_cast<int>(left)) != plat::NetStatus::Ok) return false;
        uint8_t sink[256];
        plat::NetResult r = current_.Receive(sink, sizeof(sink));
        if (r.status != plat::NetStatus::Ok || r.count == 0) return true;
    }
}

bool FakePeer::SendRaw(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        plat::NetResult r = current_.Send(bytes.data() + sent, bytes.size() - sent);
        if (r.status != plat::NetStatus::Ok) return false;
        sent += r.count;
    }
    return true;
}

// The length includes its own two bytes, so 3 payload bytes give 5. Each frame starts from the
// same key, and splitAt = 1 cuts inside the length.
bool FakePeer::SendFrame(const std::vector<uint8_t>& payload, size_t splitAt) {
    std::vector<uint8_t> frame(2 + payload.size());
    const size_t length = frame.size();
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = static_cast<uint8_t>(length >> 8);
    std::copy(payload.begin(), payload.end(), frame.begin() + 2);
    Scramble(frame.data() + 2, payload.size(), kReceiveKey);
    if (splitAt == 0 || splitAt >= frame.size()) return SendRaw(frame);
    if (!SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + splitAt))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return SendRaw(std::vector<uint8_t>(frame.begin() + splitAt, frame.end()));
}

void FakePeer::Drop() { current_.Close(); }

// XOR undoes itself, so the same call scrambles and unscrambles; byte 4 uses the key's lowest byte
// again, like byte 0.
void FakePeer::Scramble(uint8_t* data, size_t n, uint32_t key) {
    for (size_t i = 0; i < n; ++i) data[i] ^= static_cast<uint8_t>(key >> (8 * (i % 4)));
}
