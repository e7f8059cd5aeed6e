// The client player's item rooms: free-area search, items the server syncs
// into rooms, the move requests byte for byte and the rooms after the
// server's answer, and worn equipment put on and taken off exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreRecords.h"
#include "item/KItemGrid.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "item_player_world.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"
#include "support/WorldMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;
using itemtest::Moved;

// A grid from rows of '.' (free) and 'x' (occupied).
void FillGrid(KItemGrid& grid, const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and all rows must be
    // equally long. The 7 set into an occupied cell stands for some item: a cell counts as free
    // while it holds 0.
    grid.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == 'x') grid.SetCell(7, static_cast<int>(x), static_cast<int>(y));
}

// Each case draws a room, asks for a block of w by h cells and compares the top left cell found.
// In the checkered room six cells are free, but no two of them touch along a side, so free cells
// alone do not make a block. A block of 5 cells does not fit a room 4 wide, even an empty one.
TEST(ItemGrid, FreeAreaSearchScansColumnsFirstAndFindsOnlyWholeBlocks) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int w, h;
        bool found;
        int x, y;
    };
    const Case cases[] = {
        {"empty room", {"....", "....", "...."}, 2, 2, true, 0, 0},
        {"full room", {"xxxx", "xxxx", "xxxx"}, 1, 1, false, 0, 0},
        {"one free cell at the end", {"xxxx", "xxxx", "xxx."}, 1, 1, true, 3, 2},
        // Columns first: the block at (1, 1) comes before the one at (2, 0).
        {"fragmented, column order", {"xx..", "x..x", "x..x"}, 2, 2, true, 1, 1},
        {"fragmented, no 2 x 2 block", {"x.x.", ".x.x", "x.x."}, 2, 2, false, 0, 0},
        {"block larger than the room", {"....", "....", "...."}, 5, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        KItemGrid grid;
        FillGrid(grid, c.rows);
        // Both start at -1, a position no case expects, so the answer (0, 0) for the empty room
        // has to be written by the search itself.
        int x = -1, y = -1;
        EXPECT_EQ(grid.FindFreeArea(c.w, c.h, &x, &y), c.found ? 1 : 0) << c.name;
        // The position counts only after a hit; the zeros in the cases without one are fillers and
        // are not compared.
        if (c.found) EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.name;
    }
}

// A grid has a full size, here 5 x 7, and a usable part of it that can be opened later. Lookups,
// searches and writes keep to the usable part, and its size may not shrink below what the items
// held need.
TEST(ItemGrid, UsableSizeBoundsLookupsAndRefusesToHideItems) {
    KItemGrid grid;
    grid.Create(5, 7, 0, 0);
    int x = 0, y = 0;
    // With a usable size of 0 x 0 there is no cell to find and none to write, although the room
    // was created with 35 cells.
    EXPECT_EQ(grid.FindFreeCell(&x, &y), 0);
    EXPECT_EQ(grid.SetCell(3, 0, 0), 0);
    EXPECT_EQ(grid.SetUsableSize(5, 0), 0);  // both zero or both set
    ASSERT_EQ(grid.SetUsableSize(5, 2), 1);
    ASSERT_EQ(grid.SetCell(3, 4, 1), 1);
    // Two usable rows are rows 0 and 1, so row 2 is the first closed one and reads as empty.
    EXPECT_EQ(grid.GetCell(4, 2), 0);
    ASSERT_EQ(grid.FindItem(3, &x, &y), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(4, 1));
    grid.SetCell(4, 0, 0);
    EXPECT_EQ(grid.SetUsableSize(1, 1), 0);  // two items do not fit one cell
    // The refused resize leaves both items counted, the one at (4, 1) and the one at (0, 0).
    EXPECT_EQ(grid.CountUsed(), 2);
}

using ItemRooms = itemtest::ItemPlayerWorld;

