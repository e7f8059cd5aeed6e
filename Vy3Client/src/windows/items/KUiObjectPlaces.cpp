/*
 * Translates between the UI's places and the world library's rooms and lists, and reads room
 * contents into object records. One table holds the place, room and list numbers, and the lookups
 * search it. The two query functions turn a list id into its typed call, let it write raw entries
 * and convert these into records stamped with the caller's place. The grid filler builds on the
 * first of them.
 */
#include "windows/items/KUiObjectPlaces.h"

#include <algorithm>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "ui/KWndRoot.h"
#include "ui/widgets/KWndObjectBox.h"
#include "services/UiObjectCells.h"

namespace {

// A list of -1 marks a place whose room has no list to read, as with both trade rooms.
struct PlaceRoom {
    int place, room, list;
};
constexpr PlaceRoom kRooms[] = {
    {UOP_EQUIPMENT, 0, LST_EQUIPMENT},
    {UOP_BAG, 1, LST_BAG},
    {UOP_REPOSITORY, 2, LST_REPOSITORY},
    {UOP_EXT_BAG, 3, LST_EXT_BAG},
    {UOP_EXT_REPOSITORY_1, 4, LST_EXT_REPOSITORY_1},
    {UOP_EXT_REPOSITORY_2, 5, LST_EXT_REPOSITORY_2},
    {UOP_EXT_REPOSITORY_3, 6, LST_EXT_REPOSITORY_3},
    {UOP_TRADE_OWN, 7, -1},
    {UOP_TRADE_OTHER, 8, -1},
    {UOP_GIVE_BOX, 9, LST_GIVE_ROOM},
    {UOP_COMBINE_BOX, 10, LST_COMBINE_ROOM},
    {UOP_BUY_BACK, 11, LST_ROOM_11},
};

const PlaceRoom* Find(int place) {
    for (const PlaceRoom& r : kRooms)
        if (r.place == place) return &r;
    return nullptr;
}

// One entry of a room list as the world library writes it.
struct RoomEntry {
    // The world library writes these as plain 32-bit words, so field order and the size of 24
    // bytes are part of the contract; the assertion below stops the build if padding or a new
    // field breaks it.
    int32_t kind, index, x, y, width, height;
};
static_assert(sizeof(RoomEntry) == 24);

// The typed call of a room list (each writes RoomEntry records), or null for
// an id that is no room list.
using RoomListCall = int (*)(iCoreShell&, int32_t*, int);
// A new room list needs a case here as well as its row in the table, or queries for it return
// nothing.
RoomListCall RoomList(int listId) {
    switch (listId) {
        case LST_BAG: return &CoreList::Bag;
        case LST_REPOSITORY: return &CoreList::Repository;
        case LST_EXT_BAG: return &CoreList::ExtBag;
        case LST_EXT_REPOSITORY_1: return &CoreList::ExtRepository1;
        case LST_EXT_REPOSITORY_2: return &CoreList::ExtRepository2;
        case LST_EXT_REPOSITORY_3: return &CoreList::ExtRepository3;
        case LST_EQUIPMENT: return &CoreList::Equipment;
        case LST_ROOM_11: return &CoreList::Room11;
        case LST_BAG_FOR_STALL: return &CoreList::BagForStall;
        case LST_STALL_GOODS: return &CoreList::StallGoods;
        case LST_OBJECTS_NEAR: return &CoreList::ObjectsNear;
        case LST_GIVE_ROOM: return &CoreList::GiveRoom;
        case LST_COMBINE_ROOM: return &CoreList::CombineRoom;
        default: return nullptr;
    }
}

int32_t* Words(RoomEntry* entries) { return reinterpret_cast<int32_t*>(entries); }

}  // namespace

// The index is the part number, from 0 for Helm to 16 for Chop, so the order must not change;
// UiEquipPartTakesInput relies on the same numbers.
const char* const kEquipPartSections[kEquipPartCount] = {
    "Helm",    "Armor", "Belt",  "Weapon", "Boots", "Cuff", "Amulet", "Ring1",  "Ring2",
    "Pendant", "Horse", "Mask",  "Book",   "Zhen",  "Signet", "Mantle", "Chop",
};

