// Movement, commands, doings and the per-tick step of characters on a plain
// 3 x 3 region map (regions of 512 x 1024 map units).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "npc/KNpc.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcSet.h"
#include "support/InstantSpecials.h"
#include "support/WorldFixture.h"

namespace {

// The skills, the player and the chat as a test sets them: unset parts
// answer as the defaults do.
class TestSkills final : public ISkillModule {
public:
    // The lambda is tested before the call because calling an empty std::function throws; without
    // one the answer is 0, so level 0 is what a test gets for a skill it never set up.
    int GetSkillLevel(KNpc& npc, int id) override { return level ? level(npc, id) : 0; }
    int IsPhysical(int id, int lv) override { return physical ? physical(id, lv) : 0; }
    int CastSkill(KNpc& npc, int id, int lv, int x, int y) override { return cast ? cast(npc, id, lv, x, y) : 0; }
    int GetSkillValue(KNpc& npc, int id, int lv, int what, int arg) override {
        return value ? value(npc, id, lv, what, arg) : 0;
    }
    std::function<int(KNpc&, int)> level;
    std::function<int(int, int)> physical;
    std::function<int(KNpc&, int, int, int, int)> cast;
    std::function<int(KNpc&, int, int, int, int)> value;
};

class TestPlayer final : public IPlayerModule {
public:
    int IsRunMode(KNpc&) override { return running; }
    int IsOverloaded(KNpc&) override { return overloaded; }
    int running = 0;
    int overloaded = 0;
};

class TestChat final : public IChatModule {
public:
    // Text and length are compared as raw bytes, so a message converted to another encoding fails
    // here even if it reads the same.
    void SendChannelText(int channel, const char* sender, const char* text, int length) override {
        EXPECT_EQ(channel, -1);
        // "Hệ thống" and "Hành trang quá nặng không thể di chuyển." in the game's
        // TCVN3 bytes: the 40 bytes the length names are the whole text.
        EXPECT_STREQ(sender, "H\xD6" " th\xE8" "ng");
        EXPECT_EQ(length, 40);
        // Fatal, unlike the checks around it, because the string built next reads through the
        // pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, static_cast<size_t>(length)),
                  "H\xB5" "nh trang qu\xB8" " n\xC6" "ng kh\xAB" "ng th\xD3" " di chuy\xD3" "n.");
        ++told;
    }
    // Lets a test tell one message from a message repeated on each refused step.
    int told = 0;
};

class NpcAct : public WorldFixture {
protected:
    // The modules are installed before the client is placed, because Place already expects
    // SetPosition to succeed and reads link.frame.
    void SetUp() override {
        WorldFixture::SetUp();
        g_Modules.mapView = &link;
        g_Modules.skills = &skills;
        g_Modules.player = &player;
        g_Modules.chat = &chat;
        // A client character in the middle: NPCs far from it leave the map.
        Place(kClient, 768, 700);
        // A test may name another slot as the client. The character in slot 7 stays on the map all
        // the same, which Holders allows for.
        link.client = kClient;
    }
    // The characters live in a global array and outlast the fixture, so they are reset while link
    // and the other modules still exist.
    void TearDown() override {
        for (int i = 1; i < MAX_NPC; ++i) g_Npc[i].Reset();
        WorldFixture::TearDown();
    }
    // Puts slot i on the map in a known state. The reference is to the global slot: placing the
    // same index again resets the character behind every earlier reference to it. The run speed is
    // twice the walk speed, so speed 0 stops both.
    KNpc& Place(int i, int x, int y, int speed = 10) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_WalkSpeed.base = n.m_WalkSpeed.total = speed;
        n.m_RunSpeed.base = n.m_RunSpeed.total = speed * 2;
        n.m_nStandFrames = 15;
        n.m_nWalkFrames = 10;
        n.m_nRunFrames = 10;
        n.m_nDeathFrames = 5;
        n.m_nAttackFrames = 18;
        n.m_nCastFrames = 18;
        n.m_nSitFrames = 4;
        EXPECT_EQ(n.SetPosition(x, y), 1);
        // Counts as synced just now; otherwise a slot placed late in a test could already be old
        // enough to be culled.
        n.m_uLastSync = link.frame;
        return n;
    }
    static std::pair<int, int> Pos(const KNpc& n) {
        int x, y;
        n.GetMapPos(&x, &y);
        return {x, y};
    }
    // Runs n ticks and renews the sync of slots 1 to 7 after each, so that long runs do not lose
    // characters to the sync age limit. Tests of that limit must call link.Tick directly.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            link.Tick();
            for (int k = 1; k <= kClient; ++k) g_Npc[k].m_uLastSync = link.frame;
        }
    }
    // The number of cell holders in the map, but for the fixture's client.
    // Whether the character is one of the scene's drawn objects.
    bool InScene(const KNpc& n) const {
        // The id alone is not enough to match on, so the kind is compared too.
        for (const auto& [handle, o] : link.scene)
            if (o.kind == NPC_SCENE_KIND && o.id == static_cast<uint32_t>(n.m_nIndex)) return true;
        return false;
    }
    int Holders() const {
        // Starting at -1 cancels the one cell that slot 7 holds while it is on the map: with one
        // more character there, -1 + 2 = 1.
        int total = g_Npc[kClient].m_nRegion >= 0 ? -1 : 0;
        for (const auto& [cell, n] : link.cellHolders) total += n;
        return total;
    }
    // Also the upper end of the loop in Ticks: a character in a higher slot would not have its
    // sync renewed.
    static constexpr int kClient = 7;
    KNpcGridLink link;
    TestSkills skills;
    TestPlayer player;
    TestChat chat;
};

