// The friend notices: applications, new, listed and removed friends, the
// sync answers and the unregistered channel, against a chat module that
// records what it is asked; and the riding state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IItemModule.h"
#include "npc/KNpc.h"
#include "platform/ByteReader.h"
#include "player/KPlayer.h"
#include "protocol/Protocol.h"
#include "support/PlayerWorld.h"

namespace {

// The answers hang on fixed ids: 9 is already a friend, 5 can be removed, 8 has a pending
// application, and only the name Grouped has a group. AddFriend, AddApplication and Save append to
// log, so a test compares the order of these calls as well as their arguments.
struct FakeChat final : IChatModule {
    std::vector<std::string> log;
    int sync = 0;
    void AddFriend(uint32_t id, uint32_t second, const char* name, int group) override {
        log.push_back("add " + std::to_string(id) + " " + std::to_string(second) + " " + name + " " +
                      std::to_string(group));
    }
    // -1 means that no group holds the name. The tests expect such friends to be added to group 0,
    // so -1 must not reach AddFriend.
    int FindFriendTeam(const char* name) override { return std::string(name) == "Grouped" ? 4 : -1; }
    int HasFriend(uint32_t id) override { return id == 9; }
    void Save() override { log.push_back("save"); }
    // The 2 returned for id 5 comes back as param2 of the list-changed notification. -1 stands for
    // an unknown friend and must lead to neither a text nor a notification.
    int TakeFriend(uint32_t id, char* name, int size) override {
        if (id != 5) return -1;
        std::snprintf(name, size, "%s", "Gone");
        return 2;
    }
    void AddApplication(uint32_t id, const char* name, const char* text) override {
        log.push_back("apply " + std::to_string(id) + " " + name + " " + text);
    }
    int FindApplication(uint32_t id, char* name, int size) override {
        if (id != 8) return 0;
        std::snprintf(name, size, "%s", "Asker");
        return 1;
    }
    // The post-increment gives 0 on the first call and 1 from then on. Asking uses up the first
    // answer, so a second call within one message would shift the replies that the sync test
    // expects.
    int TakeFriendSync() override { return sync++ > 0; }
};

// Holds copies of the text and the extra bytes, because the callback receives only pointers and
// the tests compare after Dispatch has returned.
struct Shown {
    std::string text;
    uint8_t mode, kind, option;
    std::vector<uint8_t> extra;
};

class FriendNotices : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        g_Modules.chat = &chat;  // start-up's modules come back with the fixture
        // Four different bytes make the byte order visible: the reply must carry them as 0D 0C 0B
        // 0A.
        g_Player[1].m_dwID = 0x0A0B0C0D;
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_SYSTEM_MESSAGE) {
                const auto* r = reinterpret_cast<const KSysMsgRecord*>(p1);
                const auto* e = reinterpret_cast<const uint8_t*>(p2);
                shown.push_back({r->text, r->mode, r->kind, r->option,
                                 e ? std::vector<uint8_t>(e, e + r->extraLength) : std::vector<uint8_t>()});
            }
            return 0;
        };
    }
    // Builds the layout shared by the added and entry messages: a message id, two 32-bit ids and a
    // name field of 32 bytes.
    static std::vector<uint8_t> Fixed(uint8_t id, uint32_t a, uint32_t b, const std::string& name) {
        plat::ByteWriter w;
        w.u8(id).u32(a).u32(b).fixedString(name, 32);
        return w.buffer();
    }
    FakeChat chat;
    std::vector<Shown> shown;
};

