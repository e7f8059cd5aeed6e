// The notification icon against a desktop that hangs or misbehaves: a bus
// that never answers, a watcher that never answers, a message too large, a
// bus that stops half way through a message, a flood of calls, a bus that
// ends under a shown icon.  Nothing of it holds the window's pump or keeps
// the game from coming back on a click: where the icon's connection cannot
// go on, the icon comes back on a new one.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/NotifyIcon.h"
#include "posix/BusMessage.h"
#include "support/BusRelay.h"
#include "support/NotifyIconTesting.h"
#include "support/TrayHost.h"

namespace {

using namespace notifytest;

// The bus's side hangs (a bus that lets the connection wait for room in its
// queue, one that takes it and never says a word, a watcher that never
// answers): Add and every pump return at once,
// and the window hears that no area showed the icon once the set-up time is
// over.
TEST_F(RealWindow, NothingTheDesktopDoesHoldsThePump) {
    const bool haveBus = vytest::PrivateSessionBus::Installed();
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>()> desktop;  // what hangs, kept while it lives
    } cases[] = {
        {"a bus that takes no connection in",
         [] { return std::static_pointer_cast<void>(std::make_shared<vytest::SilentBus>(/*full=*/true)); }},
        {"a bus that never answers",
         [] { return std::static_pointer_cast<void>(std::make_shared<vytest::SilentBus>()); }},
        {"a watcher that never answers",
         [haveBus]() -> std::shared_ptr<void> {
             if (!haveBus) return nullptr;
             struct Both {
                 vytest::PrivateSessionBus bus;
                 vytest::FakeTrayHost host{{/*watcher=*/true, /*notifications=*/true, /*hostRegistered=*/true,
                                            /*answers=*/false}};
             };
             auto both = std::make_shared<Both>();
             return both->bus.Running() && both->host.Running() ? std::static_pointer_cast<void>(both) : nullptr;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::ScopedEnv noDisplay{"DISPLAY", nullptr};
        const std::shared_ptr<void> desktop = c.desktop();
        if (!desktop) continue;  // its server is not installed
        seen.clear();
        ExpectFailedWithoutWaiting();
    }
}

// A signal from another program that reaches the item with exactly `bytes`
// bytes (the bus adds its sender's name).
void SendSignalOfSize(DBusConnection* client, const std::string& service, size_t bytes) {
    const auto make = [&](size_t textLength) {
        DBusMessage* m = dbus_message_new_signal("/StatusNotifierItem", "org.example.Noise", "Noise");
        dbus_message_set_destination(m, service.c_str());
        dbus_message_set_sender(m, dbus_bus_get_unique_name(client));
        dbus_message_set_no_reply(m, TRUE);
        const std::string text(textLength, 'x');
        const char* t = text.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &t, DBUS_TYPE_INVALID);
        return m;
    };
    // The header's size does not change with the text's: one trial gives it.
    const auto length = [](DBusMessage* m) {
        char* bytes = nullptr;
        int n = 0;
        dbus_message_marshal(m, &bytes, &n);
        dbus_free(bytes);
        return static_cast<size_t>(n);
    };
    DBusMessage* trial = make(1000);
    const size_t header = length(trial) - 1000;
    dbus_message_unref(trial);
    DBusMessage* m = make(bytes - header);
    ASSERT_EQ(length(m), bytes);
    ASSERT_TRUE(dbus_connection_send(client, m, nullptr));
    dbus_message_unref(m);
    dbus_connection_flush(client);
}

// A message up to the largest the icon takes is read and dropped; one byte
// more ends the icon's connection at once, and the icon comes back on a new
// one: the game stays hidden, and a click on the new icon brings it back.
TEST_F(OnTheBus, AMessageTooLargeMovesTheIconToANewConnection) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    const vytest::TrayItem item = AddAndRead(host, icon);
    ASSERT_TRUE(icon && item.read);
    DBusConnection* client = vytest::OpenSessionBus();
    ASSERT_NE(client, nullptr);
    seen.clear();

    SendSignalOfSize(client, item.service, plat::detail::kMaxBusMessageBytes);
    // The host's question comes after it: answered, the icon read it.
    host.Probe(item.service);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return host.ProbesAnswered() == 1; }));
    EXPECT_EQ(host.Items().size(), 1u);
    EXPECT_TRUE(host.ItemsGone().empty());

    SendSignalOfSize(client, item.service, plat::detail::kMaxBusMessageBytes + 1);
    ExpectBackAsANewItem(host, *icon, item.service);
    dbus_connection_close(client);
    dbus_connection_unref(client);
}

