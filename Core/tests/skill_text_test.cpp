// Skill texts byte for byte in TCVN3 (tooltips, state tips, names), the skill
// icon with its disabled overlay, the placement of cast sounds, and the
// server message that changes the player's skills.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/WorldModules.h"
#include "core/iCoreShell.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "protocol/Protocol.h"
#include "skill/KFightSkill.h"
#include "skill/KSkillText.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace {

using skilltest::Table;

// TCVN3 texts of the tooltips.
const std::string kNext = "<c=Red>\xA7\xBCng c\xCAp ti\xD5p theo: ";
const std::string kNow = "\xA7\xBCng c\xCAp hi\xD6n t\xB9i: ";
// A hex escape takes in every hex digit that follows it, so the literal is split before the "c".
// Joined up, \xF9 and c would be read as one overlong escape.
const std::string kManaCost = "N\xE9i l\xF9" "c ti\xAAu hao: ";
const std::string kRange = "Ph\xB9m vi: ";

// Neighbours that describe attributes by name and first value and answer
// the skill-list questions from their members; they record skill changes.
struct FakeNeighbours : KSkillNeighbours {
    // Attributes with a type of 43 or less get an empty text and so add nothing to a tooltip. The
    // others come out as "[name value]", for instance "[firedamage_v 20]" for skill 10 at level 2,
    // so the expected texts show which level was computed.
    void GetAttribDescription(const KMagicAttrib& a, int, char* out, size_t size) override {
        if (a.nAttribType <= 43)
            *out = 0;
        else
            std::snprintf(out, size, "[%s %d]", KMagicAttribTable::GetName(a.nAttribType), a.nValue[0]);
    }
    // This and the next four answers ignore their arguments. A value set in a test therefore holds
    // for whatever skill or character is asked about, including the parent and event skills.
    int GetAddedLevel(int, int) override { return added; }
    int GetLearntLevel(int, int) override { return learnt; }
    int GetSkillExp(int, int) override { return exp; }
    int GetNextLevelExp(int, int) override { return need; }
    int GetSupportPercent(int, int) override { return support; }
    // Each change appends one entry closed by a semicolon, so a repeated or extra change shows up
    // in the comparison as well as a wrong one.
    void AddSkill(int id, int level, int e, int slot) override { changes += Format("add %d %d %d %d;", id, level, e, slot); }
    void RemoveSkill(int id) override { changes += Format("remove %d;", id); }
    void SetSkillLevel(int id, int level) override { changes += Format("level %d %d;", id, level); }
    void SetSkillExp(int id, int e) override { changes += Format("exp %d %d;", id, e); }
    // All four numbers are passed whatever the format uses, since printf-style functions ignore
    // surplus arguments. The longest entry, an addition with four 11-character numbers, takes 52
    // characters and fits the buffer.
    static std::string Format(const char* f, int a, int b = 0, int c = 0, int d = 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, f, a, b, c, d);
        return buf;
    }

    // By default the skill is learnt at level 1 with no bonus level, no practice points and no
    // support, so tests set just the member they are about.
    int added = 0, learnt = 1, exp = 0, need = 0, support = 0;
    std::string changes;
};

// The player's partner of kind 2 with the values of `sheet`.
struct FakePartners : IPartnerModule {
    // A refusal leaves *out untouched. Skill 14 carries skill_summon with the value 2, which is
    // the kind accepted here.
    bool GetSummonSheet(int kind, KSummonSheet* out) override {
        if (kind != 2) return false;
        *out = sheet;
        return true;
    }
    KSummonSheet sheet;
};

// A client character at index 1 for the icon, and the listener for sounds.
struct ClientLink : KNpcLink {
    // The icon test sets the level and fight mode on g_Npc[1], so this index has to stay in step
    // with it.
    int GetClientNpc() override { return 1; }
};

