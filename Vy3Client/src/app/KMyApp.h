// The game's application: the start-up that assembles the client in a fixed
// order, the per-frame heartbeat (network, logic ticks, painting), the input
// hook and the exit that takes back everything lent.
#pragma once

#include <cstdint>
#include <string>

#include "app/KFrameScheduler.h"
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

// The size of a UiMode letter ('a' to 'd', upper case accepted), or null.
UiModeSize* GetUiModeSize(char letter);
// Gives the mode table its built-in sizes again (tests).
void ResetUiModeSizes();

// Settings of the program itself, from its command line and environment.
struct KAppOptions {
    bool console = false;         // the c switch
    std::string gameFolder;       // --game-folder=, VY_GAME_FOLDER; empty: working folder
    uint32_t quitAfterFrames = 0; // --quit-after-frames=, VY_QUIT_AFTER_FRAMES; 0: never
};

// Reads the legacy switches of a command-line text: "-c" or "/c" (either
// case) asks for a console; blanks, tabs, CR, LF and 'x' between switches are
// skipped; scanning ends at the first other character.
bool ScanConsoleSwitch(const char* commandLine);
// The program's arguments and environment into options.  Arguments starting
// with "--" are settings; the others form the legacy command line.
KAppOptions ParseAppOptions(int argc, const char* const* argv);

class KMyApp : public KWin32App {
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
    uint32_t GetAppElapsedTime() { return m_Timer.GetElapse(); }

    int GetFullScreen() const { return m_nFullScreen; }
    int GetPaintFps() const { return m_Scheduler.GetPaintFps(); }
    int GetUiVersion() const { return m_nUiVersion; }
    char GetUiModeLetter() const { return m_cUiMode; }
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

    KMp3Music m_Music;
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
    bool m_bInitDone = false;
};
