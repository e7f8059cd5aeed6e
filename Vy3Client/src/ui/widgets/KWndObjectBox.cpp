/*
 * Paints a cell that holds at most one game object and turns mouse input on it into notifications
 * for the parent window. SetObject fills or empties the cell, and painting, tips and clicks all
 * read the record it stores. Clicks do not change that record here: the parent is told what was
 * clicked, taken or dropped, and the cell changes when SetObject is called again. The cell colours
 * are static and shared with the object matrix, so loading them repaints all windows.
 */
#include "ui/widgets/KWndObjectBox.h"

#include <algorithm>
#include <cstring>

#include "engine/KIniFile.h"
#include "ui/KMouseOver.h"
#include "ui/KWndRoot.h"
#include "ui/widgets/ObjectCellShared.h"

// Zero stands for no colour, so until LoadObjContColors has run the cells have no fill of their
// own.
uint32_t KWndColor::NormalColor = 0;
uint32_t KWndColor::NotUseableColor = 0;
uint32_t KWndColor::SpecialColor = 0;
uint32_t KWndColor::MouseOverColor = 0;
uint32_t KWndColor::PutdownColor = 0;

using namespace objcell;

// Builds each colour from its RGB text and one common alpha step in the top byte. Alpha is clamped
// to 0..255 and divided by 8, so 128 gives 16 (0x10000000) and 255 gives 31 (0x1F000000). A colour
// whose key is missing becomes 0 as a whole, without the alpha, and so stays "none". A null ini or
// section leaves the old colours in place.
void KWndColor::LoadObjContColors(IIniFile* ini, const char* section) {
    if (!ini || !section) return;
    int alpha = 0;
    ini->GetInteger(section, "Alpha", 0, &alpha);
    const uint32_t top = static_cast<uint32_t>(std::clamp(alpha, 0, 255) / 8) << 24;
    auto read = [&](const char* key) {
        char text[16] = {};
        ini->GetString(section, key, "", text, sizeof(text));
        return text[0] ? ((ParseColorText(text) & 0x00FFFFFFu) | top) : 0u;
    };
    NormalColor = read("NormalColor");
    NotUseableColor = read("NotUseableColor");
    SpecialColor = read("SpecialColor");
    MouseOverColor = read("MouseOverColor");
    PutdownColor = read("PutdownColor");
    // Every cell paints with them.
    KWndWindow::InvalidateAll();
}

// --- box ------------------------------------------------------------------------

int KWndObjectBox::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "EnableClickEmpty", 0, &v);
    SetFlag(OBJCONT_S_CLICK_EMPTY, v != 0);
    ini->GetInteger(section, "HaveBgColor", 1, &v);
    SetFlag(OBJCONT_S_HAVE_BG_COLOR, v != 0);
    ini->GetInteger(section, "SubScript", 1, &m_nSubScript);
    ini->GetInteger(section, "Shortcut", 0, &m_nShortcut);
    return 1;
}

// The second argument, 0, is the key under which the tip is registered. A box has one object, so
// the key is fixed, and the IsShowingFor and SetObject checks must use the same 0.
void KWndObjectBox::ShowTip(int x, int y) {
    ShowObjectTip(this, 0, m_Object.nKind, m_Object.nIndex, m_nContainerId, x, y, m_nIconValue2);
}

// An index of 0 means no object, whatever kind is passed, so the kind is stored as 0 and the rest
// of the class can test nKind alone. The comparison applies the same rule, which keeps a repeated
// call with equal values from repainting.
void KWndObjectBox::SetObject(int kind, int index, int width, int height) {
    if (m_Object.nKind != (index ? kind : 0) || m_Object.nIndex != index || m_Object.nWidth != width ||
        m_Object.nHeight != height)
        Invalidate();
    m_Object.nKind = index ? kind : 0;
    m_Object.nIndex = index;
    m_Object.nWidth = width;
    m_Object.nHeight = height;
    // The tip's key does not change with the object, so a tip already on screen would go on
    // describing the old one. It is shown again for the new object, or hidden when the box was
    // emptied.
    if (!MouseOver().IsShowingFor(this, 0)) return;
    if (m_Object.nKind) {
        int x = 0, y = 0;
        WndRoot_GetCursorPos(&x, &y);
        ShowTip(x, y);
    } else {
        MouseOver().HideTip();
    }
}

// For an empty box just nKind is written to the output; its other fields keep what the caller had
// in them.
int KWndObjectBox::GetObject(KWndObjectCell* out) const {
    if (!out) return 0;
    if (!m_Object.nKind) {
        out->nKind = 0;
        return 0;
    }
    *out = m_Object;
    return 1;
}

// Copies the window settings and the accepted genre; the object itself is not handed over here.
void KWndObjectBox::CopyTo(KWndObjectBox* other) const {
    if (!other) return;
    KWndWindow::CopyTo(other);
    other->m_nGenre = m_nGenre;
}