// Fixture with skills 10 to 15 loaded. Skill 10 has a cost, a range, requirements and an event
// skill; the others each bring out a special case such as practice, summon or aura.
class SkillTextTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_SetSkillNeighbours(&fake);
        // The modules are saved after the base fixture has set them up and before the fakes go in,
        // so TearDown gives the base fixture back exactly what it had installed.
        saved = g_Modules;
        g_Modules.mapView = &link;
        g_Modules.partners = &partners;
        const std::string level = skilltest::kLevelScriptName;
        // Level data such as "0+10" is worked out by the level script as 0 + 10 * level, giving
        // 10, 20 and 30 at levels 1 to 3, while a plain "1" or "4" is the same at every level.
        skilltest::LoadSkills(
            Folder(),
            Table()
                .Row({{"SkillId", "10"}, {"SkillName", "Fire palm"}, {"MaxLevel", "64"},
                      {"SkillDesc", "A palm of fire."}, {"ReqLevel", "10"}, {"ReqParentId", "11"},
                      {"ReqParentLevel", "3"}, {"CostValue", "5"}, {"SkillCostType", "0"},
                      {"AttackRadius", "300"}, {"ShowEvent", "1"}, {"EventSkillLevel", "2"},
                      {"StartSkillId", "11"}, {"SkillIcon", "\\spr\\skill\\palm.spr"}, {"LvlSetScript", level},
                      {"LvlSetting1", "firedamage_v"}, {"LvlData1", "0+10"}, {"LvlSetting2", "lifemax_v"},
                      {"LvlData2", "0+1"}, {"LvlSetting3", "adddefense_v"}, {"LvlData3", "1"}})
                .Row({{"SkillId", "11"}, {"SkillName", "Base"}, {"MaxLevel", "5"}, {"PeaceCanUse", "1"},
                      {"SkillIcon", "\\spr\\skill\\base.spr"}, {"LvlSetScript", level},
                      {"LvlSetting1", "support_newbie"}, {"LvlData1", "4"}})
                .Row({{"SkillId", "12"}, {"SkillName", "Odd cost"}, {"SkillCostType", "3"}, {"CostValue", "5"},
                      {"AttackRadius", "0"}})
                .Row({{"SkillId", "13"}, {"SkillName", "Practice"}, {"IsExpSkill", "1"}, {"PeaceCanUse", "1"}, {"AttackRadius", "0"},
                      {"SkillIcon", "\\spr\\skill\\base.spr"}})
                .Row({{"SkillId", "14"}, {"SkillName", "Call"}, {"AttackRadius", "0"}, {"LvlSetScript", level},
                      {"LvlSetting1", "skill_summon"}, {"LvlData1", "2"}})
                .Row({{"SkillId", "15"}, {"SkillName", "Aura"}, {"IsAura", "1"}, {"PeaceCanUse", "1"},
                      {"SkillIcon", "\\spr\\skill\\base.spr"}})
                .Text());
    }
    void TearDown() override {
        // The neighbours and the modules point at members of this fixture, so they are taken out
        // before those members are destroyed.
        g_SetSkillNeighbours(nullptr);
        g_Modules = saved;
        WorldFixture::TearDown();
    }
    std::string Describe(int id, int level, int showNext, size_t size = 2048) {
        // The buffer is filled with \x01 and then made an empty string. A call that writes nothing
        // yields an empty text, and a text left without its terminator would show up as trailing
        // \x01 bytes.
        std::string text(size, '\x01');
        text[0] = 0;
        g_Modules.skills->GetSkillDescription(id, level, text.data(), size, 1, showNext);
        return text.c_str();
    }

    FakeNeighbours fake;
    FakePartners partners;
    ClientLink link;
    KWorldModules saved{};
};

// At level 0 there is no current-level block. The next-level block uses level 1, so the script
// gives 0 + 10 * 1 = 10 and 0 + 1 * 1 = 1. The requirement lines come from ReqLevel 10 and from
// level 3 of skill 11, of which the fake has learnt 1. The closing block describes the event skill
// 11.
TEST_F(SkillTextTest, UnlearntSkillShowsTheFirstLevelAndItsRequirements) {
    EXPECT_EQ(Describe(10, 0, 1),
              "A palm of fire.\n"
              "\n" + kNext + "1"
              "\n" + kManaCost + "5"
              "\n" + kRange + "300"
              "\n[firedamage_v 10]"
              "\n[lifemax_v 1]"
              "\n[adddefense_v 1]"
              "\n"
              "\n<c=red>\xA7\xBCng c\xCAp y\xAAu c\xC7u<c>: <c=red>10<c>"
              "\n<c=red>Y\xAAu c\xC7u [Base] 3 c\xCAp<c>"
              "\n<c=green>Base<c>\n[support_newbie 4]\n");
    EXPECT_EQ(Describe(10, 0, 0), "A palm of fire.\n");  // the shortcut bar shows no next level
}

