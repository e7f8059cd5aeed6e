// Entering the world through the game server's frames: the map, the own
// character and two others come in, the current-player sync binds the player,
// the sync end and the world-entered message are answered; then the others
// move, act and leave, and unknown characters are asked for once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "map/KMapCoords.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "support/InstantSpecials.h"
#include "support/WorldMessages.h"
#include "support/WorldFixture.h"

namespace {

using testkit::Bytes;

constexpr uint32_t kOwnId = 0x1001, kOtherA = 0x1002, kOtherB = 0x1003;
constexpr uint32_t kOwnPlayerId = 0x7001;

// A map point inside region (rx, ry) of the test map.
int MapX(int rx, int cx, int fine = 5) { return (rx * 16 + cx) * 32 + fine; }
int MapY(int ry, int cy, int fine = 7) { return (ry * 32 + cy) * 32 + fine; }

using testkit::Frame;
using testkit::IdAnd;
using testkit::NpcSync;
using testkit::NpcSyncFields;
using testkit::PlayerSync;

// A player character of these tests: level 10, camps 1 and 2, 500 of 800
// life, 100 of 200 mana.
NpcSyncFields Character() {
    NpcSyncFields f;
    f.templateId = -1;
    f.kind = 1;
    f.level = 10;
    f.life = 500;
    f.maxLife = 800;
    f.mana = 100;
    f.maxMana = 200;
    f.camp = 1;
    f.currentCamp = 2;
    f.nameColour = 0xFFFFFFFF;
    f.name = "npc";
    return f;
}

Bytes ChangeMap(int mapId, int rx, int ry, uint32_t clock) {
    return testkit::ChangeMap(static_cast<uint32_t>(mapId), 100, map::PackRegionId(rx, ry), clock);
}

Bytes CurrentPlayer(uint32_t npcId) { return TestCurrentPlayer(npcId); }

class SyncWorldEntry : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 3, 3, 7, 7, [](map::KRegionFileWriter& w, int, int) {
            static const uint32_t kFree[16][32] = {};
            w.SetObstacles(kFree);
        });
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        LendCallback();
        LendNetClient();
        FixedTicks::now = 90000;
    }
    void TearDown() override {
        NpcSet.Release();
        g_SubWorldSet.Release();
        WorldFixture::TearDown();
    }

    int Feed(const Bytes& frame) { return SplitServerFrame(frame.data(), static_cast<uint32_t>(frame.size())); }
    KNpc* Npc(uint32_t id) { return g_GetNpc(NpcSet.SearchID(id)); }
    KRegion* RegionOf(const KNpc& npc) { return SubWorld[0].Region(npc.m_nRegion); }

    // Enters the map with the own character and two others.
    void EnterWorld() {
        NpcSyncFields own = Character();
        own.id = kOwnId;
        own.playerId = kOwnPlayerId;
        own.x = MapX(5, 2);
        own.y = MapY(5, 3);
        own.name = "Hero";
        NpcSyncFields a = Character();
        a.id = kOtherA;
        a.templateId = -2;
        a.playerId = 0x7002;
        a.x = MapX(5, 6);
        a.y = MapY(5, 8);
        a.doing = 2;
        a.dx = 64;
        a.name = "Walker";
        a.title = "the Swift";
        NpcSyncFields b = Character();
        b.id = kOtherB;
        b.playerId = 0x7003;
        b.x = MapX(6, 1);
        b.y = MapY(5, 1);
        b.name = "Sitter";
        b.doing = 8;
        ASSERT_EQ(Feed(Frame({ChangeMap(1, 5, 5, 1000), NpcSync(own), CurrentPlayer(kOwnId), NpcSync(a),
                              NpcSync(b)})),
                  5);
        ASSERT_EQ(Feed(Frame({{0x43}, {0x98}})), 2);
    }

    FixedTicks ticks;
};

