/*
 * Lets threads block until another one signals, through a flag guarded by a mutex and a condition
 * variable; a signal given before the wait is kept in the flag.
 */
#include "engine/KEvent.h"

#include <chrono>

KEvent::KEvent(bool manualReset, bool initiallySignalled)
    : m_bManualReset(manualReset), m_bSignalled(initiallySignalled) {}

void KEvent::Signal() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bSignalled = true;
    }
    // An automatic-reset event lets one waiter through, so one is woken.
    if (m_bManualReset)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void KEvent::Reset() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_bSignalled = false;
}

void KEvent::Wait() {
    std::unique_lock<std::mutex> g(m_mutex);
    m_cond.wait(g, [this] { return m_bSignalled; });
    // Cleared while the mutex is still held, so no second waiter sees the same signal.
    if (!m_bManualReset) m_bSignalled = false;
}

bool KEvent::TimedWait(unsigned milliseconds) {
    std::unique_lock<std::mutex> g(m_mutex);
    if (!m_cond.wait_for(g, std::chrono::milliseconds(milliseconds), [this] { return m_bSignalled; }))
        return false;
    if (!m_bManualReset) m_bSignalled = false;
    return true;
}
