/*
 * Runs the character creation window, from sliding in its two pages to sending the finished role.
 * OnOpened starts both pages and Pulse moves them one point at a time. Clicks change series,
 * gender and portrait in m_Role, and RefreshGender brings pictures, positions and sound into line
 * with it. Create checks the name and sends m_Role. Cancelling turns the pages round instead, and
 * once the gender page is back at its first point Pulse calls FinishClosing, which leads to the
 * role list or the server list.
 */
#include "login/KUiNewPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KState.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLoginShared.h"
#include "login/KUiPortrait.h"
#include "windows/KUiRoleNames.h"
#include "login/KUiSelPlayer.h"
#include "net/KLogin.h"
#include "ui/KWndRoot.h"

// Returns 0 for an acceptable name, or the number that Create passes to KUiConnectInfo::Show: 18
// for a refused character, 19 for null or a wrong length. Characters are tested first, so a
// three-byte name with a refused byte gives 18. The length of 6 to 16 counts bytes, not
// characters.
int CheckNewRoleName(const char* name) {
    if (!name) return 19;
    const size_t n = strnlen(name, 32);
    for (size_t i = 0; i < n; ++i)
        if (!loginui::IsNameCharAllowed(static_cast<uint8_t>(name[i]))) return 18;
    // A last byte above 0x80 is refused even if the loop above let it pass.
    if (n > 0 && static_cast<uint8_t>(name[n - 1]) > 0x80) return 18;
    if (n < 6 || n > 16) return 19;
    return 0;
}

// --- sliding pages ------------------------------------------------------------------

void KUiNewPlayerPage::ReadPath(IIniFile* ini, const char* section) {
    m_Path.clear();
    int count = 0;
    ini->GetInteger(section, "PosCount", 0, &count);
    // A negative count becomes an empty path and a huge one stops at 256 points.
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", i);
        int x = 0, y = 0;
        ini->GetInteger2(section, key, &x, &y);
        m_Path.emplace_back(WndClampPos(x), WndClampPos(y));
    }
}

// A step outside the path moves nothing, so a page without points stays where it is.
void KUiNewPlayerPage::MoveToStep() {
    if (m_nStep >= 0 && static_cast<size_t>(m_nStep) < m_Path.size())
        SetPosition(m_Path[static_cast<size_t>(m_nStep)].first, m_Path[static_cast<size_t>(m_nStep)].second);
}

void KUiNewPlayerPage::StartForward() {
    m_bForward = true;
    m_nStep = 0;
    MoveToStep();
}

// With four points, forward calls go from step 0 to 3 and then stay there. Backward calls go to 2,
// 1 and 0, and the one that reaches 0 returns true. A page still at step 0, or one with an empty
// path, returns true on its first backward call, so closing always comes to an end.
bool KUiNewPlayerPage::Step() {
    if (m_bForward) {
        // The 1 is added on the left because size() - 1 would wrap round for an empty path.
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
        // Facing forward again, the page reports its return once for each StartBackward, and so
        // FinishClosing runs once.
        m_bForward = true;
        return true;
    }
    return false;
}

// --- series page --------------------------------------------------------------------

void KUiNewPlayer_SelFaction::CheckSeries(int series) {
    // For 1 to 3 exactly one button ends up checked, which makes the three act as a radio group.
    m_Gold.CheckButton(series == 1);
    m_Water.CheckButton(series == 2);
    m_Fire.CheckButton(series == 3);
}

// --- gender page -----------------------------------------------------------------------

void KUiNewPlayer_SelGender::ReadFemalePositions(IIniFile& ini) {
    KWndWindow* placed[3] = {&m_ImgPortrait, &m_BtnPortrait, &m_ImgBorder};
    const char* keys[3] = {"PortraitFemalePos", "PortraitBtnFemalePos", "PortraitBorderFemalePos"};
    for (int i = 0; i < 3; ++i) {
        // The male places are the controls' current ones, so this has to run before RefreshGender
        // moves them. The female places start as copies of them.
        placed[i]->GetPosition(&m_MalePos[i][0], &m_MalePos[i][1]);
        m_FemalePos[i][0] = m_MalePos[i][0];
        m_FemalePos[i][1] = m_MalePos[i][1];
        ini.GetInteger2("NewPlayer", keys[i], &m_FemalePos[i][0], &m_FemalePos[i][1]);
        m_FemalePos[i][0] = WndClampPos(m_FemalePos[i][0]);
        m_FemalePos[i][1] = WndClampPos(m_FemalePos[i][1]);
    }
}

// --- the window ---------------------------------------------------------------------------

