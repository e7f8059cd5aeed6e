// The client-side AI on small scripted situations: waiting and resting,
// walking home, noticing and fleeing the client player, the wandering modes,
// the partner hand-off, the client player's approach, and the AI files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISkillModule.h"
#include "engine/KRandom.h"
#include "npc/KNpcAI.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcRelation.h"
#include "skill_world.h"

namespace {

struct FakeAutoPlay : IAutoPlayModule {
    int Pulse() override { return calls.push_back("pulse"), pulse; }
    int UpdateFollow() override { return calls.push_back("follow"), follow; }
    int UpdateFight() override { return calls.push_back("fight"), fight; }
    void AssignPartnerPickup(KNpc&, int everyTick) override { calls.push_back("pickup" + std::to_string(everyTick)); }
    void RecordTargetPosition(int npc) override { calls.push_back("target" + std::to_string(npc)); }
    int GetAutoAiOption(int option) override { return option == 16 ? groupPeers : 0; }
    std::vector<std::string> calls;
    int pulse = 0, follow = 0, fight = 0, groupPeers = 0;
};

struct FakePlayer : IPlayerModule {
    int ClientNpc() override { return 1; }
    int IsRunMode(KNpc&) override { return running; }
    void SetSelectedNpc(int npc) override { selected = npc; }
    void RequestInteract(int npc) override { interacted = npc; }
    int running = 0, selected = -1, interacted = 0;
};

struct FakeSkills : ISkillModule {
    int GetSkillLevel(KNpc&, int) override { return 1; }
    int GetSkillRange(int, int, int) override { return range; }
    int range = 0;
};

// g_Random(2) answers 0 after an odd seed and 1 after an even one.
void NextCoin(int value) { g_RandomSeed(value ? 2 : 1); }

class NpcAI : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        g_Modules.autoPlay = &autoPlay;
        g_Modules.player = &player;
        g_InitRelations();
    }
    // A wandering character of kind 4 at (x, y) with home at the same point.
    KNpc& Wanderer(int i, int x, int y, int mode) {
        KNpc& n = Place(i, x, y);
        n.m_nKind = 4;
        n.m_nHomeX = x;
        n.m_nHomeY = y;
        n.m_WalkSpeed.base = n.m_WalkSpeed.total = 10;
        KNpcAISetting s;
        s.mode = mode;
        s.period = 20;
        s.visionRadius = 400;
        s.activeRadius = 300;
        n.m_AI.Setup(s);
        return n;
    }
    FakeAutoPlay autoPlay;
    FakePlayer player;
    FakeSkills skills;
};

