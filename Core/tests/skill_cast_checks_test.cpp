// A character's skill list: learning, levels, cool-downs, the cast checks
// with their codes and messages, the cost, the hand skills and the lists
// the windows read.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "core/modules/IItemModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IPlayerModule.h"
#include "npc/KNpcRelation.h"
#include "map/KSubWorld.h"
#include "player/KPlayer.h"
#include "skill/KSkillNeighbours.h"
#include "platform/Win32Defs.h"
#include "skill_world.h"

namespace {

using skilltest::Table;

// TCVN3 texts of the messages.
const std::string kNoTarget = "Kh\xABng t\xD7m th\xCAy m\xF4" "c ti\xAAu.";
const std::string kWrongWeapon = "V\xF2 kh\xDD kh\xABng ph\xEF h\xEEp.";
const std::string kBroken = "V\xF2 kh\xDD \xAE\xB7 h\xAD h\xE1ng n\xC6ng.";
// The literal is split after the escape because a hex escape takes in every hex digit that
// follows: with the c joined on, it would be read as part of the character's code.
const std::string kForbidden = "Khu v\xF9" "c n\xB5y kh\xABng th\xD3 s\xF6 d\xF4ng k\xFC n\xA8ng.";
const std::string kNoMove = "Khu v\xF9" "c n\xB5y kh\xABng th\xD3 s\xF6 d\xF4ng di chuy\xD3n.";
const std::string kTooFar = "Kho\xB6ng c\xB8" "ch qu\xB8 xa.";
const std::string kNoMana = "N\xE9i l\xF9" "c kh\xABng \xAE\xF1!";
const std::string kNoLife = "Sinh l\xF9" "c kh\xABng \xAE\xF1!";
const std::string kNoSpecial = "<c=yel>\xA7\xB7 h\xD5t tr\xB9ng th\xB8i<c> \xA7\xB9o Ph\xB8p Ch\xA9n Gi\xB6i!";

// The order of these numbers matters to the window list test, which expects ids in ascending
// order. 13 is not used.
enum : int { kBolt = 10, kStrike = 11, kLeap = 12, kSword = 14, kLifeCost = 15, kStamina = 16, kSpecial = 17,
             kLeftOnly = 18, kRightAura = 19, kWeaponArt = 20, kBlow = 21, kBareBlow = 22 };

// Builds the skill table that SetUp loads. Costs, radii and cast times here are the numbers the
// tests calculate with, so changing a cell changes expected results further down.
Table Skills() {
    Table t;
    auto row = [&t](int id, const char* name, Table::Cells more) { skilltest::SkillRow(t, id, name, more); };
    // Radius 40, cost 5 and 30 frames per cast: the range cases, the mana cases and the click
    // tests depend on the first two.
    row(kBolt, "Bolt", {{"SkillType", "0"}, {"StartPosition", "2"}, {"AttackRadius", "40"}, {"CostValue", "5"},
                        {"SkillCostType", "0"}, {"TimePerCast", "30"}});
    row(kStrike, "Strike", {{"SkillType", "0"}, {"StartPosition", "2"}, {"TargetOnly", "1"}, {"AttackRadius", "100"}});
    row(kLeap, "Leap", {{"SkillType", "1"}, {"SkillForm", "9"}, {"AttackRadius", "200"}});
    row(kSword, "Sword", {{"SkillType", "0"}, {"StartPosition", "1"}, {"WeaponLimit", "2"}});
    row(kLifeCost, "Blood", {{"SkillType", "0"}, {"StartPosition", "1"}, {"CostValue", "30"}, {"SkillCostType", "2"}});
    row(kStamina, "Breath", {{"SkillType", "0"}, {"StartPosition", "1"}, {"CostValue", "1"}, {"SkillCostType", "1"}});
    row(kSpecial, "Scroll", {{"SkillType", "0"}, {"StartPosition", "1"}, {"SpecialCost", "1"}});
    row(kLeftOnly, "Left", {{"SkillType", "0"}, {"LRSkill", "1"}});
    row(kRightAura, "Aura", {{"SkillType", "2"}, {"LRSkill", "2"}, {"IsAura", "1"}});
    row(kWeaponArt, "Art", {{"SkillType", "7"}, {"WeaponSkill", "1"}, {"LRSkill", "2"}});
    // A blow of type 1 without a movement form: its cast fails at once and
    // no doing runs.  Once with its level script, once without level data.
    const Table::Cells blow = {{"SkillType", "1"}, {"TargetEnemy", "1"}, {"IsPhysical", "1"},
                               {"AttackRadius", "64"}, {"TimePerCast", "18"}};
    row(kBlow, "Blow", blow);
    // Goes straight to Row instead of through SkillRow, so the row holds just the cells listed
    // here and those of the blow.
    Table::Cells bare = {{"SkillId", std::to_string(kBareBlow)}, {"SkillName", "Bare"}, {"MaxLevel", "20"}};
    bare.insert(bare.end(), blow.begin(), blow.end());
    t.Row(bare);
    return t;
}

// The client's weapon as the item module would report it.
struct FakeItems : IItemModule {
    int EquippedWeaponKind() override { return kind; }
    // Limit 0 fits every weapon; otherwise the limit must equal the kind. Kind 1 therefore fails
    // the limit 2 of kSword, and kind 2 passes.
    int CheckWeaponKind(int limit) override { return limit == 0 || limit == kind; }
    int WeaponDurability() override { return durability; }
    int AutoExchangeWeapon(int) override { return exchange; }
    // Adds up the hand numbers instead of counting calls, so a total of 1 stands for a single
    // request for hand 1.
    void SendActiveSkill(int hand) override { sent += hand; }
    int kind = 1, durability = 10, exchange = 0, sent = 0;
};

// Relations that refuse one character.
struct FakeRelations : INpcModule {
    // Judges by the second character alone. With refused left at 0, every target except character
    // 0 is accepted.
    int RelationCheck(int, int b, int32_t, int32_t, int32_t) override { return b != refused; }
    int refused = 0;
};

class SkillCastChecks : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        LoadTable(Skills());
        g_Modules.items = &items;
        me = &Place(kMe, 768, 704, true);
        // Stands 32 to the right of the client character, which is within the 40 of kBolt.
        other = &Place(kOther, 800, 704);
        // The remaining skills of the table are left unlearnt; tests that need the hand skills,
        // the weapon art or the blows add them.
        for (int id : {kBolt, kStrike, kLeap, kSword, kLifeCost, kStamina, kSpecial}) List(kMe).AddSkill(id, 1, 0, 0, 0);
        List(kOther).AddSkill(kBolt, 1, 0, 0, 0);
    }
    static constexpr int kMe = 5, kOther = 6;
    FakeItems items;
    KNpc* me = nullptr;
    KNpc* other = nullptr;
};

