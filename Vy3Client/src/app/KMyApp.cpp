#include "app/KMyApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/KChatFilter.h"
#include "app/KClientStates.h"
#include "context/KAppContext.h"
#include "app/KLoadingScreen.h"
#include "context/KSaveReport.h"
#include "context/KScreenShot.h"
#include "app/KStartupError.h"
#include "app/KUiHooksInstall.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "engine/KDebug.h"
#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KPakList.h"
#include "net/KLogin.h"
#include "net/KNetConnectAgent.h"
#include "platform/DisplayLoss.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"
#include "ui/KInlinePicSink.h"
#include "ui/UiServices.h"


namespace {

constexpr int kChatDockWidth = 260;
constexpr int kHoverTime = 400;
// The longest idle sleep of the loop: network frames and the login's waits
// are looked at least this often, even at a low paint rate, and a tick waits
// no longer than this for the paint it runs before.
constexpr uint32_t kMaxIdleWaitMs = 20;

const UiModeSize kBuiltInModes[4] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}};
UiModeSize g_UiModes[4] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}};
// Each entry is widened for the chat dock once, however often start-up runs.
bool g_UiModeWidened[4] = {};

KMyApp* g_pCurrentApp = nullptr;
iCoreShell* (*g_CoreShellSource)(int) = nullptr;

plat::Window* AppWindow(HWND h) { return static_cast<plat::Window*>(h); }

// The display went (its X server ended), or another program destroyed the
// game's window, while the program ran: the program ends as a termination
// signal ends it, without asking (settings saved, the link closed, what
// start-up took given back), only sooner and with one line.  This runs
// inside the window or display call that found the loss, which never
// returns: the platform layer touches the display no more and ends the
// process once this is done.
void OnDisplayLost(const char* display, plat::DisplayLoss what) {
    if (what == plat::DisplayLoss::WindowDestroyed)
        std::fprintf(stderr,
                     "Display lost: the game's window on the display %s was destroyed by another program; saving the "
                     "settings and quitting.\n",
                     display);
    else
        std::fprintf(stderr,
                     "Display lost: the connection to the display %s ended; saving the settings and quitting.\n",
                     display);
    if (!g_pCurrentApp) return;
    g_pCurrentApp->HandleInput(WM_ENDSESSION, 1, 0);
    g_pCurrentApp->GameExit();
}

constexpr int kDefaultPaintFps = 60;
constexpr int kMaxPaintFps = 1000;

// A paint rate that is not a number of frames a second a screen could show
// (none, negative, above a frame a millisecond) is taken for the default.
int ValidPaintFps(int fps) { return fps >= 1 && fps <= kMaxPaintFps ? fps : kDefaultPaintFps; }

// True when the file is there but larger than an ini file may be.
bool ConfigFileTooLarge(const char* name) {
    IFile* file = g_OpenFile(name);
    if (!file) return false;
    const bool large = file->Size() > INI_FILE_SIZE_LIMIT;
    file->Release();
    return large;
}

}  // namespace

uint32_t GetAppElapsedTime() { return g_pCurrentApp ? g_pCurrentApp->GetAppElapsedTime() : 0; }

UiModeSize* GetUiModeSize(char letter) {
    const int c = std::tolower(static_cast<unsigned char>(letter));
    if (c < 'a' || c > 'd') return nullptr;
    return &g_UiModes[c - 'a'];
}

void ResetUiModeSizes() {
    for (int i = 0; i < 4; ++i) {
        g_UiModes[i] = kBuiltInModes[i];
        g_UiModeWidened[i] = false;
    }
}



KMyApp* KMyApp::Current() { return g_pCurrentApp; }

void KMyApp::SetCoreShellSourceForTests(iCoreShell* (*source)(int)) { g_CoreShellSource = source; }

KMyApp::KMyApp(KTimerClock* clock) : m_Timer(clock) {
    g_pCurrentApp = this;
    App().SetProgram(this);
    plat::SetDisplayLostHook(&OnDisplayLost);
    InstallClientStates();
}

KMyApp::~KMyApp() {
    TakeDown();
    if (g_pCurrentApp == this) g_pCurrentApp = nullptr;
    if (&App().Program() == static_cast<KAppProgram*>(this)) App().SetProgram(nullptr);
}

