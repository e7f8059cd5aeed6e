#include "app/KFrameScheduler.h"

bool KFrameScheduler::RunTicks(uint32_t elapsedMs, Sink& sink) {
    const uint32_t due = DueTicks(elapsedMs);
    while (m_uTickCount < due) {
        if (!sink.Tick()) return false;
        if (due > m_uTickCount + GAME_MAX_TICKS_BEHIND) m_uTickCount = due;
        else ++m_uTickCount;
    }
    return true;
}

// Boundaries k >= 1 with k x 1000 / fps < nowMs, i.e. k x 1000 < nowMs x fps,
// all in 64-bit integers, so no rounding of the period accumulates.
uint64_t KFrameScheduler::PeriodsEnded(uint32_t nowMs) const {
    const uint64_t scaled = static_cast<uint64_t>(nowMs) * static_cast<uint64_t>(m_nPaintFps);
    return scaled == 0 ? 0 : (scaled - 1) / 1000u;
}

bool KFrameScheduler::PaintDue(uint32_t nowMs) {
    const uint64_t ended = PeriodsEnded(nowMs);
    // Unequal rather than greater: after the 32-bit millisecond clock wraps
    // (or the timer restarts) the count falls, and painting resumes at once.
    if (ended == m_uLastPeriod) return false;
    m_uLastPeriod = ended;
    return true;
}

uint32_t KFrameScheduler::GetLastPaintTime() const {
    return static_cast<uint32_t>(m_uLastPeriod * 1000u / static_cast<uint64_t>(m_nPaintFps));
}
