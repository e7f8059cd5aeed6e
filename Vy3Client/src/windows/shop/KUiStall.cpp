/*
 * Three windows for player stalls: setting up one's own, typing a price, and browsing another
 * player's. Each stall window opens only when no UI mode is in force, then holds a mode and locks
 * picking up in the item window until it closes. The price box opens only during stall setup and
 * sends its price to the world library, as the own stall does with its advert, opening and
 * clearing. A click in another player's stall asks for the item's price and passes it to the trade
 * confirmation box. The grids are refilled from the world library's lists, so these windows keep
 * no goods of their own.
 */
#include "windows/shop/KUiStall.h"

#include <algorithm>
#include <cstring>

#include "context/KAppContext.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiInformation2.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/shop/KUiShopShared.h"
#include "windows/shop/KUiTradeConfirm.h"

using namespace shopwin;

namespace {

// "Lời rao chứa từ ngữ không thích hợp."
const char kAdvertRefused[] = "L\xEAi rao ch\xF8" "a t\xF5 ng\xF7 kh\xABng th\xDD" "ch h\xEEp.";
// "Bạn có chắc muốn xóa hết vật phẩm đã định giá?"
const char kAskClear[] =
    "B\xB9n c\xE3 ch\xBE" "c mu\xE8n x\xE3" "a h\xD5t v\xCBt ph\xC8m \xAE\xB7 \xAE\xDEnh gi\xB8?";
// The literal is split after \xB8 because a following "c" would be read as one more hex digit of
// the escape.
const char kConfirm[] = "X\xB8" "c nh\xCBn";  // "Xác nhận"
const char kCancel[] = "H\xF1y b\xE1";        // "Hủy bỏ"

// Handed over with the clear question and returned with its answer, so that OnAnswer can ignore
// answers to anything else.
constexpr WPARAM kClearQuestion = 1;

// Asks the world library directly, so the answer does not depend on when m_bStalling was last set.
bool OwnStallOpen() { return CoreQuery::IsState1(App().Core(), -1, -1) != 0; }

}  // namespace

// --- own stall ------------------------------------------------------------------------------------

