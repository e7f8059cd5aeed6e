/*
 * Runs a button's states from mouse messages and reports them to its parent. WndProc turns presses
 * into Press and Release, which change the flags, choose the matching image frame and then notify;
 * a plain button clicks on release, a checkbox already on the press. One global pointer remembers
 * the button being pressed, so a drag off the button and back can resume the press. Handlers may
 * destroy the button, so code after OnButtonClick first checks a weak reference.
 */
#include "ui/KWndButton.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "engine/KIniFile.h"
#include "ui/UiServices.h"

namespace {
// Not an owner: the destructor clears it, and a checkbox never stays in it.
KWndButton* g_pPressedButton = nullptr;

// Limits the number to what the 16-bit frame holds; -1 is let through, which DisableFrame uses for
// no frame of its own.
int16_t ReadFrame(IIniFile* ini, const char* section, const char* key, int def) {
    int v = def;
    ini->GetInteger(section, key, def, &v);
    return static_cast<int16_t>(std::clamp(v, -1, 0x7FFF));
}
}  // namespace

KWndButton* KWndButton::GetPressedButton() { return g_pPressedButton; }

KWndButton::KWndButton()
    : m_Flag(0), m_nUpFrame(0), m_nDownFrame(1), m_nCheckOverFrame(0), m_nOverFrame(2), m_nDisableFrame(-1),
      m_szTip{}, m_nTipLen(0) {}

KWndButton::~KWndButton() {
    if (g_pPressedButton == this) g_pPressedButton = nullptr;
}

int KWndButton::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    m_nUpFrame = ReadFrame(ini, section, "Up", 0);
    m_nDownFrame = ReadFrame(ini, section, "Down", 1);
    m_Image.frame = (m_Flag & WNDBTN_F_DOWN) ? m_nDownFrame : m_nUpFrame;
    m_nDisableFrame = ReadFrame(ini, section, "DisableFrame", -1);
    if (IsDisabled() && m_nDisableFrame >= 0) m_Image.frame = m_nDisableFrame;
    int v = 0;
    // Keeps the current state but drops the old style bits, so a second Init doesn't add its
    // styles to those of the first.
    m_Flag &= WNDBTN_F_DOWN | WNDBTN_F_OVER;
    ini->GetInteger(section, "NoOverSound", 0, &v);
    if (v) m_Flag |= WNDBTN_ES_NO_OVER_SOUND;
    ini->GetInteger(section, "Over", 0, &v);
    if (v) {
        m_Flag |= WNDBTN_ES_OVER;
        m_nOverFrame = ReadFrame(ini, section, "OverFrame", 2);
    }
    ini->GetInteger(section, "CheckBox", 0, &v);
    if (v) {
        m_Flag |= WNDBTN_ES_CHECKBOX;
        m_nCheckOverFrame = ReadFrame(ini, section, "CheckOver", 0);
    }
    ini->GetInteger(section, "SendHoldMsg", 0, &v);
    if (v) m_Flag |= WNDBTN_ES_SEND_HOLD;
    char tip[128] = {};
    ini->GetString(section, "Tip", "", tip, sizeof(tip));
    SetToolTipText(tip, -1);
    return 1;
}

void KWndButton::SetToolTipText(const char* text, int length) {
    if (!text) {
        m_szTip[0] = 0;
        m_nTipLen = 0;
        return;
    }
    if (length < 0) length = static_cast<int>(strnlen(text, sizeof(m_szTip) - 1));
    // Longer texts are cut to the field less its terminator. A caller giving a length must have
    // that many readable bytes, as no terminator is looked for.
    length = std::min(length, static_cast<int>(sizeof(m_szTip)) - 1);
    std::memcpy(m_szTip, text, static_cast<size_t>(length));
    m_szTip[length] = 0;
    m_nTipLen = length;
}

int KWndButton::GetToolTipText(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int len = std::min(m_nTipLen, size - 1);
    std::memcpy(buffer, m_szTip, static_cast<size_t>(len));
    buffer[len] = 0;
    const char* hot = GetHotKeyText();
    if (hot && hot[0]) {
        int hotLen = static_cast<int>(std::strlen(hot));
        // The hot key is added whole or not at all. A tip of 10 bytes with "F1" needs 10 + 2 + 2
        // for the brackets and one for the terminator, so a size of 15 is the least that takes it.
        if (len + hotLen + 2 < size) len += std::snprintf(buffer + len, static_cast<size_t>(size - len), "(%s)", hot);
    }
    return len;
}

