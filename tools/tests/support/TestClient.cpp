/*
 * Speaks both links of the server from the client's side. Connect() takes the first key of each
 * direction from the greeting, Send() scrambles a payload and moves its key on, and Receive() cuts
 * whole frames out of the byte stream. On the game link a frame can carry several messages, which
 * WaitForGameMessage() separates and keeps. The free functions build the payloads that a test
 * hands to Send().
 */
#include "TestClient.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstring>

namespace tstest {

namespace {

// The top byte is widened first, because shifting it by 24 as an int could reach the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// The key's low byte comes first and the four bytes repeat. Applying the same key twice restores
// the data, so one function serves both directions.
void Xor(uint8_t* p, size_t n, uint32_t key) {
    const uint8_t k[4] = {uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), uint8_t(key >> 24)};
    for (size_t i = 0; i < n; ++i) p[i] ^= k[i & 3];
}

void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Pads with zeros up to the width and cuts what is longer; text that fills the width has no
// closing zero.
void PutField(Bytes& b, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
}

}  // namespace

bool TestClient::Connect(uint16_t port) {
    plat::NetResult r;
    socket_ = plat::TcpSocket::Connect("127.0.0.1", port, &r, 5000);
    if (!socket_.IsOpen()) return false;
    uint8_t g[34];
    size_t got = 0;
    // TCP may deliver the greeting in pieces, so reading goes on until all 34 bytes are there.
    while (got < sizeof g) {
        if (socket_.WaitReadable(5000) != plat::NetStatus::Ok) return false;
        plat::NetResult rr = socket_.Receive(g + got, sizeof g - got);
        if (rr.status != plat::NetStatus::Ok || rr.count == 0) return false;
        got += rr.count;
    }
    if (g[2] != 0x20 || g[3] != 0) return false;
    // The greeting carries both keys with their bits inverted, the receiving one first.
    receiveKey_ = ~Le32(g + 10);
    sendKey_ = ~Le32(g + 14);
    return true;
}

void TestClient::Send(const Bytes& payload) {
    Bytes f;
    // The length counts itself and the key: a 65-byte selection gives 71. It has to fit in 16
    // bits.
    const size_t len = payload.size() + 6;
    f.push_back(uint8_t(len));
    f.push_back(uint8_t(len >> 8));
    nextKey_ = nextKey_ * 1103515245u + 12345u;
    Put32(f, nextKey_);
    f.insert(f.end(), payload.begin(), payload.end());
    // The payload is scrambled with the current key, while the key in the clear header takes over
    // for the next frame. Swapping this line with the next would put the two sides out of step.
    Xor(f.data() + 6, payload.size(), sendKey_);
    sendKey_ = nextKey_;
    size_t sent = 0;
    while (sent < f.size()) {
        plat::NetResult r = socket_.Send(f.data() + sent, f.size() - sent);
        if (r.status != plat::NetStatus::Ok) return;
        sent += r.count;
    }
}

Bytes TestClient::Receive(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (inbox_.size() >= 2) {
            const size_t len = inbox_[0] | (inbox_[1] << 8);
            if (len > 2 && inbox_.size() >= len) {
                Bytes payload(inbox_.begin() + 2, inbox_.begin() + len);
                inbox_.erase(inbox_.begin(), inbox_.begin() + len);
                // Server frames have no key in their header, and the receiving key stays the same
                // for the whole link.
                Xor(payload.data(), payload.size(), receiveKey_);
                return payload;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The time left is worked out anew on each pass, so the limit covers the whole call.
        // Timeout, closed link and error all give an empty result.
        if (left.count() <= 0 || socket_.WaitReadable(int(left.count())) != plat::NetStatus::Ok) return {};
        uint8_t buf[4096];
        plat::NetResult r = socket_.Receive(buf, sizeof buf);
        if (r.status != plat::NetStatus::Ok || r.count == 0) return {};
        inbox_.insert(inbox_.end(), buf, buf + r.count);
    }
}

std::vector<Bytes> TestClient::SplitGameFrame(const Bytes& frame) {
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos < frame.size()) {
        const uint8_t id = frame[pos];
        // Fixed sizes of the messages the tests read, and the ids whose u16
        // at offset 1 counts the bytes after the id.
        static const std::pair<uint8_t, uint8_t> kFixed[] = {
            {0x43, 1}, {0x98, 1}, {0x8C, 1},  {0x8D, 2},  {0x46, 9},  {0x6E, 9},  {0x81, 5},  {0x93, 5},
            {0x57, 5}, {0x5E, 5}, {0x6D, 5},  {0x55, 6},  {0x88, 6},  {0x4B, 7},  {0x6B, 8},  {0xB0, 10}, {0x6A, 14},
            {0x62, 17}, {0x83, 17}, {0x49, 18}, {0x58, 21}, {0x61, 25}, {0x44, 49},
        };
        static const uint8_t kVariable[] = {0x4A, 0x4E, 0x52, 0x63, 0x65, 0x6C, 0x70, 0x7C, 0x86, 0xA1, 0xA6, 0xFD};
        size_t len = 0;
        for (const auto& [fid, size] : kFixed)
            if (fid == id) len = size;
        if (std::find(std::begin(kVariable), std::end(kVariable), id) != std::end(kVariable)) {
            if (pos + 3 > frame.size()) return out;
            // The count leaves out the id: a count of 10 means a message of 11 bytes.
            len = 1 + (frame[pos + 1] | (frame[pos + 2] << 8));
        }
        // Without a known length the next message cannot be found, so the rest of the frame is
        // dropped.
        if (len == 0) return out;
        if (pos + len > frame.size()) return out;
        out.emplace_back(frame.begin() + pos, frame.begin() + pos + len);
        pos += len;
    }
    return out;
}

