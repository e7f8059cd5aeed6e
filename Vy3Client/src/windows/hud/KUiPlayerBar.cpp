/*
 * Pulls the player's records from the world library and passes them on to other windows. Each tick
 * in the world, Pulse runs VitalsStep and then CombatStep; UpdateData runs the same two steps on
 * request and also refreshes the cached name. VitalsStep leaves the experience values in the bar,
 * where GetExperience reads them for the experience button. The automatic-run indicator is
 * separate from this flow: its two pictures come from the scheme, and SetAutoIndicator picks one
 * and shows or hides it.
 */
#include "windows/hud/KUiPlayerBar.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "net/KLogin.h"
#include "net/KLoginTypes.h"

namespace {

// Copies a name of a record of the world library, which may lack its
// terminator.
template <size_t N, size_t M>
void CopyName(char (&out)[N], const char (&in)[M]) {
    // The bound keeps the scan inside the source and leaves room for the terminator: copying 32
    // bytes into 32 takes at most 31 characters, while a 16-byte source may give all 16 to a
    // 32-byte target.
    const size_t n = strnlen(in, M < N ? M : N - 1);
    std::memcpy(out, in, n);
    out[n] = '\0';
}

}  // namespace

const KUiControlTable<KUiPlayerBar> KUiPlayerBar::kControls = {
    {"ImgAutoAI", UI_MEMBER(KUiPlayerBar, m_Indicator), "KWndImage"},
};

int KUiPlayerBar::OpenWith() {
    // The chat window is opened first, and its result is not looked at: the answer tells only
    // whether the bar opened.
    UiOpen<UiWindowId::KUiChatCentre>(false);
    return OpenWindow() ? 1 : 0;
}

void KUiPlayerBar::OnSchemeLoaded(IIniFile& ini) {
    m_Indicator.Hide();
    ini.GetString("ImgAutoAI", "AutoAIImage", "", m_szAutoPlayImage, sizeof(m_szAutoPlayImage));
    ini.GetString("ImgAutoAI", "FindPathImage", "", m_szFindPathImage, sizeof(m_szFindPathImage));
    // Forces an end into both paths, so that one filling its whole buffer still reads as a string.
    m_szAutoPlayImage[sizeof(m_szAutoPlayImage) - 1] = '\0';
    m_szFindPathImage[sizeof(m_szFindPathImage) - 1] = '\0';
}

void KUiPlayerBar::UpdateData() {
    KUiRoleBasics basics{};
    CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0);
    CopyName(m_szPlayerName, basics.szName);
    VitalsStep();
    CombatStep();
    UiCallIfVisible<UIOP(KUiExStatus, UpdateData)>();
}

void KUiPlayerBar::Pulse() {
    // Outside the world the tick does nothing, so the cached experience keeps its last values.
    // UpdateData has no such check.
    if (App().Login().GetStatus() != LOGIN_S_IN_WORLD) return;
    VitalsStep();
    CombatStep();
    if (m_Indicator.IsVisible()) m_Indicator.Step();
}

void KUiPlayerBar::VitalsStep() {
    KUiRoleVitals vitals{};
    // The record lives on this stack frame, so the windows that get its address below may use it
    // only during the call.
    CoreQuery::PlayerRuntimeAttrib(App().Core(), &vitals, 0);
    m_nExpNeeded = vitals.nExpNeeded;
    m_nExpSpan = vitals.nExpNeeded2;
    m_nExp = vitals.nExp;
    const KUiRoleVitals* record = &vitals;
    UiCallIfVisible<UIOP(KUiStatus, UpdateVitals)>(record);
    KUiMapInfo map{};
    CoreScene::MapInfo(App().Core(), &map, 0);
    map.szName[sizeof(map.szName) - 1] = '\0';
    UiCall<UIOP(KUiMiniMap, SetScenePos)>(&map);
    // The auto-play window gets the vitals whenever it exists, even hidden; the status window gets
    // them only while visible.
    if (UiWindowExists(UiWindowId::KUiAutoAI)) UiCall<UIOP(KUiAutoAI, UpdateVitals)>(record);
}

