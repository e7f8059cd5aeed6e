/*
 * Runs two separate windows, a bar of three icon buttons and a timed number display. On the bar,
 * clicks go through the handler table to the button methods, and the lock picture is set from the
 * core's state when the bar opens or the operation asks for it. The number display has to be
 * created by OpenWindow, which loads its character sprites, before Show has any effect. Show
 * stores the digits and the start time; Pulse and PaintWindow then work out from the elapsed time
 * what to show and when to hide.
 */
#include "windows/hud/KUiTopIconBar.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

// --- top icon bar ----------------------------------------------------------

const KUiControlTable<KUiTopIconBar> KUiTopIconBar::kControls = {
    {"SecurityIconBtn", UI_MEMBER(KUiTopIconBar, m_Security), "KWndButton"},
    {"IBShopBtn", UI_MEMBER(KUiTopIconBar, m_Mall), "KWndButton"},
    {"AutoAIBtn", UI_MEMBER(KUiTopIconBar, m_AutoAI), "KWndButton"},
};
const KUiHandlerTable<KUiTopIconBar> KUiTopIconBar::kHandlers = {
    {UI_MEMBER(KUiTopIconBar, m_Security), WND_NOTIFY_CLICK, &KUiTopIconBar::OnSecurity},
    {UI_MEMBER(KUiTopIconBar, m_Mall), WND_NOTIFY_CLICK, &KUiTopIconBar::OnMall},
    {UI_MEMBER(KUiTopIconBar, m_AutoAI), WND_NOTIFY_CLICK, &KUiTopIconBar::OnAutoAI},
};

KUiTopIconBar* KUiTopIconBar::OpenWindow() {
    KUiTopIconBar* bar = Create();
    if (!bar) return nullptr;
    PlayUiSound(0);
    // The picture is set before the bar shows, so it does not appear with an outdated lock state.
    UpdateLockIcon();
    bar->BringToTop();
    bar->KWndImage::Show();
    return bar;
}

void KUiTopIconBar::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("SecurityIconBtn", "ImageUnLock", "", m_UnlockImage, sizeof(m_UnlockImage));
    ini.GetString("SecurityIconBtn", "ImageLock", "", m_LockImage, sizeof(m_LockImage));
}

void KUiTopIconBar::UpdateLockIcon() {
    KUiTopIconBar* bar = Existing();
    if (!bar) return;
    const int state = CoreQuery::LockState(App().Core(), 0, 0);
    // Zero and negative states both count as unlocked.
    if (state > 0) {
        bar->m_Security.SetImage(1, bar->m_LockImage, false);
    } else {
        bar->m_Security.SetImage(1, bar->m_UnlockImage, false);
        bar->m_Security.SetFrame(1);
    }
}

void KUiTopIconBar::OnSecurity() {
    if (!UiWindowIsVisible(UiWindowId::KUiSecurityLock)) UiOpen<UiWindowId::KUiSecurityLock>();
}

void KUiTopIconBar::OnMall() {
    // The core is used only after HasCore has passed; a non-zero mode mask or an open market
    // window makes the click do nothing.
    if (App().UiContext().GetModeMask() || UiWindowIsVisible(UiWindowId::KUiMarket) || !App().HasCore()) return;
    CoreAction::OpenShop(App().Core(), "Hot", 0);
}

void KUiTopIconBar::OnAutoAI() {
    if (UiWindowIsVisible(UiWindowId::KUiAutoAI)) UiWindowClose(UiWindowId::KUiAutoAI, false);
    else UiOpen<UiWindowId::KUiAutoAI>(true);
}

int KUiTopIconBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Clicks end here whether or not a handler takes them; other messages go straight to
    // KWndWindow.
    if (uMsg == WND_NOTIFY_CLICK) return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 1 : 0;
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

void KUiTopIconBar::Pulse() {
    // The picture stops moving while the pointer is over the button.
    if (!m_Mall.IsOver()) m_Mall.StepImageFrame();
}

const KUiOperationTable KUiTopIconBar::kOperations = {
    UiOpEntry<UIOP(KUiTopIconBar, UpdateLockIcon)>(
     []() {
         UpdateLockIcon();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiTopIconBar)

// --- kill streak -----------------------------------------------------------

const KUiControlTable<KUiSeriesKill> KUiSeriesKill::kControls = {};
const KUiHandlerTable<KUiSeriesKill> KUiSeriesKill::kHandlers = {};

KUiSeriesKill::KUiSeriesKill() {
    for (Sprite& s : m_Sprites) ClearSprite(s);
}

// Zeroing empties the image name, which PaintWindow takes as "no sprite for this character"; pos
// must start at -1, not 0.
void KUiSeriesKill::ClearSprite(Sprite& s) {
    std::memset(&s, 0, sizeof(s));
    s.draw.pos = -1;
}

KUiSeriesKill* KUiSeriesKill::OpenWindow() {
    // This is read before Create, after which a window would exist in any case. The table is
    // therefore loaded only once, but calling OpenWindow again still hides a number on display.
    const bool created = Existing() == nullptr;
    KUiSeriesKill* window = Create();
    if (!window) return nullptr;
    if (created) window->LoadCharTable();
    window->KWndImage::Hide();
    return window;
}

void KUiSeriesKill::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "FlyCharX", 0, &m_nFlyX);
    ini.GetInteger("Main", "FlyCharY", 0, &m_nFlyY);
    SetFrame(1);
}