TEST_F(NpcAct, WalkingCrossesRegionsAndArrivesExactly) {
    KNpc& n = Place(1, 500, 100);
    // The walker is the client itself, so its distance to the client stays 0 wherever it goes.
    link.client = 1;
    EXPECT_EQ(n.m_nRegion, 0);
    // From 500 to 540 is 40 units, four steps at speed 10, and crosses the region border at 512.
    n.SendCommand(cmd_walk, 540, 100);
    Ticks(1);
    EXPECT_EQ(n.m_nDoing, do_walk);
    EXPECT_EQ(n.m_Command.id, cmd_none) << "the command ran and was cleared";
    Ticks(10);
    EXPECT_EQ(Pos(n), std::make_pair(540, 100));
    EXPECT_EQ(n.m_nDoing, do_stand);
    EXPECT_EQ(n.m_nRegion, 1);
    EXPECT_EQ(n.m_nRegionId, 1);
    // 540 - 512 = 28 lies in the first cell, which covers 0 to 31.
    EXPECT_EQ(n.m_nCellX, 0);
    EXPECT_EQ(link.regions[0].size(), 0u);
    // The client at x 768 is in region 1 too and was there first, so the walker is added behind
    // it.
    EXPECT_EQ(link.regions[1], (std::vector<int>{kClient, 1}));
    // One holder after the crossing means the old cell was given back and the new one taken once.
    EXPECT_EQ(Holders(), 1);
    // Down across the lower boundary, with the rest of the step carried over.
    n.SendCommand(cmd_walk, 540, 1100);
    // 1000 units at speed 10 are 100 steps; the other ticks are slack.
    Ticks(120);
    EXPECT_EQ(Pos(n), std::make_pair(540, 1100));
    // The index counts rows of three, so column 1 of row 1 is 1 * 3 + 1 = 4. The id packs the row
    // above bit 16 and the column below it.
    EXPECT_EQ(n.m_nRegion, 4);
    EXPECT_EQ(n.m_nRegionId, (1 << 16) | 1);
    EXPECT_EQ(Holders(), 1);
}

TEST_F(NpcAct, FineOffsetBelowZeroMovesIntoTheCellBefore) {
    KNpc& n = Place(1, 600, 100);
    const int cell = n.m_nCellX;
    // Puts the character on the left edge of its cell, where a single fine unit to the left has to
    // borrow from the cell. 1024 fine units make one map unit.
    n.m_nFineX = 0;
    n.MoveFine(-1, 0);
    EXPECT_EQ(n.m_nCellX, cell - 1);
    EXPECT_EQ(n.m_nFineX, 32 * 1024 - 1);
    // Off the left edge of the window the NPC leaves the map.
    KNpc& m = Place(2, 3, 100);
    // Three units from the edge, a move of five to the left ends at -2, where there is no region
    // to enter.
    m.MoveFine(-5 * 1024, 0);
    EXPECT_EQ(m.m_nRegion, -1);
    EXPECT_TRUE(link.regions[0].empty());
    EXPECT_EQ(Holders(), 1);
}