TEST(NpcAITurn, TurnsWrapAroundTheCircle) {
    struct Case {
        int dir, t, out;
    } cases[] = {{62, 5, 3}, {2, -5, 61}, {0, -64, 0}, {10, 64, 10}, {5, -200, 61}, {63, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(KNpcAI::TurnedDirection(c.dir, c.t), c.out) << c.dir << " " << c.t;
}

TEST_F(NpcAI, TemplatesAndPartnersTakeOnlyTheirSmallSteps) {
    KNpc& statue = Wanderer(2, 600, 600, 0);
    link.frame = 100;
    EXPECT_EQ(statue.m_AI.Activate(), 1);
    EXPECT_EQ(statue.m_AI.m_uNextTick, 120u);
    EXPECT_EQ(statue.m_Command.id, cmd_none);
    EXPECT_EQ(statue.m_AI.m_Params[KNpcAI::WAIT_COUNT], 0);

    KNpc& pet = Wanderer(3, 600, 600, 21);
    pet.m_nKind = kind_partner;
    pet.m_AI.Activate();  // a due tick: both calls, 0 first
    link.frame = 101;
    pet.m_AI.Activate();  // not due: the every-tick call only
    EXPECT_EQ(autoPlay.calls, (std::vector<std::string>{"pickup0", "pickup1", "pickup1"}));
    EXPECT_EQ(pet.m_Command.id, cmd_none);
}

TEST_F(NpcAI, WaitsItsLimitThenRestsOrDecides) {
    KNpc& n = Wanderer(2, 600, 600, 12);
    n.m_AI.m_Params[KNpcAI::WAIT_LIMIT] = 12;
    for (int call = 1; call <= 12; ++call) {
        EXPECT_EQ(n.m_AI.Activate(), 1) << call;
        EXPECT_EQ(n.m_Command.id, cmd_none) << call;
    }
    // The 13th call decides: a rest of 5 ticks on heads ...
    NextCoin(1);
    EXPECT_EQ(n.m_AI.Activate(), 0);
    EXPECT_EQ(n.m_AI.m_Params[KNpcAI::WAIT_LIMIT], 5);
    EXPECT_EQ(n.m_AI.m_Params[KNpcAI::WAIT_COUNT], 0);
    EXPECT_EQ(n.m_Command.id, cmd_none);
    for (int call = 1; call <= 5; ++call) n.m_AI.Activate();
    // ... and a walk of the drawn distance on tails (P0 = 50, P1 = 0: 50).
    n.m_AI.m_Params[0] = 50;
    NextCoin(0);
    EXPECT_EQ(n.m_AI.Activate(), 1);
    EXPECT_EQ(n.m_Command.id, cmd_walk);
    EXPECT_EQ(n.m_AI.m_Params[KNpcAI::WAIT_LIMIT], 50 / 10);
    const int d = n.m_nDir;
    EXPECT_EQ(n.m_Command.a, 600 - 50 * g_DirCosTable[d]);
    EXPECT_EQ(n.m_Command.b, 600 - 50 * g_DirSinTable[d]);
    // Mode 12 hovers at P6 - 4 .. P6.
    EXPECT_GE(n.m_nHeight, -4);
    EXPECT_LE(n.m_nHeight, 0);
}

TEST_F(NpcAI, WalksHomeBeyondItsRadiusUntilHalfwayBack) {
    KNpc& n = Wanderer(2, 600, 600, 99);
    n.m_AI.m_nActiveRadius = n.m_AI.m_nReturnRadius = 100;
    struct Step {
        int homeX;  // the home point moves instead of the character
        int result, returnRadius;
    } steps[] = {{600 + 90, 0, 100}, {600 + 150, 1, 50}, {600 + 80, 1, 50}, {600 + 40, 0, 100}, {600 + 80, 0, 100}};
    for (const Step& s : steps) {
        n.m_nHomeX = s.homeX;
        n.m_Command = KNpcCommandRec{};
        n.m_AI.m_nTargetNpc = 7;
        EXPECT_EQ(n.m_AI.ReturnHome(), s.result) << s.homeX;
        EXPECT_EQ(n.m_AI.m_nReturnRadius, s.returnRadius) << s.homeX;
        if (s.result) {
            EXPECT_EQ(n.m_Command.id, cmd_walk);
            EXPECT_EQ(n.m_Command.a, s.homeX);
            EXPECT_EQ(n.m_AI.m_nTargetNpc, 0);
        } else {
            EXPECT_EQ(n.m_Command.id, cmd_none);
        }
    }
    // A mode above 17 rests or walks home but takes no step of its own.
    n.m_nHomeX = 600;
    NextCoin(0);
    EXPECT_EQ(n.m_AI.Activate(), 1);
    EXPECT_EQ(n.m_Command.id, cmd_none);
}

TEST_F(NpcAI, NoticesARunningPlayerFartherThanAWalkingOne) {
    KNpc& me = Place(1, 600, 600, true);
    KNpc& n = Wanderer(2, 700, 600, 13);
    n.m_AI.m_nNoticeDistance = 300;
    EXPECT_EQ(n.m_AI.GetNoticedPlayer(), 0);  // 16 * 100^2 is not below 300^2
    player.running = 1;
    EXPECT_EQ(n.m_AI.GetNoticedPlayer(), 1);
    n.m_AI.m_nVisionRadius = 100;
    EXPECT_EQ(n.m_AI.GetNoticedPlayer(), 0);  // not within the vision radius
    player.running = 0;
    n.m_AI.m_nVisionRadius = 400;
    n.m_AI.m_nNoticeDistance = 401;
    EXPECT_EQ(n.m_AI.GetNoticedPlayer(), 1);
    // A player off the map is never near.
    me.LeaveMap();
    player.running = 1;
    EXPECT_EQ(n.m_AI.GetNoticedPlayer(), 0);
}

TEST_F(NpcAI, FleesTheWayThePlayerFaces) {
    KNpc& me = Place(1, 600, 600, true);
    me.SetDirection(16);
    player.running = 1;
    KNpc& n = Wanderer(2, 700, 600, 13);
    n.m_AI.m_Params[0] = 40;
    n.m_AI.m_Params[6] = 90;
    n.m_WalkSpeed.base = 30;
    EXPECT_EQ(n.m_AI.RunMode(), 0);
    EXPECT_EQ(n.m_nDir, 16);
    EXPECT_EQ(n.m_AI.m_Params[KNpcAI::WAIT_LIMIT], 3);  // 90 / base speed 30
    EXPECT_EQ(n.m_Command.id, cmd_walk);
    EXPECT_EQ(n.m_Command.a, 700 - 90 * g_DirCosTable[16]);
    EXPECT_EQ(n.m_Command.b, 600 - 90 * g_DirSinTable[16]);
    // A base speed of 0 is not divided by; mode 16 flees with the same rule.
    n.m_WalkSpeed.base = 0;
    n.m_AI.m_nMode = 16;
    EXPECT_EQ(n.m_AI.RunMode(), 1);
    EXPECT_EQ(n.m_AI.m_Params[KNpcAI::WAIT_LIMIT], 0);
    // Nobody near: mode 13 walks straight on.
    player.running = 0;
    n.m_AI.m_nMode = 13;
    n.SetDirection(8);
    EXPECT_EQ(n.m_AI.RunMode(), 1);
    EXPECT_EQ(n.m_nDir, 8);
    EXPECT_EQ(n.m_Command.a, 700 - 40 * g_DirCosTable[8]);
    // Other modes do nothing.
    n.m_Command = KNpcCommandRec{};
    n.m_AI.m_nMode = 99;
    EXPECT_EQ(n.m_AI.RunMode(), 1);
    EXPECT_EQ(n.m_Command.id, cmd_none);
}

TEST_F(NpcAI, TheClientPlayerStepFollowsAutoPlay) {
    KNpc& me = Place(1, 600, 600, true);
    link.frame = 50;
    autoPlay.pulse = 1;
    EXPECT_EQ(me.m_AI.Activate(), 0);
    EXPECT_EQ(autoPlay.calls, (std::vector<std::string>{"pulse"}));
    autoPlay.calls.clear();
    autoPlay.pulse = 0;
    autoPlay.fight = 1;
    me.m_AI.Activate();
    EXPECT_EQ(autoPlay.calls, (std::vector<std::string>{"pulse", "follow", "fight"}));
    EXPECT_EQ(me.m_AI.m_uNextTick, 60u);
    autoPlay.calls.clear();
    autoPlay.follow = 1;
    link.frame = 60;
    me.m_AI.Activate();
    EXPECT_EQ(autoPlay.calls, (std::vector<std::string>{"pulse", "follow"}));
}

TEST_F(NpcAI, TheClientPlayerApproachesItsTarget) {
    LendNetClient();
    KNpc& me = Place(1, 600, 600, true);
    me.SetCurrentCamp(1);
    // A dialogue character near enough: talk, face each other, target done.
    KNpc& talker = Place(2, 650, 600);
    talker.m_nKind = kind_dialoger;
    me.m_AI.m_nTargetNpc = 2;
    me.m_AI.ActOnTargets();
    EXPECT_EQ(player.interacted, 2);
    EXPECT_EQ(me.m_AI.m_nTargetNpc, 0);
    // A dead target is dropped and unselected.
    KNpc& dead = Place(3, 650, 600);
    dead.m_nDoing = do_death;
    me.m_AI.ApproachNpc(3);
    EXPECT_EQ(player.selected, 0);
    // An open stall within reach: the view request goes out.
    KNpc& seller = Place(4, 620, 600);
    seller.m_nKind = kind_player;
    seller.m_nStall = 1;
    seller.m_dwID = 0xA1B2C3D4;
    net.sent.clear();
    me.m_AI.ApproachNpc(4);
    std::vector<uint8_t> p;
    for (const auto& sent : net.sent)
        if (!sent.empty() && sent[0] == 0x75) p = sent;
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0], 0x75);
    EXPECT_EQ(p[1] | (p[2] << 8), 7);
    EXPECT_EQ(p[3], 4);
    EXPECT_EQ(p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t(p[7]) << 24), 0xA1B2C3D4u);
    // An enemy: attack with the active skill (its range from the skill
    // module) when in range, then note the target's position.
    KNpc& wolf = Place(5, 640, 600);
    wolf.SetCurrentCamp(2);
    g_Modules.skills = &skills;
    me.m_nActiveSkill = 12;
    skills.range = 63;  // the cells are 64 apart: walk there
    me.m_AI.ApproachNpc(5);
    EXPECT_EQ(me.m_Command.id, cmd_walk);
    skills.range = 64;
    autoPlay.groupPeers = 1;
    link.notices.clear();
    me.m_AI.ApproachNpc(5);
    EXPECT_EQ(me.m_Command.id, cmd_skill);
    EXPECT_EQ(me.m_Command.a, 12);
    EXPECT_EQ(me.m_Command.b, -1);
    EXPECT_EQ(me.m_Command.c, 5);
    EXPECT_EQ(autoPlay.calls.back(), "target5");
    ASSERT_FALSE(link.notices.empty());
    EXPECT_EQ(link.notices.back().id, NTF_SKILL_GROUP_PEERS);
}

