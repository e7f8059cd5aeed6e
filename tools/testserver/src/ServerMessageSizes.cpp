/*
 * Maps a message's id byte to the length expected for it and holds whole messages against that
 * length. One contiguous id range is answered from a table, a few ids outside it by direct tests.
 * The check then takes one of three paths: refuse an id of unknown size, compare a fixed size
 * exactly, or compare the count carried in a variable-size message.
 */
#include "ServerMessageSizes.h"

#include "platform/ByteReader.h"

namespace ts {

namespace {

// Ids 0x41 to 0xB5 in rising order; 0xB6 to 0xF9 are unknown, 0xFA to 0xFD
// variable.
constexpr int16_t kSizes[] = {
    -1, -1, 1,  49, -1, 9,  -1, -1, 18, -1, 7,   13,  14, -1,  17,                        // 0x41-0x4F
    25, 9,  -1, 6,  6,  6,  13, 5,  21, 21, 22,  13,  5,  22,  5,   6,                    // 0x50-0x5F
    6,  25, 17, -1, 8,  -1, 5,  9,  2,  1,  14,  8,   -1, 5,   9,   -1,                   // 0x60-0x6F
    -1, 549, 41, -1, 5, 9,  -1, 41, 9,  5,  5,   172, -1, -1,  -1,  17,                   // 0x70-0x7F
    3,  5,  13, 17, 25, -1, -1, 1,  6,  5,  66,  6,   1,  2,   5,   6,                    // 0x80-0x8F
    1683, 745, -1, 5, 7, 7, -1, 7,  1,  19, 16,  10,  641, -1, -1,  -1,                   // 0x90-0x9F
    -1, -1, 6,  6,  15, 6,  -1, -1, 10, 2,  5,   2,   816, 33, 17,  21,                   // 0xA0-0xAF
    10, 5,  13, -1, -1, -1,                                                               // 0xB0-0xB5
};

}  // namespace

int ServerMessageSize(uint8_t id) {
    if (id == 0x35) return 23;
    // The table begins at 0x41, so id 0x43 reads kSizes[2], which is 1. An entry of -1 comes back
    // as kVariableSize.
    if (id >= 0x41 && id <= 0xB5) return kSizes[id - 0x41];
    if (id >= 0xFA && id <= 0xFD) return kVariableSize;
    return 0;
}

bool CheckServerMessage(const std::vector<uint8_t>& message, std::string& why) {
    plat::ByteReader r(message);
    const uint8_t id = r.u8();
    if (!r.ok()) {
        why = "empty message";
        return false;
    }
    const int size = ServerMessageSize(id);
    if (size == 0) {
        why = "the client knows no size for this id";
        return false;
    }
    if (size > 0) {
        if (message.size() != static_cast<size_t>(size)) {
            why = "this id is " + std::to_string(size) + " bytes, the message has " + std::to_string(message.size());
            return false;
        }
        return true;
    }
    const uint16_t count = r.u16();
    // The count leaves out the id but includes its own two bytes: a 5-byte message must carry 4.
    if (!r.ok() || count + size_t{1} != message.size()) {
        why = "a variable-size message needs its byte count at offset 1 (use count16)";
        return false;
    }
    return true;
}

}  // namespace ts