TEST_F(FriendNotices, ApplicationsAndNewFriends) {
    plat::ByteWriter apply;
    // Forty letters go into a field of 32, and both the log and the text must show 31, which
    // leaves room for the terminator.
    apply.u8(S2C_FRIEND_APPLY).u32(7).fixedString(std::string(40, 'A'), 32).fixedString("let me in", 512);
    Dispatch(apply.buffer());
    plat::ByteWriter already;
    // HasFriend accepts id 9, so this application must leave neither a log line nor a text.
    already.u8(S2C_FRIEND_APPLY).u32(9).fixedString("Known", 32).fixedString("again", 512);
    Dispatch(already.buffer());
    Dispatch(Fixed(S2C_FRIEND_ADDED, 11, 22, "Binh"));
    ASSERT_EQ(chat.log, (std::vector<std::string>{"apply 7 " + std::string(31, 'A') + " let me in", "add 11 22 Binh 0",
                                                  "save"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, std::string(31, 'A') + " xin th\xAAm l\xB5m h\xB6o h\xF7u!");
    EXPECT_EQ(shown[0].mode, 4);
    EXPECT_EQ(shown[0].kind, 10);
    EXPECT_EQ(shown[0].option, 3);
    ASSERT_EQ(shown[0].extra.size(), 64u);
    // The applicant's id sits at offset 52. In the new friend's notice below, the first id is at
    // 32 and the second takes offset 52.
    EXPECT_EQ(plat::LoadLE32(&shown[0].extra[52]), 7u);
    EXPECT_EQ(shown[0].extra[31], 0);
    EXPECT_EQ(shown[1].text, "B\xB9n v\xB5 Binh tr\xEB th\xB5nh h\xB6o h\xF7u!");
    EXPECT_EQ(plat::LoadLE32(&shown[1].extra[32]), 11u);
    EXPECT_EQ(plat::LoadLE32(&shown[1].extra[52]), 22u);
    EXPECT_EQ(shown[1].kind, 9);
}

TEST_F(FriendNotices, ListedFriendsGoToTheGroupOfTheirName) {
    plat::ByteWriter info;
    // The length counts itself and the two ids, 2 + 4 + 4 = 10, plus the seven letters, but not
    // the message id.
    info.u8(S2C_FRIEND_INFO).u16(10 + 7).u32(3).u32(4).str("Grouped");
    Dispatch(info.buffer());
    plat::ByteWriter longName;
    longName.u8(S2C_FRIEND_INFO).u16(10 + 80).u32(3).u32(4).str(std::string(80, 'L'));
    Dispatch(longName.buffer());
    Dispatch(Fixed(S2C_FRIEND_ENTRY, 5, 6, "Other"));
    // One save for three friends: the two info messages add without saving, while the entry
    // message adds and then saves. The name of 80 letters is kept to 63.
    EXPECT_EQ(chat.log, (std::vector<std::string>{"add 3 4 Grouped 4", "add 3 4 " + std::string(63, 'L') + " 0",
                                                  "add 5 6 Other 0", "save"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(FriendNotices, RefusalsFailuresRemovalsAndChannels) {
    plat::ByteWriter refused;
    refused.u8(S2C_FRIEND_REFUSED).u16(2 + 4).str("Cuong");  // the name is cut at the message's end
    Dispatch(refused.buffer());
    Dispatch({S2C_FRIEND_ADD_FAILED, 8, 0, 0, 0});
    Dispatch({S2C_FRIEND_ADD_FAILED, 1, 0, 0, 0});  // no such application
    Dispatch({S2C_FRIEND_REMOVED, 5, 0, 0, 0});
    Dispatch({S2C_FRIEND_REMOVED, 6, 0, 0, 0});     // no such friend
    plat::ByteWriter channel;
    // Here the length is 2 for itself, 1 for the byte before the name and 3 for the letters.
    channel.u8(S2C_CHANNEL_NOT_REGISTERED).u16(3 + 3).u8(0).str("Dan");
    Dispatch(channel.buffer());
    // Six messages give four texts, since the unknown application and the unknown friend stay
    // silent.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "Cuon t\xF5 ch\xE8i l\xEAi m\xEAi h\xB6o h\xF7u!");
    EXPECT_EQ(shown[0].mode, 4);
    EXPECT_EQ(shown[1].text, "Th\xAAm Asker l\xB5m h\xB6o h\xF7u th\xCAt b\xB9i");
    EXPECT_EQ(shown[1].mode, 0);
    EXPECT_EQ(shown[2].text, "Gone v\xB5 b\xB9n h\xF1y b\xE1 quan h\xD6 h\xB6o h\xF7u!");
    // The literal is split after \xAD because a hex escape takes in every hex digit that follows,
    // and the letter a is one.
    EXPECT_EQ(shown[3].text, "Dan ch\xAD" "a \xAE\xA8ng k\xFD v\xB5o k\xAAnh tr\xDF chuy\xD6n ri\xAAng!");
    const auto changed = callback.Notifications(NTF_FRIEND_LIST_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].param2, 2);
}

TEST_F(FriendNotices, TheFirstSyncAfterTheResetIsAnsweredDifferently) {
    Dispatch({S2C_FRIEND_SYNC, 0x21, 0, 0, 0, 1, 0, 0, 0});
    Dispatch({S2C_FRIEND_SYNC, 0x22, 0, 0, 0, 1, 0, 0, 0});
    ASSERT_EQ(net.sent.size(), 2u);
    // The first sync meets a 0 from TakeFriendSync and gets the short reply of nine bytes. The
    // second meets a 1 and gets thirteen, with its own value 0x22 repeated at offset 9.
    EXPECT_EQ(net.sent[0], (std::vector<uint8_t>{C2S_FRIEND_REPLY_63, 0x0D, 0x0C, 0x0B, 0x0A, 0xD0, 0xC0, 0xB0, 0xA0}));
    ASSERT_EQ(net.sent[1].size(), 13u);
    EXPECT_EQ(net.sent[1][0], C2S_FRIEND_REPLY_64);
    EXPECT_EQ(plat::LoadLE32(&net.sent[1][9]), 0x22u);
    EXPECT_TRUE(chat.log.empty());  // neither changes the friend groups
}

TEST_F(FriendNotices, TheRidingStateChangesOnlyWhenItDiffers) {
    struct Horse final : IItemModule {
        std::vector<int> asked;
        void SetRiding(int on) override { asked.push_back(on); }
    } horse;
    // Declared after horse, so it is destroyed first and the slot is given up while the object
    // still exists.
    ScopedOverride<IItemModule*> slot(g_Modules.items, &horse);
    const int me = AddCharacter(100);
    g_Player[1].m_nIndex = me;
    Dispatch({S2C_RIDE_STATE, 0});
    Dispatch({S2C_RIDE_STATE, 1});
    // The fake only records the request, so the look is changed by hand. Without this line the
    // next 1 would be asked for again and the final 0 would count as no change.
    g_Npc[me].SetRideLook(1);
    Dispatch({S2C_RIDE_STATE, 1});
    Dispatch({S2C_RIDE_STATE, 0});
    EXPECT_EQ(horse.asked, (std::vector<int>{1, 0}));
}

}  // namespace
