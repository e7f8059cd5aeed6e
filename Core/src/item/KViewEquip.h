// Another player's worn equipment as the server last showed it: seventeen
// local items (never in the player's rooms) and the viewed partner's data,
// and the summary record the equipment-view window gets.  Main thread only.
#pragma once

#include <cstdint>

namespace plat {
class ByteReader;
}

// The summary record of NTF_VIEW_EQUIP (144 bytes).
struct KViewEquipSummary {
    char name[32];
    char title[32];
    char text49[32];
    char text17[32];
    int32_t byte4;
    int32_t value9;
    int32_t value13;
    uint8_t bits6to9;
    uint8_t bits2to5;
    uint8_t bits0to1;
    uint8_t bits10to17;
};
static_assert(sizeof(KViewEquipSummary) == 144);

class KViewEquip {
public:
    static constexpr int kParts = 17;
    static constexpr uint32_t kLength = 1683;

    // By id, or (id 0) by the name's id; 1 when sent.
    int Request(uint32_t playerId, const char* name);
    void Clear();
    // The whole message (id byte first), at least kLength bytes.
    void OnViewEquip(plat::ByteReader& msg);
    int GetItem(int part) const { return part >= 0 && part < kParts ? m_Items[part] : 0; }
    int PartnerKind() const { return m_nPartnerKind; }
    const uint8_t* PartnerData() const { return m_PartnerData; }
    const KViewEquipSummary& Summary() const { return m_Summary; }

private:
    int m_Items[kParts] = {};
    int m_nPartnerKind = 0;
    uint8_t m_PartnerData[32] = {};
    KViewEquipSummary m_Summary{};
};

extern KViewEquip g_ViewEquip;
