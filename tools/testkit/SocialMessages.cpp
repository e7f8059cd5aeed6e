/*
 * Lays out team, chat, friend, guild, repute and trade messages by appending bytes to a vector.
 * Most builders assemble only a payload with PutU32 and PutName and hand it to SubTyped, which
 * adds the id, length and sub-type. ChatLine and the friend messages have other headers and write
 * them themselves. Payload order is wire order, and nothing is kept between calls.
 */
#include "SocialMessages.h"

#include <algorithm>

namespace testkit {

// The count covers its own two bytes, the sub-type and the payload, so a one-byte payload makes
// five bytes in all and announces 4. It is stored low byte first and holds 16 bits.
Bytes SubTyped(uint8_t id, uint8_t subType, const Bytes& payload) {
    Bytes b(4 + payload.size());
    b[0] = id;
    b[3] = subType;
    std::copy(payload.begin(), payload.end(), b.begin() + 4);
    const size_t count = b.size() - 1;
    b[1] = static_cast<uint8_t>(count);
    b[2] = static_cast<uint8_t>(count >> 8);
    return b;
}

// Appends exactly width bytes whatever the name's length, which keeps later fields at fixed
// offsets. A longer name is cut, and one that fills the field has no closing zero.
void PutName(Bytes& out, const std::string& name, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes TeamFull(uint8_t admission, int32_t teamId, uint8_t pick, uint8_t exp, const std::vector<TeamMember>& slots) {
    Bytes p{admission};
    PutU32(p, static_cast<uint32_t>(teamId));
    p.push_back(pick);
    p.push_back(exp);
    p.push_back(0);
    // Twelve slots are written in every case: missing ones become empty members with id 0, and
    // entries past the twelfth are dropped. A slot takes 4 + 3 + 7 + 32 = 46 bytes, so the payload
    // is 8 + 552 = 560.
    for (size_t i = 0; i < 12; ++i) {
        const TeamMember m = i < slots.size() ? slots[i] : TeamMember();
        PutU32(p, m.id);
        p.push_back(m.level);
        p.push_back(0);
        p.push_back(m.faction);
        p.insert(p.end(), 7, 0);
        PutName(p, m.name);
    }
    return SubTyped(0x63, 2, p);
}

Bytes TeamFounded(int32_t teamId, uint8_t pick, uint8_t exp) {
    Bytes p;
    PutU32(p, static_cast<uint32_t>(teamId));
    p.push_back(pick);
    p.push_back(exp);
    return SubTyped(0x63, 4, p);
}

// The braces make a payload of one byte holding the value, not a vector of that many bytes.
Bytes TeamValue(uint8_t subType, uint8_t value) { return SubTyped(0x63, subType, {value}); }

Bytes TeamPlayer(uint8_t subType, uint32_t id, const std::string& name) {
    Bytes p;
    PutU32(p, id);
    PutName(p, name);
    return SubTyped(0x63, subType, p);
}

// Holds the same 46 bytes as a slot of TeamFull, but the id follows the seven zeros instead of
// leading, so the two layouts can't share code as they stand.
Bytes TeamMemberJoined(const TeamMember& m) {
    Bytes p{m.level, 0, m.faction};
    p.insert(p.end(), 7, 0);
    PutU32(p, m.id);
    PutName(p, m.name);
    return SubTyped(0x63, 10, p);
}

// The team name has its real length and a closing zero here, unlike the 32-byte fields that
// PutName writes.
Bytes TeamJoined(const std::string& teamName) {
    Bytes p(teamName.begin(), teamName.end());
    p.push_back(0);
    return SubTyped(0x63, 11, p);
}

Bytes TeamMemberLeft(uint32_t id) {
    Bytes p;
    PutU32(p, id);
    return SubTyped(0x63, 12, p);
}

Bytes TeamLeader(int32_t teamId, uint32_t leader) {
    Bytes p;
    PutU32(p, static_cast<uint32_t>(teamId));
    PutU32(p, leader);
    return SubTyped(0x63, 13, p);
}

// A 12-byte head ends with the sender, then name, header and text follow unseparated; the reader
// splits them by the announced lengths. Name and header must therefore stay within 255 bytes, and
// the text within 16 bits together with the rest.
Bytes ChatLine(uint8_t kind, uint32_t sender, const std::string& name, const Bytes& header, const std::string& text) {
    Bytes b{0x65, 0, 0, kind, static_cast<uint8_t>(name.size()), static_cast<uint8_t>(header.size()),
            static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)};
    PutU32(b, sender);
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), header.begin(), header.end());
    b.insert(b.end(), text.begin(), text.end());
    // Filled in last, when all parts are in place: a 3-byte name, no header and 5 bytes of text
    // make 20 bytes and announce 19.
    b[1] = static_cast<uint8_t>(b.size() - 1);
    b[2] = static_cast<uint8_t>((b.size() - 1) >> 8);
    return b;
}

// Nine bytes with neither length nor sub-type, so it bypasses SubTyped.
Bytes FriendOnline(uint32_t id, uint32_t state) {
    Bytes b{0x78};
    PutU32(b, id);
    PutU32(b, state);
    return b;
}

Bytes FriendOffline(uint32_t id) {
    Bytes b{0x7A};
    PutU32(b, id);
    return b;
}

