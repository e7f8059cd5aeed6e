// The notification icon's balloon as a desktop notification, on a session
// bus connection of its own (internal to the platform layer).  Nothing here
// waits on the calling thread: the socket is connected on a short-lived
// thread (a connect can wait for as long as a bus does not take it in), the
// greeting, the notification and its answer are advanced by Pump, which only
// takes what has come, and the balloon's going (waiting for its number if it
// has not come yet, then closing it) is finished on a short-lived thread too.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "SessionBus.h"

struct DBusPendingCall;

namespace plat::detail {

class NotifyBalloon {
public:
    enum class State {
        Idle,    // not asked yet
        Asking,  // asked; no answer yet
        Shown,   // the notification server answered with the balloon's number
        None,    // no balloon: no bus, no notification server, no answer in time, or the bus went
    };
    // How long the bus and the notification server have, from Show, to
    // answer; then there is no balloon.
    static constexpr std::chrono::milliseconds kAnswerTime{3000};
    // How long the balloon's going may take at most, all told: waiting for
    // the balloon's number when it has not come yet, and sending the close.
    static constexpr std::chrono::milliseconds kCloseTime{200};

    // `app` (the application's name), `title` and `text`: UTF-8; text that is
    // not valid UTF-8 goes as empty.  The text is shown as it is (markup
    // characters are escaped).
    NotifyBalloon(std::string app, std::string title, std::string text,
                  std::chrono::milliseconds answerTime = kAnswerTime);
    // Returns at once; the balloon is closed (within kCloseTime) and the
    // connection with it on a thread of their own.
    ~NotifyBalloon();
    NotifyBalloon(const NotifyBalloon&) = delete;
    NotifyBalloon& operator=(const NotifyBalloon&) = delete;

    // Asks for the balloon and returns at once; false when the session has
    // no bus (State None).  Once only.
    bool Show();
    // Takes in what the bus sent since the last call; never waits.
    void Pump();
    State GetState() const { return state_; }

private:
    bool HandOver();
    void Close();
    bool TakeConnection(std::chrono::steady_clock::time_point waitUntil);
    void Ask();
    void TakeReplies();
    void GiveUp();
    void Disconnect();

    std::string app_, title_, text_;
    std::chrono::milliseconds answerTime_;
    std::chrono::steady_clock::time_point deadline_;
    State state_ = State::Idle;
    std::unique_ptr<BusOpening> opening_;  // the connect on its thread
    bool closing_ = false;                 // on the closing thread
    DBusConnection* conn_ = nullptr;
    DBusPendingCall* hello_ = nullptr;
    DBusPendingCall* notify_ = nullptr;
    uint32_t id_ = 0;  // the notification's number
};

}  // namespace plat::detail
