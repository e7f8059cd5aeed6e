#include "player/KAutoAi.h"

#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/WorldReset.h"
#include "player/KPartner.h"

void KAutoAi::Reset() { *this = KAutoAi(); }

int KAutoAi::SetOption(int id, intptr_t first, intptr_t second) {
    const int v = static_cast<int>(second);
    switch (id) {
        case 0: enabled = v; return enabled;
        case 1: suspended = v; break;
        case 2: useMedicine = v; break;
        case 3: useLifeItem = v; break;
        case 4: lifeThreshold = v; break;
        case 5: useManaItem = v; break;
        case 6: manaThreshold = v; break;
        case 7: autoFight = v; break;
        case 8: activeRadius = v; break;
        case 9: limitAttackRadius = v; break;
        case 10: attackRadius = v; break;
        case 11: rightHandSkill = v; break;
        case 12: ignoreBosses = v; break;
        case 13: attackNpcs = v; break;
        case 14: attackPlayers = v; break;
        case 15: seriesFilter = v; break;
        case 16: preferredSeries = v; break;
        case 17: stayNearAnchor = v; break;
        case 23: useTownPortal = v; break;
        case 24: portalNoLifeItem = v; break;
        case 25: portalNoManaItem = v; break;
        case 26: portalLife = v; break;
        case 27: portalMana = v; break;
        case 28: portalFreeCells = v; break;
        case 29: portalDurability = v; break;
        case 30: autoRevive = v; break;
        case 31: createTeam = v; break;
        case 32: inviteInterval = (v == 0 ? 1 : v) * 18; break;
        case 34: refuseTeam = v; break;
        case 35: follow = v; break;
        case 36: {
            const char* name = reinterpret_cast<const char*>(first);
            if (name && name[0]) std::snprintf(followName, sizeof followName, "%s", name);
            break;
        }
        case 37: followRange = v; break;
        case 38: {
            const auto* p = reinterpret_cast<const int32_t*>(first);
            if (v == 1 && p) std::memcpy(&moveTarget, p, sizeof moveTarget);
            if (v == 2) moveTarget.on = static_cast<int32_t>(first);
            if (v == 3) moveTarget.range = static_cast<int32_t>(first);
            if (v >= 4 && v <= 6 && p) {
                moveTarget.points[v - 4][0] = p[0];
                moveTarget.points[v - 4][1] = p[1];
            }
            break;
        }
        case 39: pickUpFilter = v; break;
        case 40: keepFilter = v; break;
        case 41: minLevelRequirement = v; break;
        case 42: minAttributes = v; break;
        case 43: {
            const int type = static_cast<int>(first);
            if (type == -1) break;
            if (v > 0)
                itemLimits[type] = v;
            else
                itemLimits.erase(type);
            break;
        }
        case 44: assist = v; break;
        // The index travels in the option word: one outside the list is dropped.
        case 45:
            if (v >= 0 && v < 3) assistSkills[v] = static_cast<int>(first);
            break;
        case 46: heal = v; break;
        case 47: healTeam = v; break;
        case 48: healPet = v; break;
        case 49: healPercent = v; break;
        case 50: {
            combo = v;
            const KPlayerPartnerCtrl& pets = g_PartnerCtrl();
            if (v && (!pets.CalledOut() || !pets.Switch(KPlayerPartnerCtrl::sw_auto_skill)))
                g_OnCoreNotify(NTF_AUTO_AI, 0, 12);
            break;
        }
        case 51:
            if (v >= 0 && v < 4) comboSkills[v] = static_cast<int>(first);
            break;
        case 52:
            plainWords[id] = v;
            return 1;
        case 58: autoPathOn = v; break;
        case 19:
            if (v < 0) break;
            plainWords[id] = v;
            break;
        case 18: case 20: case 21: case 22: case 33: case 53: case 55: case 56:
            plainWords[id] = v;
            break;
        default: break;
    }
    return 0;
}

int KAutoAi::GetOption(int id, intptr_t out, intptr_t param) const {
    switch (id) {
        case 0: return stayNearAnchor;
        case 1: return preferredSeries;
        case 2: return pickUpFilter;
        case 3: return keepFilter;
        case 4: return minLevelRequirement;
        case 5: return minAttributes;
        case 6: return follow;
        case 7: {
            char* buffer = reinterpret_cast<char*>(out);
            if (!buffer) return 0;
            std::memcpy(buffer, followName, std::strlen(followName) + 1);
            return followName[0] ? 1 : 0;
        }
        case 8: return followRange;
        case 9: {
            auto* p = reinterpret_cast<int32_t*>(out);
            if (param == 2) return moveTarget.IsSet() ? 1 : 0;
            if (!p) return 0;
            if (param == 1) {
                std::memcpy(p, &moveTarget, sizeof moveTarget);
                return 1;
            }
            if (param >= 4 && param <= 6) {
                p[0] = moveTarget.points[param - 4][0];
                p[1] = moveTarget.points[param - 4][1];
                return 1;
            }
            return 0;
        }
        case 10: return createTeam;
        case 11: return refuseTeam;
        default: return 0;
    }
}

KAutoAi& g_AutoAi() {
    static KAutoAi* ai = new KAutoAi;
    return *ai;
}

namespace {
const WorldResetRegistrar kReset("auto-play options", [] { g_AutoAi().Reset(); });
}