// The level passed in already includes the bonus, so level 2 with one added level reads 2(1+1).
// The attributes are computed from the full level: 0 + 10 * 2 = 20 now and 30 in the next block.
TEST_F(SkillTextTest, LearntSkillShowsItsLevelBonusSupportAndNextLevel) {
    fake.added = 1;
    fake.support = 15;
    const std::string current = "\n" + kManaCost + "5\n" + kRange + "300\n[firedamage_v 20]\n[lifemax_v 2]\n[adddefense_v 1]";
    const std::string event = "\n<c=green>Base<c>\n[support_newbie 4]\n";
    EXPECT_EQ(Describe(10, 2, 1),
              "A palm of fire.\n"
              "\n" + kNow + "2(1+<c=blue>1<c>)" + current + "\n"
              "H\xE7 tr\xEE t\xF5 k\xFC n\xA8ng kh\xB8" "c: <c=Orange>15%<c>\n" + event +
              "\n" + kNext + "3\n" + kManaCost + "5\n" + kRange + "300\n[firedamage_v 30]\n[lifemax_v 3]"
              "\n[adddefense_v 1]\n" + event);
    // For the shortcut bar the text stops after the current level's block.
    fake.added = 0;
    // With neither bonus nor support, the bracket after the level and the support line both
    // disappear.
    fake.support = 0;
    EXPECT_EQ(Describe(10, 2, 0), "A palm of fire.\n\n" + kNow + "2" + current + "\n" + event);
}

// Skill 10 has MaxLevel 64, so asking for the next level at 64 adds nothing. The values are still
// computed at that level: 10 * 64 = 640.
TEST_F(SkillTextTest, TheLastLevelHasNoNextBlock) {
    EXPECT_EQ(Describe(10, 64, 1),
              "A palm of fire.\n\n" + kNow + "64\n" + kManaCost + "5\n" + kRange +
                  "300\n[firedamage_v 640]\n[lifemax_v 64]\n[adddefense_v 1]\n"
                  "\n<c=green>Base<c>\n[support_newbie 4]\n");
}

TEST_F(SkillTextTest, PracticeSummonAndUnknownCostTypes) {
    // Practice progress is printed as a percentage with two decimals and as the raw pair: 30 of
    // 120 is 25.00%.
    fake.exp = 30;
    fake.need = 120;
    EXPECT_EQ(Describe(13, 1, 0),
              "\n" + kNow + "1\n<c=blue>M\xF8" "c \xAE\xE9 luy\xD6n<c>: <c=Orange>25.00%<c> [30/120]\n");
    fake.need = 0;  // no division by zero
    EXPECT_EQ(Describe(13, 1, 0),
              "\n" + kNow + "1\n<c=blue>M\xF8" "c \xAE\xE9 luy\xD6n<c>: <c=Orange>0.00%<c> [30/0]\n");

    // The eleven values differ from one another and appear in the text in the same order, so two
    // swapped fields of the sheet would be noticed.
    partners.sheet = KSummonSheet{900, 1000, 10, 20, 30, 40, 50, 1, 2, 3, 4};
    EXPECT_EQ(Describe(14, 1, 0),
              "\n" + kNow + "1\n"
              "<c=water>\nThu\xE9" "c t\xDDnh tri\xD6u h\xE5i\n\n"
              "Sinh l\xF9" "c: <c=white>900/1000\n"
              "<c=water>C\xABng k\xDD" "ch:<c=white>10-20\n"
              "<c=water>Ch\xDDnh x\xB8" "c:<c=white>30\n"
              "<c=water>Ph\xDFng ng\xF9:<c=white>40\n"
              "<c=water>N\xD0 tr\xB8nh:<c=white>50\n"
              "<c=water>Kh\xB8ng L\xABi:<c=white>1%\n"
              "<c=water>Kh\xB8ng B\xA8ng:<c=white>2%\n"
              "<c=water>Kh\xB8ng Th\xE6:<c=white>3%\n"
              "<c=water>Kh\xB8ng H\xE1" "a:<c=white>4%\n<c>");

    char text[64] = "";
    // The skill is asked directly, without the level heading. Its radius of 0 keeps the range line
    // out too, so nothing is left to append.
    g_GetFightSkill(12, 1)->AppendDescription(text, sizeof text, 0);
    EXPECT_STREQ(text, "");  // cost type 3 adds no cost line
}

