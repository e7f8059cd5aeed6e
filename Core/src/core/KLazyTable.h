// A fixed table of N records that is made (allocated, each record
// default-constructed) when it is first used rather than before main: the
// world's big tables (characters, items) cost the program's start nothing
// until the world needs them.
//
// It is used like the plain array it replaces: table[i], table + n,
// &record - table, range-for.  It is made once, also when two threads ask
// for it at the same time, and destroyed with the program.  Code that only
// puts the records back to their first state asks IsMade() first: a table not
// yet made is in that state already.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

template <class T, std::size_t N>
class KLazyTable {
public:
    constexpr KLazyTable() = default;  // constant-initialised: no code runs before main
    // `setup` runs once on the new records, right after they are made.
    constexpr explicit KLazyTable(void (*setup)(T* records)) : m_Setup(setup) {}
    ~KLazyTable() {
        delete[] m_pRecords.load(std::memory_order_acquire);
        m_pRecords.store(nullptr, std::memory_order_release);
    }
    KLazyTable(const KLazyTable&) = delete;
    KLazyTable& operator=(const KLazyTable&) = delete;

    T* Get() {
        T* p = m_pRecords.load(std::memory_order_acquire);
        return p ? p : Make();
    }
    operator T*() { return Get(); }
    T* begin() { return Get(); }
    T* end() { return Get() + N; }
    bool IsMade() const { return m_pRecords.load(std::memory_order_acquire) != nullptr; }
    // The index of a record of the table, -1 for any other object (and for
    // every object while the table is not made).
    long IndexOf(const T* record) const {
        const T* p = m_pRecords.load(std::memory_order_acquire);
        return p && record >= p && record < p + N ? static_cast<long>(record - p) : -1;
    }
    static constexpr std::size_t size() { return N; }

private:
    // The records' constructors and `setup` must not use the table (the lock
    // is held).
    T* Make() {
        std::lock_guard<std::mutex> g(m_Making);
        T* p = m_pRecords.load(std::memory_order_relaxed);
        if (!p) {
            p = new T[N];
            if (m_Setup) m_Setup(p);
            m_pRecords.store(p, std::memory_order_release);
        }
        return p;
    }

    void (*m_Setup)(T*) = nullptr;
    std::atomic<T*> m_pRecords{nullptr};
    std::mutex m_Making;
};
