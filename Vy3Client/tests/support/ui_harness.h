// The test harness of the window toolkit, shared by every window's tests.
//
// A UiHarness installs a recording presentation shell and recording system
// services in g_UiServices, a fresh game folder as the engine's root, and a
// clean window-tree root; windows are laid out from inline scheme ini text
// and named, and mouse and key messages are injected at the root by name:
//
//     UiHarness ui;
//     KWndWindow panel;
//     KWndButton ok;
//     panel.AppendChild(&ok);
//     WndRoot_AddWindow(&panel, 1);
//     ui.Layout("\\ui\\test\\panel.ini",
//               "[Main]\nWidth=200\nHeight=100\n[Ok]\nLeft=10\nTop=10\nWidth=40\nHeight=20\n",
//               {{&panel, "Main"}, {&ok, "Ok"}});
//     UiProbe probe(ui.log, "panel");   // or a window class of your own
//     ui.Click("Ok");
//
// A game window on the window pattern opens by its class, laid out from its
// scheme file in the current scheme folder, with its controls named by
// their sections of its control table (a test writes only the sections it
// needs: the harness lets a window open from part of its scheme):
//
//     ui.WriteScheme<KUiSysMenu>("[Main]\nWidth=100\n[BtnBack]\n...");
//     KUiSysMenu* menu = ui.Open<KUiSysMenu>();
//     ui.Click("BtnBack");
//
// Everything the toolkit drew is in ui.shell (batches, texts); what it asked
// of the system (cursor, capture, clipboard, caret) in ui.system.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordingRepresentShell.h"
#include "support/TestGameFolder.h"
#include "ui/KWndRoot.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

// The presentation shell double: records like the world library's, and also
// keeps every text drawn with its place and colours, and answers pixel alpha.
class UiRecordingShell : public RecordingRepresentShell {
public:
    struct Text {
        bool rich = false;
        int font = 0;
        int x = 0, y = 0;
        uint32_t color = 0, borderColor = 0;
        int maxLines = 0, skipLines = 0;
        int lineWidth = 0;
        int z = REPRESENT_SCREEN_Z;  // REPRESENT_SCREEN_Z: x, y are screen pixels
        std::string text;
    };
    void DrawPlainText(int fontId, const char* text, int length, int x, int y, uint32_t color, int lineWidth, int z,
                       uint32_t borderColor) override;
    int DrawRichText(int fontId, KRichTextParam* param, const char* text, int length, int lineWidth) override;
    int GetPixelAlpha(const char* name, int frame, int x, int y, int type) override;

    // An image the shell knows (GetImageInfo answers it).
    void AddImage(const std::string& name, int width, int height, int frames = 1, int interval = 0);
    // Image parts drawn (kind 4 batches), in order.
    std::vector<KDrawImagePart> ImageParts() const;
    void ClearDrawn() {
        Clear();
        texts.clear();
    }

    std::vector<Text> texts;
    // Pixel alpha answered by GetPixelAlpha (null: 255 everywhere).
    std::function<int(const std::string& name, int frame, int x, int y)> pixelAlpha;
};

// The system services double: a clock the test moves, and a record of the
// cursor, capture, clipboard, caret and focus calls.
class UiRecordingSystem : public KUiSystem {
public:
    uint32_t TickCount() override { return now; }
    void ShowCursor(bool show) override { cursorShown = show; }
    void SetCursor(const KUiCursorImage* image, bool arrow, size_t step) override {
        cursorImage = image;
        cursorArrow = arrow;
        cursorStep = step;
        ++cursorSets;
    }
    void SetCursorPos(int x, int y) override { cursorPos = {x, y}; }
    void CaptureMouse(bool capture) override { captured = capture; }
    void TakeKeyboardFocus() override { ++focusTaken; }
    bool IsForeignMessage() override { return foreign; }
    bool MessagePosMatches(int, int) override { return messagePosMatches; }
    int KeyModifiers() override { return modifiers; }
    bool GetClipboardText(std::string& out) override {
        if (!hasClipboard) return false;
        out = clipboard;
        return true;
    }
    void SetClipboardText(const std::string& text) override {
        clipboard = text;
        hasClipboard = true;
    }
    void EmptyClipboard() override {
        clipboard.clear();
        hasClipboard = false;
        ++clipboardEmptied;
    }
    void SetCaretPos(int x, int y) override { caret = {x, y}; }
    plat::CodePage TextCodePage() override { return codePage; }

    uint32_t now = 100000;
    bool cursorShown = true;
    const KUiCursorImage* cursorImage = nullptr;
    bool cursorArrow = false;
    size_t cursorStep = 0;
    int cursorSets = 0;
    std::pair<int, int> cursorPos{0, 0};
    bool captured = false;
    int focusTaken = 0;
    bool foreign = false;
    bool messagePosMatches = true;
    int modifiers = 0;  // Shift 1, Control 2, Alt 4
    std::string clipboard;
    bool hasClipboard = false;
    int clipboardEmptied = 0;
    std::pair<int, int> caret{-1, -1};
    plat::CodePage codePage = plat::CodePage::Tcvn3;
};

