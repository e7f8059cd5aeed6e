#include "NotifyBalloon.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "BusMessage.h"
#include "SessionBus.h"

namespace plat::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNotifyName = "org.freedesktop.Notifications";
constexpr const char* kNotifyPath = "/org/freedesktop/Notifications";
constexpr const char* kNotifyInterface = "org.freedesktop.Notifications";

// What the bus may send: the answers the balloon waits for are small
// (kMaxBusMessageBytes), and a pump handles a bounded number of messages
// (the rest wait for the next).
constexpr long kMaxQueuedBytes = 256 * 1024;
constexpr int kMessagesPerPump = 64;

std::atomic<int> g_closing{0};  // balloons closed on their threads now

// Milliseconds left until the deadline, a part of one counted whole (0 only
// once it has passed): a wait of that long lasts until the deadline.
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60 * 1000));
}

// The markup a notification body may hold, taken literally.
std::string EscapeMarkup(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The answer to a pending call that has completed, if it is a return.
BusMessage TakeReturn(DBusPendingCall*& pending) {
    BusMessage reply(dbus_pending_call_steal_reply(pending));
    dbus_pending_call_unref(pending);
    pending = nullptr;
    if (reply && dbus_message_get_type(reply.m) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
        dbus_message_unref(reply.m);
        reply.m = nullptr;
    }
    return reply;
}

void Drop(DBusPendingCall*& pending) {
    if (!pending) return;
    dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    pending = nullptr;
}

}  // namespace

NotifyBalloon::NotifyBalloon(std::string app, std::string title, std::string text,
                             std::chrono::milliseconds answerTime, std::chrono::milliseconds closeTime)
    : app_(std::move(app)),
      title_(std::move(title)),
      text_(EscapeMarkup(text)),
      answerTime_(answerTime),
      closeTime_(closeTime) {}

int NotifyBalloon::Closing() { return g_closing.load(); }

NotifyBalloon::~NotifyBalloon() {
    if (!closing_) {
        // The closing time counts from the balloon's going, wherever the
        // closing is done.
        closeBy_ = Clock::now() + closeTime_;
        DropUnsent();
        if (conn_ && HandOver()) return;
    }
    Close();
}

// What the desktop has not been sent yet is dropped: a balloon that goes
// before its notification went out is never shown.  Its connection, when
// not made yet, is closed by the connect's thread.
void NotifyBalloon::DropUnsent() {
    opening_.reset();
    if (conn_ && state_ == State::Asking && dbus_connection_has_messages_to_send(conn_)) {
        state_ = State::None;
        Disconnect();
    }
}

