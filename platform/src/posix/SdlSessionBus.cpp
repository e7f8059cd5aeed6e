#include "posix/SdlSessionBus.h"

#include <dbus/dbus.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "posix/SessionBus.h"

namespace plat::detail {

namespace {

// Greetings whose threads have not finished: on a bus that takes the
// connection in and never answers, the library's wait for the bus to
// authenticate it has no limit, and its thread waits until the bus goes.
std::atomic<int> g_waiting{0};
constexpr int kMaxWaiting = 4;

struct Greeting {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    BusGreeting result = BusGreeting::Silent;
};

BusGreeting GreetNow(const std::string& address) {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* conn = dbus_connection_open_private(address.c_str(), &err);
    dbus_error_free(&err);
    if (!conn) return BusGreeting::Unreachable;
    dbus_connection_set_exit_on_disconnect(conn, FALSE);
    DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    DBusMessage* reply = nullptr;
    if (hello) {
        reply = dbus_connection_send_with_reply_and_block(conn, hello, DBUS_TIMEOUT_USE_DEFAULT, &err);
        dbus_error_free(&err);
        dbus_message_unref(hello);
    }
    const bool answered = reply && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    if (reply) dbus_message_unref(reply);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return answered ? BusGreeting::Answered : BusGreeting::Silent;
}

// The bus greeted this run (its address) and its answer.
std::mutex g_greetedLock;
std::string g_greeted;
BusGreeting g_answer = BusGreeting::Unreachable;

}  // namespace

BusGreeting GreetSessionBus(const std::string& address, std::chrono::milliseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    // The library's locks are set up here, on the caller's thread, before the
    // greeting's thread uses it.  Without them (no memory) no greeting is
    // made.
    if (!dbus_threads_init_default()) return BusGreeting::Unreachable;
    // Greetings that never got an answer still hold every place.
    if (g_waiting.fetch_add(1) >= kMaxWaiting) {
        g_waiting.fetch_sub(1);
        return BusGreeting::Silent;
    }
    auto greeting = std::make_shared<Greeting>();
    try {
        std::thread([greeting, address] {
            const BusGreeting result = GreetNow(address);
            {
                std::lock_guard<std::mutex> g(greeting->lock);
                greeting->result = result;
                greeting->finished = true;
                g_waiting.fetch_sub(1);
            }
            greeting->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        g_waiting.fetch_sub(1);
        return BusGreeting::Silent;
    }
    std::unique_lock<std::mutex> g(greeting->lock);
    greeting->done.wait_until(g, end, [&] { return greeting->finished; });
    return greeting->finished ? greeting->result : BusGreeting::Silent;
}

bool OfferSessionBusToSdl(std::chrono::milliseconds budget) {
    const std::string address = SessionBusAddress();
    // The bus is greeted once a run (the window's and the display's video
    // start each ask): a later start takes the first one's answer.
    BusGreeting greeting = BusGreeting::Unreachable;
    bool greetedNow = false;
    {
        std::lock_guard<std::mutex> g(g_greetedLock);
        if (!address.empty() && address == g_greeted) {
            greeting = g_answer;
        } else if (!address.empty()) {
            greeting = GreetSessionBus(address, budget);
            g_greeted = address;
            g_answer = greeting;
            greetedNow = true;
        }
    }
    if (greeting == BusGreeting::Answered) {
        GiveSessionBusToSdl();
        return true;
    }
    KeepSessionBusFromSdl();
    // Told with the greeting that found it silent; a later start that takes
    // that answer says nothing more.
    if (greeting == BusGreeting::Silent && greetedNow)
        std::fprintf(stderr,
                     "The desktop's session bus (%s) did not answer within %lld ms: the game goes on without it "
                     "(no input method, the screen saver is not held off)\n",
                     address.c_str(), static_cast<long long>(budget.count()));
    return false;
}

bool SessionBusFoundSilent() {
    const std::string address = SessionBusAddress();
    std::lock_guard<std::mutex> g(g_greetedLock);
    return !address.empty() && address == g_greeted && g_answer == BusGreeting::Silent;
}

}  // namespace plat::detail