TEST_F(SkillCastChecks, CodesAndMessagesOnATableOfTargetsSkillsAndStates) {
    FakeRelations relations;
    // The override is declared after the object it points to, so it ends first and the module
    // pointer never refers to a destroyed fake.
    ScopedOverride<INpcModule*> npcs(g_Modules.npcs, &relations);
    relations.refused = 9;
    Place(9, 780, 704);
    // With x at -1, y is the place of a target character; otherwise x and y are a point. The
    // client character stands at 768, 704, so x = 808 is 40 away and passes the radius of 40,
    // while 832 is 64 away and fails. Rows with two faults fix the order of the checks: cool-down
    // is reported before range, and a wrong weapon before a forbidden area.
    struct Case {
        const char* what;
        int skill, x, y;
        int blocked, forbidden, cooldown, weaponKind, durability, exchange;
        int code;
        std::string text;
    } cases[] = {
        {"not learnt", 99, 780, 704, 0, 0, 0, 1, 10, 0, -1, ""},
        {"target-only skill on a point", kStrike, 780, 704, 0, 0, 0, 1, 10, 0, CAST_NO_TARGET, kNoTarget},
        {"point with x = -2", kBolt, -2, 704, 0, 0, 0, 1, 10, 0, -1, ""},
        {"point with y < 0", kBolt, 780, -1, 0, 0, 0, 1, 10, 0, -1, ""},
        {"character 0", kBolt, -1, 0, 0, 0, 0, 1, 10, 0, -1, ""},
        {"character 256", kBolt, -1, 256, 0, 0, 0, 1, 10, 0, -1, ""},
        {"relation refused", kBolt, -1, 9, 0, 0, 0, 1, 10, 0, CAST_NO_TARGET, kNoTarget},
        {"forbidden", kBolt, 780, 704, 0, 1, 0, 1, 10, 0, CAST_FORBIDDEN, kForbidden},
        {"cool-down before range", kBolt, 2000, 704, 0, 0, 1, 1, 10, 0, CAST_COOLDOWN, ""},
        {"point 40 away in range", kBolt, 808, 704, 0, 0, 0, 1, 10, 0, CAST_OK, ""},
        {"same cell is distance 0", kBolt, 790, 710, 0, 0, 0, 1, 10, 0, CAST_OK, ""},
        {"point 64 away too far", kBolt, 832, 704, 0, 0, 0, 1, 10, 0, CAST_TOO_FAR, kTooFar},
        {"character 32 away in range", kBolt, -1, kOther, 0, 0, 0, 1, 10, 0, CAST_OK, ""},
        {"jump while unable to act", kLeap, 800, 704, 1, 0, 0, 1, 10, 0, CAST_CANNOT_MOVE, kNoMove},
        {"jump able to act", kLeap, 800, 704, 0, 0, 0, 1, 10, 0, CAST_OK, ""},
        {"wrong weapon", kSword, 780, 704, 0, 0, 0, 1, 10, 0, CAST_WRONG_WEAPON, kWrongWeapon},
        {"wrong weapon exchanged", kSword, 780, 704, 0, 0, 0, 1, 10, 1, CAST_OK, ""},
        {"weapon worn out", kSword, 780, 704, 0, 0, 0, 2, 0, 0, CAST_WEAPON_BROKEN, kBroken},
        {"weapon before forbidden", kSword, 780, 704, 0, 1, 0, 1, 10, 0, CAST_WRONG_WEAPON, kWrongWeapon},
        {"fitting weapon", kSword, 780, 704, 0, 0, 0, 2, 10, 0, CAST_OK, ""},
    };
    const int frame = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me->m_nBlocking = c.blocked;
        List(kMe).SetForbidden(c.skill, c.forbidden);
        // A cool-down case may cast again at frame 105 and is refused at 100. With a delay of 0
        // the next cast time is 100 itself, which already counts as ready.
        List(kMe).SetNextCastTime(c.skill, frame, c.cooldown ? 5 : 0);
        items.kind = c.weaponKind;
        items.durability = c.durability;
        items.exchange = c.exchange;
        EXPECT_EQ(List(kMe).CheckCastCode(c.skill, frame, c.x, c.y), c.code);
        // Emptied after CheckCastCode, so that just the messages of CheckCast are counted below.
        messages.clear();
        // CheckCast reduces the code to 1 or 0 and tells the player the reason. The code -1 and
        // the cool-down stay without a message.
        EXPECT_EQ(List(kMe).CheckCast(c.skill, frame, c.x, c.y), c.code == CAST_OK ? 1 : 0);
        if (c.text.empty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            // Has to stop the test on a mismatch, since the next line reads the first message.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.text);
        }
        // All cases share one skill list, so a flag or cool-down left behind would decide the next
        // case with the same skill.
        List(kMe).SetForbidden(c.skill, 0);
        List(kMe).SetNextCastTime(c.skill, 0, 0);
    }
    me->m_nBlocking = 0;
}

