/*
 * Measures elapsed time as differences of a counter, read from a clock the caller passes in or
 * from the steady clock by default. Start stores the reference count that the elapsed-time methods
 * subtract; Passed and GetFPS also move it forward when their period is over.
 */
#include "engine/KTimer.h"

#include <chrono>
#include <cstdint>

namespace {
class SteadyClock : public KTimerClock {
public:
    int64_t GetCounter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t GetFrequency() override { return 1000000000; }
};

KTimerClock& DefaultClock() {
    static SteadyClock clock;
    return clock;
}
}  // namespace

KTimer::KTimer(KTimerClock* clock) : m_pClock(clock ? clock : &DefaultClock()) {
    m_nFrequency = m_pClock->GetFrequency();
    // The frequency is a divisor in ToMilliseconds, so it must not be zero.
    if (m_nFrequency <= 0) m_nFrequency = 1;
}

int64_t KTimer::Now() { return m_pClock->GetCounter(); }

uint32_t KTimer::ToMilliseconds(int64_t counts, int64_t frequency) {
    // The product in 64 bits while it fits (the same quotient, without the
    // slow 128-bit division of every frame's clock reading); in 128 bits
    // past that, however long the counter ran.
    constexpr int64_t kFits = INT64_MAX / 1000;
    // With nanosecond counts the limit is about 106 days. The cast keeps the low 32 bits, so
    // results wrap after about 49.7 days.
    if (counts <= kFits && counts >= -kFits)
        return static_cast<uint32_t>(static_cast<uint64_t>(counts * 1000 / frequency));
    __int128 ms = static_cast<__int128>(counts) * 1000 / frequency;
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void KTimer::Start() { m_nTimeStart = Now(); }

void KTimer::Stop() { m_nTimeStop = Now(); }

uint32_t KTimer::GetElapse() { return ToMilliseconds(Now() - m_nTimeStart, m_nFrequency); }

uint32_t KTimer::GetInterval() { return ToMilliseconds(m_nTimeStop - m_nTimeStart, m_nFrequency); }

uint32_t KTimer::GetElapseFrequency() {
    // Subtracting the low 32 bits gives the right difference across a wrap, as long as fewer than
    // 2^32 counts went by.
    return static_cast<uint32_t>(Now()) - static_cast<uint32_t>(m_nTimeStart);
}

int KTimer::Passed(uint32_t milliseconds) {
    if (GetElapse() < milliseconds) return 0;
    // The next period starts now, not at the due time: a 100 ms period noticed at 130 ms is next
    // due at 230 ms.
    Start();
    return 1;
}

int KTimer::GetFPS(int* count) {
    if (GetElapse() < 1000) {
        ++m_nFrameCount;
        return 0;
    }
    if (count) *count = m_nFrameCount;
    m_nFrameCount = 0;
    Start();
    return 1;
}
