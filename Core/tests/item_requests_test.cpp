// The client player's item requests byte for byte and their refusals, shop
// prices and the bag check, item cool-downs, the forge's requests and
// viewed equipment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "core/KGameSettings.h"
#include "core/KMiscMgr.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IReputeModule.h"
#include "item/KBuySell.h"
#include "item/KItemCD.h"
#include "item/KItemTexts.h"
#include "item/KPlayerForge.h"
#include "item/KViewEquip.h"
#include "item_player_world.h"
#include "map/KSubWorldSet.h"

namespace itemtest {
namespace {

TEST(ShopPrices, ScalingTruncatesAndMoneyTextsUseTenThousands) {
    struct Price {
        int price, percent, scaled;
    };
    for (const Price& p : {Price{3, 150, 4}, Price{250, 100, 250}, Price{999, 50, 499},
                           Price{1000000000, 200, 2000000000}, Price{7, 0, 0},
                           // Past the int range: kept at its end.
                           Price{2147483647, 150, 2147483647}, Price{1000000000, -300, -2147483647 - 1}})
        EXPECT_EQ(g_ScalePrice(p.price, p.percent), p.scaled) << p.price << " at " << p.percent << "%";
    struct Text {
        int64_t amount;
        std::string text;
    };
    for (const Text& t : {Text{9999, "9999 b\xB9""c<c>"}, Text{25000, "2 v\xB9n 5000 b\xB9""c"},
                          Text{30000, "3 v\xB9n b\xB9""c"}}) {
        std::string out;
        ASSERT_EQ(g_FormatMoneyText(out, t.amount, itemtext::kUnitMoney), 1);
        EXPECT_EQ(out, t.text);
    }
    std::string out;
    EXPECT_EQ(g_FormatMoneyText(out, 5, nullptr), 0);
}

TEST(ItemCoolDowns, TypesStartRunOutAndCancel) {
    g_ItemCDTypes.Clear();
    g_ItemCDTypes.Set(1, 18);
    g_ItemCDTypes.Set(2, 0);
    KItemCDList list;
    EXPECT_EQ(list.Start(1), 0);  // nothing is known before the first clear
    EXPECT_EQ(list.IsReady(1), 1);
    list.ClearAll();
    g_SubWorldSet.m_nPulseCount = 100;
    ASSERT_EQ(list.Start(1), 1);
    EXPECT_EQ(list.IsReady(1), 0);
    EXPECT_EQ(list.GetElapsed(1), 0);
    g_SubWorldSet.m_nPulseCount = 110;
    EXPECT_EQ(list.GetElapsed(1), 10);
    EXPECT_EQ(list.IsReady(1), 0);
    list.Start(1);  // restarts from now
    EXPECT_EQ(list.GetEnd(1), 128);
    g_SubWorldSet.m_nPulseCount = 128;
    EXPECT_EQ(list.IsReady(1), 1);
    ASSERT_EQ(list.Start(2), 1);  // a type of length 0 is ready at once
    EXPECT_EQ(list.IsReady(2), 1);
    list.Start(1);
    ASSERT_EQ(list.Cancel(1), 1);
    EXPECT_EQ(list.IsReady(1), 1);
    EXPECT_EQ(list.GetElapsed(1), -1);
    EXPECT_EQ(list.Cancel(3), 0);
    g_ItemCDTypes.Clear();
    g_SubWorldSet.m_nPulseCount = 0;
}

class ItemRequests : public ItemPlayerWorld {
protected:
    int SyncPotions(uint32_t id, int x, int y, int stack) { return SyncPotion(id, room_bag, x, y, stack); }
};

TEST_F(ItemRequests, UsingAnItemSendsItsCellAndCoolsItsTypeUntilTheServerRefuses) {
    g_ItemCDTypes.Set(0, 90);
    g_PlayerItems.CoolDowns().ClearAll();
    const int potion = SyncPotions(101, 2, 3, 4);
    ASSERT_TRUE(potion);
    ASSERT_EQ(g_PlayerItems.RequestUse({room_bag, 2, 3}), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x57, 1, 2, 3}));
    EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 0);  // cooling down
    EXPECT_EQ(g_PlayerItems.RequestUse({room_bag, 2, 3}), 0);
    Dispatch({0x8B, 101, 0, 0, 0, 0});  // refused: usable again at once
    EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 1);
    EXPECT_EQ(g_PlayerItems.RequestUse({room_rep, 2, 3}), 0);  // not from the repository
    EXPECT_EQ(net.sent.size(), 1u);
    // The character's death ends every cool-down.
    ASSERT_EQ(g_PlayerItems.RequestUse({room_bag, 2, 3}), 1);
    EXPECT_EQ(g_PlayerItems.CoolDowns().IsReady(0), 0);
    Npc().DoDeath();
    EXPECT_EQ(g_PlayerItems.CoolDowns().IsReady(0), 1);
    g_ItemCDTypes.Clear();
}

