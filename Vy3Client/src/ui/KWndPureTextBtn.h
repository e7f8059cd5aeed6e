// A text-only button.
#pragma once

#include "ui/KWndWindow.h"

// A window whose looks are its text: mouse messages set the state bits, the bits choose the
// colours, and a click goes to the parent as WND_NOTIFY_CLICK.
class KWndPureTextBtn : public KWndWindow {
public:
    KWndPureTextBtn();
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;

    // length -1: up to the terminator; at most 64 bytes are kept.
    void SetText(const char* text, int length = -1);
    void SetColors(uint32_t color, uint32_t overColor, uint32_t selColor, uint32_t borderColor,
                   uint32_t overBorderColor, uint32_t selBorderColor);
    bool IsPressed() const { return (m_nState & 1) != 0; }
    bool IsOver() const { return (m_nState & 2) != 0; }

protected:
    bool OwnPaintState(std::string* out) const;

private:
    // Both bits may be set at once; 3 is drawn as pressed.
    int m_nState;  // 1 pressed, 2 over
    // Not terminated: m_nTextLen, from 0 to 64, says how many bytes count.
    char m_Text[64];
    int m_nTextLen;
    uint32_t m_Color, m_OverColor, m_SelColor;
    uint32_t m_BorderColor, m_OverBorderColor, m_SelBorderColor;
    int m_nFontSize;
};
