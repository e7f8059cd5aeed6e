// A lock that the thread holding it may take again (it must then leave it as
// often), and its scoped guard.
#pragma once

#include <mutex>

class KMutex {
public:
    KMutex() = default;
    KMutex(const KMutex&) = delete;
    KMutex& operator=(const KMutex&) = delete;
    int Lock() {
        m_mutex.lock();
        return 1;
    }
    int Unlock() {
        m_mutex.unlock();
        return 1;
    }

private:
    std::recursive_mutex m_mutex;
};

// Locks the mutex (when not null) for its own lifetime.
class KAutoMutex {
public:
    explicit KAutoMutex(KMutex* mutex) : m_pMutex(mutex) {
        if (m_pMutex) m_pMutex->Lock();
    }
    ~KAutoMutex() {
        if (m_pMutex) m_pMutex->Unlock();
        m_pMutex = nullptr;
    }
    KAutoMutex(const KAutoMutex&) = delete;
    KAutoMutex& operator=(const KAutoMutex&) = delete;

private:
    KMutex* m_pMutex;
};