TEST_F(ItemRooms, SyncedItemsTakeEntriesInOrderAndAFreedEntryIsReusedFirst) {
    const int a = SyncPotion(101, room_bag, 0, 0);
    const int b = SyncPotion(102, room_bag, 1, 0);
    const int c = SyncPotion(103, room_bag, 2, 0);
    ASSERT_TRUE(a && b && c);
    // Entries are numbered from 1 in the order of the syncs. They are separate from the item
    // indices a, b and c, which is why each is looked up by its item.
    EXPECT_EQ(g_PlayerItems.FindEntryByIndex(a), 1);
    EXPECT_EQ(g_PlayerItems.FindEntryByIndex(b), 2);
    EXPECT_EQ(g_PlayerItems.FindEntryByIndex(c), 3);
    // The server removes an item by its id, sent as four bytes, low byte first. This must free the
    // room cell, the id and the entry together; the next sync then takes entry 2 again instead of
    // a new entry 4.
    Dispatch({0x6D, 102, 0, 0, 0});
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 1, 0), 0);
    EXPECT_EQ(g_PlayerItems.FindById(102), 0);
    const int d = SyncPotion(104, room_bag, 1, 0);
    EXPECT_EQ(g_PlayerItems.FindEntryByIndex(d), 2);
    // The weight of the bag follows what it holds.
    EXPECT_EQ(g_PlayerItems.GetBagWeight(), 3 * 3);
    // A second sync of an id replaces the held item.
    const int again = SyncPotion(101, room_bag, 4, 6, 5);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 0, 0), 0);
    EXPECT_EQ(g_Item[again].m_StackCount, 5);
    // The items synced as 103 and 104 weigh 3 each and the new stack of 5 weighs 15, 21 in all. A
    // leftover of the first item 101 would make it 24.
    EXPECT_EQ(g_PlayerItems.GetBagWeight(), 3 * 2 + 3 * 5);
}

// The server's stack count (0x97: id, u16 count) replaces the count a bag
// cell shows and the bag's weight; an item outside the bags weighs nothing.
TEST_F(ItemRooms, AStackCountFromTheServerReplacesTheCellsCountAndTheBagsWeight) {
    // The bag cell's count is checked through the text it draws, so the represent shell that
    // records drawing calls and an image for the potion's icon are set up first.
    LendRepresentShell();
    KImageInfo icon{};
    icon.width = icon.height = 28;
    represent.images["potion.spr"] = icon;
    const int bagged = SyncPotion(101, room_bag, 0, 0, 4);
    const int stored = SyncPotion(102, room_rep, 0, 0, 2);
    ASSERT_TRUE(bagged && stored);
    // Four potions of weight 3 make 12; the stack of 2 in the repository adds nothing.
    ASSERT_EQ(g_PlayerItems.GetBagWeight(), 3 * 4);
    // What the bag cell draws: the icon and its count.
    auto shownCount = [&](int item) {
        // Earlier calls are dropped so that the texts found belong to this one drawing. Anything
        // but exactly one text gives "(none)", which matches no count.
        represent.calls.clear();
        const KItemPaintOptions cell{.Centred = 1, .ShowStack = 1};
        Shell()->DrawObjectIcon(UOD_ITEM, item, 0, 0, 28, 28, KObjectIconStyle{.item = &cell});
        const auto texts = represent.CallsOf("DrawPlainText");
        return texts.size() == 1 ? texts[0].text : std::string("(none)");
    };
    EXPECT_EQ(shownCount(bagged), "4");
    struct Case {
        uint32_t id;
        int count;
        int bagCount, storedCount, weight;
    };
    // The cases run in this order on the same two items, so each expects what the one before left.
    // The count of 25 is held at 10, and the two cases after it still expect 10 and a weight of 30
    // for the bag item.
    for (const Case& c : {Case{101, 7, 7, 2, 3 * 7},    // more: replaces, not adds
                          Case{101, 1, 1, 2, 3 * 1},    // fewer
                          Case{101, 25, 10, 2, 3 * 10}, // past the largest stack: the largest
                          Case{102, 6, 10, 6, 3 * 10},  // in the repository: no weight
                          Case{999, 3, 10, 6, 3 * 10}}) {  // an id nobody holds
        // Id and count go low byte first: id 999 is sent as E7 03 00 00 and count 25 as 19 00. The
        // upper two id bytes are fixed at 0, so ids in these cases must stay below 65536.
        Dispatch({0x97, static_cast<uint8_t>(c.id), static_cast<uint8_t>(c.id >> 8), 0, 0,
                  static_cast<uint8_t>(c.count), static_cast<uint8_t>(c.count >> 8)});
        EXPECT_EQ(shownCount(bagged), std::to_string(c.bagCount)) << c.id << " to " << c.count;
        EXPECT_EQ(g_Item[stored].m_StackCount, c.storedCount) << c.id << " to " << c.count;
        EXPECT_EQ(g_PlayerItems.GetBagWeight(), c.weight) << c.id << " to " << c.count;
    }
}

