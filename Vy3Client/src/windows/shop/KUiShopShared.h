// What the shop, stall and mall windows share: reading and writing the
// numbers typed into their count and price boxes, the UI mode bits they run,
// and short forms of their requests to the world library.  Internal to these
// windows.
#pragma once

#include <cstdint>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/CoreCalls.h"
#include "ui/WndMessage.h"

class IIniFile;
class KWndEdit;
class KWndWindow;

namespace shopwin {

// UI mode bits of these windows.
enum : uint32_t {
    MODE_SHOP = 0x2,
    MODE_REPAIR = 0x10,
    MODE_STALL_OPEN = 0x20,
    MODE_OTHER_STALL = 0x40,
    MODE_STALL_SETUP = 0x80,
    MODE_MALL = 0x800,
};

// The number typed into a box: an optional '-' and digits, read without
// overflow (saturated to the int range); 0 for anything else.
int64_t TypedNumber(const KWndEdit& edit);
// v = 0 when negative, else min(v, most); written back into the box when
// its text (trailing blanks ignored) says something else.  The value.
int ClampTyped(KWndEdit& edit, int most);
// Writes the number when the box's text (trailing blanks ignored) differs.
void WriteNumber(KWndEdit& edit, int value);

// One step of a count box: up to at most `most`, down to at least 1.
void StepCount(KWndEdit& edit, int delta, int most);

// The colours of a price text from its scheme section: Color and
// CantBuyColor (none when missing).
void ReadPayColors(IIniFile& ini, const char* section, uint32_t* color, uint32_t* cantPay);

// A key from a count box (WND_NOTIFY_EDIT_KEY): Esc and Enter become the
// box's WND_MSG_ESCAPE and WND_MSG_ENTER, other keys 0; other messages
// are returned as they are.
uint32_t BoxMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam, const KWndEdit& edit);

// Places the box near the mouse cursor, inside the screen.
void PlaceNearCursor(KWndWindow& box);

// Asks the world library for the price of an object (with the price query
// given) into a cleared record whose texts are then terminated; false when
// it gives none.
bool AskPrice(int (*query)(iCoreShell&, const KUiObjectDesc*, KUiPriceInfo*), KUiObjectDesc& record,
              KUiPriceInfo& info);

// Locks (or frees) picking up in the item window when it exists.
void LockItemPickup(bool locked);

}  // namespace shopwin