TEST_F(SkillCastChecks, OtherCharactersPassWithoutDistanceWeaponOrCooldown) {
    // Cool-down until frame 150, a forbidden flag and a point thousands of units away would each
    // stop the client character at frame 100. For another character only an invalid target, such
    // as character 0, still fails.
    List(kOther).SetNextCastTime(kBolt, 100, 50);
    List(kOther).SetForbidden(kBolt, 1);
    EXPECT_EQ(List(kOther).CheckCastCode(kBolt, 100, 5000, 5000), CAST_OK);
    EXPECT_EQ(List(kOther).CheckCastCode(kBolt, 100, -1, kMe), CAST_OK);
    EXPECT_EQ(List(kOther).CheckCastCode(kBolt, 100, -1, 0), -1);
    // The auto-play's question ignores the target but not the cool-down.
    EXPECT_EQ(List(kMe).CanCast(kBolt, 100, 0), 1);
    // The next cast time is 110: frame 109 is still too early, and 110 itself is allowed.
    List(kMe).SetNextCastTime(kBolt, 100, 10);
    EXPECT_EQ(List(kMe).CanCast(kBolt, 109, 0), 0);
    EXPECT_EQ(List(kMe).CanCast(kBolt, 110, 0), 1);
}

TEST_F(SkillCastChecks, CostIsCheckedThenPaidOnlyWhenItSucceeds) {
    me->m_nMana = 7;
    me->m_nLife = 40;
    // The rows run in order on the same mana and life, so each starts from what the previous one
    // left. Checking kBolt leaves mana at 7, paying takes 5 and leaves 2, and paying again fails
    // with 2 against 5 and takes nothing. Blood costs 30 life: 40 becomes 10, and the next check
    // fails. Breath is refused without a message.
    struct Case {
        int skill, pay, result, mana, life;
        std::string text;
    } cases[] = {
        {kBolt, 0, 1, 7, 40, ""},          {kBolt, 1, 1, 2, 40, ""},  {kBolt, 1, 0, 2, 40, kNoMana},
        {kLifeCost, 1, 1, 2, 10, ""},      {kLifeCost, 0, 0, 2, 10, kNoLife},
        {kStamina, 0, 0, 2, 10, ""},       {kSpecial, 0, 0, 2, 10, kNoSpecial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        messages.clear();
        // The pay column selects between the call that takes the cost and the one that only asks.
        EXPECT_EQ(c.pay ? List(kMe).PayCost(c.skill) : List(kMe).CheckSkillCost(c.skill), c.result);
        EXPECT_EQ(me->m_nMana, c.mana);
        EXPECT_EQ(me->m_nLife, c.life);
        ASSERT_EQ(messages.size(), c.text.empty() ? 0u : 1u);
        if (!c.text.empty()) EXPECT_EQ(messages[0], c.text);
    }
    // A pool of 1 covers the SpecialCost of 1 that was refused above.
    me->m_nSkillCostPool = 1;
    EXPECT_EQ(List(kMe).CheckSkillCost(kSpecial), 1);
    // Other owners pass whatever the kind.
    List(kOther).AddSkill(kStamina, 1, 0, 0, 0);
    // The same skill was refused to the client character in the table above.
    EXPECT_EQ(List(kOther).PayCost(kStamina), 1);
    EXPECT_EQ(List(kMe).CheckSkillCost(99), 0);
}

TEST_F(SkillCastChecks, AShiftClickBecomesTheCastRequestByteForByte) {
    LendNetClient();
    FixedTicks ticks;
    // The tick count is part of the packet, so it must stand still for a byte comparison. Its four
    // bytes all differ, which makes a wrong byte order visible.
    FixedTicks::now = 0xA0B0C0D0u;
    g_Player[1].m_nIndex = kMe;
    g_Player[1].m_dwID = 0x11223344;
    me->m_nMana = 50;
    List(kMe).SetLeftSkill(kBolt, 0);
    // Shift with the left button uses the left-hand skill set above. The press and release make it
    // the active skill and leave a command, which ExecuteCommand later turns into the packet.
    Shell()->ProcessMouseInput(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKE_POS_LPARAM(800, 704));
    Shell()->ProcessMouseInput(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(800, 704));
    EXPECT_EQ(me->m_nActiveSkill, kBolt);
    EXPECT_TRUE(net.sent.empty()) << "the cast is a command first";
    me->ExecuteCommand(1);
    // 21 bytes, with numbers stored low byte first: the request id, the player id, the tick count,
    // the skill, then x and y. 0x20, 0x03 is 0x0320, or 800, and 0xC0, 0x02 is 0x02C0, or 704.
    const std::vector<uint8_t> expected = {0x4D, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0, kBolt, 0, 0, 0,
                                           0x20, 0x03, 0, 0, 0xC0, 0x02, 0, 0};
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], expected);
    // The player array is global and outlives the fixture, so the link to this character is taken
    // back.
    g_Player[1].m_nIndex = 0;
}

