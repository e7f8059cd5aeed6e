// Player stalls: prices, opening and closing the own stall with its
// requests byte for byte, looking at another player's stall, buying from it,
// and the server's stall messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/KScriptMgr.h"
#include "item/KItemTexts.h"
#include "item/KPlayerStall.h"
#include "item_player_world.h"
#include "map/KSubWorld.h"
#include "platform/ByteReader.h"

namespace itemtest {
namespace {

// Prepares what the stall tests need beyond a player with items: a player script whose
// OnCheckStall returns 1, and a map mode that permits stalls. Its helpers build server messages
// and little-endian numbers. Tests that need another map rule overwrite the mode themselves.
class Stalls : public ItemPlayerWorld {
protected:
    void SetUp() override {
        ItemPlayerWorld::SetUp();
        // The script list and the package with player.lua are written before g_ScriptMgr.Init
        // runs, and the base SetUp has to come before all of it.
        Folder().Write("\\script\\script.pak.txt", "\\script\\player\\player.lua\n");
        ASSERT_EQ(Folder().WritePackage({{"\\script\\player\\player.lua", "function OnCheckStall() return 1 end\n"}}),
                  1);
        ASSERT_EQ(g_ScriptMgr.Init(), 1);
        SubWorld[0].m_nMapMode = 1;  // a map entered
    }
    // Builds a server stall message: opcode 0x96, a 16-bit length with the low byte first, the
    // type, then the body. The length counts everything after the opcode, so it is filled in once
    // the body is attached. A four-byte body gives 8 bytes in all and a length of 7.
    static Bytes StallMessage(uint8_t type, const Bytes& body) {
        Bytes m{0x96, 0, 0, type};
        m.insert(m.end(), body.begin(), body.end());
        m[1] = static_cast<uint8_t>((m.size() - 1) & 0xFF);
        m[2] = static_cast<uint8_t>((m.size() - 1) >> 8);
        return m;
    }
    static void Put32(Bytes& b, uint32_t v) {
        // Low byte first: 5000, which is 0x1388, becomes 88 13 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

TEST_F(Stalls, PricesAreBoundedAndTradeBlockedItemsCannotBePriced) {
    const int potion = SyncPotion(101, room_bag, 0, 0, 3);
    const int armour = SyncArmour(102, room_equip, itempart_body, 0);
    // One below this number is the highest price accepted.
    EXPECT_EQ(g_PlayerStall.SetItemPrice(potion, 1000000000), 0);
    ASSERT_EQ(g_PlayerStall.SetItemPrice(potion, 999999999), 1);
    ASSERT_TRUE(g_PlayerStall.FindPrice(101));
    // The entry takes its count from the potion's stack of 3, and the same price can be read
    // through g_PlayerItems.
    EXPECT_EQ(g_PlayerStall.FindPrice(101)->count, 3);
    EXPECT_EQ(g_PlayerItems.GetStallPrice(potion), 999999999);
    EXPECT_EQ(g_PlayerStall.SetItemPrice(armour, 0), 0);  // not in the bag: nothing to remove
    // Price 0 removes the entry instead of offering the item for nothing.
    ASSERT_EQ(g_PlayerStall.SetItemPrice(potion, 0), 1);
    EXPECT_FALSE(g_PlayerStall.FindPrice(101));
    // Locking the item blocks trade, so even an ordinary price of 50 is refused and the player is
    // told why.
    g_Item[potion].m_Locked = 1;
    EXPECT_EQ(g_PlayerStall.SetItemPrice(potion, 50), 0);
    EXPECT_TRUE(Told(itemtext::kCannotTrade));
}

TEST_F(Stalls, OpeningSendsTheNameThenTheOfferListAndClosingAsksTheServer) {
    // The name is checked before anything is sent, so nothing reaches the network yet.
    EXPECT_EQ(g_PlayerStall.RequestToggle(), 0);
    EXPECT_TRUE(Told(itemtext::kStallNoName));
    EXPECT_TRUE(net.sent.empty());
    g_PlayerStall.SetName("Shop");
    // With nothing priced the open request has gone, but no offer list.
    EXPECT_EQ(g_PlayerStall.RequestToggle(), 0);
    // The toggle returned 0, yet one message is out: the open request is sent before the price
    // list is examined.
    ASSERT_EQ(net.sent.size(), 1u);
    Bytes open{0x75, 47, 0, 1, 0, 0, 0, 0, 'S', 'h', 'o', 'p'};
    // The request has a fixed size of 48 bytes, filled up with zeros after the name, which matches
    // the length of 47 in its second byte.
    open.resize(48, 0);
    EXPECT_EQ(net.sent[0], open);
    EXPECT_TRUE(Told(itemtext::kStallNoPrice));
    const int potion = SyncPotion(101, room_bag, 2, 1, 3);
    ASSERT_EQ(g_PlayerStall.SetItemPrice(potion, 5000), 1);
    net.sent.clear();
    ASSERT_EQ(g_PlayerStall.RequestToggle(), 1);
    ASSERT_EQ(net.sent.size(), 3u);  // the open request, the character sits down, the offer list
    EXPECT_EQ(net.sent[0][3], 1);
    EXPECT_EQ(net.sent[1][0], 0x6C);
    // After the header come one offer as a 16-bit count, cell 2,1, item id 101, price 5000 as 88
    // 13 00 00, four zero bytes and the count 3. That makes 22 bytes, so the length says 21.
    EXPECT_EQ(net.sent[2], (Bytes{0x75, 21, 0, 0, 1, 0, 2, 1, 101, 0, 0, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 0, 3, 0}));
    // The server opens it; the toggle then asks to close it.
    g_Player[1].m_nStallState = 1;
    net.sent.clear();
    ASSERT_EQ(g_PlayerStall.RequestToggle(), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x75, 3, 0, 3}));
    // An open stall refuses moves.
    Dispatch(Moved(1, {room_bag, 2, 1}, {room_bag, 3, 1}));
    // The server's move to 3,1 was dispatched while the stall is open, and the potion must still
    // be in its old cell.
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 2, 1), potion);
}

