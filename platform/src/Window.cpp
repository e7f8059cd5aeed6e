#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "NotifyIconBackends.h"
#include "WindowBackends.h"
#include "platform/Backend.h"
#include "platform/ProcessInfo.h"

namespace plat {
namespace {

std::atomic<Window*> g_main{nullptr};
std::mutex g_errorLock;
std::string g_lastError;

// Character of a key on the US layout, for typing while the desktop's input
// method is off.  0 when the key types nothing.
int UsLayoutChar(int sc, bool shift, bool caps, bool numLock) {
    if (sc >= kScanA && sc <= kScanZ) {
        const bool upper = shift != caps;
        return (upper ? 'A' : 'a') + (sc - kScanA);
    }
    if (sc >= kScan1 && sc <= kScan0) {
        static const char kPlain[] = "1234567890";
        static const char kShifted[] = "!@#$%^&*()";
        return (shift ? kShifted : kPlain)[sc - kScan1];
    }
    static const struct {
        int sc;
        char plain, shifted;
    } kSymbols[] = {{44, ' ', ' '},  {45, '-', '_'},  {46, '=', '+'}, {47, '[', '{'},
                    {48, ']', '}'},  {49, '\\', '|'}, {51, ';', ':'}, {52, '\'', '"'},
                    {53, '`', '~'},  {54, ',', '<'},  {55, '.', '>'}, {56, '/', '?'},
                    {84, '/', '/'},  {85, '*', '*'},  {86, '-', '-'}, {87, '+', '+'}};
    for (const auto& s : kSymbols)
        if (s.sc == sc) return shift ? s.shifted : s.plain;
    if (numLock) {
        if (sc >= kScanKp1 && sc < kScanKp0) return '1' + (sc - kScanKp1);
        if (sc == kScanKp0) return '0';
        if (sc == 99) return '.';
    }
    return 0;
}

}  // namespace

namespace detail {
void SetMainWindow(Window* w) { g_main.store(w); }
}  // namespace detail

Window* MainWindow() { return g_main.load(); }

std::string LastWindowError() {
    std::lock_guard<std::mutex> g(g_errorLock);
    return g_lastError;
}

void DesktopResolution(int& width, int& height) {
    width = 800;
    height = 600;
    if (CurrentBackend() == Backend::Null) return;
    detail::SdlDesktopResolution(width, height);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options) {
    std::unique_ptr<Window> w;
    std::string error;
    if (CurrentBackend() == Backend::Null)
        w = detail::CreateNullWindow(options);
    else
        w = detail::CreateSdlWindow(options, error);
    {
        std::lock_guard<std::mutex> g(g_errorLock);
        g_lastError = w ? std::string() : error;
    }
    if (w) detail::SetMainWindow(w.get());
    return w;
}

Window::Window(int width, int height) : client_{width, height} {}

Window::~Window() {
    EndPosting();
    detail::ForgetNotifyIcons(this);
    Window* self = this;
    g_main.compare_exchange_strong(self, nullptr);
}

void Window::Queue(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back({message, wParam, lParam});
}

bool Window::HasQueued() {
    std::lock_guard<std::mutex> g(lock_);
    return !queue_.empty();
}

// A termination request of the system becomes WM_ENDSESSION (wParam 1)
// behind the messages waiting; a click on the notification-area icon comes
// after the window's own input.
void Window::PumpAll() {
    if (TakeTerminationRequest()) Queue(WM_ENDSESSION, 1, 0);
    Pump();
    ReleaseHeld(false);
    if (std::exchange(resetInputMethod_, false)) ResetInputMethod();
    detail::PumpNotifyIcons(this);
}

bool Window::PeekMessage(WindowMessage& out) {
    // Right after a wait the backend's input was just taken in: the loop's
    // look that follows does not ask the backend again.
    if (!HasQueued() && !justWaited_) PumpAll();
    justWaited_ = false;
    std::lock_guard<std::mutex> g(lock_);
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

bool Window::WaitMessage(int timeoutMs) {
    if (HasQueued()) return true;
    // Input held for the input method's commit goes on when its time is up:
    // the wait ends then at the latest.
    for (int held = HeldWaitMs(); held >= 0 && (timeoutMs < 0 || held < timeoutMs); held = HeldWaitMs()) {
        const auto start = std::chrono::steady_clock::now();
        WaitForEvent(held);
        PumpAll();
        if (HasQueued()) {
            justWaited_ = true;
            return true;
        }
        if (timeoutMs >= 0) {
            const auto spent = std::chrono::steady_clock::now() - start;
            timeoutMs = std::max(
                0, timeoutMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
        }
    }
    if (timeoutMs >= 0) {
        // The backend's wait looks at its input first: no pump before it.
        WaitForEvent(timeoutMs);
        PumpAll();
        justWaited_ = true;
        return HasQueued();
    }
    // An endless wait looks up now and then: a termination request arrives
    // by a flag, not by an event that would end the wait.
    constexpr int kLookEveryMs = 100;
    do {
        WaitForEvent(kLookEveryMs);
        PumpAll();
    } while (!HasQueued());
    justWaited_ = true;
    return true;
}

void Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> g(postLock_);
        if (postingEnded_) return;
        ++posting_;
    }
    // The owner may see the message and delete the window while this thread
    // is still in Wake: the count keeps the window alive until it is done.
    Queue(message, wParam, lParam);
    Wake();
    std::lock_guard<std::mutex> g(postLock_);
    // Notified under the lock: once the destructor can go on, this thread
    // touches nothing of the window any more.
    if (--posting_ == 0) postIdle_.notify_all();
}

void Window::EndPosting() {
    std::unique_lock<std::mutex> g(postLock_);
    postingEnded_ = true;
    postIdle_.wait(g, [this] { return posting_ == 0; });
}

void Window::PostQuitMessage(int exitCode) {
    PostMessage(WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

void Window::Destroy() {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (destroyed_) return;
        destroyed_ = true;
        // What was queued for the window goes with it; a quit request stays.
        std::deque<WindowMessage> keep;
        for (const WindowMessage& m : queue_)
            if (m.message == WM_QUIT) keep.push_back(m);
        queue_.swap(keep);
    }
    CloseNative();
    Queue(WM_DESTROY, 0, 0);
}

bool Window::IsDestroyed() const {
    std::lock_guard<std::mutex> g(lock_);
    return destroyed_;
}

SIZE Window::ClientSize() const { return client_; }

void Window::SetClientSizeField(int width, int height) { client_ = {width, height}; }

POINT Window::CursorPos() const { return cursor_; }

void Window::SetCursorPos(int x, int y) {
    InputEvent e;
    e.type = InputEvent::MouseMove;
    e.x = x;
    e.y = y;
    Inject(e);
}

void Window::ReadMouse(int& dx, int& dy, uint8_t& left, uint8_t& right) {
    dx = accDx_;
    dy = accDy_;
    accDx_ = accDy_ = 0;
    left = buttons_[1] ? 0x80 : 0;
    right = buttons_[3] ? 0x80 : 0;
}

bool Window::ApplyCursorImage(const uint32_t*, int, int, int, int) { return true; }

bool Window::ApplyIcon(const uint32_t*, int, int) { return true; }

bool Window::SetIcon(const uint32_t* argb, int width, int height) {
    constexpr int kMaxSide = 256;
    if (!argb || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    if (!ApplyIcon(argb, width, height)) return false;
    iconWidth_ = width;
    iconHeight_ = height;
    iconPixels_.assign(argb, argb + size_t(width) * size_t(height));
    return true;
}

bool Window::SetCursorImage(const uint32_t* argb, int width, int height, int hotX, int hotY) {
    constexpr int kMaxSide = 256;
    if (!argb || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    hotX = std::clamp(hotX, 0, width - 1);
    hotY = std::clamp(hotY, 0, height - 1);
    // The game sets its shape again on every pointer move: the image shown
    // already is not made again.
    const size_t count = size_t(width) * size_t(height);
    const CursorImageInfo info{false, width, height, hotX, hotY};
    if (!cursorImage_.arrow && cursorImage_.width == width && cursorImage_.height == height &&
        cursorImage_.hotX == hotX && cursorImage_.hotY == hotY &&
        std::equal(argb, argb + count, cursorPixels_.begin(), cursorPixels_.end()))
        return true;
    if (!ApplyCursorImage(argb, width, height, hotX, hotY)) return false;
    cursorImage_ = info;
    cursorPixels_.assign(argb, argb + count);
    return true;
}

void Window::SetArrowCursor() {
    if (cursorImage_.arrow) return;
    ApplyCursorImage(nullptr, 0, 0, 0, 0);
    cursorImage_ = CursorImageInfo{};
    cursorPixels_.clear();
}

Window::CursorImageInfo Window::CursorImage() const { return cursorImage_; }

void Window::CaptureMouse(bool on) {
    if (on == mouseCaptured_) return;
    ApplyMouseCapture(on);
    mouseCaptured_ = on;
}

bool Window::MouseCaptured() const { return mouseCaptured_; }

bool Window::ReadClipboard(std::string& utf8) {
    utf8 = clipboard_;
    return !utf8.empty();
}

bool Window::WriteClipboard(const std::string& utf8) {
    // Overwritten before it is let go: what was copied may be private.
    std::fill(clipboard_.begin(), clipboard_.end(), '\0');
    clipboard_ = utf8;
    return true;
}

bool Window::GetClipboardText(std::string& gameText) {
    gameText.clear();
    std::string utf8;
    if (!ReadClipboard(utf8)) return false;
    gameText = Utf8ToGame(utf8, codePage_);
    std::fill(utf8.begin(), utf8.end(), '\0');
    return true;
}

bool Window::SetClipboardText(const std::string& gameText) {
    std::string utf8 = GameToUtf8(gameText, codePage_);
    const bool ok = WriteClipboard(utf8);
    std::fill(utf8.begin(), utf8.end(), '\0');
    return ok;
}

void Window::SetTextInput(bool on) {
    if (!on) {
        // What waited for a commit goes on: none comes any more.
        ReleaseHeld(true);
        // The input method drops its composition as the text input stops;
        // one that commits it then has that commit come when the text input
        // starts again, into another box: it is dropped.
        if (!compositionUtf8_.empty()) staleCommit_ = compositionUtf8_;
        compositionUtf8_.clear();
        composition_.clear();
    }
    ApplyTextInput(on);
}

void Window::SetCodePage(CodePage cp) { codePage_ = cp; }
CodePage Window::GetCodePage() const { return codePage_; }

WPARAM Window::MouseKeys(uint16_t mods) const {
    WPARAM mk = 0;
    if (buttons_[1]) mk |= MK_LBUTTON;
    if (buttons_[3]) mk |= MK_RBUTTON;
    if (buttons_[2]) mk |= MK_MBUTTON;
    if (mods & kModShift) mk |= MK_SHIFT;
    if (mods & kModCtrl) mk |= MK_CONTROL;
    return mk;
}

void Window::KeyMessage(const InputEvent& e, bool down) {
    const UINT vk = VirtualKeyOf(e.scancode, (e.mods & kModNum) != 0);
    if (vk == 0) return;  // a key the game has no code for
    const bool sys = (e.mods & kModAlt) || vk == VK_MENU || vk == VK_F10;
    const uint8_t index = KeyStateIndexOf(e.scancode);
    LPARAM lp = 1 | (static_cast<LPARAM>(index & 0x7F) << 16);
    if (index & 0x80) lp |= LPARAM{1} << 24;
    if (down) {
        if (e.repeat) lp |= LPARAM{1} << 30;
        Queue(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
        KeyCharacters(e, vk);
    } else {
        lp |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
        Queue(sys ? WM_SYSKEYUP : WM_KEYUP, vk, lp);
    }
}

void Window::KeyCharacters(const InputEvent& e, UINT vk) {
    if (e.mods & kModAlt) return;
    int ch = 0;
    switch (vk) {
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = (e.mods & kModCtrl) ? 0 : 9; break;
    case VK_RETURN: ch = 13; break;
    case VK_ESCAPE: ch = 27; break;
    default:
        if (e.mods & kModCtrl) {
            if (vk >= 'A' && vk <= 'Z') ch = static_cast<int>(vk - 'A' + 1);
        } else if (!TextInput()) {
            ch = UsLayoutChar(e.scancode, (e.mods & kModShift) != 0, (e.mods & kModCaps) != 0,
                              (e.mods & kModNum) != 0);
        }
    }
    if (ch) Queue(WM_CHAR, static_cast<WPARAM>(ch), 1);
}

namespace {
bool IsModifierKey(int sc) {
    return (sc >= kScanLCtrl && sc <= 231) || sc == 57 /* caps lock */ || sc == 83 /* num lock */;
}
}  // namespace

void Window::QueueText(const std::string& utf8) {
    // A mark that came without its letter belongs to the character before
    // the caret, which only the edit box knows: it goes there as it is.
    std::vector<uint32_t> marks;
    const std::string_view rest = TakeLeadingMarks(utf8, marks);
    for (uint32_t mark : marks) Queue(WM_UNICHAR, mark, 1);
    for (uint16_t c : Utf8ToGameChars(rest, codePage_)) Queue(c > 0xFF ? WM_IME_CHAR : WM_CHAR, c, 1);
}

int Window::HeldWaitMs() const {
    if (held_.empty()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(heldUntil_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, kCommitWaitMs));
}

void Window::ReleaseHeld(bool all) {
    if (held_.empty()) return;
    if (!all && !heldCommitted_ && !heldEnded_ && std::chrono::steady_clock::now() < heldUntil_) return;
    // A click that came with no commit: what was shown composed is typed, and
    // the input method's own commit of it, should it come later, is dropped.
    if (!heldCommitted_ && !heldFallback_.empty()) {
        QueueText(heldFallback_);
        staleCommit_ = heldFallback_;
        compositionUtf8_.clear();
        composition_.clear();
    }
    std::vector<InputEvent> held;
    held.swap(held_);
    heldCommitted_ = heldEnded_ = false;
    heldFallback_.clear();
    for (const InputEvent& e : held) TranslateNow(e);
}

// The input method commits the word it composes when a key it lets through
// ends it (Enter, Tab, an arrow), but its commit comes after that key: the
// key and what follows wait for it, so that the key acts on the text with
// its last word.  A click ends nothing by itself: the input method is told
// to drop its composition (most commit it then) and the click waits the
// same way; what was shown is typed when no commit comes.  What it
// composes and commits meanwhile goes on at once.
void Window::Translate(const InputEvent& e) {
    if (IsDestroyed()) return;
    if (!held_.empty()) {
        if (e.type == InputEvent::Text || e.type == InputEvent::Composition) {
            TranslateNow(e);
            if (e.type == InputEvent::Text) heldCommitted_ = true;
            if (composition_.empty()) heldEnded_ = true;
        } else {
            held_.push_back(e);
        }
        return;
    }
    const bool endsWord = (e.type == InputEvent::KeyDown && !IsModifierKey(e.scancode)) ||
                          (e.type == InputEvent::MouseDown && !(mods_ & kModAlt));
    if (!composition_.empty() && TextInput() && endsWord) {
        held_.push_back(e);
        heldCommitted_ = heldEnded_ = false;
        heldUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommitWaitMs);
        if (e.type == InputEvent::MouseDown) {
            heldFallback_ = compositionUtf8_;
            resetInputMethod_ = true;
        }
        return;
    }
    TranslateNow(e);
}

void Window::TranslateNow(const InputEvent& e) {
    if (IsDestroyed()) return;
    switch (e.type) {
    case InputEvent::KeyDown:
        mods_ = e.mods;
        KeyMessage(e, true);
        break;
    case InputEvent::KeyUp:
        mods_ = e.mods;
        KeyMessage(e, false);
        break;
    case InputEvent::Text:
        // With Alt held the keys are commands; the desktop may still report
        // the key's character, which the game must not type.
        if (!TextInput() || (mods_ & kModAlt)) break;
        // The first commit after a composition was dropped or typed already
        // is that composition's, when it is the same text.
        if (!staleCommit_.empty() && std::exchange(staleCommit_, std::string()) == e.text) break;
        QueueText(e.text);
        break;
    case InputEvent::Composition:
        if (!TextInput()) {
            compositionUtf8_.clear();
            composition_.clear();
            break;
        }
        compositionUtf8_ = e.text;
        composition_ = Utf8ToGame(e.text, codePage_);
        // A new word: what was left of the last one came before it, if at all.
        if (!e.text.empty()) staleCommit_.clear();
        break;
    case InputEvent::MouseMove:
        cursor_ = {e.x, e.y};
        accDx_ += e.dx;
        accDy_ += e.dy;
        Queue(WM_SETCURSOR, 0, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
        Queue(WM_MOUSEMOVE, MouseKeys(mods_), MAKE_POS_LPARAM(e.x, e.y));
        break;
    case InputEvent::MouseDown:
    case InputEvent::MouseUp: {
        if (e.button < 1 || e.button > 3) break;
        const bool down = e.type == InputEvent::MouseDown;
        buttons_[e.button] = down;
        cursor_ = {e.x, e.y};
        static const UINT kDown[4] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
        static const UINT kUp[4] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
        static const UINT kDouble[4] = {0, WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
        UINT msg = down ? (e.clicks >= 2 && e.clicks % 2 == 0 ? kDouble[e.button] : kDown[e.button])
                        : kUp[e.button];
        Queue(msg, MouseKeys(mods_), MAKE_POS_LPARAM(e.x, e.y));
        break;
    }
    case InputEvent::MouseWheel: {
        if (e.dy == 0) break;
        const int delta = e.dy * WHEEL_DELTA;
        const auto high = static_cast<uint16_t>(static_cast<int16_t>(delta));
        const POINT at = Position();
        Queue(WM_MOUSEWHEEL, MouseKeys(mods_) | (static_cast<WPARAM>(high) << 16),
              MAKE_POS_LPARAM(cursor_.x + at.x, cursor_.y + at.y));
        break;
    }
    case InputEvent::FocusGained:
        Queue(WM_ACTIVATEAPP, 1, 0);
        break;
    case InputEvent::FocusLost:
        std::memset(buttons_, 0, sizeof(buttons_));
        mods_ = 0;
        Queue(WM_ACTIVATEAPP, 0, 0);
        break;
    case InputEvent::Minimized:
        Queue(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case InputEvent::Restored:
        Queue(WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case InputEvent::CloseRequested:
        Queue(WM_CLOSE, 0, 0);
        break;
    case InputEvent::TerminateRequested:
        Queue(WM_ENDSESSION, 1, 0);
        break;
    }
}

}  // namespace plat
