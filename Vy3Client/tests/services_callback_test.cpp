// The client callback: notifications reach the windows concerned, world
// entry moves the client to play, and the blacklist drops messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/KClientStates.h"
#include "context/KState.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "engine/KIniFile.h"
#include "net/KLogin.h"
#include "net/KLoginTypes.h"
#include "services/KClientCallback.h"
#include "services/UiWindowOpeners.h"
#include "support/TestGameFolder.h"
#include "support/services_recording_windows.h"
#include "services/KUiSysMsg.h"

namespace {

// Each test's RecordingWindowSet is built from these names. An expected call is spelled as one of
// them, a dot and the operation, as in "KUiShop.Open".
const std::vector<std::string> kWindows = {
    "KUiStatus",      "KUiMsgPad",      "KUiHeaderControlBar", "KUiShortcutBar", "KUiTeamManage", "KUiShop",
    "KUiMarket",      "KUiGameSpace",   "KUiMsgSel2",          "KUiChatCentre",  "KUiSysMsgCentre",
    "KUiMiniMap",     "KUiItem",        "KUiGiveItem",         "KUiCombineItem", "KReviveWnd",    "KUiTrade",
    "KUiGambling",    "KUiStoreBox",    "KUiPetControlBar",    "KUiTeamBar",     "KUiProcessTimer",
};

// gtest builds a new fixture for every test, so the recorded calls start empty each time. The
// blacklist is reached through free functions and outlives the fixture, which is why it is cleared
// both before and after.
class CallbackTest : public ::testing::Test {
protected:
    void SetUp() override { Blacklist_Clear(); }
    void TearDown() override { Blacklist_Clear(); }
    RecordingWindowSet windows{kWindows};
};

TEST_F(CallbackTest, NotificationsReachTheirWindows) {
    // Visibility is set once for the whole table, while the loop clears the recorded calls before
    // each row. The rows therefore rely on Clear leaving visibility as it is.
    windows.SetVisible("KUiStatus", true);
    windows.SetVisible("KUiItem", true);
    // Rows that repeat an id show that its two words choose the outcome: NTF_SHOP_OPEN opens the
    // shop with p2 at 1 and hides it at 0, and NTF_NPC_DIALOG opens its window with p2 at 1 but
    // does nothing at 3.
    struct Case {
        int id;
        intptr_t p1, p2;
        std::vector<std::string> calls;
    } cases[] = {
        {NTF_PLAYER_ATTRIB_CHANGED, 0, 0, {"KUiStatus.UpdateData"}},
        {NTF_TEAM_CHANGED, 0, 0, {"KUiMsgPad.RemoveChannelOfKind"}},
        {NTF_SHOP_OPEN, 0, 1, {"KUiShop.Open"}},
        {NTF_SHOP_OPEN, 0, 0, {"KUiShop.Hide"}},
        {NTF_SHOP_REFRESH, 0, 0, {}},  // the shop is not visible
        {NTF_MARKET_REFRESH, 0, 0, {"KUiMarket.Open"}},
        {NTF_NPC_DIALOG, 7, 1, {"KUiMsgSel2.Open"}},
        {NTF_NPC_DIALOG, 7, 3, {}},
        {NTF_FRIEND_GROUPS_CHANGED, 0, 0, {"KUiChatCentre.UpdateView"}},
        {NTF_SYSTEM_MESSAGE, 0, 0, {}},  // a record is needed
        {NTF_MAP_LOADING, 3, 0, {"KUiMiniMap.SetMode", "KUiGameSpace.OnSceneState"}},
        {NTF_GIVE_ITEM_OPEN, 0, 0, {"KUiItem.UpdateMoney"}},
        {NTF_GIVE_ITEM_OPEN, 4, 5, {"KUiGiveItem.Open"}},
        {NTF_COMBINE_MODE, 2, 0, {"KUiItem.UpdateMoney"}},  // the forge let go of its items
        {NTF_COMBINE_MODE, 0, 0, {}},                        // no forge named
        {NTF_COMBINE_MODE, 2, 1, {"KUiCombineItem.Open"}},
        {NTF_REVIVE, 2, 0, {"KReviveWnd.Hide"}},
        {NTF_PARTNER_BAR, 19, 0, {"KUiPetControlBar.Open"}},
        {NTF_TEAM_BAR, 0, 0, {"KUiTeamBar.Open", "KUiTeamManage.OnTeamChanged"}},
        {NTF_PROCESS_TIMER, 0, 0, {"KUiProcessTimer.Destroy"}},
        {NTF_SKILL_CHANGED, 0, 0, {}},
    };
    for (const Case& c : cases) {
        windows.Clear();
        ClientCallback().OnCoreNotify(c.id, c.p1, c.p2);
        // The whole list is compared, so an extra call fails a row as surely as a missing one, and
        // order counts: NTF_MAP_LOADING must set the minimap mode before the game space hears of
        // the scene.
        EXPECT_EQ(windows.CallNames(), c.calls) << "id " << c.id << " " << c.p1 << " " << c.p2;
    }
}

TEST_F(CallbackTest, IdsWithoutEffectAnswerTheIdLessOne) {
    // Ids off the list, and the listed ones no window hears of.
    for (const int id : {0, 5, 96, -4, 1000, int{NTF_SKILL_LIST_CHANGED}, int{NTF_NPC_10}, int{NTF_CHAT_20},
                         int{NTF_CHAT_21}, int{NTF_CHAT_25}, int{NTF_SERVER_UI_36}}) {
        windows.Clear();
        // The answer is exact even at the edges: 0 gives -1, -4 gives -5 and 96 gives 95.
        EXPECT_EQ(ClientCallback().OnCoreNotify(id, 1, 2), id - 1);
        EXPECT_TRUE(windows.Calls().empty());
    }
}

// A state walk that always goes on.
struct OpenState : KState {
    int Enter() override { return 1; }
};

TEST_F(CallbackTest, WorldEntryClosesTheNoticeAndMovesTheClientToPlay) {
    TestGameFolder folder;
    OpenState states[CLIENT_STATE_COUNT];
    ResetStateMachineForTests();
    // Every slot is filled, so whichever states the walk to play enters, each is an OpenState
    // answering 1.
    for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, &states[i]);
    // The lambda below captures nothing, yet it can still write to a local with static storage. -1
    // means never called, 0 called with reset false, 1 called with reset true.
    static int s_nClosed = -1;
    // The static initialiser runs once per process, so a repeated run of this test needs the value
    // set again.
    s_nClosed = -1;
    KUiWindowOpeners openers{};
    openers.CloseDisconnect = [](bool reset) { s_nClosed = reset ? 1 : 0; };
    App().SetWindowOpeners(&openers);
    App().Login().SetStatusForTests(LOGIN_S_GAME_CONNECTED);