#define UI_FACTION(member) UI_MEMBER(KUiNewPlayer, m_SelFaction.member)
#define UI_GENDER(member) UI_MEMBER(KUiNewPlayer, m_SelGender.member)
// Drawn in this order (the last on top): on each page the containers and
// the edit background lie under what they hold, so that the buttons and
// the name edit take the mouse and the name is drawn over its background.
const KUiControlTable<KUiNewPlayer> KUiNewPlayer::kControls = {
    {"ButtonGroup", UI_MEMBER(KUiNewPlayer, m_SelFaction), "KWndImage"},
    {"Container", UI_FACTION(m_Container), "KWndImage", UI_MEMBER(KUiNewPlayer, m_SelFaction)},
    {"Gold", UI_FACTION(m_Gold), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelFaction)},
    {"Water", UI_FACTION(m_Water), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelFaction)},
    {"Fire", UI_FACTION(m_Fire), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelFaction)},
    {"GenderSelect", UI_MEMBER(KUiNewPlayer, m_SelGender), "KWndImage"},
    {"ImgPortrait", UI_GENDER(m_ImgPortrait), "KWndImage", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"ImgBorder", UI_GENDER(m_ImgBorder), "KWndImage", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"BtnPortrait", UI_GENDER(m_BtnPortrait), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"EditBG", UI_GENDER(m_EditBg), "KWndImage", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"Name", UI_GENDER(m_Name), "KWndEdit32", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"ContainerGender", UI_GENDER(m_ContainerGender), "KWndImage", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"OK", UI_GENDER(m_Ok), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"Cancel", UI_GENDER(m_Cancel), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"Male", UI_GENDER(m_Male), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"Female", UI_GENDER(m_Female), "KWndButton", UI_MEMBER(KUiNewPlayer, m_SelGender)},
    {"PropertyShow", UI_GENDER(m_PropertyShow), "KWndText256", UI_MEMBER(KUiNewPlayer, m_SelGender)},
};

// OK and Cancel lead to Create and StartClosing, the same methods that Return and Escape reach in
// WndProc.
const KUiHandlerTable<KUiNewPlayer> KUiNewPlayer::kHandlers = {
    {UI_FACTION(m_Gold), WND_NOTIFY_CLICK, &KUiNewPlayer::OnGold},
    {UI_FACTION(m_Water), WND_NOTIFY_CLICK, &KUiNewPlayer::OnWater},
    {UI_FACTION(m_Fire), WND_NOTIFY_CLICK, &KUiNewPlayer::OnFire},
    {UI_GENDER(m_Male), WND_NOTIFY_CLICK, &KUiNewPlayer::OnMale},
    {UI_GENDER(m_Female), WND_NOTIFY_CLICK, &KUiNewPlayer::OnFemale},
    {UI_GENDER(m_Ok), WND_NOTIFY_CLICK, &KUiNewPlayer::Create},
    {UI_GENDER(m_BtnPortrait), WND_NOTIFY_CLICK, &KUiNewPlayer::OnPortraitButton},
    {UI_GENDER(m_Cancel), WND_NOTIFY_CLICK, &KUiNewPlayer::StartClosing},
};
#undef UI_FACTION
#undef UI_GENDER

UI_DEFINE_WINDOW(KUiNewPlayer)

KUiNewPlayer::KUiNewPlayer() {
    m_SelGender.m_Name.SetLimitLength(31);
    // The defaults form a valid record: SetPortrait ignores 0, so the portrait has to start at 1.
    m_Role.Gender = 0;
    m_Role.Series = 1;
    m_Role.Portrait = 1;
}

void KUiNewPlayer::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("NewPlayer", "PlayerImgPrefix", "", m_szPrefix, sizeof(m_szPrefix));
    // Slots 1 to 5 are filled so that the series number is the index itself; slot 0 is not read
    // from the file.
    for (int s = 1; s <= 5; ++s) {
        char key[4];
        std::snprintf(key, sizeof(key), "%d", s);
        ini.GetInteger("Nativeplace", key, 0, &m_nNativePlace[s]);
    }
    m_SelFaction.ReadPath(&ini, "ButtonGroup");
    m_SelGender.ReadPath(&ini, "GenderSelect");
    m_SelGender.m_Name.SetLimitLength(31);
    m_SelGender.ReadFemalePositions(ini);
}

void KUiNewPlayer::OnOpened() {
    loginui::PlaySound(1);
    m_SelFaction.StartForward();
    m_SelGender.StartForward();
    // Setting the series again, even unchanged, also refreshes the property text, portrait, gender
    // images, name focus and sound.
    SetSeries(m_nSeries);
    KUiInitBackground::SetLook(KUiInitBackground::LOOK_CREATE);
}

void KUiNewPlayer::OnClosing(bool) { KUiPortrait::CloseWindow(false); }

void KUiNewPlayer::SetSeries(int series) {
    // Anything outside 1 to 3 turns into 1, which keeps m_nSeries a valid index into
    // m_nNativePlace.
    if (series < 1 || series > 3) series = 1;
    m_nSeries = series;
    m_SelFaction.CheckSeries(series);
    m_Role.Series = static_cast<uint8_t>(series);
    // Starts empty, so the panel is cleared when the file cannot be opened.
    char text[256] = {};
    if (KHeldIni ini{g_OpenIniFile("\\Ui\\CharSeries.ini")})
        ini->GetString(GetSeriesSectionName(series), "PropText", "", text, sizeof(text));
    m_SelGender.m_PropertyShow.SetText(text);
    RefreshGender();
}

