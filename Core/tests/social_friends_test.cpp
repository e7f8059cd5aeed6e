// The friend groups, chat channels and chat lines of the client player.
#include <gtest/gtest.h>

#include "SocialMessages.h"
#include "core/modules/IChatModule.h"
#include "engine/KFilePath.h"
#include "item/KPlayerItems.h"
#include "social/KChatTeamList.h"
#include "social_world.h"

namespace {

using testkit::Bytes;

// The tests act through the chat module and look at the result in the friend list itself, so both
// accessors have to lead to the same groups.
class FriendsTest : public SocialWorld {
protected:
    KChatTeamList& list() { return g_ChatTeamList(); }
    IChatModule& chat() { return *g_Modules.chat; }
    // The names come in stored order, which lets a test check where moved members end up.
    std::vector<std::string> Names(int group) {
        std::vector<std::string> out;
        for (const CChatFriend& f : list().m_Groups[group].members) out.push_back(f.name);
        return out;
    }
};

TEST_F(FriendsTest, GroupsAreCreatedRenamedAndDeletedIntoTheFirstGroup) {
    EXPECT_STREQ(list().m_Groups[0].name, "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1");
    // Group 0 exists from the start, so the first created group gets index 1.
    const int g = chat().CreateGroup("Guild");
    ASSERT_EQ(g, 1);
    chat().AddFriend(11, 0, "Ann", g);
    // The second argument is nonzero for a friend who is online. Bob's 5 comes back below as
    // nIndex 5 with nResKind 0, while Ann and Cid with 0 count as offline.
    chat().AddFriend(12, 5, "Bob", g);
    chat().AddFriend(13, 0, "Cid", g);
    chat().AddFriend(10, 0, "Old", 0);
    EXPECT_EQ(chat().CreateGroup("Guild"), -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Th\xB5nh l\xCBp chia t\xE6 h\xB6o h\xF7u th\xCAt b\xB9i.", "\xA7\xB7 t\xE5n t\xB9i t\xE6 \xAE\xE9i c\xEFng t\xAAn."}));
    EXPECT_EQ(chat().CreateGroup(std::string(32, 'x').c_str()), -1);  // does not fit the name field

    EXPECT_EQ(chat().RenameGroup(g, "Clan"), 1);
    EXPECT_STREQ(list().m_Groups[g].name, "Clan");
    // Renaming to the name group 0 already has is refused, just as creating a second "Guild" was.
    EXPECT_EQ(chat().RenameGroup(g, "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1"), 0);

    KUiFriendGroup info{};
    // The search includes the index it is given: from 1 it finds group 1 itself, and once that
    // group is deleted it returns -1.
    EXPECT_EQ(chat().NextGroup(1, &info), 1);
    EXPECT_STREQ(info.szName, "Clan");
    EXPECT_EQ(info.nCount, 3);
    KUiPlayerEntry members[3]{};
    ASSERT_EQ(chat().GetGroupMembers(g, members, 3), 3);
    EXPECT_EQ(members[1].ref.uId, 12u);
    EXPECT_EQ(members[1].ref.nIndex, 5);
    EXPECT_EQ(members[1].ref.nResKind, 0);  // online
    EXPECT_EQ(members[2].ref.nResKind, 4);  // offline
    EXPECT_EQ(chat().GetGroupMembers(g, members, 2), 2);  // never past the caller's array

    // Emptied so that the two texts below can come from nothing but the refused deletion of group
    // 0.
    messages.clear();
    EXPECT_EQ(chat().DeleteGroup(0), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"X\xE3" "a t\xE6 \xAE\xE9i th\xCAt b\xB9i.", "T\xE6 \xAE\xE9i n\xB5y kh\xABng \xAE\xAD\xEE" "c ph\xD0p x\xE3" "a."}));
    EXPECT_EQ(chat().DeleteGroup(g), 1);
    // The members of the deleted group are appended behind those already in group 0 and keep their
    // own order.
    EXPECT_EQ(Names(0), (std::vector<std::string>{"Old", "Ann", "Bob", "Cid"}));
    // An empty name marks the slot as unused.
    EXPECT_EQ(list().m_Groups[g].name[0], 0);
    EXPECT_EQ(chat().NextGroup(1, &info), -1);
}

