/*
 * Lets the player choose a region and a server in it, then saves the choice and connects. The
 * first opening loads the login settings and spreads the regions over two lists that act as one;
 * selecting a region replaces the server array and the list shown from it. Choosing a server puts
 * it at the head of the recent servers and hands the login object a pointer into that array. The
 * window owns both arrays, so that pointer must be withdrawn before the server array is freed.
 */
#include "login/KUiSelServer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "context/KState.h"
#include "context/KUiHooks.h"
#include "engine/KIniFile.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLoginShared.h"
#include "net/KLogin.h"

namespace {

// Regions 0 to 15 stand in the first list and later ones in the second, so region 18 is row 2
// there.
constexpr int kFirstListRegions = 16;
constexpr int kRecentKept = 8;

std::string TrimBlanks(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

// The first seven entries are read into memory before anything is moved, so the shifting never
// copies an entry already overwritten. Without a settings file nothing happens.
void PutRecentServer(IIniFile* ini, const KServerEntry& server) {
    if (!ini) return;
    const char* section = "Region_0";
    int count = 0;
    ini->GetInteger(section, "Count", 0, &count);
    if (count != kRecentKept) ini->WriteInteger(section, "Count", kRecentKept);
    std::string titles[kRecentKept], addresses[kRecentKept];
    int found = -1;
    char address[32];
    std::snprintf(address, sizeof(address), "%.*s", static_cast<int>(strnlen(server.Address, 31)), server.Address);
    // The eighth entry need not be read. A server standing there counts as not found, entries 1 to
    // 7 move down, and its old place is overwritten.
    for (int i = 0; i < kRecentKept - 1; ++i) {
        char key[32], title[260] = {}, addr[32] = {};
        std::snprintf(key, sizeof(key), "%d_Title", i + 1);
        ini->GetString(section, key, "", title, sizeof(title));
        std::snprintf(key, sizeof(key), "%d_Address", i + 1);
        ini->GetString(section, key, "", addr, sizeof(addr));
        titles[i] = title;
        addresses[i] = addr;
        if (found < 0 && addresses[i] == address) found = i;
    }
    if (found != 0) {
        std::string title(server.Title, strnlen(server.Title, sizeof(server.Title)));
        // Only the part from the last dash on is cut: "A-B - 3" becomes "A-B". If this leaves the
        // title blank, no entry is written and the list keeps its order.
        const size_t dash = title.rfind('-');
        if (dash != std::string::npos) title.resize(dash);
        title = TrimBlanks(title);
        if (!title.empty()) {
            // Entries 1 .. found (or 1 .. 7) move one place down.
            const int last = found > 0 ? found : kRecentKept - 1;
            // With the server found at index 2, old entry 2 goes to place 3 and old entry 1 to
            // place 2; places 4 to 8 stay as they are.
            for (int i = last; i >= 1; --i) {
                char key[32];
                std::snprintf(key, sizeof(key), "%d_Title", i + 1);
                ini->WriteString(section, key, titles[i - 1].c_str());
                std::snprintf(key, sizeof(key), "%d_Address", i + 1);
                ini->WriteString(section, key, addresses[i - 1].c_str());
            }
            ini->WriteString(section, "1_Title", title.c_str());
            ini->WriteString(section, "1_Address", address);
        }
    }
}

// Drawn in this order (the last on top).  The second region list has no
// section of its own.
const KUiControlTable<KUiSelServer> KUiSelServer::kControls = {
    {"BtnExit", UI_MEMBER(KUiSelServer, m_ExitBtn), "KWndButton"},
    {"Login", UI_MEMBER(KUiSelServer, m_LoginBtn), "KWndButton"},
    {"imgRecommend", UI_MEMBER(KUiSelServer, m_Recommend), "KWndImage"},
    {"ServerList", UI_MEMBER(KUiSelServer, m_ServerList), "KWndList3"},
    // Takes the first region list's look when the scheme is loaded.
    {"RegionList_1", UI_MEMBER(KUiSelServer, m_RegionList[1]), "KWndList3", nullptr, KUiAttach::Child,
     KUiSection::Optional},
    {"RegionList_0", UI_MEMBER(KUiSelServer, m_RegionList[0]), "KWndList3"},
};

const KUiHandlerTable<KUiSelServer> KUiSelServer::kHandlers = {
    {UI_MEMBER(KUiSelServer, m_RegionList[0]), WND_NOTIFY_LIST_SELECT, &KUiSelServer::OnRegionSelected0},
    {UI_MEMBER(KUiSelServer, m_RegionList[1]), WND_NOTIFY_LIST_SELECT, &KUiSelServer::OnRegionSelected1},
    {UI_MEMBER(KUiSelServer, m_ServerList), WND_NOTIFY_LIST_DBLCLK, &KUiSelServer::Choose},
    {UI_MEMBER(KUiSelServer, m_LoginBtn), WND_NOTIFY_CLICK, &KUiSelServer::Choose},
    {UI_MEMBER(KUiSelServer, m_ExitBtn), WND_NOTIFY_CLICK, &KUiSelServer::OnExitClicked},
};

UI_DEFINE_WINDOW(KUiSelServer)

KUiSelServer::~KUiSelServer() {
    // The login object may still hold an entry of this array. It is cleared before the memory
    // goes, while a selection from elsewhere is left alone.
    KServerEntry* chosen = App().Login().GetSelectedServer();
    if (chosen && m_pServers && chosen >= m_pServers && chosen < m_pServers + m_nServerCount)
        App().Login().SelectServer(nullptr);
    delete[] m_pRegions;
    delete[] m_pServers;
}

void KUiSelServer::OnSchemeLoaded(IIniFile&) {
    m_RegionList[0].CopyTo(&m_RegionList[1]);
    int x = 0, y = 0, w = 0, h = 0;
    m_RegionList[0].GetPosition(&x, &y);
    m_RegionList[0].GetSize(&w, &h);
    // The lower list gets a quarter, rounded down, and the upper the remainder, so no pixel is
    // lost: a height of 201 becomes 151 and 50.
    m_RegionList[1].SetSize(w, h / 4);
    m_RegionList[0].SetSize(w, h - h / 4);
    m_RegionList[1].SetPosition(x, y + h - h / 4);
}

void KUiSelServer::OnOpened() {
    if (!m_bFilled) Fill();
    loginui::PlaySound(1);
}

void KUiSelServer::Fill() {
    m_bFilled = true;
    // While this is set OnRegionSelected returns at once, so a selection made by code cannot load
    // servers halfway through.
    m_bFilling = true;
    for (KWndList3* l : {&m_RegionList[0], &m_RegionList[1], &m_ServerList}) l->SetContent(nullptr, 0, 0, 0);
    delete[] m_pRegions;
    m_pRegions = nullptr;
    App().Login().LoadLoginSettings();
    int count = 0, selected = 0;
    m_pRegions = App().Login().GetRegionList(&count, &selected);
    m_nRegionCount = m_pRegions ? count : 0;
    const int stride = static_cast<int>(sizeof(KServerEntry));
    const int textOffset = static_cast<int>(offsetof(KServerEntry, Title));
    if (m_nRegionCount > kFirstListRegions) {
        m_RegionList[0].SetContent(m_pRegions, kFirstListRegions, stride, textOffset);
        m_RegionList[1].SetContent(m_pRegions + kFirstListRegions, m_nRegionCount - kFirstListRegions, stride,
                                   textOffset);
    } else {
        m_RegionList[0].SetContent(m_pRegions, m_nRegionCount, stride, textOffset);
    }
    if (selected < 0 || selected >= m_nRegionCount) selected = 0;
    if (selected >= kFirstListRegions) {
        m_RegionList[1].SetCurSel(selected - kFirstListRegions);
        m_RegionList[0].ClearSelection();
    } else {
        m_RegionList[0].SetCurSel(selected);
        m_RegionList[1].ClearSelection();
    }
    for (int r = 0; r < m_nRegionCount; ++r) {
        int n = 0, s = 0;
        delete[] App().Login().GetServerList(r, &n, &s);
    }
    m_bFilling = false;
    FillServers(selected);
}

// The order matters: the list is emptied and a login selection inside the old array is withdrawn
// before that array is deleted. A null result counts as no servers.
void KUiSelServer::FillServers(int region) {
    m_bFilling = true;
    m_ServerList.SetContent(nullptr, 0, 0, 0);
    KServerEntry* chosen = App().Login().GetSelectedServer();
    if (chosen && m_pServers && chosen >= m_pServers && chosen < m_pServers + m_nServerCount)
        App().Login().SelectServer(nullptr);
    delete[] m_pServers;
    m_pServers = nullptr;
    m_nServerCount = 0;
    m_nRegion = region;
    int count = 0, selected = 0;
    m_pServers = App().Login().GetServerList(region, &count, &selected);
    m_nServerCount = m_pServers ? count : 0;
    m_ServerList.SetContent(m_pServers, m_nServerCount, static_cast<int>(sizeof(KServerEntry)),
                            static_cast<int>(offsetof(KServerEntry, Title)));
    if (selected >= 0 && selected < m_nServerCount) m_ServerList.SetCurSel(selected);
    m_bFilling = false;
}

void KUiSelServer::OnRegionSelected(int list, int index) {
    if (m_bFilling || index < 0) return;
    // The other list must be cleared first, because a selection in the first list wins below. Row
    // 3 of the second list then gives region 19.
    m_RegionList[list ? 0 : 1].ClearSelection();
    const int first = m_RegionList[0].GetCurSel();
    const int region = first >= 0 ? first : kFirstListRegions + m_RegionList[1].GetCurSel();
    if (region >= 0 && region < m_nRegionCount) FillServers(region);
}

void KUiSelServer::Choose() {
    const int sel = m_ServerList.GetCurSel();
    if (!m_pServers || sel < 0 || sel >= m_nServerCount) return;
    IIniFile* common = UiHooks().GetCommonIni();
    // The choice is stored and saved before connecting; the login object then gets the address of
    // the entry itself, not of a local copy.
    PutRecentServer(common, m_pServers[sel]);
    UiHooks().SaveCommonIni();
    App().Login().SelectServer(&m_pServers[sel]);
    App().Login().ConnectSelectedServer();
}

void KUiSelServer::OnExitClicked() {
    KUiInitBackground::CloseWindow(true);
    // Asks for this window to be destroyed, so no member may be used from here on.
    CloseWindow(true);
    SetState(CLIENT_STATE_DEAD);
}

int KUiSelServer::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    switch (uMsg) {
        case WND_NOTIFY_LIST_SELECT:
        case WND_NOTIFY_LIST_DBLCLK:
        case WND_NOTIFY_CLICK: return 1;
        case WM_KEYDOWN:
            if (uParam == VK_RETURN) {
                Choose();
                return 1;
            }
            // The arrow keys, 37 to 40, are swallowed too.
            if (uParam >= 37 && uParam <= 40) return 1;
            break;
        default: break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
