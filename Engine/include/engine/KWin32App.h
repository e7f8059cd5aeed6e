// The application base: the game's main window, the message loop that calls
// the game's per-frame hook whenever no message waits, hover messages for a
// resting mouse, and one input hook for keyboard, mouse, character and close
// messages.  The game derives from it and overrides GameInit, GameLoop,
// GameExit and HandleInput.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Win32Defs.h"

namespace plat {
class NotifyIcon;
class Window;
}

class KWin32App {
public:
    KWin32App();
    // The window goes with the application at the latest (after the loop
    // when it ran), never with the program's static objects.
    virtual ~KWin32App();
    KWin32App(const KWin32App&) = delete;
    KWin32App& operator=(const KWin32App&) = delete;

    virtual int InitClass(void* instance);
    virtual int InitWindow(void* instance);
    virtual int GameInit();
    // Base: waits for the next message and returns 1.
    virtual int GameLoop();
    virtual int GameExit();
    virtual int HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
    // Opens the window ("<name> Title", class "<name> Class"; names of at most
    // 25 characters) and returns GameInit's result; 0 when the window cannot
    // be opened.
    virtual int Init(void* instance, const char* appName);
    virtual void Run();
    virtual void ShowMouse(int show);
    virtual void SetMultiGame(int multi);
    virtual LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void SetMouseHoverTime(uint32_t milliseconds);
    // Hiding asks for the application's icon in the desktop's notification
    // area, with the tip (game text) and a balloon, and takes the window off
    // the screen once the icon is there (the desktop's answer comes through
    // the message loop as WM_NOTIFYICON; nothing waits for it).  A click on
    // the icon comes back as WM_NOTIFYICON and shows the window again
    // (ShowWindow, which also removes the icon).  Where the desktop shows no
    // icon the window is minimised instead.  Hiding while a hiding is under
    // way does nothing more.
    void HideWindow(const char* tip);
    void ShowWindow();
    // Asks for the icon: 1 when it is shown or asked for (it replaces the
    // one shown once it is there), 0 when the desktop has no notification
    // area to ask.
    int AddNotificationIcon(const char* tip);
    // 1 when a shown icon was removed; an icon asked for goes too.
    int DeleteNotificationIcon();
    void GenerateMsgHoverMsg();

    const char* GetClassName() const { return m_szClassName; }
    const char* GetTitle() const { return m_szTitle; }
    int IsActive() const { return m_bActive; }
    HWND GetHWnd() const { return m_hWnd; }

    // The millisecond clock behind hover timing (null: the system's).
    static void SetTimeSource(uint32_t (*now)());

    // The callback message of the notification icon.
    static constexpr UINT WM_NOTIFYICON = WM_APP + 1;
    // How long the loop of an inactive application sleeps between idle passes
    // when it still runs the game (multi-game), in milliseconds.
    static constexpr int INACTIVE_IDLE_WAIT = 5;

protected:
    char m_szClassName[32];
    char m_szTitle[32];
    int m_bShowMouse;
    int m_bActive;
    int m_bMultiGame;
    void* m_hInstance;
    HWND m_hWnd;
    uint32_t m_uHoverTime;
    uint32_t m_uHoverState;
    LPARAM m_lLastMouseParam;
    WPARAM m_wLastMouseParam;

private:
    // The window the application opened; it lives until the loop has ended.
    std::unique_ptr<plat::Window> m_pWindow;
    // The notification area's answer about the icon asked for.
    void OnNotifyIconShown();
    void OnNotifyIconFailed();
    // Hiding without an icon: the window goes down instead.
    void MinimiseInstead();

    // The window's notification-area icon while the game is hidden; it goes
    // before its window.
    std::unique_ptr<plat::NotifyIcon> m_pNotifyIcon;
    // An icon asked for and not shown yet; whether the window hides once it
    // is there.
    std::unique_ptr<plat::NotifyIcon> m_pPendingIcon;
    bool m_bHideWhenShown = false;
};

// The one application object (set by the constructor).
extern KWin32App* g_pApp;

void g_SetMainHWnd(HWND window);
HWND g_GetMainHWnd();
void g_SetDrawHWnd(HWND window);
HWND g_GetDrawHWnd();
// Client <-> screen coordinates of the drawing window while the display shows
// in a window (KDirectDraw screen mode 1, or without a display a window that
// is not full screen); full screen leaves them unchanged.
void g_ClientToScreen(RECT* rect);
void g_ScreenToClient(POINT* point);
void g_ScreenToClient(RECT* rect);
// The drawing area: in a window the drawing window's client rectangle, in
// full screen 0, 0, screen width, screen height of the display.
void g_GetClientRect(RECT* rect);
void g_GetDesktopResolution(int* width, int* height);
