// The messages a client sends on the game link: their ids, names and sizes,
// and a one-line description of each for the server's log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ts {

struct ClientMessageInfo {
    uint8_t id;
    const char* name;
    size_t minSize;  // smallest well-formed message, the id byte included
    size_t maxSize;  // largest; 0 when variable up to a frame
};

// The row for an id, or null for an id no client sends.
const ClientMessageInfo* FindClientMessage(uint8_t id);
// The row for a name (as "C2S_NPC_WALK"), or null.
const ClientMessageInfo* FindClientMessage(const std::string& name);
const std::vector<ClientMessageInfo>& ClientMessageTable();

// "C2S_NPC_WALK (25 bytes) from (0,0) to (1700,3200)"-style text for the log.
// Never reads outside the message; messages shorter than their row are
// described as malformed.
std::string DescribeClientMessage(const uint8_t* data, size_t size);

}  // namespace ts
