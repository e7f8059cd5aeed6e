// The sizes of the game server's messages as the client sizes them: a fixed
// total length, variable (a 16-bit count of the bytes after the id at offset
// 1), or unknown (the client cannot step over such a message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

constexpr int kVariableSize = -1;

// The fixed total length of message `id`, kVariableSize, or 0 when the client
// knows no size for it.  0x35, the server switch, is 23 bytes.
int ServerMessageSize(uint8_t id);

// Checks that `message` is one whole message the client can size; false with
// a reason otherwise.
bool CheckServerMessage(const std::vector<uint8_t>& message, std::string& why);

}  // namespace ts
