/*
 * Shows the stored money and one storage page at a time, and turns clicks into requests to the
 * core instead of moving items in the grids itself. OpenWindow begins the storage mode, which item
 * picks and sorting test for, and CloseWindow ends it. UpdateData reads the lock state, the money
 * and the selected page's list; later changes arrive through the operation table, where UpdateRoom
 * alters the grid whose place matches the record. m_nPage picks the grid, the list and the place
 * together. A sort is spread over many pulses, and the page buttons stay disabled until it has
 * finished.
 */
#include "windows/storage/KUiStoreBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiItemShared.h"
#include "windows/items/KUiSplitItem.h"
#include "windows/storage/KUiSecurityLock.h"
#include "core/CoreCalls.h"

using namespace itemwin;

namespace {

// "Nhân vật đang khóa bảo vệ."
const char kProtectionLocked[] = "Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.";

// This array, kPageLists and m_Grids share one index: 0 is the storage itself, 1..3 the extension
// pages. Reordering one alone would fill a grid from another page's list or send moves to the
// wrong place.
constexpr int kPagePlaces[KUiStoreBox::kPages] = {UOP_REPOSITORY, UOP_EXT_REPOSITORY_1, UOP_EXT_REPOSITORY_2,
                                                  UOP_EXT_REPOSITORY_3};
constexpr int kPageLists[KUiStoreBox::kPages] = {LST_REPOSITORY, LST_EXT_REPOSITORY_1, LST_EXT_REPOSITORY_2,
                                                 LST_EXT_REPOSITORY_3};

// Answers of the boxes this window opens.
enum : WPARAM { kTakeMoney = 1, kSaveMoney = 2, kBuyPage = 3 };

// A stored-money record of the container events.
constexpr int kMoneyKind = 1;

// A result of n means that pages 1..n are rented; page 0 is not counted. With 2, pages 1 and 2 are
// open and page 3 still asks for rent. The clamp keeps the result a valid page index.
int RentedPages() { return std::clamp(CoreQuery::ExtStorageCount(App().Core(), 0, 0), 0, 3); }

}  // namespace

// All four grids carry the one control name ItemBox, so OnSchemeLoaded and SelectPage keep a
// single grid shown and enabled and hide the others.
const KUiControlTable<KUiStoreBox> KUiStoreBox::kControls = {
    {"Money", UI_MEMBER(KUiStoreBox, m_Money), "KWndText32"},
    {"BtnLock", UI_MEMBER(KUiStoreBox, m_BtnLock), "KWndButton"},
    {"BtnUnLock", UI_MEMBER(KUiStoreBox, m_BtnUnLock), "KWndButton"},
    {"GetMoneyBtn", UI_MEMBER(KUiStoreBox, m_BtnGetMoney), "KWndButton"},
    {"CloseBtn", UI_MEMBER(KUiStoreBox, m_BtnClose), "KWndButton"},
    {"ItemBox", UI_MEMBER(KUiStoreBox, m_Grids[0]), "KWndObjectMatrix"},
    {"ItemBox", UI_MEMBER(KUiStoreBox, m_Grids[1]), "KWndObjectMatrix"},
    {"ItemBox", UI_MEMBER(KUiStoreBox, m_Grids[2]), "KWndObjectMatrix"},
    {"ItemBox", UI_MEMBER(KUiStoreBox, m_Grids[3]), "KWndObjectMatrix"},
    // The overlay of a page not rented lies over the grids, under the rent button.
    {"ShadowImage", UI_MEMBER(KUiStoreBox, m_Shadow), "KWndShadow"},
    {"BtnPage_0", UI_MEMBER(KUiStoreBox, m_BtnPage[0]), "KWndButton"},
    {"BtnPage_1", UI_MEMBER(KUiStoreBox, m_BtnPage[1]), "KWndButton"},
    {"BtnPage_2", UI_MEMBER(KUiStoreBox, m_BtnPage[2]), "KWndButton"},
    {"BtnPage_3", UI_MEMBER(KUiStoreBox, m_BtnPage[3]), "KWndButton"},
    {"BtnRent", UI_MEMBER(KUiStoreBox, m_BtnRent), "KWndButton"},
    {"ClearStoreBtn", UI_MEMBER(KUiStoreBox, m_BtnSort), "KWndButton"},
    {"SaveMoneyBtn", UI_MEMBER(KUiStoreBox, m_BtnSaveMoney), "KWndButton"},
};

