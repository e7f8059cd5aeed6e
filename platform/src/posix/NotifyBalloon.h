// The notification icon's balloon as a desktop notification, on a session
// bus connection of its own (internal to the platform layer).  Nothing here
// waits on the calling thread, and two threads of its own do the waiting:
// - the connect (BusOpening): it lasts as long as the bus takes to let the
//   connection in, which for a bus whose queue of connections is full is
//   until that bus goes (at most BusOpening::kMaxWaiting wait at once);
// - the closing thread of a balloon that goes once its notification was
//   sent: it waits for the notification's number and closes it, within
//   the closing time (kCloseTime) all told.
// The greeting, the notification and its answer are advanced by Pump, which
// only takes what has come.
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
                  std::chrono::milliseconds answerTime = kAnswerTime,
                  std::chrono::milliseconds closeTime = kCloseTime);
    // Returns at once.  A balloon whose notification has not gone out yet
    // (its connection not made or not let in) is never shown: what waits to
    // be sent is dropped.  One whose notification went out is closed on a
    // thread of its own, within the closing time.
    ~NotifyBalloon();
    NotifyBalloon(const NotifyBalloon&) = delete;
    NotifyBalloon& operator=(const NotifyBalloon&) = delete;

    // Asks for the balloon and returns at once; false when the session has
    // no bus (State None).  Once only.
    bool Show();
    // Takes in what the bus sent since the last call; never waits.
    void Pump();
    State GetState() const { return state_; }

    // The balloons being closed on their threads now.
    static int Closing();

private:
    void DropUnsent();
    bool HandOver();
    void Close();
    bool TakeConnection();
    void Ask();
    void TakeReplies();
    void GiveUp();
    void Disconnect();

    std::string app_, title_, text_;
    std::chrono::milliseconds answerTime_;
    std::chrono::milliseconds closeTime_;
    std::chrono::steady_clock::time_point deadline_;
    State state_ = State::Idle;
    std::unique_ptr<BusOpening> opening_;  // the connect on its thread
    bool closing_ = false;                 // on the closing thread
    // When the closing time is over: the balloon's going and the closing time.
    std::chrono::steady_clock::time_point closeBy_{};
    DBusConnection* conn_ = nullptr;
    DBusPendingCall* hello_ = nullptr;
    DBusPendingCall* notify_ = nullptr;
    uint32_t id_ = 0;  // the notification's number
};

}  // namespace plat::detail
