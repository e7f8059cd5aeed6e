// The living world of the test server, played through the game session
// without sockets: fights, drops and pick-ups, shops, equipment, trade,
// portals, reactions, team, guild and pet.  Every message the world sends
// must be one the client can size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>

#include "GameSession.h"
#include "ServerMessageSizes.h"
#include "platform/ByteReader.h"
#include "platform/TextEncoding.h"
#include "support/LiveServer.h"
#include "support/TestClient.h"

using tstest::Bytes;

namespace {

constexpr const char* kWorld =
    "server ping=0\n"
    "world map=1 x=1600 y=3200 player-npc=1000 player-id=500 life=100 mana=50 money=1000 fight=1\n"
    "item id=1 name=\"Potion\" genre=6 detail=1 particular=1 price=100 stack=10\n"
    "item id=3 name=\"Sword\" genre=1 detail=1 particular=1 price=400 strength=5\n"
    "bag item=1 x=0 y=0\n"
    "shop id=7 percent=150 goods=1,3\n"
    "skill id=2 level=3 damage=45\n"
    "skill id=3 state=1000\n"
    "monster id=3001 template=1 name=\"Wolf\" x=1900 y=3300 life=100 hit=40 attack=1000 skill=2 exp=150 "
    "drop=3 money=250 respawn=20000\n"
    "npc id=2002 template=-1 kind=1 name=\"Guest\" x=1520 y=3140 player-id=777\n"
    "npc id=2003 template=2 name=\"Shop\" x=1450 y=3100\n"
    "npc id=2004 template=2 name=\"Elder\" x=1750 y=3050\n"
    "on C2S_NPC_INTERACT npc=2003 shop 7\n"
    "on C2S_NPC_INTERACT npc=2004 dialog text=\"Help?|Yes|No\"\n"
    "on C2S_DIALOG_ANSWER npc=2004 choice=1 dialog text=\"Later then.\"\n"
    "on C2S_DIALOG_ANSWER npc=2004 choice=1 give item=3 money=5\n"
    "on C2S_TRADE npc=2002 trade from=2002 money=300 item=1\n"
    "on C2S_CHAT chat from=2002 text=\"Hello!\"\n"
    "on C2S_EXT_CHAT chat from=2002 text=\"Hi there\"\n"
    "map id=2 x=500 y=600 weather=3\n"
    "portal x=2200 y=3000 radius=100 to=2 object=5\n"
    "npc id=2101 template=1 name=\"Gate\" map=2 x=700 y=600\n"
    "guild name=\"Dragons\" lord=\"Boss\" rank=1 camp=2 notice=\"Meet at dawn\" lord-level=70 size=30\n"
    "member name=\"Boss\" kind=3\n"
    "member name=\"A\" kind=1 level=12\n"
    "member name=\"B\" kind=1\n"
    "pet npc=4001 setting=2 level=5 template=11 name=\"Rex\"\n";

ts::RoleSpec Hero() {
    ts::RoleSpec r;
    r.name = "Hero";
    r.level = 10;
    r.portrait = 2;
    return r;
}

// The standard client header {id, player id, tick} and its words.
Bytes Std(uint8_t id, std::initializer_list<uint32_t> words) { return tstest::Standard(id, words); }

// The extended form {id, u16 count, sub-command, bytes}.
Bytes Ext(uint8_t id, uint8_t sub, Bytes payload) {
    Bytes b{id, 0, 0, sub};
    b.insert(b.end(), payload.begin(), payload.end());
    plat::StoreLE16(&b[1], static_cast<uint16_t>(b.size() - 1));
    return b;
}

Bytes U32(uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

struct World : ::testing::Test {
    ts::Scenario sc;
    ts::Accounts accounts{{Hero()}};
    std::vector<std::string> logs;
    std::unique_ptr<ts::GameSession> game;
    std::vector<ts::Message> out;
    uint64_t now = 0;

    void SetUp() override { Make(kWorld); }

    void Make(const std::string& text) {
        std::string err;
        sc = ts::Scenario{};
        ASSERT_TRUE(ts::ParseScenario(text, sc, err)) << err;
        game = std::make_unique<ts::GameSession>(sc, accounts, [this](const std::string& l) { logs.push_back(l); });
        const auto key = accounts.Issue("alice", Hero());
        Say(tstest::Handshake(Bytes(key.begin(), key.end())));
        ASSERT_TRUE(game->InWorld());
    }
    void Checked() {
        for (const auto& m : out) {
            std::string why;
            EXPECT_TRUE(ts::CheckServerMessage(m, why)) << "message 0x" << std::hex << int(m[0]) << ": " << why;
        }
    }
    const std::vector<ts::Message>& Say(const Bytes& m) {
        out.clear();
        game->OnMessage(m.data(), m.size(), now, out);
        Checked();
        return out;
    }
    const std::vector<ts::Message>& At(uint64_t t) {
        now = t;
        out.clear();
        game->Tick(now, out);
        Checked();
        return out;
    }
    // The world goes on in steps of 100 ms until `done` (a minute at most).
    bool Until(const std::function<bool()>& done) {
        for (const uint64_t end = now + 60000; now < end;) {
            At(now + 100);
            if (done()) return true;
        }
        return false;
    }
    bool Hit() const {
        const ts::Message* cast = Find(0x61);
        return cast && plat::LoadLE32(&(*cast)[1]) != 1000;
    }
    std::vector<uint8_t> Ids() const {
        std::vector<uint8_t> ids;
        for (const auto& m : out) ids.push_back(m[0]);
        return ids;
    }
    // The first message with this id (and sub-type at offset 3, when given).
    const ts::Message* Find(uint8_t id, int sub = -1) const {
        for (const auto& m : out)
            if (m[0] == id && (sub < 0 || (m.size() > 3 && m[3] == sub))) return &m;
        return nullptr;
    }
    size_t Count(uint8_t id) const {
        const auto ids = Ids();
        return size_t(std::count(ids.begin(), ids.end(), id));
    }
    bool Logged(const std::string& part) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    const ts::World& W() const { return game->GetWorld(); }
    // The money a 0x6E message carries.
    static uint32_t MoneyOf(const ts::Message& m) { return plat::LoadLE32(&m[1]); }
    void Cast(uint32_t skill, int32_t x, int32_t y) { Say(Std(0x4D, {skill, uint32_t(x), uint32_t(y)})); }
};

// Life in a character sync: the low 28 bits of the word at offset 14.
uint32_t SyncLife(const ts::Message& m) { return plat::LoadLE32(&m[14]) & 0x0FFFFFFF; }

// What a character sync (0x4E) tells of a character's place: its doing (1
// stands, 2 walks), where it is and where its walk goes (relative).
struct SyncedPlace {
    int doing = 0, x = 0, y = 0, dx = 0, dy = 0;
    bool operator==(const SyncedPlace&) const = default;
};
std::ostream& operator<<(std::ostream& o, const SyncedPlace& p) {
    return o << "doing " << p.doing << " at " << p.x << "," << p.y << " to +" << p.dx << ",+" << p.dy;
}
// The place each character sync among the messages tells, by character id.
std::map<uint32_t, SyncedPlace> SyncedPlaces(const std::vector<ts::Message>& out) {
    std::map<uint32_t, SyncedPlace> places;
    for (const auto& m : out) {
        if (m[0] != 0x4E) continue;
        plat::ByteReader r(m.data(), m.size());
        r.skip(3);
        const uint32_t id = r.u32();
        r.skip(6);
        SyncedPlace p;
        p.doing = r.u8();
        r.skip(16);
        p.x = int(r.u32() >> 6);
        p.y = int(r.u32() >> 6);
        p.dx = r.i16();
        p.dy = r.i16();
        if (r.ok()) places[id] = p;
    }
    return places;
}

}  // namespace

TEST_F(World, EntrySendsTheHeldItemsSkillsGuildAndPortal) {
    Make(kWorld);  // again, to look at the entry
    const auto ids = Ids();
    // Map, self, player, self again, fight mode, vitals, the four
    // characters of map 1, the portal's object, the potion, two skills, the
    // player's looks, the guild and the player's tag, sync end, world
    // entered.
    EXPECT_EQ(ids, (std::vector<uint8_t>{0x49, 0x4E, 0x44, 0x4E, 0x4B, 0x46, 0x4E, 0x4E, 0x4E, 0x4E, 0x52, 0x6C, 0xA1,
                                         0xA1, 0x4A, 0xFD, 0xFD, 0x43, 0x98}));
    // The current-player sync finds the character sent before it and clears
    // its life and mana maxima; the character's sync after it brings them
    // back, so that the header shows the maximum from the start.
    EXPECT_EQ(plat::LoadLE32(&out[2][1]), 1000u);
    EXPECT_EQ(plat::LoadLE32(&out[3][3]), 1000u);
    EXPECT_EQ(plat::LoadLE32(&out[3][18]) & 0x0FFFFFFF, 100u);  // maximum life
    EXPECT_EQ(out[4], (ts::Message{0x4B, 0xE8, 0x03, 0, 0, 0, 0x08}));
    // The monster is the player's foe (camp 5), the others friends.
    EXPECT_EQ(plat::LoadLE32(&out[6][3]), 3001u);
    EXPECT_EQ(out[6][17] >> 4, 5);
    EXPECT_EQ(out[7][17] >> 4, 0);
    EXPECT_EQ(plat::LoadLE32(&out[2][33]), 1000u);  // the money in the player sync
    const ts::Message& potion = out[11];
    EXPECT_EQ(potion[3], 1);                       // bag
    EXPECT_EQ(potion[10], 6);                      // genre
    EXPECT_EQ(plat::LoadLE32(&out[10][8]), 5u);    // the portal's template
    EXPECT_EQ(plat::LoadLE32(&out[12][4]), 2u);    // skill 2 at level 3
    EXPECT_EQ(plat::LoadLE32(&out[12][8]), 3u);
    // The looks: the player's character, its portrait (the header's picture)
    // and the fight mode it is in.
    EXPECT_EQ(out[14].size(), 30u);
    EXPECT_EQ(plat::LoadLE32(&out[14][3]), 1000u);
    EXPECT_EQ(out[14][17], 2);
    EXPECT_EQ(out[14][14] & 0x08, 0x08);
    EXPECT_EQ(out[15][3], 7);                      // guild membership, rank 1 camp 2
    EXPECT_EQ(out[15][6], 1);
    EXPECT_EQ(out[15][7], 2);
    EXPECT_EQ(out[16][3], 8);
    EXPECT_EQ(plat::LoadLE32(&out[16][4]), 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[16][13])), "Dragons");
    // A hand skill: the left and right buttons' task values.
    Make(std::string(kWorld) + "world hand-skill=2\n");
    ASSERT_EQ(Count(0x9B), 2u);
    EXPECT_EQ(*Find(0x9B), (ts::Message{0x9B, 0x09, 0, 3, 0, 2, 0, 0, 0, 0}));
    // A right hand alone, or in place of the both hands' skill.
    Make(std::string(kWorld) + "world right-skill=2\n");
    ASSERT_EQ(Count(0x9B), 1u);
    EXPECT_EQ(*Find(0x9B), (ts::Message{0x9B, 0x0B, 0, 3, 0, 2, 0, 0, 0, 0}));
    Make(std::string(kWorld) + "world hand-skill=1 right-skill=2\n");
    std::vector<ts::Message> hands;
    for (const auto& m : out)
        if (m[0] == 0x9B) hands.push_back(m);
    ASSERT_EQ(hands.size(), 2u);
    EXPECT_EQ(hands[0], (ts::Message{0x9B, 0x09, 0, 3, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(hands[1], (ts::Message{0x9B, 0x0B, 0, 3, 0, 2, 0, 0, 0, 0}));
}

TEST_F(World, CastsWearTheMonsterDownUntilItDiesDropsAndComesBack) {
    Cast(2, -1, 3001);
    ASSERT_NE(Find(0x61), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x61))[1]), 1000u);  // the player's cast
    ASSERT_NE(Find(0xB0), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0xB0))[6]), 45u);
    ASSERT_NE(Find(0x4E), nullptr);
    EXPECT_EQ(SyncLife(*Find(0x4E)), 55u);
    const ts::Point wolf = W().MonsterAt(3001, now);
    Cast(2, wolf.x - 40, wolf.y + 10);  // aimed at a point beside it, on its way
    EXPECT_EQ(W().MonsterLife(3001), 10u);
    Cast(2, -1, 3001);
    EXPECT_FALSE(W().MonsterAlive(3001));
    ASSERT_NE(Find(0x5E), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x5E))[1]), 3001u);
    ASSERT_NE(Find(0x62), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x62))[1]), 150u);
    // The sword and the money lie on the ground, the sword dropped with its name.
    std::vector<ts::Message> drops;
    for (const auto& m : out)
        if (m[0] == 0x52) drops.push_back(m);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(plat::LoadLE32(&drops[0][8]), 3u);  // item object template
    EXPECT_EQ(drops[0][35] & 2, 2);
    EXPECT_EQ(std::string(drops[0].begin() + 36, drops[0].end()), "Sword");
    EXPECT_EQ(plat::LoadLE32(&drops[1][8]), 4u);  // money object template
    EXPECT_EQ(plat::LoadLE32(&drops[1][20]), 250u);
    // A dead monster takes no more hits; its corpse goes, then it comes back.
    Cast(2, -1, 3001);
    EXPECT_EQ(Find(0xB0), nullptr);
    At(2999);
    EXPECT_EQ(Find(0x57), nullptr);
    At(3000);
    ASSERT_NE(Find(0x57), nullptr);
    At(20000);
    ASSERT_NE(Find(0x4E), nullptr);
    EXPECT_EQ(SyncLife(*Find(0x4E)), 100u);
    EXPECT_TRUE(W().MonsterAlive(3001));
    // Skills the player lacks and casts at nothing change nothing.
    Cast(9, -1, 3001);
    EXPECT_TRUE(out.empty());
    Cast(2, 100, 100);
    EXPECT_EQ(W().MonsterLife(3001), 100u);
}

