// The game server's ground-object messages.  Every handler looks the
// object up by its server id first; 0x53, 0x54 and 0x56 for an object the
// client does not know ask the server for it again (C2S_REQUEST_OBJ).
#include <algorithm>

#include "core/WorldRegistrations.h"
#include "map/KSubWorld.h"
#include "object/KObj.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

namespace {

// C2S_REQUEST_OBJ: {id, client player id, tick count, object's server id}.
void RequestObject(uint32_t serverId) { KClientPacket::Standard(C2S_REQUEST_OBJ).u32(serverId).Send(); }

KObj* Known(uint32_t serverId) { return ObjSet.Get(ObjSet.FindById(static_cast<int>(serverId))); }

// S2C_OBJ_ADD: {id, u16 length, u8 state, i32 server id, i32 template,
// i32 x, i32 y, i32 amount, i32 value A, u8 value B, u8 value C, u8 dir,
// u32 name colour, u8 flags (bit 0 sound, bit 1 drop), name to the end}.
void OnObjAdd(plat::ByteReader& msg) {
    msg.skip(2);
    const uint8_t state = msg.u8();
    const int32_t serverId = msg.i32();
    const int32_t templateId = msg.i32();
    const int32_t x = msg.i32(), y = msg.i32();
    KObjAddRecord rec;
    rec.amount = msg.i32();
    rec.valueA = msg.i32();
    rec.valueB = msg.u8();
    rec.valueC = msg.u8();
    const uint8_t dir = msg.u8();
    rec.nameColour = msg.u32();
    const uint8_t flags = msg.u8();
    if (!msg.ok()) return;
    // The name is what the message holds after the fixed part (never a
    // negative count), at most 31 bytes.
    const size_t nameLength = std::min<size_t>(msg.remaining(), sizeof rec.name - 1);
    msg.bytes(rec.name, nameLength);
    rec.name[nameLength] = '\0';
    rec.sound = flags & 1;
    rec.drop = (flags >> 1) & 1;
    if (ObjSet.FindById(serverId)) return;
    ObjSet.AddObject(serverId, templateId, state, dir, x, y, rec);
}

// S2C_OBJ_STATE: {id, u8 state, u32 server id}.
void OnObjState(plat::ByteReader& msg) {
    const uint8_t state = msg.u8();
    const uint32_t serverId = msg.u32();
    if (!msg.ok()) return;
    KObj* o = Known(serverId);
    if (!o) {
        RequestObject(serverId);
        return;
    }
    if (o->m_nRegionIdx == -1) {
        const int slot = SubWorld[0].FindRegion(o->m_dwRegionID);
        if (KRegion* r = SubWorld[0].Region(slot)) {
            o->m_nRegionIdx = slot;
            r->AddObject(o->m_nIndex);
        }
    }
    o->SetState(state, 0);
}

// S2C_OBJ_DIR: {id, u8 direction, u32 server id}.
void OnObjDir(plat::ByteReader& msg) {
    const uint8_t dir = msg.u8();
    const uint32_t serverId = msg.u32();
    if (!msg.ok()) return;
    if (KObj* o = Known(serverId)) o->SetDir(dir);
    else RequestObject(serverId);
}

// S2C_OBJ_REMOVE: {id, u32 server id, u8 sound flag}.
void OnObjRemove(plat::ByteReader& msg) {
    const uint32_t serverId = msg.u32();
    const uint8_t sound = msg.u8();
    if (!msg.ok()) return;
    if (KObj* o = Known(serverId)) o->Remove(sound);
}

// S2C_OBJ_PLAY_ANIM: {id, u32 server id, i32 value, i32 value}.
void OnObjPlayAnim(plat::ByteReader& msg) {
    const uint32_t serverId = msg.u32();
    const int32_t a = msg.i32(), b = msg.i32();
    if (!msg.ok()) return;
    KObj* o = Known(serverId);
    if (!o) {
        RequestObject(serverId);
        return;
    }
    o->m_nState = 2;
    o->m_cImage.Restart();
    o->m_nActionValues[0] = a;
    o->m_nActionValues[1] = b;
}

}  // namespace

void RegisterObjHandlers() {
    RegisterS2CHandler(S2C_OBJ_ADD, 36, OnObjAdd);
    RegisterS2CHandler(S2C_OBJ_STATE, 0, OnObjState);
    RegisterS2CHandler(S2C_OBJ_DIR, 0, OnObjDir);
    RegisterS2CHandler(S2C_OBJ_REMOVE, 0, OnObjRemove);
    RegisterS2CHandler(S2C_OBJ_PLAY_ANIM, 0, OnObjPlayAnim);
}