// While the character fights its target, its requests go out once per cast
// time of the skill (18 frames here), with the skill's level data and
// without it, also when the cast's doing never runs.
TEST_F(SkillCastChecks, AttackRequestsGoOutOncePerCastTime) {
    LendNetClient();
    g_InitRelations();
    // The blows are for enemies only, so the two characters are put into different camps once the
    // relations are set up.
    me->SetCurrentCamp(1);
    other->SetCurrentCamp(2);
    g_Player[1].m_nIndex = kMe;
    for (int skill : {kBlow, kBareBlow}) {
        SCOPED_TRACE(skill);
        List(kMe).AddSkill(skill, 1, 0, 0, 0);
        ASSERT_NE(List(kMe).GetSkill(skill, -1), nullptr);
        ASSERT_EQ(me->SetActiveSkill(skill), 1);
        me->m_AI.m_nTargetNpc = kOther;
        net.sent.clear();
        std::vector<int> sentAt;
        const uint32_t start = link.frame;
        // 40 frames leave room for requests at 0, 18 and 36; the next would be due at 54. Sending
        // on every ready frame, or only once, would give another list.
        for (int f = 0; f < 40; ++f) {
            link.frame = start + uint32_t(f);
            // Marks where this frame's packets begin. Only those starting with 0x4D are cast
            // requests, so other traffic does not disturb the timing.
            const size_t before = net.sent.size();
            // The client character's step: its AI while ready, its command,
            // its doing.
            if (me->m_nReady) me->m_AI.ActOnTargets();
            // Runs after the AI, which may have given a command in this same frame, and before
            // ProcessDoing. That order lets the first request go out at frame 0.
            me->ExecuteCommand(me->m_nReady);
            me->ProcessDoing();
            for (size_t i = before; i < net.sent.size(); ++i)
                if (net.sent[i][0] == 0x4D) sentAt.push_back(f);
        }
        EXPECT_EQ(sentAt, (std::vector<int>{0, 18, 36}));
        me->m_AI.m_nTargetNpc = 0;
        // Drops the target and any waiting command, so the second skill does not start with an
        // order left by the first.
        me->m_Command = KNpcCommandRec{};
    }
    g_Player[1].m_nIndex = 0;
}