double Apart(ts::Point a, ts::Point b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// A hit monster walks up to the player at the pace the client draws it,
// step by step, and hits only once it is within its reach (96) of where he
// is; its hits kill him, and the fight is over.
TEST_F(World, AHitMonsterWalksUpToThePlayerAndFightsBackUntilHeDies) {
    Cast(2, -1, 3001);
    ASSERT_NE(Find(0x58), nullptr) << "316 away, it walks towards him";
    uint64_t firstHit = 0;
    ts::Point last = W().MonsterAt(3001, now);
    while (W().Life() > 0 && now < 30000) {
        At(now + 100);
        const ts::Point at = W().MonsterAt(3001, now);
        EXPECT_LE(Apart(at, last), 9.0 + 1) << "at " << now << ": faster than 90 a second";
        last = at;
        if (!Hit()) continue;
        if (!firstHit) firstHit = now;
        EXPECT_LE(Apart(at, W().PlayerNow(now)), 96.0) << "a hit from beyond its reach at " << now;
        EXPECT_EQ(plat::LoadLE32(&(*Find(0x61))[17]), 1000u) << "at the player";
    }
    // 220 units to walk at 90 a second before it is in reach.
    EXPECT_GE(firstHit, 2400u);
    EXPECT_EQ(W().Life(), 0u);
    ASSERT_NE(Find(0x5E), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x5E))[1]), 1000u);
    At(now + 2000);
    EXPECT_FALSE(Hit());  // the fight is over
    Cast(2, -1, 3001);
    EXPECT_TRUE(out.empty());  // the dead cast nothing
    Say(Std(0x4C, {0, 0, 1700, 3200}));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Logged("the dead player's walk is refused"));
}

// Its reach at its edge: from 96 away it hits without a step, from 97 it
// steps first.
TEST_F(World, AMonsterHitsFromItsReachAndStepsFromBeyondIt) {
    const struct {
        int x;
        bool steps;
    } cases[] = {{1696, false}, {1697, true}, {1504, false}, {1503, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Make(std::string(kWorld) + "monster id=3002 template=1 name=\"Fox\" x=" + std::to_string(c.x) +
             " y=3200 life=500 hit=30 attack=1000 skill=7\n");
        Cast(2, -1, 3002);
        EXPECT_EQ(Find(0x58) != nullptr, c.steps);
        At(now + 500);
        EXPECT_TRUE(Hit()) << "in reach by then";
    }
}

// A player who runs off is followed at the monster's pace, never hit from
// beyond its reach; past its range it gives up and walks back home, and
// hits no more.
TEST_F(World, AChasedPlayerWhoRunsOffIsNotHitAndTheMonsterGivesUpAndWalksBack) {
    Cast(2, -1, 3001);
    ASSERT_TRUE(Until([&] { return Hit(); }));
    const uint32_t hurt = W().Life();
    // Away from it (it came from the east), 3354 south-west at 180 a second.
    Say(Std(0x4C, {0, 0, 100, 6200}));
    bool gaveUp = false;
    while (now < 40000) {
        At(now + 100);
        const double apart = Apart(W().MonsterAt(3001, now), W().PlayerNow(now));
        if (Hit()) EXPECT_LE(apart, 96.0) << "a hit from beyond its reach at " << now;
        if (!gaveUp && Logged("monster 3001 gives up the fight")) {
            gaveUp = true;
            const double fromHome = Apart(W().MonsterAt(3001, now), ts::Point{1900, 3300});
            EXPECT_TRUE(apart > 1000 - 30 || fromHome > 1000 - 30) << "it gives up past its range, not before";
            const ts::Message* back = Find(0x58);
            ASSERT_NE(back, nullptr) << "it walks back";
            EXPECT_EQ(plat::LoadLE32(&(*back)[17]), 1900u);
        }
    }
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(W().Life(), hurt) << "no hit once he ran";
    EXPECT_EQ(W().MonsterAt(3001, now).x, 1900);
    EXPECT_EQ(W().MonsterAt(3001, now).y, 3300);
}

// Every few seconds the characters in view are told again, walking ones
// too: where each is on its way and where its walk goes, or where it
// stands; so a client that dropped one (its loop held up for longer than it
// keeps characters without news) gets it back, and none is moved off its
// walk.
TEST_F(World, TheRefreshTellsWalkingCharactersWhereTheyAreOnTheirWay) {
    // The fox walks 180 units (2 s at 90 a second) every 2.5 s, to and fro;
    // the wolf, hit at 2 s, runs 271 units at the player.
    Make(std::string(kWorld) +
         "monster id=3002 template=1 name=\"Fox\" x=2000 y=3000 life=50 interval=2500 path=2000,3000;2180,3000\n");
    std::map<uint64_t, SyncedPlace> fox, wolf, shop;  // as told at a time
    for (uint64_t t = 500; t <= 12000; t += 500) {
        At(t);
        for (const auto& [id, place] : SyncedPlaces(out)) {
            if (id == 3002) fox[t] = place;
            if (id == 3001) wolf[t] = place;
            if (id == 2003) shop[t] = place;
        }
        if (t == 2000) Cast(2, -1, 3001);
    }
    EXPECT_EQ(fox, (std::map<uint64_t, SyncedPlace>{{3000, {2, 2045, 3000, 135, 0}},
                                                     {6000, {2, 2090, 3000, -90, 0}},
                                                     {9000, {2, 2135, 3000, 45, 0}},
                                                     {12000, {1, 2000, 3000, 0, 0}}}));
    EXPECT_EQ(wolf[3000], (SyncedPlace{2, 1816, 3272, -42, -14}));
    EXPECT_EQ(wolf[6000], (SyncedPlace{1, 1690, 3230, 0, 0}));  // in reach of the player
    EXPECT_EQ(shop.size(), 4u);
    EXPECT_EQ(shop[3000], (SyncedPlace{1, 1450, 3100, 0, 0}));
}

TEST_F(World, AStateSkillPutsItsStateOnThePlayer) {
    Cast(3, 1600, 3200);
    const ts::Message* st = Find(0x86);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*st)[3]), 1000u);
    EXPECT_EQ(plat::LoadLE32(&(*st)[7]) & 0x3FFF, 3u);
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLE32(&(*st)[13])), 18);  // one second in frames
}

