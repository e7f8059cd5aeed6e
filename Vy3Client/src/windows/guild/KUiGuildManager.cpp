/*
 * Shows the player's guild: member lists by post, notice, figures and action buttons. Refresh
 * clears the window and asks the world library for data; the replies come back through the
 * operation table and fill the lists, the labels and the shared s_Territory record. The player's
 * own post and the selected member decide which buttons are enabled. An action normally opens a
 * box first, and its answer returns to OnAnswer, which sends the request; the assign box sends its
 * own.
 */
#include "windows/guild/KUiGuildManager.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreStatusRecords.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/UiClock.h"
#include "windows/guild/KUiGuildDialogs.h"
#include "windows/guild/KUiGuildTextInput.h"

namespace {

using M = KUiGuildManager;

// "Rời khỏi lãnh địa sẽ mất hết điểm cống hiến. Bạn chắc chứ?"
const char* const kLeave = "R\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a s\xCF m\xCAt h\xD5t \xAEi\xD3m c\xE8ng hi\xD5n. B\xB9n ch\xBE" "c ch\xF8?";
// "Bạn muốn khai trừ <c=fire>%s <c>khỏi lãnh địa?"
const char* const kExpel = "B\xB9n mu\xE8n khai tr\xF5 <c=fire>%s <c>kh\xE1i l\xB7nh \xAE\xDE" "a?";
// "Bạn muốn bổ nhiệm <c=fire>%s <c>làm lãnh chúa?"
const char* const kMakeLord = "B\xB9n mu\xE8n b\xE6 nhi\xD6m <c=fire>%s <c>l\xB5m l\xB7nh ch\xF3" "a?";
// "Thao tác quá nhanh, hãy chờ giây lát."
const char* const kTooFast = "Thao t\xB8" "c qu\xB8 nhanh, h\xB7y ch\xEA gi\xA9y l\xB8t.";

// The flood stamp of each action button; -1: the action is not guarded.
constexpr int kFloodStamp[GUILD_ACTION_BUTTONS] = {-1, 1, 2, 3, 5, -1, 0};

// The guild's figures as last received; outlives the window.
KUiTerritoryData s_Territory{};

// Shows a text (with its chat markup) as the only message of a list.
void ShowOnlyMessage(KWndMessageListBox& list, const char* text, size_t size) {
    // Clearing comes before the empty check, so an empty text leaves an empty list rather than the
    // old message.
    list.Clear();
    std::string encoded(text, strnlen(text, size));
    if (encoded.empty()) return;
    encoded.resize(static_cast<size_t>(std::max(TEncodeText(encoded.data(), static_cast<int>(encoded.size())), 0)));
    list.AddOneMessage(encoded.data(), static_cast<int>(encoded.size()));
}

// Lays the controls of a part out from their own scheme file.
void LayOut(M& window, const KUiControlTable<M>& part, IIniFile* ini) {
    for (const auto& entry : part) entry.member(window)->Init(ini, entry.section);
}

}  // namespace

// The click entry without a member leads to OnAction, which looks the sender up among the action
// buttons and ignores any other.
const KUiHandlerTable<M> KUiGuildManager::kHandlers = {
    {UI_MEMBER(M, m_Close), WND_NOTIFY_CLICK, &M::OnCloseButton},
    {nullptr, WND_NOTIFY_CLICK, &M::OnAction},
    {nullptr, WND_NOTIFY_RESULT, &M::OnAnswer},
    {nullptr, WND_NOTIFY_LIST_SELECT, &M::OnMemberChosen},
    {UI_MEMBER(M, m_Members), WND_NOTIFY_PAGE_CHANGE, &M::OnPageChanged},
};

// Most entries do nothing but still return 1 when no window exists. Guild events are the
// exception: they then go to a static handler, so they are not lost with the window.
const KUiOperationTable KUiGuildManager::kOperations = {
    UiOpEntry<UIOP(KUiGuildManager, DeleteMemberCache)>([] {
        DeleteMemberCache();
        return 1;
    }),
    // (head, members): only while the window exists, whose lists and
    // counters they fill.
    UiOpEntry<UIOP(KUiGuildManager, OnGuildData)>([](const KUiTerritoryListHead* head, const KPilgarlicItem* members) {
        if (M* w = Existing()) w->m_Lists.OnGuildData(head, members);
        return 1;
    }),
    // (event, flag)
    UiOpEntry<UIOP(KUiGuildManager, OnGuildEvent)>([](const KUiTerritoryEvent* event, int flag) {
        if (M* w = Existing()) w->m_Lists.OnGuildEvent(event, flag);
        else KUiGuildMemberLists::OnGuildEventWithoutWindow();
        return 1;
    }),
    // (KUiTerritoryPlayer*, KUiTerritoryData*)
    UiOpEntry<UIOP(KUiGuildManager, OnGuildList)>(
     [](const KUiTerritoryPlayer* who, const KUiTerritoryData* data) {
         if (M* w = Existing()) w->OnGuildList(who, data);
         return 1;
     }),
    // (notice text, 256 bytes)
    UiOpEntry<UIOP(KUiGuildManager, SetBoardText)>(
     [](const char* text) {
         if (M* w = Existing()) w->SetBoardText(text);
         return 1;
     }),
};

