/*
 * Swaps the process's bus variable for a dead address and back, and opens bus connections on
 * detached threads. The desktop's value sits in one locked record, but whether it is hidden is
 * read from the environment itself, so a value set anew wins over the kept one. The address lookup
 * and the child environment go through DesktopBusVariable and so see past the hiding. An opening
 * and its thread share a block whose lock settles which of them closes the connection.
 */
#include "SessionBus.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "BusMessage.h"

extern char** environ;

namespace plat::detail {
namespace {

constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
// A path that cannot exist: a connect to it fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";

struct Kept {
    std::mutex lock;
    bool kept = false;  // the variable has been hidden
    bool had = false;   // the desktop gave one
    std::string value;
};

Kept& Desktop() {
    static Kept k;
    return k;
}

bool Hidden(const char* value) { return value && std::strcmp(value, kNoBus) == 0; }

// The connects whose threads have not finished.
std::atomic<int> g_waiting{0};

}  // namespace

void KeepSessionBusFromSdl() {
    const char* now = std::getenv(kVariable);
    // Hiding twice would otherwise keep the dead address as the desktop's value and lose the real
    // one.
    if (Hidden(now)) return;
    Kept& k = Desktop();
    std::lock_guard<std::mutex> g(k.lock);
    k.kept = true;
    k.had = now != nullptr;
    k.value = now ? now : "";
    setenv(kVariable, kNoBus, 1);
}

void GiveSessionBusToSdl() {
    if (!Hidden(std::getenv(kVariable))) return;
    Kept& k = Desktop();
    std::lock_guard<std::mutex> g(k.lock);
    // Unset and empty are told apart: a variable the desktop never gave is removed again, not left
    // empty.
    if (k.had)
        setenv(kVariable, k.value.c_str(), 1);
    else
        unsetenv(kVariable);
}

bool DesktopBusVariable(std::string* value) {
    const char* now = std::getenv(kVariable);
    if (!Hidden(now)) {
        // Set anew since it was hidden (a test's own bus, say): as it is.
        if (now) *value = now;
        return now != nullptr;
    }
    Kept& k = Desktop();
    std::lock_guard<std::mutex> g(k.lock);
    *value = k.value;
    return k.had;
}

ChildEnvironment::ChildEnvironment() {
    const size_t nameLength = std::strlen(kVariable);
    for (char** e = environ; e && *e; ++e) {
        // The '=' test spares longer names that merely begin with this one.
        if (std::strncmp(*e, kVariable, nameLength) == 0 && (*e)[nameLength] == '=') continue;
        entries_.emplace_back(*e);
    }
    std::string bus;
    if (DesktopBusVariable(&bus)) entries_.push_back(std::string(kVariable) + "=" + bus);
    // Taken only once entries_ has stopped growing, since a reallocation moves the strings and can
    // leave earlier pointers dangling.
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

std::string SessionBusAddress() {
    std::string env;
    if (DesktopBusVariable(&env) && !env.empty()) return env;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    if (!run || !*run) return {};
    const std::string path = std::string(run) + "/bus";
    struct stat st {};
    // lstat does not follow links, so a symbolic link named bus is refused, as is a socket of
    // another user.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()) return {};
    char* escaped = dbus_address_escape_value(path.c_str());
    if (!escaped) return {};
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// What the opening and its thread share.
struct BusOpening::Shared {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    DBusConnection* conn = nullptr;  // null when the connect failed

    static void Run(const std::shared_ptr<Shared>& self, const std::string& address) {
        DBusError err;
        dbus_error_init(&err);
        DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
        dbus_error_free(&err);
        if (c) dbus_connection_set_exit_on_disconnect(c, FALSE);
        {
            // Under this lock the thread either hands its connection over or finds the opener
            // gone; in the second case c stays set and is closed below, outside the lock.
            std::lock_guard<std::mutex> g(self->lock);
            g_waiting.fetch_sub(1);
            if (!self->abandoned) {
                self->conn = c;
                self->finished = true;
                c = nullptr;
            }
        }
        self->done.notify_all();
        if (c) CloseBusConnection(c);
    }
};

BusOpening::BusOpening(const std::string& address) {
    // The library's locks are set up here, on the caller's thread, before
    // any connect's thread uses it: two first uses at once would race.
    if (!dbus_threads_init_default()) return;
    auto shared = std::make_shared<Shared>();
    // Counting before testing keeps two openers from sharing the last place: with 4 waiting,
    // fetch_add returns 4 and the place is given back.
    if (g_waiting.fetch_add(1) >= kMaxWaiting) {
        g_waiting.fetch_sub(1);
        return;
    }
    try {
        std::thread([shared, address] { Shared::Run(shared, address); }).detach();
    } catch (const std::system_error&) {
        g_waiting.fetch_sub(1);
        return;
    }
    shared_ = std::move(shared);
}

BusOpening::~BusOpening() {
    if (!shared_) return;
    DBusConnection* made = nullptr;
    {
        std::lock_guard<std::mutex> g(shared_->lock);
        shared_->abandoned = true;
        // A finished connect nobody took is closed here; an unfinished one is closed by its
        // thread, which sees abandoned.
        std::swap(made, shared_->conn);
    }
    if (made) CloseBusConnection(made);
}

bool BusOpening::Take(DBusConnection** conn, std::chrono::steady_clock::time_point waitUntil) {
    // An opening that never started or was already taken counts as finished, with a null
    // connection.
    if (!shared_) {
        *conn = nullptr;
        return true;
    }
    std::unique_lock<std::mutex> g(shared_->lock);
    // The default waitUntil is the clock's epoch, already past, so such a call only looks and
    // never waits.
    if (!shared_->finished && waitUntil > std::chrono::steady_clock::now())
        shared_->done.wait_until(g, waitUntil, [&] { return shared_->finished; });
    if (!shared_->finished) return false;
    *conn = std::exchange(shared_->conn, nullptr);
    shared_->abandoned = true;  // nothing left for it to hand over
    g.unlock();
    shared_.reset();
    return true;
}

}  // namespace plat::detail