// One message a probe window received.
struct UiMessage {
    std::string window;  // the probe's name
    uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class UiMessageLog {
public:
    void Add(UiMessage m) { entries.push_back(std::move(m)); }
    void Clear() { entries.clear(); }
    // "window:MESSAGE" for every entry (toolkit messages by name, others by
    // number), optionally only those of the given message numbers.
    std::vector<std::string> Lines(std::initializer_list<uint32_t> only = {}) const;
    int Count(const std::string& window, uint32_t msg) const;
    // The last entry of this window and message, or null.
    const UiMessage* Last(const std::string& window, uint32_t msg) const;

    std::vector<UiMessage> entries;
};

// The name of a toolkit message ("WND_MSG_MOUSE_ENTER"), or its number.
std::string UiMessageName(uint32_t msg);

// A plain window that records every message and then runs the base
// handling (or `handler` when set: its answer is returned instead).
class UiProbe : public KWndWindow {
public:
    UiProbe(UiMessageLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override { ++pulses; }
    const std::string& Name() const { return name_; }

    std::function<int(uint32_t, WPARAM, LPARAM)> handler;
    int pulses = 0;

private:
    UiMessageLog& log_;
    std::string name_;
};

class UiHarness {
public:
    UiHarness();
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    // Writes a file into the game folder ("\ui\x.ini").
    void WriteFile(const std::string& gameName, const std::string& bytes) { game.Write(gameName, bytes); }
    // Writes the ini text, opens it through the engine and runs Init with
    // each section on its window; names each window by its section.  False
    // when the file could not be opened or an Init failed.
    bool Layout(const std::string& gameName, const std::string& iniText,
                std::initializer_list<std::pair<KWndWindow*, const char*>> windows);
    // The same with a generated file name.
    bool Layout(const std::string& iniText, std::initializer_list<std::pair<KWndWindow*, const char*>> windows);

    void Name(KWndWindow* window, const std::string& name) { names_[name] = window; }
    // Names the window's controls by their sections of its control table
    // (the first of controls sharing a section), the window itself by "Main".
    template <class W>
    void NameControls(W& window) {
        names_["Main"] = &window;
        if constexpr (requires { W::kMainSection; }) names_[W::kMainSection] = &window;
        for (auto it = W::kControls.rbegin(); it != W::kControls.rend(); ++it)
            names_[it->section] = it->member(window);
    }
    // Writes the scheme file of window class W into the current scheme folder.
    template <class W>
    void WriteScheme(const std::string& iniText) {
        char folder[128];
        UiCurrentSchemeFolder(folder, sizeof(folder));
        game.Write(std::string(folder) + "\\" + W::kSchemeFile, iniText);
    }
    // Opens the window of class W and names its controls; the window is
    // closed and deleted when the harness goes.
    template <class W>
    W* Open() {
        W* window = W::OpenWindow();
        if (window) NameControls(*window);
        closers_.push_back([] { W::CloseWindow(true); });
        return window;
    }
    // A named window as its own class (null when the name or class differ).
    template <class T>
    T* Get(const std::string& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    KWndWindow* Find(const std::string& name) const;
    // The centre of a named window in screen coordinates.
    std::pair<int, int> Centre(const std::string& name) const;

    // --- input at the root -------------------------------------------------
    void Send(UINT msg, WPARAM wParam, LPARAM lParam) { WndRoot_Dispatch(msg, wParam, lParam); }
    void MouseMove(int x, int y);
    void MouseMove(const std::string& name);
    void LButtonDown(int x, int y);
    void LButtonUp(int x, int y);
    void LButtonDown(const std::string& name);
    void LButtonUp(const std::string& name);
    // Move, press and release at the named window's centre.
    void Click(const std::string& name);
    void Click(int x, int y);
    void DoubleClick(const std::string& name);
    void RightClick(const std::string& name);
    void RightClick(int x, int y);
    void Hover(const std::string& name);
    void Wheel(int notches);
    void KeyDown(UINT vk, LPARAM lParam = 1);
    void KeyUp(UINT vk, LPARAM lParam = 1);
    // A typed character (WM_CHAR).
    void Char(uint32_t ch);
    // Types game bytes: one WM_CHAR a byte, WM_IME_CHAR for a double-byte
    // pair (a lead byte above 128 that is not a single-byte letter).
    void Type(const std::string& bytes);

    // --- time and frames ------------------------------------------------------
    // Moves the system clock and takes it as the UI clock.
    void Advance(uint32_t ms);
    void Paint() { WndRoot_Paint(); }
    void FrameWalk() { WndRoot_FrameWalk(); }

    TestGameFolder game;
    UiRecordingShell shell;
    UiRecordingSystem system;
    UiMessageLog log;

private:
    KUiServices saved_;
    std::map<std::string, KWndWindow*> names_;
    std::vector<std::function<void()>> closers_;
    int fileNumber_ = 0;
    bool leftDown_ = false;
};
