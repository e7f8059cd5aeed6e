/*
 * Stands in for the desktop services a tray icon talks to, so that a test sees both sides. A child
 * process runs a real bus daemon, and the address it prints goes into the environment, where later
 * connections find it; a socket that stays mute can take its place. The fake host joins the bus
 * the environment names, so a private bus has to be made before the host. From then on the host's
 * own thread does the work on the connection: the test's calls queue functions for it, the bus
 * handlers store what arrives under one mutex, and the getters hand out copies.
 */
#include "support/TrayHost.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ScratchFolder.h"


namespace vytest {
namespace {

// Each of the two names serves twice: as the bus name the host asks for and as the interface its
// incoming calls are matched against.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kNotifyName = "org.freedesktop.Notifications";
constexpr const char* kNotifyPath = "/org/freedesktop/Notifications";

}  // namespace

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    // Empty parts are skipped. With "/a::/b" the parts start at 0, 3 and 4: "/a" is tried, the
    // empty one at 3 is passed over, "/b" is tried, and start becomes 7, past the size of 6, which
    // ends the loop.
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Forks and execs the server with the pipe's write end as its descriptor reportFd, then reads the
// first line from the other end. An exec that fails still leaves pid_ set, so Running() tells that
// a child was made, not that the server works; an empty Report() is the sign to look for.
ServerProcess::ServerProcess(const std::string& path, const std::vector<std::string>& args, int reportFd,
                             const char* outputFile) {
    int out[2];
    if (pipe(out) != 0) return;
    // Everything the child uses is made before the fork.
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not grow or change from here to
    // the exec.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe after a fork, up to the exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Had the parent died before the prctl call, its death signal would never come and the
        // server would stay behind. A changed parent id shows that case.
        if (getppid() != parent) _exit(127);
        close(out[0]);
        if (outputFile) {
            const int file = open(outputFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (file >= 0) {
                // The copies made by dup2 do not inherit O_CLOEXEC, so they live on through the
                // exec while the file's own descriptor closes. If the file cannot be opened, the
                // output stays where the test's own goes.
                dup2(file, STDOUT_FILENO);
                dup2(file, STDERR_FILENO);
            }
        }
        // Done after the output file is in place, so that with reportFd 1 the pipe replaces the
        // file on standard output and the address still reaches the parent. When the pipe already
        // has the wanted number it must stay open, hence no close in that case.
        if (reportFd < 0) {
            close(out[1]);
        } else if (out[1] != reportFd) {
            dup2(out[1], reportFd);
            close(out[1]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this end too, a server that exits without a word would not show as end
    // of file, and the loop below would sit out its whole wait.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return;
    }
    pid_ = pid;
    if (reportFd < 0) {
        close(out[0]);
        return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The five seconds count for each wait, and start anew when a piece without a newline has
    // come. End of file, an error or a timeout ends the loop.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0) {
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof(buf));
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // Only a finished line counts: "abc\ndef" gives "abc", while "abc" without a newline leaves
    // the report empty.
    if (line.find('\n') != std::string::npos) report_ = line.substr(0, line.find('\n'));
}

// Blocks until the server has really ended, which also keeps it from staying as a zombie. The
// reset to -1 makes a second call do nothing, so the destructor may follow an earlier Stop().
void ServerProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

// The caller owns the connection and has to close it before giving back the last reference, as
// libdbus demands of private connections.
DBusConnection* OpenSessionBus() {
    // The library's own session bus would keep the first address it saw.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address) return nullptr;
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = dbus_connection_open_private(address, &err);
    dbus_error_free(&err);
    if (!c) return nullptr;
    // A bus that goes away must not end the test's process with it.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    // The greeting sent here rather than by dbus_bus_register, which waits
    // for the answer holding a lock of the library's own that SDL's bus
    // connection takes in the other order (ThreadSanitizer reports it).
    DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, hello, 5000, nullptr);
    dbus_message_unref(hello);
    const char* unique = nullptr;
    // The string in unique lies inside the reply, so the reply is released only after the name was
    // set. Setting it by hand does what dbus_bus_register would have done with the answer to
    // Hello.
    const bool joined = reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID) &&
                        dbus_bus_set_unique_name(c, unique);
    if (reply) dbus_message_unref(reply);
    if (!joined) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
        return nullptr;
    }
    return c;
}

