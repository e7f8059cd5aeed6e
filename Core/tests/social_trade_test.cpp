// Trade and wager: the requests byte for byte, the boxes the server's trade
// messages fill, the exchange code both ways, and the messages that do not fit.
#include <gtest/gtest.h>

#include <cstring>

#include "SocialMessages.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/KStringResource.h"
#include "core/iCoreShell.h"
#include "core/modules/ITradeModule.h"
#include "item_player_world.h"
#include "social/KPlayerTrade.h"
#include "social/SocialCommon.h"
#include "social_world.h"

namespace {

using itemtest::Bytes;
using socialtest::Cat;
using socialtest::U32;

constexpr uint32_t kPartnerId = 600;

class TradeTest : public itemtest::ItemPlayerWorld {
protected:
    void SetUp() override {
        ItemPlayerWorld::SetUp();
        partner = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
        NpcSet.SetNpcId(partner, kPartnerId);
        std::strcpy(g_Npc[partner].m_szName, "Ann");
        callback.onTradeEvent = [this](int kind, intptr_t data, int param) {
            std::string text;
            if (data && (kind == 1 || kind == 2 || kind == 5 || kind == 6 || ((kind == 7 || kind == 8) && param == 0)))
                text = reinterpret_cast<const char*>(data);
            events.push_back({kind, param, text});
        };
        net.sent.clear();
    }
    struct Event {
        int kind, param;
        std::string text;
        bool operator==(const Event& o) const { return kind == o.kind && param == o.param && text == o.text; }
    };
    KPlayerTrade& trade() { return g_PlayerTrade(); }
    KUiPlayerRef PartnerRef() {
        KUiPlayerRef r{};
        std::strcpy(r.szName, "Ann");
        r.uId = kPartnerId;
        r.nIndex = partner;
        return r;
    }
    static Bytes Record(uint32_t serverId) {
        testkit::ItemRecordFields f;
        f.serverId = serverId;
        f.level = 10;
        f.seed = 5;
        return testkit::ItemRecord(f);
    }
    static Bytes Req(uint8_t sub, const Bytes& body) { return socialtest::Request(0x67, sub, body); }
    // An open exchange of a kind with the partner, the player trading.
    void Open(uint8_t kind) {
        Dispatch(testkit::TradeNpc(4, kPartnerId, kind));
        ASSERT_EQ(trade().m_nKind, kind);
        Npc().m_nMenuState = 4;
        net.sent.clear();
    }
    int OtherAt(int x, int y) { return g_PlayerItems.GetItemAtXY(room_trade_other, x, y); }

    int partner = 0;
    std::vector<Event> events;
};

TEST_F(TradeTest, AnInvitationGoesOutAndComesBackAnswerable) {
    KUiPlayerRef ann = PartnerRef();
    g_Player[1].m_nLockState = 1;
    EXPECT_EQ(Shell()->InviteTrade(&ann), 0);
    EXPECT_TRUE(net.sent.empty());
    EXPECT_TRUE(Told("Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6."));
    g_Player[1].m_nLockState = 0;
    g_Npc[partner].m_nStall = 1;
    EXPECT_EQ(Shell()->InviteTrade(&ann), 0);
    g_Npc[partner].m_nStall = 0;
    Shell()->InviteRockPaperScissors(&ann);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(2, Cat({U32(kPartnerId), {2, 0}})));
    EXPECT_TRUE(Told("B\xB9n m\xEAi <c=metal>Ann <c>\xAE\xB5m lu\xCBn!"));