// The aura request, as a game server answers it: the aura's state goes on
// the player without end, carrying what it gives (defence by its level), so
// the client draws its effect; switching the aura off or to another takes
// the state off again; an aura the player lacks puts nothing on.
TEST_F(World, AnAurasStateStaysOnThePlayerWhileTheAuraIsOn) {
    auto skillOf = [](const ts::Message& m) { return plat::LoadLE32(&m[7]) & 0x3FFF; };
    auto levelOf = [](const ts::Message& m) { return (plat::LoadLE32(&m[7]) >> 14) & 0x3F; };
    Say(Std(0x6A, {3}));
    ASSERT_EQ(Ids(), std::vector<uint8_t>{0x86});
    const ts::Message on = out[0];
    EXPECT_EQ(plat::LoadLE32(&on[3]), 1000u) << "on the player's character";
    EXPECT_EQ(skillOf(on), 3u);
    EXPECT_EQ(levelOf(on), 1u);
    EXPECT_EQ((plat::LoadLE32(&on[7]) >> 24) & 0x7F, 1u) << "one attribute record";
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLE32(&on[13])), -1) << "without end";
    ASSERT_EQ(on.size(), 21u + 16u);
    EXPECT_EQ(plat::LoadLE32(&on[21]), 169u);
    EXPECT_EQ(plat::LoadLE32(&on[25]), 10u);
    EXPECT_TRUE(Logged("aura 3 puts its state on the player"));

    Say(Std(0x6A, {3}));
    EXPECT_TRUE(out.empty()) << "already on";
    Say(Std(0x6A, {2}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x86, 0x86}));
    EXPECT_EQ(skillOf(out[0]), 3u);
    EXPECT_EQ(levelOf(out[0]), 0u) << "the old aura's state comes off";
    EXPECT_EQ(skillOf(out[1]), 2u);
    EXPECT_EQ(levelOf(out[1]), 3u);
    Say(Std(0x6A, {0}));
    ASSERT_EQ(Ids(), std::vector<uint8_t>{0x86});
    EXPECT_EQ(skillOf(out[0]), 2u);
    EXPECT_EQ(levelOf(out[0]), 0u);
    Say(Std(0x6A, {0}));
    EXPECT_TRUE(out.empty());
    Say(Std(0x6A, {9}));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(Logged("aura of skill 9, which the player does not have"));
    Say(Std(0x6A, {}));
    EXPECT_TRUE(out.empty()) << "too short";
}

// A sealing monster's attack leaves its skill's state on the player: the
// item-use block of locked_state ({254, 0, 0, 1}) for the seal's time in
// world frames, put on anew by each attack that leaves the player alive; a
// monster without a seal leaves no state.
TEST_F(World, ASealingMonstersAttacksSealThePlayersItemsForTheSealsTime) {
    Make(std::string(kWorld) +
         "monster id=3002 template=1 name=\"Fox\" x=1650 y=3200 life=500 hit=30 attack=1000 skill=7 seal=5000\n");
    Cast(2, -1, 3002);  // in reach: it attacks half its attack time later
    for (uint64_t t : {500, 1500, 2500}) {
        SCOPED_TRACE(t);
        At(t);
        ASSERT_EQ(Count(0x86), 1u);
        const ts::Message& st = *Find(0x86);
        ASSERT_EQ(st.size(), 21u + 16u) << "one attribute record";
        const uint32_t word = plat::LoadLE32(&st[7]);
        EXPECT_EQ(plat::LoadLE32(&st[3]), 1000u) << "on the player's character";
        EXPECT_EQ(word & 0x3FFF, 7u) << "the state of the monster's skill";
        EXPECT_EQ((word >> 14) & 0x3F, 1u);
        EXPECT_EQ((word >> 24) & 0x7F, 1u);
        EXPECT_EQ(static_cast<int32_t>(plat::LoadLE32(&st[13])), 90) << "5 s in frames";
        const int32_t record[4] = {int32_t(plat::LoadLE32(&st[21])), int32_t(plat::LoadLE32(&st[25])),
                                   int32_t(plat::LoadLE32(&st[29])), int32_t(plat::LoadLE32(&st[33]))};
        EXPECT_EQ(std::vector<int32_t>(record, record + 4), (std::vector<int32_t>{254, 0, 0, 1}));
    }
    EXPECT_TRUE(Logged("monster 3002 seals the player's items for 5000 ms"));
    At(3500);  // the attack that kills seals nothing
    EXPECT_EQ(W().Life(), 0u);
    EXPECT_NE(Find(0x5E), nullptr);
    EXPECT_EQ(Find(0x86), nullptr);

    Make(kWorld);
    Cast(2, -1, 3001);
    ASSERT_TRUE(Until([&] { return Hit(); })) << "the wolf attacks";
    EXPECT_EQ(Find(0x86), nullptr) << "and seals nothing";
}

TEST_F(World, DropsArePickedUpIntoTheBagAndTheMoney) {
    for (int i = 0; i < 3; ++i) Cast(2, -1, 3001);
    std::vector<uint32_t> objects;
    for (const auto& m : out)
        if (m[0] == 0x52) objects.push_back(plat::LoadLE32(&m[4]));
    ASSERT_EQ(objects.size(), 2u);
    Say(Std(0x58, {0, objects[0]}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x55, 0x6C}));
    EXPECT_EQ(plat::LoadLE32(&out[0][1]), objects[0]);
    EXPECT_EQ(out[1][3], 1);  // bag, cell (0, 1): the potion holds (0, 0), the search goes down each column
    EXPECT_EQ(out[1][4], 1);  // y
    EXPECT_EQ(out[1][5], 0);  // x
    EXPECT_EQ(out[1][10], 1);  // a genre 1 sword
    Say(Std(0x58, {0, objects[1]}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x55, 0x6E}));
    EXPECT_EQ(MoneyOf(out[1]), 1250u);
    // Gone is gone.
    Say(Std(0x58, {0, objects[1]}));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(W().Money(), 1250u);
}

// Items cover w x h cells: a picked-up blade (1 x 2) takes a free area, never
// the cell under another item's top.  Potions fill the first row but its
// first cell, so a cell-by-cell search would put the second blade on the
// first one's lower half.
TEST_F(World, PickedUpItemsTakeFreeAreasOfTheirSize) {
    Make("server ping=0\n"
         "world map=1 x=1600 y=3200 player-npc=1000 player-id=500 life=100 mana=50 money=1000 fight=1\n"
         "item id=1 name=\"Potion\" genre=6 detail=1 particular=1\n"
         "item id=4 name=\"Blade\" genre=1 detail=1 particular=2 w=1 h=2\n"
         "bag item=1 x=1 y=0\nbag item=1 x=2 y=0\nbag item=1 x=3 y=0\nbag item=1 x=4 y=0\n"
         "skill id=2 level=3 damage=45\n"
         "monster id=3001 template=1 name=\"Wolf\" x=1900 y=3300 life=100 hit=1 skill=2 drop=4 respawn=20000\n"
         "monster id=3002 template=1 name=\"Wolf\" x=1950 y=3300 life=100 hit=1 skill=2 drop=4 respawn=20000\n");
    std::vector<uint32_t> objects;
    for (uint32_t wolf : {3001u, 3002u})
        for (int i = 0; i < 3; ++i) {
            Cast(2, -1, int32_t(wolf));
            for (const auto& m : out)
                if (m[0] == 0x52) objects.push_back(plat::LoadLE32(&m[4]));
        }
    ASSERT_EQ(objects.size(), 2u);
    struct Area {
        int x, y, w, h;
    };
    std::vector<Area> taken{{1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}, {4, 0, 1, 1}};
    for (uint32_t object : objects) {
        Say(Std(0x58, {0, object}));
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x55, 0x6C}));
        ASSERT_EQ(out[1][3], 1);  // the bag
        const Area blade{out[1][5], out[1][4], 1, 2};  // the record goes to room, y, x
        EXPECT_LE(blade.x + blade.w, 5);
        EXPECT_LE(blade.y + blade.h, 7);
        for (const Area& a : taken)
            EXPECT_FALSE(a.x < blade.x + blade.w && blade.x < a.x + a.w && a.y < blade.y + blade.h &&
                         blade.y < a.y + a.h)
                << "blade at (" << blade.x << "," << blade.y << ") overlaps the item at (" << a.x << "," << a.y << ")";
        taken.push_back(blade);
    }
    EXPECT_EQ(W().Items().size(), 6u);
}

