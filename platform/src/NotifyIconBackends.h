// Backends of plat::NotifyIcon and the window's side of it (internal to the
// platform layer).
#pragma once

#include <memory>

#include "platform/NotifyIcon.h"

namespace plat::detail {

// Each answers null when its notification area does not answer.  `cp`: the
// window's code page, that of the data's game text.
std::unique_ptr<NotifyIcon> AddBusNotifyIcon(Window& window, const NotifyIconData& data, CodePage cp);
std::unique_ptr<NotifyIcon> AddXTrayNotifyIcon(Window& window, const NotifyIconData& data, CodePage cp);
std::unique_ptr<NotifyIcon> AddNullNotifyIcon(Window& window, const NotifyIconData& data, CodePage cp);

// The window's message pump: its icons take in what the desktop sent.
void PumpNotifyIcons(Window* window);
// The window goes: its icons no longer post to it.
void ForgetNotifyIcons(Window* window);

}  // namespace plat::detail
