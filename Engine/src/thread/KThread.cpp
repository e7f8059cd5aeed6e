/*
 * Runs a caller's function on a std::thread, one at a time, with a running flag around it. Destroy
 * raises the stop flag and then joins, so it blocks until the function returns by itself.
 */
#include "engine/KThread.h"

#include <functional>

KThread::~KThread() {
    Destroy();
    // Destroyed by its own thread: that thread cannot join itself.
    if (m_hThread.joinable()) m_hThread.detach();
}

int KThread::Create(KThreadFunction function, void* arg) {
    if (!function || m_bRunning.load()) return 0;
    WaitForExit();  // an earlier thread that has returned is joined first
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (m_hThread.joinable()) return 0;
    m_lpFunc = function;
    m_lpParam = arg;
    m_bStop = false;
    // Set before the thread starts; set afterwards, it could overwrite the false stored by a
    // function that returned at once.
    m_bRunning = true;
    try {
        m_hThread = std::thread([this] { ThreadFunction(); });
    } catch (...) {
        m_bRunning = false;
        return 0;
    }
    m_dwThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(m_hThread.get_id()));
    return 1;
}

uint32_t KThread::ThreadFunction() {
    if (m_lpFunc) m_lpFunc(m_lpParam);
    m_bRunning = false;
    return 0;
}

void KThread::WaitForExit() {
    if (m_hThread.joinable() && m_hThread.get_id() != std::this_thread::get_id()) m_hThread.join();
}

void KThread::Destroy() {
    m_bStop = true;
    WaitForExit();
}
