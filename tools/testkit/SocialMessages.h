// Builders of the game server's team, chat, friend, guild, repute and trade
// messages, byte for byte as the server sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

using Bytes = std::vector<uint8_t>;

// A message of the sub-typed form: id, u16 count of the bytes after the id,
// sub-type, payload (0x63 team, 0x7C trade, 0xFD guild, 0x9E repute).
Bytes SubTyped(uint8_t id, uint8_t subType, const Bytes& payload);
// A name in its fixed field of `width` bytes, zero-filled.
void PutName(Bytes& out, const std::string& name, size_t width = 32);
void PutU32(Bytes& out, uint32_t value);

// 0x63: the team.
struct TeamMember {
    uint32_t id = 0;  // 0: a free slot
    uint8_t level = 0, faction = 0;
    std::string name;
};
Bytes TeamFull(uint8_t admission, int32_t teamId, uint8_t pick, uint8_t exp, const std::vector<TeamMember>& slots);
Bytes TeamFounded(int32_t teamId, uint8_t pick, uint8_t exp);
Bytes TeamValue(uint8_t subType, uint8_t value);                                // 5 to 8
Bytes TeamPlayer(uint8_t subType, uint32_t id, const std::string& name);        // 9, 15
Bytes TeamMemberJoined(const TeamMember& member);                                // 10
Bytes TeamJoined(const std::string& teamName);                                   // 11
Bytes TeamMemberLeft(uint32_t id);                                               // 12
Bytes TeamLeader(int32_t teamId, uint32_t leader);                               // 13

// 0x65: a chat line; 0x78 and 0x7A: a friend online and offline.
Bytes ChatLine(uint8_t kind, uint32_t sender, const std::string& name, const Bytes& header, const std::string& text);
Bytes FriendOnline(uint32_t id, uint32_t state);
Bytes FriendOffline(uint32_t id);

// 0x9E: the player's repute in a (camp, class).
Bytes Repute(uint8_t subType, uint8_t camp, uint8_t cls, uint8_t level, uint32_t points);

}  // namespace testkit
