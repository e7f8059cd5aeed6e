// The input method of the main window.  Here it is the desktop's text input:
// while it is open, or while the focused edit box allows language changes
// (a box for free text), the desktop's input method composes text that
// reaches the game as character messages in its code page; while it is
// closed, keys type plain characters and reach the game's hot keys directly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32Defs.h"

class KIme {
public:
    KIme();
    ~KIme();
    KIme(const KIme&) = delete;
    KIme& operator=(const KIme&) = delete;

    void CloseIME();
    void OpenIME();
    int IsIme();
    // Remembers the caret and shows the composition there.
    void SetCaretPos(int x, int y);
    // What the input method is composing and has not typed yet (the game's
    // text, empty when nothing): the focused edit box shows it at its caret.
    std::string GetComposition() const;
    void DisableLanguageChange();
    void EnableLanguageChange();
    void TurnOn();
    void TurnOff();
    void ResetIme();
    // Input-method notifications of the main window; nonzero when handled.
    int WndMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int IsLanguageChangeDisabled() const { return m_bDisableLanguageChange; }
    uint32_t GetConversionMode() const { return m_dwConversion; }

    // Height of the composition area placed at the caret.
    static constexpr int CARET_HEIGHT = 16;

private:
    void ApplyTextInput();

    uint8_t m_bDisableLanguageChange;
    uint8_t m_bTurnedOn;
    uint8_t m_bConversionSaved;
    uint8_t m_bClosedByUs;
    uint32_t m_dwSavedConversion;
    uint32_t m_dwSavedSentence;
    uint32_t m_dwConversion;
    int m_nCaretX;
    int m_nCaretY;
    // Whether the input method is open (the desktop's text input follows it
    // and the language-change permission).
    bool m_bOpen;
    uint32_t m_dwSentence;
};

extern KIme* g_pIme;