bool KMyApp::GetModeSize(int* width, int* height) const {
    const UiModeSize* mode = ::GetUiModeSize(m_cUiMode);
    if (!mode) return false;
    if (width) *width = mode->width;
    if (height) *height = mode->height;
    return true;
}

void KMyApp::TakeDown() {
    // Whichever way the program ends (a confirmed quit, a termination signal,
    // a start-up that failed half-way, an application dropped by a test), what
    // start-up had taken is given back here, as far as start-up got.  The
    // start-up error code and step stay.
    if (!m_bHolding) return;
    m_bHolding = false;
    // The world stops first; then the interface (its add-in socket, windows
    // and script state); then the world library, which may still hold the
    // draw shell, gives back what it borrowed; then the shell.
    if (m_bInitDone && App().HasCore()) App().Core().StopWorld();
    m_bInitDone = false;
    if (m_bUiStarted) {
        if (m_pInlinePicSink) {
            UiHooks().DestroyInlinePicSink(m_pInlinePicSink);
            m_pInlinePicSink = nullptr;
            g_pInlinePicSink = nullptr;
        }
        UiHooks().UiExit();
        m_bUiStarted = false;
        UiHooks().UiDeletePortrait();
    }
    if (App().HasCore() && m_bCoreLent) {
        // The world library must not keep this application's objects.
        App().Core().SetNetClient(nullptr);
        App().Core().SetMusicPlayer(nullptr);
        App().Core().Cleanup();
    }
    m_bCoreLent = false;
    App().SetCore(nullptr);
    App().SetMusic(nullptr);
    m_Music.Close();
    m_Sound.Exit();
    g_UiServices.represent = nullptr;
    g_UiServices.appElapsedTime = nullptr;
    // Only a shell this application made is released.
    if (App().HasRepresent() && m_RepresentLib.IsOpen()) {
        App().Represent().Release();
        App().SetRepresent(nullptr);
    }
    App().NetAgent().Exit();
    App().Login().Forget();
    m_RepresentLib.Close();
    ShowMouse(1);
    m_ChatFilter.Release();
    UiHooks().ReleaseFiles();
    g_ClearPackageFiles();
}

class KMyApp::TickSink : public KFrameScheduler::Sink {
public:
    explicit TickSink(KTimer& timer) : m_Timer(timer) {}
    uint32_t Now() override { return m_Timer.GetElapse(); }
    bool Tick() override {
        if (!App().HasCore()) return false;
        if (App().Core().Pulse()) {
            UiHooks().UiUpdateCurrentTime();
            UiHooks().UiPulse();
        }
        return true;
    }

private:
    KTimer& m_Timer;
};

int KMyApp::LoadRepresentShell(int fullScreen, int width, int height) {
    const char* name = m_bPictura3 ? "Pictura3" : "Pictura2";
    SetErrorStep(m_bPictura3 ? "Pictura3.dll" : "Pictura2.dll");
    if (!App().HasRepresent()) {
        if (!m_RepresentLib.IsOpen() && !m_RepresentLib.Open(name)) {
            SetErrorCode(2);
            return 0;
        }
        auto create = m_RepresentLib.Function<CreateRepresentShellFn>("CreateRepresentShell");
        if (!create) {
            SetErrorCode(3);
            return 0;
        }
        iRepresentShell* shell = create();
        if (!shell) {
            SetErrorCode(4);
            return 0;
        }
        App().SetRepresent(shell);
    }
    if (!App().Represent().Initialize(width, height, fullScreen != 0, REPRESENT_INTERFACE_VERSION)) {
        SetErrorCode(m_bPictura3 ? 6 : 5);
        return 0;
    }
    return 1;
}

int KMyApp::GameInit() {
    const int started = StartUp();
    if (!started) TakeDown();
    return started;
}