TEST_F(SkillTextTest, DescriptionsStayInsideTheirBuffer) {
    const std::string full = Describe(10, 2, 1);
    // Each size counts the terminator. Size 1 has room for nothing else, 17 holds exactly the 16
    // bytes of the first line, and 40 stops one letter into the mana line.
    for (size_t size : {1u, 2u, 17u, 40u}) {
        std::string cut = Describe(10, 2, 1, size);
        EXPECT_EQ(cut, full.substr(0, size - 1)) << size;
    }
    // Nothing for an unknown skill, no viewer or no buffer.
    EXPECT_EQ(Describe(99, 1, 1), "");
    char text[8] = "";
    g_GetSkillDescription(10, 1, text, sizeof text, 0, 1);
    g_GetSkillDescription(10, 1, nullptr, 100, 1, 1);
    EXPECT_STREQ(text, "");
}

TEST_F(SkillTextTest, NameAndStateTips) {
    char text[128] = "";
    EXPECT_EQ(g_Modules.skills->GetSkillNameTip(text, sizeof text, 10), 1);  // as the shell asks
    EXPECT_STREQ(text, "<c=yel>Fire palm <c>");
    EXPECT_EQ(g_GetSkillNameTip(text, sizeof text, 99), 0);
    EXPECT_EQ(g_GetSkillNameTip(nullptr, 0, 10), 0);

    text[0] = 0;
    // The state tip puts the given name before the description and lists the attributes, but
    // leaves out the cost, the range and the event skill that the tooltip shows.
    g_Modules.skills->GetSkillStateTip(text, sizeof text, 10, 1, "Burning", 1);
    EXPECT_STREQ(text, "Burning\nA palm of fire.\n\n[firedamage_v 10]\n[lifemax_v 1]\n[adddefense_v 1]");
    text[0] = 0;
    // With a last argument of 0 the attribute lines are dropped and the description keeps its line
    // break.
    g_GetSkillStateTip(text, sizeof text, 10, 1, "Burning", 0, 0);
    EXPECT_STREQ(text, "Burning\nA palm of fire.\n");
    // The buffer still holds the previous tip here. An unknown skill replaces it with the bare
    // name and does not append.
    g_GetSkillStateTip(text, sizeof text, 99, 1, "Gone", 0, 1);
    EXPECT_STREQ(text, "Gone");
    g_GetSkillStateTip(text, sizeof text, 10, 1, "", 0, 1);
    EXPECT_STREQ(text, "Gone");
}

