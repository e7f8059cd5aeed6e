#include "windows/items/KUiItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/KGlobals.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "login/KUiInformation2.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "windows/items/KUiSplitItem.h"

namespace {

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

// "Giữ Shift + Chuột phải để bán nhanh vật phẩm"
const char kSellHint[] = "Gi\xF7 Shift + Chu\xE9t ph\xB6i \xAE\xD3 b\xB8n nhanh v\xCBt ph\xC8m";
// "Trạng thái này không thể sắp xếp hành trang"
const char kNoSortInMode[] = "Tr\xB9ng th\xB8i n\xB5y kh\xABng th\xD3 s\xBEp x\xD5p h\xB5nh trang";
// "Nhân vật đang khóa bảo vệ."
const char kProtectionLocked[] = "Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.";

int Modifiers() { return UiSystem()->KeyModifiers(); }
uint32_t ModeMask() { return g_UiContext.GetModeMask(); }

void ShowHint(const char* text) { ShowInformation2(text, static_cast<int>(std::strlen(text)), false, nullptr, 0); }

int Query(int id, intptr_t a = 0, intptr_t b = 0) { return g_pCoreShell ? g_pCoreShell->QueryData(id, a, b) : 0; }
int List(int id, intptr_t a = 0, intptr_t b = 0) { return g_pCoreShell ? g_pCoreShell->QueryList(id, a, b) : 0; }
int Act(int id, const KUiObjectDesc* a, const KUiObjectDesc* b) {
    return g_pCoreShell ? g_pCoreShell->DoAction(id, reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b))
                        : 0;
}

void InsertItemLink(const KUiObjectDesc& record) {
    UiWindowCall(UIOP(KUiChatBar, InsertItemLink), reinterpret_cast<intptr_t>(&record));
}

// Asks the price of an item and offers the deal in the trade confirmation.
void OfferDeal(int query, const KUiObjectDesc& record, int action) {
    KUiTradeConfirmRequest request{};
    request.object = record;
    if (!Query(query, reinterpret_cast<intptr_t>(&request.object), reinterpret_cast<intptr_t>(&request.price)))
        return;
    request.price.szName[sizeof(request.price.szName) - 1] = 0;
    request.price.szCurrency[sizeof(request.price.szCurrency) - 1] = 0;
    request.action = action;
    request.count = 1;
    UiWindowOpen(UiWindowId::KUiTradeConfirm, reinterpret_cast<intptr_t>(&request));
}

// The class-script function of an item-action mode; null for other modes.
const char* ItemActionFunction(uint32_t mask) {
    switch (mask) {
        case MODE_LOCK_ITEM: return "OnLockItem";
        case MODE_UNLOCK_ITEM: return "OnUnLockItem";
        case MODE_UPGRADE_ITEM: return "OnUpgradeItem";
        default: return nullptr;
    }
}

}  // namespace

// --- equipment cells ----------------------------------------------------------------

KUiEquipItemBox::KUiEquipItemBox() {
    AppendChild(&m_Box);
    for (KWndImage& image : m_Enhance) AppendChild(&image);
    for (KWndImage& image : m_Base) AppendChild(&image);
    m_Box.SetObjectGenre(UOD_ITEM);
    m_Box.SetContainerId(UOP_EQUIPMENT);
}

void KUiEquipItemBox::SetPart(int part) { m_nPart = std::clamp(part, 0, kEquipPartCount - 1); }

int KUiEquipItemBox::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    // The box covers the cell.
    m_Box.Init(ini, section);
    int w = 0, h = 0;
    GetSize(&w, &h);
    m_Box.SetPosition(0, 0);
    m_Box.SetSize(w, h);
    char name[64];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof(name), "%s_Enhance%d", section, i + 1);
        m_Enhance[i].Init(ini, name);
        m_Enhance[i].Hide();
    }
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof(name), "%s_Base%d", section, i + 1);
        m_Base[i].Init(ini, name);
        m_Base[i].Hide();
    }
    return 1;
}