int UiItemRoomOfPlace(int place) {
    const PlaceRoom* r = Find(place);
    return r ? r->room : -1;
}

// Rooms 0 to 6 are equipment, bags and repositories. Trade, give, combine and buy-back rooms, and
// the -1 of an unknown place, give false.
bool UiIsHandPlace(int place) {
    const int room = UiItemRoomOfPlace(place);
    return room >= 0 && room <= 6;
}

// An unknown place and a place without a list both give -1, which the queries treat as an empty
// room.
int UiRoomListOfPlace(int place) {
    const PlaceRoom* r = Find(place);
    return r ? r->list : -1;
}

// The listed parts are Cuff, Amulet, Pendant, Mask, Book, Zhen, Signet and Chop. Numbers outside
// the table are refused too.
bool UiEquipPartTakesInput(int part) {
    switch (part) {
        case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 16: return false;
        default: return part >= 0 && part < kEquipPartCount;
    }
}

// Calls the list twice, first with no buffer to learn the count and then to fill a buffer of that
// size. The output is emptied first, so a failed query leaves no old records.
int UiQueryRoomObjects(int listId, int place, bool keepEmpty, bool skipHeld, std::vector<KUiObjectDesc>& out) {
    out.clear();
    iCoreShell* shell = App().CoreOrNull();
    const RoomListCall list = RoomList(listId);
    if (!shell || !list) return 0;
    const int count = std::clamp(list(*shell, nullptr, 0), 0, kMaxRoomObjects);
    if (count == 0) return 0;
    std::vector<RoomEntry> entries(static_cast<size_t>(count), RoomEntry{});
    // The second answer is limited to the buffer: if 5 entries were announced and 7 are reported,
    // only 5 are read.
    const int filled = std::clamp(list(*shell, Words(entries.data()), count), 0, count);
    for (int i = 0; i < filled; ++i) {
        const RoomEntry& e = entries[static_cast<size_t>(i)];
        if (e.kind == UOD_NONE && !keepEmpty) continue;
        const KUiObjectDesc object{e.kind, e.index, e.x, e.y, e.width, e.height, place};
        // An item on the cursor is left out so that it does not also appear in its cell.
        if (skipHeld && UiIsHoldingObject(&object)) continue;
        out.push_back(object);
    }
    return static_cast<int>(out.size());
}

// For callers that know the room's size: there is no counting call, and a size outside 1 to
// kMaxRoomObjects is refused, not clamped. Empty entries are always dropped.
int UiQueryFixedRoom(int listId, int entries, int place, std::vector<KUiObjectDesc>& out, bool skipHeld) {
    out.clear();
    iCoreShell* shell = App().CoreOrNull();
    const RoomListCall list = RoomList(listId);
    if (!shell || !list || entries <= 0 || entries > kMaxRoomObjects) return 0;
    std::vector<RoomEntry> array(static_cast<size_t>(entries), RoomEntry{});
    const int filled = std::clamp(list(*shell, Words(array.data()), entries), 0, entries);
    for (int i = 0; i < filled; ++i) {
        const RoomEntry& e = array[static_cast<size_t>(i)];
        if (e.kind == UOD_NONE) continue;
        const KUiObjectDesc object{e.kind, e.index, e.x, e.y, e.width, e.height, place};
        if (skipHeld && UiIsHoldingObject(&object)) continue;
        out.push_back(object);
    }
    return static_cast<int>(out.size());
}

int UiFillGridFromRoom(KWndObjectMatrix& grid, int listId, int place) {
    // Clearing comes first, so an empty room or a missing core leaves an empty grid and not the
    // old contents.
    grid.Clear();
    std::vector<KUiObjectDesc> objects;
    if (!UiQueryRoomObjects(listId, place, false, true, objects)) return 0;
    return UiAddObjects(grid, objects.data(), static_cast<int>(objects.size()));
}