// Returns 1 when the held object is acceptable, even if there is no parent to tell. The box does
// not take the object itself; the parent decides what follows from the notification.
int KWndObjectBox::DropHeld(bool testOnly) {
    KWndObjectCell held{};
    if (!WndRoot_GetHeldObject(&held)) return 0;
    // Genre 0 accepts any object. Otherwise the low 16 bits of the held kind must equal the genre,
    // so a genre that is negative or above 0xFFFF refuses everything.
    if (m_nGenre && (m_nGenre > 0xFFFF || m_nGenre < 0 || (held.nKind & 0xFFFF) != m_nGenre)) return 0;
    if (testOnly) return 1;
    if (!m_pParentWnd) return 1;
    KUiCellRef self{this, 0, 0};
    // The box is named as the source as well when it is occupied, which lets the parent tell an
    // exchange from a plain put-down.
    WndSendObjChanged(m_pParentWnd, m_Object.nKind ? &self : nullptr, &self);
    return 1;
}

int KWndObjectBox::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_MOUSEMOVE:
        case WM_MOUSEHOVER:
            // Repeated while the pointer rests: the look changes once.
            if (!(m_Style & OBJCONT_F_MOUSE_OVER)) SetFlag(OBJCONT_F_MOUSE_OVER, true);
            if (m_Object.nKind && !MouseOver().IsShowingFor(this, 0))
                ShowTip(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
            return 0;
        case WM_LBUTTONDOWN: {
            if (!m_pParentWnd) return 0;
            // The parent receives a copy, so a SetObject call made while it handles the
            // notification does not change the record it is reading.
            KWndObjectCell copy = m_Object;
            // With pickup disabled a click is just reported. Otherwise an object in the hand is
            // dropped here first, and taking the box's own object is considered when the hand is
            // empty.
            if (m_Style & OBJCONT_F_PICKUP_DISABLED) {
                if (m_Object.nKind)
                    WndSendObjPickup(m_pParentWnd, &copy, this);
                else if (m_Style & OBJCONT_S_CLICK_EMPTY)
                    WndSendObjPickup(m_pParentWnd, nullptr, this);
            } else if (WndRoot_GetHeldObject(nullptr)) {
                DropHeld(false);
            } else if (m_Object.nKind) {
                KUiCellRef self{this, 0, 0};
                WndSendObjChanged(m_pParentWnd, &self, nullptr);
            }
            return 0;
        }
        case WM_RBUTTONDOWN: {
            if (!m_pParentWnd) return 0;
            KWndObjectCell copy = m_Object;
            if (m_Object.nKind)
                WndSendObjRClick(m_pParentWnd, &copy, this);
            else if (m_Style & OBJCONT_S_CLICK_EMPTY)
                WndSendObjPickup(m_pParentWnd, nullptr, this);
            return 0;
        }
        case WND_MSG_MOUSE_LEAVE:
            SetFlag(OBJCONT_F_MOUSE_OVER, false);
            KWndWindow::WndProc(uMsg, uParam, nParam);
            return 0;
        default: return KWndWindow::WndProc(uMsg, uParam, nParam);
    }
}

bool KWndObjectBox::PaintState(std::string* out) const {
    // An object's icon and colour come from the world library, which says
    // nothing when they change: only an empty cell is kept.
    if (typeid(*this) != typeid(KWndObjectBox) || m_Object.nKind || !OwnPaintState(out)) return false;
    out->clear();
    // The hover colour can be replaced by LoadObjContColors, so it is part of what the kept
    // picture depends on.
    AddPaintBytes(out, MouseOverColor);
    return true;
}

void KWndObjectBox::PaintWindow() {
    KWndWindow::PaintWindow();
    if (!m_Object.nKind) {
        if (m_Style & OBJCONT_F_MOUSE_OVER)
            FillCell(m_nAbsoluteLeft, m_nAbsoluteTop, m_Width, m_Height, MouseOverColor);
        return;
    }
    const int state = QueryState(m_Object, m_nContainerId);
    uint32_t bg = 0;
    // Hover takes precedence over the state colour, and it applies even when HaveBgColor is off.
    if (m_Style & OBJCONT_F_MOUSE_OVER) bg = MouseOverColor;
    else if (m_Style & OBJCONT_S_HAVE_BG_COLOR) bg = StateColor(state);
    FillCell(m_nAbsoluteLeft, m_nAbsoluteTop, m_Width, m_Height, bg);
    KUiObjectSource* source = g_UiServices.objects;
    if (!source) return;
    const int kind = m_Object.nKind;
    KUiIconStyle style;
    if (IsIconKind(kind) || kind == 13 || kind == 14) {
        style.mode = KUiIconStyle::PLAIN;
    } else if (kind == WND_CELL_ITEM || kind == WND_CELL_GOODS) {
        style.mode = KUiIconStyle::ITEM;
        style.item = {.centred = 1,
                      .showKindCount = m_nShortcut,
                      .showStack = m_nSubScript,
                      .coolDown = 1,
                      .big = m_nIconValue1,
                      .female = m_nIconValue2};
    }
    source->DrawIcon(kind, m_Object.nIndex, m_nAbsoluteLeft, m_nAbsoluteTop, m_Width, m_Height, style);
    // The frame goes over the icon, so it has to be drawn after DrawIcon.
    if (kind == WND_CELL_ITEM && (state & STATE_QUALITY) && !m_nIconValue1)
        DrawQualityFrame(m_Glow, m_Object, m_nAbsoluteLeft, m_nAbsoluteTop, m_Width, m_Height);
}

