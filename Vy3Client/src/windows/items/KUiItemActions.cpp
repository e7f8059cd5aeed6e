// The item window's clicks in its bag grids: picking up and putting down,
// links and splits, the right-click and locked-click tables of the UI modes
// and the quick moves into other windows; the operations others ask of it.
#include <algorithm>
#include <cstring>

#include "windows/items/KUiItem.h"
#include "windows/items/KUiItemShared.h"
#include "windows/items/KUiSplitItem.h"
#include "windows/shop/KUiStall.h"
#include "ui/KWndRoot.h"
#include "core/CoreCalls.h"
#include "services/UiObjectCells.h"

using namespace itemwin;

namespace {

// "Giữ Shift + Chuột phải để bán nhanh vật phẩm"
const char kSellHint[] = "Gi\xF7 Shift + Chu\xE9t ph\xB6i \xAE\xD3 b\xB8n nhanh v\xCBt ph\xC8m";

}  // namespace

// Null means the click came from some other window, and each handler below then ignores the
// notification.
KWndObjectMatrix* KUiItem::GridOf(KWndWindow* window) {
    if (window == &m_ItemBox) return &m_ItemBox;
    if (window == &m_ExtItemBox) return &m_ExtItemBox;
    return nullptr;
}

// The world library reports the stack in a raw buffer: 128 bytes of name, then a 32-bit count. The
// split window gets that count less one, so a count of 10 opens it with 9, and a count of 1 or 0
// is refused because nothing could be divided off.
bool KUiItem::OpenSplit(const KUiObjectDesc& record) {
    if (!App().UiContext().TestMode(4)) return false;
    KUiObjectDesc item = record;
    // The stack record: the item's name in 128 bytes, then its largest stack.
    char stack[128 + sizeof(int32_t)] = {};
    if (!CoreList::IsStackable(App().Core(), &item, stack)) return false;
    int32_t most = 0;
    std::memcpy(&most, stack + 128, sizeof(most));
    if (most < 2) return false;
    return KUiSplitItem::OpenWindow(&record, most - 1) != nullptr;
}

// A left press in a bag grid: put the held item down, or take, link or
// split the pressed one.
void KUiItem::OnGridPick(WPARAM uParam, LPARAM nParam) {
    // The destination decides the grid when there is one. A press that only lifts an item has just
    // a source, and a change with neither yields no grid.
    const auto [from, to] = WndObjChangeOf(uParam, nParam);
    KWndObjectMatrix* grid = GridOf(to ? to->window : from ? from->window : nullptr);
    if (!grid || !App().HasCore()) return;
    const bool tradeOnly = App().UiContext().TestMode(1) != 0;
    if (!App().UiContext().TestMode(0) && !tradeOnly) return;
    if (CoreQuery::ForgeBusy(App().Core(), 0, 0)) return;
    const int place = PlaceOf(grid);
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        // A held object that is not an item cannot go into a bag, so the press only empties the
        // cursor.
        if (held.nKind != UOD_ITEM) {
            WndRoot_ClearHeldObject();
            return;
        }
        if (!to) return;
        // An item held from cell (2,3) of this grid and pressed on (2,3) again goes back through
        // TakeItem, with the arguments reversed from the pick-up below. Pressed on (4,3) it
        // becomes a PutItem instead, unless only trade mode lets the press through: then any cell
        // of the same grid returns it and other moves are dropped.
        if (held.nPlace == place && (tradeOnly || (to->x == held.nX && to->y == held.nY))) {
            CoreAction::TakeItem(App().Core(), nullptr, &held);
            return;
        }
        if (tradeOnly) return;
        // The target keeps the held item's index and size; only the cell and the place are new.
        const KUiObjectDesc target{UOD_ITEM, held.nIndex, to->x, to->y, held.nWidth, held.nHeight, place};
        CoreAction::PutItem(App().Core(), &held, &target);
        return;
    }
    if (!from) return;
    KUiObjectDesc record{};
    if (!UiGetObjectAt(*grid, &record, from->x, from->y) || record.nKind != UOD_ITEM) return;
    record.nPlace = place;
    const int modifiers = Modifiers();
    // Control is tested before Shift, so Ctrl+Shift links the item and does not split it.
    if (modifiers & kModControl) {
        InsertItemLink(record);
        return;
    }
    // A refused split falls through to the ordinary pick-up, so Shift+click on a single item still
    // lifts it.
    if ((modifiers & kModShift) && OpenSplit(record)) return;
    CoreAction::TakeItem(App().Core(), &record, nullptr);
}

