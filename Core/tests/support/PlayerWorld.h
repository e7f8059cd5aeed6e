// The base of the player's tests: a world whose character set runs on the
// least of its tables, with the recording callback and connection lent and
// a fixed tick count, and characters added by server id.
#pragma once

#include <cstdint>
#include <vector>

#include "support/WorldFixture.h"

class PlayerWorldFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A player character (template -1) known by its server id, not on the map.
    int AddCharacter(uint32_t id, int level = 12, uint32_t playerId = 0);
    void Dispatch(const std::vector<uint8_t>& message);

    FixedTicks ticks;
};
