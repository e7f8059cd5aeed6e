// A button with a text label coloured by its state.
#pragma once

#include "ui/KWndButton.h"

class KWndLabeledButton : public KWndButton {
public:
    KWndLabeledButton();
    int Init(IIniFile* ini, const char* section) override;
    void PaintWindow() override;
    bool PaintState(std::string* out) const override;
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(KWndLabeledButton); }

    // At most 63 bytes, encoded.
    void SetLabel(const char* text);
    // The length, or 0 (and an empty text) when size is too small.
    int GetLabel(char* buffer, int size) const;
    void SetLabelColor(uint32_t color) {
        if (color == m_UpColor) return;
        m_UpColor = color;
        Invalidate();
    }
    // The label in one colour whatever the button's state (down, under the
    // mouse): a label that tells a switch's state.
    void SetLabelColorInEveryState(uint32_t color) {
        if (color == m_UpColor && color == m_DownColor && color == m_OverColor) return;
        m_UpColor = m_DownColor = m_OverColor = color;
        Invalidate();
    }
    uint32_t GetLabelColor() const { return m_UpColor; }
    int GetFontSize() const { return m_nFontSize; }
    // Where the label starts inside the button (0: centred across it).
    int GetLabelXOffset() const { return m_nLabelXOffset; }
    int GetLabelYOffset() const { return m_nLabelYOffset; }
    void CopySettingsTo(KWndLabeledButton* other) const;

protected:
    // The button's state, the label and its look.
    bool OwnPaintState(std::string* out) const;

private:
    char m_Label[64];
    int m_nLabelLen;
    int m_nFontSize;
    int m_nLabelXOffset;
    int m_nLabelYOffset;
    uint32_t m_UpColor, m_UpBorderColor;
    uint32_t m_DownColor, m_DownBorderColor;
    uint32_t m_OverColor, m_OverBorderColor;
};