// --- the window ---------------------------------------------------------------

KUiGuildManager::KUiGuildManager() = default;

const KUiTerritoryData& KUiGuildManager::Territory() { return s_Territory; }

void KUiGuildManager::OnSchemeLoaded(IIniFile&) {
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof folder);
    // Each part has its own scheme file, and a file that cannot be opened skips only its part; the
    // colours then keep their earlier values.
    if (KHeldIni members(UiOpenSchemeFile(folder, kMemberFile)); members) {
        LayOut(*this, kMemberControls, members.Get());
        char color[32];
        members->GetString("PageLeader", "OnlineColor", "255,255,255", color, sizeof color);
        m_uOnline = ParseColorText(color);
        members->GetString("PageLeader", "OfflineColor", "255,255,255", color, sizeof color);
        m_uOffline = ParseColorText(color);
    }
    if (KHeldIni functions(UiOpenSchemeFile(folder, kFunctionFile)); functions)
        LayOut(*this, kFunctionControls, functions.Get());
    // The scheme can be loaded again on a living window, so pages are added only the first time.
    // OnPageChanged counts posts down from the lord as page numbers rise, so the member pages must
    // stay in this order.
    if (m_Members.GetPageCount() == 0) {
        m_Members.AddPage(&m_Board, &m_BoardTab);
        m_Members.AddPage(&m_Leader, &m_LeaderTab);
        m_Members.AddPage(&m_Sages, &m_SagesTab);
        m_Members.AddPage(&m_Managers, &m_ManagerTab);
        m_Members.AddPage(&m_MemberList, &m_MembersTab);
        m_Functions.AddPage(&m_GuildInfo, &m_GuildInfoTab);
        m_Functions.AddPage(&m_Actions, &m_ActionsTab);
    } else {
        // Laying a page out hides it: the shown pages come back.
        for (KWndPageSet* set : {static_cast<KWndPageSet*>(&m_Members), static_cast<KWndPageSet*>(&m_Functions)})
            if (KWndPage* page = set->GetActivePage()) {
                page->Show();
                page->SetActive(true);
            }
    }
    // Page sets start hidden when laid out.
    m_Members.Show();
    m_Functions.Show();
    // Puts the held lists and button states into the new layout, so that a reload does not lose
    // them.
    RefreshPage();
    ApplyButtons();
    m_Close.BringToTop();
}

KUiGuildManager* KUiGuildManager::OpenWindow() {
    if (!App().HasCore() || !CoreGuild::GetValue(App().Core(), 0, 0)) return nullptr;
    M* window = Create();
    if (!window) return nullptr;
    PlayUiSound(0);
    window->BringToTop();
    window->Show();
    return window;
}

KUiGuildManager* KUiGuildManager::OpenWithData() {
    if (M* window = OpenWindow()) window->Refresh();
    // Refresh may have closed the window, so the window is looked up again instead of returning
    // the earlier pointer.
    return Existing();
}

// Only clears and asks; the figures arrive later in OnGuildList. If the player's own character
// cannot be found the window closes, as there is nobody to ask for.
void KUiGuildManager::Refresh() {
    KUiRoleBasics basics{};
    if (!App().HasCore() || !CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0))
        return;
    TerminateField(basics.szName);
    KUiPlayerRef self{};
    int kind = 0;
    if (!App().Core().FindNpcByName(basics.szName, &self, &kind) || self.nIndex <= 0) {
        CloseWindow(true);
        return;
    }
    m_nOwnNpc = self.nIndex;
    for (KWndText* text : {&m_GuildName, &m_SelfDuty, &m_SelfTitle, &m_SelfPoint, &m_GuildInfo.m_Leader,
                           &m_GuildInfo.m_MemberCount, &m_GuildInfo.m_Level, &m_GuildInfo.m_Money,
                           &m_GuildInfo.m_Credit, &m_GuildInfo.m_Activity})
        text->SetText("");
    m_Lists.Reset();
    m_Selected[0] = '\0';
    m_nOwnPost = 0;
    m_Board.m_Notice.Clear();
    // The own post is 0 until the reply arrives, so the buttons are set for a player without a
    // known post.
    ApplyActionRules(true);
    RefreshPage();
    // The own name must be stored before the request goes out, because OnGuildList drops data that
    // does not match it.
    GuildCopyText(m_OwnName, basics.szName, sizeof basics.szName);
    CoreGuild::Apply(App().Core(), &self, 1);
}

