// The four factions (0 is the state before one is chosen): names, series,
// camp, default skill and up to four skill routes of at most 25 skills.
// Read once at the world's start; shared by every player.
#pragma once

#include <cstdint>

class KFactionSetting {
public:
    static constexpr int FACTIONS = 4;
    static constexpr int ROUTES = 4;
    static constexpr int ROUTE_SKILLS = 25;

    struct Route {
        int32_t skills[ROUTE_SKILLS] = {};
        int32_t count = 0;
    };
    struct Faction {
        int32_t series = 0;  // index into the series names
        int32_t camp = 0;    // index into the camp names
        char name[16] = {};
        char showName[32] = {};
        Route routes[ROUTES + 1];  // route 0 is never filled
        int32_t routeCount = 0;
    };

    // Reads FactionInfo.ini and default.ini; 0 when FactionInfo.ini is
    // missing (every record then stays zero).
    int Load();
    void Clear();

    const char* GetName(int faction) const;
    const char* GetShowName(int faction) const;
    // Copies the route's 25 skill ids to `out` and answers its count (see
    // the rules in the source).
    int GetRoute(int32_t* out, int faction, int route) const;
    int IsRouteSkill(int skillId, int faction) const;
    int GetDefaultSkill(int faction) const;
    const Faction* GetFaction(int faction) const;

private:
    int32_t m_DefaultSkills[FACTIONS] = {};
    Faction m_Factions[FACTIONS];
};

extern KFactionSetting g_FactionSetting;
