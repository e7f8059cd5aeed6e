// An event that threads wait on.  Auto-reset by default: a successful wait
// clears it again; a manual-reset event stays signalled until Reset.
#pragma once

#include <condition_variable>
#include <mutex>

class KEvent {
public:
    explicit KEvent(bool manualReset = false, bool initiallySignalled = false);
    KEvent(const KEvent&) = delete;
    KEvent& operator=(const KEvent&) = delete;

    void Signal();
    void Reset();
    // Waits without time limit.
    void Wait();
    // False only when the wait timed out.
    bool TimedWait(unsigned milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_bManualReset;
    bool m_bSignalled;
};