// A character revived while it fought comes back idle, whoever revives it
// and whether or not the client saw it fall: no target, no queued cast, no
// walk after the old enemy.  Killed, it aims at nothing while it lies dead.
// Its AI is asked on while it lies dead, as the frames go on.
TEST_F(NpcAI, ARevivedClientPlayerDoesNotTakeUpTheOldFight) {
    LendNetClient();
    g_Modules.skills = &skills;
    struct Revive {
        const char* what;
        void (*revive)(KNpc&);
    } const revives[] = {
        {"the server revives it", [](KNpc& me) { me.OnServerCommand(cmd_revive, 0, 0, 0, 0); }},
        {"its own revive command", [](KNpc& me) {
             me.SendCommand(cmd_revive);
             me.ExecuteCommand(1);
         }},
    };
    for (const Revive& r : revives) {
        // Seen to fall first, or revived with no fall the client saw.
        for (const bool fell : {true, false}) {
            for (const int range : {200, 10}) {  // the enemy within reach, or to walk after
                SCOPED_TRACE(std::string(r.what) + (fell ? ", after its death" : ", no death seen") +
                             ", skill range " + std::to_string(range));
                skills.range = range;
                KNpc& me = Place(1, 600, 600, true);
                me.SetCurrentCamp(1);
                me.m_nActiveSkill = 12;
                KNpc& wolf = Place(5, 640, 600);
                wolf.SetCurrentCamp(2);
                // The left click on the wolf made it the target.
                me.m_nAttackTarget = 5;
                me.m_AI.m_nTargetNpc = 5;
                me.m_AI.ActOnTargets();
                ASSERT_EQ(me.m_Command.id, range == 200 ? cmd_skill : cmd_walk) << "it fights";
                // A sword to pick up on the way.
                me.m_AI.m_nTargetObj = 3;
                if (fell) {
                    me.OnServerCommand(cmd_death, 0, 0, 0, 0);
                    ASSERT_TRUE(me.IsDead());
                    EXPECT_EQ(me.m_nAttackTarget, 0) << "it still aims at the wolf while dead";
                    EXPECT_EQ(me.m_AI.m_nTargetNpc, 0) << "its AI still goes for the wolf while dead";
                    EXPECT_EQ(me.m_AI.m_nTargetObj, 0) << "its AI still goes for the sword while dead";
                    me.m_AI.ActOnTargets();
                }
                net.sent.clear();
                r.revive(me);
                EXPECT_EQ(me.m_nDoing, do_stand);
                EXPECT_EQ(me.m_nAlive, 1);
                EXPECT_EQ(me.m_nAttackTarget, 0);
                EXPECT_EQ(me.m_AI.m_nTargetNpc, 0);
                EXPECT_EQ(me.m_AI.m_nTargetObj, 0);
                for (int frame = 0; frame < 3; ++frame) {
                    me.m_AI.ActOnTargets();
                    me.ExecuteCommand(1);
                }
                EXPECT_EQ(me.m_Command.id, cmd_none);
                EXPECT_EQ(me.m_nDoing, do_stand) << "it took up the fight again";
                EXPECT_TRUE(net.sent.empty()) << "a request went out after the revive";
            }
        }
    }
}

