/*
 * Shows the quick item slots and the skills of the two hands, and turns clicks on them into
 * requests. The world library owns the slots: a press or use sends a record, and the cells change
 * only when SetCell, OnShortcutChanged or UpdateData brings back the library's state. Other code
 * reaches the bar through the operation table at the end. The slot number links everything, being
 * the index into m_Items, the argument of the library calls and the nX of the records that come
 * back.
 */
#include "windows/skills/KUiShortcutBar.h"

#include <algorithm>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "windows/skills/KUiSkillTree.h"

namespace {

// Kinds a cell may show; anything else the world library reports shows as
// an empty cell.
bool ItemCellKind(int kind) { return kind == 0 || kind == UOD_ITEM || kind == UOD_SHORTCUT_SKILL; }

// Anything but a shortcut skill with an id above 0 empties the cell, so zeroed data from the
// library clears a hand.
void ShowSkill(KWndObjectBox& cell, int kind, int id) {
    if (kind == UOD_SHORTCUT_SKILL && id > 0) cell.SetObject(kind, id, 1, 1);
    else cell.Clear();
}

}  // namespace

const KUiControlTable<KUiShortcutBar> KUiShortcutBar::kControls = {
    {"Item_0", UI_MEMBER(KUiShortcutBar, m_Items[0]), "KWndObjectBox"},
    {"Item_1", UI_MEMBER(KUiShortcutBar, m_Items[1]), "KWndObjectBox"},
    {"Item_2", UI_MEMBER(KUiShortcutBar, m_Items[2]), "KWndObjectBox"},
    {"Item_3", UI_MEMBER(KUiShortcutBar, m_Items[3]), "KWndObjectBox"},
    {"ImediaSkill_0", UI_MEMBER(KUiShortcutBar, m_LeftSkill), "KWndObjectBox"},
    {"ImediaSkill_1", UI_MEMBER(KUiShortcutBar, m_RightSkill), "KWndObjectBox"},
};

// All cells carry the quick-slot place as their container, the same place the records sent from
// this bar name as their source.
KUiShortcutBar::KUiShortcutBar() {
    for (KWndObjectBox& cell : m_Items) {
        cell.SetObjectGenre(UOD_ITEM);
        cell.SetContainerId(kQuickPlace);
    }
    m_LeftSkill.SetContainerId(kQuickPlace);
    m_RightSkill.SetContainerId(kQuickPlace);
}

KUiShortcutBar* KUiShortcutBar::OpenWindow() {
    KUiShortcutBar* bar = Create();
    if (!bar) return nullptr;
    bar->BringToTop();
    bar->Show();
    return bar;
}

// The hand skills can't be lifted out of the bar; WndProc answers a pickup notice from these cells
// by opening the skill tree.
void KUiShortcutBar::OnSchemeLoaded(IIniFile&) {
    m_LeftSkill.EnablePickup(false);
    m_RightSkill.EnablePickup(false);
}

void KUiShortcutBar::OnClosing(bool) {
    for (KWndObjectBox& cell : m_Items) cell.Clear();
    m_LeftSkill.Clear();
    m_RightSkill.Clear();
}

// The slot may come straight from a library record, so it is checked before it indexes m_Items.
// The sound plays for clearing as well as for filling.
void KUiShortcutBar::SetCell(int slot, int kind, int index) {
    if (slot < 0 || slot >= kItemCells) return;
    PlayUiSound(3);
    if (ItemCellKind(kind)) m_Items[slot].SetObject(kind, index, 1, 1);
    else m_Items[slot].Clear();
}

// Cell 0 is the left hand and cell 1 the right; other numbers change nothing.
void KUiShortcutBar::OnShortcutChanged(int cell, int kind, int id) {
    if (cell == 0) ShowSkill(m_LeftSkill, kind, id);
    else if (cell == 1) ShowSkill(m_RightSkill, kind, id);
}

// Works on an existing bar even when it is hidden, since it asks for Existing and not
// GetIfVisible.
void KUiShortcutBar::UseItem(int slot) {
    KUiShortcutBar* bar = Existing();
    if (!bar || slot < 0 || slot >= kItemCells || !App().HasCore()) return;
    KUiObjectDesc cell{};
    UiGetObject(bar->m_Items[slot], &cell);
    // An empty cell is still sent, with kind 0 and index 0; the slot in the third field tells
    // which one was used.
    KUiObjectDesc record{cell.nKind, cell.nKind ? cell.nIndex : 0, slot, 0, 0, 0, kQuickPlace};
    App().Core().ItemOperation(1, &record, kQuickPlace);
}

void KUiShortcutBar::UpdateData() {
    if (!App().HasCore()) return;
    for (int slot = 0; slot < kItemCells; ++slot) {
        // The record is preset for every slot, so nothing carries over from the slot before. A
        // slot for which the call returns 0 leaves its cell untouched.
        int32_t record[2] = {UOD_ITEM, 0};
        if (CoreAction::GetQuickSlot(App().Core(), record, slot))
            SetCell(slot, record[0], record[1]);
    }
    // Two pairs of kind and id, the left hand first. Starting from zeros, a hand the library
    // doesn't fill is shown empty.
    int32_t hands[4] = {0, 0, 0, 0};
    CoreQuery::ShortcutSkills(App().Core(), hands, 0);
    ShowSkill(m_LeftSkill, hands[0], hands[1]);
    ShowSkill(m_RightSkill, hands[2], hands[3]);
}

