// The sample folder's player script (<build>/sample-game) as the living world
// runs it: each event the client gives the player's script is answered (an
// event without its function is a script error on every call), and the
// three ways back from death follow the world's money and its count of
// revives where the character fell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ServerMessages.h"
#include "WorldMessages.h"
#include "core/KScriptMgr.h"
#include "core/iCoreShell.h"
#include "player/KPlayer.h"
#include "support/SampleGameRoot.h"
#include "support/WorldFixture.h"

namespace {

constexpr uint32_t kPlayerNpc = 1000, kPlayerId = 500;
// The temporary task values the server keeps the revives where he fell and
// the fee of the way back with all his life in.
constexpr uint32_t kLocalRevivesTask = 1, kReviveFeeTask = 2;

class SamplePlayerScript : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        std::string why;
        ASSERT_TRUE(sample_.Enter(&why)) << why;
        ResetWorldState();
        ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
        started_ = true;
        ASSERT_EQ(Shell()->StartWorld(), 1);
        for (const testkit::Bytes& message : testkit::EnterMapOne(kPlayerNpc, kPlayerId, 1600, 3200, "Tester"))
            Feed(message);
        Feed(testkit::SyncEnd());
        Feed(testkit::WorldEntered());
    }
    void TearDown() override {
        if (started_) {
            Shell()->StopWorld();
            Shell()->Cleanup();
        }
        WorldFixture::TearDown();
    }

    void Feed(const testkit::Bytes& message) {
        std::vector<uint8_t> copy(message);
        Shell()->HandlePacket(copy.data(), static_cast<uint32_t>(copy.size()));
    }

    // Runs a player event; the script's answer, or -1 when the call failed.
    static int Answer(const char* event) {
        KPlayer& me = g_Player[1];
        if (!me.RunPlayerScriptEvent("Player", event, 1, "")) return -1;
        return me.m_nScriptResult;
    }

private:
    SampleGameRoot sample_;
    bool started_ = false;
};

TEST_F(SamplePlayerScript, AnswersEveryEventTheClientGivesIt) {
    KPlayer& me = g_Player[1];
    EXPECT_EQ(me.CallScriptFunction(g_ScriptMgr.m_dwPlayerScriptId, "OnSelectNpc", 0, "d", 3001), 1);
    EXPECT_EQ(me.RunPlayerScriptEvent("PlayerEvent", "OnLogout", 0, "d", 0), 1);
    // The sample world's server keeps no stalls.
    EXPECT_EQ(Answer("OnCheckStall"), 0);
    for (const char* event : {"OnRemoteRevive", "OnRemoteReviveEx", "OnLocalRevive"})
        EXPECT_GE(Answer(event), 0) << event;
}

TEST_F(SamplePlayerScript, TheWaysBackFollowTheMoneyAndTheRevivesLeft) {
    // Back to the village: always.
    EXPECT_EQ(Answer("OnRemoteRevive"), 1);
    // For the fee the world told: only with the whole of it in the purse,
    // so the script never refuses what the server would take, nor sends
    // what it would not (a world that told none charges nothing).
    struct Fee {
        int32_t fee;
        uint32_t money;
        int answer;
    } const fees[] = {{1000, 0, 0},   {1000, 999, 0}, {1000, 1000, 1}, {1000, 25000, 1},
                      {300, 299, 0},  {300, 300, 1},  {0, 0, 1}};
    for (const Fee& f : fees) {
        Feed(testkit::TaskValue(kReviveFeeTask, f.fee, 1));
        Feed(testkit::Money(f.money, 0));
        EXPECT_EQ(Answer("OnRemoteReviveEx"), f.answer) << f.money << " of " << f.fee;
    }
    // Where he fell: while the world counts any such revive left.
    struct Left {
        int32_t revives;
        int answer;
    } const lefts[] = {{0, 0}, {1, 1}, {3, 1}};
    for (const Left& l : lefts) {
        Feed(testkit::TaskValue(kLocalRevivesTask, l.revives, 1));
        EXPECT_EQ(Answer("OnLocalRevive"), l.answer) << l.revives;
    }
}

}  // namespace
