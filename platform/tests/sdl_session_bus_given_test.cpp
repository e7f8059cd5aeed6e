// SDL is given the session bus when it answers at once: through it SDL
// reaches the input methods and holds off the screen saver.  A program of
// its own: SDL greets a bus once in a process, and never again once that
// failed.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/Backend.h"
#include "platform/Window.h"
#include "support/TrayHost.h"
#include "support/XTestTray.h"

namespace {

using Clock = std::chrono::steady_clock;

// The desktop's screen saver as a test's own: it takes the inhibit requests
// on the bus, on a thread of its own.
class FakeScreenSaver {
public:
    FakeScreenSaver() : conn_(vytest::OpenSessionBus()) {
        if (!conn_) return;
        if (dbus_bus_request_name(conn_, "org.freedesktop.ScreenSaver", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return;
        thread_ = std::thread([this] {
            while (!stop_ && dbus_connection_read_write(conn_, 50)) {
                while (DBusMessage* msg = dbus_connection_pop_message(conn_)) {
                    if (dbus_message_is_method_call(msg, "org.freedesktop.ScreenSaver", "Inhibit")) {
                        ++inhibits_;
                        DBusMessage* reply = dbus_message_new_method_return(msg);
                        const dbus_uint32_t cookie = 7;
                        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
                        dbus_connection_send(conn_, reply, nullptr);
                        dbus_message_unref(reply);
                    }
                    dbus_message_unref(msg);
                }
            }
        });
    }
    ~FakeScreenSaver() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (conn_) {
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
        }
    }
    bool Running() const { return thread_.joinable(); }
    int Inhibits() const { return inhibits_; }

private:
    DBusConnection* conn_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> inhibits_{0};
};

TEST(SdlAndTheSessionBus, ABusThatAnswersIsGivenToSdl) {
    vytest::Xvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed";
    vytest::PrivateSessionBus bus;
    if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(bus.Running());
    FakeScreenSaver saver;
    ASSERT_TRUE(saver.Running());
    vytest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "bus test";
    const Clock::time_point start = Clock::now();
    std::unique_ptr<plat::Window> window = plat::Window::Create(o);
    ASSERT_NE(window, nullptr) << plat::LastWindowError();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    // SDL holds the screen saver off over the bus while the game runs.
    for (const auto end = Clock::now() + std::chrono::seconds(5); saver.Inhibits() == 0 && Clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(saver.Inhibits(), 1);
    window.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