void KUiGuildManager::OnGuildList(const KUiTerritoryPlayer* who, const KUiTerritoryData* data) {
    if (!who || !data) return;
    char name[32];
    GuildCopyText(name, who->ref.szName, sizeof who->ref.szName);
    // Data about another player, or data that comes before Refresh has stored a name, is dropped
    // without touching s_Territory.
    if (!m_OwnName[0] || std::strcmp(name, m_OwnName) != 0) return;
    s_Territory = *data;
    TerminateField(s_Territory.szName);
    TerminateField(s_Territory.szLord);
    TerminateField(s_Territory.szText);
    TerminateField(s_Territory.szNotice);
    m_nOwnPost = who->nRank;

    m_GuildName.SetText(s_Territory.szName);
    KUiTerritoryInfo self{};
    if (App().HasCore() && CoreGuild::Info(App().Core(), &self, 0)) {
        TerminateField(self.szRank);
        TerminateField(self.szText);
        m_SelfDuty.SetText(self.szRank);
        m_SelfTitle.SetText(self.szText[0] ? self.szText : "---");
        m_SelfPoint.SetIntText(self.nValue);
    }
    ShowOnlyMessage(m_Board.m_Notice, s_Territory.szNotice, sizeof s_Territory.szNotice);

    const uint8_t* counts = s_Territory.byFlags;
    m_GuildInfo.m_Leader.SetText(s_Territory.szLord);
    // The three counts leave out the lord, hence the 1: counts of 2, 3 and 10 with a limit of 50
    // show 16/50.
    m_GuildInfo.m_MemberCount.SetFractionText(counts[0] + counts[1] + counts[2] + 1, counts[3], '/');
    m_GuildInfo.m_Level.SetIntText(s_Territory.byValue[1]);
    m_GuildInfo.m_Money.SetMoneyText(s_Territory.nValue[0], "");
    m_GuildInfo.m_Credit.SetIntText(s_Territory.nValue[1]);
    m_GuildInfo.m_Activity.SetIntText(s_Territory.nValue[2]);

    ApplyActionRules(false);
    // The range check keeps a post without a list from becoming the current one; the lists are
    // redrawn only when the post really changes.
    if (m_nOwnPost >= GUILD_POST_MEMBER && m_nOwnPost <= GUILD_POST_LORD && m_nOwnPost != m_Lists.CurrentPost()) {
        m_Lists.SetCurrentPost(m_nOwnPost);
        RefreshPage();
    }
}

void KUiGuildManager::SetBoardText(const char* text) {
    if (!text) return;
    // The notice is stored as well as shown, since the notice editor opens with the stored text.
    GuildCopyText(s_Territory.szNotice, text, sizeof s_Territory.szNotice);
    ShowOnlyMessage(m_Board.m_Notice, s_Territory.szNotice, sizeof s_Territory.szNotice);
}

const char* KUiGuildManager::GuildName() { return s_Territory.szName; }

// The lord counts as one without any data. The other posts read the last received counts, so they
// are 0 until the first data arrives, and a post outside the range gives 0.
int KUiGuildManager::PostTotal(int post) {
    if (post == GUILD_POST_LORD) return 1;
    return post >= GUILD_POST_MEMBER && post <= GUILD_POST_DIRECTOR ? s_Territory.byFlags[post - 1] : 0;
}

KUiGuildMemberPage* KUiGuildManager::MemberPage(int post) {
    for (KUiGuildMemberPage* page : std::initializer_list<KUiGuildMemberPage*>{&m_Leader, &m_Sages, &m_Managers,
                                                                              &m_MemberList})
        if (page->Post() == post) return page;
    return nullptr;
}

void KUiGuildManager::RefreshPage() {
    // MemberPage returns null for a post without a page and the result is used unchecked, so each
    // post from member to lord needs its page.
    for (int post = GUILD_POST_MEMBER; post <= GUILD_POST_LORD; ++post)
        MemberPage(post)->ShowList(*m_Lists.List(post), m_uOnline, m_uOffline);
}

void KUiGuildManager::ApplyActionRules(bool quiet) {
    GuildActionRules(m_nOwnPost, quiet, m_Enabled);
    // The selection is dropped with the rules, so a button cannot act on a member picked under the
    // earlier state.
    m_Selected[0] = '\0';
    ApplyButtons();
}

