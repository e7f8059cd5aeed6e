// A lock-free recycling pool of four object slots.  Take() hands out a pooled
// object or a new one; Give() puts an object back, deleting it when all four
// slots are full.  The pool deletes the objects still in its slots when it is
// destroyed.  A pool can be constant-initialised, so that static pools exist
// before any code runs.
#pragma once

#include <atomic>

template <class T>
class KObjectPool {
public:
    static constexpr int kSlots = 4;

    constexpr KObjectPool() = default;
    KObjectPool(const KObjectPool&) = delete;
    KObjectPool& operator=(const KObjectPool&) = delete;
    ~KObjectPool() {
        for (auto& s : slots_) delete s.exchange(nullptr, std::memory_order_acq_rel);
    }

    T* Take() {
        for (auto& s : slots_) {
            if (s.load(std::memory_order_relaxed) == nullptr) continue;
            if (T* p = s.exchange(nullptr, std::memory_order_acq_rel)) return p;
        }
        return new T;
    }

    void Give(T* p) {
        for (auto& s : slots_) {
            if (!p) return;
            if (s.load(std::memory_order_relaxed) != nullptr) continue;
            // Whatever the exchange displaced (another thread may have filled
            // the slot meanwhile) is carried on to the next slot.
            p = s.exchange(p, std::memory_order_acq_rel);
        }
        delete p;
    }

    // Objects waiting in the slots (for tests).
    int Pooled() const {
        int n = 0;
        for (auto& s : slots_) n += s.load(std::memory_order_acquire) != nullptr;
        return n;
    }

private:
    std::atomic<T*> slots_[kSlots] = {};
};