TEST_F(SkillCastChecks, AClickCastsTheActiveSkillOrTogglesTheAura) {
    me->m_nMana = 50;
    ASSERT_EQ(me->SetActiveSkill(kBolt), 1);
    // A success only stores the command, with skill and point as its three values.
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 1);
    EXPECT_EQ(std::make_tuple(me->m_Command.id, me->m_Command.a, me->m_Command.b, me->m_Command.c),
              std::make_tuple(int(cmd_skill), int(kBolt), 800, 704));
    me->m_Command = KNpcCommandRec{};
    messages.clear();
    // The point is 132 away from the character, beyond the radius of 40. The refusal must leave
    // the emptied command untouched.
    EXPECT_EQ(List(kMe).CastActiveSkill(900, 704), 0) << "too far";
    EXPECT_EQ(messages, std::vector<std::string>{kTooFar});
    EXPECT_EQ(me->m_Command.id, 0);
    me->m_nFightMode = 0;
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 0) << "not in fight mode";
    me->m_nFightMode = 1;
    List(kMe).AddSkill(kRightAura, 1, 0, 0, 0);
    ASSERT_EQ(me->SetActiveSkill(kRightAura), 1);
    // For an aura the return value is 0 both when it goes on and when it goes off, so 0 does not
    // mean that nothing happened; the change shows in m_nAuraSkill.
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 0);
    EXPECT_EQ(me->m_nAuraSkill, kRightAura);
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 0);
    EXPECT_EQ(me->m_nAuraSkill, 0);
    EXPECT_EQ(List(kOther).CastActiveSkill(800, 704), 0) << "only players click";
}

// A click or a skill key casts a skill that aims at enemies on the enemy
// under the pointer (searched at the screen point), else at the point.
TEST_F(SkillCastChecks, ASkillThatAimsAtEnemiesTakesTheOneUnderThePointer) {
    // Finds a character only for mode 8 at exactly 800, 704 and notes each question, so a search
    // with other arguments shows up as both a wrong entry and a missing target.
    struct FakePlayer : IPlayerModule {
        int SearchTargetAtPoint(int x, int y, int mode) override {
            asked.push_back({x, y, mode});
            return mode == 8 && x == 800 && y == 704 ? found : 0;
        }
        std::vector<std::tuple<int, int, int>> asked;
        int found = 0;
    } player;
    ScopedOverride<IPlayerModule*> players(g_Modules.player, &player);
    // No character is singled out for refusal here, so kOther is accepted as a target.
    FakeRelations relations;
    ScopedOverride<INpcModule*> npcs(g_Modules.npcs, &relations);
    me->m_nMana = 50;
    List(kMe).AddSkill(kBlow, 1, 0, 0, 0);
    ASSERT_EQ(me->SetActiveSkill(kBlow), 1);
    player.found = kOther;
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 1);
    // The search must run exactly once per click.
    EXPECT_EQ(player.asked, (std::vector<std::tuple<int, int, int>>{{800, 704, 8}}));
    // The command carries -1 in place of x and the character's place in place of y, the same form
    // that the cast checks accept.
    EXPECT_EQ(std::make_tuple(me->m_Command.id, me->m_Command.a, me->m_Command.b, me->m_Command.c),
              std::make_tuple(int(cmd_skill), int(kBlow), -1, int(kOther)));
    // Nobody there: the point itself.
    me->m_Command = KNpcCommandRec{};
    player.found = 0;
    EXPECT_EQ(List(kMe).CastActiveSkill(800, 704), 1);
    EXPECT_EQ(std::make_tuple(me->m_Command.b, me->m_Command.c), std::make_tuple(800, 704));
}