const KUiControlTable<KUiPlayerStall> KUiPlayerStall::kControls = {
    {"StallBox", UI_MEMBER(KUiPlayerStall, m_StallBox), "KWndObjectMatrix"},
    {"Advertisement", UI_MEMBER(KUiPlayerStall, m_Advertisement), "KWndEdit32"},
    {"BtnStartStall", UI_MEMBER(KUiPlayerStall, m_BtnStartStall), "KWndButton"},
    {"BtnClearStall", UI_MEMBER(KUiPlayerStall, m_BtnClearStall), "KWndButton"},
    {"BtnExpand", UI_MEMBER(KUiPlayerStall, m_BtnExpand), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnContract", UI_MEMBER(KUiPlayerStall, m_BtnContract), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"BtnClose", UI_MEMBER(KUiPlayerStall, m_BtnClose), "KWndButton"},
};

// The last two entries name no control, so OnItemClick checks which box sent the click and
// OnAnswer checks which question was answered.
const KUiHandlerTable<KUiPlayerStall> KUiPlayerStall::kHandlers = {
    {UI_MEMBER(KUiPlayerStall, m_BtnStartStall), WND_NOTIFY_CLICK, &KUiPlayerStall::StartStall},
    {UI_MEMBER(KUiPlayerStall, m_BtnClearStall), WND_NOTIFY_CLICK, &KUiPlayerStall::AskClear},
    {UI_MEMBER(KUiPlayerStall, m_BtnClose), WND_NOTIFY_CLICK, &KUiPlayerStall::OnClose},
    {nullptr, WND_NOTIFY_OBJ_PICKUP, &KUiPlayerStall::OnItemClick},
    {nullptr, WND_NOTIFY_RESULT, &KUiPlayerStall::OnAnswer},
};

void KUiPlayerStall::OnSchemeLoaded(IIniFile&) {
    m_StallBox.SetContainerId(UOP_OWN_STALL);
    m_StallBox.EnablePickup(false);
    m_Advertisement.SetLimitLength(32);
}

// Null while any UI mode is in force. The id that BeginMode stores in m_nModeId is what
// CloseWindow later needs to end the mode.
KUiPlayerStall* KUiPlayerStall::OpenWindow() {
    if (App().UiContext().GetModeMask()) return nullptr;
    KUiPlayerStall* stall = Create();
    if (!stall) return nullptr;
    stall->m_StallBox.SetContainerId(UOP_OWN_STALL);
    stall->m_StallBox.EnablePickup(false);
    App().UiContext().BeginMode(MODE_STALL_SETUP, &stall->m_nModeId);
    // Stays in force until CloseWindow frees it, so each way of closing has to go through there.
    LockItemPickup(true);
    PlayUiSound(0);
    stall->RefreshControls();
    stall->BringToTop();
    stall->Show();
    WndRoot_SetFocus(&stall->m_Advertisement, 0);
    return stall;
}

// Fills the advert with the stored text, or with the character's name when there is none, then
// refills the grid. With no items neither start nor clear is usable. While the stall is open, the
// advert, clear and close are disabled but start stays enabled.
void KUiPlayerStall::RefreshControls() {
    char text[32] = {};
    if (CoreQuery::PlayerText(App().Core(), text, 0)) {
        text[sizeof(text) - 1] = 0;
        m_Advertisement.SetText(text);
    } else {
        KUiRoleBasics basics{};
        if (CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0)) {
            basics.szName[sizeof(basics.szName) - 1] = 0;
            m_Advertisement.SetText(basics.szName);
        }
    }
    m_nItems = UiFillGridFromRoom(m_StallBox, LST_BAG_FOR_STALL, UOP_OWN_STALL);
    m_BtnStartStall.Enable(m_nItems > 0 ? 1 : 0);
    m_BtnClearStall.Enable(m_nItems > 0 && !m_bStalling ? 1 : 0);
    m_Advertisement.Enable(m_bStalling ? 0 : 1);
    m_BtnClose.Enable(m_bStalling ? 0 : 1);
}

// Follows the world library's own state, so m_bStalling is corrected even without a SetStallState
// call.
void KUiPlayerStall::Pulse() {
    m_bStalling = OwnStallOpen();
    KWndShowAnimate::Pulse();
}

// Does nothing while an object is held on the cursor. An advert that the chat filter rejects
// brings up a notice and sends neither request.
void KUiPlayerStall::StartStall() {
    if (UiGetHeldObject(nullptr)) return;
    char text[32] = {};
    m_Advertisement.GetText(text, sizeof(text), true);
    text[sizeof(text) - 1] = 0;
    if (!App().ChatFilter().CheckText(text)) {
        ShowInformation2(kAdvertRefused, static_cast<int>(std::strlen(kAdvertRefused)), false, nullptr, 0);
        return;
    }
    // The name is sent ahead of the open request, so the advert is known before the stall changes
    // state.
    CoreAction::StallName(App().Core(), text, 0);
    CoreAction::StallOpen(App().Core(), 0, 0);
}

// The mask is compared whole, so one further mode bit besides stall setup is enough to refuse the
// question.
void KUiPlayerStall::AskClear() {
    if (App().UiContext().GetModeMask() != MODE_STALL_SETUP || UiGetHeldObject(nullptr)) return;
    ShowInformation3(kAskClear, this, kConfirm, kCancel, kClearQuestion);
}

// Only button 0 clears. The mode is tested again because the stall may have left setup between the
// question and its answer.
void KUiPlayerStall::OnAnswer(WPARAM parameter, LPARAM button) {
    if (parameter != kClearQuestion || button != 0) return;
    if (App().UiContext().GetModeMask() == MODE_STALL_SETUP) CoreAction::StallRemove(App().Core(), 0, 1);
}

