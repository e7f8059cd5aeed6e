// Builders of the game server's messages, byte for byte as the server sends
// them: the test server sends them, and the world library's tests feed them
// to the client.  Written from the wire format alone; nothing here is shared
// with the client's own packet code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

using Bytes = std::vector<uint8_t>;

// 0x49: enter a map (sub-world id, packed region id of the focus, server clock).
Bytes ChangeMap(uint32_t mapId, uint32_t subWorld, uint32_t regionId, uint32_t clock);

// 0x4E: the full sync of one character.  Camps ride in the top nibbles of
// the life words; the speeds beside the packed coordinates.
struct NpcSyncFields {
    uint32_t id = 0;
    int16_t templateId = 0;  // -1 male, -2 female player
    int kind = 0, level = 1, series = 1, doing = 1;
    int life = 100, maxLife = 100, mana = 0, maxMana = 0;
    int camp = 0, currentCamp = 0;
    int x = 0, y = 0, runSpeed = 10, walkSpeed = 5;
    int16_t dx = 0, dy = 0;  // the walk target, relative
    uint32_t playerId = 0;   // a player's id, a partner's owner
    uint32_t nameColour = 0xFFFFFFFF;
    std::string name, title, trade;
};
Bytes NpcSync(const NpcSyncFields& f);

// 0x44: the client's own player (49 bytes).
struct CurrentPlayerFields {
    uint32_t npcId = 0;
    uint16_t baseCapacity = 100;
    uint16_t attributes[4] = {20, 20, 20, 20};  // strength, dexterity, vitality, energy
    uint16_t luck = 5;
    uint64_t experience = 0;
    uint8_t characterByte = 0, extBagRows = 0, extRepCount = 0, faction = 0;
    uint16_t value29 = 0, value31 = 0;
    uint32_t money = 1000, storedMoney = 0, word41 = 0, word45 = 0;
};
Bytes CurrentPlayerSync(const CurrentPlayerFields& f);

// 0x4F: a character's place and doing (camp in the low nibble of x's word).
Bytes PlayerSync(uint32_t npcId, int x, int y, int doing, int camp = 0);

Bytes LifeMana(uint32_t life, uint32_t mana);  // 0x46

// 0x4A: a player character's looks and display bytes (the first is its
// portrait); `flags` is the top byte of the second look word (bits 0-2 PK
// mode, 3 fight mode, 4 menu state, 5 riding).
Bytes PlayerLook(uint32_t npcId, uint8_t portrait, uint8_t flags = 0);

// What the game server sends first as a player enters map 1 at (x, y): the
// map, the player's character (a male player of level 10 with 500 life and
// 300 mana), the client's own player of that faction, life and mana.
std::vector<Bytes> EnterMapOne(uint32_t npcId, uint32_t playerId, int x, int y, const std::string& name,
                               uint8_t faction = 0);
Bytes SyncEnd();                                // 0x43
Bytes WorldEntered();                           // 0x98
Bytes NpcWalk(uint32_t npcId, int x, int y);    // 0x58
Bytes Ping(uint32_t value);                     // 0x81
Bytes PingEcho(uint32_t clientTick);            // 0x93

// The player's experience, levels and titles.
Bytes Experience(uint64_t experience, int64_t change);  // 0x62
Bytes LevelUp(uint16_t strength, uint16_t dexterity, uint16_t vitality, uint16_t energy);  // 0x67
Bytes PkValue(uint32_t value);                          // 0x8E
Bytes PkMode(uint8_t mode, uint8_t side);               // 0x9F sub-type 2
// 0x9D: operation 0 add (id, value, expiry), 1 remove, 2 shown on a character.
Bytes TitleMessage(uint8_t operation, uint16_t id, uint32_t value, uint64_t expiry, uint32_t npcId = 0);