void KUiPlayerBar::CombatStep() {
    // Only the status window shows the record.
    if (!UiWindowIsVisible(UiWindowId::KUiStatus)) return;
    KUiRoleCombat combat{};
    CoreQuery::PlayerFightInfo(App().Core(), &combat, 0);
    UiCallIfVisible<UIOP(KUiStatus, UpdateAttributes)>(&combat);
}

bool KUiPlayerBar::GetExperience(int64_t* needed, int64_t* span, int64_t* current) {
    const KUiPlayerBar* bar = Existing();
    if (!bar) return false;
    if (needed) *needed = bar->m_nExpNeeded;
    if (span) *span = bar->m_nExpSpan;
    if (current) *current = bar->m_nExp;
    return true;
}

void KUiPlayerBar::SetAutoIndicator(int kind, int show) {
    if (!show) {
        m_Indicator.Hide();
        return;
    }
    // Any other kind keeps the present picture but still starts it at frame 1 and shows it.
    if (kind == 1) m_Indicator.SetImage(IMAGE_TYPE_SPRITE, m_szFindPathImage, false);
    else if (kind == 2) m_Indicator.SetImage(IMAGE_TYPE_SPRITE, m_szAutoPlayImage, false);
    m_Indicator.SetFrame(1);
    m_Indicator.Show();
}

int KUiPlayerBar::LoadPrivateSetting(IIniFile* ini) {
    if (!ini || !App().HasCore()) return 1;
    int value = 0;
    // The switch is set only when GetInteger returns non-zero; otherwise the world library keeps
    // its present setting.
    if (ini->GetInteger("Player", "ShowLife", 0, &value)) CoreAction::ShowLifeBars(App().Core(), 0, value);
    value = 0;
    if (ini->GetInteger("Player", "ShowName", 0, &value)) CoreAction::ShowNpcNames(App().Core(), 0, value);
    return 1;
}

int KUiPlayerBar::SavePrivateSetting(IIniFile* ini) {
    if (!ini || !App().HasCore()) return 1;
    ini->WriteInteger("Player", "ShowLife", CoreQuery::ShowLifeBars(App().Core(), 0, 0));
    ini->WriteInteger("Player", "ShowName", CoreQuery::ShowNpcNames(App().Core(), 0, 0));
    return 1;
}

const KUiOperationTable KUiPlayerBar::kOperations = {
    UiOpEntry<UIOP(KUiPlayerBar, GetPlayerName)>(
     [](char* buffer, int size) {
         const KUiPlayerBar* bar = Existing();
         if (!bar || !buffer || size <= 0) return 0;
         const int n = static_cast<int>(std::strlen(bar->m_szPlayerName));
         // The name must fit with its terminator: a 10-character name needs a size of at least 11,
         // and a smaller buffer is left untouched with the answer 0.
         if (n >= size) return 0;
         std::memcpy(buffer, bar->m_szPlayerName, static_cast<size_t>(n) + 1);
         return n;
     }),
    UiOpEntry<UIOP(KUiPlayerBar, LoadPrivateSetting)>(
     [](IIniFile* ini) { return LoadPrivateSetting(ini); }),
    UiOpEntry<UIOP(KUiPlayerBar, SavePrivateSetting)>(
     [](IIniFile* ini) { return SavePrivateSetting(ini); }),
    UiOpEntry<UIOP(KUiPlayerBar, LoadScheme)>(
     [](const char* folder) {
         if (!folder) return 0;
         LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiPlayerBar, ShowBar)>(
     [](int kind, int show) {
         KUiPlayerBar* bar = Existing();
         if (bar) bar->SetAutoIndicator(kind, show);
         return bar ? 1 : 0;
     }),
};

UI_DEFINE_WINDOW(KUiPlayerBar)
