/*
 * Carries the part of an exchange that is common to the windows built on KUiTradeBase. Player
 * actions (money entry, grid clicks, locking) go out through the core shell, and the events that
 * come back enter through the notice, lock and room methods, which update the offers and the state
 * flags. Refresh then sets the buttons and the info line from those flags. Begin has to run first,
 * because it starts the UI mode that OnObjectClick tests and that End gives back. Once both offers
 * are locked, PulseCountDown counts the wait down and then enables the confirm button.
 */
#include "windows/trade/KUiTradeShared.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiSplitItem.h"

namespace {

constexpr uint32_t kTradeMode = 0x1;
constexpr int kHeldStep = 5;
// Includes the terminator, so a log line holds at most 127 bytes before encoding.
constexpr int kLogLine = 128;

// "Chú ý: Tiền <c=yel>%d<c>"
const char kMoneyNotice[] = "Ch\xF3 \xFD: Ti\xD2n <c=yel>%d<c>";
// "Chú ý: Vật phẩm <c=green>%s<c>"
const char kItemNotice[] = "Ch\xF3 \xFD: V\xCBt ph\xC8m <c=green>%s<c>";
// "<c=red>Không đủ tiền!<c>": the world refused the amount offered.
const char kMoneyRefused[] = "<c=red>Kh\xABng \xAE\xF1 ti\xD2n!<c>";
// "<c=red>Chưa khóa được giao dịch.<c>": the world refused the lock.
const char kLockRefused[] = "<c=red>Ch\xAD" "a kh\xE3" "a \xAE\xAD\xEE" "c giao d\xDE" "ch.<c>";

int QueryMoney() { return CoreQuery::Money(App().Core(), 0, 0); }

// A missing key falls back to white through the default text. The mask keeps the low 24 bits, so
// nothing above the three colour bytes reaches the controls.
uint32_t ReadColor(IIniFile& ini, const char* section, const char* key) {
    char text[64] = {};
    ini.GetString(section, key, "255,255,255", text, sizeof(text));
    text[sizeof(text) - 1] = 0;
    return ParseColorText(text) & 0xFFFFFF;
}

}  // namespace

bool KUiTradeBase::MayOpen() { return App().UiContext().GetModeMask() == 0; }

void KUiTradeBase::SendCancel() { App().Core().CancelTrade(); }

void KUiTradeBase::Begin(const char* name) {
    m_OtherItemsBox.SetContainerId(kOtherContainer);
    m_SelfItemsBox.SetContainerId(kOwnContainer);
    // BeginMode fills in m_nModeId, and End hands the same id back to leave the mode.
    App().UiContext().BeginMode(kTradeMode, &m_nModeId);
    if (KUiItem::GetIfVisible()) PlayUiSound(0);
    else KUiItem::OpenWindow();
    if (name) {
        // Copies all 64 bytes however short the name is, so the caller must pass a full 64-byte
        // buffer; a shorter string would be read past its end.
        std::memcpy(m_szOtherName, name, sizeof(m_szOtherName));
        m_szOtherName[sizeof(m_szOtherName) - 1] = 0;
    }
    // Follows the name copy because the greeting and the name control both read m_szOtherName. It
    // must also come after AfterScheme, which clears the log and would wipe the greeting.
    Refresh(true);
    BringToTop();
    Show();
}

// Sets the controls from the flags, so every change of a lock or money-entry flag in this class is
// followed by a call. It can disable the confirm button but does not enable it; that is left to
// PulseCountDown.
void KUiTradeBase::Refresh(bool greeting) {
    if (greeting) {
        AddInfoMessage(m_Texts.greeting, m_szOtherName);
        m_OtherName.SetText(m_szOtherName);
    }
    if (m_bOtherLocked) {
        m_Info.SetText(m_Texts.otherLocked);
        m_Info.SetTextColor(m_LockColor);
        m_Info.SetBorderColor(m_LockBorderColor);
    } else {
        m_Info.SetText(m_Texts.otherUnlocked);
        m_Info.SetTextColor(m_UnlockColor);
        if (m_Texts.unlockClearsBorder) m_Info.SetBorderColor(0);
    }
    // Locking is blocked while a money entry is pending, so the amount cannot still change under a
    // locked offer.
    m_BtnLock.Enable(!m_bOwnLocked && !m_bMoneyEntry ? 1 : 0);
    m_BtnConfirm.CheckButton(m_bConfirmed);
    if (m_bConfirmed) m_BtnConfirm.Enable(0);
    m_SelfItemsBox.Enable(m_bOwnLocked ? 0 : 1);
    m_EditMoneyBtn.Enable(m_bOwnLocked ? 0 : 1);
}

