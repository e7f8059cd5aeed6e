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

// 0xFD: the territory.
struct GuildMember {
    uint16_t v16 = 0;
    uint8_t v8 = 0;
    uint32_t a = 0, b = 0;
    uint8_t last = 0;
    std::string title, name;
};
void PutGuildMember(Bytes& out, const GuildMember& m);
Bytes GuildFounded(uint8_t camp, const std::string& name);                                   // 2
Bytes GuildPlayer(uint8_t subType, uint32_t id, const std::string& name);                     // 3, 4
Bytes GuildJoined(uint8_t camp, const std::string& name, const std::string& text, const std::string& lord);  // 5
Bytes GuildMembership(uint8_t member, uint8_t expelled, uint8_t rank, uint8_t camp, const std::string& name,
                      const std::string& lord);                                                // 7
Bytes GuildCharacter(uint32_t npcId, uint32_t territoryId, uint8_t rank, const std::string& name);  // 8
// 9, 10, 11: the members of kind 3, 2, 1.
Bytes GuildMemberList(uint8_t subType, uint8_t value, const std::string& name, const std::vector<GuildMember>& members);
Bytes GuildValue(uint8_t subType, uint8_t value);                                            // 1, 13, 15

// 0x7C: trade and wager.  Item records are the 90-byte item sync record.
Bytes TradeNpc(uint8_t subType, uint32_t npcId, uint8_t kind);                          // 2 invited, 4 opened
Bytes TradeRefused(uint8_t kind, uint32_t npcId);                                        // 3
Bytes TradeItem(const Bytes& record, uint8_t x, uint8_t y, uint8_t side);               // 5
Bytes TradeMoney(uint32_t amount, uint8_t side);                                         // 6
struct TradeEntry {
    Bytes record;
    uint8_t x = 0, y = 0;
};
Bytes TradeLocked(uint32_t code, const std::vector<TradeEntry>& entries);               // 7
Bytes TradeEnd(uint8_t subType, uint8_t kind, uint8_t value);                            // 9 result, 10 end

}  // namespace testkit
