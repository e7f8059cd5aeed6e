#include "NotifyBalloon.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "SessionBus.h"

namespace plat::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNotifyName = "org.freedesktop.Notifications";
constexpr const char* kNotifyPath = "/org/freedesktop/Notifications";
constexpr const char* kNotifyInterface = "org.freedesktop.Notifications";

// What the bus may send: the answers the balloon waits for are small, and a
// pump handles a bounded number of messages (the rest wait for the next).
constexpr long kMaxMessageBytes = 64 * 1024;
constexpr long kMaxQueuedBytes = 256 * 1024;
constexpr int kMessagesPerPump = 64;

// Milliseconds left until the deadline (0 when it has passed).
int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60 * 1000));
}

// Text for the bus: valid UTF-8 or nothing (the library refuses other text).
const char* BusText(const std::string& s) { return dbus_validate_utf8(s.c_str(), nullptr) ? s.c_str() : ""; }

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

struct Message {
    DBusMessage* m = nullptr;
    explicit Message(DBusMessage* msg = nullptr) : m(msg) {}
    ~Message() {
        if (m) dbus_message_unref(m);
    }
    Message(Message&& o) noexcept : m(std::exchange(o.m, nullptr)) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    explicit operator bool() const { return m != nullptr; }
};

void CloseConnection(DBusConnection* c) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
}

// The answer to a pending call that has completed, if it is a return.
Message TakeReturn(DBusPendingCall*& pending) {
    Message reply(dbus_pending_call_steal_reply(pending));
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
                             std::chrono::milliseconds answerTime)
    : app_(std::move(app)), title_(std::move(title)), text_(EscapeMarkup(text)), answerTime_(answerTime) {}

NotifyBalloon::~NotifyBalloon() {
    if (!closing_ && (opening_ || conn_) && HandOver()) return;
    Close();
}

// What is left of the balloon goes to a closing thread of its own; false
// when no thread could be started.
bool NotifyBalloon::HandOver() {
    std::unique_ptr<NotifyBalloon> rest(new NotifyBalloon(app_, title_, {}, answerTime_));
    rest->closing_ = true;
    rest->deadline_ = deadline_;
    rest->state_ = state_;
    rest->opening_ = std::move(opening_);
    rest->conn_ = std::exchange(conn_, nullptr);
    rest->hello_ = std::exchange(hello_, nullptr);
    rest->notify_ = std::exchange(notify_, nullptr);
    rest->id_ = id_;
    try {
        std::thread([r = rest.get()] { delete r; }).detach();
    } catch (const std::system_error&) {
        // Closed here, waiting for nothing.
        rest->state_ = State::None;
        return false;
    }
    rest.release();
    return true;
}

// The balloon's going: a balloon asked for must not stay behind.  Its
// connection and its number are waited for within the closing time (once
// the answer time is over it is not asked for any more).
void NotifyBalloon::Close() {
    const Clock::time_point end = Clock::now() + kCloseTime;
    if (state_ == State::Asking && !conn_ && opening_ && Clock::now() < deadline_) TakeConnection(end);
    if (opening_) {
        // Not made in time: no balloon.
        state_ = State::None;
        opening_.reset();
    }
    if (!conn_) return;
    while (state_ == State::Asking && dbus_connection_get_is_connected(conn_)) {
        const int left = MsLeft(end);
        if (left == 0 || !dbus_connection_read_write_dispatch(conn_, left)) break;
        TakeReplies();
    }
    TakeReplies();
    if (state_ == State::Shown && id_ != 0 && dbus_connection_get_is_connected(conn_)) {
        Message close(dbus_message_new_method_call(kNotifyName, kNotifyPath, kNotifyInterface, "CloseNotification"));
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
        if (!TakeConnection(Clock::time_point{})) return;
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

// Takes the connection once its thread has made it, waiting until
// `waitUntil` at most; false while there is none.
bool NotifyBalloon::TakeConnection(Clock::time_point waitUntil) {
    if (!opening_->Take(&conn_, waitUntil)) return false;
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
    dbus_connection_set_max_message_size(conn_, kMaxMessageBytes);
    dbus_connection_set_max_received_size(conn_, kMaxQueuedBytes);
    Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    Message call(dbus_message_new_method_call(kNotifyName, kNotifyPath, kNotifyInterface, "Notify"));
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
        Message reply = TakeReturn(hello_);
        const char* unique = nullptr;
        if (reply && dbus_message_get_args(reply.m, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID))
            dbus_bus_set_unique_name(conn_, unique);
    }
    if (notify_ && dbus_pending_call_get_completed(notify_)) {
        Message reply = TakeReturn(notify_);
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
    if (conn_) CloseConnection(conn_);
    conn_ = nullptr;
}

}  // namespace plat::detail