    KUiPlayerEntry extra{};
    int mode = 0, kind = 0;
    callback.onNotify = [&](int id, intptr_t a, intptr_t b) {
        if (id == NTF_SYSTEM_MESSAGE) {
            const auto* rec = reinterpret_cast<const KSysMsgRecord*>(a);
            messages.push_back(rec->text);
            mode = rec->mode;
            kind = rec->kind;
            if (rec->extraLength == sizeof extra) std::memcpy(&extra, reinterpret_cast<const void*>(b), sizeof extra);
        }
        return 0;
    };
    Dispatch(testkit::TradeNpc(2, kPartnerId, 1));
    EXPECT_TRUE(Told("Ann m\xEAi b\xB9n giao d\xDE" "ch!"));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(kind, 11);
    EXPECT_EQ(extra.ref.uId, kPartnerId);
    EXPECT_EQ(extra.ref.nIndex, partner);
    EXPECT_EQ(extra.ref.nResKind, 1);
    net.sent.clear();
    EXPECT_EQ(Shell()->ReplyTradeInvite(&extra.ref, 1), 1);
    EXPECT_EQ(Shell()->ReplyWagerInvite(&extra.ref, 0), 1);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0], Req(3, Cat({{1, 1}, U32(kPartnerId)})));
    EXPECT_EQ(net.sent[1], Req(3, Cat({{0, 2}, U32(kPartnerId)})));

    // From a character not in view: nothing.
    messages.clear();
    Dispatch(testkit::TradeNpc(2, 777, 1));
    Dispatch(testkit::TradeRefused(1, 777));
    EXPECT_TRUE(messages.empty());
    Dispatch(testkit::TradeRefused(2, kPartnerId));
    EXPECT_TRUE(Told("<c=metal>Ann <c>t\xF5 ch\xE8i \xAE\xB5m lu\xCBn!"));
}

