// The modal message boxes: a text with up to three (KUiInformation) or two
// (KUiInformation3) labelled buttons.  The answer reaches the asking window
// as WND_NOTIFY_RESULT (wParam = its parameter, lParam = the button index,
// -1 for a box without buttons); a target window destroyed meanwhile is
// noticed and answered by nobody.  Esc, which a box of several buttons does
// not answer, is handed to the asking window as WND_MSG_ESCAPE.
#pragma once

#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// What both boxes share; each is a window of its own on the pattern.
class KUiMessageBox : public KWndShowAnimate {
public:
    explicit KUiMessageBox(int buttons) : m_nButtons(buttons) {}
    ~KUiMessageBox() override;

    // The message is encoded text (length -1: up to its terminator); labels:
    // one text (or null) per button; given texts move up into the empty
    // slots before them.
    void ShowMessage(const char* message, KWndWindow* target, const char* const* labels, intptr_t parameter,
                     int length = -1);
    void Answer(int index);
    void Close();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Where the buttons lie in the layout, to place fewer buttons.
    void OnSchemeLoaded(IIniFile& ini);

    const char* GetText() const { return m_Info.GetTextPtr(); }
    int GetTextLength() const { return m_Info.GetLength(); }
    // The window the shown question will answer, while it exists.
    KWndWindow* AnswerTarget() const { return m_Answer.Window(); }

protected:
    void OnFirst(WPARAM, LPARAM) { Answer(0); }
    void OnSecond(WPARAM, LPARAM) { Answer(1); }
    void OnThird(WPARAM, LPARAM) { Answer(2); }
    // The box's own handler table, run before the common keys.
    virtual bool RunButtonHandlers(uint32_t uMsg, WPARAM uParam, LPARAM nParam) = 0;

    const int m_nButtons;
    KWndText352 m_Info;
    KWndLabeledButton m_Buttons[3];
    int m_LayoutX[3] = {};
    int m_nCentreX = 0;
    KUiAnswerTarget m_Answer;
};

// A box of its own: the singleton, and the handler table of its class.
template <class Box, int Buttons>
class KUiMessageBoxOf : public KUiMessageBox, public KUiSingleton<Box> {
public:
    KUiMessageBoxOf() : KUiMessageBox(Buttons) {}

private:
    bool RunButtonHandlers(uint32_t m, WPARAM w, LPARAM l) override {
        return RunHandlers(static_cast<Box*>(this), Box::kHandlers, m, w, l);
    }
};

class KUiInformation : public KUiMessageBoxOf<KUiInformation, 3> {
public:
    UI_WINDOW_MEMBERS(KUiInformation, "Information.ini", 2);
    static const KUiOperationTable kOperations;
};

class KUiInformation3 : public KUiMessageBoxOf<KUiInformation3, 2> {
public:
    UI_WINDOW_MEMBERS(KUiInformation3, "Information3.ini", 2);
    static const KUiOperationTable kOperations;
};

// Box with up to three buttons; first/second/third may be null.
void ShowInformation(const char* message, KWndWindow* target, const char* first, const char* second,
                     const char* third, intptr_t parameter);
void CloseInformation();
// Box with up to two buttons; the message is encoded text (length -1: up to
// its terminator).
void ShowInformation3(const char* message, KWndWindow* target, const char* first, const char* second,
                      intptr_t parameter, int length = -1);
void CloseInformation3();
// The quit question in the three-button box; its first button (Yes) ends
// the game.  True when the box shows.
bool AskQuitInGame(const char* text, const char* yes, const char* no);
// A notice of the program in the three-button box with the one button
// "Đóng", unless the box shows another text; true when it shows.
bool ShowNoticeInGame(const char* text);