// Closes the full bus's sockets after six seconds, unless the bus goes first.
struct SilentBus::Watchdog {
    std::mutex lock;
    std::condition_variable stopped;
    bool stop = false;
    std::thread thread;

    Watchdog(int* fd, int* filler) {
        thread = std::thread([this, fd, filler] {
            std::unique_lock<std::mutex> g(lock);
            // The condition is checked before the first wait and after each wakeup, so a stop set
            // early is not missed and a spurious wakeup does not close the sockets.
            if (stopped.wait_for(g, std::chrono::seconds(6), [&] { return stop; })) return;
            // The bus is joined with this before it closes what is left.
            for (int* d : {filler, fd})
                if (*d >= 0) {
                    // The -1 tells the destructor that this descriptor is already closed; closing
                    // the number again could hit an unrelated file opened since.
                    close(*d);
                    *d = -1;
                }
        });
    }
    // The thread holds pointers to the bus's members, so it is joined before they can go. Setting
    // stop under the lock keeps the notification from falling between the thread's check and its
    // wait.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> g(lock);
            stop = true;
        }
        stopped.notify_all();
        thread.join();
    }
};

// Each early return leaves fd_ at -1 and env_ null, so Running() is false and the environment is
// untouched. The destructor reads the same marks to know what there is to undo.
SilentBus::SilentBus(bool full) {
    path_ = "/tmp/vy-silent-bus-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path needs room for its closing zero: where sun_path has 108 bytes, a path of 107 fits
    // and one of 108 is refused.
    if (path_.size() >= sizeof(a.sun_path)) return;
    std::memcpy(a.sun_path, path_.c_str(), path_.size() + 1);
    // A file left at this path would make bind fail with an address in use.
    unlink(path_.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // A queue of one, taken by a connection of the bus's own when full.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(fd, full ? 0 : 16) != 0) {
        close(fd);
        return;
    }
    if (full) {
        filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A filler that was opened but did not connect stays in filler_ and is closed by the
        // destructor; only the local fd and the path need undoing here.
        if (filler_ < 0 || connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            close(fd);
            unlink(path_.c_str());
            return;
        }
    }
    fd_ = fd;
    // The watchdog gets the addresses of the members, so both are set before its thread starts.
    if (full) watchdog_ = std::make_unique<Watchdog>(&fd_, &filler_);
    env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path_).c_str());
}

