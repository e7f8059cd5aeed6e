/*
 * Runs a body once on its own thread and lets others wait for its end, using an event made of a
 * flag, a mutex and a condition variable. Start launches the body, and the finished event is set
 * whether the body returns or throws. The timed Wait blocks on that event first and joins only
 * afterwards, so its limit also covers a body that is still busy.
 */
#include "Threads.h"

#include <chrono>
#include <system_error>

#include "Exceptions.h"

namespace RodovoDuzaZad::Win32 {

void CManualResetEvent::Set() {
    {
        // Although the flag is atomic, it changes under the lock: a waiter that has just read
        // false but is not asleep yet would otherwise miss the notification.
        std::lock_guard<std::mutex> g(lock_);
        set_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
}

void CManualResetEvent::Reset() {
    std::lock_guard<std::mutex> g(lock_);
    set_.store(false, std::memory_order_release);
}

bool CManualResetEvent::Wait(unsigned milliseconds) {
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::milliseconds(milliseconds), [this] { return IsSet(); });
}

void CManualResetEvent::Wait() {
    std::unique_lock<std::mutex> g(lock_);
    cv_.wait(g, [this] { return IsSet(); });
}

CThread::~CThread() {
    // Like closing a thread handle: the thread is not waited for here.
    std::lock_guard<std::mutex> g(joinLock_);
    if (thread_.joinable()) thread_.detach();
}

void CThread::Start() {
    if (started_) throw CException("CThread::Start()", "Thread already running - you can only call Start() once!");
    try {
        thread_ = std::thread([this] {
            id_.store(std::this_thread::get_id());
            try {
                ThreadMain();
            } catch (...) {
            }
            finished_.Set();
        });
    } catch (const std::system_error& e) {
        throw CWin32Exception("CThread::Start() - std::thread", e.code().value());
    }
    started_ = true;
}

bool CThread::Wait(unsigned milliseconds) {
    if (!started_) return true;
    if (!finished_.Wait(milliseconds)) return false;
    Wait();
    return true;
}

void CThread::Wait() {
    // A thread cannot join itself, so a body calling this on its own object returns at once.
    if (!started_ || IsCurrentThread()) return;
    std::lock_guard<std::mutex> g(joinLock_);
    if (thread_.joinable()) thread_.join();
}

}  // namespace RodovoDuzaZad::Win32
