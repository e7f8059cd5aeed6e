#include "login/KUiNewPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/KState.h"
#include "engine/KIniFile.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLoginShared.h"
#include "login/KUiPortrait.h"
#include "login/KUiRoleNames.h"
#include "login/KUiSelPlayer.h"
#include "net/KLogin.h"
#include "ui/KWndRoot.h"

KUiNewPlayer* KUiNewPlayer::s_pSelf = nullptr;

int CheckNewRoleName(const char* name) {
    if (!name) return 19;
    const size_t n = strnlen(name, 32);
    for (size_t i = 0; i < n; ++i)
        if (!loginui::IsNameCharAllowed(static_cast<uint8_t>(name[i]))) return 18;
    if (n > 0 && static_cast<uint8_t>(name[n - 1]) > 0x80) return 18;
    if (n < 6 || n > 16) return 19;
    return 0;
}

// --- sliding pages ------------------------------------------------------------------

void KUiNewPlayerPage::ReadPath(IIniFile* ini, const char* section) {
    m_Path.clear();
    int count = 0;
    ini->GetInteger(section, "PosCount", 0, &count);
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", i);
        int x = 0, y = 0;
        ini->GetInteger2(section, key, &x, &y);
        m_Path.emplace_back(WndClampPos(x), WndClampPos(y));
    }
}

void KUiNewPlayerPage::MoveToStep() {
    if (m_nStep >= 0 && static_cast<size_t>(m_nStep) < m_Path.size())
        SetPosition(m_Path[static_cast<size_t>(m_nStep)].first, m_Path[static_cast<size_t>(m_nStep)].second);
}

void KUiNewPlayerPage::StartForward() {
    m_bForward = true;
    m_nStep = 0;
    MoveToStep();
}

bool KUiNewPlayerPage::Step() {
    if (m_bForward) {
        if (static_cast<size_t>(m_nStep) + 1 < m_Path.size()) {
            ++m_nStep;
            MoveToStep();
        }
        return false;
    }
    if (m_nStep > 0) {
        --m_nStep;
        MoveToStep();
    }
    if (m_nStep == 0) {
        m_bForward = true;
        return true;
    }
    return false;
}

// --- series page --------------------------------------------------------------------

// Children are appended in drawing order: the container under the buttons,
// so that the buttons are the ones hit.
KUiNewPlayer_SelFaction::KUiNewPlayer_SelFaction() {
    AppendChild(&m_Container);
    AppendChild(&m_Gold);
    AppendChild(&m_Water);
    AppendChild(&m_Fire);
}

void KUiNewPlayer_SelFaction::Load(IIniFile* ini) {
    Init(ini, "ButtonGroup");
    ReadPath(ini, "ButtonGroup");
    m_Container.Init(ini, "Container");
    m_Gold.Init(ini, "Gold");
    m_Water.Init(ini, "Water");
    m_Fire.Init(ini, "Fire");
}

void KUiNewPlayer_SelFaction::CheckSeries(int series) {
    m_Gold.CheckButton(series == 1);
    m_Water.CheckButton(series == 2);
    m_Fire.CheckButton(series == 3);
}

// --- gender page -----------------------------------------------------------------------

// The edit background lies under the name edit, the gender container under
// the gender choices.
KUiNewPlayer_SelGender::KUiNewPlayer_SelGender() {
    for (KWndWindow* w : std::initializer_list<KWndWindow*>{&m_ImgPortrait, &m_ImgBorder, &m_BtnPortrait, &m_EditBg,
                                                            &m_Name, &m_ContainerGender, &m_Ok, &m_Cancel, &m_Male,
                                                            &m_Female, &m_PropertyShow})
        AppendChild(w);
    m_Name.SetLimitLength(31);
}