// Accepts clicks from the stall grid alone, during setup and with the stall not open. The item is
// then sent with a price of 0.
void KUiPlayerStall::OnItemClick(WPARAM record, LPARAM from) {
    KUiObjectDesc notified{};
    const KUiObjectDesc* item = UiNotifiedObject(record, &notified) ? &notified : nullptr;
    if (!item || WndFromLParam(from) != &m_StallBox || App().UiContext().GetModeMask() != MODE_STALL_SETUP || m_bStalling) return;
    // Works on a copy whose place is set to the own stall, whatever place the notice carried.
    KUiObjectDesc priced = *item;
    priced.nPlace = UOP_OWN_STALL;
    CoreAction::StallPrice(App().Core(), &priced, 0);
}

void KUiPlayerStall::OnClose() {
    if (UiGetHeldObject(nullptr)) return;
    CloseWindow(true);
}

// The argument is ignored and the window is always destroyed. StallOpen is sent only if the stall
// is open, the same request StartStall uses. The mode has to end before the destruction, as its id
// lives in the window.
void KUiPlayerStall::CloseWindow(bool) {
    KUiPlayerStall* stall = Existing();
    if (!stall) return;
    if (OwnStallOpen()) CoreAction::StallOpen(App().Core(), 0, 0);
    App().UiContext().EndMode(&stall->m_nModeId);
    LockItemPickup(false);
    KUiSingleton<KUiPlayerStall>::CloseWindow(true);
}

// Sets m_bStalling at once instead of waiting for the next Pulse, so UpdateData already runs with
// the new state. Both modes use the one m_nModeId, which leaves CloseWindow a single id to end.
void KUiPlayerStall::SetStallState(int state) {
    KUiPlayerStall* stall = Existing();
    if (!stall) return;
    stall->m_bStalling = state != 0;
    stall->UpdateData();
    if (state) {
        App().UiContext().BeginMode(MODE_STALL_OPEN, &stall->m_nModeId);
    } else {
        App().UiContext().BeginMode(MODE_STALL_SETUP, &stall->m_nModeId);
        // Back in setup the player needs the item window to choose goods, so it is opened if not
        // visible.
        if (!KUiItem::GetIfVisible()) KUiItem::OpenWindow();
    }
}

int KUiPlayerStall::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Key presses end here and reach neither the handlers nor the base window.
    if (uMsg == WM_KEYDOWN) return 1;
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

