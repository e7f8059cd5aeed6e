// The full-screen background of the login stage: the animated scenery of
// the look that is shown (login, character selection, character creation),
// the clouds, the logo and a hint chosen at random; opening it starts the
// title music.
#pragma once

#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

class KUiBackgroundImage : public KWndImage {
public:
    WND_PAINTS_AS(KUiBackgroundImage, KWndImage)
    int Step() { return AdvanceImageFrame(m_Image); }
};

class KUiInitBackground : public KWndImage, public KUiSingleton<KUiInitBackground> {
public:
    WND_PAINTS_AS(KUiInitBackground, KWndImage)
    enum { LOOK_LOGIN = 0, LOOK_SELECT = 1, LOOK_CREATE = 2, IMAGE_COUNT = 9, CLOUD_COUNT = 5 };
    UI_WINDOW_MEMBERS(KUiInitBackground, "InitBackground.ini", 0);
    static const KUiOperationTable kOperations;

    // Shows the images of the look (LOOK_...) when the window exists.
    static void SetLook(int look);
    // Stops and closes the title music; 0 when there is no music object.
    static int StopTitleMusic();

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    // Starts the title music.
    void OnOpened();
    // Picks the hint and shows the look's images.
    void OnSchemeLoaded(IIniFile& ini);

private:
    void ApplyLook(int look);

    KUiBackgroundImage m_Images[IMAGE_COUNT];
    KWndImageAnimate m_Clouds[CLOUD_COUNT];
    KWndImage m_Logo;
    KWndText256 m_Hint;
    int m_nLook = -1;
};
