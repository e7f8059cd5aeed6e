// A scripted world for the item windows' tests: the heads-up windows' world
// shell, answering also the item rooms, the free-cell and stack queries,
// prices, the item texts of links and plain values from what the test sets,
// and recording the item requests with copies of their records.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/hud_world_shell.h"
#include "support/window_areas.h"
#include "ui/UiServices.h"
#include "windows/KUiTipWindows.h"

class ItemWorldShell : public HudWorldShell {
public:
    // A request with the records it named (copied during the call).
    struct Request {
        int id;
        std::optional<KUiObjectDesc> from, to;
        intptr_t b;
    };
    struct ItemOp {
        int kind;
        std::optional<KUiObjectDesc> object;  // kinds that take a record
        int param;
    };

    int QueryData(int id, intptr_t a, intptr_t b) override {
        switch (id) {
            case QRY_ITEM_PRICE_INFO:
            case QRY_ITEM_REPAIR_COST:
            case QRY_STALL_PRICE:
                queries.push_back({id, a, b});
                if (!priceAnswer || !b) return 0;
                std::memcpy(reinterpret_cast<void*>(b), &price, sizeof(price));
                return 1;
            case QRY_ITEM_COMPARE_HINT:
            case QRY_ITEM_CURRENT_EQUIP_TEXT: {
                queries.push_back({id, a, b});
                const KUiObjectTipRecord& r = id == QRY_ITEM_COMPARE_HINT ? linked : worn;
                if (!a || !b) return 0;
                std::memcpy(reinterpret_cast<void*>(b), &r, sizeof(r));
                return r.title[0] ? 1 : 0;
            }
            default: break;
        }
        const auto it = values.find(id);
        if (it != values.end()) {
            queries.push_back({id, a, b});
            return it->second;
        }
        return HudWorldShell::QueryData(id, a, b);
    }

    int QueryList(int id, intptr_t a, intptr_t b) override {
        lists.push_back({id, a, b});
        const auto room = rooms.find(id);
        if (room != rooms.end()) {
            const std::vector<KUiObjectDesc>& entries = room->second;
            const int total = roomCount != kRecordCount ? roomCount : static_cast<int>(entries.size());
            // The lists of fixed places answer only into an array, as the
            // world library does.
            const bool fixed = id == LST_EQUIPMENT || id == LST_COMBINE_ROOM || id == LST_OBJECTS_NEAR;
            if (!a) return fixed ? 0 : total;
            auto* out = reinterpret_cast<int32_t*>(a);
            const int n = std::min<int>(static_cast<int>(entries.size()), static_cast<int>(b));
            for (int i = 0; i < n; ++i) std::memcpy(out + 6 * i, &entries[static_cast<size_t>(i)], 6 * sizeof(int32_t));
            return roomCount != kRecordCount ? roomCount : n;
        }
        const auto free = freeCells.find(id);
        if (free != freeCells.end()) {
            auto* found = reinterpret_cast<KUiObjectDesc*>(a);
            if (!found) return 0;
            found->nX = free->second.nX;
            found->nY = free->second.nY;
            found->nPlace = free->second.nPlace;
            return 1;
        }
        if (id == LST_IS_STACKABLE) {
            if (stack < 2 || !b) return 0;
            auto* info = reinterpret_cast<KUiPriceInfo*>(b);
            std::snprintf(info->szName, sizeof(info->szName), "%s", "Potion");
            info->nPrice = stack;
            return 1;
        }
        const auto it = listValues.find(id);
        return it != listValues.end() ? it->second : 0;
    }

    int DoAction(int id, intptr_t a, intptr_t b) override {
        HudWorldShell::DoAction(id, a, b);
        if (id == ACT_TAKE_ITEM || id == ACT_PUT_ITEM || id == ACT_TRADE_ITEM || id == ACT_FORGE_PUT_ITEM ||
            id == ACT_SHOP_SELL) {
            Request r{id, std::nullopt, std::nullopt, b};
            if (a) r.from = *reinterpret_cast<const KUiObjectDesc*>(a);
            if (b && id != ACT_SHOP_SELL) r.to = *reinterpret_cast<const KUiObjectDesc*>(b);
            requests.push_back(r);
            return actionAnswer;
        }
        if (id == ACT_CALL_CLASS_SCRIPT && a) {
            const auto* request = reinterpret_cast<const KClassScriptRequest*>(a);
            scripts.push_back({request->function, request->a});
        }
        return 1;
    }

    int ItemOperation(int kind, KUiObjectDesc* object, int param) override {
        ItemOp op{kind, std::nullopt, param};
        if (object) op.object = *object;
        itemOps.push_back(op);
        return 1;
    }
    int SetItemDropLock(int locked) override {
        dropLocks.push_back(locked);
        return 1;
    }

    void DrawObjectIcon(int kind, int index, int x, int y, int w, int h, KObjectIconStyle style) override {
        icons.push_back({kind, index, x, y, w, h, style.item != nullptr, style.item ? *style.item : KItemPaintOptions{}});
    }

