// The shell's item lists, queries and requests on the client player's item
// rooms: room lists counted and bounded by the caller's array, the worn
// places, free cells, item fields, the take and put requests and the item
// operations, against items the server synced into the rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "core/KGameSettings.h"
#include "core/KScriptMgr.h"
#include "core/modules/ITradeModule.h"
#include "item/KBuySell.h"
#include "item/KItemLink.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "player/KPlayer.h"
#include "item_player_world.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Entry = std::array<int32_t, 6>;

// Adds to the item world a way to ask the shell for a list into a marked array and a count of the
// packets sent. Items reach the rooms through the Sync helpers, which give back the index in
// g_Item that the shell's entries are compared with.
class ShellItems : public itemtest::ItemPlayerWorld {
protected:
    // The shell takes records as plain integers, so a pointer goes in through this cast and a
    // literal 0 stands for no record.
    static intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }
    // The entries a list id gives for an array of `room` entries (marked
    // with -7 so that entries not written show).
    std::vector<Entry> Listed(int id, int room, int* result = nullptr) {
        // Two spare entries lie past the room the shell is told of, so one write too many lands on
        // a mark that a test can read. The lower bound of 0 keeps a negative room from turning
        // into a huge size: room -3 gives an array of 2.
        std::vector<Entry> out(static_cast<size_t>(std::max(room, 0)) + 2);
        for (Entry& e : out) e.fill(-7);
        // The room goes on unclamped, so the shell itself has to cope with a negative one.
        const int n = Shell()->QueryList(id, P(out.data()), room);
        if (result) *result = n;
        return out;
    }
    // The first byte of a packet is its protocol id; the check for an empty packet must come
    // before that byte is read.
    size_t SentOf(uint8_t id) const {
        size_t n = 0;
        for (const auto& p : net.sent) n += !p.empty() && p[0] == id;
        return n;
    }
};

TEST_F(ShellItems, RoomListsCountWithoutAnArrayAndWriteNoMoreThanItHolds) {
    int items[5];
    // Rows of three: i 3 lands at column 0 of row 1, and i 4 at column 1 of that row.
    for (int i = 0; i < 5; ++i) items[i] = SyncPotion(200 + i, room_bag, i % 3, i / 3);
    // With no array the bag list answers how many entries there are, so a window can size its
    // array first.
    EXPECT_EQ(Shell()->QueryList(LST_BAG, 0, 0), 5);
    EXPECT_EQ(Shell()->QueryList(LST_REPOSITORY, 0, 0), 0);
    int n = 0;
    std::vector<Entry> two = Listed(LST_BAG, 2, &n);
    EXPECT_EQ(n, 2);
    // An entry holds the kind, the item's index, its column and row, then 1 and 1 for these
    // potions.
    EXPECT_EQ(two[0], (Entry{5, items[0], 0, 0, 1, 1}));
    EXPECT_EQ(two[1], (Entry{5, items[1], 1, 0, 1, 1}));
    EXPECT_EQ(two[2][0], -7) << "room for two only";
    std::vector<Entry> all = Listed(LST_BAG, 5, &n);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(all[3], (Entry{5, items[3], 0, 1, 1, 1})) << "columns fastest";
    EXPECT_EQ(all[5][0], -7);
    // A negative room counts as none: nothing is written and the answer is 0, not the full count
    // of 5.
    EXPECT_EQ(Listed(LST_BAG, -3, &n)[0][0], -7);
    EXPECT_EQ(n, 0);
}

