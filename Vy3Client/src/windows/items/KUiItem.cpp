/*
 * Runs the item window: the bag and the extension bag as two pages sharing one place, the
 * equipment page, and the money and weight texts. OpenWindow refills everything through
 * UpdateMoney; later UpdateBagRoom and UpdateEquipRoom apply single changes, while Pulse polls
 * money, weight and the drop lock. Item modes and sorting both stop pickup through LockPickup, so
 * whichever ends must leave the other's lock in place. Extension rows not yet open are covered by
 * a shadow and a button, whose click goes to the class script.
 */
#include "windows/items/KUiItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItemShared.h"

using namespace itemwin;

namespace {

// "Trạng thái này không thể sắp xếp hành trang"
const char kNoSortInMode[] = "Tr\xB9ng th\xB8i n\xB5y kh\xABng th\xD3 s\xBEp x\xD5p h\xB5nh trang";
// "Nhân vật đang khóa bảo vệ."
const char kProtectionLocked[] = "Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.";

}  // namespace

// --- the window -----------------------------------------------------------------------------

#define ROW(i)                                                                                   \
    {"DisableImg_" #i, UI_MEMBER(KUiItem, m_RowShadow[i]), "KWndShadow"},                        \
    {                                                                                            \
        "DisableImg_" #i, UI_MEMBER(KUiItem, m_RowBtn[i]), "KWndButton"                          \
    }
// The fourth field names the control's parent, here the equipment page, so the cells show and hide
// with it.
#define PART(i)                                                                                  \
    {                                                                                            \
        kEquipPartSections[i], UI_MEMBER(KUiItem, m_Equip.m_Cells[i]), "KUiEquipItemBox",        \
            UI_MEMBER(KUiItem, m_Equip)                                                          \
    }

// Two controls can read one section: DisableImg_n serves a row's shadow and its button, PetObjBox
// the picture and the object box, so editing the section changes both. Rows and parts are listed
// by hand and must be kept in step with kExtRows and kEquipPartCount.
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
    // A cell's index and its part number are the same, which UpdateEquipRoom and
    // KUiEquip::UpdateData rely on when they index m_Cells by nX.
    for (int part = 0; part < kEquipPartCount; ++part) m_Equip.m_Cells[part].SetPart(part);
    m_Equip.m_PetBox.EnablePickup(false);
    m_Equip.m_pToggle = &m_BtnEquip;
}

KUiItem::~KUiItem() {
    // The mode is tied to the address of m_nModeId, so it has to end before this object goes.
    if (m_nModeId) App().UiContext().EndMode(&m_nModeId);
}

// Puts the window back on the bag page, with the extension grid off and its row covers hidden,
// whatever the scheme left visible.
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
    if (CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0)) {
        const int figure = basics.byClass;
        int frame = 0;
        // Classes 1 to 3 have two frames each, female first: class 1 gives 0 or 1, and a male of
        // class 3 gives (3 - 1) * 2 + 1 = 5. Any other class gets frame 0.
        if (figure >= 1 && figure <= 3) frame = (figure - 1) * 2 + (basics.byFemale == 0 ? 1 : 0);
        m_Equip.m_Shadow.SetFrame(frame);
    }
}

