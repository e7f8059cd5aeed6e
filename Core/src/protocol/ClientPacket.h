// Client packets of the game-server link.  Every packet of the world library
// is built with KClientPacket and sent on the lent IClient; while no
// connection is lent it is dropped without a word.
//
//     KClientPacket::Standard(C2S_NPC_WALK).u32(x0).u32(y0).u32(x).u32(y).Send();
//
// Forms: Standard (id, u32 client player server id, u32 tick count, fields),
// Extended (id, u16 bytes after the id, sub-command byte, fields; the u16 is
// filled in when the packet is finished), Echo (id, u32 echoed value, u32
// tick count) and Bare (id, fields).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ByteReader.h"
#include "protocol/Protocol.h"

class KClientPacket {
public:
    static KClientPacket Standard(uint8_t id);
    static KClientPacket Extended(uint8_t id, uint8_t subCommand);
    static KClientPacket Echo(uint8_t id, uint32_t value);
    static KClientPacket Bare(uint8_t id);

    KClientPacket& u8(uint8_t v) { m_Writer.u8(v); return *this; }
    KClientPacket& u16(uint16_t v) { m_Writer.u16(v); return *this; }
    KClientPacket& u32(uint32_t v) { m_Writer.u32(v); return *this; }
    KClientPacket& i32(int32_t v) { m_Writer.i32(v); return *this; }
    KClientPacket& bytes(const void* p, size_t n) { m_Writer.bytes(p, n); return *this; }
    // A fixed-width text field, NUL-padded and cut to the width.
    KClientPacket& text(std::string_view s, size_t width) { m_Writer.fixedString(s, width); return *this; }

    // The finished bytes (the extended form's length filled in).
    const std::vector<uint8_t>& Finish();
    // Finishes and sends on the lent connection; false when nothing was sent.
    bool Send();

private:
    explicit KClientPacket(bool extended) : m_bExtended(extended) {}
    plat::ByteWriter m_Writer;
    bool m_bExtended;
};

// Sends raw packet bytes on the lent connection; false (nothing sent) without
// one, for an empty packet, or one above the connection's largest payload.
bool g_SendClientPacket(const void* data, uint32_t size);

// The client player's server id as standard packets carry it.
uint32_t g_ClientPlayerServerId();
