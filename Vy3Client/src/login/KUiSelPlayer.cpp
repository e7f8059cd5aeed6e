/*
 * Shows the account's roles and starts entering the game, deleting a role or creating one.
 * UpdateData copies the roles from the login module into the list buttons, the information panels
 * and arrays for gender, series and sound, then selects one. A click in the list returns as
 * WND_NOTIFY_PLAYER_SELECT and reaches Choose, which keeps button, panel and figure in step with
 * m_nSelect. The OK and Del handlers act on that index, and Pulse ends the figure's selection
 * animation.
 */
#include "login/KUiSelPlayer.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiLoginShared.h"
#include "login/KUiNewPlayer.h"
#include "windows/KUiRoleNames.h"
#include "net/KLogin.h"
#include "platform/CRuntime.h"

// Gives experience as a percentage of what is needed, 0 when nothing is needed. Small values are
// multiplied first: 250 of 1000 gives 25000 / 1000 = 25. Large ones divide the need first:
// 50,000,000 of 200,000,000 gives 50,000,000 / 2,000,000 = 25.
double RoleExperiencePercent(int64_t experience, int64_t needed) {
    if (needed <= 0) return 0.0;
    if (needed < 10000000 && experience > -10000000 && experience < 10000000)
        return static_cast<double>(experience) * 100.0 / static_cast<double>(needed);
    // A need this small gets here only with experience of ten million or more either way, and the
    // result is then 0.
    if (needed < 100) return 0.0;
    return static_cast<double>(experience) / (static_cast<double>(needed) / 100.0);
}

// --- character button ----------------------------------------------------------

KWndPlayerButton::KWndPlayerButton() {
    AddChild(&m_Name);
    AddChild(&m_Faction);
    AddChild(&m_Level);
}

int KWndPlayerButton::Init(IIniFile* ini, const char* section) {
    if (!KWndButton::Init(ini, section)) return 0;
    char text[32] = {};
    ini->GetString(section, "UpColor", "0,0,0", text, sizeof(text));
    m_UpColor = ParseColorText(text);
    ini->GetString(section, "DownColor", "0,0,0", text, sizeof(text));
    m_DownColor = ParseColorText(text);
    ini->GetString(section, "OverColor", "0,0,0", text, sizeof(text));
    m_OverColor = ParseColorText(text);
    // These sections are the same for every button, so all roles share one label layout.
    m_Name.Init(ini, "BtnPlayerName");
    m_Faction.Init(ini, "BtnPlayerFaction");
    m_Level.Init(ini, "BtnPlayerLevel");
    // The level keeps this colour; SetChecked recolours only name and faction.
    m_Level.SetTextColor(m_OverColor);
    return 1;
}

void KWndPlayerButton::SetChecked(bool checked) {
    CheckButton(checked);
    const uint32_t color = checked ? m_DownColor : m_UpColor;
    m_Name.SetTextColor(color);
    m_Faction.SetTextColor(color);
}

// --- character list ---------------------------------------------------------------

KUiSelPlayer_List::KUiSelPlayer_List() {
    for (auto& b : m_Buttons) AddChild(&b);
}

int KUiSelPlayer_List::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    ini->GetInteger(section, "DefaultSpace", 0, &m_nDefaultSpace);
    m_nDefaultSpace = WndClampPos(m_nDefaultSpace);
    for (auto& b : m_Buttons) b.Init(ini, "BtnPlayer");
    // All buttons read the same section and start at the same place. The first one's position is
    // the origin from which Arrange spreads them.
    m_Buttons[0].GetPosition(&m_nFirstX, &m_nFirstY);
    return 1;
}

// Lays out the first count buttons and takes the others out of the window. With the origin at y =
// 100 and a space of 60, the third button lies at 100 + 2 * 60 = 220.
void KUiSelPlayer_List::Arrange(int count, int selected) {
    for (int i = 0; i < BUTTONS; ++i) {
        KWndPlayerButton& b = m_Buttons[i];
        if (i < count) {
            // An earlier call with fewer roles may have detached this button.
            if (b.GetParent() != this) AppendChild(&b);
            b.SetPosition(m_nFirstX, m_nFirstY + i * m_nDefaultSpace);
            b.Show();
            b.SetChecked(i == selected);
        } else {
            b.Detach();
        }
    }
}

