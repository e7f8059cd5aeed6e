// The game's side of the tip window and the popup menu: the object tips that
// windows ask the world library for, the registry entries through which the
// interface's start-up and scheme changes reach the tip and its style (the
// window list's KMouseOver and KTipStyle), and the install of both into the
// toolkit.  Main thread only.
#pragma once

#include <cstdint>

class KWndWindow;

// The description record the world library fills for an object tip.
#pragma pack(push, 1)
struct KUiObjectTipRecord {
    char title[256];
    char text[4096];  // encoded text; empty: nothing to show
    char picture1[260];
    char picture2[260];
    uint8_t mark;
    uint8_t level;
};
#pragma pack(pop)
static_assert(sizeof(KUiObjectTipRecord) == 4874);

// Shows the description of a game object (and of the item worn now, for
// comparison) as the tip of the window; without the world library only the
// old tip goes.
void ShowGameObjectTip(KWndWindow* window, int parameter, int kind, int index, int place, int x, int y,
                       int backgroundFrame);

// The painter handed to WndRoot_StartHoldObject for objects held on the
// cursor: the world library draws the object's icon at the point.
struct KWndObjectCell;
void DrawHeldObjectIcon(int x, int y, const KWndObjectCell& object);

// Sets the tip window, the popup menu and the world's object source as the
// toolkit's.
void InstallTipAndPopupMenu();
// The object boxes' and matrices' source that asks the world library.
class KUiObjectSource;
KUiObjectSource* WorldObjectSource();
