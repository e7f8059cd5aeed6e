// The byte envelope of both links (gateway and game server), seen from the
// server's side: the greeting that hands the client its two keys, the client
// frames whose key changes with every frame, and the server frames scrambled
// with one key for the whole connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ts {

constexpr size_t kGreetingSize = 34;
constexpr uint8_t kGreetingKind = 0x20;
constexpr size_t kClientFrameHeader = 6;
constexpr size_t kMaxClientPayload = 4090;
constexpr size_t kMaxServerPayload = 65535 - 2;

// XORs byte i of the run with byte (i mod 4) of the key, lowest byte first.
// Its own inverse.
void Scramble(uint8_t* bytes, size_t count, uint32_t key);

// The 34-byte greeting: accepted, with the complements of the key the client
// unscrambles server frames with and of the key its first frame is scrambled with.
std::vector<uint8_t> BuildGreeting(uint32_t clientReceiveKey, uint32_t clientFirstSendKey);

// One server frame: the 16-bit length (counting itself) and the scrambled
// payload.  Empty when the payload is empty or too long for one frame.
std::vector<uint8_t> BuildServerFrame(const uint8_t* payload, size_t count, uint32_t key);
inline std::vector<uint8_t> BuildServerFrame(const std::vector<uint8_t>& payload, uint32_t key) {
    return BuildServerFrame(payload.data(), payload.size(), key);
}

// Takes client frames out of the received byte stream.  The key of every
// frame after the first is the one the frame before announced.
class ClientFrameReader {
public:
    enum class Status { Frame, NeedMore, Bad };

    explicit ClientFrameReader(uint32_t firstKey, size_t maxBuffered = 65536)
        : key_(firstKey), maxBuffered_(maxBuffered) {}

    // Adds received bytes; false (and nothing added) when that would exceed
    // the buffer limit, which no well-formed client reaches.
    bool Append(const uint8_t* data, size_t count);
    // Frame: `payload` holds the next unscrambled payload.  NeedMore: the
    // front frame is not complete.  Bad: the front frame's length is outside
    // 7..4096; the stream cannot be resynchronised and stays bad.
    Status Next(std::vector<uint8_t>& payload);

    uint32_t CurrentKey() const { return key_; }
    size_t Buffered() const { return buffer_.size(); }

private:
    std::vector<uint8_t> buffer_;
    uint32_t key_;
    size_t maxBuffered_;
    bool bad_ = false;
};

}  // namespace ts