int KUiSelPlayer_List::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK || uMsg == WND_NOTIFY_BUTTON_DOWN) {
        for (int i = 0; i < BUTTONS; ++i) {
            if (WndFromParam(uParam) == &m_Buttons[i]) {
                // The button's pointer becomes its index here. Only a click is passed on, with 1
                // asking for the sound; a mere press is just consumed.
                if (m_pParentWnd && uMsg == WND_NOTIFY_CLICK)
                    m_pParentWnd->WndProc(WND_NOTIFY_PLAYER_SELECT, static_cast<WPARAM>(i), 1);
                return 1;
            }
        }
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

// --- information panel ---------------------------------------------------------------

KUiSelPlayer_Info::KUiSelPlayer_Info() {
    for (KWndWindow* w : std::initializer_list<KWndWindow*>{&m_Portrait, &m_Name, &m_Career, &m_Level, &m_Exp,
                                                            &m_LastMap, &m_LastTime, &m_LastIp})
        AddChild(w);
}

int KUiSelPlayer_Info::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    m_Portrait.Init(ini, "ImgPortrait");
    m_Name.Init(ini, "Name");
    m_Career.Init(ini, "Career");
    m_Level.Init(ini, "Level");
    m_Exp.Init(ini, "Exp");
    m_LastMap.Init(ini, "LastMap");
    m_LastTime.Init(ini, "LastTime");
    m_LastIp.Init(ini, "LastIP");
    return 1;
}

// --- the window --------------------------------------------------------------------

#define UI_INFO(n) {"PlayerInfoBg", UI_MEMBER(KUiSelPlayer, m_Info[n]), "KUiSelPlayer_Info"}
// Drawn in this order (the last on top).
const KUiControlTable<KUiSelPlayer> KUiSelPlayer::kControls = {
    {"New", UI_MEMBER(KUiSelPlayer, m_New), "KWndButton"},
    {"Del", UI_MEMBER(KUiSelPlayer, m_Del), "KWndButton"},
    {"Cancel", UI_MEMBER(KUiSelPlayer, m_Cancel), "KWndButton"},
    {"Ok", UI_MEMBER(KUiSelPlayer, m_Ok), "KWndButton"},
    UI_INFO(2),
    UI_INFO(1),
    UI_INFO(0),
    {"PlayListWnd", UI_MEMBER(KUiSelPlayer, m_List), "KUiSelPlayer_List"},
    {"Player", UI_MEMBER(KUiSelPlayer, m_Player), "KWndImage"},
    {"Container", UI_MEMBER(KUiSelPlayer, m_Container), "KWndImage"},
};
#undef UI_INFO

const KUiHandlerTable<KUiSelPlayer> KUiSelPlayer::kHandlers = {
    {UI_MEMBER(KUiSelPlayer, m_Ok), WND_NOTIFY_CLICK, &KUiSelPlayer::OnOk},
    {UI_MEMBER(KUiSelPlayer, m_Cancel), WND_NOTIFY_CLICK, &KUiSelPlayer::OnCancel},
    {UI_MEMBER(KUiSelPlayer, m_Del), WND_NOTIFY_CLICK, &KUiSelPlayer::OnDel},
    {UI_MEMBER(KUiSelPlayer, m_New), WND_NOTIFY_CLICK, &KUiSelPlayer::OnNew},
};

UI_DEFINE_WINDOW(KUiSelPlayer)

void KUiSelPlayer::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("SelRole", "PlayerImgPrefix", "", m_szPrefix, sizeof(m_szPrefix));
}

// Without roles the creation window opens instead and the result is null, so a caller must not
// take null to mean that nothing was opened.
KUiSelPlayer* KUiSelPlayer::OpenWindow() {
    if (App().Login().GetRoleCount(nullptr) <= 0) {
        KUiNewPlayer::OpenWindow();
        return nullptr;
    }
    return KUiSingleton::OpenWindow();
}

void KUiSelPlayer::OnOpened() { loginui::PlaySound(1); }

void KUiSelPlayer::OnClosing(bool) { m_bAnimating = false; }

