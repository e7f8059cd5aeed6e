// The scene's camera and view operations: focus and its mover, free view,
// view size, screen to map, map information and the shell's scene actions.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ShellIdHandlers.h"
#include "npc/Npc.h"
#include "represent/iRepresentShell.h"
#include "scene/KObjectPaint.h"
#include "scene/KScenePlaceC.h"
#include "core/ShellRows.h"

namespace {

int g_FocusCopyX = 0, g_FocusCopyY = 0;

}  // namespace

void g_GetSceneFocusCopy(int* x, int* y) {
    if (x) *x = g_FocusCopyX;
    if (y) *y = g_FocusCopyY;
}

void KScenePlaceC::MoverPosition(int* x, int* y, int* h) const {
    const Mover& m = m_Mover;
    // A target of (0, 0) means no focus is set, the state ClearFocus leaves.
    if (m.toX == 0 && m.toY == 0) {
        *x = *y = *h = 0;
        return;
    }
    const uint32_t elapsed = Now() - m.stamp;
    // One step takes 1/18 second, about 56 ms: 28 ms after the stamp a move from 100 to 200 stands
    // at 150. A stamp later than now wraps to a negative difference and holds the start.
    double t = elapsed * 18.0 / 1000.0;
    if (static_cast<int32_t>(elapsed) < 0) t = 0;
    if (t > 1) t = 1;
    *x = m.fromX + static_cast<int>((m.toX - m.fromX) * t);
    *y = m.fromY + static_cast<int>((m.toY - m.fromY) * t);
    *h = m.fromH + static_cast<int>((m.toH - m.fromH) * t);
}

void KScenePlaceC::SetFocus(int x, int y, int height) {
    if (!m_bStarted || !m_szMapPath[0]) return;
    // In free view the caller's point is only remembered as the player's place and the camera
    // stays; ScrollView drops the flag for a moment to get past this.
    if (m_bFreeView) {
        m_nPlayerX = x;
        m_nPlayerY = y;
        return;
    }
    Mover& m = m_Mover;
    // The same target again must not renew the stamp, or the running move would start over.
    if (m.toX == x && m.toY == y && m.toH == height) return;
    const int64_t dx = int64_t{x} - m.toX, dy = int64_t{y} - m.toY;
    // With autoCamera a step under 32 units on both axes glides from the place reached so far,
    // which has to be read before the target is overwritten. A longer step jumps, start and target
    // being the same.
    if (m_Env.autoCamera && dx > -32 && dx < 32 && dy > -32 && dy < 32) {
        MoverPosition(&m.fromX, &m.fromY, &m.fromH);
    } else {
        m.fromX = x;
        m.fromY = y;
        m.fromH = height;
    }
    m.toX = x;
    m.toY = y;
    m.toH = height;
    m_nFocusX = m.fromX;
    m_nFocusY = m.fromY;
    m.stamp = Now();
}

void KScenePlaceC::FollowFocus() {
    int x, y, h;
    MoverPosition(&x, &y, &h);
    if (m_bFreeView) {
        m_nPlayerX = x;
        m_nPlayerY = y;
        return;
    }
    if (Shell()) Shell()->SetCamera(x + 130, y, 0);
    const int w = m_View.right - m_View.left, hh = m_View.bottom - m_View.top;
    m_View.left = x - m_nHalfWidth;
    m_View.top = y - m_nHeightMargin;
    m_View.right = m_View.left + w;
    m_View.bottom = m_View.top + hh;
    g_FocusCopyX = x;
    g_FocusCopyY = y;
    // The little map alone adds the scroll offset; the camera stays on the focus.
    m_MiniMap.SetFocus(Shell(), x + m_nScrollX, y + m_nScrollY);
}

void KScenePlaceC::GetFocusPosition(int* x, int* y, int* height) const {
    if (x) *x = m_nFocusX;
    if (y) *y = m_nFocusY;
    if (height) *height = 0;
}

void KScenePlaceC::ClearFocus() {
    m_nFocusX = m_nFocusY = 0;
    m_Mover = Mover{};
}

