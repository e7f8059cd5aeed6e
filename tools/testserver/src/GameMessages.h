// The game server's messages that the test server sends: the shared builders
// of the test kit (tools/testkit), fed from the scenario's types.
#pragma once

#include <cstdint>

#include "Scenario.h"
#include "ServerMessages.h"
#include "Session.h"

namespace ts {

// A map point's region id: (y / 1024) << 16 | (x / 512).
uint32_t RegionIdOf(Point p);

Message BuildChangeMap(uint32_t mapId, uint32_t stage, Point focus, uint32_t serverFrame);

}  // namespace ts
