#include "app/KFrameScheduler.h"

#include <cmath>

bool KFrameScheduler::RunTicks(uint32_t elapsedMs, Sink& sink) {
    const uint32_t due = DueTicks(elapsedMs);
    while (m_uTickCount < due) {
        if (!sink.Tick()) return false;
        if (due > m_uTickCount + GAME_MAX_TICKS_BEHIND) m_uTickCount = due;
        else ++m_uTickCount;
    }
    return true;
}

bool KFrameScheduler::PaintDue(uint32_t nowMs) {
    const uint32_t fps = static_cast<uint32_t>(m_nPaintFps);
    if ((nowMs - m_uLastPaint) * fps <= 1000u) return false;
    const float period = 1000.0f / static_cast<float>(m_nPaintFps);
    const double p = static_cast<double>(period);
    m_uLastPaint = static_cast<uint32_t>(std::floor(std::floor(static_cast<double>(nowMs) / p) * p));
    return true;
}
