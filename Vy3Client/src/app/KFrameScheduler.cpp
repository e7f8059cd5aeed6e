#include "app/KFrameScheduler.h"

#include <algorithm>

bool KFrameScheduler::RunTicks(uint32_t elapsedMs, Sink& sink) {
    const uint32_t due = DueTicks(elapsedMs);
    const uint32_t catchUpMs = 1000u / static_cast<uint32_t>(m_nPaintFps);
    while (m_uTickCount < due) {
        if (!sink.Tick()) return false;
        if (due > m_uTickCount + GAME_MAX_TICKS_BEHIND) m_uTickCount = due;
        else ++m_uTickCount;
        // Unsigned difference: a timer that wrapped meanwhile still counts.
        if (m_uTickCount < due && sink.Now() - elapsedMs >= catchUpMs) break;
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
    if (ended == m_uLastPeriod && m_bPainted) return false;
    m_uLastPeriod = ended;
    m_bPainted = true;
    return true;
}

uint32_t KFrameScheduler::MsUntilPaint(uint32_t nowMs) const {
    if (!m_bPainted || PeriodsEnded(nowMs) != m_uLastPeriod) return 0;
    const uint64_t fps = static_cast<uint64_t>(m_nPaintFps);
    const uint64_t paintAt = ((m_uLastPeriod + 1) * 1000u + fps) / fps;
    return paintAt > nowMs ? static_cast<uint32_t>(std::min<uint64_t>(paintAt - nowMs, 0xFFFFFFFFu)) : 0;
}

uint32_t KFrameScheduler::GetLastPaintTime() const {
    return static_cast<uint32_t>(m_uLastPeriod * 1000u / static_cast<uint64_t>(m_nPaintFps));
}

uint32_t KFrameScheduler::MsUntilDue(uint32_t nowMs) const {
    if (!m_bPainted || DueTicks(nowMs) > m_uTickCount || PeriodsEnded(nowMs) != m_uLastPeriod) return 0;
    const uint64_t fps = static_cast<uint64_t>(m_nPaintFps);
    // The first ms t at which period last+1 has ended, t x fps > (last + 1) x 1000:
    // ceil(((last + 1) x 1000 + 1) / fps).
    const uint64_t paintAt = ((m_uLastPeriod + 1) * 1000u + fps) / fps;
    // The first ms t at which tick count+1 is due: t x 18 >= (count + 1) x 1000.
    const uint64_t tickAt = ((uint64_t{m_uTickCount} + 1) * 1000u + GAME_TICKS_PER_SECOND - 1) / GAME_TICKS_PER_SECOND;
    const uint64_t at = paintAt < tickAt ? paintAt : tickAt;
    return at > nowMs ? static_cast<uint32_t>(std::min<uint64_t>(at - nowMs, 0xFFFFFFFFu)) : 0;
}