TEST_F(SyncWorldEntry, FramesBringTheCharactersInAndEndInWorldEntered) {
    EnterWorld();
    EXPECT_EQ(SubWorld[0].m_nMapId, 1);

    // The own character is bound to the client player.
    KNpc* own = Npc(kOwnId);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(g_nClientPlayerNpc, own->m_nIndex);
    EXPECT_EQ(g_Player[1].m_dwID, kOwnPlayerId);
    EXPECT_EQ(own->m_nKind, kind_player);
    EXPECT_EQ(own->m_nPlayerIndex, 1);
    EXPECT_STREQ(own->m_szName, "Hero");
    ASSERT_GE(own->m_nRegion, 0);
    EXPECT_TRUE(RegionOf(*own)->HasNpcAt(2, 3));

    // The two others stand in their regions, with what the sync said.
    KNpc* a = Npc(kOtherA);
    KNpc* b = Npc(kOtherB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->m_szName, "Walker");
    EXPECT_EQ(a->m_nFemale, 1);
    EXPECT_EQ(a->m_nLife, 500);
    EXPECT_EQ(a->m_nLifeMax, 800);
    EXPECT_EQ(a->m_nCamp, 1);
    EXPECT_EQ(a->m_nCurrentCamp, 2);
    EXPECT_EQ(a->m_dwPlayerId, 0x7002u);
    EXPECT_EQ(NpcSet.SearchPlayerID(0x7002), a->m_nIndex);
    // A walker stands first and is commanded on towards its destination.
    EXPECT_EQ(a->m_nDoing, do_stand);
    EXPECT_EQ(a->m_Command.id, cmd_walk);
    EXPECT_EQ(a->m_Command.a, MapX(5, 6) + 64);
    EXPECT_EQ(b->m_Command.id, cmd_sit);
    EXPECT_EQ(SubWorld[0].Region(b->m_nRegion)->m_nRegionId, map::PackRegionId(6, 5));
    EXPECT_TRUE(SubWorld[0].Region(b->m_nRegion)->HasNpcAt(1, 1));

    // Answers: the sync end, then the pet list request; the interface hears
    // that the world was entered, once.
    ASSERT_GE(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[net.sent.size() - 2], Bytes({0x43}));
    EXPECT_EQ(net.sent.back(), Bytes({0x88, 0x04, 0x00, 22, 0}));
    EXPECT_EQ(callback.Notifications(NTF_WORLD_ENTERED).size(), 1u);
    EXPECT_EQ(g_Player[1].m_nWorldEnteredTime, 90);
}

// The instant effects: the own character's at the end of
// the entry (3), a new ordinary character's when it comes into view (1);
// players coming into view play none.
TEST_F(SyncWorldEntry, TheEntryAndNewOrdinaryCharactersPlayTheirInstantEffects) {
    WriteInstantSpecials(Folder());
    EnterWorld();
    const auto playing = [](const KNpc* n) { return n ? PlayingSpecial(*n) : "?"; };
    EXPECT_EQ(playing(Npc(kOwnId)), "\\spr\\is3.spr");
    EXPECT_EQ(playing(Npc(kOtherA)), "");
    NpcSyncFields wolf = Character();
    wolf.id = 0x2001;
    wolf.kind = 0;  // an ordinary character (with a player's look)
    wolf.x = MapX(5, 4);
    wolf.y = MapY(5, 4);
    Feed(NpcSync(wolf));
    ASSERT_NE(Npc(0x2001), nullptr);
    EXPECT_EQ(playing(Npc(0x2001)), "\\spr\\is1.spr");
    // Known already: a second sync plays nothing again.
    g_Npc[Npc(0x2001)->m_nIndex].m_Res.PlaySpecial(nullptr, 0, 0, 0, 0);
    Feed(NpcSync(wolf));
    EXPECT_EQ(playing(Npc(0x2001)), "");
}