TEST_F(World, TheShopSellsAndBuysOnlyWhileOpen) {
    Say(Std(0x5A, {0}));
    EXPECT_TRUE(out.empty());
    Say(Std(0x68, {2003}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x83}));
    EXPECT_EQ(plat::LoadLE32(&out[0][1]), 7u);
    EXPECT_EQ(plat::LoadLE32(&out[0][5]), 150u);
    // Position 1, one piece: the sword at 400 x 150%.
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6C, 0x6E}));
    EXPECT_EQ(MoneyOf(out[1]), 400u);
    const uint32_t sword = plat::LoadLE32(&out[0][6]);
    // Too dear now: only the money is told again.
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0});
    EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x6E}));
    // Potions stack onto the one in the bag: three in its cell for 2 x 150.
    const uint32_t held = W().Items()[0].serverId;
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x97, 0x6E}));
    EXPECT_EQ(out[0], (ts::Message{0x97, uint8_t(held), uint8_t(held >> 8), 0, 0, 3, 0}));
    EXPECT_EQ(MoneyOf(out[1]), 100u);

    // Selling gives half the price; an unknown item is refused.
    Say(Bytes{0x59, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(sword), uint8_t(sword >> 8), 0, 0, 1, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6D, 0x6E}));
    EXPECT_EQ(plat::LoadLE32(&out[0][1]), sword);
    EXPECT_EQ(MoneyOf(out[1]), 300u);
    Say(Bytes{0x59, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(sword), uint8_t(sword >> 8), 0, 0, 1, 0});
    EXPECT_TRUE(out.empty());
    Say(Std(0x7C, {}));
    Say(Std(0x5A, {0}));
    EXPECT_TRUE(out.empty());
}

// A sale takes the count asked from the stack: a part leaves the rest in its
// cell, exactly all of it empties the cell; a count of nothing or more than
// the stack holds sells nothing.  Each piece brings half the kind's price.
TEST_F(World, ASaleTakesTheCountAskedFromTheStack) {
    Make(std::string(kWorld) + "world money=10000\n");
    const uint32_t held = W().Items()[0].serverId;
    Say(Std(0x68, {2003}));
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0});  // eight more potions: nine in the stack
    ASSERT_EQ(W().Items().size(), 1u);
    ASSERT_EQ(W().Items()[0].stack, 9);
    const uint64_t before = W().Money();
    auto sell = [&](uint16_t count) {
        return Say(Bytes{0x59, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(held), uint8_t(held >> 8), 0, 0, uint8_t(count),
                         uint8_t(count >> 8)});
    };

    sell(4);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x97, 0x6E}));
    EXPECT_EQ(out[0], (ts::Message{0x97, uint8_t(held), uint8_t(held >> 8), 0, 0, 5, 0})) << "five left";
    EXPECT_EQ(MoneyOf(out[1]), before + 4 * 50);
    ASSERT_EQ(W().Items().size(), 1u);
    EXPECT_EQ(W().Items()[0].stack, 5);

    for (const uint16_t refused : {uint16_t{0}, uint16_t{6}, uint16_t{0xFFFF}}) {
        sell(refused);
        EXPECT_TRUE(out.empty()) << "a sale of " << refused << " from five";
        EXPECT_EQ(W().Items()[0].stack, 5);
    }
    EXPECT_EQ(W().Money(), before + 4 * 50);

    sell(5);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6D, 0x6E}));
    EXPECT_EQ(plat::LoadLE32(&out[0][1]), held);
    EXPECT_EQ(MoneyOf(out[1]), before + 9 * 50);
    EXPECT_TRUE(W().Items().empty());
}

// The weight of what the player wears and carries goes to the client (the
// item list's word, 0xAA) at entry and whenever a purchase, a sale or a
// pick-up changes it; kinds without a weight weigh nothing.
TEST_F(World, TheCarriedWeightIsToldWhenItChanges) {
    std::string text = kWorld;
    text.replace(text.find("stack=10\n"), 9, "stack=10 weight=2\n");
    text.replace(text.find("strength=5\n"), 11, "strength=5 weight=7\n");
    auto weightTold = [&]() -> int64_t {
        const ts::Message* m = Find(0xAA);
        return m ? int64_t{plat::LoadLE32(&(*m)[1])} : -1;
    };
    Make(text);  // entry: the potion in the bag
    EXPECT_EQ(weightTold(), 2);
    Say(Std(0x68, {2003}));
    EXPECT_EQ(weightTold(), -1) << "nothing changed";
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0});  // the sword
    EXPECT_EQ(weightTold(), 9);
    const uint32_t sword = W().Items().back().serverId;
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0});  // two potions onto the stack
    EXPECT_EQ(weightTold(), 13);
    Say(Bytes{0x59, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(sword), uint8_t(sword >> 8), 0, 0, 1, 0});
    EXPECT_EQ(weightTold(), 6);
}

// Bought, given and picked-up pieces of a stacking kind fill the bag's
// stack of that kind up to the kind's stack size; the rest starts a new one.
TEST_F(World, PiecesOfAStackingKindFillItsStackFirst) {
    Make(std::string(kWorld) + "world money=100000\n");
    const uint32_t held = W().Items()[0].serverId;
    Say(Std(0x68, {2003}));
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x97, 0x6C, 0x6E}));
    EXPECT_EQ(out[0], (ts::Message{0x97, uint8_t(held), uint8_t(held >> 8), 0, 0, 10, 0}));
    EXPECT_EQ(plat::LoadLE16(&out[1][6 + 64]), 3u);  // the new record's stack count
    EXPECT_EQ(MoneyOf(out[2]), 100000u - 12u * 150u);
    ASSERT_EQ(W().Items().size(), 2u);
    // One more goes onto the stack that has room.
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x97, 0x6E}));
    EXPECT_EQ(plat::LoadLE32(&out[0][1]), W().Items()[1].serverId);
    EXPECT_EQ(plat::LoadLE16(&out[0][5]), 4u);
}

TEST_F(World, EquippingSwapsCellsAndChangesStrength) {
    // Buy the sword into bag cell (0, 1), then wear it as the weapon (part 3).
    Say(Std(0x68, {2003}));
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0});
    Say(Bytes{0x53, 1, 0, 1, 0, 3, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6B, 0x8C, 0x6A}));
    EXPECT_EQ(out[0], (ts::Message{0x6B, 1, 1, 0, 1, 0, 3, 0}));
    EXPECT_EQ(out[2][1], 0);                          // strength
    EXPECT_EQ(plat::LoadLE32(&out[2][2]), 25u);
    EXPECT_EQ(W().Strength(), 25);
    // The potion swaps with it: the sword comes off, the potion is worn.
    Say(Bytes{0x53, 1, 0, 0, 0, 3, 0});
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6B, 0x8C, 0x6A}));
    EXPECT_EQ(plat::LoadLE32(&out[2][2]), 20u);
    // Refused: from an empty cell, outside a room, equipment to repository,
    // onto itself; each answered with a failed move and its end.
    const Bytes refused[] = {Bytes{0x53, 1, 4, 6, 1, 0, 0}, Bytes{0x53, 1, 0, 0, 1, 5, 0},
                             Bytes{0x53, 0, 3, 0, 2, 0, 0}, Bytes{0x53, 0, 3, 0, 0, 3, 0},
                             Bytes{0x53, 9, 0, 0, 1, 0, 0}};
    for (const Bytes& m : refused) {
        Say(m);
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6B, 0x8C})) << int(m[1]) << int(m[4]);
        EXPECT_EQ(out[0][1], 0);
    }
    EXPECT_EQ(W().Strength(), 20);
}

// A medicine used from its bag cell: the use succeeds, its stack loses one
// piece and the life it gives comes back, never above the most; the last
// piece takes the item away.
TEST_F(World, AMedicineUsedTakesOnePieceAndGivesLifeUpToTheMost) {
    std::string text = kWorld;
    text.replace(text.find("stack=10\n"), 9, "stack=10 life=30\n");
    Make(text);
    const uint32_t potion = W().Items()[0].serverId;
    Say(Std(0x68, {2003}));
    Say(Bytes{0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0});  // two more onto its stack: three
    Cast(2, -1, 3001);
    ASSERT_TRUE(Until([&] { return Hit(); }));  // the wolf's first hit: 60 life left
    ASSERT_EQ(W().Life(), 60u);
    const Bytes use{0x57, 1, 0, 0};
    struct Expected {
        std::vector<uint8_t> ids;
        uint32_t countOrRemoved, life;
    };
    const Expected uses[] = {
        {{0x8B, 0x97, 0x46}, 2, 90},   // one piece fewer, 30 life back
        {{0x8B, 0x97, 0x46}, 1, 100},  // capped at the most
        {{0x8B, 0x6D, 0x46}, 0, 100},  // the last piece: the item goes
    };
    for (const Expected& e : uses) {
        SCOPED_TRACE(e.countOrRemoved);
        Say(use);
        ASSERT_EQ(Ids(), e.ids);
        EXPECT_EQ(out[0], (ts::Message{0x8B, uint8_t(potion), uint8_t(potion >> 8), 0, 0, 1}));
        EXPECT_EQ(plat::LoadLE32(&out[1][1]), potion);
        if (e.countOrRemoved) EXPECT_EQ(plat::LoadLE16(&out[1][5]), e.countOrRemoved);
        EXPECT_EQ(plat::LoadLE32(&out[2][1]), e.life);
        EXPECT_EQ(W().Life(), e.life);
    }
    EXPECT_TRUE(std::none_of(W().Items().begin(), W().Items().end(),
                             [&](const ts::World::Held& h) { return h.serverId == potion; }));
    EXPECT_TRUE(Logged("player uses item " + std::to_string(potion)));
    // Gone is gone: its cell is empty now.
    Say(use);
    EXPECT_TRUE(out.empty());
}

