/*
 * Runs the character panel: a status, a pet and a title page behind three tabs, with the clicks on
 * the controls of all three pages handled by the window. The status page is filled in two ways:
 * UpdateData asks the world library for identity and guild, while attributes and vitals come as
 * records through the operation table. SelectPage keeps pages, tabs, the button for more values
 * and the extended window in step. Pet actions are sent as partner requests that carry a number
 * and one word.
 */
#include "windows/status/KUiStatus.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "windows/KUiRoleNames.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/status/KUiControlArrays.h"

namespace {

// A damage pair as "low-high".  The panel was laid out for a pair that holds
// the high value first, while the world's fight record gives a skill's
// damage low value first: the smaller value is shown first either way, so a
// range never reads backwards.
void SetPair(KWndText& text, const int32_t (&pair)[2]) {
    // Both {40, 25} and {25, 40} are shown as 25-40.
    text.SetFractionText(std::min(pair[0], pair[1]), std::max(pair[0], pair[1]), '-');
}

}  // namespace

// ------------------------------------------------------------------ pages

int KUiStatusPageBase::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // These three notifications are handled by the window's table, so the page passes them up
    // unchanged. A page without a parent answers 0.
    switch (uMsg) {
        case WND_NOTIFY_LIST_SELECT:
        case WND_NOTIFY_SCROLL:
        case WND_NOTIFY_OBJ_CHANGED: return m_pParentWnd ? m_pParentWnd->WndProc(uMsg, uParam, nParam) : 0;
        default: return KWndPage::WndProc(uMsg, uParam, nParam);
    }
}

// The names stand in the order of the value enum that indexes m_Values. A value added to the enum
// needs its name at the same place, since a missing initialiser would leave a null pointer at the
// end.
const char* const KUiStatusPage::kSections[ValueCount] = {
    "StatusPage_Name",       "StatusPage_TxtTitle",    "StatusPage_Faction",     "StatusPage_Level",
    "StatusPage_Rank",       "StatusPage_Exp",         "StatusPage_Prestige",    "StatusPage_PlayerID",
    "StatusPage_GuildName",  "StatusPage_PK",          "StatusPage_ShituPoint",  "StatusPage_Power",
    "StatusPage_Damage",     "StatusPage_DamageRight", "StatusPage_Accuracy",    "StatusPage_Evade",
    "StatusPage_IceDef",     "StatusPage_LightingDef", "StatusPage_FireDef",     "StatusPage_EarthDef",
    "StatusPage_Defence",    "StatusPage_Strength",    "StatusPage_Dexterity",   "StatusPage_Vitality",
    "StatusPage_Energy",
};
// This order is separate from that of kSections: here lightning comes before cold, there ice comes
// before lightning. An index into one array must not be used for the other.
const char* const KUiStatusPage::kLabelSections[kLabelCount] = {
    "StatusPage_BtnStrength", "StatusPage_BtnDexterity",   "StatusPage_BtnVitality", "StatusPage_BtnEnergy",
    "StatusPage_BtnLeftHurt", "StatusPage_BtnRightHurt",   "StatusPage_BtnAccuracy", "StatusPage_BtnEvade",
    "StatusPage_BtnDefence",  "StatusPage_BtnLightingDef", "StatusPage_BtnColdDef",  "StatusPage_BtnEarthDef",
    "StatusPage_BtnFireDef",
};

void KUiStatusPage::UpdateData() {
    KUiRoleBasics basics;
    std::memset(&basics, 0, sizeof(basics));
    // A failed query leaves the whole page as it was, since nothing has been written yet.
    if (!CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0)) return;
    TerminateField(basics.szName);
    TerminateField(basics.szTitle);
    const char* face = GetPortraitImage(basics.byFemale, basics.nPortrait, 0);
    // SetImage is given an empty name rather than null when there is no portrait for this sex and
    // number.
    m_Face.SetImage(IMAGE_TYPE_SPRITE, face ? face : "", false);
    m_Face.SetFrame(0);
    m_Values[Name].SetText(basics.szName);
    if (basics.szTitle[0]) m_Values[TxtTitle].SetText(basics.szTitle);
    m_Values[Faction].SetText(GetFactionName(basics.byClass));
    // Place 0 is shown as a question mark and not as a number.
    if (basics.nRankPlace == 0) m_Values[Rank].SetText("?");
    else m_Values[Rank].SetIntText(basics.nRankPlace);
    m_Values[PlayerID].SetUIntText(basics.uId);
    KUiGuildInfo guild;
    std::memset(&guild, 0, sizeof(guild));
    // The guild has a query of its own and comes last, so its failure does not hold back the
    // values set above.
    if (App().HasCore() && CoreGuild::Info(App().Core(), &guild, 0)) {
        TerminateField(guild.szGuild);
        m_Values[GuildName].SetText(guild.szGuild);
    }
}