TEST_F(SyncWorldEntry, MovementMessagesCommandTheOthers) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    KNpc* b = Npc(kOtherB);
    KNpc* own = Npc(kOwnId);
    const uint32_t frame0 = SubWorld[0].m_dwCurrentTime;
    SubWorld[0].m_dwCurrentTime += 50;

    Feed(IdAnd(0x58, kOtherA, {0, 0, MapY(5, 9), MapX(5, 9)}));  // walk: y then x
    EXPECT_EQ(a->m_Command.id, cmd_walk);
    EXPECT_EQ(a->m_Command.a, MapX(5, 9));
    EXPECT_EQ(a->m_Command.b, MapY(5, 9));
    EXPECT_EQ(a->m_uLastSync, frame0 + 50);

    Feed(IdAnd(0x59, kOtherB, {0, 0, MapY(5, 2), MapX(6, 2)}));  // run
    EXPECT_EQ(b->m_Command.id, cmd_run);
    // The own character is never run by the server.
    own->m_Command = {};
    Feed(IdAnd(0x59, kOwnId, {0, 0, 1, 1}));
    EXPECT_EQ(own->m_Command.id, cmd_none);

    Feed(IdAnd(0x5B, kOtherA, {MapX(5, 10), MapY(5, 10)}));  // jump
    EXPECT_EQ(a->m_Command.id, cmd_jump);
    EXPECT_EQ(a->m_Command.a, MapX(5, 10));

    // Sitting while walking takes the point as the destination.
    a->SetActState(do_walk);
    Feed(IdAnd(0x82, kOtherA, {MapX(5, 11), MapY(5, 11)}));
    EXPECT_EQ(a->m_Command.id, cmd_sit);
    EXPECT_EQ(a->m_nDestX, MapX(5, 11));

    // Camps are stored as sent, within the camp table.
    Feed(Frame({{0x5F, 0x02, 0x10, 0, 0, 3}, {0x60, 0x02, 0x10, 0, 0, 200}}));
    EXPECT_EQ(a->m_nCurrentCamp, 3);
    EXPECT_EQ(a->m_nCamp, 0);

    // A position update moves the character to a new region.
    Feed(PlayerSync(kOtherB, MapX(4, 3), MapY(5, 4), 1, 2));
    EXPECT_EQ(b->m_nMapX, MapX(4, 3));
    EXPECT_EQ(b->m_nCurrentCamp, 2);
    ASSERT_GE(b->m_nRegion, 0);
    EXPECT_EQ(SubWorld[0].Region(b->m_nRegion)->m_nRegionId, map::PackRegionId(4, 5));
    EXPECT_TRUE(SubWorld[0].Region(b->m_nRegion)->HasNpcAt(3, 4));

    // Death: server command and life 0.
    Feed(IdAnd(0x5E, kOtherB, {}));
    EXPECT_EQ(b->m_nLife, 0);
}

TEST_F(SyncWorldEntry, RemovalTakesOthersAwayButNeverTheOwnCharacter) {
    EnterWorld();
    KNpc* b = Npc(kOtherB);
    ASSERT_NE(b, nullptr);
    KRegion* region = RegionOf(*b);
    ASSERT_NE(region, nullptr);
    const int index = b->m_nIndex;
    Feed(IdAnd(0x57, kOtherB, {}));
    EXPECT_EQ(NpcSet.SearchID(kOtherB), 0);
    EXPECT_FALSE(NpcSet.IsUsed(index));
    EXPECT_FALSE(region->HasNpcAt(1, 1));
    for (int i : region->NpcIndices()) EXPECT_NE(i, index);

    Feed(IdAnd(0x57, kOwnId, {}));
    EXPECT_NE(NpcSet.SearchID(kOwnId), 0);
    EXPECT_EQ(g_nClientPlayerNpc, NpcSet.SearchID(kOwnId));
}

TEST_F(SyncWorldEntry, UnknownCharactersAreAskedForOnceUntilTheIntervalPasses) {
    EnterWorld();
    const size_t before = net.sent.size();
    const Bytes update = PlayerSync(0x2000, MapX(5, 4), MapY(5, 4), 1);
    Feed(update);
    ASSERT_EQ(net.sent.size(), before + 1);
    const Bytes& request = net.sent.back();
    ASSERT_EQ(request.size(), 13u);
    EXPECT_EQ(request[0], 0x49);
    EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 5), Bytes({0x01, 0x70, 0, 0}));  // own player id
    EXPECT_EQ(Bytes(request.begin() + 9, request.end()), Bytes({0x00, 0x20, 0, 0}));

    Feed(update);
    EXPECT_EQ(net.sent.size(), before + 1);

    // After the request interval the id is forgotten and asked for again.
    SubWorld[0].m_dwCurrentTime += NPC_REQUEST_TIMEOUT + 1;
    NpcSet.RemoveOutdatedNpcs();
    Feed(update);
    EXPECT_EQ(net.sent.size(), before + 2);

    // Its full sync takes it off the list: a later update asks nothing.
    NpcSyncFields f = Character();
    f.id = 0x2000;
    f.x = MapX(5, 4);
    f.y = MapY(5, 4);
    Feed(NpcSync(f));
    EXPECT_FALSE(NpcSet.IsNpcIdRequested(0x2000));
    Feed(update);
    EXPECT_EQ(net.sent.size(), before + 2);
}

