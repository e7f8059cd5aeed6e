// The main window on SDL2.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "../WindowBackends.h"
#include "sdl/DisplayLoss.h"
#include "sdl/FrameLayout.h"
#include "sdl/NativeWindowUsers.h"
#include "sdl/VideoStart.h"

namespace plat::detail {
namespace {

uint16_t ModsFromSdl(Uint16 m) {
    uint16_t r = 0;
    if (m & KMOD_SHIFT) r |= kModShift;
    if (m & KMOD_CTRL) r |= kModCtrl;
    // Right Alt is AltGr on many layouts, where it types characters.
    if (m & KMOD_LALT) r |= kModAlt;
    if (m & KMOD_CAPS) r |= kModCaps;
    if (m & KMOD_NUM) r |= kModNum;
    return r;
}

Uint16 ModsToSdl(uint16_t m) {
    Uint16 r = 0;
    if (m & kModShift) r |= KMOD_LSHIFT;
    if (m & kModCtrl) r |= KMOD_LCTRL;
    if (m & kModAlt) r |= KMOD_LALT;
    if (m & kModCaps) r |= KMOD_CAPS;
    if (m & kModNum) r |= KMOD_NUM;
    return r;
}

// Mouse id of the events Inject pushes: their positions are frame positions
// already and are not mapped again.
constexpr Uint32 kInjectedMouse = 0x56590001u;

class SdlWindow final : public Window {
public:
    SdlWindow(SDL_Window* w, const WindowOptions& o, Uint32 wakeEvent)
        : Window(o.width, o.height), window_(w), id_(SDL_GetWindowID(w)), wakeEvent_(wakeEvent) {
        const char* driver = SDL_GetCurrentVideoDriver();
        quietDriver_ = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
        if (quietDriver_) SDL_AddEventWatch(&SdlWindow::EventPushed, this);
    }

