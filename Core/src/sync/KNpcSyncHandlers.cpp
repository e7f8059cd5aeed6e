// The server messages that bring characters into the client, move them, make
// them act and take them away again, and the end of the synchronisation that
// follows entering a map.
//
// Every handler reads its message through the bounded reader; values that
// index tables (kinds, camps, series, doings) go through the character's
// range-checked setters; positions outside the loaded regions leave or keep
// the character off the map as each message says.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IMusicModule.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/ITeamModule.h"
#include "map/KSubWorld.h"

#include "npc/Npc.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "protocol/CoreSenders.h"
#include "protocol/S2CDispatch.h"

namespace {

using npcsync::Known;
using npcsync::Stamp;

KPlayer& Me() { return g_Player[1]; }

// The known character a message names by `id`, once the message's fields are
// read: null when the message was too short for them or the id is unknown.
KNpc* KnownFor(const plat::ByteReader& msg, uint32_t id) { return msg.ok() ? Known(id) : nullptr; }

// The same for a character other than the client's own.
KNpc* OtherFor(const plat::ByteReader& msg, uint32_t id) {
    if (!msg.ok()) return nullptr;
    const int index = NpcSet.SearchID(id);
    // OnNpcJump and OnNpcRemove look their character up here, so neither acts on the client's own.
    return Me().IsOtherNpc(index) ? g_GetNpc(index) : nullptr;
}

bool IsOwn(const KNpc& npc) { return npc.m_nIndex == g_nClientPlayerNpc; }

bool IsMoving(int doing) { return doing == do_walk || doing == do_run; }

// Reads a zero-ended text into a field of `size` bytes: never past the
// message, always terminated, cut to the field.
void ReadText(plat::ByteReader& msg, char* out, size_t size) {
    // Reading goes on to the zero byte even when the field is full, so that the next text starts
    // at the right place. With size 4, "abcdef" stores "abc" and the reader still stands behind
    // the terminator. The size must be at least 1.
    size_t n = 0;
    while (msg.has(1)) {
        const uint8_t c = msg.u8();
        if (c == 0) break;
        if (n + 1 < size) out[n++] = static_cast<char>(c);
    }
    out[n] = 0;
}

// A map position split into region, cell and offset inside the cell. Region -1 means the position
// is outside the loaded regions, and the other fields are then 0.
struct Place {
    int region = -1, cx = 0, cy = 0, fx = 0, fy = 0;
};

Place MapToRegion(int x, int y) {
    Place p;
    KNpcLink& link = g_NpcLink();
    link.MapToRegion(x, y, &p.region, &p.cx, &p.cy, &p.fx, &p.fy);
    // An index beyond the loaded regions, or one the map does not confirm, becomes -1 too, so the
    // handlers need only the one test for a negative region.
    if (p.region >= 0 && (p.region >= NPC_LOADED_REGIONS || !link.IsRegion(p.region))) p.region = -1;
    if (p.region < 0) p.cx = p.cy = p.fx = p.fy = 0;
    return p;
}

// Takes a character off its region and its cell (region -1 afterwards).
void Unlink(KNpc& npc) { npc.LeaveMap(); }

// ----------------------------------------------------------------- 0x4E

void OnNpcSync(plat::ByteReader& msg) {
    msg.skip(2);
    const uint32_t id = msg.u32();
    const uint16_t goldTemplate = msg.u16();
    const int16_t templateId = msg.i16();
    const uint16_t packed = msg.u16();
    const int doing = msg.u8() & 0x1F;
    const uint32_t lifeWord = msg.u32();
    const uint32_t maxLifeWord = msg.u32();
    const uint32_t manaWord = msg.u32();
    const uint32_t maxManaWord = msg.u32();
    const uint32_t xWord = msg.u32();
    const uint32_t yWord = msg.u32();
    const int16_t dx = msg.i16();
    const int16_t dy = msg.i16();
    const uint32_t playerOrOwner = msg.u32();
    msg.skip(1);
    msg.u8();   // first relation id
    const uint32_t syncFlags = msg.u32();
    msg.u32();  // second relation id
    const uint8_t partnerTitle = msg.u8();
    const int32_t nameColor = msg.i32();
    // The fixed fields must be complete before anything is changed. The texts behind them may be
    // cut short: ReadText then gives what is there, still terminated.
    if (!msg.ok()) return;
    char name[KNpc::NAME_SIZE] = {};
    char title[128] = {};
    char trade[64] = {};
    ReadText(msg, name, sizeof name);
    ReadText(msg, title, sizeof title);
    ReadText(msg, trade, sizeof trade);

    // Bits 0-3 hold the kind, 4-11 the level and 12-14 the series: 0x2A31 is kind 1, level 163,
    // series 2.
    const int kind = packed & 0x0F;
    const int level = (packed >> 4) & 0xFF;
    const int series = (packed >> 12) & 0x07;
    // The low six bits of both position words carry other values. In the y word bit 0 is the
    // protected flag and bits 1-5 the walk speed, so 0x19017 means y 1600, walk speed 11,
    // protected. In the x word all six are the run speed.
    const int x = static_cast<int>(xWord >> 6);
    const int y = static_cast<int>(yWord >> 6);
    const Place place = MapToRegion(x, y);

    int index = NpcSet.SearchID(id);
    KNpc* npc = g_GetNpc(index);
    // The client player's withdrawn partner waits off the map, whatever a
    // sync says; its partner takes the name.
    const bool heldBack = npc && npc->m_nKind == kind_partner && npc->m_pPartnerCtrl &&
                          g_Modules.partners->TakeCharacterSync(*npc, name);
    if (!npc) {
        // Template in the high half, level in the low half: template 5 at level 20 is 0x00050014.
        const uint32_t templateAndLevel = (static_cast<uint32_t>(static_cast<uint16_t>(templateId)) << 16) |
                                          static_cast<uint32_t>(level);
        index = NpcSet.AddNpc(series, templateAndLevel, 0, place.region, place.cx, place.cy, place.fx, place.fy,
                              kind);
        npc = g_GetNpc(index);
        if (!npc) return;
        NpcSet.SetNpcId(index, id);
        npc->SetKind(kind);
        npc->m_nHeight = 0;
        // OnPlayerSync marks an id when it asks the server for that character. The answer has
        // come, so the mark goes, and the id can be asked for again should the character leave and
        // return.
        if (NpcSet.IsNpcIdRequested(id)) NpcSet.RemoveRequestedNpcId(id);
        if (kind == kind_normal) npc->PlayInstantSpecial(1);
    } else if (place.region < 0) {
        // Another character outside the loaded regions leaves the map. The client's own keeps the
        // place it has.
        if (!IsOwn(*npc)) Unlink(*npc);
    } else if (!heldBack) {
        npc->SetPosition(x, y);
    }

    npc->m_nTemplateId = templateId;
    npc->SetLevel(level);
    npc->m_nFemale = templateId == NPC_TEMPLATE_FEMALE ? 1 : 0;
    // The server's coordinates are kept even for a character that is off the map or held back.
    npc->m_nMapX = x;
    npc->m_nMapY = y;
    // The top four bits of three vitals words carry small values and the low 28 the amount: a life
    // word of 0x300003E8 is camp 3 with 1000 life. The fourth word's top bits are masked away
    // below.
    npc->SetCamp(static_cast<int>(lifeWord >> 28));
    npc->SetCurrentCamp(static_cast<int>(maxLifeWord >> 28));
    npc->m_nTeamValue = static_cast<int>(manaWord >> 28);
    npc->SetSeries(series);
    npc->m_nLife = static_cast<int>(lifeWord & 0x0FFFFFFF);
    npc->m_nLifeMax = static_cast<int>(maxLifeWord & 0x0FFFFFFF);
    npc->m_nMana = static_cast<int>(manaWord & 0x0FFFFFFF);
    npc->m_nManaMax = static_cast<int>(maxManaWord & 0x0FFFFFFF);
    npc->m_nNameColor = nameColor;
    npc->SetProtected(static_cast<int>(yWord & 1));
    npc->SetSyncFlags(syncFlags);
    npc->SetGoldTemplate(goldTemplate);

    if (kind == kind_partner) {
        // A partner names its owner; it is never found as a player.
        NpcSet.SetPlayerId(index, 0);
        // The owner's id goes straight into the field, after SetPlayerId has been given 0, so that
        // the player lookup holds no entry for the partner.
        npc->m_dwPlayerId = playerOrOwner;
        if (partnerTitle == 0) npc->m_szBracketTag[0] = 0;
    } else if (kind == kind_player) {
        NpcSet.SetPlayerId(index, playerOrOwner);
    } else {
        NpcSet.SetPlayerId(index, 0);
    }

    // Speeds and actions are taken over for other characters only. The client's own movement is
    // not driven by this message, and a held back partner must not start to act.
    if (!IsOwn(*npc) && !heldBack) {
        npc->m_RunSpeed.total = static_cast<int>(xWord & 0x3F);
        npc->m_WalkSpeed.total = static_cast<int>((yWord >> 1) & 0x1F);
        if (doing == do_walk || doing == do_run || doing == 4) {
            // The character is set standing first, then sent on to its goal, which the message
            // gives as a signed offset: x 1600 with dx -40 leads to 1560.
            npc->SetActState(do_stand);
            npc->SendCommand(doing, x + dx, y + dy);
        } else if (doing == do_death || doing == do_revive) {
            // A character that is dying or reviving when it comes into view is shown in the death
            // state in both cases.
            npc->SetActState(do_death);
        } else {
            npc->SendCommand(doing, x, y);
        }
    }

    Stamp(*npc);
    npc->SetName(name);
    npc->SetTitleText(title);
    // The flag makes later life changes and the death of this character reach the team module. It
    // is only set here, not cleared.
    if (g_Modules.team->IsMemberNpc(npc->m_nIndex)) npc->m_nTeamMember = 1;
}

// ------------------------------------------------------------- 0x4F, 0x50

void OnPlayerSync(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint32_t xWord = msg.u32();
    const uint32_t yWord = msg.u32();
    const int16_t dx = msg.i16();
    const int16_t dy = msg.i16();
    if (!msg.ok()) return;
    // Bit 5 of the y word announces eight more bytes. Both the flag and the bytes must be there,
    // as a short and a full message share this handler.
    const bool vitals = (yWord & 0x20) != 0 && msg.has(8);
    uint32_t maxLife = 0, speeds = 0;
    if (vitals) {
        maxLife = msg.u32();
        speeds = msg.u32();
    }
    // The x word has the camp in bits 0-3 and x above them. The y word has the action in bits 0-4,
    // the vitals flag in bit 5 and y from bit 6: 0x19022 is action 2 with vitals at y 1600.
    const int camp = static_cast<int>(xWord & 0x0F);
    const int x = static_cast<int>(xWord >> 4);
    const int doing = static_cast<int>(yWord & 0x1F);
    const int y = static_cast<int>(yWord >> 6);
    const Place place = MapToRegion(x, y);
    KNpcLink& link = g_NpcLink();

    if (place.region >= 0) {
        KNpc* me = g_GetNpc(g_nClientPlayerNpc);
        // Without an own character on the map there is nothing to measure the distance from, so
        // the message is dropped.
        if (!me || me->m_nRegion < 0) return;
        // A region id holds the region's column in the low 16 bits and its row in the high 16.
        // Distance in cells is the region difference times the cells per region, plus the
        // difference of the cells: one column to the right, from cell 10 to cell 2, is
        // NPC_REGION_CELLS_X - 8.
        const uint32_t mine = static_cast<uint32_t>(link.GetRegionId(me->m_nRegion));
        const uint32_t theirs = static_cast<uint32_t>(link.GetRegionId(place.region));
        const int cellDX = (static_cast<int>(theirs & 0xFFFF) - static_cast<int>(mine & 0xFFFF)) * NPC_REGION_CELLS_X +
                           place.cx - me->m_nCellX;
        const int cellDY = (static_cast<int>(theirs >> 16) - static_cast<int>(mine >> 16)) * NPC_REGION_CELLS_Y +
                           place.cy - me->m_nCellY;
        // A distance of exactly 30 cells still counts as near. This test stands before the lookup,
        // so no request goes out for unknown characters further away.
        if (cellDX > 30 || cellDX < -30 || cellDY > 30 || cellDY < -30) return;
    }

    KNpc* npc = Known(id);
    if (!npc) {
        // These syncs can come again before the answer does; the mark limits an unknown id to one
        // request until OnNpcSync clears it.
        if (!NpcSet.IsNpcIdRequested(id)) {
            g_SendRequestPlayer(id);
            NpcSet.AddRequestedNpcId(id);
        }
        return;
    }
    // Kept for the end of the handler, where the team module is told only if the life has changed.
    const int oldLife = npc->m_nLife;
    npc->m_nMapX = x;
    npc->m_nMapY = y;

    if (doing != npc->m_nDoing && !IsOwn(*npc) && (doing == do_death || doing == do_revive)) npc->SetActState(doing);

    if (IsOwn(*npc)) {
        // The client's own character is placed by the server only while state flag 1 is set, and
        // only when neither side has it walking or running and the server does not report a flash.
        // Clearing the flag makes this a single correction; other syncs leave its position alone.
        if (place.region >= 0 && npc->m_nRegion >= 0 && Me().HasStateFlag(1) && doing != do_walk &&
            doing != do_run && doing != do_flash && !IsMoving(npc->m_nDoing)) {
            Me().SetStateFlag(1, false);
            npc->SetPosition(x, y);
        }
    } else if (place.region < 0) {
        Unlink(*npc);
    } else if (npc->m_nRegion < 0) {
        // The character was off the map and comes back. It needs its position first; then a
        // movement is resumed towards its goal, or a differing action becomes a sit or a stand.
        npc->SetPosition(x, y);
        if (doing == do_walk || doing == do_run || doing == 4) {
            npc->SetActState(do_stand);
            npc->SendCommand(doing, x + dx, y + dy);
        } else if (doing != npc->m_nDoing) {
            npc->OnServerCommand(doing == do_sit ? cmd_sit : cmd_stand, 0, 0, 0, 0);
        }
        // On its return to the map, every kind but a dialoger also drops its temporary values and
        // is asked about again by id.
        if (npc->m_nKind != kind_dialoger) {
            npc->ResetTempValues();
            g_SendRequest83(id);
        }
    } else if (npc->m_nRegion == place.region || IsMoving(doing) || IsMoving(npc->m_nDoing)) {
        // With movement on either side, or the change counter at 0, the character is not set down
        // at the server's place, which would show as a jump. At most it is made to run there, when
        // both sides are idle.
        if (npc->m_nChangeCounter == 0 || IsMoving(doing) || doing == do_flash || IsMoving(npc->m_nDoing)) {
            int cx, cy;
            npc->GetMapPos(&cx, &cy);
            const bool bothIdle = (doing == 0 || doing == 1) && (npc->m_nDoing == 0 || npc->m_nDoing == 1);
            if (bothIdle && cx != x && cy != y) npc->SendCommand(cmd_run, x, y);
        } else {
            // Nobody is moving and the counter is set: the position is taken over directly, and
            // clearing the counter sends the next sync into the softer branch above.
            npc->SetPosition(x, y);
            if (doing == do_stand) npc->OnServerCommand(cmd_stand, 0, 0, 0, 0);
            npc->m_nChangeCounter = 0;
        }
    } else {
        // Idle on both sides but in different regions: the character is moved over at once.
        npc->SetPosition(x, y);
    }

    if (vitals && !IsOwn(*npc)) {
        npc->m_nLifeMax = static_cast<int>(maxLife);
        // Bits 12-21 give the life in thousandths of the maximum: 750 of 2000 is 1500. The product
        // is formed in 64 bits because a large maximum times the share would overflow an int.
        npc->m_nLife = static_cast<int>(int64_t{npc->m_nLifeMax} * ((speeds >> 12) & 0x3FF) / 1000);
        const uint32_t manaPart = speeds >> 22;
        // A share of 0 leaves the mana as it was. The maximum is not in this message and comes
        // from the character's earlier values; a share above 1000 is cut to it.
        if (manaPart != 0) {
            int64_t mana = int64_t{npc->m_nManaMax} * manaPart / 1000;
            if (mana > npc->m_nManaMax) mana = npc->m_nManaMax;
            npc->m_nMana = static_cast<int>(mana);
        }
    }

    npc->SetCurrentCamp(camp);
    // During a rush and in actions 22 and 23 the present speeds stay. Unlike the life values
    // above, the speeds are also taken for the client's own character.
    if (vitals && npc->m_nDoing != do_rush && npc->m_nDoing != 22 && npc->m_nDoing != 23) {
        const int run = static_cast<int>(speeds & 0x3F);
        const int walk = static_cast<int>((speeds >> 6) & 0x3F);
        // Run speed is in bits 0-5 and walk speed in bits 6-11: 0x14A is run 10, walk 5. If either
        // is 0, both stay unchanged.
        if (run != 0 && walk != 0) {
            npc->m_RunSpeed.total = run;
            npc->m_WalkSpeed.total = walk;
        }
    }
    if (npc->m_nTeamMember && npc->m_nLife != oldLife) g_Modules.team->OnNpcSync(npc->m_nIndex);
    Stamp(*npc);
}

// ------------------------------------------------------- 0x4B, 0x4C, 0x4D

void OnNpcStatus(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint8_t b5 = msg.u8();
    const uint8_t b6 = msg.u8();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    // The first flag byte has the block kind in bits 0-1, the stall state in bits 2-6 and the
    // status flag in bit 7: 0x85 is kind 1, stall 1, flag 1. The second has the PK mode in bits
    // 0-2, then one bit each for fight, guild flag and riding.
    const int blockKind = b5 & 0x03;
    const int stall = (b5 >> 2) & 0x1F;
    npc->SetKind(kind_player);
    npc->m_nStatusFlag = (b5 >> 7) & 1;
    npc->SetPkMode(b6 & 0x07);
    npc->SetFightMode((b6 >> 3) & 1);
    npc->m_nGuildFlag = (b6 >> 4) & 1;
    npc->SetRideLook((b6 >> 5) & 1);
    // The client's own stall state is kept twice, in the player and in its character, and both
    // must agree.
    if (IsOwn(*npc)) Me().m_nStallState = stall;
    npc->m_nStall = stall;

    // The block (offsets 7-12) and the look serial (offset 13) are read only
    // when the message holds them.
    uint8_t block[6] = {};
    const bool hasBlock = msg.has(6);
    if (hasBlock) msg.bytes(block, sizeof block);
    if (hasBlock && msg.has(1)) {
        const int serial = msg.u8();
        // A different serial means the look known here is out of date: the character is requested
        // again and the block is left unused. The flags above have been applied by then.
        if (serial != npc->m_nLookSerial) {
            g_SendRequestNpc(id);
            return;
        }
    }
    // Only kind 1 gives the block this meaning. The client's own character takes just the base
    // pair from it, which arrives with the second value first.
    if (blockKind == 1 && hasBlock) {
        if (!IsOwn(*npc)) {
            npc->m_WalkSpeed.total = block[0];
            npc->m_RunSpeed.total = block[1];
            npc->m_AttackSpeed.total = block[2];
            npc->m_CastSpeed.total = block[3];
        }
        npc->m_BasePair[1] = block[4];
        npc->m_BasePair[0] = block[5];
    }
    if (!IsOwn(*npc)) {
        npc->m_WalkSpeed.base = 5;
        npc->m_RunSpeed.base = 10;
    }
}

// ------------------------------------------------------------------ looks

void StoreLookWord1(KNpc& npc, uint32_t w) {
    // Each of the three parts takes ten bits, seven for its look and three for its colour: 0x1485
    // gives part 0 look 5 with colour 1, and part 1 look 5 with colour 0.
    for (int part = 0; part < 3; ++part) {
        npc.m_Look.parts[0][part][0] = static_cast<int>((w >> (part * 10)) & 0x7F);
        npc.m_Look.parts[0][part][1] = static_cast<int>((w >> (part * 10 + 7)) & 0x07);
    }
}

void OnPlayerLook(plat::ByteReader& msg) {
    const uint16_t count = msg.u16();
    const uint32_t id = msg.u32();
    const uint32_t look1 = msg.u32();
    const uint32_t look2 = msg.u32();
    msg.u16();  // title id: titles draw through the title module
    const uint8_t display1 = msg.u8();
    const uint8_t display2 = msg.u8();
    msg.u32();  // title value
    const uint32_t guildId = msg.u32();
    const uint16_t part4 = msg.u16();
    const uint8_t part4Colour = msg.u8();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    StoreLookWord1(*npc, look1);
    npc->m_Look.parts[0][4][0] = static_cast<int>(look2 & 0x7F);
    npc->m_Look.parts[0][4][1] = static_cast<int>((look2 >> 7) & 0x07);
    // Part 3 comes in fields of its own, so its look may use 16 bits instead of seven.
    npc->m_Look.parts[0][3][0] = part4;
    npc->m_Look.parts[0][3][1] = part4Colour;
    npc->SetKind(kind_player);
    npc->m_PlayerValues[3] = display1 | (display2 << 8);
    npc->m_dwGuildId = guildId;
    // The top byte of the second look word holds the PK mode in bits 0-2, then fight, menu state
    // and riding: 0x2A is PK mode 2, fighting, no menu, riding.
    const uint8_t top = static_cast<uint8_t>(look2 >> 24);
    npc->SetPkMode(top & 0x07);
    npc->SetFightMode((top >> 3) & 1);
    npc->m_nMenuState = (top >> 4) & 1;
    npc->SetRideLook((top >> 5) & 1);
    npc->m_nStall = static_cast<int>((look2 >> 20) & 0x0F);
    // Both tags are emptied first, so that a message without texts removes the old ones.
    npc->m_szNameTag[0] = 0;
    npc->m_szBracketTag[0] = 0;
    // The texts are optional: a count of 30 or less, or a message that ends before offset 31,
    // leaves both tags empty.
    if (count > 30 && msg.seek(31)) {
        char tag[32] = {};
        char bracket[32] = {};
        ReadText(msg, tag, sizeof tag);
        ReadText(msg, bracket, sizeof bracket);
        // ReadText has terminated the buffer, so copying all 32 bytes takes the terminator along.
        std::memcpy(npc->m_szNameTag, tag, sizeof tag);
        if (bracket[0]) {
            // "[" + text + "]", cut to the field and terminated.
            std::string text = "[" + std::string(bracket) + "]";
            text.resize(std::min(text.size(), sizeof npc->m_szBracketTag - 1));
            std::memcpy(npc->m_szBracketTag, text.c_str(), text.size() + 1);
        }
    }
}

void OnNpcDisplay(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint32_t look1 = msg.u32();
    const uint32_t word = msg.u32();
    const uint16_t part4 = msg.u16();
    const uint8_t part4Colour = msg.u8();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    StoreLookWord1(*npc, look1);
    npc->m_Look.parts[0][4][0] = static_cast<int>(word & 0x7F);
    npc->m_Look.parts[0][4][1] = static_cast<int>((word >> 7) & 0x07);
    // Only the low byte is replaced, by the word's top six bits. The byte above it, which
    // OnPlayerLook stored from its second display value, stays.
    npc->m_PlayerValues[3] = (npc->m_PlayerValues[3] & ~0xFF) | static_cast<int>(word >> 26);
    npc->m_Look.parts[0][3][0] = part4;
    npc->m_Look.parts[0][3][1] = part4Colour;
}

// --------------------------------------------------------------- position

void OnPlayerPosition(plat::ByteReader& msg) {
    const uint32_t x = msg.u32();
    const uint32_t y = msg.u32();
    if (!msg.ok()) return;
    KNpc* npc = g_GetNpc(g_nClientPlayerNpc);
    if (!npc) return;
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    const Place place = MapToRegion(px, py);
    npc->m_nMapX = px;
    npc->m_nMapY = py;
    // While the character is on the map and the new place is loaded, only the server's coordinates
    // are noted. Its visible position is left to the client.
    if (npc->m_nRegion >= 0 && place.region >= 0) return;
    // The place is not loaded: a walk or run under way is sent to the server again with its
    // destination, before the position is changed.
    if (place.region < 0) {
        if (npc->m_nDoing == do_run)
            g_SendNpcRun(0, 0, npc->m_nDestX, npc->m_nDestY);
        else if (npc->m_nDoing == do_walk)
            g_SendNpcWalk(0, 0, npc->m_nDestX, npc->m_nDestY);
    }
    // Reached when the character was off the map or its new place is not loaded.
    npc->SetPosition(px, py);
    Stamp(*npc);
}

void OnNpcTeleport(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    // This message carries y before x, as do the walk and run messages; the jump and sit messages
    // have x first.
    const int y = msg.i32();
    const int x = msg.i32();
    const uint32_t stop = msg.u32();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    if (stop) npc->OnServerCommand(cmd_stand, 0, 0, 0, 0);
    // The client's own character is turned to face the way it was moved, so the old position has
    // to be read before SetPosition. Off the map it has no old position to turn from.
    if (IsOwn(*npc) && npc->m_nRegion >= 0) {
        int ox, oy;
        npc->GetMapPos(&ox, &oy);
        npc->SetPosition(x, y);
        npc->SetDirection(g_GetDirIndex(ox, oy, x, y));
    } else {
        npc->SetPosition(x, y);
    }
}

// ------------------------------------------------------------ vitals, end

void OnPlayerLifeMana(plat::ByteReader& msg) {
    const int32_t life = msg.i32();
    const int32_t mana = msg.i32();
    if (!msg.ok()) return;
    KNpc* npc = g_GetNpc(g_nClientPlayerNpc);
    if (!npc) return;
    // Only the present values change; the maximums stay as the last full sync set them.
    npc->m_nLife = life;
    npc->m_nMana = mana;
    Stamp(*npc);
}

void OnSyncEnd(plat::ByteReader&) {
    Me().StampTime();
    if (KNpc* npc = g_GetNpc(Me().m_nIndex)) npc->PlayInstantSpecial(3);
    // The server learns that the client has finished by this message, which has no fields.
    KClientPacket::Bare(C2S_SYNC_END).Send();
    // Switches the map music on and picks a file at once, so the sub-world's map id and time must
    // be set before the synchronisation ends.
    g_Modules.music->PlayStage(SubWorld[0].m_nMapId, SubWorld[0].m_dwCurrentTime);
}

// ---------------------------------------------------------------- removal

void OnNpcRemove(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    KNpc* npc = OtherFor(msg, id);
    // A partner with a controller stays when the server takes its character away: OnNpcSync can
    // hold such a partner back off the map, so its slot must outlive this message.
    if (!npc || (npc->m_nKind == kind_partner && npc->m_pPartnerCtrl)) return;
    NpcSet.Remove(npc->m_nIndex);
}

// ------------------------------------------------------------------ moves

void OnNpcWalkOrRun(plat::ByteReader& msg, bool run) {
    const uint32_t id = msg.u32();
    msg.skip(8);
    const int y = msg.i32();
    const int x = msg.i32();
    KNpc* npc = KnownFor(msg, id);
    // A character off the map has no place to walk from; the message is dropped without a time
    // stamp.
    if (!npc || npc->m_nRegion < 0) return;
    if (IsOwn(*npc)) {
        // The client moves its own character itself. A run is ignored for it, and a walk is
        // followed only while it is blocked.
        if (run) return;
        if (npc->IsBlocked()) npc->WalkTo(x, y, 0);
    } else {
        npc->SendCommand(run ? cmd_run : cmd_walk, x, y);
    }
    Stamp(*npc);
}

void OnNpcWalk(plat::ByteReader& msg) { OnNpcWalkOrRun(msg, false); }
void OnNpcRun(plat::ByteReader& msg) { OnNpcWalkOrRun(msg, true); }

void OnNpcJump(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int x = msg.i32();
    const int y = msg.i32();
    KNpc* npc = OtherFor(msg, id);
    if (!npc) return;
    npc->SendCommand(cmd_jump, x, y);
    Stamp(*npc);
}

void OnNpcCommand(plat::ByteReader& msg) {
    const uint8_t command = msg.u8();
    const uint32_t id = msg.u32();
    const int a6 = msg.i32();
    const int a10 = msg.i32();
    const int a14 = msg.i32();
    const int a18 = msg.i32();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    // The numbers in the names are the fields' byte offsets in the message. The last two fields
    // become the first two arguments, so the order here must not be made to follow the message.
    npc->OnServerCommand(command, a14, a18, a6, a10);
    Stamp(*npc);
}

void OnNpcDeath(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    npc->OnServerCommand(cmd_death, 0, 0, 0, 0);
    // The life is emptied before the team module is told, so that it finds 0 when it reads the
    // character.
    npc->m_nLife = 0;
    Stamp(*npc);
    if (npc->m_nTeamMember) g_Modules.team->OnNpcSync(npc->m_nIndex);
}

// One body serves both camp messages, and `current` picks the field to write. A value outside the
// camp table is stored as 0, since the camp is used as an index.
void OnNpcCamp(plat::ByteReader& msg, bool current) {
    const uint32_t id = msg.u32();
    const uint8_t camp = msg.u8();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    // Stored as given, within the camp table, without passing it to partners.
    const int value = camp < NPC_CAMP_NUM ? camp : 0;
    (current ? npc->m_nCurrentCamp : npc->m_nCamp) = value;
    Stamp(*npc);
}

void OnNpcCurrentCamp(plat::ByteReader& msg) { OnNpcCamp(msg, true); }
void OnNpcCampOnly(plat::ByteReader& msg) { OnNpcCamp(msg, false); }

void OnNpcSit(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int x = msg.i32();
    const int y = msg.i32();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    if (IsOwn(*npc)) {
        // The client's own character is not made to sit by this message; it only ends the skill in
        // progress.
        npc->EndSkill();
        return;
    }
    // A zero in either coordinate means that no place was given, and the character sits down with
    // its path unchanged.
    if (x != 0 && y != 0) {
        // Equal indexes mean no way points are waiting, so the server's place replaces the goal of
        // the movement under way. Otherwise it goes into the slot at the write index, which is not
        // advanced; the range test keeps that write inside the arrays.
        if (npc->m_nWayRead == npc->m_nWayWrite) {
            if (IsMoving(npc->m_nDoing)) {
                npc->m_nDestX = x;
                npc->m_nDestY = y;
            }
        } else if (npc->m_nWayWrite >= 0 && npc->m_nWayWrite < KNpc::WAYPOINTS) {
            npc->m_WayX[npc->m_nWayWrite] = x;
            npc->m_WayY[npc->m_nWayWrite] = y;
        }
    }
    npc->SendCommand(cmd_sit);
    Stamp(*npc);
}

void OnNpcRevive(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint8_t mode = msg.u8();
    KNpc* npc = KnownFor(msg, id);
    if (!npc) return;
    // The client's own character revives whatever the mode is, and the interface is told. For
    // others mode 2 revives, mode 0 asks for the removal through a message instead of freeing the
    // slot here, and other modes do nothing.
    if (IsOwn(*npc)) {
        npc->OnServerCommand(cmd_revive, 0, 0, 0, 0);
        ntf::Revive(2, 0);
    } else if (mode == 0) {
        npc->PostRemoveMessage();
    } else if (mode == 2) {
        npc->OnServerCommand(cmd_revive, 0, 0, 0, 0);
    }
}

}  // namespace