// Compares addresses, so the hand cells, foreign windows and null all give -1.
int KUiShortcutBar::ItemSlotOf(const KWndWindow* cell) const {
    for (int slot = 0; slot < kItemCells; ++slot)
        if (cell && cell == &m_Items[slot]) return slot;
    return -1;
}

// A left press on an item cell: puts the held item on the slot, or lifts
// the slot's item into the cursor.
void KUiShortcutBar::OnCellPressed(WPARAM uParam, LPARAM nParam) {
    // Presses count only while TestMode(0) holds; using a slot by right click needs TestMode(2)
    // instead.
    if (!App().UiContext().TestMode(0) || !App().HasCore()) return;
    const auto [pressed, target] = WndObjChangeOf(uParam, nParam);
    // The target's window is preferred when there is a target; otherwise the pressed one names the
    // cell.
    const KWndWindow* cellWindow = target ? target->window : pressed ? pressed->window : nullptr;
    const int slot = ItemSlotOf(cellWindow);
    if (slot < 0) return;
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held) && held.nKind == UOD_ITEM) {
        // Names the target slot but keeps the held item's own place, so the library learns where
        // the item comes from. The cell itself isn't changed here.
        KUiObjectDesc record{UOD_ITEM, held.nIndex, slot, 0, held.nWidth, held.nHeight, held.nPlace};
        CoreAction::PutOnQuickSlot(App().Core(), &record, 0);
        return;
    }
    // Reached when nothing is held or the held object isn't an item. The cursor is emptied first,
    // then the slot's own content is sent with the quick slots as its source; an empty slot sends
    // nothing.
    WndRoot_ClearHeldObject();
    KUiObjectDesc cell{};
    if (!UiGetObject(m_Items[slot], &cell)) return;
    KUiObjectDesc record{cell.nKind, cell.nIndex, slot, 0, cell.nWidth, cell.nHeight, kQuickPlace};
    CoreAction::PutOnQuickSlot(App().Core(), &record, 0);
}

int KUiShortcutBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_OBJ_CHANGED: OnCellPressed(uParam, nParam); return 0;
        case WND_NOTIFY_OBJ_PICKUP:
            // The first argument tells the tree which hand is being chosen: 1 for the left, 0 for
            // the right.
            if (WndFromLParam(nParam) == &m_LeftSkill) KUiSkillTree::OpenWindow(1, 1);
            else if (WndFromLParam(nParam) == &m_RightSkill) KUiSkillTree::OpenWindow(0, 1);
            return 0;
        case WND_NOTIFY_OBJ_RCLICK:
            if (App().UiContext().TestMode(2)) {
                const int slot = ItemSlotOf(WndFromLParam(nParam));
                if (slot >= 0) UseItem(slot);
            }
            return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

// Entry points for callers outside the bar. Single changes are applied only to a visible bar and
// otherwise return 0, while the full UpdateData also reaches a hidden one and returns 1 even when
// there is no bar.
const KUiOperationTable KUiShortcutBar::kOperations = {
    // The world library's change of a quick slot (object event of place 3):
    // the record and whether it was added; only a visible bar follows it.
    UiOpEntry<UIOP(KUiShortcutBar, SetCell)>(
     [](const KUiObjectDesc* record, int added) {
         // nX is the slot. A removal passes kind 0, which ItemCellKind accepts, so the cell is set
         // to kind 0 and index 0.
         KUiShortcutBar* bar = KUiShortcutBar::GetIfVisible();
         if (!bar || !record) return 0;
         if (added) bar->SetCell(record->nX, record->nKind, record->nIndex);
         else bar->SetCell(record->nX, 0, 0);
         return 1;
     }),
    UiOpEntry<UIOP(KUiShortcutBar, OnShortcutChanged)>(
     [](int cell, const KUiObjectDesc* record) {
         KUiShortcutBar* bar = KUiShortcutBar::GetIfVisible();
         // Checked here as well so that an unknown cell number returns 0 to the caller instead of
         // reporting success.
         if (!bar || !record || (cell != 0 && cell != 1)) return 0;
         bar->OnShortcutChanged(cell, record->nKind, record->nIndex);
         return 1;
     }),
    UiOpEntry<UIOP(KUiShortcutBar, UpdateData)>(
     []() {
         if (KUiShortcutBar* bar = KUiShortcutBar::Existing()) bar->UpdateData();
         return 1;
     }),
    UiOpEntry<UIOP(KUiShortcutBar, UseItem)>(
     [](int slot) {
         // Numbers outside the slots are drawn in to -1 or kItemCells, both of which UseItem
         // rejects: -7 becomes -1 and 99 becomes kItemCells, so neither turns into a real slot.
         KUiShortcutBar::UseItem(std::clamp(slot, -1, kItemCells));
         return 0;
     }),
};

UI_DEFINE_WINDOW(KUiShortcutBar)