// The map's stall rule comes before the other checks (a stall without a
// name is what a passed rule meets next).
TEST_F(Stalls, TheMapsStallRuleAndTheLicenceDecideWhereAStallOpens) {
    // No name is ever set, so kStallNoName means that the map's rule let the request through. Mode
    // 0 refuses even with a licence, mode 2 needs a nonzero licence value, and mode 7 behaves like
    // an ordinary map.
    struct Case {
        const char* what;
        int mapMode;
        int licence;
        const char* told;
    } cases[] = {
        {"no map entered yet", 0, 1, itemtext::kStallNotHere},
        {"an ordinary map", 1, 0, itemtext::kStallNoName},
        {"a licence map without the licence", 2, 0, itemtext::kStallLicence},
        {"a licence map with the licence", 2, 3, itemtext::kStallNoName},
        {"another rule", 7, 0, itemtext::kStallNoName},
    };
    for (const Case& c : cases) {
        SubWorld[0].m_nMapMode = c.mapMode;
        g_Player[1].m_cTask.SetValue(0x20001, c.licence);
        // Cleared for every row, because the check below compares the full list and allows exactly
        // one text.
        messages.clear();
        EXPECT_EQ(g_PlayerStall.RequestToggle(), 0) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{c.told}) << c.what;
        EXPECT_TRUE(net.sent.empty()) << c.what;
    }
}

TEST_F(Stalls, AnOfferThatWouldPassTheMoneyLimitIsNotSent) {
    g_PlayerStall.SetName("Shop");
    const int potion = SyncPotion(101, room_bag, 0, 0, 3);
    // The single price is within its own bound; the limit is on price times count. The product
    // 2999999997 is also beyond the range of a 32-bit int.
    ASSERT_EQ(g_PlayerStall.SetItemPrice(potion, 999999999), 1);  // 3 x 999999999 passes 2 x 10^9
    EXPECT_EQ(g_PlayerStall.RequestToggle(), 0);
    EXPECT_TRUE(Told(itemtext::kStallMoneyCap));
    EXPECT_EQ(net.sent.size(), 1u);  // only the open request
}