void KUiStatusPage::UpdateAttributes(const KUiRoleCombat& c) {
    m_Values[Strength].SetIntText(c.nStrength);
    m_Values[Dexterity].SetIntText(c.nDexterity);
    m_Values[Vitality].SetIntText(c.nVitality);
    m_Values[Energy].SetIntText(c.nEnergy);
    m_Values[Level].SetIntText(c.nLevel);
    SetPair(m_Values[Damage], c.nLeftDamage);
    SetPair(m_Values[DamageRight], c.nRightDamage);
    m_Values[Accuracy].SetIntText(c.nAccuracy);
    m_Values[Evade].SetIntText(c.nEvade);
    // The resistances are read by position: 0 ice, 1 lightning, 2 fire, 3 earth. A change to the
    // record's order has to be followed here.
    m_Values[IceDef].SetIntText(c.nResist[0], '%');
    m_Values[LightingDef].SetIntText(c.nResist[1], '%');
    m_Values[FireDef].SetIntText(c.nResist[2], '%');
    m_Values[EarthDef].SetIntText(c.nResist[3], '%');
    m_Values[Defence].SetIntText(c.nDefence);
}

void KUiStatusPage::UpdateVitals(const KUiRoleVitals& v) {
    // Experience goes through the 64-bit call, unlike the plain numbers below it. The level is not
    // in this record; it comes with the attributes.
    m_Values[Exp].SetInt64Fraction(v.nExp, v.nExpNeeded, '/');
    m_Values[Prestige].SetIntText(v.nRepute);
    m_Values[PK].SetIntText(v.byPK);
    m_Values[ShituPoint].SetIntText(v.nMentorPoints);
    m_Values[Power].SetIntText(v.nPower);
}

// -------------------------------------------------------------------- window

using S = KUiStatus;

const KUiHandlerTable<KUiStatus> KUiStatus::kHandlers = {
    {UI_MEMBER(S, m_Close), WND_NOTIFY_CLICK, &S::OnClose},
    {UI_MEMBER(S, m_StatusTab), WND_NOTIFY_CLICK, &S::OnStatusTab},
    {UI_MEMBER(S, m_PetTab), WND_NOTIFY_CLICK, &S::OnPetTab},
    {UI_MEMBER(S, m_TitleTab), WND_NOTIFY_CLICK, &S::OnTitleTab},
    {UI_MEMBER(S, m_MoreAttrib), WND_NOTIFY_CLICK, &S::OnMoreAttrib},
    {UI_MEMBER(S, m_Status.m_Link), WND_NOTIFY_CLICK, &S::OnLink},
    {UI_MEMBER(S, m_Pet.m_Feed), WND_NOTIFY_CLICK, &S::OnFeed},
    {UI_MEMBER(S, m_Pet.m_ChangeName), WND_NOTIFY_CLICK, &S::OnChangeName},
    {UI_MEMBER(S, m_Pet.m_Log), WND_NOTIFY_CLICK, &S::OnLog},
    {UI_MEMBER(S, m_Pet.m_PickSelect), WND_NOTIFY_CLICK, &S::OnPickSelect},
    {UI_MEMBER(S, m_Pet.m_CleanSelect), WND_NOTIFY_CLICK, &S::OnCleanSelect},
    // The box names itself in its cell record, not as the sender.
    {nullptr, WND_NOTIFY_OBJ_CHANGED, &S::OnFeedBox},
    {UI_MEMBER(S, m_Title.m_List), WND_NOTIFY_LIST_SELECT, &S::OnTitleSelect},
    {UI_MEMBER(S, m_Title.m_Scroll), WND_NOTIFY_SCROLL, &S::OnTitleScroll},
    {UI_MEMBER(S, m_Title.m_BtnPreShow), WND_NOTIFY_CLICK, &S::OnPreShow},
    {UI_MEMBER(S, m_Title.m_BtnChange), WND_NOTIFY_CLICK, &S::OnChange},
    // Last: a click from any other control is a pet switch or nothing.
    {nullptr, WND_NOTIFY_CLICK, &S::OnSwitch},
};

