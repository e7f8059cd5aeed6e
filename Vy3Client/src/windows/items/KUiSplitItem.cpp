/*
 * Runs two modal dialogs that each take a number from a digits box. In the split dialog the edit
 * box and the scroll bar mirror each other, and the confirmed count goes to the core as an item
 * operation on the stored record. The money box clamps its number to a limit and hands an amount,
 * or -1, to the target it was given on opening. The typed text is the source of the number:
 * painting, confirming and answering read it again and clamp it. Both dialogs set m_bSyncing
 * around their own writes, so a change notice that arrives during one is ignored.
 */
#include "windows/items/KUiSplitItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "ui/KWndClassRegistry.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "represent/iRepresentShell.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"

namespace {

// The number typed into a digits box, read without overflow: at most
// 2^31 - 1.
int64_t TypedNumber(const KWndEdit& edit) {
    const char* text = edit.GetTextBuffer();
    int64_t value = 0;
    // The cut to INT32_MAX at each digit keeps value * 10 + 9 well inside 64 bits however long the
    // text is: "99999999999" ends as 2147483647. An empty box, a null text or a leading non-digit
    // gives 0.
    for (int i = 0; text && i < edit.GetLength() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT32_MAX);
    return value;
}

// Writes v into the box when its text says something else (compared on the
// first 16 characters, as the box is read).
void WriteBack(KWndEdit& edit, int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    const char* shown = edit.GetTextBuffer();
    // The comparison is on text, not on value, so "007" is rewritten as "7" although both read as
    // 7.
    if (!shown || std::strncmp(text, shown, 16) != 0) edit.SetIntText(value);
}

// Lays the box at the anchor (or at the cursor), on the screen.
void PlaceBox(KWndWindow& box, KWndWindow* anchor) {
    int w = 0, h = 0, x = 0, y = 0;
    box.GetSize(&w, &h);
    if (anchor) {
        int ax = 0, ay = 0, aw = 0, ah = 0;
        anchor->GetAbsolutePos(&ax, &ay);
        anchor->GetSize(&aw, &ah);
        // Starts from the middle of the anchor's top edge: an anchor at x 100 with width 60 gives
        // x 130.
        x = ax + aw / 2;
        y = ay;
    }
    ClampPopupPosition(&x, &y, w, h, anchor != nullptr, false, -1, -1, false);
    box.SetPosition(x, y);
}

}  // namespace

// --- split dialog ------------------------------------------------------------------------

const KUiControlTable<KUiSplitItem> KUiSplitItem::kControls = {
    {"ScrollBar", UI_MEMBER(KUiSplitItem, m_ScrollBar), "KWndScrollBar"},
    {"ItemBoxSrc", UI_MEMBER(KUiSplitItem, m_SrcBox), "KWndWindow"},
    {"ItemBoxDest", UI_MEMBER(KUiSplitItem, m_DestBox), "KWndWindow"},
    {"EditQuantity", UI_MEMBER(KUiSplitItem, m_Quantity), "KWndEdit32"},
    {"BtnConfirm", UI_MEMBER(KUiSplitItem, m_BtnConfirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiSplitItem, m_BtnCancel), "KWndButton"},
};

const KUiHandlerTable<KUiSplitItem> KUiSplitItem::kHandlers = {
    {UI_MEMBER(KUiSplitItem, m_Quantity), WND_NOTIFY_EDIT_CHANGE, &KUiSplitItem::OnEdited},
    {UI_MEMBER(KUiSplitItem, m_ScrollBar), WND_NOTIFY_SCROLL, &KUiSplitItem::OnScrolled},
    {UI_MEMBER(KUiSplitItem, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiSplitItem::OnConfirm},
    {UI_MEMBER(KUiSplitItem, m_BtnCancel), WND_NOTIFY_CLICK, &KUiSplitItem::Hide},
};

void KUiSplitItem::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "TextFont", 0, &m_nFont);
    m_nFont = WndClampFont(m_nFont, 12);
    char color[32] = {};
    ini.GetString("Main", "TextColor", "0,0,0", color, sizeof(color));
    m_uColor = ParseColorText(color);
    m_Quantity.SetType(0);
}

