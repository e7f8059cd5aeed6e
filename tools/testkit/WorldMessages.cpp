/*
 * Turns plain arguments into the bytes of one server message, id first and then the fields in wire
 * order. Messages of a fixed size are returned as soon as their last field is written. Messages
 * with a byte count write a zero there first and end in WithLength, which fills it in once the
 * size is known; the guild data instead collects a payload and leaves the header to SubTyped. The
 * chain of writer calls is the layout itself, so swapping two calls or changing a width moves the
 * fields behind them. No state is kept between calls.
 */
#include "WorldMessages.h"

#include "ServerMessages.h"
#include "SocialMessages.h"
#include "platform/ByteReader.h"

namespace testkit {

namespace {
// Needs the id at offset 0 and a two-byte placeholder at offsets 1 and 2. The count leaves out the
// id but includes its own two bytes: SkillAdd writes 20 bytes, so the field becomes 19. The
// writer's buffer is moved out, so the writer is finished after this call.
Bytes WithLength(plat::ByteWriter& w) {
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}
}  // namespace

// The fields before the name take 36 bytes. The name has no length of its own, so a reader gets it
// from the byte count: a three-letter name makes 39 bytes and a count of 38.
Bytes ObjAdd(const ObjAddFields& f) {
    plat::ByteWriter w;
    w.u8(0x52).u16(0).u8(f.state).u32(f.serverId).i32(f.templateId).i32(f.x).i32(f.y).i32(f.amount).i32(f.valueA);
    w.u8(f.valueB).u8(f.valueC).u8(f.dir).u32(f.nameColour).u8(f.flags).str(f.name);
    return WithLength(w);
}

Bytes ObjRemove(uint32_t serverId, uint8_t sound) {
    plat::ByteWriter w;
    w.u8(0x55).u32(serverId).u8(sound);
    return w.buffer();
}

// The helper takes the state ahead of the id, the reverse of this builder's parameters.
Bytes ObjState(uint32_t serverId, uint8_t state) { return ByteThenId(0x53, state, serverId); }

Bytes ObjDir(uint32_t serverId, uint8_t dir) { return ByteThenId(0x54, dir, serverId); }

Bytes ObjPlayAnim(uint32_t serverId, int32_t a, int32_t b) { return IdAnd(0x56, serverId, {a, b}); }

Bytes NpcStatus(uint32_t npcId, uint8_t b5, uint8_t b6) {
    plat::ByteWriter w;
    w.u8(0x4B).u32(npcId).u8(b5).u8(b6);
    return w.buffer();
}

Bytes NpcRemove(uint32_t npcId) { return IdAnd(0x57, npcId, {}); }

Bytes NpcDeath(uint32_t npcId) { return IdAnd(0x5E, npcId, {}); }

Bytes NpcRevive(uint32_t npcId, uint8_t mode) {
    plat::ByteWriter w;
    w.u8(0x88).u32(npcId).u8(mode);
    return w.buffer();
}

// The id is a parameter because both kinds of cast share this 25-byte layout, which ends in four
// zero bytes.
Bytes SkillCast(uint8_t id, uint32_t caster, int32_t skill, int32_t level, int32_t x, int32_t y) {
    plat::ByteWriter w;
    w.u8(id).u32(caster).i32(skill).i32(level).i32(x).i32(y).u32(0);
    return w.buffer();
}

Bytes SkillAdd(int32_t skill, int32_t level, int32_t exp, int32_t slot) {
    plat::ByteWriter w;
    w.u8(0xA1).u16(0).u8(0).i32(skill).i32(level).i32(exp).i32(slot);
    return WithLength(w);
}

Bytes ItemMoved(bool success, uint8_t fromRoom, uint8_t fromX, uint8_t fromY, uint8_t toRoom, uint8_t toX, uint8_t toY) {
    return Bytes{0x6B, static_cast<uint8_t>(success ? 1 : 0), fromRoom, fromX, fromY, toRoom, toX, toY};
}

Bytes ItemMoveDone() { return Bytes{0x8C}; }

Bytes ItemRemove(uint32_t serverId) { return IdAnd(0x6D, serverId, {}); }

Bytes ItemStack(uint32_t serverId, uint16_t count) {
    plat::ByteWriter w;
    w.u8(0x97).u32(serverId).u16(count);
    return w.buffer();
}

Bytes ItemUseResult(uint32_t serverId, bool success) {
    plat::ByteWriter w;
    w.u8(0x8B).u32(serverId).u8(success ? 1 : 0);
    return w.buffer();
}

Bytes Money(uint32_t carried, uint32_t stored) {
    plat::ByteWriter w;
    w.u8(0x6E).u32(carried).u32(stored);
    return w.buffer();
}

Bytes CarriedWeight(uint32_t weight) {
    plat::ByteWriter w;
    w.u8(0xAA).u32(weight);
    return w.buffer();
}

Bytes OpenShop(int32_t shop, int32_t percent, int32_t currency, int32_t fourth) {
    plat::ByteWriter w;
    w.u8(0x83).i32(shop).i32(percent).i32(currency).i32(fourth);
    return w.buffer();
}

Bytes Weather(uint8_t weather) { return Bytes{0x8D, weather}; }

Bytes TaskValue(uint32_t task, int32_t value, uint8_t temporary) {
    plat::ByteWriter w;
    w.u8(0x9B).u32(task).i32(value).u8(temporary);
    return w.buffer();
}

// The zero word after the base keeps the remaining points at offset 10.
Bytes Attribute(uint8_t selector, uint32_t base, uint16_t remaining) {
    plat::ByteWriter w;
    w.u8(0x6A).u8(selector).u32(base).u32(0).u16(remaining).u16(0);
    return w.buffer();
}

// Always 30 bytes, yet it carries a count (29), because it shares its id with the partner messages
// of other sizes.
Bytes PartnerSync(const PartnerSyncFields& f) {
    plat::ByteWriter w;
    w.u8(0xA6).u16(0).u8(16).u32(f.npcId).u16(f.feature).u16(f.setting).u8(f.series).u8(f.nameType).u16(f.level);
    w.i32(f.health).i32(f.spirit).u8(f.kind).u8(f.slot).i32(f.nameTypeValue);
    return WithLength(w);
}

Bytes PartnerByte(uint8_t subCommand, std::initializer_list<uint8_t> values) {
    plat::ByteWriter w;
    w.u8(0xA6).u16(0).u8(subCommand);
    for (uint8_t v : values) w.u8(v);
    return WithLength(w);
}

Bytes ChannelId(const std::string& name, uint32_t id, uint8_t costKind) {
    plat::ByteWriter w;
    w.u8(0xFA).u16(0).u8(5).u8(34).fixedString(name, 32).u32(id).u8(costKind);
    return WithLength(w);
}

// Two lengths must agree: the text's own at offset 46 and the outer count, which is the text plus
// 47. The outer one has 16 bits, so the text may have at most 65488 bytes.
Bytes ChannelLine(const std::string& sender, int32_t channel, const std::string& text) {
    plat::ByteWriter w;
    w.u8(0xFB).u16(0).u8('"').zeros(6).fixedString(sender, 32).i32(channel).u16(uint16_t(text.size())).str(text);
    return WithLength(w);
}

Bytes PrivateLine(const std::string& sender, const std::string& text) {
    plat::ByteWriter w;
    w.u8(0xFB).u16(0).u8('!').zeros(6).fixedString(sender, 32).u16(uint16_t(text.size())).str(text);
    return WithLength(w);
}

Bytes ChatEcho(int32_t channel, const std::string& receiver, const std::string& text) {
    plat::ByteWriter w;
    w.u8(0xFB).u16(0).u8('#').zeros(4).u8(0).i32(channel);
    // Only a private echo names its receiver, which moves the text's length byte from offset 13 to
    // 45; a reader must look at the channel first.
    if (channel == -1) w.fixedString(receiver, 32);
    // The cut counts bytes, not characters: of a 300-byte text the first 255 are sent.
    const std::string_view shown = std::string_view(text).substr(0, 255);  // a byte counts it
    w.u8(uint8_t(shown.size())).str(shown);
    return WithLength(w);
}

Bytes GuildData(const GuildDataFields& f, const GuildMember& lord) {
    Bytes p;
    PutU32(p, f.playerId);
    for (uint32_t v : f.values) PutU32(p, v);
    p.push_back(f.bytes[0]);
    p.push_back(f.bytes[1]);
    for (uint8_t v : f.permissions) p.push_back(v);
    p.push_back(f.last);
    PutName(p, f.name);
    PutName(p, f.text);
    // The notice gets a width of 256, where the two names before it use the helper's default.
    PutName(p, f.notice, 256);
    PutGuildMember(p, lord);
    return SubTyped(0xFD, 6, p);
}

}  // namespace testkit
