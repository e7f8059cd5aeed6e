#include "windows/map/KUiMapWindows.h"

#include <cstdio>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "windows/map/KUiMiniMap.h"

namespace {

// The marker position that the map settings give the current map in a
// section: false when there is no world shell, no settings file or no
// position for the map.
bool CurrentMapPos(const char* section, int* x, int* y) {
    if (!App().HasCore()) return false;
    KHeldIni ini(g_OpenIniFile(KUiCaveList::kSettingsFile, 0, 0));
    if (!ini) return false;
    KUiMapInfo map{};
    CoreScene::MapInfo(App().Core(), &map, 0);
    char key[32];
    std::snprintf(key, sizeof(key), "%d_MapPos", map.nMapId);
    *x = -1;
    *y = 0;
    if (!ini->GetInteger2(section, key, x, y)) *x = -1;
    return *x != -1;
}

bool IsClosingPress(uint32_t message) {
    return message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

// Shows the window as the top modal one.
template <class W>
W* OpenModal() {
    W* w = W::Create();
    if (!w) return nullptr;
    PlayUiSound(0);
    w->UpdateData();
    w->Show();
    w->BringToTop();
    WndRoot_SetModal(w);
    return w;
}

// Takes the window off the modal stack, destroys it and brings the mini-map
// back.
template <class W>
void CloseModal() {
    W* w = W::Existing();
    if (!w) return;
    WndRoot_RemoveModal(w);
    w->KUiSingleton<W>::CloseWindow(true);
    KUiMiniMap::SwitchMode();
}

}  // namespace

// --------------------------------------------------------------- world map

const KUiControlTable<KUiWorldmap> KUiWorldmap::kControls = {
    {"Sign", UI_MEMBER(KUiWorldmap, m_Sign), "KWndImage"},
    {"MapTips", UI_MEMBER(KUiWorldmap, m_Tips), "KWndText80"},
};
const KUiHandlerTable<KUiWorldmap> KUiWorldmap::kHandlers = {};

KUiWorldmap* KUiWorldmap::OpenWindow() { return OpenModal<KUiWorldmap>(); }

void KUiWorldmap::CloseWindow(bool) { CloseModal<KUiWorldmap>(); }

// The sign marks where the player is: centred on the current map's place on
// the world picture (section WorldMap of the map settings).
void KUiWorldmap::UpdateData() {
    m_Sign.Hide();
    int x, y;
    if (!CurrentMapPos(kMainSection, &x, &y)) return;
    int signW = 0, signH = 0;
    m_Sign.GetSize(&signW, &signH);
    m_Sign.SetPosition(WndClampPos(x - signW / 2), WndClampPos(y - signH / 2));
    m_Sign.Show();
}

int KUiWorldmap::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (IsClosingPress(uMsg)) {
        CloseWindow(true);
        return 0;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiWorldmap::Pulse() {
    if (m_Sign.IsVisible()) m_Sign.Step();
}

UI_DEFINE_WINDOW(KUiWorldmap)

// --------------------------------------------------------------- cave list

const KUiControlTable<KUiCaveList> KUiCaveList::kControls = {
    {"Sign", UI_MEMBER(KUiCaveList, m_Sign), "KWndImage"},
};
const KUiHandlerTable<KUiCaveList> KUiCaveList::kHandlers = {};

KUiCaveList* KUiCaveList::OpenWindow() { return OpenModal<KUiCaveList>(); }

void KUiCaveList::CloseWindow(bool) { CloseModal<KUiCaveList>(); }

void KUiCaveList::UpdateData() {
    m_Sign.Hide();
    if (!App().HasCore()) return;
    KHeldIni ini(g_OpenIniFile(kSettingsFile, 0, 0));
    if (!ini) return;
    char image[128] = {};
    ini->GetString("List", "CaveListImage", "", image, sizeof(image));
    image[sizeof(image) - 1] = '\0';
    if (image[0]) SetImage(IMAGE_TYPE_BITMAP16, image, true);
    int x, y;
    if (!CurrentMapPos("List", &x, &y)) return;
    int signW = 0, signH = 0;
    m_Sign.GetSize(&signW, &signH);
    m_Sign.SetPosition(WndClampPos(x + 2 * signW), WndClampPos(y - signH / 2));
    m_Sign.Show();
}

int KUiCaveList::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (IsClosingPress(uMsg)) {
        CloseWindow(true);
        return 1;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiCaveList::Pulse() {
    if (m_Sign.IsVisible()) m_Sign.Step();
}

UI_DEFINE_WINDOW(KUiCaveList)
