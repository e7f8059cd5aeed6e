// The notification-area icon: a status-notifier item on a private session bus
// (registered with the test's watcher, its tip and icon read and clicked as a
// panel would, the balloon a notification on the bus), and nothing at all
// where neither the bus nor the X tray (notify_icon_xtray_test.cpp) shows
// it.  Clicks, and whether the icon could be shown, reach the window as
// messages of its queue, taken in while its messages are pumped.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/NotifyIcon.h"
#include "posix/NotifyBalloon.h"
#include "support/NotifyIconTesting.h"
#include "support/TrayHost.h"



namespace {

using namespace notifytest;

TEST_F(OnTheBus, RegistersWithTheWatcherWithTipIconAndBalloonAndTakesClicks) {
    vytest::FakeTrayHost host;
    ASSERT_TRUE(host.Running());
    std::unique_ptr<plat::NotifyIcon> icon;
    // "Anh Vieät" in TCVN3: the tip reaches the panel as UTF-8.
    const vytest::TrayItem item = AddAndRead(host, icon, "Anh Vi\xd6t");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(item.read);
    EXPECT_EQ(item.service.rfind("org.kde.StatusNotifierItem-", 0), 0u) << item.service;
    EXPECT_EQ(item.tipTitle, "Anh Vi\xe1\xbb\x87t");
    EXPECT_EQ(item.id, "Veyra3");
    EXPECT_EQ(item.title, "Veyra3 Title");
    EXPECT_EQ(item.status, "Active");
    EXPECT_EQ(item.category, "ApplicationStatus");
    EXPECT_FALSE(item.itemIsMenu);  // a click activates
    // The pixmap: ARGB with each pixel's bytes in network order.
    ASSERT_EQ(item.iconWidth, 16);
    ASSERT_EQ(item.iconHeight, 16);
    ASSERT_EQ(item.iconBytes.size(), 16u * 16u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(item.iconBytes.begin(), item.iconBytes.begin() + 4),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(item.iconBytes.begin() + 60, item.iconBytes.begin() + 64),
              (std::vector<uint8_t>{0x80, 0x00, 0xFF, 0x00}));

    // The balloon: a notification whose body is taken literally.
    ASSERT_TRUE(PumpUntil(*window, seen, [&] { return !host.Notifications().empty(); }));
    const vytest::TrayNotification note = host.Notifications()[0];
    EXPECT_EQ(note.app, "Veyra3 Title");
    EXPECT_EQ(note.summary, "Veyra3 - www.veyra3.example");
    EXPECT_EQ(note.body, "Click &lt;here&gt; &amp; see");

    // Each of the panel's clicks reaches the window as the callback message
    // with its mouse message.
    const struct {
        const char* method;
        LPARAM mouse;
    } clicks[] = {{"Activate", WM_LBUTTONUP}, {"ContextMenu", WM_RBUTTONUP}, {"SecondaryActivate", WM_MBUTTONUP}};
    for (const auto& c : clicks) {
        seen.clear();
        host.Click(item.service, c.method);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); })) << c.method;
        EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{c.mouse}) << c.method;
    }

    // Removing the icon takes the item off the bus and closes the balloon.
    icon.reset();
    const auto end = Clock::now() + std::chrono::seconds(5);
    while ((host.ItemsGone().empty() || host.ClosedNotifications().empty()) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(host.ItemsGone(), std::vector<std::string>{item.service});
    EXPECT_EQ(host.ClosedNotifications(), std::vector<uint32_t>{note.id});
}

