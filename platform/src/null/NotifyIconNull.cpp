// The null notification area: the icon lives in memory, and tests click it.
#include <atomic>
#include <mutex>

#include "../NotifyIconBackends.h"

namespace plat {
namespace {

class NullNotifyIcon;

std::mutex g_lock;
// The icon that clicks go to, not owned; null when none is shown. g_lock guards both it and
// g_state.
NullNotifyIcon* g_shown = nullptr;
null::NotifyIconState g_state;
// Atomic because it is read and set without g_lock.
std::atomic<bool> g_missing{false};

class NullNotifyIcon final : public detail::NotifyIconBackend {
public:
    NullNotifyIcon(NotifyIcon& owner, const NotifyIconData& d, CodePage cp)
        : NotifyIconBackend(owner, NotifyArea::Null) {
        SetShown();
        std::lock_guard<std::mutex> g(g_lock);
        // The newest icon takes over, even while an older one still exists.
        g_shown = this;
        g_state.shown = true;
        g_state.id = d.id;
        g_state.title = d.title;
        g_state.tip = NotifyTipUtf8(d.tip, cp);
        g_state.balloonTitle = GameToUtf8(d.balloonTitle, cp);
        g_state.balloonText = GameToUtf8(d.balloonText, cp);
        g_state.iconWidth = d.iconWidth;
        g_state.iconHeight = d.iconHeight;
    }
    ~NullNotifyIcon() override {
        std::lock_guard<std::mutex> g(g_lock);
        // When a replacement is built before the old icon is destroyed, the old one must leave the
        // new icon's state alone.
        if (g_shown != this) return;
        g_shown = nullptr;
        g_state = null::NotifyIconState{};
    }
    void Click(UINT mouseMessage) { Clicked(mouseMessage); }

    void Pump() override {}
};

}  // namespace

namespace detail {
std::unique_ptr<NotifyIconBackend> StartNullNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp) {
    // Only the start of a new icon fails; one already shown stays.
    if (g_missing.load()) return nullptr;
    return std::make_unique<NullNotifyIcon>(owner, data, cp);
}
}  // namespace detail

namespace null {
NotifyIconState CurrentNotifyIcon() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_state;
}
void SetNotifyAreaMissing(bool missing) { g_missing.store(missing); }
bool ClickNotifyIcon(UINT mouseMessage) {
    // Held through the click, so an icon being destroyed on another thread waits in its destructor
    // and g_shown stays valid.
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_shown) return false;
    g_shown->Click(mouseMessage);
    return true;
}
}  // namespace null

}  // namespace plat