TEST_F(SkillCastChecks, LearningLevelsAndCooldownBookkeeping) {
    KNpcSkillList& l = List(kOther);
    EXPECT_EQ(l.AddSkill(0, 1, 0, 0, 0), 0);
    EXPECT_EQ(l.AddSkill(-3, 1, 0, 0, 0), 0);
    // Breath and Strike have rows in the table, whereas 1500 has none, so there is no maximum
    // level to check it against.
    EXPECT_EQ(l.AddSkill(kStrike, -1, 0, 0, 0), 0) << "a skill with a MaxLevel refuses a negative level";
    EXPECT_EQ(l.AddSkill(1500, -1, 0, 0, 0), 1) << "a skill without settings takes it";
    EXPECT_FALSE(l.HasSkill(kStrike));

    // 300 plus 40 gives 340. Learning the skill again at level 3 replaces level, practice and slot
    // but must not shorten this wait.
    l.SetNextCastTime(kBolt, 300, 40);
    l.SetForbidden(kBolt, 1);
    EXPECT_EQ(l.AddSkill(kBolt, 3, 77, 4, 0), 1);
    EXPECT_EQ(l.GetLevel(kBolt), 3);
    EXPECT_EQ(l.GetSkillExp(kBolt), 77);
    EXPECT_EQ(l.GetNextCastTime(kBolt), 340) << "a learnt skill keeps its cool-down";
    EXPECT_EQ(l.GetCastWait(kBolt), 40);
    EXPECT_EQ(l.CheckForbidden(kBolt), CAST_FORBIDDEN) << "and its forbidden flag";
    EXPECT_EQ(l.GetSlotSkill(4), kBolt);

    // A negative delay counts as 0, so the cast time is the frame itself, 300, and not 295.
    l.SetNextCastTime(kBolt, 300, -5);
    EXPECT_EQ(l.GetNextCastTime(kBolt), 300);
    EXPECT_EQ(l.GetCastWait(kBolt), 0);
    // 300 minus 1000 would be negative and stops at 0. Further down, 310 plus 25 gives 335.
    l.ShiftCastTimes(-1000);
    EXPECT_EQ(l.GetNextCastTime(kBolt), 0);
    l.SetNextCastTime(kBolt, 300, 10);
    l.ShiftCastTimes(25);
    EXPECT_EQ(l.GetNextCastTime(kBolt), 335);

    // SetSkillLevel refuses a skill not yet learnt, while LearnOrLevelUp first adds it at level 1
    // and then raises it to 2.
    EXPECT_EQ(l.SetSkillLevel(kLeap, 2), 0);
    EXPECT_EQ(l.LearnOrLevelUp(kLeap), 1);
    EXPECT_EQ(l.GetLevel(kLeap), 1);
    EXPECT_EQ(l.LearnOrLevelUp(kLeap), 1);
    EXPECT_EQ(l.GetLevel(kLeap), 2);
    EXPECT_EQ(l.AddSkillExp(kLeap, 5), 0) << "only the client player gains practice";
    EXPECT_EQ(List(kMe).AddSkillExp(kLeap, 5), 1);
    EXPECT_EQ(List(kMe).GetSkillExp(kLeap), 5);

    // Removing also frees the skill's slot. A second removal finds nothing and returns 0.
    EXPECT_EQ(l.RemoveSkill(kBolt), 1);
    EXPECT_EQ(l.RemoveSkill(kBolt), 0);
    EXPECT_EQ(l.GetSlotSkill(4), 0);
    EXPECT_EQ(l.GetLevel(kBolt), 0);
    // Level -1 asks for the level learnt, which is 2 here, while an explicit level 0 yields no
    // skill.
    EXPECT_EQ(l.GetSkill(kLeap, -1), g_GetFightSkill(kLeap, 2));
    EXPECT_EQ(l.GetSkill(kLeap, 0), nullptr);
    EXPECT_EQ(l.GetNextLevelExp(kLeap), INT32_MAX) << "not an experience skill";
    EXPECT_EQ(l.GetNextLevelExp(kBolt), 0) << "not learnt";
}