void KUiNewPlayer_SelGender::Load(IIniFile* ini) {
    Init(ini, "GenderSelect");
    ReadPath(ini, "GenderSelect");
    m_ImgPortrait.Init(ini, "ImgPortrait");
    m_ImgBorder.Init(ini, "ImgBorder");
    m_BtnPortrait.Init(ini, "BtnPortrait");
    m_EditBg.Init(ini, "EditBG");
    m_Name.Init(ini, "Name");
    m_Name.SetLimitLength(31);
    m_ContainerGender.Init(ini, "ContainerGender");
    m_Ok.Init(ini, "OK");
    m_Cancel.Init(ini, "Cancel");
    m_Male.Init(ini, "Male");
    m_Female.Init(ini, "Female");
    m_PropertyShow.Init(ini, "PropertyShow");
    KWndWindow* placed[3] = {&m_ImgPortrait, &m_BtnPortrait, &m_ImgBorder};
    const char* keys[3] = {"PortraitFemalePos", "PortraitBtnFemalePos", "PortraitBorderFemalePos"};
    for (int i = 0; i < 3; ++i) {
        placed[i]->GetPosition(&m_MalePos[i][0], &m_MalePos[i][1]);
        m_FemalePos[i][0] = m_MalePos[i][0];
        m_FemalePos[i][1] = m_MalePos[i][1];
        ini->GetInteger2("NewPlayer", keys[i], &m_FemalePos[i][0], &m_FemalePos[i][1]);
        m_FemalePos[i][0] = WndClampPos(m_FemalePos[i][0]);
        m_FemalePos[i][1] = WndClampPos(m_FemalePos[i][1]);
    }
}

// --- the window ---------------------------------------------------------------------------

KUiNewPlayer::KUiNewPlayer() {
    AppendChild(&m_SelFaction);
    AppendChild(&m_SelGender);
    m_Role.Gender = 0;
    m_Role.Series = 1;
    m_Role.Portrait = 1;
}

KUiNewPlayer::~KUiNewPlayer() {
    if (s_pSelf == this) s_pSelf = nullptr;
}

void KUiNewPlayer::Initialize() {
    if (IIniFile* ini = loginui::OpenSchemeIni("login\\NewPlayer.ini")) {
        Init(ini, "NewPlayer");
        ini->GetString("NewPlayer", "PlayerImgPrefix", "", m_szPrefix, sizeof(m_szPrefix));
        for (int s = 1; s <= 5; ++s) {
            char key[4];
            std::snprintf(key, sizeof(key), "%d", s);
            ini->GetInteger("Nativeplace", key, 0, &m_nNativePlace[s]);
        }
        m_SelFaction.Load(ini);
        m_SelGender.Load(ini);
        ini->Release();
    }
    WndRoot_AddWindow(this, 1);
}

KUiNewPlayer* KUiNewPlayer::OpenWindow() {
    if (!s_pSelf) {
        s_pSelf = new KUiNewPlayer;
        s_pSelf->Initialize();
    }
    loginui::PlaySound(1);
    s_pSelf->m_SelFaction.StartForward();
    s_pSelf->m_SelGender.StartForward();
    s_pSelf->SetSeries(s_pSelf->m_nSeries);
    KUiInitBackground::SetLook(KUiInitBackground::LOOK_CREATE);
    s_pSelf->BringToTop();
    s_pSelf->Show();
    return s_pSelf;
}

void KUiNewPlayer::CloseWindow(bool destroy) {
    KUiPortrait::CloseWindow(false);
    if (!s_pSelf) return;
    s_pSelf->Hide();
    if (destroy) {
        s_pSelf->MarkForDeletion();
        s_pSelf = nullptr;
    }
}

KUiNewPlayer* KUiNewPlayer::GetIfVisible() { return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr; }

void KUiNewPlayer::SetSeries(int series) {
    if (series < 1 || series > 3) series = 1;
    m_nSeries = series;
    m_SelFaction.CheckSeries(series);
    m_Role.Series = static_cast<uint8_t>(series);
    char text[256] = {};
    if (IIniFile* ini = g_OpenIniFile("\\Ui\\CharSeries.ini")) {
        ini->GetString(GetSeriesSectionName(series), "PropText", "", text, sizeof(text));
        ini->Release();
    }
    m_SelGender.m_PropertyShow.SetText(text);
    RefreshGender();
}

void KUiNewPlayer::SetGender(int gender) {
    loginui::PlaySound(4);
    m_Role.Gender = gender ? 1 : 0;
    m_Role.Portrait = 1;
    m_bGenderChanged = true;
    RefreshGender();
}

void KUiNewPlayer::SetPortrait(int portrait) {
    if (portrait < 1 || portrait > 255) return;
    m_Role.Portrait = static_cast<uint8_t>(portrait);
    const char* img = GetPortraitImage(m_Role.Gender, portrait, 0);
    m_SelGender.m_ImgPortrait.SetImage(IMAGE_TYPE_SPRITE, img ? img : "", false);
}

