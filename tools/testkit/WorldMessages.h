// Builders of the game server's messages about the living world: ground
// objects, deaths and removals, casts, the player's items and money, shops,
// weather, skills and the partner.  Byte for byte as the server sends them,
// written from the wire format alone.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testkit {

using Bytes = std::vector<uint8_t>;

// 0x52: a ground object.  Flags: bit 0 sound, bit 1 the drop animation.
struct ObjAddFields {
    uint8_t state = 0;
    uint32_t serverId = 0;
    int32_t templateId = 0;
    int32_t x = 0, y = 0, amount = 1, valueA = 0;
    uint8_t valueB = 0, valueC = 0, dir = 0;
    uint32_t nameColour = 0xFFFFFFFF;
    uint8_t flags = 0;
    std::string name;  // sent without terminator; empty keeps the template's
};
Bytes ObjAdd(const ObjAddFields& f);
Bytes ObjRemove(uint32_t serverId, uint8_t sound);  // 0x55
Bytes ObjState(uint32_t serverId, uint8_t state);   // 0x53
Bytes ObjDir(uint32_t serverId, uint8_t dir);       // 0x54
Bytes ObjPlayAnim(uint32_t serverId, int32_t a, int32_t b);  // 0x56: the two action values

// 0x4B: a character's state bytes; b6 holds the PK mode (bits 0-2) and the
// fight mode (bit 3).
Bytes NpcStatus(uint32_t npcId, uint8_t b5, uint8_t b6);
Bytes NpcRemove(uint32_t npcId);                   // 0x57
Bytes NpcDeath(uint32_t npcId);                    // 0x5E
Bytes NpcRevive(uint32_t npcId, uint8_t mode);     // 0x88
// 0x61 (a character starts to cast) and 0x84 (the cast's effect at once):
// x = -1 aims at the character whose id is y.
Bytes SkillCast(uint8_t id, uint32_t caster, int32_t skill, int32_t level, int32_t x, int32_t y);
Bytes SkillAdd(int32_t skill, int32_t level, int32_t exp, int32_t slot);  // 0xA1 sub-type 0

Bytes ItemMoved(bool success, uint8_t fromRoom, uint8_t fromX, uint8_t fromY, uint8_t toRoom, uint8_t toX,
                uint8_t toY);                      // 0x6B
Bytes ItemMoveDone();                              // 0x8C
Bytes ItemRemove(uint32_t serverId);               // 0x6D
Bytes ItemStack(uint32_t serverId, uint16_t count);  // 0x97: a held stack's new count
Bytes ItemUseResult(uint32_t serverId, bool success);  // 0x8B: the answer to an item use
Bytes Money(uint32_t carried, uint32_t stored);    // 0x6E
Bytes CarriedWeight(uint32_t weight);              // 0xAA: the item list's word, the weight carried
Bytes OpenShop(int32_t shop, int32_t percent, int32_t currency, int32_t fourth);  // 0x83
Bytes Weather(uint8_t weather);                    // 0x8D
Bytes TaskValue(uint32_t task, int32_t value, uint8_t temporary);  // 0x9B
// 0x6A (14 bytes): {u8 selector, u32 base value, 4 bytes, u16 remaining points, 2 bytes}.
Bytes Attribute(uint8_t selector, uint32_t base, uint16_t remaining);

// 0xA6: the partner, {u16 length, u8 sub-command, payload}.
struct PartnerSyncFields {
    uint32_t npcId = 0;
    uint16_t feature = 0, setting = 1;
    uint8_t series = 0, nameType = 0;
    uint16_t level = 1;
    int32_t health = 0, spirit = 0;
    uint8_t kind = 0, slot = 1;
    int32_t nameTypeValue = 0;
};
Bytes PartnerSync(const PartnerSyncFields& f);      // sub-command 16
Bytes PartnerByte(uint8_t subCommand, std::initializer_list<uint8_t> values);  // 0, 1, 3..14

// 0xFA: the id the chat server gives a channel the client subscribed to.
Bytes ChannelId(const std::string& name, uint32_t id, uint8_t costKind);
// 0xFB: chat delivery.  '"' a line on a channel; '!' a private line to the
// client; '#' the echo of the client's own line (channel -1: a private one,
// to `name`).
Bytes ChannelLine(const std::string& sender, int32_t channel, const std::string& text);
Bytes PrivateLine(const std::string& sender, const std::string& text);
Bytes ChatEcho(int32_t channel, const std::string& receiver, const std::string& text);

// 0xFD sub-type 6: the guild's data as a member sees it.
struct GuildDataFields {
    uint32_t playerId = 0;
    uint32_t values[3] = {};
    uint8_t bytes[2] = {};
    uint8_t permissions[3] = {1, 1, 1};  // members of kind 3, 2, 1 may be listed
    uint8_t last = 0;
    std::string name, text, notice;
};
struct GuildMember;
Bytes GuildData(const GuildDataFields& f, const GuildMember& lord);

}  // namespace testkit
