// A button with a value bar (a partial image or a moving image) and a text:
// the life, mana and experience bars of the heads-up display.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImagePart.h"
#include "ui/KWndText.h"

class KWndImageTextButton : public KWndButton {
public:
    int Init(IIniFile* ini, const char* section) override;
    void SetPartValue(int value, int maximum);
    void SetText(const char* text, int length = -1) { m_Text.SetText(text, length); }
    void SetIntText(int value, char unit = 0) { m_Text.SetIntText(value, unit); }
    void SetFractionText(int a, int b, char separator) { m_Text.SetFractionText(a, b, separator); }
    void SetText2(int value, char unit = 0) { m_Text.SetText2(value, unit); }
    // A percentage: the text "12.345%" and the bar filled to the value
    // within 0..100.
    void SetPercentText(float percent);
    KWndImagePart& GetPartWnd() { return m_Part; }
    KWndText32& GetTextWnd() { return m_Text; }
    // The bar and the text are its children.
    WND_PAINTS_AS(KWndImageTextButton, KWndButton)
    WND_TELLS_CHANGES(KWndImageTextButton)

private:
    KWndMovingImage m_Moving;
    KWndImagePart m_Part;
    KWndText32 m_Text;
    int m_nPart = 1;  // 1: the partial image, 0: the moving image
};
