// Skill states that carry attribute lists: put on, renewed, paused and
// resumed, replaced, ended by the countdown and removed, each time with the
// attributes following and the client's state bar told.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "npc/KNpcTemplate.h"
#include "core/iCoreShell.h"
#include "skill_world.h"
#include "ServerMessages.h"

namespace {

using skilltest::Table;

enum : int { kGuard = 70, kAura = 71, kOne = 72, kFour = 73, kNone = 74, kStay = 75 };

class NpcSkillStates : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        Table t;
        skilltest::SkillRow(t, kGuard, "Guard", {{"StateSpecialId", "12"}, {"StatePriority", "40"}});
        skilltest::SkillRow(t, kAura, "Aura", {{"IsAura", "1"}});
        skilltest::SkillRow(t, kOne, "One", {{"Kind", "1"}});
        skilltest::SkillRow(t, kFour, "Four", {{"Kind", "4"}});
        skilltest::SkillRow(t, kNone, "None", {{"Kind", "0"}});
        skilltest::SkillRow(t, kStay, "Stay", {{"StateSpecialId", "9"}, {"StateCanPause", "1"}});
        LoadTable(t);
        me = &Place(kMe, 784, 720, true);
        auto messages = callback.onNotify;
        callback.onNotify = [this, messages](int id, intptr_t a, intptr_t b) {
            if (id == 79) ++barTold;
            return messages(id, a, b);
        };
    }
    // fireres_p by v.
    static std::vector<KMagicAttrib> Fire(int v) { return {KMagicAttrib{119, {v, 0, 0}}}; }
    int Res() const { return me->m_DamageKinds[1].res; }
    int Add(int skill, int level, int v, int time, int force = 0, int paused = 0, int end = 0) {
        return me->AddSkillState(0, skill, level, Fire(v), time, force, 0, 0, 0, end, paused);
    }
    // One state of each kind: 1 (fire +1), 4 (+10), 0 (+100).
    void AddKinds() {
        Add(kOne, 1, 1, 50);
        Add(kFour, 1, 10, 50);
        Add(kNone, 1, 100, 50);
    }
    std::vector<int> Left() const {
        std::vector<int> ids;
        for (const auto& [id, s] : me->m_SkillStates) ids.push_back(id);
        return ids;
    }
    static constexpr int kMe = 5;
    KNpc* me = nullptr;
    int barTold = 0;
};