// The server's map change sets the world clock to its own value: a skill of
// the client character waits as long as it did before, neither for the
// clock to catch up with an old cast time nor not at all.
TEST_F(SkillCastChecks, AMapChangeCarriesTheCastWaitsOverToTheServersClock) {
    KSubWorld& world = SubWorld[0];
    const int savedClient = g_nClientPlayerNpc;
    // The map change carries over the list of the character named here, so it must be set before
    // OnServerChangeMap. It is a global and is put back at the end.
    g_nClientPlayerNpc = kMe;
    // The first case has 40 frames left, 5040 minus 5000, so against a server clock of 100 it must
    // end at 140. The second also has 40 left and ends at 5040. In the third the time 4000 has
    // passed; moving it by the same 4900 would give a negative value, and 0 is expected.
    const struct {
        uint32_t before, server;
        int nextCast, after;
    } cases[] = {
        {5000, 100, 5040, 140},   // a clock behind ours
        {100, 5000, 140, 5040},   // a clock ahead
        {5000, 100, 4000, 0},     // a wait already over stays over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        world.m_dwCurrentTime = c.before;
        List(kMe).SetNextCastTime(kBolt, c.nextCast, 0);
        EXPECT_TRUE(world.OnServerChangeMap(world.m_nMapId, world.m_SubWorldID, 0, c.server));
        EXPECT_EQ(world.m_dwCurrentTime, c.server);
        EXPECT_EQ(List(kMe).GetNextCastTime(kBolt), c.after);
        EXPECT_EQ(List(kOther).GetNextCastTime(kBolt), 0) << "only the client character's";
    }
    g_nClientPlayerNpc = savedClient;
}

TEST_F(SkillCastChecks, ClientListChangesNotifyTheWindows) {
    // SetUp has already added skills to the client list, so earlier notifications must not be
    // counted.
    callback.Clear();
    List(kMe).AddSkill(kLeftOnly, 1, 0, 0, 0);
    List(kOther).AddSkill(kLeftOnly, 1, 0, 0, 0);
    EXPECT_EQ(callback.Notifications(NTF_SKILL_LIST_CHANGED).size(), 1u) << "only for the client player";
    // Removing a hand skill puts the weapon's default skill there.
    g_FightSkillManager.GetFightSetting().SetWeaponDefaultSkill(1, kBolt);
    // Looks at the descriptor while the notification is running, since the pointer is not kept for
    // later. The count after SetLeftSkill is needed as well: the checks in here prove nothing if
    // the callback is never called.
    callback.onNotify = [](int id, intptr_t a, intptr_t b) {
        if (id == NTF_SHORTCUT_CHANGED) {
            const auto* object = reinterpret_cast<const KUiObjectDesc*>(a);
            EXPECT_EQ(object->nKind, 0x40004);
            EXPECT_EQ(object->nIndex, kLeftOnly);
            EXPECT_EQ(object->nPlace, 0);
            EXPECT_EQ(b, 0);
        }
        return 0;
    };
    EXPECT_EQ(List(kMe).SetLeftSkill(kLeftOnly, 1), 1);
    EXPECT_EQ(callback.Notifications(NTF_SHORTCUT_CHANGED).size(), 1u);
    callback.onNotify = nullptr;
    EXPECT_EQ(items.sent, 1);
    EXPECT_EQ(List(kMe).GetLeftSkill(), kLeftOnly);
    EXPECT_EQ(List(kMe).RemoveSkill(kLeftOnly), 1);
    EXPECT_EQ(List(kMe).GetLeftSkill(), kBolt);
    // The hand limits.
    List(kMe).AddSkill(kRightAura, 1, 0, 0, 0);
    // An LRSkill of 2 keeps the aura out of the left hand. In the right hand it is accepted and
    // becomes the running aura at once.
    EXPECT_EQ(List(kMe).SetLeftSkill(kRightAura, 0), 0);
    EXPECT_EQ(List(kMe).SetRightSkill(kRightAura, 0), 1);
    EXPECT_EQ(me->m_nAuraSkill, kRightAura);
    EXPECT_EQ(List(kMe).SetRightSkill(99, 0), 0);
    // A weapon change replaces hand skills that are weapon skills by the
    // new weapon's default; the default itself stays.
    List(kMe).AddSkill(kWeaponArt, 1, 0, 0, 0);
    // The art is marked as a weapon skill, so the check swaps it for kBolt although the weapon
    // itself has not changed.
    ASSERT_EQ(List(kMe).SetRightSkill(kWeaponArt, 0), 1);
    List(kMe).CheckHandSkills();
    EXPECT_EQ(List(kMe).GetRightSkill(), kBolt);
    EXPECT_EQ(List(kMe).GetLeftSkill(), kBolt);
    items.kind = 3;
    List(kMe).CheckHandSkills();
    EXPECT_EQ(List(kMe).GetLeftSkill(), kBolt) << "an ordinary skill stays";
}

