// Server messages the world's tests share, built with the test kit
// (tools/testkit/ServerMessages.h).
#pragma once

#include <cstdint>

#include "ServerMessages.h"

// The current-player sync of the tests: capacity 300, attributes 20..23,
// luck 7, experience 0x123456789, bytes 9 2 1 3, values 29 and 31, money
// 5000, stored money 6000, words 41 and 45.
testkit::Bytes TestCurrentPlayer(uint32_t npcId);