TEST_F(Stalls, LookingAtAStallBuyingFromItAndLeaving) {
    Bytes opened;
    // The body is the seller's id followed by a name field of 32 bytes, whose unused part the
    // array initialiser fills with zeros.
    Put32(opened, 77);
    const char name[32] = "Seller";
    opened.insert(opened.end(), name, name + 32);
    Dispatch(StallMessage(1, opened));
    // State 2 means another player's stall is being viewed. The client answers at once with a type
    // 5 request for seller 77, before any goods have arrived.
    EXPECT_EQ(g_PlayerStall.State(), 2);
    EXPECT_STREQ(g_PlayerStall.Viewed().m_OwnerName, "Seller");
    EXPECT_EQ(net.Last(), (Bytes{0x75, 7, 0, 5, 77, 0, 0, 0}));
    // Two goods: a potion (stack 10) and a sword.
    Bytes goods{0, 0, 0, 0};
    Put32(goods, 2);
    struct Good {
        uint32_t id;
        uint8_t genre, detail, x, y;
        uint32_t price;
    };
    for (const Good& g : {Good{501, 6, 1, 1, 2, 300}, Good{502, 1, 1, 3, 0, 900}}) {
        testkit::ItemRecordFields f;
        f.serverId = g.id;
        f.genre = g.genre;
        f.detail = g.detail;
        f.durability = 100;
        const Bytes r = testkit::ItemRecord(f);
        // Each good is a full item record followed by its cell, a 32-bit price and four zero
        // bytes.
        goods.insert(goods.end(), r.begin(), r.end());
        goods.push_back(g.x);
        goods.push_back(g.y);
        Put32(goods, g.price);
        Put32(goods, 0);
    }
    Dispatch(StallMessage(2, goods));
    const KStallGoods* potion = g_PlayerStall.Viewed().Find(501);
    const KStallGoods* sword = g_PlayerStall.Viewed().Find(502);
    ASSERT_TRUE(potion && sword);
    // A viewed good becomes a real item in the pool, with its price stored on it.
    EXPECT_EQ(g_Item[potion->item].m_StallPrice, 300);
    net.sent.clear();
    // This refusal must send nothing: the list was cleared just before, and the count of two
    // messages below belongs to the potion alone.
    EXPECT_EQ(g_PlayerStall.BuyFromStall(sword->item, 3), 0);  // one piece of a non-stacking good
    ASSERT_EQ(g_PlayerStall.BuyFromStall(potion->item, 3), 1);
    ASSERT_EQ(net.sent.size(), 2u);
    // The purchase names seller 77, item 501 (F5 01), cell 1,2, the price 300 (2C 01) and the
    // count 3. A new type 5 request for the seller's goods follows it.
    EXPECT_EQ(net.sent[0],
              (Bytes{0x75, 19, 0, 2, 77, 0, 0, 0, 0xF5, 1, 0, 0, 1, 2, 0x2C, 1, 0, 0, 3, 0}));
    EXPECT_EQ(net.sent[1], (Bytes{0x75, 7, 0, 5, 77, 0, 0, 0}));
    const int used = g_ItemSet.UsedCount();
    g_PlayerStall.Close();
    EXPECT_EQ(g_PlayerStall.State(), 0);
    EXPECT_EQ(net.Last(), (Bytes{0x75, 3, 0, 3}));
    // Closing releases both viewed goods from the pool, which would otherwise keep them.
    EXPECT_EQ(g_ItemSet.UsedCount(), used - 2);
}

TEST_F(Stalls, TheServersOwnPriceListReplacesOnlyWhenItHoldsMoreThanOneRecord) {
    const int a = SyncPotion(101, room_bag, 0, 0, 3);
    const int b = SyncPotion(102, room_bag, 1, 0, 3);
    const int c = SyncPotion(103, room_bag, 2, 0, 3);
    ASSERT_EQ(g_PlayerStall.SetItemPrice(a, 10), 1);
    // Appends one 20-byte price record. Only the id and the price vary; the count in front of the
    // records is written by the caller.
    auto record = [](Bytes& m, uint32_t id, uint32_t price) {
        m.push_back(0);
        m.push_back(0);
        Put32(m, id);
        Put32(m, price);
        Put32(m, 0);
        m.push_back(2);
        m.push_back(0);
        Put32(m, 1);
    };
    Bytes one{1, 0};
    record(one, 102, 20);
    Dispatch(StallMessage(11, one));
    // A list with a single record is merged: item 102 gains a price and 101 keeps its own.
    EXPECT_TRUE(g_PlayerStall.FindPrice(101));
    EXPECT_EQ(g_PlayerStall.FindPrice(102)->price, 20);
    Bytes two{2, 0};
    record(two, 103, 30);
    record(two, 999, 40);  // not held: skipped
    Dispatch(StallMessage(11, two));
    // The list announces two records, so the old prices are dropped even though one of the two
    // names an item the player does not hold. Only 103 is left with a price.
    EXPECT_FALSE(g_PlayerStall.FindPrice(101));
    EXPECT_FALSE(g_PlayerStall.FindPrice(102));
    EXPECT_EQ(g_PlayerStall.FindPrice(103)->price, 30);
    (void)b;
    (void)c;
}

TEST_F(Stalls, ResultNumbersShowTheirTextsAndShortMessagesAreIgnored) {
    Dispatch(StallMessage(0, {5, 0, 0, 0}));
    EXPECT_TRUE(Told(itemtext::kStallResult5));
    messages.clear();
    // Number 14 has no text, so the player is told nothing, whereas 5 shows its message.
    Dispatch(StallMessage(0, {14, 0, 0, 0}));
    EXPECT_TRUE(messages.empty());
    uint8_t shortMessage[3] = {0x96, 2, 0};
    // Three bytes end before the type byte. ProcessMessage is called directly here, so it has to
    // check the length itself.
    EXPECT_EQ(g_StallMgr.ProcessMessage(shortMessage, 3), 0);
}

}  // namespace
}  // namespace itemtest
