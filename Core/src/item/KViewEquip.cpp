/*
 * Asks the server for another player's equipment and turns the answer into local pool items plus a
 * summary for the view window. Each answer first frees the items of the one before, and the window
 * is notified only after the whole message has been read.
 */
#include "item/KViewEquip.h"

#include <algorithm>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KFilePath.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTexts.h"
#include "platform/ByteReader.h"
#include "protocol/ClientPacket.h"

KViewEquip g_ViewEquip;

namespace {

// A 32-byte text field, terminated within it.
void ReadText(plat::ByteReader& msg, char out[32]) {
    uint8_t raw[32] = {};
    msg.bytes(raw, 32);
    const size_t n = strnlen(reinterpret_cast<const char*>(raw), 31);
    std::memcpy(out, raw, n);
    out[n] = 0;
}

}  // namespace

int KViewEquip::Request(uint32_t playerId, const char* name) {
    if (playerId == 0) {
        if (!name || !name[0]) return 0;
        char cut[33] = {};
        // At most 32 bytes of the name count towards the id; the zeroed 33rd byte keeps the copy
        // terminated.
        std::memcpy(cut, name, strnlen(name, 32));
        playerId = g_FileName2Id(cut);
    }
    if (playerId == g_Modules.player->ServerId()) {
        g_ShowSystemMessage(itemtext::kViewSelf);
        return 0;
    }
    return KClientPacket::Standard(C2S_VIEW_EQUIP).u32(playerId).Send() ? 1 : 0;
}

void KViewEquip::Clear() {
    for (int& item : m_Items) {
        // The items belong to this object, so they are freed before their slots are zeroed.
        // m_Summary keeps its old contents.
        if (item > 0 && item < MAX_ITEM_COUNT) g_ItemSet.Remove(item);
        item = 0;
    }
    m_nPartnerKind = 0;
    std::memset(m_PartnerData, 0, sizeof m_PartnerData);
}

void KViewEquip::OnViewEquip(plat::ByteReader& msg) {
    Clear();
    uint8_t packed[3] = {};
    msg.bytes(packed, 3);
    // Three bytes, lowest first, form 24 bits. Bytes 0x47, 0x01, 0x00 give 0x147, which splits
    // below into 3 for bits 0 to 1, 1 for bits 2 to 5, 5 for bits 6 to 9 and 0 above.
    const uint32_t bits = packed[0] | (packed[1] << 8) | (packed[2] << 16);
    const int byte4 = msg.u8();
    const uint32_t title = msg.u32();
    const uint32_t value9 = msg.u32();
    const uint32_t value13 = msg.u32();
    KViewEquipSummary s{};
    ReadText(msg, s.text17);
    ReadText(msg, s.text49);
    ReadText(msg, s.name);
    for (int part = 0; part < kParts; ++part) {
        KItemSyncRecord record;
        // Items already created stay in their slots until the next Clear.
        if (!record.Read(msg)) return;
        // An empty part still takes up a record, so the later parts keep their positions.
        if (record.ServerId == 0) continue;
        const int index = g_ItemSet.CreateFromSync(record, nullptr);
        if (index > 0) m_Items[part] = index;
    }
    const int partner = msg.u16();
    msg.skip(6);
    msg.bytes(m_PartnerData, sizeof m_PartnerData);
    if (!msg.ok()) return;
    m_nPartnerKind = partner;
    if (!partner) std::memset(m_PartnerData, 0, sizeof m_PartnerData);
    // Only the low 16 bits select the title; 0 or an unknown title leaves the text empty.
    if (title & 0xFFFF)
        if (const char* name = g_Modules.player->TitleName(static_cast<int>(title & 0xFFFF))) {
            const size_t n = strnlen(name, 31);
            std::memcpy(s.title, name, n);
            s.title[n] = 0;
        }
    s.byte4 = byte4;
    s.value9 = static_cast<int32_t>(value9);
    s.value13 = static_cast<int32_t>(value13);
    s.bits0to1 = static_cast<uint8_t>(bits & 3);
    s.bits2to5 = static_cast<uint8_t>((bits >> 2) & 0xF);
    s.bits6to9 = static_cast<uint8_t>((bits >> 6) & 0xF);
    s.bits10to17 = static_cast<uint8_t>((bits >> 10) & 0xFF);
    m_Summary = s;
    // The pointer is to the member, not the local record, so it outlives this call.
    ntf::ViewEquip(&m_Summary, 0);
}