KUiItem* KUiItem::OpenWindow() {
    // Asked before Create, after which a new window could not be told from one that was only
    // hidden.
    const bool fresh = Existing() == nullptr;
    KUiItem* window = Create();
    if (!window) return nullptr;
    if (fresh) {
        window->m_nPage = 0;
        window->m_nRowOver = window->m_nRowClicked = -1;
    }
    // CloseWindow hides the equipment page without touching m_bEquipWanted, so the page returns
    // here if it was open before.
    window->ShowEquipPage(window->m_bEquipWanted);
    PlayUiSound(0);
    window->UpdateMoney();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiItem::CloseWindow(bool destroy) {
    KUiItem* window = Existing();
    // Closing is refused while TestMode(1) holds, so callers cannot count on the window being gone
    // afterwards.
    if (!window || App().UiContext().TestMode(1)) return;
    // An item mode ends with the window, and pickup is given back; otherwise a hidden window would
    // reopen with its grids still locked.
    if (window->m_nModeId) {
        App().UiContext().EndMode(&window->m_nModeId);
        window->LockPickup(false);
    }
    window->m_Equip.Hide();
    KUiSingleton<KUiItem>::CloseWindow(destroy);
}

void KUiItem::ShowEquipPage(bool show) {
    if (show) {
        m_Equip.Show();
        // Refilled at each showing because UpdateMoney skips the page while it is hidden.
        m_Equip.UpdateData();
    } else {
        m_Equip.Hide();
    }
    m_BtnEquip.CheckButton(show);
}

// Runs at every Pulse, so a text is rewritten only when its amount differs from the one last
// shown.
void KUiItem::UpdateMoneyTexts() {
    const int64_t money = CoreQuery::Money(App().Core(), 0, 0), bound = CoreQuery::BoundMoney(App().Core(), 0, 0);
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
    // -1 stands for nothing shown yet, so even an amount of 0 counts as a change and gets written.
    m_nMoney = m_nBindMoney = -1;
    UpdateMoneyTexts();
    // The weight reads 0/0 until the next Pulse; if the true values are 0 and 0, that text is
    // already right.
    m_nWeight[0] = m_nWeight[1] = 0;
    m_Weight.SetFractionText(0, 0, '/');
    UiFillGridFromRoom(m_ItemBox, LST_BAG, UOP_BAG);
    UiFillGridFromRoom(m_ExtItemBox, LST_EXT_BAG, UOP_EXT_BAG);
    m_BtnPage[0].CheckButton(m_nPage == 0);
    m_BtnPage[1].CheckButton(m_nPage == 1);
    if (m_Equip.IsVisible()) m_Equip.UpdateData();
}

// Applies one item put into or taken out of a bag, with a sound. A null record means that
// everything is to be read again, and a record for any place but the two bags is ignored.
void KUiItem::UpdateBagRoom(const KUiObjectDesc* record, bool added) {
    if (!record) {
        UpdateMoney();
        return;
    }
    KWndObjectMatrix* grid = record->nPlace == UOP_BAG       ? &m_ItemBox
                             : record->nPlace == UOP_EXT_BAG ? &m_ExtItemBox
                                                             : nullptr;
    if (!grid) return;
    if (added) UiAddObjects(*grid, record, 1);
    else UiRemoveObject(*grid, *record);
    PlayUiSound(3);
}

void KUiItem::UpdateEquipRoom(const KUiObjectDesc* record, bool added) {
    // nX is the part number and indexes m_Cells, so it is checked here. Unlike in UpdateBagRoom, a
    // null record does nothing.
    if (!record || record->nX < 0 || record->nX >= kEquipPartCount) return;
    m_Equip.m_Cells[record->nX].ShowItem(added ? record : nullptr);
}

// Here from is the number of open rows: 2 leaves rows 0 and 1 free and covers the others. A
// negative number covers all rows, and kExtRows or more covers none.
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
    // On the bag page the covers stay hidden; SelectPage asks for the row count itself when the
    // extension page is opened.
    if (m_nPage == 1) ShowRows(n);
    // The row pointed at may just have been opened, and Pulse would go on blinking a shadow over
    // it if it stayed remembered.
    m_nRowOver = m_nRowClicked = -1;
}

void KUiItem::ShowMessage(const char* text) {
    if (!text) return;
    char buffer[512];
    // Text over 511 bytes is cut before encoding, which then works in place; if nothing is left,
    // no box appears.
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    const int length = TEncodeText(buffer, static_cast<int>(std::strlen(buffer)));
    if (length > 0) ShowInformation2(buffer, length, true, this, 1);
}

void KUiItem::SetItemActionMode(int kind) {
    static constexpr uint32_t kModes[] = {MODE_LOCK_ITEM, MODE_UNLOCK_ITEM, MODE_UPGRADE_ITEM};
    // Kinds count from 1 and the table from 0, so kind 3 begins MODE_UPGRADE_ITEM. The mode's id
    // is kept in m_nModeId for CloseWindow and the destructor to end.
    if (kind >= 1 && kind <= 3) App().UiContext().BeginMode(kModes[kind - 1], &m_nModeId);
    LockPickup(true);
}

// Covers both grids and all equipment cells, whichever page is showing. The sort button goes with
// them, so a sort cannot be started while pickup is locked.
void KUiItem::LockPickup(bool locked) {
    m_ItemBox.EnablePickup(!locked);
    m_ExtItemBox.EnablePickup(!locked);
    for (KUiEquipItemBox& cell : m_Equip.m_Cells) cell.EnablePickup(!locked);
    m_BtnClearStore.Enable(locked ? 0 : 1);
}