TEST_F(NpcAct, FarTargetsZeroSpeedsAndTheMapEdge) {
    KNpc& far = Place(1, 600, 600);
    far.WalkTo(600 + 8000, 600, 0);
    Ticks(3);
    EXPECT_EQ(Pos(far), std::make_pair(600, 600)) << "more than 5000 away: no step";
    EXPECT_EQ(far.m_nDoing, do_stand);

    KNpc& still = Place(2, 700, 700, 0);
    still.WalkTo(800, 700, 0);
    still.RunTo(800, 700, 0);
    Ticks(3);
    EXPECT_EQ(Pos(still), std::make_pair(700, 700));
    EXPECT_GE(still.m_nFrames, 1);

    KNpc& edge = Place(3, 10, 600, 20);
    // The step of 20 is longer than the 10 units left, so it has to be cut to land on 0 exactly.
    edge.WalkTo(0, 600, 0);
    link.SetObstacleAt(0, 600, NPC_OBSTACLE_FREE);
    Ticks(3);
    EXPECT_EQ(Pos(edge), std::make_pair(0, 600));
    // The target is written into the field and DoWalk called directly, so the outside destination
    // reaches the stepping code without going through WalkTo.
    edge.m_nDestX = -300;  // a destination outside the window
    edge.DoWalk();
    Ticks(2);
    EXPECT_EQ(edge.m_nRegion, -1) << "stepped off the loaded regions";
}

TEST_F(NpcAct, StepFinderWalksAroundAWall) {
    // A wall of blocked cells between the NPC and its target.
    for (int y = 400; y < 800; y += 32) link.SetObstacleAt(700, y, NPC_OBSTACLE_FULL);
    KNpc& n = Place(1, 640, 600, 8);
    link.client = 1;
    n.WalkTo(760, 600, 0);
    // Looks at the place after every tick, since the end point alone would not show a walk through
    // the wall. The limit of 200 keeps a walker that never settles from hanging the test. Arrival
    // is not demanded, only that it moved.
    for (int i = 0; i < 200 && n.m_nDoing == do_walk; ++i) {
        Ticks(1);
        const auto [x, y] = Pos(n);
        ASSERT_EQ(link.GetObstacle(n.m_nRegion, n.m_nCellX, n.m_nCellY, n.m_nFineX, n.m_nFineY, 0, 0), 0)
            << "never inside the wall at " << x << "," << y;
    }
    EXPECT_NE(Pos(n).first, 640) << "it moved";
    EXPECT_EQ(Holders(), 1);
}

TEST_F(NpcAct, WayPointsQueueAndTheRingKeepsSixteen) {
    KNpc& n = Place(1, 600, 600);
    // Points 0 to 16 are one more than the ring holds. Reading gives 0 to 14, then 16 in the place
    // of 15, then nothing.
    for (int i = 0; i < 17; ++i) n.AddWayPoint(i, i);
    int x, y;
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(n.NextWayPoint(&x, &y), 1);
        EXPECT_EQ(x, i);
    }
    ASSERT_EQ(n.NextWayPoint(&x, &y), 1);
    EXPECT_EQ(x, 16) << "the 17th point overwrote the 16th";
    EXPECT_EQ(n.NextWayPoint(&x, &y), 0);
    // Appended walks follow each other in one go.
    n.WalkTo(640, 600, 0);
    // A last argument of 1 appends to the walk under way, where 0 starts a new one.
    n.WalkTo(640, 640, 1);
    n.WalkTo(600, 640, 1);
    n.DoSit();
    // The three legs of 40 units take about 12 ticks; the character is still sitting long after
    // its 4 sit frames have passed.
    Ticks(40);
    EXPECT_EQ(Pos(n), std::make_pair(600, 640));
    EXPECT_EQ(n.m_nDoing, do_sit) << "the queued sit is taken on arrival";
}

