/*
 * Keeps window creators in a table searched by class name, and works out where popups go.
 * Registration looks a name up before appending it, and creation goes through the same lookup, so
 * a class has to be registered before a window of it can be made. The two placement functions do
 * not touch the table: they compute in local variables and write x and y back at the end.
 */
#include "ui/KWndClassRegistry.h"

#include <cstring>

#include "ui/KWndRoot.h"

namespace {
KWndClassRegistry g_Registry;
constexpr int kChatDockWidth = 260;
constexpr int kCursorHeight = 32;
constexpr int kBesideGap = 2;  // between a control and a popup beside it
}  // namespace

KWndClassRegistry& GetWindowClassRegistry() { return g_Registry; }

int KWndClassRegistry::RegisterWindowClass(const TWndClassInfo& info) {
    // The lookup needs a terminated name, so 32 bytes without a zero are compared, and then
    // stored, as their first 31.
    char name[sizeof(info.szClassName)];
    std::memcpy(name, info.szClassName, sizeof(name));
    name[sizeof(name) - 1] = 0;
    if (m_nCount >= MAX_USED || FindWindowClass(name)) return 0;
    m_Entries[m_nCount] = info;
    m_Entries[m_nCount].szClassName[sizeof(info.szClassName) - 1] = 0;
    return ++m_nCount;
}

const TWndClassInfo* KWndClassRegistry::FindWindowClass(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < m_nCount; ++i)
        if (std::strncmp(m_Entries[i].szClassName, name, sizeof(m_Entries[i].szClassName)) == 0 &&
            std::strlen(name) < sizeof(m_Entries[i].szClassName))
            return &m_Entries[i];
    return nullptr;
}

KWndWindow* KWndClassRegistry::CreateWindowByClass(const char* name) const {
    const TWndClassInfo* e = FindWindowClass(name);
    return e && e->pCreator ? e->pCreator() : nullptr;
}

void ClampPopupPosition(int* x, int* y, int width, int height, bool atGivenPoint, bool exactPoint, int screenWidth,
                        int screenHeight, bool keepClearOfChatDock) {
    if (!x || !y) return;
    if (!atGivenPoint) {
        WndRoot_GetCursorPos(x, y);
    }
    if (screenWidth == -1 || screenHeight == -1) {
        WndRoot_GetScreenSize(&screenWidth, &screenHeight);
    }
    const int limit = keepClearOfChatDock ? screenWidth - kChatDockWidth : screenWidth;
    // With a 800-pixel screen and the dock kept clear the limit is 540: a 200-wide popup at x 500
    // starts at 400, would end at 600, and moves to 340.
    int px = *x - width / 2;
    if (px + width > limit) px = limit - width;
    if (px < 0) px = 0;
    int py = *y;
    const int threshold = exactPoint ? screenHeight / 2 : (screenHeight - kCursorHeight) / 2;
    if (py > threshold) py -= height;
    else if (!exactPoint) py += kCursorHeight;
    // The bottom edge is fitted first and the top last, so a popup taller than the screen starts
    // at row 0.
    if (py + height > screenHeight) py = screenHeight - height;
    if (py < 0) py = 0;
    *x = px;
    *y = py;
}

void PlacePopupBeside(int* x, int* y, int width, int height, int left, int top, int right, int bottom,
                      int screenWidth, int screenHeight, bool keepClearOfChatDock) {
    if (!x || !y) return;
    if (screenWidth == -1 || screenHeight == -1) WndRoot_GetScreenSize(&screenWidth, &screenHeight);
    const int limit = keepClearOfChatDock ? screenWidth - kChatDockWidth : screenWidth;
    int px = left + (right - left) / 2 - width / 2;
    if (px + width > limit) px = limit - width;
    if (px < 0) px = 0;
    const int above = top - kBesideGap - height;
    const int below = bottom + kBesideGap;
    const bool aboveFits = above >= 0;
    const bool belowFits = below + height <= screenHeight;
    const bool lowerHalf = top + (bottom - top) / 2 > screenHeight / 2;
    int py = 0;
    // When neither side has room the preferred one is kept, and the limits below push the popup
    // back onto the screen.
    if (lowerHalf) py = aboveFits || !belowFits ? above : below;
    else py = belowFits || !aboveFits ? below : above;
    if (py + height > screenHeight) py = screenHeight - height;
    if (py < 0) py = 0;
    *x = px;
    *y = py;
}