// Takes only 0 or 1, since page indexes m_BtnPage. The buttons are set even when the page does not
// change, so clicking the current page's button leaves it checked.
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
            // The row count is read at each opening of the page, which picks up changes that came
            // while the bag page was showing.
            ShowRows(CoreQuery::ExtBagRows(App().Core(), 0, 0));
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
    if (CoreQuery::IsLocked(App().Core(), 0, 0)) {
        ShowHint(kProtectionLocked);
        return;
    }
    // IsSorting belongs to the class and not to one grid, so a sort under way in another grid also
    // stops this one from starting.
    if (KWndObjectMatrix::IsSorting()) return;
    LockPickup(true);
    // The pages must not change during a sort: Pulse goes on with the grid that m_nPage names, and
    // a switch would move it to the other one.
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
    // A mode may have begun while the sort ran; its lock on pickup then has to stay.
    if (ModeMask() == 0) LockPickup(false);
}

void KUiItem::OnButton(WPARAM uParam, LPARAM) {
    KWndWindow* sender = WndFromParam(uParam);
    if (sender == &m_BtnClose) {
        CloseWindow(false);
    } else if (sender == &m_BtnEquip) {
        // Goes by what is visible now, so the button still toggles correctly after the page was
        // closed by its own button.
        m_bEquipWanted = !m_Equip.IsVisible();
        ShowEquipPage(m_bEquipWanted);
    } else if (sender == &m_Equip.m_BtnClose) {
        // The page has already hidden itself and unchecked the toggle in KUiEquip::WndProc; only
        // the wish to see it is left to clear.
        m_bEquipWanted = false;
    } else if (sender == &m_BtnDiscardLock) {
        if (App().HasCore()) App().Core().SetItemDropLock(m_BtnDiscardLock.IsButtonChecked());
    } else if (sender == &m_BtnMarkPrice) {
        if (!UiWindowIsVisible(UiWindowId::KUiPlayerStall)) UiOpen<UiWindowId::KUiPlayerStall>();
    } else if (sender == &m_BtnPage[0] || sender == &m_BtnPage[1]) {
        SelectPage(sender == &m_BtnPage[0] ? 0 : 1);
    } else if (sender == &m_BtnClearStore) {
        StartSort();
    } else {
        for (int i = 0; i < kExtRows; ++i)
            if (sender == &m_RowBtn[i]) {
                // Kept because the answer to the purchase question comes later as
                // WND_NOTIFY_RESULT, which carries no row; WndProc reads it from here for
                // OnBuyExtBag.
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
            // Only result 1 with a nonzero answer buys the row; any other result is swallowed.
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
                        // The blinking in Pulse may have left the shadow hidden at this moment, so
                        // it is shown again when the mouse leaves.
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
    // The button follows the core at each pulse, so a click on it lasts only if the core took over
    // the new state.
    m_BtnDiscardLock.CheckButton(CoreList::List35(App().Core(), 0, 0) != 0);
    const int carried = CoreQuery::Query22(App().Core(), 0, 0), limit = CoreQuery::Query23(App().Core(), 0, 0);
    if (carried != m_nWeight[0] || limit != m_nWeight[1]) {
        m_nWeight[0] = carried;
        m_nWeight[1] = limit;
        char text[32];
        std::snprintf(text, sizeof(text), "%d%c%d", carried, '/', limit);
        m_Weight.SetText(text);
    }
    // The rest runs at every third pulse, which sets the pace of the blinking and the sort;
    // anything needed at each pulse belongs above this line.
    if (++m_nFrame % 3 != 0) return;
    if (CoreQuery::ExtBagRows(App().Core(), 0, 0) == 0) {
        // At least 1, because the count is the divisor of the next line. The button of the
        // extension page runs through its frames as long as no extension row is open.
        const int frames = std::max(m_BtnPage[1].GetFrameCount(), 1);
        m_BtnPage[1].SetFrame((m_BtnPage[1].GetFrame() + 1) % frames);
    }
    // Each turn flips the shadow of the row under the mouse, which makes it blink; -1 means that
    // no row is pointed at.
    if (m_nRowOver >= 0 && m_nRowOver < kExtRows) {
        KWndShadow& shadow = m_RowShadow[m_nRowOver];
        if (shadow.IsVisible()) shadow.Hide();
        else shadow.Show();
    }
    // StartSort makes only the first call; the sort is carried on from here until OnSorted clears
    // m_bSorting.
    if (m_bSorting && KWndObjectMatrix::IsSorting()) (m_nPage == 0 ? m_ItemBox : m_ExtItemBox).SortObjects();
}
