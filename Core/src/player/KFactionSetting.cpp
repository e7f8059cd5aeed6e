/*
 * Loads the faction records from two ini files into g_FactionSetting and answers lookups on them.
 * Load clears everything first, then fills one record per faction with its routes, and the default
 * skills last. The lookups check the faction number themselves and answer null, an empty string or
 * 0 for one out of range.
 */
#include "player/KFactionSetting.h"

#include <cstdio>
#include <cstring>

#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"

KFactionSetting g_FactionSetting;

namespace {

constexpr const char* kSeries[6] = {"S_NONE", "S_GOLD", "S_WOOD", "S_WATER", "S_FIRE", "S_EARTH"};
constexpr const char* kCamps[10] = {"C_BEGIN",  "C_JUSTICE", "C_EVIL",   "C_BALANCE",      "C_FREE",
                                    "C_ANIMAL", "C_EVENT",   "C_NORMAL", "C_GAMEMASTER", ""};

// The position in the table is the value that gets stored, so the order of the names matters:
// "S_WATER" gives 3. An unknown name gives 0, the same as the first entry, so a misspelled series
// reads as S_NONE.
template <size_t N>
int IndexOf(const char* const (&names)[N], const char* text) {
    for (size_t i = 0; i < N; ++i)
        if (std::strcmp(names[i], text) == 0) return static_cast<int>(i);
    return 0;
}

}  // namespace

void KFactionSetting::Clear() {
    for (Faction& f : m_Factions) f = Faction{};
    std::memset(m_DefaultSkills, 0, sizeof m_DefaultSkills);
}

int KFactionSetting::Load() {
    Clear();
    {
        KHeldIni ini(g_OpenIniFile("\\settings\\faction\\FactionInfo.ini"));
        if (!ini) return 0;
        for (int f = 0; f < FACTIONS; ++f) {
            Faction& rec = m_Factions[f];
            char section[16];
            std::snprintf(section, sizeof section, "%d", f);
            char text[33] = {};
            ini->GetString(section, "Series", "S_NONE", text, sizeof text);
            rec.series = IndexOf(kSeries, text);
            ini->GetString(section, "Name", "", rec.name, sizeof rec.name);
            ini->GetString(section, "ShowName", "", rec.showName, sizeof rec.showName);
            std::memset(text, 0, sizeof text);
            ini->GetString(section, "Camp", "C_BEGIN", text, sizeof text);
            rec.camp = IndexOf(kCamps, text);
            int routes = 0;
            ini->GetInteger(section, "Route", 0, &routes);
            // The tables hold four routes; a file asking for more is cut.
            rec.routeCount = routes < 0 ? 0 : (routes > ROUTES ? ROUTES : routes);
            for (int r = 1; r <= rec.routeCount; ++r) {
                char routeSection[32];
                std::snprintf(routeSection, sizeof routeSection, "Route_%d_%d", f, r);
                int count = 0;
                ini->GetInteger(routeSection, "Count", 0, &count);
                // Only the upper end needs a cut, to the size of the skill array; a negative count
                // just runs the loop zero times.
                if (count > ROUTE_SKILLS) count = ROUTE_SKILLS;
                Route& route = rec.routes[r];
                for (int k = 0; k < count; ++k) {
                    char key[16];
                    std::snprintf(key, sizeof key, "%d", k);
                    int skill = 0;
                    // A missing key is stored as skill 0 and still counted, so a skill's position
                    // always equals its key in the file.
                    ini->GetInteger(routeSection, key, 0, &skill);
                    route.skills[route.count++] = skill;
                }
            }
        }
    }
    KHeldIni defaults(g_OpenIniFile("\\settings\\faction\\default.ini"));
    // A missing default.ini is no failure: the default skills stay 0 and Load still answers 1.
    if (defaults) {
        for (int f = 0; f < FACTIONS; ++f) {
            char key[16];
            std::snprintf(key, sizeof key, "%d", f);
            defaults->GetInteger("Skill", key, 0, &m_DefaultSkills[f]);
        }
    }
    return 1;
}

const KFactionSetting::Faction* KFactionSetting::GetFaction(int faction) const {
    return faction >= 0 && faction < FACTIONS ? &m_Factions[faction] : nullptr;
}

const char* KFactionSetting::GetName(int faction) const {
    const Faction* f = GetFaction(faction);
    return f ? f->name : "";
}

const char* KFactionSetting::GetShowName(int faction) const {
    const Faction* f = GetFaction(faction);
    return f ? f->showName : "";
}

int KFactionSetting::GetDefaultSkill(int faction) const {
    return faction >= 0 && faction < FACTIONS ? m_DefaultSkills[faction] : 0;
}

// Route 0 is accepted for each valid faction and reads the unfilled route of faction 0, so it
// gives 25 zeros and count 0. Faction 0 has no other route to give. A refused call leaves `out`
// untouched.
int KFactionSetting::GetRoute(int32_t* out, int faction, int route) const {
    if (!out || faction < 0 || faction >= FACTIONS) return 0;
    const Route* r = nullptr;
    if (route == 0) {
        r = &m_Factions[0].routes[0];
    } else if (faction == 0 || route < 0 || route > m_Factions[faction].routeCount) {
        return 0;
    } else {
        r = &m_Factions[faction].routes[route];
    }
    // The whole array is copied whatever the count, so `out` needs room for ROUTE_SKILLS entries.
    std::memcpy(out, r->skills, sizeof r->skills);
    return r->count;
}

int KFactionSetting::IsRouteSkill(int skillId, int faction) const {
    // Skill 0 has to be refused here, because missing keys are stored as 0 and would match it.
    if (faction < 1 || faction >= FACTIONS || skillId == 0) return 0;
    const Faction& f = m_Factions[faction];
    for (int r = 1; r <= f.routeCount; ++r)
        for (int k = 0; k < f.routes[r].count; ++k)
            if (f.routes[r].skills[k] == skillId) return 1;
    return 0;
}

void RegisterFactionSetting() {
    RegisterWorldReset("faction settings", [] { g_FactionSetting.Clear(); });
}