TEST_F(NpcSkillStates, AttributesFollowTheStateThroughItsLife) {
    ASSERT_EQ(Add(kGuard, 3, 10, 50), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(barTold, 1);
    EXPECT_TRUE(me->HasStateEffect(12));
    EXPECT_FALSE(me->HasStateEffect(13));
    int level = 0, time = 0, paused = -1;
    ASSERT_EQ(me->GetSkillStateInfo(kGuard, &level, nullptr, &time, nullptr, &paused), 1);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(time, 50);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(me->m_SkillStates[kGuard].endValue, 50) << "end value 0 becomes the time";

    // A lower level keeps the state, its time and its attributes.
    EXPECT_EQ(Add(kGuard, 2, 40, 5), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(me->m_SkillStates[kGuard].time, 50);
    // The same level renews; paused takes the attributes off but keeps it.
    EXPECT_EQ(Add(kGuard, 3, 10, 80, 0, 1), 1);
    EXPECT_EQ(Res(), 0);
    EXPECT_EQ(me->m_SkillStates[kGuard].time, 80);
    EXPECT_EQ(me->m_SkillStates[kGuard].paused, 1);
    EXPECT_EQ(Add(kGuard, 3, 10, 80, 0, 1), 1);
    EXPECT_EQ(Res(), 0) << "a paused state stays paused without taking off twice";
    EXPECT_EQ(Add(kGuard, 3, 10, 60), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(me->m_SkillStates[kGuard].paused, 0);
    // A higher level replaces: the old list off, the new one on.
    EXPECT_EQ(Add(kGuard, 4, 25, 60), 1);
    EXPECT_EQ(Res(), 25);
    // So does a forced lower one.
    EXPECT_EQ(Add(kGuard, 1, 4, 60, 1), 1);
    EXPECT_EQ(Res(), 4);
    EXPECT_EQ(me->m_SkillStates[kGuard].level, 1);

    // Time 0 for a present state: it ends at the next countdown, and only
    // then do its attributes go.
    EXPECT_EQ(Add(kGuard, 9, 100, 0), 1);
    EXPECT_EQ(Res(), 4);
    const int told = barTold;
    me->ProcessStates();
    EXPECT_EQ(me->m_SkillStates.count(kGuard), 0u);
    EXPECT_EQ(Res(), 0);
    EXPECT_GT(barTold, told);
}

TEST_F(NpcSkillStates, CountdownAndRemovalTakeTheAttributesOff) {
    ASSERT_EQ(Add(kGuard, 1, 7, 2), 1);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(Res(), 7) << tick;
        me->ProcessStates();
    }
    EXPECT_EQ(Res(), 0);
    EXPECT_TRUE(me->m_SkillStates.empty());
    // A paused state removed gives nothing back twice.
    ASSERT_EQ(Add(kGuard, 1, 7, 20, 0, 1), 1);
    EXPECT_EQ(Res(), 0);
    me->RemoveSkillState(kGuard);
    EXPECT_EQ(Res(), 0);
    ASSERT_EQ(Add(kGuard, 1, 7, 20), 1);
    me->RemoveSkillState(kGuard);
    EXPECT_EQ(Res(), 0);
    EXPECT_FALSE(me->HasStateEffect(12));
    // Ids outside 1..1999 are never removed.
    me->AddSkillState(2000, 1, 20, 0);
    for (int id : {2000, 0, -1}) me->RemoveSkillState(id);
    EXPECT_EQ(Left(), std::vector<int>{2000});
    me->ClearSkillStates();
    // An aura never ends by its end value.
    ASSERT_EQ(Add(kAura, 1, 3, 20, 0, 0, 9), 1);
    EXPECT_EQ(me->m_SkillStates[kAura].endValue, -1);
}

TEST_F(NpcSkillStates, UnknownSkillsAndEmptyListsAddNothing) {
    EXPECT_EQ(Add(99, 1, 5, 10), 0);
    EXPECT_EQ(Add(0, 1, 5, 10), 0);
    EXPECT_EQ(Add(2000, 1, 5, 10), 0);
    EXPECT_EQ(me->AddSkillState(0, kGuard, 1, {}, 10, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(me->m_SkillStates.empty());
    EXPECT_EQ(Res(), 0);
    EXPECT_EQ(barTold, 0);
    EXPECT_EQ(me->GetSkillStateInfo(kGuard, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(NpcSkillStates, KindMasksSelectTheStatesToRemove) {
    struct Case {
        int mask, invert;
        std::vector<int> left;
        int res;
    } cases[] = {
        {-1, 0, {}, 0},         {-1, 1, {kOne, kFour, kNone}, 111}, {0, 0, {}, 0},
        {0, 1, {kNone}, 100},   {4, 0, {kOne, kNone}, 101},         {4, 1, {kFour}, 10},
        {5, 0, {kNone}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.invert);
        AddKinds();
        const int told = barTold;
        EXPECT_EQ(me->RemoveStates(0, 0, c.mask, c.invert, 0, nullptr), c.left.size() < 3 ? 1 : 0);
        EXPECT_EQ(Left(), c.left);
        EXPECT_EQ(Res(), c.res);
        EXPECT_EQ(barTold > told, c.left.size() < 3);
        me->RemoveStates(1, 0, -1, 0, 0, nullptr);
        ASSERT_EQ(Res(), 0);
    }
    // Permanent, marked and protected states stay when asked; the protected
    // are handed back; a state of a skill gone from the table goes anyway.
    Add(kOne, 1, 1, -1);
    me->AddSkillState(0, kFour, 1, Fire(10), 50, 0, 0, 0, 1, 0, 0);  // value c 1
    Add(kNone, 1, 100, 50);
    me->m_SkillStates[kNone].protect = 1;
    KStateNode& gone = me->m_SkillStates[99];
    gone.skillId = 99;
    gone.level = 1;
    gone.time = 30;
    std::vector<int> kept;
    EXPECT_EQ(me->RemoveStates(0, 1, -1, 0, 1, &kept), 1);
    EXPECT_EQ(Left(), (std::vector<int>{kOne, kFour, kNone}));
    EXPECT_EQ(kept, std::vector<int>{kNone});
    EXPECT_EQ(me->RemoveStates(1, 0, -1, 0, 0, nullptr), 1);
    EXPECT_TRUE(me->m_SkillStates.empty());
    EXPECT_EQ(Res(), 0);
}

TEST_F(NpcSkillStates, DeathAndRevivalKeepWhatTheirRulesKeep) {
    Add(kOne, 1, 1, 50);                                               // plain
    Add(kFour, 1, 10, -1);                                             // permanent
    me->AddSkillState(0, kNone, 1, Fire(100), 50, 0, 0, 0, 1, 0, 0);  // marked by value c
    Add(kGuard, 1, 1000, 50);
    me->m_SkillStates[kGuard].protect = 1;
    ASSERT_EQ(Res(), 1111);
    me->DoDead();
    EXPECT_EQ(Left(), (std::vector<int>{kGuard, kFour, kNone}));
    EXPECT_EQ(Res(), 1110);
    // Revival takes the permanent and marked ones too, never the protected,
    // whose attributes stay in the rebuilt totals until it ends.
    me->RestoreAfterRevive();
    EXPECT_EQ(Left(), std::vector<int>{kGuard});
    EXPECT_EQ(Res(), 1000);
    me->RemoveSkillState(kGuard);
    EXPECT_EQ(Res(), 0);
}

TEST_F(NpcSkillStates, TheStateBarCancelsOrPausesWhatTheSkillAllows) {
    LendNetClient();
    g_Player[1].m_nIndex = kMe;
    me->AddSkillState(0, kGuard, 1, Fire(1), 50, 0, 3, 0, 0, 0, 0);  // option 3, may do neither
    me->AddSkillState(0, kStay, 1, Fire(1), 50, 0, 1, 0, 0, 0, 0);   // may pause
    Add(kOne, 1, 1, 50);                                              // option 0
    const uint32_t guard = (kGuard << 16) | 12, stay = (kStay << 16) | 9;
    struct Case {
        const char* what;
        uint32_t key;
        int cancel;
        int mode;  // -1: nothing sent
        bool told;
    } cases[] = {
        {"pause a running state", stay, 0, 1, false},
        {"cancel what may not be cancelled", stay, 1, -1, true},
        {"pause what may not be paused", guard, 0, -1, true},
        {"a state without an option value", uint32_t(kOne << 16), 1, -1, false},
        {"a key whose effect does not match", (kStay << 16) | 8, 0, -1, false},
        {"a state without a skill", 0xFFFF0009u, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.sent.clear();
        messages.clear();
        EXPECT_EQ(g_Player[1].RequestCancelState(c.key, c.cancel), c.mode >= 0 ? 1 : 0);
        EXPECT_EQ(messages.size(), c.told ? 1u : 0u);
        if (c.mode < 0) {
            EXPECT_TRUE(net.sent.empty());
            continue;
        }
        ASSERT_EQ(net.sent.size(), 1u);
        const std::vector<uint8_t>& sent = net.sent[0];
        ASSERT_EQ(sent.size(), 14u);
        EXPECT_EQ(sent[0], 0x69);
        EXPECT_EQ(std::vector<uint8_t>(sent.end() - 5, sent.end()),
                  (std::vector<uint8_t>{uint8_t(kStay), 0, 0, 0, uint8_t(c.mode)}));
    }
    // A paused state asks to run again.
    me->m_SkillStates[kStay].paused = 1;
    net.sent.clear();
    EXPECT_EQ(g_Player[1].RequestCancelState(stay, 0), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].back(), 0);
    g_Player[1].m_nIndex = 0;
    EXPECT_EQ(g_Player[1].RequestCancelState(stay, 0), 0) << "unbound";
}

TEST_F(NpcSkillStates, StateEffectsKeepTimeValueAndPriority) {
    me->AddStateEffect(30);
    me->SetStateEffect(31, 2, 8, 4);
    const KStateGraphicsNode& endless = me->m_StateEffects.at(30);
    EXPECT_EQ(endless.time, INT32_MAX);
    EXPECT_EQ(endless.value, -1);
    EXPECT_EQ(endless.priority, 100);
    // Setting a present effect updates it in place.
    me->SetStateEffect(31, 1, 9, 6);
    const KStateGraphicsNode& shown = me->m_StateEffects.at(31);
    EXPECT_EQ(shown.time, 1);
    EXPECT_EQ(shown.value, 9);
    EXPECT_EQ(shown.priority, 6);
    me->SetStateEffect(0, 5, 5, 5);
    EXPECT_EQ(me->m_StateEffects.size(), 2u);
    for (int tick = 0; tick < 3; ++tick) me->ProcessStates();
    EXPECT_FALSE(me->HasStateEffect(31));
    EXPECT_TRUE(me->HasStateEffect(30));
    me->RemoveStateEffect(30);
    EXPECT_FALSE(me->HasStateEffect(30));

    // What the body shows: effects with their priority, skill states with
    // their skill's; a paused state shows nothing; an effect already set
    // keeps its own priority.
    me->SetStateEffect(33, -1, -1, 7);
    Add(kGuard, 1, 1, 50);
    Add(kStay, 1, 1, 50, 0, 1);
    EXPECT_EQ(me->DrawnEffects(), (std::map<int, int>{{12, 40}, {33, 7}}));
    me->SetStateEffect(12, -1, -1, 3);
    EXPECT_EQ(me->DrawnEffects().at(12), 3);
}

TEST_F(NpcSkillStates, TransformChangesTheBodyAndUndoRestoresIt) {
    // The least an NPC set needs to start.
    const std::pair<const char*, const char*> files[] = {
        {"\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\tLife\tWalkSpeed\tRunSpeed\tAttackSpeed\tCastSpeed\n"},
        {"\\settings\\fightskill\\stateeffect.txt", "Id\tPosType\n"},
        {"\\settings\\player\\res\\player_act.txt", "Name\nnone\nsit\nstand\n"},
        {"\\settings\\npc\\res\\npc_act.txt", "Name\nnone\nsit\nstand\n"},
        {"\\settings\\player\\res\\menu_state.txt", "State\tImage\n"},
        {"\\settings\\misc\\stall_adv.ini", "[Main]\r\nMaxStyle=0\r\n"},
        {"\\settings\\misc\\popo.ini", "[Main]\r\nPopoImage=\r\n"},
        {"\\Ui\\NpcBoBo.ini", "[Data]\r\nSelectImageNormal=\r\n"},
        {"\\settings\\npc\\res\\npc_type.txt", "Name\tCharacterType\tResFilePath\tStature\n"},
        {"\\settings\\npc\\res\\npc_res.txt", "Name\tnone\tsit\tstand\n"},
    };
    for (const auto& [path, text] : files) Folder().Write(path, text);
    Folder().Write("\\settings\\npc\\npcs.txt",
                   "Name\tId\tKind\tWalkSpeed\tRunSpeed\tLifeParam1\n"
                   "Bear\t1\t0\t3\t7\t900\n");
    Folder().Write("\\script\\npclevelscript\\npclevelscript.lua",
                   "function GetNpcKeyData(series, level, key, p1, p2, p3)\n"
                   "  if key == \"Life\" then return p1 end\n"
                   "  return 0\n"
                   "end\n");
    ASSERT_EQ(NpcSet.Init(), 1);
    struct Release {
        ~Release() { NpcSet.Release(); }
    } release;
    const KNpcTemplate* bear = NpcSet.GetTemplate(1, 0, 4);
    ASSERT_NE(bear, nullptr);
    me->m_nLevel = 4;
    me->m_WalkSpeed = {5, 1, 0, 0, 6};
    me->m_RunSpeed = {10, 2, 0, 0, 12};
    me->m_nLifeBase = me->m_nLifeMax = me->m_nLife = 500;
    me->m_nManaMax = 80;
    me->m_nMana = 20;
    AddKinds();
    me->m_SkillStates[kOne].protect = 1;
    me->m_nTransformFlags = 6;

    // A template that does not exist: the states of other kinds are gone,
    // the protected one keeps its attributes (it is still in the list and
    // takes them off when it ends), nothing else changes.
    EXPECT_EQ(me->Transform(2, 0), 0);
    EXPECT_EQ(Left(), (std::vector<int>{kOne, kFour}));
    EXPECT_EQ(Res(), 11);
    EXPECT_EQ(me->m_nTransformed, 0);
    EXPECT_EQ(me->m_WalkSpeed.total, 6);
    EXPECT_EQ(me->m_nLifeMax, 500);

    // Through the pending word, as the attribute leaves it: the template's
    // speeds and life, the protected state back on.
    me->m_nPendingTransform = (4 << 16) | 1;
    me->Activate();
    EXPECT_EQ(me->m_nPendingTransform, 0);
    EXPECT_EQ(me->m_nTransformed, 1);
    EXPECT_EQ(me->m_WalkSpeed.total, bear->m_nWalkSpeed);
    EXPECT_EQ(me->m_RunSpeed.total, bear->m_nRunSpeed);
    EXPECT_EQ(me->m_nLifeMax, bear->m_nLife);
    EXPECT_EQ(me->m_nLife, bear->m_nLife);
    EXPECT_EQ(Left(), (std::vector<int>{kOne, kFour}));
    EXPECT_EQ(Res(), 11);

    // Undone: bases back, mana full, the damage blocks at their bases.
    me->m_DamageKinds[2].damage = 9;
    me->m_DamageKinds[2].last = 3;
    me->m_nPendingTransform = -1;
    ++link.loop;  // the next world loop
    me->Activate();
    EXPECT_EQ(me->m_nTransformed, 0);
    EXPECT_EQ(me->m_WalkSpeed.total, 6);
    EXPECT_EQ(me->m_RunSpeed.total, 12);
    EXPECT_EQ(me->m_nLifeMax, 500);
    EXPECT_EQ(me->m_nLife, 500);
    EXPECT_EQ(me->m_nMana, 80);
    EXPECT_EQ(me->m_DamageKinds[2].damage, 0);
    EXPECT_EQ(me->m_DamageKinds[2].last, 100);
    EXPECT_TRUE(me->m_SkillStates.count(kOne));
    EXPECT_EQ(Res(), 1) << "the damage blocks start again from their bases; the kept state goes back on";
}

TEST_F(NpcSkillStates, TheServerGivesStatesWithTheirAttributes) {
    auto send = [this](const testkit::NpcSkillStateFields& f) {
        const testkit::Bytes m = testkit::NpcSkillState(f);
        Shell()->HandlePacket(m.data(), uint32_t(m.size()));
    };
    testkit::NpcSkillStateFields f;
    f.npcId = 1000u + kMe;
    f.skillId = kGuard;
    f.level = 2;
    f.valueC = 1;
    f.time = 40;
    f.endValue = 7;
    f.records = {{{119, 6, 0, 0}}, {{119, 3, 0, 0}}};
    send(f);
    ASSERT_EQ(me->m_SkillStates.count(kGuard), 1u);
    const KStateNode& s = me->m_SkillStates[kGuard];
    EXPECT_EQ(s.attribs.size(), 2u);
    EXPECT_EQ(s.valueC, 1);
    EXPECT_EQ(s.endValue, 7);
    EXPECT_EQ(s.caster, kMe);
    EXPECT_EQ(Res(), 9);
    // Paused by the server: still there, attributes off; level 0 removes.
    f.paused = 1;
    send(f);
    EXPECT_EQ(Res(), 0);
    EXPECT_EQ(me->m_SkillStates[kGuard].paused, 1);
    f.paused = 0;
    send(f);
    EXPECT_EQ(Res(), 9);
    f.level = 0;
    f.records.clear();
    send(f);
    EXPECT_TRUE(me->m_SkillStates.empty());
    EXPECT_EQ(Res(), 0);
}

}  // namespace
