// The game's application: the start-up that assembles the client in a fixed
// order, the per-frame heartbeat (network, logic ticks, painting), the input
// hook and the exit that takes back everything lent.
#pragma once

#include <cstdint>
#include <string>

#include "app/KAppOptions.h"
#include "app/KChatFilter.h"
#include "app/KFrameScheduler.h"
#include "context/KAppContext.h"
#include "engine/KDirectSound.h"
#include "engine/KMp3Music.h"
#include "engine/KTimer.h"
#include "engine/KWin32App.h"
#include "platform/DynLib.h"

class iCoreShell;

struct UiModeSize {
    int width;
    int height;
};

// Milliseconds of the application timer (0 before the application exists).
uint32_t GetAppElapsedTime();

// The size of a UiMode letter ('a' to 'd', upper case accepted), or null.
UiModeSize* GetUiModeSize(char letter);
// Gives the mode table its built-in sizes again (tests).
void ResetUiModeSizes();

// Installs itself as the context's running application while it lives.
class KMyApp : public KWin32App, public KAppProgram {
public:
    // `clock`: the application timer's clock (null: the system's).
    explicit KMyApp(KTimerClock* clock = nullptr);
    ~KMyApp() override;

    int GameInit() override;
    int GameLoop() override;
    int GameExit() override;
    int HandleInput(UINT message, WPARAM wParam, LPARAM lParam) override;

    void SetOptions(const KAppOptions& options) { m_Options = options; }
    const KAppOptions& GetOptions() const { return m_Options; }

    // The presentation library: loaded by name, created and initialised.
    int LoadRepresentShell(int fullScreen, int width, int height);
    // During a pass of the loop, the time read at its start (every window
    // painted in a frame sees one time, and the clock is read once a pass).
    uint32_t GetAppElapsedTime() { return m_bInPass ? m_uPassTime : m_Timer.GetElapse(); }

    int GetFullScreen() const override { return m_nFullScreen; }
    int GetPaintFps() const { return m_Scheduler.GetPaintFps(); }
    int GetUiVersion() const override { return m_nUiVersion; }
    char GetUiModeLetter() const override { return m_cUiMode; }
    // The size of the UiMode in use.
    bool GetModeSize(int* width, int* height) const override;
    void HideMainWindow(const char* title) override { HideWindow(title); }
    int GetPictura3() const { return m_bPictura3; }
    int GetAutoCamera() const { return m_nAutoCamera; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    const char* GetTitleText() const { return m_szGameTitle; }
    const KFrameScheduler& GetScheduler() const { return m_Scheduler; }
    uint32_t GetPaintedFrames() const { return m_uPaintedFrames; }

    // The application object in use (the last one constructed), or null.
    static KMyApp* Current();

    // Tests: where the world library's shell comes from (null: CoreGetShell).
    static void SetCoreShellSourceForTests(iCoreShell* (*source)(int version));

private:
    class TickSink;

    // The start-up steps in their order; 0 at the first that fails.
    int StartUp();
    // Gives back what start-up had taken, as far as it got: the one
    // teardown of GameExit, of a failed start-up and of the destructor.
    void TakeDown();

    KMp3Music m_Music;
    // Installed in the context from start-up until TakeDown.
    CChatFilter m_ChatFilter;
    KDirectSound m_Sound;
    KTimer m_Timer;
    KFrameScheduler m_Scheduler;
    void* m_pInlinePicSink = nullptr;
    plat::DynLib m_RepresentLib;

    KAppOptions m_Options;
    int m_nFullScreen = 0;
    int m_nUiVersion = 1;
    char m_cUiMode = 'a';
    int m_bPictura3 = 0;
    int m_nAutoCamera = 1;
    int m_nScreenWidth = 800;
    int m_nScreenHeight = 600;
    char m_szGameTitle[32] = "Client_Build";
    uint32_t m_uPaintedFrames = 0;
    bool m_bInPass = false;
    uint32_t m_uPassTime = 0;
    bool m_bInitDone = false;
    // Start-up has taken resources that TakeDown gives back.
    bool m_bHolding = false;
    // The world library holds this application's music object and timer.
    bool m_bCoreLent = false;
    bool m_bUiStarted = false;  // UiInit succeeded: TakeDown calls UiExit
};