void KUiGuildManager::ApplyButtons() {
    for (int i = 0; i < GUILD_ACTION_BUTTONS; ++i) m_Actions.m_Btn[i].Enable(m_Enabled[i]);
}

void KUiGuildManager::OnMemberChosen(WPARAM sender, LPARAM text) {
    if (!text) return;
    char name[32];
    GuildCopyText(name, WndTextOf(text), 31);
    if (!name[0]) return;
    // The list the member was chosen on is the one the requests name.
    for (KUiGuildMemberPage* page : std::initializer_list<KUiGuildMemberPage*>{&m_Sages, &m_Managers, &m_MemberList})
        if (WndToParam(page) == sender) m_Lists.SetCurrentPost(page->Post());
    // The rules judge the pair of posts and the two names; a refused choice clears the selection,
    // and the buttons are updated either way.
    if (GuildSelectionRules(m_nOwnPost, m_Lists.CurrentPost(), name, m_OwnName, m_Enabled))
        std::memcpy(m_Selected, name, sizeof name);
    else
        m_Selected[0] = '\0';
    ApplyButtons();
}

// Leaving a page drops its selection. PageLeader maps to the lord's post and the page after it to
// the post one lower; a page outside the range, such as the notice board, keeps the current post.
void KUiGuildManager::OnPageChanged(WPARAM, LPARAM page) {
    ApplyActionRules(false);
    if (page >= PageLeader && page <= PageMembers) m_Lists.ShowPost(GUILD_POST_LORD + PageLeader - static_cast<int>(page));
}

void KUiGuildManager::Confirm(const char* text, int kind) {
    // Without a selection the own name is used. Some name is needed even when the question does
    // not show it, because the confirmation box sends no yes for an empty one.
    const char* name = m_Selected[0] ? m_Selected : m_OwnName;
    char question[256];
    FillGuildText(question, sizeof question, text, name, "");
    KUiGuildConfirm::OpenWindow(question, name, this, static_cast<WPARAM>(kind));
}

void KUiGuildManager::OnAction(WPARAM sender, LPARAM) {
    int index = -1;
    for (int i = 0; i < GUILD_ACTION_BUTTONS; ++i)
        if (WndToParam(&m_Actions.m_Btn[i]) == sender) index = i;
    if (index < 0) return;
    // Stamps are not button indexes: button 4 uses stamp 5 and button 6 uses stamp 0. A blocked
    // click shows a plain message without a target, so no answer comes back.
    const int stamp = kFloodStamp[index];
    if (stamp >= 0 && !m_Flood.Allow(stamp, UiGetCurrentTime())) {
        KUiGuildConfirm::OpenWindow(kTooFast, "", nullptr, 0);
        return;
    }
    switch (index) {
    case 0: Confirm(kLeave, GUILD_ANSWER_LEAVE); return;
    case 1: Confirm(kExpel, GUILD_ANSWER_EXPEL); return;
    case 2:
        if (KUiGuildAssignBox* box = KUiGuildAssignBox::OpenWindow()) {
            box->SetOwner(this);
            const int post = m_Lists.CurrentPost();
            // The data follows OpenWindow, whose Show has already reset the choice; SetData then
            // sets which posts can be picked.
            box->SetData(m_nOwnPost, m_Selected[0] ? m_Selected : m_OwnName, "", post, m_nOwnNpc);
        }
        return;
    case 3: Confirm(kMakeLord, GUILD_ANSWER_MAKE_LORD); return;
    case 4: KUiGuildTextInput::OpenWindow(s_Territory.szNotice, this, kNoticeAnswer, 16, 256); return;
    case 6:
        m_Lists.ReloadFromServer();
        RefreshPage();
        return;
    default: return;
    }
}

void KUiGuildManager::OnAnswer(WPARAM parameter, LPARAM value) {
    if (!value || !App().HasCore()) return;
    // The notice text and the confirmed actions arrive through the same message, so kNoticeAnswer
    // must differ from the action kinds passed to Confirm.
    if (parameter == kNoticeAnswer) {
        char notice[256];
        GuildCopyText(notice, WndTextOf(value), sizeof notice);
        CoreGuild::SetNotice(App().Core(), notice, 0);
        return;
    }
    char name[32];
    GuildCopyText(name, WndTextOf(value), 31);
    // The current post is read when the answer comes, not when the question was asked.
    SendGuildAnswer(static_cast<int>(parameter), 1, m_Lists.CurrentPost(), m_nOwnPost, m_nOwnNpc, name);
}

int KUiGuildManager::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiGuildManager)