// The record is copied, so the caller's may go away after the call. m_nMost has to be set before
// UpdateData, which takes the scroll range and the first number from it. A negative most becomes
// 0, which keeps the bounds of the later std::clamp calls in order.
KUiSplitItem* KUiSplitItem::OpenWindow(const KUiObjectDesc* record, int most) {
    if (!record) return nullptr;
    KUiSplitItem* dialog = Create();
    if (!dialog) return nullptr;
    dialog->m_Record = *record;
    dialog->m_nMost = std::max(most, 0);
    PlayUiSound(0);
    dialog->UpdateData();
    dialog->BringToTop();
    dialog->Show();
    WndRoot_SetFocus(&dialog->m_Quantity, 0);
    return dialog;
}

void KUiSplitItem::UpdateData() {
    m_ScrollBar.SetValueRange(0, m_nMost);
    m_ScrollBar.SetScrollPos(1, true);
    m_bSyncing = true;
    // Starts at one piece, or at 0 when nothing can be taken off: min(0, 1) = 0.
    WriteBack(m_Quantity, std::min(m_nMost, 1));
    m_bSyncing = false;
}

void KUiSplitItem::Show() {
    PlaceBox(*this, nullptr);
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiSplitItem::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

// Typing drives the scroll bar: with m_nMost 20, a typed 35 becomes n = 20, the box is rewritten
// to "20" and the bar moves to 20.
void KUiSplitItem::OnEdited() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    const int n = static_cast<int>(std::clamp<int64_t>(TypedNumber(m_Quantity), 0, m_nMost));
    WriteBack(m_Quantity, n);
    m_ScrollBar.SetScrollPos(n, true);
    m_bSyncing = false;
}

// The opposite direction of OnEdited: the bar is the source here and just the text is written,
// with m_nMost as the upper bound.
void KUiSplitItem::OnScrolled() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    WriteBack(m_Quantity, std::min(m_nMost, m_ScrollBar.GetScrollPos()));
    m_bSyncing = false;
}

// Clamps again instead of relying on OnEdited having run. A count of 0 sends nothing, but the
// dialog still closes.
void KUiSplitItem::OnConfirm() {
    const int n = static_cast<int>(std::clamp<int64_t>(TypedNumber(m_Quantity), 0, m_nMost));
    if (n > 0 && App().HasCore()) App().Core().ItemOperation(2, &m_Record, n);
    Hide();
}

// Turns the quantity box's key notices and the Escape and Enter messages into one WM_KEYDOWN form,
// so the key rules below exist once. Other messages go through the handler table first and reach
// the base class when no handler takes them.
int KUiSplitItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Keys: the dialog's own, or those its input does not use.
    if (uMsg == WND_NOTIFY_EDIT_KEY && uParam == WndToParam(&m_Quantity)) uMsg = WM_KEYDOWN, uParam = nParam;
    else if (uMsg == WND_MSG_ESCAPE) uMsg = WM_KEYDOWN, uParam = VK_ESCAPE;
    else if (uMsg == WND_MSG_ENTER) uMsg = WM_KEYDOWN, uParam = VK_RETURN;
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_ESCAPE) {
            Hide();
            return 1;
        }
        // Return counts as handled but sends nothing and leaves the dialog open; the request goes
        // out through the confirm button's click.
        if (uParam == VK_RETURN) return 1;
        return 0;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiSplitItem::DrawStack(KWndWindow& area, int count, const KObjectIconStyle& style) {
    int x = 0, y = 0, w = 0, h = 0;
    area.GetAbsolutePos(&x, &y);
    area.GetSize(&w, &h);
    App().Core().DrawObjectIcon(m_Record.nKind, m_Record.nIndex, x - 2, y - 2, w, h, style);
    iRepresentShell* shell = UiRepresent();
    // Without a renderer the count is left out; the icon has already been requested from the core
    // by then.
    if (!shell) return;
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%d", count);
    shell->DrawPlainText(m_nFont, text, length, x, y, m_uColor, 0, REPRESENT_SCREEN_Z, 0);
}

void KUiSplitItem::PaintWindow() {
    KWndImage::PaintWindow();
    static constexpr KItemPaintOptions kItemOptions{.Centred = 1};
    KObjectIconStyle style;
    if (m_Record.nKind == UOD_ITEM) style.item = &kItemOptions;
    const int n = static_cast<int>(std::clamp<int64_t>(TypedNumber(m_Quantity), 0, m_nMost));
    // The stack holds one piece more than may be taken, so at least one stays behind. With m_nMost
    // 9 and n 4 the boxes show 6 and 4, together the 10 pieces of the stack.
    DrawStack(m_SrcBox, m_nMost + 1 - n, style);
    DrawStack(m_DestBox, n, style);
}

