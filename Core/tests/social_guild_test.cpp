// The client player's territory: its requests byte for byte, the membership
// the server's messages set, the records the windows get, and the messages
// that do not fit.
#include <gtest/gtest.h>

#include "SocialMessages.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "item/KPlayerItems.h"
#include "social/KPlayerGuild.h"
#include "social_world.h"

namespace {

using testkit::Bytes;
using socialtest::Cat;
using socialtest::U32;

// Drives g_PlayerGuild from both sides: server messages go in through Dispatch or HandlePacket,
// window requests go through the CoreGuild calls, and the results are read from net.sent,
// messages, the callback's notifications and the guild record. These logs and the record live on
// from step to step within a test, so the helpers reset parts of them to keep later counts
// meaningful. The pending flag ties the two directions together: founding, rank moves and member
// list requests raise it, a second request is held back while it stands, and a fitting server
// message releases it.
class GuildTest : public SocialWorld {
protected:
    KPlayerGuild& guild() { return g_PlayerGuild(); }
    // Membership comes through the server's message, so the code under test fills the record
    // itself. The camp is 2, which the camp change test relies on. Both logs are emptied last, so
    // a test counts just what follows.
    void BeMember(int rank, const char* name = "Wolfden") {
        Dispatch(testkit::GuildMembership(1, 0, static_cast<uint8_t>(rank), 2, name, "Lord"));
        ASSERT_TRUE(guild().IsMember());
        net.sent.clear();
        messages.clear();
    }
    // Copies params into nParam in order, leaving the rest zero, then drops the pending flag as if
    // the server had answered. Without that, a run of calls would stop after the first one sent. A
    // test of the guard itself has to call CoreGuild::Manage directly.
    int Manage(int type, std::initializer_list<int> params, const char* name) {
        KUiTerritoryManage m{type, {}};
        int i = 0;
        for (int p : params) m.nParam[i++] = p;
        const int result = CoreGuild::Manage(*Shell(), &m, name);
        guild().m_bRequestPending = 0;
        return result;
    }
    static Bytes Req(uint8_t sub, const Bytes& body) { return socialtest::Request(0xFD, sub, body); }
    static Bytes Name(const std::string& n) {
        Bytes b;
        testkit::PutName(b, n);
        return b;
    }
};

TEST_F(GuildTest, FoundingChecksNameCampAndMembership) {
    struct Case {
        const char* name;
        int camp;
        const char* told;
    } cases[] = {
        {"Wolfs", 1, "T\xAAn l\xB7nh \xAE\xDE" "a qu\xB8 d\xB5i!"},             // 5 bytes
        {"ABCDEFGHIJKLMNOPQ", 1, "T\xAAn l\xB7nh \xAE\xDE" "a qu\xB8 d\xB5i!"}, // 17 bytes
        {"Wolfden", 4, "Phe ph\xB8i l\xB7nh \xAE\xDE" "a sai!"},
    };
    // A name of 5 bytes is too short and one of 17 too long, while 16 goes out below; camp 4 is
    // refused where 3 is accepted. Clearing messages per case leaves a single text to compare.
    for (const Case& c : cases) {
        messages.clear();
        CoreGuild::Create(*Shell(), c.name, c.camp);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.told}) << c.name;
    }
    EXPECT_TRUE(net.sent.empty());
    CoreGuild::Create(*Shell(), "ABCDEFGHIJKLMNOP", 3);  // 16 bytes
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(1, Cat({{3}, Name("ABCDEFGHIJKLMNOP")})));
    // One request at a time.
    CoreGuild::Create(*Shell(), "Wolfden", 1);
    EXPECT_EQ(net.sent.size(), 1u);

    // A refusal from the server ends the wait too: it is put into words for the player and the
    // pending flag drops, so another request can follow.
    Dispatch(testkit::GuildValue(1, 8));
    EXPECT_TRUE(Told("C\xDFn trong t\xE6 \xAE\xE9i kh\xABng th\xD3 th\xB5nh l\xCBp l\xB7nh \xAE\xDE" "a!"));
    EXPECT_EQ(guild().m_bRequestPending, 0);
    // The founded message makes the client player the lord: the lord's name is the player's own,
    // Hero, the territory id equals g_FileName2Id of its name, and both tags on the character
    // follow.
    Dispatch(testkit::GuildFounded(2, "Wolfden"));
    EXPECT_EQ(guild().m_nRank, KPlayerGuild::RANK_LORD);
    EXPECT_EQ(guild().m_dwTerritoryId, g_FileName2Id("Wolfden"));
    EXPECT_STREQ(guild().m_szLord, "Hero");
    EXPECT_STREQ(g_Npc[me].m_szNameTag, "Wolfden");
    EXPECT_STREQ(g_Npc[me].m_szBracketTag, "[L\xB7nh ch\xF3" "a]");
    messages.clear();
    CoreGuild::Create(*Shell(), "Wolfden", 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Th\xB5nh vi\xAAn c\xDFn trong l\xB7nh \xAE\xDE" "a kh\xABng th\xD3 t\xB9o bang!"});
    KUiTerritoryInfo info{};
    EXPECT_EQ(CoreGuild::Info(*Shell(), &info, 0), 1);
    EXPECT_STREQ(info.szName, "Wolfden");
    EXPECT_STREQ(info.szRank, "L\xB7nh ch\xF3" "a");
}