// A record the player holds (the invitation's, the player menu's, the
// nearby list's) names Ann by her NPC id; by the time it is used her slot
// may hold her still, nobody, or a newcomer, or she may stand in another
// slot.  What goes out reaches Ann or nobody, and a refusal says so.
TEST_F(TradeTest, HeldRecordsReachThePlayerTheyWereMadeForOrAreRefused) {
    // The text is the game folder's: never a format, its "%s" the name only.
    Folder().Write("\\settings\\StringResource.txt",
                   "Id\tSTRING\n" + std::to_string(social::PLAYER_GONE_TEXT) + "\t%s left %d%%\n");
    g_OpenStringResource();
    constexpr uint32_t kNewcomerId = 601;
    enum Slot { Kept, Emptied, Reused, Moved };
    enum Act { Trade, Wager, Follow, AnswerTrade, AnswerWager };
    const Bytes toAnn = Cat({U32(kPartnerId), {1, 0}}), wagerAnn = Cat({U32(kPartnerId), {2, 0}});
    const struct Case {
        Act act;
        Slot slot;
        Bytes sent;     // the request, or none
        bool followed;  // Ann's character became the follow target
        bool refused;   // the chat said she is gone
    } cases[] = {
        {Trade, Kept, Req(2, toAnn), false, false},       {Trade, Emptied, {}, false, true},
        {Trade, Reused, {}, false, true},                 {Trade, Moved, Req(2, toAnn), false, false},
        {Wager, Kept, Req(2, wagerAnn), false, false},    {Wager, Emptied, {}, false, true},
        {Wager, Reused, {}, false, true},                 {Wager, Moved, Req(2, wagerAnn), false, false},
        {Follow, Kept, {}, true, false},                  {Follow, Emptied, {}, false, true},
        {Follow, Reused, {}, false, true},                {Follow, Moved, {}, true, false},
        {AnswerTrade, Kept, Req(3, Cat({{1, 1}, U32(kPartnerId)})), false, false},
        {AnswerTrade, Emptied, Req(3, Cat({{1, 1}, U32(kPartnerId)})), false, false},
        {AnswerTrade, Reused, Req(3, Cat({{1, 1}, U32(kPartnerId)})), false, false},
        {AnswerWager, Emptied, Req(3, Cat({{0, 2}, U32(kPartnerId)})), false, false},
        {AnswerWager, Reused, Req(3, Cat({{0, 2}, U32(kPartnerId)})), false, false},
    };
    KUiPlayerEntry extra{};
    callback.onNotify = [&](int id, intptr_t a, intptr_t b) {
        const auto* rec = reinterpret_cast<const KSysMsgRecord*>(a);
        if (id == NTF_SYSTEM_MESSAGE && rec->extraLength == sizeof extra)
            std::memcpy(&extra, reinterpret_cast<const void*>(b), sizeof extra);
        if (id == NTF_MESSAGE_LINE) messages.push_back(reinterpret_cast<const KChatLineRecord*>(a)->text);
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "act " << c.act << ", slot " << c.slot);
        g_Npc[partner].m_nKind = kind_player;
        KUiPlayerRef held = PartnerRef();
        if (c.act == AnswerTrade || c.act == AnswerWager) {
            // The invitation's own record.
            extra = KUiPlayerEntry{};
            Dispatch(testkit::TradeNpc(2, kPartnerId, c.act == AnswerTrade ? 1 : 2));
            ASSERT_EQ(extra.ref.uId, kPartnerId);
            held = extra.ref;
        }
        int newcomer = 0, moved = 0;
        if (c.slot == Moved) {
            // Ann left the view and came back into another slot.
            NpcSet.Remove(partner);
            newcomer = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
            moved = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
            ASSERT_EQ(newcomer, partner);
            NpcSet.SetNpcId(newcomer, kNewcomerId);
            NpcSet.SetNpcId(moved, kPartnerId);
            std::strcpy(g_Npc[moved].m_szName, "Ann");
            g_Npc[moved].m_nKind = g_Npc[newcomer].m_nKind = kind_player;
        } else if (c.slot != Kept) {
            NpcSet.Remove(partner);
            if (c.slot == Reused) {
                newcomer = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
                ASSERT_EQ(newcomer, partner);
                NpcSet.SetNpcId(newcomer, kNewcomerId);
                std::strcpy(g_Npc[newcomer].m_szName, "Bob");
                g_Npc[newcomer].m_nKind = kind_player;
            }
        }
        net.sent.clear();
        messages.clear();
        Npc().m_nFollowTarget = 0;
        switch (c.act) {
            case Trade: Shell()->InviteTrade(&held); break;
            case Wager: Shell()->InviteRockPaperScissors(&held); break;
            case Follow: CoreAction::FollowPlayer(*Shell(), &held, 0); break;
            case AnswerTrade: Shell()->ReplyTradeInvite(&held, 1); break;
            case AnswerWager: Shell()->ReplyWagerInvite(&held, 0); break;
        }
        if (c.sent.empty()) {
            EXPECT_TRUE(net.sent.empty());
        } else {
            ASSERT_EQ(net.sent.size(), 1u);
            EXPECT_EQ(net.sent[0], c.sent);
        }
        const int annNow = c.slot == Moved ? moved : (c.slot == Kept ? partner : 0);
        EXPECT_EQ(Npc().m_nFollowTarget, c.followed ? annNow : 0);
        EXPECT_EQ(Told("Ann left %d%%"), c.refused);
        EXPECT_FALSE(Told("Bob"));
        // The next case starts from Ann in her first slot.
        for (int n : {newcomer, moved})
            if (n) NpcSet.Remove(n);
        if (c.slot != Kept) {
            partner = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 0);
            NpcSet.SetNpcId(partner, kPartnerId);
            std::strcpy(g_Npc[partner].m_szName, "Ann");
        }
    }
    callback.onNotify = nullptr;
}

