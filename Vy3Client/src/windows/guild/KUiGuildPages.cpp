// The guild window's pages and its control tables.
#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/iCoreShell.h"
#include "windows/KUiRoleNames.h"
#include "windows/guild/KUiGuildManager.h"

namespace {

using M = KUiGuildManager;

// --- the control tables of the three scheme files ---------------------------

KUiControlTable<M> HeaderControls() {
    // A row gives the section name, the function that finds the control in the window, its class
    // name and, where there is one, the function that finds its parent.
    return {
        {"TxtGuildName", UI_MEMBER(M, m_GuildName), "KWndText32"},
        {"TxtSelfDuty", UI_MEMBER(M, m_SelfDuty), "KWndText32"},
        {"TxtSelfTitle", UI_MEMBER(M, m_SelfTitle), "KWndText32"},
        {"TxtSelfPoint", UI_MEMBER(M, m_SelfPoint), "KWndText32"},
    };
}

KUiControlTable<M> TailControls() {
    return {
        {"Info", UI_MEMBER(M, m_Info), "KScrollMessageListBox"},
        {"BtnClose", UI_MEMBER(M, m_Close), "KWndButton"},
    };
}

// Taking the member pointer as a template argument yields a separate plain function per page. Its
// address serves both as the page's own entry and as the parent of the controls on it.
template <auto Page>
KWndWindow* PageOf(M& w) {
    return &(w.*Page);
}

// The sections of a member page's controls.
struct KMemberSections {
    // The first four names are required. The paging names go together: AddMemberPage tests txtPage
    // alone, so a page that sets it must set first, next and prev as well.
    const char* page;
    const char* header;
    const char* list;
    const char* tab;
    const char* txtPage = nullptr;  // the paging controls of a paged page
    const char* first = nullptr;
    const char* next = nullptr;
    const char* prev = nullptr;
};

// A member page's controls: page, header, list, the paging controls when
// the page has them, and its tab.
template <auto Page>
void AddMemberPage(KUiControlTable<M>& t, const KMemberSections& s, KUiMemberOf<M> tab) {
    auto page = &PageOf<Page>;
    t.push_back({s.page, page, "KUiGuildMemberPage", UI_MEMBER(M, m_Members)});
    // The lambdas capture nothing, as Page is a template argument, so the unary plus can turn them
    // into the plain function pointers the table rows take.
    t.push_back({s.header, +[](M& w) -> KWndWindow* { return &(w.*Page).m_Header; }, "KWndImage", page});
    t.push_back({s.list, +[](M& w) -> KWndWindow* { return &(w.*Page).m_List; }, "KWndList", page});
    if (s.txtPage) {
        t.push_back({s.txtPage, +[](M& w) -> KWndWindow* { return &(w.*Page).m_TxtPage; }, "KWndText32", page});
        t.push_back({s.first, +[](M& w) -> KWndWindow* { return &(w.*Page).m_BtnFirst; }, "KWndButton", page});
        t.push_back({s.next, +[](M& w) -> KWndWindow* { return &(w.*Page).m_BtnNext; }, "KWndButton", page});
        t.push_back({s.prev, +[](M& w) -> KWndWindow* { return &(w.*Page).m_BtnPrev; }, "KWndButton", page});
    }
    // The tab's parent is the page set, not the page. KUiGuildListPage::WndProc tells tabs from
    // page buttons by exactly this; hung under the page, a tab click would be sent on to the
    // window instead of switching pages.
    t.push_back({s.tab, tab, "KWndButton", UI_MEMBER(M, m_Members)});
}

KUiControlTable<M> MemberControls() {
    KUiControlTable<M> t = {
        {"WndMembers", UI_MEMBER(M, m_Members), "KUiGuildListPage"},
        {"PageBoard", UI_MEMBER(M, m_Board), "KUiGuild_Board", UI_MEMBER(M, m_Members)},
        {"PageBoard_Annouce_List", UI_MEMBER(M, m_Board.m_Notice), "KWndMessageListBox", UI_MEMBER(M, m_Board)},
        {"PageBoard_Btn", UI_MEMBER(M, m_BoardTab), "KWndButton", UI_MEMBER(M, m_Members)},
    };
    // Lord and directors give four names and so get no paging controls, in line with the false
    // their classes pass for paged. Managers and members pass true and give all eight. The two
    // places have to agree, because Fill writes to the paging controls of a paged page.
    AddMemberPage<&M::m_Leader>(t, {"PageLeader", "PageLeader_ImgHeader", "PageLeader_List", "PageLeader_Btn"},
                                UI_MEMBER(M, m_LeaderTab));
    AddMemberPage<&M::m_Sages>(t, {"PageSages", "PageSages_ImgHeader", "PageSages_List", "PageSages_Btn"},
                               UI_MEMBER(M, m_SagesTab));
    AddMemberPage<&M::m_Managers>(t,
                                  {"PageManager", "PageManager_ImgHeader", "PageManager_List", "PageManager_Btn",
                                   "PageManager_TxtPage", "PageManager_BtnFirst", "PageManager_BtnNext",
                                   "PageManager_BtnPrev"},
                                  UI_MEMBER(M, m_ManagerTab));
    AddMemberPage<&M::m_MemberList>(t,
                                    {"PageMembers", "PageMembers_ImgHeader", "PageMembers_List", "PageMembers_Btn",
                                     "PageMembers_TxtPage", "PageMembers_BtnFirst", "PageMembers_BtnNext",
                                     "PageMembers_BtnPrev"},
                                    UI_MEMBER(M, m_MembersTab));
    return t;
}

template <int I>
KWndWindow* ActionButton(M& w) {
    // The index is a template argument for the same reason as in PageOf: a table row holds a plain
    // function, which has no room for a run-time index.
    return &w.m_Actions.m_Btn[I];
}

KUiControlTable<M> FunctionControls() {
    const auto info = UI_MEMBER(M, m_GuildInfo);
    const auto actions = UI_MEMBER(M, m_Actions);
    return {
        {"WndFunctions", UI_MEMBER(M, m_Functions), "KUiGuildFuncPage"},
        {"PageGuildInfo", info, "KUiGuild_GuildInfo", UI_MEMBER(M, m_Functions)},
        {"PageGuildInfo_TxtLeader", UI_MEMBER(M, m_GuildInfo.m_Leader), "KWndText32", info},
        {"PageGuildInfo_TxtMemberCount", UI_MEMBER(M, m_GuildInfo.m_MemberCount), "KWndText32", info},
        {"PageGuildInfo_TxtLevel", UI_MEMBER(M, m_GuildInfo.m_Level), "KWndText32", info},
        {"PageGuildInfo_TxtMoney", UI_MEMBER(M, m_GuildInfo.m_Money), "KWndText32", info},
        {"PageGuildInfo_TxtCredit", UI_MEMBER(M, m_GuildInfo.m_Credit), "KWndText32", info},
        {"PageGuildInfo_TxtActivity", UI_MEMBER(M, m_GuildInfo.m_Activity), "KWndText32", info},
        {"PageGuildInfo_Btn", UI_MEMBER(M, m_GuildInfoTab), "KWndButton", UI_MEMBER(M, m_Functions)},
        {"PageTransaction", actions, "KUiGuild_Transaction", UI_MEMBER(M, m_Functions)},
        {"PageTransaction_Btn_0", &ActionButton<0>, "KWndButton", actions},
        {"PageTransaction_Btn_1", &ActionButton<1>, "KWndButton", actions},
        {"PageTransaction_Btn_2", &ActionButton<2>, "KWndButton", actions},
        {"PageTransaction_Btn_3", &ActionButton<3>, "KWndButton", actions},
        {"PageTransaction_Btn_4", &ActionButton<4>, "KWndButton", actions},
        {"PageTransaction_Btn_5", &ActionButton<5>, "KWndButton", actions},
        {"PageTransaction_Btn_6", &ActionButton<6>, "KWndButton", actions},
        {"PageTransaction_Btn", UI_MEMBER(M, m_ActionsTab), "KWndButton", UI_MEMBER(M, m_Functions)},
    };
}

KUiControlTable<M> AllControls() {
    // Joins header, member set, function set and tail in that order. Header and tail rows name no
    // file, while the rows of the two page sets are marked with theirs.
    KUiControlTable<M> t = HeaderControls();
    // The page sets are laid out from their own files.
    for (KUiControlEntry<M> entry : M::kMemberControls) {
        // The loop variable is a copy, because the source tables are const; the file name is set
        // on the copy that goes into the joined table.
        entry.file = M::kMemberFile;
        t.push_back(entry);
    }
    for (KUiControlEntry<M> entry : M::kFunctionControls) {
        entry.file = M::kFunctionFile;
        t.push_back(entry);
    }
    const KUiControlTable<M> tail = TailControls();
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

}  // namespace

// The window's own file lays out the header; the two page sets come from
// their files when the window's layout is loaded (OnSchemeLoaded).
const KUiControlTable<M> KUiGuildManager::kMemberControls = MemberControls();
const KUiControlTable<M> KUiGuildManager::kFunctionControls = FunctionControls();
// Has to stay below the two tables above. Objects at namespace scope are initialized in the order
// of their definition within a source file, and AllControls loops over both; placed earlier, it
// would read tables not yet constructed.
const KUiControlTable<M> KUiGuildManager::kControls = AllControls();

// --- page sets and pages --------------------------------------------------------

int KUiGuildListPage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Sorts the messages by receiver: clicks on buttons inside a page and chosen members go up to
    // the parent window, and the rest, tab clicks among them, to KWndPageSet. The function page
    // set inherits this, which is how its action buttons reach the window.
    KWndWindow* from = WndFromParam(uParam);
    // The tabs are the set's own children; buttons of its pages lie deeper.
    const bool pageButton = uMsg == WND_NOTIFY_CLICK && from && from->GetParent() != this;
    if ((pageButton || uMsg == WND_NOTIFY_LIST_SELECT) && m_pParentWnd)
        return m_pParentWnd->WndProc(uMsg, uParam, nParam);
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

int KUiGuildMemberPage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    KWndWindow* from = WndFromParam(uParam);
    if (uMsg == WND_NOTIFY_CLICK && m_bPaged && (from == &m_BtnFirst || from == &m_BtnNext || from == &m_BtnPrev)) {
        // Computes the target without checking it: previous on the first page gives -1 and next on
        // the last gives m_nPages, and GoTo ignores both.
        GoTo(from == &m_BtnFirst ? 0 : from == &m_BtnNext ? m_nPage + 1 : m_nPage - 1);
        return 0;
    }
    if (from == &m_List && (uMsg == WND_NOTIFY_LIST_SELECT || uMsg == WND_NOTIFY_LIST_RCLICK)) {
        const int key = static_cast<int>(nParam);
        // Row keys start at 1 and stand for m_RowNames[key - 1], so a key of 0 or one past the
        // rows now shown is dropped before it is used as an index.
        if (key < 1 || key > static_cast<int>(m_RowNames.size())) return 0;
        if (uMsg == WND_NOTIFY_LIST_RCLICK) {
            OnRightClick(key);
        } else if (m_nPost != GUILD_POST_LORD && m_pParentWnd) {
            // Replaces the row key, which has a meaning on this page alone, by the member's name.
            // The copy stays valid even if the receiver refills the page and so clears m_RowNames,
            // but it ends with this call, so a receiver that needs the name later must copy it.
            // The lord's row is not passed on.
            char name[32];
            GuildCopyText(name, m_RowNames[static_cast<size_t>(key - 1)].c_str(), 31);
            m_pParentWnd->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(this), WndTextToParam(name));
        }
        return 0;
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

void KUiGuildMemberPage::ShowList(KLinkStruct<KGuildMemberNode>& list, uint32_t online, uint32_t offline) {
    // The page keeps its own copy, so GoTo can turn pages without asking for the list again. Later
    // changes to the list appear with the next ShowList.
    m_Entries.clear();
    list.ForEach([&](const KGuildMemberNode& node) { m_Entries.push_back(node); });
    m_uOnline = online;
    m_uOffline = offline;
    m_nPages = m_bPaged ? GuildPageCount(static_cast<int>(m_Entries.size())) : 1;
    // Keeps the reader's place across a refresh: on page index 2 when three pages shrink to two,
    // the index becomes 1. GuildPageCount must give at least 1, also for an empty list, since
    // std::clamp is undefined when the upper bound is below the lower.
    m_nPage = std::clamp(m_nPage, 0, m_nPages - 1);
    Fill();
}

void KUiGuildMemberPage::GoTo(int page) {
    // Asking for the page already shown is ignored too, which saves a refill.
    if (page < 0 || page >= m_nPages || page == m_nPage) return;
    m_nPage = page;
    Fill();
}

void KUiGuildMemberPage::Fill() {
    m_List.ClearItems();
    m_RowNames.clear();
    const int count = static_cast<int>(m_Entries.size());
    const int first = m_bPaged ? GuildPageFirstRow(count, m_nPage) : 0;
    // The last page may be short: with 20 entries and first at 16, the end is min(24, 20) = 20, so
    // four rows are shown.
    const int end = m_bPaged ? std::min(first + GUILD_PAGE_ROWS, count) : count;
    for (int i = first; i < end; ++i) {
        const KPilgarlicItem& m = m_Entries[static_cast<size_t>(i)].item;
        char name[32];
        GuildCopyText(name, m.szName, sizeof m.szName);
        m_RowNames.emplace_back(name);
        // The key is taken after the name is added, so it is 1 for the top row on whichever page
        // is shown, and key - 1 finds the name again in WndProc and OnRightClick.
        const int key = static_cast<int>(m_RowNames.size());
        const uint32_t color = m.nLast ? m_uOnline : m_uOffline;
        const std::string columns[5] = {name, std::to_string(m.nValue16), GetFactionName(m.nValue8),
                                         std::to_string(m.nValue32[0]), std::to_string(m.nValue32[1])};
        for (int c = 0; c < 5; ++c) m_List.SetItem(key, c, columns[c].c_str(), color);
    }
    // An unpaged page has no rows for paging controls in the control table, so they are left
    // alone.
    if (!m_bPaged) return;
    // m_nPage counts from 0 and the text from 1: index 1 of three pages passes 2 and 3.
    m_TxtPage.SetFractionText(m_nPage + 1, m_nPages, '/');
    const bool many = m_nPages > 1;
    for (KWndButton* button : {&m_BtnFirst, &m_BtnNext, &m_BtnPrev}) {
        button->Enable(many);
        if (many) button->Show();
        else button->Hide();
    }
}

void KUiGuildMemberPage::OnRightClick(int key) {
    // The key is used unchecked, as WndProc has already held it to the rows shown.
    const std::string& name = m_RowNames[static_cast<size_t>(key - 1)];
    KUiPlayerRef player{};
    int kind = 0;
    // HasCore has to come first, since the later tests use the core. A name found with a kind
    // other than 1 is treated like one not found. The lookup may have filled player by then, hence
    // the reset before the name is copied in.
    if (!App().HasCore() || !App().Core().FindNpcByName(name.c_str(), &player, &kind) || kind != 1) {
        // Out of sight: the menu names the member only.
        player = KUiPlayerRef{};
        GuildCopyText(player.szName, name.c_str(), sizeof player.szName);
        player.nIndex = -1;
    }
    UiCall<UIOP(KUiGameSpace, PopupPlayerMenu)>(&player);
}