// The four numbers are the rank and seat left, then the rank and seat taken. Seats count from 0:
// rank 3 ends at seat 6 and rank 2 at seat 13, so {3, 7} and {2, 14} are one too far. Rank 4 can't
// be given, rank 0 can't be moved, and a move onto the same seat sends nothing.
TEST_F(GuildTest, RankMovesStayInsideTheSeats) {
    BeMember(KPlayerGuild::RANK_LORD);
    const uint32_t tid = g_FileName2Id("Wolfden");
    struct Case {
        int from, fromSeat, to, toSeat;
        bool sent;
    } lord[] = {
        {1, 0, 3, 7, false}, {1, 0, 3, 6, true}, {1, 0, 2, 13, true}, {1, 0, 2, 14, false},
        {1, 0, 4, 0, false}, {2, 1, 2, 1, false}, {0, 0, 1, 0, false},
    };
    for (const Case& c : lord) {
        net.sent.clear();
        // Manage drops the pending flag after each call, so a count of 0 here comes from the rank
        // and seat rules, not from an earlier move still waiting.
        Manage(2, {c.from, c.fromSeat, c.to, c.toSeat}, "Ann");
        EXPECT_EQ(net.sent.size(), c.sent ? 1u : 0u) << c.to << " " << c.toSeat;
    }
    net.sent.clear();
    Manage(2, {1, 0, 2, 13}, "Ann");
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(10, Cat({U32(tid), {1, 0, 2, 13}, Name("Ann")})));

    // An official moves between commoners and ministers only.
    BeMember(KPlayerGuild::RANK_OFFICIAL);
    Manage(2, {1, 0, 3, 0}, "Ann");
    Manage(2, {3, 0, 1, 0}, "Ann");
    EXPECT_TRUE(net.sent.empty());
    Manage(2, {1, 0, 2, 3}, "Ann");
    EXPECT_EQ(net.sent.size(), 1u);
    // Commoners and ministers move no one; names must fit their field.
    BeMember(KPlayerGuild::RANK_MINISTER);
    Manage(2, {1, 0, 2, 3}, "Ann");
    BeMember(KPlayerGuild::RANK_LORD);
    // The move itself, 1,0 to 2,3, is one a lord may make, so the name alone stops these two
    // calls: 32 bytes is too long and an empty one is refused as well.
    Manage(2, {1, 0, 2, 3}, std::string(32, 'n').c_str());
    Manage(2, {1, 0, 2, 3}, "");
    EXPECT_TRUE(net.sent.empty());
    // A second request before the server answered sends nothing.
    KUiTerritoryManage m{2, {1, 0, 2, 3}};
    // Called without the helper so that the pending flag raised for Ann is still set when Bob's
    // move is tried.
    CoreGuild::Manage(*Shell(), &m, "Ann");
    CoreGuild::Manage(*Shell(), &m, "Bob");
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(GuildTest, DonationsLeavingAndTheNotice) {
    BeMember(KPlayerGuild::RANK_COMMONER);
    const uint32_t tid = g_FileName2Id("Wolfden");
    // A donation of 5 needs 500 in money, 100 for each unit, so 499 is one short and 500 is just
    // enough.
    g_PlayerItems.SetMoney(499, 0);
    Manage(6, {5}, nullptr);
    EXPECT_TRUE(Told("B\xB9n kh\xABng c\xE3 \xAE\xF1 b\xB9" "c!"));
    EXPECT_TRUE(net.sent.empty());
    g_PlayerItems.SetMoney(500, 0);
    Manage(6, {5}, nullptr);
    ASSERT_EQ(net.sent.size(), 1u);
    // The packet carries the donated 5, not the 500 it costs, followed by the territory id and the
    // giver's name.
    EXPECT_EQ(net.sent[0], Req(14, Cat({U32(5), U32(tid), Name("Hero")})));

    Manage(4, {}, nullptr);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], Req(12, Cat({U32(tid), {1, 0}, Name("Hero")})));
    messages.clear();
    CoreGuild::SetNotice(*Shell(), "Hello", 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{"L\xB7nh ch\xF3" "a m\xEDi c\xE3 th\xD3 thay \xAE\xE6i th\xABng b\xB8o!"});

    BeMember(KPlayerGuild::RANK_LORD);
    Manage(4, {}, nullptr);
    EXPECT_TRUE(Told("L\xB7nh ch\xF3" "a kh\xABng th\xD3 r\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a!"));
    const std::string longText(300, 'x');
    CoreGuild::SetNotice(*Shell(), longText.c_str(), 0);
    // BeMember emptied the log before the lord tried to leave, so a count of 1 also shows that the
    // refused leave sent nothing.
    ASSERT_EQ(net.sent.size(), 1u);
    // The notice field is 256 bytes with its last byte kept as terminator, so 255 of the 300
    // characters go out.
    Bytes notice(256, 0);
    std::fill(notice.begin(), notice.begin() + 255, 'x');
    EXPECT_EQ(net.sent[0], Req(16, Cat({U32(tid), notice})));
    messages.clear();
    // BeMember put the territory in camp 2, so asking for 2 again is answered locally; 3 differs
    // and is sent.
    CoreGuild::ChangeCamp(*Shell(), 0, 2);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Tr\xEFng phe ph\xB8i v\xEDi phe hi\xD6n t\xB9i!"});
    CoreGuild::ChangeCamp(*Shell(), 0, 3);
    EXPECT_EQ(net.sent.back(), Req(15, Cat({{3}, U32(tid)})));
}