TEST_F(NpcAct, CommandsWaitForTheirConditions) {
    KNpc& n = Place(1, 600, 600);
    link.client = 2;
    Place(2, 620, 600);
    n.SendCommand(99, 1, 2, 3);
    Ticks(1);
    EXPECT_EQ(n.m_Command.id, cmd_none) << "unknown commands are dropped";

    // A walk starts while blocked by special state 3; a run does not.
    n.m_nBlocking = 1;
    n.m_uSpecialMask = 1u << 3;
    n.SendCommand(cmd_run, 700, 600);
    Ticks(1);
    // The refused run stays in the command slot and would be tried again on a later tick.
    EXPECT_EQ(n.m_Command.id, cmd_run);
    EXPECT_EQ(n.m_nDoing, do_stand);
    // There is one command slot, so the walk replaces the waiting run.
    n.SendCommand(cmd_walk, 700, 600);
    Ticks(1);
    EXPECT_EQ(n.m_nDoing, do_walk);
    n.m_nBlocking = 0;
    n.m_uSpecialMask = 0;

    // A skill command waits for the cast wait.
    skills.level = [](KNpc&, int id) { return id == 7 ? 1 : 0; };
    n.DoStand();
    n.m_nBlocking = 1;
    n.m_nCastWait = 3;
    n.SendCommand(cmd_skill, 7, 650, 600);
    Ticks(1);
    EXPECT_EQ(n.m_Command.id, cmd_skill);
    // The test leaves m_nBlocking as it was: the end of the cast wait is enough to let the skill
    // start.
    n.m_nCastWait = 0;
    Ticks(1);
    EXPECT_EQ(n.m_Command.id, cmd_none);
    EXPECT_EQ(n.m_nActiveSkill, 7);
    // No physical lambda is set, so the skill counts as not physical and leads to do_magic; the
    // next test answers 1 and gets do_attack.
    EXPECT_EQ(n.m_nDoing, do_magic);

    // Off the map a command is kept.
    KNpc& off = Place(3, 600, 700);
    off.LeaveMap();
    off.SendCommand(cmd_stand);
    // Called directly, so the check does not depend on whether the map still ticks a character
    // that has left it.
    off.ExecuteCommand(1);
    EXPECT_EQ(off.m_Command.id, cmd_stand);
}

TEST_F(NpcAct, AttackFiresAtSixtyPercentAndEnds) {
    // Static, so that the lambda can use it without a capture. It survives a repeated run of the
    // test and is therefore cleared first.
    static std::vector<int> castFrames;
    castFrames.clear();
    skills.level = [](KNpc&, int) { return 1; };
    skills.physical = [](int, int) { return 1; };
    skills.cast = [](KNpc& npc, int, int, int, int) {
        castFrames.push_back(npc.m_nFrame);
        return 1;
    };
    KNpc& n = Place(1, 600, 600);
    Place(2, 640, 600);
    link.client = 2;
    n.SendCommand(cmd_skill, 3, 640, 600);
    Ticks(1);
    ASSERT_EQ(n.m_nDoing, do_attack);
    EXPECT_EQ(n.m_nFrames, 18);
    EXPECT_EQ(n.m_nReady, 0);
    // The first tick only took the command; these 18 play the attack. Comparing the whole list
    // also proves that the skill was cast just once. 18 * 60 / 100 is 10.8, cut to 10.
    Ticks(18);
    EXPECT_EQ(castFrames, std::vector<int>{10}) << "60 % of 18 is 10";
    EXPECT_EQ(n.m_nDoing, do_stand);
    EXPECT_EQ(n.m_nReady, 1);
    // Attack speed shortens the attack but never below one tick.
    n.m_AttackSpeed.total = 500;
    n.DoAttack(act_skill);
    EXPECT_EQ(n.m_nFrames, 1);
}

TEST_F(NpcAct, DeathLeadsToOneRemovalMessage) {
    KNpc& n = Place(1, 600, 600);
    n.m_dwID = 4242;
    KNpc& p = Place(2, 620, 600);
    p.m_nKind = kind_player;
    link.client = 3;
    Place(3, 640, 600);
    n.SendCommand(cmd_death);
    p.SendCommand(cmd_death);
    Ticks(1);
    EXPECT_EQ(n.m_nDoing, do_death);
    EXPECT_EQ(n.m_nAlive, 0);
    EXPECT_TRUE(n.IsDead());
    // Sent to a dead character, the walk has to sit in the slot through the ticks that follow
    // without waking it.
    n.SendCommand(cmd_walk, 700, 600);
    // Death lasts 5 frames, so 10 ticks reach do_revive and leave some over in which a second
    // removal message would show.
    Ticks(10);
    EXPECT_EQ(n.m_nDoing, do_revive);
    EXPECT_EQ(n.m_Command.id, cmd_walk) << "the dead keep commands other than revive";
    ASSERT_EQ(link.removals.size(), 1u) << "players post no removal";
    EXPECT_EQ(link.removals[0], std::make_pair(1, 4242u));
    // Asking again is refused, so the removal cannot be queued twice.
    EXPECT_EQ(n.PostRemoveMessage(), 0);
    n.SendCommand(cmd_revive);
    Ticks(1);
    EXPECT_EQ(n.m_nDoing, do_stand);
    EXPECT_EQ(n.m_nAlive, 1);
}

