// Auto-play fighting: targets, following, heals and assist skills, group
// skills, the route, revival and the pet beside its owner.
#include <gtest/gtest.h>

#include "auto_play_world.h"

namespace {

using namespace autoplaytest;

TEST_F(AutoPlayTest, TargetsAreChosenByDistanceSeriesAndKind) {
    struct Case {
        const char* what;
        std::function<void(std::vector<int>&)> place;  // the expected target first
        std::function<void()> options;
    } cases[] = {
        {"the nearer wolf",
         [&](std::vector<int>& n) {
             n.push_back(WolfEast(4));
             n.push_back(WolfEast(6));
         },
         [] {}},
        {"a boss is passed by when told",
         [&](std::vector<int>& n) {
             const int boss = WolfEast(2);
             g_Npc[boss].m_nBossMark = 1;
             n.insert(n.begin(), WolfEast(5));
         },
         [&] { ai().ignoreBosses = 1; }},
        {"no wolf behind the wall",
         [&](std::vector<int>& n) {
             WolfEast(10);  // across column 12
             n.insert(n.begin(), 0);
         },
         [] {}},
        {"any player before any wolf",
         [&](std::vector<int>& n) {
             WolfEast(2);
             n.insert(n.begin(), PlayerEast(6, 2));
         },
         [&] { ai().attackPlayers = 1; }},
        {"a player of the preferred series before a nearer one",
         [&](std::vector<int>& n) {
             PlayerEast(3, 2);
             n.insert(n.begin(), PlayerEast(6, 4));
         },
         [&] {
             ai().attackPlayers = 1;
             ai().seriesFilter = 1;
             ai().preferredSeries = 4;
         }},
        {"nothing without the switches",
         [&](std::vector<int>& n) {
             WolfEast(2);
             PlayerEast(3, 2);
             n.insert(n.begin(), 0);
         },
         [&] {
             ai().attackPlayers = 0;
             ai().attackNpcs = 0;
         }},
    };
    for (const Case& c : cases) {
        ai().Reset();
        ai().rangeLimit = 2000;
        for (int i = 1; i < MAX_NPC; ++i)
            if (i != me && NpcSet.IsUsed(i)) NpcSet.Remove(i);
        std::vector<int> placed;
        c.place(placed);
        c.options();
        EXPECT_EQ(ai().FindTarget(), placed.front()) << c.what;
    }
}

TEST_F(AutoPlayTest, ATargetThatNeverLosesLifeIsGivenUpAndRemembered) {
    const int wolf = WolfEast(3);
    // New, then 17 checks without a drop: the eighteenth gives it up.
    for (int i = 0; i < 17; ++i) ASSERT_EQ(ai().CheckTarget(wolf), 1) << i;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    EXPECT_EQ(ai().CheckTarget(wolf), 0) << "remembered";
    g_Now += 2999;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    g_Now += 1;
    const int other = WolfEast(4);
    EXPECT_EQ(ai().CheckTarget(other), 1) << "another becomes the current target";
    EXPECT_EQ(ai().CheckTarget(wolf), 1) << "forgotten after 3000 ms";
    // A drop of its life sets the counter to 10: six more checks without a
    // drop keep it, the seventh gives it up.
    g_Npc[wolf].m_nLife = 90;
    EXPECT_EQ(ai().CheckTarget(wolf), 1);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(ai().CheckTarget(wolf), 1) << i;
    EXPECT_EQ(ai().CheckTarget(wolf), 0);
    // A player is dropped, not remembered.
    const int rival = PlayerEast(2, 1);
    for (int i = 0; i < 17; ++i) ai().CheckTarget(rival);
    EXPECT_EQ(ai().CheckTarget(rival), 0);
    EXPECT_EQ(ai().targets.current, 0);
    EXPECT_EQ(ai().CheckTarget(rival), 1);
    // Dead, unknown and no characters at all.
    g_Npc[rival].m_nDoing = do_death;
    for (int n : {rival, 0, -3, 300}) EXPECT_EQ(ai().CheckTarget(n), 0) << n;
}

TEST_F(AutoPlayTest, TheAnchorLimitsTargetsExceptStraightAlongAnAxis) {
    ai().activeRadius = 100;
    Me().GetMapPos(&ai().anchorX, &ai().anchorY);
    const int east = WolfEast(8);  // 256 units east, the same row
    const int diagonal = Place(kOx + 7 * 32 + 16, kOy + 20 * 32 + 16, 0xFFFF0000u | 10u, kind_normal, 5);
    EXPECT_EQ(ai().CanAttack(east), 1);
    EXPECT_EQ(ai().CanAttack(diagonal), 0);
    ai().stayNearAnchor = 0;
    EXPECT_EQ(ai().CanAttack(diagonal), 1);
    EXPECT_FALSE(callback.Notifications(NTF_SELECT_NPC).empty()) << "an accepted target is selected";
    // Friends, the dead and what lies beyond the range limit are refused.
    const int friendly = Place(kOx + 5 * 32, kOy + 16 * 32, 0xFFFF0000u | 10u, kind_normal, 1);
    g_Npc[east].m_nDoing = do_revive;
    ai().rangeLimit = 50;
    for (int n : {friendly, east, diagonal}) EXPECT_EQ(ai().CanAttack(n), 0) << n;
}

TEST_F(AutoPlayTest, TheGameLoopFindsATargetAndSelectsIt) {
    const int near = WolfEast(5);
    WolfEast(9);
    ai().SetEnabled(1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, near);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, near);
    // Suspended, the step is taken by auto-play and nothing changes.
    Me().m_AI.m_nTargetNpc = 0;
    ai().SetSuspended(1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    ai().SetSuspended(0);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, near);
    // A target out of the range limit is let go.
    ai().rangeLimit = 10;
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
}