TEST_F(FriendsTest, TheTenthGroupIsTheLast) {
    // Together with group 0 these nine fill all ten places, so the next creation fails even though
    // its name is new.
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(chat().CreateGroup(("G" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(chat().CreateGroup("G10"), -1);
    EXPECT_TRUE(Told("\xA7\xB7 \xAE\xB9t \xAE\xD5n s\xE8 t\xE8i \xAE" "a c\xF1" "a t\xE6 \xAE\xE9i."));
}

TEST_F(FriendsTest, FriendsMoveAreRemovedAndGoOnlineAndOffline) {
    const int g = chat().CreateGroup("Clan");
    chat().AddFriend(11, 0, "Ann", 0);
    chat().AddFriend(11, 0, "Ann", 0);  // twice is twice
    EXPECT_EQ(list().m_Groups[0].Count(), 2);
    EXPECT_EQ(chat().FindFriendGroup(11), 0);
    // One call moves one entry. Of the two entries for friend 11, one goes to the new group and
    // the other stays in group 0.
    EXPECT_EQ(chat().MoveFriend(11, 0, g), 1);
    EXPECT_EQ(chat().FindFriendGroup(11), 0);  // the second entry stays
    EXPECT_EQ(chat().MoveFriend(11, 0, 7), 0);  // group 7 is unused

    Dispatch(testkit::FriendOnline(11, 42));
    EXPECT_TRUE(Told("Ann tr\xAAn m\xB9ng."));
    EXPECT_EQ(list().m_Groups[0].members[0].second, 42u);
    // The lookup goes by the value the online message brought, 42, and not by the friend's id 11.
    EXPECT_EQ(chat().HasFriend(42), 1);
    Dispatch(testkit::FriendOnline(11, 0));  // a state of 0 is no news
    Dispatch(testkit::FriendOffline(11));
    EXPECT_EQ(list().m_Groups[0].members[0].second, 0u);
    // Two notifications for three messages: one for coming online, one for going offline, and none
    // for the online message with state 0.
    const auto states = callback.Notifications(NTF_FRIEND_STATE);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_TRUE(Told("Ann r\xEAi m\xB9ng"));

    net.sent.clear();
    EXPECT_EQ(chat().RemoveFriend(11, g), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    // The last four bytes are the friend's id 11, low byte first.
    EXPECT_EQ(net.sent[0], (Bytes{0x65, 0x58, 0x1B, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 11, 0, 0, 0}));
    EXPECT_EQ(chat().RemoveFriend(11, g), 0);

    char name[8] = {};
    // Taking a friend returns the group the entry was in, copies the name out and removes the
    // entry, so the same call then returns -1.
    EXPECT_EQ(chat().TakeFriend(11, name, sizeof name), 0);
    EXPECT_STREQ(name, "Ann");
    EXPECT_EQ(chat().TakeFriend(11, name, sizeof name), -1);
}

TEST_F(FriendsTest, ChannelsAndTheChatTarget) {
    net.sent.clear();
    chat().SwitchChannel(4, 1);
    chat().SwitchChannel(1, 0);  // always listened to, yet the mask goes out
    ASSERT_EQ(net.sent.size(), 2u);
    // The bits add up to 1 + 2 + 8 + 256 = 267, or 0x010B, which goes out low byte first as 0B 01
    // 00 00.
    const uint32_t mask = (1u << 0) | (1u << 1) | (1u << 3) | (1u << 8);
    EXPECT_EQ(net.sent[1], (Bytes{0x5E, 0x58, 0x1B, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, uint8_t(mask), uint8_t(mask >> 8), 0, 0}));
    KUiChatTarget channels[4]{};
    // A marker in the entry behind the three channels: it has to be cleared to 0 by the call, not
    // left as it was.
    channels[3].nKind = 99;
    EXPECT_EQ(chat().GetChannels(nullptr, 0), 3);
    EXPECT_EQ(chat().GetChannels(channels, 4), 3);
    EXPECT_EQ(channels[0].nKind, 4);
    EXPECT_EQ(channels[0].nB, 1);
    EXPECT_EQ(channels[1].nB, 0);
    EXPECT_EQ(channels[3].nKind, 0);

    KUiChatTarget kinds[3]{};
    EXPECT_EQ(chat().GetTargetKinds(nullptr, 0), 2);
    // Being in a team adds the target kind 4, and it is placed second instead of at the end.
    g_Player[1].m_nTeamId = 3;
    EXPECT_EQ(chat().GetTargetKinds(kinds, 3), 3);
    EXPECT_EQ(kinds[1].nKind, 4);
    EXPECT_STREQ(kinds[1].szName, "\xB6\xD3\xD3\xD1");

    // A private target names the character in view, or the stranger.
    const int ann = AddPlayer(600, 8001, "Ann");
    chat().SetChatTarget(8, 600, 0);
    KUiChatTarget target{};
    EXPECT_EQ(chat().GetChatTarget(&target), 1);
    EXPECT_STREQ(target.szName, "Ann");
    // The target keeps its id, but the name is looked up at each call, so it changes to the fixed
    // stranger text as soon as the character is gone.
    NpcSet.Remove(ann);
    chat().GetChatTarget(&target);
    EXPECT_STREQ(target.szName, "\xC4\xB0\xC9\xFA\xC8\xCB");
    chat().SetChatTarget(12, 1, 1);  // out of range: kept
    chat().GetChatTarget(&target);
    EXPECT_EQ(target.nKind, 8);

    // A line to the target, byte for byte; a flagged or empty one stays.
    net.sent.clear();
    KUiChatRecord rec{};
    rec.byHeaderLength = 2;
    rec.header[0] = 0xAA;
    rec.header[1] = 0xBB;
    rec.wTextLength = 2;
    EXPECT_EQ(chat().SendChat(&rec, "hi"), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    // The length 19 leaves out the first byte of the 20. Then come target kind 8, a zero byte, the
    // header length as one byte and the text length as two. 0x58, 2 is the target id 600, low byte
    // first; the header and the text close the line.
    EXPECT_EQ(net.sent[0], (Bytes{0x54, 19, 0, 8, 0, 2, 2, 0, 0x58, 2, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 'h', 'i'}));
    rec.byFlag = 1;
    EXPECT_EQ(chat().SendChat(&rec, "hi"), 0);
    rec.byFlag = 0;
    EXPECT_EQ(chat().SendChat(&rec, ""), 0);
}

TEST_F(FriendsTest, ChatCostsNameTheirShortfall) {
    KNpc& n = g_Npc[me];
    // A result of 2 means the level is too low, 3 too little mana and 0 that the line may be sent.
    // For kind 4 at level 30 with a maximum of 100, 79 mana falls short and 80 is just enough.
    // Kind 7 passes with no mana at all.
    struct Case {
        int kind, level, mana, maxMana, result;
    } cases[] = {
        {2, 5, 100, 100, 2}, {2, 15, 33, 100, 3}, {2, 15, 50, 100, 0}, {3, 1, 9, 100, 3},
        {4, 19, 100, 100, 2}, {4, 30, 79, 100, 3}, {4, 30, 80, 100, 0}, {7, 1, 0, 100, 0},
    };
    for (const Case& c : cases) {
        n.m_nLevel = c.level;
        n.m_nMana = c.mana;
        n.m_nManaMax = c.maxMana;
        EXPECT_EQ(chat().CheckChatCost(c.kind, 0), c.result) << c.kind << " " << c.level << " " << c.mana;
    }
    g_PlayerItems.SetMoney(9, 0);
    EXPECT_EQ(chat().CheckChatCost(1, 1), 1);
    EXPECT_TRUE(Told("Ti\xD2n kh\xABng \xAE\xF1 10 l\xAD\xEEng."));
    // Both amounts count together: 9 + 1 reaches the 10 that 9 alone missed.
    g_PlayerItems.SetMoney(9, 1);
    EXPECT_EQ(chat().CheckChatCost(1, 1), 0);
}

TEST_F(FriendsTest, ChatLinesReachTheWindowsByKind) {
    std::vector<std::string> lines;
    std::vector<KUiChatRecord> records;
    std::vector<KUiPlayerEntry> privateSenders;
    // The two notifications carry different types behind the same pointers. The records are copied
    // so that they can be checked after the dispatch.
    onNotify = [&](int id, intptr_t a, intptr_t b) {
        if (id == NTF_CHAT_20) {
            lines.push_back(reinterpret_cast<const char*>(a));
            records.push_back(*reinterpret_cast<const KUiChatRecord*>(b));
        }
        if (id == NTF_CHAT_25) {
            const auto* line = reinterpret_cast<const KUiPrivateLine*>(a);
            lines.push_back(line->szText);
            // The stored header begins with 4 although the header bytes sent begin with 1.
            EXPECT_EQ(line->header[0], 4);
            privateSenders.push_back(*reinterpret_cast<const KUiPlayerEntry*>(b));
        }
        return 0;
    };
    AddPlayer(600, 8001, "Ann");
    // Kind 1 names its sender by player id and kind 2 by the id of the character, so Ann is 8001
    // here and 600 further down. The player's own lines are not shown again, and a nearby line
    // needs its sender in view.
    Dispatch(testkit::ChatLine(1, 8001, "Ann", {7}, "to all"));
    Dispatch(testkit::ChatLine(1, kMyPlayerId, "Hero", {}, "my own"));
    Dispatch(testkit::ChatLine(2, 600, "Ann", {}, "nearby"));
    Dispatch(testkit::ChatLine(2, 601, "Gone", {}, "not in view"));
    Dispatch(testkit::ChatLine(2, kMyNpcId, "Hero", {}, "my own nearby"));
    // Private lines: from a friend out of view, from a stranger out of view.
    chat().AddFriend(9001, 3, "Pal", 0);
    Dispatch(testkit::ChatLine(3, 9001, "Pal", {1, 2, 3, 4}, "psst"));
    Dispatch(testkit::ChatLine(3, 9002, "Who", {1, 2, 3, 4}, "hello?"));
    EXPECT_EQ(lines, (std::vector<std::string>{"to all", "nearby", "psst"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].szSender, "Ann");
    EXPECT_EQ(records[0].byHeaderLength, 1);
    EXPECT_EQ(records[0].header[0], 7);
    ASSERT_EQ(privateSenders.size(), 1u);
    EXPECT_STREQ(privateSenders[0].ref.szName, "Pal");
    // Nobody in view has the id 9001, so the sender's index is the 3 stored with the friend. The
    // line from 9002, who is neither a friend nor in view, is not passed on.
    EXPECT_EQ(privateSenders[0].ref.nIndex, 3);

    // Lines whose parts do not fit are dropped.
    lines.clear();
    Dispatch(testkit::ChatLine(1, 8001, std::string(32, 'N'), {}, "long name"));
    Dispatch(testkit::ChatLine(1, 8001, "Ann", Bytes(17, 1), "long header"));
    Dispatch(testkit::ChatLine(1, 8001, "Ann", {}, std::string(512, 't')));
    // The last three bytes are cut off, so the message ends before the text it announces.
    Bytes cut = testkit::ChatLine(1, 8001, "Ann", {}, "cut short");
    cut.resize(cut.size() - 3);
    Dispatch(cut);
    EXPECT_TRUE(lines.empty());
}

TEST_F(FriendsTest, TheGroupFileNamesAFriendsGroupInsideTheChatFolder) {
    // The names skip number 2, and group 3 must still be read. Each group's members stand in a
    // section called T_ plus the group's name.
    Folder().Write("\\chat\\Hero\\Team.cht",
                   "[TeamName]\n0=x\n1=Clan\n3=Far\n[T_x]\nFriendNo=1\n0=Ann\n[T_Clan]\nFriendNo=2\n0=Bob\n1=Cid\n"
                   "[T_Far]\nFriendNo=2000000000\n0=Dan\n");
    // Asking for a friend's group also reads the file into the list, which is why the group names
    // can be checked right after it.
    EXPECT_EQ(chat().FindFriendTeam("Cid"), 1);
    EXPECT_STREQ(list().m_Groups[1].name, "Clan");
    EXPECT_STREQ(list().m_Groups[3].name, "Far");
    EXPECT_EQ(chat().FindFriendTeam("Ann"), 0);
    EXPECT_EQ(chat().FindFriendTeam("Dan"), -1);  // a count no list holds
    EXPECT_EQ(chat().FindFriendTeam("Eve"), -1);

    // Separators, colons and control characters each become an underscore: "x/y:z" gives x_y_z.
    // Dots stay inside a longer name but are replaced when the name is nothing but dots, so no
    // player name can lead out of the chat folder.
    struct Case {
        const char* name;
        const char* folder;
    } cases[] = {
        {"Hero", "\\chat\\Hero"},      {"..", "\\chat\\__"},         {"a\\..\\b", "\\chat\\a_.._b"},
        {"x/y:z", "\\chat\\x_y_z"},    {"", ""},                     {"\x01tab", "\\chat\\_tab"},
        {"...", "\\chat\\___"},
    };
    for (const Case& c : cases) EXPECT_EQ(g_ChatFolder(c.name), c.folder) << c.name;
}

TEST_F(FriendsTest, ThePlayersResetStartsTheListAfresh) {
    chat().CreateGroup("Clan");
    chat().AddFriend(11, 0, "Ann", 0);
    chat().SetChatTarget(4, 0, 0);
    // The first call returns 0 and marks the sync as taken, so later calls return 1 until a reset.
    EXPECT_EQ(chat().TakeFriendSync(), 0);
    EXPECT_EQ(chat().TakeFriendSync(), 1);
    // Resetting the player also resets the friend list: members, created groups and the sync mark
    // go, and the chat target returns from 4 to kind 2.
    g_Player[1].Reset();
    EXPECT_EQ(list().m_Groups[0].Count(), 0);
    EXPECT_EQ(list().m_Groups[1].name[0], 0);
    EXPECT_EQ(list().m_nTargetKind, 2);
    EXPECT_EQ(chat().TakeFriendSync(), 0);
}

}  // namespace
