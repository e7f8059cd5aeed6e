// The pace of the main loop: logic ticks at 18 a second of the application
// timer (the client skips ahead when it is more than 1800 ticks behind) and
// frames at the configured paint rate: one frame in each whole paint period
// (period k ends at k x 1000 / fps ms), so the rhythm neither drifts nor
// paints twice in one period, and a late frame does not cause a burst.
// Ticks that run long do not hold the frames up: one pass of the loop
// catches up for at most one paint period, and the ticks still due run on
// the following passes, so every tick runs and the world's time follows the
// timer once the ticks are quick again.
#pragma once

#include <cstdint>

constexpr uint32_t GAME_TICKS_PER_SECOND = 18;
constexpr uint32_t GAME_MAX_TICKS_BEHIND = 1800;

class KFrameScheduler {
public:
    class Sink {
    public:
        // One logic tick; false stops the loop (no world library).
        virtual bool Tick() = 0;
        // The application timer (ms), read after each tick.
        virtual uint32_t Now() = 0;

    protected:
        ~Sink() = default;
    };

    // Tick count and last paint time back to 0; the first frame is due at
    // once (the periods' grid stays where it is).
    void Reset() {
        m_uTickCount = 0;
        m_uLastPeriod = 0;
        m_bPainted = false;
    }
    // Frames a second; below 1 counts as 1.
    void SetPaintFps(int fps) { m_nPaintFps = fps < 1 ? 1 : fps; }
    int GetPaintFps() const { return m_nPaintFps; }

    // Runs the ticks due at elapsedMs, the pass's start: the first always,
    // the next ones while less than a paint period has gone by since
    // elapsedMs (the sink's clock); the rest stay due.  False when a tick
    // stopped the loop.
    bool RunTicks(uint32_t elapsedMs, Sink& sink);
    // True for the first call after Reset, and then when a paint period
    // ended (strictly) after the one the last frame was painted for; the
    // last paint time then moves to the start of nowMs's period: the latest
    // period boundary before nowMs, rounded down to ms.
    bool PaintDue(uint32_t nowMs);

    // Milliseconds from nowMs until the next tick or paint falls due (0 when
    // one is due already): how long the loop may sleep when idle.
    uint32_t MsUntilDue(uint32_t nowMs) const;
    // Milliseconds from nowMs until the next paint falls due (0 when it is
    // due already).  An idle loop sleeps this long, bounded: a tick that
    // falls due meanwhile runs when the loop wakes for the paint, right
    // before it, so the loop wakes once a frame rather than for each tick
    // as well.
    uint32_t MsUntilPaint(uint32_t nowMs) const;

    uint32_t GetTickCount() const { return m_uTickCount; }
    uint32_t GetLastPaintTime() const;
    // Ticks due at a time: elapsed x 18 / 1000, formed in 64 bits.
    static uint32_t DueTicks(uint32_t elapsedMs) {
        return static_cast<uint32_t>(static_cast<uint64_t>(elapsedMs) * GAME_TICKS_PER_SECOND / 1000);
    }

private:
    uint32_t m_uTickCount = 0;
    // Paint periods that had ended at the last paint.
    uint64_t m_uLastPeriod = 0;
    bool m_bPainted = false;  // a frame was painted since Reset
    int m_nPaintFps = 60;

    uint64_t PeriodsEnded(uint32_t nowMs) const;
};
