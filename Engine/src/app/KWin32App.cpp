#include "engine/KWin32App.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KDirectDraw.h"
#include "engine/KIme.h"
#include "platform/Memory.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"

KWin32App* g_pApp = nullptr;

namespace {

HWND g_hMainWnd = nullptr;
HWND g_hDrawWnd = nullptr;
uint32_t (*g_timeSource)() = nullptr;
// Idle passes since the last repeated hover message (engine-wide).
uint8_t g_hoverPasses = 0;
// The address space the heap grows by at a time (written pages only are
// taken from the system): the game's world, pictures and sounds come to a
// few tens of megabytes.
constexpr size_t kHeapReserve = size_t{128} << 20;
// Blocks up to this size come from the heap (the largest malloc takes).
constexpr size_t kLargestHeapBlock = size_t{32} << 20;

uint32_t NowMs() {
    if (g_timeSource) return g_timeSource();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

plat::Window* AsWindow(HWND h) { return static_cast<plat::Window*>(h); }

// The balloon shown with the notification-area icon.
constexpr const char* kBalloonTitle = "Veyra3 - www.veyra3.example";
constexpr const char* kBalloonText = "Da an TSN, ban click vao bieu tuong TSN duoi traybar (canh dong ho) de mo lai!";

// The application's icon: a gold V on a blue shield, 32 x 32.
constexpr int kIconSide = 32;
std::vector<uint32_t> AppIcon() {
    std::vector<uint32_t> argb(size_t(kIconSide) * kIconSide, 0);
    // Distance from (px, py) to the segment (ax, ay)-(bx, by).
    const auto distance = [](float px, float py, float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        float t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        return std::sqrt(ex * ex + ey * ey);
    };
    for (int y = 0; y < kIconSide; ++y) {
        for (int x = 0; x < kIconSide; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            if (cy < 2 || cy > 30) continue;
            // Straight sides down to the middle, then narrowing to the point.
            const float half = cy < 18 ? 13.0f : 13.0f * (30.0f - cy) / 12.0f;
            const float off = std::fabs(cx - 16.0f);
            if (off > half) continue;
            uint32_t c = 0xFF1F3A6Bu;  // the shield
            if (off > half - 1.6f || cy < 3.6f) c = 0xFFB8860Bu;  // its rim
            if (std::min(distance(cx, cy, 10, 8, 16, 23), distance(cx, cy, 22, 8, 16, 23)) < 1.9f)
                c = 0xFFF2C14Eu;  // the V
            argb[size_t(y) * kIconSide + size_t(x)] = c;
        }
    }
    return argb;
}

// The drawing window when the display shows in a window (coordinates are then
// converted); null in full screen.
plat::Window* WindowedDrawWindow() {
    plat::Window* w = AsWindow(g_hDrawWnd);
    if (!w) return nullptr;
    const bool windowed = g_pDirectDraw ? g_pDirectDraw->GetScreenMode() != 0 : !w->IsFullScreen();
    return windowed ? w : nullptr;
}

}  // namespace

KWin32App::KWin32App()
    : m_szClassName{},
      m_szTitle{},
      m_bShowMouse(1),
      m_bActive(1),
      m_bMultiGame(1),
      m_hInstance(nullptr),
      m_hWnd(nullptr),
      m_uHoverTime(0),
      m_uHoverState(0),
      m_lLastMouseParam(0),
      m_wLastMouseParam(0) {
    g_pApp = this;
}

KWin32App::~KWin32App() {
    if (g_hMainWnd == m_pWindow.get()) g_SetMainHWnd(nullptr);
    if (g_hDrawWnd == m_pWindow.get()) g_SetDrawHWnd(nullptr);
    if (g_pApp == this) g_pApp = nullptr;
}

void KWin32App::SetTimeSource(uint32_t (*now)()) { g_timeSource = now; }

int KWin32App::InitClass(void*) {
    // Nothing to register: the platform layer has a single kind of window.
    return 1;
}

int KWin32App::InitWindow(void*) {
    m_pWindow.reset();
    plat::WindowOptions o;
    o.title = m_szTitle;
    o.width = 800;
    o.height = 600;
    o.x = 0;
    o.y = 0;
    m_pWindow = plat::Window::Create(o);
    if (!m_pWindow) {
        g_DebugLog("KWin32App: cannot open the window: %s", plat::LastWindowError().c_str());
        return 0;
    }
    m_hWnd = m_pWindow.get();
    g_SetMainHWnd(m_hWnd);
    g_SetDrawHWnd(m_hWnd);
    const std::vector<uint32_t> icon = AppIcon();
    if (!m_pWindow->SetIcon(icon.data(), kIconSide, kIconSide)) g_DebugLog("KWin32App: the desktop took no window icon");
    m_pWindow->Show();
    return 1;
}

int KWin32App::GameInit() { return 1; }

int KWin32App::GameLoop() {
    if (plat::Window* w = AsWindow(m_hWnd)) w->WaitMessage(-1);
    return 1;
}

int KWin32App::GameExit() { return 1; }

int KWin32App::HandleInput(UINT, WPARAM, LPARAM) { return 0; }

int KWin32App::Init(void* instance, const char* appName) {
    if (!appName) return 0;
    const int n1 = std::snprintf(m_szClassName, sizeof(m_szClassName), "%s Class", appName);
    const int n2 = std::snprintf(m_szTitle, sizeof(m_szTitle), "%s Title", appName);
    if (n1 < 0 || n2 < 0 || n1 >= static_cast<int>(sizeof(m_szClassName)) ||
        n2 >= static_cast<int>(sizeof(m_szTitle)))
        return 0;  // the name does not fit
    // The frame and the pictures that follow come from the heap, which goes
    // on large pages after the first frame (below, Run).
    plat::TakeLargeBlocksFromHeap(kLargestHeapBlock);
    if (!InitClass(instance) || !InitWindow(instance)) return 0;
    m_hInstance = instance;
    return GameInit();
}

void KWin32App::Run() {
    plat::Window* w = AsWindow(m_hWnd);
    if (!w) return;
    plat::WindowMessage msg;
    bool heapOnLargePages = false;
    for (;;) {
        if (w->PeekMessage(msg)) {
            if (msg.message == WM_QUIT) break;
            MsgProc(m_hWnd, msg.message, msg.wParam, msg.lParam);
            continue;
        }
        if (m_bActive || m_bMultiGame) {
            GenerateMsgHoverMsg();
            if (!GameLoop()) w->PostMessage(WM_CLOSE);
            // After the first pass (the first frame is shown) the heap goes
            // on large pages, what it holds and what the game loads next.
            // Not before: a large page's first touch may wait for the
            // system to gather 2 MB, which the way to the first frame
            // should not.
            if (!heapOnLargePages) {
                heapOnLargePages = true;
                plat::KeepHeapOnLargePages(kHeapReserve);
            }
            // An inactive game still runs, but must not take a whole core:
            // it sleeps until the next message or a few milliseconds.
            if (!m_bActive) w->WaitMessage(INACTIVE_IDLE_WAIT);
        } else {
            w->WaitMessage(-1);
        }
    }
    GameExit();
    DeleteNotificationIcon();  // before its window
    if (g_hMainWnd == m_hWnd) g_SetMainHWnd(nullptr);
    if (g_hDrawWnd == m_hWnd) g_SetDrawHWnd(nullptr);
    m_hWnd = nullptr;
    if (m_pWindow.get() == w) m_pWindow.reset();
}

void KWin32App::ShowMouse(int show) { m_bShowMouse = show; }

void KWin32App::SetMultiGame(int multi) { m_bMultiGame = multi; }

void KWin32App::SetMouseHoverTime(uint32_t milliseconds) { m_uHoverTime = milliseconds; }

void KWin32App::GenerateMsgHoverMsg() {
    if (m_uHoverState == 1) {
        m_uHoverState = 0;
    } else if (m_uHoverState == 0) {
        if (m_uHoverTime) {
            const uint32_t now = NowMs();
            m_uHoverState = now < 3 ? 3 : now;
        }
    } else if (m_uHoverState >= 3) {
        if (NowMs() - m_uHoverState >= m_uHoverTime) {
            HandleInput(WM_MOUSEHOVER, m_wLastMouseParam, m_lLastMouseParam);
            m_uHoverState = 2;
        }
    } else {  // 2: hover sent; repeat every seventh idle pass
        if (++g_hoverPasses >= 7) {
            g_hoverPasses = 0;
            HandleInput(WM_MOUSEHOVER, m_wLastMouseParam, m_lLastMouseParam);
        }
    }
}

LRESULT KWin32App::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    plat::Window* w = AsWindow(window);
    switch (message) {
    case WM_DESTROY:
        if (w) w->PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        if (HandleInput(message, wParam, lParam)) return 0;  // the game keeps the window open
        if (w) w->Destroy();
        return 0;
    case WM_ENDSESSION:
        // The system ends the program: the game is told, nobody is asked.
        if (!wParam) return 0;
        HandleInput(message, wParam, lParam);
        if (w) w->Destroy();
        return 0;
    case WM_ACTIVATEAPP:
        m_bActive = static_cast<int>(wParam);
        if (m_bActive && g_pDirectDraw) g_pDirectDraw->RestoreSurface();
        HandleInput(message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (w) w->SetCursorVisible(!(m_bShowMouse == 0 && m_bActive && LOWORD(lParam) == HTCLIENT));
        return 1;
    case WM_INPUTLANGCHANGEREQUEST:
    case WM_IME_NOTIFY:
        if (g_pIme && g_pIme->WndMsg(window, message, wParam, lParam)) return 0;
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
        HandleInput(message, wParam, lParam);
        return 0;
    case WM_COPYDATA:
        HandleInput(message, wParam, lParam);
        return 0;
    case WM_IME_CHAR:
        return HandleInput(message, wParam, lParam);
    case WM_NOTIFYICON:
        switch (LOWORD(static_cast<uintptr_t>(lParam))) {
        case WM_LBUTTONUP: ShowWindow(); break;
        case plat::kNotifyIconShown: OnNotifyIconShown(); break;
        case plat::kNotifyIconFailed: OnNotifyIconFailed(); break;
        default: break;
        }
        return 0;
    default:
        break;
    }
    if (message >= WM_KEYDOWN && message <= 0x109) {
        HandleInput(message, wParam, lParam);
    } else if (message >= WM_MOUSEMOVE && message <= 0x20D) {
        m_lLastMouseParam = lParam;
        m_wLastMouseParam = wParam;
        m_uHoverState = 1;
        HandleInput(message, wParam, lParam);
    }
    return 0;
}

int KWin32App::AddNotificationIcon(const char* tip) {
    plat::Window* w = AsWindow(m_hWnd);
    if (!w) return 0;
    plat::NotifyIconData d;
    // The application's name: the class name without its " Class".
    d.id.assign(m_szClassName, strnlen(m_szClassName, sizeof(m_szClassName)));
    d.id = d.id.substr(0, d.id.rfind(" Class"));
    d.title = w->Title();
    d.tip = tip ? tip : "";
    d.balloonTitle = kBalloonTitle;
    d.balloonText = kBalloonText;
    d.iconArgb = AppIcon();
    d.iconWidth = d.iconHeight = kIconSide;
    d.callbackMessage = WM_NOTIFYICON;
    // A new icon replaces the one shown once it is there: a failed one
    // leaves the old icon, and with it the way back to a hidden game.
    std::unique_ptr<plat::NotifyIcon> icon = plat::NotifyIcon::Add(*w, d);
    if (!icon) {
        g_DebugLog("KWin32App: the desktop has no notification area for the icon");
        return 0;
    }
    m_pPendingIcon = std::move(icon);
    m_bHideWhenShown = false;
    // Shown at once (the answer in the queue then finds nothing to do).
    if (m_pPendingIcon->State() == plat::NotifyIconState::Shown) OnNotifyIconShown();
    return 1;
}

void KWin32App::OnNotifyIconShown() {
    // The answer of an icon replaced or removed since is no longer wanted.
    if (!m_pPendingIcon || m_pPendingIcon->State() != plat::NotifyIconState::Shown) return;
    m_pNotifyIcon = std::move(m_pPendingIcon);
    if (m_bHideWhenShown) {
        m_bHideWhenShown = false;
        if (plat::Window* w = AsWindow(m_hWnd)) w->Hide();
    }
}

void KWin32App::OnNotifyIconFailed() {
    if (!m_pPendingIcon || m_pPendingIcon->State() != plat::NotifyIconState::Failed) return;
    m_pPendingIcon.reset();
    g_DebugLog("KWin32App: no notification area showed the icon");
    if (m_bHideWhenShown) {
        m_bHideWhenShown = false;
        MinimiseInstead();
    }
}

int KWin32App::DeleteNotificationIcon() {
    const int had = m_pNotifyIcon ? 1 : 0;
    m_pPendingIcon.reset();
    m_bHideWhenShown = false;
    m_pNotifyIcon.reset();
    return had;
}

void KWin32App::HideWindow(const char* tip) {
    // A hiding under way (the hot key again) is left to finish.
    if (m_pPendingIcon && m_bHideWhenShown) return;
    // The window leaves the screen only when its icon is there to bring it
    // back; without one it is minimised.
    if (!AddNotificationIcon(tip)) {
        MinimiseInstead();
        return;
    }
    if (m_pPendingIcon) m_bHideWhenShown = true;  // hidden when the icon is there
    else if (plat::Window* w = AsWindow(m_hWnd)) w->Hide();  // shown at once
}

void KWin32App::MinimiseInstead() {
    plat::Window* w = AsWindow(m_hWnd);
    // A window hidden with its icon stays so; one hidden without an icon
    // left is shown first: a hidden window does not minimise, and would stay
    // out of reach.
    if (!w || (w->IsHidden() && m_pNotifyIcon)) return;
    if (w->IsHidden()) w->Show();
    w->Minimize();
}

void KWin32App::ShowWindow() {
    if (plat::Window* w = AsWindow(m_hWnd)) w->Show();
    DeleteNotificationIcon();
}

void g_SetMainHWnd(HWND window) { g_hMainWnd = window; }
HWND g_GetMainHWnd() { return g_hMainWnd; }
void g_SetDrawHWnd(HWND window) { g_hDrawWnd = window; }
HWND g_GetDrawHWnd() { return g_hDrawWnd; }

void g_ClientToScreen(RECT* rect) {
    plat::Window* w = WindowedDrawWindow();
    if (!rect || !w) return;
    const POINT at = w->Position();
    rect->left += at.x;
    rect->right += at.x;
    rect->top += at.y;
    rect->bottom += at.y;
}

void g_ScreenToClient(POINT* point) {
    plat::Window* w = WindowedDrawWindow();
    if (!point || !w) return;
    const POINT at = w->Position();
    point->x -= at.x;
    point->y -= at.y;
}

void g_ScreenToClient(RECT* rect) {
    plat::Window* w = WindowedDrawWindow();
    if (!rect || !w) return;
    const POINT at = w->Position();
    rect->left -= at.x;
    rect->right -= at.x;
    rect->top -= at.y;
    rect->bottom -= at.y;
}

void g_GetClientRect(RECT* rect) {
    if (!rect) return;
    if (g_pDirectDraw && g_pDirectDraw->GetScreenMode() == 0) {
        *rect = {0, 0, static_cast<int32_t>(g_pDirectDraw->GetScreenWidth()),
                 static_cast<int32_t>(g_pDirectDraw->GetScreenHeight())};
        return;
    }
    plat::Window* w = AsWindow(g_hDrawWnd);
    const SIZE s = w ? w->ClientSize() : SIZE{800, 600};
    *rect = {0, 0, s.cx, s.cy};
}

void g_GetDesktopResolution(int* width, int* height) {
    int w = 0, h = 0;
    plat::DesktopResolution(w, h);
    if (width) *width = w;
    if (height) *height = h;
}