    ClientCallback().OnCoreNotify(NTF_WORLD_ENTERED, 0, 0);
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IN_WORLD);
    // A 0 proves two things: the opener was called, and it was asked not to reset.
    EXPECT_EQ(s_nClosed, 0);
    EXPECT_TRUE(windows.Called("KUiMsgPad", "ClearChannels"));
    ASSERT_TRUE(windows.Called("KUiGameSpace", "OnSceneState"));
    // The scene state must be the last call recorded, as back() reads whatever came last. The
    // assertion above also guarantees that the list is not empty.
    EXPECT_EQ(windows.Calls().back().a, 1);

    // The openers and the state objects are locals of this test, while the application and the
    // state table live on, so their pointers are taken out before the locals go.
    App().SetWindowOpeners(nullptr);
    App().Login().SetStatusForTests(LOGIN_S_IDLE);
    for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, nullptr);
    ResetStateMachineForTests();
}

TEST_F(CallbackTest, ObjectAndTradeEventsFindTheirContainers) {
    // The kind stays at 5 throughout; only the place and the flag vary, so the place is what leads
    // an object to its container.
    KUiObjectDesc object{};
    object.nKind = 5;
    struct Case {
        int place;
        int flag;
        std::vector<std::string> calls;
    } cases[] = {
        {3, 0, {"KUiShortcutBar.SetCell"}},
        {5, 0, {"KUiItem.UpdateBagRoom", "KUiStatus.UpdateItem"}},
        {7, 1, {"KUiItem.UpdateBagRoom"}},
        {15, 0, {"KUiStoreBox.UpdateRoom"}},
        {18, 0, {}},  // no trade and no wager window exists
        {99, 0, {}},
    };
    for (const Case& c : cases) {
        windows.Clear();
        object.nPlace = c.place;
        ClientCallback().ObjectEvent(2, &object, c.flag);
        EXPECT_EQ(windows.CallNames(), c.calls) << c.place;
    }
    windows.Clear();
    ClientCallback().ObjectEvent(2, nullptr, 0);
    EXPECT_TRUE(windows.Calls().empty());

    // The wager window becomes visible only here, after the table has run, so place 18 above met
    // neither window.
    windows.SetVisible("KUiGambling", true);
    object.nPlace = 19;
    ClientCallback().ObjectEvent(2, &object, 0);
    ClientCallback().TradeEvent(10, 1, 2);  // the wager result
    ClientCallback().TradeEvent(9, 1, 2);   // no trade window: nothing
    ClientCallback().TradeEvent(1, 0, 0);   // no data: nothing
    // Nothing is cleared between the four events, so the list also proves that the last two added
    // no call and that the first two kept their order.
    EXPECT_EQ(windows.CallNames(), (std::vector<std::string>{"KUiGambling.UpdateOtherRoom", "KUiGambling.OnResult"}));
}