UI_DEFINE_WINDOW(KUiSplitItem)

// --- money box -----------------------------------------------------------------------------

const KUiControlTable<KUiGetMoney> KUiGetMoney::kControls = {
    {"MoneyInput", UI_MEMBER(KUiGetMoney, m_Input), "KWndEdit32"},
    {"OkBtn", UI_MEMBER(KUiGetMoney, m_BtnOk), "KWndButton"},
    {"CancelBtn", UI_MEMBER(KUiGetMoney, m_BtnCancel), "KWndButton"},
};
const KUiHandlerTable<KUiGetMoney> KUiGetMoney::kHandlers = {};

void KUiGetMoney::OnSchemeLoaded(IIniFile&) { m_Input.SetType(0); }

KUiGetMoney* KUiGetMoney::OpenWindow(int initial, int64_t limit, KWndWindow* target, WPARAM parameter,
                                     KWndWindow* anchor) {
    KUiGetMoney* box = Create();
    if (!box) return nullptr;
    PlayUiSound(0);
    box->m_Target.Set(target, parameter);
    // Whole units only, with the rest dropped so that the answer can't exceed the limit: 125000
    // gives 12. A limit of zero or less leaves 0 as the one amount that can be entered.
    box->m_nLimit = limit > 0 ? static_cast<int>(std::min<int64_t>(limit / 10000, INT32_MAX)) : 0;
    box->m_bSyncing = true;
    // Just the lower bound is applied here; an initial number above the limit stays until an edit
    // or the OK answer runs Clamp.
    box->m_Input.SetIntText(std::max(initial, 0));
    box->m_bSyncing = false;
    PlaceBox(*box, anchor);
    box->BringToTop();
    box->Show();
    WndRoot_SetFocus(&box->m_Input, 0);
    // Pairs with WndRoot_RemoveModal in Hide.
    WndRoot_SetModal(box);
    return box;
}

void KUiGetMoney::CloseWindow(bool destroy) {
    // A box closed by this route sends no answer by itself, and it drops its target first so that
    // none is left over if the window is kept.
    if (KUiGetMoney* box = Existing()) box->m_Target.Clear();
    KUiSingleton<KUiGetMoney>::CloseWindow(destroy);
}

void KUiGetMoney::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

void KUiGetMoney::Clamp() {
    m_bSyncing = true;
    WriteBack(m_Input, static_cast<int>(std::clamp<int64_t>(TypedNumber(m_Input), 0, m_nLimit)));
    m_bSyncing = false;
}

// Converts units back to money, so 12 units answer 120000. Amounts start at 0, which leaves -1
// free to mean cancelled.
void KUiGetMoney::Answer(bool ok) {
    LPARAM value = -1;
    if (ok) {
        Clamp();
        value = static_cast<LPARAM>(std::clamp<int64_t>(TypedNumber(m_Input), 0, m_nLimit) * 10000);
    }
    // The target is copied and the box closed before answering: closing with destroy may end this
    // object and its members, and the opener then runs with the box already gone.
    KUiAnswerTarget target = m_Target;
    m_Target.Clear();
    CloseWindow(true);
    target.Answer(value);
}

int KUiGetMoney::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_EDIT_KEY && uParam == WndToParam(&m_Input)) {
        if (nParam != VK_RETURN && nParam != VK_ESCAPE) return 0;
        uMsg = WM_KEYDOWN, uParam = static_cast<WPARAM>(nParam);
    } else if (uMsg == WND_MSG_ESCAPE) {
        uMsg = WM_KEYDOWN, uParam = VK_ESCAPE;
    } else if (uMsg == WND_MSG_ENTER) {
        uMsg = WM_KEYDOWN, uParam = VK_RETURN;
    }
    switch (uMsg) {
        case WM_KEYDOWN:
            if (uParam == VK_RETURN || uParam == VK_ESCAPE) {
                Answer(uParam == VK_RETURN);
                // Answer has closed the box by now, so no member may be touched after it.
                return 1;
            }
            return 0;
        case WND_NOTIFY_EDIT_CHANGE:
            // The flag keeps the writes made by OpenWindow and by Clamp itself from starting
            // another Clamp.
            if (!m_bSyncing && uParam == WndToParam(&m_Input)) Clamp();
            return 0;
        case WND_NOTIFY_CLICK:
            if (uParam == WndToParam(&m_BtnOk)) Answer(true);
            else if (uParam == WndToParam(&m_BtnCancel)) Answer(false);
            return 0;
        default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}
