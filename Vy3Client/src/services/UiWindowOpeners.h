// The windows of the login stage, the quit question and the game windows'
// own start-up pieces, as the UI hooks and the life cycle reach them: a table
// of plain function pointers that the login module (RegisterLoginWindows)
// and the window list (UiRegisterListedWindows) fill at start-up, where the
// game's UI hooks are installed.  An entry left null does nothing (the
// question answers Yes), so the program runs before those windows exist.
#pragma once

#include "context/KAppContext.h"
#include "engine/KFileDialog.h"

struct KUiWindowOpeners {
    // Client states.
    void (*OpenStartScreen)() = nullptr;
    void (*OpenServerSelection)() = nullptr;
    void (*CloseLoginMenu)() = nullptr;
    void (*OpenLoginMenu)() = nullptr;
    void (*LeaveCharacterSelection)() = nullptr;
    void (*OpenCharacterSelection)(int roleCount) = nullptr;

    // Login-stage windows used by the login and the network agent.
    void (*ShowConnectInfo)(int message, int followUp, int roleIndex) = nullptr;
    // The connection box closed (destroy: delete the window, else hide it).
    void (*CloseConnectInfo)(bool destroy) = nullptr;
    void (*HideServerSelection)() = nullptr;
    void (*ShowDisconnect)(bool kicked) = nullptr;
    bool (*IsDisconnectOpen)() = nullptr;
    // The disconnection notice closed; reset: also forget the reconnection.
    void (*CloseDisconnect)(bool reset) = nullptr;
    void (*CloseWindowsOnTimeout)(int state) = nullptr;
    // Every login-stage window (login, server selection, character selection
    // and creation, connection box) closed and deleted, with the tip and the
    // message boxes.
    void (*CloseLoginWindows)() = nullptr;
    // The login background window closed (destroy: deleted).
    void (*CloseInitBackground)(bool destroy) = nullptr;

    // Quit question.
    int (*AskYesNo)(const char* text, const char* caption, const char* yes, const char* no) = nullptr;
    // The quit question in the game's own message box; its Yes ends the
    // game.  True when the box shows.
    bool (*AskQuitInGame)(const char* text, const char* yes, const char* no) = nullptr;
    // A notice of the program in the game's own message box, with one
    // button; false (nothing shown) while the box shows another text.
    bool (*ShowNotice)(const char* text) = nullptr;

    // The game windows' own pieces: the window classes the schemes name
    // (registered at UI start-up) and the file dialog the engine falls back
    // on while the UI runs.
    void (*RegisterWindowClasses)() = nullptr;
    KFileDialog::Fallback ShowFileDialog = nullptr;
};

// The program's table is App().WindowOpeners().
