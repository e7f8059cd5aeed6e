// The mini-map that stays on screen while playing: the world library paints
// the little map into the window's map rectangle; on top go a black frame,
// the flag with its coordinates and a red guide line from the player to the
// flag.  A left press sets the flag there and walks the player to it; a
// right drag scrolls the little map, which returns to the player 3 s after
// the drag.  The map display has modes: small and big (this one window, laid
// out from two scheme files), the world map (another window) and minimised
// (a strip) or closed.
#pragma once

#include <cstdint>
#include <string>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// What outlives the window (one copy for the program's run).
struct KMiniMapState {
    enum : int { kSmall = 0, kBig = 1, kWorld = 2, kNone = 3, kClosed = 4 };
    enum : int { kDragging = 1, kPlacingFlag = 2, kReturnPending = 4 };
    int mode = kClosed;
    int modeBeforeWorld = kSmall;
    int flagX = -1, flagY = 0;  // mini-map pixels; no flag while either is -1
    int bits = 0;
    uint32_t returnDeadline = 0;
    int lastMapId = 0;
};

// A panel of the mini-map's buttons: their clicks, and presses on the panel
// itself, go on to the mini-map.
class KUiMiniMapPanel : public KWndImage {
public:
    WND_PAINTS_AS(KUiMiniMapPanel, KWndImage)
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
};

class KUiMiniMap : public KWndImage, public KUiSingleton<KUiMiniMap> {
public:
    // The scheme file the pattern's first layout reads; the mode picks the
    // file afterwards.
    static constexpr const char* kSchemeFile = "MiniMapSmall.ini";
    static constexpr const char* kBigSchemeFile = "MiniMapBig.ini";
    static constexpr unsigned kLayer = 1;
    static constexpr int kStripWidth = 193, kStripHeight = 21;
    static constexpr uint32_t kReturnDelay = 3000;
    static const KUiControlTable<KUiMiniMap> kControls;
    static const KUiHandlerTable<KUiMiniMap> kHandlers;
    static const KUiOperationTable kOperations;

    static KMiniMapState& State();

    static void SetMode(int mode);
    static void SwitchMode();
    static KUiMiniMap* OpenWindow();
    static int OpenWith();
    static void CloseWindow(bool destroy);
    static void DestroyWindow();
    static void Minimize();
    static void LoadScheme(const char* folder);
    static void SetFlagPos(int x, int y, bool fromWorld);
    static void MoveToFlag();
    static void SetScene(int mapId);
    static void SetScenePos(const KUiMapInfo* info);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Show() override;
    void Hide() override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The map rectangle (window-relative).
    int MapLeft() const { return m_MapLeft; }
    int MapTop() const { return m_MapTop; }
    int MapWidth() const { return m_MapWidth; }
    int MapHeight() const { return m_MapHeight; }

    KWndImage m_Title;
    KUiMiniMapPanel m_AddOns, m_MiniMap;
    KWndText32 m_SceneName, m_ScenePos;
    KWndButton m_MinSize, m_BtnUp, m_BtnDown, m_BtnLeft, m_BtnRight;
    KWndButton m_Communication, m_HidePet, m_HideBuff, m_Auction;
    KWndButton m_Switch, m_WorldMap, m_Flag, m_Query, m_HideSetting, m_Topten, m_AutoAI;

private:
    void ShowLittleMap();
    void SetFlagAtPoint(int x, int y);
    void DragScroll(int dx, int dy);
    void EndDrag();
    void ResetView();
    void DrawFlagSprite(int x, int y);
    void DrawCoords(int spriteX, int spriteY, int valueX, int valueY);
    void DrawCursorCoords(int cursorX, int cursorY);
    void DrawFlagAndGuide();
    void MoveWithChild(LPARAM delta, KWndWindow* child);

    void OnSwitch();
    void OnWorldMap();
    void OnFlag();
    void OnMinSize();
    void OnQuery();
    void OnHideBuff(WPARAM, LPARAM checked);
    void OnHidePet(WPARAM, LPARAM checked);
    void OnHideSetting(WPARAM, LPARAM checked);
    void OnAutoAI();
    void OnTopten();
    void OnCommunication();
    void OnNothing() {}

    int m_MapLeft = 0, m_MapTop = 0, m_MapWidth = 0, m_MapHeight = 0;
    int m_ShownX = 0, m_ShownY = 0;
    // The scene name the texts show, and whether they show it and the place.
    std::string m_ShownScene;
    bool m_bSceneShown = false;
    int m_AnchorX = 0, m_AnchorY = 0;
    int m_DragDX = 0, m_DragDY = 0;
    KImageDrawParam m_FlagImage{};
};

// The distance along a line of length len from (x, y) in direction (dx, dy)
// at which it enters the rectangle [0, width] x [0, height]: 0 inside, -1
// when it never does.
int MiniMapEntryDistance(int x, int y, int len, int dx, int dy, int width, int height);