TEST_F(SyncWorldEntry, PositionUpdatesFarFromTheClientAreIgnored) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    KNpc* own = Npc(kOwnId);
    // Own character at region (5,5) cell (2,3): 30 cells on both axes is
    // applied, 31 on either is not.
    struct Case {
        int cx, cy;  // cells from the own character's cell
        bool applied;
    } cases[] = {{30, 30, true}, {31, 0, false}, {0, 31, false}, {-2, -3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        const int cellX = 5 * 16 + 2 + c.cx, cellY = 5 * 32 + 3 + c.cy;
        const int x = cellX * 32 + 1, y = cellY * 32 + 1;
        if (SubWorld[0].FindRegion(map::PackRegionId(cellX / 16, cellY / 32)) < 0) continue;
        a->m_nMapX = 0;
        Feed(PlayerSync(kOtherA, x, y, 1));
        EXPECT_EQ(a->m_nMapX == x, c.applied);
    }
    // While the own character is in no region, no update lands.
    own->LeaveMap();
    a->m_nMapX = 0;
    Feed(PlayerSync(kOtherA, MapX(5, 5), MapY(5, 5), 1));
    EXPECT_EQ(a->m_nMapX, 0);
}

TEST_F(SyncWorldEntry, FullPlayerSyncSetsVitalsFromThousandths) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    a->m_nManaMax = 400;
    a->m_nMana = 123;
    struct Case {
        uint32_t lifePermille, manaPermille;
        int life, mana;
    } cases[] = {{500, 250, 500, 100}, {0, 0, 0, 100}, {1000, 1023, 1000, 400}};
    for (const Case& c : cases) {
        plat::ByteWriter w;
        w.u8(0x50).u32(kOtherA).u32(static_cast<uint32_t>(MapX(5, 6)) << 4);
        w.u32(1u | 0x20u | (static_cast<uint32_t>(MapY(5, 8)) << 6)).i16(0).i16(0);
        w.u32(1000).u32(10u | (5u << 6) | (c.lifePermille << 12) | (c.manaPermille << 22));
        Feed(w.buffer());
        EXPECT_EQ(a->m_nLifeMax, 1000);
        EXPECT_EQ(a->m_nLife, c.life);
        EXPECT_EQ(a->m_nMana, c.mana);
        EXPECT_EQ(a->m_RunSpeed.total, 10);
        EXPECT_EQ(a->m_WalkSpeed.total, 5);
    }
}

TEST_F(SyncWorldEntry, ShortStatusMessagesAreNeverReadPastTheirLength) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    a->m_nLookSerial = 0;
    const size_t before = net.sent.size();
    // 0x4B holds no block and no serial: nothing is requested, block values stay.
    Feed({0x4B, 0x02, 0x10, 0, 0, 0x01 | (3 << 2), 0x0A});
    EXPECT_EQ(net.sent.size(), before);
    EXPECT_EQ(a->m_nStall, 3);
    EXPECT_EQ(a->m_nPkMode, 2);
    EXPECT_EQ(a->m_nFightMode, 1);
    // 0x4C with block kind 1 sets speeds; 0x4D with a new look serial asks
    // for the character again.
    Feed({0x4C, 0x02, 0x10, 0, 0, 0x01, 0, 7, 14, 3, 4, 5, 6});
    EXPECT_EQ(a->m_WalkSpeed.total, 7);
    EXPECT_EQ(a->m_RunSpeed.total, 14);
    Feed({0x4D, 0x02, 0x10, 0, 0, 0x01, 0, 8, 16, 3, 4, 5, 6, 9});
    ASSERT_EQ(net.sent.size(), before + 1);
    EXPECT_EQ(net.sent.back()[0], 0x82);
    EXPECT_EQ(a->m_WalkSpeed.total, 7);
}

