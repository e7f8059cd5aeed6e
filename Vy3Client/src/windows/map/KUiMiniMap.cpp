/*
 * Switches the map display between its modes, lays the mini-map window out for the mode, paints
 * the flag and guide line over the little map, and turns mouse presses into flag positions and
 * scrolling. Mode, flag, drag bits and return deadline sit in the one State() record, so they
 * survive the window being destroyed and created again. SetMode stores the mode before it opens
 * the window, because LoadScheme picks the layout file from it. The layout gives the map
 * rectangle, which painting and presses combine with the core's MapRect record to convert between
 * screen and mini-map pixels. A right drag runs from WndProc through DragScroll to EndDrag, and
 * Pulse later calls ResetView.
 */
#include "windows/map/KUiMiniMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"
#include "windows/hud/KUiHudShared.h"
#include "windows/map/KUiMapWindows.h"
#include "windows/map/KUiQueryPath.h"
#include "windows/map/KUiSetMapFlagPos.h"

namespace {

// Auto-play option behind HideSetting.
constexpr int kAutoAiOption19 = 19;
// "Sinh lực thú nuôi quá thấp, không thể ẩn!", "Đóng".
constexpr const char* kPetTooWeak =
    "Sinh l\xF9""c th\xF3"" nu\xAB""i qu\xB8"" th\xCA""p, kh\xAB""ng th\xD3"" \xC8""n!";
constexpr const char* kClose = "\xA7""\xE3""ng";

// Positions the world library answers are kept within this range, so that
// the sums and products below stay in range.
constexpr int kMaxMapPixel = 1 << 22;

bool InRange(int64_t v) { return v >= -kMaxMapPixel && v <= kMaxMapPixel; }

// SACT_MAP_RECT: {_, _, map left, map top, _, _, centre x, centre y}, in
// mini-map pixels.
struct MapRect {
    int left = 0, top = 0, cx = 0, cy = 0;
};
// Fills out only on success; without a core, with a failed call or with a value out of range it
// returns false and leaves out as it was. cx and cy are the mini-map pixel that belongs at the
// middle of the map rectangle.
bool ReadMapRect(MapRect& out) {
    if (!App().HasCore()) return false;
    int32_t record[8] = {};
    if (!CoreScene::MapRect(App().Core(), record, 0)) return false;
    // Only the four slots that are copied out need the range check.
    for (int i : {2, 3, 6, 7})
        if (!InRange(record[i])) return false;
    out = {record[2], record[3], record[6], record[7]};
    return true;
}

// SACT_MAP_VIEW_INFO: {scale x, scale y, min x, min y, max x, max y, focus x,
// focus y, offset x, offset y}, in map units.
struct MapView {
    int32_t scaleX, scaleY, minX, minY, maxX, maxY, focusX, focusY, offsetX, offsetY;
};
// The core fills the struct through its address, so it must stay ten packed 32-bit values in this
// order.
static_assert(sizeof(MapView) == 40);
// Leaves out untouched on failure. DragScroll relies on what is checked here: positive scales of
// at most 1024 and a minimum not above the maximum on both axes.
bool ReadMapView(MapView& out) {
    if (!App().HasCore()) return false;
    MapView v{};
    if (!CoreScene::MapViewInfo(App().Core(), &v, 0)) return false;
    if (v.scaleX <= 0 || v.scaleY <= 0 || v.scaleX > 1024 || v.scaleY > 1024) return false;
    if (v.minX > v.maxX || v.minY > v.maxY) return false;
    out = v;
    return true;
}

// Limits to plus or minus 2^30, which leaves headroom for adding the result to another coordinate
// in an int.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30));
}

// One axis of MiniMapEntryDistance: how far along a line of length len the coordinate v, changing
// by d over the whole line, comes into 0..size. For v = -30, d = 60, len = 100 it gives 30 * 100 /
// 60 = 50.
int Axis(int64_t v, int64_t len, int64_t d, int64_t size) {
    if (v < 0) {
        const int64_t a = -v;
        // The whole line is too short to reach the edge, or runs away from it. Past this test d is
        // at least a, which is above 0, so the division is valid and the result is not above len.
        if (d < a) return -1;
        return static_cast<int>(a * len / d);
    }
    // The mirrored case beyond the far edge: v = 130, size = 100, d = -60, len = 100 also gives
    // 50.
    if (v > size) {
        const int64_t a = v - size;
        if (-d < a) return -1;
        return static_cast<int>(a * len / -d);
    }
    return 0;
}

void SchemeFolder(char (&folder)[128]) { UiCurrentSchemeFolder(folder, sizeof(folder)); }

}  // namespace