TEST_F(GuildTest, MembershipComesAndGoesWithTheServersWord) {
    Dispatch(testkit::GuildJoined(2, "Wolfden", "Welcome", "Lord"));
    EXPECT_EQ(guild().m_nRank, 1);
    EXPECT_STREQ(g_Npc[me].m_szBracketTag, "[D\xA9n ch\xF3ng]");
    EXPECT_TRUE(Told("B\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!"));
    const auto events = callback.Notifications(NTF_GUILD_EVENT);
    ASSERT_EQ(events.size(), 1u);
    // A joined message with a name outside 6..16 bytes is not taken.
    Dispatch(testkit::GuildJoined(2, "Wolf", "", "Lord"));
    EXPECT_STREQ(guild().m_szName, "Wolfden");

    // Another character's territory never touches the player's own.
    const int ann = AddPlayer(600, 8001, "Ann");
    // Ann's character takes the id, name and rank tag from this message. The own record must keep
    // rank 1 and camp 2, since the same kind of display data is written for other characters.
    Dispatch(testkit::GuildCharacter(600, 1234, 3, "Bearden"));
    EXPECT_EQ(g_Npc[ann].m_dwGuildId, 1234u);
    EXPECT_STREQ(g_Npc[ann].m_szBracketTag, "[B\xE6 ch\xDDnh]");
    EXPECT_EQ(guild().m_nRank, 1);
    EXPECT_EQ(guild().m_nCamp, 2);
    // Rank 9 has no title, so the bracket tag is emptied and the earlier one does not linger.
    Dispatch(testkit::GuildCharacter(600, 1234, 9, "Bearden"));
    EXPECT_STREQ(g_Npc[ann].m_szBracketTag, "");

    // Expelled: the record and the character's display are cleared.
    Dispatch(testkit::GuildMembership(0, 1, 0, 0, "", ""));
    EXPECT_FALSE(guild().IsMember());
    EXPECT_STREQ(g_Npc[me].m_szNameTag, "");
    EXPECT_TRUE(Told("B\xB9n b\xDE khai tr\xF5 kh\xE1i l\xB7nh \xAE\xDE" "a!"));
}

