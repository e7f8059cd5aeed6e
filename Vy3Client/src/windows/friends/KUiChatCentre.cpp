/*
 * Shows one unit of the friend store at a time, as a column of group buttons with the open group's
 * members listed below its button. ShowUnit picks the unit, Refresh builds m_Lines from the store,
 * and Layout places buttons, list, scroll bar and tail. Menus and typed names change the store,
 * not the view: the store's onChanged leads back to OnUnitsChanged, which draws the shown unit
 * again. Popup choices arrive in OnMenu and typed names in OnAnswer, both carrying a number that
 * says what they belong to. The operations at the end work on the same store, and do nothing while
 * the window does not exist.
 */
#include "windows/friends/KUiChatCentre.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KPopupMenu.h"
#include "windows/dialogs/KUiTextInput.h"

namespace {

using C = KUiChatCentre;

// The position in this table is the entry number OnMenu tests, so the order must stay. The letter
// a is written as \x61 after a hex escape, which would otherwise take it in as another digit.
constexpr const char* kGroupMenu[] = {
    "Nh\xE3m m\xEDi",             // a new group
    "\xA7\xE6i t\xAAn nh\xE3m",   // rename the group
    "X\xE3\x61 nh\xE3m",          // delete the group
};
// The order has to match the enum below. Moving must stay last, because OnMemberRightClick drops
// it with pop_back without shifting the other entries.
constexpr const char* kMemberMenu[] = {
    "Tr\xDF chuy\xD6n",                                 // whisper
    "Trang b\xDE",                                       // equipment
    "Tra xem t\xE4\x61 \xAE\xE9",                       // position
    "X\xE3\x61",                                         // remove
    "Chuy\xD3n \xAE\xD5n nh\xE3m kh\xB8\x63",            // move to another group
};
constexpr const char* kGroupNameTitle = "T\xAAn nh\xE3m";
enum { kMemberWhisper, kMemberEquip, kMemberPosition, kMemberRemove, kMemberMove };

std::string Copy(const char* text) { return text ? text : ""; }

}  // namespace

const KUiControlTable<KUiChatCentre> KUiChatCentre::kControls = {
    {"TailImg", UI_MEMBER(C, m_Tail), "KWndImage"},
    {"FindBtn", UI_MEMBER(C, m_Find), "KWndButton"},
    {"BtnSetAutoReply", UI_MEMBER(C, m_AutoReply), "KWndButton"},
    {"BtnEventRight", UI_MEMBER(C, m_EventRight), "KWndButton"},
    {"CloseBtn", UI_MEMBER(C, m_Close), "KWndButton"},
    {"ScrollBar", UI_MEMBER(C, m_Scroll), "KWndScrollBar"},
    {"UnitBtnFriend", UI_MEMBER(C, m_UnitBtns[0]), "KWndButton"},
    {"UnitBtnShiTu", UI_MEMBER(C, m_UnitBtns[1]), "KWndButton"},
    {"UnitBtnMate", UI_MEMBER(C, m_UnitBtns[2]), "KWndButton"},
    {"UnitBtnEnemy", UI_MEMBER(C, m_UnitBtns[3]), "KWndButton"},
    {"UnitBtnBlackList", UI_MEMBER(C, m_UnitBtns[4]), "KWndButton"},
    {"UnitBtnOther", UI_MEMBER(C, m_UnitBtns[5]), "KWndButton"},
    {"MemberList", UI_MEMBER(C, m_List), "KWndList3"},
    {"GroupBtn", UI_MEMBER(C, m_Groups[0]), "KWndLabeledButton"},
};

const KUiHandlerTable<KUiChatCentre> KUiChatCentre::kHandlers = {
    {UI_MEMBER(C, m_Find), WND_NOTIFY_CLICK, &C::OnFind},
    {UI_MEMBER(C, m_Close), WND_NOTIFY_CLICK, &C::OnCloseBtn},
    {UI_MEMBER(C, m_Scroll), WND_NOTIFY_SCROLL, &C::OnScroll},
    {UI_MEMBER(C, m_Tail), WND_NOTIFY_MOVED, &C::OnTailMoved},
    {UI_MEMBER(C, m_List), WND_NOTIFY_LIST_DBLCLK, &C::OnWhisper},
    {UI_MEMBER(C, m_List), WND_NOTIFY_LIST_RCLICK, &C::OnMemberRightClick},
    {nullptr, WND_NOTIFY_MENU_SELECT, &C::OnMenu},
    {nullptr, WND_NOTIFY_RESULT, &C::OnAnswer},
};