void KUiNewPlayer::SetGender(int gender) {
    loginui::PlaySound(4);
    m_Role.Gender = gender ? 1 : 0;
    // Portraits are numbered separately for each gender, so the old number would mean another
    // picture; the choice returns to the first.
    m_Role.Portrait = 1;
    m_bGenderChanged = true;
    RefreshGender();
}

void KUiNewPlayer::SetPortrait(int portrait) {
    // The record holds the number in one byte. Values that do not fit, and 0, leave the present
    // portrait in place. The image depends on m_Role.Gender, so the gender must be set before this
    // is called.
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
    // An open grid would still list the portraits of the gender or series shown before the change.
    KUiPortrait::CloseWindow(false);
    g.m_Male.CheckButton(!female);
    g.m_Female.CheckButton(female);
    char sprite[260];
    // The last argument is 1 for the chosen gender and 2 for the other. After a change of gender,
    // Pulse later replaces the chosen one's image with variant 0.
    MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, 0, female ? 2 : 1);
    g.m_Male.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, 1, female ? 1 : 2);
    g.m_Female.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
    // In the creation request the Level field carries the native place of the series.
    m_Role.Level = static_cast<int16_t>(m_nNativePlace[m_nSeries]);
    // Focus is withheld only from a window that is both hidden and marked for deletion.
    if (IsVisible() || !IsMarkedForDeletion()) WndRoot_SetFocus(&g.m_Name, 0);
    if (KHeldIni ini{g_OpenIniFile("\\Ui\\CharSeries.ini")}) {
        char sound[128] = {};
        ini->GetString(GetSeriesSectionName(m_nSeries), female ? "SelSound_f" : "SelSound_m", "", sound,
                       sizeof(sound));
        if (sound[0]) loginui::PlaySoundByName(sound);
    }
}

void KUiNewPlayer::Create() {
    char name[32] = {};
    m_SelGender.m_Name.GetText(name, sizeof(name));
    const int refused = CheckNewRoleName(name);
    if (refused) {
        // A refused name hides the window and shows the reason; nothing is sent and m_Role keeps
        // its former name.
        Hide();
        KUiConnectInfo::Show(refused, KUiConnectInfo::FOLLOW_SERVERS_1001, 0);
        return;
    }
    // The whole field is copied, not just the text, so Role.Name must not be larger than the
    // 32-byte buffer.
    std::memcpy(m_Role.Name, name, sizeof(m_Role.Name));
    App().Login().CreateRole(m_Role);
    KUiConnectInfo::Show(9, 11, 0);
    Hide();
}

// Only turns the pages round. The window stays open until Pulse has brought the gender page back.
void KUiNewPlayer::StartClosing() {
    m_SelFaction.StartBackward();
    m_SelGender.StartBackward();
}

void KUiNewPlayer::FinishClosing() {
    KUiPortrait::CloseWindow(false);
    Hide();
    // An account that already has roles returns to its role list; one without any has nothing to
    // list and goes to the server selection.
    if (App().Login().GetRoleCount(nullptr) > 0) {
        KUiInitBackground::SetLook(KUiInitBackground::LOOK_SELECT);
        KUiSelPlayer::OpenWindow();
    } else {
        SetState(CLIENT_STATE_SELSVR);
    }
}

void KUiNewPlayer::Pulse() {
    m_SelFaction.Step();
    // The gender page alone decides when closing is done; the result of the series page is not
    // used.
    const bool back = m_SelGender.Step();
    const bool female = m_Role.Gender != 0;
    KUiGenderImage& chosen = female ? m_SelGender.m_Female : m_SelGender.m_Male;
    // Step stands first in the condition so that the image advances on every pulse, whether or not
    // the gender has changed.
    if (chosen.Step() && m_bGenderChanged) {
        char sprite[260];
        MakeRoleSpriteName(sprite, sizeof(sprite), m_szPrefix, m_nSeries, female ? 1 : 0, 0);
        chosen.SetImage(IMAGE_TYPE_SPRITE, sprite, false);
        m_bGenderChanged = false;
    }
    (female ? m_SelGender.m_Male : m_SelGender.m_Female).Step();
    // Left until last, so both images are stepped before the window hides and the client state may
    // change.
    if (back) FinishClosing();
}

// The button works as a switch: a second press closes the grid without a choice.
void KUiNewPlayer::OnPortraitButton() {
    if (KUiPortrait::GetIfVisible()) KUiPortrait::CloseWindow(false);
    else KUiPortrait::Choose(m_Role.Gender != 0, &m_SelGender, 0, m_Role.Portrait);
}

int KUiNewPlayer::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    switch (uMsg) {
        // Clicks from controls missing in the handler table end here.
        case WND_NOTIFY_CLICK: return 1;
        case WND_NOTIFY_RESULT:
            SetPortrait(static_cast<int>(nParam));
            return 1;
        // A press on the window dismisses the portrait grid, then still gets its normal handling
        // below.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            KUiPortrait::CloseWindow(false);
            break;
        // The edit reports its key in nParam, while WM_KEYDOWN below carries it in uParam.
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