TEST_F(GuildTest, InvitationsAreAnswerableAndAnswered) {
    Dispatch(testkit::GuildPlayer(3, 9001, "Zed"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Zed m\xEAi b\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!");
    EXPECT_EQ(messages[0].mode, 6);
    EXPECT_EQ(messages[0].kind, 14);
    EXPECT_EQ(messages[0].extra.ref.uOwnerId, 9001u);
    // The reference that came with the question is handed back as it is; its uOwnerId, 9001, tells
    // the server whose invitation is meant, and the 0 after it is the refusal.
    CoreGuild::ReplyInvite(*Shell(), &messages[0].extra.ref, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(4, Cat({U32(9001), U32(0)})));
    EXPECT_TRUE(Told("B\xB9n t\xF5 ch\xE8i l\xEAi m\xEAi l\xB7nh \xAE\xDE" "a c\xF1" "a <c=metal>Zed <c>!"));
    Dispatch(testkit::GuildPlayer(4, 9002, "Yan"));
    EXPECT_EQ(messages.back().kind, 15);
}

TEST_F(GuildTest, AMemberListReachesTheWindowsAtMostSevenDeep) {
    std::vector<testkit::GuildMember> members;
    // Each record gets values made from its index, so a field read from the wrong record or offset
    // shows up: record 1 must give 101, 1001 and 2001.
    for (int i = 0; i < 9; ++i) members.push_back({uint16_t(100 + i), 7, 1000u + i, 2000u + i, 3, "Sir", "M" + std::to_string(i)});
    std::vector<KUiTerritoryMember> seen;
    KUiTerritoryListHead head{};
    // Head and records are copied while the notification runs, so the checks don't depend on the
    // pointers staying valid after it returns.
    onNotify = [&](int id, intptr_t a, intptr_t b) {
        if (id == NTF_GUILD_DATA) {
            head = *reinterpret_cast<const KUiTerritoryListHead*>(a);
            const auto* m = reinterpret_cast<const KUiTerritoryMember*>(b);
            seen.assign(m, m + head.nCount);
        }
        return 0;
    };
    Dispatch(testkit::GuildMemberList(10, 4, "Wolfden", {members.begin(), members.begin() + 2}));
    EXPECT_STREQ(head.szName, "Wolfden");
    EXPECT_EQ(head.nKind, 2);
    EXPECT_EQ(head.nValue, 4);
    ASSERT_EQ(head.nCount, 2);
    EXPECT_STREQ(seen[1].szName, "M1");
    EXPECT_EQ(seen[1].nValue16, 101);
    EXPECT_EQ(seen[1].nValue32[0], 1001);
    EXPECT_EQ(seen[1].nValue32[1], 2001);
    EXPECT_EQ(seen[1].nLast, 3);
    EXPECT_STREQ(seen[1].szTitle, "Sir");
    // Nine records go in and seven reach the window. Sub-type 11 becomes kind 1, where the title
    // is the fixed commoner one and the record's own "Sir" is not used.
    Dispatch(testkit::GuildMemberList(11, 0, "Wolfden", members));
    EXPECT_EQ(head.nKind, 1);
    ASSERT_EQ(head.nCount, 7);
    EXPECT_STREQ(seen[6].szName, "M6");
    EXPECT_STREQ(seen[0].szTitle, "D\xA9n ch\xF3ng");

    // A count that does not match the records, or a cut list, is dropped.
    head = {};
    Bytes lying = testkit::GuildMemberList(9, 0, "Wolfden", {members[0]});
    // Byte 5 holds the record count, so the message now claims two records while carrying one. The
    // head was zeroed first, so a notification that slipped through would show in nCount.
    lying[5] = 2;
    Dispatch(lying);
    Bytes cut = testkit::GuildMemberList(9, 0, "Wolfden", {members[0]});
    cut.resize(cut.size() - 10);
    Dispatch(cut);
    EXPECT_EQ(head.nCount, 0);
}

TEST_F(GuildTest, TheNextChunkOfAListMayBeAskedForWhileOneIsHandled) {
    BeMember(KPlayerGuild::RANK_COMMONER);
    // The request for kind 1 depends on this permission, so it is granted before asking.
    guild().m_Permissions[2] = 1;  // member kind 1
    auto ask = [&](int first) {
        KUiTerritoryAnswer answer{};
        std::memcpy(answer.szName, "Wolfden", 8);
        answer.nKind = 1;
        answer.nValue = first;
        CoreGuild::MemberAnswer(*Shell(), &answer, 0);
    };
    ask(0);
    ask(0);  // the first one is still unanswered
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(9, Cat({U32(kMyPlayerId), {0}})));

    // The windows ask for the members behind the 7 they were given while the
    // chunk is being handled.
    std::vector<testkit::GuildMember> chunk(7, {1, 1, 1, 1, 1, "", "M"});
    // Asks again only for the chunk that starts at 0. Without that condition the chunk starting at
    // 7 would ask once more and leave the flag raised at the end.
    onNotify = [&](int id, intptr_t a, intptr_t) {
        if (id == NTF_GUILD_DATA && reinterpret_cast<const KUiTerritoryListHead*>(a)->nValue == 0) ask(7);
        return 0;
    };
    // The pending flag has to drop before the windows are notified, or the nested ask(7) would be
    // held back. It must not be dropped afterwards either, because by then it belongs to the new
    // request; hence the 1 expected below.
    Dispatch(testkit::GuildMemberList(11, 0, "Wolfden", chunk));
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], Req(9, Cat({U32(kMyPlayerId), {7}})));
    EXPECT_EQ(guild().m_bRequestPending, 1);
    Dispatch(testkit::GuildMemberList(11, 7, "Wolfden", {chunk[0]}));
    EXPECT_EQ(guild().m_bRequestPending, 0);
}

