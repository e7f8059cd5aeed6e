/*
 * Runs a button that is nothing but text. WndProc turns mouse messages into a pressed and an over
 * bit, PaintWindow chooses one of three colour pairs by them, and the parent is told of a click
 * when a release follows a press. The text is kept as bytes with a length, not as a terminated
 * string, so whatever reads m_Text must go by m_nTextLen.
 */
#include "ui/KWndPureTextBtn.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/KIniFile.h"
#include "ui/UiServices.h"

KWndPureTextBtn::KWndPureTextBtn()
    : m_nState(0), m_Text{}, m_nTextLen(0), m_Color(0), m_OverColor(0), m_SelColor(0), m_BorderColor(0),
      m_OverBorderColor(0), m_SelBorderColor(0), m_nFontSize(12) {}

int KWndPureTextBtn::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    ini->GetInteger(section, "Font", 12, &m_nFontSize);
    if (m_nFontSize < 8) m_nFontSize = 8;
    m_nFontSize = WndClampFont(m_nFontSize, 12);
    char text[32] = {};
    ini->GetString(section, "Text", "", text, sizeof(text));
    SetText(text, -1);
    struct {
        const char* key;
        const char* def;
        uint32_t* out;
    } colors[] = {{"Color", "", &m_Color},
                  {"BorderColor", "0,0,0", &m_BorderColor},
                  {"OverColor", "", &m_OverColor},
                  {"OverBorderColor", "0,0,0", &m_OverBorderColor},
                  {"SelColor", "", &m_SelColor},
                  {"SelBorderColor", "0,0,0", &m_SelBorderColor}};
    for (auto& c : colors) {
        char value[64] = {};
        ini->GetString(section, c.key, c.def, value, sizeof(value));
        *c.out = ParseColorText(value);
    }
    return 1;
}

void KWndPureTextBtn::SetText(const char* text, int length) {
    if (!text) text = "";
    if (length < 0) length = static_cast<int>(strnlen(text, sizeof(m_Text)));
    // All 64 bytes may be used, which leaves no room for a terminator. When a length is given, the
    // text must hold that many bytes, up to 64, as they are copied without looking for its end.
    m_nTextLen = std::clamp(length, 0, static_cast<int>(sizeof(m_Text)));
    std::memcpy(m_Text, text, static_cast<size_t>(m_nTextLen));
}

void KWndPureTextBtn::SetColors(uint32_t color, uint32_t overColor, uint32_t selColor, uint32_t borderColor,
                                uint32_t overBorderColor, uint32_t selBorderColor) {
    m_Color = color;
    m_OverColor = overColor;
    m_SelColor = selColor;
    m_BorderColor = borderColor;
    m_OverBorderColor = overBorderColor;
    m_SelBorderColor = selBorderColor;
}

int KWndPureTextBtn::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // While disabled, the button hands each message to the base and its bits stay as they were.
    if (IsDisabled()) return KWndWindow::WndProc(uMsg, uParam, nParam);
    switch (uMsg) {
    case WM_MOUSEMOVE:
        m_nState |= 2;
        return 0;
    case WM_LBUTTONDOWN:
        m_nState |= 1;
        return 0;
    case WM_LBUTTONUP:
        if (m_nState & 1) {
            // The bit is cleared before the parent hears of the click, and no member is read after
            // that call, since the parent's handler may even destroy this button.
            m_nState &= ~1;
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_CLICK, WndToParam(this), 0);
        }
        return 0;
    case WND_MSG_MOUSE_LEAVE:
        // Leaving clears the press too: pressing, dragging out, coming back and releasing gives no
        // click.
        m_nState = 0;
        KWndWindow::WndProc(uMsg, uParam, nParam);
        return 0;
    default:
        return KWndWindow::WndProc(uMsg, uParam, nParam);
    }
}

bool KWndPureTextBtn::OwnPaintState(std::string* out) const {
    if (!KWndWindow::OwnPaintState(out)) return false;
    // These are the values PaintWindow draws from; a new one that changes the picture has to be
    // added here.
    const uint32_t look[] = {static_cast<uint32_t>(m_nState), m_Color, m_OverColor, m_SelColor, m_BorderColor,
                             m_OverBorderColor, m_SelBorderColor, static_cast<uint32_t>(m_nFontSize)};
    AddPaintBytes(out, look);
    out->append(m_Text, static_cast<size_t>(m_nTextLen));
    return true;
}

bool KWndPureTextBtn::PaintState(std::string* out) const {
    // A derived class may draw more, so it has to answer for itself.
    return typeid(*this) == typeid(KWndPureTextBtn) && OwnPaintState(out);
}

void KWndPureTextBtn::PaintWindow() {
    KWndWindow::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!shell || m_nTextLen == 0) return;
    uint32_t color = m_Color, border = m_BorderColor;
    // Pressed wins when both bits are set.
    if (m_nState & 1) {
        color = m_SelColor;
        border = m_SelBorderColor;
    } else if (m_nState & 2) {
        color = m_OverColor;
        border = m_OverBorderColor;
    }
    KRichTextParam p{};
    // The width is estimated at half the font size a byte, not measured: 10 bytes at size 12 count
    // as 60, so in a window 100 wide the text starts 20 from the left. A text wider than the
    // window starts left of it.
    p.x = m_nAbsoluteLeft + (m_Width - m_nTextLen * m_nFontSize / 2) / 2;
    p.y = m_nAbsoluteTop;
    p.z = REPRESENT_SCREEN_Z;
    p.maxLines = 100;
    p.color = color;
    p.borderColor = border;
    shell->DrawRichText(m_nFontSize, &p, m_Text, m_nTextLen, 0);
}
