/*
 * Draws a filled screen rectangle by sending a single record to the presentation shell, its far
 * corner computed as position plus size.
 */
#include "ui/WndDrawRecords.h"

#include "ui/UiServices.h"

void FillScreenAlphaRect(int x, int y, int width, int height, uint32_t color, bool always) {
    iRepresentShell* shell = UiRepresent();
    if (!shell || (!color && !always) || width <= 0 || height <= 0) return;
    KDrawAlphaRect r{};
    r.x1 = x;
    r.y1 = y;
    r.x2 = x + width;
    r.y2 = y + height;
    r.z1 = r.z2 = REPRESENT_SCREEN_Z;
    r.color = DrawColorFromWord(color);
    shell->DrawBatch(1, &r, DRAW_KIND_ALPHA_RECTS, 1);
}