TEST_F(ItemRooms, ASyncIntoATakenOrMissingCellHoldsNothingAndFreesTheItem) {
    ASSERT_TRUE(SyncPotion(101, room_bag, 0, 0));
    // Taken after the first potion, this is the number each refused sync has to come back to. An
    // item created for the sync and not freed again would raise it by one.
    const int used = g_ItemSet.UsedCount();
    struct Case {
        const char* name;
        int room, x, y;
    };
    // The bag is five cells wide, so x = 5 is the first column outside it. The refusals must hold
    // for a bad room number as well as for a bad cell in a good room.
    for (const Case& c : {Case{"a taken cell", room_bag, 0, 0}, Case{"outside the bag", room_bag, 5, 0},
                          Case{"no such worn part", room_equip, 17, 0}, Case{"no such room", 12, 0, 0}}) {
        SyncPotion(102, c.room, c.x, c.y);
        EXPECT_EQ(g_PlayerItems.FindById(102), 0) << c.name;
        EXPECT_EQ(g_ItemSet.UsedCount(), used) << c.name;
    }
    // The item that was in the taken cell keeps it; a refused sync does not replace another id's
    // item.
    EXPECT_EQ(g_Item[g_PlayerItems.GetItemAtXY(room_bag, 0, 0)].m_ServerId, 101u);
}

TEST_F(ItemRooms, TheExtensionBagOpensRowsOnlyOnTheServersWord) {
    // The current-player sync opened two rows.
    EXPECT_EQ(g_PlayerItems.GetExtBagRows(), 2);
    // The bytes after the message number are the sub-command and the number of open rows.
    Dispatch({0x80, 0, 0});
    EXPECT_EQ(g_PlayerItems.GetExtBagRows(), 0);
    // The row count and the grid's usable height can differ: the count follows the server to 0,
    // while the grid refuses 5 x 0 and stays at two rows. Code that needs the rows the server
    // allows has to ask for the count.
    EXPECT_EQ(g_PlayerItems.Room(room_extbag)->UsableHeight(), 2);  // 5 x 0 is refused
    Dispatch({0x80, 0, 3});
    ASSERT_EQ(g_PlayerItems.Room(room_extbag)->UsableHeight(), 3);
    // All 35 cells of the main bag are filled, so the free cell found next has to come from the
    // extension bag. Its three open rows of five cells give the 15 counted below.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x) SyncPotion(1000 + y * 5 + x, room_bag, x, y);
    int x = -1, y = -1, place = 0;
    ASSERT_EQ(g_PlayerItems.FindFreeBagCell(&x, &y, &place), 1);
    EXPECT_EQ(place, place_extbag);
    EXPECT_EQ(std::make_tuple(x, y), std::make_tuple(0, 0));
    EXPECT_EQ(g_PlayerItems.CountFreeBagCells(), 15);
    Dispatch({0x80, 9, 3});  // an unknown sub-command
    Dispatch({0x80, 0, 8});  // more rows than the room has
    EXPECT_EQ(g_PlayerItems.GetExtBagRows(), 3);
}

TEST_F(ItemRooms, MoneyFromTheServerShowsWhatWasGained) {
    // The message carries two amounts of four bytes, low byte first: 88 13 is 0x1388 or 5000
    // carried, 10 27 is 0x2710 or 10000 stored. The carried money stays the same, so nothing is
    // told.
    Dispatch({0x6E, 0x88, 0x13, 0, 0, 0x10, 0x27, 0, 0});  // 5000 carried (as before), 10000 stored
    EXPECT_TRUE(messages.empty());
    Dispatch({0x6E, 0x70, 0x17, 0, 0, 0x10, 0x27, 0, 0});  // 6000 carried
    ASSERT_EQ(messages.size(), 1u);
    // The line names the difference, 6000 - 5000 = 1000, and not the new amount.
    EXPECT_TRUE(Told("1000"));
    EXPECT_EQ(g_PlayerItems.GetMoney(0), 6000);
    EXPECT_EQ(g_PlayerItems.GetTotalMoney(), 16000);
}