int KMyApp::StartUp() {
    m_bHolding = true;
    if (!HasUiHooks()) InstallGameUiHooks();
    // 1. Debug viewer, step name, main window.
    g_FindDebugWindow("#32770", "DebugWin");
    SetErrorStep("KMyApp::GameInit");
    ShowMouse(1);
    std::snprintf(m_szGameTitle, sizeof(m_szGameTitle), "%s", "Client_Build");

    // 2. Paths and packages.
    g_SetRootPath(m_Options.gameFolder.empty() ? nullptr : m_Options.gameFolder.c_str());
    g_SetFilePath("\\");
    g_LoadPackageFiles("\\package.ini", "Package");

    // 3. Display and client settings.
    KHeldIni config(g_OpenIniFile("\\config.ini", 0, 0));
    if (!config) {
        SetErrorCode(ConfigFileTooLarge("\\config.ini") ? kErrorFileTooLarge : 1);
        SetErrorStep("\\config.ini");
        return 0;
    }
    int paintFps = kDefaultPaintFps, represent = 2;
    char uiMode[16] = {};
    m_nFullScreen = 0;
    m_nUiVersion = 1;
    m_nAutoCamera = 1;
    config->GetInteger("Client", "FullScreen", 0, &m_nFullScreen);
    config->GetInteger("Client", "PaintFps", kDefaultPaintFps, &paintFps);
    m_Scheduler.SetPaintFps(ValidPaintFps(paintFps));
    config->GetInteger("Client", "UiVersion", 1, &m_nUiVersion);
    config->GetString("Client", "UiMode", "a", uiMode, sizeof(uiMode));
    m_cUiMode = static_cast<char>(std::tolower(static_cast<unsigned char>(uiMode[0])));
    // A letter outside the mode table falls back to the first mode.
    if (!GetUiModeSize(m_cUiMode)) m_cUiMode = 'a';
    config->GetInteger("Client", "Represent", 2, &represent);
    m_bPictura3 = represent == 3 ? 1 : 0;
    char capPath[260] = {};
    config->GetString("Client", "CapPath", "", capPath, sizeof(capPath));
    if (capPath[0]) SetScreenShotPath(capPath);
    config->GetInteger("Client", "AutoCamera", 1, &m_nAutoCamera);

    // 4. Title.
    if (IIniFile* ui = UiHooks().GetSettingIni()) {
        char title[32] = {};
        ui->GetString("Main", "GameName", "Veyra", title, sizeof(title));
        std::memcpy(m_szGameTitle, title, sizeof(m_szGameTitle));
        m_szGameTitle[sizeof(m_szGameTitle) - 1] = 0;
        if (plat::Window* w = AppWindow(m_hWnd))
            w->SetTitle(plat::GameToUtf8(m_szGameTitle, plat::CodePage::Tcvn3));
    }

    // 5. Chat filter.
    if (!m_ChatFilter.Initialize()) return 0;

    // 6. Size: in a window the chat bar docks in 260 pixels beside the game.
    const int modeIndex = m_cUiMode - 'a';
    UiModeSize* mode = GetUiModeSize(m_cUiMode);
    if (!m_nFullScreen && !g_UiModeWidened[modeIndex]) {
        mode->width += kChatDockWidth;
        g_UiModeWidened[modeIndex] = true;
    }
    const int width = mode->width;
    const int height = mode->height;
    m_nScreenWidth = width;
    m_nScreenHeight = height;

    // 7. Presentation.
    if (!LoadRepresentShell(m_nFullScreen, width, height)) return 0;
    // The window toolkit draws through the same shell and runs on the same clock.
    g_UiServices.represent = &App().Represent();
    g_UiServices.appElapsedTime = []() -> uint32_t { return ::GetAppElapsedTime(); };

    // 9. Place the main window in the middle of the desktop.  This comes
    // before the first loading frame: the display (which made the window as
    // wide as the whole frame) then makes the window's pixels once, at the
    // window's final size, instead of once for each size.
    {
        int dw = 0, dh = 0;
        g_GetDesktopResolution(&dw, &dh);
        const int dock = m_nFullScreen ? 0 : kChatDockWidth;
        const int x = (dw - width + dock) / 2;
        const int y = (dh - height) / 2;
        if (plat::Window* w = AppWindow(m_hWnd)) {
            w->SetClientSize(width - dock, height);
            w->SetPosition(x, y);
        }
    }

    // 8. The first loading frame.
    ResetLoadingScreen();
    DrawLoadingProgress(0, 0, 0);

    // 10, 11. The world library.
    DrawLoadingProgress(0, 10, 0);
    App().SetCore(g_CoreShellSource ? g_CoreShellSource(CORE_INTERFACE_VERSION) : CoreGetShell(CORE_INTERFACE_VERSION));
    if (!App().HasCore()) {
        SetErrorCode(4);
        SetErrorStep("CoreGetShell");
        return 0;
    }
    DrawLoadingProgress(0, 20, 0);
    if (!App().Core().InitGlobalEnv()) {
        SetErrorCode(4);
        SetErrorStep("CoreShell:InitGlobalEnv");
        return 0;
    }

    // 12. What the world library borrows.
    App().Core().SetRepresentShell(&App().Represent());
    App().Core().SetMusicPlayer(&m_Music);
    App().Core().SetClientCallback(UiHooks().GetClientCallback());
    App().Core().SetViewSize(width, height);
    App().Core().SetTimer(&m_Timer);
    App().Core().SetAutoCamera(m_nAutoCamera);
    m_bCoreLent = true;

    // 13. Sound.
    DrawLoadingProgress(0, 30, 0);
    m_Sound.Init();
    SetMultiGame(1);
    App().SetMusic(&m_Music);

    // 14. The user interface.
    if (!UiHooks().UiInit()) {
        SetErrorCode(4);
        SetErrorStep("UiInit");
        return 0;
    }
    m_bUiStarted = true;

    // 15, 16. Inline pictures, screen size.
    DrawLoadingProgress(0, 50, 0);
    m_pInlinePicSink = UiHooks().CreateInlinePicSink(&App().Represent());
    g_pInlinePicSink = m_pInlinePicSink;
    UiHooks().UiSetScreenSize(width, height);

    // 17. The network agent.
    DrawLoadingProgress(0, 60, 0);
    if (!App().NetAgent().Init()) {
        SetErrorCode(4);
        SetErrorStep("NetConnectAgent");
        return 0;
    }

    // 18. The clock.
    m_Scheduler.Reset();
    m_Timer.Start();
    SetMouseHoverTime(kHoverTime);

    // 19. UI start.
    DrawLoadingProgress(0, 70, 0);
    if (!UiHooks().UiStart()) {
        SetErrorCode(4);
        SetErrorStep("UiStart");
        return 0;
    }

    // 20, 21. First client state; the world starts.
    DrawLoadingProgress(0, 100, 0);
    SetState(CLIENT_STATE_INIT);
    App().Core().StartWorld();
    m_bInitDone = true;
    return 1;
}