TEST_F(NpcAI, AIFilesKeepTheirTriggers) {
    Folder().Write("\\settings\\ai\\empty.ini", "[Other]\r\nX=1\r\n");
    Folder().Write("\\settings\\ai\\wolf.ini",
                   "[Main]\r\nFindTarget=3\r\n[Spring2]\r\nEnemyCount=4\r\nInterval=30\r\nLifePercent=50\r\n"
                   "Shouting=Grr\r\nCastSkill2=77\r\nSkillLevel2=9\r\nChangeTarget=1\r\nFrequency=40\r\n");
    g_NpcAIFiles.clear();
    EXPECT_EQ(g_AddNpcAIFile("\\settings\\ai\\missing.ini"), -1);
    EXPECT_EQ(g_AddNpcAIFile("\\settings\\ai\\empty.ini"), 1);
    EXPECT_EQ(g_AddNpcAIFile("\\settings\\ai\\wolf.ini"), 2);
    EXPECT_EQ(g_AddNpcAIFile("\\settings\\ai\\wolf.ini"), 3);  // loaded again, a new entry
    ASSERT_EQ(g_NpcAIFiles.size(), 3u);
    const KNpcAIFile& empty = *g_NpcAIFiles[0];
    ASSERT_EQ(empty.springs.size(), 99u);
    for (const KNpcAISpring& s : empty.springs) {
        EXPECT_TRUE(s.conditions.empty());
        EXPECT_EQ(s.interval, 0);
        EXPECT_EQ(s.frequency, 100);
        EXPECT_EQ(s.skills[0], -1);
        EXPECT_EQ(s.skillLevels[2], 1);
        EXPECT_EQ(s.changeTarget, -1);
    }
    const KNpcAIFile& wolf = *g_NpcAIFiles[1];
    EXPECT_EQ(wolf.findTarget, 3);
    const KNpcAISpring& s = wolf.springs[2];
    const std::vector<std::pair<int32_t, int32_t>> conditions = {{1, 30}, {4, 50}, {5, 4}};
    EXPECT_EQ(s.conditions, conditions);  // in the table's key order
    EXPECT_EQ(s.interval, 30);
    EXPECT_EQ(s.frequency, 40);
    EXPECT_EQ(s.shouting, "Grr");
    EXPECT_EQ(s.skills[1], 77);
    EXPECT_EQ(s.skillLevels[1], 9);
    EXPECT_EQ(s.changeTarget, 1);
    g_NpcAIFiles.clear();
}

}  // namespace