TEST_F(NpcAct, ServerCommandsOnTheDying) {
    KNpc& n = Place(1, 600, 600);
    KNpc& p = Place(2, 620, 600);
    p.m_nKind = kind_player;
    p.m_nSitFrames = 3;
    n.DoDeath();
    p.DoDeath();
    // The same command is ignored by a dying NPC but obeyed by a dying player.
    n.OnServerCommand(cmd_sit, 0, 0, 0, 0);
    p.OnServerCommand(cmd_sit, 0, 0, 0, 0);
    EXPECT_EQ(n.m_nDoing, do_death);
    EXPECT_EQ(p.m_nDoing, do_sit);
    n.OnServerCommand(cmd_revive, 0, 0, 0, 0);
    EXPECT_EQ(n.m_nDoing, do_stand);
    // No tick runs before the check: the server's command moves the character to the given point
    // at once, even though the skill module answers level 0 for skill 9.
    n.OnServerCommand(cmd_skill, 650, 620, 9, -1);
    EXPECT_EQ(Pos(n), std::make_pair(650, 620));
    n.OnServerCommand(77, 0, 0, 0, 0);
    EXPECT_EQ(n.m_nDoing, do_stand);
}

// The instant effects of dying and reviving, told apart by their sprites.
TEST_F(NpcAct, DeathAndRevivalPlayTheirInstantEffects) {
    WriteInstantSpecials(Folder());
    // Effect 5 without a sprite plays nothing.
    const std::string path = "\\settings\\player\\res\\instant_special.txt";
    std::string table = Folder().Read(path);
    // Cuts just the 12 characters of the path, so the cell is empty and the row keeps its other
    // columns. If the path were not there, replace would throw and the test would fail.
    table.replace(table.find("\\spr\\is5.spr"), 12, "");
    Folder().Write(path, table);
    const auto playing = PlayingSpecial;

    struct Case {
        const char* what;
        int kind;
        std::function<void(KNpc&)> act;
        const char* effect;
    } cases[] = {
        {"an ordinary NPC dies", kind_normal, [](KNpc& n) { n.DoDeath(); }, "\\spr\\is8.spr"},
        {"a player dies", kind_player, [](KNpc& n) { n.SendCommand(cmd_death); }, "\\spr\\is8.spr"},
        {"an ordinary NPC revives by its command", kind_normal,
         [](KNpc& n) { n.DoDeath(); n.SendCommand(cmd_revive); }, "\\spr\\is1.spr"},
        {"a player revives by its command", kind_player,
         [](KNpc& n) { n.DoDeath(); n.SendCommand(cmd_revive); }, "\\spr\\is3.spr"},
        {"the server revives an ordinary NPC", kind_normal,
         [](KNpc& n) { n.DoDeath(); n.OnServerCommand(cmd_revive, 0, 0, 0, 0); }, "\\spr\\is1.spr"},
        {"the server revives a player", kind_player,
         [](KNpc& n) { n.DoDeath(); n.OnServerCommand(cmd_revive, 0, 0, 0, 0); }, "\\spr\\is3.spr"},
        {"the server revives a partner", kind_partner,
         [](KNpc& n) { n.DoDeath(); n.OnServerCommand(cmd_revive, 0, 0, 0, 0); }, "\\spr\\is1.spr"},
        {"standing plays nothing", kind_normal, [](KNpc& n) { n.OnServerCommand(cmd_stand, 0, 0, 0, 0); }, ""},
    };
    for (const Case& c : cases) {
        // Placing the slot again resets it, so no effect of the case before is left.
        KNpc& n = Place(1, 600, 600);
        n.m_nKind = c.kind;
        c.act(n);
        // Commands that were only sent run in this tick. In the revive cases death has already
        // started effect 8, so the expected sprite also shows that the revival's effect took its
        // place.
        Ticks(1);
        EXPECT_EQ(playing(n), c.effect) << c.what;
    }
    KNpc& n = Place(1, 600, 600);
    n.PlayInstantSpecial(17);
    EXPECT_EQ(n.m_Res.GetSpecial().m_nExtraX, 17) << "the effect's two values go with it";
    EXPECT_EQ(n.m_Res.GetSpecial().m_nExtraY, -17);
    // 5 is the row emptied above; 20 and -1 are numbers without an effect.
    for (int unknown : {5, 20, -1}) {
        KNpc& m = Place(2, 600, 600);
        m.PlayInstantSpecial(unknown);
        EXPECT_FALSE(m.m_Res.GetSpecial().IsValid()) << unknown;
    }
}