// A use of anything but a medicine of the bag is not carried out: an item of
// another kind, or a medicine of a trading or dead player, gets a failed use
// and stays; an empty cell, a cell outside the bag and a room that is not
// the bag name nothing and get no answer.
TEST_F(World, AUseOfAnythingButAMedicineInTheBagIsRefused) {
    std::string text = kWorld;
    text.replace(text.find("stack=10\n"), 9, "stack=10 life=30\n");
    Make(text + "bag item=3 x=0 y=1\nbag item=1 x=2 y=0 room=2\n");
    const uint32_t potion = W().Items()[0].serverId, sword = W().Items()[1].serverId;
    Say(Bytes{0x57, 1, 0, 1});  // the sword
    ASSERT_EQ(Ids(), std::vector<uint8_t>{0x8B});
    EXPECT_EQ(out[0], (ts::Message{0x8B, uint8_t(sword), uint8_t(sword >> 8), 0, 0, 0}));
    const Bytes unanswered[] = {Bytes{0x57, 1, 4, 6}, Bytes{0x57, 1, 9, 0}, Bytes{0x57, 2, 2, 0},
                                Bytes{0x57, 0, 0, 0}, Bytes{0x57, 7, 0, 0}};
    for (const Bytes& m : unanswered) {
        Say(m);
        EXPECT_TRUE(out.empty()) << "room " << int(m[1]) << " (" << int(m[2]) << "," << int(m[3]) << ")";
    }
    EXPECT_EQ(W().Items().size(), 3u);
    const ts::Message refusedPotion{0x8B, uint8_t(potion), uint8_t(potion >> 8), 0, 0, 0};

    Say(Ext(0x67, 2, Cat({U32(2002), Bytes{1, 0}})));  // a trade with the passer-by opens
    ASSERT_FALSE(out.empty());
    Say(Bytes{0x57, 1, 0, 0});
    EXPECT_EQ(out, std::vector<ts::Message>{refusedPotion}) << "while trading";
    Say(Ext(0x67, 8, {}));  // cancelled

    Cast(2, -1, 3001);
    ASSERT_TRUE(Until([&] { return W().Life() == 0; }));  // the wolf's hits kill the player
    Say(Bytes{0x57, 1, 0, 0});
    EXPECT_EQ(out, std::vector<ts::Message>{refusedPotion}) << "dead";
    EXPECT_EQ(W().Life(), 0u);
    EXPECT_EQ(W().Items().size(), 3u);
}

namespace {

// The check the client sends with its confirmation: the other side's items'
// ids, the other's money plus the client's constant, the offer's code, and
// the two characters' ids.
uint32_t ClientCheck(uint32_t itemIds, uint32_t otherMoney, uint32_t code, uint32_t partner, uint32_t own) {
    return itemIds ^ ((0x5A3C96E1u + otherMoney) ^ code) ^ (((partner & 0xFFFF) << 16) | (own & 0xFFFF));
}

}  // namespace

TEST_F(World, ATradeCompletesOnlyWithTheRightCheck) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right check" : "wrong check");
        Make(kWorld);
        const uint32_t potion = W().Items()[0].serverId;
        Say(Ext(0x67, 2, Cat({U32(2002), Bytes{1, 0}})));  // the player invites him
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x7C, 0x7D, 0x7D, 0x7C, 0x7C}));
        EXPECT_EQ(out[0][3], 4);                    // the trade opened with 2002
        EXPECT_EQ(plat::LoadLE32(&out[0][4]), 2002u);
        EXPECT_EQ(plat::LoadLE32(&out[3][4]), 300u);  // his money, side 0
        EXPECT_EQ(out[3][8], 0);
        const ts::Message& offer = out[4];
        const uint32_t code = plat::LoadLE32(&offer[4]);
        ASSERT_EQ(offer[16], 1);                    // one item
        const uint32_t hisItem = plat::LoadLE32(&offer[17]);
        // The player puts the potion in and 200 money, and locks.
        Say(Ext(0x67, 4, Cat({U32(potion), U32(7), U32(2), U32(1)})));
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x7C}));
        EXPECT_EQ(out[0][3], 5);
        EXPECT_EQ(out[0].size(), 4u + 90u + 3u);
        EXPECT_EQ(out[0][4 + 90], 2);               // x, y, own side
        EXPECT_EQ(out[0][6 + 90], 1);
        Say(Ext(0x67, 5, U32(200)));
        Say(Ext(0x67, 6, Cat({U32(200), U32(0), Bytes{1, 1, 0, 0, 2, 1}})));
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x7C}));
        EXPECT_EQ(out[0][3], 7);
        EXPECT_EQ(plat::LoadLE32(&out[0][4]), 0u);  // the own lock acknowledged
        const uint32_t check = ClientCheck(hisItem, 300, code, 2002, 1000) ^ (right ? 0 : 1);
        Say(Ext(0x67, 7, Cat({U32(0), U32(check)})));
        const ts::Message* end = Find(0x7C, 10);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ((*end)[5], right ? 1 : 0);
        if (right) {
            ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x7C, 0x7D, 0x7D, 0x6D, 0x6C, 0x6E}));
            EXPECT_EQ(plat::LoadLE32(&out[3][1]), potion);
            EXPECT_EQ(plat::LoadLE32(&out[4][6]), hisItem);
            EXPECT_EQ(MoneyOf(out[5]), 1000u - 200u + 300u);
        } else {
            EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x7C, 0x7D, 0x7D}));
            EXPECT_EQ(W().Money(), 1000u);
            EXPECT_EQ(W().Items().size(), 1u);
        }
    }
}

TEST_F(World, TradeRequestsOutsideATradeAndCancelsChangeNothing) {
    Say(Ext(0x67, 7, Cat({U32(0), U32(0)})));
    EXPECT_TRUE(out.empty());
    Say(Ext(0x67, 2, Cat({U32(2003), Bytes{1, 0}})));  // no reaction for him
    EXPECT_TRUE(out.empty());
    Say(Ext(0x67, 2, Cat({U32(2002), Bytes{1, 0}})));
    EXPECT_EQ(Count(0x7C), 3u);
    Say(Ext(0x67, 2, Cat({U32(2002), Bytes{1, 0}})));  // one trade at a time
    EXPECT_TRUE(out.empty());
    Say(Ext(0x67, 8, Bytes{1}));
    ASSERT_NE(Find(0x7C, 10), nullptr);
    EXPECT_EQ((*Find(0x7C, 10))[5], 0);
    Say(Ext(0x67, 6, Cat({U32(0), U32(0), Bytes{0}})));
    EXPECT_TRUE(out.empty());
}

// The menu state of a character as the trade-state messages set it, one
// message after another ({0x7D, u16 count, npc id, u8 state}).
std::map<uint32_t, int> TradeStates(const std::vector<ts::Message>& out, std::map<uint32_t, int> states) {
    for (const auto& m : out)
        if (m[0] == 0x7D && m.size() >= 8) states[plat::LoadLE32(&m[3])] = m[7];
    return states;
}

TEST_F(World, ATradeCancelledOpensAgainAsOftenAsThePlayerLikes) {
    // The client sends its requests and its cancel only while the server
    // shows its character trading: every opening says so for both sides
    // and every end takes it back.
    std::map<uint32_t, int> states;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Say(Ext(0x67, 2, Cat({U32(2002), Bytes{1, 0}})));
        ASSERT_NE(Find(0x7C, 4), nullptr) << "the trade opens";
        states = TradeStates(out, states);
        EXPECT_EQ(states[1000], 4);
        EXPECT_EQ(states[2002], 4);
        Say(Ext(0x67, 8, Bytes{1}));  // "Hủy bỏ"
        ASSERT_NE(Find(0x7C, 10), nullptr);
        EXPECT_EQ((*Find(0x7C, 10))[5], 0);
        states = TradeStates(out, states);
        EXPECT_EQ(states[1000], 0);
        EXPECT_EQ(states[2002], 0);
    }
    EXPECT_EQ(W().Money(), 1000u);
}

TEST_F(World, WalkingOntoThePortalChangesTheMapAfterTheWalk) {
    // 632 map units at a run of 180 a second: 3.5 s.
    Say(Std(0x4C, {0, 0, 2200, 3000}));
    At(3500);
    EXPECT_EQ(Find(0x49), nullptr);
    At(3600);
    ASSERT_NE(Find(0x49), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x49))[1]), 2u);
    // The world clock goes on from the entry's (100) at 18 frames a second,
    // as the client's count does: a clock behind it holds the client's skills.
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x49))[14]), 100u + 3600 * 18 / 1000);
    EXPECT_EQ(W().MapId(), 2u);
    EXPECT_EQ(W().PlayerAt().x, 500);
    std::vector<uint32_t> npcs;
    for (const auto& m : out)
        if (m[0] == 0x4E) npcs.push_back(plat::LoadLE32(&m[3]));
    EXPECT_EQ(npcs, (std::vector<uint32_t>{1000, 2101}));
    ASSERT_NE(Find(0x8D), nullptr);
    EXPECT_EQ((*Find(0x8D))[1], 3);
    EXPECT_EQ(out.back(), (ts::Message{0x43}));
    // Monsters of the first map are out of reach on the second.
    Cast(2, -1, 3001);
    EXPECT_EQ(Find(0xB0), nullptr);
    // A walk elsewhere leads nowhere.
    Say(Std(0x4B, {0, 0, 900, 900}));
    At(20000);
    EXPECT_EQ(Find(0x49), nullptr);
}

