/*
 * Builds the greeting and the server frames, and cuts the received client bytes back into
 * payloads. Append collects bytes as they arrive; Next is then called until it stops returning
 * Frame, since one read may hold several frames or only part of one.
 */
#include "Wire.h"

#include "platform/ByteReader.h"

namespace ts {

void Scramble(uint8_t* bytes, size_t count, uint32_t key) {
    for (size_t i = 0; i < count; ++i) bytes[i] ^= static_cast<uint8_t>(key >> (8 * (i % 4)));
}

std::vector<uint8_t> BuildGreeting(uint32_t clientReceiveKey, uint32_t clientFirstSendKey) {
    plat::ByteWriter w;
    w.u16(kGreetingSize).u8(kGreetingKind).u8(0).zeros(6);
    // The fields add up to kGreetingSize: 2 + 1 + 1 + 6 + 4 + 4 + 16 = 34.
    w.u32(~clientReceiveKey).u32(~clientFirstSendKey).zeros(16);
    return w.buffer();
}

std::vector<uint8_t> BuildServerFrame(const uint8_t* payload, size_t count, uint32_t key) {
    if (!payload || count == 0 || count > kMaxServerPayload) return {};
    std::vector<uint8_t> frame(count + 2);
    plat::StoreLE16(frame.data(), static_cast<uint16_t>(count + 2));
    std::copy(payload, payload + count, frame.begin() + 2);
    Scramble(frame.data() + 2, count, key);
    return frame;
}

bool ClientFrameReader::Append(const uint8_t* data, size_t count) {
    // Testing count first keeps the subtraction from wrapping below zero.
    if (count > maxBuffered_ || buffer_.size() > maxBuffered_ - count) return false;
    buffer_.insert(buffer_.end(), data, data + count);
    return true;
}

ClientFrameReader::Status ClientFrameReader::Next(std::vector<uint8_t>& payload) {
    payload.clear();
    if (bad_) return Status::Bad;
    plat::ByteReader r(buffer_.data(), buffer_.size());
    const uint16_t length = r.u16();
    const uint32_t nextKey = r.u32();
    if (!r.ok()) return Status::NeedMore;
    if (length < kClientFrameHeader + 1 || length > kClientFrameHeader + kMaxClientPayload) {
        bad_ = true;
        return Status::Bad;
    }
    const uint8_t* body = r.view(length - kClientFrameHeader);
    // Nothing has been consumed and key_ is unchanged, so the next call reads the same header
    // again.
    if (!body) return Status::NeedMore;
    payload.assign(body, body + (length - kClientFrameHeader));
    Scramble(payload.data(), payload.size(), key_);
    // Only after unscrambling: this frame's payload needs the old key.
    key_ = nextKey;
    buffer_.erase(buffer_.begin(), buffer_.begin() + length);
    return Status::Frame;
}

}  // namespace ts