// Rows without a control leave it to the handler to find out which grid sent the notice, through
// GridOf or VisibleGrid. The page buttons have no row here because WndProc catches their clicks
// first, where it can pass on the page index.
const KUiHandlerTable<KUiStoreBox> KUiStoreBox::kHandlers = {
    {nullptr, WND_NOTIFY_OBJ_CHANGED, &KUiStoreBox::OnGridPick},
    {nullptr, WND_NOTIFY_OBJ_RCLICK, &KUiStoreBox::OnGridRightClick},
    {nullptr, WND_NOTIFY_OBJS_SORTED, &KUiStoreBox::OnSorted},
    {nullptr, WND_NOTIFY_RESULT, &KUiStoreBox::OnAnswer},
    {UI_MEMBER(KUiStoreBox, m_BtnClose), WND_NOTIFY_CLICK, &KUiStoreBox::OnClose},
    {UI_MEMBER(KUiStoreBox, m_BtnRent), WND_NOTIFY_CLICK, &KUiStoreBox::OnRent},
    {UI_MEMBER(KUiStoreBox, m_BtnSaveMoney), WND_NOTIFY_CLICK, &KUiStoreBox::OnSaveMoney},
    {UI_MEMBER(KUiStoreBox, m_BtnGetMoney), WND_NOTIFY_CLICK, &KUiStoreBox::OnGetMoney},
    {UI_MEMBER(KUiStoreBox, m_BtnSort), WND_NOTIFY_CLICK, &KUiStoreBox::OnSort},
    {UI_MEMBER(KUiStoreBox, m_BtnLock), WND_NOTIFY_CLICK, &KUiStoreBox::OnLock},
    {UI_MEMBER(KUiStoreBox, m_BtnUnLock), WND_NOTIFY_CLICK, &KUiStoreBox::OnUnLock},
};

const KUiOperationTable KUiStoreBox::kOperations = {
    UiOpEntry<UIOP(KUiStoreBox, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiStoreBox, OnNotify)>(
     [](int page) {
         // Notices act on a window that exists and do not create one; without a window they are
         // dropped and the answer is still 1.
         if (KUiStoreBox* w = Existing()) w->OnPageRented(page);
         return 1;
     }),
    UiOpEntry<UIOP(KUiStoreBox, Refresh)>(
     []() {
         Refresh();
         return 1;
     }),
    UiOpEntry<UIOP(KUiStoreBox, ShowMessage)>(
     [](const char* text) {
         if (KUiStoreBox* w = Existing(); w && text) w->ShowMessage(text);
         return 1;
     }),
    UiOpEntry<UIOP(KUiStoreBox, UpdateRoom)>(
     [](const KUiObjectDesc* record, int added) {
         if (KUiStoreBox* w = Existing()) w->UpdateRoom(record, added != 0);
         return 1;
     }),
};

KUiStoreBox::KUiStoreBox() {
    for (int p = 0; p < kPages; ++p) m_Grids[p].SetContainerId(kPagePlaces[p]);
}

void KUiStoreBox::OnSchemeLoaded(IIniFile&) {
    for (int p = 0; p < kPages; ++p) {
        m_Grids[p].SetContainerId(kPagePlaces[p]);
        // A scheme can be loaded while a later page is selected, so visibility is rebuilt from
        // m_nPage instead of going back to page 0.
        const bool shown = p == m_nPage;
        m_Grids[p].Enable(shown);
        if (shown) m_Grids[p].Show();
        else m_Grids[p].Hide();
        m_BtnPage[p].CheckButton(shown);
    }
    // Page p is rented when the count is at least p: page 2 with a count of 1 fails the test, and
    // its rent button and overlay are left as they are.
    if (m_nPage == 0 || RentedPages() >= m_nPage) {
        m_BtnRent.Hide();
        m_Shadow.Hide();
    }
}

