// A scenario: the accounts' characters, the world the player enters, the
// characters that walk in it, and a list of steps (what to expect from the
// client and what to send it) run after the world was entered.  A living
// world adds monsters, items, skills, shops, maps and portals, a guild, a
// pet, and reactions to the client's requests (see tools/README.md).
//
// Text format, one statement a line; '#' starts a comment; values are
// decimal or 0x-hexadecimal integers or "double-quoted" UTF-8 texts (\" and
// \\ inside), which are sent as TCVN3:
//   server idle=SECONDS max=SECONDS ping=MS
//   world map=ID stage=N x=X y=Y player-npc=ID player-id=ID life=N mana=N
//         money=N weather=N fight=0|1 hand-skill=ID right-skill=ID
//         item-object=TEMPLATE money-object=TEMPLATE revive-fee=N revives=N
//         (stage: the sub-world id the map change tells, the map's id when
//         not given, as a game server tells it)
//   role name="..." gender=0|1 series=1..5 portrait=N level=N faction=N
//   npc id=ID template=N name="..." kind=N level=N series=N x=X y=Y life=N
//       interval=MS path=X,Y;X,Y;... map=ID player-id=ID camp=0..15
//   monster (the npc settings) hit=N attack=MS skill=ID exp=N drop=ITEM
//       money=N respawn=MS seal=MS
//   item id=ID name="..." genre=N detail=N particular=N level=N series=N
//       price=N stack=N strength=N w=N h=N (the bag cells it covers, 1x1)
//       weight=N life=N (a medicine's life back for each piece used)
//   bag item=ITEM x=X y=Y room=R
//   skill id=ID level=N damage=N state=MS
//   shop id=ID percent=N goods=ITEM,ITEM,...
//   map id=ID stage=N x=X y=Y weather=N
//   portal map=ID x=X y=Y radius=N to=ID object=TEMPLATE
//   guild name="..." lord="..." text="..." notice="..." lord-level=N size=N rank=1..4 camp=1..3
//   member name="..." kind=1..3 level=N    (the lord is not a member line)
//   pet npc=ID setting=N level=N kind=N template=N name="..."
//   on MESSAGE [npc=ID] [choice=N] ACTION     (a reaction, each time)
//   expect NAME|0xID[|NAME...] [timeout=MS]   (any one of them)
//   send 0xID FIELD...   with FIELD one of u8:N u16:N u32:N i32:N
//                        str:"text" (zero-terminated) hex:0a1b.. count16
//                        (count16 becomes the number of bytes after the id);
//                        the message must have the size the client gives its id
//   do ACTION
//   wait MS
// with ACTION one of
//   send 0xID FIELD...
//   shop ID
//   dialog text="question|answer|answer..."  (answers come back as
//                        C2S_DIALOG_ANSWER with choice 0, 1, ...)
//   chat from=NPC text="..." kind=N
//   invite from=NPC
//   trade from=NPC money=N item=ITEM
//   give item=ITEM money=N     (into the player's bag and purse)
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
    bool operator==(const Point&) const = default;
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
    uint32_t mapId = 0;       // 0: the world's map
    uint32_t playerId = 0;    // another player's id (kind 1)
    uint8_t camp = 0;         // 0 friendly; monsters default to 5, the player's foes
    // A monster: hit by the player's skills it fights back, dies, drops and
    // comes back after `respawnMs`.
    bool monster = false;
    uint32_t hit = 10;        // the player's loss of life per attack
    uint32_t attackMs = 1500;
    uint32_t skill = 0;       // the skill it attacks with (0: none shown)
    uint32_t exp = 0;         // the player's gain when it dies
    uint32_t dropItem = 0;    // item kind id, 0: none
    uint32_t dropMoney = 0;
    uint32_t respawnMs = 15000;
    // Above 0: each attack also seals the player's items for this long (the
    // state of `skill`, whose locked_state keeps any item from being used).
    uint32_t sealMs = 0;
};

// An item kind the world hands out (drops, goods, the bag).
struct ItemKindSpec {
    uint32_t id = 0;
    std::string name;  // the ground object's name
    uint8_t genre = 1;
    uint16_t detail = 1, particular = 1;
    uint8_t level = 1, series = 0;
    uint32_t price = 0;  // bought at price x percent / 100, sold for half
    uint16_t stack = 1;
    uint16_t strength = 0;  // worn: the player's base strength rises by this
    uint8_t width = 1, height = 1;  // the cells it covers in the bag
    uint16_t weight = 0;            // of one piece, as the game folder's item table has it
    uint32_t life = 0;              // a medicine (genre 6): the life one piece gives back
};

// Whether two items of these kinds overlap at these top-left cells.
inline bool ItemsOverlap(const ItemKindSpec& a, int ax, int ay, const ItemKindSpec& b, int bx, int by) {
    return ax < bx + b.width && bx < ax + a.width && ay < by + b.height && by < ay + a.height;
}

struct HeldItemSpec {
    uint32_t kind = 0;
    uint8_t room = 1, x = 0, y = 0;
};

struct SkillSpec {
    uint32_t id = 0;
    uint32_t level = 1;
    uint32_t damage = 0;   // the target's loss of life per cast
    uint32_t stateMs = 0;  // above 0: the cast puts a state on the player
};

struct ShopSpec {
    uint32_t id = 0;
    uint32_t percent = 100;
    std::vector<uint32_t> goods;  // item kind ids in shop positions 0, 1, ...
};

