// Builders of the game server's messages that the test server sends.
#pragma once

#include <cstdint>
#include <string>

#include "Scenario.h"
#include "Session.h"

namespace ts {

// A map point's region id: (y / 1024) << 16 | (x / 512).
uint32_t RegionIdOf(Point p);

Message BuildChangeMap(uint32_t mapId, uint32_t stage, Point focus, uint32_t serverFrame);
// Full sync of one character (kind 0 NPC, 1 player).
struct NpcSyncFields {
    uint32_t id = 0;
    int16_t templateId = 0;
    uint8_t kind = 0;
    uint8_t level = 1;
    uint8_t series = 1;
    uint8_t doing = 1;
    uint32_t life = 100, maxLife = 100, mana = 0, maxMana = 0;
    Point at;
    uint32_t playerId = 0;
    uint32_t nameColour = 0xFFFFFFFF;
    std::string name, title;
};
Message BuildNpcSync(const NpcSyncFields& f);
Message BuildCurrentPlayerSync(uint32_t npcId, const RoleSpec& role, uint64_t experience);
Message BuildLifeMana(uint32_t life, uint32_t mana);
Message BuildSyncEnd();
Message BuildWorldEntered();
Message BuildNpcWalk(uint32_t npcId, Point to);
Message BuildPing(uint32_t value);
Message BuildPingEcho(uint32_t clientTick);

}  // namespace ts
