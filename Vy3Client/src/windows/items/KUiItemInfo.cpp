/*
 * Describes a linked item and, if there is one, the worn item it compares with. ShowLinkedItem
 * fetches two tip records from the world library, closes off their texts, fills the one text
 * control and lets FitToText size and show the window. The same fitting runs again when the second
 * text is toggled, since the control's size then changes. Mouse presses either go to the base
 * class for the drag strip or hide the window.
 */
#include "windows/items/KUiItemInfo.h"

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/IInlineCtrlData.h"
#include "core/iCoreShell.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"
#include "windows/KUiTipWindows.h"

namespace {

constexpr int kModControl = 2;

// The world library's record, made safe to read: every text ends inside
// its field.
bool HasText(KUiObjectTipRecord& record) {
    // A field filled to its last byte loses that character to the terminator. An empty title
    // counts as no description at all.
    record.title[sizeof(record.title) - 1] = 0;
    record.text[sizeof(record.text) - 1] = 0;
    record.picture1[sizeof(record.picture1) - 1] = 0;
    record.picture2[sizeof(record.picture2) - 1] = 0;
    return record.title[0] != 0;
}

}  // namespace

const KUiControlTable<KUiItemInfo> KUiItemInfo::kControls = {
    {"MouseOverWnd", UI_MEMBER(KUiItemInfo, m_Text), "KPureTextWnd"},
};
const KUiHandlerTable<KUiItemInfo> KUiItemInfo::kHandlers = {};

KUiItemInfo* KUiItemInfo::EnsureInitialized() { return Create(); }

// The text must measure itself first, because the window copies its size. Call this after each
// change to the texts.
void KUiItemInfo::FitToText() {
    m_Text.UpdateSize();
    int w = 0, h = 0;
    m_Text.GetSize(&w, &h);
    SetSize(w, h);
    BringToTop();
    Show();
}

void KUiItemInfo::ShowLinkedItem(IInlineCtrlData* link) {
    if (!link) return;
    KUiItemInfo* window = EnsureInitialized();
    // Hiding comes before the checks, so a link that cannot be described also removes the previous
    // description.
    window->Hide();
    iCoreShell* shell = App().CoreOrNull();
    // Only item data is described.
    if (!shell || link->GetType() != 0) return;
    static KUiObjectTipRecord s_Linked, s_Worn;
    // The static records outlive the call and must be cleared, or a query that writes nothing
    // would leave the last link's texts in them.
    s_Linked = KUiObjectTipRecord{};
    s_Worn = KUiObjectTipRecord{};
    CoreQuery::ItemCompareHint(*shell, link, &s_Linked);
    CoreQuery::ItemCurrentEquipText(*shell, link, &s_Worn);
    // An item the world library cannot describe shows nothing.
    if (!HasText(s_Linked)) return;
    KPureTextWnd& text = window->m_Text;
    text.ClearTexts();
    text.SetBgFrame(CoreQuery::PlayerIsMale(*shell, 0, 0) == 0 ? 1 : 0);
    // The second text may still be shown from the last link, so it is switched off before the new
    // texts are set.
    if (text.IsSecondShown()) text.ToggleSecondText();
    text.SetText(s_Linked.title, s_Linked.text, s_Linked.picture1, s_Linked.picture2, s_Linked.mark,
                 s_Linked.level, 0xFFFFFFFFu);
    if (HasText(s_Worn))
        text.SetSecondText(s_Worn.title, s_Worn.text, s_Worn.picture1, s_Worn.picture2, s_Worn.mark, s_Worn.level,
                           0xFFFFFFFFu);
    window->FitToText();
}

int KUiItemInfo::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_KEYDOWN:
            // D is the window's own key, with Control its switch.
            if (uParam != 'D') break;
            // Without a second text the key changes nothing, but it is still consumed.
            if ((UiSystem()->KeyModifiers() & kModControl) && m_Text.HasSecondText()) {
                m_Text.ToggleSecondText();
                FitToText();
            }
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: {
            const int x = GET_X_LPARAM(nParam), y = GET_Y_LPARAM(nParam);
            // With the top edge at 100, rows 101 to 109 belong to the strip and go to the base
            // class; a press or release elsewhere hides the window.
            if (y > m_nAbsoluteTop && y <= m_nAbsoluteTop + kDragStrip && x > m_nAbsoluteLeft)
                return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
            Hide();
            return 1;
        }
        default: break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiItemInfo::kOperations = {
    UiOpEntry<UIOP(KUiItemInfo, Hide)>(
     []() {
         if (KUiItemInfo* window = KUiItemInfo::Existing()) window->Hide();
         return 1;
     }),
    UiOpEntry<UIOP(KUiItemInfo, Initialize)>([]() { return KUiItemInfo::EnsureInitialized() ? 1 : 0; }),
    // A clicked item link: its data.
    UiOpEntry<UIOP(KUiItemInfo, ShowLinkedItem)>(
     [](IInlineCtrlData* link) {
         KUiItemInfo::ShowLinkedItem(link);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiItemInfo)
