// A stand-in for the gateway or a game server on 127.0.0.1, written from the
// connection's wire format on its own (it shares no code with the client's
// connection library): it greets each accepted connection with the two keys,
// reads client frames (length, next send key, scrambled payload) and sends
// server frames (length, payload scrambled with the receive key).
//
// Every wait has a time limit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"

class FakePeer {
public:
    FakePeer();
    ~FakePeer();
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    uint16_t Port() const { return port_; }
    // Waits for the next accepted (and greeted) connection; false on time-out.
    bool WaitConnection(int timeoutMs = 10000);
    bool Connected() const { return current_.IsOpen(); }
    // The next client frame's payload, unscrambled; false on time-out or when
    // the client closed the connection.
    bool ReadFrame(std::vector<uint8_t>* payload, int timeoutMs = 10000);
    // True when the client closed (or reset) the connection within the time.
    bool WaitClosed(int timeoutMs = 10000);
    // Sends one server frame; the bytes may be split into separate writes.
    bool SendFrame(const std::vector<uint8_t>& payload, size_t splitAt = 0);
    // Sends raw bytes as they are.
    bool SendRaw(const std::vector<uint8_t>& bytes);
    // Closes the current connection.
    void Drop();
    // Stops listening (new connects are refused).
    void StopListening();

    // The scrambling rule: byte i XOR byte (i mod 4) of the key, low byte first.
    static void Scramble(uint8_t* data, size_t n, uint32_t key);

    static constexpr uint32_t kReceiveKey = 0x11223344;   // the client's receive key
    static constexpr uint32_t kFirstSendKey = 0xA5A5F00D;  // the client's first send key

private:
    void AcceptLoop();
    bool ReadExact(uint8_t* out, size_t n, int timeoutMs);

    plat::TcpListener listener_;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<plat::TcpSocket> accepted_;
    bool stop_ = false;
    plat::TcpSocket current_;
    uint32_t clientKey_ = kFirstSendKey;  // the key the next client frame is scrambled with
};

// Little-endian writers for building messages in the tests.
struct MsgWriter {
    std::vector<uint8_t> b;
    MsgWriter& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    MsgWriter& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    MsgWriter& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    MsgWriter& text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    MsgWriter& bytes(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
        return *this;
    }
    MsgWriter& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};
