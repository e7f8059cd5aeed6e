/*
 * Shows the login scenery by switching among nine images that all belong to one window. Loading
 * the scheme picks a hint and applies a look, SetLook changes it later, and Pulse advances the
 * frames of the images the current look animates. The look number m_nLook indexes kLooks, whose
 * entries in turn index m_Images; -1 means that no look has been applied yet.
 */
#include "login/KUiInitBackground.h"

#include <cstdio>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "engine/KMusic.h"
#include "engine/KRandom.h"
#include "net/KLogin.h"
#include "context/KAppContext.h"

namespace {

// Indexes into m_Images, so their number must agree with IMAGE_COUNT.
enum { SEL_PLAYER, NEW_PLAYER, BIRD, WATERFALL, SUNLIGHT, FIRE1, FIRE2, FIRE3, FIRE4 };

// The images each look shows, and those of them that animate every frame.
struct Look {
    // Unused places hold -1, which the loops skip.
    int shown[4];
    int animated[3];
};
// One row for each LOOK_ value, in the same order.
const Look kLooks[3] = {
    {{BIRD, WATERFALL, SUNLIGHT, -1}, {WATERFALL, SUNLIGHT, BIRD}},
    {{SEL_PLAYER, SUNLIGHT, FIRE1, FIRE2}, {SUNLIGHT, FIRE1, FIRE2}},
    {{NEW_PLAYER, FIRE3, FIRE4, -1}, {FIRE3, FIRE4, -1}},
};

}  // namespace

#define UI_IMAGE(n, section) {section, UI_MEMBER(KUiInitBackground, m_Images[n]), "KWndImage"}
// The argument must be a literal digit, as it forms both the section name and the index: 4 gives
// "Cloud_4" and m_Clouds[4].
#define UI_CLOUD(n) {"Cloud_" #n, UI_MEMBER(KUiInitBackground, m_Clouds[n]), "KWndImageAnimate"}
// Drawn in this order (the last on top).
const KUiControlTable<KUiInitBackground> KUiInitBackground::kControls = {
    {"HintCtrl", UI_MEMBER(KUiInitBackground, m_Hint), "KWndText256"},
    {"Logo", UI_MEMBER(KUiInitBackground, m_Logo), "KWndImage"},
    UI_CLOUD(4), UI_CLOUD(3), UI_CLOUD(2), UI_CLOUD(1), UI_CLOUD(0),
    UI_IMAGE(FIRE4, "FireSpr4"), UI_IMAGE(FIRE3, "FireSpr3"), UI_IMAGE(FIRE2, "FireSpr2"),
    UI_IMAGE(FIRE1, "FireSpr1"), UI_IMAGE(SUNLIGHT, "SunLightSpr"), UI_IMAGE(WATERFALL, "WaterFallSpr"),
    UI_IMAGE(BIRD, "BirdSpr"), UI_IMAGE(NEW_PLAYER, "NewPlayerSpr"), UI_IMAGE(SEL_PLAYER, "SelPlayerSpr"),
};
#undef UI_IMAGE
#undef UI_CLOUD

const KUiOperationTable KUiInitBackground::kOperations = {
    UiOpEntry<UIOP(KUiInitBackground, StopTitleMusic)>([]() { return StopTitleMusic(); }),
};

UI_DEFINE_WINDOW(KUiInitBackground)

void KUiInitBackground::OnSchemeLoaded(IIniFile& ini) {
    int hints = 0;
    ini.GetInteger("Hint", "HintNum", 0, &hints);
    if (hints >= 1) {
        char key[24], hint[128] = {};
        // Hint keys count from 1, unlike the title music keys, which count from 0.
        std::snprintf(key, sizeof(key), "Hint_%u", 1 + g_Random(static_cast<uint32_t>(hints)));
        ini.GetString("Hint", key, "", hint, sizeof(hint));
        m_Hint.SetText(hint);
    }
    // The images just laid out show the look again.
    const int look = m_nLook < 0 ? LOOK_LOGIN : m_nLook;
    // Without this reset ApplyLook would take the look as already shown and return early.
    m_nLook = -1;
    ApplyLook(look);
}

void KUiInitBackground::OnOpened() {
    if (KHeldIni ini{g_OpenIniFile("\\Ui\\LaunchGame.ini")}) {
        int count = 0;
        ini->GetInteger("JustLaunched", "TitleMusicCount", 0, &count);
        if (count > 0) {
            char key[32], file[128] = {};
            // A count of 3 picks from TitleMusic_0 to TitleMusic_2.
            std::snprintf(key, sizeof(key), "TitleMusic_%u", LoginRandomNext() % static_cast<uint32_t>(count));
            ini->GetString("JustLaunched", key, "", file, sizeof(file));
            if (file[0]) {
                KMusic& music = App().Music();
                music.Stop();
                if (music.Open(file)) music.Play(1);
            }
        }
    }
}

void KUiInitBackground::SetLook(int look) {
    if (KUiInitBackground* self = Existing()) self->ApplyLook(look);
}

void KUiInitBackground::ApplyLook(int look) {
    // The range check also guards the index into kLooks, here and in Pulse.
    if (look < 0 || look > 2 || look == m_nLook) return;
    m_nLook = look;
    for (auto& img : m_Images) img.Hide();
    for (int i : kLooks[look].shown)
        if (i >= 0) m_Images[i].Show();
}

void KUiInitBackground::Pulse() {
    if (m_nLook < 0) return;
    for (int i : kLooks[m_nLook].animated)
        if (i >= 0) m_Images[i].Step();
}

// Ignores every message, and passes none on to KWndImage.
int KUiInitBackground::WndProc(uint32_t, WPARAM, LPARAM) { return 0; }

int KUiInitBackground::StopTitleMusic() {
    if (!App().HasMusic()) return 0;
    App().Music().Stop();
    App().Music().Close();
    return 1;
}
