// The null window: no display at all.  It keeps the window's state in memory
// and takes its input from Inject, so the message loop runs headless.
#include <chrono>
#include <condition_variable>
#include <cstring>

#include "../WindowBackends.h"

namespace plat::detail {
namespace {

// Only the event queue and the wake flag are under a lock, so Inject and Wake may be called from
// other threads; the remaining fields must stay with one thread.
class NullWindow final : public Window {
public:
    // A negative start coordinate becomes 0, so x = -1, y = 40 starts at (0, 40). SetPosition
    // takes negative values as they are.
    explicit NullWindow(const WindowOptions& o)
        : Window(o.width, o.height), title_(o.title), pos_{o.x < 0 ? 0 : o.x, o.y < 0 ? 0 : o.y},
          fullScreen_(o.fullScreen) {}
    // This runs while pendingLock_ and cv_ still exist; they are gone once the base destructor
    // starts.
    ~NullWindow() override { EndPosting(); }

    void SetTitle(const std::string& utf8) override { title_ = utf8; }
    std::string Title() const override { return title_; }
    void SetClientSize(int width, int height) override { SetClientSizeField(width, height); }
    POINT Position() const override { return pos_; }
    void SetPosition(int x, int y) override { pos_ = {x, y}; }
    bool SetFullScreen(bool on) override {
        fullScreen_ = on;
        return true;
    }
    bool IsFullScreen() const override { return fullScreen_; }
    // Undoes both Minimize and Hide.
    void Show() override { minimized_ = hidden_ = false; }
    void Minimize() override { minimized_ = true; }
    bool IsMinimized() const override { return minimized_; }
    void Hide() override { hidden_ = true; }
    bool IsHidden() const override { return hidden_; }
    void* NativeHandle() const override { return nullptr; }
    void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
    bool CursorVisible() const override { return cursorVisible_; }
    bool SetRelativeMouse(bool on) override {
        relative_ = on;
        return true;
    }
    bool RelativeMouse() const override { return relative_; }
    void ReadKeyboard(uint8_t out[256]) const override { FillKeyStateTable(down_, kScanCount, out); }
    void ApplyTextInput(bool on) override { textInput_ = on; }
    bool TextInput() const override { return textInput_; }
    // RECT holds edges, not a size: x 10, y 20, w 100, h 30 is kept as {10, 20, 110, 50}.
    void SetTextInputRect(int x, int y, int w, int h) override { inputRect_ = {x, y, x + w, y + h}; }
    RECT TextInputRect() const override { return inputRect_; }

    void Inject(const InputEvent& event) override {
        {
            std::lock_guard<std::mutex> g(pendingLock_);
            pending_.push_back(event);
        }
        cv_.notify_all();
    }

protected:
    void Pump() override {
        std::deque<InputEvent> batch;
        {
            std::lock_guard<std::mutex> g(pendingLock_);
            // Taking the whole queue at once frees the lock before Translate runs, so a handler
            // may call Inject; its event waits for the next Pump.
            batch.swap(pending_);
        }
        for (const InputEvent& e : batch) {
            // The key table changes before Translate, so a handler that calls ReadKeyboard already
            // sees this event. After destruction the table stays as it is, but the event still
            // goes to Translate.
            if (!IsDestroyed()) {
                if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp) {
                    if (e.scancode >= 0 && e.scancode < kScanCount) down_[e.scancode] = e.type == InputEvent::KeyDown;
                } else if (e.type == InputEvent::FocusLost) {
                    // The key-up may go to another window once the focus is lost, so no key may
                    // stay held.
                    std::memset(down_, 0, sizeof(down_));
                }
            }
            Translate(e);
        }
    }
    void WaitForEvent(int timeoutMs) override {
        std::unique_lock<std::mutex> g(pendingLock_);
        // The flag keeps a Wake that comes before the wait; a bare notify would be lost.
        auto ready = [&] { return !pending_.empty() || woken_; };
        // A negative timeout waits without limit; 0 only looks.
        if (timeoutMs < 0)
            cv_.wait(g, ready);
        else
            cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), ready);
        // Cleared however the wait ended; events stay queued for Pump.
        woken_ = false;
    }
    void Wake() override {
        {
            std::lock_guard<std::mutex> g(pendingLock_);
            woken_ = true;
        }
        cv_.notify_all();
    }
    void CloseNative() override {}

private:
    std::string title_;
    POINT pos_;
    bool fullScreen_;
    bool minimized_ = false;
    bool hidden_ = false;
    bool cursorVisible_ = true;
    bool relative_ = false;
    bool textInput_ = true;
    RECT inputRect_{0, 0, 0, 0};
    uint8_t down_[kScanCount] = {};

    std::mutex pendingLock_;
    std::condition_variable cv_;
    std::deque<InputEvent> pending_;
    bool woken_ = false;
};

}  // namespace

std::unique_ptr<Window> CreateNullWindow(const WindowOptions& options) {
    return std::make_unique<NullWindow>(options);
}

}  // namespace plat::detail