// A full bus accepts nothing, because taking the filler would make room in the queue; the count
// then stays 0. This also keeps the method away from fd_, which the watchdog's thread may close.
size_t SilentBus::Take() {
    if (watchdog_) return taken_.size();
    // The listening socket does not block, so accept4 fails once nobody waits, and that ends the
    // loop. The accepted sockets stay open until the destructor: closing one would tell the client
    // that the bus is gone.
    for (int c; fd_ >= 0 && (c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) taken_.push_back(c);
    return taken_.size();
}

SilentBus::~SilentBus() {
    for (int c : taken_) close(c);
    // Joins the thread first, so that the descriptors below are no longer changed by it.
    watchdog_.reset();
    const bool made = env_ != nullptr;
    env_.reset();
    if (filler_ >= 0) close(filler_);
    if (fd_ >= 0) close(fd_);
    // The environment was set as the constructor's last step, so its presence proves that the
    // socket file was made by this object and not removed yet.
    if (made) unlink(path_.c_str());
}

// The old value is copied, as the pointer from getenv may not outlast the change. A variable that
// was unset is kept apart from one set to an empty text by had_. Objects for the same name have to
// end in the reverse order of their making, or an inner value comes back last.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) saved_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), saved_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// --- the bus ---------------------------------------------------------------------

struct PrivateSessionBus::Files {
    plat::ScratchFolder folder{"bus"};
};

bool PrivateSessionBus::Installed() { return !FindProgram("dbus-daemon").empty(); }

// Running() becomes true only once the daemon has printed its address, and the environment is
// changed only then. Without the program or a valid folder nothing is started.
PrivateSessionBus::PrivateSessionBus() : files_(std::make_unique<Files>()) {
    const std::string daemon = FindProgram("dbus-daemon");
    if (daemon.empty() || !files_->folder.IsValid()) return;
    const std::string config = files_->folder.Path() + "/bus.conf";
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:tmpdir=/tmp</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             // A desktop session's number of calls awaiting
                             // answers, and a small share of the bus's memory
                             // for what a connection sent that is not yet
                             // read by its receiver.
                             "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
                             "  <limit name=\"max_incoming_bytes\">2000000</limit>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    // With --nofork the daemon remains the very child that was forked, so Stop() signals the right
    // process. The address goes to standard output, which is the descriptor reported through the
    // pipe.
    daemon_ = std::make_unique<ServerProcess>(
        daemon, std::vector<std::string>{"--config-file=" + config, "--nofork", "--nopidfile", "--print-address"},
        STDOUT_FILENO);
    if (daemon_->Report().empty()) {
        Stop();
        return;
    }
    address_ = daemon_->Report();
    env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
}

// The address and the environment variable stay as they are, so a later connect goes to a bus that
// is no longer there rather than to the desktop's own.
void PrivateSessionBus::Stop() {
    if (daemon_) daemon_->Stop();
}

// The daemon is ended here by hand because files_, declared last, is destroyed first: its folder
// would otherwise go while the daemon still runs.
PrivateSessionBus::~PrivateSessionBus() { Stop(); }

// --- the host --------------------------------------------------------------------

struct FakeTrayHost::Impl {
    // Stays null when the bus cannot be reached. Once the thread runs, it alone uses the
    // connection until the destructor has joined it.
    DBusConnection* conn = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<TrayItem> items;
    std::vector<std::string> gone;
    std::vector<TrayNotification> notifications;
    std::vector<uint32_t> closed;
    // Filled by the test's thread under the lock and run in order by the host's thread.
    std::deque<std::function<void()>> commands;
    // This list and probing need no lock: the host's thread alone touches them, and the destructor
    // does so after the join.
    std::vector<std::pair<std::string, DBusPendingCall*>> reading;  // GetAll sent, answer awaited
    uint32_t nextNotification = 1;
    std::atomic<bool> hostRegistered{true};
    std::atomic<bool> answersHostQuestions{true};
    // A plain bool will do, since it is set before the thread starts and not changed afterwards.
    bool answers = true;
    int watcherCalls = 0, hostQuestions = 0, probesAnswered = 0;  // under the lock
    std::vector<DBusPendingCall*> probing;

    // The commands are swapped out under the lock and run without it, so the test's thread can
    // queue more or read results meanwhile.
    void Run() {
        while (!stop.load()) {
            std::deque<std::function<void()>> todo;
            {
                std::lock_guard<std::mutex> g(lock);
                todo.swap(commands);
            }
            for (auto& c : todo) c();
            // The wait of 10 ms bounds how long a queued command or a stop goes unnoticed on a
            // quiet bus. False means the connection is lost, and the thread ends.
            if (!dbus_connection_read_write_dispatch(conn, 10)) break;
            TakeProperties();
            TakeProbes();
        }
    }

    void TakeProbes() {
        for (auto it = probing.begin(); it != probing.end();) {
            if (!dbus_pending_call_get_completed(*it)) {
                ++it;
                continue;
            }
            DBusMessage* reply = dbus_pending_call_steal_reply(*it);
            dbus_pending_call_unref(*it);
            it = probing.erase(it);
            // An error, which is also what libdbus supplies when the 5000 ms run out, is dropped
            // uncounted, so the counter proves real answers.
            if (reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
                std::lock_guard<std::mutex> g(lock);
                ++probesAnswered;
            }
            if (reply) dbus_message_unref(reply);
        }
    }

    // Takes over the reply in every case: it is released here even when the caller asked for no
    // answer and nothing is sent.
    void Reply(DBusMessage* call, DBusMessage* reply) {
        if (reply) {
            if (!dbus_message_get_no_reply(call)) dbus_connection_send(conn, reply, nullptr);
            dbus_message_unref(reply);
        }
    }

    static DBusHandlerResult OnWatcher(DBusConnection*, DBusMessage* m, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const bool question = dbus_message_is_method_call(m, DBUS_INTERFACE_PROPERTIES, "Get");
        {
            std::lock_guard<std::mutex> g(impl->lock);
            // Counted before any decision about answering, so that a test sees the calls left
            // unanswered too.
            ++impl->watcherCalls;
            if (question) ++impl->hostQuestions;
        }
        // Claiming the message as handled without a reply leaves the caller waiting for its own
        // timeout. Returning "not yet handled" would make libdbus answer with an error at once.
        if (!impl->answers) return DBUS_HANDLER_RESULT_HANDLED;
        if (question) {
            if (!impl->answersHostQuestions.load()) return DBUS_HANDLER_RESULT_HANDLED;
            const char *iface = nullptr, *name = nullptr;
            if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name,
                                       DBUS_TYPE_INVALID) ||
                std::strcmp(name, "IsStatusNotifierHostRegistered") != 0) {
                impl->Reply(m, dbus_message_new_error(m, DBUS_ERROR_UNKNOWN_PROPERTY, "not kept"));
                return DBUS_HANDLER_RESULT_HANDLED;
            }
            DBusMessage* reply = dbus_message_new_method_return(m);
            DBusMessageIter it, v;
            // libdbus reads a boolean as a four-byte dbus_bool_t through the pointer, so a C++
            // bool would not do here.
            const dbus_bool_t value = impl->hostRegistered.load();
            dbus_message_iter_init_append(reply, &it);
            dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &v);
            dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &value);
            dbus_message_iter_close_container(&it, &v);
            impl->Reply(m, reply);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (!dbus_message_is_method_call(m, kWatcherName, "RegisterStatusNotifierItem"))
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const char* service = nullptr;
        if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID)) {
            impl->Reply(m, dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "a service name"));
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        {
            std::lock_guard<std::mutex> g(impl->lock);
            // Listed before the answer goes out, so an item whose registration returned is already
            // in Items(), with read still false. A name registered twice is listed twice.
            TrayItem item;
            item.service = service;
            impl->items.push_back(item);
        }
        impl->Reply(m, dbus_message_new_method_return(m));
        // As a panel does: the item's properties, read after the answer.
        DBusMessage* get = dbus_message_new_method_call(service, "/StatusNotifierItem",
                                                        DBUS_INTERFACE_PROPERTIES, "GetAll");
        const char* iface = "org.kde.StatusNotifierItem";
        dbus_message_append_args(get, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID);
        DBusPendingCall* pending = nullptr;
        // On a lost connection the send can succeed and still leave pending null, so both are
        // checked. The service name is copied, because it points into the message being handled.
        if (dbus_connection_send_with_reply(impl->conn, get, &pending, 5000) && pending)
            impl->reading.push_back({service, pending});
        dbus_message_unref(get);
        const std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                                 service + "'";
        // Without this rule the bus would not send the signal that OnSignal waits for; arg0 limits
        // it to this one name. A null error makes the call return without waiting for the bus.
        dbus_bus_add_match(impl->conn, rule.c_str(), nullptr);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    static DBusHandlerResult OnNotifications(DBusConnection*, DBusMessage* m, void* self) {
        auto* impl = static_cast<Impl*>(self);
        if (dbus_message_is_method_call(m, kNotifyName, "Notify")) {
            DBusMessageIter it;
            TrayNotification n;
            const char* s = nullptr;
            // The whole signature is checked first, so the steps below can read each argument
            // without testing its type.
            if (!dbus_message_has_signature(m, "susssasa{sv}i") || !dbus_message_iter_init(m, &it)) {
                impl->Reply(m, dbus_message_new_error(m, DBUS_ERROR_INVALID_ARGS, "Notify's arguments"));
                return DBUS_HANDLER_RESULT_HANDLED;
            }
            dbus_message_iter_get_basic(&it, &s);
            n.app = s;
            dbus_message_iter_next(&it);  // replaces
            dbus_message_iter_next(&it);  // icon
            // Counting from 0, the arguments are the application, the replaced id, the icon, the
            // summary and the body; this third step lands on the summary at 3.
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &s);
            n.summary = s;
            dbus_message_iter_next(&it);
            dbus_message_iter_get_basic(&it, &s);
            n.body = s;
            {
                std::lock_guard<std::mutex> g(impl->lock);
                // Ids run 1, 2, 3 and so on. The id to replace is not looked at, so a replacing
                // notification is recorded as a new one.
                n.id = impl->nextNotification++;
                impl->notifications.push_back(n);
            }
            if (!impl->answers) return DBUS_HANDLER_RESULT_HANDLED;
            DBusMessage* reply = dbus_message_new_method_return(m);
            dbus_message_append_args(reply, DBUS_TYPE_UINT32, &n.id, DBUS_TYPE_INVALID);
            impl->Reply(m, reply);
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_method_call(m, kNotifyName, "CloseNotification")) {
            dbus_uint32_t id = 0;
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
                std::lock_guard<std::mutex> g(impl->lock);
                impl->closed.push_back(id);
            }
            impl->Reply(m, dbus_message_new_method_return(m));
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    // A filter sees messages before the object path handlers do, so it always returns "not yet
    // handled" to let them through. An empty new owner means the name left the bus: ("a.b",
    // ":1.5", "") is recorded if "a.b" had registered, ("a.b", "", ":1.7") is not.
    static DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* m, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged") &&
            dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                                  &after, DBUS_TYPE_INVALID) &&
            !*after) {
            std::lock_guard<std::mutex> g(impl->lock);
            for (const TrayItem& item : impl->items)
                if (item.service == name) {
                    impl->gone.push_back(name);
                    break;
                }
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    static std::string String(DBusMessageIter* v) {
        // Reading another type into a char pointer would give garbage; the "?" shows up in a
        // test's comparison instead.
        if (dbus_message_iter_get_arg_type(v) != DBUS_TYPE_STRING) return "?";
        const char* s = nullptr;
        dbus_message_iter_get_basic(v, &s);
        return s;
    }

    // Reads the answers to GetAll that have come.
    void TakeProperties() {
        for (auto it = reading.begin(); it != reading.end();) {
            if (!dbus_pending_call_get_completed(it->second)) {
                ++it;
                continue;
            }
            DBusMessage* reply = dbus_pending_call_steal_reply(it->second);
            dbus_pending_call_unref(it->second);
            TrayItem read;
            read.service = it->first;
            it = reading.erase(it);
            DBusMessageIter top, dict;
            // An error or a timeout fails this check, and the item is then stored with read still
            // false.
            if (reply && dbus_message_has_signature(reply, "a{sv}") && dbus_message_iter_init(reply, &top)) {
                read.read = true;
                dbus_message_iter_recurse(&top, &dict);
                for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict))
                    ReadEntry(&dict, read);
            }
            if (reply) dbus_message_unref(reply);
            // Taken after the parsing, so the getters wait only for the copy. The entry is
            // replaced whole: properties the answer lacks hold their defaults, and each entry with
            // this name gets the same values.
            std::lock_guard<std::mutex> g(lock);
            for (TrayItem& item : items)
                if (item.service == read.service) item = read;
        }
    }

    static void ReadEntry(DBusMessageIter* dict, TrayItem& item) {
        DBusMessageIter entry, v;
        // An entry holds a key and a variant, so the value is reached by one more step inward.
        // Keys not named below are passed over.
        dbus_message_iter_recurse(dict, &entry);
        const std::string key = String(&entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &v);
        if (key == "Id") item.id = String(&v);
        else if (key == "Title") item.title = String(&v);
        else if (key == "Status") item.status = String(&v);
        else if (key == "Category") item.category = String(&v);
        else if (key == "ItemIsMenu" && dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_BOOLEAN) {
            // libdbus writes four bytes here, so the value goes through a dbus_bool_t before it
            // reaches the bool.
            dbus_bool_t b = TRUE;
            dbus_message_iter_get_basic(&v, &b);
            item.itemIsMenu = b;
        } else if (key == "ToolTip" && dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRUCT) {
            DBusMessageIter st;
            dbus_message_iter_recurse(&v, &st);
            dbus_message_iter_next(&st);  // icon name
            dbus_message_iter_next(&st);  // icon pixmaps
            item.tipTitle = String(&st);
        } else if (key == "IconPixmap" && dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_ARRAY) {
            DBusMessageIter arr, st, bytes;
            dbus_message_iter_recurse(&v, &arr);
            // An empty list of images leaves the icon's size at 0 by 0 and its bytes empty. Of
            // several images the first is read.
            if (dbus_message_iter_get_arg_type(&arr) != DBUS_TYPE_STRUCT) return;
            dbus_message_iter_recurse(&arr, &st);
            dbus_int32_t w = 0, h = 0;
            dbus_message_iter_get_basic(&st, &w);
            dbus_message_iter_next(&st);
            dbus_message_iter_get_basic(&st, &h);
            dbus_message_iter_next(&st);
            dbus_message_iter_recurse(&st, &bytes);
            const uint8_t* data = nullptr;
            int n = 0;
            // The data points into the reply, which is released after the parsing, hence the copy
            // below. An image of 22 by 22 at four bytes a pixel gives n = 1936.
            dbus_message_iter_get_fixed_array(&bytes, &data, &n);
            item.iconWidth = w;
            item.iconHeight = h;
            item.iconBytes.assign(data, data + n);
        }
    }
};