TEST_F(World, ACalledOutPetComesThroughThePortalBesideThePlayer) {
    Say(Ext(0x88, 24, Bytes{1}));
    Say(Std(0x4C, {0, 0, 2200, 3000}));
    At(3500);
    At(3600);
    ASSERT_NE(Find(0x49), nullptr);
    std::vector<uint32_t> npcs;
    for (const auto& m : out)
        if (m[0] == 0x4E) npcs.push_back(plat::LoadLE32(&m[3]));
    EXPECT_EQ(npcs, (std::vector<uint32_t>{1000, 2101, 4001}));
    for (const auto& m : out)
        if (m[0] == 0x4E && plat::LoadLE32(&m[3]) == 4001) EXPECT_EQ(plat::LoadLE32(&m[30]) >> 6, 560u);
    EXPECT_EQ(out.back(), (ts::Message{0x43}));
    // While out it is synchronised with the characters in view, and no more
    // once back.
    const auto petSynced = [&] {
        for (const auto& m : out)
            if (m[0] == 0x4E && plat::LoadLE32(&m[3]) == 4001) return true;
        return false;
    };
    At(6600);
    EXPECT_TRUE(petSynced());
    Say(Ext(0x88, 24, Bytes{0}));
    At(9600);
    EXPECT_FALSE(petSynced());
}

TEST_F(World, TurningAwayBeforeThePortalKeepsTheMap) {
    Say(Std(0x4C, {0, 0, 2200, 3000}));
    Say(Std(0x4C, {0, 0, 1700, 3100}));
    At(10000);
    EXPECT_EQ(Find(0x49), nullptr);
    EXPECT_EQ(W().MapId(), 1u);
}

TEST_F(World, ReactionsAnswerTalkDialogueAnswersAndChat) {
    Say(Std(0x68, {2004}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x70}));
    EXPECT_EQ(out[0][5], 2);  // two answers
    EXPECT_EQ(out[0][7], 1);  // one is wanted
    EXPECT_EQ(plat::LoadLE32(&out[0][12]), 13u);  // "Help?|Yes|No" and its end
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][16])), "Help?|Yes|No");
    Bytes answer(45, 0);
    answer[0] = 0x5D;
    Say(answer);  // choice 0: no reaction
    EXPECT_TRUE(out.empty());
    answer[9] = 1;
    Say(answer);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x70, 0x6C, 0x6E}));  // the words, a sword, money
    EXPECT_EQ(out[0][5], 0);
    EXPECT_EQ(out[1][10], 1);
    EXPECT_EQ(MoneyOf(out[2]), 1005u);
    // After talking to someone else the same answer is not his.
    Say(Std(0x68, {2003}));
    Say(answer);
    EXPECT_TRUE(out.empty());

    Say(Ext(0x54, 1, Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x65}));
    EXPECT_EQ(out[0][3], 2);
    EXPECT_EQ(plat::LoadLE32(&out[0][8]), 2002u);
    EXPECT_EQ(std::string(out[0].begin() + 12, out[0].end()), "GuestHello!");
}

// Reactions that wait for a monster's death, or stop with it, and ones that
// run the first time only or every time but the first: a task given before
// the wolf dies, its reward once after, and a word of thanks after that.
TEST_F(World, ReactionsFollowTheMonstersKilledAndTheTimesTheyMatched) {
    Make(std::string(kWorld) +
         "npc id=2005 template=2 kind=3 name=\"Hunter\" x=1500 y=3100\n"
         "on C2S_NPC_INTERACT npc=2005 unkilled=3001 dialog text=\"Kill the wolf?\"\n"
         "on C2S_NPC_INTERACT npc=2005 killed=3001 once=1 give money=500\n"
         "on C2S_NPC_INTERACT npc=2005 killed=3001 again=1 chat from=2005 text=\"Well done\"\n");
    Say(Std(0x68, {2005}));
    EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x70}));
    Cast(2, -1, 3001);
    Cast(2, -1, 3001);
    Cast(2, -1, 3001);
    ASSERT_FALSE(W().MonsterAlive(3001));
    Say(Std(0x68, {2005}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x6E}));
    EXPECT_EQ(MoneyOf(out[0]), 1500u);
    Say(Std(0x68, {2005}));
    EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x65}));
    // Back again, the wolf still counts as killed.
    At(20000);
    ASSERT_TRUE(W().MonsterAlive(3001));
    Say(Std(0x68, {2005}));
    EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x65}));

    std::string err;
    ts::Scenario bad;
    for (const char* line : {"on C2S_NPC_INTERACT once=2 give money=1\n", "on C2S_NPC_INTERACT again=0 give money=1\n",
                             "on C2S_NPC_INTERACT killed=x give money=1\n"})
        EXPECT_FALSE(ts::ParseScenario(line, bad, err)) << line;
}

TEST_F(World, ChannelsGetIdsAndLinesOnThemAreEchoedAndAnswered) {
    const auto subscribe = [&](const std::string& name) {
        Bytes p{0xFA, 36, 0, 5, 33};
        p.resize(5 + 32, 0);
        std::copy(name.begin(), name.end(), p.begin() + 5);
        return Say(p);
    };
    subscribe("World");
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xFA}));
    EXPECT_EQ(out[0].size(), 42u);
    EXPECT_EQ(out[0][3], 5);
    EXPECT_EQ(out[0][4], 34);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][5])), "World");
    EXPECT_EQ(plat::LoadLE32(&out[0][37]), 1u);
    subscribe("Team");
    EXPECT_EQ(plat::LoadLE32(&out[0][37]), 2u);
    subscribe("World");
    EXPECT_EQ(plat::LoadLE32(&out[0][37]), 1u);  // the same channel, the same id

    // A line on channel 2: its echo, then the passer-by's answer there.
    const std::string text = "good day";
    Bytes line = Cat({Bytes{0xFB, 0, 0, 34, 0, 0}, U32(0xFFFFFFFF), Bytes{1}, U32(2), Bytes{0, uint8_t(text.size()), 0}});
    line.insert(line.end(), text.begin(), text.end());
    plat::StoreLE16(&line[1], uint16_t(line.size() - 1));
    Say(line);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xFB, 0xFB}));
    EXPECT_EQ(out[0][3], '#');
    EXPECT_EQ(plat::LoadLE32(&out[0][9]), 2u);
    EXPECT_EQ(out[0][13], text.size());
    EXPECT_EQ(std::string(out[0].begin() + 14, out[0].end()), text);
    EXPECT_EQ(out[1][3], '"');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[1][10])), "Guest");
    EXPECT_EQ(plat::LoadLE32(&out[1][42]), 2u);
    EXPECT_EQ(plat::LoadLE16(&out[1][46]), 8u);
    EXPECT_EQ(std::string(out[1].begin() + 48, out[1].end()), "Hi there");
    // A line on a channel never given out goes nowhere and is not answered.
    plat::StoreLE32(&line[11], 9);
    Say(line);
    EXPECT_TRUE(out.empty());

    // A private line to him: echoed with his name, answered privately.
    Bytes whisper{0xFB, 0, 0, 33, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    whisper.resize(whisper.size() + 32, 0);
    std::copy_n("Guest", 5, whisper.begin() + 10);
    whisper.push_back(2);
    whisper.push_back(0);
    whisper.push_back('h');
    whisper.push_back('i');
    plat::StoreLE16(&whisper[1], uint16_t(whisper.size() - 1));
    Say(whisper);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xFB, 0xFB}));
    EXPECT_EQ(out[0][3], '#');
    EXPECT_EQ(static_cast<int32_t>(plat::LoadLE32(&out[0][9])), -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][13])), "Guest");
    EXPECT_EQ(out[0][45], 2);
    EXPECT_EQ(out[1][3], '!');
    EXPECT_EQ(plat::LoadLE16(&out[1][42]), 8u);
    EXPECT_EQ(std::string(out[1].begin() + 44, out[1].end()), "Hi there");
}

TEST_F(World, AnAcceptedTeamInvitationMakesTheTeam) {
    Make(std::string(kWorld) + "do invite from=2002\n");
    const ts::Message* invite = Find(0x63, 15);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*invite)[4]), 777u);
    Say(Ext(0x52, 15, Cat({Bytes{0}, U32(777)})));
    EXPECT_TRUE(out.empty());
    Say(Ext(0x52, 15, Cat({Bytes{1}, U32(778)})));
    EXPECT_TRUE(out.empty());
    Say(Ext(0x52, 15, Cat({Bytes{1}, U32(777)})));
    const ts::Message* team = Find(0x63, 2);
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(plat::LoadLE16(&(*team)[1]), 563u);
    EXPECT_EQ(plat::LoadLE32(&(*team)[12]), 777u);       // the leader's slot
    EXPECT_EQ(plat::LoadLE32(&(*team)[12 + 46]), 500u);  // the player's
    Say(Ext(0x52, 9, U32(0)));
    ASSERT_NE(Find(0x63, 2), nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*Find(0x63, 2))[5]), 0u);  // no team any more
}