TEST_F(SyncWorldEntry, LooksAndDisplayOfAKnownCharacter) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    // Look word 1: part 1 {5, 2}, part 2 {6, 3}, part 3 {7, 4}; word 2: part 5
    // {8, 1}, stall 3, and in its top byte PK 2, fight mode, menu, riding.
    const uint32_t look1 = 5u | (2u << 7) | (6u << 10) | (3u << 17) | (7u << 20) | (4u << 27);
    const uint32_t look2 = 8u | (1u << 7) | (3u << 20) | (static_cast<uint32_t>(2 | 8 | 16 | 32) << 24);
    auto look = [&](const std::string& tag, const std::string& bracket, bool texts) {
        plat::ByteWriter w;
        w.u8(0x4A).u16(0).u32(kOtherA).u32(look1).u32(look2).u16(0).u8(1).u8(2).u32(0).u32(0x99).u16(300).u8(5);
        w.u8(0);
        if (texts) w.str(tag).u8(0).str(bracket).u8(0);
        Bytes m = w.buffer();
        m[1] = static_cast<uint8_t>(m.size() - 1);
        return m;
    };
    Feed(look("Tag", std::string(40, 'b'), true));
    EXPECT_EQ(a->m_Look.parts[0][0][0], 5);
    EXPECT_EQ(a->m_Look.parts[0][0][1], 2);
    EXPECT_EQ(a->m_Look.parts[0][1][0], 6);
    EXPECT_EQ(a->m_Look.parts[0][2][1], 4);
    EXPECT_EQ(a->m_Look.parts[0][3][0], 300);
    EXPECT_EQ(a->m_Look.parts[0][3][1], 5);
    EXPECT_EQ(a->m_Look.parts[0][4][0], 8);
    EXPECT_EQ(a->m_nPkMode, 2);
    EXPECT_EQ(a->m_nFightMode, 1);
    EXPECT_EQ(a->m_nMenuState, 1);
    EXPECT_EQ(a->m_nRideLook, 1);
    EXPECT_EQ(a->m_nStall, 3);
    EXPECT_EQ(a->m_dwGuildId, 0x99u);
    EXPECT_STREQ(a->m_szNameTag, "Tag");
    EXPECT_EQ(std::string(a->m_szBracketTag), "[" + std::string(30, 'b'));
    // Without texts (count 30 or less) both tags are cleared.
    Feed(look("", "", false));
    EXPECT_STREQ(a->m_szNameTag, "");
    EXPECT_STREQ(a->m_szBracketTag, "");

    plat::ByteWriter d;
    d.u8(0x9A).u32(kOtherA).u32(1u | (1u << 7)).u32(9u | (2u << 7) | (5u << 26)).u16(11).u8(3);
    Feed(d.buffer());
    EXPECT_EQ(a->m_Look.parts[0][0][0], 1);
    EXPECT_EQ(a->m_Look.parts[0][4][0], 9);
    EXPECT_EQ(a->m_Look.parts[0][4][1], 2);
    EXPECT_EQ(a->m_Look.parts[0][3][0], 11);
}