void KUiTradeBase::Cancel() {
    if (!App().HasCore()) return;
    SendCancel();
    CloseSelf();
}

void KUiTradeBase::End() {
    App().UiContext().EndMode(&m_nModeId);
    if (KUiItem::GetIfVisible()) KUiItem::CloseWindow(false);
    // Kept open (the give box still runs): the bag grids show again the
    // items the own offer took out of them.
    if (KUiItem* items = KUiItem::GetIfVisible()) items->UpdateMoney();
}

void KUiTradeBase::ReadColors(IIniFile& ini, const char* section) {
    m_LockColor = ReadColor(ini, section, "LockMsgColor");
    m_LockBorderColor = ReadColor(ini, section, "LockMsgBorderColor");
    m_UnlockColor = ReadColor(ini, section, "UnlockMsgColor");
}

void KUiTradeBase::AfterScheme() {
    m_BtnConfirm.Enable(0);
    m_OtherItemsBox.SetContainerId(kOtherContainer);
    m_SelfItemsBox.SetContainerId(kOwnContainer);
    m_OtherItemsBox.EnablePickup(false);
    m_SelfItemsBox.EnableDrop(true);
    m_OtherName.SetText(m_szOtherName);
    m_SelfMoney.SetMoneyText(m_nOwnMoney, "");
    m_OtherMoney.SetMoneyText(m_nOtherMoney, "");
    m_ListOperInfo.Clear();
}

void KUiTradeBase::AddInfoMessage(const char* format, ...) {
    char line[kLogLine];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (written < 0) return;
    // vsnprintf returns the length the whole text would have had: for 200 it is cut to 127, the
    // bytes really in the buffer.
    const int length = std::min(written, kLogLine - 1);
    const int encoded = TEncodeText(line, length);
    m_ListOperInfo.AddOneMessage(line, encoded);
    m_ListOperInfo.UpdateData();
    const int lines = m_ListOperInfo.GetLinesBefore(m_ListOperInfo.GetCount());
    m_ListOperInfo.SetTopLine(std::max(lines - m_ListOperInfo.GetVisibleLines(), 0));
}

// Needs a size of at least 1. With 80 it copies up to 79 bytes and terminates them; null text
// gives an empty string, for which the callers add no log line.
void KUiTradeBase::CopyEventText(char* out, int size, const char* text) {
    out[0] = 0;
    if (!text) return;
    const size_t length = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text, length);
    out[length] = 0;
}

void KUiTradeBase::OpenMoneyEntry() {
    m_bMoneyEntry = true;
    Refresh(false);
    KUiGetMoney::OpenWindow(0, m_nCash, this, 1, &m_SelfMoney);
}

// A negative or unchanged amount just closes the entry without a call to the core. An accepted
// amount leaves m_bMoneyEntry set, and OnMoneyNotice clears it when the own amount is reported
// back.
void KUiTradeBase::OnMoneyInput(int amount) {
    if (amount < 0 || amount == m_nOwnMoney) {
        m_bMoneyEntry = false;
        Refresh(false);
        return;
    }
    // Kept so that a refusal can restore both the amount and its text.
    const int before = m_nOwnMoney;
    if (m_nCash >= amount) m_nOwnMoney = amount;
    m_SelfMoney.SetMoneyText(m_nOwnMoney, "");
    if (App().Core().SetTradeMoney(m_nOwnMoney)) return;  // the entry waits for the world's word
    // Refused (more than is carried now): nothing went out, nothing will come.
    m_nOwnMoney = before;
    m_SelfMoney.SetMoneyText(m_nOwnMoney, "");
    m_bMoneyEntry = false;
    Refresh(false);
    AddInfoMessage("%s", kMoneyRefused);
}