// The extended window is opened from this panel's button, so it must not stay behind when the
// panel closes.
void KUiStatus::OnClosing(bool) {
    if (UiWindowIsVisible(UiWindowId::KUiExStatus)) UiWindowClose(UiWindowId::KUiExStatus, false);
}

void KUiStatus::OnSchemeLoaded(IIniFile&) {
    m_Status.m_Face.Enable(false);
    m_Title.m_List.SetScrollBar(&m_Title.m_Scroll);
    m_Title.RememberImagePlace();
    // With the old page number still in place, SelectPage could return at its first test and leave
    // the newly loaded pages and tabs unarranged. No page has the number -1, so the call below
    // does its full work.
    m_nShownPage = -1;
    SelectPage(PageStatus);
    m_StatusTab.CheckButton(true);
    // Raised after SelectPage has shown its page, so that the page does not lie over these two
    // buttons.
    m_Close.BringToTop();
    m_MoreAttrib.BringToTop();
}

// Answers whether the asked page is the one shown afterwards. Both refusals, a number out of range
// and the pet page without a pet, come before the first change, so a false answer means that the
// panel is as it was.
bool KUiStatus::SelectPage(int page) {
    if (page == m_nShownPage) return true;
    KWndPage* const pages[3] = {&m_Status, &m_Pet, &m_Title};
    KWndButton* const tabs[3] = {&m_StatusTab, &m_PetTab, &m_TitleTab};
    // The range has to be tested before the page number is used to pick from the arrays.
    if (page < PageStatus || page > PageTitle) return false;
    if (page == PagePet && CoreQuery::PlayerField85(App().Core(), 0, 0) <= 0) return false;
    UiShowOnlyPage(pages, tabs, 3, page);
    m_MoreAttrib.CheckButton(false);
    if (page == PageStatus) m_MoreAttrib.Show();
    else m_MoreAttrib.Hide();
    m_nShownPage = page;
    // The pet page brings up the bag as well, because the feed box is filled with an item held
    // from there.
    if (page == PagePet && !UiWindowIsVisible(UiWindowId::KUiItem)) UiOpen<UiWindowId::KUiItem>();
    // The extended window goes with the status page only: its button is hidden on the other pages,
    // so the player could not close it from here.
    if (page != PageStatus && UiWindowIsVisible(UiWindowId::KUiExStatus)) UiWindowClose(UiWindowId::KUiExStatus, false);
    return true;
}

// Refreshes the hidden pages too, so a tab switch needs no query of its own.
void KUiStatus::UpdateData() {
    m_Status.UpdateData();
    m_Pet.UpdateData();
    m_Title.UpdateData();
}

void KUiStatus::Pulse() {
    m_Pet.Pulse();
    m_Title.Pulse();
}

int KUiStatus::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The panel chooses its pages itself: tab clicks never reach the page set.
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndPageSet::WndProc(uMsg, uParam, nParam);
}

void KUiStatus::OnMoreAttrib() {
    if (UiWindowIsVisible(UiWindowId::KUiExStatus)) UiWindowClose(UiWindowId::KUiExStatus, false);
    else UiOpen<UiWindowId::KUiExStatus>();
}

// Asks for name and id afresh instead of reading the labels, so the link does not depend on what
// the page shows.
void KUiStatus::OnLink() {
    KUiRoleBasics basics;
    std::memset(&basics, 0, sizeof(basics));
    if (!CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0)) return;
    TerminateField(basics.szName);
    UiCall<UIOP(KUiChatBar, InsertCharLink)>(basics.szName, basics.uId);
}

void KUiStatus::OnFeed() {
    KUiObjectDesc item{};
    // An empty box, or one holding something other than an item, sends nothing.
    if (!UiGetObject(m_Pet.m_FeedBox, &item) || item.nKind != UOD_ITEM || !App().HasCore()) return;
    KUiObjectDesc feed{UOD_ITEM, item.nIndex, 0, 0, item.nWidth, item.nHeight, 4};
    // The feed request carries the item record in its word.
    CoreAction::Partner(App().Core(), 6, core_word::ToWord<const KUiObjectDesc*>(&feed));
}

void KUiStatus::OnChangeName() { UiOpen<UiWindowId::KUiPetChangeName>(); }
void KUiStatus::OnLog() { UiOpen<UiWindowId::KUiPetLogRecord>(0); }