    ~SdlWindow() override {
        EndPosting();
        // Once this returns no push is still in the watch.
        if (quietDriver_) SDL_DelEventWatch(&SdlWindow::EventPushed, this);
        // A lost display is not touched again: its windows went with it.
        if (DisplayLost()) return;
        if (window_) {
            if (SDL_IsTextInputActive()) SDL_StopTextInput();
            CloseNativeWindowUsers(window_);
            ForgetFrameLayout(window_);
            if (cursor_) {
                SDL_SetCursor(SDL_GetDefaultCursor());
                SDL_FreeCursor(cursor_);
                cursor_ = nullptr;
            }
            ForgetNativeWindow(window_);
            SDL_DestroyWindow(window_);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetTitle(const std::string& utf8) override {
        title_ = utf8;
        if (Live()) SDL_SetWindowTitle(window_, utf8.c_str());
    }
    std::string Title() const override { return title_; }
    void SetClientSize(int width, int height) override {
        SetClientSizeField(width, height);
        if (Live() && !IsFullScreen()) SDL_SetWindowSize(window_, width, height);
    }
    POINT Position() const override {
        int x = 0, y = 0;
        if (Live() && !IsFullScreen()) SDL_GetWindowPosition(window_, &x, &y);
        return {x, y};
    }
    void SetPosition(int x, int y) override {
        if (Live()) SDL_SetWindowPosition(window_, x, y);
    }
    bool SetFullScreen(bool on) override {
        if (!Live()) return false;
        return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }
    bool IsFullScreen() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    void Show() override {
        if (!Live() || IsDestroyed()) return;
        SDL_ShowWindow(window_);
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
    void Minimize() override {
        if (Live()) SDL_MinimizeWindow(window_);
    }
    bool IsMinimized() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    }
    void Hide() override {
        if (Live()) SDL_HideWindow(window_);
    }
    bool IsHidden() const override { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0; }
    void* NativeHandle() const override { return window_; }
    void SetCursorVisible(bool visible) override {
        if (visible != cursorVisible_ && !DisplayLost()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        cursorVisible_ = visible;
    }
    bool CursorVisible() const override { return cursorVisible_; }
    bool SetRelativeMouse(bool on) override {
        if (DisplayLost() || SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) return false;
        return true;
    }
    bool RelativeMouse() const override { return SDL_GetRelativeMouseMode() == SDL_TRUE; }
    void ReadKeyboard(uint8_t out[256]) const override {
        int n = 0;
        const Uint8* state = SDL_GetKeyboardState(&n);
        FillKeyStateTable(state, n, out);
    }
    void ApplyTextInput(bool on) override {
        if (DisplayLost()) return;
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    void ResetInputMethod() override {
        if (DisplayLost() || !SDL_IsTextInputActive()) return;
        // Stopping the text input resets the input method, which drops or
        // commits its composition; it starts again at the same place.
        SDL_StopTextInput();
        SDL_StartTextInput();
        if (inputRect_.right > inputRect_.left)
            SetTextInputRect(inputRect_.left, inputRect_.top, inputRect_.right - inputRect_.left,
                             inputRect_.bottom - inputRect_.top);
    }
    bool TextInput() const override { return SDL_IsTextInputActive() == SDL_TRUE; }
    void SetTextInputRect(int x, int y, int w, int h) override {
        inputRect_ = {x, y, x + w, y + h};
        if (!Live()) return;
        // Client coordinates to where they are shown in the window.
        const FrameLayout layout = PublishedFrameLayout(window_);
        int x0 = x, y0 = y, x1 = x + w, y1 = y + h;
        FrameToWindow(layout, x, y, x0, y0);
        FrameToWindow(layout, x + w, y + h, x1, y1);
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_SetTextInputRect(&r);
    }
    RECT TextInputRect() const override { return inputRect_; }
    bool ApplyCursorImage(const uint32_t* argb, int width, int height, int hotX, int hotY) override {
        if (DisplayLost()) return false;
        SDL_Cursor* next = nullptr;
        if (argb) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (!s) return false;
            next = SDL_CreateColorCursor(s, hotX, hotY);
            SDL_FreeSurface(s);
            if (!next) return false;  // the video driver has no cursor images
        }
        SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = next;
        return true;
    }

    bool ApplyIcon(const uint32_t* argb, int width, int height) override {
        if (DisplayLost()) return false;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!s) return false;
        SDL_SetWindowIcon(window_, s);  // the window keeps its own copy
        SDL_FreeSurface(s);
        return true;
    }

    void ApplyMouseCapture(bool on) override {
        if (!DisplayLost()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }

    bool ReadClipboard(std::string& utf8) override {
        utf8.clear();
        if (DisplayLost() || !SDL_HasClipboardText()) return false;
        char* text = SDL_GetClipboardText();
        if (!text) return false;
        utf8 = text;
        SDL_free(text);
        return !utf8.empty();
    }
    bool WriteClipboard(const std::string& utf8) override {
        return !DisplayLost() && SDL_SetClipboardText(utf8.c_str()) == 0;
    }

    void SetCursorPos(int x, int y) override {
        if (!Live() || IsDestroyed()) return;
        // The desktop pointer moves to where the client point is shown; the
        // game hears of it at once, whether or not the desktop reports the
        // move (it may not when the pointer was there already).
        int wx = x, wy = y;
        FrameToWindow(PublishedFrameLayout(window_), x, y, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
        Window::SetCursorPos(x, y);
    }

    void Inject(const InputEvent& e) override {
        SDL_Event ev;
        std::memset(&ev, 0, sizeof(ev));
        switch (e.type) {
        case InputEvent::KeyDown:
        case InputEvent::KeyUp:
            ev.type = e.type == InputEvent::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.windowID = id_;
            ev.key.state = e.type == InputEvent::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            ev.key.repeat = e.repeat ? 1 : 0;
            ev.key.keysym.scancode = static_cast<SDL_Scancode>(e.scancode);
            ev.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(e.scancode));
            ev.key.keysym.mod = ModsToSdl(e.mods);
            SDL_PushEvent(&ev);
            return;
        case InputEvent::Text: {
            // SDL carries at most 31 bytes an event; split between characters.
            size_t i = 0;
            while (i < e.text.size()) {
                size_t n = std::min<size_t>(e.text.size() - i, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
                while (n > 0 && i + n < e.text.size() && (static_cast<uint8_t>(e.text[i + n]) & 0xC0) == 0x80) --n;
                if (n == 0) break;
                std::memset(&ev, 0, sizeof(ev));
                ev.type = SDL_TEXTINPUT;
                ev.text.windowID = id_;
                std::memcpy(ev.text.text, e.text.data() + i, n);
                SDL_PushEvent(&ev);
                i += n;
            }
            return;
        }
        case InputEvent::Composition:
            std::memset(&ev, 0, sizeof(ev));
            ev.type = SDL_TEXTEDITING;
            ev.edit.windowID = id_;
            SDL_utf8strlcpy(ev.edit.text, e.text.c_str(), sizeof(ev.edit.text));
            SDL_PushEvent(&ev);
            return;
        case InputEvent::MouseMove:
            ev.type = SDL_MOUSEMOTION;
            ev.motion.windowID = id_;
            ev.motion.which = kInjectedMouse;
            ev.motion.x = e.x;
            ev.motion.y = e.y;
            ev.motion.xrel = e.dx;
            ev.motion.yrel = e.dy;
            SDL_PushEvent(&ev);
            return;
        case InputEvent::MouseDown:
        case InputEvent::MouseUp:
            ev.type = e.type == InputEvent::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            ev.button.windowID = id_;
            ev.button.which = kInjectedMouse;
            ev.button.button = static_cast<Uint8>(e.button);
            ev.button.state = e.type == InputEvent::MouseDown ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = static_cast<Uint8>(e.clicks);
            ev.button.x = e.x;
            ev.button.y = e.y;
            SDL_PushEvent(&ev);
            return;
        case InputEvent::MouseWheel:
            ev.type = SDL_MOUSEWHEEL;
            ev.wheel.windowID = id_;
            ev.wheel.y = e.dy;
            ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&ev);
            return;
        case InputEvent::FocusGained: PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); return;
        case InputEvent::FocusLost: PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); return;
        case InputEvent::Minimized: PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); return;
        case InputEvent::Restored: PushWindowEvent(SDL_WINDOWEVENT_RESTORED); return;
        case InputEvent::CloseRequested: PushWindowEvent(SDL_WINDOWEVENT_CLOSE); return;
        case InputEvent::TerminateRequested:
            ev.type = SDL_QUIT;
            SDL_PushEvent(&ev);
            return;
        }
    }

protected:
    void Pump() override {
        // A headless wait that ran out with nothing pushed, soon after the
        // last pump: SDL has nothing to give (every event reaches its queue
        // through the watch), and the loop's next look pumps as always.
        // What only a pump makes (a signal's quit event) still comes at
        // least every kPumpEveryMs, however long the waits.
        if (DisplayLost()) return;
        const Uint64 now = SDL_GetTicks64();
        if (std::exchange(quietTimeout_, false) && now - lastPump_ < kPumpEveryMs) return;
        lastPump_ = now;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            InputEvent e;
            if (Convert(ev, e)) Translate(e);
        }
        // The window destroyed by another program ends the game here, before
        // SDL is asked anything more about it.
        CheckXErrors();
    }
    void WaitForEvent(int timeoutMs) override {
        if (DisplayLost()) {
            // No event comes any more: the wait only passes the time.
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 100 : timeoutMs));
            return;
        }
        if (!quietDriver_) {
            if (timeoutMs < 0)
                SDL_WaitEvent(nullptr);
            else
                SDL_WaitEventTimeout(nullptr, timeoutMs);
            return;
        }
        // A driver without input of its own (headless runs): SDL would poll
        // it once a millisecond; here the wait ends when an event is pushed
        // (SDL calls the watch on the pushing thread) or the time is up.  An
        // endless wait still pumps now and then: a signal becomes SDL's quit
        // event there.
        if (timeoutMs >= 0) {
            quietTimeout_ = !WaitForPush(timeoutMs);
            return;
        }
        while (!WaitForPush(100)) {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        }
    }
    // True when an event was pushed (or waits) before timeoutMs passed.
    bool WaitForPush(int timeoutMs) {
        std::unique_lock<std::mutex> g(pushLock_);
        if (!pushed_ && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            pushCv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return pushed_; });
        const bool woken = pushed_;
        pushed_ = false;
        return woken || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Wake() override {
        SDL_Event ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.type = wakeEvent_;
        SDL_PushEvent(&ev);
    }
    // The window disappears at once, but the native window lives on (hidden)
    // until this object goes: the display may still hold a renderer on it
    // until the game has shut it down.
    void CloseNative() override {
        if (!Live()) return;
        if (SDL_IsTextInputActive()) SDL_StopTextInput();
        SDL_HideWindow(window_);
    }

