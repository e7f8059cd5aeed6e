// The fight values of the character panel in the sample world: the generated
// sample game folder (<build>/sample-game) is started as the game starts it,
// the player enters with the skills the test server's living world gives
// (tools/testserver/scenarios/world.txt), and the record the status window
// shows must carry what a hit of the hand skill does there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ServerMessages.h"
#include "WorldMessages.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "support/SampleGameRoot.h"
#include "support/WorldFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPlayerNpc = 1000, kPlayerId = 500;
constexpr int kX = 1600, kY = 3200;
// The task values that keep the skills of the left and the right button.
constexpr uint32_t kLeftSkillTask = 0x30009, kRightSkillTask = 0x3000B;

// A "skill" line of the living world's scenario: id, level and the damage a
// hit deals (0: none).
struct ScenarioSkill {
    int id = 0, level = 0, damage = 0;
};

struct Scenario {
    int faction = 0;
    std::vector<ScenarioSkill> skills;
};

// The key=value words of a scenario line.
std::map<std::string, std::string> Words(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

int Int(const std::map<std::string, std::string>& words, const char* key) {
    const auto it = words.find(key);
    return it == words.end() ? 0 : std::stoi(it->second);
}

Scenario LivingWorld() {
    Scenario s;
    std::ifstream in(fs::path(VY_TEST_DATA_DIR) / ".." / ".." / ".." / "tools" / "testserver" / "scenarios" /
                     "world.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("role ", 0) == 0) s.faction = Int(Words(line), "faction");
        if (line.rfind("skill ", 0) == 0) {
            const auto words = Words(line);
            s.skills.push_back({Int(words, "id"), Int(words, "level"), Int(words, "damage")});
        }
    }
    return s;
}

class SampleWorldFight : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        std::string why;
        ASSERT_TRUE(sample_.Enter(&why)) << why;
    }
    void TearDown() override {
        Stop();
        WorldFixture::TearDown();
    }

    // A fresh world of the sample folder, as the game starts it.
    void Start() {
        Stop();
        ResetWorldState();
        ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
        started_ = true;
        ASSERT_EQ(Shell()->StartWorld(), 1);
    }
    void Stop() {
        if (!started_) return;
        Shell()->StopWorld();
        Shell()->Cleanup();
        started_ = false;
    }

    void Feed(const testkit::Bytes& message) {
        std::vector<uint8_t> copy(message);
        Shell()->HandlePacket(copy.data(), static_cast<uint32_t>(copy.size()));
    }

    // What the game server sends when the player enters: the map, the
    // character, the player of the faction, the skills learnt and the skill
    // chosen for both buttons (0: none chosen).
    void Enter(int faction, const std::vector<ScenarioSkill>& skills, int handSkill) {
        for (const testkit::Bytes& message :
             testkit::EnterMapOne(kPlayerNpc, kPlayerId, kX, kY, "Tester", static_cast<uint8_t>(faction)))
            Feed(message);
        for (size_t i = 0; i < skills.size(); ++i)
            Feed(testkit::SkillAdd(skills[i].id, skills[i].level, 0, static_cast<int32_t>(i + 1)));
        if (handSkill) {
            Feed(testkit::TaskValue(kLeftSkillTask, handSkill, 0));
            Feed(testkit::TaskValue(kRightSkillTask, handSkill, 0));
        }
        Feed(testkit::SyncEnd());
        Feed(testkit::WorldEntered());
    }

    // The hand skills as the shortcut bar asks for them (which sets the
    // defaults of a hand without one).
    std::pair<int, int> Hands() {
        int32_t record[4] = {};
        Shell()->QueryData(QRY_SHORTCUT_SKILLS, reinterpret_cast<intptr_t>(record), 0);
        return {record[1], record[3]};
    }

    KUiRoleCombat Combat() {
        KUiRoleCombat c{};
        EXPECT_EQ(Shell()->QueryData(QRY_PLAYER_FIGHT_INFO, reinterpret_cast<intptr_t>(&c), 0), 0);
        return c;
    }

private:
    SampleGameRoot sample_;
    bool started_ = false;
};

// Each skill of the living world on both buttons: the panel's damage of
// either hand spans what a hit of it deals there, and a skill that hits has
// an accuracy; a skill that deals nothing shows no damage.
TEST_F(SampleWorldFight, EachSkillOfTheLivingWorldShowsTheDamageItDeals) {
    const Scenario world = LivingWorld();
    ASSERT_FALSE(world.skills.empty()) << "no skill lines in the living world's scenario";
    int hitting = 0;
    for (const ScenarioSkill& skill : world.skills) {
        SCOPED_TRACE("skill " + std::to_string(skill.id));
        ASSERT_NO_FATAL_FAILURE(Start());
        Enter(world.faction, world.skills, skill.id);
        ASSERT_EQ(Hands(), std::make_pair(skill.id, skill.id));
        const KUiRoleCombat c = Combat();
        for (const int32_t* hand : {c.nLeftDamage, c.nRightDamage}) {
            if (skill.damage > 0) {
                EXPECT_GT(hand[0], 0);
                EXPECT_LE(hand[0], skill.damage);
                EXPECT_GE(hand[1], skill.damage);
            } else {
                EXPECT_EQ(hand[0], 0);
                EXPECT_EQ(hand[1], 0);
            }
        }
        if (skill.damage > 0) {
            ++hitting;
            EXPECT_GT(c.nAccuracy, 0);
        }
    }
    EXPECT_GT(hitting, 0) << "the living world has no skill that hits";
}

// With no skill chosen the faction's default skill, learnt, takes both
// hands, and the panel shows its values instead of the values of none.
TEST_F(SampleWorldFight, TheFactionsDefaultSkillFillsTheHandsNobodyChose) {
    const Scenario world = LivingWorld();
    ASSERT_NO_FATAL_FAILURE(Start());
    Enter(world.faction, world.skills, 0);
    const auto [left, right] = Hands();
    ASSERT_GT(left, 0) << "faction " << world.faction << " has no default skill the player has learnt";
    EXPECT_EQ(right, left);
    const KUiRoleCombat c = Combat();
    EXPECT_GT(c.nAccuracy, 0);
    EXPECT_GT(c.nLeftDamage[0], 0);
    EXPECT_GE(c.nLeftDamage[1], c.nLeftDamage[0]);
}

}  // namespace