TEST_F(NpcAct, CullingByCellDistanceAndSyncAge) {
    // Client at cell y 0 of region 0; others 31 and 32 cells below it.
    link.client = 1;
    Place(1, 600, 16);
    KNpc& near = Place(2, 600, 31 * 32 + 16);
    // y 1040 is past the border at 1024, so this one stands in cell 0 of the next region down. The
    // distance of 32 comes out only if the cells are counted across regions.
    KNpc& far = Place(3, 600, 32 * 32 + 16);
    // Not Ticks, which would renew the syncs whose age is tested below.
    link.Tick();
    EXPECT_GE(near.m_nRegion, 0);
    EXPECT_EQ(far.m_nRegion, -1) << "32 cells away: culled in the same tick";
    KNpc& a = Place(4, 620, 100);
    KNpc& b = Place(5, 640, 100);
    link.Tick();
    EXPECT_TRUE(InScene(b)) << "drawn while on the map";
    // The tick raises the frame by one before it looks at the age, hence the + 1: at the check the
    // ages are exactly 120 and 121.
    a.m_uLastSync = link.frame + 1 - 120;
    b.m_uLastSync = link.frame + 1 - 121;
    link.Tick();
    EXPECT_GE(a.m_nRegion, 0) << "120 frames old";
    EXPECT_EQ(b.m_nRegion, -1) << "121 frames old";
    // Characters 1, 2 and 4 are left; 3 and 5 gave their cells back when they were culled.
    EXPECT_EQ(Holders(), 3);
    // Off the map is out of the scene too: nothing is drawn that cannot be
    // picked.
    EXPECT_TRUE(InScene(a));
    EXPECT_FALSE(InScene(b));
    EXPECT_FALSE(InScene(far));
    // The client's own partner goes where its partner record drives it, not
    // by syncs: it stays, however old its last sync; another player's partner
    // goes as any character does.
    int partnerRecord = 0;
    KNpc& own = Place(6, 660, 100);
    KNpc& other = Place(7, 680, 100);
    own.m_nKind = other.m_nKind = kind_partner;
    // A pointer that is not null is what sets the client's own partner apart here; it leads to a
    // plain local integer.
    own.m_pPartnerCtrl = &partnerRecord;
    link.Tick();
    own.m_uLastSync = other.m_uLastSync = link.frame + 1 - 500;
    link.Tick();
    EXPECT_GE(own.m_nRegion, 0);
    EXPECT_TRUE(InScene(own));
    EXPECT_EQ(other.m_nRegion, -1);
    // The integer ends with this test while the character stays in the global array until
    // TearDown, so the pointer must not be left behind.
    own.m_pPartnerCtrl = nullptr;
}

TEST_F(NpcAct, ActivateRunsOncePerLoopAndHalfSpeedUnderState1) {
    KNpc& n = Place(1, 600, 600);
    link.client = 1;
    n.Activate();
    n.Activate();
    EXPECT_EQ(n.m_uAge, 1u) << "one run per loop";
    const uint32_t age = n.m_uAge;
    link.loop++;
    n.Activate();
    n.Activate();
    EXPECT_EQ(n.m_uAge, age + 1);

    n.m_uSpecialMask = 1u << 1;
    n.m_Special[1].value = 100;
    // 300 units cannot be finished in six ticks, so a tick without movement is never due to
    // arrival.
    n.WalkTo(600, 900, 0);
    std::vector<int> moved;
    for (int i = 0; i < 6; ++i) {
        const int y0 = Pos(n).second;
        Ticks(1);
        moved.push_back(Pos(n).second != y0 ? 1 : 0);
        // Which ticks move depends on the frame number being even, not on when the walk began.
        EXPECT_EQ(moved.back(), link.frame % 2 == 0 ? 1 : 0) << link.frame;
    }
}

TEST_F(NpcAct, StatesCountDownAndEnd) {
    KNpc& n = Place(1, 600, 600);
    link.client = 1;
    n.AddSkillState(5, 1, 2, 0);
    n.AddSkillState(6, 1, -1, 0);
    // For a state effect -1 does not mean permanent as it does for skill state 6 above: no entry
    // is left afterwards.
    n.SetStateEffect(3, 1, -1, 0);
    Ticks(3);
    EXPECT_EQ(n.m_SkillStates.count(5), 0u);
    EXPECT_EQ(n.m_SkillStates.count(6), 1u) << "permanent";
    EXPECT_EQ(n.m_StateEffects.count(3), 0u);
    bool told = false;
    // Other notices may be in the list as well, so it is searched instead of compared.
    for (const auto& note : link.notices) told |= note.id == 79;
    EXPECT_TRUE(told);
}

