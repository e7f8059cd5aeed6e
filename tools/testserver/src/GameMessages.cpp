#include "GameMessages.h"

#include "platform/ByteReader.h"

namespace ts {

uint32_t RegionIdOf(Point p) {
    return (static_cast<uint32_t>(p.y / 1024) << 16) | (static_cast<uint32_t>(p.x / 512) & 0xFFFF);
}

Message BuildChangeMap(uint32_t mapId, uint32_t stage, Point focus, uint32_t serverFrame) {
    plat::ByteWriter w;
    w.u8(0x49).u32(mapId).u32(stage).u32(RegionIdOf(focus)).u8(0).u32(serverFrame);
    return w.buffer();
}

Message BuildNpcSync(const NpcSyncFields& f) {
    plat::ByteWriter w;
    w.u8(0x4E).u16(0).u32(f.id).u16(0).i16(f.templateId);
    w.u16(static_cast<uint16_t>((f.kind & 0xF) | (f.level << 4) | ((f.series & 7) << 12)));
    w.u8(f.doing & 0x1F);
    w.u32(f.life & 0xFFFFFFF).u32(f.maxLife & 0xFFFFFFF).u32(f.mana & 0xFFFFFFF).u32(f.maxMana & 0xFFFFFFF);
    // Run speed 10 and walk speed 5 beside the packed coordinates.
    w.u32(10u | (static_cast<uint32_t>(f.at.x) << 6));
    w.u32((5u << 1) | (static_cast<uint32_t>(f.at.y) << 6));
    w.i16(0).i16(0);
    w.u32(f.playerId).u8(0).u8(0).u32(0).u32(0).u8(0).u32(f.nameColour);
    w.str(f.name).u8(0).str(f.title).u8(0).u8(0);
    Message m = std::move(w.buffer());
    plat::StoreLE16(m.data() + 1, static_cast<uint16_t>(m.size() - 1));
    return m;
}

Message BuildCurrentPlayerSync(uint32_t npcId, const RoleSpec& role, uint64_t experience) {
    plat::ByteWriter w;
    w.u8(0x44).u32(npcId).u16(100);
    w.u16(20).u16(20).u16(20).u16(20);  // base strength, dexterity, vitality, energy
    w.u16(5).u64(experience);
    w.u8(0).u8(0).u8(0).u8(role.faction);
    w.u16(0).u16(0).u32(1000).u32(0).u32(0).u32(0);
    static_assert(1 + 4 + 2 + 8 + 2 + 8 + 4 + 4 + 8 + 8 == 49);
    return w.buffer();
}

Message BuildLifeMana(uint32_t life, uint32_t mana) {
    plat::ByteWriter w;
    w.u8(0x46).u32(life).u32(mana);
    return w.buffer();
}

Message BuildSyncEnd() { return Message{0x43}; }
Message BuildWorldEntered() { return Message{0x98}; }

Message BuildNpcWalk(uint32_t npcId, Point to) {
    plat::ByteWriter w;
    w.u8(0x58).u32(npcId).zeros(8).i32(to.y).i32(to.x);
    return w.buffer();
}

Message BuildPing(uint32_t value) {
    plat::ByteWriter w;
    w.u8(0x81).u32(value);
    return w.buffer();
}

Message BuildPingEcho(uint32_t clientTick) {
    plat::ByteWriter w;
    w.u8(0x93).u32(clientTick);
    return w.buffer();
}

}  // namespace ts