TEST_F(World, AFoundedTeamTakesTheInvitedPlayer) {
    Say(Ext(0x52, 13, U32(777)));  // no team yet
    EXPECT_TRUE(out.empty());
    Say(Ext(0x52, 2, Cat({Bytes{3, 0, 1, 2}, Bytes{'T', 'e', 'a'}})));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x63}));
    EXPECT_EQ(out[0][3], 4);
    EXPECT_EQ(out[0][8], 1);  // the pick and experience modes asked for
    EXPECT_EQ(out[0][9], 2);
    Say(Ext(0x52, 13, U32(2003)));  // not a player
    EXPECT_TRUE(out.empty());
    Say(Ext(0x52, 13, U32(777)));
    const ts::Message* joined = Find(0x63, 10);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(plat::LoadLE32(&(*joined)[14]), 777u);
}

TEST_F(World, GuildDataAndMemberListsAreAnswered) {
    Say(Ext(0xFD, 2, U32(500)));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xFD}));
    EXPECT_EQ(out[0][3], 6);
    EXPECT_EQ(plat::LoadLE16(&out[0][1]), 421u);
    // The members of kind 3, 2 and 1 beside the lord, the most the guild
    // takes (the window shows "4/30" from them), the notice board, and the
    // lord's level.
    EXPECT_EQ((std::vector<uint8_t>(out[0].begin() + 22, out[0].begin() + 26)), (std::vector<uint8_t>{1, 0, 2, 30}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][90])), "Meet at dawn");
    EXPECT_EQ(plat::LoadLE16(&out[0][346]), 70u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][390])), "Boss");
    // Request 7 lists the members of kind 3, 9 those of kind 1.
    for (auto [request, answer, count] : {std::tuple{7, 9, 1}, std::tuple{8, 10, 0}, std::tuple{9, 11, 2}}) {
        Say(Ext(0xFD, uint8_t(request), Cat({U32(500), Bytes{4}})));
        ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xFD})) << request;
        EXPECT_EQ(out[0][3], answer);
        EXPECT_EQ(out[0][4], 4);  // the value asked with
        EXPECT_EQ(out[0][5], count);
        EXPECT_EQ(plat::LoadLE16(&out[0][1]), 37u + 76u * uint32_t(count));
    }
    // A member record carries the member's level in its first word.
    EXPECT_EQ(plat::LoadLE16(&out[0][38]), 12u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[0][38 + 44])), "A");
    Say(Ext(0xFD, 2, U32(501)));  // another player's guild: not ours to tell
    EXPECT_TRUE(out.empty());
}

TEST_F(World, ThePetIsListedAndCalledOut) {
    Say(Ext(0x88, 22, Bytes{0}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xA6, 0xA6, 0x4E}));
    EXPECT_EQ(out[0][3], 16);
    EXPECT_EQ(plat::LoadLE32(&out[0][4]), 4001u);
    EXPECT_EQ(plat::LoadLE16(&out[0][10]), 2u);  // setting
    EXPECT_EQ(out[0][25], 1);                    // slot
    EXPECT_EQ(out[1], (ts::Message{0xA6, 4, 0, 0, 1}));
    // Its character's sync names the pet; coming out, another places it
    // beside its owner.
    const auto checkPet = [](const ts::Message& pet) {
        ASSERT_GE(pet.size(), 65u);
        EXPECT_EQ(plat::LoadLE32(&pet[3]), 4001u);
        EXPECT_EQ(plat::LoadLE16(&pet[9]), 11u);          // its template
        EXPECT_EQ(pet[11] & 0x0F, 2);                     // a partner
        EXPECT_EQ(plat::LoadLE32(&pet[30]) >> 6, 1660u);  // beside the player at 1600,3200
        EXPECT_EQ(plat::LoadLE32(&pet[34]) >> 6, 3200u);
        EXPECT_EQ(plat::LoadLE32(&pet[42]), 1000u);       // its owner's character
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pet[61])), "Rex");
    };
    checkPet(out[2]);
    Say(Ext(0x88, 24, Bytes{1}));
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0xA6, 0x4E}));
    EXPECT_EQ(out[0], (ts::Message{0xA6, 5, 0, 1, 1, 1}));
    checkPet(out[1]);
    Say(Ext(0x88, 24, Bytes{0}));
    EXPECT_EQ(out, (std::vector<ts::Message>{{0xA6, 5, 0, 1, 0, 1}}));
}

TEST(WorldScenario, StatementsAreCheckedAcrossLines) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"monster id=5 drop=9\n", "names item 9"},
        {"item id=1\nshop id=1 goods=1,2\n", "names item 2"},
        {"bag item=4\n", "names item 4"},
        {"on C2S_CHAT chat from=8 text=\"x\"\n", "names npc 8"},
        {"on C2S_NPC_INTERACT shop 3\n", "no shop 3"},
        {"portal x=1 y=1 to=5\n", "names a map"},
        {"npc id=3 map=9\n", "unknown map"},
        {"on C2S_NOTHING send 0x43\n", "unknown client message"},
        {"on C2S_CHAT npc=1\n", "an action is missing"},
        {"item id=1\nbag item=1\nbag item=1\n", "two items in one cell"},
        {"item id=1 w=2\nbag item=1 x=0 y=0\nbag item=1 x=1 y=0\n", "items overlap"},
        {"item id=1 h=9\n", "bad value for 'h'"},
        {"item id=1\nitem id=1\n", "an id of its own"},
        {"do dance\n", "unknown action"},
        {"do give\n", "give needs"},
        {"do give item=4\n", "names item 4"},
        {"npc id=3 hit=5\n", "unknown npc setting 'hit'"},
        {"npc id=3 seal=500\n", "unknown npc setting 'seal'"},
        {"monster id=3 seal=500\n", "seal needs its skill"},
        {"on C2S_NPC_INTERACT dialog text=\"a\" extra=1\n", "dialog needs"},
    };
    for (const auto& c : cases) {
        ts::Scenario s;
        std::string err;
        EXPECT_FALSE(ts::ParseScenario(c.text, s, err)) << c.text;
        EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " gave: " << err;
    }
}

// Every world handler meets truncated and random messages: nothing short is
// answered, nothing crashes, and the world still answers afterwards.
TEST_F(World, HostileRequestsAreDroppedOrSurvived) {
    std::mt19937 gen(11);
    for (const auto& row : ts::World::Handlers()) {
        Make(kWorld);
        for (size_t n = 1; n < row.minSize; ++n) {
            Bytes m(n, 0xFF);
            m[0] = row.id;
            Say(m);
            EXPECT_TRUE(out.empty()) << row.name << " answered " << n << " bytes";
        }
        for (int k = 0; k < 200; ++k) {
            Bytes m(row.minSize + gen() % 64);
            for (auto& b : m) b = static_cast<uint8_t>(gen());
            m[0] = row.id;
            Say(m);
            At(now + 100);
        }
        Say(Std(0x68, {2004}));
        EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x70})) << row.name;
    }
}

// Over real sockets: a cast kills the wolf, whose death and drops arrive.
TEST(WorldLive, ACastOverTheLinkKillsAndDrops) {
    tstest::LiveServer live("server idle=20 ping=0\n"
                            "role name=\"Hero\"\n"
                            "item id=3 name=\"Sword\" genre=1\n"
                            "skill id=2 damage=500\n"
                            "monster id=3001 template=1 x=1700 y=3200 life=100 drop=3 money=50\n");
    tstest::TestClient game;
    ASSERT_TRUE(tstest::EnterGame(live, game, "alice", "Hero"));
    game.Send(tstest::Standard(0x4D, {2, 0xFFFFFFFF, 3001}));
    const Bytes death = game.WaitForGameMessage(0x5E, 5000);
    ASSERT_EQ(death.size(), 5u);
    EXPECT_EQ(plat::LoadLE32(&death[1]), 3001u);
    ASSERT_FALSE(game.WaitForGameMessage(0x52, 5000).empty());
    size_t drops = 0;
    for (const auto& m : game.Seen()) drops += m[0] == 0x52;
    EXPECT_EQ(drops, 2u);
    EXPECT_TRUE(live.Logged("monster 3001 dies"));
    // Where each drop lies (a script looking at the world clicks there).
    EXPECT_TRUE(live.Logged("item 3 lies on the ground as object 1000 at (1732,3200)"));
    EXPECT_TRUE(live.Logged("50 money lies on the ground as object 1001 at (1668,3200)"));
}