// The third value of locked_state blocks every item use while it is above
// 0; its other two values (the action and cast locks) leave items usable.
TEST_F(ItemRequests, TheLockedStatesThirdValueRefusesItemsUntilItIsTakenOff) {
    constexpr int kLockedState = 254;
    g_PlayerItems.CoolDowns().ClearAll();
    const int potion = SyncPotions(101, 2, 3, 4);
    ASSERT_TRUE(potion);
    struct Case {
        int values[3];
        bool usable;
    };
    for (const Case& c : {Case{{0, 0, 1}, false}, Case{{0, 0, 3}, false}, Case{{1, 1, 2}, false},
                          Case{{1, 0, 0}, true}, Case{{0, 1, 0}, true}, Case{{0, 0, -1}, true}}) {
        const KMagicAttrib locked{kLockedState, {c.values[0], c.values[1], c.values[2]}};
        Npc().ApplyAttrib(0, 0, locked, 0);
        EXPECT_EQ(g_PlayerItems.CheckUsable(potion), c.usable ? 1 : 0) << c.values[2];
        EXPECT_EQ(g_PlayerItems.RequestUse({room_bag, 2, 3}), c.usable ? 1 : 0) << c.values[2];
        g_PlayerItems.CoolDowns().ClearAll();
        Npc().ApplyAttrib(0, 0, locked, 1);
        EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 1) << "taken off again: " << c.values[2];
    }
    // Two blocks: the item waits for both to go.
    const KMagicAttrib one{kLockedState, {0, 0, 1}};
    Npc().ApplyAttrib(0, 0, one, 0);
    Npc().ApplyAttrib(0, 0, one, 0);
    Npc().ApplyAttrib(0, 0, one, 1);
    EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 0);
    Npc().ApplyAttrib(0, 0, one, 1);
    EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 1);
    // Revival clears the block with the other locks.
    Npc().ApplyAttrib(0, 0, one, 0);
    Npc().RestoreAfterRevive();
    EXPECT_EQ(g_PlayerItems.CheckUsable(potion), 1);
}

// A coin counts the bag's items of its own kind; a coin the settings do not
// have counts none, however full the bag.
TEST_F(ItemRequests, CoinsCountOnlyTheItemsOfTheirKind) {
    Folder().Write("\\settings\\gamesetting.ini",
                   "[Coin]\nCount=1\nCoinParam1_1=6\nCoinParam1_2=1\nCoinParam1_3=1\nCoinParam1_4=1\n");
    g_MiscMgr.Init();
    ASSERT_TRUE(SyncPotions(101, 2, 3, 4));
    ASSERT_TRUE(SyncSword(102, room_bag, 0, 0));
    EXPECT_EQ(g_PlayerItems.CountItemsOfNamedKind(1, -1), 4);
    for (int unknown : {0, 2, 99})
        EXPECT_EQ(g_PlayerItems.CountItemsOfNamedKind(unknown, -1), 0) << unknown;
    EXPECT_EQ(g_GetGameSettings().coins.size(), 1u);
}

