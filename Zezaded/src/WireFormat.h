// The byte format every connection speaks: the server's greeting, client and
// server frames, and the exclusive-or scrambling of frame payloads.  All
// integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RodovoDuzaZad {

class CIOBuffer;

constexpr size_t kGreetingSize = 34;
constexpr uint8_t kGreetingKind = 0x20;
constexpr size_t kGreetingKindOffset = 2;
constexpr size_t kGreetingResultOffset = 3;
constexpr size_t kGreetingReceiveKeyOffset = 10;
constexpr size_t kGreetingSendKeyOffset = 14;

// The greeting as it arrives: 2 bytes, kind, result, 6 bytes, the complements
// of the client's receive key and first send key, 16 bytes.
struct ServerGreeting {
    uint8_t bytes[kGreetingSize];
};
static_assert(sizeof(ServerGreeting) == kGreetingSize);

enum class GreetingCheck { Accepted, Short, WrongKind, Refused };

struct ConnectionKeys {
    uint32_t receiveKey = 0;
    uint32_t sendKey = 0;
};

// Checks a received greeting; keys are written only when it is accepted.
GreetingCheck ParseGreeting(const uint8_t* data, size_t size, ConnectionKeys* keys);

constexpr size_t kIOBufferSize = 4096;
constexpr size_t kClientFrameHeader = 6;  // 2-byte length, 4-byte next send key
constexpr size_t kMaxClientPayload = kIOBufferSize - kClientFrameHeader;
constexpr size_t kServerFrameHeader = 2;  // 2-byte length counting itself

// Byte i of the run is XORed with byte (i mod 4) of the key, lowest byte
// first.  Its own inverse; runs in place.
void g_PacketScramble(void* data, size_t size, uint32_t key);

// The library's key generator: one state for all connections, seeded
// unpredictably on first use.  Safe to call from several threads.
void g_InitKeySeed();
uint32_t g_NextKeyValue();

// Builds one client frame into an empty buffer: length n + 6, the next send
// key in plain, then the payload scrambled with the current send key.  False
// (buffer untouched) when the payload is empty or does not fit.
bool BuildClientFrame(CIOBuffer& out, const void* payload, size_t size, uint32_t currentKey, uint32_t nextKey);

}  // namespace RodovoDuzaZad
