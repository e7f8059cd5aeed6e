// The animated full-screen background behind the login windows, in three
// looks (server selection and login, character selection, character
// creation); it also starts the title music.
#pragma once

#include "ui/KWndImage.h"
#include "ui/KWndText.h"

// An image of the background whose frames step on the UI clock.
class KUiBackgroundImage : public KWndImage {
public:
    int Step() { return AdvanceImageFrame(m_Image); }
};

class KUiInitBackground : public KWndImage {
public:
    enum { LOOK_LOGIN = 0, LOOK_SELECT = 1, LOOK_CREATE = 2, IMAGE_COUNT = 9, CLOUD_COUNT = 5 };

    static KUiInitBackground* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiInitBackground* GetIfVisible();
    static void SetLook(int look);
    // Stops and closes the title music; 0 when there is no music object.
    static int StopTitleMusic();

    ~KUiInitBackground() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    int GetLook() const { return m_nLook; }
    KWndImage& Image(int n) { return m_Images[n]; }
    const char* GetHint() const { return m_Hint.GetTextPtr(); }

private:
    KUiInitBackground();
    void Initialize();
    void ApplyLook(int look);

    static KUiInitBackground* s_pSelf;

    KUiBackgroundImage m_Images[IMAGE_COUNT];
    KWndImageAnimate m_Clouds[CLOUD_COUNT];
    KWndImage m_Logo;
    KWndText256 m_Hint;
    int m_nLook = -1;
};
