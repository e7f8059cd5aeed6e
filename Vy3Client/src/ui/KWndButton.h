// The image button: a push button or a check box with frames for up, down,
// over and disabled, an over animation, an optional sound, a tool tip and
// hold-repeat notifications.  It reports to its parent with
// WND_NOTIFY_BUTTON_DOWN, WND_NOTIFY_CLICK and their kin.
#pragma once

#include <algorithm>

#include "ui/KWndImage.h"

enum : uint16_t {
    WNDBTN_ES_OVER = 0x0001,
    WNDBTN_ES_CHECKBOX = 0x0002,
    WNDBTN_ES_SEND_HOLD = 0x0004,
    WNDBTN_ES_NO_OVER_SOUND = 0x0008,
    WNDBTN_F_DOWN = 0x0200,
    WNDBTN_F_OVER = 0x0400,
};

class KWndButton : public KWndImage {
public:
    KWndButton();
    ~KWndButton() override;

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Enable(int enable) override;
    bool PaintState(std::string* out) const override;
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(KWndButton); }

    // The hot key bound to the button's command; null in the base.
    virtual const char* GetHotKeyText() { return nullptr; }
    // The button's own action; nothing in the base.
    virtual void OnButtonClick() {}
    // The tip text, with "(hot key)" appended when it fits.
    virtual int GetToolTipText(char* buffer, int size);

    void CheckButton(bool checked);
    int IsButtonChecked() const { return (m_Flag & WNDBTN_F_DOWN) ? 1 : 0; }
    int IsOver() const { return (m_Flag & WNDBTN_F_OVER) ? 1 : 0; }
    void SetToolTipText(const char* text, int length = -1);
    // The frame shown while the button is pressed.
    void SetDownFrame(int frame) { m_nDownFrame = static_cast<int16_t>(std::clamp(frame, -1, 0x7FFF)); }
    void CopyTo(KWndButton* other) const;

    // The push button that is being pressed, or null.
    static KWndButton* GetPressedButton();

protected:
    // The image's state and the button's flags; false while the over
    // animation runs.
    bool OwnPaintState(std::string* out) const;
    void Press(bool doubleClick);
    void Release();

    uint16_t m_Flag;
    int16_t m_nUpFrame;
    int16_t m_nDownFrame;
    int16_t m_nCheckOverFrame;
    int16_t m_nOverFrame;
    int16_t m_nDisableFrame;
    char m_szTip[128];
    int m_nTipLen;
};