// A held item is offered at the clicked cell and ends the click there; without a target cell it
// stays held. Any other held object is dropped first, and the click then goes on to the item lying
// in the grid.
void KUiTradeBase::OnObjectClick(WPARAM under, LPARAM clicked) {
    if (!App().UiContext().TestMode(1) || !App().HasCore()) return;
    const auto [from, to] = WndObjChangeOf(under, clicked);
    KUiObjectDesc held{};
    if (UiGetHeldObject(&held)) {
        if (held.nKind == UOD_ITEM) {
            if (!to) return;
            KUiObjectDesc put{UOD_ITEM, held.nIndex, to->x, to->y, held.nWidth, held.nHeight, held.nPlace};
            // Taken in, a bag item leaves the bag grid, as when a right click
            // in the bag offers it.
            if (CoreAction::TradeItem(App().Core(), &put, 0))
                if (KUiItem* items = KUiItem::Existing()) items->LeaveBag(held);
            return;
        }
        WndRoot_ClearHeldObject();
    }
    if (!from) return;
    const auto* grid = from->window == &m_SelfItemsBox    ? &m_SelfItemsBox
                       : from->window == &m_OtherItemsBox ? &m_OtherItemsBox
                                                          : nullptr;
    KUiObjectDesc record{};
    // A click outside both grids or on an empty cell ends here without a call to the core.
    if (!grid || !UiGetObjectAt(*grid, &record, from->x, from->y)) return;
    record.nPlace = kOwnContainer;
    CoreAction::TradeItem(App().Core(), &record, 0);
}

void KUiTradeBase::UpdateOwnRoom(const KUiObjectDesc* record, int added) {
    if (!record) return;
    // In a record of kind 1 nIndex carries the money amount, not an item index.
    if (record->nKind == 1) {
        m_nOwnMoney = record->nIndex;
        m_SelfMoney.SetMoneyText(m_nOwnMoney, "");
        return;
    }
    PlayUiSound(3);
    KUiObjectDesc object{record->nKind, record->nIndex, record->nX, record->nY, record->nWidth, record->nHeight, 0};
    if (added) UiAddObjects(m_SelfItemsBox, &object, 1);
    else UiRemoveObject(m_SelfItemsBox, object);
}

void KUiTradeBase::UpdateOtherRoom(const KUiObjectDesc* record, int added) {
    if (!record) return;
    if (record->nKind == 1) {
        m_OtherMoney.SetMoneyText(record->nIndex, "");
        return;
    }
    KUiObjectDesc object{record->nKind, record->nIndex, record->nX, record->nY, record->nWidth, record->nHeight, 0};
    if (added) UiAddObjects(m_OtherItemsBox, &object, 1);
    else UiRemoveObject(m_OtherItemsBox, object);
}

// The record holds the kind, which must be 1, and then the amount. A non-zero flag reports the own
// amount and frees the lock button again; zero brings the other player's amount.
void KUiTradeBase::OnMoneyNotice(const int32_t* record, int flag) {
    if (!record || record[0] != 1) return;
    if (flag) {
        m_bMoneyEntry = false;
        Refresh(false);
        return;
    }
    m_nOtherMoney = record[1];
    m_OtherMoney.SetMoneyText(m_nOtherMoney, "");
    AddInfoMessage(kMoneyNotice, m_nOtherMoney);
}

void KUiTradeBase::OnItemNotice(const char* name) {
    char text[80];
    CopyEventText(text, sizeof(text), name);
    if (text[0]) AddInfoMessage(kItemNotice, text);
}