TEST_F(SkillTextTest, IconIsCentredAndGreyedWhenThePlayerCannotUseTheSkill) {
    LendRepresentShell();
    KImageInfo info{};
    info.width = 32;
    info.height = 32;
    // The image sizes come from this table. A 32 x 32 icon centred on (100, 100) starts at 100 -
    // 16 = 84 and ends at 116.
    represent.images["\\spr\\skill\\palm.spr"] = info;
    represent.images["\\spr\\skill\\base.spr"] = info;
    // Each row isolates one reason for the overlay. Skill 15 is marked PeaceCanUse and still gets
    // it in peace because it is an aura; skill 13 gets it even in fight mode while its learnt
    // level is 0.
    struct Case {
        int skill, npcLevel, fightMode, learnt;
        bool overlay;
    } cases[] = {
        {10, 5, 1, 1, true},    // below the required level
        {10, 20, 1, 1, false},  // in fight mode
        {10, 20, 0, 1, true},   // not usable in peace
        {11, 1, 0, 1, false},   // usable in peace
        {15, 1, 0, 1, true},    // an aura in peace
        {13, 1, 1, 0, true},    // a practice skill not learnt
        {13, 1, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        // The recorded batches are emptied for each case, so batch 0 is the icon of this case and
        // batch 1, if there is one, its overlay.
        represent.Clear();
        g_Npc[1].m_nLevel = c.npcLevel;
        g_Npc[1].m_nFightMode = c.fightMode;
        fake.learnt = c.learnt;
        g_Modules.skills->DrawSkillIcon(c.skill, 100, 100, 1);
        ASSERT_GE(represent.batches.size(), 1u);
        EXPECT_EQ(represent.batches[0].kind, DRAW_KIND_IMAGES);
        const KDrawImage image = represent.batches[0].Record<KDrawImage>(0);
        EXPECT_EQ(image.x, 84);
        EXPECT_EQ(image.y, 84);
        // The count is asserted before batch 1 is read, because a missing overlay would otherwise
        // mean an access past the end.
        ASSERT_EQ(represent.batches.size(), c.overlay ? 2u : 1u);
        if (c.overlay) {
            EXPECT_EQ(represent.batches[1].kind, DRAW_KIND_ALPHA_RECTS);
            const KDrawAlphaRect r = represent.batches[1].Record<KDrawAlphaRect>(0);
            EXPECT_EQ(r.x1, 84);
            EXPECT_EQ(r.y1, 84);
            EXPECT_EQ(r.x2, 116);
            EXPECT_EQ(r.y2, 116);
            EXPECT_EQ(r.color.a, 0x0F);
        }
    }
    represent.Clear();
    g_DrawSkillIcon(10, 100, 100, 0, 0);  // not centred
    ASSERT_GE(represent.batches.size(), 1u);
    EXPECT_EQ(represent.batches[0].Record<KDrawImage>(0).x, 100);
    // One clear covers the next three calls, since none of them may draw. Skill 12 has no
    // SkillIcon cell, and skill 10 loses its image size just before the last call.
    represent.Clear();
    g_DrawSkillIcon(12, 100, 100, 0, 1);  // no icon
    g_DrawSkillIcon(99, 100, 100, 0, 1);  // no skill
    represent.images.clear();
    g_DrawSkillIcon(10, 100, 100, 0, 1);  // no image information
    EXPECT_TRUE(represent.batches.empty());
}

TEST_F(SkillTextTest, CastSoundsArePlacedAgainstTheListener) {
    // Pan is five per unit of horizontal offset: (700 - 500) * 5 = 1000. At the listener each
    // point of the setting below 100 costs 100, so 80 gives -2000. In the third row the setting
    // takes 5000 and the distance the other 150. In the last row the sums leave the 32-bit range
    // and have to stop at its limits instead of wrapping.
    struct Case {
        int x, y, volumeSetting, pan, volume;
    } cases[] = {
        {500, 500, 80, 0, -2000},
        {700, 500, 100, 1000, -200},
        {300, 400, 50, -1000, -5150},
        {500, 500, 0, 0, -10000},
        {INT32_MAX, INT32_MIN, 100, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        // Both start at 1, a value no row expects, so a call that leaves them unwritten cannot
        // pass.
        int pan = 1, volume = 1;
        g_SkillSoundPlacement(c.x, c.y, 500, 500, c.volumeSetting, &pan, &volume);
        EXPECT_EQ(pan, c.pan) << c.x;
        EXPECT_EQ(volume, c.volume) << c.x;
    }
    g_PlaySkillSound(99, 0, 0, 0);  // no skill: nothing
    g_PlaySkillSound(10, 1, 0, 0);  // no sound file: nothing
}

TEST_F(SkillTextTest, SkillDataMessagesChangeThePlayersSkills) {
    // Builds a message of type byte, two length bytes, sub-type and little-endian 32-bit values.
    // The cast to unsigned before the shift keeps the bit pattern of negative numbers, so -4 goes
    // out as FC FF FF FF.
    auto message = [](uint8_t sub, std::vector<int32_t> values) {
        std::vector<uint8_t> m = {S2C_SKILL_DATA, 0, 0, sub};
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        // The length leaves out the type byte: an addition with four values has 20 bytes and
        // states 19. The low byte is enough for messages this short.
        m[1] = static_cast<uint8_t>(m.size() - 1);
        return m;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* change;
    } cases[] = {
        {message(0, {10, 3, 500, 2}), "add 10 3 500 2;"},
        {message(0, {10, 3}), ""},  // too short for an addition
        {message(1, {10}), "remove 10;"},
        {message(2, {10, 7}), "level 10 7;"},
        {message(2, {10}), ""},
        {message(3, {10, -4}), "exp 10 -4;"},
        {message(4, {10, 1, 2, 3}), ""},  // later sub-types change nothing
        {message(255, {}), ""},           // shorter than the least message
    };
    for (const Case& c : cases) {
        fake.changes.clear();
        // The packet goes in through the shell, so the check covers the whole way from the message
        // bytes to the call on the neighbours.
        Shell()->HandlePacket(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(fake.changes, c.change);
    }
}

}  // namespace