Bytes Repute(uint8_t subType, uint8_t camp, uint8_t cls, uint8_t level, uint32_t points) {
    Bytes p{0, camp, cls, level};
    PutU32(p, points);
    return SubTyped(0x9E, subType, p);
}

// Appends 2 + 1 + 4 + 4 + 1 + 32 + 32 = 76 bytes, with title before name. GuildMemberList relies
// on this fixed size, as nothing separates its entries.
void PutGuildMember(Bytes& out, const GuildMember& m) {
    out.push_back(static_cast<uint8_t>(m.v16));
    out.push_back(static_cast<uint8_t>(m.v16 >> 8));
    out.push_back(m.v8);
    PutU32(out, m.a);
    PutU32(out, m.b);
    out.push_back(m.last);
    PutName(out, m.title);
    PutName(out, m.name);
}

Bytes GuildFounded(uint8_t camp, const std::string& name) {
    Bytes p{camp};
    PutName(p, name);
    // An empty text field of the same 32-byte width as a name, kept so that the payload has its
    // full 65 bytes.
    p.insert(p.end(), 32, 0);
    return SubTyped(0xFD, 2, p);
}

Bytes GuildPlayer(uint8_t subType, uint32_t id, const std::string& name) {
    Bytes p;
    PutU32(p, id);
    PutName(p, name);
    return SubTyped(0xFD, subType, p);
}

// Camp and three fixed fields make 97 bytes; the text sits where GuildFounded and GuildMembership
// write 32 zeros.
Bytes GuildJoined(uint8_t camp, const std::string& name, const std::string& text, const std::string& lord) {
    Bytes p{camp};
    PutName(p, name);
    PutName(p, text);
    PutName(p, lord);
    return SubTyped(0xFD, 5, p);
}

Bytes GuildMembership(uint8_t member, uint8_t expelled, uint8_t rank, uint8_t camp, const std::string& name,
                      const std::string& lord) {
    Bytes p{member, expelled, rank, camp};
    PutName(p, name);
    p.insert(p.end(), 32, 0);
    PutName(p, lord);
    return SubTyped(0xFD, 7, p);
}

Bytes GuildCharacter(uint32_t npcId, uint32_t territoryId, uint8_t rank, const std::string& name) {
    Bytes p;
    PutU32(p, npcId);
    PutU32(p, territoryId);
    p.push_back(rank);
    PutName(p, name);
    p.insert(p.end(), 32, 0);
    return SubTyped(0xFD, 8, p);
}

Bytes GuildMemberList(uint8_t subType, uint8_t value, const std::string& name, const std::vector<GuildMember>& members) {
    // The member count is one byte, so at most 255 members can be announced. Two members give a
    // payload of 2 + 32 + 2 * 76 = 186 bytes.
    Bytes p{value, static_cast<uint8_t>(members.size())};
    PutName(p, name);
    for (const GuildMember& m : members) PutGuildMember(p, m);
    return SubTyped(0xFD, subType, p);
}

Bytes GuildValue(uint8_t subType, uint8_t value) { return SubTyped(0xFD, subType, {value}); }

Bytes TradeNpc(uint8_t subType, uint32_t npcId, uint8_t kind) {
    Bytes p;
    PutU32(p, npcId);
    p.push_back(kind);
    return SubTyped(0x7C, subType, p);
}

// A zero byte and the kind come before the id here, whereas TradeNpc puts the id first.
Bytes TradeRefused(uint8_t kind, uint32_t npcId) {
    Bytes p{0, kind};
    PutU32(p, npcId);
    return SubTyped(0x7C, 3, p);
}

// The record is copied as given, and its place follows it as x then y, the reverse of SyncItem's
// order. A 90-byte record makes a 93-byte payload.
Bytes TradeItem(const Bytes& record, uint8_t x, uint8_t y, uint8_t side) {
    Bytes p(record);
    p.push_back(x);
    p.push_back(y);
    p.push_back(side);
    return SubTyped(0x7C, 5, p);
}

Bytes TradeMoney(uint32_t amount, uint8_t side) {
    Bytes p;
    PutU32(p, amount);
    p.push_back(side);
    return SubTyped(0x7C, 6, p);
}

// Thirteen bytes come first: the code, eight zeros and a one-byte entry count. Each entry with a
// 90-byte record adds 92, so one entry gives 105. Entries carry no length of their own, so records
// must have the fixed size for the reader to step through them.
Bytes TradeLocked(uint32_t code, const std::vector<TradeEntry>& entries) {
    Bytes p;
    PutU32(p, code);
    p.insert(p.end(), 8, 0);
    p.push_back(static_cast<uint8_t>(entries.size()));
    for (const TradeEntry& e : entries) {
        p.insert(p.end(), e.record.begin(), e.record.end());
        p.push_back(e.x);
        p.push_back(e.y);
    }
    return SubTyped(0x7C, 7, p);
}

// Both values become payload bytes, kind first; the braces list the elements rather than giving a
// count and a fill value.
Bytes TradeEnd(uint8_t subType, uint8_t kind, uint8_t value) { return SubTyped(0x7C, subType, {kind, value}); }

}  // namespace testkit
