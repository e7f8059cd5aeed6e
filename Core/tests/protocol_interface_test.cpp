// The server messages that only reach the windows or the chat: the ping's
// answer, rank lists, interface values, battle reports, channel ids, chat
// lines and the friend list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreGlobals.h"
#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "player/KPlayer.h"
#include "platform/ByteReader.h"
#include "protocol/Protocol.h"
#include "support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A variable-length message: id, the u16 count of bytes after the id, body.
Bytes Var(uint8_t id, const Bytes& body) {
    plat::ByteWriter w;
    // The count includes its own two bytes but not the id: an 8-byte body gives 10 here and a
    // message of 11 bytes.
    w.u8(id).u16(static_cast<uint16_t>(body.size() + 2)).bytes(body.data(), body.size());
    return w.buffer();
}

// Feeds raw server messages to the shell and watches what comes out through two recorders the base
// fixture owns: callback for the calls and notifications towards the client, net for the packets
// sent back.
class ProtocolInterface : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
        LendNetClient();
    }
    void Send(const Bytes& m) {
        // The handler gets its own copy, so the bytes it is given end where the message ends and m
        // stays as it was whatever the handler does.
        Bytes exact(m);
        Shell()->HandlePacket(exact.data(), static_cast<uint32_t>(exact.size()));
    }
    // Keeps the order of arrival, so the indexes used in the tests follow the order in which the
    // messages were sent.
    std::vector<RecordingClientCallback::Call> Calls(const std::string& op) const {
        std::vector<RecordingClientCallback::Call> out;
        for (const auto& c : callback.calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
};

TEST_F(ProtocolInterface, PingIsAnsweredAtOnceWithTheValueAndTheTickCount) {
    FixedTicks ticks;
    FixedTicks::now = 0x01020304;
    // An id other than zero would show up in the reply if the standard header were used there.
    g_Player[1].m_dwID = 77;
    plat::ByteWriter w;
    w.u8(S2C_PING).u32(0xCAFEBABE);
    Send(w.buffer());
    ASSERT_EQ(net.sent.size(), 1u);
    // Both numbers are little-endian: 0xCAFEBABE comes back as BE BA FE CA, then the tick
    // 0x01020304 as 04 03 02 01.
    const Bytes expected = {C2S_PING_REPLY, 0xBE, 0xBA, 0xFE, 0xCA, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(net.Last(), expected);  // no player id in the reply
    // A short ping is not answered.
    Send({S2C_PING, 1, 2});
    // Still the one reply from the full ping; the short message has two of the four value bytes.
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(ProtocolInterface, RankListEntriesAreAlignedAndNamesTerminated) {
    plat::ByteWriter w;
    w.u8(S2C_RANK_LIST).u16(7).u16(0xFFFF);
    for (int i = 0; i < RANK_LIST_ENTRIES; ++i) {
        // Entry 0 fills both names to the last byte.
        w.fixedString(i == 0 ? std::string(32, 'N') : "name" + std::to_string(i), 32);
        // 200 does not fit a signed byte and -i is negative from entry 1 on, so a field read with
        // the wrong sign fails the checks below.
        w.u8(static_cast<uint8_t>(i)).u8(200).i32(1000 + i).i32(-i);
        w.fixedString(i == 0 ? std::string(32, 'M') : "guild", 32);
    }
    // A head of 5 bytes and ten entries of 74 (32 + 1 + 1 + 4 + 4 + 32), packed without padding.
    ASSERT_EQ(w.size(), 745u);
    std::vector<KRankRecord> got;
    intptr_t param = 0;
    callback.onNotify = [&](int id, intptr_t p1, intptr_t p2) {
        if (id == NTF_RANK_LIST) {
            const auto* e = reinterpret_cast<const KRankRecord*>(p1);
            // Copied during the notification, so the checks do not depend on how long the shell
            // keeps the records behind p1.
            got.assign(e, e + RANK_LIST_ENTRIES);
            param = p2;
        }
        return 0;
    };
    Send(w.buffer());
    ASSERT_EQ(got.size(), 10u);
    // The first u16 goes into the high half and the number of entries into the low half: 7 * 65536
    // + 10 = 458762. The 0xFFFF that follows it in the message has no part in this.
    EXPECT_EQ(param, (7 << 16) | 10);
    // All 32 bytes of the field were filled, with no terminator among them; the last one gives way
    // to the zero and 31 letters remain.
    EXPECT_EQ(std::string(got[0].szName), std::string(31, 'N'));
    EXPECT_EQ(std::string(got[0].szName2), std::string(31, 'M'));
    EXPECT_EQ(std::string(got[3].szName), "name3");
    EXPECT_EQ(got[3].byValueA, 3);
    EXPECT_EQ(got[3].byValueB, 200);
    EXPECT_EQ(got[3].nValueA, 1003);
    EXPECT_EQ(got[3].nValueB, -3);
    EXPECT_EQ(std::string(got[9].szName2), "guild");
}

TEST_F(ProtocolInterface, UiValuesSendPairsOnlyForCountsOneToFourteen) {
    struct Case {
        uint32_t count;
        // Whether a notification is expected; the table sits on both sides of each limit, and the
        // largest u32 stands for a count that would be negative if read as signed.
        bool sent;
    } cases[] = {{0, false}, {1, true}, {14, true}, {15, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        callback.Clear();
        plat::ByteWriter body;
        body.u32(c.count);
        // 15 entries are written whatever the count says, so a count of 15 is refused for its
        // value and not because the message is too short.
        for (uint32_t i = 0; i < 15; ++i) body.u16(static_cast<uint16_t>(100 + i)).u16(0xEEEE);
        std::vector<KUiValuePair> pairs;
        // Set anew in each round, because it captures that round's pairs by reference.
        callback.onNotify = [&](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_SERVER_UI_36) {
                const auto* p = reinterpret_cast<const KUiValuePair*>(p2);
                // Here p1 is the number of pairs and p2 points to them, unlike the rank list,
                // where the pointer comes first.
                pairs.assign(p, p + p1);
            }
            return 0;
        };
        Send(Var(S2C_UI_VALUES, body.buffer()));
        EXPECT_EQ(callback.Notifications(NTF_SERVER_UI_36).size(), c.sent ? 1u : 0u) << c.count;
        if (!c.sent) continue;
        ASSERT_EQ(pairs.size(), c.count);
        // The kind is 257 although each entry carried 0xEEEE in its second half, so it does not
        // come from the message.
        EXPECT_EQ(pairs.back().wKind, 257);
        // The last pair sent is the one at count - 1: for 14 entries its value is 113.
        EXPECT_EQ(pairs.back().wValue, 100 + c.count - 1);
    }
    // A count that claims more entries than the message holds sends nothing.
    callback.Clear();
    plat::ByteWriter body;
    // Three entries need 12 bytes after the count, but only 4 follow. The count itself is within 1
    // to 14, so the length alone must stop it.
    body.u32(3).u32(1);
    Send(Var(S2C_UI_VALUES, body.buffer()));
    EXPECT_TRUE(callback.Notifications(NTF_SERVER_UI_36).empty());
}

TEST_F(ProtocolInterface, BattleReportRowsSwapTheirTextsAndInfoPassesItsLine) {
    plat::ByteWriter w;
    w.u8(S2C_BATTLE_REPORT).u8(12).u8(3).u8(4).fixedString("Siege", 32);
    for (int i = 0; i < BATTLE_REPORT_ROWS; ++i)
        w.i32(500 + i).u16(60000).u16(2).u32(0xFFFFFFFF).u16(9).fixedString("A", 32).fixedString("B", 32);
    // A head of 36 bytes (id, three values, a title of 32) and ten rows of 78 (4 + 2 + 2 + 4 + 2 +
    // 32 + 32).
    ASSERT_EQ(w.size(), 816u);
    KBattleReportRow row{};
    KBattleReportHeader header{};
    std::string line;
    callback.onNotify = [&](int id, intptr_t p1, intptr_t p2) {
        if (id == NTF_BATTLE_REPORT) {
            // The last row is taken because a wrong row size in the message or the record shifts
            // it the furthest.
            row = reinterpret_cast<const KBattleReportRow*>(p1)[9];
            header = *reinterpret_cast<const KBattleReportHeader*>(p2);
        }
        if (id == NTF_BATTLE_TEXT) line = reinterpret_cast<const char*>(p1);
        return 0;
    };
    Send(w.buffer());
    EXPECT_EQ(header.nValue[0], 12);
    EXPECT_EQ(header.nValue[2], 4);
    EXPECT_STREQ(header.szTitle, "Siege");
    EXPECT_EQ(row.nValue1, 509);
    // 60000 is above the signed 16-bit range and must not turn negative when widened.
    EXPECT_EQ(row.nValue2, 60000);
    EXPECT_EQ(row.nValue3, 2);
    EXPECT_EQ(row.nValue4, 9);
    // The OR is zero only if all four fields are; the row's 0xFFFFFFFF would be seen here if it
    // were copied into one of them.
    EXPECT_EQ(row.nReserved1[0] | row.nReserved1[1] | row.nReserved2[0] | row.nReserved2[1], 0);
    EXPECT_STREQ(row.szTextB, "B");
    // The first text of a row in the message belongs in szTextA and the second in szTextB;
    // different letters make a mix-up visible.
    EXPECT_STREQ(row.szTextA, "A");

    plat::ByteWriter info;
    info.u8(S2C_BATTLE_INFO).fixedString(std::string(32, 'x'), 32);
    Send(info.buffer());
    EXPECT_EQ(line, std::string(31, 'x'));
}

TEST_F(ProtocolInterface, ChannelIdsAreTakenOnlyFromTheirSubKind) {
    auto message = [](uint8_t a, uint8_t b) {
        plat::ByteWriter body;
        // The two leading bytes choose the meaning; the name and the signed id after them are the
        // same in all three messages.
        body.u8(a).u8(b).fixedString("Bang hoi", 32).i32(-5).u8(3);
        return Var(S2C_EXT_CHANNEL_ID, body.buffer());
    };
    Send(message(5, 34));
    Send(message(5, 33));
    Send(message(4, 34));
    const auto calls = Calls("ChannelIdAssigned");
    // The second message differs from the first in one leading byte and the third in the other, so
    // both bytes have to match, 5 and then 34.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, -5);
    EXPECT_EQ(calls[0].texts.at(0), "Bang hoi");
}

TEST_F(ProtocolInterface, ChatLinesAreDeliveredByTheirKind) {
    // '!': a private message; its length is the u16 at 42.
    {
        plat::ByteWriter b;
        // The length 5 covers only "hello" of the text. The offset 42 is 1 id + 2 count + 1 kind +
        // 6 zeros + 32 name.
        b.u8('!').zeros(6).fixedString("Sender", 32).u16(5).str("hello world");
        Send(Var(S2C_EXT_CHAT, b.buffer()));
    }
    // '"': a channel message; the channel is the u32 at 42, the length at 46.
    {
        plat::ByteWriter b;
        b.u8('"').zeros(6).fixedString("Talker", 32).i32(12).u16(3).str("abcdef");
        Send(Var(S2C_EXT_CHAT, b.buffer()));
    }
    // '#': the echo of the client's own lines, private (-1) and on a channel.
    {
        plat::ByteWriter b;
        // With -1 as the channel a 32-byte name stands before the one-byte length; on a real
        // channel, as in the next message, the length follows the channel directly.
        b.u8('#').zeros(4).u8(1).i32(-1).fixedString("Friend", 32).u8(4).str("ping");
        Send(Var(S2C_EXT_CHAT, b.buffer()));
        plat::ByteWriter c;
        c.u8('#').zeros(4).u8(0).i32(7).u8(2).str("yo!");
        Send(Var(S2C_EXT_CHAT, c.buffer()));
    }
    // A length that claims more than the message holds is cut at its end;
    // other kinds are ignored.
    {
        plat::ByteWriter b;
        b.u8('!').zeros(6).fixedString("Liar", 32).u16(60000).str("short");
        Send(Var(S2C_EXT_CHAT, b.buffer()));
        plat::ByteWriter c;
        // 60 bytes are enough for the fields of the kinds above, so it is the kind and not a short
        // message that makes this one ignored.
        c.u8('?').zeros(60);
        Send(Var(S2C_EXT_CHAT, c.buffer()));
    }
    // Private calls arrive as the '!' message, the echo to Friend and the cut one; channel calls
    // as the '"' message and then the echo on 7.
    const auto priv = Calls("PrivateMessage");
    const auto chan = Calls("ChannelMessage");
    ASSERT_EQ(priv.size(), 3u);
    ASSERT_EQ(chan.size(), 2u);
    EXPECT_EQ(priv[0].texts, (std::vector<std::string>{"Sender", "", "hello"}));
    EXPECT_EQ(priv[0].param1, 5);  // length
    EXPECT_EQ(priv[0].param2, 1);  // online
    EXPECT_EQ(chan[0].id, 12);
    EXPECT_EQ(chan[0].texts, (std::vector<std::string>{"Talker", "abc"}));
    // An echo leaves the first name empty and puts the other side second, the reverse of a
    // received message.
    EXPECT_EQ(priv[1].texts, (std::vector<std::string>{"", "Friend", "ping"}));
    EXPECT_EQ(priv[1].param2, 0);  // sent flag 1: the last value is 0
    EXPECT_EQ(chan[1].id, 7);
    EXPECT_EQ(chan[1].texts, (std::vector<std::string>{"", "yo"}));
    // The flag is turned round: 0 in the message gives 1 here, as 1 gave 0 for the private echo.
    EXPECT_EQ(chan[1].param2, 1);
    EXPECT_EQ(priv[2].texts.at(2), "short");
    // The reported length is the cut one, 5, not the 60000 claimed.
    EXPECT_EQ(priv[2].param1, 5);
}

TEST_F(ProtocolInterface, FriendListOperations) {
    auto friendMessage = [](uint8_t op, const Bytes& rest) {
        plat::ByteWriter b;
        b.u8(8).u8(op).bytes(rest.data(), rest.size());
        return Var(S2C_EXT_FRIEND, b.buffer());
    };
    // The + 1 takes in the terminating zero, which is what separates one text from the next in
    // these messages.
    auto text = [](const std::string& s) { return Bytes(s.c_str(), s.c_str() + s.size() + 1); };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // 0 and 1: invitations and their answers.
    Send(friendMessage(0, cat({{0}, text("Inviter")})));
    plat::ByteWriter answer;
    // 40 letters for a field of 32: 31 are left in the reported name. The byte after the field is
    // the answer, reported as the id.
    answer.u8(0).fixedString(std::string(40, 'Z'), 32).u8(1);
    Send(friendMessage(1, answer.buffer()));
    // 5: the list; a group without friends reports nothing, a group text
    // without a line feed gives an empty group name.
    Send(friendMessage(5, cat({{0, 1}, text("Team\nred"), {2, 1}, text("Ann"), {2, 0}, text("Bob"), {1},
                               text("Empty\n"), {1}, text("nolinefeed"), {2, 1}, text("Cid"), {0}, {2, 1},
                               text("Never")})));
    // 5 with byte 6 not 1 reports nothing.
    Send(friendMessage(5, cat({{0, 0}, text("Team\nred"), {2, 1}, text("Dan")})));
    // 6: online changes until an empty name.
    Send(friendMessage(6, cat({{1}, text("Ann"), text("Bob"), text(""), text("Nobody")})));
    // 9: names added to a group.
    Send(friendMessage(9, cat({text("solo"), text("Eve"), text("")})));
    // Another first byte or operation is ignored.
    Send(Var(S2C_EXT_FRIEND, cat({{7, 0}, {0}, text("Ghost")})));
    // Were either Ghost message taken for one of the operations above, the counts checked below
    // would be too high.
    Send(friendMessage(3, cat({{0}, text("Ghost")})));

    EXPECT_EQ(Calls("FriendInvited").size(), 1u);
    EXPECT_EQ(Calls("FriendInvited")[0].texts.at(0), "Inviter");
    const auto answered = Calls("FriendInviteAnswered");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].texts.at(0), std::string(31, 'Z'));
    EXPECT_EQ(answered[0].id, 1);
    const auto groups = Calls("FriendGroupSet");
    // In the list, 2 starts a friend (online flag, name), 1 starts the next group and 0 ends the
    // list. That gives Ann, Bob and Cid; Never stands after the 0, and Dan's list was refused.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].texts, (std::vector<std::string>{"Ann", "Team", "red"}));
    EXPECT_EQ(groups[0].id, 1);
    EXPECT_EQ(groups[1].texts.at(0), "Bob");
    EXPECT_EQ(groups[1].id, 0);
    // Without a line feed the whole text becomes the third value and the second stays empty;
    // "Team\nred" was split at the line feed.
    EXPECT_EQ(groups[2].texts, (std::vector<std::string>{"Cid", "", "nolinefeed"}));
    const auto online = Calls("FriendOnlineChanged");
    // The single leading byte is the state for all names after it; the empty name ends the list
    // before Nobody.
    ASSERT_EQ(online.size(), 2u);
    EXPECT_EQ(online[1].texts.at(0), "Bob");
    EXPECT_EQ(online[1].id, 1);
    const auto added = Calls("FriendAdded");
    ASSERT_EQ(added.size(), 1u);
    // The friend's name comes second here, not first as in FriendGroupSet, and "solo" without a
    // line feed again gives an empty group name.
    EXPECT_EQ(added[0].texts, (std::vector<std::string>{"", "Eve"}));
}

TEST_F(ProtocolInterface, WithoutACallbackChatAndFriendsDoNothing) {
    // Only the global pointer is cleared. The recorder itself lives on, so its list of calls can
    // show that nothing reached it.
    g_pClientCallback = nullptr;
    plat::ByteWriter b;
    b.u8('"').zeros(6).fixedString("Talker", 32).i32(12).u16(3).str("abc");
    Send(Var(S2C_EXT_CHAT, b.buffer()));
    EXPECT_TRUE(callback.calls.empty());
}

}  // namespace
