// Object places: the one numbering of where a game object lies, shared by
// every window that shows objects (the place of a KUiObjectDesc, the
// container number of object boxes and grids, the container of the world
// library's object events), the item room each place stands for, the
// equipment parts with the scheme sections of their cells, and reading a
// room's objects from the world library into a grid.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"

class KWndObjectMatrix;

enum KUiObjectPlace : int {
    UOP_NONE = 0,
    UOP_QUICK_SLOT = 3,       // x = the slot
    UOP_EQUIPMENT = 4,        // x = the equipment part, y = 0
    UOP_BAG = 5,
    UOP_REPOSITORY = 6,       // the first storage page
    UOP_EXT_BAG = 7,
    UOP_EXT_REPOSITORY_1 = 14,
    UOP_EXT_REPOSITORY_2 = 15,
    UOP_EXT_REPOSITORY_3 = 16,
    UOP_SHOP_GOODS = 17,      // object kind 11
    UOP_TRADE_OWN = 18,       // the client's own offer in a trade or wager
    UOP_TRADE_OTHER = 19,     // the other side's offer
    UOP_GIVE_BOX = 20,
    UOP_COMBINE_BOX = 21,
    UOP_BUY_BACK = 22,        // items sold to shops
    UOP_SKILL_ICONS = 23,
    UOP_SKILL_CHOOSER = 24,
    UOP_OWN_STALL = 25,
    UOP_OTHER_STALL = 26,
};

// The item room of a place; -1 for a place that is not a room.
int UiItemRoomOfPlace(int place);
// Places whose items the take and put requests move (4, 5, 6, 7, 14..16).
bool UiIsHandPlace(int place);
// The list query (LST_*) that reads the items of a room place; -1 for a
// place without one.
int UiRoomListOfPlace(int place);

// Equipment parts: the cell order of the equipment pages; the part's scheme
// section names its cell.
constexpr int kEquipPartCount = 17;
extern const char* const kEquipPartSections[kEquipPartCount];
// Cells of some parts show their item but take no input.
bool UiEquipPartTakesInput(int part);

// Most objects one room query takes; a larger count from the world library
// is cut to it.
constexpr int kMaxRoomObjects = 512;

// The objects of a list query of rooms (entries of six ints), each with the
// place added; entries of kind 0 are kept only when keepEmpty (lists with
// one entry per cell).  With skipHeld the item that the cursor holds is left
// out.  The number read.
int UiQueryRoomObjects(int listId, int place, bool keepEmpty, bool skipHeld, std::vector<KUiObjectDesc>& out);
// The objects of a list query that always answers a fixed number of
// entries (one per cell; kind 0 for an empty one) into an array of that
// size, each with the place added; empty entries are left out, and with
// skipHeld the item that the cursor holds.  Such lists answer no count
// without an array, so they are always asked with one.
int UiQueryFixedRoom(int listId, int entries, int place, std::vector<KUiObjectDesc>& out, bool skipHeld = false);
// Empties the grid and fills it from the list query, leaving out empty
// entries and the item on the cursor; the number shown.
int UiFillGridFromRoom(KWndObjectMatrix& grid, int listId, int place);

// What the item windows hand the trade confirmation when they offer a deal
// on an item (sell 1, repair 2): the item, its price from the world library
// and the count.
struct KUiTradeConfirmRequest {
    KUiObjectDesc object;
    KUiPriceInfo price;
    int32_t action;
    int32_t count;
};