TEST_F(ItemRooms, AMoveRequestIsSevenBytesAndOneIsPendingAtATime) {
    const int potion = SyncPotion(101, room_bag, 0, 0);
    ASSERT_TRUE(potion);
    EXPECT_EQ(g_PlayerItems.RequestMove({room_bag, 0, 0}, {room_bag, 0, 0}), 0);  // the same cell
    ASSERT_EQ(g_PlayerItems.RequestMove({room_bag, 0, 0}, {room_rep, 3, 4}), 1);
    // After the message number come room, x and y of the source and then of the target; the bag is
    // sent as 1 and the repository as 2.
    EXPECT_EQ(net.Last(), (Bytes{0x53, 1, 0, 0, 2, 3, 4}));
    // The first move still waits for its answer, so this one is refused before anything is sent.
    // Message 0x8C ends the wait, after which the very same request goes out.
    EXPECT_EQ(g_PlayerItems.RequestMove({room_bag, 0, 0}, {room_rep, 3, 5}), 0);
    EXPECT_EQ(net.sent.size(), 1u);
    Dispatch({0x8C});
    EXPECT_EQ(g_PlayerItems.RequestMove({room_bag, 0, 0}, {room_rep, 3, 5}), 1);
    // The protection lock refuses with a chat line.
    Dispatch({0x8C});
    // The pending move was ended just before, so the refusal that follows comes from the lock and
    // not from the wait.
    g_Player[1].OnLockState(1, 0);
    EXPECT_EQ(g_PlayerItems.RequestMove({room_bag, 0, 0}, {room_rep, 3, 5}), 0);
    EXPECT_EQ(net.sent.size(), 2u);
}

TEST_F(ItemRooms, TheServersAnswerSwapsItemsAndPutsTheComingItemOnTheCursor) {
    const int a = SyncPotion(101, room_bag, 0, 0);
    const int b = SyncPotion(102, room_bag, 1, 0);
    // Taking an item into the hand needs one of the two cells to be empty. The free cell (2, 0)
    // makes the next call succeed.
    ASSERT_EQ(g_PlayerItems.SetHandFromPositions({room_bag, 0, 0}, {room_bag, 1, 0}), 0);  // both hold items
    ASSERT_EQ(g_PlayerItems.SetHandFromPositions({room_bag, 0, 0}, {room_bag, 2, 0}), 1);
    EXPECT_EQ(g_PlayerItems.GetHandItem(), a);
    // The first argument says the move succeeded. The rooms swap: a goes to (1, 0) and b to (0,
    // 0), and b, pushed out of the target cell, becomes the hand's item. The hand refers to an
    // item that still has its room cell, so b is found in both places.
    Dispatch(Moved(1, {room_bag, 0, 0}, {room_bag, 1, 0}));
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 1, 0), a);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 0, 0), b);
    EXPECT_EQ(g_PlayerItems.GetHandItem(), b);
    KItemPos pos;
    ASSERT_EQ(g_PlayerItems.GetItemPosition(a, &pos), 1);
    EXPECT_EQ(pos, (KItemPos{room_bag, 1, 0}));
    // A failed answer with an item in the hand empties the hand and redraws.
    callback.calls.clear();
    // A failed answer undoes nothing: b stays in the cell the earlier swap gave it, and just the
    // hand is emptied.
    Dispatch(Moved(0, {room_bag, 0, 0}, {room_bag, 1, 0}));
    EXPECT_EQ(g_PlayerItems.GetHandItem(), 0);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 0, 0), b);
}