KUiChatCentre::KUiChatCentre() {
    // The control table binds just the first group button; the other nine are attached here and
    // take their look from the same section in OnSchemeLoaded.
    for (int g = 1; g < KFriendUnits::kMaxGroups; ++g) AppendChild(&m_Groups[g]);
    // Each list record is a Line, so the list is told where in it the colour lies.
    m_List.SetColorOffset(offsetof(Line, uColor));
    // The callback is a plain function pointer and cannot capture this, so it looks the window up
    // on each call.
    m_Units.onChanged = [](int unit) {
        if (KUiChatCentre* window = Existing()) window->OnUnitsChanged(unit);
    };
}

// With show false the window is made but not shown, which is enough for the operations to have a
// store to fill.
KUiChatCentre* KUiChatCentre::OpenWindow(bool show) {
    KUiChatCentre* window = Create();
    if (!window) return nullptr;
    if (show) {
        PlayUiSound(0);
        window->ShowUnit(window->m_nUnit);
        window->BringToTop();
        window->Show();
    }
    return window;
}

int KUiChatCentre::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    // Unit and group buttons have no rows in the handler table, so their clicks are matched here
    // by comparing the sender with each button of the two arrays.
    if (uMsg == WND_NOTIFY_CLICK) {
        for (int i = 0; i < kUnitButtons; ++i)
            if (uParam == WndToParam(&m_UnitBtns[i])) {
                OnUnitButton(uParam, nParam);
                return 0;
            }
        if (GroupOfButton(uParam) >= 0) {
            OnGroupClick(uParam, nParam);
            return 0;
        }
    }
    // A button tells its right click as its own notice.
    if ((uMsg == WND_NOTIFY_RCLICK || uMsg == WND_NOTIFY_BUTTON_RCLICK) && GroupOfButton(uParam) >= 0) {
        OnGroupRightClick(uParam, nParam);
        return 0;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiChatCentre::OnSchemeLoaded(IIniFile& ini) {
    for (int g = 1; g < KFriendUnits::kMaxGroups; ++g) m_Groups[g].Init(&ini, "GroupBtn");
    // The scheme's place of the first button is the origin of the whole column. It has to be read
    // before Layout, which moves that button when the view scrolls.
    m_Groups[0].GetPosition(&m_nGroupLeft, &m_nGroupTop);
    char text[32] = {};
    ini.GetString("MemberList", "OfflineColor", "", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    m_OfflineColor = text[0] ? (ParseColorText(text) & 0xFFFFFFu) : 0;
    ini.GetString("MemberList", "NumLine", "", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    // "5,12" gives 5 to 12 lines, "5" alone gives 5 to 5, and an empty text 2 to 2. A second
    // number below the first is raised to it, so "10,4" gives 10 to 10, and m_nMinLines never
    // exceeds m_nMaxLines, as the clamps need.
    int least = 2, most = 2;
    if (std::sscanf(text, "%d,%d", &least, &most) < 2) most = least;
    m_nMinLines = std::clamp(least, 2, 200);
    m_nMaxLines = std::clamp(most, m_nMinLines, 200);
    // A count of 0 means no height has been set yet. On a later scheme load the height the player
    // dragged is kept and just fitted to the new limits.
    if (m_nVisibleLines == 0) {
        int initial = m_nMinLines;
        ini.GetInteger("MemberList", "InitLine", m_nMinLines, &initial);
        m_nVisibleLines = initial;
    }
    m_nVisibleLines = std::clamp(m_nVisibleLines, m_nMinLines, m_nMaxLines);
    ReadLineBackground(ini);
    Layout();
}

// An empty image name turns the line background off in PaintWindow. The clamps bound the position,
// and keep the frame within what an int16_t holds.
void KUiChatCentre::ReadLineBackground(IIniFile& ini) {
    m_LineBg = KDrawImagePart{};
    m_LineBg.type = IMAGE_TYPE_SPRITE;
    m_LineBg.alpha = 255;
    m_LineBg.pos = -1;
    ini.GetString("ListBgImg", "Image", "", m_LineBg.name, sizeof(m_LineBg.name));
    m_LineBg.name[sizeof(m_LineBg.name) - 1] = '\0';
    int left = 0, top = 0, width = 0, height = 0, frame = 0;
    ini.GetInteger("ListBgImg", "Left", 0, &left);
    ini.GetInteger("ListBgImg", "Top", 0, &top);
    ini.GetInteger("ListBgImg", "Width", 0, &width);
    ini.GetInteger("ListBgImg", "Height", 0, &height);
    ini.GetInteger("ListBgImg", "Frame", 0, &frame);
    m_LineBg.x = std::clamp(left, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_LineBg.y = std::clamp(top, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_LineBg.frame = static_cast<int16_t>(std::clamp(frame, 0, 0x7FFF));
    // A size of 0 draws the whole picture.
    m_LineBg.right = width > 0 ? std::min(width, WND_MAX_SIDE) : 65535;
    m_LineBg.bottom = height > 0 ? std::min(height, WND_MAX_SIDE) : 65535;
}

void KUiChatCentre::PaintWindow() {
    KWndShowAnimate::PaintWindow();
    if (!m_LineBg.name[0]) return;
    // Layout and OnTailMoved use the same floor of 8, so background strips, rows and drag steps
    // agree, and the division in OnTailMoved cannot be by zero.
    const int lineHeight = std::max(m_List.GetItemHeight(), 8);
    KDrawImagePart line = m_LineBg;
    for (int i = 0; i < m_nVisibleLines; ++i) {
        line.y = m_LineBg.y + i * lineHeight;
        DrawImagePart(line, 1);
    }
}

void KUiChatCentre::OnClosing(bool) {
    // The menu reports back to this window, so it is cancelled on closing, but just when this
    // window owns it.
    if (PopupMenu_Owner() == this) PopupMenu_Cancel();
}

// A negative value reports a deleted unit as -1 - index. With unit 6 shown, -5 means unit 4 is
// gone, and the shown unit now sits at 5. If the shown unit itself went, unit 0 takes its place; a
// deletion behind it changes nothing here.
void KUiChatCentre::OnUnitsChanged(int unit) {
    if (unit < 0) {
        const int deleted = -1 - unit;
        if (deleted == m_nUnit) ShowUnit(0);
        else if (deleted < m_nUnit) ShowUnit(m_nUnit - 1);
        return;
    }
    if (unit == m_nUnit) ShowUnit(m_nUnit);
}

int KUiChatCentre::GetShownGroup() const {
    const KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    return u ? u->current : 0;
}

// Serves both to switch units and to redraw the same one, so it leaves the scroll row alone and
// lets Layout clamp it. An index without a unit falls back to 0.
void KUiChatCentre::ShowUnit(int unit) {
    if (!m_Units.Get(unit)) unit = 0;
    m_nUnit = unit;
    KFriendUnits::Unit* u = m_Units.Get(unit);
    // Units beyond the row of buttons all light the last button, whose menu leads to them.
    for (int i = 0; i < kUnitButtons; ++i) m_UnitBtns[i].CheckButton(i == std::min(unit, kUnitButtons - 1));
    if (!u) return;
    m_Groups[0].SetLabel(u->name.c_str());
    for (int g = 1; g < KFriendUnits::kMaxGroups; ++g) m_Groups[g].SetLabel(u->groups[g].name.c_str());
    // The remembered group may have lost its name since. Refresh indexes groups with current
    // unchecked, so it has to be valid from here on.
    if (u->current < 0 || u->current >= KFriendUnits::kMaxGroups || (u->current > 0 && u->groups[u->current].name.empty()))
        u->current = 0;
    Refresh();
}

// The choice is kept in the unit itself, so each unit comes back with the group that was last
// open. The -1 of GroupOfButton is refused.
void KUiChatCentre::ShowGroup(int group) {
    KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    if (!u || group < 0 || group >= KFriendUnits::kMaxGroups || (group > 0 && u->groups[group].name.empty())) return;
    u->current = group;
    m_nScrollRow = 0;
    Refresh();
}

// The shown group's members: online ones first, each part in name order
// (the map's order), the others in the offline colour; at most the group's
// count.
void KUiChatCentre::Refresh() {
    // The list is given m_Lines' own storage below, so it is emptied first: growing the vector can
    // move that storage.
    m_List.SetContent(nullptr, 0, 0, 0);
    m_Lines.clear();
    const KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    if (u) {
        const std::string& group = u->groups[u->current].name;
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [name, memberGroup] : u->members) {
                if (memberGroup != group) continue;
                // A member without a stored state counts as offline, as does any state other than
                // 1.
                const auto state = u->states.find(name);
                const bool online = state != u->states.end() && state->second == 1;
                if (online != (pass == 0)) continue;
                Line line{};
                std::memcpy(line.szName, name.data(), std::min(name.size(), sizeof(line.szName) - 1));
                line.uColor = online ? 0 : m_OfflineColor;
                m_Lines.push_back(line);
            }
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge size.
        m_Lines.resize(std::min<size_t>(m_Lines.size(), static_cast<size_t>(std::max(u->groups[u->current].count, 0))));
    }
    if (!m_Lines.empty()) m_List.SetContent(m_Lines.data(), static_cast<int>(m_Lines.size()), sizeof(Line), 0);
    Layout();
}

// The view is a column of rows from the first group button's place: the
// shown group buttons, with the member list's lines right after the shown
// group's button.  It is as high as the visible lines and scrolls by rows.
void KUiChatCentre::Layout() {
    const KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    int buttonWidth = 0, buttonHeight = 0, listWidth = 0, listHeight = 0;
    m_Groups[0].GetSize(&buttonWidth, &buttonHeight);
    m_List.GetSize(&listWidth, &listHeight);
    const int lineHeight = std::max(m_List.GetItemHeight(), 8);
    const int viewHeight = m_nVisibleLines * lineHeight;

    struct Row {
        int group;  // -1: a line of the member list
        int top, height;
    };
    // Rows are first laid out from 0 as if nothing were scrolled. The scroll row's top is then
    // subtracted from each, so the first row in view lands on the origin.
    std::vector<Row> rows;
    int top = 0, listRow = -1;
    for (int g = 0; g < KFriendUnits::kMaxGroups; ++g) {
        const bool shown = u && (g == 0 || !u->groups[g].name.empty());
        if (!shown) {
            m_Groups[g].Hide();
            continue;
        }
        rows.push_back({g, top, buttonHeight});
        top += buttonHeight;
        if (g == u->current) {
            listRow = static_cast<int>(rows.size());
            // An open group without members still takes one row, so the list keeps a place under
            // its button.
            const int lines = std::max<int>(1, static_cast<int>(m_Lines.size()));
            for (int i = 0; i < lines; ++i, top += lineHeight) rows.push_back({-1, top, lineHeight});
        }
    }
    const int total = top;
    // Finds the first row from which the rest fits the view, so scrolling ends with the last row
    // at the bottom. With eight rows of 20 in a view of 100, the total is 160; row 3 starts at 60
    // and leaves exactly 100, so maxScroll is 3.
    int maxScroll = 0;
    while (maxScroll < static_cast<int>(rows.size()) && total - rows[static_cast<size_t>(maxScroll)].top > viewHeight)
        ++maxScroll;
    // Fewer rows than before may leave the old scroll row past the end, hence the clamp before it
    // is used as an index.
    m_nScrollRow = std::clamp(m_nScrollRow, 0, maxScroll);
    const int base = rows.empty() ? 0 : rows[static_cast<size_t>(m_nScrollRow)].top;

    int firstLine = -1, shownLines = 0, listTop = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<size_t>(r)];
        const int y = row.top - base;
        // A row cut off by the bottom edge is hidden whole.
        const bool inView = r >= m_nScrollRow && y + row.height <= viewHeight;
        if (row.group >= 0) {
            m_Groups[row.group].SetPosition(m_nGroupLeft, m_nGroupTop + y);
            m_Groups[row.group].CheckButton(u && row.group == u->current);
            if (inView) m_Groups[row.group].Show();
            else m_Groups[row.group].Hide();
        } else if (inView) {
            if (firstLine < 0) {
                // Turns the row into an index of m_Lines. With the list after the first button
                // listRow is 1, so a view scrolled to row 3 starts at member 2.
                firstLine = r - listRow;
                listTop = y;
            }
            ++shownLines;
        }
    }
    // The member rows are next to each other, so one list control covers them: it is sized to the
    // rows in view and its top item set to the first of them.
    if (firstLine >= 0) {
        m_List.SetPosition(m_nGroupLeft, m_nGroupTop + listTop);
        m_List.SetSize(listWidth, shownLines * lineHeight);
        m_List.SetTopItem(firstLine);
        m_List.Show();
    } else {
        m_List.Hide();
    }
    m_Scroll.SetValueRange(0, maxScroll);
    m_Scroll.SetScrollPos(m_nScrollRow, false);
    int tailX = 0, tailY = 0;
    m_Tail.GetPosition(&tailX, &tailY);
    // The tail keeps its left edge and sits at the bottom of the view, which is how it follows a
    // change of height.
    m_Tail.SetPosition(tailX, m_nGroupTop + viewHeight);
}

void KUiChatCentre::OnUnitButton(WPARAM sender, LPARAM) {
    for (int i = 0; i < kUnitButtons - 1; ++i)
        if (sender == WndToParam(&m_UnitBtns[i])) {
            // The button's index is the unit's index. When no such unit exists, showing the
            // current one again puts the buttons' checked state right.
            if (m_Units.Get(i)) ShowUnit(i);
            else ShowUnit(m_nUnit);
            return;
        }
    // The last button lists all units by index, so the entry chosen in the menu is the unit's
    // index in OnMenu.
    std::vector<const char*> names;
    for (int i = 0; i < m_Units.Count(); ++i) names.push_back(m_Units.Get(i)->name.c_str());
    ShowUnit(m_nUnit);  // the button shows the unit's state until a choice
    PopupTexts(names, kUnitMenuId);
}

int KUiChatCentre::GroupOfButton(WPARAM sender) const {
    for (int g = 0; g < KFriendUnits::kMaxGroups; ++g)
        if (sender == WndToParam(&m_Groups[g])) return g;
    return -1;
}

void KUiChatCentre::OnGroupClick(WPARAM sender, LPARAM) { ShowGroup(GroupOfButton(sender)); }

void KUiChatCentre::OnGroupRightClick(WPARAM sender, LPARAM) {
    // The group travels in the menu id, and OnMenu gets it back by subtracting kGroupMenuId. Group
    // 0 has no name to change and cannot be deleted, so it is offered just the first entry.
    const int group = GroupOfButton(sender);
    if (group == 0) PopupTexts({kGroupMenu[0]}, kGroupMenuId);
    else PopupTexts({kGroupMenu[0], kGroupMenu[1], kGroupMenu[2]}, kGroupMenuId + group);
}

void KUiChatCentre::OnFind() { UiOpen<UiWindowId::KUiSelPlayerNearby>(); }

void KUiChatCentre::OnScroll(WPARAM, LPARAM position) {
    // Any position may be stored here, as Layout clamps it to the rows there are.
    m_nScrollRow = static_cast<int>(position);
    Layout();
}

void KUiChatCentre::OnTailMoved(WPARAM, LPARAM move) {
    if (move == 0) {
        m_nDrag = 0;
        return;
    }
    const auto value = static_cast<uint32_t>(move);
    // The move packs two signed 16-bit steps: dx in the low word, dy in the high one. A high word
    // of 0xFFFB is therefore -5, not 65531.
    const int dx = static_cast<int16_t>(value & 0xFFFF), dy = static_cast<int16_t>(value >> 16);
    int x = 0, y = 0;
    m_Tail.GetPosition(&x, &y);
    // Puts the tail back where it was; Layout then moves it by whole lines.
    m_Tail.SetPosition(x - dx, y - dy);
    m_nDrag += dy;
    const int lineHeight = std::max(m_List.GetItemHeight(), 8);
    // Rounds the collected drag to the nearest line, away from zero at the half. With lines of 20,
    // a drag of 12 gives (12 + 10) / 20 = 1 line and leaves -8, so the remainder is not lost.
    const int lines = (m_nDrag + (m_nDrag >= 0 ? lineHeight / 2 : -lineHeight / 2)) / lineHeight;
    if (lines == 0) return;
    const int wanted = std::clamp(m_nVisibleLines + lines, m_nMinLines, m_nMaxLines);
    // Takes off just the lines really gained. At the largest height a further drag of 50 stays in
    // m_nDrag, so the player has to come back by that much before the window starts to shrink.
    m_nDrag -= (wanted - m_nVisibleLines) * lineHeight;
    if (wanted == m_nVisibleLines) return;
    m_nVisibleLines = wanted;
    Layout();
}

void KUiChatCentre::OnWhisper(WPARAM, LPARAM index) {
    // The index comes from the list and may name no line, for instance in the empty row of a group
    // without members.
    if (index < 0 || index >= static_cast<LPARAM>(m_Lines.size())) return;
    UiCall<UIOP(KUiChatBar, BeginWhisper)>(m_Lines[static_cast<size_t>(index)].szName, 1);
}

void KUiChatCentre::OnMemberRightClick(WPARAM, LPARAM index) {
    if (index < 0 || index >= static_cast<LPARAM>(m_Lines.size())) return;
    m_List.SetCurSel(static_cast<int>(index));
    // Layout hides buttons that have no group or lie outside the view, so this counts the groups
    // on show. With fewer than two there is nowhere to move to, and that entry is dropped.
    int shownGroups = 0;
    for (int g = 0; g < KFriendUnits::kMaxGroups; ++g) shownGroups += m_Groups[g].IsVisible() ? 1 : 0;
    std::vector<const char*> entries(std::begin(kMemberMenu), std::end(kMemberMenu));
    if (shownGroups < 2) entries.pop_back();
    PopupTexts(entries, kMemberMenuId + static_cast<int>(index));
}

// Builds a popup record with one item per text and opens it at the cursor. Texts are copied into
// the items and cut to fit, and the item's id is its position, which comes back to OnMenu as the
// entry.
void KUiChatCentre::PopupTexts(const std::vector<const char*>& texts, int menuId) {
    KPopupMenuData* menu = PopupMenu_NewData(static_cast<int>(texts.size()));
    if (!menu) return;
    menu->uFlags |= PM_F_FREE_RECORD;
    menu->nX = menu->nRequestedX = POPUP_MENU_AT_CURSOR;
    int n = 0;
    for (const char* text : texts) {
        KPopupMenuItem& item = menu->Items()[n];
        const size_t length = std::min(std::strlen(text), sizeof(item.szText) - 1);
        std::memcpy(item.szText, text, length);
        item.nTextLen = static_cast<int32_t>(length);
        item.nItemId = static_cast<int16_t>(n++);
    }
    menu->nItemCount = static_cast<int16_t>(n);
    PopupMenu_Popup(menu, this, menuId, 0);
}

void KUiChatCentre::OnMenu(WPARAM sender, LPARAM value) {
    if (sender != WndToParam(this)) return;
    const auto v = static_cast<uint32_t>(value);
    // The high word is the menu id, the low word the signed entry: 0x00050002 is menu 5, entry 2.
    // A negative entry selects nothing and is dropped below.
    const int menu = static_cast<int>(v >> 16), entry = static_cast<int16_t>(v & 0xFFFF);
    KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    if (entry < 0 || !u) return;
    if (menu == kUnitMenuId) {
        if (m_Units.Get(entry)) ShowUnit(entry);
        return;
    }
    // The ids are ranges with a member or group number added, tested from the highest base down.
    // New ids have to keep that order, or an earlier test would catch them.
    if (menu >= kMoveMenuId) {
        const int member = menu - kMoveMenuId;
        // Both numbers are checked again because m_Lines may have been rebuilt while the menu was
        // open.
        if (member >= static_cast<int>(m_Lines.size()) || entry >= static_cast<int>(m_MoveTargets.size())) return;
        // Copies are needed: the store reports the move before it returns, and Refresh then clears
        // the m_Lines this name comes from.
        const std::string name = m_Lines[static_cast<size_t>(member)].szName;
        const std::string group = u->groups[m_MoveTargets[static_cast<size_t>(entry)]].name;
        m_Units.MoveUnitMember(m_nUnit, name.c_str(), group.c_str());
        return;
    }
    if (menu >= kMemberMenuId) {
        const int member = menu - kMemberMenuId;
        if (member >= static_cast<int>(m_Lines.size())) return;
        const std::string name = m_Lines[static_cast<size_t>(member)].szName;
        KUiPlayerRef player{};
        std::memcpy(player.szName, name.data(), std::min(name.size(), sizeof(player.szName) - 1));
        // The lines hold names and no player index, so the core is given -1 and the name.
        player.nIndex = -1;
        switch (entry) {
            case kMemberWhisper:
                UiCall<UIOP(KUiChatBar, BeginWhisper)>(name.c_str(), 1);
                break;
            case kMemberEquip:
                CoreAction::ViewEquip(App().Core(), &player, 0);
                break;
            case kMemberPosition:
                CoreAction::ViewPos(App().Core(), &player, 0);
                break;
            case kMemberRemove: m_Units.DeleteUnitMember(m_nUnit, name.c_str(), true); break;
            case kMemberMove: {
                std::vector<const char*> labels;
                // Entries count just the groups offered, so their slots are kept beside the
                // labels. With slots 0 to 3 on show and 1 open, m_MoveTargets is {0, 2, 3} and
                // entry 1 means slot 2.
                m_MoveTargets.clear();
                for (int g = 0; g < KFriendUnits::kMaxGroups; ++g) {
                    if (g == u->current || !m_Groups[g].IsVisible()) continue;
                    m_MoveTargets.push_back(g);
                    // Group 0 has no name of its own and goes by the unit's, as on its button.
                    labels.push_back(g == 0 ? u->name.c_str() : u->groups[g].name.c_str());
                }
                if (!labels.empty()) PopupTexts(labels, kMoveMenuId + member);
                break;
            }
            default: break;
        }
        return;
    }
    if (menu >= kGroupMenuId) {
        const int group = menu - kGroupMenuId;
        if (group >= KFriendUnits::kMaxGroups) return;
        // The box answers later, through OnAnswer, with the number given here; for a rename it
        // includes the group's slot. The limits 1 and 31 match what the store accepts.
        if (entry == 0) KUiTextInput::OpenWindow(1, kGroupNameTitle, 1, static_cast<int>(KFriendUnits::kMaxName), this,
                                                 kNewGroupAnswer);
        if (entry == 1 && group > 0)
            KUiTextInput::OpenWindow(1, kGroupNameTitle, 1, static_cast<int>(KFriendUnits::kMaxName), this,
                                     kRenameGroupAnswer + group);
        if (entry == 2 && group > 0) {
            const std::string name = u->groups[group].name;
            // An empty target with remove set moves the members to group 0 and then closes up the
            // slot.
            m_Units.MoveUnitGroup(m_nUnit, name.c_str(), "", true);
        }
    }
}

void KUiChatCentre::OnAnswer(WPARAM parameter, LPARAM text) {
    // A cancelled box answers with 0, which ends here as a null text.
    const char* value = WndTextOf(text);
    KFriendUnits::Unit* u = m_Units.Get(m_nUnit);
    if (!value || !u) return;
    if (parameter == kNewGroupAnswer) {
        m_Units.CreateUnitGroup(m_nUnit, value);
    } else if (parameter > kRenameGroupAnswer && parameter < kRenameGroupAnswer + KFriendUnits::kMaxGroups) {
        const std::string old = u->groups[parameter - kRenameGroupAnswer].name;
        m_Units.RenameUnitGroup(m_nUnit, old.c_str(), value);
    }
}

// ---------------------------------------------------------------- operations

namespace {

// The store, when the chat centre exists.
KFriendUnits* Store() {
    KUiChatCentre* window = KUiChatCentre::Existing();
    return window ? &window->Units() : nullptr;
}

// Text i of an operation's texts (null when there are none).
const char* Arg(const KUiTextArgs* args, int i) { return args ? args->a[i] : nullptr; }

// A friend the server reports, into the unit of that name (unit 0 for "",
// with emptyIsFriends): out of the other server units first.
int PutFriend(const char* name, const char* unitName, const char* group, int state, bool emptyIsFriends) {
    KFriendUnits* units = Store();
    if (!units || !FriendNameOk(name)) return 0;
    // With an empty unit name SetMemberGroup means unit 0, while AddMemberToGroup looks it up,
    // finds nothing and returns 0.
    const int unit = (emptyIsFriends && (!unitName || !unitName[0])) ? 0 : units->FindUnit(unitName);
    if (unit < 0) return 0;
    // The order matters: the player leaves the other server units first, so as not to stand in two
    // of them, and the state comes last because the store refuses it for an unknown member. A
    // false from CreateUnitMember is ignored, as it may just mean the member was already in that
    // group.
    units->LeaveOtherServerUnits(name, unit);
    units->CreateUnitMember(unit, name, group ? group : "");
    units->SetUnitMemberStatus(unit, name, state);
    return 1;
}

}  // namespace

const KUiOperationTable KUiChatCentre::kOperations = {
    // ({name, unit, ""}, state)
    UiOpEntry<UIOP(KUiChatCentre, AddMemberToGroup)>([](const KUiTextArgs* args, int state) {
        return PutFriend(Arg(args, 0), Arg(args, 1), "", state, false);
    }),
    // ({name, unit, group}, state)
    UiOpEntry<UIOP(KUiChatCentre, SetMemberGroup)>([](const KUiTextArgs* args, int state) {
        return PutFriend(Arg(args, 0), Arg(args, 1), Arg(args, 2), state, true);
    }),
    // ({group, name}): a new friend, out of the other server units.
    UiOpEntry<UIOP(KUiChatCentre, CreateUnitMemberInUnit0)>([](const KUiTextArgs* args) {
        KFriendUnits* units = Store();
        const char* name = Arg(args, 1);
        if (!units || !FriendNameOk(name)) return 0;
        units->LeaveOtherServerUnits(name, 0);
        // The store refuses a null group, so a missing one is passed as "", which is group 0.
        return units->CreateUnitMember(0, name, Copy(Arg(args, 0)).c_str()) ? 1 : 0;
    }),
    // (name, notify): the unit's index, -1
    UiOpEntry<UIOP(KUiChatCentre, CreateUnit)>([](const char* name, FriendNotify* notify) {
        KFriendUnits* units = Store();
        return units ? units->CreateUnit(name, notify) : -1;
    }),
    UiOpEntry<UIOP(KUiChatCentre, DeleteUnit)>([](const char* name) {
        KFriendUnits* units = Store();
        return units ? units->DeleteUnit(name) : -1;
    }),
    // ({unit, group})
    UiOpEntry<UIOP(KUiChatCentre, CreateUnitGroup)>([](const KUiTextArgs* args) {
        KFriendUnits* units = Store();
        // An unknown unit name gives -1, which the store's methods refuse through Get. The entries
        // below rely on this too and do not check the index themselves.
        return units && units->CreateUnitGroup(units->FindUnit(Arg(args, 0)), Arg(args, 1)) ? 1 : 0;
    }),
    // ({unit, old, new})
    UiOpEntry<UIOP(KUiChatCentre, RenameUnitGroup)>([](const KUiTextArgs* args) {
        KFriendUnits* units = Store();
        return units && units->RenameUnitGroup(units->FindUnit(Arg(args, 0)), Arg(args, 1), Arg(args, 2)) ? 1 : 0;
    }),
    // ({unit, from, to}, delete)
    UiOpEntry<UIOP(KUiChatCentre, MoveUnitGroup)>([](const KUiTextArgs* args, int remove) {
        KFriendUnits* units = Store();
        return units && units->MoveUnitGroup(units->FindUnit(Arg(args, 0)), Arg(args, 1), Arg(args, 2), remove != 0)
                   ? 1
                   : 0;
    }),
    // ({unit, group, member})
    UiOpEntry<UIOP(KUiChatCentre, CreateUnitMember)>([](const KUiTextArgs* args) {
        KFriendUnits* units = Store();
        // The texts come as group, then member, but the store takes the member first.
        return units && units->CreateUnitMember(units->FindUnit(Arg(args, 0)), Arg(args, 2), Arg(args, 1)) ? 1 : 0;
    }),
    // ({unit, member}, notify)
    UiOpEntry<UIOP(KUiChatCentre, DeleteUnitMember)>([](const KUiTextArgs* args, int notify) {
        KFriendUnits* units = Store();
        return units && units->DeleteUnitMember(units->FindUnit(Arg(args, 0)), Arg(args, 1), notify != 0) ? 1 : 0;
    }),
    // ({unit, member, group})
    UiOpEntry<UIOP(KUiChatCentre, MoveUnitMember)>([](const KUiTextArgs* args) {
        KFriendUnits* units = Store();
        return units && units->MoveUnitMember(units->FindUnit(Arg(args, 0)), Arg(args, 1), Arg(args, 2)) ? 1 : 0;
    }),
    // ({unit, member}, state), or ({member}, state) for the unit holding
    // the member: 1 when the state changed.
    UiOpEntry<UIOP(KUiChatCentre, SetUnitMemberStatus)>([](const KUiTextArgs* args, int state) {
        KFriendUnits* units = Store();
        if (!units || !args) return 0;
        // With a second text the first is the unit and the second the member; with one text it is
        // the member.
        const char* member = args->a[1] ? args->a[1] : args->a[0];
        const int unit = args->a[1] ? units->FindUnit(args->a[0]) : units->FindUnitOfMember(member);
        const KFriendUnits::Unit* u = units->Get(unit);
        if (!u || !member) return 0;
        // The old state has to be compared before the store overwrites it. A member without a
        // state yet counts as changed.
        const auto before = u->states.find(member);
        const bool changed = before == u->states.end() || before->second != state;
        return units->SetUnitMemberStatus(unit, member, state) && changed ? 1 : 0;
    }),
    UiOpEntry<UIOP(KUiChatCentre, IsKnownPlayer)>([](const char* name) {
        KFriendUnits* units = Store();
        return units && units->IsKnownPlayer(name) ? 1 : 0;
    }),
    UiOpEntry<UIOP(KUiChatCentre, LoadPrivateSetting)>([](IIniFile* ini) {
        KFriendUnits* units = Store();
        if (units) units->LoadGroupNames(ini);
        return units ? 1 : 0;
    }),
    UiOpEntry<UIOP(KUiChatCentre, SavePrivateSetting)>([](IIniFile* ini) {
        KFriendUnits* units = Store();
        if (units) units->SaveGroupNames(ini);
        return units ? 1 : 0;
    }),
    UiOpEntry<UIOP(KUiChatCentre, LoadScheme)>([](const char* folder) {
        if (folder) LoadScheme(folder);
        return 1;
    }),
    UiOpEntry<UIOP(KUiChatCentre, OnEnterGame)>([] {
        KUiChatCentre* window = Existing();
        if (!window) return 0;
        // An open menu refers to members and groups by number, so it is cancelled before the store
        // empties them.
        if (PopupMenu_Owner() == window) PopupMenu_Cancel();
        window->Units().OnEnterGame();
        return 1;
    }),
    // (&{kind, a, b}): the world's friend notices
    UiOpEntry<UIOP(KUiChatCentre, UpdateView)>([](const KUiChatViewUpdate* view) {
        KUiChatCentre* window = Existing();
        if (!window || !view) return 0;
        // Showing the shown unit again rebuilds its lines from the store. Other notices are
        // accepted with 1 but redraw nothing.
        if (view->kind == 0 || view->kind == 1 || (view->kind == 2 && view->a)) window->ShowUnit(window->GetShownUnit());
        return 1;
    }),
};

UI_DEFINE_WINDOW(KUiChatCentre)