TEST_F(NpcAct, ClientMovesAreSentAndQueued) {
    LendNetClient();
    KNpc& me = g_Npc[kClient];

    me.MoveTo(800, 720, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0][0], 0x4B);
    ASSERT_EQ(net.sent[0].size(), 25u);
    EXPECT_EQ(net.sent[0][9], 0) << "not walking yet: start point 0, 0";
    EXPECT_EQ(me.m_Command.id, cmd_walk);
    Ticks(1);
    ASSERT_EQ(me.m_nDoing, do_walk);
    player.running = 1;
    me.MoveTo(900, 720, 0);
    EXPECT_EQ(net.Last()[0], 0x4C);
    EXPECT_EQ(me.m_Command.id, cmd_run);
    // A last argument of 1 asks for a walk even in run mode, where 0 follows the mode.
    me.MoveTo(900, 720, 1);
    EXPECT_EQ(net.Last()[0], 0x4B);
    EXPECT_NE(net.Last()[9], 0) << "already walking: the start point is the current place";
    // Under special state 3 nothing is sent.
    me.m_uSpecialMask = 1u << 3;
    // Earlier packets stay in the list, so only its growth can show a new one.
    const size_t before = net.sent.size();
    me.MoveTo(1000, 720, 1);
    EXPECT_EQ(net.sent.size(), before);
    me.m_uSpecialMask = 0;
    me.SitDown(1);
    EXPECT_EQ(net.Last()[0], 0x6C);
    EXPECT_EQ(net.Last()[9], 1);
    EXPECT_EQ(me.m_Command.id, cmd_sit);
    me.m_nRideLook = 3;
    me.SitDown(0);
    // The command is still the sit queued above, as no tick has run since; the call on horseback
    // did not replace it.
    EXPECT_EQ(me.m_Command.id, cmd_sit) << "no sitting on a horse";

    // An overloaded client character does not walk and is told once.
    player.overloaded = 1;
    // Ends the walk from before, so that standing afterwards proves the new one never began.
    me.DoStand();
    me.WalkTo(700, 700, 0);
    EXPECT_EQ(me.m_nDoing, do_stand);
    EXPECT_EQ(chat.told, 1);
}

// Skill doings on a small table of skill values: skill 5 has child 6.
struct SkillTable {
    // The parameters mean different things to different doings: the rush adds the 40 to its speed,
    // while the flash takes it as its range and the 4 as its frames. The two launch delays differ
    // so that a test can tell which one was asked for.
    static int Value(KNpc&, int skill, int, int what, int arg) {
        if (skill == 5) {
            switch (what) {
                case npc_skill_param1: return 40;
                case npc_skill_param2: return 4;
                case npc_skill_child_id: return 6;
                case npc_skill_child_num: return 2;
                case npc_skill_launch_delay: return arg == 0 ? 2 : 3;
                default: return 0;
            }
        }
        return 0;
    }
    // Shared by the tests that use the table, so Install empties it before each of them.
    static inline std::vector<std::pair<int, int>> casts;
    static void Install(TestSkills& skills) {
        casts.clear();
        skills.level = [](KNpc&, int id) { return id == 5 || id == 6 ? 1 : 0; };
        skills.value = &Value;
        skills.cast = [](KNpc&, int id, int, int x, int) {
            casts.emplace_back(id, x);
            return 1;
        };
    }
};

TEST_F(NpcAct, RushAddsItsBonusCastsTheChildAndTakesTheBonusOff) {
    SkillTable::Install(skills);
    KNpc& n = Place(1, 600, 700);
    n.m_nActiveSkill = 5;
    // 20, twice the default walk speed; the rush raises it to 60 and has to give back exactly 20.
    const int run = n.m_RunSpeed.total;
    ASSERT_EQ(n.DoRush(900, 700), 1);
    EXPECT_EQ(n.m_nDoing, do_rush);
    EXPECT_EQ(n.m_RunSpeed.total, run + 40);
    const int x0 = Pos(n).first;
    Ticks(1);
    EXPECT_GT(Pos(n).first, x0) << "it rushes";
    Ticks(5);
    EXPECT_NE(n.m_nDoing, do_rush);
    EXPECT_EQ(n.m_RunSpeed.total, run) << "the bonus is taken off exactly";
    ASSERT_EQ(SkillTable::casts.size(), 1u);
    // The child is cast at the x the rush was aimed at.
    EXPECT_EQ(SkillTable::casts[0], std::make_pair(6, 900));
    n.m_nActiveSkill = 0;
    EXPECT_EQ(n.DoRush(900, 700), 0) << "no active skill";
}