// A bus that stops sending in the middle of a message: what comes after it
// never completes, so the icon's connection ends once the bus has not
// answered in time, and the icon comes back on a new one.
TEST_F(OnTheBus, AMessageThatStopsHalfWayMovesTheIconToANewConnection) {
    vytest::FakeTrayHost host;
    DBusConnection* client = vytest::OpenSessionBus();
    ASSERT_NE(client, nullptr);
    vytest::BusRelay relay;  // the icon's bus from here on
    ASSERT_TRUE(relay.Running());
    std::unique_ptr<plat::NotifyIcon> icon;
    const vytest::TrayItem item = AddAndRead(host, icon);
    ASSERT_TRUE(icon && item.read);
    seen.clear();
    relay.HoldAfter(100);
    SendSignalOfSize(client, item.service, 4096);
    ExpectBackAsANewItem(host, *icon, item.service);
    icon.reset();
    dbus_connection_close(client);
    dbus_connection_unref(client);
}

// A flood of calls from a program that does not read the answers (the bus
// stops taking them from the icon): what the icon keeps for it is bounded,
// the answers over the cap being dropped (said once), or the connection
// left for a new one when the flood is not read in time, and a click after
// the flood still brings the game back.
TEST_F(OnTheBus, AFloodOfCallsKeepsLittleAndHoldsNoClickBack) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    plat::NotifyIconData data = IconData("Anh");
    data.iconWidth = data.iconHeight = 32;  // each answer carries 4 KB of picture
    data.iconArgb.assign(32 * 32, 0xFF00FF00u);
    icon = plat::NotifyIcon::Add(*window, data);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(PumpUntil(*window, seen, [&] {
        const auto items = host.Items();
        return !items.empty() && items[0].read;
    }));
    const std::string service = host.Items()[0].service;
    DBusConnection* flood = vytest::OpenSessionBus();
    ASSERT_NE(flood, nullptr);
    testing::internal::CaptureStderr();
    constexpr int kCalls = 3000;  // 14 MB of answers
    for (int i = 0; i < kCalls; ++i) {
        DBusMessage* m = dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem",
                                                      DBUS_INTERFACE_PROPERTIES, "GetAll");
        const char* iface = "org.kde.StatusNotifierItem";
        dbus_message_append_args(m, DBUS_TYPE_STRING, &iface, DBUS_TYPE_INVALID);
        dbus_connection_send(flood, m, nullptr);
        dbus_message_unref(m);
    }
    dbus_connection_flush(flood);
    const auto until = Clock::now() + std::chrono::milliseconds(1000);
    PumpUntil(*window, seen, [&] { return Clock::now() > until; });
    // The flood's sender reads now: it gets what the icon kept.
    int answers = 0;
    auto quietSince = Clock::now();
    while (Clock::now() - quietSince < std::chrono::milliseconds(300)) {
        plat::WindowMessage m;
        while (window->PeekMessage(m)) seen.push_back(m);
        dbus_connection_read_write(flood, 5);
        while (DBusMessage* reply = dbus_connection_pop_message(flood)) {
            if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
                ++answers;
                quietSince = Clock::now();
            }
            dbus_message_unref(reply);
        }
    }
    dbus_connection_close(flood);
    dbus_connection_unref(flood);
    const std::string said = testing::internal::GetCapturedStderr();
    // The bus held 2 MB, the icon 1 MB more at most: some 700 answers.
    EXPECT_GT(answers, 0);
    EXPECT_LT(answers, kCalls / 2);
    size_t lines = 0;
    for (size_t at = said.find("dropped"); at != std::string::npos; at = said.find("dropped", at + 1)) ++lines;
    // Said once; unless the icon could not read the flood in time and moved
    // to a new connection before its answers reached the cap (a slow run).
    if (host.Items().size() == 1)
        EXPECT_EQ(lines, 1u) << said;
    else
        EXPECT_LE(lines, 1u) << said;
    seen.clear();
    // The item the panel shows now (it may have moved to a new connection).
    host.Click(host.Items().back().service);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
    EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
}

// The icon's connection goes while the game is hidden: the icon comes back
// on a new one, and the game stays hidden (no click) while it does.
TEST_F(OnTheBus, AnIconWhoseBusGoesComesBackOnTheNextOne) {
    auto host = std::make_unique<vytest::FakeTrayHost>();
    std::unique_ptr<plat::NotifyIcon> icon;
    ASSERT_TRUE(AddAndRead(*host, icon).read);
    // The session's bus is another one from now on; the first ends.
    auto next = std::make_unique<vytest::PrivateSessionBus>();
    ASSERT_TRUE(next->Running());
    auto nextHost = std::make_unique<vytest::FakeTrayHost>();
    ASSERT_TRUE(nextHost->Running());
    host.reset();
    bus->Stop();
    seen.clear();
    EXPECT_TRUE(PumpUntil(*window, seen, [&] {
        const auto items = nextHost->Items();
        return !items.empty() && items[0].read && icon->State() == plat::NotifyIconState::Shown;
    }));
    EXPECT_TRUE(Clicks(seen).empty()) << "the game stays hidden";
    EXPECT_TRUE(Answers(seen).empty()) << "nothing new for the window";
    const auto items = nextHost->Items();
    ASSERT_EQ(items.size(), 1u);
    nextHost->Click(items[0].service);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
    EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
    icon.reset();
    nextHost.reset();
    next.reset();
}

}  // namespace