// Looks through the messages kept so far before it waits. They are not removed, so asking for the
// same id again returns the first one once more.
Bytes TestClient::WaitForGameMessage(uint8_t id, int timeoutMs) {
    for (const auto& m : seen_)
        if (!m.empty() && m[0] == id) return m;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // The extra millisecond makes up for the rounding down, which could otherwise ask for a
        // wait of 0.
        Bytes frame = Receive(int(left.count()) + 1);
        if (frame.empty()) return {};
        Bytes found;
        for (auto& m : SplitGameFrame(frame)) {
            // Later messages of this frame stay in seen_ for the next call.
            if (m[0] == id && found.empty()) found = m;
            seen_.push_back(m);
        }
        if (!found.empty()) return found;
    }
    return {};
}

bool TestClient::WaitClosed(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (socket_.WaitReadable(50) != plat::NetStatus::Ok) continue;
        uint8_t buf[256];
        plat::NetResult r = socket_.Receive(buf, sizeof buf);
        // Data still on its way is read and thrown away, since the close shows up behind it.
        if (r.status != plat::NetStatus::Ok || r.count == 0) return true;
    }
    return false;
}

Bytes LoginRequest(const std::string& account, uint32_t machine) {
    Bytes b = {0x41, 118, 0};
    Put32(b, 0x00050000);
    PutField(b, account, 32);
    PutField(b, "0123456789ABCDEF0123456789ABCDEF", 64);
    Put32(b, 0xDDDDDDDD);
    Put32(b, machine);
    Put32(b, 19);
    Put32(b, 0);
    return b;
}

Bytes SelectRequest(const std::string& account, const std::string& role) {
    Bytes b = {0x62};
    PutField(b, account, 32);
    PutField(b, role, 32);
    return b;
}

Bytes CreateRequest(const std::string& name, uint8_t gender, uint8_t series) {
    Bytes b = {0x45};
    // The length covers the five bytes before the name and the name, but not the closing zero:
    // "Hero" gives 9.
    Put32(b, uint32_t(name.size() + 5));
    Put32(b, 0);
    b.push_back(0);
    b.push_back(gender);
    b.push_back(series);
    b.push_back(2);
    b.push_back(1);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

Bytes DeleteRequest(const std::string& account, const std::string& role) {
    Bytes b = {0x3C};
    PutField(b, account, 32);
    PutField(b, "0123456789ABCDEF0123456789ABCDEF", 64);
    PutField(b, role, 32);
    return b;
}

Bytes Handshake(const Bytes& key16) {
    Bytes b = {0x42};
    b.insert(b.end(), key16.begin(), key16.end());
    return b;
}

// Two fixed values follow the id, so the caller's fields start at offset 9.
Bytes Standard(uint8_t id, std::initializer_list<uint32_t> fields) {
    Bytes b = {id};
    Put32(b, 500);
    Put32(b, 123456);
    for (uint32_t f : fields) Put32(b, f);
    return b;
}

}  // namespace tstest
