#include "platform/NotifyIcon.h"

#include <algorithm>
#include <mutex>

#include "NotifyIconBackends.h"
#include "platform/Backend.h"
#include "platform/Window.h"

namespace plat {

// The icons shown, by window.  Icons are made, pumped and removed on the
// window's thread; the lock keeps the list sound should two windows' threads
// meet.
struct NotifyIconRegistry {
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<NotifyIcon*>& Icons() {
        static std::vector<NotifyIcon*> icons;
        return icons;
    }
    static void Add(NotifyIcon* icon) {
        std::lock_guard<std::mutex> g(Lock());
        Icons().push_back(icon);
    }
    static void Remove(NotifyIcon* icon) {
        std::lock_guard<std::mutex> g(Lock());
        auto& v = Icons();
        v.erase(std::remove(v.begin(), v.end(), icon), v.end());
    }
    static std::vector<NotifyIcon*> Of(Window* window) {
        std::lock_guard<std::mutex> g(Lock());
        std::vector<NotifyIcon*> out;
        for (NotifyIcon* icon : Icons())
            if (icon->window_ == window) out.push_back(icon);
        return out;
    }
    static void Pump(Window* window) {
        for (NotifyIcon* icon : Of(window)) icon->Pump();
    }
    static void Forget(Window* window) {
        std::lock_guard<std::mutex> g(Lock());
        for (NotifyIcon* icon : Icons())
            if (icon->window_ == window) icon->window_ = nullptr;
    }
};

namespace detail {
void PumpNotifyIcons(Window* window) {
    if (window) NotifyIconRegistry::Pump(window);
}
void ForgetNotifyIcons(Window* window) { NotifyIconRegistry::Forget(window); }
}  // namespace detail

std::unique_ptr<NotifyIcon> NotifyIcon::Add(Window& window, const NotifyIconData& data) {
    const CodePage cp = window.GetCodePage();
    if (CurrentBackend() == Backend::Null) return detail::AddNullNotifyIcon(window, data, cp);
    if (auto icon = detail::AddBusNotifyIcon(window, data, cp)) return icon;
    return detail::AddXTrayNotifyIcon(window, data, cp);
}

NotifyIcon::NotifyIcon(Window& window, UINT callbackMessage, NotifyArea area)
    : window_(&window), callback_(callbackMessage), area_(area) {
    NotifyIconRegistry::Add(this);
}

NotifyIcon::~NotifyIcon() { NotifyIconRegistry::Remove(this); }

void NotifyIcon::Clicked(UINT mouseMessage) {
    if (window_) window_->PostMessage(callback_, 0, static_cast<LPARAM>(mouseMessage));
}

void NotifyIcon::Lost() {
    if (lost_) return;
    lost_ = true;
    Clicked(WM_LBUTTONUP);
}

std::string NotifyTipUtf8(const std::string& gameText, CodePage cp) {
    // Up to the first NUL, as the game's texts end.
    const std::string_view text(gameText.c_str());
    size_t end = 0;
    while (end < text.size()) {
        // A GBK lead byte takes its trail byte with it.
        const size_t n = cp == CodePage::Gbk && static_cast<uint8_t>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1;
        if (end + n > kNotifyTipMax) break;
        end += n;
    }
    return GameToUtf8(text.substr(0, end), cp);
}

}  // namespace plat