// The switch compares the whole mode mask, not single bits. Shop and repair together give 0x12,
// which matches no case, so the click does nothing.
void KUiItem::OnGridRightClick(WPARAM uParam, LPARAM nParam) {
    KWndObjectMatrix* grid = GridOf(WndFromLParam(nParam));
    KUiObjectDesc notified{};
    const KUiObjectDesc* object = UiNotifiedObject(uParam, &notified) ? &notified : nullptr;
    if (!grid || !object || object->nKind != UOD_ITEM) return;
    KUiObjectDesc record = *object;
    record.nPlace = PlaceOf(grid);
    switch (ModeMask()) {
        case 0:
            // Wearing the item is tried first. Only if no equip request went out, and the mask
            // read afresh is still 0, is the item operation asked for.
            if (!QuickMove(record, 2) && ModeMask() == 0 && App().HasCore())
                App().Core().ItemOperation(1, &record, record.nPlace);
            break;
        case MODE_TRADE:
            if (UiWindowExists(UiWindowId::KUiTrade) || UiWindowExists(UiWindowId::KUiGambling)) QuickMove(record, 3);
            break;
        case MODE_SHOP:
            if (Modifiers() & kModShift) {
                if (App().HasCore())
                    CoreAction::ShopSell(App().Core(), &record, 1);
            } else {
                ShowHint(kSellHint);
            }
            break;
        case MODE_GIVE_COMBINE:
            // With both windows visible the give box wins and the combine box gets nothing.
            if (UiWindowIsVisible(UiWindowId::KUiGiveItem)) QuickMove(record, 4);
            else if (UiWindowIsVisible(UiWindowId::KUiCombineItem)) QuickMove(record, 5);
            break;
        case MODE_STORAGE:
            if (UiWindowIsVisible(UiWindowId::KUiStoreBox)) QuickMove(record, 1);
            break;
        default: break;
    }
}

// The result 1 says that a request was sent, not that the world library accepted it. A held
// object, a record that is no item, a missing core, no free cell or an unknown target gives 0.
int KUiItem::QuickMove(const KUiObjectDesc& record, int target) {
    if (UiGetHeldObject(nullptr) || record.nKind != UOD_ITEM || !App().HasCore()) return 0;
    // Two copies are needed: the queries overwrite found with the destination while item still
    // describes the source for PutItem.
    KUiObjectDesc item = record;
    KUiObjectDesc found = record;
    // A free cell of a room (or the worn part) for the item, into found.
    auto ask = [&](int (*list)(iCoreShell&, KUiObjectDesc*, int)) { return list(App().Core(), &found, 0) != 0; };
    // The trade, give and combine moves take the item out of its grid only when the request
    // returns non-zero; storage and equipment moves do not touch the grid here.
    auto leave = [&](int ok) {
        if (ok) LeaveBag(record);
    };
    switch (target) {
        case 1:
            if (!ask(&CoreList::FreeRepositoryCell)) return 0;
            CoreAction::PutItem(App().Core(), &item, &found);
            return 1;
        case 2:
            if (!CoreList::EquipPartOf(App().Core(), &found, &item)) return 0;
            CoreAction::PutItem(App().Core(), &item, &found);
            return 1;
        case 3:
            if (!ask(&CoreList::FreeRoom7Cell)) return 0;
            leave(CoreAction::TradeItem(App().Core(), &found, 0));
            return 1;
        case 4:
            if (!ask(&CoreList::FreeRoom9Cell)) return 0;
            leave(CoreAction::ForgePutItem(App().Core(), &found, 0));
            return 1;
        case 5:
            // The busy test comes first, so a working forge is not even asked for a cell.
            if (CoreQuery::ForgeBusy(App().Core(), 0, 0) || !ask(&CoreList::FreeRoom10Cell)) return 0;
            leave(CoreAction::ForgePutItem(App().Core(), &found, 0));
            return 1;
        default: return 0;
    }
}