FakeTrayHost::FakeTrayHost(Options options) : impl_(std::make_unique<Impl>()) {
    DBusError err;
    dbus_error_init(&err);
    impl_->hostRegistered = options.hostRegistered;
    impl_->answers = options.answers;
    impl_->conn = OpenSessionBus();
    // Without a bus no thread starts: the getters then stay empty, and queued commands are not
    // run.
    if (!impl_->conn) return;
    if (options.watcher) {
        static const DBusObjectPathVTable vt = {nullptr, &Impl::OnWatcher, nullptr, nullptr, nullptr, nullptr};
        // The path is registered before the name is asked for, so whoever sees the name appear
        // finds a handler behind it.
        dbus_connection_register_object_path(impl_->conn, kWatcherPath, &vt, impl_.get());
        dbus_bus_request_name(impl_->conn, kWatcherName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    }
    if (options.notifications) {
        static const DBusObjectPathVTable vt = {nullptr, &Impl::OnNotifications, nullptr, nullptr, nullptr, nullptr};
        dbus_connection_register_object_path(impl_->conn, kNotifyPath, &vt, impl_.get());
        dbus_bus_request_name(impl_->conn, kNotifyName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    }
    dbus_connection_add_filter(impl_->conn, &Impl::OnSignal, impl_.get(), nullptr);
    // Comes last, so that the handlers and options are in place before the thread reads them and
    // the connection passes to it cleanly.
    impl_->thread = std::thread([this] { impl_->Run(); });
}

// The order matters: the join ends all use of the connection, then the unanswered calls are
// cancelled and their references given back, and only then is the connection closed and released.
FakeTrayHost::~FakeTrayHost() {
    if (!impl_->conn) return;
    impl_->stop.store(true);
    if (impl_->thread.joinable()) impl_->thread.join();
    for (auto& [service, pending] : impl_->reading) {
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
    }
    for (DBusPendingCall* pending : impl_->probing) {
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
    }
    dbus_connection_close(impl_->conn);
    dbus_connection_unref(impl_->conn);
}

bool FakeTrayHost::Running() const { return impl_->conn != nullptr; }

std::vector<TrayItem> FakeTrayHost::Items() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->items;
}

std::vector<std::string> FakeTrayHost::ItemsGone() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->gone;
}