TEST_F(TradeTest, ATradeIsOfferedLockedConfirmedAndEnded) {
    const int sword = SyncSword(5001, room_bag, 0, 0);
    ASSERT_GT(sword, 0);
    Open(1);
    EXPECT_EQ(events.at(0), (Event{1, 0, "Ann"}));
    EXPECT_EQ(g_Modules.trade->IsTrading(), 1);

    // The sword into the own box at (2, 0).
    KUiObjectDesc put{UOD_ITEM, sword, 2, 0, 1, 1, place_bag};
    EXPECT_EQ(CoreAction::TradeItem(*Shell(), &put, 0), 1);
    EXPECT_EQ(g_Modules.trade->PutItem(&put), 0);  // a move is pending
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(4, Cat({U32(5001), U32(7), U32(2), U32(0)})));
    Dispatch(testkit::TradeItem(Record(5001), 2, 0, 1));
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_trade, 2, 0), sword);
    EXPECT_EQ(g_PlayerItems.IsMovePending(), 0);

    // The other side's offer comes and goes.
    Dispatch(testkit::TradeItem(Record(9001), 1, 1, 0));
    const int copy = OtherAt(1, 1);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(g_Item[copy].m_ServerId, 9001u);
    Dispatch(testkit::TradeItem(Record(9001), 1, 1, 0));
    EXPECT_EQ(OtherAt(1, 1), 0);
    EXPECT_EQ(g_ItemSet.SearchId(9001), 0);
    EXPECT_EQ(events.back().kind, 5);

    // Money both ways.
    g_PlayerItems.SetMoney(100, 0);
    Shell()->SetTradeMoney(150);
    Shell()->SetTradeMoney(50);
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[1], Req(5, U32(50)));
    Dispatch(testkit::TradeMoney(300, 0));
    EXPECT_EQ(trade().m_nOtherMoney, 300);
    EXPECT_EQ(events.back(), (Event{3, 0, ""}));

    // Confirming before locking asks to cancel instead.
    net.sent.clear();
    Shell()->ConfirmTrade(300, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(8, {1}));

    // Lock: the own box's entries name the sword's bag place and its cell.
    net.sent.clear();
    Shell()->LockTradeOffer(40);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(6, Cat({U32(40), U32(0), {1}, {room_bag, 0, 0, 2, 0}})));
    Dispatch(testkit::TradeLocked(0, {}));
    EXPECT_EQ(events.back(), (Event{7, 1, ""}));
    Dispatch(testkit::TradeLocked(36, {{Record(9002), 0, 0}, {Record(9003), 4, 2}}));
    EXPECT_EQ(events.back(), (Event{7, 0, "01"}));
    EXPECT_GT(OtherAt(0, 0), 0);
    EXPECT_GT(OtherAt(4, 2), 0);

    // The confirmation binds what was seen.
    net.sent.clear();
    Shell()->ConfirmTrade(300, 0);
    const uint32_t check = (9002u ^ 9003u) ^ ((KPlayerTrade::CHECK_ADDEND + 300u) ^ 36u) ^
                           (((kPartnerId & 0xFFFFu) << 16) | (itemtest::kNpcId & 0xFFFFu));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(7, Cat({U32(0), U32(check)})));

    // The exchange ends: the copies go, the boxes and the words are cleared.
    const int used = g_ItemSet.UsedCount();
    messages.clear();
    Dispatch(testkit::TradeEnd(10, 1, 1));
    EXPECT_EQ(g_ItemSet.UsedCount(), used - 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(events.back().kind, 9);
    EXPECT_EQ(trade().m_nKind, 0);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_trade, 2, 0), 0);
    EXPECT_EQ(g_PlayerItems.IsMovePending(), 0);
}