    struct Icon;
    // The first icon drawn of this kind and index, or null.
    const Icon* IconOf(int kind, int index) const {
        for (const Icon& i : icons)
            if (i.kind == kind && i.index == index) return &i;
        return nullptr;
    }

    // Where the item of that index was drawn since the icons were cleared.
    std::vector<Area> ItemDrawnAt(int index) const {
        std::vector<Area> out;
        for (const Icon& i : icons)
            if (i.kind == UOD_ITEM && i.index == index) out.push_back({i.x, i.y, i.w, i.h});
        return out;
    }
    // Whether the item of that index was drawn inside the area.
    bool ItemDrawnWithin(int index, const Area& area) const {
        for (const Area& a : ItemDrawnAt(index))
            if (area.Holds(a)) return true;
        return false;
    }

    // The item the only take request so far named (a left click in the bag
    // takes it onto the cursor); nothing when there was not exactly one.
    std::optional<int> OnlyTakenItem() const {
        const std::vector<Request> takes = Requests(ACT_TAKE_ITEM);
        if (takes.size() != 1 || !takes[0].from) return std::nullopt;
        return takes[0].from->nIndex;
    }

    // What differs from one request so far to put the item `index`, taken
    // from `place`, into the cell (x, y) of a box (the forge's, the give
    // box's); empty when that is the one.
    std::string OnlyPut(int index, int x, int y, int place) const {
        const std::vector<Request> puts = Requests(ACT_FORGE_PUT_ITEM);
        if (puts.size() != 1 || !puts[0].from) return std::to_string(puts.size()) + " put requests";
        const KUiObjectDesc& f = *puts[0].from;
        if (f.nKind == UOD_ITEM && f.nIndex == index && f.nX == x && f.nY == y && f.nPlace == place) return {};
        return "put kind " + std::to_string(f.nKind) + " index " + std::to_string(f.nIndex) + " at " +
               std::to_string(f.nX) + "," + std::to_string(f.nY) + " from place " + std::to_string(f.nPlace);
    }

    // What is wrong with the icons drawn since they were cleared, when the
    // item `index` belongs in `cell` alone (drawn once, not in the bag) and
    // the item `other` stays in the bag; empty when all is right.
    std::string ShownOnlyIn(int index, const Area& cell, const Area& bag, int other) const {
        std::string wrong;
        if (!ItemDrawnWithin(index, cell)) wrong += "the item is not drawn in its cell; ";
        if (ItemDrawnWithin(index, bag)) wrong += "the item shows in the bag as well; ";
        if (!ItemDrawnWithin(other, bag)) wrong += "the bag's other item is gone; ";
        if (ItemDrawnAt(index).size() != 1) wrong += "the item is drawn " + std::to_string(ItemDrawnAt(index).size()) + " times";
        return wrong;
    }

    // The requests of one id, in order.
    std::vector<Request> Requests(int id) const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.id == id) out.push_back(r);
        return out;
    }

    std::map<int, std::vector<KUiObjectDesc>> rooms;  // by list query; the place field is not sent
    int roomCount = kRecordCount;                     // what room queries answer; kRecordCount: the entries set
    std::map<int, KUiObjectDesc> freeCells;           // by list query: the x, y and place found
    std::map<int, int> values;                        // QueryData answers by id
    std::map<int, int> listValues;                    // QueryList answers by id
    int stack = 0;                                    // LST_IS_STACKABLE: the stack count
    KUiPriceInfo price{};
    int priceAnswer = 1;
    KUiObjectTipRecord linked{}, worn{};
    int actionAnswer = 1;

    std::vector<Request> requests;
    std::vector<ItemOp> itemOps;
    std::vector<int> dropLocks;
    struct Script {
        std::string function;
        int a;
    };
    std::vector<Script> scripts;
    struct Icon {
        int kind, index, x, y, w, h;
        bool hasItem;  // drawn with item options (copied)
        KItemPaintOptions item;
    };
    std::vector<Icon> icons;
    std::vector<Call> lists;
};

// One way a player lays a bag item into a box that takes bag items (the
// forge, the give box): a right click, or a left click and a click on the
// box's cell; the place the request then names the item by.
struct LayingIn {
    const char* how;
    bool leftClick;
    int place;
};

// One way such a box lets go of its items: the button the player presses,
// the request it sends and the world's notification once the server agreed.
struct LettingGo {
    const char* how;
    const char* button;
    int action;
    int answer;
};

// An item of the rooms as the world lists it.
inline KUiObjectDesc RoomItem(int index, int x, int y, int w = 1, int h = 1) {
    return KUiObjectDesc{UOD_ITEM, index, x, y, w, h, 0};
}

// The item window beside a window that takes bag items (the forge, the give
// box): its bag grid of 10 x 5 cells of 20 pixels at (530, 50), clear of
// the other window.
constexpr const char* kItemWindowBesideScheme =
    "[Main]\nLeft=520\nTop=40\nWidth=220\nHeight=200\n"
    "[ItemBox]\nLeft=10\nTop=10\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
    "[ExtItemBox]\nLeft=10\nTop=10\nWidth=200\nHeight=140\nHUnits=10\nVUnits=7\n";
