/*
 * Checks the server's greeting, takes the two starting keys from it, and builds outgoing frames
 * whose payload is XORed with a key. Each client frame carries the next key in its plain header,
 * so the caller must use that value as the current key of the following frame. Fresh keys come
 * from one generator shared by the process and guarded by its own lock.
 */
#include "WireFormat.h"

#include <cstring>
#include <mutex>
#include <random>

#include "IOBuffer.h"
#include "platform/ByteReader.h"

namespace RodovoDuzaZad {

GreetingCheck ParseGreeting(const uint8_t* data, size_t size, ConnectionKeys* keys) {
    plat::ByteReader r(data, size);
    r.skip(kGreetingKindOffset);
    const uint8_t kind = r.u8();
    const uint8_t result = r.u8();
    r.seek(kGreetingReceiveKeyOffset);
    // The keys travel complemented: a field holding 0xFFFFFFFE gives key 1.
    const uint32_t receiveKey = ~r.u32();
    const uint32_t sendKey = ~r.u32();
    if (!r.ok() || size < kGreetingSize) return GreetingCheck::Short;
    if (kind != kGreetingKind) return GreetingCheck::WrongKind;
    if (result != 0) return GreetingCheck::Refused;
    if (keys) {
        keys->receiveKey = receiveKey;
        keys->sendKey = sendKey;
    }
    return GreetingCheck::Accepted;
}

void g_PacketScramble(void* data, size_t size, uint32_t key) {
    uint8_t* p = static_cast<uint8_t*>(data);
    if (!p) return;
    const size_t words = size / 4;
    for (size_t i = 0; i < words; ++i, p += 4) plat::StoreLE32(p, plat::LoadLE32(p) ^ key);
    // With 7 bytes, one word is done above and the last three take key bits 0-7, 8-15 and 16-23.
    for (size_t j = 0; j < size % 4; ++j) p[j] ^= static_cast<uint8_t>(key >> (8 * j));
}

namespace {
struct KeyGenerator {
    std::mutex lock;
    std::mt19937 engine;
    KeyGenerator() {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        engine.seed(seq);
    }
};
KeyGenerator& Generator() {
    static KeyGenerator g;
    return g;
}
}  // namespace

void g_InitKeySeed() { Generator(); }

uint32_t g_NextKeyValue() {
    KeyGenerator& g = Generator();
    std::lock_guard<std::mutex> guard(g.lock);
    return static_cast<uint32_t>(g.engine());
}

bool BuildClientFrame(CIOBuffer& out, const void* payload, size_t size, uint32_t currentKey, uint32_t nextKey) {
    // Size is compared with the free space first so that the subtraction cannot wrap. With 4096
    // bytes free, 4090 fit and 4091 do not.
    if (!payload || size == 0 || size > out.GetFree() || out.GetFree() - size < kClientFrameHeader ||
        size + kClientFrameHeader > 0xFFFF)
        return false;
    uint8_t header[kClientFrameHeader];
    plat::StoreLE16(header, static_cast<uint16_t>(size + kClientFrameHeader));
    plat::StoreLE32(header + 2, nextKey);
    const size_t start = out.GetUsed();
    out.AppendBytes(header, sizeof(header));
    out.AppendBytes(payload, size);
    g_PacketScramble(out.GetWritable() + start + kClientFrameHeader, size, currentKey);
    return true;
}

}  // namespace RodovoDuzaZad