bool KUiSeriesKill::LoadCharTable() {
    KHeldTab table(g_OpenTabFile("\\settings\\misc\\serieskill.txt"));
    if (!table.Get()) return false;
    iRepresentShell* shell = UiRepresent();
    // Rows are read from the last up to row 2, so when a character is listed twice the upper row
    // wins. A cell that is not exactly one character below 128 ends the load, and the sprites read
    // so far stay. A row whose image can't be found only leaves its own character empty.
    for (int row = table.Get()->GetHeight(); row >= 2; --row) {
        char text[8] = {};
        table.Get()->GetString(row, "Char", "", text, sizeof(text), 1);
        const auto code = static_cast<unsigned char>(text[0]);
        if (std::strlen(text) != 1 || code >= kChars) return false;
        char image[260] = {};
        table.Get()->GetString(row, "Image", "", image, sizeof(image), 1);
        Sprite& s = m_Sprites[code];
        ClearSprite(s);
        if (!image[0] || !shell || !shell->GetImageInfo(image, &s.info, 1)) continue;
        std::snprintf(s.draw.name, sizeof(s.draw.name), "%s", image);
        s.draw.type = 1;
        s.draw.alpha = 255;
    }
    return true;
}

void KUiSeriesKill::Show(int value) {
    KUiSeriesKill* window = Existing();
    if (!window || value <= 0) return;
    std::snprintf(window->m_Digits, sizeof(window->m_Digits), "%d", value);
    // Both times restart together, so a new value during the display gets the full three seconds
    // again. The longest int has 10 digits and fits the 16-byte buffer.
    window->m_uShownAt = window->m_uDigitsAt = UiGetCurrentTime();
    window->BringToTop();
    window->KWndImage::Show();
}

void KUiSeriesKill::Pulse() {
    if (!IsVisible()) return;
    // Unsigned subtraction stays right when the clock wraps around. Below 100 ms the frame is left
    // alone, which is frame 1 from the scheme load or the last hide; from 100 ms it is 0, and at
    // 3000 ms the window hides and goes back to frame 1.
    const uint32_t elapsed = UiGetCurrentTime() - m_uShownAt;
    if (elapsed >= kShowMs) {
        KWndImage::Hide();
        SetFrame(1);
    } else if (elapsed >= 100) {
        SetFrame(0);
    }
}

void KUiSeriesKill::PaintWindow() {
    KWndImage::PaintWindow();
    if (!IsVisible()) return;
    const auto elapsed = static_cast<int32_t>(UiGetCurrentTime() - m_uDigitsAt);
    if (elapsed < 0 || elapsed >= static_cast<int32_t>(kShowMs)) return;
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    // The digits switch to frame 1 for a short moment: at 60 ms they use frame 0, at 90 ms frame
    // 1, and from 120 ms frame 0 again.
    const int frame = elapsed >= 61 && elapsed <= 119 ? 1 : 0;
    int x = 0, y = 0;
    GetAbsolutePos(&x, &y);
    x += m_nFlyX;
    y += m_nFlyY;
    // The step is part of the loop header, so a character without a sprite still leaves its
    // 16-pixel gap. With a start of 100, "25" draws at 100 and 116.
    for (const char* c = m_Digits; *c; ++c, x += kCharStep) {
        const auto code = static_cast<unsigned char>(*c);
        if (code >= kChars || !m_Sprites[code].draw.name[0]) continue;
        KDrawImage draw = m_Sprites[code].draw;
        draw.x = x;
        draw.y = y;
        draw.alpha = 255;
        draw.frame = static_cast<int16_t>(frame);
        shell->DrawBatch(1, &draw, DRAW_KIND_IMAGES, 1);
        // The drawing works on a copy, so position and frame don't stay in the table. Only nameId
        // and pos are taken back, to hand the next paint what DrawBatch left in them.
        m_Sprites[code].draw.nameId = draw.nameId;
        m_Sprites[code].draw.pos = draw.pos;
    }
}

const KUiOperationTable KUiSeriesKill::kOperations = {
    UiOpEntry<UIOP(KUiSeriesKill, Show)>(
     [](int value) {
         Show(value <= 0 ? 0 : value > INT32_MAX ? INT32_MAX : value);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiSeriesKill)