KUiStoreBox* KUiStoreBox::OpenWindow() {
    // A window that runs a mode opens only while no other mode is in force.
    if (App().UiContext().GetModeMask()) return nullptr;
    // Asked before Create, because afterwards a window exists in either case and the first-time
    // setup below could not be told apart.
    const bool created = !Existing();
    KUiStoreBox* window = Create();
    if (!window) return nullptr;
    if (created) {
        // Just a new window starts at page 0. One that was hidden and is opened again keeps its
        // m_nPage, and UpdateData refills that page.
        window->m_nPage = 0;
        window->m_BtnRent.Hide();
        window->m_Shadow.Hide();
    }
    // The mode's id is kept in the window, and CloseWindow hands the same field to EndMode.
    App().UiContext().BeginMode(MODE_STORAGE, &window->m_nModeId);
    if (UiWindowIsVisible(UiWindowId::KUiItem)) PlayUiSound(0);
    else UiOpen<UiWindowId::KUiItem>();
    window->UpdateData();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiStoreBox::CloseWindow(bool destroy) {
    KUiStoreBox* window = Existing();
    if (!window) return;
    // Tells the game server that the storage closed (the same packet as the ping).
    CoreAction::Ping(App().Core(), 0, 0);
    // Has to come before the singleton's close: m_nModeId lives in the window, which may be
    // destroyed there.
    App().UiContext().EndMode(&window->m_nModeId);
    KUiSingleton<KUiStoreBox>::CloseWindow(destroy);
}

void KUiStoreBox::Refresh() {
    if (KUiStoreBox* window = Existing()) window->UpdateData();
}

void KUiStoreBox::UpdateData() {
    // The state has three ranges: above 0 is locked, 0 is unlocked, and below 0 makes OnLock open
    // the password creation. The last two both show the lock button.
    const bool locked = CoreQuery::LockState(App().Core(), 0, 0) > 0;
    if (locked) {
        m_BtnLock.Hide();
        m_BtnUnLock.Show();
    } else {
        m_BtnUnLock.Hide();
        m_BtnLock.Show();
    }
    m_nStoredMoney = CoreQuery::MoneyStored(App().Core(), 0, 0);
    m_Money.SetMoneyText(m_nStoredMoney, "");
    FillPage();
}

// Fills the selected page alone; SelectPage calls this again for a page when it is chosen.
void KUiStoreBox::FillPage() { UiFillGridFromRoom(m_Grids[m_nPage], kPageLists[m_nPage], kPagePlaces[m_nPage]); }

void KUiStoreBox::UpdateRoom(const KUiObjectDesc* record, bool added) {
    if (!record) {
        UpdateData();
        return;
    }
    PlayUiSound(3);
    if (record->nKind == kMoneyKind) {
        // A money record carries the new total in nIndex, not a difference, so it replaces the
        // stored amount.
        m_nStoredMoney = record->nIndex;
        m_Money.SetMoneyText(m_nStoredMoney, "");
        return;
    }
    // Pages that are hidden are updated too. A record whose place belongs to none of the four
    // pages changes nothing.
    for (int p = 0; p < kPages; ++p) {
        if (record->nPlace != kPagePlaces[p]) continue;
        if (added) UiAddObjects(m_Grids[p], record, 1);
        else UiRemoveObject(m_Grids[p], *record);
    }
}

void KUiStoreBox::OnPageRented(int page) {
    // Another page needs no work now, because SelectPage asks for the rented count again when that
    // page is chosen.
    if (page != m_nPage) return;
    m_BtnRent.Enable(false);
    m_BtnRent.Hide();
    m_Shadow.Hide();
}

void KUiStoreBox::ShowMessage(const char* text) {
    char encoded[512];
    const int n = std::snprintf(encoded, sizeof(encoded), "%s", text);
    if (n < 0) return;
    // snprintf returns the length the whole text would need, not what was stored: for 700 bytes
    // the buffer holds 511, and the smaller value keeps the encoder inside it.
    const int length = TEncodeText(encoded, std::min<int>(n, static_cast<int>(sizeof(encoded)) - 1));
    // The box answers with WND_NOTIFY_RESULT and kBuyPage, which OnAnswer passes on to the script.
    ShowInformation2(encoded, length, false, this, kBuyPage);
}

void KUiStoreBox::SelectPage(int page) {
    if (page < 0 || page >= kPages) return;
    // The check marks are set before the early return, so a click on the button of the current
    // page leaves that button checked.
    for (KWndButton& button : m_BtnPage) button.CheckButton(false);
    m_BtnPage[page].CheckButton(true);
    if (page == m_nPage) return;
    m_BtnRent.Hide();
    m_Shadow.Hide();
    if (page == 0) {
        for (int p = 1; p < kPages; ++p) {
            m_Grids[p].Enable(false);
            m_Grids[p].Hide();
        }
        m_Grids[0].Enable(true);
        m_Grids[0].Show();
    } else {
        m_Grids[0].Enable(false);
        m_Grids[0].Hide();
        // A page that is not rented is still selected and its grid shown, but under the overlay
        // and with the rent button. With one page rented, this happens for pages 2 and 3.
        if (RentedPages() < page) {
            m_BtnRent.Enable(true);
            m_BtnRent.Show();
            m_Shadow.Show();
        }
        // Coming from page 0 there is nothing more to hide, as its grid was hidden above. Between
        // extension pages the old grid must go here, while m_nPage still names it.
        if (m_nPage > 0) {
            m_Grids[m_nPage].Enable(false);
            m_Grids[m_nPage].Hide();
        }
        m_Grids[page].Enable(true);
        m_Grids[page].Show();
    }
    // Set before FillPage, which takes its grid, list and place from m_nPage.
    m_nPage = page;
    FillPage();
}

// The result points into m_Grids, so callers subtract m_Grids from it to get the page index. A
// window that is not one of the grids gives null.
KWndObjectMatrix* KUiStoreBox::GridOf(KWndWindow* window) {
    for (KWndObjectMatrix& grid : m_Grids)
        if (window == &grid) return &grid;
    return nullptr;
}

KWndObjectMatrix& KUiStoreBox::VisibleGrid() { return m_Grids[0].IsVisible() ? m_Grids[0] : m_Grids[m_nPage]; }

void KUiStoreBox::OnGridPick(WPARAM uParam, LPARAM nParam) {
    if (ModeMask() != MODE_STORAGE || !App().HasCore()) return;
    const auto [from, to] = WndObjChangeOf(uParam, nParam);
    // The cell pressed decides the grid; the source cell is used when there is no target.
    KWndObjectMatrix* grid = GridOf(to ? to->window : from ? from->window : nullptr);
    if (!grid) return;
    const int place = kPagePlaces[grid - m_Grids];
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        if (held.nKind != UOD_ITEM) {
            WndRoot_ClearHeldObject();
            return;
        }
        if (!to) return;
        // Putting the item down on the cell it came from is no move: an item held from cell (2, 3)
        // of this page and pressed on (2, 3) goes out as TakeItem with the held record in second
        // place.
        if (held.nPlace == place && to->x == held.nX && to->y == held.nY) {
            CoreAction::TakeItem(App().Core(), nullptr, &held);
            return;
        }
        // The target takes index and size from the held item, and the cell and place from the
        // press.
        const KUiObjectDesc target{UOD_ITEM, held.nIndex, to->x, to->y, held.nWidth, held.nHeight, place};
        CoreAction::PutItem(App().Core(), &held, &target);
        return;
    }
    if (!from) return;
    KUiObjectDesc record{};
    if (!UiGetObjectAt(*grid, &record, from->x, from->y) || record.nKind == 0) return;
    // The place is written from the page's table, so that the request names the page whichever
    // value the grid's record held.
    record.nPlace = place;
    CoreAction::TakeItem(App().Core(), &record, nullptr);
}