// The own money and the lock answer what became of them: exactly all the
// money carried is offered; a coin more is refused and nothing goes out; a
// lock while an item move waits is refused the same way.
TEST_F(TradeTest, TheMoneyOfferAndTheLockAnswerWhetherTheyWentOut) {
    const int sword = SyncSword(5001, room_bag, 0, 0);
    ASSERT_GT(sword, 0);
    Open(1);
    g_PlayerItems.SetMoney(2500, 0);
    struct Case {
        int amount;
        int answer;
    };
    for (const Case& c : {Case{2500, 1}, Case{2501, 0}, Case{0, 1}, Case{-1, 0}, Case{0x7FFFFFFF, 0}}) {
        net.sent.clear();
        EXPECT_EQ(Shell()->SetTradeMoney(c.amount), c.answer) << c.amount;
        if (c.answer) {
            ASSERT_EQ(net.sent.size(), 1u) << c.amount;
            EXPECT_EQ(net.sent[0], Req(5, U32(static_cast<uint32_t>(c.amount)))) << c.amount;
        } else {
            EXPECT_TRUE(net.sent.empty()) << c.amount;
        }
    }

    // The sword on its way into the own box: the lock must wait for it.
    KUiObjectDesc put{UOD_ITEM, sword, 0, 0, 1, 1, place_bag};
    ASSERT_EQ(CoreAction::TradeItem(*Shell(), &put, 0), 1);
    net.sent.clear();
    EXPECT_EQ(Shell()->LockTradeOffer(2500), 0);
    EXPECT_TRUE(net.sent.empty());
    Dispatch(testkit::TradeItem(Record(5001), 0, 0, 1));
    ASSERT_EQ(g_PlayerItems.IsMovePending(), 0);
    EXPECT_EQ(Shell()->LockTradeOffer(2500), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(6, Cat({U32(2500), U32(0), {1}, {room_bag, 0, 0, 0, 0}})));
    EXPECT_EQ(Shell()->LockTradeOffer(2500), 0) << "locked already: the lock waits for the server";
    EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(TradeTest, CancellingAndTheWagersRounds) {
    Open(2);
    const int stake = SyncSword(5002, room_bag, 1, 0);
    KUiObjectDesc secondRow{UOD_ITEM, stake, 0, 1, 1, 1, place_bag};
    EXPECT_EQ(g_Modules.trade->PutItem(&secondRow), 0);  // a stake takes the first row only
    EXPECT_TRUE(net.sent.empty());

    Dispatch(testkit::TradeLocked(35, {{Record(9010), 0, 0}}));
    EXPECT_EQ(events.back(), (Event{8, 0, "Z"}));
    Dispatch(testkit::TradeEnd(9, 2, 0));  // a draw keeps both boxes
    EXPECT_TRUE(Told("H\xDF" "a nhau."));
    EXPECT_GT(OtherAt(0, 0), 0);
    EXPECT_EQ(trade().m_dwCode, 0u);
    Dispatch(testkit::TradeEnd(9, 2, 1));  // a win empties them
    EXPECT_TRUE(Told("Ch\xF3" "c m\xF5ng! b\xB9n \xAE\xB7 chi\xD5n th\xBEng."));
    EXPECT_EQ(OtherAt(0, 0), 0);
    EXPECT_EQ(g_ItemSet.SearchId(9010), 0);
    EXPECT_EQ(events.back(), (Event{10, 1, ""}));

    Shell()->CancelTrade();
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(8, {2}));
    Dispatch(testkit::TradeEnd(10, 2, 0));
    EXPECT_TRUE(Told("\xA7\xB5m lu\xCBn b\xDE h\xF1y b\xE1."));
    EXPECT_EQ(events.back().kind, 11);
    EXPECT_EQ(trade().m_nKind, 0);

    EXPECT_EQ(KPlayerTrade::CodeText(0), "");
    EXPECT_EQ(KPlayerTrade::CodeText(35), "Z");
    EXPECT_EQ(KPlayerTrade::CodeText(36), "01");
    EXPECT_EQ(KPlayerTrade::CodeText(36 * 36 * 10 + 11), "B0A");
}

TEST_F(TradeTest, HostileTradeMessagesLeaveThePlayersItemsAlone) {
    const int own = SyncSword(5003, room_bag, 2, 2);
    Open(1);
    const int used = g_ItemSet.UsedCount();
    // An other-side item with the id of the player's own sword: the sword stays.
    Dispatch(testkit::TradeItem(Record(5003), 0, 0, 0));
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 2, 2), own);
    EXPECT_EQ(g_Item[own].m_ServerId, 5003u);
    // A cell outside the box: the copy goes again.
    Dispatch(testkit::TradeItem(Record(9020), 9, 0, 0));
    // A locked offer that counts more entries than it holds: nothing.
    Bytes lying = testkit::TradeLocked(7, {{Record(9021), 0, 0}});
    lying[16] = 3;
    Dispatch(lying);
    // Messages cut short of their fields.
    for (uint8_t sub : {2, 3, 4, 5, 6, 7, 9, 10}) {
        Bytes m = testkit::SubTyped(0x7C, sub, {});
        Dispatch(m);
    }
    EXPECT_EQ(g_ItemSet.UsedCount(), used);
    EXPECT_EQ(trade().m_dwCode, 0u);
    // An own-side message naming an unknown item asks to cancel.
    net.sent.clear();
    Dispatch(testkit::TradeItem(Record(4242), 0, 0, 1));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Req(8, {1}));
}

}  // namespace
