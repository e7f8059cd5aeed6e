// The game's one main window and its message queue.  Events of the backend
// (SDL2, or the in-memory null backend for tests and machines without a
// display) come out as the Windows-numbered messages the game's code handles:
// mouse messages with MK_ flags in wParam and the packed client position in
// lParam, WM_KEYDOWN/WM_KEYUP (WM_SYSKEY* with Alt) with virtual-key codes,
// WM_CHAR for one-byte characters and WM_IME_CHAR for double-byte ones in the
// game's code page, WM_UNICHAR for a combining mark typed without its letter
// (its Unicode code point: the edit box composes it with the character
// before its caret, see ComposeGameChar), WM_ACTIVATEAPP, WM_SYSCOMMAND for minimise and restore, and
// WM_CLOSE when the user closes the window.  Messages posted with PostMessage
// join the same queue.
//
// For the display: NativeHandle() gives the SDL_Window of the SDL backend.
// ClientSize() is the game's drawing size: the window shows that much of each
// frame, scaled with its aspect kept to whatever size the window really has
// (in full screen it covers the desktop); pointer positions are mapped back
// to client coordinates the same way.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/TextEncoding.h"
#include "platform/Win32Defs.h"

namespace plat {

struct WindowMessage {
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct WindowOptions {
    std::string title;  // UTF-8
    int width = 800;    // client size
    int height = 600;
    int x = -1, y = -1;  // -1: centred
    bool fullScreen = false;
};

class Window {
public:
    // Opens the main window with the current backend.  Null when it cannot be
    // opened (no video device, or no display: a window nobody sees is opened
    // only when the environment asks for it with SDL_VIDEODRIVER=dummy or
    // offscreen); LastWindowError() tells why.
    static std::unique_ptr<Window> Create(const WindowOptions& options);

    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- messages -----------------------------------------------------------
    // Takes the next message; false when none waits.  Pumping the messages
    // also takes in what the desktop sent to the window's notification-area
    // icon (platform/NotifyIcon.h).
    bool PeekMessage(WindowMessage& out);
    // Blocks until a message waits or timeoutMs passes (-1: no limit).  True
    // when a message waits.
    bool WaitMessage(int timeoutMs = -1);
    // Queues a message behind those waiting.  Any thread, for as long as the
    // window exists: deleting the window waits until posts in progress on
    // other threads are done (the message they post may be the one that
    // makes the owner delete it).
    void PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void PostQuitMessage(int exitCode);
    // Takes the window off the screen, drops the messages still queued for it
    // (a quit request stays) and queues WM_DESTROY.  The native window itself
    // (NativeHandle) stays valid until this object is deleted.  Input arriving later is
    // dropped; messages posted later still come out.
    void Destroy();
    bool IsDestroyed() const;

    // --- the native window -------------------------------------------------
    virtual void SetTitle(const std::string& utf8) = 0;
    virtual std::string Title() const = 0;
    SIZE ClientSize() const;
    virtual void SetClientSize(int width, int height) = 0;
    virtual POINT Position() const = 0;  // of the client area on the desktop
    virtual void SetPosition(int x, int y) = 0;
    virtual bool SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void Show() = 0;      // shows, restores and raises
    virtual void Minimize() = 0;  // hiding the game without an icon minimises it
    virtual bool IsMinimized() const = 0;
    // Takes the window off the screen and the task bar (its notification-area
    // icon is the way back); Show brings it back.
    virtual void Hide() = 0;
    virtual bool IsHidden() const = 0;
    virtual void* NativeHandle() const = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool CursorVisible() const = 0;
    // The pointer's image: 0xAARRGGBB pixels, rows top-down, with its hot
    // spot.  False (and the image unchanged) when the size is out of range or
    // the desktop refused it.  SetArrowCursor goes back to the desktop's arrow.
    bool SetCursorImage(const uint32_t* argb, int width, int height, int hotX, int hotY);
    void SetArrowCursor();
    // While captured, the pointer's moves and releases outside the window
    // still come to it (a drag that leaves the window).
    void CaptureMouse(bool on);
    bool MouseCaptured() const;
    // What the pointer shows: the arrow, or an image of this size and hot spot.
    struct CursorImageInfo {
        bool arrow = true;
        int width = 0, height = 0, hotX = 0, hotY = 0;
    };
    CursorImageInfo CursorImage() const;
    // The window's icon on the desktop (title bar, task bar, window list):
    // 0xAARRGGBB pixels, rows top-down.  False (and the icon unchanged) when
    // the size is out of range or the desktop refused it.
    bool SetIcon(const uint32_t* argb, int width, int height);
    // The icon set (0 x 0 while none is) and its pixels.
    SIZE IconSize() const { return SIZE{iconWidth_, iconHeight_}; }
    const std::vector<uint32_t>& IconPixels() const { return iconPixels_; }

    // --- mouse and keyboard state -------------------------------------------
    // Last pointer position in client coordinates.
    POINT CursorPos() const;
    // Moves the pointer to a client point, as the user would: the mouse-move
    // message follows.
    virtual void SetCursorPos(int x, int y);
    // Relative (captured, hidden-pointer) mouse on or off.
    virtual bool SetRelativeMouse(bool on) = 0;
    virtual bool RelativeMouse() const = 0;
    // Pointer steps gathered since the last call and the button states (0x80
    // when down).
    void ReadMouse(int& dx, int& dy, uint8_t& left, uint8_t& right);
    // The 256-byte key table (0x80 for a key that is down).
    virtual void ReadKeyboard(uint8_t out[256]) const = 0;

