// The auto-play options the auto-play window sets and reads by number.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>

struct KAutoMoveTarget {
    int32_t on = 0;
    int32_t range = 800;
    int32_t mapId = 0;
    int32_t points[3][2] = {};
    bool IsSet() const { return on && range > 0 && points[0][0] && points[0][1]; }
};
static_assert(sizeof(KAutoMoveTarget) == 36);

class KAutoAi {
public:
    // Every option back to its default.
    void Reset();
    // Option 0..59: the value is `second` (a pointer in `first` for 36 and
    // 38); 0 except option 52 (1 stored) and 59 (the enabled flag).
    int SetOption(int id, intptr_t first, intptr_t second);
    // Option 0..11 into `out` (see the window's queries).
    int GetOption(int id, intptr_t out, intptr_t param) const;

    int enabled = 0, suspended = 0;
    int useMedicine = 1, useLifeItem = 1, lifeThreshold = 50, useManaItem = 1, manaThreshold = 20;
    int autoFight = 1, stayNearAnchor = 1, activeRadius = 1024, rangeLimit = 1024;
    int limitAttackRadius = 0, attackRadius = 1000, attackNpcs = 1, attackPlayers = 0;
    int seriesFilter = 0, preferredSeries = 0, rightHandSkill = 0, ignoreBosses = 0;
    int useTownPortal = 0, portalNoLifeItem = 0, portalNoManaItem = 0, portalLife = 0, portalMana = 0;
    int portalFreeCells = 0, portalDurability = 0, autoRevive = 0;
    int createTeam = 0, inviteInterval = 20 * 18, refuseTeam = 0;
    int follow = 0;
    char followName[32] = {};
    int followRange = 150;
    KAutoMoveTarget moveTarget;
    int pickUpFilter = 0, keepFilter = 0, minLevelRequirement = 0, minAttributes = 0;
    std::map<int, int> itemLimits;
    int assist = 1, assistSkills[3] = {};
    int heal = 0, healTeam = 0, healPet = 0, healPercent = 50;
    int combo = 0, comboSkills[4] = {};
    int autoPathOn = 0;
    // The words no behaviour reads, by option id.
    std::map<int, int> plainWords;
};

KAutoAi& g_AutoAi();