void KUiStoreBox::OnGridRightClick(WPARAM uParam, LPARAM nParam) {
    KWndObjectMatrix* grid = GridOf(WndFromLParam(nParam));
    KUiObjectDesc notified{};
    const KUiObjectDesc* object = UiNotifiedObject(uParam, &notified) ? &notified : nullptr;
    if (!grid || !object || object->nKind != UOD_ITEM || UiGetHeldObject(nullptr)) return;
    KUiObjectDesc record = *object;
    record.nPlace = kPagePlaces[grid - m_Grids];
    // The search runs on a copy that receives the bag cell, while record keeps the storage cell.
    // PutItem needs both, as source and as target.
    KUiObjectDesc found = record;
    if (!CoreList::FreeBagCell(App().Core(), &found, 0)) return;
    if (found.nPlace != UOP_BAG && found.nPlace != UOP_EXT_BAG) return;
    const KUiObjectDesc target{record.nKind, record.nIndex, found.nX, found.nY, record.nWidth, record.nHeight,
                               found.nPlace};
    CoreAction::PutItem(App().Core(), &record, &target);
}

void KUiStoreBox::OnAnswer(WPARAM uParam, LPARAM nParam) {
    // For the two money answers the parameter is the amount entered, and zero or less sends
    // nothing; for kBuyPage it is a plain yes or no.
    const int64_t amount = nParam;
    switch (uParam) {
        case kTakeMoney:
        case kSaveMoney:
            if (amount > 0 && App().HasCore())
                CoreAction::MoneyTransfer(App().Core(), uParam == kSaveMoney ? 1 : 0, amount);
            break;
        case kBuyPage:
            if (nParam != 0) CallClassScript("OnBuyExtRep", m_nPage - 1, 0);
            break;
        default: break;
    }
}

