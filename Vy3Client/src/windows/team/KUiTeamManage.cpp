/*
 * Fills and drives the team dialog from the world's team record and sends its buttons' requests
 * back to the world. UpdateTeam is the hub: it clears the view through Reset, takes the record
 * given or asks the world for it, then sets the buttons and both lists. m_Info holds the team as
 * last read, while m_Notice holds the announcement text and the two rules that create and invite
 * requests carry. Request handlers look up the selected row in m_MemberSlots or m_NearbySlots, so
 * these must match the rows shown.
 */
#include "windows/team/KUiTeamManage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "represent/iRepresentShell.h"
#include "services/UiLifeCycle.h"
#include "ui/KPopupMenu.h"
#include "windows/dialogs/KUiTextInput.h"
#include "windows/team/KUiTeamBar.h"

namespace {

using T = KUiTeamManage;

// The position is the mode number: it is compared with nAdmission, indexes m_ModeImages and
// becomes the menu item id that OnMenuSelect sends on, so a reordering changes what is requested.
constexpr const char* kModeNames[T::kModeCount] = {
    "Kh\xABng tuy\xD3n",      // not recruiting
    "Tuy\xD3n ng\xAD\xEAi",  // recruiting
    "T\xF9 ch\xCAp nh\xCBn",  // accepting by itself
};
constexpr const char* kNoticeTitle = "Nh\xCBp l\xEAi rao";

iCoreShell* Shell() { return App().CoreOrNull(); }

// The client's name as the player bar holds it; empty when it holds none.
void OwnName(char (&out)[32]) {
    out[0] = '\0';
    // The buffer is emptied again on failure, so a call that wrote part of a name still leaves an
    // empty string; OnMemberSelect takes that to mean the client's name is unknown.
    if (UiCall<UIOP(KUiPlayerBar, GetPlayerName)>(out, sizeof(out)) <= 0)
        out[0] = '\0';
    out[sizeof(out) - 1] = '\0';
}

// Asks the world for up to count player slots; the world's answer is kept
// within what was asked.
std::vector<KUiPlayerEntry> FillSlots(int count, int (*ask)(KUiPlayerEntry*, int)) {
    // A list that cannot be allocated is treated as empty. ask is a plain function pointer, so the
    // lambdas passed in can capture nothing and reach the world through Shell().
    std::vector<KUiPlayerEntry> slots;
    if (count < 1) return slots;
    try {
        slots.assign(static_cast<size_t>(count), KUiPlayerEntry{});
    } catch (const std::bad_alloc&) {
        return {};
    }
    // With count 8, an answer of 10 is cut to 8 and one of -1 becomes 0, so the resize can only
    // shrink the vector.
    const int filled = std::clamp(ask(slots.data(), count), 0, count);
    slots.resize(static_cast<size_t>(filled));
    for (auto& slot : slots) slot.ref.szName[sizeof(slot.ref.szName) - 1] = '\0';
    return slots;
}

void ShowSlots(KWndList3& list, const std::vector<KUiPlayerEntry>& slots) {
    // The list steps by whole entries but is given the name's offset inside KUiPlayerRef, which is
    // right only while ref is the first member of KUiPlayerEntry.
    list.SetContent(slots.empty() ? nullptr : slots.data(), static_cast<int>(slots.size()), sizeof(KUiPlayerEntry),
                    offsetof(KUiPlayerRef, szName));
}

}  // namespace

