/*
 * Keeps two number fields in step with the mini-map flag and passes typed positions on to the
 * mini-map or the chat. The fields themselves are the shared state: SetFlagPosition and OnCopy
 * write them, and the button handlers read them back. A zero in either field means that no
 * position was entered. The static methods act on an existing window and do nothing without one,
 * so callers need not check whether the panel is open.
 */
#include "windows/map/KUiSetMapFlagPos.h"

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "windows/map/KUiMiniMap.h"

const KUiControlTable<KUiSetMapFlagPos> KUiSetMapFlagPos::kControls = {
    {"EditX", UI_MEMBER(KUiSetMapFlagPos, m_EditX), "KWndEdit32"},
    {"EditY", UI_MEMBER(KUiSetMapFlagPos, m_EditY), "KWndEdit32"},
    {"BtnConfirm", UI_MEMBER(KUiSetMapFlagPos, m_Confirm), "KWndButton"},
    {"BtnMove", UI_MEMBER(KUiSetMapFlagPos, m_Move), "KWndButton"},
    {"BtnLink", UI_MEMBER(KUiSetMapFlagPos, m_Link), "KWndButton"},
    {"BtnCopy", UI_MEMBER(KUiSetMapFlagPos, m_Copy), "KWndButton"},
};

const KUiHandlerTable<KUiSetMapFlagPos> KUiSetMapFlagPos::kHandlers = {
    {UI_MEMBER(KUiSetMapFlagPos, m_Confirm), WND_NOTIFY_CLICK, &KUiSetMapFlagPos::OnConfirm},
    {UI_MEMBER(KUiSetMapFlagPos, m_Move), WND_NOTIFY_CLICK, &KUiSetMapFlagPos::OnMove},
    {UI_MEMBER(KUiSetMapFlagPos, m_Link), WND_NOTIFY_CLICK, &KUiSetMapFlagPos::OnLink},
    {UI_MEMBER(KUiSetMapFlagPos, m_Copy), WND_NOTIFY_CLICK, &KUiSetMapFlagPos::OnCopy},
};

KUiSetMapFlagPos* KUiSetMapFlagPos::OpenWindow() {
    KUiSetMapFlagPos* w = Create();
    // The sound comes after this check, so a failed creation stays silent.
    if (!w) return nullptr;
    PlayUiSound(0);
    w->BringToTop();
    w->Show();
    return w;
}

// Reads two positions, one for each mini-map size, and keeps them because PlaceForMapMode may need
// either later. Missing entries become 0, and the values are clamped before use.
void KUiSetMapFlagPos::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "Left", 0, &m_Left);
    ini.GetInteger("Main", "Top", 0, &m_Top);
    ini.GetInteger("Main", "MaxLeft", 0, &m_MaxLeft);
    ini.GetInteger("Main", "MaxTop", 0, &m_MaxTop);
    m_Left = WndClampPos(m_Left);
    m_Top = WndClampPos(m_Top);
    m_MaxLeft = WndClampPos(m_MaxLeft);
    m_MaxTop = WndClampPos(m_MaxTop);
}

void KUiSetMapFlagPos::PlaceForMapMode(bool big) {
    KUiSetMapFlagPos* w = Existing();
    if (!w) return;
    // The qualified call goes straight to the base class and bypasses any override of SetPosition.
    if (big) w->KWndWindow::SetPosition(w->m_MaxLeft, w->m_MaxTop);
    else w->KWndWindow::SetPosition(w->m_Left, w->m_Top);
}

// Turns mini-map pixels into display coordinates with integer division: pixel 1607 gives 100, as
// does 1600.
void KUiSetMapFlagPos::SetFlagPosition(int x, int y) {
    KUiSetMapFlagPos* w = Existing();
    if (!w) return;
    w->m_EditX.SetIntText(x / 16);
    w->m_EditY.SetIntText(y / 16);
}

// Returns true when the flag was really set. It refuses a zero coordinate or a hidden mini-map,
// and OnMove relies on the result so as not to walk to an old flag.
bool KUiSetMapFlagPos::SetFlagFromEdits() {
    const int x = m_EditX.GetIntNumber(), y = m_EditY.GetIntNumber();
    if (x == 0 || y == 0 || !KUiMiniMap::GetIfVisible()) return false;
    KUiMiniMap::SetFlagPos(x, y, false);
    return true;
}

void KUiSetMapFlagPos::OnConfirm() { SetFlagFromEdits(); }

void KUiSetMapFlagPos::OnMove() {
    if (SetFlagFromEdits()) KUiMiniMap::MoveToFlag();
}

void KUiSetMapFlagPos::OnCopy() {
    if (!App().HasCore()) return;
    KUiMapInfo map{};
    CoreScene::MapInfo(App().Core(), &map, 0);
    // The focus position is divided by 8 to reach the units of the fields, so 808 shows as 101.
    m_EditX.SetIntText(map.nFocusX / 8);
    m_EditY.SetIntText(map.nFocusY / 8);
}

void KUiSetMapFlagPos::OnLink() {
    int x = m_EditX.GetIntNumber(), y = m_EditY.GetIntNumber();
    // With no complete position typed, the current one is filled in and read back. This replaces
    // both fields, even if one of them held a number.
    if (x == 0 || y == 0) {
        OnCopy();
        x = m_EditX.GetIntNumber();
        y = m_EditY.GetIntNumber();
    }
    if (!App().HasCore()) return;
    KUiMapInfo map{};
    CoreScene::MapInfo(App().Core(), &map, 0);
    // The receiver gets map id, x and y in this order. The map is always the current one, also for
    // typed coordinates.
    const int32_t link[3] = {map.nMapId, x, y};
    UiCall<UIOP(KUiChatBar, InsertPosLink)>(link);
    // Cleared after sending, so the next link starts from the current position unless new numbers
    // are entered.
    m_EditX.ClearText();
    m_EditY.ClearText();
}

int KUiSetMapFlagPos::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
    // Enter and Escape return 1 and other keys 0; no key press reaches the base class from here.
    case WM_KEYDOWN: return (uParam == VK_RETURN || uParam == VK_ESCAPE) ? 1 : 0;
    case WND_NOTIFY_EDIT_CHANGE: return 0;
    case WND_NOTIFY_CLICK:
        // The result is ignored: a click returns 0 whether or not a handler matched.
        RunHandlers(this, kHandlers, uMsg, uParam, nParam);
        return 0;
    default: return KWndImage::WndProc(uMsg, uParam, nParam);
    }
}

UI_DEFINE_WINDOW(KUiSetMapFlagPos)