// The map change tells the sub-world's id a game server tells: the map's
// own id (the mini-map's walks need the two equal), or the one a scenario
// sets.
TEST_F(World, TheMapChangeTellsTheMapsIdAsItsSubWorld) {
    const struct {
        const char* extra;
        uint32_t first, second;
    } cases[] = {{"", 1, 2}, {"world stage=9\n", 9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Make(std::string(kWorld) + c.extra);
        ASSERT_NE(Find(0x49), nullptr);
        EXPECT_EQ(plat::LoadLE32(&(*Find(0x49))[5]), c.first);
        Say(Std(0x4C, {0, 0, 2200, 3000}));
        ASSERT_TRUE(Until([&] { return Find(0x49) != nullptr; }));
        EXPECT_EQ(plat::LoadLE32(&(*Find(0x49))[5]), c.second);
    }
}

// The client keeps what lies in the nine regions around its player and
// drops the rest.  Walking three regions away and back, what lay there
// (the wolf's drops, the gate) is told again the moment its region comes
// back into view, and can be picked up.
TEST_F(World, WhatLiesInARegionThatComesBackIntoViewIsToldAgain) {
    for (int i = 0; i < 3; ++i) Cast(2, -1, 3001);
    ASSERT_FALSE(W().MonsterAlive(3001));  // its sword and money lie at x 1868 and 1932 (region column 3)
    At(now + 100);
    // Out to x 3400 (column 6) and back to the start, told at each step
    // of 100 ms where the objects come again.
    Say(Std(0x4C, {0, 0, 3400, 3200}));
    std::map<uint32_t, std::vector<uint64_t>> told;  // object id -> when told
    auto record = [&] {
        for (const auto& m : out)
            if (m[0] == 0x52) told[plat::LoadLE32(&m[4])].push_back(now);
    };
    ASSERT_TRUE(Until([&] { return W().PlayerNow(now).x == 3400; }));
    Say(Std(0x4C, {0, 0, 1600, 3200}));
    const uint64_t back = now;
    // Column 5 (x from 2560) takes the gate's column 4 back into view,
    // column 4 (x below 2560) the drops' column 3.
    uint64_t gateIn = 0, dropsIn = 0;
    while (W().PlayerNow(now).x > 1600) {
        At(now + 100);
        record();
        const int x = W().PlayerNow(now).x;
        if (!gateIn && x < 3072) gateIn = now;
        if (!dropsIn && x < 2560) dropsIn = now;
    }
    const uint32_t gate = 0x7F000000, sword = 1000, money = 1001;
    for (uint32_t id : {gate, sword, money}) {
        SCOPED_TRACE(id);
        ASSERT_FALSE(told[id].empty()) << "never told again";
        EXPECT_EQ(told[id].front(), id == gate ? gateIn : dropsIn) << "told when its region comes into view";
        EXPECT_GT(told[id].front(), back);
    }
    Say(Std(0x58, {0, sword}));
    EXPECT_NE(Find(0x55), nullptr) << "picked up";
    Say(Std(0x58, {0, money}));
    EXPECT_NE(Find(0x55), nullptr);
}

// Fallen, the player comes back by the revive box's choice: 0 at the start
// of the first map with half his life, 1 the same with all of it for the
// fee, 2 where he fell with half his life while he has such revives left
// (the count goes to the client as its temporary task value 1, the fee as
// its value 2).  A fee he cannot pay, or no revive where he fell left,
// brings him to the start as 0 does; a choice past 2 is refused and leaves
// him dead.
TEST_F(World, ThePlayerRevivesAsHeChose) {
    const struct {
        const char* name;
        uint32_t choice, money, revives;
        bool secondMap, atStart;
        uint32_t life, moneyAfter, revivesAfter;
    } cases[] = {
        {"to the start", 0, 1000, 1, false, true, 50, 1000, 1},
        {"to the start from the second map", 0, 1000, 1, true, true, 50, 1000, 1},
        {"for the fee", 1, 1000, 1, false, true, 100, 700, 1},
        {"for the fee, just paid", 1, 300, 1, false, true, 100, 0, 1},
        {"for a fee not paid", 1, 299, 1, false, true, 50, 299, 1},
        {"where he fell", 2, 1000, 1, false, false, 50, 1000, 0},
        {"where he fell, none left", 2, 1000, 0, false, true, 50, 1000, 0},
        {"where he fell on the second map", 2, 1000, 2, true, false, 50, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = kWorld;
        text.replace(text.find("money=1000"), 10, "money=" + std::to_string(c.money));
        Make(text + "world revive-fee=300 revives=" + std::to_string(c.revives) + "\n" +
             "monster id=3102 template=1 name=\"Fox\" map=2 x=600 y=600 life=500 hit=40 attack=1000 skill=7\n");
        if (c.revives) {
            const ts::Message* count = Find(0x9B);
            ASSERT_NE(count, nullptr) << "the count of revives where he fell";
            EXPECT_EQ(*count, (ts::Message{0x9B, 1, 0, 0, 0, uint8_t(c.revives), 0, 0, 0, 1}));
        }
        // The fee goes with the entry too (temporary task value 2), so the
        // player's script asks for this way back only what the world takes.
        const auto fee = std::find_if(out.begin(), out.end(),
                                      [](const ts::Message& m) { return m.size() > 1 && m[0] == 0x9B && m[1] == 2; });
        ASSERT_NE(fee, out.end()) << "the revive fee";
        EXPECT_EQ(*fee, (ts::Message{0x9B, 2, 0, 0, 0, 0x2C, 0x01, 0, 0, 1})) << "300";
        uint32_t foe = 3001;
        if (c.secondMap) {
            Say(Std(0x4C, {0, 0, 2200, 3000}));
            ASSERT_TRUE(Until([&] { return W().MapId() == 2; }));
            foe = 3102;
        }
        // He walks off a little and falls there.
        const ts::Point fell{W().PlayerAt().x + 50, W().PlayerAt().y + 20};
        Say(Std(0x4B, {0, 0, uint32_t(fell.x), uint32_t(fell.y)}));
        Cast(2, -1, foe);
        ASSERT_TRUE(Until([&] { return W().Life() == 0; }));
        EXPECT_EQ(W().PlayerAt(), fell);
        Say(Std(0x6E, {3}));
        EXPECT_TRUE(out.empty()) << "no such choice";
        Say(Std(0x6E, {c.choice}));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0], (ts::Message{0x88, 0xE8, 0x03, 0, 0, 2})) << "the player's character revives";
        EXPECT_EQ(W().Life(), c.life);
        EXPECT_EQ(W().Money(), c.moneyAfter);
        EXPECT_EQ(W().LocalRevivesLeft(), c.revivesAfter);
        EXPECT_EQ(Find(0x6E) != nullptr, c.moneyAfter != c.money) << "the money told when the fee is taken";
        if (c.atStart) {
            const ts::Message* map = Find(0x49);
            ASSERT_NE(map, nullptr) << "back at the start of the first map";
            EXPECT_EQ(plat::LoadLE32(&(*map)[1]), 1u);
            EXPECT_EQ(W().MapId(), 1u);
            EXPECT_EQ(W().PlayerAt(), (ts::Point{1600, 3200}));
            // His character, where the start is, with the life he has.
            const auto places = SyncedPlaces(out);
            ASSERT_TRUE(places.count(1000));
            EXPECT_EQ(places.at(1000).x, 1600);
            EXPECT_EQ(places.at(1000).y, 3200);
            EXPECT_EQ(out.back(), (ts::Message{0x43}));
        } else {
            EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x88, 0x9B, 0x46}));
            EXPECT_EQ(out[1][5], uint8_t(c.revivesAfter));
            EXPECT_EQ(plat::LoadLE32(&out[2][1]), c.life);
            EXPECT_EQ(W().PlayerAt(), fell);
            EXPECT_EQ(W().MapId(), c.secondMap ? 2u : 1u);
        }
        // Alive again: no second revive, and he walks.
        Say(Std(0x6E, {c.choice}));
        EXPECT_TRUE(out.empty());
        Say(Std(0x4C, {0, 0, 1500, 3100}));
        EXPECT_EQ(W().PlayerAt(), (ts::Point{1500, 3100}));
    }
}

// A wager (a trade invitation of kind 2) opens as a wager with the other
// side's stake locked; each confirmation plays a game of scissors (0), rock
// (1) and paper (2) against his hands (rock, paper, scissors in turn): the
// result goes out with his hand, the winner takes both stakes, a draw
// leaves them, and he stakes again for the next game until the player
// leaves.
TEST_F(World, AWagerIsPlayedGameByGameUntilThePlayerLeaves) {
    const uint32_t potion = W().Items()[0].serverId;
    Say(Ext(0x67, 2, Cat({U32(2002), Bytes{2, 0}})));
    ASSERT_NE(Find(0x7C, 4), nullptr);
    EXPECT_EQ((*Find(0x7C, 4))[8], 2) << "a wager";
    const struct {
        const char* name;
        uint32_t hand;
        bool stakesPotion;
        uint8_t his, result;
        uint32_t money;
        size_t items;
    } games[] = {
        {"paper beats his rock", 2, false, 1, 1, 1000 + 300, 2},
        {"paper against his paper", 2, true, 2, 0, 1300, 2},
        {"paper loses to his scissors", 2, true, 0, 2, 1300 - 100, 1},
    };
    std::vector<ts::Message> offer = out;
    for (const auto& g : games) {
        SCOPED_TRACE(g.name);
        const ts::Message* locked = nullptr;
        for (const auto& m : offer)
            if (m[0] == 0x7C && m[3] == 7) locked = &m;
        ASSERT_NE(locked, nullptr) << "his stake, locked";
        const uint32_t code = plat::LoadLE32(&(*locked)[4]);
        const uint32_t hisItem = plat::LoadLE32(&(*locked)[17]);
        if (g.stakesPotion) Say(Ext(0x67, 4, Cat({U32(potion), U32(7), U32(0), U32(0)})));
        Say(Ext(0x67, 5, U32(100)));
        Say(Ext(0x67, 6, Cat({U32(100), U32(0), Bytes{0}})));
        Say(Ext(0x67, 7, Cat({U32(g.hand), U32(ClientCheck(hisItem, 300, code, 2002, 1000))})));
        const ts::Message* result = Find(0x7C, 9);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ((*result)[4], g.his);
        EXPECT_EQ((*result)[5], g.result);
        EXPECT_EQ(Find(0x7C, 10), nullptr) << "the wager stays open";
        EXPECT_EQ(W().Money(), g.money);
        EXPECT_EQ(W().Items().size(), g.items);
        offer = out;
    }
    Say(Ext(0x67, 8, Bytes{2}));
    ASSERT_NE(Find(0x7C, 10), nullptr);
    EXPECT_EQ((*Find(0x7C, 10))[4], 2);
    EXPECT_EQ((*Find(0x7C, 10))[5], 0);
    EXPECT_TRUE(Logged("game: wager cancelled"));
}
