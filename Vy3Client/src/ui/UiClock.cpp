/*
 * Keeps one cached tick count that the timer helpers and the image stepping compare against.
 * UiUpdateCurrentTime refreshes it from UiSystem, and until the next refresh the other functions
 * all see the same moment.
 */
#include "ui/UiClock.h"

#include <cstring>

#include "ui/UiServices.h"

namespace {
uint32_t g_uUiCurrentTime = 0;
}

uint32_t UiUpdateCurrentTime() {
    g_uUiCurrentTime = UiSystem()->TickCount();
    return g_uUiCurrentTime;
}

uint32_t UiGetCurrentTime() { return g_uUiCurrentTime; }

int UiTimerElapsed(uint32_t interval, uint32_t& last) {
    if (g_uUiCurrentTime - last >= interval) {
        // Advances by one interval, not to now, so lateness is caught up: with interval 100, last
        // 1000 and clock 1250, two calls in a row return 1.
        last += interval;
        return 1;
    }
    return 0;
}

uint32_t UiGetRemainingTime(uint32_t interval, uint32_t start) {
    uint32_t passed = g_uUiCurrentTime - start;
    return passed < interval ? interval - passed : 0;
}

void InitImageDrawParam(KImageDrawParam& record) {
    std::memset(&record, 0, sizeof(record));
    record.alpha = 255;
}

int AdvanceImageFrame(KImageDrawParam& record) {
    uint32_t now = g_uUiCurrentTime;
    if (record.frameCount >= 2) {
        if (now - record.lastStep >= static_cast<uint32_t>(record.interval)) {
            record.frame = static_cast<int16_t>(record.frame + 1);
            record.lastStep += static_cast<uint32_t>(record.interval);
            // The negative test catches the int16_t wrap past 32767. Going back to 0 also drops
            // any backlog.
            if (record.frame >= record.frameCount || record.frame < 0) {
                record.frame = 0;
                record.lastStep = now;
                return 1;
            }
        }
        return 0;
    }
    if (record.frameCount == 1) return 0;
    KImageInfo info{};
    iRepresentShell* shell = UiRepresent();
    if (shell && shell->GetImageInfo(record.name, &info, record.type) && info.frames > 0) {
        record.frameCount = info.frames;
        record.interval = info.interval < 0 ? 0 : info.interval;
        record.lastStep = now;
    } else {
        // A failed lookup is stored as a single frame, so later calls do not repeat it.
        record.frameCount = 1;
    }
    return 0;
}
