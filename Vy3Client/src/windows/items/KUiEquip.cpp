// The equipment page of the item window, its cells and the class-script
// buttons of the bag.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiItemShared.h"
#include "services/UiObjectCells.h"

using namespace itemwin;

// --- equipment cells ----------------------------------------------------------------

KUiEquipItemBox::KUiEquipItemBox() {
    AppendChild(&m_Box);
    for (KWndImage& image : m_Enhance) AppendChild(&image);
    for (KWndImage& image : m_Base) AppendChild(&image);
    m_Box.SetObjectGenre(UOD_ITEM);
    m_Box.SetContainerId(UOP_EQUIPMENT);
}

// Clamped because the part is sent to the core as the cell's place: -1 becomes 0, and a number
// past the end becomes the last part.
void KUiEquipItemBox::SetPart(int part) { m_nPart = std::clamp(part, 0, kEquipPartCount - 1); }

int KUiEquipItemBox::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    // The box covers the cell.
    m_Box.Init(ini, section);
    int w = 0, h = 0;
    GetSize(&w, &h);
    // The section's position is that of the cell itself; as a child of the cell the box has to
    // start at 0,0 and take the cell's size.
    m_Box.SetPosition(0, 0);
    m_Box.SetSize(w, h);
    char name[64];
    for (int i = 0; i < 2; ++i) {
        // A section named X reads its marks from X_Enhance1, X_Enhance2 and X_Base1 to X_Base3;
        // they stay hidden until ShowItem turns them on.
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

// Shows an item in the cell, or empties it for null or for anything that is not an item. The marks
// are hidden first, so none of the previous item's marks remain.
void KUiEquipItemBox::ShowItem(const KUiObjectDesc* item) {
    for (KWndImage& image : m_Enhance) image.Hide();
    for (KWndImage& image : m_Base) image.Hide();
    if (!item || item->nKind != UOD_ITEM) {
        m_Box.Clear();
        return;
    }
    m_Box.SetObject(item->nKind, item->nIndex, item->nWidth, item->nHeight);
    // The flags are asked for on a copy placed in this cell, so the answer does not depend on the
    // place the caller's record names.
    KUiObjectDesc record = *item;
    record.nX = m_nPart;
    record.nY = 0;
    record.nPlace = UOP_EQUIPMENT;
    const int flags = CoreList::ItemPlaceKind(App().Core(), &record, 0);
    // The flags are separate bits: 6 shows both Enhance marks and no Base mark.
    if (flags & 2) m_Enhance[0].Show();
    if (flags & 4) m_Enhance[1].Show();
    if (flags & 8) m_Base[0].Show();
}

// A click on the cell while picking up is allowed. With something in hand it puts that down and
// stops; with an empty hand it takes the worn item or, with Ctrl, inserts its link.
void KUiEquipItemBox::OnPick(WPARAM, LPARAM) {
    if (!App().UiContext().TestMode(0) || App().UiContext().TestMode(1) || UiWindowIsVisible(UiWindowId::KUiStoreBox)) return;
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        if (held.nKind != UOD_ITEM) return;
        if (held.nPlace == UOP_EQUIPMENT && held.nX == m_nPart) {
            // The held item came from this very cell, so it goes as the second record with no
            // first one, the reverse of the pickup below.
            CoreAction::TakeItem(App().Core(), nullptr, &held);
        } else {
            // The target keeps the item's index and size but takes this part as its column: item 5
            // held over part 3 goes to column 3, row 0 of the equipment.
            const KUiObjectDesc to{UOD_ITEM, held.nIndex, m_nPart, 0, held.nWidth, held.nHeight, UOP_EQUIPMENT};
            CoreAction::PutItem(App().Core(), &held, &to);
        }
        return;
    }
    KUiObjectDesc cell{};
    if (!UiGetObject(m_Box, &cell)) return;
    // Built anew because the core knows a worn item by its part number in nX, which the box's own
    // record is not relied on to hold.
    const KUiObjectDesc record{cell.nKind, cell.nIndex, m_nPart, 0, cell.nWidth, cell.nHeight, UOP_EQUIPMENT};
    if (Modifiers() & kModControl) InsertItemLink(record);
    else CoreAction::TakeItem(App().Core(), &record, nullptr);
}

void KUiEquipItemBox::OnLockedClick() {
    KUiObjectDesc cell{};
    if (!UiGetObject(m_Box, &cell)) return;
    const KUiObjectDesc record{cell.nKind, cell.nIndex, m_nPart, 0, cell.nWidth, cell.nHeight, UOP_EQUIPMENT};
    // The mask is compared as a whole, so a click does something only when exactly one of these
    // modes is on; in other modes it is ignored.
    const uint32_t mask = ModeMask();
    if (mask == MODE_REPAIR) {
        OfferDeal(&CoreQuery::ItemRepairCost, record, 2);
    } else if (mask == MODE_LOCK_ITEM || mask == MODE_UNLOCK_ITEM) {
        if (KUiItem* item = KUiItem::Existing()) item->CallClassScript(ItemActionFunction(mask), record.nIndex, 0);
    }
}

int KUiEquipItemBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_OBJ_CHANGED: OnPick(uParam, nParam); return 0;
        case WND_NOTIFY_OBJ_PICKUP: OnLockedClick(); return 0;
        // Right clicks end here and do not reach the base class, so they have no effect on worn
        // items.
        case WND_NOTIFY_OBJ_RCLICK: return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

// --- equipment page -------------------------------------------------------------------

void KUiEquip::UpdateData() {
    m_PetBox.Clear();
    const int pet = CoreQuery::PlayerField85(App().Core(), 0, 0);
    if (pet > 0) m_PetBox.SetObject(UOD_VIEW_EQUIP_ITEM, pet, 0, 0);
    // The query lists only what is worn, so each cell is emptied first; otherwise a part just
    // taken off would keep its old picture.
    for (KUiEquipItemBox& cell : m_Cells) cell.ShowItem(nullptr);
    std::vector<KUiObjectDesc> worn;
    UiQueryFixedRoom(LST_EQUIPMENT, kEquipPartCount, UOP_EQUIPMENT, worn, true);
    for (const KUiObjectDesc& item : worn)
        if (item.nX >= 0 && item.nX < kEquipPartCount) m_Cells[item.nX].ShowItem(&item);
}

int KUiEquip::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_OBJ_PICKUP) return 0;
    if (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_BtnClose)) {
        Hide();
        if (m_pToggle) m_pToggle->CheckButton(false);
        // The click is passed on so that KUiItem::OnButton clears m_bEquipWanted; without it the
        // page would come back at the next opening of the window.
        if (KUiItem* item = KUiItem::Existing()) item->WndProc(WND_NOTIFY_CLICK, WndToParam(&m_BtnClose), 0);
        return 0;
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// --- class-script buttons ---------------------------------------------------------------

int KUiPersonalBag::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg != WND_NOTIFY_CLICK) return KWndWindow::WndProc(uMsg, uParam, nParam);
    // While any mode is on, or before there is a core, clicks on these buttons are swallowed.
    if (ModeMask() != 0 || !App().HasCore()) return 0;
    if (uParam == WndToParam(&m_BtnOpenShop)) CallClassScript("OnOpenShop", 0, 0);
    else if (uParam == WndToParam(&m_BtnOpenStoreBox)) CallClassScript("OnOpenStoreBox", 0, 0);
    else if (uParam == WndToParam(&m_BtnExchangeWeight)) CallClassScript("OnExchangeWeight", 0, 0);
    return 0;
}