void KUiEquipItemBox::ShowItem(const KUiObjectDesc* item) {
    for (KWndImage& image : m_Enhance) image.Hide();
    for (KWndImage& image : m_Base) image.Hide();
    if (!item || item->nKind != UOD_ITEM) {
        m_Box.Clear();
        return;
    }
    m_Box.SetObject(item->nKind, item->nIndex, item->nWidth, item->nHeight);
    KUiObjectDesc record = *item;
    record.nX = m_nPart;
    record.nY = 0;
    record.nPlace = UOP_EQUIPMENT;
    const int flags = List(LST_ITEM_PLACE_KIND, reinterpret_cast<intptr_t>(&record));
    if (flags & 2) m_Enhance[0].Show();
    if (flags & 4) m_Enhance[1].Show();
    if (flags & 8) m_Base[0].Show();
}

void KUiEquipItemBox::OnPick(WPARAM, LPARAM) {
    if (!g_UiContext.TestMode(0) || g_UiContext.TestMode(1) || UiWindowIsVisible(UiWindowId::KUiStoreBox)) return;
    KUiObjectDesc held{};
    if (WndRoot_GetHeldObject(&held)) {
        if (held.nKind != UOD_ITEM) return;
        if (held.nPlace == UOP_EQUIPMENT && held.nX == m_nPart) {
            Act(ACT_TAKE_ITEM, nullptr, &held);
        } else {
            const KUiObjectDesc to{UOD_ITEM, held.nIndex, m_nPart, 0, held.nWidth, held.nHeight, UOP_EQUIPMENT};
            Act(ACT_PUT_ITEM, &held, &to);
        }
        return;
    }
    KUiObjectDesc cell{};
    if (!m_Box.GetObject(&cell)) return;
    const KUiObjectDesc record{cell.nKind, cell.nIndex, m_nPart, 0, cell.nWidth, cell.nHeight, UOP_EQUIPMENT};
    if (Modifiers() & kModControl) InsertItemLink(record);
    else Act(ACT_TAKE_ITEM, &record, nullptr);
}

void KUiEquipItemBox::OnLockedClick() {
    KUiObjectDesc cell{};
    if (!m_Box.GetObject(&cell)) return;
    const KUiObjectDesc record{cell.nKind, cell.nIndex, m_nPart, 0, cell.nWidth, cell.nHeight, UOP_EQUIPMENT};
    const uint32_t mask = ModeMask();
    if (mask == MODE_REPAIR) {
        OfferDeal(QRY_ITEM_REPAIR_COST, record, 2);
    } else if (mask == MODE_LOCK_ITEM || mask == MODE_UNLOCK_ITEM) {
        if (KUiItem* item = KUiItem::Existing()) item->CallClassScript(ItemActionFunction(mask), record.nIndex, 0);
    }
}

int KUiEquipItemBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_OBJ_CHANGED: OnPick(uParam, nParam); return 0;
        case WND_NOTIFY_OBJ_PICKUP: OnLockedClick(); return 0;
        case WND_NOTIFY_OBJ_RCLICK: return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

// --- equipment page -------------------------------------------------------------------

void KUiEquip::UpdateData() {
    m_PetBox.Clear();
    const int pet = Query(QRY_PLAYER_FIELD_85);
    if (pet > 0) m_PetBox.SetObject(UOD_VIEW_EQUIP_ITEM, pet, 0, 0);
    for (KUiEquipItemBox& cell : m_Cells) cell.ShowItem(nullptr);
    std::vector<KUiObjectDesc> worn;
    UiQueryRoomObjects(LST_EQUIPMENT, UOP_EQUIPMENT, false, true, worn);
    for (const KUiObjectDesc& item : worn)
        if (item.nX >= 0 && item.nX < kEquipPartCount) m_Cells[item.nX].ShowItem(&item);
}

int KUiEquip::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_OBJ_PICKUP) return 0;
    if (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_BtnClose)) {
        Hide();
        if (m_pToggle) m_pToggle->CheckButton(false);
        if (KUiItem* item = KUiItem::Existing()) item->WndProc(WND_NOTIFY_CLICK, WndToParam(&m_BtnClose), 0);
        return 0;
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// --- class-script buttons ---------------------------------------------------------------

int KUiPersonalBag::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg != WND_NOTIFY_CLICK) return KWndWindow::WndProc(uMsg, uParam, nParam);
    if (ModeMask() != 0 || !g_pCoreShell) return 0;
    if (uParam == WndToParam(&m_BtnOpenShop)) CallClassScript("OnOpenShop", 0, 0);
    else if (uParam == WndToParam(&m_BtnOpenStoreBox)) CallClassScript("OnOpenStoreBox", 0, 0);
    else if (uParam == WndToParam(&m_BtnExchangeWeight)) CallClassScript("OnExchangeWeight", 0, 0);
    return 0;
}