// Each move arrives as a success from the server, so the refusals are the client's own. With two
// open rows in the extension bag, y = 2 is refused and y = 1 is the last that works.
TEST_F(ItemRooms, MovesTheTableOrTheRoomsRefuseLeaveTheRoomsAsTheyWere) {
    const int potion = SyncPotion(101, room_bag, 0, 0);
    const int sword = SyncSword(102, room_equip, itempart_weapon, 0);
    ASSERT_TRUE(potion && sword);
    struct Case {
        const char* name;
        KItemPos from, to;
        bool moves;
    };
    // The current-player sync opened one extension repository and two rows.
    const Case cases[] = {
        {"equipment to the repository", {room_equip, itempart_weapon, 0}, {room_rep, 0, 0}, false},
        {"equipment to another part", {room_equip, itempart_weapon, 0}, {room_equip, 0, 0}, false},
        {"into the buy-back room", {room_bag, 0, 0}, {room_buyback, 0, 0}, false},
        {"into the second extension repository", {room_bag, 0, 0}, {room_extrep2, 0, 0}, false},
        {"into the extension bag below its rows", {room_bag, 0, 0}, {room_extbag, 0, 2}, false},
        {"an empty cell onto an empty cell", {room_bag, 3, 3}, {room_rep, 0, 0}, false},
        {"outside the room", {room_bag, 0, 0}, {room_bag, 5, 0}, false},
        {"into the first extension repository", {room_bag, 0, 0}, {room_extrep1, 5, 7}, true},
        {"into the extension bag's last open row", {room_extrep1, 5, 7}, {room_extbag, 4, 1}, true},
    };
    // Follows the potion through the moves that succeed. The last case starts where the one before
    // it put the potion, so the order of these cases matters.
    KItemPos at{room_bag, 0, 0};
    for (const Case& c : cases) {
        // Read before the answer is handled, because a successful move changes what the source
        // cell holds.
        const int before = g_PlayerItems.GetItemAt(c.from);
        Dispatch(Moved(1, c.from, c.to));
        if (c.moves) {
            EXPECT_EQ(g_PlayerItems.GetItemAt(c.to), before) << c.name;
            at = c.to;
        } else {
            EXPECT_EQ(g_PlayerItems.GetItemAt(c.from), before) << c.name;
        }
    }
    EXPECT_EQ(g_PlayerItems.GetItemAt(at), potion);
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_equip, itempart_weapon, 0), sword);
}

TEST_F(ItemRooms, WornEquipmentAddsItsAttributesAndTakingItOffRestoresTheCharacterExactly) {
    // The whole list of values is kept, so every later comparison with it also catches a value
    // that should not have changed.
    const std::vector<int> bare = NpcValues();
    const int armour = SyncArmour(102, room_bag, 0, 0);
    ASSERT_TRUE(armour);
    EXPECT_EQ(NpcValues(), bare);  // the bag gives nothing
    Dispatch(Moved(1, {room_bag, 0, 0}, {room_equip, itempart_body, 0}));
    ASSERT_EQ(g_PlayerItems.GetItemAtXY(room_equip, itempart_body, 0), armour);
    const std::vector<int> worn = NpcValues();
    // In whole numbers 333 * 115 / 100 is 382, and 100 more make 482. Adding the value first would
    // give 433 * 115 / 100 = 497, so the order of the two attributes matters.
    EXPECT_EQ(worn[2], 333 * 115 / 100 + 100);  // life: the percentage of the base, then the value
    EXPECT_EQ(worn[6], bare[6] + 20);
    EXPECT_EQ(worn[7], bare[7] + 5);
    Dispatch(Moved(1, {room_equip, itempart_body, 0}, {room_bag, 2, 2}));
    EXPECT_EQ(NpcValues(), bare);
    // On again, then broken: the durability message takes the attributes
    // off and mending gives them back.
    Dispatch(Moved(1, {room_bag, 2, 2}, {room_equip, itempart_body, 0}));
    EXPECT_EQ(NpcValues(), worn);
    // The id is followed by the durability in two bytes. At 0 the armour stays in its worn cell
    // but gives nothing; at 50 it gives the same values as before.
    Dispatch({0x95, 102, 0, 0, 0, 0, 0});
    EXPECT_EQ(NpcValues(), bare);
    Dispatch({0x95, 102, 0, 0, 0, 50, 0});
    EXPECT_EQ(NpcValues(), worn);
    // Removing the worn item through the server takes its attributes too.
    Dispatch({0x6D, 102, 0, 0, 0});
    EXPECT_EQ(NpcValues(), bare);
}

