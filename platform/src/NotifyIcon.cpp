#include "platform/NotifyIcon.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "NotifyIconBackends.h"
#include "posix/NotifyBalloon.h"
#include "posix/SdlSessionBus.h"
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

namespace {

using Clock = std::chrono::steady_clock;
using Starter = std::unique_ptr<detail::NotifyIconBackend> (*)(NotifyIcon&, const NotifyIconData&, CodePage);
// The areas asked, in order, on the real backend.  A session bus that did
// not answer when the game greeted it at start is asked last: its watcher
// would be waited for the whole set-up time before the X tray is asked.
constexpr Starter kAreas[] = {&detail::StartBusNotifyIcon, &detail::StartXTrayNotifyIcon};
constexpr Starter kAreasBusSilent[] = {&detail::StartXTrayNotifyIcon, &detail::StartBusNotifyIcon};
static_assert(std::size(kAreas) == std::size(kAreasBusSilent));

}  // namespace

std::unique_ptr<NotifyIcon> NotifyIcon::Add(Window& window, const NotifyIconData& data) {
    std::unique_ptr<NotifyIcon> icon(new NotifyIcon(window, data));
    if (CurrentBackend() == Backend::Null) {
        icon->backend_ = detail::StartNullNotifyIcon(*icon, icon->data_, icon->cp_);
        if (!icon->backend_) return nullptr;
        icon->next_ = std::size(kAreas);  // nothing after it
        icon->Pump();
        return icon;
    }
    icon->busLast_ = detail::SessionBusFoundSilent();
    if (!icon->Start(0)) return nullptr;
    // An area that answered at once: the window hears of it as of any other.
    icon->Pump();
    return icon;
}

NotifyIcon::NotifyIcon(Window& window, const NotifyIconData& data)
    : window_(&window), data_(data), cp_(window.GetCodePage()) {
    NotifyIconRegistry::Add(this);
}

NotifyIcon::~NotifyIcon() {
    NotifyIconRegistry::Remove(this);
    backend_.reset();
    balloon_.reset();  // closed on a thread of its own
}

NotifyArea NotifyIcon::Area() const { return backend_ ? backend_->Area() : NotifyArea::Null; }

bool NotifyIcon::Start(size_t from) {
    backend_.reset();
    for (next_ = from; next_ < std::size(kAreas);) {
        backend_ = (busLast_ ? kAreasBusSilent : kAreas)[next_++](*this, data_, cp_);
        if (backend_) return true;
    }
    return false;
}

void NotifyIcon::Pump() {
    if (balloon_) balloon_->Pump();
    if (state_ == NotifyIconState::Failed) return;
    if (!backend_) {
        // Between two tries to get a lost icon back.
        if (Clock::now() < retryAt_) return;
        if (!Start(0)) return NoAreaLeft();
    }
    backend_->Pump();
    switch (backend_->State()) {
    case NotifyIconState::Pending:
        return;
    case NotifyIconState::Shown:
        if (state_ == NotifyIconState::Pending && !everShown_) {
            Post(kNotifyIconShown);
            // The balloon points at the icon: not before it is there.
            if (CurrentBackend() != Backend::Null && !data_.balloonText.empty()) {
                balloon_ = std::make_unique<detail::NotifyBalloon>(
                    data_.title, GameToUtf8(data_.balloonTitle, cp_), GameToUtf8(data_.balloonText, cp_));
                balloon_->Show();
            }
        }
        everShown_ = true;
        regaining_ = false;
        state_ = NotifyIconState::Shown;
        return;
    case NotifyIconState::Failed:
        break;
    }
    // Not shown by this area: the next one is asked; a shown icon whose area
    // went is asked for again from the first, for the set-up time.
    if (state_ == NotifyIconState::Shown) {
        state_ = NotifyIconState::Pending;
        if (CurrentBackend() == Backend::Null) return NoAreaLeft();
        regaining_ = true;
        regainUntil_ = Clock::now() + std::chrono::milliseconds(std::max(0, data_.setUpMs));
        if (Start(0)) return;
    } else if (Start(next_)) {
        return;
    }
    NoAreaLeft();
}

// No area shows the icon now.  A lost icon is asked for again a little
// later while its set-up time lasts (a panel that restarts, a tray that
// comes back); then, or for an icon never shown, the window is told.
void NotifyIcon::NoAreaLeft() {
    if (regaining_ && Clock::now() < regainUntil_) {
        backend_.reset();
        retryAt_ = Clock::now() + kRetryEvery;
        return;
    }
    state_ = NotifyIconState::Failed;
    // A hidden game is shown when its icon is gone for good.
    Post(everShown_ ? static_cast<LPARAM>(WM_LBUTTONUP) : kNotifyIconFailed);
}

void NotifyIcon::Post(LPARAM code) {
    if (window_) window_->PostMessage(data_.callbackMessage, 0, code);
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
