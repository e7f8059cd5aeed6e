// What the object box and the object matrix share: the object's state from
// the world library, the background colour it gives, the cell fill and the
// quality frame.
#pragma once

#include <cstdint>

#include "app/KGlobals.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "ui/WndDrawRecords.h"
#include "ui/widgets/KWndObjectBox.h"

namespace objcell {

// Kinds drawn from their index alone (skills and other icons).
inline bool IsIconKind(int kind) { return kind == 4 || kind == 0x10004 || kind == 0x20004 || kind == 0x40004; }

// State bits of an object (LST_CAN_EQUIP).
enum { STATE_USABLE = 1, STATE_NOT_USABLE = 2, STATE_SPECIAL = 4, STATE_QUALITY = 8 | 16 | 32 };

inline int QueryState(KUiObjectDesc object, int containerId) {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return 0;
    object.nPlace = containerId;
    return CoreList::CanEquip(*shell, &object, 0);
}

inline uint32_t StateColor(int state) {
    if (state & STATE_USABLE) return KWndColor::NormalColor;
    if (state & STATE_NOT_USABLE) return KWndColor::NotUseableColor;
    if (state & STATE_SPECIAL) return KWndColor::SpecialColor;
    return 0;
}

// A cell background: one alpha rectangle whose colour carries its own byte.
inline void FillCell(int x, int y, int w, int h, uint32_t color) { FillScreenAlphaRect(x, y, w, h, color); }

inline void DrawQualityFrame(KWndGlowFrame& glow, const KUiObjectDesc& object, int x, int y, int w, int h) {
    iCoreShell* shell = g_pCoreShell;
    if (!shell) return;
    const uint32_t color = static_cast<uint32_t>(
        CoreList::ItemField400(*shell, &object, 0));
    glow.Set(x - 1, y - 1, w + 2, h + 2, color, color, false);
    glow.Draw();
}

}  // namespace objcell