void KUiTradeBase::Lock() {
    if (!App().HasCore() || m_bOwnLocked) return;
    // Set before the call, so a second Lock returns at once and the offer's controls are already
    // disabled; a refusal takes it back.
    m_bOwnLocked = true;
    Refresh(false);
    if (App().Core().LockTradeOffer(m_nOwnMoney)) return;
    // Refused (an item still on its way): the offer stays open to lock again.
    m_bOwnLocked = false;
    Refresh(false);
    AddInfoMessage("%s", kLockRefused);
}

// Whichever lock arrives second starts the count-down. Lock sets m_bOwnLocked ahead of its event,
// so if the other side's lock comes in between, the count-down starts there and starts afresh at
// 5000 ms when the own event follows.
void KUiTradeBase::OnLockState(const char* code, int flag) {
    if (flag) {
        m_bOwnLocked = true;
        Refresh(false);
        if (m_bOtherLocked) StartCountDown();
        AddInfoMessage("%s", m_Texts.locked);
        return;
    }
    m_bOtherLocked = true;
    Refresh(false);
    if (m_bOwnLocked) StartCountDown();
    char text[80];
    CopyEventText(text, sizeof(text), code);
    if (text[0]) AddInfoMessage(m_Texts.code, text);
}

void KUiTradeBase::StartCountDown() {
    m_uCountDown = kCountDownMs;
    m_uCountDownStart = UiGetCurrentTime();
}

// The cash is read on each call, even with no count-down running, because the money entry uses it
// as its limit. A length of 0 means that no count-down has started.
void KUiTradeBase::PulseCountDown() {
    m_nCash = QueryMoney();
    if (m_bConfirmed || m_uCountDown == 0) return;
    const uint32_t left = UiGetRemainingTime(m_uCountDown, m_uCountDownStart);
    if (left > 0) {
        char text[16];
        // Rounds up to whole seconds: 4001 ms shows (5) and 1 ms shows (1), so (0) never appears.
        std::snprintf(text, sizeof(text), "(%u)", (left + 999) / 1000);
        m_TxtWaitTime.SetText(text);
    } else {
        m_TxtWaitTime.SetText("");
        m_BtnConfirm.Enable(1);
    }
}

void KUiTradeBase::ScrollLog(int delta) {
    m_ListOperInfo.UpdateData();
    if (delta < 0) {
        m_ListOperInfo.SetTopLine(std::max(m_ListOperInfo.GetTopLine() - 1, 0));
        return;
    }
    const int last = m_ListOperInfo.GetLinesBefore(m_ListOperInfo.GetCount()) - m_ListOperInfo.GetVisibleLines();
    // The inner limit stops at the last full page; the outer one covers a log shorter than the
    // view, where last is negative.
    m_ListOperInfo.SetTopLine(std::max(std::min(m_ListOperInfo.GetTopLine() + 1, last), 0));
}

// Treats any button other than m_BtnUp as down, so CommonMessage filters the buttons first. The
// counters belong to the caller and are not reset here; a line moves at counts 0, 5, 10 and so on.
void KUiTradeBase::HeldScroll(WPARAM button, int counters[2]) {
    const int direction = button == WndToParam(&m_BtnUp) ? 0 : 1;
    if (counters[direction] % kHeldStep == 0) ScrollLog(direction == 0 ? -1 : 1);
    ++counters[direction];
}

bool KUiTradeBase::CommonMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam, int counters[2]) {
    switch (uMsg) {
        case WND_NOTIFY_BUTTON_HELD:
            if (uParam != WndToParam(&m_BtnUp) && uParam != WndToParam(&m_BtnDown)) return false;
            HeldScroll(uParam, counters);
            return true;
        case WND_NOTIFY_RESULT:
            // The same 1 that OpenMoneyEntry passes to the money window; results with another
            // number are left to the derived window.
            if (uParam != 1) return false;
            OnMoneyInput(static_cast<int>(nParam));
            return true;
        case WND_NOTIFY_OBJ_CHANGED: OnObjectClick(uParam, nParam); return true;
        default: return false;
    }
}