TEST_F(ItemRequests, SplitDropAndMoneyRequestsByteForByteAndTheirRefusals) {
    const int potion = SyncPotions(101, 0, 0, 5);
    ASSERT_TRUE(potion);
    EXPECT_EQ(g_PlayerItems.RequestSplit(potion, 5), 0);
    ASSERT_EQ(g_PlayerItems.RequestSplit(potion, 4), 1);
    EXPECT_EQ(net.Last(), With(Header(0x79), {101, 0, 0, 0, 4, 0, 0, 0}));
    ASSERT_EQ(g_PlayerItems.RequestDrop(101), 1);
    EXPECT_EQ(net.Last(), With(Header(0x5C), {101, 0, 0, 0}));
    g_PlayerItems.LockDrop();
    EXPECT_EQ(g_PlayerItems.RequestDrop(101), 0);
    EXPECT_TRUE(Told(itemtext::kDropLocked));
    g_PlayerItems.UnlockDrop();
    g_Item[potion].m_Bound = 1;
    EXPECT_EQ(g_PlayerItems.RequestDrop(101), 0);
    EXPECT_TRUE(Told(itemtext::kCannotDrop));
    // The current-player sync gave 5000 carried and 6000 stored.
    const size_t sent = net.sent.size();
    EXPECT_EQ(g_PlayerItems.TransferMoney(0, 1, 0), 0);
    EXPECT_EQ(g_PlayerItems.TransferMoney(0, 1, 5001), 0);
    EXPECT_EQ(g_PlayerItems.TransferMoney(1, 1, 10), 0);
    EXPECT_EQ(net.sent.size(), sent);
    ASSERT_EQ(g_PlayerItems.TransferMoney(0, 1, 5000), 1);
    EXPECT_EQ(net.Last(), With(Header(0x77), {0x88, 0x13, 0, 0}));
    ASSERT_EQ(g_PlayerItems.TransferMoney(1, 0, 6000), 1);
    EXPECT_EQ(net.Last(), With(Header(0x76), {0x70, 0x17, 0, 0}));
    g_PlayerItems.SetMoneyValue(1, KPlayerItems::kMoneyLimitDefault);
    EXPECT_EQ(g_PlayerItems.TransferMoney(0, 1, 1), 0);
    EXPECT_TRUE(Told(itemtext::kMoneyRepLimit));
}

