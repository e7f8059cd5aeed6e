// Large bus messages sent to the notification icon while the game is hidden
// behind it.  A session bus of its own (dbus-daemon with the stock session
// configuration, which passes messages this large) with a status-notifier
// watcher and its panel (a thread of this program); the icon shown on it
// for a window of the real backend (SDL's dummy video unless
// SDL_VIDEODRIVER says otherwise), whose messages are pumped every 5 ms as
// the game's loop does.  Another program's connection then sends the icon's
// item one signal of --mb megabytes after another for --seconds, while the
// panel clicks the icon once a second (again on the icon it shows now,
// every 50 ms, until the window has the click, as a player clicks again).
// The sender is a process of its own, so that only the icon's memory is
// counted.  It reports the longest look at the window's queue (the pumps' work: the
// frame gap the icon makes), the longest time from a click to the window's
// click message and the clicks it took, how often the icon moved to a new
// connection, and the resident memory at idle, at its peak, and two seconds
// after the sending stopped.  The goals: no look over 100 ms, every click
// through within a second, memory back within 10 MB of idle.
//
// Not a Google Benchmark: one run.
//
//   bench_Platform_notify_icon_stream [--mb=30] [--seconds=10]
#include <dbus/dbus.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr UINT kCallback = WM_APP + 1;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ResidentMb() {
    long size = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// dbus-daemon --session on an address of its own; ended with the object.
struct Daemon {
    pid_t pid = -1;
    std::string address;
    Daemon() {
        int out[2];
        if (pipe(out) != 0) return;
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            // Its word on the limits it may not raise is of no interest here.
            if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[512];
        ssize_t n = 0, got = 0;
        while (got < ssize_t(sizeof(buf)) - 1 && (n = read(out[0], buf + got, sizeof(buf) - 1 - size_t(got))) > 0) {
            got += n;
            if (std::memchr(buf, '\n', size_t(got))) break;
        }
        close(out[0]);
        buf[std::max<ssize_t>(got, 0)] = 0;
        address = std::string(buf).substr(0, std::string(buf).find('\n'));
    }
    ~Daemon() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

DBusConnection* Join(const std::string& address) {
    DBusConnection* c = dbus_connection_open_private(address.c_str(), nullptr);
    if (!c) return nullptr;
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    if (!dbus_bus_register(c, nullptr)) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
        return nullptr;
    }
    return c;
}

// The watcher and its panel, on a thread of their own.
struct Panel {
    DBusConnection* conn = nullptr;
    std::mutex lock;
    std::vector<std::string> items;  // registered, in order
    std::atomic<bool> stop{false};
    std::atomic<int> clickRequests{0};
    std::thread thread;

    static DBusHandlerResult OnWatcher(DBusConnection* c, DBusMessage* m, void* self) {
        auto* p = static_cast<Panel*>(self);
        DBusMessage* reply = nullptr;
        if (dbus_message_is_method_call(m, DBUS_INTERFACE_PROPERTIES, "Get")) {
            reply = dbus_message_new_method_return(m);
            DBusMessageIter it, v;
            const dbus_bool_t yes = TRUE;
            dbus_message_iter_init_append(reply, &it);
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &v);
            dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes);
            dbus_message_iter_close_container(&it, &v);
        } else if (dbus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) {
            const char* service = nullptr;
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID)) {
                std::lock_guard<std::mutex> g(p->lock);
                p->items.push_back(service);
            }
            reply = dbus_message_new_method_return(m);
        } else {
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }
        dbus_connection_send(c, reply, nullptr);
        dbus_message_unref(reply);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    std::string Current() {
        std::lock_guard<std::mutex> g(lock);
        return items.empty() ? std::string() : items.back();
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return items.size();
    }

    bool Start(const std::string& address) {
        conn = Join(address);
        if (!conn) return false;
        static const DBusObjectPathVTable vt = {nullptr, &Panel::OnWatcher, nullptr, nullptr, nullptr, nullptr};
        dbus_connection_register_object_path(conn, "/StatusNotifierWatcher", &vt, this);
        if (dbus_bus_request_name(conn, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return false;
        thread = std::thread([this] {
            while (!stop.load() && dbus_connection_read_write_dispatch(conn, 5)) {
                for (int n = clickRequests.exchange(0); n > 0; --n) {
                    const std::string item = Current();
                    DBusMessage* call = dbus_message_new_method_call(item.c_str(), "/StatusNotifierItem",
                                                                     "org.kde.StatusNotifierItem", "Activate");
                    const dbus_int32_t x = 0;
                    dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &x, DBUS_TYPE_INVALID);
                    dbus_message_set_no_reply(call, TRUE);
                    dbus_connection_send(conn, call, nullptr);
                    dbus_message_unref(call);
                }
            }
        });
        return true;
    }
    ~Panel() {
        stop.store(true);
        if (thread.joinable()) thread.join();
        if (conn) {
            dbus_connection_close(conn);
            dbus_connection_unref(conn);
        }
    }
};

