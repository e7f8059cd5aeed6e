// The shell's fight values, display switches, object tips, state lists and
// the skill and state icons of the windows' cells against the prepared world.
#include "core/CoreStatusRecords.h"
#include "shell_world.h"

namespace shelltest {
namespace {

TEST_F(ShellIds, FightValuesCombineTheTwoHandsDamage) {
    // Fire damage is on both hands and cold on the right alone, which gives the record one kind to
    // combine and one to take over as it is.
    ASSERT_EQ(List(kMe).SetLeftSkill(kFire, 0), 1);
    ASSERT_EQ(List(kMe).SetRightSkill(kBlaze, 0), 1);
    // The damage of one kind that a skill of the character does, as its low and high ends; the
    // outputs not needed are passed as null.
    auto range = [&](int skill, int kind) {
        int lo = 0, hi = 0;
        List(kMe).GetSkillDamage(skill, &lo, &hi, nullptr, nullptr, kind);
        return std::pair<int, int>{lo, hi};
    };
    const auto fireLeft = range(kFire, 4103), fireRight = range(kBlaze, 4103), cold = range(kBlaze, 4102);
    // These keep the comparison meaningful: with equal lows, or no cold damage at all, a record
    // that mixed up the hands would still pass.
    ASSERT_GT(fireLeft.first, 0);
    ASSERT_GT(fireRight.first, fireLeft.first);
    ASSERT_GT(cold.second, 0);
    // The record is prefilled with 0xAB bytes, so a word that the query does not write is
    // recognised.
    Marked<256> record;
    EXPECT_EQ(Shell()->QueryData(QRY_PLAYER_FIGHT_INFO, record.P(), 0), 0);
    const auto* c = record.As<int32_t>();
    // Fire on both hands: the smaller low and the larger high.
    EXPECT_EQ(c[26], fireLeft.first);
    // The combined range runs from the weaker hand's low to the stronger hand's high.
    EXPECT_EQ(c[27], fireRight.second);
    // Cold on the right hand only: the right hand's values.
    EXPECT_EQ(c[22], cold.first);
    EXPECT_EQ(c[23], cold.second);
    // Neither hand: 0.
    EXPECT_EQ(c[20] | c[21] | c[24] | c[25], 0);
    // Each hand's whole damage.
    EXPECT_EQ(c[6], fireLeft.first);
    EXPECT_EQ(c[7], fireLeft.second);
    // Words 6 to 9 are sums over the kinds for one hand: the left has fire alone, the right fire
    // plus cold.
    EXPECT_EQ(c[8], fireRight.first + cold.first);
    EXPECT_EQ(c[9], fireRight.second + cold.second);
    // The record ends after word 27, at byte 112, and the word behind it keeps its marks.
    EXPECT_EQ(static_cast<uint32_t>(c[28]), 0xABABABABu) << "28 words only";
}

TEST_F(ShellIds, ExtendedStatusPagesCarryTheValuesTheirLabelsName) {
    KNpc& me = g_Npc[kMe];
    KPlayer& player = g_Player[1];
    Marked<64> record;
    EXPECT_EQ(Shell()->QueryData(QRY_EXSTATUS_ATTACK, record.P(), 0), 0) << "no active skill";
    // Not one of the 64 bytes may change when the query is refused.
    EXPECT_EQ(std::count(record.bytes.begin(), record.bytes.end(), 0xAB), 64);
    me.m_nActiveSkill = kBlaze;
    const int series = g_GetFightSkill(kBlaze, 1)->GetSeries();
    // The series is used below as an index into the character's arrays, so a value outside them
    // has to stop the test here.
    ASSERT_TRUE(series >= 0 && series < NPC_SERIES_NUM);
    // Nearly every source gets a value of its own, numbered by page and position, so two fields
    // that changed places would show in the comparison. The 27 stands twice on page 0: once worked
    // out from the cold bonus, once set directly.
    player.m_WeaponBonus[0] = 20;
    me.m_AttackSpeed.total = 21, me.m_CastSpeed.total = 22;
    List(kMe).Extra().stateHurtAttackTime = 23;
    me.m_DamageKinds[2].damage = 120;  // a flat cold bonus of 120 slows for 27
    me.m_nDeadlyStrike = 24;
    // The three words are spread over two pages: the first is the 25 of page 0, and page 1 shows
    // the third before the second, as 43 and 44.
    me.m_DeadlyStrikeWords[0] = 25, me.m_DeadlyStrikeWords[1] = 44, me.m_DeadlyStrikeWords[2] = 43;
    me.m_MagicDeadlyStrike[series] = 26;
    me.m_nMagicDeadlyStrikeEnhance = 27;
    me.m_PhysicsDamage[3] = 28;
    // The page lists these in the order of kinds 5, 3, 1 and 2, which gives 31 to 34.
    me.m_DamageKinds[5].ignoreRes = 31, me.m_DamageKinds[3].ignoreRes = 32;
    me.m_DamageKinds[1].ignoreRes = 33, me.m_DamageKinds[2].ignoreRes = 34;
    // The resistance lies above its maximum, so page 1 has to begin with the capped 12 and not
    // with 15.
    me.m_DamageKinds[0].res = 15, me.m_DamageKinds[0].resMax = 12;
    List(kMe).Extra().fastHitRecover = 41;
    me.m_Reductions[0] = 42;
    me.m_MagicDeadlyStrikeRes[series] = 45;
    me.m_DeadlyStrikeReduction[series] = 46;
    // Entry 9 closes page 1 and entry 7 belongs to page 2.
    me.m_DamageReturn[9] = 47, me.m_DamageReturn[7] = 54;
    me.m_RunSpeed.total = 51, me.m_nLifeReplenish = 52, me.m_nManaReplenish = 53;
    // Task values 131 to 134 become the four bonuses of page 2, 61 to 64.
    for (uint32_t i = 0; i < 4; ++i) player.m_cTask.SetValue(131 + i, 61 + static_cast<int>(i));
    // One task value packs three counts, a byte for each size with the small one lowest. Values
    // 126 and 127 lie between strength and energy and are left unset, which accounts for the zeros
    // in the expected orbs.
    player.m_cTask.SetValue(125, 0x030201);  // strength orbs: small 1, medium 2, large 3
    player.m_cTask.SetValue(128, 0x0C0B0A);  // energy orbs: 10, 11, 12

    // Page 0 has 14 words and page 1 has 8, so both end before the 64 bytes do and leave room to
    // check the marks behind them.
    const struct {
        int page;
        std::vector<int32_t> ints;
    } pages[] = {{0, {20, 21, 22, 23, 27, 24, 25, 26, 27, 28, 31, 32, 33, 34}}, {1, {12, 41, 42, 43, 44, 45, 46, 47}}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        Marked<64> out;
        EXPECT_EQ(Shell()->QueryData(QRY_EXSTATUS_ATTACK, out.P(), p.page), 1);
        const auto* v = out.As<int32_t>();
        EXPECT_EQ(std::vector<int32_t>(v, v + p.ints.size()), p.ints);
        EXPECT_EQ(static_cast<uint32_t>(v[p.ints.size()]), 0xABABABABu) << "nothing past the page's record";
    }
    Marked<64> out;
    EXPECT_EQ(Shell()->QueryData(QRY_EXSTATUS_ATTACK, out.P(), 2), 1);
    // The last page mixes widths: four 32-bit values, four 16-bit bonuses and twelve bytes of
    // orbs. The orbs go by size and within a size by attribute, so the first four bytes are the
    // small ones: 1 for strength, 0, 0 and 10 for energy.
    const auto* other = out.As<KUiExStatusOther>();
    EXPECT_EQ(std::vector<int32_t>(other->nValues, other->nValues + 4), (std::vector<int32_t>{51, 52, 53, 54}));
    EXPECT_EQ(std::vector<uint16_t>(other->wBonus, other->wBonus + 4), (std::vector<uint16_t>{61, 62, 63, 64}));
    EXPECT_EQ(std::vector<uint8_t>(other->byOrbs, other->byOrbs + 12),
              (std::vector<uint8_t>{1, 0, 0, 10, 2, 0, 0, 11, 3, 0, 0, 12}));
    EXPECT_EQ(out.bytes[sizeof(KUiExStatusOther)], 0xAB);
    // The pages are 0 to 2, so 3 is the first number refused.
    EXPECT_EQ(Shell()->QueryData(QRY_EXSTATUS_ATTACK, out.P(), 3), 0) << "no such page";
    EXPECT_EQ(Shell()->QueryData(QRY_EXSTATUS_ATTACK, 0, 0), 0);
}

TEST_F(ShellIds, DisplaySwitchesAreSetByActionsAndReadByQueries) {
    iCoreShell* shell = Shell();
    const struct {
        int action, query;
    } pairs[] = {{ACT_SHOW_NPC_NAMES, QRY_SHOW_NPC_NAMES},
                 {ACT_SHOW_LIFE_BARS, QRY_SHOW_LIFE_BARS},
                 {ACT_NPC_DISPLAY_FLAG, QRY_NPC_DISPLAY_FLAG}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.action);
        // The new value is the second parameter, and any value but 0 means on: 7 is read back as
        // 1. Turning off comes between the two, so the 1 after 7 is not left over from the first
        // round.
        for (int on : {1, 0, 7}) {
            EXPECT_EQ(shell->DoAction(p.action, 0, on), 1);
            EXPECT_EQ(shell->QueryData(p.query, 0, 0), on ? 1 : 0);
        }
    }
    // Each switch is its own.
    shell->DoAction(ACT_SHOW_NPC_NAMES, 0, 0);
    shell->DoAction(ACT_SHOW_LIFE_BARS, 0, 1);
    EXPECT_EQ(shell->QueryData(QRY_SHOW_NPC_NAMES, 0, 0), 0);
}

TEST_F(ShellIds, ObjectTipsOfSkillsAndStates) {
    iCoreShell* shell = Shell();
    // The query answers 0 whether or not there is a tip, so the 0xAB marks are what tells a
    // written record from an untouched one.
    auto tipOf = [&](int kind, int index) {
        auto tip = std::make_unique<KItemTipRecord>();
        std::memset(tip.get(), 0xAB, sizeof *tip);
        const KUiObjectDesc object{kind, index, 0, 0, 1, 1, 0};
        EXPECT_EQ(shell->QueryData(QRY_OBJECT_TIP, P(&object), P(tip.get())), 0);
        return tip;
    };
    // The same skill is reached through three kinds of cell and has to give its name in each of
    // them.
    for (int kind : {UOD_SKILL, UOD_SKILL_20004, UOD_SHORTCUT_SKILL}) {
        const auto tip = tipOf(kind, kBolt);
        EXPECT_NE(std::string(tip->Name).find("Bolt"), std::string::npos) << kind;
        // The record held no zero bytes before, so a length below the field's size proves that the
        // text was ended within it.
        EXPECT_LT(std::strlen(tip->Tip), sizeof tip->Tip);
    }
    // Nothing is written for an unknown skill, item or state, or a kind
    // without a tip.
    for (const auto& [kind, index] : std::vector<std::pair<int, int>>{
             {UOD_SKILL, 99}, {UOD_ITEM, 0}, {UOD_ITEM, 4000}, {UOD_ITEM, 17}, {UOD_CLIENT_STATE, (kBolt << 16) | 1},
             {UOD_CLIENT_STATE, -1}, {UOD_NONE, kBolt}, {UOD_SHOP_GOODS, 1}}) {
        const auto tip = tipOf(kind, index);
        // The first byte of each text is enough, since a written text would replace it. Item 17 is
        // among these cases while it is still empty.
        EXPECT_EQ(static_cast<uint8_t>(tip->Name[0]), 0xAB) << kind << " " << index;
        EXPECT_EQ(static_cast<uint8_t>(tip->Tip[0]), 0xAB) << kind << " " << index;
    }
    EXPECT_EQ(shell->QueryData(QRY_OBJECT_TIP, 0, 0), 0);

    // An item of the pool: its name heads the tip.
    KItem& potion = g_Item[17];
    potion.m_Genre = 6;
    std::strcpy(potion.m_Name, "Potion");
    const auto tip = tipOf(UOD_ITEM, 17);
    EXPECT_NE(std::string(tip->Name).find("Potion"), std::string::npos);
    EXPECT_LT(std::strlen(tip->Tip), sizeof tip->Tip);
    // The item pool is global, so the item filled by hand is emptied again.
    potion.Clear();
}

TEST_F(ShellIds, StateListsSplitKeptStatesFromTheRestAndNeedAnIcon) {
    Folder().Write("\\settings\\fightskill\\stateeffect.txt",
                   "Id\tPosType\tIconFile\tBuff\tTip\n1\t\tbolt.spr\t4\tBolted\n2\t\t\t1\tPlain\n");
    {
        // The block ends the hold on the table as soon as it is loaded. Effect 1 has an icon, a
        // buff value of 4 and a title; effect 2 has no icon.
        KHeldTab table(g_OpenTabFile("\\settings\\fightskill\\stateeffect.txt"));
        ASSERT_EQ(g_NpcResList.m_StateEffects.Load(table.Get()), 1);
    }
    KNpc& me = g_Npc[kMe];
    // Puts a state straight into the character's table, with level, time and valueB the same for
    // all, so that effect and option decide which list it goes to.
    auto state = [&](int skill, int effect, int option) {
        KStateNode& n = me.m_SkillStates[skill];
        n.skillId = skill;
        n.level = 3;
        n.time = 90;
        n.effectId = effect;
        n.option = option;
        n.valueB = 7;
    };
    state(kBolt, 1, 0);      // a passing state
    state(kAura, 1, 0);      // skill type 2: a passing state too
    state(kLeftOnly, 1, 5);  // an option value: kept by the player
    state(13, 1, 0);         // a skill the tables do not know: nowhere
    state(14, 2, 5);         // no icon: nowhere
    // Asks for one of the two lists into marked records, checks what both have in common and gives
    // back the skills it names.
    auto list = [&](int which) {
        std::vector<KUiStateRecord> out(UI_STATE_LIST_SIZE + 4);
        std::memset(out.data(), 0xAB, out.size() * sizeof(KUiStateRecord));
        const int n = Shell()->QueryData(QRY_PLAYER_75, P(out.data()), which);
        // Four records lie behind the list's fixed size, and the first of them shows a write past
        // the end.
        EXPECT_EQ(out[UI_STATE_LIST_SIZE].nKind, static_cast<int32_t>(0xABABABAB)) << "past the 32 records";
        std::vector<int> keys;
        // A key holds the skill in its upper 16 bits and the state effect in the lower 16.
        for (int i = 0; i < n; ++i) keys.push_back(out[i].nKey >> 16);
        if (n > 0) {
            EXPECT_EQ(out[0].nKind, UOD_CLIENT_STATE);
            EXPECT_EQ(out[0].nKey & 0xFFFF, 1);
            // The level 3 and the time 90 come from the state itself, whereas nItemValue is the 4
            // of the effect's Buff column.
            EXPECT_EQ(out[0].nValue[0], 3);
            EXPECT_EQ(out[0].nRemaining, 90);
            EXPECT_EQ(out[0].nItemValue, 4);
        }
        // The lists here are shorter than the array, so the record after the last state must be
        // cleared and not left marked; a window can stop at kind 0.
        EXPECT_EQ(out[n].nKind, 0) << "the rest is cleared";
        return keys;
    };
    // List 0 has the one state with an option value and an icon, list 1 the two without an option.
    // Skills 13 and 14 are in neither.
    EXPECT_EQ(list(0), std::vector<int>{kLeftOnly});
    EXPECT_EQ(list(1), (std::vector<int>{kBolt, kAura}));

    // A state's tip is the tip of its skill state under the effect's title.
    auto tip = std::make_unique<KItemTipRecord>();
    // The key names skill and effect together, and the tip needs the state set above: in the test
    // of object tips the same key, with no such state, writes nothing.
    const KUiObjectDesc object{UOD_CLIENT_STATE, (kBolt << 16) | 1, 0, 0, 1, 1, 0};
    EXPECT_EQ(Shell()->QueryData(QRY_OBJECT_TIP, P(&object), P(tip.get())), 0);
    EXPECT_NE(std::string(tip->Tip).find("Bolted"), std::string::npos) << tip->Tip;
    // The effect table is global and is emptied, so it does not reach other tests.
    g_NpcResList.m_StateEffects.Clear();
}

// The skill bars, the skill window and the state bars ask the world to draw
// a skill or a state of the client character by its kind and key.
TEST_F(ShellIds, SkillAndStateCellsDrawTheirIconsWithCoolDownAndPause) {
    LendRepresentShell();
    link.represent = &represent;
    // All three images are 32 by 32 with 10 frames. The size sets the centred position, 40 - 16
    // and 60 - 16, and the number of frames enters the cool-down's frame.
    KImageInfo info{};
    info.width = info.height = 32;
    info.frames = 10;
    for (const char* name : {"bolt_icon.spr", "bolt.spr", "\\image\\icon\\other\\cd_36x36.spr"})
        represent.images[name] = info;

    // A skill: its icon at the cell's corner (or centred on the point, as
    // the hand draws it), then the frames left of its cool-down (5 of 20
    // gone: frame 5 * 10 / 20); none once it can be cast.
    link.frame = 100;
    // The cool-down starts at frame 100 and lasts 20.
    List(kMe).SetNextCastTime(kBolt, 100, 20);
    constexpr KObjectIconStyle kAtPoint{KIconPlacement::AtPoint};
    // x and y are where the icon must be drawn. They default to the point itself, and the centred
    // case alone gives its own.
    struct Case {
        int kind;
        uint32_t frame;
        size_t batches;
        KIconPlacement placement = KIconPlacement::AtPoint;
        int x = 40, y = 60;
    };
    for (const Case& c : {Case{UOD_SKILL, 105, 2}, Case{UOD_SKILL_10004, 105, 2}, Case{UOD_SKILL_20004, 105, 2},
                          Case{UOD_SHORTCUT_SKILL, 105, 2}, Case{UOD_SKILL, 121, 1}, Case{UOD_SKILL, 100, 1},
                          Case{UOD_SKILL_20004, 121, 1, KIconPlacement::Centred, 40 - 16, 60 - 16}}) {
        represent.Clear();
        // At 105 the cool-down lies over the icon as a second batch. At 121 it is over, and at
        // 100, where nothing of it has passed yet, there is no overlay either.
        link.frame = c.frame;
        Shell()->DrawObjectIcon(c.kind, kBolt, 40, 60, 32, 32, {c.placement});
        // Has to stop the test on a mismatch, since the batches are read by index below.
        ASSERT_EQ(represent.batches.size(), c.batches) << c.kind << " " << c.frame;
        const KDrawImage icon = represent.batches[0].Record<KDrawImage>(0);
        EXPECT_STREQ(icon.name, "bolt_icon.spr");
        EXPECT_EQ(icon.x, c.x);
        EXPECT_EQ(icon.y, c.y);
        if (c.batches < 2) continue;
        const KDrawImage overlay = represent.batches[1].Record<KDrawImage>(0);
        EXPECT_STREQ(overlay.name, "\\image\\icon\\other\\cd_36x36.spr");
        EXPECT_EQ(overlay.x, 40);
        // Whole numbers: 5 * 10 / 20 gives frame 2.
        EXPECT_EQ(overlay.frame, 5 * 10 / 20);
    }
    // Back inside kBolt's cool-down, so for the kind that is not a skill neither the icon nor the
    // overlay may appear.
    link.frame = 105;
    represent.Clear();
    Shell()->DrawObjectIcon(UOD_SKILL, 99, 40, 60, 32, 32, kAtPoint);     // unknown skill
    Shell()->DrawObjectIcon(UOD_SKILL, kAura, 40, 60, 32, 32, kAtPoint);  // no icon, not cooling
    Shell()->DrawObjectIcon(0x50004, kBolt, 40, 60, 32, 32, kAtPoint);    // not a skill kind
    EXPECT_TRUE(represent.batches.empty());

    // A state: the icon of its state effect; paused, shaded with the word.
    Folder().Write("\\settings\\fightskill\\stateeffect.txt",
                   "Id\tPosType\tIconFile\tBuff\tTip\n1\t\tbolt.spr\t4\tBolted\n2\t\t\t1\tPlain\n");
    {
        KHeldTab table(g_OpenTabFile("\\settings\\fightskill\\stateeffect.txt"));
        ASSERT_EQ(g_NpcResList.m_StateEffects.Load(table.Get()), 1);
    }
    KNpc& me = g_Npc[kMe];
    KStateNode& bolted = me.m_SkillStates[kBolt];
    bolted.skillId = kBolt;
    bolted.effectId = 1;
    me.m_SkillStates[kAura].effectId = 2;
    // A state effect on the character itself, with no skill behind it, for the key without a skill
    // below.
    me.m_StateEffects[1] = KStateGraphicsNode{1, 0, -1, 0, 1};
    // The upper half 0xFFFF stands for no skill. The value does not fit an int, so it is written
    // unsigned and cast, and the key is negative.
    const int boltKey = (kBolt << 16) | 1, skillLessKey = static_cast<int>(0xFFFF0001u);
    for (int paused : {0, 1}) {
        bolted.paused = paused;
        for (int key : {boltKey, skillLessKey}) {
            // The key without a skill is shaded in both rounds, so its shade does not follow
            // kBolt's paused field; the state of kBolt is shaded in the second round alone.
            const bool shaded = key == skillLessKey || paused;
            represent.Clear();
            Shell()->DrawObjectIcon(UOD_CLIENT_STATE, key, 10, 20, 32, 32, {});
            ASSERT_EQ(represent.batches.size(), shaded ? 2u : 1u) << key << " " << paused;
            const KDrawImage icon = represent.batches[0].Record<KDrawImage>(0);
            EXPECT_STREQ(icon.name, "bolt.spr");
            EXPECT_EQ(icon.x, 10);
            EXPECT_EQ(icon.y, 20);
            if (!shaded) {
                // Without the pause there must be no word either, just the icon.
                EXPECT_TRUE(represent.calls.empty());
                continue;
            }
            const KDrawAlphaRect shade = represent.batches[1].Record<KDrawAlphaRect>(0);
            // The shade covers the whole cell: 10 + 32 = 42 across and 20 + 32 = 52 down.
            EXPECT_EQ(shade.x2, 42);
            EXPECT_EQ(shade.y2, 52);
            EXPECT_EQ(shade.color.a, 0x0F);
            ASSERT_EQ(represent.calls.size(), 1u);
            EXPECT_EQ(represent.calls[0].op, "DrawPlainText");
            EXPECT_EQ(represent.calls[0].text, "D\xF5ng");
            // The word stands 3 to the right of the cell's corner and 8 below it: 10 + 3 and 20 +
            // 8.
            EXPECT_EQ(represent.calls[0].args[2], 13);
            EXPECT_EQ(represent.calls[0].args[3], 28);
        }
    }
    // Another effect in the key, a state whose effect has no icon, no such
    // state: nothing.
    represent.Clear();
    // kBolt is still paused from the last round, so a key that does not match must suppress the
    // shade and the word along with the icon.
    for (int key : {(kBolt << 16) | 2, (kAura << 16) | 2, (kFire << 16) | 1, static_cast<int>(0xFFFF0002u)})
        Shell()->DrawObjectIcon(UOD_CLIENT_STATE, key, 10, 20, 32, 32, {});
    EXPECT_TRUE(represent.batches.empty());
    g_NpcResList.m_StateEffects.Clear();
}

}  // namespace
}  // namespace shelltest