TEST_F(GuildTest, HostileTerritoryMessagesChangeNothing) {
    BeMember(KPlayerGuild::RANK_OFFICIAL);
    guild().m_bRequestPending = 1;
    // Indexed by sub-type, with entry 0 unused. Each value is the message size minus one, and the
    // opcode, two length bytes and sub-type take four bytes, so the body is the value minus 3:
    // sub-type 1 with 4 has one body byte and is tried with none and with two.
    const uint32_t lengths[] = {0, 4, 68, 39, 39, 100, 421, 103, 76, 37, 37, 37, 76, 4, 42, 4, 8, 259};
    for (uint8_t sub = 1; sub <= 17; ++sub)
        for (int delta : {-1, +1}) {
            Bytes m = testkit::SubTyped(0xFD, sub, Bytes(lengths[sub] - 3 + delta, 0));
            Shell()->HandlePacket(m.data(), static_cast<uint32_t>(m.size()));
        }
    // Names without a terminator are taken up to their field's end.
    Bytes open = testkit::GuildMembership(1, 0, 2, 1, std::string(32, 'W'), std::string(32, 'L'));
    Bytes openLying = open;
    // One byte short, the message is dropped whole: rank 3 and the raised flag, both set before
    // the loop, must still stand. The full message then changes both, and 31 of the 32 letters are
    // kept to leave room for a terminator.
    openLying.pop_back();
    Dispatch(openLying);
    EXPECT_EQ(guild().m_nRank, 3);
    EXPECT_EQ(guild().m_bRequestPending, 1);
    Dispatch(open);
    EXPECT_EQ(guild().m_nRank, 2);
    EXPECT_EQ(std::string(guild().m_szName), std::string(31, 'W'));
    EXPECT_EQ(guild().m_bRequestPending, 0);
}

}  // namespace