    // --- text input ----------------------------------------------------------
    // While on, the desktop's input method composes text and it arrives as
    // character messages; while off, characters come from the keys directly
    // and the input method sees none of them.  Turning it off drops what was
    // being composed.
    void SetTextInput(bool on);
    virtual bool TextInput() const = 0;
    // The text the input method is composing (not yet typed), in the game's
    // code page; empty when none.  It changes as the input is pumped.
    const std::string& Composition() const { return composition_; }
    // A key the input method lets through while it composes (Enter, Tab, an
    // arrow, Esc) comes out after the text it commits for that key: its
    // messages wait, and so does the input behind them, until the commit
    // arrives or the composition ends, kCommitWaitMs at most.  A mouse button
    // pressed while it composes waits the same way for the commit the input
    // method makes as it is told to drop its composition; without one, the
    // composition shown is typed.
    static constexpr int kCommitWaitMs = 150;
    // Where the input method shows its composition (client coordinates).
    virtual void SetTextInputRect(int x, int y, int w, int h) = 0;
    virtual RECT TextInputRect() const = 0;
    void SetCodePage(CodePage cp);
    CodePage GetCodePage() const;

    // --- the desktop clipboard -------------------------------------------------
    // Its text in the game's code page (characters without a form there are
    // left out); false when it holds no text.
    bool GetClipboardText(std::string& gameText);
    // Puts game text on it (an empty text clears it).  False when the desktop
    // refused it.
    bool SetClipboardText(const std::string& gameText);

    // --- tests ---------------------------------------------------------------
    // Delivers an event as the backend would: the SDL backend pushes a real
    // SDL event, the null backend queues it.
    virtual void Inject(const InputEvent& event) = 0;

protected:
    Window(int width, int height);
    // Turns the backend's text input on or off.
    virtual void ApplyTextInput(bool on) = 0;
    // Tells the desktop's input method to drop what it composes.
    virtual void ResetInputMethod() {}
    // Moves pending backend events into the message queue.
    virtual void Pump() = 0;
    // Pump, after queueing a termination request of the system.
    void PumpAll();
    // Waits up to timeoutMs (-1 forever) for a backend event or a wake-up.
    virtual void WaitForEvent(int timeoutMs) = 0;
    // Wakes a thread blocked in WaitForEvent.
    virtual void Wake() = 0;
    virtual void CloseNative() = 0;
    // The pointer's image on the desktop (the null backend only records it);
    // the size and hot spot are checked before.  Null: the arrow.
    virtual bool ApplyCursorImage(const uint32_t* argb, int width, int height, int hotX, int hotY);
    // The icon on the desktop (the null backend only records it); the size
    // is checked before.
    virtual bool ApplyIcon(const uint32_t* argb, int width, int height);
    virtual void ApplyMouseCapture(bool) {}
    // The desktop clipboard's text as UTF-8; the null backend keeps its own.
    virtual bool ReadClipboard(std::string& utf8);
    virtual bool WriteClipboard(const std::string& utf8);
    // Every backend calls this first in its destructor: it waits until posts
    // in progress on other threads have finished with the window (Wake
    // included) and makes posts arriving later do nothing.
    void EndPosting();
    // Turns one backend event into messages (or holds it, see kCommitWaitMs).
    void Translate(const InputEvent& e);
    void SetClientSizeField(int width, int height);
    bool HasQueued();

    std::string clipboard_;  // the null backend's clipboard (UTF-8)
    CursorImageInfo cursorImage_;
    std::vector<uint32_t> cursorPixels_;  // of the image shown
    int iconWidth_ = 0, iconHeight_ = 0;
    std::vector<uint32_t> iconPixels_;
    bool mouseCaptured_ = false;
    mutable std::mutex lock_;

private:
    void TranslateNow(const InputEvent& e);
    void QueueText(const std::string& utf8);
    // Puts the held input into messages once its commit came or its time ran
    // out (now, with `all`).
    void ReleaseHeld(bool all);
    // The wait, in milliseconds, that a hold allows from now (-1: none held).
    int HeldWaitMs() const;
    void Queue(UINT message, WPARAM wParam, LPARAM lParam);
    void KeyMessage(const InputEvent& e, bool down);
    void KeyCharacters(const InputEvent& e, UINT vk);
    WPARAM MouseKeys(uint16_t mods) const;

    std::deque<WindowMessage> queue_;
    bool destroyed_ = false;
    // The input was pumped as a wait ended, and no message was looked for
    // since: the next look takes the queue as it is (owner thread only).
    bool justWaited_ = false;
    // Posts in progress, so that the window is not taken apart under them.
    std::mutex postLock_;
    std::condition_variable postIdle_;
    int posting_ = 0;
    bool postingEnded_ = false;
    SIZE client_;
    POINT cursor_{0, 0};
    int accDx_ = 0, accDy_ = 0;
    bool buttons_[4] = {false, false, false, false};
    uint16_t mods_ = 0;
    CodePage codePage_ = CodePage::Tcvn3;
    // The input method's composition (owner thread only): as it came, and in
    // the game's code page.
    std::string compositionUtf8_, composition_;
    // Input held until the input method's commit (owner thread only).
    std::vector<InputEvent> held_;
    std::chrono::steady_clock::time_point heldUntil_{};
    bool heldCommitted_ = false;  // the commit came
    bool heldEnded_ = false;      // the composition ended
    std::string heldFallback_;    // typed when no commit comes (a click)
    bool resetInputMethod_ = false;  // the input method is to drop its composition
    // A composition typed or dropped by the game, whose commit by the input
    // method may still come (UTF-8).
    std::string staleCommit_;
};

// The main window that is open (null when none).
Window* MainWindow();

// Why the last Window::Create failed.
std::string LastWindowError();

// Size of the desktop's current display mode (800 x 600 without a display).
void DesktopResolution(int& width, int& height);

}  // namespace plat
