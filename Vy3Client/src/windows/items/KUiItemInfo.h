// The item link description: a tip-styled window with the full description
// of an item whose link was clicked in chat and, beside it, that of the item
// the client wears in the same place (Ctrl+D shows or hides the second).  It
// stays until a click outside its top strip, the next link or the close-all
// chain hides it.
#pragma once

#include <cstdint>

#include "ui/KPureTextWnd.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class IInlineCtrlData;

class KUiItemInfo : public KWndShowAnimate, public KUiSingleton<KUiItemInfo> {
public:
    UI_WINDOW_MEMBERS(KUiItemInfo, "tipstyle.ini", 2);
    static const KUiOperationTable kOperations;
    // The strip under the top edge by which the window is dragged.
    static constexpr int kDragStrip = 9;

    // The first call creates the window, hidden; later calls do nothing.
    static KUiItemInfo* EnsureInitialized();
    // Shows the description of the linked item (null: nothing).
    static void ShowLinkedItem(IInlineCtrlData* link);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile&) { SetMoveable(true); }
    void Pulse() override { m_Text.Pulse(); }

    KPureTextWnd m_Text;

private:
    void FitToText();
};
