// The game's icon in the desktop's notification area, the way back to a game
// hidden from the screen: a click on it comes to the main window as a message
// of its queue.
//
// The real backend offers the icon on the session bus as a status-notifier
// item registered with the desktop's watcher (the panels of the common
// desktops show those) and, where the session has no watcher, docks it in
// the X system tray when a tray owns the screen's selection.  The balloon
// shown with the icon is a desktop notification.  The null backend keeps the
// icon in memory for tests.
//
// What the desktop sends is taken in while the window's messages are pumped
// (PeekMessage, WaitMessage), on the window's own thread; nothing here runs on
// a thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextEncoding.h"
#include "platform/Win32Defs.h"

namespace plat {

class Window;

// Bytes of game text the tip shows (longer tips are cut between characters).
constexpr size_t kNotifyTipMax = 127;

struct NotifyIconData {
    std::string id;     // the application's own name, for the desktop (ASCII)
    std::string title;  // the application's title (UTF-8)
    // Game text, in the window's code page.  No balloon when its text is empty.
    std::string tip;
    std::string balloonTitle;
    std::string balloonText;
    // The icon: 0xAARRGGBB pixels, rows top-down.
    std::vector<uint32_t> iconArgb;
    int iconWidth = 0;
    int iconHeight = 0;
    // Posted to the window with the mouse message in lParam's low word:
    // WM_LBUTTONUP for a click, WM_MBUTTONUP and WM_RBUTTONUP for the other
    // buttons.
    UINT callbackMessage = WM_APP + 1;
};

enum class NotifyArea {
    StatusNotifier,  // a status-notifier item on the session bus
    XTray,           // an icon docked in the X system tray
    Null,            // the null backend's
};

class NotifyIcon {
public:
    // Shows the icon for the window; null when no notification area answers.
    // The icon must go before the window.  When the notification area goes
    // away under the icon (the panel ends, the bus closes), the window gets
    // the click message (WM_LBUTTONUP) once, so that a hidden game is shown.
    static std::unique_ptr<NotifyIcon> Add(Window& window, const NotifyIconData& data);

    // Removes the icon and closes its balloon.
    virtual ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    NotifyArea Area() const { return area_; }

protected:
    NotifyIcon(Window& window, UINT callbackMessage, NotifyArea area);
    // Posts the callback message for a mouse message to the window.
    void Clicked(UINT mouseMessage);
    // The notification area went away: the window gets one click.
    void Lost();
    // Takes in what the desktop sent since the last call (never blocks).
    virtual void Pump() = 0;

private:
    friend struct NotifyIconRegistry;
    Window* window_;
    UINT callback_;
    NotifyArea area_;
    bool lost_ = false;
};

// The tip as the desktop shows it: at most kNotifyTipMax bytes of game text,
// cut between characters, converted to UTF-8.
std::string NotifyTipUtf8(const std::string& gameText, CodePage cp);

namespace null {
struct NotifyIconState {
    bool shown = false;
    std::string id, title;  // as given
    std::string tip, balloonTitle, balloonText;  // UTF-8
    int iconWidth = 0, iconHeight = 0;
};
// The icon the null backend shows (shown false when none).
NotifyIconState CurrentNotifyIcon();
// While set, the null backend has no notification area (Add answers null).
void SetNotifyAreaMissing(bool missing);
// A click on the null backend's icon; false when no icon is shown.
bool ClickNotifyIcon(UINT mouseMessage);
}  // namespace null

}  // namespace plat