// SetStallState reports 1 even when no stall window exists, while UpdateData reports 0 unless the
// window is visible.
const KUiOperationTable KUiPlayerStall::kOperations = {
    UiOpEntry<UIOP(KUiPlayerStall, SetStallState)>(
     [](int state) {
         KUiPlayerStall::SetStallState(state != 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiPlayerStall, UpdateData)>(
     []() {
         KUiPlayerStall* stall = KUiPlayerStall::GetIfVisible();
         if (!stall) return 0;
         stall->UpdateData();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiPlayerStall)

// --- price box -------------------------------------------------------------------------------------

const KUiControlTable<KUiStallMarkPrice> KUiStallMarkPrice::kControls = {
    {"ObjectName", UI_MEMBER(KUiStallMarkPrice, m_ObjectName), "KWndText32"},
    {"PriceInput", UI_MEMBER(KUiStallMarkPrice, m_PriceInput), "KWndEdit32"},
    {"OkBtn", UI_MEMBER(KUiStallMarkPrice, m_OkBtn), "KWndButton"},
    {"CancelBtn", UI_MEMBER(KUiStallMarkPrice, m_CancelBtn), "KWndButton"},
};

const KUiHandlerTable<KUiStallMarkPrice> KUiStallMarkPrice::kHandlers = {
    {UI_MEMBER(KUiStallMarkPrice, m_PriceInput), WND_NOTIFY_EDIT_CHANGE, &KUiStallMarkPrice::OnTyped},
    {UI_MEMBER(KUiStallMarkPrice, m_OkBtn), WND_NOTIFY_CLICK, &KUiStallMarkPrice::OnOk},
    {UI_MEMBER(KUiStallMarkPrice, m_CancelBtn), WND_NOTIFY_CLICK, &KUiStallMarkPrice::OnCancel},
};

// MaxMoney is the highest price that can be typed. A missing or negative value becomes 0, and then
// every price is clamped to 0.
void KUiStallMarkPrice::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "MaxMoney", 0, &m_nMaxMoney);
    m_nMaxMoney = std::max(m_nMaxMoney, 0);
}

// Null outside stall setup or without a record. The record is copied because OnOk uses it long
// after this call has returned.
KUiStallMarkPrice* KUiStallMarkPrice::OpenWindow(int price, const char* name, const KUiObjectDesc* record) {
    if (App().UiContext().GetModeMask() != MODE_STALL_SETUP || !record) return nullptr;
    KUiStallMarkPrice* box = Create();
    if (!box) return nullptr;
    box->m_Record = *record;
    // The length is bounded by the price record's name field, so a name that fills its field
    // without a terminator is not read past its end.
    box->m_ObjectName.SetText(name ? name : "", name ? static_cast<int>(strnlen(name, sizeof(KUiPriceInfo::szName) - 1)) : 0);
    // Keeps OnTyped from reacting to the starting price; a negative one is shown as 0.
    box->m_bSyncing = true;
    box->m_PriceInput.SetIntText(std::max(price, 0));
    box->m_bSyncing = false;
    PlayUiSound(0);
    box->BringToTop();
    box->Show();
    WndRoot_SetFocus(&box->m_PriceInput, 0);
    return box;
}

// Showing makes the box modal and Hide undoes it in reverse order, so the two must stay paired.
void KUiStallMarkPrice::Show() {
    PlaceNearCursor(*this);
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiStallMarkPrice::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

// The flag stops the clamp's own write from calling this handler again.
void KUiStallMarkPrice::OnTyped() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    ClampTyped(m_PriceInput, m_nMaxMoney);
    m_bSyncing = false;
}

// Clamps once more before sending, so the price sent is the one left in the box: with a maximum of
// 1000, a typed 5000 goes out as 1000.
void KUiStallMarkPrice::OnOk() {
    m_bSyncing = true;
    const int price = ClampTyped(m_PriceInput, m_nMaxMoney);
    m_bSyncing = false;
    KUiObjectDesc record = m_Record;
    CoreAction::StallPrice(App().Core(), &record, price);
    CloseWindow(true);
}

// Esc and Enter can come as a key from the price box, as a window message or as a plain key press.
// All are first turned into WM_KEYDOWN with the key in uParam, so one branch decides; other keys
// are dropped.
int KUiStallMarkPrice::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_EDIT_KEY && uParam == WndToParam(&m_PriceInput)) uMsg = WM_KEYDOWN, uParam = nParam;
    else if (uMsg == WND_MSG_ESCAPE) uMsg = WM_KEYDOWN, uParam = VK_ESCAPE;
    else if (uMsg == WND_MSG_ENTER) uMsg = WM_KEYDOWN, uParam = VK_RETURN;
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_RETURN) OnOk();
        else if (uParam == VK_ESCAPE) OnCancel();
        else return 0;
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiStallMarkPrice)

// --- another player's stall ---------------------------------------------------------------------

const KUiControlTable<KUiPlayerShop> KUiPlayerShop::kControls = {
    {"Owner", UI_MEMBER(KUiPlayerShop, m_Owner), "KWndText32"},
    {"ItemBox", UI_MEMBER(KUiPlayerShop, m_ItemBox), "KWndObjectMatrix"},
    {"CloseBtn", UI_MEMBER(KUiPlayerShop, m_CloseBtn), "KWndButton"},
};

// The pickup entry names no control, so BuyItem itself checks that the click came from the goods
// grid.
const KUiHandlerTable<KUiPlayerShop> KUiPlayerShop::kHandlers = {
    {nullptr, WND_NOTIFY_OBJ_PICKUP, &KUiPlayerShop::BuyItem},
    {UI_MEMBER(KUiPlayerShop, m_CloseBtn), WND_NOTIFY_CLICK, &KUiPlayerShop::OnClose},
};

