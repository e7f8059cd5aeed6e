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
    // The client player left: its partners and switches go.
    virtual void ResetPlayer() {}
    // The world was entered: the client player owns the partner control,
    // which asks the server for the partner list.
    virtual void OnWorldEntered() {}
    // The world core's partner operation by sub-id (7..15 and 18 the
    // switches, 16 call out); 1 when the sub-id is one of them.
    virtual int Operation(int /*subId*/, int /*value*/) { return 0; }
    // Its sub-id 6: feeds the item an object names (kind 5); 1.
    virtual int FeedObject(const KUiObjectDesc* /*object*/) { return 0; }
    // 1 when the client player has a summoned partner.
    virtual int HasSummonedPartner() { return 0; }
    // The server synchronises a partner's character in full (a character in
    // view is named by its sync): the client player's partner behind it takes
    // the name given, when there is one.  True while that partner is
    // withdrawn: its character then stays off the map.
    virtual bool TakeCharacterSync(KNpc& /*npc*/, const char* /*name*/) { return false; }
    // A partner character's AI step (once an AI interval): it follows.
    virtual void PartnerStep(KNpc& /*npc*/) {}
    // The icon of the client player's partner of a slot (object type 13).
    virtual void DrawPartnerIcon(int /*slot*/, int /*x*/, int /*y*/) {}

protected:
    ~IPartnerModule() = default;
};