TEST_F(ShellItems, WornPlacesAreSeventeenEntriesAndFreeCellsNameTheirPlace) {
    const int armour = SyncArmour(300, room_equip, itempart_body, 0);
    ASSERT_GT(armour, 0);
    int n = 0;
    std::vector<Entry> worn = Listed(LST_EQUIPMENT, 17, &n);
    EXPECT_EQ(n, 17);
    EXPECT_EQ(worn[itempart_body], (Entry{5, armour, itempart_body, 0, 1, 1}));
    // An empty place is written as zeros and not skipped, so an entry's position in the array is
    // the worn place itself. A skipped place would still show -7.
    EXPECT_EQ(worn[0], (Entry{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(worn[17][0], -7);
    // The lists of fixed places: no count without an array, nothing for
    // room 1, and no more entries than the array holds.
    const int combined = SyncPotion(301, room_forge, 2, 0);
    ASSERT_GT(combined, 0);
    struct Fixed {
        int id, places, item, place;
    } const fixed[] = {{LST_EQUIPMENT, 17, armour, itempart_body}, {LST_COMBINE_ROOM, 9, combined, 2},
                       {LST_OBJECTS_NEAR, 17, 0, 0}};
    // Each list runs through four calls: no array, room for 1, more room than there are places,
    // and room for 3. LST_OBJECTS_NEAR has item 0 here, so its contents are not compared, just its
    // counts and bounds.
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(Shell()->QueryList(f.id, 0, f.places), 0);
        EXPECT_EQ(Listed(f.id, 1, &n)[0][0], -7);
        EXPECT_EQ(n, 0) << "room 1 writes nothing";
        // Five entries more than the list has places: the count must stop at the places, and the
        // entry after the last one keeps its mark.
        std::vector<Entry> all = Listed(f.id, f.places + 5, &n);
        EXPECT_EQ(n, f.places);
        EXPECT_EQ(all[static_cast<size_t>(f.places)][0], -7) << "one entry per place";
        if (f.item) EXPECT_EQ(all[static_cast<size_t>(f.place)], (Entry{5, f.item, f.place, 0, 1, 1}));
        std::vector<Entry> three = Listed(f.id, 3, &n);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(three[3][0], -7) << "bounded by the array";
    }

    KUiObjectDesc cell{};
    // The answer tells whether there is a free cell and the record receives it; without a record
    // the same question gives 0, although the bag has room.
    EXPECT_EQ(Shell()->QueryList(LST_FREE_BAG_CELL, P(&cell), 0), 1);
    EXPECT_EQ(cell.nPlace, place_bag);
    EXPECT_EQ(Shell()->QueryList(LST_FREE_BAG_CELL, 0, 0), 0);
    // Room 10's free cell counts only within its first eight columns.
    KItemGrid* forge = g_PlayerItems.Room(room_forge);
    // Marks the cells directly in the grid, with the armour's index as a filler, to take columns 0
    // to 7 of row 0.
    for (int x = 0; x < 8; ++x) forge->SetCell(armour, x, 0);
    // With a width of 8 or less there would be no cell at x 8 in row 0, and the 0 expected next
    // would not come from the column limit.
    ASSERT_GT(forge->UsableWidth(), 8);
    EXPECT_EQ(Shell()->QueryList(LST_FREE_ROOM10_CELL, P(&cell), 0), 0) << "the first free cell is at x 8";
    // Emptying the grid also drops the potion synced to column 2, so the first free cell is back
    // within the eight columns.
    forge->Clear();
    EXPECT_EQ(Shell()->QueryList(LST_FREE_ROOM10_CELL, P(&cell), 0), 1);
    EXPECT_EQ(cell.nPlace, place_forge);

    // The worn part of an equipment item.
    const KUiObjectDesc desc{UOD_ITEM, armour, 0, 0, 1, 1, place_equip};
    KUiObjectDesc part{};
    // The order of the parameters is turned round here: the first is the record to fill, the
    // second the item asked about. The answer carries the worn place in nX.
    EXPECT_EQ(Shell()->QueryList(LST_EQUIP_PART_OF, P(&part), P(&desc)), 1);
    EXPECT_EQ(part.nX, itempart_body);
    EXPECT_EQ(part.nPlace, place_equip);
}

TEST_F(ShellItems, ItemFieldsNeedAnItemRecord) {
    const int potion = SyncPotion(400, room_bag, 0, 0, 4);
    const KUiObjectDesc desc{UOD_ITEM, potion, 0, 0, 1, 1, place_bag};
    // The index is that of a real item, so the 0 expected for this record must come from its kind;
    // noItem is the opposite, the right kind with an index that no item was synced to.
    const KUiObjectDesc wrongKind{UOD_SHOP_GOODS, potion, 0, 0, 1, 1, place_bag};
    const KUiObjectDesc noItem{UOD_ITEM, 3999, 0, 0, 1, 1, place_bag};
    struct Case {
        int id;
        int value;
    } const cases[] = {{LST_ITEM_GENRE, 6}, {LST_ITEM_DETAIL, 1}, {LST_ITEM_LEVEL, 1}, {LST_ITEM_HAS_31, 0},
                       {LST_ITEM_FIELD_400, 0x00FFC040}};
    g_Item[potion].m_Color = 0x00FFC040;  // the quality frame takes the name's colour
    // Every field is asked four ways: a good record, a wrong kind, an index without an item and no
    // record. Since 0 is also the true value of LST_ITEM_HAS_31, that row cannot tell a refusal
    // from an answer.
    for (const Case& c : cases) {
        EXPECT_EQ(Shell()->QueryList(c.id, P(&desc), 0), c.value) << c.id;
        EXPECT_EQ(Shell()->QueryList(c.id, P(&wrongKind), 0), 0) << c.id;
        EXPECT_EQ(Shell()->QueryList(c.id, P(&noItem), 0), 0) << c.id;
        EXPECT_EQ(Shell()->QueryList(c.id, 0, 0), 0) << c.id;
    }
    char name[160];
    std::memset(name, 'x', sizeof name);
    // The answer is the size of the stack, 4, while the second parameter is a buffer that receives
    // the stack's maximum as 32 bits at byte 128. The caller's buffer must therefore reach at
    // least byte 132.
    EXPECT_EQ(Shell()->QueryList(LST_IS_STACKABLE, P(&desc), P(name)), 4);
    int32_t maximum = 0;
    // Copied out bytewise, because a char array need not be aligned for a 32-bit read.
    std::memcpy(&maximum, name + 128, 4);
    EXPECT_EQ(maximum, 10);
    EXPECT_EQ(Shell()->QueryList(LST_ITEM_NAME, P(name), 0), 0);
}

TEST_F(ShellItems, QualityMarksAddEightWhenEveryLateBaseAttributeRolledItsMaximum) {
    const int armour = SyncArmour(850, room_bag, 0, 0);
    ASSERT_GT(armour, 0);
    KItem& it = g_Item[armour];
    const KUiObjectDesc desc{UOD_ITEM, armour, 0, 0, 1, 1, place_bag};
    // The marks are a step from the enhancement plus 8 when the late attributes allow it.
    // Enhancement 0 gives 1, 13 gives 3 and 20 gives 5, so 13 with both attributes at their
    // maximum makes 3 + 8 = 11. An item with none of the attributes 5 to 9 gets no 8.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> attribs;  // {base attribute 5..9, rolled its maximum}
        int enhance, marks;
    } const cases[] = {
        {"none of 5 to 9", {}, 0, 1},
        {"one, at its maximum", {{5, 1}}, 0, 9},
        {"two at their maximum", {{6, 1}, {9, 1}}, 13, 11},
        {"one of two below it", {{5, 1}, {7, 0}}, 0, 1},
        {"quality 20, one at its maximum", {{8, 1}}, 20, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One item serves all the cases, so the five slots are emptied first; otherwise attribute
        // 5 of an earlier case would still count in a later one.
        for (int i = 5; i <= 9; ++i) it.m_BaseAttrib[i] = {}, it.m_MaxRolled[i] = 0;
        for (const auto& [i, max] : c.attribs) {
            // A type makes the slot count as present, and the separate flag tells whether it
            // rolled its maximum. In the fourth case slot 7 is present without the flag, which
            // loses the 8 even though slot 5 has it.
            it.m_BaseAttrib[i].nAttribType = 102;
            it.m_MaxRolled[i] = static_cast<uint8_t>(max);
        }
        it.m_EnhanceInfo = c.enhance;
        EXPECT_EQ(Shell()->QueryList(LST_ITEM_PLACE_KIND, P(&desc), 0), c.marks);
    }
}

TEST_F(ShellItems, WearingChecksAtAPlaceAndTheWindowsMarks) {
    const int armour = SyncArmour(800, room_bag, 0, 0);
    const int potion = SyncPotion(801, room_bag, 1, 0);
    // For this query nX is the worn place to try, not the column in the bag, while nPlace still
    // says where the item lies.
    KUiObjectDesc at{UOD_ITEM, armour, itempart_head, 0, 1, 1, place_bag};
    // With 1 as the second parameter the answer is 1 for a place that fits, 2 for one that does
    // not and 0 when the question makes no sense, as for a potion or a place out of range.
    EXPECT_EQ(Shell()->QueryList(LST_CAN_EQUIP, P(&at), 1), 2) << "not a helm";
    at.nX = itempart_body;
    const int onBody = Shell()->QueryList(LST_CAN_EQUIP, P(&at), 1);
    // Taken from the rooms' own check instead of a fixed number, so the test holds whether or not
    // the character meets the armour's requirements.
    EXPECT_EQ(onBody, g_PlayerItems.CanEquipIndex(armour, itempart_body) ? 1 : 2);
    // The worn places run from 0 to 16, so 17 is the first number past them.
    at.nX = 17;
    EXPECT_EQ(Shell()->QueryList(LST_CAN_EQUIP, P(&at), 1), 0) << "no such place";
    const KUiObjectDesc drink{UOD_ITEM, potion, 1, 0, 1, 1, place_bag};
    EXPECT_EQ(Shell()->QueryList(LST_CAN_EQUIP, P(&drink), 1), 0) << "not equipment";
    EXPECT_EQ(Shell()->QueryList(LST_CAN_EQUIP, P(&drink), 0), 1) << "a plain item";
    // With 0 as the second parameter the answer is a set of marks whose two low bits repeat the
    // wearing answer. The record still has nX 17 here, so that answer does not depend on the place
    // in the record.
    const int marks = Shell()->QueryList(LST_CAN_EQUIP, P(&at), 0);
    EXPECT_EQ(marks & 3, onBody) << "the wearing mark";
    EXPECT_EQ(Shell()->QueryList(LST_CAN_EQUIP, 0, 0), 0);
}

TEST_F(ShellItems, TakeAndPutRequestsAndTheGround) {
    const int potion = SyncPotion(500, room_bag, 0, 0);
    ASSERT_GT(potion, 0);
    const KUiObjectDesc bag{UOD_ITEM, potion, 0, 0, 1, 1, place_bag};
    const KUiObjectDesc ground{0, 0, 0, 0, 1, 1, 3};
    const KUiObjectDesc rep{0, 0, 2, 2, 1, 1, place_rep};
    // A take without records answers 1, while a take or a put aimed at place 3, the ground,
    // answers 0.
    EXPECT_EQ(Shell()->DoAction(ACT_TAKE_ITEM, 0, 0), 1);
    EXPECT_EQ(Shell()->DoAction(ACT_TAKE_ITEM, P(&bag), P(&ground)), 0);
    EXPECT_EQ(Shell()->DoAction(ACT_PUT_ITEM, P(&bag), P(&ground)), 0);
    // Clears whatever the syncing and the refused requests may have sent, so that a packet found
    // below belongs to the put.
    net.sent.clear();
    Shell()->DoAction(ACT_PUT_ITEM, P(&bag), P(&rep));
    EXPECT_FALSE(net.sent.empty()) << "the move goes to the server";
}

TEST_F(ShellItems, ForgeConditionsComeFromTheForgeScriptWithTheCost) {
    const std::string compound = "\\script\\item\\forge_machine\\compound_item.lua";
    Folder().Write("\\script\\script.pak.txt", compound + "\n");
    // The check's first value, 2, becomes the query's answer and the 500 becomes the cost; the 7
    // is not looked at here. The list and the package are both written before the script manager
    // starts.
    Folder().WritePackage({{compound, "function OnCheckForge(items) return 2, 7, 500 end\n"}});
    g_ScriptMgr.Init();
    int32_t cost = -5;
    // The -5 shows that a refused query leaves the caller's cost untouched.
    EXPECT_EQ(Shell()->QueryData(QRY_FORGE_82, 3, P(&cost)), -1) << "no forge open";
    EXPECT_EQ(cost, -5);
    Dispatch({0xB4, 4, 0, 1, 3});  // the server opens a compound forge
    EXPECT_EQ(Shell()->QueryData(QRY_FORGE_82, 3, P(&cost)), 2);
    EXPECT_EQ(cost, 500) << "the cost is the check's first output";
    // The type asked for must be that of the open forge; any mismatch is answered like no forge at
    // all, with -1.
    EXPECT_EQ(Shell()->QueryData(QRY_FORGE_82, 1, P(&cost)), -1) << "another forge type";
    EXPECT_EQ(Shell()->QueryData(QRY_FORGE_82, 3, 0), 2) << "without a record";
    // The script manager is global, so the script loaded here is let go before another test
    // starts.
    g_ScriptMgr.Release();
}

TEST_F(ShellItems, ItemOperationsAndDropping) {
    const int potion = SyncPotion(600, room_bag, 1, 0, 5);
    KUiObjectDesc desc{UOD_ITEM, potion, 1, 0, 1, 1, place_bag};
    net.sent.clear();
    // The split is just a request: one packet goes out for the stack of five potions.
    EXPECT_EQ(Shell()->ItemOperation(2, &desc, 2), 1);
    EXPECT_EQ(net.sent.size(), 1u) << "the split";
    // The lock is set first and then taken off, so it is open again for the drops below.
    for (int locked : {1, 0}) {
        EXPECT_EQ(Shell()->SetItemDropLock(locked), 1);
        EXPECT_EQ(Shell()->QueryList(LST_35, 0, 0), locked);
    }
    EXPECT_EQ(Shell()->ItemOperation(5, &desc, 0), 0) << "the lock has its own operation";
    EXPECT_EQ(Shell()->ItemOperation(9, &desc, 0), 0);
    net.sent.clear();
    // Cell 4, 4 is empty, so the drop is refused without a packet; the potion at column 1 of row 0
    // then sends exactly one.
    EXPECT_EQ(Shell()->DropItemAt(room_bag, 4, 4), 0);
    EXPECT_TRUE(net.sent.empty());
    Shell()->DropItemAt(room_bag, 1, 0);
    EXPECT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(Shell()->QueryData(QRY_MONEY, 0, 0), g_PlayerItems.GetMoney(0));
}

TEST_F(ShellItems, TipsOfTradeAndOfTheWornItemAndStallPrices) {
    const int worn = SyncArmour(700, room_equip, itempart_body, 0);
    const int spare = SyncArmour(701, room_bag, 0, 0);
    const int potion = SyncPotion(702, room_bag, 1, 0);
    ASSERT_TRUE(worn && spare && potion);
    // Builds a tip in a zeroed record that starts with an x. A query that writes nothing therefore
    // gives back "x", which an empty tip could not be confused with. The read is bounded by the
    // size of the field.
    auto tipOf = [&](int id, KUiObjectDesc object) {
        auto tip = std::make_unique<KItemTipRecord>();
        std::memset(tip.get(), 0, sizeof *tip);
        tip->Tip[0] = 'x';
        Shell()->QueryData(id, P(&object), P(tip.get()));
        return std::string(tip->Tip, strnlen(tip->Tip, sizeof tip->Tip));
    };
    // The game's texts are bytes in a one-byte Vietnamese encoding, not UTF-8, so they are spelled
    // with hex escapes and compared byte for byte.
    const std::string heading = "\n<c=green>Trang b\xDE hi\xD6n t\xB9i<c>\n";
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the tip begins with the heading.
    EXPECT_EQ(tipOf(QRY_ITEM_EQUIPPED_TIP, {UOD_ITEM, spare, 0, 0, 1, 1, place_bag}).rfind(heading, 0), 0u);
    EXPECT_EQ(tipOf(QRY_ITEM_EQUIPPED_TIP, {UOD_ITEM, worn, itempart_body, 0, 1, 1, place_equip}), "x")
        << "the worn item itself: nothing";
    EXPECT_EQ(tipOf(QRY_ITEM_EQUIPPED_TIP, {UOD_ITEM, potion, 1, 0, 1, 1, place_bag}), "x") << "not equipment";
    const std::string sell = "Gi\xB8 b\xB8n: ";
    EXPECT_NE(tipOf(QRY_ITEM_TIP_TRADE, {UOD_ITEM, potion, 1, 0, 1, 1, place_bag}).find(sell), std::string::npos);
    EXPECT_EQ(tipOf(QRY_ITEM_TIP_TRADE, {UOD_ITEM, potion, 1, 0, 1, 1, 26}).find(sell), std::string::npos)
        << "no price line in another player's stall";

    KUiPriceInfo price{};
    const KUiObjectDesc desc{UOD_ITEM, potion, 1, 0, 1, 1, place_bag};
    // The stall keeps the price in single units and the query gives it in ten thousands: 70000
    // becomes 7.
    g_PlayerStall.PutPrice(potion, 70000, 1, 0);
    EXPECT_EQ(Shell()->QueryData(QRY_STALL_PRICE, P(&desc), P(&price)), 1);
    EXPECT_EQ(price.nPrice, 7);
    EXPECT_EQ(price.nCountLimit, 1);
    // This query is about the stall being viewed, so the price just put into the player's own
    // stall does not answer it.
    EXPECT_EQ(Shell()->QueryData(QRY_ITEM_STALL_PRICE, P(&desc), P(&price)), 0) << "no stall viewed";
    // An item laid into the trade goes to the trade.
    struct Trade final : ITradeModule {
        // Answers with the index it received, so the action's result proves that the same object
        // reached the trade; -1 would mean that no object came through.
        int PutItem(const KUiObjectDesc* object) override { return object ? object->nIndex : -1; }
    } trade;
    // Declared after the module and so destroyed before it, which ends the override while the
    // module still exists.
    ScopedOverride<ITradeModule*> tradeSlot(g_Modules.trade, &trade);
    EXPECT_EQ(Shell()->DoAction(ACT_TRADE_ITEM, P(&desc), 0), potion);
    // The nines show that the record is cleared even though the query answers 0.
    int32_t partner[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(Shell()->QueryList(LST_OBJECT_17, P(partner), 0), 0);
    EXPECT_EQ(partner[0], 0);
}

TEST_F(ShellItems, BuyBackIsPricedInMoneyOrInTheSettingsCoinNamedByItsItem) {
    const int sold = SyncArmour(900, room_buyback, 0, 0);
    // Three potions are carried, the coins that the cases below pay with.
    ASSERT_GT(SyncPotion(901, room_bag, 0, 0, 3), 0);
    KGameSettings& settings = g_GetGameSettings();
    settings.coins[1] = {6, 1, 1, 1, 0, 0};  // the potion
    const KUiObjectDesc desc{UOD_ITEM, sold, 0, 0, 1, 1, place_buyback};
    // Coin 0 means money, 1 the coin entered above and 2 an entry that was not filled. The
    // currency texts are split after a hex escape because the following c is itself a hex digit
    // and would be read into the escape.
    struct Case {
        int coin, price;
        int result;
        std::string currency;
        int32_t expect, affordable;
    } const cases[] = {
        {1, 3, 1, "Thu\xE8""c", 3, 1},  // three potions carried
        {1, 4, 1, "Thu\xE8""c", 4, 0},
        {2, 3, 0, "", 0, 0},                 // no such coin
        {0, 3, 1, " B\xB9""c", g_Item[sold].GetServicePrice(), g_Item[sold].GetServicePrice() <= 0 ? 1 : 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coin * 100 + c.price);
        settings.nBuyBackCoin = c.coin;
        settings.nBuyBackPrice = c.price;
        // With no money at all, a coin case can be affordable through the potions alone, and the
        // money case just when the service price is 0 or less.
        g_PlayerItems.SetMoney(0, 0);
        KUiPriceInfo price{};
        ASSERT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&desc), P(&price)), c.result);
        // A refused query leaves nothing to compare, so the case ends here.
        if (!c.result) continue;
        EXPECT_EQ(std::string(price.szName), "Gi\xB8p");
        EXPECT_EQ(std::string(price.szCurrency), c.currency);
        EXPECT_EQ(price.nPrice, c.expect);
        // A sold item can be bought back once, so the limit stays 1 even when the price cannot be
        // paid.
        EXPECT_EQ(price.nCountLimit, 1);
        EXPECT_EQ(price.nAffordable, c.affordable);
    }
    // The settings are global; a coin left behind would reach later tests.
    settings.Clear();
}

