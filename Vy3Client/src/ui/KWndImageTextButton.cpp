/*
 * Builds a button from a value bar and a text, both members that become its child windows. Init
 * chooses the partial or the moving image by the Part setting, and SetPartValue sends later values
 * to the same one.
 */
#include "ui/KWndImageTextButton.h"

#include <cstdio>

#include "engine/KIniFile.h"

int KWndImageTextButton::Init(IIniFile* ini, const char* section) {
    if (!KWndButton::Init(ini, section)) return 0;
    ini->GetInteger(section, "Part", 1, &m_nPart);
    KWndWindow* bar = m_nPart == 1 ? static_cast<KWndWindow*>(&m_Part) : static_cast<KWndWindow*>(&m_Moving);
    // The child sections are named after the button's own; a name too long
    // for them leaves the children without a layout.
    char barSection[32], textSection[32];
    // snprintf returns the length it needed, so 32 or more means the name was cut.
    int n1 = std::snprintf(barSection, sizeof(barSection), "%s_Image", section);
    int n2 = std::snprintf(textSection, sizeof(textSection), "%s_Text", section);
    if (n1 > 0 && n1 < static_cast<int>(sizeof(barSection))) bar->Init(ini, barSection);
    if (n2 > 0 && n2 < static_cast<int>(sizeof(textSection))) m_Text.Init(ini, textSection);
    AppendChild(bar);
    AppendChild(&m_Text);
    bar->Enable(0);
    m_Text.Enable(0);
    return 1;
}

void KWndImageTextButton::SetPartValue(int value, int maximum) {
    if (m_nPart == 1) m_Part.SetPartValue(value, maximum);
    else m_Moving.SetProgress(value, maximum);
}

void KWndImageTextButton::SetPercentText(float percent) {
    char text[64];
    std::snprintf(text, sizeof(text), "%0.3f%%", static_cast<double>(percent));
    m_Text.SetText(text);
    // The text keeps the given percentage while the bar drops the fraction: 45.678 fills 45 of
    // 100, and 130 fills it all.
    const float shown = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    SetPartValue(static_cast<int>(shown), 100);
}