// 0x70: a UI message; without `dataLength` the data's real length is announced.
// Made from the fields in order, the length optional.
struct UiMessageFields {
    UiMessageFields() = default;
    UiMessageFields(uint8_t target, uint8_t kind, uint8_t count, uint8_t byId, uint8_t answer, int32_t lastPart,
                    std::string data, std::optional<int32_t> dataLength = {})
        : target(target), kind(kind), count(count), byId(byId), answer(answer), lastPart(lastPart),
          data(std::move(data)), dataLength(dataLength) {}
    uint8_t target = 0, kind = 0, count = 0, byId = 0, answer = 0;
    int32_t lastPart = 0;
    std::string data;
    std::optional<int32_t> dataLength;
};
Bytes UiMessage(const UiMessageFields& f);
// 0x6F: a notice; without `dataLength` the data's real length is announced.
// Made from the fields in order, the length optional.
struct NoticeFields {
    NoticeFields() = default;
    NoticeFields(uint8_t type, uint8_t sub, int8_t small, uint8_t flag, uint32_t value, std::string data,
                 std::optional<uint16_t> dataLength = {})
        : type(type), sub(sub), small(small), flag(flag), value(value), data(std::move(data)), dataLength(dataLength) {}
    uint8_t type = 0, sub = 0;
    int8_t small = 0;
    uint8_t flag = 0;
    uint32_t value = 0;
    std::string data;
    std::optional<uint16_t> dataLength;
};
Bytes Notice(const NoticeFields& f);

// A message id, a character id and 32-bit words (the many messages of that
// shape).
Bytes IdAnd(uint8_t id, uint32_t npcId, std::initializer_list<int32_t> words);
// A message id, a byte, then the id of what it is said of (a character's or
// an object's state and the like).
Bytes ByteThenId(uint8_t id, uint8_t value, uint32_t serverId);
// The 90-byte record of one item, as the item sync, viewed equipment, stall
// and trade messages carry it.  The packed word: bits 0-2 series, 3-12
// durability, 13-15 expiry kind, 16 locked, 17 bound, 22-31 upgrade kind.
struct ItemRecordFields {
    uint32_t serverId = 0;
    uint8_t genre = 1;
    uint16_t detail = 1, particular = 1;
    uint8_t level = 1, lucky = 0;
    int32_t genParams[12] = {};
    uint8_t version = 1;
    uint32_t seed = 0;
    uint16_t stack = 1;
    uint8_t magicRolls[6] = {};
    uint8_t enhancement = 0;
    uint8_t fixedRolls[5] = {};
    uint32_t series = 0, durability = 0, expiryKind = 0, locked = 0, bound = 0, upgradeKind = 0;
    uint32_t expiryValue = 0, unlockTime = 0;
};
Bytes ItemRecord(const ItemRecordFields& f);
// 0x6C: an item for a room cell {u8 id, u16 length, u8 room, u8 y, u8 x, record}.
Bytes SyncItem(uint8_t room, uint8_t x, uint8_t y, const ItemRecordFields& f);

// Characters' states and texts (0x86, 0x7D, 0xA0, 0x7F, 0x99, 0x8F, 0x94,
// 0xA4, 0xA5, 0xA8, 0xB0).
struct NpcSkillStateFields {
    uint32_t npcId = 0;
    int skillId = 0, level = 0, valueA = 0, valueC = 0;
    uint8_t force = 0, paused = 0;
    int32_t time = 0, endValue = 0;
    std::vector<std::array<int32_t, 4>> records;
    int recordCount = -1;  // -1: the records' own count
};
Bytes NpcSkillState(const NpcSkillStateFields& f);
Bytes NpcTradeState(uint32_t npcId, uint8_t kind, const std::string& text);
Bytes NpcSay(uint32_t npcId, const std::string& text);
Bytes NpcStateEffects(uint32_t npcId, std::array<uint16_t, 6> effects);
struct NpcFeatureFields {
    uint32_t npcId = 0;
    int16_t templateId = 0;
    uint16_t part4 = 0;
    uint8_t part4Colour = 0, serial = 0;
    int parts[5][2] = {};  // resource and colour of parts 1..5 (part 4 ignored here)
    int mode = 0, changeKind = 0;
};
Bytes NpcChangeFeature(const NpcFeatureFields& f);
Bytes NpcMenuState(uint32_t npcId, uint8_t state);                           // 0x8F
Bytes NpcGoldTemplate(uint32_t npcId, uint16_t templateId);                  // 0x94
Bytes NpcProtectFlags(uint32_t npcId, uint8_t value, uint32_t syncFlags);   // 0xA4
Bytes NpcProtect(uint32_t npcId, uint8_t value);                             // 0xA5
Bytes NpcRelationIds(uint32_t npcId, uint8_t first, uint32_t second);        // 0xA8
Bytes NpcFlyText(uint32_t npcId, uint8_t kind, int32_t value);               // 0xB0

// Messages one after another in one frame.
Bytes Frame(std::initializer_list<Bytes> messages);

}  // namespace testkit