TEST_F(AutoPlayTest, FollowingAPlayerMakesHimTheTargetUntilNearEnough) {
    const int leader = PlayerEast(8, 1);
    std::strcpy(g_Npc[leader].m_szName, "Lead");
    std::strcpy(ai().followName, "Lead");
    ai().follow = 1;
    ai().SetEnabled(1);
    EXPECT_EQ(ai().UpdateFollow(), 1);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, leader);
    int x, y;
    g_Npc[leader].GetMapPos(&x, &y);
    EXPECT_EQ(ai().anchorX, x);
    EXPECT_EQ(Me().m_AI.m_nVisionRadius, 300);
    // Near enough: fighting goes on.
    ai().followRange = 400;
    EXPECT_EQ(ai().UpdateFollow(), 0);
    // Beyond the range limit: not followed.
    ai().rangeLimit = 100;
    EXPECT_EQ(ai().UpdateFollow(), 0);
    EXPECT_EQ(Me().m_AI.m_nVisionRadius, ai().activeRadius);
    std::strcpy(ai().followName, "Nobody");
    EXPECT_EQ(ai().UpdateFollow(), 0);
}

TEST_F(AutoPlayTest, GroupSkillsAreCastInReverseOrderEveryEighteenTicks) {
    PetOut();
    KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    const Bytes skillOn = {0xA6, 4, 0, 4, 1};
    DispatchServerMessage(skillOn.data(), static_cast<uint32_t>(skillOn.size()));
    ASSERT_EQ(pets.Switch(KPlayerPartnerCtrl::sw_auto_skill), 1);
    g_Player[1].m_cFaction.SetFaction(2);
    g_Modules.autoPlay->SetAutoAiOption(54, 31, 32);
    ASSERT_EQ(ai().skillQueue, (std::vector<int>{31, 32}));
    Me().m_AI.m_nTargetNpc = 9;
    callback.Clear();
    for (int i = 0; i < 40; ++i) {
        g_SubWorldSet.m_nLoopRate = static_cast<uint32_t>(i);
        ai().PlayerTick();
    }
    std::vector<std::pair<intptr_t, intptr_t>> cast;
    for (const auto& c : callback.Notifications(NTF_SHORTCUT_SKILL_USE)) cast.emplace_back(c.param1, c.param2);
    EXPECT_EQ(cast, (std::vector<std::pair<intptr_t, intptr_t>>{{32, 9}, {31, 9}}));
    // Out of fight mode the queue is emptied.
    g_Modules.autoPlay->SetAutoAiOption(54, 31, 32);
    Me().m_nFightMode = 0;
    ai().PlayerTick();
    EXPECT_TRUE(ai().skillQueue.empty());
}

