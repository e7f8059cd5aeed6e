// A fixed table of N records that is made (allocated, each record
// default-constructed) when it is first used rather than before main: the
// world's big tables (characters, items) cost the program's start nothing
// until the world needs them.  The records are built on zeroed storage, as
// the plain arrays of static storage they replace were: a member its
// constructor leaves alone starts at 0, never at whatever the heap held.
//
// It is used like the plain array it replaces: table[i], table + n,
// &record - table, range-for.  It is made once, also when two threads ask
// for it at the same time, and destroyed with the program.  Code that only
// puts the records back to their first state asks IsMade() first: a table not
// yet made is in that state already.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

template <class T, std::size_t N>
class KLazyTable {
public:
    constexpr KLazyTable() = default;  // constant-initialised: no code runs before main
    // `setup` runs once on the new records, right after they are made.
    constexpr explicit KLazyTable(void (*setup)(T* records)) : m_Setup(setup) {}
    ~KLazyTable() {
        T* p = m_pRecords.load(std::memory_order_acquire);
        m_pRecords.store(nullptr, std::memory_order_release);
        if (p) Unmake(p, N);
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
            p = MakeRecords();
            if (m_Setup) m_Setup(p);
            m_pRecords.store(p, std::memory_order_release);
        }
        return p;
    }

    static T* MakeRecords() {
        void* storage = ::operator new(sizeof(T) * N, std::align_val_t{alignof(T)});
        std::memset(storage, 0, sizeof(T) * N);
        T* p = static_cast<T*>(storage);
        std::size_t made = 0;
        try {
            for (; made < N; ++made) ::new (static_cast<void*>(p + made)) T;
        } catch (...) {
            Unmake(p, made);
            throw;
        }
        return p;
    }
    // Destroys the first `count` records, last first, and frees the storage.
    static void Unmake(T* p, std::size_t count) {
        while (count > 0) p[--count].~T();
        ::operator delete(static_cast<void*>(p), std::align_val_t{alignof(T)});
    }

    void (*m_Setup)(T*) = nullptr;
    std::atomic<T*> m_pRecords{nullptr};
    std::mutex m_Making;
};