void KUiStatus::OnPickSelect() {
    // The filter window opens only while attribute 10 is non-zero; the selling filter below
    // depends on attribute 11 in the same way.
    if (CoreQuery::PlayerAttr(App().Core(), 10, 0)) UiOpen<UiWindowId::KUiPetFilterItem>();
}

void KUiStatus::OnCleanSelect() {
    if (CoreQuery::PlayerAttr(App().Core(), 11, 0)) UiOpen<UiWindowId::KUiPetSellItem>();
}

// Takes the item in the player's hand into the feed box. The notification can come from other
// boxes of the panel, so the target cell is compared with m_FeedBox first. It then works only
// while mode 0 is on and mode 1 is off, and an object that is not an item is dropped from the hand
// without entering the box.
void KUiStatus::OnFeedBox(WPARAM under, LPARAM dropped) {
    const KUiCellRef* cell = WndObjChangeOf(under, dropped).to;
    if (!cell || cell->window != &m_Pet.m_FeedBox) return;
    if (!App().UiContext().TestMode(0) || App().UiContext().TestMode(1)) return;
    KUiObjectDesc held{};
    if (!UiGetHeldObject(&held)) return;
    if (held.nKind != UOD_ITEM) {
        WndRoot_ClearHeldObject();
        return;
    }
    // The box only shows the item: it stays in the bag until it is fed.
    m_Pet.m_FeedBox.SetObject(UOD_ITEM, held.nIndex, held.nWidth, held.nHeight);
    // Comes after the box has taken the item's index and size, so the hand is emptied only once
    // the item is shown.
    CoreAction::ClearHandItem(App().Core(), 3, 0);
    if (UiWindowIsVisible(UiWindowId::KUiItem)) UiCall<UIOP(KUiItem, UpdateMoney)>();
}

// One number serves twice: SwitchIndex turns the sender into the attribute to read, and the same
// index is the request to send. A value of 0 asks for 1, any other value asks for 0. A sender that
// is no switch gives a negative index and is ignored.
void KUiStatus::OnSwitch(WPARAM sender, LPARAM) {
    const int index = m_Pet.SwitchIndex(sender);
    if (index < 0 || !App().HasCore()) return;
    const int value = CoreQuery::PlayerAttr(App().Core(), index, 0);
    CoreAction::Partner(App().Core(), index, value == 0 ? 1 : 0);
}

// The calls other windows and the world make into the panel. Each answers 1 even when there is no
// panel to act on, so the result does not tell whether anything was refreshed.
const KUiOperationTable KUiStatus::kOperations = {
    UiOpEntry<UIOP(KUiStatus, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiStatus, UpdateData)>(
     []() {
         if (KUiStatus* w = GetIfVisible()) w->UpdateData();
         return 1;
     }),
    UiOpEntry<UIOP(KUiStatus, UpdatePlayerInfo)>(
     []() {
         if (KUiStatus* w = GetIfVisible()) w->m_Status.UpdateData();
         return 1;
     }),
    UiOpEntry<UIOP(KUiStatus, RefreshTitles)>(
     []() {
         // Uses Existing and not GetIfVisible, so the current title is refreshed in a hidden panel
         // as well.
         if (KUiStatus* w = Existing()) w->m_Title.RefreshCurrentTitle();
         return 1;
     }),
    UiOpEntry<UIOP(KUiStatus, UpdateAttributes)>(
     [](const KUiRoleCombat* record) {
         KUiStatus* w = GetIfVisible();
         // The record is used only during the call; while the panel is hidden it is dropped and
         // not kept for later.
         if (w && record) w->m_Status.UpdateAttributes(*record);
         return 1;
     }),
    UiOpEntry<UIOP(KUiStatus, UpdateVitals)>(
     [](const KUiRoleVitals* record) {
         KUiStatus* w = GetIfVisible();
         if (w && record) w->m_Status.UpdateVitals(*record);
         return 1;
     }),
    // A bag item was removed.
    UiOpEntry<UIOP(KUiStatus, UpdateItem)>(
     [](const KUiObjectDesc*) {
         // The removed item is not compared with the one in the box: any removal empties the box,
         // so it cannot go on showing an item that has left the bag.
         if (KUiStatus* w = GetIfVisible()) w->m_Pet.ClearFeedBox();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiStatus)