int KMyApp::GameLoop() {
    App().NetAgent().Pulse();
    if (IsQuitRequested()) return 0;

    // One clock reading serves the whole pass: the ticks, the paint, the
    // windows' frame times and the wait.
    const uint32_t now = m_Timer.GetElapse();
    m_uPassTime = now;
    m_bInPass = true;
    struct PassEnd {
        bool& inPass;
        ~PassEnd() { inPass = false; }
    } passEnd{m_bInPass};

    TickSink sink(m_Timer);
    const uint32_t ticksBefore = m_Scheduler.GetTickCount();
    if (!m_Scheduler.RunTicks(now, sink)) return 0;

    const bool paint = m_Scheduler.PaintDue(now);
    if (paint) {
        App().Core().UpdateView();
        UiHooks().UiPaint(static_cast<int>(m_uPaintedFrames));
        ++m_uPaintedFrames;
        if (m_Options.quitAfterFrames && m_uPaintedFrames >= m_Options.quitAfterFrames) SetState(CLIENT_STATE_DEAD);
    }
    // Nothing was due: give the core back until the next message or until
    // the next paint falls due (woken once a frame, not every ms, nor for
    // the ticks between frames: they run on the frame's pass).
    if (!paint && ticksBefore == m_Scheduler.GetTickCount())
        if (plat::Window* w = AppWindow(m_hWnd))
            if (const uint32_t wait = m_Scheduler.MsUntilPaint(now))
                w->WaitMessage(static_cast<int>(std::min(wait, kMaxIdleWaitMs)));
    return 1;
}

int KMyApp::HandleInput(UINT message, WPARAM wParam, LPARAM lParam) {
    // A termination request of the system (SIGTERM, SIGINT): the program
    // ends as after a confirmed close, without asking.
    if (message == WM_ENDSESSION) {
        if (wParam) SaveReport_EndingUnasked();
        if (wParam && !IsQuitRequested()) SetState(CLIENT_STATE_DEAD);
        return 0;
    }
    if (message == WM_CLOSE) {
        if (IsQuitRequested()) return 0;
        if (UiConfirmQuit()) return 1;
        SetState(CLIENT_STATE_DEAD);
        return 0;
    }
    UiHooks().UiProcessInput(message, wParam, lParam);
    return 0;
}

int KMyApp::GameExit() {
    TakeDown();
    return 1;
}
