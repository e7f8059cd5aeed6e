/*
 * Builds a packet by writing the header of its form, letting the caller append fields, and
 * patching the length just before sending. Send goes through Finish, which returns a reference
 * into the packet's own writer, so those bytes must not be used after the packet is gone. The
 * connection check sits in g_SendClientPacket, so packets can be built without a connection.
 */
#include "protocol/ClientPacket.h"

#include "core/CoreGlobals.h"
#include "core/modules/IPlayerModule.h"
#include "zezaded/IClient.h"

uint32_t g_ClientPlayerServerId() {
    return g_Modules.player->ServerId();
}

KClientPacket KClientPacket::Standard(uint8_t id) {
    KClientPacket p(false);
    p.m_Writer.u8(id).u32(g_ClientPlayerServerId()).u32(g_GetTickCount());
    return p;
}

KClientPacket KClientPacket::Extended(uint8_t id, uint8_t subCommand) {
    KClientPacket p(true);
    p.m_Writer.u8(id).u16(0).u8(subCommand);
    return p;
}

KClientPacket KClientPacket::Echo(uint8_t id, uint32_t value) {
    KClientPacket p(false);
    p.m_Writer.u8(id).u32(value).u32(g_GetTickCount());
    return p;
}

KClientPacket KClientPacket::Bare(uint8_t id) {
    KClientPacket p(false);
    p.m_Writer.u8(id);
    return p;
}

const std::vector<uint8_t>& KClientPacket::Finish() {
    std::vector<uint8_t>& b = m_Writer.buffer();
    // An extended header plus one u32 is 8 bytes, so 7 is stored at offsets 1-2. Finishing twice
    // without new fields stores the same number.
    if (m_bExtended && b.size() >= 3) plat::StoreLE16(&b[1], static_cast<uint16_t>(b.size() - 1));
    return b;
}

bool KClientPacket::Send() {
    const std::vector<uint8_t>& b = Finish();
    return g_SendClientPacket(b.data(), static_cast<uint32_t>(b.size()));
}

bool g_SendClientPacket(const void* data, uint32_t size) {
    if (!g_pNetClient || !data || size == 0 || size > CLIENT_MAX_PACKET) return false;
    const uint32_t length = size;
    g_pNetClient->SendPacket(data, &length);
    return true;
}
