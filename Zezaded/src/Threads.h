// Small wrappers over the standard library's threads and condition variables:
// a thread that runs once, a manual-reset event and the socket lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace RodovoDuzaZad::Win32 {

// A manual-reset event: once set it stays set until reset, so every wait sees it.
class CManualResetEvent {
public:
    explicit CManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    void Set();
    void Reset();
    bool IsSet() const { return set_.load(std::memory_order_acquire); }
    // True when the event is (or becomes) set within the time; 0 ms only looks.
    bool Wait(unsigned milliseconds);
    void Wait();

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::atomic<bool> set_;
};

// The lock around opening and closing a connection; the closed notification
// runs inside it and may take it again.
using CCriticalSection = std::recursive_mutex;
using CCriticalSectionOwner = std::lock_guard<std::recursive_mutex>;

// A thread that can be started once.  Its body runs inside a handler that
// swallows every exception.
class CThread {
public:
    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Raises CException when the thread was started before (also after it ended).
    void Start();
    // True when the thread has ended (or was never started); false on time-out.
    bool Wait(unsigned milliseconds);
    // Waits without a time limit; returns at once when called on the thread itself.
    void Wait();
    bool WasStarted() const { return started_; }
    bool IsRunning() const { return started_ && !finished_.IsSet(); }
    bool IsCurrentThread() const { return std::this_thread::get_id() == id_.load(); }

protected:
    virtual int ThreadMain() = 0;

private:
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
    bool started_ = false;
    CManualResetEvent finished_;
    std::mutex joinLock_;
};

}  // namespace RodovoDuzaZad::Win32