void KUiNewPlayer::RefreshGender() {
    KUiNewPlayer_SelGender& g = m_SelGender;
    const bool female = m_Role.Gender != 0;
    KWndWindow* placed[3] = {&g.m_ImgPortrait, &g.m_BtnPortrait, &g.m_ImgBorder};
    for (int i = 0; i < 3; ++i) {
        const int* pos = female ? g.m_FemalePos[i] : g.m_MalePos[i];
        placed[i]->SetPosition(pos[0], pos[1]);
    }
    SetPortrait(m_Role.Portrait);
    KUiPortrait::CloseWindow(false);
    g.m_Male.CheckButton(!female);
    g.m_Female.CheckButton(female);
    char sprite[260];
    MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, 0, female ? 2 : 1);
    g.m_Male.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, 1, female ? 1 : 2);
    g.m_Female.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    m_Role.Level = static_cast<int16_t>(m_nNativePlace[m_nSeries]);
    if (IsVisible() || !IsMarkedForDeletion()) WndRoot_SetFocus(&g.m_Name, 0);
    if (IIniFile* ini = g_OpenIniFile("\\Ui\\CharSeries.ini")) {
        char sound[128] = {};
        ini->GetString(GetSeriesSectionName(m_nSeries), female ? "SelSound_f" : "SelSound_m", "", sound,
                       sizeof(sound));
        ini->Release();
        if (sound[0]) loginui::PlaySoundByName(sound);
    }
}

void KUiNewPlayer::Create() {
    char name[32] = {};
    m_SelGender.m_Name.GetText(name, sizeof(name));
    const int refused = CheckNewRoleName(name);
    if (refused) {
        Hide();
        KUiConnectInfo::Show(refused, KUiConnectInfo::FOLLOW_SERVERS_1001, 0);
        return;
    }
    std::memcpy(m_Role.Name, name, sizeof(m_Role.Name));
    g_Login.CreateRole(m_Role);
    KUiConnectInfo::Show(9, 11, 0);
    Hide();
}

void KUiNewPlayer::StartClosing() {
    m_SelFaction.StartBackward();
    m_SelGender.StartBackward();
}

void KUiNewPlayer::FinishClosing() {
    KUiPortrait::CloseWindow(false);
    Hide();
    if (g_Login.GetRoleCount(nullptr) > 0) {
        KUiInitBackground::SetLook(KUiInitBackground::LOOK_SELECT);
        KUiSelPlayer::OpenWindow();
    } else {
        SetState(CLIENT_STATE_SELSVR);
    }
}

void KUiNewPlayer::Pulse() {
    m_SelFaction.Step();
    const bool back = m_SelGender.Step();
    const bool female = m_Role.Gender != 0;
    KUiGenderImage& chosen = female ? m_SelGender.m_Female : m_SelGender.m_Male;
    if (chosen.Step() && m_bGenderChanged) {
        char sprite[260];
        MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, female ? 1 : 0, 0);
        chosen.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
        m_bGenderChanged = false;
    }
    (female ? m_SelGender.m_Male : m_SelGender.m_Female).Step();
    if (back) FinishClosing();
}

int KUiNewPlayer::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    KWndWindow* from = WndFromParam(uParam);
    switch (uMsg) {
        case WND_NOTIFY_CLICK:
            if (from == &m_SelFaction.m_Gold) SetSeries(1);
            else if (from == &m_SelFaction.m_Water) SetSeries(2);
            else if (from == &m_SelFaction.m_Fire) SetSeries(3);
            else if (from == &m_SelGender.m_Male) SetGender(0);
            else if (from == &m_SelGender.m_Female) SetGender(1);
            else if (from == &m_SelGender.m_Ok) Create();
            else if (from == &m_SelGender.m_BtnPortrait) {
                if (KUiPortrait::GetIfVisible()) KUiPortrait::CloseWindow(false);
                else KUiPortrait::OpenWindow(m_Role.Gender != 0, &m_SelGender, 0, m_Role.Portrait);
            }
            else if (from == &m_SelGender.m_Cancel) StartClosing();
            return 1;
        case WND_NOTIFY_RESULT:
            SetPortrait(static_cast<int>(nParam));
            return 1;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            KUiPortrait::CloseWindow(false);
            break;
        case WND_NOTIFY_EDIT_KEY:
            if (nParam == VK_RETURN) Create();
            else if (nParam == VK_ESCAPE) StartClosing();
            return 1;
        case WM_KEYDOWN:
            if (uParam == VK_RETURN) {
                Create();
                return 1;
            }
            if (uParam == VK_ESCAPE) {
                StartClosing();
                return 1;
            }
            break;
        default:
            break;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}