// Each trade event kind reaches its window's operation with the word it
// carries: odd kinds the trade's, even ones (and 11) the wager's.
TEST_F(CallbackTest, TradeEventsReachTheirOperationWithTheirWords) {
    const int32_t money[2] = {100, 0};
    const char* const text = "text";
    // Pointers travel as integer words. The checks compare addresses, so they show that the same
    // pointer arrived, not what it points to.
    const auto word = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    struct Case {
        int kind;
        intptr_t data;
        int param;
        std::string call;
        intptr_t a, b;
    } cases[] = {
        {3, word(money), 1, "KUiTrade.OnMoneyNotice", word(money), 1},
        {5, word(text), 0, "KUiTrade.OnItemNotice", word(text), 0},
        {7, word(text), 1, "KUiTrade.OnLockState", word(text), 1},
        {9, 0, 0, "KUiTrade.OnTradeEnd", 0, 0},
        {4, word(money), 0, "KUiGambling.OnMoneyNotice", word(money), 0},
        {6, word(text), 0, "KUiGambling.OnItemNotice", word(text), 0},
        {8, word(text), 1, "KUiGambling.OnLockState", word(text), 1},
        {10, 2, 1, "KUiGambling.OnResult", 2, 1},
        {11, 0, 0, "KUiGambling.OnWagerEnd", 0, 0},
    };
    // Both windows are visible, so the event kind alone decides which of them is called.
    windows.SetVisible("KUiTrade", true);
    windows.SetVisible("KUiGambling", true);
    for (const Case& c : cases) {
        windows.Clear();
        ClientCallback().TradeEvent(c.kind, c.data, c.param);
        // This has to stop the test on a mismatch, because the next lines index the first recorded
        // call.
        ASSERT_EQ(windows.CallNames(), std::vector<std::string>{c.call}) << c.kind;
        EXPECT_EQ(windows.Calls()[0].a, c.a) << c.kind;
        EXPECT_EQ(windows.Calls()[0].b, c.b) << c.kind;
    }
    windows.Clear();
    ClientCallback().TradeEvent(12, 1, 1);  // no such kind: nothing
    EXPECT_TRUE(windows.Calls().empty());
}

// A script's message to a window: the record opens with the text, which the
// item window or the storage reads; other windows hear nothing.
TEST_F(CallbackTest, ScriptMessagesReachTheirWindowAsTheRecordsText) {
    // The text is the first member, so the record's address is also the address of its text. That
    // lets the recorded word be read back as a C string below.
    struct {
        char text[1024];
        int32_t value;
    } record{"Bag full", 7};
    const struct {
        int window;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {"KUiItem.ShowMessage"}},
        {2, {"KUiStoreBox.ShowMessage"}},
        {0, {}},
        {4, {}},
    };
    for (const auto& c : cases) {
        windows.Clear();
        ClientCallback().OnCoreNotify(NTF_UI_SCRIPT_CALLBACK, reinterpret_cast<intptr_t>(&record), c.window);
        ASSERT_EQ(windows.CallNames(), c.calls) << c.window;
        // A window that hears nothing leaves no call to index, so the text check is skipped.
        if (c.calls.empty()) continue;
        EXPECT_STREQ(reinterpret_cast<const char*>(windows.Calls()[0].a), "Bag full") << c.window;
    }
}

TEST_F(CallbackTest, TheBlacklistDropsWhispersAndChannelLines) {
    Blacklist_Add("Pest", "");
    // Gives the channel lookup an index to answer with, so the silence for "Pest" is not down to a
    // missing channel. The same two calls from "Friend" further down prove that the way is open.
    windows.SetResult("KUiMsgPad", "GetChannelIndexById", 0);
    ClientCallback().PrivateMessage("Pest", "me", "hi", 2, 1);
    ClientCallback().ChannelMessage(3, "Pest", "hi", 2, 1);
    EXPECT_TRUE(windows.Calls().empty() || !windows.Called("KUiMsgPad", "ShowPlayerMessage"));
    EXPECT_FALSE(windows.Called("KUiMsgPad", "AddChannelMessage"));

    ClientCallback().PrivateMessage("Friend", "me", "hi", 2, 1);
    ClientCallback().ChannelMessage(3, "Friend", "hi", 2, 1);
    EXPECT_TRUE(windows.Called("KUiMsgPad", "ShowPlayerMessage"));
    EXPECT_TRUE(windows.Called("KUiMsgPad", "AddChannelMessage"));

    // A whisper answer for an absent player names the receiver.
    std::string shown;
    // The text is copied by its length during the call, so the check needs neither a terminator
    // nor a buffer that outlives the call.
    windows.OnCall("KUiMsgPad", "ShowSystemText", [&](intptr_t text, intptr_t length) {
        shown.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
        return 1;
    });
    // The last argument is 0 here, where the delivered whispers pass 1. Only the name is looked
    // for, which leaves the wording free to change.
    ClientCallback().PrivateMessage("me", "Absent", "hi", 2, 0);
    EXPECT_NE(shown.find("Absent"), std::string::npos);
    // Overlong or missing texts are dropped at the boundary.
    windows.Clear();
    ClientCallback().PrivateMessage("Friend", "me", nullptr, 2, 1);
    // The claimed length far exceeds the one-character text, so the message must be refused on its
    // length before that many characters are read.
    ClientCallback().PrivateMessage("Friend", "me", "x", 100000, 1);
    EXPECT_FALSE(windows.Called("KUiMsgPad", "ShowPlayerMessage"));
    EXPECT_FALSE(Blacklist_Contains(""));
    EXPECT_FALSE(Blacklist_Contains(nullptr));
}