// Hands clicks and presses up to the mini-map, which holds the handler table and the drag state.
// Mouse moves are not handed up; during a drag the mini-map has the capture itself.
int KUiMiniMapPanel::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
    case WND_NOTIFY_CLICK:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, uParam, nParam) : 0;
    default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

// The line is within both axis ranges only after the later of the two entries, hence the maximum.
// A line that passes a corner outside still gets a distance here; DrawFlagAndGuide sorts that case
// out by comparing the distances from both ends.
int MiniMapEntryDistance(int x, int y, int len, int dx, int dy, int width, int height) {
    const int ax = Axis(x, len, dx, width);
    const int ay = Axis(y, len, dy, height);
    if (ax < 0 || ay < 0) return -1;
    return std::max(ax, ay);
}

// Built on first use and kept until the program ends, so callers may use it while no window
// exists.
KMiniMapState& KUiMiniMap::State() {
    static KMiniMapState s_State;
    return s_State;
}

// ------------------------------------------------------------------ modes

void KUiMiniMap::SetMode(int mode) {
    KMiniMapState& s = State();
    // Keeps the last mode other than the world map. The kClosed case below reads it, so it must be
    // stored before the mode is overwritten.
    if (s.mode != KMiniMapState::kWorld) s.modeBeforeWorld = s.mode;
    s.mode = mode;
    switch (mode) {
    case KMiniMapState::kSmall:
    case KMiniMapState::kBig: OpenWindow(); break;
    case KMiniMapState::kWorld:
        // The world map takes the mini-map's place. Closing it calls SwitchMode, which finds
        // kWorld and goes to the small map.
        DestroyWindow();
        KUiWorldmap::OpenWindow();
        break;
    case KMiniMapState::kClosed:
        // Closing from the small map leaves the strip; closing from the big map destroys the
        // window. Closing again while the strip shows also destroys it, since the previous mode is
        // then kClosed.
        if (s.modeBeforeWorld == KMiniMapState::kSmall) Minimize();
        else DestroyWindow();
        break;
    default: break;
    }
}

// Steps small, big, closed and back to small; from the world map or kNone it goes to small.
void KUiMiniMap::SwitchMode() {
    switch (State().mode) {
    case KMiniMapState::kSmall: SetMode(KMiniMapState::kBig); break;
    case KMiniMapState::kBig: SetMode(KMiniMapState::kClosed); break;
    case KMiniMapState::kWorld:
    case KMiniMapState::kNone:
    case KMiniMapState::kClosed: SetMode(KMiniMapState::kSmall); break;
    default: break;
    }
}

// Needs State().mode set beforehand, because LoadScheme chooses the small or big layout by it.
// Returns null when the window can't be created.
KUiMiniMap* KUiMiniMap::OpenWindow() {
    KUiMiniMap* w = Create();
    if (!w) return nullptr;
    PlayUiSound(0);
    char folder[128];
    SchemeFolder(folder);
    LoadScheme(folder);
    w->m_MinSize.CheckButton(false);
    w->UpdateData();
    w->Show();
    // Minimize hides both panels, so a window coming back from the strip needs them shown again.
    w->m_MiniMap.Show();
    w->m_AddOns.Show();
    w->BringToTop();
    return w;
}

// Tells by 1 or 0 whether the window exists after the switch to the small map.
int KUiMiniMap::OpenWith() {
    SetMode(KMiniMapState::kSmall);
    return Existing() ? 1 : 0;
}

void KUiMiniMap::CloseWindow(bool destroy) {
    if (destroy) DestroyWindow();
    else if (KUiMiniMap* w = Existing()) w->Hide();
}

// Shrinks the window to its strip instead of destroying it: the two panels go, while the title,
// the scene texts and the size button are not hidden here.
void KUiMiniMap::Minimize() {
    KUiMiniMap* w = Existing();
    if (!w) return;
    KUiSetMapFlagPos::CloseWindow(false);
    // EndDrag has to come before ResetView: it releases the mouse capture only while kDragging is
    // set, and ResetView clears that bit. ResetView also clears the pending return that EndDrag
    // has just started.
    w->EndDrag();
    w->ResetView();
    CoreScene::SetLittleMapShow(App().Core(), 0, 0);
    w->m_MiniMap.Hide();
    w->m_AddOns.Hide();
    State().mode = KMiniMapState::kClosed;
    w->SetSize(kStripWidth, kStripHeight);
}

// Ends the drag and resets the view in the same order as Minimize, while the window still exists
// to release its capture. The mode is left to the caller.
void KUiMiniMap::DestroyWindow() {
    KUiMiniMap* w = Existing();
    if (!w) return;
    KUiSetMapFlagPos::CloseWindow(true);
    w->EndDrag();
    w->ResetView();
    CoreScene::SetLittleMapShow(App().Core(), 0, 0);
    KUiSingleton<KUiMiniMap>::CloseWindow(true);
}