// The argument is ignored: true is passed on in each case.
void KUiSelPlayer::CloseWindow(bool) { KUiSingleton::CloseWindow(true); }

void KUiSelPlayer::UpdateData() {
    int select = -1;
    int count = App().Login().GetRoleCount(&select);
    if (count < 0) count = 0;
    if (count > MAX_ROLES) count = MAX_ROLES;
    // A selection outside the list falls back to the first role: 7 with three roles becomes 0. An
    // empty list gives -1.
    if (count > 0 && (select < 0 || select >= count)) select = 0;
    if (count == 0) select = -1;
    m_nRoleCount = count;
    // Cleared so that Choose below sees a new selection. With the old index it would return early
    // and leave the panel hidden that the loop has just hidden.
    m_nSelect = -1;
    m_List.Arrange(count, select);
    KHeldIni series(g_OpenIniFile("\\Ui\\CharSeries.ini"));
    for (int i = 0; i < count; ++i) {
        KRoleInfo role{};
        if (!App().Login().GetRoleInfo(i, &role)) continue;
        // The name is terminated here before it is used as text.
        role.Name[sizeof(role.Name) - 1] = 0;
        m_Gender[i] = role.Gender ? 1 : 0;
        m_Series[i] = role.Series;
        KWndPlayerButton& b = m_List.m_Buttons[i];
        b.m_Name.SetText(role.Name);
        // A faction number of 5 or more is asked for as -1.
        b.m_Faction.SetText(GetFactionName(role.Faction < 5 ? role.Faction : -1));
        b.m_Level.SetIntText(role.Level);
        KUiSelPlayer_Info& info = m_Info[i];
        // The panel may have been detached when there were fewer roles.
        if (info.GetParent() != this) AppendChild(&info);
        if (role.Portrait) {
            const char* img = GetPortraitImage(role.Gender, role.Portrait, 0);
            info.m_Portrait.SetImage(IMAGE_TYPE_SPRITE, img ? img : "", false);
        }
        info.m_Name.SetText(role.Name);
        info.m_Career.SetText(GetFactionName(role.Faction < 5 ? role.Faction : -1));
        info.m_Level.SetIntText(role.Level);
        // Looked up with the level plus one, so a role of level 10 is measured against the entry
        // for 11.
        const int64_t needed = App().Core().GetGlobalRecord(0, role.Faction, role.Level + 1);
        const double percent = RoleExperiencePercent(role.Experience, needed);
        info.m_Exp.SetPercentText(static_cast<float>(percent));
        char text[64];
        char map[32] = {};
        // Without a map number or the core, the map text stays empty.
        if (role.LastMap >= 1 && App().HasCore())
            CoreQuery::MapName(App().Core(), map, role.LastMap);
        map[sizeof(map) - 1] = 0;
        info.m_LastMap.SetText(map);
        const time_t when = static_cast<time_t>(role.LastLoginTime);
        struct tm local {};
        text[0] = 0;
        if (plat::LocalTime(when, &local)) std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
        info.m_LastTime.SetText(text);
        const uint32_t ip = role.LastLoginIp;
        // The lowest byte is printed first: 0x04030201 shows 1, 2, 3 and 4 in that order.
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ip & 0xFF, (ip >> 8) & 0xFF, (ip >> 16) & 0xFF, ip >> 24);
        info.m_LastIp.SetText(text);
        info.Hide();
        // Emptied first, so no sound of a former role remains when the series file cannot be
        // opened.
        m_Sound[i][0] = 0;
        if (series)
            series->GetString(GetSeriesSectionName(role.Series <= 5 ? role.Series : 0),
                              role.Gender ? "SelSound_f" : "SelSound_m", "", m_Sound[i], sizeof(m_Sound[i]));
        char sprite[260];
        MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, role.Series, role.Gender, 2);
        m_Player.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    }
    for (int i = count; i < MAX_ROLES; ++i) m_Info[i].Detach();
    // Has to follow the loop, since Choose reads the role count, series, gender and sound stored
    // above.
    if (select >= 0) Choose(select, true);
    // Panels appended in the loop come after the buttons, so the buttons are raised again.
    for (KWndButton* b : {&m_Ok, &m_Cancel, &m_Del, &m_New}) b->BringToTop();
    m_New.Enable(count < MAX_ROLES);
    // Choose enables both buttons, but only this turns them off when no role is left.
    m_Del.Enable(count > 0 && m_nSelect >= 0);
    m_Ok.Enable(count > 0 && m_nSelect >= 0);
}