// What is left of the balloon goes to a closing thread of its own; false
// when no thread could be started.
bool NotifyBalloon::HandOver() {
    std::unique_ptr<NotifyBalloon> rest(new NotifyBalloon(app_, title_, {}, answerTime_, closeTime_));
    rest->closing_ = true;
    rest->closeBy_ = closeBy_;
    rest->state_ = state_;
    rest->conn_ = std::exchange(conn_, nullptr);
    rest->hello_ = std::exchange(hello_, nullptr);
    rest->notify_ = std::exchange(notify_, nullptr);
    rest->id_ = id_;
    g_closing.fetch_add(1);
    try {
        std::thread([r = rest.get()] {
            delete r;
            g_closing.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        g_closing.fetch_sub(1);
        // Closed here, waiting for nothing.
        rest->state_ = State::None;
        return false;
    }
    rest.release();
    return true;
}

// The balloon's going: a notification sent must not stay behind.  Its
// number is waited for until the closing time is over, then the
// notification is closed.
void NotifyBalloon::Close() {
    const Clock::time_point end = closeBy_;
    if (!conn_) return;
    while (state_ == State::Asking && dbus_connection_get_is_connected(conn_)) {
        const int left = MsLeft(end);
        if (left == 0 || !dbus_connection_read_write_dispatch(conn_, left)) break;
        TakeReplies();
    }
    TakeReplies();
    if (state_ == State::Shown && id_ != 0 && dbus_connection_get_is_connected(conn_)) {
        BusMessage close(dbus_message_new_method_call(kNotifyName, kNotifyPath, kNotifyInterface, "CloseNotification"));
        const dbus_uint32_t id = id_;
        if (close && dbus_message_append_args(close.m, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
            dbus_message_set_no_reply(close.m, TRUE);
            dbus_connection_send(conn_, close.m, nullptr);
        }
        // Out within the rest of the time, tried once at least (the
        // library's flush would wait for as long as the bus does not read).
        for (int left = MsLeft(end); dbus_connection_read_write(conn_, left) &&
                                     dbus_connection_has_messages_to_send(conn_) && (left = MsLeft(end)) > 0;) {
        }
    }
    Disconnect();
}

bool NotifyBalloon::Show() {
    if (state_ != State::Idle) return state_ != State::None;
    deadline_ = Clock::now() + answerTime_;
    state_ = State::None;
    const std::string address = SessionBusAddress();
    if (address.empty()) return false;
    auto opening = std::make_unique<BusOpening>(address);
    if (!opening->Started()) return false;
    opening_ = std::move(opening);
    state_ = State::Asking;
    return true;
}

void NotifyBalloon::Pump() {
    if (!conn_) {
        if (state_ != State::Asking) return;
        if (Clock::now() >= deadline_) {
            GiveUp();
            return;
        }
        if (!TakeConnection()) return;
    }
    // What has come, up to the cap a pump: one read may bring a part of it
    // only.
    for (int i = 0; i < kMessagesPerPump; ++i) {
        if (dbus_connection_get_dispatch_status(conn_) != DBUS_DISPATCH_DATA_REMAINS &&
            (!dbus_connection_read_write(conn_, 0) ||
             dbus_connection_get_dispatch_status(conn_) != DBUS_DISPATCH_DATA_REMAINS))
            break;
        dbus_connection_dispatch(conn_);
    }
    TakeReplies();
    if (!conn_) return;
    if (!dbus_connection_get_is_connected(conn_)) {
        // The bus went: nothing left to close the balloon with.
        if (state_ == State::Asking) state_ = State::None;
        Disconnect();
    } else if (state_ == State::Asking && Clock::now() >= deadline_) {
        GiveUp();
    }
}

// Takes the connection once its thread has made it; false while there is
// none.
bool NotifyBalloon::TakeConnection() {
    if (!opening_->Take(&conn_)) return false;
    opening_.reset();
    if (!conn_) {
        state_ = State::None;
        return false;
    }
    Ask();
    return conn_ != nullptr;
}

// The greeting (the library's own would wait for its answer) and the
// notification, sent together: the bus takes them in order once the
// connection is authenticated.
void NotifyBalloon::Ask() {
    dbus_connection_set_max_message_size(conn_, kMaxBusMessageBytes);
    dbus_connection_set_max_received_size(conn_, kMaxQueuedBytes);
    BusMessage hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    BusMessage call(dbus_message_new_method_call(kNotifyName, kNotifyPath, kNotifyInterface, "Notify"));
    bool ok = hello && call;
    if (ok) {
        DBusMessageIter it, sub;
        dbus_message_iter_init_append(call.m, &it);
        const char* app = BusText(app_);
        const dbus_uint32_t replaces = 0;
        const char* icon = "";
        const char* summary = BusText(title_);
        const char* body = BusText(text_);
        const dbus_int32_t expire = -1;
        ok = dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &app) &&
             dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &replaces) &&
             dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &icon) &&
             dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &summary) &&
             dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &body) &&
             dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &sub) &&
             dbus_message_iter_close_container(&it, &sub) &&
             dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &sub) &&
             dbus_message_iter_close_container(&it, &sub) &&
             dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &expire);
    }
    // Their answers are given up on by the balloon's own time, not the
    // library's.
    ok = ok && dbus_connection_send_with_reply(conn_, hello.m, &hello_, DBUS_TIMEOUT_INFINITE) && hello_ &&
         dbus_connection_send_with_reply(conn_, call.m, &notify_, DBUS_TIMEOUT_INFINITE) && notify_;
    if (!ok) GiveUp();
}

void NotifyBalloon::TakeReplies() {
    if (hello_ && dbus_pending_call_get_completed(hello_)) {
        BusMessage reply = TakeReturn(hello_);
        const char* unique = nullptr;
        if (reply && dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID))
            dbus_bus_set_unique_name(conn_, unique);
    }
    if (notify_ && dbus_pending_call_get_completed(notify_)) {
        BusMessage reply = TakeReturn(notify_);
        dbus_uint32_t id = 0;
        if (reply && dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
            id_ = id;
            state_ = State::Shown;
        } else {
            GiveUp();
        }
    }
}

// No balloon: whatever comes later is not waited for.
void NotifyBalloon::GiveUp() {
    state_ = State::None;
    opening_.reset();
    Disconnect();
}

void NotifyBalloon::Disconnect() {
    Drop(hello_);
    Drop(notify_);
    if (conn_) CloseBusConnection(conn_);
    conn_ = nullptr;
}

}  // namespace plat::detail