TEST_F(ItemRequests, TheShellsItemOperationsReachTheRequests) {
    const int potion = SyncPotions(101, 1, 2, 5);
    ASSERT_TRUE(potion);
    IItemModule& items = *g_Modules.items;
    KUiObjectDesc desc{UOD_ITEM, potion, 1, 2, 1, 1, place_bag};
    EXPECT_EQ(items.ItemOperation(1, &desc, place_bag), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x57, 1, 1, 2}));
    // A record that is no item asks nothing and is no refusal.
    KUiObjectDesc skill{UOD_SKILL, 3, 1, 2, 1, 1, place_bag};
    for (KUiObjectDesc* other : {&skill, static_cast<KUiObjectDesc*>(nullptr)}) {
        const size_t before = net.sent.size();
        EXPECT_EQ(items.ItemOperation(1, other, place_bag), 1);
        EXPECT_EQ(items.ItemOperation(2, other, 2), 1);
        EXPECT_EQ(net.sent.size(), before);
    }
    EXPECT_EQ(items.ItemOperation(2, &desc, 2), 1);
    EXPECT_EQ(net.Last(), With(Header(0x79), {101, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(items.SetItemDropLock(1), 1);
    const size_t sent = net.sent.size();
    EXPECT_EQ(items.DropItemAt(room_bag, 1, 2), 0);
    EXPECT_EQ(net.sent.size(), sent);
    EXPECT_EQ(items.SetItemDropLock(0), 1);
    EXPECT_EQ(items.DropItemAt(room_bag, 1, 2), 1);
    EXPECT_EQ(net.Last(), With(Header(0x5C), {101, 0, 0, 0}));
    EXPECT_EQ(items.DropItemAt(room_bag, 0, 0), 0);  // an empty cell
}

TEST_F(ItemRequests, QuickSlotRequestsAndTheServersAnswer) {
    const int potion = SyncPotions(101, 0, 0, 2);
    ASSERT_TRUE(potion);
    KUiObjectDesc desc{UOD_ITEM, potion, 2, 0, 1, 1, place_quick};
    // An empty hand clears the slot.
    ASSERT_EQ(g_PlayerItems.PutOnQuickSlot(&desc), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x87, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(g_PlayerItems.PutOnQuickSlot(&desc), 0);  // a move is pending
    Dispatch({0xB5, 5, 0, 2, 0, 2});
    EXPECT_EQ(g_PlayerItems.IsMovePending(), 0);
    // With the item in the hand, a potion without a shortcut value is refused.
    ASSERT_EQ(g_PlayerItems.SetHandFromPositions({room_bag, 0, 0}, {room_bag, 1, 0}), 1);
    EXPECT_EQ(g_PlayerItems.PutOnQuickSlot(&desc), 0);
    EXPECT_TRUE(Told(itemtext::kNoShortcut));
    g_Item[potion].m_Shortcut = 1;
    ASSERT_EQ(g_PlayerItems.PutOnQuickSlot(&desc), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x87, 12, 0, 0, 6, 1, 0, 1, 0, 0, 1, 0, 2}));
}

TEST_F(ItemRequests, ShopsOpenOnTheServersWordAndBuyingChecksMoneyAndBagRoom) {
    Folder().Write("\\settings\\shop\\goods.txt",
                   "Id\tGenre\tDetailType\tParticularType\tLevel\tMoney\tScore\n"
                   "1\t6\t1\t1\t1\t-1\t\n"
                   "2\t1\t1\t1\t0\t3000\t40\n");
    Folder().Write("\\settings\\shop\\buysell.txt", "ShopId\tItem1\tItem2\tItem3\n7\t2\t1\t\n");
    ASSERT_EQ(g_BuySell.Init(), 1);
    const KShopGoods* potion = g_BuySell.FindGoods(1);
    ASSERT_TRUE(potion);
    EXPECT_EQ(potion->MoneyPrice(), 20);  // the property row's price
    EXPECT_EQ(potion->ScorePrice(), 1000000000);
    EXPECT_EQ(g_BuySell.GetShopGoodsId(7, 1), 1);
    EXPECT_EQ(g_BuySell.GetShopGoodsId(7, 2), -1);
    EXPECT_EQ(g_BuySell.GetShopGoodsId(8, 0), -1);
    Dispatch({0x83, 7, 0, 0, 0, 150, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0});  // shop 7 at 150%, money
    EXPECT_EQ(g_OpenShop().id, 7);
    EXPECT_EQ(g_OpenShop().percent, 150);
    EXPECT_EQ(callback.Notifications(NTF_SHOP_OPEN).size(), 1u);
    // 5000 carried: one sword at 4500 goes, two (9000, counted in 64 bits) do not.
    ASSERT_EQ(g_PlayerItems.RequestBuyGoods(2, 1, 1), 1);
    EXPECT_EQ(net.Last(), With(Header(0x5A), {0, 1, 0, 1}));
    EXPECT_EQ(g_PlayerItems.RequestBuyGoods(2, 2, 0), 0);
    EXPECT_TRUE(Told(itemtext::kNoMoney));
    std::string tip;
    ASSERT_EQ(g_ShopPriceTip(tip, *g_BuySell.FindGoods(2), 1, 150), 1);
    EXPECT_EQ(tip, std::string(itemtext::kPriceTip) + "4500 b\xB9""c<c>");
    g_BuySell.Release();
}

// A sale carries the count the player chose: part of a stack, or exactly
// all of it; nothing, or more than the stack holds, is refused unsent.
TEST_F(ItemRequests, ASaleCarriesTheCountChosenFromTheStack) {
    const int potion = SyncPotions(101, 0, 0, 9);
    ASSERT_TRUE(potion);
    ASSERT_EQ(g_Item[potion].m_StackCount, 9);
    struct Case {
        int count;
        bool sent;
    };
    for (const Case& c : {Case{4, true}, Case{9, true}, Case{1, true}, Case{0, false}, Case{-1, false},
                          Case{10, false}, Case{65536 + 4, false}}) {
        net.sent.clear();
        EXPECT_EQ(g_PlayerItems.RequestShopSell(potion, c.count), c.sent ? 1 : 0) << c.count;
        if (c.sent) {
            ASSERT_EQ(net.sent.size(), 1u) << c.count;
            EXPECT_EQ(net.Last(), With(Header(0x59), {101, 0, 0, 0, uint8_t(c.count), 0})) << c.count;
        } else {
            EXPECT_TRUE(net.sent.empty()) << c.count;
        }
    }
}

TEST_F(ItemRequests, ReputeGoodsAskForTheClassesPointsNotForMoney) {
    Folder().Write("\\settings\\shop\\goods.txt",
                   "Id\tGenre\tDetailType\tParticularType\tLevel\tMoney\tReputeCamp\tReputeClass\tReputeValue\n"
                   "1\t6\t1\t1\t1\t9999999\t2\t3\t100\n");
    Folder().Write("\\settings\\shop\\buysell.txt", "ShopId\tItem1\n4\t1\n");
    ASSERT_EQ(g_BuySell.Init(), 1);
    struct Repute final : IReputeModule {
        int points = 0;
        int GetRepute(int camp, int cls, int*, int* p) override {
            *p = points;
            return camp == 2 && cls == 3;
        }
        const char* GetName(int camp, int cls, int) override { return camp == 2 ? (cls ? "Guards" : "Town") : ""; }
    } repute;
    ScopedOverride<IReputeModule*> slot(g_Modules.repute, &repute);
    Dispatch({0x83, 4, 0, 0, 0, 50, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0});  // shop 4 at 50%, repute
    repute.points = 49;
    EXPECT_EQ(g_PlayerItems.RequestBuyGoods(1, 3, 0), 0);
    EXPECT_TRUE(Told("Guards"));
    repute.points = 50;
    ASSERT_EQ(g_PlayerItems.RequestBuyGoods(1, 3, 0), 1);
    EXPECT_EQ(net.Last(), With(Header(0x5A), {0, 3, 0, 0}));
    std::string tip;
    ASSERT_EQ(g_ShopPriceTip(tip, *g_BuySell.FindGoods(1), 5, 50), 1);
    EXPECT_EQ(tip, std::string(itemtext::kPriceTipRepute) + "50 Guards<c>");
    g_BuySell.Release();
}

TEST_F(ItemRequests, TheBagCheckTopsUpPartialStacksFirst) {
    // Potions stack to 10.  A stack of 7 in the bag and one free cell: 25
    // more need 3 to top up, then two full stacks and a rest of 2.
    SyncPotions(100, 0, 0, 7);
    for (int i = 1; i < 34; ++i) SyncPotion(200 + i, room_bag, i % 5, i / 5, 10);
    for (int i = 0; i < 10; ++i) SyncPotion(300 + i, room_extbag, i % 5, i / 5, 10);  // the two open rows
    ASSERT_EQ(g_PlayerItems.CountFreeBagCells(), 1);
    const KBagRequest request{{6, 1, 1, 1}, 0, 0, 25, false};
    EXPECT_EQ(g_BagCanTake(&request, 1), 0);
    Dispatch({0x6D, 201, 0, 0, 0});
    Dispatch({0x6D, 202, 0, 0, 0});
    ASSERT_EQ(g_PlayerItems.CountFreeBagCells(), 3);
    EXPECT_EQ(g_BagCanTake(&request, 1), 1);
    // Two requests of one kind share the partial stacks they leave.
    const KBagRequest two[2] = {{{6, 1, 1, 1}, 0, 0, 25, false}, {{6, 1, 1, 1}, 0, 0, 8, false}};
    EXPECT_EQ(g_BagCanTake(two, 2), 1);
    const KBagRequest unknown{{6, 9, 9, 9}, 0, 0, 1, false};
    EXPECT_EQ(g_BagCanTake(&unknown, 1), 0);
}

TEST_F(ItemRequests, ForgeRequestsAndAnswers) {
    Dispatch({0xB4, 4, 0, 1, 3});  // the server opens a compound forge
    EXPECT_EQ(g_PlayerForge.GetType(), 3);
    EXPECT_EQ(callback.Notifications(NTF_COMBINE_MODE).size(), 1u);
    ASSERT_EQ(g_PlayerForge.RequestStart(3), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x86, 5, 0, 3, 3, 0}));
    EXPECT_EQ(g_PlayerForge.IsBusy(), 1);
    EXPECT_EQ(g_PlayerForge.RequestStart(3), 0);  // waiting for the answer
    const int potion = SyncPotion(101, room_bag, 0, 0);
    Dispatch({0xB4, 9, 0, 3, 3, 1, 101, 0, 0, 0});  // success, the result is item 101
    EXPECT_EQ(g_PlayerForge.IsBusy(), 0);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 8, 0), potion);
    EXPECT_EQ(callback.Notifications(NTF_COMBINE_RESULT).size(), 1u);
    // While the result waits in cell 8, nothing else goes into the box.
    KUiObjectDesc desc{UOD_ITEM, potion, 0, 0, 1, 1, place_bag};
    g_Item[potion].m_ServerId = 101;
    EXPECT_EQ(g_PlayerForge.PutItem(&desc), 0);
    // An answer for another forge type changes nothing.
    Dispatch({0xB4, 4, 0, 5, 1});
    EXPECT_EQ(g_PlayerForge.GetType(), 3);
    Dispatch({0xB4, 4, 0, 5, 3});
    EXPECT_EQ(g_PlayerForge.GetType(), 0);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 8, 0), 0);
}