// A summon's character takes what its owner wears, once however often it is
// given it, and follows a change of the owner's equipment; a pet takes none.
TEST_F(ItemRooms, ASummonTakesItsOwnersWornAttributesOnceAndAPetNone) {
    const int index = NpcSet.AddNpc(0, 0xFFFF0000u | 12u, 0, -1, 0, 0, 0, 0, 2);
    ASSERT_GT(index, 0);
    KNpc& npc = g_Npc[index];
    // The summon gets the same life and mana as its owner, so the two lists can be compared
    // directly, bare and worn.
    npc.AddMaxLife(333, 0, 0);
    npc.AddMaxMana(77, 0, 0);
    KPartner summon;
    summon.m_nKind = partner_summon;
    summon.m_nNpcIndex = index;
    npc.m_pPartnerCtrl = &summon;
    const std::vector<int> bare = ValuesOf(npc);
    ASSERT_EQ(bare, NpcValues()) << "the summon starts as its owner";

    ASSERT_TRUE(SyncArmour(102, room_equip, itempart_body, 0));
    const std::vector<int> worn = NpcValues();
    ASSERT_NE(worn, bare);
    // The second round must end at the same values as the first. Adding the armour again on top of
    // itself would raise them.
    for (int round = 0; round < 2; ++round) {
        summon.ApplyOwnerEquipment();
        EXPECT_EQ(ValuesOf(npc), worn) << round;
    }
    // Broken, the armour gives nothing to either.
    Dispatch({0x95, 102, 0, 0, 0, 0, 0});
    summon.ApplyOwnerEquipment();
    EXPECT_EQ(ValuesOf(npc), bare);
    Dispatch({0x95, 102, 0, 0, 0, 50, 0});
    summon.ApplyOwnerEquipment();
    EXPECT_EQ(ValuesOf(npc), worn);

    KPartner pet;
    pet.m_nKind = partner_pet;
    pet.m_nNpcIndex = index;
    // The pet takes over the character that still has the summon's attributes. Unchanged values
    // therefore show both that a pet gives nothing and that it takes nothing away.
    npc.m_pPartnerCtrl = &pet;
    pet.ApplyOwnerEquipment();
    EXPECT_EQ(ValuesOf(npc), worn) << "nothing given, nothing taken";
    // The summon and the pet are locals of this test while the character lives in g_Npc, so its
    // pointer must not outlast them.
    npc.m_pPartnerCtrl = nullptr;
}

// Putting a horse on mounts it: the character rides and takes the horse's
// attributes; taking it off dismounts and gives them back exactly.
TEST_F(ItemRooms, PuttingOnAHorseRidesItAndTakingItOffDismounts) {
    // The least and the greatest value of the life attribute are both 40, so the horse adds
    // exactly 40 and the check below can name the sum.
    skilltest::Table horse;
    horse.Row({{"Name", "Ng\xF7" "a"}, {"Genre", "1"}, {"DetailType", "11"}, {"ParticularType", "1"}, {"Level", "0"},
               {"ResID", "3"}, {"BasicProp1Type", "lifemax_v"}, {"BasicProp1PA1Min", "40"},
               {"BasicProp1PA1Max", "40"}});
    itemtest::Fill(Bank().m_General[10], horse.Text());
    const std::vector<int> bare = NpcValues();
    const int item = Sync(room_bag, 0, 0, Fields(103, 1, 11, 1));
    ASSERT_TRUE(item);
    ASSERT_EQ(Npc().m_nRideLook, 0);
    Dispatch(Moved(1, {room_bag, 0, 0}, {room_equip, itempart_horse, 0}));
    ASSERT_EQ(g_PlayerItems.GetItemAtXY(room_equip, itempart_horse, 0), item);
    EXPECT_NE(Npc().m_nRideLook, 0) << "the character rides";
    // Attributes added once for putting the horse on and again for mounting it would show here as
    // 80 more instead of 40.
    EXPECT_EQ(Npc().m_nLifeMax, bare[2] + 40) << "the horse's attributes, once";
    Dispatch(Moved(1, {room_equip, itempart_horse, 0}, {room_bag, 0, 0}));
    EXPECT_EQ(Npc().m_nRideLook, 0);
    EXPECT_EQ(NpcValues(), bare);
}

TEST_F(ItemRooms, ATransformTakesTheWornAttributesOffAndTheUndoPutsThemBack) {
    const std::vector<int> bare = NpcValues();
    ASSERT_TRUE(SyncArmour(102, room_equip, itempart_body, 0));
    const std::vector<int> worn = NpcValues();
    ASSERT_NE(worn, bare);
    Npc().m_nTransformFlags = 2;
    Npc().Transform(99, 0);  // no such template: the equipment stays on
    EXPECT_EQ(NpcValues(), worn);
    // The two calls are made directly here. The first takes the attributes of the worn items off
    // while the items stay in their cells; the second must bring back the same list, with nothing
    // lost or added twice.
    g_PlayerItems.RemoveAllEquipEffects();
    EXPECT_EQ(NpcValues(), bare);
    g_PlayerItems.ApplyAllEquipment();
    EXPECT_EQ(NpcValues(), worn);
}

