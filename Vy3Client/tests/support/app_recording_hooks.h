// UI hooks that record every call by name (with its arguments) and install
// themselves while they live.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "context/KUiHooks.h"

// Stands in for the UI by turning most hook calls into lines of text in `calls`, in the order they
// arrive, while the frequent clock, pulse and paint calls only raise counters. Answers come from
// public fields that a test sets before running the code under test. Afterwards it looks through
// the log with Has for a whole line or Count for a beginning. The object is the installed hooks
// from construction to destruction.
class RecordingUiHooks : public KUiHooks {
public:
    // The destructor installs null, not the hooks that were there before, so keep one instance
    // alive at a time: the end of either of two would leave none installed.
    RecordingUiHooks() { SetUiHooks(this); }
    ~RecordingUiHooks() override { SetUiHooks(nullptr); }

    // The comma operator runs Note first and then yields the result field, which keeps logging and
    // answering in one return statement.
    int UiInit() override { return Note("UiInit"), uiInitResult; }
    int UiStart() override { return Note("UiStart"), uiStartResult; }
    void UiSetScreenSize(int w, int h) override { Note("UiSetScreenSize " + std::to_string(w) + "x" + std::to_string(h)); }
    // This call, UiPulse and UiPaint leave no line in `calls`, so Has and Count can't find them;
    // read the counters instead.
    void UiUpdateCurrentTime() override { ++clockUpdates; }
    void UiPulse() override { ++pulses; }
    void UiPaint(int) override { ++paints; }
    void UiProcessInput(UINT m, WPARAM, LPARAM) override { Note("UiProcessInput " + std::to_string(m)); }
    void UiEnterGame() override { Note("UiEnterGame"); }
    void UiExitGame() override { Note("UiExitGame"); }
    int UiExit() override { return Note("UiExit"), 1; }
    void UiDeletePortrait() override { Note("UiDeletePortrait"); }
    bool OpenEscapeMenu() override { return Note("OpenEscapeMenu"), hasEscapeMenu; }
    // Logs two lines, the question and then the buttons, where a null label reads "(none)". `text`
    // and `caption` must not be null, as they are appended to strings unchecked.
    int AskYesNo(const char* text, const char* caption, const char* yes, const char* no) override {
        Note(std::string("AskYesNo ") + text + "|" + caption);
        Note(std::string("Buttons ") + (yes ? yes : "(none)") + "|" + (no ? no : "(none)"));
        // -1 means no box could be shown, which differs from 0 for "no"; whileSystemBoxUp isn't
        // run in this case.
        if (noSystemBox) return -1;
        // The system's box holds the calling thread until it is answered.
        if (whileSystemBoxUp) whileSystemBoxUp();
        // Read after whileSystemBoxUp has run, so that function can still change the answer.
        return answerYes ? 1 : 0;
    }
    // Tells whether the game's box shows, not what the player chose; answerYes plays no part here.
    bool AskQuitInGame(const char* text, const char* yes, const char* no) override {
        Note(std::string("AskQuitInGame ") + text + "|" + (yes ? yes : "(none)") + "|" + (no ? no : "(none)"));
        return gameBox;
    }
    void OpenStartScreen() override { Note("OpenStartScreen"); }
    void OpenServerSelection() override { Note("OpenServerSelection"); }
    void CloseLoginMenu() override { Note("CloseLoginMenu"); }
    void OpenLoginMenu() override { Note("OpenLoginMenu"); }
    void LeaveCharacterSelection() override { Note("LeaveCharacterSelection"); }
    void OpenCharacterSelection(int roles) override { Note("OpenCharacterSelection " + std::to_string(roles)); }
    // The third argument is left out of the log line, so a test can't check it there.
    void ShowConnectInfo(int message, int followUp, int) override {
        Note("ShowConnectInfo " + std::to_string(message) + " " + std::to_string(followUp));
    }
    void HideServerSelection() override { Note("HideServerSelection"); }
    void ShowDisconnect(bool kicked) override {
        Note(std::string("ShowDisconnect ") + (kicked ? "kicked" : "lost"));
        // Stays set until the test clears it, as no hook here resets it; IsDisconnectOpen reports
        // it.
        disconnectOpen = true;
    }
    bool IsDisconnectOpen() override { return disconnectOpen; }
    void CloseWindowsOnTimeout(int state) override { Note("CloseWindowsOnTimeout " + std::to_string(state)); }
    bool AddSystemMessage(const char* text) override {
        Note(std::string("AddSystemMessage ") + text);
        return true;
    }
    void EnableBackgroundInput(int on) override { Note("EnableBackgroundInput " + std::to_string(on)); }
    void SavePlayerUiConfig() override { Note("SavePlayerUiConfig"); }
    void SetPlayerFolder(const char* account, const char* role) override {
        Note(std::string("SetPlayerFolder ") + account + "|" + role);
    }
    void CreateUserFolder() override { Note("CreateUserFolder"); }
    void DeletePlayerFolder() override { Note("DeletePlayerFolder"); }

    void Note(const std::string& s) { calls.push_back(s); }
    bool Has(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }
    // rfind from position 0 can match only at the start of a line, so arguments may be left off
    // the prefix. A short prefix can take in other hooks: after one UiExit and one UiExitGame,
    // Count("UiExit") gives 2.
    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    std::vector<std::string> calls;
    int uiInitResult = 1;
    int uiStartResult = 1;
    bool answerYes = true;
    bool noSystemBox = false;  // the desktop shows no question box
    bool gameBox = true;       // the game's own box shows
    // Empty by default, and AskYesNo tests it before the call, since calling an empty
    // std::function throws.
    std::function<void()> whileSystemBoxUp;  // what passes while the system's box is up
    bool hasEscapeMenu = true;
    bool disconnectOpen = false;
    int clockUpdates = 0;
    int pulses = 0;
    int paints = 0;
};