// Entering free view turns the old scroll offset into the first camera move; leaving turns the
// focus's distance from the player back into the offset: player 1000 and focus 1300 give 300. The
// flag must be cleared before SetFocus, which would otherwise only store the point.
void KScenePlaceC::SetFreeView(int on) {
    const bool want = on != 0;
    if (want == m_bFreeView) return;
    if (want) {
        m_nPlayerX = m_nFocusX;
        m_nPlayerY = m_nFocusY;
        const int sx = m_nScrollX, sy = m_nScrollY;
        m_nScrollX = m_nScrollY = 0;
        m_bFreeView = true;
        ScrollView(sx, sy);
    } else {
        m_nScrollX = m_nFocusX - m_nPlayerX;
        m_nScrollY = m_nFocusY - m_nPlayerY;
        m_bFreeView = false;
        SetFocus(m_nPlayerX, m_nPlayerY, 0);
    }
}

// Outside free view the offset moves only the little map. In free view it moves the camera,
// measured from the player's stored place.
void KScenePlaceC::ScrollView(int dx, int dy) {
    if (!m_bFreeView) {
        m_nScrollX = dx;
        m_nScrollY = dy;
        m_MiniMap.SetFocus(Shell(), m_nFocusX + dx, m_nFocusY + dy);
        return;
    }
    m_bFreeView = false;
    SetFocus(m_nPlayerX + dx, m_nPlayerY + dy, 0);
    m_bFreeView = true;
}

void KScenePlaceC::SetViewSize(int width, int height) {
    // The view is centred on the focus with a margin around the screen: 800 x 600 gives half sizes
    // 540 and 1000 and a view of 1080 x 2000 units. Heights double because a screen row is two map
    // units.
    m_nHalfWidth = width / 2 + 140;
    m_nHeightMargin = height + 400;
    m_View.right = m_View.left + width + 280;
    m_View.bottom = m_View.top + 2 * height + 800;
    m_Weather.SetView(width, height);
}

// Without a shell the margins of 140 and 400 are added back and rows count double. Height 100
// shifts by 88700 >> 10 = 86 rows, so y 50 becomes top + (86 + 50) * 2 + 400 = top + 672.
void KScenePlaceC::ScreenToMap(int* x, int* y, int height) {
    if (!x || !y) return;
    if (Shell()) {
        Shell()->ScreenToWorld(x, y, height);
        return;
    }
    *x = *x + m_View.left + 140;
    *y = m_View.top + (((height * 887) >> 10) + *y) * 2 + 400;
}

int KScenePlaceC::GetMapInfo(char* name, int nameSize, int* mapId, int* x, int* y) const {
    if (name && nameSize > 0) {
        // Asked for every tick: a plain bounded copy, cut to the space given.
        const size_t n = strnlen(m_szMapName, std::min(sizeof(m_szMapName), static_cast<size_t>(nameSize) - 1));
        // At most nameSize - 1 characters are taken, which leaves room for the null; a size of 1
        // gives an empty name.
        std::memcpy(name, m_szMapName, n);
        name[n] = '\0';
    }
    if (mapId) *mapId = m_nMapId.load();
    if (x) *x = m_nFocusX / 32;
    if (y) *y = m_nFocusY / 64;
    return 1;
}

// ---- the shell's scene actions, one per id (core/CoreSceneList.inc); the map
// information is the world operations' (shell/KShellWorldOps.cpp)

namespace {

int MapViewInfo(void* record, int) { return g_ScenePlace.GetMapViewInfo(static_cast<int32_t*>(record)); }
int SetLittleMapShow(int flags, int size) {
    g_ScenePlace.SetLittleMapShow(flags, size);
    return 1;
}
int PaintLittleMap(int x, int y) {
    g_ScenePlace.PaintLittleMap(x, y);
    return 1;
}
int ScrollView(int dx, int dy) {
    g_ScenePlace.ScrollView(dx, dy);
    return 1;
}
int SetFocus(int x, int y) {
    g_ScenePlace.SetFocus(x, y, 0);
    return 1;
}
int SetFreeView(int, int on) {
    g_ScenePlace.SetFreeView(on);
    return 1;
}
int MapRect(int32_t* record, int) { return g_ScenePlace.GetMapRectCells(record); }
int MapId(int, int) { return g_ScenePlace.GetMapId(); }
int LittleMapFocus(int x, int y) { return g_ScenePlace.SetLittleMapFocus(x, y); }
// The view and the windows over it, for what is drawn over the characters.
int ScreenCover(const int32_t* rects, int count) {
    g_SetOverheadScreen(rects, count);
    return rects ? 1 : 0;
}

}  // namespace

