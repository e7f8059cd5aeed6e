// The player's items and money in the living world: picking up what lies
// on the ground, buying and selling in the open shop, moves between the
// equipment, the bag and the repository (wearing an item changes the
// player's strength when its kind says so), and medicines used from the bag.
#include <algorithm>

#include "GameMessages.h"
#include "World.h"
#include "WorldMessages.h"
#include "platform/ByteReader.h"

namespace ts {

namespace {

struct RoomSize {
    uint8_t width, height;
};
// Equipment (one cell a part), bag and repository: the rooms the world keeps.
constexpr RoomSize kRooms[] = {{17, 1}, {5, 7}, {6, 8}};
constexpr uint8_t kEquipment = 0, kBag = 1;
constexpr uint8_t kMedicine = 6;  // the genre of the items a use consumes

bool InRoom(uint8_t room, uint8_t x, uint8_t y) {
    return room < std::size(kRooms) && x < kRooms[room].width && y < kRooms[room].height;
}

// Equipment moves only to and from the bag; the bag and repository trade freely.
bool MoveAllowed(uint8_t from, uint8_t to) {
    if (from == kEquipment || to == kEquipment) return from != to && (from == kBag || to == kBag);
    return true;
}

std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace

// The item sync record of a held item: its kind's fields, whole when it wears.
testkit::ItemRecordFields World::ItemFields(const Held& h) const {
    const ItemKindSpec* k = s_.FindItem(h.kind);
    testkit::ItemRecordFields f;
    f.serverId = h.serverId;
    f.seed = h.serverId;
    f.stack = h.stack;
    if (k) {
        f.genre = k->genre;
        f.detail = k->detail;
        f.particular = k->particular;
        f.level = k->level;
        f.series = k->series;
        if (k->genre >= 1 && k->genre <= 4) f.durability = 100;
    }
    return f;
}

Message World::ItemMessage(const Held& h) const { return testkit::SyncItem(h.room, h.x, h.y, ItemFields(h)); }

World::Held* World::FindHeld(uint32_t serverId) {
    for (Held& h : held_)
        if (h.serverId == serverId) return &h;
    return nullptr;
}

World::Held* World::HeldAt(uint8_t room, uint8_t x, uint8_t y) {
    for (Held& h : held_)
        if (h.room == room && h.x == x && h.y == y) return &h;
    return nullptr;
}

// The kind of an item, 1 x 1 when unknown.
const ItemKindSpec& World::KindOf(uint32_t kind) const {
    static const ItemKindSpec kPlain;
    const ItemKindSpec* k = s_.FindItem(kind);
    return k ? *k : kPlain;
}

// The first free area of a room for an item of this kind, column by column
// and top to bottom in each, as the client searches.
bool World::FreeArea(uint8_t room, uint32_t kind, uint8_t& x, uint8_t& y) const {
    if (room >= std::size(kRooms)) return false;
    const ItemKindSpec& k = KindOf(kind);
    const RoomSize bounds = kRooms[room];
    for (int col = 0; col + k.width <= bounds.width; ++col)
        for (int row = 0; row + k.height <= bounds.height; ++row) {
            const bool taken = std::any_of(held_.begin(), held_.end(), [&](const Held& h) {
                return h.room == room && ItemsOverlap(k, col, row, KindOf(h.kind), h.x, h.y);
            });
            if (!taken) {
                x = uint8_t(col);
                y = uint8_t(row);
                return true;
            }
        }
    return false;
}

// Items of a kind that stacks fill the bag's stacks of that kind first;
// what is left takes a free area as one item.  Gives the count given.
uint16_t World::GiveItem(uint32_t kind, uint16_t count) {
    const uint16_t most = std::max<uint16_t>(KindOf(kind).stack, 1);
    uint16_t left = count;
    for (Held& h : held_) {
        if (left == 0) break;
        if (h.room != kBag || h.kind != kind || h.stack >= most) continue;
        const uint16_t moved = std::min<uint16_t>(left, uint16_t(most - h.stack));
        h.stack = uint16_t(h.stack + moved);
        left = uint16_t(left - moved);
        out_->push_back(testkit::ItemStack(h.serverId, h.stack));
        log_("game: item " + Num(h.serverId) + " of kind " + Num(kind) + " stacks to " + Num(h.stack));
    }
    uint8_t x = 0, y = 0;
    if (left == 0 || !FreeArea(kBag, kind, x, y)) return uint16_t(count - left);
    const uint16_t placed = std::min(left, most);
    held_.push_back(Held{nextItem_++, kind, kBag, x, y, placed});
    out_->push_back(ItemMessage(held_.back()));
    log_("game: item " + Num(held_.back().serverId) + " of kind " + Num(kind) + " goes into the bag at (" + Num(x) +
         "," + Num(y) + ")");
    return uint16_t(count - left + placed);
}

// Room in the bag for one more item of the kind: a stack of it not full,
// or a free area.
bool World::BagTakes(uint32_t kind) const {
    const uint16_t most = std::max<uint16_t>(KindOf(kind).stack, 1);
    for (const Held& h : held_)
        if (h.room == kBag && h.kind == kind && h.stack < most) return true;
    uint8_t x = 0, y = 0;
    return FreeArea(kBag, kind, x, y);
}

void World::SendMoney() { out_->push_back(testkit::Money(money_, 0)); }

void World::SyncWeight() {
    uint64_t weight = 0;
    for (const Held& h : held_)
        if (h.room == kEquipment || h.room == kBag) weight += uint64_t{KindOf(h.kind).weight} * h.stack;
    const auto now = uint32_t(std::min<uint64_t>(weight, UINT32_MAX));
    if (now == toldWeight_) return;
    toldWeight_ = now;
    out_->push_back(testkit::CarriedWeight(now));
}

void World::AddMoney(uint64_t amount) { money_ = uint32_t(std::min<uint64_t>(money_ + amount, kMaxMoney)); }

// C2S_OBJ_PICKUP: {header, u32 value, u32 object's server id}.
void World::OnPickUp(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(13);
    const uint32_t id = r.u32();
    if (!r.ok() || dead_) return;
    auto it = std::find_if(ground_.begin(), ground_.end(), [&](const Ground& g) { return g.id == id && g.map == mapId_; });
    if (it == ground_.end()) {
        log_("game: pick-up of object " + Num(id) + ", which does not lie here");
        return;
    }
    const Ground g = *it;
    if (g.money) {
        ground_.erase(it);
        out_->push_back(testkit::ObjRemove(id, 1));
        AddMoney(g.money);
        SendMoney();
        log_("game: player picks up " + Num(g.money) + " money");
        return;
    }
    if (!BagTakes(g.kind)) {
        log_("game: pick-up of object " + Num(id) + " refused, the bag is full");
        return;
    }
    ground_.erase(it);
    out_->push_back(testkit::ObjRemove(id, 1));
    GiveItem(g.kind, 1);
}

// C2S_SHOP_BUY_GOODS: {header, u8 position in the open shop, u16 count, u8 bound}.
void World::OnBuy(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint8_t position = r.u8();
    const uint16_t count = r.u16();
    const ShopSpec* shop = s_.FindShop(shop_);
    if (!r.ok() || !shop || position >= shop->goods.size() || count == 0 || count > 100) {
        log_("game: buy refused: no open shop sells that");
        return;
    }
    const ItemKindSpec* k = s_.FindItem(shop->goods[position]);
    if (!k) return;
    const uint64_t each = uint64_t{k->price} * shop->percent / 100;
    if (each * count > money_) {
        log_("game: buy refused: not enough money");
        SendMoney();
        return;
    }
    // The pieces go onto the stacks of their kind, then into free areas.
    uint16_t given = 0;
    while (given < count) {
        const uint16_t n = GiveItem(k->id, uint16_t(count - given));
        if (n == 0) break;
        given = uint16_t(given + n);
    }
    money_ -= uint32_t(each * given);
    SendMoney();
    log_("game: player buys " + Num(given) + " of item " + Num(k->id) + " for " + Num(int64_t(each * given)));
}

// C2S_SHOP_SELL: {header, u32 item's server id, u16 count}.  The count is
// taken from the stack: a part leaves the rest in its cell, the whole stack
// leaves the bag; the money is half the kind's price a piece sold.
void World::OnSell(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(9);
    const uint32_t id = r.u32();
    const uint16_t count = r.u16();
    Held* h = r.ok() ? FindHeld(id) : nullptr;
    if (!h || h->room != kBag || !s_.FindShop(shop_)) {
        log_("game: sale refused: no open shop or no such item in the bag");
        return;
    }
    if (count < 1 || count > h->stack) {
        log_("game: sale of " + Num(count) + " of item " + Num(id) + " refused: the stack holds " + Num(h->stack));
        return;
    }
    const ItemKindSpec* k = s_.FindItem(h->kind);
    const uint64_t price = uint64_t{k ? k->price / 2 : 0} * count;
    if (count < h->stack) {
        h->stack = uint16_t(h->stack - count);
        out_->push_back(testkit::ItemStack(id, h->stack));
    } else {
        held_.erase(held_.begin() + (h - held_.data()));
        out_->push_back(testkit::ItemRemove(id));
    }
    AddMoney(price);
    SendMoney();
    log_("game: player sells " + Num(count) + " of item " + Num(id) + " for " + Num(int64_t(price)));
}

void World::OnShopClose(const uint8_t*, size_t) {
    if (shop_) log_("game: shop " + Num(shop_) + " closed");
    shop_ = 0;
}

// C2S_ITEM_MOVE: {id, from room, x, y, to room, x, y}.  The two cells' items
// swap; the answer is the move's result and the end of the move.
void World::OnItemMove(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(1);
    const uint8_t fr = r.u8(), fx = r.u8(), fy = r.u8(), tr = r.u8(), tx = r.u8(), ty = r.u8();
    if (!r.ok()) return;
    Held* a = InRoom(fr, fx, fy) ? HeldAt(fr, fx, fy) : nullptr;
    const bool ok = a && InRoom(tr, tx, ty) && MoveAllowed(fr, tr) && !(fr == tr && fx == tx && fy == ty) && !trade_.open;
    if (!ok) {
        out_->push_back(testkit::ItemMoved(false, fr, fx, fy, tr, tx, ty));
        out_->push_back(testkit::ItemMoveDone());
        log_("game: item move refused");
        return;
    }
    Held* b = HeldAt(tr, tx, ty);
    a->room = tr;
    a->x = tx;
    a->y = ty;
    if (b) {
        b->room = fr;
        b->x = fx;
        b->y = fy;
    }
    out_->push_back(testkit::ItemMoved(true, fr, fx, fy, tr, tx, ty));
    out_->push_back(testkit::ItemMoveDone());
    log_("game: item " + Num(a->serverId) + " moves to room " + Num(tr) + " (" + Num(tx) + "," + Num(ty) + ")");
    if (fr == kEquipment) WornChanged(*a, -1);
    if (tr == kEquipment) WornChanged(*a, +1);
    if (b && tr == kEquipment) WornChanged(*b, -1);
    if (b && fr == kEquipment) WornChanged(*b, +1);
}

// C2S_ITEM_USE: {id, u8 room, u8 x, u8 y}, the cell of the item used.  A
// medicine there is used: the use result, one piece fewer (the item goes
// with its last piece) and the life it gives back, up to the player's
// most.  Any other item, or a player who is dead or trading, gets a failed
// use (the client then ends the cool-down it started); a cell outside the
// bag or without an item names nothing to answer.
void World::OnItemUse(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    r.skip(1);
    const uint8_t room = r.u8(), x = r.u8(), y = r.u8();
    if (!r.ok()) return;
    Held* h = room == kBag && InRoom(room, x, y) ? HeldAt(room, x, y) : nullptr;
    if (!h) {
        log_("game: item use refused: no item in room " + Num(room) + " (" + Num(x) + "," + Num(y) + ")");
        return;
    }
    const uint32_t id = h->serverId;
    const ItemKindSpec& k = KindOf(h->kind);
    if (k.genre != kMedicine || dead_ || trade_.open) {
        out_->push_back(testkit::ItemUseResult(id, false));
        log_("game: use of item " + Num(id) + " refused");
        return;
    }
    out_->push_back(testkit::ItemUseResult(id, true));
    if (h->stack > 1) {
        h->stack = uint16_t(h->stack - 1);
        out_->push_back(testkit::ItemStack(id, h->stack));
    } else {
        held_.erase(held_.begin() + (h - held_.data()));
        out_->push_back(testkit::ItemRemove(id));
    }
    life_ = uint32_t(std::min<uint64_t>(uint64_t{life_} + k.life, s_.world.life));
    out_->push_back(testkit::LifeMana(life_, mana_));
    log_("game: player uses item " + Num(id) + " of kind " + Num(k.id) + ", " + Num(life_) + " life");
}

// Wearing (sign +1) or taking off (-1) an item of a kind that gives strength
// changes the player's base strength, which the attribute sync tells.
void World::WornChanged(const Held& h, int sign) {
    const ItemKindSpec* k = s_.FindItem(h.kind);
    if (!k || k->strength == 0) return;
    attributes_[0] = uint16_t(attributes_[0] + sign * int(k->strength));
    out_->push_back(testkit::Attribute(0, attributes_[0], 0));
    log_("game: strength " + Num(attributes_[0]));
}

}  // namespace ts