TEST_F(AutoPlayTest, HealsAndAssistSkillsAreCastOnThePatientByFaction) {
    constexpr int kHeal = 21, kBuff = 22, kBolt = 23, kFire = 24;
    skilltest::Table t;
    SkillRow(t, kHeal, "Heal", {{"SkillType", "0"}});
    SkillRow(t, kBuff, "Buff", {{"SkillType", "0"}});
    SkillRow(t, kBolt, "Bolt", {{"SkillType", "0"}, {"AttackRadius", "500"}});
    SkillRow(t, kFire, "Fire", {{"SkillType", "0"}});
    skilltest::LoadSkills(Folder(), t.Text());
    KNpcSkillList& skills = g_NpcSkillList(me);
    for (int id : {kHeal, kBuff, kBolt, kFire}) ASSERT_TRUE(skills.AddSkill(id, 1, 0, -1, 0)) << id;
    g_Player[1].m_cFaction.SetFaction(3);
    ai().reviveSkill = kHeal;
    ai().heal = 1;
    ai().assist = 0;
    ai().SetEnabled(1);
    const auto castOn = [&](int skill, int target) {
        return Me().m_Command.id == cmd_skill && Me().m_Command.a == skill && Me().m_Command.c == target;
    };

    // The player below the heal percent is the patient.
    Me().m_nLife = 400;
    Me().m_AI.m_nTargetNpc = 7;
    ai().Pulse();
    EXPECT_TRUE(castOn(kHeal, me));
    EXPECT_EQ(Me().m_nActiveSkill, kHeal);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(ai().wait, 3);
    // Healthy, with team healing: the hurt member in reach.
    Me().m_nLife = 1000;
    Me().m_Command = {};
    ai().wait = 0;
    ai().healTeam = 1;
    const int mate = PlayerEast(4, 1);
    g_Npc[mate].m_nTeamMember = 1;
    g_Npc[mate].m_nLife = 30;
    ai().Pulse();
    EXPECT_EQ(Me().m_Command.id, 0) << "not in a team";
    g_Player[1].m_nTeamId = 2;
    ai().Pulse();
    EXPECT_TRUE(castOn(kHeal, mate));
    g_Player[1].m_nTeamId = 0;

    // Assist skills on oneself, one after another; an unknown one is passed.
    ai().heal = 0;
    ai().assist = 1;
    ai().assistSkills[0] = kBuff;
    ai().assistSkills[1] = 99;
    ai().assistSkills[2] = kBuff;
    ai().wait = 0;
    Me().m_Command = {};
    ai().Pulse();
    EXPECT_TRUE(castOn(kBuff, me));
    EXPECT_EQ(ai().assistIndex, 1);
    ai().wait = 0;
    ai().Pulse();
    EXPECT_EQ(ai().assistIndex, 2) << "99 is not known";
    // Other factions cast no assist skills.
    g_Player[1].m_cFaction.SetFaction(1);
    ai().wait = 0;
    ai().assistIndex = 0;
    Me().m_Command = {};
    ai().Pulse();
    EXPECT_EQ(Me().m_Command.id, 0);

    // The fighting skill: the left hand, or the right hand when told, with
    // the attack range capped.
    skills.SetLeftSkill(kBolt, 0);
    skills.SetRightSkill(kFire, 0);
    ai().limitAttackRadius = 1;
    ai().attackRadius = 200;
    ai().UseFightSkill();
    EXPECT_EQ(Me().m_nActiveSkill, kBolt);
    EXPECT_EQ(Me().m_nAttackRange, 200);
    g_Modules.autoPlay->SetAutoAiOption(11, 0, 1);
    EXPECT_EQ(Me().m_nActiveSkill, kFire);
}

TEST_F(AutoPlayTest, TheRouteWalksOneMapAtATimeAndEnds) {
    SubWorld[0].m_SubWorldID = 1;
    ai().route[1] = {1, kOx + 100, kOy + 100, 1};
    ai().route[2] = {2, 640, 640, 0};
    ai().autoPathOn = 1;
    g_SubWorldSet.m_nLoopRate = 17;
    ai().PlayerTick();
    EXPECT_EQ(ai().route.size(), 2u) << "only every 18th tick";
    g_SubWorldSet.m_nLoopRate = 18;
    ai().PlayerTick();
    EXPECT_EQ(ai().route.count(1), 0u) << "this map's step is taken";
    EXPECT_EQ(ai().autoPathOn, 1);
    ai().route.clear();
    ai().PlayerTick();
    EXPECT_EQ(ai().autoPathOn, 0) << "an empty route ends the walk";
}