TEST_F(ItemRequests, TheForgeBoxHoldsReferencesToBagItems) {
    Dispatch({0xB4, 4, 0, 1, 1});  // an enhance forge
    const int a = SyncPotion(101, room_bag, 0, 0);
    const int b = SyncPotion(102, room_bag, 1, 0);
    KUiObjectDesc first{UOD_ITEM, a, 0, 0, 1, 1, place_bag};
    KUiObjectDesc second{UOD_ITEM, b, 1, 0, 1, 1, place_bag};
    ASSERT_EQ(g_PlayerForge.PutItem(&first), 1);
    ASSERT_EQ(g_PlayerForge.PutItem(&second), 1);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 0, 0), a);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 0, 0), a);  // still in its bag cell
    // The same item laid onto its own cell goes back to the cursor.
    ASSERT_EQ(g_PlayerForge.PutItem(&first), 1);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 0, 0), 0);
    EXPECT_EQ(g_PlayerItems.GetHandItem(), a);
    KUiObjectDesc result{UOD_ITEM, a, 8, 0, 1, 1, place_bag};
    EXPECT_EQ(g_PlayerForge.PutItem(&result), 0);  // the result cell is not for bag items
    ASSERT_EQ(g_PlayerForge.RequestStart(1), 1);
    EXPECT_EQ(net.Last(), (Bytes{0x86, 9, 0, 3, 1, 1, 102, 0, 0, 0}));
    // Removing a bag item while the forge works takes it out of the box too.
    Dispatch({0x6D, 102, 0, 0, 0});
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 1, 0), 0);
}

