// A scenario: the accounts' characters, the world the player enters, the
// characters that walk in it, and a list of steps (what to expect from the
// client and what to send it) run after the world was entered.
//
// Text format, one statement a line; '#' starts a comment; values are
// decimal or 0x-hexadecimal integers or "double-quoted" UTF-8 texts (\" and
// \\ inside), which are sent as TCVN3:
//   server idle=SECONDS max=SECONDS ping=MS
//   world map=ID stage=N x=X y=Y player-npc=ID player-id=ID life=N mana=N
//   role name="..." gender=0|1 series=1..5 portrait=N level=N faction=N
//   npc id=ID template=N name="..." kind=N level=N series=N x=X y=Y life=N
//       interval=MS path=X,Y;X,Y;...
//   expect NAME|0xID[|NAME...] [timeout=MS]   (any one of them)
//   send 0xID FIELD...   with FIELD one of u8:N u16:N u32:N i32:N
//                        str:"text" (zero-terminated) hex:0a1b.. count16
//                        (count16 becomes the number of bytes after the id);
//                        the message must have the size the client gives its id
//   wait MS
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

struct RoleSpec {
    std::string name;  // TCVN3 bytes, 1..31
    uint8_t gender = 0;
    uint8_t series = 1;
    uint8_t faction = 0;
    uint8_t portrait = 1;
    uint8_t level = 1;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct NpcSpec {
    uint32_t id = 0;
    int16_t templateId = 0;
    uint8_t kind = 0;
    uint8_t level = 1;
    uint8_t series = 1;
    std::string name;
    Point at;
    uint32_t life = 100;
    uint32_t intervalMs = 1500;
    std::vector<Point> path;  // walked in a loop, one point each interval
};

struct WorldSpec {
    uint32_t mapId = 1;
    uint32_t stage = 0;
    Point at{1600, 3200};
    uint32_t playerNpcId = 1000;
    uint32_t playerId = 500;
    uint32_t life = 500;
    uint32_t mana = 300;
};

struct Step {
    enum class Kind { Expect, Send, Wait };
    Kind kind = Kind::Wait;
    uint8_t id = 0;                // Send: the message id
    std::vector<uint8_t> ids;      // Expect: any of these client message ids
    std::vector<uint8_t> message;  // Send: the whole message
    uint32_t ms = 0;               // Expect: time limit; Wait: duration
    int line = 0;
};

struct Scenario {
    uint32_t idleSeconds = 60;
    uint32_t maxSeconds = 1800;
    uint32_t pingMs = 10000;
    WorldSpec world;
    std::vector<RoleSpec> roles;
    std::vector<NpcSpec> npcs;
    std::vector<Step> steps;
};

constexpr size_t kMaxScenarioBytes = 1 << 20;
constexpr size_t kMaxScenarioLine = 4096;
constexpr size_t kMaxRoles = 3;
constexpr size_t kMaxNpcs = 200;
constexpr size_t kMaxPathPoints = 64;
constexpr size_t kMaxSteps = 1000;
constexpr size_t kMaxSendBytes = 4000;

// Parses a scenario text.  On failure `error` names the line and the fault
// and `out` is left as it was.
bool ParseScenario(std::string_view text, Scenario& out, std::string& error);
// Reads and parses a file.
bool LoadScenario(const std::string& path, Scenario& out, std::string& error);

// The scenario used when none is given: one character, two walking NPCs.
Scenario DefaultScenario();

}  // namespace ts
