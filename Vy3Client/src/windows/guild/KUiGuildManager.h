// The guild window: the guild's name and the player's own post, title and
// points; a page set of the notice board and the four member lists (lord,
// directors, managers, members; the last two in pages of eight rows); a page
// set of the guild's figures and of the actions the player's post allows
// (leave, expel, change a member's post, hand the lordship over, rewrite the
// notice, download a member list again).  The guild lives on the server:
// the window asks the world library for its data, shows what comes back and
// sends the player's requests; the member lists and their cache file are
// KUiGuildMemberLists.
//
// The window is laid out from three files of the scheme folder: its own,
// guild\guildmember.ini (the member page set) and guild\guildfunctions.ini
// (the function page set).  Every closing destroys it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndList.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"
#include "windows/guild/KUiGuildMembers.h"
#include "windows/guild/KUiGuildRules.h"

// Copies at most size bytes of a text (fewer when it ends sooner), cut to
// fit out with its terminator.
template <size_t N>
void GuildCopyText(char (&out)[N], const char* text, size_t size) {
    const size_t n = text ? strnlen(text, size < N - 1 ? size : N - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = '\0';
}

// The member page set: clicks of its pages' buttons and the member chosen
// on a page go on to the window (tab clicks it handles itself).
class KUiGuildListPage : public KWndPageSet {
public:
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
};

// The function page set passes its pages' notices on the same way.
class KUiGuildFuncPage : public KUiGuildListPage {};

// The notice board.
class KUiGuild_Board : public KWndPage {
public:
    KWndMessageListBox m_Notice;
};

// A member list of one post: five columns (name, level, class, points,
// activity), the row colour telling who is on line.  Paged pages show
// GUILD_PAGE_ROWS rows at a time with first / next / previous buttons.
class KUiGuildMemberPage : public KWndPage {
public:
    KUiGuildMemberPage(int post, bool paged) : m_nPost(post), m_bPaged(paged) {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    // Shows the list (at the page it is on, moved back when the list
    // shrank below it).
    void ShowList(KLinkStruct<KGuildMemberNode>& list, uint32_t online, uint32_t offline);
    int Post() const { return m_nPost; }
    int Page() const { return m_nPage; }
    int PageCount() const { return m_nPages; }

    KWndImage m_Header;
    KWndList m_List;
    KWndText32 m_TxtPage;
    KWndButton m_BtnFirst, m_BtnNext, m_BtnPrev;

private:
    void GoTo(int page);
    void Fill();
    void OnRightClick(int key);

    const int m_nPost;
    const bool m_bPaged;
    int m_nPage = 0;
    int m_nPages = 1;
    uint32_t m_uOnline = 0xFFFFFF, m_uOffline = 0xFFFFFF;
    // The whole list as last shown, and the names of the rows shown now
    // (row key - 1).
    std::vector<KGuildMemberNode> m_Entries;
    std::vector<std::string> m_RowNames;
};

class KUiGuild_Leader : public KUiGuildMemberPage {
public:
    KUiGuild_Leader() : KUiGuildMemberPage(GUILD_POST_LORD, false) {}
};
class KUiGuild_Sages : public KUiGuildMemberPage {
public:
    KUiGuild_Sages() : KUiGuildMemberPage(GUILD_POST_DIRECTOR, false) {}
};
class KUiGuild_Manager : public KUiGuildMemberPage {
public:
    KUiGuild_Manager() : KUiGuildMemberPage(GUILD_POST_MANAGER, true) {}
};
class KUiGuild_Members : public KUiGuildMemberPage {
public:
    KUiGuild_Members() : KUiGuildMemberPage(GUILD_POST_MEMBER, true) {}
};

class KUiGuild_GuildInfo : public KWndPage {
public:
    KWndText32 m_Leader, m_MemberCount, m_Level, m_Money, m_Credit, m_Activity;
};

class KUiGuild_Transaction : public KWndPage {
public:
    KWndButton m_Btn[GUILD_ACTION_BUTTONS];
};

class KUiGuildManager : public KWndImage, public KUiSingleton<KUiGuildManager>, private IGuildMemberView {
public:
    UI_WINDOW_MEMBERS(KUiGuildManager, "guild\\guildmanager.ini", 1);
    static const KUiOperationTable kOperations;
    // The controls laid out from the member and function files (also in
    // kControls).
    static const KUiControlTable<KUiGuildManager> kMemberControls;
    static const KUiControlTable<KUiGuildManager> kFunctionControls;
    static constexpr const char* kMemberFile = "guild\\guildmember.ini";
    static constexpr const char* kFunctionFile = "guild\\guildfunctions.ini";
    // Member pages in the member page set: 0 the board, 1 the lord, 2
    // directors, 3 managers, 4 members.
    enum { PageBoard = 0, PageLeader, PageSages, PageManager, PageMembers };
    // The parameter of the notice input's answer.
    static constexpr WPARAM kNoticeAnswer = 4;

    KUiGuildManager();

    // Only for a player in a guild: creates the window on first use and
    // shows it; null otherwise.
    static KUiGuildManager* OpenWindow();
    // OpenWindow, then asks the world for the guild's data.
    static KUiGuildManager* OpenWithData();
    static int OpenWith() { return OpenWithData() != nullptr; }
    // Every closing destroys the window.
    static void CloseWindow(bool) { KUiSingleton<KUiGuildManager>::CloseWindow(true); }
    // Deletes the member cache file.
    static void DeleteMemberCache() { KUiGuildMemberLists::DeleteMemberCache(); }

    // Resets the view and asks the world for the guild's data.
    void Refresh();
    // The guild data of a player (the window's own player only).
    void OnGuildList(const KUiTerritoryPlayer* who, const KUiTerritoryData* data);
    // A new notice.
    void SetBoardText(const char* text);

    void UpdateData() override {}
    void Pulse() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    int OwnPost() const { return m_nOwnPost; }
    const char* SelectedName() const { return m_Selected; }
    KUiGuildMemberLists& Lists() { return m_Lists; }
    KUiGuildMemberPage* MemberPage(int post);

    // The guild's figures as last received, kept for the whole game.
    static const KUiTerritoryData& Territory();

    KWndText32 m_GuildName, m_SelfDuty, m_SelfTitle, m_SelfPoint;
    KScrollMessageListBox m_Info;
    KWndButton m_Close;

    KUiGuildListPage m_Members;
    KUiGuild_Board m_Board;
    KWndButton m_BoardTab;
    KUiGuild_Leader m_Leader;
    KUiGuild_Sages m_Sages;
    KUiGuild_Manager m_Managers;
    KUiGuild_Members m_MemberList;
    KWndButton m_LeaderTab, m_SagesTab, m_ManagerTab, m_MembersTab;

    KUiGuildFuncPage m_Functions;
    KUiGuild_GuildInfo m_GuildInfo;
    KWndButton m_GuildInfoTab;
    KUiGuild_Transaction m_Actions;
    KWndButton m_ActionsTab;

private:
    // What the member lists ask of the window.
    const char* GuildName() override;
    const char* PlayerName() override { return m_OwnName; }
    int PostTotal(int post) override;
    void RefreshPage() override;
    void ReloadGuild() override { Refresh(); }
    void DestroyWindow() override { CloseWindow(true); }

    void OnCloseButton() { CloseWindow(true); }
    void OnAction(WPARAM sender, LPARAM);
    void OnAnswer(WPARAM parameter, LPARAM value);
    void OnMemberChosen(WPARAM, LPARAM name);
    void OnPageChanged(WPARAM, LPARAM page);
    void ApplyActionRules(bool quiet);
    void ApplyButtons();
    // The confirmation box of an action, with the text filled with the name.
    void Confirm(const char* text, int kind);

    KUiGuildMemberLists m_Lists{*this};
    KGuildFloodGuard m_Flood;
    bool m_Enabled[GUILD_ACTION_BUTTONS] = {};
    int m_nOwnPost = 0;
    int m_nOwnNpc = 0;
    char m_OwnName[32] = {};
    char m_Selected[32] = {};
    uint32_t m_uOnline = 0xFFFFFF, m_uOffline = 0xFFFFFF;
};
