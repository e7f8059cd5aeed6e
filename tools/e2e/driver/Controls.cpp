/*
 * Finds the live window object behind a pair of names. FindControl looks the window name up in a
 * table that pairs each class name with its own instance of ControlOf, and that instance searches
 * the shown window for the section. Nothing is kept between calls, so each call sees the windows
 * as they are then.
 */
#include "Controls.h"

#include <type_traits>

#include "ui/widgets/KWndToolBar.h"
#include "windows/chat/KUiChatBar.h"
#include "windows/chat/KUiMsgPad.h"
#include "windows/delegation/KUiDelegation.h"
#include "windows/dialogs/KUiInformation2.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/dialogs/KUiMsgSel.h"
#include "windows/hud/KUiHeaderControlBar.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/hud/KUiToolsControlBar.h"
#include "windows/info/KUiTaskNote.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiSplitItem.h"
#include "windows/map/KUiMiniMap.h"
#include "windows/options/KUiESCDlg.h"
#include "windows/shop/KUiShop.h"
#include "windows/shop/KUiTradeConfirm.h"
#include "windows/skills/KUiShortcutBar.h"
#include "windows/skills/KUiSkillTree.h"
#include "windows/status/KUiStatus.h"
#include "windows/trade/KUiTrade.h"

namespace e2e {

namespace {

// W must offer GetIfVisible and a kControls table whose entries hold a section and a member
// function or object callable on the window.
template <class W>
KWndWindow* ControlOf(const std::string& section) {
    W* window = W::GetIfVisible();
    if (!window) return nullptr;
    if (section == "Main") return window;
    // The fixed controls come first, so an entry here wins over a bar button of the same section.
    // The button lookup is under `if constexpr` because a W that is no tool bar need not have
    // GetButton, and a plain `if` would still have to compile it.
    for (const auto& entry : W::kControls)
        if (section == entry.section) return entry.member(*window);
    // A bar's buttons are made from its layout: by their sections.
    if constexpr (std::is_base_of_v<KWndToolBar, W>) return window->GetButton(section.c_str());
    return nullptr;
}

}  // namespace

KWndWindow* FindControl(const std::string& window, const std::string& section) {
    // E2E_WINDOW makes the name and the function from the same token, so a row cannot pair a name
    // with another class.
    static const struct {
        const char* name;
        KWndWindow* (*find)(const std::string&);
    } windows[] = {
#define E2E_WINDOW(W) {#W, &ControlOf<W>}
        E2E_WINDOW(KUiItem),          E2E_WINDOW(KUiShop),        E2E_WINDOW(KUiTradeConfirm),
        E2E_WINDOW(KUiTrade),         E2E_WINDOW(KUiStatus),      E2E_WINDOW(KUiChatBar),
        E2E_WINDOW(KUiMsgPad),        E2E_WINDOW(KUiSkillTree),   E2E_WINDOW(KUiShortcutBar),
        E2E_WINDOW(KUiPlayerBar),     E2E_WINDOW(KUiToolsControlBar), E2E_WINDOW(KUiInformation2),
        E2E_WINDOW(KUiMsgSel),        E2E_WINDOW(KUiESCDlg),      E2E_WINDOW(KUiDelegation),
        E2E_WINDOW(KUiHeaderControlBar), E2E_WINDOW(KUiInformation), E2E_WINDOW(KUiTaskNote),
        E2E_WINDOW(KUiGetMoney),      E2E_WINDOW(KUiMiniMap),
#undef E2E_WINDOW
    };
    for (const auto& w : windows)
        if (window == w.name) return w.find(section);
    return nullptr;
}

}  // namespace e2e
