/*
 * Checks the scenario text format from both sides: good text is compared with the values it should
 * yield, and bad text must be refused with an error. Parse() serves the tests whose text is good,
 * while the tests of refusals call ts::ParseScenario themselves to see its result and message. The
 * last test goes through ts::LoadScenario, which needs the scenarios folder under VY_BIN_DIR, and
 * through the built-in default. Each test parses into scenarios of its own, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "ClientMessages.h"
#include "Scenario.h"
#include "platform/TextEncoding.h"

namespace {

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function with a
// result. After a failed parse the tests go on with whatever s holds, which is why they assert a
// list's size before indexing it.
ts::Scenario Parse(const std::string& text) {
    ts::Scenario s;
    std::string err;
    EXPECT_TRUE(ts::ParseScenario(text, s, err)) << err;
    return s;
}

}  // namespace

TEST(Scenario, ParsesEveryStatement) {
    const ts::Scenario s = Parse(
        "# a comment line\n"
        "server idle=5 max=99 ping=0   # trailing comment\n"
        "world map=7 stage=2 x=5000 y=6000 player-npc=77 player-id=88 life=10 mana=0\n"
        "role name=\"Thử Nghiệm\" gender=1 series=5 portrait=3 level=42 faction=2\n"
        "npc id=9 template=-2 name=\"A \\\"B\\\"\" kind=1 x=10 y=20 interval=100 path=1,2;3,4\n"
        "expect C2S_NPC_WALK|0x4C timeout=500\n"
        "send 0x57 u32:9\n"
        "send 0x6F count16 u8:-1 u16:0x1234 i32:-2 str:\"xy\" hex:0aFF\n"
        "wait 250\n");
    EXPECT_EQ(s.idleSeconds, 5u);
    EXPECT_EQ(s.maxSeconds, 99u);
    EXPECT_EQ(s.pingMs, 0u);
    EXPECT_EQ(s.world.mapId, 7u);
    EXPECT_EQ(s.world.at.x, 5000);
    EXPECT_EQ(s.world.playerNpcId, 77u);
    ASSERT_EQ(s.roles.size(), 1u);
    // Names are kept in the game's code page, not in the UTF-8 of the scenario text, so the
    // expected value is converted too.
    EXPECT_EQ(s.roles[0].name, plat::Utf8ToGame("Thử Nghiệm", plat::CodePage::Tcvn3));
    EXPECT_EQ(s.roles[0].series, 5);
    EXPECT_EQ(s.roles[0].level, 42);
    ASSERT_EQ(s.npcs.size(), 1u);
    EXPECT_EQ(s.npcs[0].templateId, -2);
    EXPECT_EQ(s.npcs[0].name, "A \"B\"");
    ASSERT_EQ(s.npcs[0].path.size(), 2u);
    EXPECT_EQ(s.npcs[0].path[1].y, 4);
    ASSERT_EQ(s.steps.size(), 4u);
    EXPECT_EQ(s.steps[0].kind, ts::Step::Kind::Expect);
    EXPECT_EQ(s.steps[0].ids, (std::vector<uint8_t>{0x4B, 0x4C}));
    EXPECT_EQ(s.steps[0].ms, 500u);
    // Numbers follow the id low byte first. In the next message the count includes its own two
    // bytes: 2 + 1 + 2 + 4, then 3 for "xy" with its closing zero and 2 for the hex, make 14.
    EXPECT_EQ(s.steps[1].message, (std::vector<uint8_t>{0x57, 9, 0, 0, 0}));
    // count16 holds the number of bytes after the id.
    EXPECT_EQ(s.steps[2].message,
              (std::vector<uint8_t>{0x6F, 14, 0, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 'x', 'y', 0, 0x0A, 0xFF}));
    EXPECT_EQ(s.steps[2].line, 8);
    EXPECT_EQ(s.steps[3].kind, ts::Step::Kind::Wait);
    EXPECT_EQ(s.steps[3].ms, 250u);
}

TEST(Scenario, AnEmptyScenarioStillHasOneCharacter) {
    const ts::Scenario s = Parse("\n\n# nothing\n");
    ASSERT_EQ(s.roles.size(), 1u);
    EXPECT_FALSE(s.roles[0].name.empty());
}

TEST(Scenario, ErrorsNameTheLineAndLeaveTheOutputAlone) {
    const char* bad[] = {
        "bogus x=1",
        "world map=abc",
        "world map=70000",
        "world colour=1",
        "role gender=0",
        "role name=\"\"",
        "role name=\"0123456789012345678901234567890123\"",
        "role name=\"a\" series=6",
        "role name=\"a\"\nrole name=\"b\"\nrole name=\"c\"\nrole name=\"d\"",
        "npc template=1",
        "npc id=1\nnpc id=1",
        "npc id=1000",
        "npc id=1 path=1,2;3",
        "npc id=1 path=1,2;;3,4",
        "npc id=1 name=unquoted",
        "role name=\"open",
        "role name=\"a\"b",
        "role name=\"a\\n\"",
        "expect",
        "expect C2S_NOTHING",
        "expect 0x4B colour=1",
        "send",
        "send 0x20",
        "send 0x57 u8:256",
        "send 0x57 hex:abc",
        "send 0x57 count16 count16",
        "send 0x57 f32:1",
        "send 0x57 u32:9 u8:1",   // 0x57 is 5 bytes
        "send 0x6F u8:1 u8:2",    // variable size without its count
        "send 0xC0 u8:1",         // a size the client does not know
        "wait",
        "wait soon",
        "server idle=0",
    };
    // The 1234 set beforehand must survive the refusal; a parser that reset the output before it
    // knew the text was good would lose it. rfind with position 0 matches at the start of the
    // message alone.
    for (const char* text : bad) {
        ts::Scenario s;
        s.idleSeconds = 1234;
        std::string err;
        EXPECT_FALSE(ts::ParseScenario(text, s, err)) << text;
        EXPECT_EQ(err.rfind("line ", 0), 0u) << text << " -> " << err;
        EXPECT_EQ(s.idleSeconds, 1234u) << text;
    }
    std::string err;
    ts::Scenario s;
    ASSERT_FALSE(ts::ParseScenario("role name=\"a\"\n\nwait x\n", s, err));
    EXPECT_EQ(err.rfind("line 3:", 0), 0u) << err;
}

TEST(Scenario, SizeLimitsHold) {
    std::string err;
    ts::Scenario s;
    EXPECT_FALSE(ts::ParseScenario("wait " + std::string(5000, '1'), s, err));
    std::string many;
    // The <= writes kMaxSteps + 1 statements, one past the limit.
    for (size_t i = 0; i <= ts::kMaxSteps; ++i) many += "wait 1\n";
    EXPECT_FALSE(ts::ParseScenario(many, s, err));
    std::string longSend = "send 0x57";
    for (int i = 0; i < 1100; ++i) longSend += " u32:1";
    EXPECT_FALSE(ts::ParseScenario(longSend, s, err));
    // Blank lines are valid text, so what is wrong here is the size, one byte over the limit.
    EXPECT_FALSE(ts::ParseScenario(std::string(ts::kMaxScenarioBytes + 1, '\n'), s, err));
}

TEST(Scenario, ShippedScenariosAndTheDefaultParse) {
    for (const char* name : {"default.txt", "e2e.txt", "info.txt", "trade.txt", "world.txt"}) {
        ts::Scenario s;
        std::string err;
        EXPECT_TRUE(ts::LoadScenario(std::string(VY_BIN_DIR) + "/scenarios/" + name, s, err)) << err;
        EXPECT_FALSE(s.npcs.empty()) << name;
    }
    const ts::Scenario d = ts::DefaultScenario();
    EXPECT_EQ(d.npcs.size(), 2u);
    EXPECT_FALSE(d.npcs[0].path.empty());
    ts::Scenario s;
    std::string err;
    EXPECT_FALSE(ts::LoadScenario("/nonexistent/scenario.txt", s, err));
}