TEST_F(CallbackTest, BlacklistGroupsFollowTheUnitAndSaveAsNumberedLines) {
    Blacklist_Add("a", "old");
    Blacklist_Add("b", "old");
    Blacklist_Add("c", "other");
    const std::vector<std::string> members = {"a", "b"};
    BlacklistNotifier().RenameUnitGroup(BLACKLIST_UNIT, "old", "new", &members);
    EXPECT_EQ(Blacklist_GetGroup("a"), "new");
    EXPECT_EQ(Blacklist_GetGroup("b"), "new");
    // Deleting a group keeps its members on the blacklist and only empties their group name.
    BlacklistNotifier().DeleteUnitGroup(BLACKLIST_UNIT, "new", &members);
    EXPECT_TRUE(Blacklist_Contains("a"));
    EXPECT_EQ(Blacklist_GetGroup("a"), "");
    // Another unit leaves the map alone.
    BlacklistNotifier().DeleteUnitMember("friends", "c");
    EXPECT_TRUE(Blacklist_Contains("c"));
    BlacklistNotifier().DeleteUnitMember(BLACKLIST_UNIT, "c");
    EXPECT_FALSE(Blacklist_Contains("c"));
    Blacklist_Add("q\"uote", "g");

    TestGameFolder folder;
    IIniFile* ini = g_CreateIniFile();
    EXPECT_EQ(Blacklist_Save(ini, "ScriptAuto", 7), 10);
    char line[256] = {};
    ini->GetString("ScriptAuto", "7", "", line, sizeof(line));
    EXPECT_STREQ(line, "AddBlackList(\"a\", \"\")");
    ini->GetString("ScriptAuto", "9", "", line, sizeof(line));
    // The quote inside the name is written as a backslash and its decimal character code, 034,
    // since a bare quote would end the string in the saved call.
    EXPECT_STREQ(line, "AddBlackList(\"q\\034uote\", \"g\")");
    ini->Release();
}

TEST_F(CallbackTest, FriendAnswersBecomeSystemMessagesWithTheirHeaders) {
    struct Seen {
        KSysMsgLine line;
        std::string extra;
    };
    std::vector<Seen> messages;
    windows.OnCall("KUiSysMsgCentre", "AddSystemMessage", [&](intptr_t record, intptr_t extra) {
        const auto* line = reinterpret_cast<const KSysMsgLine*>(record);
        // Both the record and the extra bytes are copied while the call runs. The extra has its
        // length in the record, so zero padding is kept, and a null extra becomes an empty string.
        messages.push_back({*line, extra ? std::string(reinterpret_cast<const char*>(extra), line->extraLength) : ""});
        return 1;
    });
    ClientCallback().FriendInvited("Lan");
    ClientCallback().FriendInviteAnswered("Lan", 1);
    ClientCallback().FriendInviteAnswered("Lan", 7);
    ClientCallback().FriendInvited("");
    // Four events must leave just two messages. Stopping here on another count protects the
    // indexing below.
    ASSERT_EQ(messages.size(), 2u);
    const KSysMsgLine& invite = messages[0].line;
    EXPECT_EQ(std::vector<int>({invite.group, invite.kind, invite.priority, invite.extraLength}),
              (std::vector<int>{0x04, 0x0A, 0x03, 0x40}));
    // The name travels in a fixed block of 64 bytes, the 0x40 of the header. The string comparison
    // then needs a zero straight after "Lan".
    ASSERT_EQ(messages[0].extra.size(), 64u);
    EXPECT_STREQ(messages[0].extra.c_str(), "Lan");
    EXPECT_EQ(messages[1].line.extraLength, 0);
    EXPECT_TRUE(messages[1].extra.empty());
}

}  // namespace
