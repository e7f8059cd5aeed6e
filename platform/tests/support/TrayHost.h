// The desktop's side of the notification area, for tests: a private session
// bus, and on it a status-notifier watcher that reads the items registered
// as a panel would and clicks them, beside a notification server that keeps
// the notifications.  No bus library types here, so that any test can use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DBusConnection;

namespace vytest {

// The program's path found on PATH; empty when it is not installed.
std::string FindProgram(const char* name);

// A server the test starts (dbus-daemon, Xvfb), ended with the object, or
// by the system should the test die first.  The server's descriptor
// `reportFd` is a pipe whose first line, when it writes one within five
// seconds, is kept (its address, its display number); with a negative
// `reportFd` nothing is waited for.  With `outputFile`, the server's output
// goes there ("/dev/null": nowhere).
class ServerProcess {
public:
    ServerProcess(const std::string& path, const std::vector<std::string>& args, int reportFd,
                  const char* outputFile = nullptr);
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Report() const { return report_; }
    void Stop();

private:
    int pid_ = -1;
    std::string report_;
};

// A private connection to the bus DBUS_SESSION_BUS_ADDRESS names, joined
// (null when it cannot be reached).
DBusConnection* OpenSessionBus();


// Sets (or with null removes) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, saved_;
    bool had_ = false;
};

// A socket that takes connections and never says a word, with
// DBUS_SESSION_BUS_ADDRESS pointing at it while this lives: a bus that hangs.
// When `full`, its queue of connections is full: a connect waits for room.
// It then goes away after six seconds (longer than a test waits for an
// answer), so that a caller whose connect waited comes back and the test
// fails rather than hangs.
class SilentBus {
public:
    explicit SilentBus(bool full = false);
    ~SilentBus();
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;
    bool Running() const { return fd_ >= 0; }
    // Not full: takes the connections waiting (they are never answered);
    // how many were taken so far.
    size_t Take();

private:
    struct Watchdog;
    int fd_ = -1;
    std::vector<int> taken_;
    int filler_ = -1;  // the connection that fills the queue
    std::string path_;
    std::unique_ptr<ScopedEnv> env_;
    std::unique_ptr<Watchdog> watchdog_;
};

// No session bus and no X display: the desktop offers no notification area.
struct NoNotificationArea {
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vy-no-bus"};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", nullptr};
    ScopedEnv display{"DISPLAY", nullptr};
};

// A dbus-daemon of the test's own (a minimal configuration: it starts no
// services; a session's limits, except that it keeps at most 2 MB that one
// connection sent for receivers that do not read), with
// DBUS_SESSION_BUS_ADDRESS pointing at it while this lives.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when dbus-daemon is not installed; Running() tells whether it started.
    static bool Installed();
    bool Running() const { return daemon_ && daemon_->Running(); }
    const std::string& Address() const { return address_; }
    // Stops the daemon now (everyone on the bus loses it).
    void Stop();

private:
    std::unique_ptr<ServerProcess> daemon_;
    std::string address_;
    std::unique_ptr<ScopedEnv> env_;
    struct Files;
    std::unique_ptr<Files> files_;
};

struct TrayItem {
    std::string service;  // the name the item registered
    bool read = false;    // its properties arrived
    std::string id, title, status, category, tipTitle;
    bool itemIsMenu = true;
    int iconWidth = 0, iconHeight = 0;
    std::vector<uint8_t> iconBytes;  // ARGB, network order
};

struct TrayNotification {
    uint32_t id = 0;
    std::string app, summary, body;
};

// On a thread of its own, so that it answers while the test's thread pumps
// the game's window.
class FakeTrayHost {
public:
    struct Options {
        bool watcher = true;        // owns org.kde.StatusNotifierWatcher
        bool notifications = true;  // owns org.freedesktop.Notifications
        bool hostRegistered = true;  // the watcher tells that a panel shows its items
        bool answers = true;        // the watcher and the notification server answer their calls at all
    };
    explicit FakeTrayHost(Options options);
    FakeTrayHost() : FakeTrayHost(Options{}) {}
    ~FakeTrayHost();
    FakeTrayHost(const FakeTrayHost&) = delete;
    FakeTrayHost& operator=(const FakeTrayHost&) = delete;

    bool Running() const;

    // What the host has seen so far.
    std::vector<TrayItem> Items() const;
    std::vector<std::string> ItemsGone() const;  // registered items whose name left the bus
    // The notifications asked for (answered or not), and those closed.
    std::vector<TrayNotification> Notifications() const;
    std::vector<uint32_t> ClosedNotifications() const;
    // The watcher's calls received (answered or not), and among them the
    // questions whether a panel shows the items.
    int WatcherCalls() const;
    int HostQuestions() const;

    // A panel's click on the item (method "Activate", "SecondaryActivate" or
    // "ContextMenu" at 0, 0); queued for the host's thread.
    void Click(const std::string& service, const std::string& method = "Activate");
    // A question to the item (its property Id) whose answer is counted:
    // once it has come, the item has also read what the host sent it
    // before.
    void Probe(const std::string& service);
    int ProbesAnswered() const;
    // The watcher leaves the bus (its panel ended), and takes its name again
    // (the panel started anew).
    void DropWatcher();
    void TakeWatcher();
    // A panel ends while the watcher stays: the watcher signals it, and
    // with the last panel gone says that none shows the items any more.
    void PanelLeaves(bool last);
    // The watcher stops (or starts again) answering the question whether a
    // panel shows the items.
    void AnswerHostQuestions(bool answer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vytest