struct MapSpec {
    uint32_t id = 0;
    uint32_t stage = 0;  // the sub-world id told with the map (0: the map's id)
    Point at;  // where the player lands
    uint32_t weather = 0;
};

struct PortalSpec {
    uint32_t map = 0;  // 0: the world's map
    Point at;
    uint32_t radius = 96;
    uint32_t to = 0;
    int32_t object = 0;  // a ground object template shown there (0: none)
};

struct GuildMemberSpec {
    std::string name;
    uint8_t kind = 1;  // 1 commoners, 2 ministers, 3 officials
    uint8_t level = 1;
};

struct GuildSpec {
    std::string name, lord, text;
    std::string notice;    // the notice board (up to 255 bytes)
    uint8_t lordLevel = 1;
    uint8_t size = 50;     // the most members it takes
    uint8_t rank = 1, camp = 1;
    std::vector<GuildMemberSpec> members;
};

// The player's pet in partner slot 1; its character comes from the partner
// settings' row `setting`.
struct PetSpec {
    uint32_t npcId = 0;
    uint16_t setting = 1;
    uint8_t level = 1;
    uint8_t kind = 2;         // 1 a summoned partner, 2 a pet
    int16_t templateId = 1;   // of its character (the setting's NPC_INDEX)
    std::string name;         // the pet's own name, given with its character
};

// What the server does for a reaction or a `do` step.
struct Action {
    enum class Kind { Send, Shop, Chat, Invite, Trade, Dialog, Give };
    Kind kind = Kind::Send;
    std::vector<uint8_t> message;  // Send
    uint32_t value = 0;            // Shop: the shop; Chat, Invite, Trade: the NPC
    std::string text;              // Chat, Dialog
    uint32_t money = 0, item = 0;  // Trade, Give
    uint8_t chatKind = 2;          // Chat: the line's kind (2: said nearby)
};

// A reaction: each time the client sends `trigger` (and the filters match),
// the action runs.  `npc` filters on the NPC a talk or a trade invitation
// names (for other messages: the NPC last talked to), `choice` on a dialogue
// answer's index.
struct Reaction {
    uint8_t trigger = 0;
    int64_t npc = -1;
    int64_t choice = -1;
    // Only once this monster died (killed) or while it never did (unkilled)
    // since the player came into the world; once: the first time the rest
    // matches alone, again: every time but the first.
    int64_t killed = -1, unkilled = -1;
    bool once = false, again = false;
    Action action;
    int line = 0;
};

struct WorldSpec {
    uint32_t mapId = 1;
    uint32_t stage = 0;  // the sub-world id told with the map (0: the map's id)
    Point at{1600, 3200};
    uint32_t playerNpcId = 1000;
    uint32_t playerId = 500;
    uint32_t life = 500;
    uint32_t mana = 300;
    uint32_t money = 1000;
    uint32_t weather = 0;
    bool fight = false;       // the player starts in fight mode
    uint32_t handSkill = 0;   // the skill on both mouse buttons (0: the faction's)
    uint32_t rightSkill = 0;  // the right button's alone, in place of handSkill's
    int32_t itemObject = 3;   // ground object templates of dropped items
    int32_t moneyObject = 4;  // and money
    // Coming back from death: the price of a return to the start with full
    // life, and how many times the player may stand up where he fell (the
    // count goes to the client as its temporary task value 1).
    uint32_t reviveFee = 0;
    uint32_t localRevives = 0;
};

struct Step {
    enum class Kind { Expect, Send, Wait, Do };
    Kind kind = Kind::Wait;
    uint8_t id = 0;                // Send: the message id
    std::vector<uint8_t> ids;      // Expect: any of these client message ids
    std::vector<uint8_t> message;  // Send: the whole message
    uint32_t ms = 0;               // Expect: time limit; Wait: duration
    Action action;                 // Do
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
    std::vector<ItemKindSpec> items;
    std::vector<HeldItemSpec> bag;
    std::vector<SkillSpec> skills;
    std::vector<ShopSpec> shops;
    std::vector<MapSpec> maps;
    std::vector<PortalSpec> portals;
    std::vector<Reaction> reactions;
    GuildSpec guild;  // no name: no guild
    PetSpec pet;      // no NPC id: no pet

    const ItemKindSpec* FindItem(uint32_t id) const;
    const SkillSpec* FindSkill(uint32_t id) const;
    const ShopSpec* FindShop(uint32_t id) const;
    const NpcSpec* FindNpc(uint32_t id) const;
    // The map's landing place: the world's own map or a `map` statement's.
    bool FindMap(uint32_t id, MapSpec& out) const;
};

constexpr size_t kMaxScenarioBytes = 1 << 20;
constexpr size_t kMaxScenarioLine = 4096;
constexpr size_t kMaxRoles = 3;
constexpr size_t kMaxNpcs = 200;
constexpr size_t kMaxPathPoints = 64;
constexpr size_t kMaxSteps = 1000;
constexpr size_t kMaxSendBytes = 4000;
constexpr size_t kMaxListed = 100;  // items, bag items, skills, shops, maps, portals, members
constexpr size_t kMaxReactions = 200;
constexpr size_t kMaxGoods = 150;

// Parses a scenario text.  On failure `error` names the line and the fault
// and `out` is left as it was.
bool ParseScenario(std::string_view text, Scenario& out, std::string& error);
// Reads and parses a file.
bool LoadScenario(const std::string& path, Scenario& out, std::string& error);

// The scenario used when none is given: one character, two walking NPCs.
Scenario DefaultScenario();

}  // namespace ts