// The script counts extension pages from 0, so page 1 is passed as 0 and page 3 as 2.
void KUiStoreBox::OnRent() { CallClassScript("OnClickBtnRent", m_nPage - 1, 0); }

// The upper limit is the carried money that Pulse reads anew; OnGetMoney uses the stored money
// instead.
void KUiStoreBox::OnSaveMoney() { KUiGetMoney::OpenWindow(0, m_nBagMoney, this, kSaveMoney, &m_Money); }

void KUiStoreBox::OnGetMoney() { KUiGetMoney::OpenWindow(0, m_nStoredMoney, this, kTakeMoney, &m_Money); }

void KUiStoreBox::OnLock() {
    const int state = CoreQuery::LockState(App().Core(), 0, 0);
    if (state < 0) KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kCreate);
    else if (state == 0 && App().HasCore()) CoreAction::LockLock(App().Core(), 0, 0);
}

void KUiStoreBox::OnUnLock() {
    if (CoreQuery::LockState(App().Core(), 0, 0) > 0) KUiPasswordConfirm::OpenWindow(KUiPasswordConfirm::kUnlock);
}

// The page buttons are disabled along with the sort button because Pulse goes on sorting whichever
// grid is visible, and a page change would move the sort to another grid.
void KUiStoreBox::EnableSortButtons(bool enable) {
    m_BtnSort.Enable(enable);
    for (KWndButton& button : m_BtnPage) button.Enable(enable);
}

void KUiStoreBox::OnSort() {
    if (ModeMask() != MODE_STORAGE) return;
    if (CoreQuery::IsLocked(App().Core(), 0, 0)) {
        ShowHint(kProtectionLocked);
        return;
    }
    // The sorting state belongs to the class and not to one grid, so a sort already running blocks
    // a new one here.
    if (KWndObjectMatrix::IsSorting()) return;
    EnableSortButtons(false);
    // Marks the sort as begun by this window; without it Pulse does not continue a sort.
    m_bSorting = true;
    VisibleGrid().SortObjects();
}

void KUiStoreBox::OnSorted() {
    // A notice that arrives while the sort is still running is ignored, and the buttons stay
    // disabled.
    if (KWndObjectMatrix::IsSorting()) return;
    m_bSorting = false;
    EnableSortButtons(true);
}

int KUiStoreBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK)
        for (int p = 0; p < kPages; ++p)
            if (uParam == WndToParam(&m_BtnPage[p])) return SelectPage(p), 0;
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiStoreBox::Pulse() {
    KWndShowAnimate::Pulse();
    m_nBagMoney = CoreQuery::Money(App().Core(), 0, 0);
    // The blinking and the next sorting step run on every third pulse, while the carried money is
    // read on each one.
    if (++m_nFrame % 3 == 0) {
        // Starts at the first page not rented, so with one rented page the buttons of pages 2 and
        // 3 blink.
        for (int p = RentedPages() + 1; p < kPages; ++p) {
            // At least 1, as a button without frames would otherwise lead to a division by zero.
            // With 4 frames, frame 3 is followed by 0.
            const int frames = std::max(1, m_BtnPage[p].GetFrameCount());
            m_BtnPage[p].SetFrame((m_BtnPage[p].GetFrame() + 1) % frames);
        }
        if (m_bSorting && KWndObjectMatrix::IsSorting()) VisibleGrid().SortObjects();
    }
}

UI_DEFINE_WINDOW(KUiStoreBox)
