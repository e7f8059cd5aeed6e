// A small server of the tests' own on 127.0.0.1, written from the byte format
// directly (plain POSIX calls, no code of the library): it sends greetings and
// server frames and reads client frames.  Every wait is bounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zezaded/IClient.h"

namespace fake {

using Bytes = std::vector<uint8_t>;

// XOR of byte i with byte (i mod 4) of the key, lowest byte first.
Bytes Xor(const Bytes& in, uint32_t key);
// A server frame: 2-byte length counting itself, then the payload scrambled
// with the client's receive key.
Bytes ServerFrame(const std::string& payload, uint32_t key);
// A 34-byte greeting carrying the complements of the two keys.
Bytes Greeting(uint32_t clientReceiveKey, uint32_t clientSendKey, uint8_t kind = 0x20, uint8_t result = 0);

class Server {
public:
    Server();  // listens on 127.0.0.1, any free port
    ~Server();
    uint16_t Port() const { return port_; }
    bool Accept(int timeoutMs = 5000);
    // Writes all bytes (blocking, bounded by the socket's send time-out).
    bool Write(const Bytes& bytes);
    bool Write(const std::string& bytes) { return Write(Bytes(bytes.begin(), bytes.end())); }
    // Reads exactly n bytes within the time; false otherwise.
    bool ReadExactly(size_t n, Bytes* out, int timeoutMs = 5000);
    // Reads one client frame: checks its length field, unscrambles the payload
    // with the key in force and takes the next key it announces.
    bool ReadClientFrame(std::string* payload, int timeoutMs = 5000, uint16_t* lengthField = nullptr);
    // True when the client closed or reset the connection within the time.
    bool WaitPeerGone(int timeoutMs = 5000);
    // How the client's side ended, reading (and dropping) whatever came before.
    enum class PeerEnd { StillOpen, Orderly, Reset };
    PeerEnd WaitPeerEnd(int timeoutMs = 5000);
    void SetReceiveBuffer(int bytes);
    void Close();  // orderly close
    void Reset();  // abortive close: the client sees a reset
    void CloseListener();

    // The keys this server hands out and tracks.
    uint32_t receiveKey = 0x11223344;  // the client's receive key (server frames)
    uint32_t sendKey = 0xA5C3E1F7;     // the key of the next client frame

private:
    int listenFd_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Records a connection's events; handed to IClient::SetEventCallback.
class Events {
public:
    static void Callback(uintptr_t user, const uint32_t* event);
    void Install(IClient* client) { client->SetEventCallback(reinterpret_cast<uintptr_t>(this), &Callback); }
    int Count(uint32_t event);
    // Waits until at least n events of the kind arrived; false after the time.
    bool WaitFor(uint32_t event, int n = 1, int timeoutMs = 5000);

private:
    std::mutex lock_;
    std::condition_variable cv_;
    int connected_ = 0;
    int closed_ = 0;
};

// Polls ReceivePacket until a packet arrives or the time runs out.
bool WaitPacket(IClient* client, std::string* payload, int timeoutMs = 5000);
// Connects with the right guard.
HRESULT Connect(IClient* client, uint16_t port, const char* address = "127.0.0.1");

}  // namespace fake