// An icon removed before it was shown leaves nothing behind; one removed as
// soon as it is shown (the game shown again at once) never shows its
// balloon, or takes it along.
TEST_F(OnTheBus, AnIconRemovedAtOnceLeavesNoBalloon) {
    vytest::FakeTrayHost host;
    ASSERT_TRUE(host.Running());
    std::unique_ptr<plat::NotifyIcon> icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->State(), plat::NotifyIconState::Pending);
    icon.reset();
    icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
    ASSERT_TRUE(icon);
    ASSERT_TRUE(PumpUntil(*window, seen, [&] { return !Answers(seen).empty(); }));
    icon.reset();
    // A third icon's balloon shown: the second's, had it gone out, came first.
    ASSERT_TRUE(WaitFor([] { return plat::detail::NotifyBalloon::Closing() == 0; }));
    icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
    ASSERT_TRUE(PumpUntil(*window, seen, [&] { return host.Items().size() == 2 && !host.Notifications().empty(); }));
    const auto notes = host.Notifications();
    const auto closed = host.ClosedNotifications();
    for (size_t i = 0; i + 1 < notes.size(); ++i)
        EXPECT_NE(std::find(closed.begin(), closed.end(), notes[i].id), closed.end()) << "shown, not closed";
    EXPECT_EQ(host.Items().size(), 2u) << "the first icon never reached the watcher";
    icon.reset();
}

// Calls another program makes on the item: only the item's own, with their
// arguments, are taken; the rest are answered with an error.
TEST_F(OnTheBus, AnswersOnlyCallsThatFitTheItem) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    const vytest::TrayItem item = AddAndRead(host, icon);
    ASSERT_TRUE(icon && item.read);

    DBusConnection* client = vytest::OpenSessionBus();
    ASSERT_NE(client, nullptr);
    const char* kItem = "org.kde.StatusNotifierItem";
    const char* kProps = DBUS_INTERFACE_PROPERTIES;
    const struct Case {
        const char* path;
        const char* iface;
        const char* member;
        std::vector<const char*> strings;  // the call's string arguments
        const char* error;                 // null: answered
        const char* answer;                // the first string of the answer's variant or struct, if any
    } cases[] = {
        {"/StatusNotifierItem", kItem, "Activate", {"0"}, DBUS_ERROR_INVALID_ARGS, nullptr},
        {"/StatusNotifierItem", kItem, "Activate", {}, DBUS_ERROR_INVALID_ARGS, nullptr},
        {"/StatusNotifierItem", kItem, "Quit", {}, DBUS_ERROR_UNKNOWN_METHOD, nullptr},
        {"/StatusNotifierItem", kProps, "Get", {kItem, "NoSuchProperty"}, DBUS_ERROR_UNKNOWN_PROPERTY, nullptr},
        {"/StatusNotifierItem", kProps, "Get", {"org.example.Other", "Id"}, DBUS_ERROR_UNKNOWN_INTERFACE, nullptr},
        {"/StatusNotifierItem", kProps, "Get", {kItem}, DBUS_ERROR_INVALID_ARGS, nullptr},
        {"/StatusNotifierItem", kProps, "GetAll", {"org.example.Other"}, DBUS_ERROR_UNKNOWN_INTERFACE, nullptr},
        {"/StatusNotifierItem", kProps, "Get", {kItem, "Id"}, nullptr, "Veyra3"},
        {"/StatusNotifierItem", kProps, "Get", {"", "Status"}, nullptr, "Active"},
        {"/StatusNotifierItem", DBUS_INTERFACE_INTROSPECTABLE, "Introspect", {}, nullptr, nullptr},
        {"/Other", kItem, "Activate", {}, DBUS_ERROR_UNKNOWN_METHOD, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.member + " " + std::to_string(c.strings.size()));
        DBusMessage* call = dbus_message_new_method_call(item.service.c_str(), c.path, c.iface, c.member);
        for (const char* s : c.strings) dbus_message_append_args(call, DBUS_TYPE_STRING, &s, DBUS_TYPE_INVALID);
        DBusPendingCall* pending = nullptr;
        ASSERT_TRUE(dbus_connection_send_with_reply(client, call, &pending, 5000) && pending);
        dbus_message_unref(call);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] {
            dbus_connection_read_write_dispatch(client, 0);
            return dbus_pending_call_get_completed(pending) != 0;
        }));
        DBusMessage* reply = dbus_pending_call_steal_reply(pending);
        dbus_pending_call_unref(pending);
        ASSERT_NE(reply, nullptr);
        if (c.error) {
            EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_ERROR);
            EXPECT_STREQ(dbus_message_get_error_name(reply), c.error);
        } else {
            EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN);
            DBusMessageIter it, v;
            if (c.answer && dbus_message_iter_init(reply, &it) &&
                dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
                dbus_message_iter_recurse(&it, &v);
                const char* s = "";
                if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&v, &s);
                EXPECT_STREQ(s, c.answer);
            } else {
                EXPECT_EQ(c.answer, nullptr);
            }
        }
        dbus_message_unref(reply);
    }
    EXPECT_TRUE(Clicks(seen).empty());
    dbus_connection_close(client);
    dbus_connection_unref(client);
}

