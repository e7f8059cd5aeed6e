#include "login/KUiInitBackground.h"

#include <cstdio>

#include "app/KGlobals.h"
#include "engine/KIniFile.h"
#include "engine/KMusic.h"
#include "engine/KRandom.h"
#include "login/KUiLoginShared.h"
#include "net/KLogin.h"
#include "ui/KWndRoot.h"

KUiInitBackground* KUiInitBackground::s_pSelf = nullptr;

namespace {

const char* const kImageSections[KUiInitBackground::IMAGE_COUNT] = {
    "SelPlayerSpr", "NewPlayerSpr", "BirdSpr", "WaterFallSpr", "SunLightSpr",
    "FireSpr1",     "FireSpr2",     "FireSpr3", "FireSpr4"};

enum { SEL_PLAYER, NEW_PLAYER, BIRD, WATERFALL, SUNLIGHT, FIRE1, FIRE2, FIRE3, FIRE4 };

// The images each look shows, and those of them that animate every frame.
struct Look {
    int shown[4];
    int animated[3];
};
const Look kLooks[3] = {
    {{BIRD, WATERFALL, SUNLIGHT, -1}, {WATERFALL, SUNLIGHT, BIRD}},
    {{SEL_PLAYER, SUNLIGHT, FIRE1, FIRE2}, {SUNLIGHT, FIRE1, FIRE2}},
    {{NEW_PLAYER, FIRE3, FIRE4, -1}, {FIRE3, FIRE4, -1}},
};

}  // namespace

KUiInitBackground::KUiInitBackground() {
    for (auto& img : m_Images) AddChild(&img);
    for (auto& cloud : m_Clouds) AddChild(&cloud);
    AddChild(&m_Logo);
    AddChild(&m_Hint);
}

KUiInitBackground::~KUiInitBackground() {
    if (s_pSelf == this) s_pSelf = nullptr;
}

void KUiInitBackground::Initialize() {
    if (IIniFile* ini = loginui::OpenSchemeIni("InitBackground.ini")) {
        Init(ini, "Main");
        for (int i = 0; i < IMAGE_COUNT; ++i) m_Images[i].Init(ini, kImageSections[i]);
        for (int i = 0; i < CLOUD_COUNT; ++i) {
            char section[16];
            std::snprintf(section, sizeof(section), "Cloud_%d", i);
            m_Clouds[i].Init(ini, section);
        }
        m_Logo.Init(ini, "Logo");
        m_Hint.Init(ini, "HintCtrl");
        int hints = 0;
        ini->GetInteger("Hint", "HintNum", 0, &hints);
        if (hints >= 1) {
            char key[24], hint[128] = {};
            std::snprintf(key, sizeof(key), "Hint_%u", 1 + g_Random(static_cast<uint32_t>(hints)));
            ini->GetString("Hint", key, "", hint, sizeof(hint));
            m_Hint.SetText(hint);
        }
        ini->Release();
    }
    m_nLook = -1;
    ApplyLook(LOOK_LOGIN);
    WndRoot_AddWindow(this, 0);
}

KUiInitBackground* KUiInitBackground::OpenWindow() {
    if (!s_pSelf) {
        s_pSelf = new KUiInitBackground;
        s_pSelf->Initialize();
    }
    s_pSelf->Show();
    // The title music.
    if (IIniFile* ini = g_OpenIniFile("\\Ui\\LaunchGame.ini")) {
        int count = 0;
        ini->GetInteger("JustLaunched", "TitleMusicCount", 0, &count);
        if (count > 0) {
            char key[32], file[128] = {};
            std::snprintf(key, sizeof(key), "TitleMusic_%u", LoginRandomNext() % static_cast<uint32_t>(count));
            ini->GetString("JustLaunched", key, "", file, sizeof(file));
            if (file[0] && g_pMusic) {
                g_pMusic->Stop();
                if (g_pMusic->Open(file)) g_pMusic->Play(1);
            }
        }
        ini->Release();
    }
    return s_pSelf;
}

void KUiInitBackground::CloseWindow(bool destroy) {
    if (!s_pSelf) return;
    s_pSelf->Hide();
    if (destroy) {
        s_pSelf->MarkForDeletion();
        s_pSelf = nullptr;
    }
}

KUiInitBackground* KUiInitBackground::GetIfVisible() {
    return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr;
}

void KUiInitBackground::SetLook(int look) {
    if (s_pSelf) s_pSelf->ApplyLook(look);
}

void KUiInitBackground::ApplyLook(int look) {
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

int KUiInitBackground::WndProc(uint32_t, WPARAM, LPARAM) { return 0; }

int KUiInitBackground::StopTitleMusic() {
    if (!g_pMusic) return 0;
    g_pMusic->Stop();
    g_pMusic->Close();
    return 1;
}
