// Backends of plat::NotifyIcon and the window's side of it (internal to the
// platform layer).
#pragma once

#include <memory>

#include "platform/NotifyIcon.h"

namespace plat::detail {

// One notification area's icon.  It starts Pending and is pumped until it is
// Shown or Failed; a shown one that loses its area turns Failed.  Nothing in
// it waits for another program.
class NotifyIconBackend {
public:
    NotifyIconBackend(NotifyIcon& owner, NotifyArea area) : owner_(owner), area_(area) {}
    virtual ~NotifyIconBackend() = default;
    NotifyIconBackend(const NotifyIconBackend&) = delete;
    NotifyIconBackend& operator=(const NotifyIconBackend&) = delete;

    NotifyArea Area() const { return area_; }
    NotifyIconState State() const { return state_; }
    // Takes in what the desktop sent since the last call (never blocks).
    virtual void Pump() = 0;

protected:
    // A mouse message on the shown icon goes to the window.
    void Clicked(UINT mouseMessage) {
        if (state_ == NotifyIconState::Shown) owner_.Post(static_cast<LPARAM>(mouseMessage));
    }
    void SetShown() {
        if (state_ == NotifyIconState::Pending) state_ = NotifyIconState::Shown;
    }
    // Not shown after all, or no longer shown.
    void SetFailed() { state_ = NotifyIconState::Failed; }

private:
    NotifyIcon& owner_;
    NotifyArea area_;
    NotifyIconState state_ = NotifyIconState::Pending;
};

// Each starts asking its notification area and answers null when there is
// none to ask (no bus address, no display, no tray).  `cp`: the window's
// code page, that of the data's game text.
std::unique_ptr<NotifyIconBackend> StartBusNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp);
std::unique_ptr<NotifyIconBackend> StartXTrayNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp);
std::unique_ptr<NotifyIconBackend> StartNullNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp);

// The window's message pump: its icons take in what the desktop sent.
void PumpNotifyIcons(Window* window);
// The window goes: its icons no longer post to it.
void ForgetNotifyIcons(Window* window);

}  // namespace plat::detail