// Where the panel goes away under the icon, the window gets one click, so
// that a hidden game comes back.
TEST_F(OnTheBus, TheGameComesBackWhenThePanelOrTheBusGoes) {
    const struct {
        const char* what;
        std::function<void(vytest::FakeTrayHost&, vytest::PrivateSessionBus&)> lose;
    } cases[] = {
        {"the watcher leaves", [](vytest::FakeTrayHost& host, vytest::PrivateSessionBus&) { host.DropWatcher(); }},
        {"the last panel leaves", [](vytest::FakeTrayHost& host, vytest::PrivateSessionBus&) { host.PanelLeaves(true); }},
        {"the bus ends", [](vytest::FakeTrayHost&, vytest::PrivateSessionBus& b) { b.Stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!bus->Running()) {
            bus.reset();  // its address leaves the environment first
            bus = std::make_unique<vytest::PrivateSessionBus>();
        }
        ASSERT_TRUE(bus->Running());
        seen.clear();
        auto host = std::make_unique<vytest::FakeTrayHost>();
        std::unique_ptr<plat::NotifyIcon> icon;
        ASSERT_TRUE(AddAndRead(*host, icon, "Anh", 500).read);
        c.lose(*host, *bus);
        // Asked for again for the set-up time first: no area shows it.
        EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
        EXPECT_EQ(icon->State(), plat::NotifyIconState::Failed);
        // Once only, however long the window is pumped.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PumpUntil(*window, seen, [] { return true; });
        EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
        icon.reset();
        host.reset();
    }
}

// A panel that restarts while the game is hidden: its watcher leaves and a
// new one comes within the set-up time.  The icon registers with it, and
// the game stays hidden until the new icon is clicked.
TEST_F(OnTheBus, APanelThatRestartsKeepsTheGameHidden) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    const vytest::TrayItem item = AddAndRead(host, icon, "Anh", 2000);
    ASSERT_TRUE(item.read);
    seen.clear();
    host.DropWatcher();
    // Gone for a while, the window pumped meanwhile (the icon asked for
    // again a few times, in vain), then back.
    ASSERT_TRUE(PumpUntil(*window, seen, [&] { return icon->State() != plat::NotifyIconState::Shown; }));
    const auto back = Clock::now() + 3 * plat::NotifyIcon::kRetryEvery;
    PumpUntil(*window, seen, [&] { return Clock::now() >= back; });
    host.TakeWatcher();
    ExpectBackAsANewItem(host, *icon, item.service);
}

// A panel that leaves while another still shows the items takes nothing
// away: the watcher says a panel is left.
TEST_F(OnTheBus, TheIconStaysWhileAnotherPanelShowsIt) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    const vytest::TrayItem item = AddAndRead(host, icon, "Anh", 500);
    ASSERT_TRUE(item.read);
    seen.clear();
    for (int i = 0; i < 3; ++i) host.PanelLeaves(false);
    // Asked and answered; the host's question after the answer answered
    // too: the icon has read the answer.  One more, asked after that, is
    // answered by the same item: the answer did not cost the icon its place.
    ASSERT_TRUE(PumpUntil(*window, seen, [&] { return host.HostQuestions() >= 1; }));
    for (int probes = 1; probes <= 2; ++probes) {
        host.Probe(item.service);
        ASSERT_TRUE(PumpUntil(*window, seen, [&] { return host.ProbesAnswered() == probes; }));
    }
    EXPECT_TRUE(Clicks(seen).empty());
    EXPECT_EQ(host.Items().size(), 1u);
    EXPECT_TRUE(host.ItemsGone().empty());
    // The last one leaving brings the game back.
    host.PanelLeaves(true);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
    EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
}