// A bag item laid into the forge straight from the bag (as a right click
// in the bag does, naming the forge cell found free) or from the cursor
// (taken there by a left click, then laid onto a forge cell) ends the same:
// in the forge cell and still in its bag cell, nothing in the hand, the
// cursor emptied, the forge cell shown, and the same start request.
TEST_F(ItemRequests, AnItemLaidInFromTheCursorEndsAsOneLaidInFromTheBag) {
    struct Road {
        const char* how;
        bool fromCursor;
        int place;
    };
    for (const Road& road : {Road{"from the bag", false, place_forge}, Road{"from the cursor", true, place_bag}}) {
        SCOPED_TRACE(road.how);
        Dispatch({0xB4, 4, 0, 1, 1});  // an enhance forge
        const int a = SyncPotion(101, room_bag, 3, 1);
        ASSERT_NE(a, 0);
        if (road.fromCursor) {
            ASSERT_EQ(g_PlayerItems.SetHandFromPositions({room_bag, 3, 1}, {}), 1);
            ASSERT_EQ(g_PlayerItems.GetHandItem(), a);
        }
        struct Event {
            int kind, index, x, place, flag;
        };
        std::vector<Event> events;
        callback.onObjectEvent = [&events](int kind, KUiObjectDesc* o, int flag) {
            events.push_back(o ? Event{kind, o->nIndex, o->nX, o->nPlace, flag} : Event{kind, 0, 0, 0, flag});
            return 0;
        };
        KUiObjectDesc desc{UOD_ITEM, a, 2, 0, 1, 1, road.place};
        ASSERT_EQ(g_PlayerForge.PutItem(&desc), 1);
        callback.onObjectEvent = nullptr;
        EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_forge, 2, 0), a);
        EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 3, 1), a);
        EXPECT_EQ(g_PlayerItems.GetHandItem(), 0);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, 1) << "the cursor is not emptied";
        EXPECT_EQ(events[0].index, 0);
        EXPECT_EQ(events[1].kind, 2);
        EXPECT_EQ(events[1].index, a);
        EXPECT_EQ(events[1].x, 2);
        EXPECT_EQ(events[1].place, place_forge);
        EXPECT_EQ(events[1].flag, 1);
        ASSERT_EQ(g_PlayerForge.RequestStart(1), 1);
        EXPECT_EQ(net.Last(), (Bytes{0x86, 9, 0, 3, 1, 1, 101, 0, 0, 0}));
        Dispatch({0xB4, 4, 0, 4, 1});  // the work ends
        Dispatch({0xB4, 4, 0, 5, 1});  // the forge closes
        ASSERT_EQ(g_PlayerForge.GetType(), 0);
        Dispatch({0x6D, 101, 0, 0, 0});  // the item leaves the bag
    }
}