// The place selects the grid, so callers must have set nPlace; a record from outside the two bag
// grids changes nothing.
void KUiItem::LeaveBag(const KUiObjectDesc& record) {
    KWndObjectMatrix* grid = record.nPlace == UOP_EXT_BAG ? &m_ExtItemBox
                             : record.nPlace == UOP_BAG   ? &m_ItemBox
                                                          : nullptr;
    // Only the item named: its cell may hold another item by now.
    KUiObjectDesc there{};
    if (grid && record.nKind == UOD_ITEM && UiGetObjectAt(*grid, &there, record.nX, record.nY) &&
        there.nKind == UOD_ITEM && there.nIndex == record.nIndex)
        UiRemoveObject(*grid, record);
}

// As with the right click, the full mask must equal one mode; combined modes are ignored.
void KUiItem::OnLockedClick(WPARAM uParam, LPARAM nParam) {
    KWndObjectMatrix* grid = GridOf(WndFromLParam(nParam));
    KUiObjectDesc notified{};
    const KUiObjectDesc* object = UiNotifiedObject(uParam, &notified) ? &notified : nullptr;
    if (!grid || !object || object->nKind != UOD_ITEM) return;
    KUiObjectDesc record = *object;
    record.nPlace = PlaceOf(grid);
    const uint32_t mask = ModeMask();
    switch (mask) {
        // The last argument tells the confirmation which deal it is for, 1 to sell and 2 to
        // repair. If the query returns 0, no confirmation opens.
        case MODE_SHOP: OfferDeal(&CoreQuery::ItemPriceInfo, record, 1); break;
        case MODE_REPAIR: OfferDeal(&CoreQuery::ItemRepairCost, record, 2); break;
        case MODE_OWN_STALL: {
            KUiPriceInfo info{};
            if (!CoreQuery::StallPrice(App().Core(), &record, &info)) break;
            info.szName[sizeof(info.szName) - 1] = 0;
            KUiStallMarkPrice::OpenWindow(info.nPrice, info.szName, &record);
            break;
        }
        case MODE_LOCK_ITEM:
        case MODE_UNLOCK_ITEM:
        // These three modes are exactly the ones ItemActionFunction maps, so the function name is
        // never null here.
        case MODE_UPGRADE_ITEM: CallClassScript(ItemActionFunction(mask), record.nIndex, 0); break;
        default: break;
    }
}

// Bag, money and row updates reach the window only while it is visible, whereas equipment updates,
// messages and action modes also reach a hidden one. An entry that finds no window returns 0.
const KUiOperationTable KUiItem::kOperations = {
    UiOpEntry<UIOP(KUiItem, LoadScheme)>(
     [](const char* folder) {
         if (folder) KUiItem::LoadScheme(folder);
         return 1;
     }),
    // Notification 53: the extension bag's open rows.
    UiOpEntry<UIOP(KUiItem, OnNotify)>(
     [](int rows) {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         // Clamping keeps the count within the row arrays: 9 becomes 7 and -1 becomes 0.
         window->SetExtBagRows(std::clamp(rows, 0, kExtRows));
         return 1;
     }),
    UiOpEntry<UIOP(KUiItem, SetItemActionMode)>(
     [](uint32_t kind) {
         KUiItem* window = KUiItem::Existing();
         if (!window) return 0;
         // The comparison is unsigned, so a negative kind arrives as a huge number and also ends
         // as 4, which is outside the kinds 1 to 3 that begin a mode.
         window->SetItemActionMode(static_cast<int>(std::min<uint32_t>(kind, 4)));
         return 1;
     }),
    UiOpEntry<UIOP(KUiItem, ShowMessage)>(
     [](const char* text) {
         KUiItem* window = KUiItem::Existing();
         if (!window || !text) return 0;
         window->ShowMessage(text);
         return 1;
     }),
    UiOpEntry<UIOP(KUiItem, UpdateBagRoom)>(
     [](const KUiObjectDesc* record, int added) {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         window->UpdateBagRoom(record, added != 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiItem, UpdateEquipRoom)>(
     [](const KUiObjectDesc* record, int added) {
         KUiItem* window = KUiItem::Existing();
         if (!window) return 0;
         window->UpdateEquipRoom(record, added != 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiItem, UpdateMoney)>(
     []() {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         window->UpdateMoney();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiItem)