std::vector<TrayNotification> FakeTrayHost::Notifications() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->notifications;
}

std::vector<uint32_t> FakeTrayHost::ClosedNotifications() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->closed;
}

int FakeTrayHost::WatcherCalls() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->watcherCalls;
}

int FakeTrayHost::HostQuestions() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->hostQuestions;
}

int FakeTrayHost::ProbesAnswered() const {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->probesAnswered;
}

void FakeTrayHost::Probe(const std::string& service) {
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> g(impl->lock);
    // The service is captured by value, since the function runs after this call has returned. The
    // bare impl pointer holds because the destructor joins the thread before Impl goes.
    impl->commands.push_back([impl, service] {
        DBusMessage* call =
            dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", DBUS_INTERFACE_PROPERTIES, "Get");
        const char* iface = "org.kde.StatusNotifierItem";
        const char* name = "Id";
        dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        DBusPendingCall* pending = nullptr;
        if (dbus_connection_send_with_reply(impl->conn, call, &pending, 5000) && pending)
            impl->probing.push_back(pending);
        dbus_message_unref(call);
    });
}

void FakeTrayHost::TakeWatcher() {
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> g(impl->lock);
    impl->commands.push_back([impl] {
        DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                         "RequestName");
        const char* name = kWatcherName;
        const dbus_uint32_t flags = DBUS_NAME_FLAG_DO_NOT_QUEUE;
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
        // The request is built by hand and asks for no reply, as dbus_bus_request_name would block
        // the host's thread until the bus answered.
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(impl->conn, call, nullptr);
        dbus_message_unref(call);
    });
}

