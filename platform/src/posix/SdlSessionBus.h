// Whether SDL is given the desktop's session bus (internal to the platform
// layer).
//
// SDL greets the session bus as its video starts and waits for the answer on
// the calling thread, without end on a bus that takes the connection in and
// never answers.  Through the bus it reaches the input methods (ibus, fcitx)
// and holds off the screen saver.  So the bus is looked at first, within a
// short time: SDL is given it when it answers, and it is hidden from SDL
// (KeepSessionBusFromSdl) when it does not.
#pragma once

#include <chrono>
#include <string>

namespace plat::detail {

enum class BusGreeting {
    Answered,    // the bus took the connection in and answered the greeting
    Unreachable, // the connect failed (no bus there)
    Silent,      // no answer within the time given
};

// Connects to the bus at `address` and greets it, on a thread of its own,
// waiting `budget` at most for its outcome.  A thread whose bus never answers
// waits until the bus goes; while a few such threads wait, a bus counts as
// silent at once.
BusGreeting GreetSessionBus(const std::string& address, std::chrono::milliseconds budget);

// The time the bus is given to answer before SDL's video starts.
constexpr std::chrono::milliseconds kSdlBusBudget{300};

// Called before SDL's video starts: gives SDL the desktop's session bus when
// it answers within `budget`, and hides it otherwise, saying so once on
// standard error (a desktop without a bus is not worth a word).  The bus is
// greeted once a run: later calls take the first answer at once.  True when
// SDL has the bus.
bool OfferSessionBusToSdl(std::chrono::milliseconds budget = kSdlBusBudget);

// True when the session bus named now is the one greeted this run and it
// did not answer then.
bool SessionBusFoundSilent();

}  // namespace plat::detail