// ----------------------------------------------------------------- layout

const KUiControlTable<KUiMiniMap> KUiMiniMap::kControls = {
    {"TitleImage", UI_MEMBER(KUiMiniMap, m_Title), "KWndImage"},
    {"MinSizeBtn", UI_MEMBER(KUiMiniMap, m_MinSize), "KWndButton"},
    {"SceneName", UI_MEMBER(KUiMiniMap, m_SceneName), "KWndText32"},
    {"ScenePos", UI_MEMBER(KUiMiniMap, m_ScenePos), "KWndText32"},
    {"AddOns", UI_MEMBER(KUiMiniMap, m_AddOns), "KUiMiniMapPanel"},
    {"MiniMap", UI_MEMBER(KUiMiniMap, m_MiniMap), "KUiMiniMapPanel"},
    {"BtnUp", UI_MEMBER(KUiMiniMap, m_BtnUp), "KWndButton"},
    {"BtnDown", UI_MEMBER(KUiMiniMap, m_BtnDown), "KWndButton"},
    {"BtnLeft", UI_MEMBER(KUiMiniMap, m_BtnLeft), "KWndButton"},
    {"BtnRight", UI_MEMBER(KUiMiniMap, m_BtnRight), "KWndButton"},
    {"Communication", UI_MEMBER(KUiMiniMap, m_Communication), "KWndButton", UI_MEMBER(KUiMiniMap, m_AddOns)},
    {"HidePet", UI_MEMBER(KUiMiniMap, m_HidePet), "KWndButton", UI_MEMBER(KUiMiniMap, m_AddOns)},
    {"HideBuff", UI_MEMBER(KUiMiniMap, m_HideBuff), "KWndButton", UI_MEMBER(KUiMiniMap, m_AddOns)},
    {"AuctionBtn", UI_MEMBER(KUiMiniMap, m_Auction), "KWndButton", UI_MEMBER(KUiMiniMap, m_AddOns)},
    {"SwitchBtn", UI_MEMBER(KUiMiniMap, m_Switch), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"WorldMapBtn", UI_MEMBER(KUiMiniMap, m_WorldMap), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"BtnFlag", UI_MEMBER(KUiMiniMap, m_Flag), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"BtnQuery", UI_MEMBER(KUiMiniMap, m_Query), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"HideSetting", UI_MEMBER(KUiMiniMap, m_HideSetting), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"Topten", UI_MEMBER(KUiMiniMap, m_Topten), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
    {"AutoAIBtn", UI_MEMBER(KUiMiniMap, m_AutoAI), "KWndButton", UI_MEMBER(KUiMiniMap, m_MiniMap)},
};

// Lays out an existing window again from the given folder; without a window or folder it does
// nothing.
void KUiMiniMap::LoadScheme(const char* folder) {
    KUiMiniMap* w = Existing();
    if (!w || !folder) return;
    const int mode = State().mode;
    const char* file = kSchemeFile;
    // While closed, the small layout is used and the flag position window is not opened. Modes
    // other than small and closed use the big layout.
    if (mode != KMiniMapState::kClosed) {
        KUiSetMapFlagPos::OpenWindow();
        KUiSetMapFlagPos::PlaceForMapMode(mode != KMiniMapState::kSmall);
        if (mode != KMiniMapState::kSmall) file = kBigSchemeFile;
    }
    // A changed map rectangle has to reach the core. A visible window sends it here, a hidden one
    // when Show runs.
    if (LoadWindowScheme(*w, kControls, folder, file) && w->IsVisible()) w->ShowLittleMap();
}

// Takes from the scheme what the control table doesn't cover: the map rectangle and the flag's
// sprite.
void KUiMiniMap::OnSchemeLoaded(IIniFile& ini) {
    m_bSceneShown = false;  // the scheme's texts
    for (KWndButton* b : {&m_BtnUp, &m_BtnDown, &m_BtnLeft, &m_BtnRight}) b->Hide();
    int v[4] = {};
    const char* keys[4] = {"Left", "Top", "Width", "Height"};
    // A missing key counts as 0, so a scheme without a MapRect section gives an empty map
    // rectangle.
    for (int i = 0; i < 4; ++i)
        if (!ini.GetInteger("MapRect", keys[i], 0, &v[i])) v[i] = 0;
    m_MapLeft = WndClampPos(v[0]);
    m_MapTop = WndClampPos(v[1]);
    // The world library takes sizes up to 768.
    m_MapWidth = std::clamp(v[2], 0, 768);
    m_MapHeight = std::clamp(v[3], 0, 768);
    InitImageDrawParam(m_FlagImage);
    char image[128] = {};
    ini.GetString("BtnFlag", "FlagImage", "", image, sizeof(image));
    image[sizeof(image) - 1] = '\0';
    // Cuts the name to the field's size and keeps it terminated. An empty name makes
    // DrawFlagSprite draw nothing.
    std::snprintf(m_FlagImage.name, sizeof(m_FlagImage.name), "%s", image);
    m_FlagImage.type = IMAGE_TYPE_SPRITE;
    m_FlagImage.flags = DRAW_FLAG_CENTRED;
    m_FlagImage.alpha = 255;
    m_FlagImage.frame = 0;
}

// Packs the size into one value, width in the low 16 bits and height above: 128 x 128 becomes 128
// + 128 * 65536 = 8388736. The limit of 768 set in OnSchemeLoaded keeps the width out of the
// height's bits.
void KUiMiniMap::ShowLittleMap() {
    CoreScene::SetLittleMapShow(App().Core(), 7, m_MapWidth | (m_MapHeight << 16));
}

void KUiMiniMap::Show() {
    KWndImage::Show();
    ShowLittleMap();
}

void KUiMiniMap::Hide() {
    KWndImage::Hide();
    CoreScene::SetLittleMapShow(App().Core(), 0, 0);
}

// These buttons stand for hiding, so each is checked while its bar is not visible.
void KUiMiniMap::UpdateData() {
    m_HideBuff.CheckButton(!UiWindowIsVisible(UiWindowId::KUiBuffBar));
    m_HidePet.CheckButton(!UiWindowIsVisible(UiWindowId::KUiPetControlBar));
}

// ----------------------------------------------------------- flag and scene

void KUiMiniMap::SetFlagPos(int x, int y, bool fromWorld) {
    KMiniMapState& s = State();
    if (x < 0 || y < 0) {
        s.flagX = s.flagY = -1;
        return;
    }
    // The 64-bit product can't overflow before it is cut to kMaxMapPixel.
    const int64_t fx = fromWorld ? int64_t{x} / 16 : int64_t{x} * 16;
    const int64_t fy = fromWorld ? int64_t{y} / 32 : int64_t{y} * 16;
    s.flagX = static_cast<int>(std::min<int64_t>(fx, kMaxMapPixel));
    s.flagY = static_cast<int>(std::min<int64_t>(fy, kMaxMapPixel));
}

void KUiMiniMap::MoveToFlag() {
    const KMiniMapState& s = State();
    if (!App().HasCore() || s.flagX == -1 || s.flagY == -1) return;
    CoreScene::AutoPath(App().Core(), s.flagX, s.flagY);
}

// The flag's pixels belong to one map, so a new id drops the flag while the window exists.
// Repeated calls with the same id change nothing.
void KUiMiniMap::SetScene(int mapId) {
    KMiniMapState& s = State();
    if (mapId == s.lastMapId) return;
    s.lastMapId = mapId;
    if (Existing()) s.flagX = s.flagY = -1;
}

void KUiMiniMap::SetScenePos(const KUiMapInfo* info) {
    KUiMiniMap* w = Existing();
    if (!w || !info) return;
    // The copy gets its own terminator, so a name that fills the whole field can't be read past
    // its end.
    char name[sizeof(info->szName)];
    std::memcpy(name, info->szName, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    const int x = info->nFocusX / 8, y = info->nFocusY / 8;
    // The bar tells the place every tick: the texts are set again only when
    // it moved or the scene changed.
    if (w->m_bSceneShown && x == w->m_ShownX && y == w->m_ShownY && w->m_ShownScene == name) return;
    w->m_SceneName.SetText(name);
    w->m_ShownX = x;
    w->m_ShownY = y;
    w->m_ScenePos.SetFractionText(w->m_ShownX, w->m_ShownY, '/');
    w->m_ShownScene = name;
    // Texts are set only while there is a presentation to measure them.
    w->m_bSceneShown = UiRepresent() != nullptr;
}

// Takes a window-relative point. r.left and r.top cancel out, so the flag is the offset in the map
// rectangle plus r.cx minus half the width: 100 pixels in, with width 128 and cx 1000, gives 1036.
// If the rectangle can't be read the flag stays as it was.
void KUiMiniMap::SetFlagAtPoint(int x, int y) {
    if (!App().HasCore()) return;
    int px = x - m_MapLeft, py = y - m_MapTop;
    MapRect r;
    if (!ReadMapRect(r)) return;
    px += r.cx - m_MapWidth / 2 - r.left;
    py += r.cy - m_MapHeight / 2 - r.top;
    KMiniMapState& s = State();
    s.flagX = r.left + px;
    s.flagY = r.top + py;
    KUiSetMapFlagPos::SetFlagPosition(s.flagX, s.flagY);
}

// ---------------------------------------------------------------- painting

void KUiMiniMap::DrawFlagSprite(int x, int y) {
    iRepresentShell* shell = UiRepresent();
    if (!shell || !m_FlagImage.name[0]) return;
    KDrawImage image = m_FlagImage;
    image.x = x;
    image.y = y;
    image.z = 0;
    shell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 1);
}

void KUiMiniMap::DrawCoords(int spriteX, int spriteY, int valueX, int valueY) {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%d,%d", valueX, valueY);
    // snprintf returns the length the text would have had, which may exceed the buffer, or a
    // negative value on error; the clamp brings it to 0..15.
    const int len = std::clamp(n, 0, static_cast<int>(sizeof(text)) - 1);
    // Starts three pixels further left per character to centre the text over the sprite: "200,180"
    // has 7 characters and starts 21 pixels to the left.
    shell->DrawPlainText(12, text, len, spriteX - 3 * len, spriteY - 12, 0x00FF00, 0, REPRESENT_SCREEN_Z, 0);
}

// Uses the same conversion as SetFlagAtPoint, after taking off the window's screen position, so
// the numbers are those the flag would show if placed at the cursor.
void KUiMiniMap::DrawCursorCoords(int cursorX, int cursorY) {
    MapRect r;
    if (!ReadMapRect(r)) return;
    const int px = cursorX - m_nAbsoluteLeft - m_MapLeft + r.cx - m_MapWidth / 2 - r.left;
    const int py = cursorY - m_nAbsoluteTop - m_MapTop + r.cy - m_MapHeight / 2 - r.top;
    DrawCoords(cursorX, cursorY - 12, (r.left + px) / 16, (r.top + py) / 16);
}

// Works relative to the corner of the map rectangle: finds where the line from player to flag
// enters it from each end, draws the flag if it lies inside, then the part of the line between the
// two entries.
void KUiMiniMap::DrawFlagAndGuide() {
    const KMiniMapState& s = State();
    if (s.flagX == -1 || s.flagY == -1) return;
    MapRect r;
    if (!ReadMapRect(r)) return;
    int32_t playerX = 0, playerY = 0;
    if (App().HasCore())
        CoreAction::GetPlayerPos(App().Core(), &playerX,
                               &playerY);
    const int64_t hw = m_MapWidth / 2, hh = m_MapHeight / 2;
    // World units go to mini-map pixels by the same 16 and 32 as in SetFlagPos, then to an offset
    // in the rectangle. The clamp keeps the squares below within 64 bits.
    const int64_t sx0 = std::clamp<int64_t>(playerX / 16 - r.cx + hw, -kMaxMapPixel, kMaxMapPixel);
    const int64_t sy0 = std::clamp<int64_t>(playerY / 32 - r.cy + hh, -kMaxMapPixel, kMaxMapPixel);
    const int64_t fx0 = s.flagX - r.cx + hw, fy0 = s.flagY - r.cy + hh;
    const int64_t dx = fx0 - sx0, dy = fy0 - sy0;
    const int len = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    int sx = static_cast<int>(sx0), sy = static_cast<int>(sy0), fx = static_cast<int>(fx0), fy = static_cast<int>(fy0);
    const int t = MiniMapEntryDistance(sx, sy, len, static_cast<int>(dx), static_cast<int>(dy), m_MapWidth, m_MapHeight);
    // A negative t means player and flag lie beyond the same edge, so a flag inside the rectangle
    // is never skipped. It also rules out a negative u afterwards.
    if (t < 0) return;
    const int u = MiniMapEntryDistance(fx, fy, len, static_cast<int>(-dx), static_cast<int>(-dy), m_MapWidth, m_MapHeight);
    const int baseX = m_nAbsoluteLeft + m_MapLeft, baseY = m_nAbsoluteTop + m_MapTop;
    // Zero means the flag itself is inside, edges included. Its sprite is centred 12 pixels above
    // the marked point.
    if (u == 0) {
        const int spriteX = baseX + fx, spriteY = baseY + fy - 12;
        DrawFlagSprite(spriteX, spriteY);
        DrawCoords(spriteX, spriteY, s.flagX / 16, s.flagY / 16);
    }
    // If the two entries meet or cross, nothing of the line is inside. In a 100 x 100 map a line
    // from (-50, 50) to (50, -150) has len 223, t 111 and u 167; the sum 278 exceeds 223, as the
    // line passes the corner. This also stops a zero len before the divisions.
    if (len <= 0 || int64_t{t} + u >= len) return;
    // Moves each outside end along the line to the edge: x = -30 with dx 60, len 100 and t 50
    // becomes -30 + 30 = 0.
    if (t > 0) {
        sx += ClampToInt(int64_t{t} * dx / len);
        sy += ClampToInt(int64_t{t} * dy / len);
    }
    if (u > 0) {
        fx -= ClampToInt(int64_t{u} * dx / len);
        fy -= ClampToInt(int64_t{u} * dy / len);
    }
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    KDrawLine line{};
    line.x1 = baseX + sx;
    line.y1 = baseY + sy;
    line.x2 = baseX + fx;
    line.y2 = baseY + fy;
    line.color = {0x00, 0x00, 0xFF, 0xFF};
    shell->DrawBatch(1, &line, DRAW_KIND_LINES, 1);
}

// The order is the layering: window picture, little map, frame, then flag and line on top. In the
// strip the map panel is hidden and painting ends after the window picture.
void KUiMiniMap::PaintWindow() {
    KWndImage::PaintWindow();
    if (!App().HasCore() || !m_MiniMap.IsVisible()) return;
    const int x0 = m_nAbsoluteLeft + m_MapLeft, y0 = m_nAbsoluteTop + m_MapTop;
    CoreScene::PaintLittleMap(App().Core(), x0, y0);
    iRepresentShell* shell = UiRepresent();
    if (shell) {
        KDrawFrameRect frame{};
        frame.x1 = x0;
        frame.y1 = y0;
        // The far corner is taken as the last pixel inside, hence the minus one.
        frame.x2 = x0 + m_MapWidth - 1;
        frame.y2 = y0 + m_MapHeight - 1;
        frame.color = {0, 0, 0, 0xFF};
        shell->DrawBatch(1, &frame, DRAW_KIND_FRAME_RECTS, 1);
    }
    // While a flag is being placed and the cursor is over the window, the sprite follows the
    // cursor in place of the flag and guide line.
    if (State().bits & KMiniMapState::kPlacingFlag) {
        int cx = 0, cy = 0;
        WndRoot_GetCursorPos(&cx, &cy);
        if (KWndWindow::PtInWindow(cx, cy, 1)) {
            DrawFlagSprite(cx, cy - 12);
            DrawCursorCoords(cx, cy);
            return;
        }
    }
    DrawFlagAndGuide();
}

// ------------------------------------------------------------ mouse, drag

void KUiMiniMap::DragScroll(int dx, int dy) {
    m_DragDX = dx;
    m_DragDY = dy;
    MapView v;
    MapRect r;
    if (!ReadMapView(v) || !ReadMapRect(r)) return;
    int64_t nx = int64_t{dx} * v.scaleX + v.offsetX + v.focusX;
    int64_t ny = int64_t{dy} * v.scaleY + v.offsetY + v.focusY;
    nx = nx < v.minX ? v.minX : (nx > v.maxX ? v.maxX : nx);
    ny = ny < v.minY ? v.minY : (ny > v.maxY ? v.maxY : ny);
    CoreScene::SetFreeView(App().Core(), 0, 0);
    CoreScene::ScrollView(App().Core(), ClampToInt(nx - v.focusX), ClampToInt(ny - v.focusY));
}

// Does nothing unless a drag is running, so it can be called on any way out. It starts the delay
// after which Pulse brings the view back.
void KUiMiniMap::EndDrag() {
    KMiniMapState& s = State();
    if (!(s.bits & KMiniMapState::kDragging)) return;
    s.returnDeadline = UiGetCurrentTime() + kReturnDelay;
    WndRoot_ReleaseCapture(this);
    s.bits &= ~KMiniMapState::kDragging;
    s.bits |= KMiniMapState::kReturnPending;
}

// Clearing kReturnPending as well keeps Pulse from resetting the view again on each tick.
void KUiMiniMap::ResetView() {
    State().bits &= ~(KMiniMapState::kDragging | KMiniMapState::kReturnPending);
    m_DragDX = m_DragDY = 0;
    CoreScene::SetFreeView(App().Core(), 0, 0);
    CoreScene::ScrollView(App().Core(), 0, 0);
}

void KUiMiniMap::Pulse() {
    const KMiniMapState& s = State();
    // The signed difference still works when the 32-bit clock wraps: a deadline of 0xFFFFFF00 and
    // a time of 0x100 give 512, so it has passed.
    if ((s.bits & KMiniMapState::kReturnPending) && App().HasCore() &&
        static_cast<int32_t>(UiGetCurrentTime() - s.returnDeadline) >= 0)
        ResetView();
}

// Dragging a title child drags the whole window: the child is set back by the step it made and the
// window moves by that step instead. delta holds two signed 16-bit steps, so a low word of 0xFFFB
// means -5.
void KUiMiniMap::MoveWithChild(LPARAM delta, KWndWindow* child) {
    const int dx = static_cast<int16_t>(delta & 0xFFFF);
    const int dy = static_cast<int16_t>((static_cast<uint32_t>(delta) >> 16) & 0xFFFF);
    int x = 0, y = 0;
    child->GetPosition(&x, &y);
    child->SetPosition(x - dx, y - dy);
    GetPosition(&x, &y);
    SetPosition(x + dx, y + dy);
}

int KUiMiniMap::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    KMiniMapState& s = State();
    const int cursorX = GET_X_LPARAM(nParam), cursorY = GET_Y_LPARAM(nParam);
    switch (uMsg) {
    case WM_LBUTTONDOWN:
        // The flag must be set first, since MoveToFlag takes its target from the state.
        SetFlagAtPoint(cursorX - m_nAbsoluteLeft, cursorY - m_nAbsoluteTop);
        s.bits &= ~KMiniMapState::kPlacingFlag;
        MoveToFlag();
        return 0;
    case WM_RBUTTONDOWN:
        // With the capture, moves and the button release reach this window even when the cursor
        // leaves it.
        WndRoot_SetCapture(this, 1);
        m_AnchorX = cursorX;
        m_AnchorY = cursorY;
        s.bits |= KMiniMapState::kDragging;
        // Cancels a return left from an earlier drag, which would otherwise reset the view in the
        // middle of this one.
        s.bits &= ~KMiniMapState::kReturnPending;
        return 0;
    case WM_MOUSEMOVE:
        if (!(s.bits & KMiniMapState::kDragging) || !(uParam & MK_RBUTTON)) break;
        {
            // Anchor minus cursor makes the map follow the mouse. The anchor moves along each
            // time, so a step covers only the latest move; the view's offset carries the sum.
            const int dx = m_AnchorX - cursorX, dy = m_AnchorY - cursorY;
            m_AnchorX = cursorX;
            m_AnchorY = cursorY;
            DragScroll(dx, dy);
        }
        return 0;
    case WM_RBUTTONUP:
        // Holding Ctrl skips only this call; the drag ends and the return delay starts either way.
        if ((s.bits & KMiniMapState::kDragging) && !(uParam & MK_CONTROL)) CoreScene::SetFreeView(App().Core(), 0, 0);
        EndDrag();
        return 0;
    case WND_NOTIFY_MOVED: {
        KWndWindow* from = WndFromParam(uParam);
        // Only the title picture and the two scene texts act as handles; a zero step is left to
        // the base class.
        if (nParam && (from == &m_Title || from == &m_SceneName || from == &m_ScenePos)) {
            MoveWithChild(nParam, from);
            return 0;
        }
        break;
    }
    case WND_NOTIFY_CLICK:
        if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
        break;
    default: break;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

// ----------------------------------------------------------------- buttons

const KUiHandlerTable<KUiMiniMap> KUiMiniMap::kHandlers = {
    {UI_MEMBER(KUiMiniMap, m_Switch), WND_NOTIFY_CLICK, &KUiMiniMap::OnSwitch},
    {UI_MEMBER(KUiMiniMap, m_WorldMap), WND_NOTIFY_CLICK, &KUiMiniMap::OnWorldMap},
    {UI_MEMBER(KUiMiniMap, m_Flag), WND_NOTIFY_CLICK, &KUiMiniMap::OnFlag},
    {UI_MEMBER(KUiMiniMap, m_MinSize), WND_NOTIFY_CLICK, &KUiMiniMap::OnMinSize},
    {UI_MEMBER(KUiMiniMap, m_Query), WND_NOTIFY_CLICK, &KUiMiniMap::OnQuery},
    {UI_MEMBER(KUiMiniMap, m_HideBuff), WND_NOTIFY_CLICK, &KUiMiniMap::OnHideBuff},
    {UI_MEMBER(KUiMiniMap, m_HidePet), WND_NOTIFY_CLICK, &KUiMiniMap::OnHidePet},
    {UI_MEMBER(KUiMiniMap, m_HideSetting), WND_NOTIFY_CLICK, &KUiMiniMap::OnHideSetting},
    {UI_MEMBER(KUiMiniMap, m_AutoAI), WND_NOTIFY_CLICK, &KUiMiniMap::OnAutoAI},
    {UI_MEMBER(KUiMiniMap, m_Topten), WND_NOTIFY_CLICK, &KUiMiniMap::OnTopten},
    {UI_MEMBER(KUiMiniMap, m_Communication), WND_NOTIFY_CLICK, &KUiMiniMap::OnCommunication},
    {UI_MEMBER(KUiMiniMap, m_Auction), WND_NOTIFY_CLICK, &KUiMiniMap::OnNothing},
};

void KUiMiniMap::OnSwitch() {
    // From small to big, and from whatever other mode to small.
    SetMode(State().mode == KMiniMapState::kSmall ? KMiniMapState::kBig : KMiniMapState::kSmall);
}

void KUiMiniMap::OnWorldMap() { SetMode(KMiniMapState::kWorld); }

// With a flag set, a click removes it and ends placing. Without one, clicks turn placing on and
// off.
void KUiMiniMap::OnFlag() {
    KMiniMapState& s = State();
    if (s.flagX != -1 && s.flagY != -1) s.bits &= ~KMiniMapState::kPlacingFlag;
    else s.bits ^= KMiniMapState::kPlacingFlag;
    s.flagX = s.flagY = -1;
}

void KUiMiniMap::OnMinSize() {
    // On the strip the button brings the small map back; in an open mode it closes, which from the
    // small map means the strip again.
    SetMode(State().mode == KMiniMapState::kClosed ? KMiniMapState::kSmall : KMiniMapState::kClosed);
}

void KUiMiniMap::OnQuery() {
    if (KUiQueryPath::GetIfVisible()) KUiQueryPath::CloseWindow(false);
    else KUiQueryPath::OpenWindow();
}

void KUiMiniMap::OnHideBuff(WPARAM, LPARAM checked) {
    // Compares with what is on screen, so a bar already in the wanted state is neither opened nor
    // closed again.
    const bool shown = UiWindowIsVisible(UiWindowId::KUiBuffBar);
    if (checked && shown) UiWindowClose(UiWindowId::KUiBuffBar, false);
    else if (!checked && !shown) UiOpen<UiWindowId::KUiBuffBar>();
}

// Showing the pet bar has no condition. Hiding it depends on PartnerLevelOk; when that fails the
// bar stays and a message appears.
void KUiMiniMap::OnHidePet(WPARAM, LPARAM checked) {
    const bool shown = UiWindowIsVisible(UiWindowId::KUiPetControlBar);
    if (!checked) {
        if (!shown) UiOpen<UiWindowId::KUiPetControlBar>();
        return;
    }
    if (!shown || !App().HasCore()) return;
    if (CoreQuery::PartnerLevelOk(App().Core(), 0, 0)) UiWindowClose(UiWindowId::KUiPetControlBar, false);
    else ShowInformation(kPetTooWeak, nullptr, kClose, nullptr, nullptr, 0);
}

void KUiMiniMap::OnHideSetting(WPARAM, LPARAM checked) {
    App().Core().SetAutoAiOption(kAutoAiOption19, 0, checked ? 1 : 0);
}

void KUiMiniMap::OnAutoAI() {
    if (UiWindowIsVisible(UiWindowId::KUiAutoAI)) UiWindowClose(UiWindowId::KUiAutoAI, false);
    else UiOpen<UiWindowId::KUiAutoAI>(true);
}

void KUiMiniMap::OnTopten() {
    if (UiWindowIsVisible(UiWindowId::KUiStrengthRank)) UiWindowClose(UiWindowId::KUiStrengthRank, false);
    else UiOpen<UiWindowId::KUiStrengthRank>();
}

// Unlike the buttons above, this one only opens its window and doesn't toggle it.
void KUiMiniMap::OnCommunication() { UiOpen<UiWindowId::KUiSelPlayerNearby>(); }

// -------------------------------------------------------------- operations

const KUiOperationTable KUiMiniMap::kOperations = {
    UiOpEntry<UIOP(KUiMiniMap, SetMode)>(
     [](int mode) {
         SetMode(mode);
         return 1;
     }),
    UiOpEntry<UIOP(KUiMiniMap, SwitchMode)>(
     []() {
         SwitchMode();
         return 1;
     }),
    UiOpEntry<UIOP(KUiMiniMap, LoadScheme)>(
     [](const char* folder) {
         LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiMiniMap, SetFlagPos)>(
     [](int x, int y) {
         // Positions from this operation are world units. Values below zero are raised to -1,
         // which SetFlagPos takes as removing the flag.
         SetFlagPos(std::max(x, -1), std::max(y, -1), true);
         return 1;
     }),
    UiOpEntry<UIOP(KUiMiniMap, SetScene)>(
     [](int mapId) {
         SetScene(mapId);
         return 1;
     }),
    UiOpEntry<UIOP(KUiMiniMap, SetScenePos)>(
     [](const KUiMapInfo* info) {
         SetScenePos(info);
         return 1;
     }),
    HUD_PLACEMENT_OPERATIONS(KUiMiniMap),
};

UI_DEFINE_WINDOW(KUiMiniMap)
