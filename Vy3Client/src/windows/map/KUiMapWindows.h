// The two modal pictures of the map display: the world map (which replaces
// the mini-map until a key or mouse press closes it) and the cave list (a
// picture from the settings with a sign on the current map).  Closing either
// brings the mini-map back.
#pragma once

#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// The animated sign on a map picture.
class KUiMapSign : public KWndImage {
public:
    void Step() { AdvanceImageFrame(m_Image); }
};

class KUiWorldmap : public KWndImage, public KUiSingleton<KUiWorldmap> {
public:
    UI_WINDOW_MEMBERS(KUiWorldmap, "WorldMap.ini", 2);
    static constexpr const char* kMainSection = "WorldMap";

    static KUiWorldmap* OpenWindow();
    static void CloseWindow(bool destroy = true);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    KUiMapSign m_Sign;
    KWndText80 m_Tips;
};

class KUiCaveList : public KWndImage, public KUiSingleton<KUiCaveList> {
public:
    UI_WINDOW_MEMBERS(KUiCaveList, "UiCaveList.ini", 2);
    static constexpr const char* kMainSection = "WorldMap";
    static constexpr const char* kSettingsFile = "\\Settings\\MapList.ini";

    static KUiCaveList* OpenWindow();
    static void CloseWindow(bool destroy = true);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    KUiMapSign m_Sign;
};