// The sender's side (--sender ADDRESS --mb=N): a signal of N MB to each item
// named on its input, a byte on its output once sent.
int Sender(const char* address, double mb) {
    DBusConnection* c = Join(address);
    if (!c) return 1;
    const std::string text(size_t(mb * 1024 * 1024), 'x');
    char line[256];
    while (std::fgets(line, sizeof(line), stdin)) {
        line[std::strcspn(line, "\n")] = 0;
        DBusMessage* m = dbus_message_new_signal("/StatusNotifierItem", "org.example.Noise", "Noise");
        dbus_message_set_destination(m, line);
        const char* t = text.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &t, DBUS_TYPE_INVALID);
        dbus_connection_send(c, m, nullptr);
        dbus_message_unref(m);
        dbus_connection_flush(c);
        if (write(STDOUT_FILENO, "s", 1) != 1) break;
    }
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double mb = 30;
    int seconds = 10;
    const char* senderOf = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--mb=", 5) == 0) mb = std::atof(argv[i] + 5);
        else if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atoi(argv[i] + 10);
        else if (std::strcmp(argv[i], "--sender") == 0 && i + 1 < argc) senderOf = argv[++i];
    }
    if (senderOf) return Sender(senderOf, mb);
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("DISPLAY");  // the bus only: no X tray to fall back to
    Daemon daemon;
    if (daemon.address.empty()) {
        std::fprintf(stderr, "notify_icon_stream: dbus-daemon did not start\n");
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", daemon.address.c_str(), 1);
    Panel panel;
    if (!panel.Start(daemon.address)) {
        std::fprintf(stderr, "notify_icon_stream: the watcher could not be set up\n");
        return 1;
    }
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "notify icon stream";
    auto window = plat::Window::Create(o);
    if (!window) {
        std::fprintf(stderr, "notify_icon_stream: no window: %s\n", plat::LastWindowError().c_str());
        return 1;
    }
    plat::NotifyIconData data;
    data.id = "Veyra3";
    data.title = "Veyra3 Title";
    data.tip = "Anh";
    data.iconWidth = data.iconHeight = 32;
    data.iconArgb.assign(32 * 32, 0xFF2040A0u);
    data.callbackMessage = kCallback;
    auto icon = plat::NotifyIcon::Add(*window, data);

    // The game's loop: a look at the queue, then a wait of 5 ms at most.
    Clock::duration longestLook{};
    int clicksSeen = 0;
    const auto pump = [&] {
        plat::WindowMessage m;
        for (;;) {
            const auto start = Clock::now();
            const bool got = window->PeekMessage(m);
            longestLook = std::max(longestLook, Clock::now() - start);
            if (!got) break;
            if (m.message == kCallback && m.lParam == WM_LBUTTONUP) ++clicksSeen;
        }
        window->WaitMessage(5);
    };
    const auto shownBy = Clock::now() + std::chrono::seconds(5);
    while ((!icon || icon->State() != plat::NotifyIconState::Shown) && Clock::now() < shownBy) pump();
    if (!icon || icon->State() != plat::NotifyIconState::Shown) {
        std::fprintf(stderr, "notify_icon_stream: the icon was not shown\n");
        return 1;
    }
    for (const auto idleEnd = Clock::now() + std::chrono::seconds(1); Clock::now() < idleEnd;) pump();
    const double idleLook = Ms(longestLook);
    const double idleMb = ResidentMb();
    longestLook = {};

    // The sender: another program (this one, run with --sender), one signal
    // after another, each to the item named on its input line; it answers
    // each with a byte once sent.
    int toSender[2], fromSender[2];
    if (pipe(toSender) != 0 || pipe(fromSender) != 0) return 1;
    // Made before the fork: the child only execs.
    const std::string size = "--mb=" + std::to_string(mb);
    const pid_t child = fork();
    if (child == 0) {
        dup2(toSender[0], STDIN_FILENO);
        dup2(fromSender[1], STDOUT_FILENO);
        for (int fd : {toSender[0], toSender[1], fromSender[0], fromSender[1]}) close(fd);
        execl("/proc/self/exe", argv[0], "--sender", daemon.address.c_str(), size.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toSender[0]);
    close(fromSender[1]);
    std::atomic<bool> sending{true};
    std::atomic<int> sent{0};
    std::thread sender([&] {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        char done = 0;
        while (Clock::now() < end) {
            const std::string line = panel.Current() + "\n";
            if (write(toSender[1], line.data(), line.size()) != ssize_t(line.size()) || read(fromSender[0], &done, 1) != 1)
                break;
            ++sent;
        }
        close(toSender[1]);
        close(fromSender[0]);
        waitpid(child, nullptr, 0);
        sending.store(false);
    });

    double peakMb = idleMb, worstClickMs = 0;
    int clicks = 0, clicksAsked = 0, worstClicks = 0;
    auto nextClick = Clock::now() + std::chrono::milliseconds(500);
    while (sending.load()) {
        pump();
        peakMb = std::max(peakMb, ResidentMb());
        if (Clock::now() < nextClick) continue;
        // A click, and again on the icon shown now until the window has it.
        const int before = clicksSeen;
        const auto start = Clock::now();
        int tries = 0;
        auto again = start;
        while (clicksSeen == before && Clock::now() - start < std::chrono::seconds(5)) {
            if (Clock::now() >= again) {
                panel.clickRequests.fetch_add(1);
                ++tries;
                again = Clock::now() + std::chrono::milliseconds(50);
            }
            pump();
        }
        ++clicksAsked;
        if (clicksSeen > before) ++clicks;
        worstClickMs = std::max(worstClickMs, Ms(Clock::now() - start));
        worstClicks = std::max(worstClicks, tries);
        nextClick = Clock::now() + std::chrono::seconds(1);
    }
    sender.join();
    for (const auto settle = Clock::now() + std::chrono::seconds(2); Clock::now() < settle;) pump();
    const double afterMb = ResidentMb();

    std::printf("signals of %.0f MB sent for %d s: %d; the icon moved to a new connection %zu times\n", mb, seconds,
                sent.load(), panel.Count() - 1);
    std::printf("longest look at the window's queue: %.1f ms (idle before: %.1f ms)  goal: under 100 ms\n",
                Ms(longestLook), idleLook);
    std::printf("clicks through: %d of %d; longest from the first click to the window's message: %.0f ms, "
                "clicks it took at most: %d  goal: within 1000 ms\n",
                clicks, clicksAsked, worstClickMs, worstClicks);
    std::printf("resident memory: idle %.1f MB, peak %.1f MB, 2 s after %.1f MB  goal: within 10 MB of idle\n",
                idleMb, peakMb, afterMb);
    icon.reset();
    window.reset();
    return 0;
}
