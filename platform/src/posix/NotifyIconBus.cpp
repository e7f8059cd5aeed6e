// The notification icon on the session bus: a status-notifier item
// registered with the desktop's watcher (the balloon shown with the icon is
// NotifyBalloon, for either area).  The bus connection is the icon's own,
// connected on a thread of its own (BusOpening: as long as the bus takes to
// let it in); it is read and written only while the window's messages are
// pumped, never blocking there: joining the bus, the watcher's questions and
// the registration are calls whose answers a later pump takes in.
#include <dbus/dbus.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "../NotifyIconBackends.h"
#include "BusMessage.h"
#include "SessionBus.h"

namespace plat::detail {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";

// A message larger than kMaxBusMessageBytes ends the connection, and the
// icon comes back on a new one at once (NotifyIcon asks for it again).
// What waits to be read and what waits to go out are bounded too: over the
// cap the bus waits (reading), or the answer is dropped (writing).
constexpr long kMaxQueuedBytes = 1024 * 1024;
// The time a pump spends reading and handling what came; the rest waits for
// the next pump.
constexpr auto kPumpBudget = std::chrono::milliseconds(4);
// Once the icon is shown the bus is asked, every kProbeEvery, a question it
// answers at once.  An answer not read kProbeTime after the question went
// out means that what comes in does not complete in time (a message held
// up half way by a bus that stopped, more queued in front of it than the
// pumps read): a click would not get through either, so the connection ends
// and the icon comes back on a new one.
constexpr auto kProbeEvery = std::chrono::milliseconds(500);
constexpr auto kProbeTime = std::chrono::milliseconds(500);
constexpr const char* kIntrospection =
    DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node>\n"
    " <interface name=\"org.kde.StatusNotifierItem\">\n"
    "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>\n"
    " </interface>\n"
    "</node>\n";

using Clock = std::chrono::steady_clock;

// Said once a run: answers dropped because the bus does not take them.
void SayAnswersDropped() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::fprintf(stderr, "notification icon: the session bus takes no more answers; answers are dropped\n");
}

// Said once a run: a connection ended because what came did not complete.
void SayStalled() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        std::fprintf(stderr,
                     "notification icon: the session bus did not complete a message in time; the icon goes to a "
                     "new connection\n");
}

class BusNotifyIcon final : public NotifyIconBackend {
public:
    BusNotifyIcon(NotifyIcon& owner, const NotifyIconData& d, CodePage cp)
        : NotifyIconBackend(owner, NotifyArea::StatusNotifier),
          setUpMs_(std::max(0, d.setUpMs)),
          id_(d.id),
          title_(d.title),
          tip_(NotifyTipUtf8(d.tip, cp)),
          width_(d.iconWidth),
          height_(d.iconHeight) {
        // The pixmap as the protocol carries it: ARGB, each pixel's bytes in
        // network order.
        const size_t count = size_t(std::max(0, width_)) * size_t(std::max(0, height_));
        if (count == 0 || d.iconArgb.size() < count) {
            width_ = height_ = 0;
        } else {
            pixmap_.reserve(count * 4);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t p = d.iconArgb[i];
                pixmap_.push_back(static_cast<uint8_t>(p >> 24));
                pixmap_.push_back(static_cast<uint8_t>(p >> 16));
                pixmap_.push_back(static_cast<uint8_t>(p >> 8));
                pixmap_.push_back(static_cast<uint8_t>(p));
            }
        }
    }

    ~BusNotifyIcon() override {
        if (!conn_) return;
        if (pending_) {
            dbus_pending_call_cancel(pending_);
            dbus_pending_call_unref(pending_);
        }
        if (!ready_) {
            // Never shown: nothing of it to take back.
            dbus_connection_close(conn_);
            dbus_connection_unref(conn_);
            return;
        }
        // From here on what comes is answered but changes nothing.
        ready_ = false;
        for (DBusPendingCall* call : {pendingHost_, probe_}) {
            if (!call) continue;
            dbus_pending_call_cancel(call);
            dbus_pending_call_unref(call);
        }
        // What is left to go out goes as far as the socket takes it now,
        // without waiting; closing the connection drops the item's name: the
        // watcher and the panels take the icon away.
        if (dbus_connection_get_is_connected(conn_) && dbus_connection_has_messages_to_send(conn_))
            dbus_connection_read_write(conn_, 0);
        dbus_connection_close(conn_);
        dbus_connection_unref(conn_);
    }

    // Starts connecting to the bus; false when the session has none.  The
    // rest comes in Pump: the connection, then the answers.
    bool Start() {
        const std::string address = SessionBusAddress();
        if (address.empty()) return false;
        deadline_ = Clock::now() + std::chrono::milliseconds(setUpMs_);
        opening_ = std::make_unique<BusOpening>(address);
        return opening_->Started();
    }

    void Pump() override {
        if (opening_ && !TakeConnection()) {
            if (State() == NotifyIconState::Pending && Clock::now() >= deadline_) SetFailed();  // not even connected
            return;
        }
        if (!conn_) return;
        Exchange();
        if (State() == NotifyIconState::Pending) {
            Advance();
            if (State() == NotifyIconState::Pending && Clock::now() >= deadline_) SetFailed();  // no answer in time
            return;
        }
        TakeHostReply();
        if (ready_ && !dbus_connection_get_is_connected(conn_)) Lose();
        Probe();
    }

