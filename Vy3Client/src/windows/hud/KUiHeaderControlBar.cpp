/*
 * Keeps the portrait header current. Each tick refreshes the tool bar's buttons and then steps the
 * state list, while the portrait is set when the window opens or a script asks for it. Loading the
 * scheme lays the state list out from the same folder, but a later scheme change through
 * ReloadScheme only moves the bar.
 */
#include "windows/hud/KUiHeaderControlBar.h"

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/KUiRoleNames.h"
#include "windows/hud/KUiHudShared.h"
#include "windows/hud/KUiToolBarButtons.h"

const KUiControlTable<KUiHeaderControlBar> KUiHeaderControlBar::kControls = {
    {"RoleFace", UI_MEMBER(KUiHeaderControlBar, m_RoleFace), "KWndImage"},
};

void KUiHeaderControlBar::OnSchemeLoaded(IIniFile&) {
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    m_States.LoadScheme(folder);
}

void KUiHeaderControlBar::Pulse() {
    // Going through this call instead of a bare UpdateData lets the buttons share one set of
    // player records in this tick.
    ToolBarButtons_Refresh(*this);
    m_States.Pulse();
}

void KUiHeaderControlBar::UpdatePortrait() {
    KUiRoleBasics basics{};
    CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0);
    const char* image = GetPortraitImage(basics.byFemale, basics.nPortrait, 0);
    // A null from GetPortraitImage becomes an empty name, so SetImage gets a string in either
    // case.
    m_RoleFace.SetImage(IMAGE_TYPE_SPRITE, image ? image : "", false);
    m_RoleFace.SetFrame(1);
}

void KUiHeaderControlBar::ReloadScheme(const char* folder) {
    if (KUiHeaderControlBar* bar = Existing()) HudMoveToSchemePosition(*bar, folder, kSchemeFile);
}

const KUiOperationTable KUiHeaderControlBar::kOperations = {
    UiOpEntry<UIOP(KUiHeaderControlBar, Refresh)>(
     []() {
         // Answers 1 even when no bar exists, unlike the placement operations, which answer 0
         // then.
         if (KUiHeaderControlBar* bar = Existing()) bar->UpdatePortrait();
         return 1;
     }),
    UiOpEntry<UIOP(KUiHeaderControlBar, RefreshMiniBuffBar)>(
     []() {
         if (KUiHeaderControlBar* bar = Existing()) bar->m_States.UpdateData();
         return 1;
     }),
    UiOpEntry<UIOP(KUiHeaderControlBar, LoadScheme)>(
     [](const char* folder) {
         if (folder) ReloadScheme(folder);
         return 1;
     }),
    HUD_PLACEMENT_OPERATIONS(KUiHeaderControlBar),
};

UI_DEFINE_WINDOW(KUiHeaderControlBar)