TEST_F(NpcAct, ChildCastsRunTheirRoundsAndFlashMoves) {
    SkillTable::Install(skills);
    KNpc& n = Place(1, 600, 700);
    n.m_nActiveSkill = 5;
    // The cast point and the destination differ on purpose: the recorded 650 shows that the
    // children go to the cast point.
    n.m_nCastX = 650;
    n.m_nDestX = 660;
    n.DoChildSkillCast();
    EXPECT_EQ(n.m_nDoing, do_childcast);
    EXPECT_EQ(n.m_nFrames, 3);
    // Two children at 3 frames each need about 6 ticks; the rest would bring out a round too many.
    Ticks(12);
    EXPECT_EQ(n.m_nDoing, do_stand);
    EXPECT_EQ(n.m_nChildCounter, 0);
    EXPECT_EQ(SkillTable::casts, (std::vector<std::pair<int, int>>{{6, 650}, {6, 650}}));

    n.m_nDestX = 750;
    n.m_nDestY = 700;
    ASSERT_EQ(n.DoFlash(), 1);
    EXPECT_EQ(n.m_nDoing, do_flash);
    EXPECT_EQ(n.m_nFrames, 4);
    Ticks(4);
    // The target is 150 away, but only whole cells within the range count: 32 fits in 40, 64 does
    // not.
    EXPECT_EQ(Pos(n), std::make_pair(600 + 32, 700)) << "the range 40 holds one step of 32";
}

TEST_F(NpcAct, HostileValuesStayInRange) {
    KNpc& n = Place(1, 600, 700);
    // Picked around the limits: 64 is one past the last direction, 255 the highest level, 65535
    // and 65536 lie on either side of 16 bits, and INT32_MIN has no positive counterpart in an
    // int.
    const int extremes[] = {INT32_MIN, -65536, -3, -1, 0, 64, 255, 65535, 65536, INT32_MAX};
    // The character is not placed again between values, so each round starts from whatever the one
    // before left, perhaps off the map.
    for (int v : extremes) {
        n.SetKind(v);
        n.SetCamp(v);
        n.SetCurrentCamp(v);
        n.SetSeries(v);
        n.SetLevel(v);
        n.SetDirection(v);
        n.SetActState(v);
        n.SetTemplateId(v);
        n.SetPkMode(v);
        n.SetMenuState(v, "x", v);
        n.SetGoldTemplate(v);
        n.SetEquipItem(v, v, v);
        n.OnServerCommand(v, v, v, v, v);
        n.SendCommand(cmd_walk, v, v);
        Ticks(1);
        n.SendCommand(cmd_skill, v, -1, v);
        // Every command gets a tick of its own, because the next one would overwrite it in the
        // slot before it ran.
        Ticks(1);
        n.SendCommand(cmd_jump, v, v);
        Ticks(1);
        n.SendCommand(cmd_movedirect, v, v);
        Ticks(1);
        n.WalkTo(v, v, 1);
        n.AddWayPoint(v, v);
        n.DoHurt(v, v, v);
        n.TurnToNpc(v);
        // Passed by address and possibly changed, so copies are handed over and v stays as it is
        // for the call after.
        int x = v, y = v, d = v;
        n.GetReachablePoint(&x, &y, &d, 32, 1);
        n.DoJumpTo(v, v, v);
        EXPECT_GE(n.m_nKind, 0);
        EXPECT_LT(n.m_nKind, kind_num);
        EXPECT_GE(n.m_nCamp, 0);
        EXPECT_LT(n.m_nCamp, NPC_CAMP_NUM);
        EXPECT_GE(n.m_nDir, 0);
        EXPECT_LT(n.m_nDir, 64);
        EXPECT_GE(n.m_nSeries, 0);
        EXPECT_LT(n.m_nSeries, NPC_SERIES_NUM);
        EXPECT_GE(n.m_nLevel, 1);
        EXPECT_LE(n.m_nLevel, 255);
        EXPECT_GE(n.m_nFrames, 0);
        // Cell and offset are checked only on the map. A region is 512 units wide, 16 cells of 32.
        if (n.m_nRegion >= 0) {
            EXPECT_GE(n.m_nCellX, 0);
            EXPECT_LT(n.m_nCellX, 16);
            EXPECT_GE(n.m_nFineX, 0);
            EXPECT_LT(n.m_nFineX, 32 * 1024);
        }
    }
    EXPECT_GE(Holders(), 0);
    // Either the character is gone and holds nothing, or it holds one cell; more would be a cell
    // not given back on one of the moves.
    EXPECT_LE(Holders(), 1);
}

}  // namespace