void RegisterSceneShellRows() {
    RegisterShellRow<ShellRow::Scene::MapViewInfo, MapViewInfo>();
    RegisterShellRow<ShellRow::Scene::SetLittleMapShow, SetLittleMapShow>();
    RegisterShellRow<ShellRow::Scene::PaintLittleMap, PaintLittleMap>();
    RegisterShellRow<ShellRow::Scene::ScrollView, ScrollView>();
    RegisterShellRow<ShellRow::Scene::SetFocus, SetFocus>();
    RegisterShellRow<ShellRow::Scene::SetFreeView, SetFreeView>();
    RegisterShellRow<ShellRow::Scene::MapRect, MapRect>();
    RegisterShellRow<ShellRow::Scene::Scene8, MapId>();
    RegisterShellRow<ShellRow::Scene::LittleMapFocus, LittleMapFocus>();
    RegisterShellRow<ShellRow::Scene::ScreenCover, ScreenCover>();
}

// ---- the little map

void KScenePlaceC::SetLittleMapShow(int flags, int size) {
    // The flags go first, because SetSize runs SetFocus, which reads them. The low word is the
    // width and the high word the height: 0x00800100 means 256 x 128. Flags of 0 leave the size
    // alone.
    m_MiniMap.SetShowFlags(Shell(), flags);
    if (flags) m_MiniMap.SetSize(Shell(), size & 0xFFFF, (size >> 16) & 0xFFFF);
}

void KScenePlaceC::PaintLittleMap(int x, int y) { m_MiniMap.Paint(Shell(), x, y, m_bMapSettingsRead); }

int KScenePlaceC::SetLittleMapFocus(int x, int y) {
    // Moves the little map only; the next FollowFocus outside free view puts it back on the
    // scene's focus and scroll.
    m_MiniMap.SetFocus(Shell(), x, y);
    return 1;
}

// {16, 32, left, top, right, bottom, focus x, focus y, scroll x, scroll y}
int KScenePlaceC::GetMapViewInfo(int32_t* record) {
    int l, t, r, b;
    const int answer = m_MiniMap.GetPictureRect(&l, &t, &r, &b);
    if (!record) return answer;
    record[0] = 16;
    record[1] = 32;
    // The picture's rectangle is drawn in by a whole view on each side. Where that leaves nothing,
    // as before the picture is decoded, right and bottom are raised to left and top.
    record[2] = l + 2 * m_nHalfWidth;
    record[3] = t + 2 * m_nHeightMargin;
    record[4] = std::max(r - 2 * m_nHalfWidth, record[2]);
    record[5] = std::max(b - 2 * m_nHeightMargin, record[3]);
    if (m_bFreeView) {
        record[6] = m_nPlayerX;
        record[7] = m_nPlayerY;
        record[8] = m_nFocusX - m_nPlayerX;
        record[9] = m_nFocusY - m_nPlayerY;
    } else {
        record[6] = m_nFocusX;
        record[7] = m_nFocusY;
        record[8] = m_nScrollX;
        record[9] = m_nScrollY;
    }
    return answer;
}

// Words 2 and 3: the picture's origin; words 6 and 7: the focus; in pixels.
int KScenePlaceC::GetMapRectCells(int32_t* record) {
    if (!record) return 0;
    // Words 0, 1, 4 and 5 keep what the caller had in them.
    record[2] = m_MiniMap.OriginX() / 16;
    record[3] = m_MiniMap.OriginY() / 32;
    record[6] = m_MiniMap.FocusX() / 16;
    record[7] = m_MiniMap.FocusY() / 32;
    return 1;
}
