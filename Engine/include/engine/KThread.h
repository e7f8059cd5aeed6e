// A worker thread that runs one function with one user pointer.  Threads are
// never killed: Destroy asks the function to stop (it polls StopRequested)
// and waits for it to return.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

typedef void (*KThreadFunction)(void* arg);

class KThread {
public:
    KThread() = default;
    // Asks the function to stop and waits for it.
    ~KThread();
    KThread(const KThread&) = delete;
    KThread& operator=(const KThread&) = delete;

    // Starts a thread calling function(arg).  1 when started; 0 when the
    // function is null or this object's thread is still running.
    int Create(KThreadFunction function, void* arg);
    // Asks the function to stop and waits until it has returned.
    void Destroy();
    // Waits without time limit until the function has returned.
    void WaitForExit();
    // Threads are paused only by their own function: these do nothing.
    void Suspend() {}
    void Resume() {}
    // The priority is kept for callers that read it back; the system
    // scheduler treats every engine thread alike.
    int GetPriority() const { return m_nPriority; }
    int SetPriority(int priority) {
        m_nPriority = priority;
        return 1;
    }
    // 1 from Create until the function has returned, else 0, as the name
    // says.  It is not taken from a zero-length wait on the thread: that
    // wait succeeds once the thread has ended, so it reads 1 for a finished
    // thread and 0 for a running one, the opposite of the name; no caller
    // counts on that reading.
    int IsRunning() const { return m_bRunning.load() ? 1 : 0; }
    // True once Destroy (or the destructor) asked the function to stop.
    bool StopRequested() const { return m_bStop.load(); }
    // A number identifying the running thread (0 when none was started).
    uint32_t GetThreadId() const { return m_dwThreadId; }
    // Calls the function with the user pointer; returns 0.
    uint32_t ThreadFunction();

private:
    std::thread m_hThread;
    uint32_t m_dwThreadId = 0;
    KThreadFunction m_lpFunc = nullptr;
    void* m_lpParam = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    int m_nPriority = 0;
};