void KWndButton::CheckButton(bool checked) {
    // Checked as asked already (bars set it every tick): nothing to watch.
    const bool down = (m_Flag & WNDBTN_F_DOWN) != 0;
    // The frame is compared too: a button showing its over frame has the right flag but is still
    // set back to the up or down frame.
    if (down == checked && m_Image.frame == (checked ? m_nDownFrame : m_nUpFrame)) return;
    PaintWatch watch(this);
    if (checked) {
        m_Flag |= WNDBTN_F_DOWN;
        m_Image.frame = m_nDownFrame;
    } else {
        m_Flag &= ~WNDBTN_F_DOWN;
        m_Image.frame = m_nUpFrame;
    }
}

void KWndButton::Enable(int enable) {
    PaintWatch watch(this);
    KWndWindow::Enable(enable);
    // Without a disabled frame the button keeps the frame it shows.
    if (m_nDisableFrame < 0) return;
    if (IsDisabled()) m_Image.frame = m_nDisableFrame;
    else m_Image.frame = (m_Flag & WNDBTN_F_DOWN) ? m_nDownFrame : m_nUpFrame;
}

void KWndButton::CopyTo(KWndButton* other) const {
    if (!other) return;
    KWndImage::CopyTo(other);
    other->m_nUpFrame = m_nUpFrame;
    other->m_nDownFrame = m_nDownFrame;
    other->m_nCheckOverFrame = m_nCheckOverFrame;
    other->m_nOverFrame = m_nOverFrame;
    other->m_nDisableFrame = m_nDisableFrame;
    // The low byte of the flags comes from this button, the high byte stays the other's own.
    other->m_Flag = static_cast<uint16_t>((other->m_Flag & 0xFF00) | (m_Flag & 0x00FF));
    std::memcpy(other->m_szTip, m_szTip, sizeof(m_szTip));
    other->m_nTipLen = m_nTipLen;
    // The copy starts on its up frame, whatever frame this button shows.
    other->m_Image.frame = other->m_nUpFrame;
    other->Invalidate();
}

void KWndButton::Press(bool doubleClick) {
    // With the over flag gone, the next mouse move after the press has ended counts as a new
    // entry.
    m_Flag &= ~WNDBTN_F_OVER;
    KWndRef self(this);
    if (m_Flag & WNDBTN_ES_CHECKBOX) {
        bool hasOver = (m_Flag & WNDBTN_ES_OVER) != 0;
        if (m_Flag & WNDBTN_F_DOWN) {
            m_Flag &= ~WNDBTN_F_DOWN;
            m_Image.frame = hasOver ? m_nOverFrame : m_nUpFrame;
        } else {
            m_Flag |= WNDBTN_F_DOWN;
            m_Image.frame = hasOver ? m_nCheckOverFrame : m_nDownFrame;
        }
        // The checkbox has done its work on the press, so Release must find no pressed button or
        // it would click a second time.
        g_pPressedButton = nullptr;
        // The parent learns the new state from lParam: 0x200 when now checked, 0 when not.
        LPARAM checked = (m_Flag & WNDBTN_F_DOWN) ? 0x200 : 0;
        OnButtonClick();
        // The click handler may have destroyed this button; no member may be touched before this
        // test.
        if (!self) return;
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_CLICK, WndToParam(this), checked);
        return;
    }
    m_Flag |= WNDBTN_F_DOWN;
    m_Image.frame = m_nDownFrame;
    g_pPressedButton = this;
    if (m_pParentWnd)
        m_pParentWnd->WndProc(doubleClick ? WND_NOTIFY_BUTTON_DBLCLK : WND_NOTIFY_BUTTON_DOWN, WndToParam(this), 0);
}

void KWndButton::Release() {
    // Needs the down flag as well as the pointer: leaving the button clears the flag, so a press
    // dragged off it is no click unless the pointer came back.
    bool click = g_pPressedButton == this && (m_Flag & WNDBTN_F_DOWN);
    // Cleared before the handlers run, so they see no button as pressed.
    g_pPressedButton = nullptr;
    if (!click) return;
    m_Flag &= ~WNDBTN_F_DOWN;
    m_Image.frame = m_nUpFrame;
    KWndRef self(this);
    OnButtonClick();
    if (!self) return;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_CLICK, WndToParam(this), 0);
}