Bytes ViewAnswer(uint32_t firstId, int items) {
    Bytes m(KViewEquip::kLength, 0);
    m[0] = 0x90;
    m[1] = 0x41;  // bits 0-1: 1, bits 6-9: 1
    m[4] = 9;
    std::memcpy(&m[81], "Someone", 7);
    for (int part = 0; part < items; ++part) {
        testkit::ItemRecordFields f;
        f.serverId = firstId + part;
        f.genre = 6;
        const Bytes r = testkit::ItemRecord(f);
        std::copy(r.begin(), r.end(), m.begin() + 113 + part * 90);
    }
    return m;
}

TEST_F(ItemRequests, ViewedEquipmentKeepsOnlyTheLastAnswersItems) {
    EXPECT_EQ(g_ViewEquip.Request(kPlayerId, nullptr), 0);
    EXPECT_TRUE(Told(itemtext::kViewSelf));
    EXPECT_TRUE(net.sent.empty());
    ASSERT_EQ(g_ViewEquip.Request(0, "Someone"), 1);
    EXPECT_EQ(net.Last().size(), 13u);
    const int used = g_ItemSet.UsedCount();
    Dispatch(ViewAnswer(500, 3));
    EXPECT_EQ(g_ItemSet.UsedCount(), used + 3);
    Dispatch(ViewAnswer(600, 2));
    EXPECT_EQ(g_ItemSet.UsedCount(), used + 2);
    EXPECT_EQ(g_Item[g_ViewEquip.GetItem(0)].m_ServerId, 600u);
    EXPECT_EQ(g_ViewEquip.GetItem(2), 0);
    const KViewEquipSummary& s = g_ViewEquip.Summary();
    EXPECT_STREQ(s.name, "Someone");
    EXPECT_EQ(s.byte4, 9);
    EXPECT_EQ(s.bits0to1, 1);
    EXPECT_EQ(s.bits6to9, 1);
    g_ViewEquip.Clear();
    EXPECT_EQ(g_ItemSet.UsedCount(), used);
}

}  // namespace
}  // namespace itemtest
