// The partners (companion characters) and their control.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

// The partner values that a summoning skill's tooltip shows.
struct KSummonSheet {
    uint32_t life = 0, lifeMax = 0;
    int32_t damageMin = 0, damageMax = 0;  // of the skill in the partner's AI slot 1
    int32_t attackRating = 0;              // of that skill
    int32_t exDefence = 0;
    int32_t defence = 0;
    int32_t lightingRes = 0, coldRes = 0, earthRes = 0, fireRes = 0;  // each at most its maximum
};

class IPartnerModule {
public:
    // Start-up: 0 when loading failed (nothing to load is no failure).
    virtual int LoadSettings() { return 1; }
    virtual void CreatePool(int /*entries*/) {}
    // Hands a partner's death to its partner control.
    virtual void OnDeath(KNpc& /*npc*/) {}
    // Partner feeding check every 90 ticks.
    virtual void AutoFeed(KNpc& /*npc*/) {}
    // Copies camps and fight mode to the client's summoned partners.
    virtual void SyncPartners(KNpc& /*npc*/) {}
    // The client player's partner in slot 0 when it is of the partner kind
    // and has a character: true and its values.
    virtual bool GetSummonSheet(int /*partnerKind*/, KSummonSheet* /*out*/) { return false; }
    // 1 when the client player has a summoned partner.
    virtual int HasSummonedPartner() { return 0; }
    // The server's partner message (S2C_PARTNER), whole.
    virtual void OnSyncPacket(const uint8_t* /*message*/, uint32_t /*length*/) {}

protected:
    ~IPartnerModule() = default;
};
