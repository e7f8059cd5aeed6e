// The interface's clock, taken once per game tick so that every animation,
// blink and timer of the windows measures against the same moment; and the
// frame stepping of animated images on that clock.  Differences are unsigned,
// so the clock's 49-day wrap does no harm.
#pragma once

#include <cstdint>

#include "represent/iRepresentShell.h"

// Stores the system tick count as the UI clock and returns it.
uint32_t UiUpdateCurrentTime();
uint32_t UiGetCurrentTime();
// 1 (and last += interval) when interval milliseconds have passed since last.
int UiTimerElapsed(uint32_t interval, uint32_t& last);
// Milliseconds left of an interval that started at start; 0 when it is over.
uint32_t UiGetRemainingTime(uint32_t interval, uint32_t start);

// A draw record with the animation state of its image.
struct KImageDrawParam : KDrawImage {
    int32_t frameCount;  // 0: not known yet
    int32_t interval;    // milliseconds per frame
    uint32_t lastStep;   // UI clock of the last frame step
};

void InitImageDrawParam(KImageDrawParam& record);
// Steps the frame at most once; 1 in the call in which it went back to 0.
int AdvanceImageFrame(KImageDrawParam& record);