private:
    enum class Step { Hello, WatcherOwned, HostShown, NameTaken, Registered, Ready };

    // The connection once its thread has made it (the authentication goes
    // on as it is read and written), with the bus's greeting sent; false
    // while there is none.
    bool TakeConnection() {
        if (!opening_->Take(&conn_)) return false;
        opening_.reset();
        if (!conn_) {
            SetFailed();
            return false;
        }
        dbus_connection_set_max_message_size(conn_, kMaxBusMessageBytes);
        dbus_connection_set_max_received_size(conn_, kMaxQueuedBytes);
        // The bus's greeting, sent here rather than by the library's own,
        // which waits for the answer.
        step_ = Step::Hello;
        BusMessage hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
        Ask(hello.m);
        return State() == NotifyIconState::Pending;
    }

    // Reads and writes what can go without waiting, and handles what came,
    // for a short while at most: a stream of other messages does not hold
    // the pump, nor a click back (what the socket holds is read within the
    // pump's time, as far as it goes, the stream's answers over the cap
    // being dropped).
    void Exchange() {
        const Clock::time_point until = Clock::now() + kPumpBudget;
        int fd = -1;
        dbus_connection_get_socket(conn_, &fd);
        do {
            if (dbus_connection_get_dispatch_status(conn_) == DBUS_DISPATCH_DATA_REMAINS) {
                dbus_connection_dispatch(conn_);
                continue;
            }
            // One read takes a few KiB at most: read on while the socket
            // holds more.
            pollfd p{fd, POLLIN, 0};
            if (fd < 0 || poll(&p, 1, 0) <= 0 || !dbus_connection_read_write(conn_, 0) ||
                !dbus_connection_get_is_connected(conn_))
                break;
        } while (Clock::now() < until);
        // A lost connection's last word (Disconnected) is handled now.
        if (!dbus_connection_get_is_connected(conn_))
            while (dbus_connection_dispatch(conn_) == DBUS_DISPATCH_DATA_REMAINS) {
            }
        // What is left to go out goes as far as the socket takes it.
        if (dbus_connection_get_is_connected(conn_) && dbus_connection_has_messages_to_send(conn_))
            dbus_connection_read_write(conn_, 0);
    }

    // The shown icon's bus is asked now and then; an answer that does not
    // come in time loses the icon (kProbeTime).  The time counts from when
    // the question has gone out: a bus that does not read what the icon
    // sends holds up its answers, not the clicks.
    void Probe() {
        if (!ready_) return;
        const Clock::time_point now = Clock::now();
        if (dbus_connection_has_messages_to_send(conn_)) probeSent_ = now;
        if (probe_) {
            if (dbus_pending_call_get_completed(probe_)) {
                BusMessage answer(dbus_pending_call_steal_reply(probe_));
                dbus_pending_call_unref(probe_);
                probe_ = nullptr;
                probed_ = now;
            } else if (now - probeSent_ >= kProbeTime) {
                SayStalled();
                return Lose();
            }
            return;
        }
        if (now - probed_ < kProbeEvery) return;
        BusMessage ping(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_PEER, "Ping"));
        if (ping && dbus_connection_send_with_reply(conn_, ping.m, &probe_, DBUS_TIMEOUT_INFINITE) && probe_) {
            probeSent_ = now;
            dbus_connection_read_write(conn_, 0);
        } else {
            probe_ = nullptr;
        }
    }

    // Sends a set-up call whose answer a later pump takes; a call that
    // cannot be sent fails the set-up.
    void Ask(DBusMessage* call) {
        if (!call || !dbus_connection_send_with_reply(conn_, call, &pending_, DBUS_TIMEOUT_INFINITE) || !pending_) {
            pending_ = nullptr;
            SetFailed();
        }
    }

    // The answer to the set-up's last call, when it has come: one step on.
    void Advance() {
        if (!pending_) {
            SetFailed();
            return;
        }
        if (!dbus_pending_call_get_completed(pending_)) {
            if (!dbus_connection_get_is_connected(conn_)) SetFailed();
            return;
        }
        BusMessage reply(dbus_pending_call_steal_reply(pending_));
        dbus_pending_call_unref(pending_);
        pending_ = nullptr;
        const bool answered = reply && dbus_message_get_type(reply.m) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
        switch (step_) {
        case Step::Hello: {
            const char* unique = nullptr;
            if (!answered || !dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID) ||
                !dbus_bus_set_unique_name(conn_, unique))
                return SetFailed();
            // Asking the bus, so that no watcher is started for the icon.
            BusMessage call(
                dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "NameHasOwner"));
            const char* name = kWatcherName;
            if (!call || !dbus_message_append_args(call.m, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
                return SetFailed();
            step_ = Step::WatcherOwned;
            return Ask(call.m);
        }
        case Step::WatcherOwned: {
            dbus_bool_t has = FALSE;
            if (!answered || !dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_BOOLEAN, &has, DBUS_TYPE_INVALID) ||
                !has)
                return SetFailed();
            // A watcher with no panel behind it would register an icon
            // nobody shows.
            BusMessage call(HostQuestion());
            step_ = Step::HostShown;
            return Ask(call.m);
        }
        case Step::HostShown: {
            if (!HostShownIn(reply.m)) return SetFailed();
            static std::atomic<int> serial{0};
            name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
            BusMessage call(
                dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "RequestName"));
            const char* name = name_.c_str();
            const dbus_uint32_t flags = DBUS_NAME_FLAG_DO_NOT_QUEUE;
            if (!call || !dbus_message_append_args(call.m, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags,
                                                   DBUS_TYPE_INVALID))
                return SetFailed();
            step_ = Step::NameTaken;
            return Ask(call.m);
        }
        case Step::NameTaken: {
            dbus_uint32_t result = 0;
            if (!answered || !dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_UINT32, &result, DBUS_TYPE_INVALID) ||
                result != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
                return SetFailed();
            static const DBusObjectPathVTable vtable = {nullptr, &BusNotifyIcon::OnItemCall, nullptr,
                                                        nullptr, nullptr,                    nullptr};
            DBusError err;
            dbus_error_init(&err);
            if (!dbus_connection_try_register_object_path(conn_, kItemPath, &vtable, this, &err)) {
                dbus_error_free(&err);
                return SetFailed();
            }
            if (!dbus_connection_add_filter(conn_, &BusNotifyIcon::OnSignal, this, nullptr)) return SetFailed();
            // Without waiting: the watcher's leaving is what matters, and it
            // is only looked for once the item is registered.
            const std::string rule = std::string("type='signal',sender='") + DBUS_SERVICE_DBUS + "',interface='" +
                                     DBUS_INTERFACE_DBUS + "',member='NameOwnerChanged',arg0='" + kWatcherName + "'";
            dbus_bus_add_match(conn_, rule.c_str(), nullptr);
            // A panel that ends while its watcher stays: the watcher says so.
            const std::string hostRule = std::string("type='signal',sender='") + kWatcherName + "',interface='" +
                                         kWatcherInterface + "',member='StatusNotifierHostUnregistered'";
            dbus_bus_add_match(conn_, hostRule.c_str(), nullptr);
            BusMessage call(RegisterCall());
            step_ = Step::Registered;
            return Ask(call.m);
        }
        case Step::Registered:
            if (!answered) return SetFailed();
            step_ = Step::Ready;
            ready_ = true;
            probed_ = Clock::now();
            SetShown();
            return;
        case Step::Ready:
            return;
        }
    }

    // The shown icon's area went.
    void Lose() {
        if (ready_) SetFailed();
    }

    // The watcher's question whether a panel shows its items.
    static DBusMessage* HostQuestion() {
        DBusMessage* call = dbus_message_new_method_call(kWatcherName, kWatcherPath, DBUS_INTERFACE_PROPERTIES, "Get");
        const char* iface = kWatcherInterface;
        const char* name = "IsStatusNotifierHostRegistered";
        if (call && !dbus_message_append_args(call, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &name,
                                              DBUS_TYPE_INVALID)) {
            dbus_message_unref(call);
            return nullptr;
        }
        return call;
    }
    // False only when the answer says no panel shows the items: a watcher
    // that does not tell is taken at its word.
    static bool HostShownIn(DBusMessage* reply) {
        DBusMessageIter it, v;
        if (!reply || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
            !dbus_message_iter_init(reply, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_VARIANT)
            return true;
        dbus_message_iter_recurse(&it, &v);
        if (dbus_message_iter_get_arg_type(&v) != DBUS_TYPE_BOOLEAN) return true;
        dbus_bool_t shown = FALSE;
        dbus_message_iter_get_basic(&v, &shown);
        return shown;
    }

    // A panel left: the watcher is asked whether another still shows the
    // icon (one question at a time, however often the signal comes); the
    // answer is read without waiting, and with none left the icon is lost.
    void AskForHost() {
        if (pendingHost_) return;
        BusMessage call(HostQuestion());
        if (call && dbus_connection_send_with_reply(conn_, call.m, &pendingHost_, DBUS_TIMEOUT_USE_DEFAULT))
            hostAsked_ = Clock::now();
    }
    void TakeHostReply() {
        if (!pendingHost_) return;
        if (!dbus_pending_call_get_completed(pendingHost_)) {
            // The library times a call out only in a main loop of its own:
            // a watcher that does not answer in time is taken at its word.
            if (Clock::now() - hostAsked_ < std::chrono::milliseconds(setUpMs_)) return;
            dbus_pending_call_cancel(pendingHost_);
            dbus_pending_call_unref(pendingHost_);
            pendingHost_ = nullptr;
            return;
        }
        BusMessage reply(dbus_pending_call_steal_reply(pendingHost_));
        dbus_pending_call_unref(pendingHost_);
        pendingHost_ = nullptr;
        if (!HostShownIn(reply.m)) Lose();
    }

    DBusMessage* RegisterCall() const {
        DBusMessage* call =
            dbus_message_new_method_call(kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem");
        const char* name = name_.c_str();
        if (call && !dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
            dbus_message_unref(call);
            return nullptr;
        }
        return call;
    }

    // --- the item's properties ------------------------------------------------
    static bool AppendString(DBusMessageIter* it, const char* s) {
        return dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &s);
    }
    // a(iiay): the icon in one size, or none.
    bool AppendPixmaps(DBusMessageIter* it, bool withIcon) const {
        DBusMessageIter arr, st, bytes;
        if (!dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "(iiay)", &arr)) return false;
        if (withIcon && width_ > 0) {
            const dbus_int32_t w = width_, h = height_;
            const uint8_t* data = pixmap_.data();
            if (!dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st) ||
                !dbus_message_iter_append_basic(&st, DBUS_TYPE_INT32, &w) ||
                !dbus_message_iter_append_basic(&st, DBUS_TYPE_INT32, &h) ||
                !dbus_message_iter_open_container(&st, DBUS_TYPE_ARRAY, "y", &bytes) ||
                !dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(pixmap_.size())) ||
                !dbus_message_iter_close_container(&st, &bytes) || !dbus_message_iter_close_container(&arr, &st))
                return false;
        }
        return dbus_message_iter_close_container(it, &arr);
    }

    // The property's value as a variant; false for a name the item lacks.
    bool AppendProperty(DBusMessageIter* it, const std::string& name) const {
        static const char* const kStrings[] = {"Category", "Id", "Title", "Status", "IconName", "OverlayIconName",
                                               "AttentionIconName", "AttentionMovieName"};
        const char* signature = nullptr;
        if (std::find_if(std::begin(kStrings), std::end(kStrings), [&](const char* s) { return name == s; }) !=
            std::end(kStrings))
            signature = "s";
        else if (name == "WindowId")
            signature = "i";
        else if (name == "IconPixmap" || name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
            signature = "a(iiay)";
        else if (name == "ToolTip")
            signature = "(sa(iiay)ss)";
        else if (name == "ItemIsMenu")
            signature = "b";
        else
            return false;
        DBusMessageIter v;
        if (!dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, signature, &v)) return false;
        bool ok = true;
        if (signature[0] == 's') {
            const char* s = "";
            if (name == "Category") s = "ApplicationStatus";
            else if (name == "Id") s = BusText(id_);
            else if (name == "Title") s = BusText(title_);
            else if (name == "Status") s = "Active";
            ok = AppendString(&v, s);
        } else if (signature[0] == 'i') {
            const dbus_int32_t none = 0;
            ok = dbus_message_iter_append_basic(&v, DBUS_TYPE_INT32, &none);
        } else if (signature[0] == 'b') {
            const dbus_bool_t no = FALSE;
            ok = dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &no);
        } else if (signature[0] == 'a') {
            ok = AppendPixmaps(&v, name == "IconPixmap");
        } else {  // the tip: icon name, icon pixmaps, title, text
            DBusMessageIter st;
            ok = dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &st) && AppendString(&st, "") &&
                 AppendPixmaps(&st, false) && AppendString(&st, BusText(tip_)) && AppendString(&st, "") &&
                 dbus_message_iter_close_container(&v, &st);
        }
        return ok && dbus_message_iter_close_container(it, &v);
    }

    DBusMessage* GetAll(DBusMessage* call) const {
        DBusMessage* reply = dbus_message_new_method_return(call);
        if (!reply) return nullptr;
        static const char* const kNames[] = {"Category",          "Id",
                                             "Title",             "Status",
                                             "WindowId",          "IconName",
                                             "IconPixmap",        "OverlayIconName",
                                             "OverlayIconPixmap", "AttentionIconName",
                                             "AttentionIconPixmap", "AttentionMovieName",
                                             "ToolTip",           "ItemIsMenu"};
        DBusMessageIter it, dict, entry;
        dbus_message_iter_init_append(reply, &it);
        bool ok = dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
        for (const char* name : kNames) {
            ok = ok && dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
                 AppendString(&entry, name) && AppendProperty(&entry, name) &&
                 dbus_message_iter_close_container(&dict, &entry);
        }
        ok = ok && dbus_message_iter_close_container(&it, &dict);
        if (!ok) {
            dbus_message_unref(reply);
            return nullptr;
        }
        return reply;
    }

    // --- calls from other programs ----------------------------------------------
    static DBusHandlerResult OnItemCall(DBusConnection*, DBusMessage* m, void* self) {
        return static_cast<BusNotifyIcon*>(self)->HandleCall(m);
    }

    DBusHandlerResult HandleCall(DBusMessage* m) {
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const char* iface = dbus_message_get_interface(m);
        const char* member = dbus_message_get_member(m);
        if (!member) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const std::string in = iface ? iface : "";
        const std::string call = member;
        const auto is = [&](const char* i, const char* name, const char* sig) {
            return (in.empty() || in == i) && call == name && dbus_message_has_signature(m, sig);
        };
        DBusMessage* reply = nullptr;
        const char* error = DBUS_ERROR_UNKNOWN_METHOD;
        if (is(kItemInterface, "Activate", "ii") || is(kItemInterface, "SecondaryActivate", "ii") ||
            is(kItemInterface, "ContextMenu", "ii")) {
            // Not before the icon is set up: the window is not hidden yet.
            if (ready_)
                Clicked(call == "Activate" ? WM_LBUTTONUP : call == "ContextMenu" ? WM_RBUTTONUP : WM_MBUTTONUP);
            reply = dbus_message_new_method_return(m);
        } else if (is(kItemInterface, "Scroll", "is")) {
            reply = dbus_message_new_method_return(m);
        } else if (is(DBUS_INTERFACE_PROPERTIES, "Get", "ss")) {
            const char* i = nullptr;
            const char* name = nullptr;
            dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &i, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
            if (i && name && (!*i || std::strcmp(i, kItemInterface) == 0)) {
                reply = dbus_message_new_method_return(m);
                DBusMessageIter it;
                if (reply) dbus_message_iter_init_append(reply, &it);
                if (reply && !AppendProperty(&it, name)) {
                    dbus_message_unref(reply);
                    reply = nullptr;
                    error = DBUS_ERROR_UNKNOWN_PROPERTY;
                }
            } else {
                error = DBUS_ERROR_UNKNOWN_INTERFACE;
            }
        } else if (is(DBUS_INTERFACE_PROPERTIES, "GetAll", "s")) {
            const char* i = nullptr;
            dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &i, DBUS_TYPE_INVALID);
            if (i && (!*i || std::strcmp(i, kItemInterface) == 0))
                reply = GetAll(m);
            else
                error = DBUS_ERROR_UNKNOWN_INTERFACE;
        } else if (is(DBUS_INTERFACE_PROPERTIES, "Set", "ssv")) {
            error = DBUS_ERROR_PROPERTY_READ_ONLY;
        } else if (is(DBUS_INTERFACE_INTROSPECTABLE, "Introspect", "")) {
            reply = dbus_message_new_method_return(m);
            const char* xml = kIntrospection;
            if (reply) dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
        } else if (call == "Activate" || call == "SecondaryActivate" || call == "ContextMenu" || call == "Scroll" ||
                   call == "Get" || call == "GetAll" || call == "Set") {
            error = DBUS_ERROR_INVALID_ARGS;
        }
        if (!reply) reply = dbus_message_new_error(m, error, "not answered");
        if (reply && !dbus_message_get_no_reply(m)) {
            // A bus that does not take the answers (its reader does not read
            // them) leaves them here: over the cap they are dropped.
            if (dbus_connection_get_outgoing_size(conn_) > kMaxQueuedBytes)
                SayAnswersDropped();
            else
                dbus_connection_send(conn_, reply, nullptr);
        }
        if (reply) dbus_message_unref(reply);
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    // The watcher leaving (its panel ended), its last panel leaving, or a
    // lost bus takes the icon away; a new watcher taking over the name is
    // told of the item.
    static DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* m, void* self) {
        auto* icon = static_cast<BusNotifyIcon*>(self);
        if (!icon->ready_) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        if (dbus_message_is_signal(m, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            icon->Lose();
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }
        // Whoever sends it, the signal only makes the watcher be asked.
        if (dbus_message_is_signal(m, kWatcherInterface, "StatusNotifierHostUnregistered")) {
            icon->AskForHost();
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }
        const char* sender = dbus_message_get_sender(m);
        if (!dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged") || !sender ||
            std::strcmp(sender, DBUS_SERVICE_DBUS) != 0 || !dbus_message_has_signature(m, "sss"))
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before, DBUS_TYPE_STRING,
                                   &after, DBUS_TYPE_INVALID) ||
            std::strcmp(name, kWatcherName) != 0)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        if (!*after) {
            icon->Lose();
        } else {
            BusMessage call(icon->RegisterCall());
            if (call) {
                dbus_message_set_no_reply(call.m, TRUE);
                dbus_connection_send(icon->conn_, call.m, nullptr);
            }
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    int setUpMs_;
    Clock::time_point deadline_;  // of the set-up
    Step step_ = Step::Hello;
    DBusPendingCall* pending_ = nullptr;  // the set-up's call awaiting its answer
    std::string id_, title_, tip_;
    int width_, height_;
    std::vector<uint8_t> pixmap_;
    std::string name_;  // the item's name on the bus
    std::unique_ptr<BusOpening> opening_;  // the connect on its thread
    DBusConnection* conn_ = nullptr;
    DBusPendingCall* pendingHost_ = nullptr;  // the question whether a panel is left
    Clock::time_point hostAsked_;
    DBusPendingCall* probe_ = nullptr;  // the bus's answer awaited (Probe)
    Clock::time_point probeSent_, probed_;
    bool ready_ = false;  // registered with the watcher
};

}  // namespace

std::unique_ptr<NotifyIconBackend> StartBusNotifyIcon(NotifyIcon& owner, const NotifyIconData& data, CodePage cp) {
    auto icon = std::make_unique<BusNotifyIcon>(owner, data, cp);
    if (!icon->Start()) return nullptr;
    return icon;
}

}  // namespace plat::detail
