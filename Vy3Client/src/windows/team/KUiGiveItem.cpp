/*
 * Lets the player lay items into the give room and confirm or take back the gift. Presses on the
 * cell become requests to the core, and the cell is redrawn from the core's room list or from the
 * records passed to UpdateRoom. Confirming sets the busy state, which disables the buttons until
 * OnServerAnswer either closes the window or enables them again. OpenWindow begins the give mode
 * and CloseWindow ends it.
 */
#include "windows/team/KUiGiveItem.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"

namespace {

using G = KUiGiveItem;

// Serves both directions: the record's nPlace says where the item lies now, so the bag's place
// lays it in and UOP_GIVE_BOX takes it out. True means that the core took the request.
bool PutItem(const KUiObjectDesc& record) { return CoreAction::ForgePutItem(App().Core(), &record, 0) != 0; }

}  // namespace

const KUiControlTable<KUiGiveItem> KUiGiveItem::kControls = {
    {"Notice", UI_MEMBER(G, m_Notice), "KWndMessageListBox"},
    {"BtnOK", UI_MEMBER(G, m_OK), "KWndButton"},
    {"BtnCancel", UI_MEMBER(G, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(G, m_Close), "KWndButton"},
    {"ItemBox", UI_MEMBER(G, m_ItemBox), "KWndObjectMatrix"},
};

const KUiHandlerTable<KUiGiveItem> KUiGiveItem::kHandlers = {
    {UI_MEMBER(G, m_OK), WND_NOTIFY_CLICK, &G::OnConfirm},
    {UI_MEMBER(G, m_Cancel), WND_NOTIFY_CLICK, &G::OnCancelGive},
    {UI_MEMBER(G, m_Close), WND_NOTIFY_CLICK, &G::OnCloseBtn},
    {nullptr, WND_NOTIFY_OBJ_CHANGED, &G::OnCellChanged},
};

KUiGiveItem* KUiGiveItem::OpenWindow(const char* notice) {
    if (!CoreQuery::ForgeType(App().Core(), 0, 0)) return nullptr;
    const bool made = Existing() == nullptr;
    KUiGiveItem* window = Create();
    if (!window) return nullptr;
    // The cell's setup is done once per window; CloseWindow destroys the window, so the next
    // opening after it does this again.
    if (made) {
        window->m_ItemBox.SetContainerId(UOP_GIVE_BOX);
        window->m_ItemBox.EnableDrop(true);
    }
    App().UiContext().BeginMode(kGiveMode, &window->m_nModeId);
    if (UiWindowIsVisible(UiWindowId::KUiItem)) PlayUiSound(0);
    else UiOpen<UiWindowId::KUiItem>();
    PlayUiSound(0);
    window->BringToTop();
    if (notice) {
        // The notice is the request's text, shown as it is (never a format).
        char text[kNoticeMax + 1] = {};
        // Cuts a longer notice to 255 bytes plus the terminator, so the strlen below stays inside
        // the buffer.
        std::snprintf(text, sizeof(text), "%s", notice);
        const int length = TEncodeText(text, static_cast<int>(std::strlen(text)));
        window->m_Notice.Clear();
        if (length > 0) window->m_Notice.AddOneMessage(text, length);
    }
    window->UpdateData();
    window->Show();
    return window;
}

// The argument is ignored and the window is destroyed in either case, which also drops a busy
// state left from an unanswered confirm.
void KUiGiveItem::CloseWindow(bool) {
    KUiGiveItem* window = Existing();
    if (!window) return;
    CoreAction::ForgeOp5(App().Core(), kGiveForgeType, 0);
    // Ends the mode while the window that holds its id still exists.
    App().UiContext().EndMode(&window->m_nModeId);
    KUiSingleton<KUiGiveItem>::CloseWindow(true);
}

int KUiGiveItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_MSG_ESCAPE) {
        CloseWindow();
        return 1;
    }
    if (uMsg == WND_MSG_ENTER) {
        OnConfirm();
        return 1;
    }
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiGiveItem::UpdateData() { UiFillGridFromRoom(m_ItemBox, LST_GIVE_ROOM, UOP_GIVE_BOX); }