TEST_F(SyncWorldEntry, OwnPositionTeleportAndRevive) {
    EnterWorld();
    KNpc* own = Npc(kOwnId);
    KNpc* b = Npc(kOtherB);
    // A position in a loaded region while standing in one: stored, not moved.
    const uint32_t stamp = own->m_uLastSync;
    SubWorld[0].m_dwCurrentTime += 9;
    plat::ByteWriter p1;
    p1.u8(0x51).u32(static_cast<uint32_t>(MapX(5, 9))).u32(static_cast<uint32_t>(MapY(5, 9)));
    Feed(p1.buffer());
    EXPECT_EQ(own->m_nMapX, MapX(5, 9));
    EXPECT_EQ(own->m_nCellX, 2);
    EXPECT_EQ(own->m_uLastSync, stamp);

    // A position outside the loaded regions while running: the run is sent
    // again towards its destination first.
    own->SetActState(do_run);
    own->m_nDestX = 1234;
    own->m_nDestY = 5678;
    net.sent.clear();
    plat::ByteWriter p2;
    p2.u8(0x51).u32(static_cast<uint32_t>(MapX(30, 0))).u32(static_cast<uint32_t>(MapY(30, 0)));
    Feed(p2.buffer());
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].size(), 25u);
    EXPECT_EQ(net.sent[0][0], 0x4C);
    EXPECT_EQ(Bytes(net.sent[0].begin() + 9, net.sent[0].end()),
              Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0x04, 0, 0, 0x2E, 0x16, 0, 0}));

    // Teleport of the own character back into the map: moved and turned.
    own->SetPosition(MapX(5, 2), MapY(5, 3));
    ASSERT_GE(own->m_nRegion, 0);
    plat::ByteWriter t;
    t.u8(0xAE).u32(kOwnId).i32(MapY(5, 3)).i32(MapX(5, 10)).u32(1);
    Feed(t.buffer());
    EXPECT_EQ(own->m_nCellX, 10);
    EXPECT_EQ(own->m_nDir, g_GetDirIndex(MapX(5, 2), MapY(5, 3), MapX(5, 10), MapY(5, 3)));
    // The loaded window went away with the own character and took the
    // others off the map; the server's next sync brings them back.
    EXPECT_EQ(b->m_nRegion, -1);
    Feed(PlayerSync(kOtherB, MapX(6, 1), MapY(5, 1), do_sit));
    ASSERT_GE(b->m_nRegion, 0);

    // Death of the own character opens the revive window; another's does not.
    callback.Clear();
    Feed(Frame({{0x5E, 0x03, 0x10, 0, 0}, {0x5E, 0x01, 0x10, 0, 0}}));
    ASSERT_EQ(callback.Notifications(NTF_REVIVE).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_REVIVE)[0].param1, 1);

    // Revive: the own character closes the revive window; another with mode
    // 0 is removed through the world's message queue.
    callback.Clear();
    Feed(Frame({{0x88, 0x01, 0x10, 0, 0, 0}, {0x88, 0x03, 0x10, 0, 0, 0}}));
    ASSERT_EQ(callback.Notifications(NTF_REVIVE).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_REVIVE)[0].param1, 2);
    EXPECT_EQ(b->m_nRemovePosted, 1);

    // Life and mana of the own character.
    Feed(IdAnd(0x46, 77, {88}));
    EXPECT_EQ(own->m_nLife, 77);
    EXPECT_EQ(own->m_nMana, 88);
}

TEST_F(SyncWorldEntry, AFullSyncOutsideTheLoadedRegionsTakesOthersOffTheMap) {
    EnterWorld();
    KNpc* a = Npc(kOtherA);
    KNpc* own = Npc(kOwnId);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(own, nullptr);
    KRegion* region = RegionOf(*a);
    ASSERT_NE(region, nullptr);
    NpcSyncFields f = Character();
    f.id = kOtherA;
    f.templateId = -2;
    f.x = MapX(30, 0);
    f.y = MapY(30, 0);
    Feed(NpcSync(f));
    EXPECT_EQ(a->m_nRegion, -1);
    EXPECT_FALSE(region->HasNpcAt(6, 8));
    // The own character is never taken off by it.
    f.id = kOwnId;
    f.templateId = -1;
    Feed(NpcSync(f));
    EXPECT_GE(own->m_nRegion, 0);
    // Back into another loaded region: linked there with its cell marked.
    f.id = kOtherA;
    f.x = MapX(4, 7);
    f.y = MapY(6, 9);
    Feed(NpcSync(f));
    ASSERT_GE(a->m_nRegion, 0);
    EXPECT_EQ(RegionOf(*a)->m_nRegionId, map::PackRegionId(4, 6));
    EXPECT_TRUE(RegionOf(*a)->HasNpcAt(7, 9));
}

TEST_F(SyncWorldEntry, TicksAfterEntryStepThePlayerAndKeepItsCharacter) {
    EnterWorld();
    const int frames = g_Player[1].m_nFramesSinceDrag;
    for (int i = 0; i < 20; ++i) {
        g_SubWorldSet.ProcessMessages();
        g_SubWorldSet.Pulse();
    }
    EXPECT_EQ(g_Player[1].m_nFramesSinceDrag, frames + 20);
    EXPECT_EQ(g_nClientPlayerNpc, NpcSet.SearchID(kOwnId));
    EXPECT_NE(Npc(kOtherA), nullptr);
    // The walker took its command.
    EXPECT_EQ(Npc(kOtherA)->m_Command.id, cmd_none);

    // Leaving the map logs the player out and unbinds it.
    g_SubWorldSet.Clear();
    EXPECT_EQ(g_nClientPlayerNpc, 0);
    EXPECT_EQ(g_Player[1].m_dwID, 0u);
}

