// What the item window's source files share: the UI mode bits it acts by
// and short forms of its requests to the world library.  Internal to the
// item window.
#pragma once

#include <cstdint>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreCalls.h"
#include "windows/dialogs/KUiInformation2.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "ui/UiServices.h"
#include "windows/items/KUiObjectPlaces.h"

namespace itemwin {

constexpr int kModShift = 1, kModControl = 2;

// UI mode bits the window acts by.
enum : uint32_t {
    MODE_TRADE = 0x1,
    MODE_SHOP = 0x2,
    MODE_REPAIR = 0x10,
    MODE_OWN_STALL = 0x80,
    MODE_STORAGE = 0x100,
    MODE_GIVE_COMBINE = 0x200,
    MODE_LOCK_ITEM = 0x10000,
    MODE_UNLOCK_ITEM = 0x20000,
    MODE_UPGRADE_ITEM = 0x40000,
};

inline int Modifiers() { return UiSystem()->KeyModifiers(); }
inline uint32_t ModeMask() { return App().UiContext().GetModeMask(); }

inline void ShowHint(const char* text) {
    ShowInformation2(text, static_cast<int>(std::strlen(text)), false, nullptr, 0);
}

inline void InsertItemLink(const KUiObjectDesc& record) {
    UiCall<UIOP(KUiChatBar, InsertItemLink)>(&record);
}

// Asks the price of an item (with the price query given) and offers the
// deal in the trade confirmation.
inline void OfferDeal(int (*query)(iCoreShell&, const KUiObjectDesc*, KUiPriceInfo*), const KUiObjectDesc& record,
                      int action) {
    KUiTradeConfirmRequest request{};
    request.object = record;
    if (!query(App().Core(), &request.object, &request.price)) return;
    request.price.szName[sizeof(request.price.szName) - 1] = 0;
    request.price.szCurrency[sizeof(request.price.szCurrency) - 1] = 0;
    request.action = action;
    request.count = 1;
    UiOpen<UiWindowId::KUiTradeConfirm>(&request);
}

// The class-script function of an item-action mode; null for other modes.
inline const char* ItemActionFunction(uint32_t mask) {
    switch (mask) {
        case MODE_LOCK_ITEM: return "OnLockItem";
        case MODE_UNLOCK_ITEM: return "OnUnLockItem";
        case MODE_UPGRADE_ITEM: return "OnUpgradeItem";
        default: return nullptr;
    }
}

}  // namespace itemwin