// Moves the selection: the old button and panel are put back before m_nSelect changes, since they
// are found through it. An index outside the present roles is ignored.
void KUiSelPlayer::Choose(int index, bool playSound) {
    if (index < 0 || index >= m_nRoleCount) return;
    // Choosing the selected role again only restores its checked look; animation and sound do not
    // restart.
    if (index == m_nSelect) {
        m_List.m_Buttons[index].SetChecked(true);
        return;
    }
    char sprite[260];
    if (m_nSelect >= 0) {
        m_List.m_Buttons[m_nSelect].SetChecked(false);
        m_Info[m_nSelect].Hide();
    }
    m_nSelect = index;
    m_List.m_Buttons[index].SetChecked(true);
    m_Info[index].Show();
    // Variant 1 is the selection animation; Pulse replaces it with variant 0 when it has run
    // through.
    MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_Series[index], m_Gender[index], 1);
    m_Player.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    m_bAnimating = true;
    if (playSound && m_Sound[index][0]) loginui::PlaySoundByName(m_Sound[index]);
    m_Del.Enable(1);
    m_Ok.Enable(1);
}

void KUiSelPlayer::Pulse() {
    if (!m_bAnimating || m_nSelect < 0) return;
    const KImageDrawParam& img = m_Player.GetDrawParam();
    // Frames count from 0, so with 12 frames the last is 11. While the frame count is 0 the
    // animation is not taken as finished.
    if (img.frameCount > 0 && img.frame >= img.frameCount - 1) {
        char sprite[260];
        MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_Series[m_nSelect], m_Gender[m_nSelect], 0);
        m_Player.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
        m_bAnimating = false;
    }
}

void KUiSelPlayer::OnOk() {
    if (m_nSelect < 0) return;
    char account[LOGIN_ACCOUNT_SIZE] = {};
    App().Login().GetAccount(account);
    account[sizeof(account) - 1] = 0;
    // The window gives way to the connection message only if the request was accepted; otherwise
    // the list stays open.
    if (App().Login().SelectRole(m_nSelect, account)) {
        KUiConnectInfo::Show(12, 11, 0);
        Hide();
    }
}

void KUiSelPlayer::OnCancel() {
    CloseWindow();
    SetState(CLIENT_STATE_SELSVR);
}

void KUiSelPlayer::OnDel() {
    if (m_nSelect < 0) return;
    // Nothing is deleted here: the role's index goes along with the message, which takes over from
    // this window.
    KUiConnectInfo::Show(14, KUiConnectInfo::FOLLOW_ROLES_AGAIN, m_nSelect);
    Hide();
}

void KUiSelPlayer::OnNew() {
    // The limit is tested here as well as through the disabled button, so that a full list cannot
    // reach the creation.
    if (m_nRoleCount >= MAX_ROLES) return;
    Hide();
    KUiNewPlayer::OpenWindow();
}

int KUiSelPlayer::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    switch (uMsg) {
        case WND_NOTIFY_PLAYER_SELECT:
            Choose(static_cast<int>(uParam), nParam != 0);
            return 1;
        case WND_NOTIFY_CLICK: return 1;
        case WM_KEYDOWN:
            // The button under the cursor decides what Return does. If there is none, or it is a
            // disabled Del or New, Return counts as OK, provided that OK is enabled.
            if (uParam == VK_RETURN) {
                if (m_Ok.IsOver()) OnOk();
                else if (m_Cancel.IsOver()) OnCancel();
                else if (m_Del.IsOver() && !m_Del.IsDisabled()) OnDel();
                else if (m_New.IsOver() && !m_New.IsDisabled()) OnNew();
                else if (!m_Ok.IsDisabled()) OnOk();
                return 1;
            }
            if (uParam == VK_ESCAPE) {
                OnCancel();
                return 1;
            }
            break;
        default:
            break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