private:
    // The native window is there to be used (its display was not lost).
    bool Live() const { return window_ && !DisplayLost(); }

    void PushWindowEvent(Uint8 what) {
        SDL_Event ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.type = SDL_WINDOWEVENT;
        ev.window.windowID = id_;
        ev.window.event = what;
        SDL_PushEvent(&ev);
    }

    // SDL event -> InputEvent; false for events the game does not see.
    bool Convert(const SDL_Event& ev, InputEvent& e) const {
        switch (ev.type) {
        case SDL_QUIT:  // a termination signal (when SDL watches them): end the game
            e.type = InputEvent::TerminateRequested;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (ev.key.windowID != id_ && ev.key.windowID != 0) return false;
            e.type = ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
            e.scancode = ev.key.keysym.scancode;
            e.repeat = ev.key.repeat != 0;
            e.mods = ModsFromSdl(ev.key.keysym.mod);
            return true;
        case SDL_TEXTINPUT:
            if (ev.text.windowID != id_ && ev.text.windowID != 0) return false;
            e.type = InputEvent::Text;
            e.text.assign(ev.text.text, strnlen(ev.text.text, sizeof(ev.text.text)));
            return true;
        case SDL_TEXTEDITING:
            if (ev.edit.windowID != id_ && ev.edit.windowID != 0) return false;
            e.type = InputEvent::Composition;
            e.text.assign(ev.edit.text, strnlen(ev.edit.text, sizeof(ev.edit.text)));
            return true;
        case SDL_TEXTEDITING_EXT: {
            // Its text is ours to free.
            if (ev.editExt.text) e.text = ev.editExt.text;
            SDL_free(ev.editExt.text);
            e.type = InputEvent::Composition;
            return ev.editExt.windowID == id_ || ev.editExt.windowID == 0;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.windowID != id_) return false;
            e.type = InputEvent::MouseMove;
            e.x = ev.motion.x;
            e.y = ev.motion.y;
            e.dx = ev.motion.xrel;
            e.dy = ev.motion.yrel;
            if (ev.motion.which != kInjectedMouse) {
                const FrameLayout layout = PublishedFrameLayout(window_);
                WindowToFrame(layout, ev.motion.x, ev.motion.y, e.x, e.y);
                WindowStepToFrame(layout, ev.motion.xrel, ev.motion.yrel, e.dx, e.dy);
            }
            e.mods = ModsFromSdl(static_cast<Uint16>(SDL_GetModState()));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.windowID != id_) return false;
            e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
            e.button = ev.button.button;
            e.clicks = ev.button.clicks;
            e.x = ev.button.x;
            e.y = ev.button.y;
            if (ev.button.which != kInjectedMouse)
                WindowToFrame(PublishedFrameLayout(window_), ev.button.x, ev.button.y, e.x, e.y);
            return true;
        case SDL_MOUSEWHEEL:
            if (ev.wheel.windowID != id_) return false;
            e.type = InputEvent::MouseWheel;
            e.dy = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.windowID != id_) return false;
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = InputEvent::FocusGained; return true;
            case SDL_WINDOWEVENT_FOCUS_LOST: e.type = InputEvent::FocusLost; return true;
            case SDL_WINDOWEVENT_MINIMIZED: e.type = InputEvent::Minimized; return true;
            case SDL_WINDOWEVENT_RESTORED: e.type = InputEvent::Restored; return true;
            case SDL_WINDOWEVENT_CLOSE: e.type = InputEvent::CloseRequested; return true;
            default: return false;
            }
        default:
            return false;
        }
    }

    static int SDLCALL EventPushed(void* self, SDL_Event* ev) {
        // Each pump pushes a marker of its own end: no event for the game.
        if (ev->type == SDL_POLLSENTINEL) return 0;
        auto* w = static_cast<SdlWindow*>(self);
        {
            std::lock_guard<std::mutex> g(w->pushLock_);
            w->pushed_ = true;
        }
        w->pushCv_.notify_one();
        return 0;
    }

    SDL_Window* window_;
    Uint32 id_;
    Uint32 wakeEvent_;
    // The video driver has no events of its own to wait on (see WaitForEvent).
    bool quietDriver_ = false;
    std::mutex pushLock_;
    std::condition_variable pushCv_;
    bool pushed_ = false;  // an event was pushed since the last wait
    // The last wait ran out with nothing pushed: the pump right after it
    // may be skipped.  When SDL was last pumped (SDL_GetTicks64).
    bool quietTimeout_ = false;
    Uint64 lastPump_ = 0;
    static constexpr Uint64 kPumpEveryMs = 50;
    std::string title_;
    bool cursorVisible_ = true;
    SDL_Cursor* cursor_ = nullptr;  // the image shown, owned
    RECT inputRect_{0, 0, 0, 0};
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const WindowOptions& o, std::string& error) {
    // Closing the window is the game's decision (it may refuse); SDL must not
    // turn it into a quit of its own.  The desktop's input method draws its
    // own composition window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A composition longer than an event holds comes whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (DisplayLost()) {
        error = "the display was lost";
        return nullptr;
    }
    if (!StartVideo(error)) return nullptr;
    WatchDisplayConnection();
    static Uint32 wake = SDL_RegisterEvents(1);
    const int x = o.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : o.x;
    const int y = o.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : o.y;
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
    if (!w) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    WatchNativeWindow(w);
    auto win = std::make_unique<SdlWindow>(w, o, wake);
    win->SetTitle(o.title);
    SDL_StartTextInput();
    return win;
}

bool SdlDesktopResolution(int& width, int& height) {
    if (DisplayLost() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        width = mode.w;
        height = mode.h;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

}  // namespace plat::detail
