// A client written for the tests: it speaks the wire format from its own
// code (greeting, key chain, scrambling), so that the server is checked
// against an independent reading of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Socket.h"

namespace tstest {

using Bytes = std::vector<uint8_t>;

class TestClient {
public:
    // Connects and reads the greeting; false on any failure.
    bool Connect(uint16_t port);
    void Send(const Bytes& payload);
    // The next server frame's payload, unscrambled; empty after `timeoutMs`.
    Bytes Receive(int timeoutMs = 5000);
    // Receives game frames until a message with `id` arrives; returns it, or
    // an empty message after `timeoutMs`.  Every message seen is kept in seen().
    Bytes WaitForGameMessage(uint8_t id, int timeoutMs = 5000);
    const std::vector<Bytes>& Seen() const { return seen_; }
    // True when the server closed the link within `timeoutMs`.
    bool WaitClosed(int timeoutMs);
    void Close() { socket_.Close(); }

    // Splits a game frame into messages by the sizes of the messages the
    // server sends; an unknown id ends the split.
    static std::vector<Bytes> SplitGameFrame(const Bytes& frame);

private:
    plat::TcpSocket socket_;
    Bytes inbox_;
    uint32_t receiveKey_ = 0;
    uint32_t sendKey_ = 0;
    uint32_t nextKey_ = 0x2468ACE1;
    std::vector<Bytes> seen_;
};

// Gateway requests built as the game program builds them.
Bytes LoginRequest(const std::string& account, uint32_t machine = 77);
Bytes SelectRequest(const std::string& account, const std::string& role);
Bytes CreateRequest(const std::string& name, uint8_t gender, uint8_t series);
Bytes DeleteRequest(const std::string& account, const std::string& role);
Bytes Handshake(const Bytes& key16);
Bytes Standard(uint8_t id, std::initializer_list<uint32_t> fields);

}  // namespace tstest