TEST_F(AutoPlayTest, TheRevivalIsAskedForWhileDeadEveryThirtySixTicks) {
    PetOut();
    const Bytes skillOn = {0xA6, 4, 0, 4, 1};
    DispatchServerMessage(skillOn.data(), static_cast<uint32_t>(skillOn.size()));
    ai().autoRevive = 1;
    ai().SetEnabled(1);
    Me().m_nDoing = do_revive;
    callback.Clear();
    for (uint32_t t = 1; t <= 72; ++t) {
        g_SubWorldSet.m_nLoopRate = t;
        ai().PlayerTick();
    }
    EXPECT_EQ(callback.Notifications(NTF_REVIVE_2).size(), 2u);
    ai().autoRevive = 0;
    g_SubWorldSet.m_nLoopRate = 108;
    ai().PlayerTick();
    EXPECT_EQ(callback.Notifications(NTF_REVIVE_2).size(), 2u);
    Me().m_nDoing = do_stand;
}

TEST_F(AutoPlayTest, APetCalledOutStandsBesideItsOwnerAndRunsAfterHim) {
    PetOut();
    KNpc* pet = g_PartnerCtrl().GetCurrentPartner()->Npc();
    ASSERT_NE(pet, nullptr);
    EXPECT_GE(pet->m_nRegion, 0) << "out: on the map";
    EXPECT_EQ(pet->m_AI.m_nMode, 21);
    int ox, oy;
    Me().GetMapPos(&ox, &oy);
    Tick(40);
    int px, py;
    pet->GetMapPos(&px, &py);
    EXPECT_GT(px, ox) << "it ran east of its owner";
    EXPECT_LE(px, ox + 60);
    g_PartnerCtrl().CallOutCurrent(0, 0);
    EXPECT_LT(pet->m_nRegion, 0) << "withdrawn: off the map";
    Tick(5);
    EXPECT_TRUE(NpcSet.IsUsed(pet->m_nIndex)) << "kept while withdrawn";
}

TEST_F(AutoPlayTest, ATargetThatCannotBeHurtIsLeftOrSteppedAwayFrom) {
    ai().SetEnabled(1);
    ai().stayNearAnchor = 0;
    g_Player[1].m_nRunMode = 0;  // the steps follow the run mode: walking here
    const auto giveUp = [&](int wolf) {
        Me().m_AI.m_nTargetNpc = wolf;
        for (int i = 0; i < 17; ++i) ai().CheckTarget(wolf);  // the next check fails
    };
    // Full life and not fighting back: dropped with a pause and a random step.
    const int whole = WolfEast(3);
    giveUp(whole);
    ai().wait = 0;
    EXPECT_EQ(ai().UpdateFight(), 1);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_EQ(ai().wait, 18);
    EXPECT_EQ(Me().m_Command.id, cmd_walk) << "a random step";
    // Hurt but stuck: remembered with its place, and the player steps 400
    // units straight away from it.
    const int hurt = WolfEast(5, 60);
    giveUp(hurt);
    ai().wait = 0;
    Me().m_Command = {};
    EXPECT_EQ(ai().UpdateFight(), 1);
    EXPECT_EQ(ai().stuckTarget, hurt);
    int mx, my;
    Me().GetMapPos(&mx, &my);
    EXPECT_EQ(Me().m_Command.id, cmd_walk);
    EXPECT_EQ(Me().m_Command.a, mx - 400);
    EXPECT_EQ(Me().m_Command.b, my);
    // A boss is not stepped away from.
    const int boss = WolfEast(6, 60);
    g_Npc[boss].m_nBossMark = 1;
    giveUp(boss);
    ai().wait = 0;
    Me().m_Command = {};
    EXPECT_EQ(ai().UpdateFight(), 0);
    EXPECT_EQ(Me().m_Command.id, 0);
    // Nothing while waiting or out of fight mode.
    ai().wait = 3;
    EXPECT_EQ(ai().UpdateFight(), 0);
    ai().wait = 0;
    Me().m_nFightMode = 0;
    EXPECT_EQ(ai().UpdateFight(), 0);
}

}  // namespace
