// The modal message boxes: a text with up to three (KUiInformation) or two
// (KUiInformation3) labelled buttons.  The answer reaches the asking window
// as WND_NOTIFY_RESULT (wParam = its parameter, lParam = the button index,
// -1 for a box without buttons); a target window destroyed meanwhile is
// noticed and answered by nobody.
#pragma once

#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"

class KUiMessageBox : public KWndShowAnimate {
public:
    KUiMessageBox(int buttons, const char* iniFile);
    ~KUiMessageBox() override;

    // The message is encoded text; length -1: up to its terminator.
    void ShowMessage(const char* message, KWndWindow* target, const char* const* labels, intptr_t parameter,
                     int length = -1);
    void Answer(int index);
    void Close();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndLabeledButton& Button(int n) { return m_Buttons[n]; }
    const char* GetText() const { return m_Info.GetTextPtr(); }
    int GetTextLength() const { return m_Info.GetLength(); }
    bool IsButtonShown(int n) const { return n < m_nButtons && m_Buttons[n].IsVisible(); }

private:
    void Load();

    const int m_nButtons;
    const char* m_pIniFile;
    bool m_bLoaded = false;
    KWndText352 m_Info;
    KWndLabeledButton m_Buttons[3];
    int m_LayoutX[3] = {};
    int m_nCentreX = 0;
    KWndRef m_Target;
    intptr_t m_nParam = 0;
};

// Box with up to three buttons; first/second/third may be null.
void ShowInformation(const char* message, KWndWindow* target, const char* first, const char* second,
                     const char* third, intptr_t parameter);
void CloseInformation();
KUiMessageBox* GetInformationBox();
// Box with up to two buttons; the message is encoded text (length -1: up to
// its terminator).
void ShowInformation3(const char* message, KWndWindow* target, const char* first, const char* second,
                      intptr_t parameter, int length = -1);
void CloseInformation3();
KUiMessageBox* GetInformation3Box();
// Deletes both boxes (the UI end).
void DestroyMessageBoxes();