// --- the window -----------------------------------------------------------------------------

#define ROW(i)                                                                                   \
    {"DisableImg_" #i, UI_MEMBER(KUiItem, m_RowShadow[i]), "KWndShadow"},                        \
    {                                                                                            \
        "DisableImg_" #i, UI_MEMBER(KUiItem, m_RowBtn[i]), "KWndButton"                          \
    }
#define PART(i)                                                                                  \
    {                                                                                            \
        kEquipPartSections[i], UI_MEMBER(KUiItem, m_Equip.m_Cells[i]), "KUiEquipItemBox",        \
            UI_MEMBER(KUiItem, m_Equip)                                                          \
    }

const KUiControlTable<KUiItem> KUiItem::kControls = {
    {"BtnPage_0", UI_MEMBER(KUiItem, m_BtnPage[0]), "KWndButton"},
    {"BtnPage_1", UI_MEMBER(KUiItem, m_BtnPage[1]), "KWndButton"},
    {"ItemBox", UI_MEMBER(KUiItem, m_ItemBox), "KWndObjectMatrix"},
    {"ExtItemBox", UI_MEMBER(KUiItem, m_ExtItemBox), "KWndObjectMatrix"},
    ROW(0), ROW(1), ROW(2), ROW(3), ROW(4), ROW(5), ROW(6),
    {"Personal_Main", UI_MEMBER(KUiItem, m_Personal), "KUiPersonalBag"},
    {"Personal_BtnOpenShop", UI_MEMBER(KUiItem, m_Personal.m_BtnOpenShop), "KWndButton",
     UI_MEMBER(KUiItem, m_Personal)},
    {"Personal_BtnOpenStoreBox", UI_MEMBER(KUiItem, m_Personal.m_BtnOpenStoreBox), "KWndButton",
     UI_MEMBER(KUiItem, m_Personal)},
    {"Personal_BtnExchangeWeight", UI_MEMBER(KUiItem, m_Personal.m_BtnExchangeWeight), "KWndButton",
     UI_MEMBER(KUiItem, m_Personal)},
    {"BtnEquip", UI_MEMBER(KUiItem, m_BtnEquip), "KWndButton"},
    {"Money", UI_MEMBER(KUiItem, m_Money), "KWndText80"},
    {"BindMoney", UI_MEMBER(KUiItem, m_BindMoney), "KWndText80"},
    {"Weight", UI_MEMBER(KUiItem, m_Weight), "KWndText80"},
    {"BtnDiscardLock", UI_MEMBER(KUiItem, m_BtnDiscardLock), "KWndButton"},
    {"MarkPriceBtn", UI_MEMBER(KUiItem, m_BtnMarkPrice), "KWndButton"},
    {"ClearStoreBtn", UI_MEMBER(KUiItem, m_BtnClearStore), "KWndButton"},
    {"CloseBtn", UI_MEMBER(KUiItem, m_BtnClose), "KWndButton"},
    {"Equip", UI_MEMBER(KUiItem, m_Equip), "KUiEquip"},
    {"EquipShadow", UI_MEMBER(KUiItem, m_Equip.m_Shadow), "KWndImage", UI_MEMBER(KUiItem, m_Equip)},
    PART(0), PART(1), PART(2), PART(3), PART(4), PART(5), PART(6), PART(7), PART(8),
    PART(9), PART(10), PART(11), PART(12), PART(13), PART(14), PART(15), PART(16),
    {"PetObjBox", UI_MEMBER(KUiItem, m_Equip.m_PetBg), "KWndImage", UI_MEMBER(KUiItem, m_Equip)},
    {"PetObjBox", UI_MEMBER(KUiItem, m_Equip.m_PetBox), "KWndObjectBox", UI_MEMBER(KUiItem, m_Equip)},
    {"BtnEquipClose", UI_MEMBER(KUiItem, m_Equip.m_BtnClose), "KWndButton", UI_MEMBER(KUiItem, m_Equip)},
};
#undef ROW
#undef PART

// The grids name themselves in lParam of their object notifications, so
// those are dispatched by WndProc.
const KUiHandlerTable<KUiItem> KUiItem::kHandlers = {
    {nullptr, WND_NOTIFY_CLICK, &KUiItem::OnButton},
};

KUiItem::KUiItem() {
    m_ItemBox.SetContainerId(UOP_BAG);
    m_ExtItemBox.SetContainerId(UOP_EXT_BAG);
    for (int part = 0; part < kEquipPartCount; ++part) m_Equip.m_Cells[part].SetPart(part);
    m_Equip.m_PetBox.EnablePickup(false);
    m_Equip.m_pToggle = &m_BtnEquip;
}

KUiItem::~KUiItem() {
    if (m_nModeId) g_UiContext.EndMode(&m_nModeId);
}

void KUiItem::OnSchemeLoaded(IIniFile&) {
    m_ExtItemBox.Hide();
    m_ExtItemBox.Enable(0);
    for (int i = 0; i < kExtRows; ++i) {
        m_RowShadow[i].Hide();
        m_RowBtn[i].Hide();
    }
    for (int part = 0; part < kEquipPartCount; ++part)
        m_Equip.m_Cells[part].Enable(UiEquipPartTakesInput(part) ? 1 : 0);
    m_Equip.m_PetBox.EnablePickup(false);
    m_nPage = 0;
    m_ItemBox.Show();
    // The figure behind the cells follows the character's build and sex.
    KUiRoleBasics basics{};
    if (Query(QRY_PLAYER_BASE_INFO, reinterpret_cast<intptr_t>(&basics))) {
        const int figure = basics.byClass;
        int frame = 0;
        if (figure >= 1 && figure <= 3) frame = (figure - 1) * 2 + (basics.byFemale == 0 ? 1 : 0);
        m_Equip.m_Shadow.SetFrame(frame);
    }
}

KUiItem* KUiItem::OpenWindow() {
    const bool fresh = Existing() == nullptr;
    KUiItem* window = Create();
    if (fresh) {
        window->m_nPage = 0;
        window->m_nRowOver = window->m_nRowClicked = -1;
    }
    window->ShowEquipPage(window->m_bEquipWanted);
    PlayUiSound(0);
    window->UpdateMoney();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiItem::CloseWindow(bool destroy) {
    KUiItem* window = Existing();
    if (!window || g_UiContext.TestMode(1)) return;
    if (window->m_nModeId) {
        g_UiContext.EndMode(&window->m_nModeId);
        window->LockPickup(false);
    }
    window->m_Equip.Hide();
    KUiSingleton<KUiItem>::CloseWindow(destroy);
}

void KUiItem::ShowEquipPage(bool show) {
    if (show) {
        m_Equip.Show();
        m_Equip.UpdateData();
    } else {
        m_Equip.Hide();
    }
    m_BtnEquip.CheckButton(show);
}

void KUiItem::UpdateMoneyTexts() {
    const int64_t money = Query(QRY_MONEY), bound = Query(QRY_BOUND_MONEY);
    if (money != m_nMoney) {
        m_nMoney = money;
        m_Money.SetMoneyText(money, "");
    }
    if (bound != m_nBindMoney) {
        m_nBindMoney = bound;
        m_BindMoney.SetMoneyText(bound, "");
    }
}

void KUiItem::UpdateMoney() {
    m_nMoney = m_nBindMoney = -1;
    UpdateMoneyTexts();
    m_nWeight[0] = m_nWeight[1] = 0;
    m_Weight.SetFractionText(0, 0, '/');
    UiFillGridFromRoom(m_ItemBox, LST_BAG, UOP_BAG);
    UiFillGridFromRoom(m_ExtItemBox, LST_EXT_BAG, UOP_EXT_BAG);
    m_BtnPage[0].CheckButton(m_nPage == 0);
    m_BtnPage[1].CheckButton(m_nPage == 1);
    if (m_Equip.IsVisible()) m_Equip.UpdateData();
}

void KUiItem::UpdateBagRoom(const KUiObjectDesc* record, bool added) {
    if (!record) {
        UpdateMoney();
        return;
    }
    KWndObjectMatrix* grid = record->nPlace == UOP_BAG       ? &m_ItemBox
                             : record->nPlace == UOP_EXT_BAG ? &m_ExtItemBox
                                                             : nullptr;
    if (!grid) return;
    if (added) grid->AddObjects(record, 1);
    else grid->RemoveObject(*record);
    PlayUiSound(3);
}

void KUiItem::UpdateEquipRoom(const KUiObjectDesc* record, bool added) {
    if (!record || record->nX < 0 || record->nX >= kEquipPartCount) return;
    m_Equip.m_Cells[record->nX].ShowItem(added ? record : nullptr);
}

void KUiItem::ShowRows(int from) {
    from = std::clamp(from, 0, kExtRows);
    for (int i = 0; i < kExtRows; ++i) {
        const bool closed = i >= from;
        if (closed) {
            m_RowShadow[i].Show();
            m_RowBtn[i].Show();
            m_RowBtn[i].Enable(1);
        } else {
            m_RowShadow[i].Hide();
            m_RowBtn[i].Hide();
        }
    }
}

void KUiItem::SetExtBagRows(int n) {
    if (m_nPage == 1) ShowRows(n);
    m_nRowOver = m_nRowClicked = -1;
}

void KUiItem::ShowMessage(const char* text) {
    if (!text) return;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    const int length = TEncodeText(buffer, static_cast<int>(std::strlen(buffer)));
    if (length > 0) ShowInformation2(buffer, length, true, this, 1);
}

void KUiItem::SetItemActionMode(int kind) {
    static constexpr uint32_t kModes[] = {MODE_LOCK_ITEM, MODE_UNLOCK_ITEM, MODE_UPGRADE_ITEM};
    if (kind >= 1 && kind <= 3) g_UiContext.BeginMode(kModes[kind - 1], &m_nModeId);
    LockPickup(true);
}

void KUiItem::LockPickup(bool locked) {
    m_ItemBox.EnablePickup(!locked);
    m_ExtItemBox.EnablePickup(!locked);
    for (KUiEquipItemBox& cell : m_Equip.m_Cells) cell.EnablePickup(!locked);
    m_BtnClearStore.Enable(locked ? 0 : 1);
}

KWndObjectMatrix* KUiItem::GridOf(KWndWindow* window) {
    if (window == &m_ItemBox) return &m_ItemBox;
    if (window == &m_ExtItemBox) return &m_ExtItemBox;
    return nullptr;
}

bool KUiItem::OpenSplit(const KUiObjectDesc& record) {
    if (!g_UiContext.TestMode(4)) return false;
    KUiObjectDesc item = record;
    KUiPriceInfo info{};
    if (!List(LST_IS_STACKABLE, reinterpret_cast<intptr_t>(&item), reinterpret_cast<intptr_t>(&info))) return false;
    if (info.nPrice < 2) return false;
    return KUiSplitItem::OpenWindow(&record, info.nPrice - 1) != nullptr;
}

// A left press in a bag grid: put the held item down, or take, link or
// split the pressed one.
void KUiItem::OnGridPick(WPARAM uParam, LPARAM nParam) {
    const auto* from = reinterpret_cast<const KUiCellRef*>(uParam);
    const auto* to = reinterpret_cast<const KUiCellRef*>(nParam);
    KWndObjectMatrix* grid = GridOf(to ? to->window : from ? from->window : nullptr);
    if (!grid || !g_pCoreShell) return;
    const bool tradeOnly = g_UiContext.TestMode(1) != 0;
    if (!g_UiContext.TestMode(0) && !tradeOnly) return;
    if (Query(QRY_FORGE_BUSY)) return;
    const int place = PlaceOf(grid);
    KUiObjectDesc held{};
    if (WndRoot_GetHeldObject(&held)) {
        if (held.nKind != UOD_ITEM) {
            WndRoot_ClearHeldObject();
            return;
        }
        if (!to) return;
        if (held.nPlace == place && (tradeOnly || (to->x == held.nX && to->y == held.nY))) {
            Act(ACT_TAKE_ITEM, nullptr, &held);
            return;
        }
        if (tradeOnly) return;
        const KUiObjectDesc target{UOD_ITEM, held.nIndex, to->x, to->y, held.nWidth, held.nHeight, place};
        Act(ACT_PUT_ITEM, &held, &target);
        return;
    }
    if (!from) return;
    KUiObjectDesc record{};
    if (!grid->GetObjectAt(&record, from->x, from->y) || record.nKind != UOD_ITEM) return;
    record.nPlace = place;
    const int modifiers = Modifiers();
    if (modifiers & kModControl) {
        InsertItemLink(record);
        return;
    }
    if ((modifiers & kModShift) && OpenSplit(record)) return;
    Act(ACT_TAKE_ITEM, &record, nullptr);
}

void KUiItem::OnGridRightClick(WPARAM uParam, LPARAM nParam) {
    KWndObjectMatrix* grid = GridOf(WndFromParam(static_cast<WPARAM>(nParam)));
    const auto* object = reinterpret_cast<const KUiObjectDesc*>(uParam);
    if (!grid || !object || object->nKind != UOD_ITEM) return;
    KUiObjectDesc record = *object;
    record.nPlace = PlaceOf(grid);
    switch (ModeMask()) {
        case 0:
            if (!QuickMove(record, 2) && ModeMask() == 0 && g_pCoreShell)
                g_pCoreShell->ItemOperation(1, &record, record.nPlace);
            break;
        case MODE_TRADE:
            if (UiWindowExists(UiWindowId::KUiTrade) || UiWindowExists(UiWindowId::KUiGambling)) QuickMove(record, 3);
            break;
        case MODE_SHOP:
            if (Modifiers() & kModShift) {
                if (g_pCoreShell)
                    g_pCoreShell->DoAction(ACT_SHOP_SELL, reinterpret_cast<intptr_t>(&record), 1);
            } else {
                ShowHint(kSellHint);
            }
            break;
        case MODE_GIVE_COMBINE:
            if (UiWindowIsVisible(UiWindowId::KUiGiveItem)) QuickMove(record, 4);
            else if (UiWindowIsVisible(UiWindowId::KUiCombineItem)) QuickMove(record, 5);
            break;
        case MODE_STORAGE:
            if (UiWindowIsVisible(UiWindowId::KUiStoreBox)) QuickMove(record, 1);
            break;
        default: break;
    }
}

int KUiItem::QuickMove(const KUiObjectDesc& record, int target) {
    if (WndRoot_GetHeldObject(nullptr) || record.nKind != UOD_ITEM || !g_pCoreShell) return 0;
    KUiObjectDesc item = record;
    KUiObjectDesc found = record;
    auto ask = [&](int list) {
        return List(list, reinterpret_cast<intptr_t>(&found), reinterpret_cast<intptr_t>(&item)) != 0;
    };
    // The item leaves the bag grid at once when the world took it.
    auto leave = [&](int ok) {
        if (!ok) return;
        if (KWndObjectMatrix* grid = record.nPlace == UOP_EXT_BAG ? &m_ExtItemBox
                                     : record.nPlace == UOP_BAG   ? &m_ItemBox
                                                                  : nullptr)
            grid->RemoveObject(record);
    };
    switch (target) {
        case 1:
            if (!ask(LST_FREE_REPOSITORY_CELL)) return 0;
            Act(ACT_PUT_ITEM, &item, &found);
            return 1;
        case 2:
            if (!ask(LST_EQUIP_PART_OF)) return 0;
            Act(ACT_PUT_ITEM, &item, &found);
            return 1;
        case 3:
            if (!ask(LST_FREE_ROOM7_CELL)) return 0;
            leave(Act(ACT_TRADE_ITEM, &found, nullptr));
            return 1;
        case 4:
            if (!ask(LST_FREE_ROOM9_CELL)) return 0;
            leave(Act(ACT_FORGE_PUT_ITEM, &found, nullptr));
            return 1;
        case 5:
            if (Query(QRY_FORGE_BUSY) || !ask(LST_FREE_ROOM10_CELL)) return 0;
            leave(Act(ACT_FORGE_PUT_ITEM, &found, nullptr));
            return 1;
        default: return 0;
    }
}

void KUiItem::OnLockedClick(WPARAM uParam, LPARAM nParam) {
    KWndObjectMatrix* grid = GridOf(WndFromParam(static_cast<WPARAM>(nParam)));
    const auto* object = reinterpret_cast<const KUiObjectDesc*>(uParam);
    if (!grid || !object || object->nKind != UOD_ITEM) return;
    KUiObjectDesc record = *object;
    record.nPlace = PlaceOf(grid);
    const uint32_t mask = ModeMask();
    switch (mask) {
        case MODE_SHOP: OfferDeal(QRY_ITEM_PRICE_INFO, record, 1); break;
        case MODE_REPAIR: OfferDeal(QRY_ITEM_REPAIR_COST, record, 2); break;
        case MODE_LOCK_ITEM:
        case MODE_UNLOCK_ITEM:
        case MODE_UPGRADE_ITEM: CallClassScript(ItemActionFunction(mask), record.nIndex, 0); break;
        default: break;
    }
}

void KUiItem::SelectPage(int page) {
    m_BtnPage[0].CheckButton(false);
    m_BtnPage[1].CheckButton(false);
    if (page != m_nPage) {
        if (page == 0) {
            for (int i = 0; i < kExtRows; ++i) {
                m_RowShadow[i].Hide();
                m_RowBtn[i].Hide();
            }
            m_ExtItemBox.Enable(0);
            m_ExtItemBox.Hide();
            m_ItemBox.Show();
        } else {
            m_ItemBox.Hide();
            m_ExtItemBox.Enable(1);
            m_ExtItemBox.Show();
            ShowRows(Query(QRY_EXT_BAG_ROWS));
        }
        m_nPage = page;
    }
    m_BtnPage[page].CheckButton(true);
}

void KUiItem::StartSort() {
    if (ModeMask() != 0) {
        ShowHint(kNoSortInMode);
        return;
    }
    if (Query(QRY_IS_LOCKED)) {
        ShowHint(kProtectionLocked);
        return;
    }
    if (KWndObjectMatrix::IsSorting()) return;
    LockPickup(true);
    m_BtnPage[0].Enable(0);
    m_BtnPage[1].Enable(0);
    m_bSorting = true;
    (m_nPage == 0 ? m_ItemBox : m_ExtItemBox).SortObjects();
}

void KUiItem::OnSorted() {
    m_BtnClearStore.Enable(1);
    m_BtnPage[0].Enable(1);
    m_BtnPage[1].Enable(1);
    m_bSorting = false;
    if (ModeMask() == 0) LockPickup(false);
}

void KUiItem::OnButton(WPARAM uParam, LPARAM) {
    KWndWindow* sender = WndFromParam(uParam);
    if (sender == &m_BtnClose) {
        CloseWindow(false);
    } else if (sender == &m_BtnEquip) {
        m_bEquipWanted = !m_Equip.IsVisible();
        ShowEquipPage(m_bEquipWanted);
    } else if (sender == &m_Equip.m_BtnClose) {
        m_bEquipWanted = false;
    } else if (sender == &m_BtnDiscardLock) {
        if (g_pCoreShell)
            g_pCoreShell->ItemOperation(
                5, reinterpret_cast<KUiObjectDesc*>(static_cast<intptr_t>(m_BtnDiscardLock.IsButtonChecked())), 0);
    } else if (sender == &m_BtnMarkPrice) {
        if (!UiWindowIsVisible(UiWindowId::KUiPlayerStall)) UiWindowOpen(UiWindowId::KUiPlayerStall);
    } else if (sender == &m_BtnPage[0] || sender == &m_BtnPage[1]) {
        SelectPage(sender == &m_BtnPage[0] ? 0 : 1);
    } else if (sender == &m_BtnClearStore) {
        StartSort();
    } else {
        for (int i = 0; i < kExtRows; ++i)
            if (sender == &m_RowBtn[i]) {
                m_nRowClicked = i;
                CallClassScript("OnClickBtnBox", i, 0);
            }
    }
}

int KUiItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_OBJ_CHANGED: OnGridPick(uParam, nParam); return 0;
        case WND_NOTIFY_OBJ_RCLICK: OnGridRightClick(uParam, nParam); return 0;
        case WND_NOTIFY_OBJ_PICKUP: OnLockedClick(uParam, nParam); return 0;
        case WND_NOTIFY_OBJS_SORTED: OnSorted(); return 0;
        case WND_NOTIFY_RESULT:
            if (uParam == 1 && nParam != 0) CallClassScript("OnBuyExtBag", m_nRowClicked, 0);
            return 0;
        case WND_NOTIFY_BUTTON_OVER:
        case WND_NOTIFY_MOUSE_LEAVE:
            for (int i = 0; i < kExtRows; ++i)
                if (uParam == WndToParam(&m_RowBtn[i])) {
                    if (uMsg == WND_NOTIFY_BUTTON_OVER) {
                        m_nRowOver = i;
                    } else {
                        m_nRowOver = -1;
                        m_RowShadow[i].Show();
                    }
                    return 0;
                }
            break;
        default: break;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiItem::Pulse() {
    UpdateMoneyTexts();
    m_BtnDiscardLock.CheckButton(List(LST_35) != 0);
    const int carried = Query(QRY_22), limit = Query(QRY_23);
    if (carried != m_nWeight[0] || limit != m_nWeight[1]) {
        m_nWeight[0] = carried;
        m_nWeight[1] = limit;
        char text[32];
        std::snprintf(text, sizeof(text), "%d%c%d", carried, '/', limit);
        m_Weight.SetText(text);
    }
    if (++m_nFrame % 3 != 0) return;
    if (Query(QRY_EXT_BAG_ROWS) == 0) {
        const int frames = std::max(m_BtnPage[1].GetFrameCount(), 1);
        m_BtnPage[1].SetFrame((m_BtnPage[1].GetFrame() + 1) % frames);
    }
    if (m_nRowOver >= 0 && m_nRowOver < kExtRows) {
        KWndShadow& shadow = m_RowShadow[m_nRowOver];
        if (shadow.IsVisible()) shadow.Hide();
        else shadow.Show();
    }
    if (m_bSorting && KWndObjectMatrix::IsSorting()) (m_nPage == 0 ? m_ItemBox : m_ExtItemBox).SortObjects();
}

const KUiOperationTable KUiItem::kOperations = {
    {UIOP(KUiItem, LoadScheme),
     [](intptr_t folder, intptr_t) {
         if (folder) KUiItem::LoadScheme(reinterpret_cast<const char*>(folder));
         return 1;
     }},
    // Notification 53: the extension bag's open rows.
    {UIOP(KUiItem, OnNotify),
     [](intptr_t rows, intptr_t) {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         window->SetExtBagRows(static_cast<int>(std::clamp<intptr_t>(rows, 0, kExtRows)));
         return 1;
     }},
    {UIOP(KUiItem, SetItemActionMode),
     [](intptr_t kind, intptr_t) {
         KUiItem* window = KUiItem::Existing();
         if (!window) return 0;
         window->SetItemActionMode(static_cast<int>(std::clamp<intptr_t>(kind, 0, 4)));
         return 1;
     }},
    {UIOP(KUiItem, ShowMessage),
     [](intptr_t text, intptr_t) {
         KUiItem* window = KUiItem::Existing();
         if (!window || !text) return 0;
         window->ShowMessage(reinterpret_cast<const char*>(text));
         return 1;
     }},
    {UIOP(KUiItem, UpdateBagRoom),
     [](intptr_t record, intptr_t added) {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         window->UpdateBagRoom(reinterpret_cast<const KUiObjectDesc*>(record), added != 0);
         return 1;
     }},
    {UIOP(KUiItem, UpdateEquipRoom),
     [](intptr_t record, intptr_t added) {
         KUiItem* window = KUiItem::Existing();
         if (!window) return 0;
         window->UpdateEquipRoom(reinterpret_cast<const KUiObjectDesc*>(record), added != 0);
         return 1;
     }},
    {UIOP(KUiItem, UpdateMoney),
     [](intptr_t, intptr_t) {
         KUiItem* window = KUiItem::GetIfVisible();
         if (!window) return 0;
         window->UpdateMoney();
         return 1;
     }},
};

UI_DEFINE_WINDOW(KUiItem)
