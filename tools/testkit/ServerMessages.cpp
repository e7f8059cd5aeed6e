/*
 * Turns plain values and field structs into byte vectors ready to send. Each builder fills its own
 * ByteWriter in wire order, so the order of the chained calls is the message layout and no state
 * survives between calls. Messages that announce their length write a zero u16 after the id and
 * patch it once the size is known; the count leaves out the id byte. ItemRecord makes a bare
 * record without an id, which SyncItem wraps, while EnterMapOne and Frame combine finished
 * messages.
 */
#include "ServerMessages.h"

#include "platform/ByteReader.h"

namespace testkit {

Bytes ChangeMap(uint32_t mapId, uint32_t subWorld, uint32_t regionId, uint32_t clock) {
    plat::ByteWriter w;
    w.u8(0x49).u32(mapId).u32(subWorld).u32(regionId).u8(0).u32(clock);
    return w.buffer();
}

// Name, title and trade vary in length, so the u16 after the id is a placeholder until the whole
// message is written. Each text is followed by a zero byte.
Bytes NpcSync(const NpcSyncFields& f) {
    plat::ByteWriter w;
    w.u8(0x4E).u16(0).u32(f.id).u16(0).i16(f.templateId);
    // Kind takes bits 0-3, level 4-11 and series 12-14. Kind 1, level 10 and series 1 give 1 + 160
    // + 4096 = 0x10A1; a level above 255 loses its high bits.
    w.u16(static_cast<uint16_t>((f.kind & 0xF) | ((f.level & 0xFF) << 4) | ((f.series & 7) << 12)));
    w.u8(static_cast<uint8_t>(f.doing));
    // The mask keeps life to 28 bits so that it cannot spill into the camp: life 100 with camp 3
    // gives 0x30000064.
    w.u32((static_cast<uint32_t>(f.life) & 0x0FFFFFFF) | (static_cast<uint32_t>(f.camp) << 28));
    w.u32((static_cast<uint32_t>(f.maxLife) & 0x0FFFFFFF) | (static_cast<uint32_t>(f.currentCamp) << 28));
    w.u32(static_cast<uint32_t>(f.mana) & 0x0FFFFFFF).u32(static_cast<uint32_t>(f.maxMana) & 0x0FFFFFFF);
    // Speed fills the six bits below x: x 100 at run speed 10 gives 6400 + 10 = 6410.
    w.u32(static_cast<uint32_t>(f.runSpeed & 0x3F) | (static_cast<uint32_t>(f.x) << 6));
    // Walk speed has only five bits and starts at bit 1, leaving bit 0 clear: y 200 at walk speed
    // 5 gives 12800 + 10 = 12810.
    w.u32(static_cast<uint32_t>((f.walkSpeed & 0x1F) << 1) | (static_cast<uint32_t>(f.y) << 6));
    w.i16(f.dx).i16(f.dy).u32(f.playerId).u8(0).u8(0).u32(0).u32(0).u8(0).u32(f.nameColour);
    w.str(f.name).u8(0).str(f.title).u8(0).str(f.trade).u8(0);
    Bytes b = std::move(w.buffer());
    // Patched last, because the size is final only here; it must land on bytes 1 and 2, right
    // behind the id.
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes CurrentPlayerSync(const CurrentPlayerFields& f) {
    plat::ByteWriter w;
    w.u8(0x44).u32(f.npcId).u16(f.baseCapacity);
    for (uint16_t a : f.attributes) w.u16(a);
    w.u16(f.luck).u64(f.experience);
    w.u8(f.characterByte).u8(f.extBagRows).u8(f.extRepCount).u8(f.faction);
    w.u16(f.value29).u16(f.value31).u32(f.money).u32(f.storedMoney).u32(f.word41).u32(f.word45);
    // The terms follow the writes above in order and are typed by hand, so a changed field needs
    // its term changed too. The numbers in the field names are byte offsets: 1 + 4 + 2 + 8 + 2 + 8
    // + 4 = 29 is where value29 starts.
    static_assert(1 + 4 + 2 + 8 + 2 + 8 + 4 + 4 + 8 + 8 == 49);
    return w.buffer();
}

// The shifts differ from those of NpcSync: x moves up by 4 to make room for the camp, y by 6
// although doing uses only five bits. With x 100 and camp 3 the first word is 1603; with y 200 and
// doing 1 the second is 12801.
Bytes PlayerSync(uint32_t npcId, int x, int y, int doing, int camp) {
    plat::ByteWriter w;
    w.u8(0x4F).u32(npcId).u32(static_cast<uint32_t>(camp & 0xF) | (static_cast<uint32_t>(x) << 4));
    w.u32(static_cast<uint32_t>(doing & 0x1F) | (static_cast<uint32_t>(y) << 6)).i16(0).i16(0);
    return w.buffer();
}

Bytes PlayerLook(uint32_t npcId, uint8_t portrait, uint8_t flags) {
    plat::ByteWriter w;
    w.u8(0x4A).u16(0).u32(npcId).u32(0).u32(static_cast<uint32_t>(flags) << 24);
    w.u16(0).u8(portrait).u8(0).u32(0).u32(0).u16(0).u8(0);  // no title, guild or fourth part
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes LifeMana(uint32_t life, uint32_t mana) {
    plat::ByteWriter w;
    w.u8(0x46).u32(life).u32(mana);
    return w.buffer();
}

// The same npcId goes into the character sync and the player sync, which ties the two together.
// Life and mana are given twice, in NpcSync and in LifeMana, so change both together.
std::vector<Bytes> EnterMapOne(uint32_t npcId, uint32_t playerId, int x, int y, const std::string& name,
                               uint8_t faction) {
    NpcSyncFields me;
    me.id = npcId;
    me.templateId = -1;
    me.kind = 1;
    me.level = 10;
    me.life = me.maxLife = 500;
    me.mana = me.maxMana = 300;
    me.x = x;
    me.y = y;
    me.playerId = playerId;
    me.name = name;
    CurrentPlayerFields player;
    player.npcId = npcId;
    player.faction = faction;
    // A region is 512 units wide and 1024 high, with its row in the upper half: x 1100 and y 3200
    // give column 2 and row 3, so 0x00030002.
    const uint32_t region = (static_cast<uint32_t>(y / 1024) << 16) | static_cast<uint32_t>(x / 512);
    return {ChangeMap(1, 0, region, 100), NpcSync(me), CurrentPlayerSync(player), LifeMana(500, 300)};
}

// The signed change is sent as its two's complement bits, so a loss of 1 travels as eight 0xFF
// bytes.
Bytes Experience(uint64_t experience, int64_t change) {
    plat::ByteWriter w;
    w.u8(0x62).u64(experience).u64(static_cast<uint64_t>(change));
    return w.buffer();
}

Bytes LevelUp(uint16_t strength, uint16_t dexterity, uint16_t vitality, uint16_t energy) {
    plat::ByteWriter w;
    w.u8(0x67).u16(strength).u16(dexterity).u16(vitality).u16(energy);
    return w.buffer();
}

Bytes PkValue(uint32_t value) {
    plat::ByteWriter w;
    w.u8(0x8E).u32(value);
    return w.buffer();
}

Bytes PkMode(uint8_t mode, uint8_t side) {
    plat::ByteWriter w;
    // The length is a constant because the size is fixed: two length bytes, the sub-type, mode and
    // side make 5.
    w.u8(0x9F).u16(5).u8(2).u8(mode).u8(side);
    return w.buffer();
}

Bytes TitleMessage(uint8_t operation, uint16_t id, uint32_t value, uint64_t expiry, uint32_t npcId) {
    plat::ByteWriter w;
    w.u8(0x9D).u16(0).u8(operation).u16(id).u32(value).u64(expiry).u32(npcId);
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes UiMessage(const UiMessageFields& f) {
    plat::ByteWriter w;
    w.u8(0x70).u16(0).u8(f.target).u8(f.kind).u8(f.count).u8(f.byId).u8(f.answer).i32(f.lastPart);
    // A given dataLength replaces only the announced data length, so a test can make it disagree
    // with the data. The message length at bytes 1-2 still counts what was really written.
    w.i32(f.dataLength.value_or(static_cast<int32_t>(f.data.size()))).str(f.data);
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes Notice(const NoticeFields& f) {
    plat::ByteWriter w;
    // The cast keeps the bits of a negative value: -1 is sent as 0xFF.
    w.u8(0x6F).u16(0).u8(f.type).u8(f.sub).u8(static_cast<uint8_t>(f.small)).u8(f.flag).u32(f.value);
    w.u16(f.dataLength.value_or(static_cast<uint16_t>(f.data.size()))).str(f.data);
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes SyncEnd() { return Bytes{0x43}; }
Bytes WorldEntered() { return Bytes{0x98}; }

Bytes NpcWalk(uint32_t npcId, int x, int y) {
    plat::ByteWriter w;
    // The coordinates go out y first, the reverse of the parameter order.
    w.u8(0x58).u32(npcId).zeros(8).i32(y).i32(x);
    return w.buffer();
}

Bytes Ping(uint32_t value) {
    plat::ByteWriter w;
    w.u8(0x81).u32(value);
    return w.buffer();
}

Bytes PingEcho(uint32_t clientTick) {
    plat::ByteWriter w;
    w.u8(0x93).u32(clientTick);
    return w.buffer();
}

// No length is written, so the reader must know the word count from the id; two words make 1 + 4 +
// 8 = 13 bytes.
Bytes IdAnd(uint8_t id, uint32_t npcId, std::initializer_list<int32_t> words) {
    plat::ByteWriter w;
    w.u8(id).u32(npcId);
    for (int32_t v : words) w.i32(v);
    return w.buffer();
}

Bytes ByteThenId(uint8_t id, uint8_t value, uint32_t serverId) {
    plat::ByteWriter w;
    w.u8(id).u8(value).u32(serverId);
    return w.buffer();
}

// The size is fixed: 11 bytes up to lucky, 48 of genParams, 7 up to the stack, 6 rolls, 1
// enhancement, 5 rolls and three words make 90. Adding a field shifts everything behind it, also
// in the messages that embed the record.
Bytes ItemRecord(const ItemRecordFields& f) {
    plat::ByteWriter w;
    w.u32(f.serverId).u8(f.genre).u16(f.detail).u16(f.particular).u8(f.level).u8(f.lucky);
    for (int32_t p : f.genParams) w.i32(p);
    w.u8(f.version).u32(f.seed).u16(f.stack);
    for (uint8_t r : f.magicRolls) w.u8(r);
    w.u8(f.enhancement);
    for (uint8_t r : f.fixedRolls) w.u8(r);
    // Each value is masked to its width before shifting, so an oversized one cannot disturb its
    // neighbours; bits 18-21 stay zero. Series 2, durability 100 and bound 1 give 2 + 800 + 131072
    // = 131874.
    w.u32((f.series & 7) | (f.durability & 0x3FF) << 3 | (f.expiryKind & 7) << 13 | (f.locked & 1) << 16 |
          (f.bound & 1) << 17 | (f.upgradeKind & 0x3FF) << 22);
    w.u32(f.expiryValue).u32(f.unlockTime);
    return w.buffer();
}

Bytes SyncItem(uint8_t room, uint8_t x, uint8_t y, const ItemRecordFields& f) {
    const Bytes record = ItemRecord(f);
    plat::ByteWriter w;
    // The 5 counts the two length bytes and the three place bytes, so a 90-byte record announces
    // 95.
    w.u8(0x6C).u16(static_cast<uint16_t>(5 + record.size())).u8(room).u8(y).u8(x);
    Bytes out = w.buffer();
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

namespace {
// Needs a writer that already holds the id and a u16 placeholder, since bytes 1 and 2 are
// overwritten. It moves the buffer out, so call it last. The count is 16 bits wide.
Bytes WithLength(plat::ByteWriter& w) {
    Bytes b = std::move(w.buffer());
    plat::StoreLE16(b.data() + 1, static_cast<uint16_t>(b.size() - 1));
    return b;
}
}  // namespace

Bytes NpcSkillState(const NpcSkillStateFields& f) {
    plat::ByteWriter w;
    // Zero is a real override, announcing no records even when some follow; only a negative value
    // means the true count.
    const int count = f.recordCount >= 0 ? f.recordCount : static_cast<int>(f.records.size());
    // Skill 5 at level 3 with two records and the rest zero gives 5 + (3 << 14) + (2 << 24) =
    // 0x0200C005. The count has seven bits, so 127 is the most it can announce.
    const uint32_t word = (static_cast<uint32_t>(f.skillId) & 0x3FFF) | ((static_cast<uint32_t>(f.level) & 0x3F) << 14) |
                          ((static_cast<uint32_t>(f.valueA) & 0xF) << 20) | ((static_cast<uint32_t>(count) & 0x7F) << 24) |
                          (f.valueC ? 0x80000000u : 0u);
    w.u8(0x86).u16(0).u32(f.npcId).u32(word).u8(f.force).u8(f.paused).i32(f.time).i32(f.endValue);
    for (const auto& r : f.records)
        for (int32_t v : r) w.i32(v);
    return WithLength(w);
}

Bytes NpcTradeState(uint32_t npcId, uint8_t kind, const std::string& text) {
    plat::ByteWriter w;
    w.u8(0x7D).u16(0).u32(npcId).u8(kind).str(text);
    return WithLength(w);
}

Bytes NpcSay(uint32_t npcId, const std::string& text) {
    plat::ByteWriter w;
    w.u8(0xA0).u16(0).u32(npcId).str(text).u8(0);
    return WithLength(w);
}

// The id comes after the six effects here, not straight behind the message id.
Bytes NpcStateEffects(uint32_t npcId, std::array<uint16_t, 6> effects) {
    plat::ByteWriter w;
    w.u8(0x7F);
    for (uint16_t e : effects) w.u16(e);
    w.u32(npcId);
    return w.buffer();
}

Bytes NpcChangeFeature(const NpcFeatureFields& f) {
    // Packs one part into ten bits, resource below colour: resource 5 with colour 2 gives 5 + 256
    // = 261. The index counts from 0, so part(4) is the fifth part, and index 3 is skipped because
    // that part has its own fields.
    auto part = [&](int i) {
        return (static_cast<uint32_t>(f.parts[i][0]) & 0x7F) | ((static_cast<uint32_t>(f.parts[i][1]) & 7) << 7);
    };
    plat::ByteWriter w;
    w.u8(0x99).u32(f.npcId).i16(f.templateId).u16(f.part4).u8(f.part4Colour).u8(f.serial);
    w.u32(part(0) | (part(1) << 10) | (part(2) << 20));
    w.u32(part(4) | ((static_cast<uint32_t>(f.mode) & 0xFF) << 20) | ((static_cast<uint32_t>(f.changeKind) & 0xF) << 28));
    return w.buffer();
}

Bytes NpcMenuState(uint32_t npcId, uint8_t state) { return ByteThenId(0x8F, state, npcId); }

Bytes NpcGoldTemplate(uint32_t npcId, uint16_t templateId) {
    plat::ByteWriter w;
    w.u8(0x94).u32(npcId).u16(templateId);
    return w.buffer();
}

Bytes NpcProtectFlags(uint32_t npcId, uint8_t value, uint32_t syncFlags) {
    plat::ByteWriter w;
    w.u8(0xA4).u32(npcId).u8(value).zeros(5).u32(syncFlags);
    return w.buffer();
}

Bytes NpcProtect(uint32_t npcId, uint8_t value) {
    plat::ByteWriter w;
    w.u8(0xA5).u32(npcId).u8(value);
    return w.buffer();
}

Bytes NpcRelationIds(uint32_t npcId, uint8_t first, uint32_t second) {
    plat::ByteWriter w;
    w.u8(0xA8).u32(npcId).u8(first).u32(second);
    return w.buffer();
}

Bytes NpcFlyText(uint32_t npcId, uint8_t kind, int32_t value) {
    plat::ByteWriter w;
    w.u8(0xB0).u32(npcId).u8(kind).i32(value);
    return w.buffer();
}

// Joins the messages without separators or a total length, so the reader finds each boundary from
// the message before it. An empty list gives an empty frame.
Bytes Frame(std::initializer_list<Bytes> messages) {
    Bytes out;
    for (const Bytes& m : messages) out.insert(out.end(), m.begin(), m.end());
    return out;
}

}  // namespace testkit