int KWndButton::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The pointer and the presses change the flags and the frame.
    PaintWatch watch(this);
    if (IsDisabled()) return KWndImage::WndProc(uMsg, uParam, nParam);
    switch (uMsg) {
    case WM_MOUSEMOVE:
    case WND_MSG_MOUSE_ENTER: {
        // The pointer came back with the left button still held: the press that the leave message
        // suspended goes on.
        if ((uParam & MK_LBUTTON) && g_pPressedButton == this && !(m_Flag & WNDBTN_F_DOWN)) {
            m_Flag |= WNDBTN_F_DOWN;
            m_Image.frame = m_nDownFrame;
        }
        // The flag lets the sound and the notification through once per entry, not on each move.
        // The pressed button is left out.
        if (!(m_Flag & WNDBTN_F_OVER) && g_pPressedButton != this) {
            m_Flag |= WNDBTN_F_OVER;
            if (m_Flag & WNDBTN_ES_OVER) {
                if (!(m_Flag & WNDBTN_F_DOWN)) m_Image.frame = m_nOverFrame;
                else if (m_Flag & WNDBTN_ES_CHECKBOX) m_Image.frame = m_nCheckOverFrame;
            }
            if (!(m_Flag & WNDBTN_ES_NO_OVER_SOUND) && g_UiServices.playUiSound) g_UiServices.playUiSound(2);
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_BUTTON_OVER, WndToParam(this), 0);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        Press(false);
        return 0;
    case WM_LBUTTONDBLCLK:
        Press(true);
        return 0;
    case WM_LBUTTONUP:
        Release();
        return 0;
    case WM_RBUTTONUP:
        if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_BUTTON_RCLICK, WndToParam(this), 0);
        return 0;
    case WM_MOUSEHOVER:
        // While pressed, a button with the hold style repeats its notice on each hover message.
        // Otherwise a hover shows the tip, unless this button owns the tip already.
        if (g_pPressedButton == this && (m_Flag & WNDBTN_ES_SEND_HOLD)) {
            // A repeat of the press: its parent may change what any window shows.
            KWndWindow::InvalidateAll();
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_BUTTON_HELD, WndToParam(this), 0);
        } else if (m_nTipLen > 0 && g_UiServices.tip && !g_UiServices.tip->IsOwner(this)) {
            char text[128];
            int len = GetToolTipText(text, sizeof(text));
            g_UiServices.tip->ShowText(this, GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam), text, len, 0xFFFFFFFF);
        }
        return 0;
    case WND_MSG_MOUSE_LEAVE:
        m_Flag &= ~WNDBTN_F_OVER;
        // Only the down flag goes; the global pointer stays, so that coming back can restore the
        // press.
        if (g_pPressedButton == this && (m_Flag & WNDBTN_F_DOWN)) {
            m_Flag &= ~WNDBTN_F_DOWN;
            m_Image.frame = m_nUpFrame;
        } else if (m_Flag & WNDBTN_ES_OVER) {
            m_Image.frame = (m_Flag & WNDBTN_F_DOWN) ? m_nDownFrame : m_nUpFrame;
        }
        if (g_UiServices.tip && g_UiServices.tip->IsOwner(this)) g_UiServices.tip->Cancel();
        KWndImage::WndProc(uMsg, uParam, nParam);
        return 0;
    default:
        return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

// Returns false while the over animation runs, because PaintWindow then steps the frame at each
// paint and no recorded state would hold for the next one.
bool KWndButton::OwnPaintState(std::string* out) const {
    // The over animation steps its frames while the pointer stays.
    if (((m_Flag & WNDBTN_ES_OVER) && (m_Flag & WNDBTN_F_OVER) && !(m_Flag & WNDBTN_F_DOWN) &&
         !(m_Flag & WNDBTN_ES_CHECKBOX)) ||
        !KWndImage::OwnPaintState(out))
        return false;
    AddPaintBytes(out, m_Flag);
    return true;
}

bool KWndButton::PaintState(std::string* out) const {
    // The exact type is required, so a derived class, which may draw more, gets false here unless
    // it overrides this method.
    return typeid(*this) == typeid(KWndButton) && OwnPaintState(out);
}

void KWndButton::PaintWindow() {
    if ((m_Flag & WNDBTN_ES_OVER) && (m_Flag & WNDBTN_F_OVER) && !(m_Flag & WNDBTN_F_DOWN) &&
        !(m_Flag & WNDBTN_ES_CHECKBOX)) {
        AdvanceImageFrame(m_Image);
        // A step that lands below the over frame, such as a wrap to 0, is raised to it. With over
        // frame 2, frames 0 and 1 stay out of the animation.
        if (m_Image.frame < m_nOverFrame) m_Image.frame = m_nOverFrame;
    }
    KWndImage::PaintWindow();
}
