// The input methods players type Vietnamese with, for tests: the real ibus
// daemon or fcitx5, each with its Unikey engine (Telex), on the test's own
// X server and session bus, and keys typed on that X server as a keyboard
// would (XTest).  Make the X server and the bus first.
#pragma once

#include <memory>
#include <string>

#include "support/TrayHost.h"

namespace vytest {

class InputMethodServer {
public:
    enum Kind { Ibus, Fcitx };
    // Whether the programs are installed.
    static bool Installed(Kind kind);
    // Starts it, with its settings, caches and data in a folder of its own
    // (the XDG variables point there while this lives), Unikey as its
    // engine, and the environment that points SDL at it while this lives.
    explicit InputMethodServer(Kind kind);
    ~InputMethodServer();
    InputMethodServer(const InputMethodServer&) = delete;
    InputMethodServer& operator=(const InputMethodServer&) = delete;
    // It runs and takes input contexts (waited for, five seconds at most).
    bool Running() const { return running_; }

private:
    struct Files;
    std::unique_ptr<Files> files_;
    std::unique_ptr<ScopedEnv> config_, cache_, data_, module_, modifiers_;
    std::unique_ptr<ServerProcess> daemon_;
    bool running_ = false;
};

// Keys typed on the X server DISPLAY names, into the window with the given
// title (its keyboard focus is set first).
class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;
    // Finds the window (five seconds at most) and gives it the focus.
    bool Focus(const std::string& title);
    // Presses and releases the keys of plain ASCII text, with Shift for
    // capitals.
    void Type(const std::string& ascii);
    // Presses and releases a key by its X name ("Return", "Tab", "Left").
    void Key(const char* keysymName);
    // A click of the left button at a point of the focused window.
    void Click(int x, int y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vytest