const KUiControlTable<KUiTeamManage> KUiTeamManage::kControls = {
    {"ImgCaptainFlag", UI_MEMBER(T, m_CaptainFlag), "KWndImage"},
    {"MemberList", UI_MEMBER(T, m_Members), "KWndList3"},
    {"MemberScroll", UI_MEMBER(T, m_MemberScroll), "KWndScrollBar"},
    {"NearbyList", UI_MEMBER(T, m_Nearby), "KWndList3"},
    {"NearbyScroll", UI_MEMBER(T, m_NearbyScroll), "KWndScrollBar"},
    {"TxtTeamInfo", UI_MEMBER(T, m_TeamInfo), "KWndText32"},
    {"TxtTeamFlag", UI_MEMBER(T, m_TeamFlag), "KWndText32"},
    {"BtnTeamFlag", UI_MEMBER(T, m_BtnTeamFlag), "KWndButton"},
    {"BtnAutoReplyInvite", UI_MEMBER(T, m_AutoReplyInvite), "KWndButton"},
    {"BtnShowTeamBar", UI_MEMBER(T, m_ShowTeamBar), "KWndButton"},
    {"BtnCaptainPick", UI_MEMBER(T, m_CaptainPick), "KWndButton"},
    {"BtnAllPick", UI_MEMBER(T, m_AllPick), "KWndButton"},
    {"BtnClassicExp", UI_MEMBER(T, m_ClassicExp), "KWndButton"},
    {"BtnAverageExp", UI_MEMBER(T, m_AverageExp), "KWndButton"},
    {"BtnCreate", UI_MEMBER(T, m_Create), "KWndButton"},
    {"BtnApplyJoin", UI_MEMBER(T, m_ApplyJoin), "KWndButton"},
    {"Invite", UI_MEMBER(T, m_Invite), "KWndButton"},
    {"Kick", UI_MEMBER(T, m_Kick), "KWndButton"},
    {"Appoint", UI_MEMBER(T, m_Appoint), "KWndButton"},
    {"Leave", UI_MEMBER(T, m_Leave), "KWndButton"},
    {"Dismiss", UI_MEMBER(T, m_Dismiss), "KWndButton"},
    {"Refresh", UI_MEMBER(T, m_Refresh), "KWndButton"},
    {"BtnTeamInfo", UI_MEMBER(T, m_BtnTeamInfo), "KWndButton"},
    {"CloseTeam", UI_MEMBER(T, m_CloseTeam), "KWndButton"},
    {"Cancel", UI_MEMBER(T, m_Cancel), "KWndButton"},
};

// Paired buttons and both scroll bars share a handler, which tells them apart by the sender where
// it matters. The last two rows name no control, so OnMenuSelect and OnResult check their
// arguments themselves.
const KUiHandlerTable<KUiTeamManage> KUiTeamManage::kHandlers = {
    {UI_MEMBER(T, m_BtnTeamFlag), WND_NOTIFY_CLICK, &T::OnModeMenu},
    {UI_MEMBER(T, m_ShowTeamBar), WND_NOTIFY_CLICK, &T::OnShowTeamBar},
    {UI_MEMBER(T, m_AutoReplyInvite), WND_NOTIFY_CLICK, &T::OnAutoReply},
    {UI_MEMBER(T, m_CaptainPick), WND_NOTIFY_CLICK, &T::OnPickRule},
    {UI_MEMBER(T, m_AllPick), WND_NOTIFY_CLICK, &T::OnPickRule},
    {UI_MEMBER(T, m_ClassicExp), WND_NOTIFY_CLICK, &T::OnExpRule},
    {UI_MEMBER(T, m_AverageExp), WND_NOTIFY_CLICK, &T::OnExpRule},
    {UI_MEMBER(T, m_Create), WND_NOTIFY_CLICK, &T::OnCreate},
    {UI_MEMBER(T, m_ApplyJoin), WND_NOTIFY_CLICK, &T::OnApplyJoin},
    {UI_MEMBER(T, m_Invite), WND_NOTIFY_CLICK, &T::OnInvite},
    {UI_MEMBER(T, m_Kick), WND_NOTIFY_CLICK, &T::OnKick},
    {UI_MEMBER(T, m_Appoint), WND_NOTIFY_CLICK, &T::OnAppoint},
    {UI_MEMBER(T, m_Leave), WND_NOTIFY_CLICK, &T::OnLeave},
    {UI_MEMBER(T, m_Dismiss), WND_NOTIFY_CLICK, &T::OnLeave},
    {UI_MEMBER(T, m_Refresh), WND_NOTIFY_CLICK, &T::RefreshNearby},
    {UI_MEMBER(T, m_BtnTeamInfo), WND_NOTIFY_CLICK, &T::OnEditNotice},
    {UI_MEMBER(T, m_Cancel), WND_NOTIFY_CLICK, &T::OnCancel},
    {UI_MEMBER(T, m_Members), WND_NOTIFY_LIST_SELECT, &T::OnMemberSelect},
    {UI_MEMBER(T, m_Nearby), WND_NOTIFY_LIST_SELECT, &T::OnNearbySelect},
    {UI_MEMBER(T, m_MemberScroll), WND_NOTIFY_SCROLL, &T::OnScroll},
    {UI_MEMBER(T, m_NearbyScroll), WND_NOTIFY_SCROLL, &T::OnScroll},
    {nullptr, WND_NOTIFY_MENU_SELECT, &T::OnMenuSelect},
    {nullptr, WND_NOTIFY_RESULT, &T::OnResult},
};