// The handlers are local to this file, so the messages reach them only after this call. Three
// status messages share OnNpcStatus and two player syncs share OnPlayerSync, which is why those
// two test for their optional bytes.
void RegisterNpcSyncHandlers() {
    RegisterS2CHandler(S2C_SYNC_END, 0, OnSyncEnd);
    RegisterS2CHandler(S2C_PLAYER_LIFE_MANA, 0, OnPlayerLifeMana);
    RegisterS2CHandler(S2C_PLAYER_LOOK, 30, OnPlayerLook);
    RegisterS2CHandler(S2C_NPC_STATUS_7, 0, OnNpcStatus);
    RegisterS2CHandler(S2C_NPC_STATUS_13, 0, OnNpcStatus);
    RegisterS2CHandler(S2C_NPC_STATUS_14, 0, OnNpcStatus);
    RegisterS2CHandler(S2C_NPC_SYNC, 61, OnNpcSync);
    RegisterS2CHandler(S2C_PLAYER_SYNC, 0, OnPlayerSync);
    RegisterS2CHandler(S2C_PLAYER_SYNC_FULL, 0, OnPlayerSync);
    RegisterS2CHandler(S2C_PLAYER_POSITION, 0, OnPlayerPosition);
    RegisterS2CHandler(S2C_NPC_REMOVE, 0, OnNpcRemove);
    RegisterS2CHandler(S2C_NPC_WALK, 0, OnNpcWalk);
    RegisterS2CHandler(S2C_NPC_RUN, 0, OnNpcRun);
    RegisterS2CHandler(S2C_NPC_JUMP, 0, OnNpcJump);
    RegisterS2CHandler(S2C_NPC_COMMAND, 0, OnNpcCommand);
    RegisterS2CHandler(S2C_NPC_DEATH, 0, OnNpcDeath);
    RegisterS2CHandler(S2C_NPC_CURRENT_CAMP, 0, OnNpcCurrentCamp);
    RegisterS2CHandler(S2C_NPC_CAMP, 0, OnNpcCampOnly);
    RegisterS2CHandler(S2C_NPC_SIT, 0, OnNpcSit);
    RegisterS2CHandler(S2C_NPC_REVIVE, 0, OnNpcRevive);
    RegisterS2CHandler(S2C_NPC_DISPLAY, 0, OnNpcDisplay);
    RegisterS2CHandler(S2C_NPC_TELEPORT, 0, OnNpcTeleport);
}