void FakeTrayHost::Click(const std::string& service, const std::string& method) {
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> g(impl->lock);
    // Commands run in the order they were queued, so a Probe() queued after this click is also
    // sent after it.
    impl->commands.push_back([impl, service, method] {
        DBusMessage* call = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem",
                                                         "org.kde.StatusNotifierItem", method.c_str());
        const dbus_int32_t x = 0, y = 0;
        dbus_message_append_args(call, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(impl->conn, call, nullptr);
        dbus_message_unref(call);
    });
}

void FakeTrayHost::PanelLeaves(bool last) {
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> g(impl->lock);
    impl->commands.push_back([impl, last] {
        // Stored before the signal is sent, so an item that asks again on hearing it gets the new
        // answer.
        if (last) impl->hostRegistered.store(false);
        DBusMessage* signal = dbus_message_new_signal(kWatcherPath, kWatcherName, "StatusNotifierHostUnregistered");
        dbus_connection_send(impl->conn, signal, nullptr);
        dbus_message_unref(signal);
    });
}

// Works at once, without the queue, and so may overtake commands queued earlier.
void FakeTrayHost::AnswerHostQuestions(bool answer) { impl_->answersHostQuestions.store(answer); }

// Gives up only the name: the connection, the handler and the recorded items remain, so
// TakeWatcher() can carry on from there.
void FakeTrayHost::DropWatcher() {
    Impl* impl = impl_.get();
    std::lock_guard<std::mutex> g(impl->lock);
    impl->commands.push_back([impl] {
        DBusMessage* call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                         "ReleaseName");
        const char* name = kWatcherName;
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(impl->conn, call, nullptr);
        dbus_message_unref(call);
    });
}

}  // namespace vytest
