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
// Nothing here waits for another program: the icon is asked for, and the
// answers of the bus, the watcher, the panels and the X tray are taken in
// while the window's messages are pumped (PeekMessage, WaitMessage), on the
// window's own thread, never blocking there.  What may wait runs on threads
// of its own:
// - each connect to the session bus (the icon's, and its balloon's): it
//   lasts as long as the bus takes to let the connection in, which for a bus
//   whose queue of connections is full is until that bus goes; at most four
//   wait at once, and none is started beyond them;
// - the balloon's closing, for a balloon whose notification went out: at
//   most NotifyBalloon::kCloseTime (a fifth of a second).
// Whether the icon could be shown comes to the window as its callback
// message (kNotifyIconShown, kNotifyIconFailed).
#pragma once

#include <chrono>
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

// The callback message's lParam (low word) besides the mouse messages: the
// icon is shown, or no notification area showed it (each once an icon, and
// only for an icon that was still pending when Add returned).
constexpr LPARAM kNotifyIconShown = 0x7F01;
constexpr LPARAM kNotifyIconFailed = 0x7F02;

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
    // How long each notification area has to show the icon (the bus, its
    // watcher and panel; then the X tray, which has at most one second); an
    // area that has not answered by then counts as absent.
    int setUpMs = 3000;
};

enum class NotifyIconState {
    Pending,  // asked for, no answer yet
    Shown,
    Failed,   // no notification area showed it, or the one showing it went
};

enum class NotifyArea {
    StatusNotifier,  // a status-notifier item on the session bus
    XTray,           // an icon docked in the X system tray
    Null,            // the null backend's
};

namespace detail {
class NotifyIconBackend;
class NotifyBalloon;
}

class NotifyIcon {
public:
    // Asks for the icon and returns at once; null only when the desktop
    // names no notification area to ask (no session bus, no X tray); a bus
    // named but not there is known only later (its connect is made on a
    // thread), and answered as any other failure.  The icon
    // returned is shown at once (State Shown, the null backend), or Pending:
    // the window then gets its callback message with kNotifyIconShown when
    // the icon is there, or kNotifyIconFailed when no area showed it within
    // the set-up time.  The status-notifier watcher is asked first; where it
    // does not show the icon the X tray is, without the window noticing (a
    // session bus that did not answer the game's greeting at start is
    // asked after the X tray instead).
    // The icon must go before the window.  When the notification area goes
    // away under a shown icon (the panel ends or restarts, the bus closes,
    // the bus's connection ends because what came was too large or did not
    // complete in time), the icon is asked for again at once, and again
    // every kRetryEvery for the set-up time (a panel that restarts comes
    // back within it); only when none shows it by then does the window get
    // the click message (WM_LBUTTONUP), once, so that a hidden game is
    // shown.  Meanwhile the window hears nothing.
    static std::unique_ptr<NotifyIcon> Add(Window& window, const NotifyIconData& data);

    // Removes the icon without waiting; a balloon not sent yet never shows,
    // one sent is closed on a thread of its own (within a fifth of a second
    // at most, whatever the desktop does).
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // How often a lost icon is asked for again while it may come back.
    static constexpr std::chrono::milliseconds kRetryEvery{200};

    NotifyIconState State() const { return state_; }
    // The area showing the icon, or the one asked last.
    NotifyArea Area() const;

private:
    NotifyIcon(Window& window, const NotifyIconData& data);
    friend struct NotifyIconRegistry;
    friend class detail::NotifyIconBackend;
    // Starts the areas from the first on; false when none can be asked.
    bool Start(size_t from);
    // Takes in what the desktop sent since the last call (never blocks).
    void Pump();
    void NoAreaLeft();
    void Post(LPARAM code);

    Window* window_;
    NotifyIconData data_;
    CodePage cp_;
    std::unique_ptr<detail::NotifyIconBackend> backend_;
    // Shown with the icon the first time it is there, whichever area shows it.
    std::unique_ptr<detail::NotifyBalloon> balloon_;
    size_t next_ = 0;  // the next area to ask should this one fail
    bool busLast_ = false;  // the session bus is asked after the X tray
    NotifyIconState state_ = NotifyIconState::Pending;
    bool everShown_ = false;
    // A shown icon lost: asked for again until regainUntil_, each try
    // once the last has failed and retryAt_ has come.
    bool regaining_ = false;
    std::chrono::steady_clock::time_point regainUntil_, retryAt_;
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
