// The partners (companion characters) and their control.
#pragma once

#include "core/WorldModules.h"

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

protected:
    ~IPartnerModule() = default;
};
