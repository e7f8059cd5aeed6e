// The messages a client sends on the game link: their ids, names and sizes,
// and their decoding into fields for the server's log, so that what a client
// sent can be checked field by field.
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

// A client message read field by field.  `wellFormed` is false for an id no
// client sends and for a message whose size, byte count, sub-command or
// fields do not fit its layout; `problem` then says why.
struct DecodedClientMessage {
    const ClientMessageInfo* info = nullptr;
    bool wellFormed = false;
    std::string problem;
    std::string fields;  // " skill 2 at npc 3001"-style text, empty when none are read
};
DecodedClientMessage DecodeClientMessage(const uint8_t* data, size_t size);

// "C2S_NPC_WALK (25 bytes) from (0,0) to (1700,3200)"-style text for the log;
// "NAME malformed (N bytes): why" or "unknown message 0xID (N bytes)" for a
// message that does not fit.  Never reads outside the message.  Texts appear
// as UTF-8 between double quotes (a quote or backslash inside escaped with a
// backslash, other control bytes as \xNN).
std::string DescribeClientMessage(const uint8_t* data, size_t size);

}  // namespace ts