KUiTeamManage* KUiTeamManage::OpenWindow(bool show) {
    // Read before Create, since afterwards Existing() can no longer tell a new window from an old
    // one; the scroll bars are tied to their lists only for a new one.
    const bool made = Existing() == nullptr;
    KUiTeamManage* window = Create();
    if (!window) return nullptr;
    if (made) {
        window->m_Members.SetScrollBar(&window->m_MemberScroll);
        window->m_Nearby.SetScrollBar(&window->m_NearbyScroll);
        window->m_MemberScroll.Enable(false);
        window->m_NearbyScroll.Enable(false);
    }
    window->UpdateTeam(nullptr);
    if (show) {
        PlayUiSound(0);
        window->BringToTop();
        window->Show();
    } else {
        window->Hide();
    }
    return window;
}

void KUiTeamManage::OnTeamChanged() {
    KUiTeamManage* window = Existing();
    if (!window) return;
    if (KUiTeamBar* bar = KUiTeamBar::Existing()) bar->LoadTeam();
    if (window->m_ShowTeamBar.IsButtonChecked() && !KUiTeamBar::GetIfVisible()) KUiTeamBar::OpenWindow();
}

int KUiTeamManage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiTeamManage::OnSchemeLoaded(IIniFile& ini) {
    char text[32] = {};
    ini.GetString("TxtTeamFlag", "Color", "255,255,255", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    m_ModeColor = ParseColorText(text) & 0xFFFFFFu;
    for (int i = 0; i < kModeCount; ++i) {
        char key[32];
        // Builds the keys CaptainFlagImage_0 to CaptainFlagImage_2, numbered like kModeNames; a
        // missing key takes the empty default.
        std::snprintf(key, sizeof(key), "CaptainFlagImage_%d", i);
        ini.GetString("Main", key, "", m_ModeImages[i], sizeof(m_ModeImages[i]));
        m_ModeImages[i][sizeof(m_ModeImages[i]) - 1] = '\0';
    }
}

void KUiTeamManage::OnClosing(bool) { Reset(); }

// Puts the view in the state of no team and no selection, so UpdateTeam only has to switch on what
// applies. m_Notice is left alone, which lets a typed announcement survive a refresh.
void KUiTeamManage::Reset() {
    m_CaptainFlag.Hide();
    // The lists let go of their rows here, before the vectors behind those rows are cleared below.
    m_Members.SetContent(nullptr, 0, 0, 0);
    m_Nearby.SetContent(nullptr, 0, 0, 0);
    m_AutoReplyInvite.CheckButton(CoreTeam::Get3(App().Core(), 0, 0) != 0);
    for (KWndButton* b : {&m_CaptainPick, &m_AllPick, &m_ClassicExp, &m_AverageExp, &m_Create}) b->Enable(false);
    m_ApplyJoin.Enable(false);
    m_ApplyJoin.Hide();
    m_Invite.Enable(false);
    m_Invite.Show();
    m_Kick.Enable(false);
    m_Appoint.Enable(false);
    m_CloseTeam.CheckButton(false);
    for (KWndButton* b : {&m_BtnTeamFlag, &m_BtnTeamInfo, &m_Leave, &m_Dismiss}) b->Enable(false);
    m_Info = KUiTeamInfo{};
    m_bInTeam = false;
    m_MemberSlots.clear();
    m_NearbySlots.clear();
}

// Reset runs before the record is copied, so info must not point at m_Info, for instance through
// GetInfo(): it would be blanked first.
void KUiTeamManage::UpdateTeam(const KUiTeamInfo* info) {
    Reset();
    if (info) {
        m_Info = *info;
        m_bInTeam = true;
    } else {
        m_bInTeam = CoreTeam::Info(App().Core(), &m_Info, 0) != 0;
        // A failed query may have written part of the record, so it is blanked; InTeamNotLeading
        // looks at nTeamId and not at m_bInTeam.
        if (!m_bInTeam) m_Info = KUiTeamInfo{};
    }
    m_Notice.nPickMode = m_Info.nPickMode;
    m_Notice.nExpMode = m_Info.nExpMode;

    if (m_bInTeam) {
        // A mode outside the three shows no name and no picture.
        const bool known = m_Info.nAdmission >= 0 && m_Info.nAdmission < kModeCount;
        m_TeamFlag.SetText(known ? kModeNames[m_Info.nAdmission] : "");
        if (known) {
            m_CaptainFlag.SetImage(IMAGE_TYPE_SPRITE, m_ModeImages[m_Info.nAdmission], false);
            m_CaptainFlag.Show();
        }
        // A leader alone in the team gets Dismiss in the place of Leave: a count of 1 shows
        // Dismiss, a count of 2 shows Leave. Both buttons end in OnLeave and make the same
        // request.
        const bool alone = m_Info.nMemberCount == 1;
        if (m_Info.nIsLeader)
            for (KWndButton* b : {&m_BtnTeamFlag, &m_CaptainPick, &m_AllPick, &m_ClassicExp, &m_AverageExp})
                b->Enable(true);
        if (m_Info.nIsLeader && alone) {
            m_Leave.Hide();
            m_Dismiss.Show();
            m_Dismiss.Enable(true);
        } else {
            m_Leave.Show();
            m_Leave.Enable(m_Info.nMemberCount > 0);
            m_Dismiss.Hide();
        }
    } else {
        // Without a team the rules, the announcement and Create are open, as they make up the
        // record a new team starts from. Leave is shown but stays disabled from Reset.
        m_TeamFlag.SetText(kModeNames[0]);
        for (KWndButton* b : {&m_CaptainPick, &m_AllPick, &m_ClassicExp, &m_AverageExp, &m_Create, &m_BtnTeamInfo})
            b->Enable(true);
        m_Leave.Show();
        m_Dismiss.Hide();
    }
    // Testing for zero and for not zero keeps one button of each pair checked for every value; a
    // pick mode of 2 would show as m_CaptainPick.
    m_CaptainPick.CheckButton(m_Notice.nPickMode != 0);
    m_AllPick.CheckButton(m_Notice.nPickMode == 0);
    m_AverageExp.CheckButton(m_Notice.nExpMode != 0);
    m_ClassicExp.CheckButton(m_Notice.nExpMode == 0);

    if (m_bInTeam && m_Info.nMemberCount > 0) {
        m_MemberSlots = FillSlots(std::min(m_Info.nMemberCount, 64),
                                  [](KUiPlayerEntry* buffer, int count) { return Shell() ? CoreTeam::MemberList(*Shell(), buffer, count) : 0; });
        ShowSlots(m_Members, m_MemberSlots);
    }
    RefreshNearby();
}

void KUiTeamManage::RefreshNearby() {
    m_Nearby.SetContent(nullptr, 0, 0, 0);
    m_NearbySlots.clear();
    // Called with no buffer, the query gives the count; FillSlots then calls it again to fill that
    // many, at most 1024. If fewer come back the second time, the vector shrinks to fit.
    const int count = Shell() ? CoreQuery::NearbyList46(*Shell(), 0, 0) : 0;
    m_NearbySlots = FillSlots(std::min(count, 1024), [](KUiPlayerEntry* buffer, int n) {
        return Shell() ? CoreQuery::NearbyList46(*Shell(), buffer, n) : 0;
    });
    ShowSlots(m_Nearby, m_NearbySlots);
}

// The pointer leads into the vector and is good only until the next refresh, so callers use it at
// once. The index is checked because a list can have no selection.
const KUiPlayerEntry* KUiTeamManage::Selected(const KWndList3& list, const std::vector<KUiPlayerEntry>& slots) const {
    const int index = list.GetCurSel();
    return index >= 0 && index < static_cast<int>(slots.size()) ? &slots[static_cast<size_t>(index)] : nullptr;
}

// Kick and Appoint open only for a leader who has picked someone else. With no own name to
// compare, both stay disabled, since the leader's own row could not be told apart. OnKick and
// OnAppoint look only at the selection and rely on this.
void KUiTeamManage::OnMemberSelect(WPARAM, LPARAM index) {
    bool may = false;
    if (m_Info.nIsLeader && index >= 0 && index < static_cast<LPARAM>(m_MemberSlots.size())) {
        char own[32];
        OwnName(own);
        may = own[0] && std::strcmp(m_MemberSlots[static_cast<size_t>(index)].ref.szName, own) != 0;
    }
    m_Kick.Enable(may);
    m_Appoint.Enable(may);
}

void KUiTeamManage::OnNearbySelect(WPARAM, LPARAM index) {
    if (index < 0 || index >= static_cast<LPARAM>(m_NearbySlots.size())) {
        m_Invite.Enable(false);
        m_Invite.Show();
        m_ApplyJoin.Enable(false);
        m_ApplyJoin.Hide();
        return;
    }
    const bool joinable = m_NearbySlots[static_cast<size_t>(index)].nSpare != 0;
    if ((m_bInTeam && !m_Info.nIsLeader) || joinable) {
        m_Invite.Enable(false);
        m_Invite.Hide();
        m_ApplyJoin.Enable(true);
        m_ApplyJoin.Show();
    } else {
        m_Invite.Enable(true);
        m_Invite.Show();
    }
}

void KUiTeamManage::OnModeMenu() {
    KPopupMenuData* menu = PopupMenu_NewData(kModeCount);
    if (!menu) return;
    menu->uFlags |= PM_F_FREE_RECORD;
    menu->nX = menu->nRequestedX = POPUP_MENU_AT_CURSOR;
    for (int i = 0; i < kModeCount; ++i) {
        KPopupMenuItem& item = menu->Items()[i];
        const size_t length = std::strlen(kModeNames[i]);
        // Copied without a terminator and without a bound: nTextLen carries the length, and a new
        // mode name must fit into szText.
        std::memcpy(item.szText, kModeNames[i], length);
        item.nTextLen = static_cast<int32_t>(length);
        item.uTextColor = m_ModeColor;
        item.nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = kModeCount;
    PopupMenu_Popup(menu, this, kModeMenuId, 0);
}

void KUiTeamManage::OnShowTeamBar(WPARAM, LPARAM checked) {
    if (checked) {
        if (!KUiTeamBar::GetIfVisible()) KUiTeamBar::OpenWindow();
    } else if (KUiTeamBar::GetIfVisible()) {
        KUiTeamBar::CloseWindow(false);
    }
}

void KUiTeamManage::OnAutoReply(WPARAM, LPARAM checked) { CoreTeam::Set3(App().Core(), 0, checked ? 1 : 0); }

// Both buttons are set from the rule, so a click on the rule already in force keeps its button
// checked and sends nothing. For example, with nPickMode 0 a click on m_CaptainPick gives rule 1,
// which is stored and sent.
void KUiTeamManage::OnPickRule(WPARAM sender, LPARAM) {
    if (InTeamNotLeading()) return;
    const int rule = sender == WndToParam(&m_CaptainPick) ? 1 : 0;
    m_CaptainPick.CheckButton(rule == 1);
    m_AllPick.CheckButton(rule == 0);
    if (rule == m_Notice.nPickMode) return;
    m_Notice.nPickMode = rule;
    CoreTeam::SetPickMode(App().Core(), 0, rule);
}

void KUiTeamManage::OnExpRule(WPARAM sender, LPARAM) {
    if (InTeamNotLeading()) return;
    const int rule = sender == WndToParam(&m_AverageExp) ? 1 : 0;
    m_AverageExp.CheckButton(rule == 1);
    m_ClassicExp.CheckButton(rule == 0);
    if (rule == m_Notice.nExpMode) return;
    m_Notice.nExpMode = rule;
    CoreTeam::SetExpMode(App().Core(), 0, rule);
}

void KUiTeamManage::OnCreate() {
    if (!m_bInTeam) CoreTeam::Create(App().Core(), &m_Notice, 0);
}

void KUiTeamManage::OnApplyJoin() {
    const KUiPlayerEntry* slot = Selected(m_Nearby, m_NearbySlots);
    if (!m_bInTeam && slot && Shell()) Shell()->ApplyJoinTeam(&slot->ref);
}

void KUiTeamManage::OnInvite() {
    if (const KUiPlayerEntry* slot = Selected(m_Nearby, m_NearbySlots))
        CoreTeam::Invite(App().Core(), &slot->ref, &m_Notice);
}

void KUiTeamManage::OnKick() {
    if (const KUiPlayerEntry* slot = Selected(m_Members, m_MemberSlots))
        CoreTeam::Kick(App().Core(), &slot->ref, 0);
}

void KUiTeamManage::OnAppoint() {
    if (const KUiPlayerEntry* slot = Selected(m_Members, m_MemberSlots))
        CoreTeam::AppointLeader(App().Core(), &slot->ref, 0);
}

void KUiTeamManage::OnLeave() { CoreTeam::Leave(App().Core(), 0, 0); }

void KUiTeamManage::OnEditNotice() { KUiTextInput::OpenWindow(1, kNoticeTitle, 6, 20, this, kNoticeParam); }

void KUiTeamManage::OnMenuSelect(WPARAM sender, LPARAM value) {
    const auto v = static_cast<uint32_t>(value);
    // The low word is the item id, signed, and the high word the menu id: 0x01000002 is item 2 of
    // menu 256, while a low word of 0xFFFF reads as -1 and is dropped.
    const int entry = static_cast<int16_t>(v & 0xFFFF);
    if (sender != WndToParam(this) || (v >> 16) != kModeMenuId || entry < 0) return;
    // The request carries the announcement along with the mode. The name and picture shown change
    // only with the next UpdateTeam.
    CoreTeam::Rename(App().Core(), m_Notice.szName, entry);
}

void KUiTeamManage::OnResult(WPARAM parameter, LPARAM text) {
    if (!parameter || !text) return;
    const char* value = WndTextOf(text);
    // Reads no further than the array is long. An empty text, or one that leaves no room for the
    // terminator, is refused whole and the old announcement stays.
    const size_t length = strnlen(value, sizeof(m_Notice.szName));
    if (length < 1 || length >= sizeof(m_Notice.szName)) return;
    std::memcpy(m_Notice.szName, value, length);
    m_Notice.szName[length] = '\0';
    // Nothing is sent at this point; the text leaves with the next create, invite or mode request.
    m_TeamInfo.SetText(m_Notice.szName);
}

void KUiTeamManage::OnScroll(WPARAM sender, LPARAM top) {
    KWndList3& list = sender == WndToParam(&m_MemberScroll) ? m_Members : m_Nearby;
    list.SetTopItem(static_cast<int>(top));
}

void KUiTeamManage::LoadPrivateSetting(IIniFile* ini) {
    int show = 1, autoReply = 0;
    if (ini) {
        ini->GetInteger("TeamManager", "ShowTeamBar", 1, &show);
        ini->GetInteger("TeamManager", "AutoReplyInvite", 0, &autoReply);
    }
    // Only the button is set; OnTeamChanged looks at it later to open the bar. The other switch
    // goes to the world and reaches its button through Reset.
    m_ShowTeamBar.CheckButton(show != 0);
    CoreTeam::Set3(App().Core(), 0, autoReply);
}

void KUiTeamManage::SavePrivateSetting(IIniFile* ini) const {
    if (!ini) return;
    ini->WriteInteger("TeamManager", "ShowTeamBar", m_ShowTeamBar.IsButtonChecked());
    ini->WriteInteger("TeamManager", "AutoReplyInvite", m_AutoReplyInvite.IsButtonChecked());
}

namespace {

// Runs f on the window when it exists: 1, or 0 without it.
template <class F>
int WithWindow(F f) {
    // Existing() creates nothing, so settings and updates for a window that does not exist are
    // dropped with 0.
    KUiTeamManage* window = KUiTeamManage::Existing();
    if (!window) return 0;
    f(*window);
    return 1;
}

}  // namespace

const KUiOperationTable KUiTeamManage::kOperations = {
    // (buffer, size): the announcement record; 0 when the window does not exist
    UiOpEntry<UIOP(KUiTeamManage, GetTeamNotice)>([](char* buffer, int size) {
        const KUiTeamManage* window = Existing();
        if (!window || !buffer || size < 1) return 0;
        const KUiTeamCreate& notice = window->GetNotice();
        // The size chooses the form: room for a whole KUiTeamCreate gets the record, anything
        // smaller gets just the text, cut to size - 1 and terminated. A size of 1 yields an empty
        // string. Callers must know which form their size brings.
        if (static_cast<size_t>(size) >= sizeof(notice)) {
            std::memcpy(buffer, &notice, sizeof(notice));
        } else {
            const size_t n = std::min<size_t>(strnlen(notice.szName, sizeof(notice.szName)), size - 1);
            std::memcpy(buffer, notice.szName, n);
            buffer[n] = '\0';
        }
        return 1;
    }),
    UiOpEntry<UIOP(KUiTeamManage, LoadPrivateSetting)>(
        [](IIniFile* ini) { return WithWindow([ini](KUiTeamManage& w) { w.LoadPrivateSetting(ini); }); }),
    UiOpEntry<UIOP(KUiTeamManage, SavePrivateSetting)>(
        [](IIniFile* ini) { return WithWindow([ini](KUiTeamManage& w) { w.SavePrivateSetting(ini); }); }),
    UiOpEntry<UIOP(KUiTeamManage, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiTeamManage, OnTeamChanged)>([] {
        OnTeamChanged();
        return 1;
    }),
    // (KUiTeamInfo* or null)
    UiOpEntry<UIOP(KUiTeamManage, UpdateTeam)>(
        [](const KUiTeamInfo* info) { return WithWindow([info](KUiTeamManage& w) { w.UpdateTeam(info); }); }),
};

UI_DEFINE_WINDOW(KUiTeamManage)
