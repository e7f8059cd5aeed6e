// The millisecond timer that paces the game's logic ticks and frames and
// measures loading times.  Times are unsigned 32-bit milliseconds.  A timer is
// read by the thread that owns it.
#pragma once

#include <cstdint>

// Where a timer reads its counts: a monotonic counter and its counts per
// second.  The default clock is the system's monotonic clock; tests give their
// own.
class KTimerClock {
public:
    virtual ~KTimerClock() = default;
    virtual int64_t GetCounter() = 0;
    virtual int64_t GetFrequency() = 0;
};

class KTimer {
public:
    // `clock` null: the system's monotonic clock.  The clock is borrowed and
    // must outlive the timer.
    explicit KTimer(KTimerClock* clock = nullptr);

    void Start();
    void Stop();
    // Milliseconds since Start (from count 0 before any Start).
    uint32_t GetElapse();
    // Milliseconds from Start to Stop.
    uint32_t GetInterval();
    // Raw counts since Start, low 32 bits.
    uint32_t GetElapseFrequency();
    // 0 while fewer than `milliseconds` have passed; otherwise restarts and
    // returns 1.
    int Passed(uint32_t milliseconds);
    // Counts the frames of the current second: 0 while less than 1000 ms have
    // passed since Start (the frame counter grows); otherwise writes the
    // frame count, restarts and returns 1 (that call is not counted).
    int GetFPS(int* count);

private:
    int64_t Now();
    static uint32_t ToMilliseconds(int64_t counts, int64_t frequency);

    KTimerClock* m_pClock;
    int64_t m_nFrequency;
    int64_t m_nTimeStart = 0;
    int64_t m_nTimeStop = 0;
    int32_t m_nFrameCount = 0;
};
