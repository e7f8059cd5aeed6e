// The network agent's frame handling without sockets: game frames split into
// messages for the world library, the server switch and the pending
// disconnect by client state.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "context/KAppContext.h"
#include "app/KClientStates.h"
#include "context/KState.h"
#include "net/KLogin.h"
#include "net/KNetClock.h"
#include "net/KNetConnectAgent.h"
#include "platform/TextEncoding.h"
#include "support/app_fake_core_shell.h"
#include "support/app_recording_hooks.h"

namespace {

class AgentFrames : public ::testing::Test {
protected:
    void SetUp() override {
        App().SetCore(&core);
        ResetStateMachineForTests();
    }
    void TearDown() override {
        App().SetCore(nullptr);
        App().NetAgent().Exit();
        ResetStateMachineForTests();
    }
    void Walk(std::vector<uint8_t> frame) { App().NetAgent().HandleGameFrame(frame.data(), static_cast<uint32_t>(frame.size())); }
    FakeCoreShell core;
    RecordingUiHooks hooks;
};

// The world library's splitter sizes the messages (its own list: 0x43 is one
// byte, 0x57 five, 0x63 variable, 0x4A variable of at least 30 bytes); the
// agent hands each to the shell and takes over where the splitter stops.
TEST_F(AgentFrames, FramesAreSplitByTheWorldLibraryAndHandedToTheShell) {
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        std::vector<std::vector<uint8_t>> messages;
    };
    const Case cases[] = {
        {"three messages", {0x57, 1, 2, 3, 4, 0x63, 3, 0, 9, 0x43}, {{0x57, 1, 2, 3, 4}, {0x63, 3, 0, 9}, {0x43}}},
        {"fixed message cut short", {0x43, 0x57, 1}, {{0x43}}},
        {"variable message shorter than its handler's minimum ends the frame",
         {0x43, 0x4A, 4, 0, 1, 2, 3, 0x43},
         {{0x43}}},
        {"id the world cannot size", {0x43, 0x20, 0x43}, {{0x43}}},
        {"server switch cut short", {0x43, 0x35, 1, 2}, {{0x43}}},
    };
    for (const Case& c : cases) {
        core.packets.clear();
        Walk(c.frame);
        EXPECT_EQ(core.packets, c.messages) << c.what;
        EXPECT_TRUE(hooks.calls.empty()) << c.what;
    }
}

TEST_F(AgentFrames, WithoutAWorldLibraryNothingIsHandled) {
    App().SetCore(nullptr);
    Walk({0x43, 0x43});
    App().SetCore(&core);
    EXPECT_TRUE(core.packets.empty());
}

TEST_F(AgentFrames, ASwitchWithoutAnAddressOnlyTellsThePlayer) {
    // The switch follows a world message: the world's walk stops at it and the
    // agent takes it over; the rest of the frame belongs to the old server.
    std::vector<uint8_t> sw(24, 0);
    sw[0] = 0x43;
    sw[1] = 0x35;
    sw.push_back(0x43);
    Walk(sw);
    EXPECT_EQ(core.packets, std::vector<std::vector<uint8_t>>{{0x43}});
    EXPECT_TRUE(core.actions.empty());
    ASSERT_EQ(hooks.Count("AddSystemMessage "), 1);
    const std::string expected =
        "AddSystemMessage " + plat::Utf8ToGame("Ph\u00eda tr\u01b0\u1edbc \u0111\u01b0\u1eddng kh\u00f4ng th\u00f4ng!",
                                               plat::CodePage::Tcvn3);
    EXPECT_TRUE(hooks.Has(expected));
}

TEST_F(AgentFrames, PendingDisconnectByState) {
    // In the world: the first loss leaves the world and opens the notice.
    App().States().PlaceAt(CLIENT_STATE_PLAY);
    App().NetAgent().SetKicked();
    App().NetAgent().Pulse();
    EXPECT_TRUE(hooks.Has("ShowDisconnect kicked"));
    EXPECT_EQ(core.actions, std::vector<int>{ACT_LEAVE_WORLD});
    EXPECT_EQ(App().NetAgent().IsDisconnectPending(), 0);
    // A second loss while the notice is open only resets the login.
    App().NetAgent().RequestDisconnect();
    App().NetAgent().Pulse();
    EXPECT_EQ(hooks.Count("ShowDisconnect"), 1);
    EXPECT_EQ(core.actions.size(), 1u);
    // Elsewhere nothing is opened.
    App().States().PlaceAt(CLIENT_STATE_LOGIN);
    App().NetAgent().RequestDisconnect();
    App().NetAgent().Pulse();
    EXPECT_EQ(hooks.Count("ShowDisconnect"), 1);
    EXPECT_EQ(App().NetAgent().IsDisconnectPending(), 0);
}

TEST_F(AgentFrames, ClosedEventsCountOnlyForALinkThatIsUp) {
    const uint32_t closed = CLIENT_EVENT_CLOSED, connected = CLIENT_EVENT_CONNECTED;
    KNetConnectAgent::OnLinkEvent(0, &closed);
    KNetConnectAgent::OnLinkEvent(1, &closed);
    KNetConnectAgent::OnLinkEvent(1, &connected);
    KNetConnectAgent::OnLinkEvent(1, nullptr);
    EXPECT_EQ(App().NetAgent().IsDisconnectPending(), 0);
}

TEST_F(AgentFrames, WithoutTheLibraryInitFailsAndNothingConnects) {
    App().NetAgent().SetLibraryName("NoSuchNetworkLibrary");
    EXPECT_EQ(App().NetAgent().Init(), 0);
    EXPECT_EQ(App().NetAgent().ConnectGateway("127.0.0.1", 5622), 0);
    const uint8_t key[16] = {};
    EXPECT_EQ(App().NetAgent().ConnectGame("127.0.0.1", 5622, key, 0), 0);
    EXPECT_EQ(App().NetAgent().SendToGateway("x", 1), 0);
    App().NetAgent().SetLibraryName(nullptr);
}

}  // namespace