TEST_F(SkillCastChecks, WindowListsFilterInSkillOrder) {
    // Added after the skills of SetUp; the lists below must still come out by ascending id.
    for (int id : {kLeftOnly, kRightAura, kWeaponArt}) List(kMe).AddSkill(id, 1, 0, 0, 0);
    KUiShortcutSkills rec;
    // Checks the first n entries and returns their ids as text. The value is the index divided by
    // eight, so entries 0 to 7 have 0 and a ninth would have 1.
    auto ids = [&rec](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(rec.entries[i].kind, 0x40004);
            EXPECT_EQ(rec.entries[i].value, i / 8);
            out += std::to_string(rec.entries[i].skillId) + " ";
        }
        return out;
    };
    int n = List(kMe).GetLeftHandSkills(&rec);
    // The left hand gets 18 but not the right-only 19, and the right hand the reverse. The weapon
    // art 20 is learnt too, yet appears in none of these lists.
    EXPECT_EQ(ids(n), "10 11 12 14 15 16 17 18 ");
    n = List(kMe).GetRightHandSkills(&rec);
    EXPECT_EQ(ids(n), "10 11 12 14 15 16 17 19 ");
    EXPECT_EQ(rec.entries[7].value, 0);
    n = List(kMe).GetFightSkills(&rec);
    EXPECT_EQ(ids(n), "10 11 12 14 15 16 17 18 ");
    n = List(kMe).GetRightOnlySkills(&rec);
    EXPECT_EQ(ids(n), "19 ");
    // The record is reused and held 11 here after the previous call, so the query must clear the
    // entries beyond its count.
    EXPECT_EQ(rec.entries[1].skillId, 0);
    KUiRouteSkills route;
    // No learnt skill matches, so the count is 0 and the first entry is empty.
    EXPECT_EQ(List(kMe).GetRouteSkills(&route, 0x100), 0);
    EXPECT_EQ(route.entries[0].skillId, 0);
}

TEST_F(SkillCastChecks, ServerSkillDataReachesTheClientList) {
    KSkillNeighbours& n = g_SkillNeighbours();
    // None of these calls names an owner; the changes land in the list of the client character,
    // kMe.
    n.AddSkill(kLeftOnly, 4, 9, 2);
    EXPECT_EQ(List(kMe).GetLevel(kLeftOnly), 4);
    EXPECT_EQ(n.GetLearntLevel(kMe, kLeftOnly), 4);
    EXPECT_EQ(n.GetSkillExp(kMe, kLeftOnly), 9);
    n.SetSkillLevel(kLeftOnly, 6);
    n.SetSkillExp(kLeftOnly, 11);
    EXPECT_EQ(List(kMe).GetLevel(kLeftOnly), 6);
    EXPECT_EQ(List(kMe).GetSkillExp(kLeftOnly), 11);
    n.RemoveSkill(kLeftOnly);
    EXPECT_FALSE(List(kMe).HasSkill(kLeftOnly));
    // A reset character record forgets its skills.
    me->Reset();
    EXPECT_FALSE(List(kMe).HasSkill(kBolt));
}

TEST_F(SkillCastChecks, ACastAtACharacterNamesItsServerIdByteForByte) {
    LendNetClient();
    FixedTicks ticks;
    FixedTicks::now = 0x01020304u;
    g_Player[1].m_nIndex = kMe;
    g_Player[1].m_dwID = 0x11223344;
    me->m_nMana = 50;
    // The server id is unlike the place 6, and its four bytes differ, so the packet shows both
    // which number was sent and in what byte order.
    NpcSet.SetNpcId(kOther, 0x0A0B0C0Du);
    ASSERT_EQ(me->SetActiveSkill(kBolt), 1);
    // Aimed at the character by its place in the world's list: the request
    // names it by the server's id, with -1 where a point's x would be.
    me->SendCommand(cmd_skill, kBolt, -1, kOther);
    me->ExecuteCommand(1);
    // Same layout as for a point: x is -1, hence four 0xFF bytes, and the place of y holds
    // 0x0A0B0C0D with its low byte first.
    const std::vector<uint8_t> expected = {0x4D, 0x44, 0x33, 0x22, 0x11, 0x04, 0x03, 0x02, 0x01, kBolt, 0, 0, 0,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A};
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], expected);
    g_Player[1].m_nIndex = 0;
}

}  // namespace
