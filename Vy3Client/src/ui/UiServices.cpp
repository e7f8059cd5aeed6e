#include "ui/UiServices.h"

#include <chrono>

#include "platform/Input.h"
#include "platform/Window.h"
#include "ui/CursorFile.h"

KUiServices g_UiServices;

namespace {

// The frame an animated cursor shows at a step (the cursor set steps it on
// the UI clock); null when the image has none that is whole.
const KUiCursorFrame* ShownFrame(const KUiCursorImage* image, size_t step) {
    if (!image || image->frames.empty()) return nullptr;
    if (step >= image->sequence.size()) step = 0;
    const size_t index = image->sequence.empty() ? 0 : image->sequence[step];
    if (index >= image->frames.size()) return nullptr;
    const KUiCursorFrame& f = image->frames[index];
    if (f.width <= 0 || f.height <= 0 || f.pixels.size() != size_t(f.width) * size_t(f.height)) return nullptr;
    return &f;
}

// Cursor shapes, pointer moves, mouse capture and the clipboard go to the
// main window while it is open (the clipboard's text is converted there);
// without one the clipboard is kept here.  The platform layer has no message
// positions: every message matches.
class KUiDefaultSystem final : public KUiSystem {
public:
    uint32_t TickCount() override {
        using namespace std::chrono;
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void ShowCursor(bool show) override {
        if (plat::Window* w = plat::MainWindow()) w->SetCursorVisible(show);
    }
    void SetCursor(const KUiCursorImage* image, bool arrow, size_t step) override {
        plat::Window* w = plat::MainWindow();
        if (!w) return;
        const KUiCursorFrame* frame = arrow ? nullptr : ShownFrame(image, step);
        if (!frame || !w->SetCursorImage(frame->pixels.data(), frame->width, frame->height, frame->hotX, frame->hotY))
            w->SetArrowCursor();
    }
    void SetCursorPos(int x, int y) override {
        if (plat::Window* w = plat::MainWindow()) w->SetCursorPos(x, y);
    }
    void CaptureMouse(bool on) override {
        if (plat::Window* w = plat::MainWindow()) w->CaptureMouse(on);
    }
    void TakeKeyboardFocus() override {}
    bool IsForeignMessage() override { return false; }
    bool MessagePosMatches(int, int) override { return true; }
    int KeyModifiers() override {
        plat::Window* w = plat::MainWindow();
        if (!w) return 0;
        uint8_t keys[256] = {};
        w->ReadKeyboard(keys);
        auto down = [&](int scan) { return (keys[plat::KeyStateIndexOf(scan)] & 0x80) != 0; };
        int mods = 0;
        if (down(plat::kScanLShift) || down(plat::kScanRShift)) mods |= 1;
        if (down(plat::kScanLCtrl) || down(plat::kScanRCtrl)) mods |= 2;
        if (down(plat::kScanLAlt) || down(plat::kScanRAlt)) mods |= 4;
        return mods;
    }
    bool GetClipboardText(std::string& out) override {
        if (plat::Window* w = plat::MainWindow()) return w->GetClipboardText(out);
        if (!hasClip_) return false;
        out = clip_;
        return true;
    }
    void SetClipboardText(const std::string& text) override {
        if (plat::Window* w = plat::MainWindow()) {
            w->SetClipboardText(text);
            return;
        }
        clip_ = text;
        hasClip_ = true;
    }
    void EmptyClipboard() override {
        if (plat::Window* w = plat::MainWindow()) w->SetClipboardText("");
        // Overwrite before dropping: a password may have been there.
        for (char& c : clip_) c = 0;
        clip_.clear();
        hasClip_ = false;
    }
    void SetCaretPos(int, int) override {}
    plat::CodePage TextCodePage() override {
        plat::Window* w = plat::MainWindow();
        return w ? w->GetCodePage() : plat::CodePage::Tcvn3;
    }

private:
    std::string clip_;
    bool hasClip_ = false;
};

}  // namespace

KUiSystem* UiDefaultSystem() {
    // Never destroyed: windows that are static objects may reach it while
    // the program ends.
    static auto* s = new KUiDefaultSystem();
    return s;
}

KUiSystem* UiSystem() { return g_UiServices.system ? g_UiServices.system : UiDefaultSystem(); }

uint32_t UiElapsedTime() {
    if (g_UiServices.appElapsedTime) return g_UiServices.appElapsedTime();
    return UiSystem()->TickCount();
}