TEST_F(SyncWorldEntry, StringsAndBitFieldsOfTheNpcSyncAreBounded) {
    EnterWorld();
    NpcSyncFields f = Character();
    f.id = 0x3000;
    f.kind = 15;  // beyond the kinds
    f.camp = 15;
    f.currentCamp = 14;
    f.series = 7;
    f.x = MapX(5, 4);
    f.y = MapY(5, 4);
    f.name = std::string(200, 'N');
    Bytes m = NpcSync(f);
    // The last text loses its terminator and the message ends inside it.
    m.pop_back();
    m[1] = static_cast<uint8_t>((m.size() - 1) & 0xFF);
    m[2] = static_cast<uint8_t>((m.size() - 1) >> 8);
    EXPECT_EQ(Feed(m), 1);
    KNpc* n = Npc(0x3000);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::string(n->m_szName), std::string(KNpc::NAME_SIZE - 1, 'N'));
    EXPECT_LT(n->m_nKind, kind_num);
    EXPECT_LT(n->m_nCamp, NPC_CAMP_NUM);
    EXPECT_LT(n->m_nCurrentCamp, NPC_CAMP_NUM);
    EXPECT_LT(n->m_nSeries, NPC_SERIES_NUM);

    // A character outside the loaded regions is kept off the map.
    f.id = 0x3001;
    f.kind = 1;
    f.x = MapX(20, 0);
    f.name = "Far";
    Feed(NpcSync(f));
    KNpc* far = Npc(0x3001);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->m_nRegion, -1);
}

}  // namespace

namespace {

// Hostile messages for the character handlers while the world holds the
// characters they name: short, overlong, lying lengths, random and all-ones
// bytes, with real ids where the handlers look them up.
TEST_F(SyncWorldEntry, HostileMessagesLeaveTheCharactersConsistent) {
    EnterWorld();
    const uint8_t ids[] = {0x43, 0x44, 0x46, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x57, 0x58,
                           0x59, 0x5B, 0x5D, 0x5E, 0x5F, 0x60, 0x82, 0x88, 0x98, 0x9A, 0xAE};
    const uint32_t known[] = {kOwnId, kOtherA, kOtherB};
    std::mt19937 rng(1234);
    for (uint8_t id : ids) {
        const S2CHandlerEntry* e = GetS2CHandler(id);
        ASSERT_NE(e, nullptr) << int(id);
        for (int round = 0; round < 60; ++round) {
            const size_t length = 1 + rng() % (e->minLength + 80);
            Bytes m(length);
            for (auto& b : m) b = round % 7 == 0 ? 0xFF : static_cast<uint8_t>(rng());
            m[0] = id;
            // Put a known id where the handler reads one.
            const uint32_t npcId = known[rng() % 3];
            const size_t at = id == 0x5D ? 2 : (id == 0x4A || id == 0x4E ? 3 : 1);
            for (size_t k = 0; k < 4 && at + k < m.size(); ++k) m[at + k] = static_cast<uint8_t>(npcId >> (8 * k));
            if ((id == 0x4A || id == 0x4E) && m.size() >= 3 && round % 2) {
                const uint16_t lie = static_cast<uint16_t>(rng());
                m[1] = static_cast<uint8_t>(lie);
                m[2] = static_cast<uint8_t>(lie >> 8);
            }
            DispatchServerMessage(m.data(), static_cast<uint32_t>(m.size()));
        }
    }
    // Every character on the map is in its region's list, and each region
    // lists only characters that say they are there.
    for (int slot = 0; slot < 9; ++slot) {
        KRegion* r = SubWorld[0].Region(slot);
        if (!r || !r->IsLoaded()) continue;
        for (int i : r->NpcIndices()) {
            ASSERT_TRUE(NpcSet.IsUsed(i));
            EXPECT_EQ(g_Npc[i].m_nRegion, slot);
        }
    }
    for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
        const KNpc& n = g_Npc[i];
        EXPECT_LT(n.m_nKind, kind_num);
        EXPECT_LT(n.m_nCamp, NPC_CAMP_NUM);
        EXPECT_LT(n.m_nCurrentCamp, NPC_CAMP_NUM);
        if (n.m_nRegion < 0) continue;
        const std::vector<int> members = SubWorld[0].Region(n.m_nRegion)->NpcIndices();
        EXPECT_NE(std::find(members.begin(), members.end(), i), members.end()) << i;
    }
    // The world still answers: the own character is still bound.
    EXPECT_NE(g_nClientPlayerNpc, 0);
}

}  // namespace