TEST_F(ItemRooms, TheWeaponPartGivesTheWeaponKindWhileItIsUsable) {
    const int sword = SyncSword(102, room_equip, itempart_weapon, 0);
    ASSERT_TRUE(sword);
    EXPECT_EQ(g_PlayerItems.GetEquippedWeaponKind(), 13);
    Dispatch({0x95, 102, 0, 0, 0, 0, 0});
    // The sword is still in the weapon part, but with durability 0 it counts as no weapon, which
    // is kind 0.
    EXPECT_EQ(g_PlayerItems.GetEquippedWeaponKind(), 0);
}

TEST_F(ItemRooms, AnItemSyncedIntoAWornPartIsDisabledUntilItsRequirementIsMet) {
    const std::vector<int> bare = NpcValues();
    // Set before the sync, because the requirement is checked as the item arrives. The armour is
    // still held in the worn part, only disabled and without its attributes.
    Npc().m_nLevel = 5;  // the armour needs level 10
    const int armour = SyncArmour(102, room_equip, itempart_body, 0);
    ASSERT_TRUE(armour);
    EXPECT_EQ(g_Item[armour].m_Disabled, 1);
    EXPECT_EQ(NpcValues(), bare);
    Npc().m_nLevel = 10;
    // The level is written straight into the field, so the requirement is checked again by this
    // call, which enables the armour and adds its attributes.
    g_PlayerItems.RefreshEquipment(0);
    EXPECT_EQ(g_Item[armour].m_Disabled, 0);
    EXPECT_NE(NpcValues(), bare);
}

TEST_F(ItemRooms, RingsGoToEitherRingPartButNotTwoOfOneKind) {
    testkit::ItemRecordFields f;
    f.serverId = 201;
    f.detail = 4;
    Dispatch(testkit::SyncItem(room_bag, 0, 0, f));
    f.serverId = 202;
    // Both rings are built from the same fields and differ in the server id alone, which makes
    // them two items of one kind.
    Dispatch(testkit::SyncItem(room_equip, itempart_ring1, 0, f));
    const int ring = g_PlayerItems.GetItemAtXY(room_bag, 0, 0);
    ASSERT_TRUE(ring && g_PlayerItems.GetItemAtXY(room_equip, itempart_ring1, 0));
    // Strength 30 covers the 25 needed and the character is made female, so neither requirement
    // can cause the refusals that follow.
    g_Player[1].m_CurAttrib[0] = 30;  // strength 25 needed
    Npc().m_nFemale = 1;
    EXPECT_EQ(g_PlayerItems.CanEquip(g_Item[ring], itempart_ring2), 0);  // the other ring is of the same kind
    EXPECT_EQ(g_PlayerItems.CanEquip(g_Item[ring], itempart_weapon), 0);
    Dispatch({0x6D, 202, 0, 0, 0});
    // Nothing has changed but the other ring's removal, so it was the second ring of one kind that
    // was refused and not the part.
    EXPECT_EQ(g_PlayerItems.CanEquip(g_Item[ring], itempart_ring2), 1);
    EXPECT_EQ(g_PlayerItems.CanEquip(g_Item[ring], -1), 1);
    // The part of -1 names none in particular, yet the item's requirements still count: the ring
    // that passed a line above is refused once the character is not female.
    Npc().m_nFemale = 0;
    EXPECT_EQ(g_PlayerItems.CanEquip(g_Item[ring], -1), 0);
}

TEST_F(ItemRooms, AnOpenOwnStallRefusesEveryMove) {
    SyncPotion(101, room_bag, 0, 0);
    g_Player[1].m_nStallState = 1;
    // A plain move to a free bag cell, sent as a success. While the own stall is open it is still
    // refused and the target cell stays empty.
    Dispatch(Moved(1, {room_bag, 0, 0}, {room_bag, 1, 0}));
    EXPECT_EQ(g_PlayerItems.GetItemAtXY(room_bag, 1, 0), 0);
}

}  // namespace