void KUiPlayerShop::OnSchemeLoaded(IIniFile&) {
    m_ItemBox.SetContainerId(UOP_OTHER_STALL);
    m_ItemBox.EnablePickup(false);
}

// Null while any UI mode is in force, the player's own stall setup included.
KUiPlayerShop* KUiPlayerShop::OpenWindow(const char* owner) {
    if (App().UiContext().GetModeMask()) return nullptr;
    KUiPlayerShop* shop = Create();
    if (!shop) return nullptr;
    shop->m_ItemBox.SetContainerId(UOP_OTHER_STALL);
    shop->m_ItemBox.EnablePickup(false);
    App().UiContext().BeginMode(MODE_OTHER_STALL, &shop->m_nModeId);
    if (KUiItem::GetIfVisible()) PlayUiSound(0);
    else KUiItem::OpenWindow();
    // Must follow the opening of the item window, since LockItemPickup does nothing when that
    // window does not exist.
    LockItemPickup(true);
    char name[32] = {};
    // Copies at most 31 characters into a zeroed buffer, so a long name is cut and still
    // terminated.
    if (owner) std::strncpy(name, owner, sizeof(name) - 1);
    shop->m_Owner.SetText(name);
    shop->UpdateData();
    shop->BringToTop();
    shop->Show();
    return shop;
}

void KUiPlayerShop::UpdateData() { UiFillGridFromRoom(m_ItemBox, LST_STALL_GOODS, UOP_OTHER_STALL); }

// Handles only clicks from the goods grid. Nothing is bought here: the confirmation box opens with
// the price found, and if no price is given the click has no effect.
void KUiPlayerShop::BuyItem(WPARAM record, LPARAM from) {
    KUiObjectDesc notified{};
    const KUiObjectDesc* item = UiNotifiedObject(record, &notified) ? &notified : nullptr;
    if (!item || WndFromLParam(from) != &m_ItemBox || !App().HasCore()) return;
    KUiObjectDesc priced = *item;
    // Set before the price query, because the same record goes to AskPrice and then to the
    // confirmation box.
    priced.nPlace = UOP_OTHER_STALL;
    KUiPriceInfo info{};
    if (AskPrice(&CoreQuery::ItemStallPrice, priced, info))
        KUiTradeConfirm::OpenWindow(&priced, &info, KUiTradeConfirm::BUY, 1);
}

// Refuses to close while an object is held on the cursor.
void KUiPlayerShop::OnClose() {
    if (UiGetHeldObject(nullptr)) return;
    CloseWindow(false);
}

// Undoes OpenWindow: tells the world library, ends the mode and frees the item window. The trade
// confirmation is closed too, so no purchase stays pending for a stall that is no longer shown.
void KUiPlayerShop::CloseWindow(bool destroy) {
    KUiPlayerShop* shop = Existing();
    if (!shop) return;
    CoreAction::StallClose(App().Core(), 0, 0);
    App().UiContext().EndMode(&shop->m_nModeId);
    LockItemPickup(false);
    KUiTradeConfirm::CloseWindow(true);
    // OnClose passes false for destroy, so the grid is emptied here instead of relying on the
    // window's destruction.
    shop->m_ItemBox.Clear();
    KUiSingleton<KUiPlayerShop>::CloseWindow(destroy);
}

int KUiPlayerShop::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // As in the own stall, key presses are consumed before the handlers.
    if (uMsg == WM_KEYDOWN) return 1;
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

// The refresh reports 0 when the window is not visible; the next OpenWindow fills the grid anyway.
const KUiOperationTable KUiPlayerShop::kOperations = {
    UiOpEntry<UIOP(KUiPlayerShop, UpdateData)>(
     []() {
         KUiPlayerShop* shop = KUiPlayerShop::GetIfVisible();
         if (!shop) return 0;
         shop->UpdateData();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiPlayerShop)
