/*
 * Puts a text label over a button, coloured by the button's state. Init reads the font, offsets
 * and colours and gives the text to SetLabel, which keeps it encoded in a fixed buffer.
 * PaintWindow lets the button draw first, then picks the colours and draws the label on top.
 * OwnPaintState lists what the label's look depends on, so a new field that alters the drawing
 * belongs there as well.
 */
#include "ui/KWndLabeledButton.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "ui/KWndText.h"

KWndLabeledButton::KWndLabeledButton()
    : m_Label{}, m_nLabelLen(0), m_nFontSize(16), m_nLabelXOffset(0), m_nLabelYOffset(0), m_UpColor(0),
      m_UpBorderColor(0), m_DownColor(0), m_DownBorderColor(0), m_OverColor(0), m_OverBorderColor(0) {}

int KWndLabeledButton::Init(IIniFile* ini, const char* section) {
    if (!KWndButton::Init(ini, section)) return 0;
    ini->GetInteger(section, "Font", 16, &m_nFontSize);
    // A size under 12 becomes 16, not 12.
    if (m_nFontSize < 12) m_nFontSize = 16;
    m_nFontSize = WndClampFont(m_nFontSize, 16);
    ini->GetInteger(section, "LabelXOffset", 0, &m_nLabelXOffset);
    ini->GetInteger(section, "LabelYOffset", 0, &m_nLabelYOffset);
    m_nLabelXOffset = WndClampPos(m_nLabelXOffset);
    m_nLabelYOffset = WndClampPos(m_nLabelYOffset);
    struct {
        const char* key;
        uint32_t* out;
    } colors[] = {{"UpColor", &m_UpColor},       {"UpBorderColor", &m_UpBorderColor},
                  {"DownColor", &m_DownColor},   {"DownBorderColor", &m_DownBorderColor},
                  {"OverColor", &m_OverColor},   {"OverBorderColor", &m_OverBorderColor}};
    for (auto& c : colors) {
        char text[64] = {};
        ini->GetString(section, c.key, "", text, sizeof(text));
        *c.out = ParseColorText(text);
    }
    char label[64] = {};
    ini->GetString(section, "Label", "", label, sizeof(label));
    if (label[0]) SetLabel(label);
    return 1;
}

void KWndLabeledButton::SetLabel(const char* text) {
    if (!text) text = "";
    // The old text is copied out because the buffer is overwritten below. Comparing the two
    // encoded forms at the end avoids a repaint when nothing changed.
    const std::string before(m_Label, static_cast<size_t>(std::clamp(m_nLabelLen, 0, static_cast<int>(sizeof m_Label))));
    size_t n = strnlen(text, sizeof(m_Label) - 1);
    std::memcpy(m_Label, text, n);
    m_Label[n] = 0;
    // The text is encoded inside the buffer and may change its length, so the length and the
    // terminator are set again from the result, at most 63.
    int len = TEncodeText(m_Label, static_cast<int>(n));
    m_nLabelLen = std::clamp(len, 0, static_cast<int>(sizeof(m_Label)) - 1);
    m_Label[m_nLabelLen] = 0;
    if (before != std::string_view(m_Label, static_cast<size_t>(m_nLabelLen))) Invalidate();
}

int KWndLabeledButton::GetLabel(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    // The terminator has to fit as well: a label of 10 bytes needs a size of at least 11. A label
    // is refused whole, not cut.
    if (m_nLabelLen >= size) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, m_Label, static_cast<size_t>(m_nLabelLen) + 1);
    return m_nLabelLen;
}

void KWndLabeledButton::CopySettingsTo(KWndLabeledButton* other) const {
    if (!other) return;
    KWndButton::CopyTo(other);
    other->m_nFontSize = m_nFontSize;
    other->m_nLabelXOffset = m_nLabelXOffset;
    other->m_nLabelYOffset = m_nLabelYOffset;
    other->m_UpColor = m_UpColor;
    other->m_UpBorderColor = m_UpBorderColor;
    other->m_DownColor = m_DownColor;
    other->m_DownBorderColor = m_DownBorderColor;
    other->m_OverColor = m_OverColor;
    other->m_OverBorderColor = m_OverBorderColor;
    // The bytes are copied as they are, since SetLabel would encode them a second time.
    std::memcpy(other->m_Label, m_Label, sizeof(m_Label));
    other->m_nLabelLen = m_nLabelLen;
    other->Invalidate();
}

bool KWndLabeledButton::OwnPaintState(std::string* out) const {
    if (!KWndButton::OwnPaintState(out)) return false;
    const uint32_t look[] = {static_cast<uint32_t>(m_nFontSize), static_cast<uint32_t>(m_nLabelXOffset),
                             static_cast<uint32_t>(m_nLabelYOffset), m_UpColor, m_UpBorderColor, m_DownColor,
                             m_DownBorderColor, m_OverColor, m_OverBorderColor};
    AddPaintBytes(out, look);
    out->append(m_Label, static_cast<size_t>(std::clamp(m_nLabelLen, 0, static_cast<int>(sizeof m_Label))));
    return true;
}

bool KWndLabeledButton::PaintState(std::string* out) const {
    return typeid(*this) == typeid(KWndLabeledButton) && OwnPaintState(out);
}

void KWndLabeledButton::PaintWindow() {
    // Painting the button may end this window's life, so the reference is asked before a member is
    // read again.
    KWndRef self(this);
    KWndButton::PaintWindow();
    if (!self || m_nLabelLen == 0) return;
    uint32_t color = m_UpColor, border = m_UpBorderColor;
    // With both flags set, the over colours win.
    if (m_Flag & WNDBTN_F_OVER) {
        color = m_OverColor;
        border = m_OverBorderColor;
    } else if (m_Flag & WNDBTN_F_DOWN) {
        color = m_DownColor;
        border = m_DownBorderColor;
    }
    // The label stays on the button: cut with ".." where it would leave it.
    std::string cut;
    const std::string_view label = WndFitText(m_Label, m_nLabelLen, m_nFontSize, m_Width - m_nLabelXOffset, 1, cut);
    if (label.empty()) return;
    const int length = static_cast<int>(label.size());
    // Offset 0 asks for centring: a text 60 wide on a button 100 wide starts at 20. Any other
    // offset is the start itself, and shortens the room for the text by as much.
    int x = m_nLabelXOffset;
    if (x == 0) x = std::max(0, (m_Width - TGetTextWidth(label.data(), length, m_nFontSize)) / 2);
    DrawRichText(m_nFontSize, x, m_nLabelYOffset, label.data(), length, m_Width - m_nLabelXOffset, color, border, 0,
                 1, nullptr, 1);
}