void KUiGiveItem::UpdateRoom(const KUiObjectDesc* object, bool added) {
    if (!object) {
        UpdateData();
        return;
    }
    PlayUiSound(3);
    // Records of kind 1 are not drawn in the cell; they get the sound and nothing else.
    if (object->nKind == 1) return;
    if (added) UiAddObjects(m_ItemBox, object, 1);
    else UiRemoveObject(m_ItemBox, *object);
}

void KUiGiveItem::OnServerAnswer(int value) {
    if (value) {
        CloseWindow();
        return;
    }
    // A refused give keeps the window open: the cell is read again from the room, then the buttons
    // come back.
    UpdateData();
    SetBusy(false);
}

void KUiGiveItem::SetBusy(bool busy) {
    if (busy == m_bBusy) return;
    m_bBusy = busy;
    for (KWndButton* b : {&m_OK, &m_Cancel, &m_Close}) b->Enable(!busy);
}

void KUiGiveItem::OnConfirm() {
    // Blocks a second confirm, also from the Enter key, which does not pass through the disabled
    // button.
    if (!App().HasCore() || CoreQuery::ForgeBusy(App().Core(), 0, 0) || m_bBusy) return;
    // Set before the request goes out, so that an answer arriving during the call would find the
    // busy state and could clear it.
    SetBusy(true);
    App().Core().ItemOperation(3, nullptr, kGiveForgeType);
}

// Asks the core to take the gift back but leaves the window open; closing it is the work of
// CloseWindow.
void KUiGiveItem::OnCancelGive() {
    if (App().HasCore() && !m_bBusy) CoreAction::ForgeOp4(App().Core(), kGiveForgeType, 0);
}

// A press on the cell: the held item goes in at the pressed cell; without
// one (anything else held is dropped), the pressed item comes back out of
// the give room.
void KUiGiveItem::OnCellChanged(WPARAM uParam, LPARAM nParam) {
    const auto [from, to] = WndObjChangeOf(uParam, nParam);
    if (!App().UiContext().TestMode(0) && !App().UiContext().TestMode(1)) return;
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        if (held.nKind == UOD_ITEM) {
            if (!to) return;
            // Taken in, a bag item leaves the bag grid, as when a right click
            // in the bag lays it in.
            if (PutItem(KUiObjectDesc{UOD_ITEM, held.nIndex, to->x, to->y, held.nWidth, held.nHeight, held.nPlace}))
                if (KUiItem* items = KUiItem::Existing()) items->LeaveBag(held);
            return;
        }
        // Does not return here: once the other thing is dropped, the same press goes on to take
        // out the item in the cell.
        WndRoot_ClearHeldObject();
    }
    KUiObjectDesc record{};
    if (!from || !UiGetObjectAt(m_ItemBox, &record, from->x, from->y)) return;
    // Names the give room as the item's present place, which makes PutItem a request to take it
    // out.
    record.nPlace = UOP_GIVE_BOX;
    PutItem(record);
}

const KUiOperationTable KUiGiveItem::kOperations = {
    UiOpEntry<UIOP(KUiGiveItem, OnServerAnswer)>(
     [](int value) {
         if (KUiGiveItem* w = Existing()) w->OnServerAnswer(value);
         return 1;
     }),
    UiOpEntry<UIOP(KUiGiveItem, UpdateData)>([] {
        if (KUiGiveItem* w = Existing()) w->UpdateData();
        return 1;
    }),
    // (KUiObjectDesc* or null, added)
    UiOpEntry<UIOP(KUiGiveItem, UpdateRoom)>(
     [](const KUiObjectDesc* object, int added) {
         KUiGiveItem* w = Existing();
         // Unlike the two operations above, this one answers 0 when no window exists.
         if (!w) return 0;
         w->UpdateRoom(object, added != 0);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiGiveItem)