// A question the watcher never answers is given up after the set-up time,
// the watcher taken at its word, so a later leaving is asked about again.
TEST_F(OnTheBus, AnUnansweredQuestionDoesNotStopTheNextOne) {
    vytest::FakeTrayHost host;
    std::unique_ptr<plat::NotifyIcon> icon;
    ASSERT_TRUE(AddAndRead(host, icon, "Anh", 500).read);
    seen.clear();
    host.AnswerHostQuestions(false);
    const int asked = host.HostQuestions();
    // Panels keep leaving: a second question comes only once the first is
    // given up.
    const auto leaveUntil = [&](const std::function<bool()>& done) {
        auto next = Clock::now();
        return PumpUntil(*window, seen, [&] {
            if (Clock::now() >= next) {
                host.PanelLeaves(false);
                next = Clock::now() + std::chrono::milliseconds(50);
            }
            return done();
        });
    };
    ASSERT_TRUE(leaveUntil([&] { return host.HostQuestions() == asked + 2; }));
    EXPECT_TRUE(Clicks(seen).empty()) << "no answer: the watcher is taken at its word";
    EXPECT_EQ(icon->State(), plat::NotifyIconState::Shown);
    host.AnswerHostQuestions(true);
    host.PanelLeaves(true);
    EXPECT_TRUE(leaveUntil([&] { return !Clicks(seen).empty(); }));
}

// No watcher, or one that no panel shows items for: no icon to bring the
// game back by.
TEST_F(OnTheBus, NoIconWithoutAWatcherAndAPanel) {
    const struct {
        const char* what;
        vytest::FakeTrayHost::Options options;
    } cases[] = {
        {"no watcher", {/*watcher=*/false, /*notifications=*/true, /*hostRegistered=*/true}},
        {"no panel behind the watcher", {/*watcher=*/true, /*notifications=*/true, /*hostRegistered=*/false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::FakeTrayHost host(c.options);
        ASSERT_TRUE(host.Running());
        seen.clear();
        auto icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Answers(seen).empty(); }));
        EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconFailed});
        EXPECT_EQ(icon->State(), plat::NotifyIconState::Failed);
        // Nor a balloon that would point at an icon that is not there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PumpUntil(*window, seen, [] { return true; });
        EXPECT_TRUE(host.Notifications().empty());
        EXPECT_TRUE(host.Items().empty());
        EXPECT_TRUE(Clicks(seen).empty());
    }
}

// No bus and no display: no icon, at once where the session names no bus,
// else as the failure answer once the connect failed.
TEST_F(RealWindow, NoIconWithoutABusOrADisplay) {
    vytest::NoNotificationArea none;
    {
        vytest::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
        EXPECT_EQ(plat::NotifyIcon::Add(*window, IconData("Anh")), nullptr);
    }
    auto icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Answers(seen).empty(); }));
    EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconFailed});
    EXPECT_EQ(icon->State(), plat::NotifyIconState::Failed);
}

TEST(NotifyTip, CutToItsLengthBetweenCharactersAndConverted) {
    const std::string longAscii(200, 'a');
    std::string gbk;  // 63 pairs and one more byte: a 128th byte would split a pair
    for (int i = 0; i < 64; ++i) gbk += "\xc4\xe3";
    const struct {
        std::string game;
        plat::CodePage cp;
        std::string utf8;
    } cases[] = {
        {"Anh Vi\xd6t", plat::CodePage::Tcvn3, "Anh Vi\xe1\xbb\x87t"},
        {longAscii, plat::CodePage::Tcvn3, std::string(127, 'a')},
        {std::string("ab\0cd", 5), plat::CodePage::Tcvn3, "ab"},
        {gbk, plat::CodePage::Gbk, plat::GameToUtf8(gbk.substr(0, 126), plat::CodePage::Gbk)},
        {"", plat::CodePage::Tcvn3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::NotifyTipUtf8(c.game, c.cp), c.utf8) << c.game.size();
}

}  // namespace