TEST_F(ShellItems, ShopGoodsFillPagesOfTheDisplayGridAndArePricedInTheShopsCurrency) {
    std::string goods = "Id\tGenre\tDetailType\tParticularType\tLevel\tSeries\tMoney\tScore\n";
    std::string shop = "ShopId";
    std::string row = "7";
    // Goods 1 to 15 have -1 in the money column and an empty score, while the shop's row simply
    // lists all 16 ids under one header each.
    for (int id = 1; id <= 16; ++id) {
        // Goods 16 sells for score only: a money shop does not show it.
        goods += std::to_string(id) + "\t6\t1\t1\t1\t0\t" + (id == 16 ? "0\t40" : "-1\t") + "\n";
        shop += "\tItem" + std::to_string(id);
        row += "\t" + std::to_string(id);
    }
    Folder().Write("\\settings\\shop\\goods.txt", goods);
    Folder().Write("\\settings\\shop\\buysell.txt", shop + "\n" + row + "\n");
    // The tables have to be written before this, as it reads the goods and the shops from them.
    ASSERT_EQ(g_BuySell.Init(), 1);
    EXPECT_EQ(Shell()->QueryData(QRY_SHOP_GOODS, 0, 0), 0) << "no shop open";
    // After the id byte come four 32-bit values, low byte first: the shop, the percentage, the
    // currency and a 0.
    Dispatch({0x83, 7, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});  // shop 7 at 100%, money
    ASSERT_EQ(Shell()->QueryData(QRY_SHOP_GOODS, 0, 0), 15);
    // One record more than the 16 goods of the shop, all marked, so that an entry for the hidden
    // goods would show at index 15.
    std::vector<KUiObjectDesc> laid(17, KUiObjectDesc{-7, -7, -7, -7, -7, -7, -7});
    ASSERT_EQ(Shell()->QueryData(QRY_SHOP_GOODS, P(laid.data()), 0), 15);
    EXPECT_EQ(laid[0].nKind, UOD_SHOP_GOODS);
    EXPECT_EQ(laid[0].nIndex, 1);
    // For goods nPlace is the page and nX and nY the cell on it, so goods 15 starts again at 0, 0
    // of page 1.
    EXPECT_EQ(laid[13].nPlace, 0) << "14 goods fill page 0";
    EXPECT_EQ(laid[14].nIndex, 15);
    EXPECT_EQ(laid[14].nPlace, 1);
    EXPECT_EQ(laid[14].nX, 0);
    EXPECT_EQ(laid[14].nY, 0);
    EXPECT_EQ(laid[15].nKind, -7);

    // The price of goods: money carried buys five at 20.
    g_PlayerItems.SetMoney(100, 0);
    KUiPriceInfo price{};
    const KUiObjectDesc potion{UOD_SHOP_GOODS, 2, 0, 0, 1, 1, 0};
    ASSERT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&potion), P(&price)), 1);
    // The money column of these goods holds -1, so the 20 does not come from the table. With 100
    // carried the limit is 100 / 20 = 5.
    EXPECT_EQ(price.nPrice, 20);
    EXPECT_EQ(price.nCountLimit, 5);
    EXPECT_EQ(price.nAffordable, 1);
    EXPECT_EQ(std::string(price.szCurrency), " B\xB9""c");
    const KUiObjectDesc scoreOnly{UOD_SHOP_GOODS, 16, 0, 0, 1, 1, 0};
    // The goods hidden from the money shop have no price in it either.
    EXPECT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&scoreOnly), P(&price)), 0);
    // A score shop names its currency and counts by the score balance.
    Dispatch({0x83, 7, 0, 0, 0, 100, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});
    // A balance of 100 at 40 each buys 2, with 20 left over.
    g_Player[1].SetCoinBalance(100);
    price = {};
    ASSERT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&scoreOnly), P(&price)), 1);
    EXPECT_EQ(std::string(price.szCurrency), " Th\xABng B\xB6o");
    EXPECT_EQ(price.nPrice, 40);
    EXPECT_EQ(price.nCountLimit, 2);
    EXPECT_EQ(price.nAffordable, 1);
    // One short of the price: the goods are no longer affordable, but the limit stays at 1 and
    // does not fall to 0.
    g_Player[1].SetCoinBalance(39);
    ASSERT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&scoreOnly), P(&price)), 1);
    EXPECT_EQ(price.nCountLimit, 1);
    EXPECT_EQ(price.nAffordable, 0);
    // A shop at 0 percent gives its goods away: a stack of them.
    Dispatch({0x83, 7, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(Shell()->QueryData(QRY_ITEM_PRICE_INFO, P(&scoreOnly), P(&price)), 1);
    EXPECT_EQ(price.nPrice, 0);
    // A price of 0 cannot divide the balance, so the limit is the potion's full stack of 10,
    // whatever the balance.
    EXPECT_EQ(price.nCountLimit, 10);
    EXPECT_EQ(price.nAffordable, 1);
    Shell()->DoAction(ACT_SHOP_CLOSE, 0, 0);
    EXPECT_EQ(Shell()->QueryData(QRY_OPEN_SHOP, 0, 0), 0);
    g_BuySell.Release();
}

}  // namespace
