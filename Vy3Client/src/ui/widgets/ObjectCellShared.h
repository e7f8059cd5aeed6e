// What the object box and the object matrix share: the object's state from
// the game's object source, the background colour it gives, the cell fill,
// the icon, the quality frame and the tip.
#pragma once

#include <cstdint>

#include "ui/KMouseOver.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"
#include "ui/widgets/KWndObjectBox.h"

namespace objcell {

// Kinds drawn from their index alone (skills and other icons).
inline bool IsIconKind(int kind) { return kind == 4 || kind == 0x10004 || kind == 0x20004 || kind == 0x40004; }

// State bits of an object.
enum { STATE_USABLE = 1, STATE_NOT_USABLE = 2, STATE_SPECIAL = 4, STATE_QUALITY = 8 | 16 | 32 };

inline int QueryState(KWndObjectCell object, int containerId) {
    KUiObjectSource* source = g_UiServices.objects;
    if (!source) return 0;
    object.nPlace = containerId;
    return source->State(object);
}

inline uint32_t StateColor(int state) {
    if (state & STATE_USABLE) return KWndColor::NormalColor;
    if (state & STATE_NOT_USABLE) return KWndColor::NotUseableColor;
    if (state & STATE_SPECIAL) return KWndColor::SpecialColor;
    return 0;
}

// A cell background: one alpha rectangle whose colour carries its own byte.
inline void FillCell(int x, int y, int w, int h, uint32_t color) { FillScreenAlphaRect(x, y, w, h, color); }

inline void DrawQualityFrame(KWndGlowFrame& glow, const KWndObjectCell& object, int x, int y, int w, int h) {
    KUiObjectSource* source = g_UiServices.objects;
    if (!source) return;
    const uint32_t color = source->QualityColor(object);
    glow.Set(x - 1, y - 1, w + 2, h + 2, color, color, false);
    glow.Draw();
}

// The object's description as the window's tip; without a source only the
// old tip goes.
inline void ShowObjectTip(KWndWindow* window, int parameter, int kind, int index, int place, int x, int y,
                          int backgroundFrame) {
    if (KUiObjectSource* source = g_UiServices.objects)
        source->ShowTip(window, parameter, kind, index, place, x, y, backgroundFrame);
    else
        MouseOver().Cancel();
}

}  // namespace objcell
