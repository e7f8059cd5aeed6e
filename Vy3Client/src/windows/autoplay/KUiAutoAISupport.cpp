// The auto-play window's support page (following, multi-point training,
// assist skills, team handling), its other page (the skill combo) and the
// skill boxes both share.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "engine/KTextLayout.h"
#include "windows/autoplay/KUiAutoAI.h"
#include "services/UiObjectCells.h"

using autoai::Get;
using autoai::Set;

namespace {

// The kind given to skills read from the settings, where just the id is stored. A skill picked in
// the chooser brings its own kind.
constexpr int kSkillObject = UOD_SHORTCUT_SKILL;
constexpr int kSkillPlace = 23;
// "Kỹ năng đã được đăng ký. Nhấn chuốt phải để hủy bỏ đăng ký."
constexpr const char* kSkillTaken =
    "K\xFC n\xA8ng \xAE\xB7 \xAE\xAD\xEE" "c \xAE\xA8ng k\xFD. Nh\xCAn chu\xE8t ph\xB6i \xAE\xD3 h\xF1y b\xE1 "
    "\xAE\xA8ng k\xFD.";
// "Chỉ có thể quanh điểm tối đa %d tọa độ."
constexpr const char* kTooManyPoints = "Ch\xD8 c\xE3 th\xD3 quanh \xAEi\xD3m t\xE8i \xAE" "a %d t\xE4" "a \xAE\xE9.";

// Turns a stored position into the coordinates shown to the player, x divided by 256 and y by 512:
// 51200, 102400 reads "200/200". The result is for display; the core and the settings keep the
// undivided numbers. Taking out as a reference to an array lets sizeof give its full 32 bytes.
void PointText(const int32_t (&point)[2], char (&out)[32]) {
    std::snprintf(out, sizeof(out), "%d/%d", point[0] / 256, point[1] / 512);
}

}  // namespace

// ---------------------------------------------------------------- skill boxes

int KUiAutoAISkillBoxes::IndexOf(const KWndWindow* box) const {
    for (int i = 0; i < m_nCount; ++i)
        if (&m_Boxes[i] == box) return i;
    return -1;
}

// 0 stands for no skill: a number outside the boxes, a box that yields no object, or an object of
// kind 0. Choose and Save count on this when they compare ids.
int KUiAutoAISkillBoxes::SkillOf(int i) const {
    KUiObjectDesc object{};
    if (i < 0 || i >= m_nCount || !UiGetObject(m_Boxes[i], &object) || !object.nKind) return 0;
    return object.nIndex;
}

// Picking up is switched off, and Message takes the pickup notification as the wish to choose a
// skill for that box.
void KUiAutoAISkillBoxes::Prepare() {
    for (int i = 0; i < m_nCount; ++i) {
        m_Boxes[i].SetContainerId(kSkillPlace);
        m_Boxes[i].EnablePickup(false);
    }
}

// Clears the boxes on screen without telling the core, unlike the right click in Message, which
// also pushes 0.
void KUiAutoAISkillBoxes::EmptyAll() {
    for (int i = 0; i < m_nCount; ++i) m_Boxes[i].Clear();
}

// Puts a skill into box i and registers it with the core, unless another box already holds it.
// With skills 12, none and 7 in the boxes, choosing 7 for the second box shows the notice and
// changes nothing, while choosing 7 again for the third goes through, since a box is not compared
// with itself. The whole search comes before the first change, so a refusal leaves the old skill
// in place.
bool KUiAutoAISkillBoxes::Choose(int i, int kind, int skillId) {
    if (i < 0 || i >= m_nCount || skillId <= 0 || kind == 0) return false;
    for (int j = 0; j < m_nCount; ++j) {
        if (j == i || SkillOf(j) != skillId) continue;
        autoai::Tell(kSkillTaken);
        return false;
    }
    m_Boxes[i].SetObject(kind, skillId, 1, 1);
    // Here the skill id goes first and the box number last; an id of 0 in the same place empties
    // the box.
    Set(m_nOption, skillId, i);
    return true;
}

// True means the message is used up. Choosing takes two messages: a pickup opens the skill tree
// with the box's number, and the result later brings that number back in nParam along with the
// chosen cell. Pickups and right clicks from objects outside these boxes are refused, so the page
// can still handle them.
bool KUiAutoAISkillBoxes::Message(KWndWindow* page, uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_OBJ_PICKUP: {
            const int i = IndexOf(WndFromLParam(nParam));
            if (i < 0) return false;
            KUiHelper_SkillTree::OpenWindow(m_nMode, page, i);
            return true;
        }
        case WND_NOTIFY_OBJ_RCLICK: {
            const int i = IndexOf(WndFromLParam(nParam));
            if (i < 0) return false;
            m_Boxes[i].Clear();
            Set(m_nOption, 0, i);
            return true;
        }
        case WND_NOTIFY_RESULT: {
            // From the chooser: the skill (kind and id) and the box.
            const KWndObjectCell* chosen = WndObjCellOf(uParam);
            // The box number arrives from another window, so it is checked before it is narrowed
            // to int. A result without a chosen cell changes nothing but is still used up.
            if (chosen && nParam >= 0 && nParam < m_nCount) Choose(static_cast<int>(nParam), chosen->nKind, chosen->nIndex);
            return true;
        }
        default: return false;
    }
}

// Keys count from 1 and boxes from 0, so "AssistSkill%d" gives AssistSkill1 for box 0; the format
// must take exactly one int. Loading goes through Choose, which also pushes the skill, so an id
// that stands twice in the settings lands in the first box and is refused for the second. A box
// whose key is missing is left as it was, not cleared.
void KUiAutoAISkillBoxes::Load(IIniFile& ini, const char* section, const char* keyFormat) {
    char key[32];
    for (int i = 0; i < m_nCount; ++i) {
        std::snprintf(key, sizeof(key), keyFormat, i + 1);
        int id = 0;
        ini.GetInteger(section, key, 0, &id);
        if (id > 0) Choose(i, kSkillObject, id);
    }
}

void KUiAutoAISkillBoxes::Save(IIniFile& ini, const char* section, const char* keyFormat) const {
    char key[32];
    for (int i = 0; i < m_nCount; ++i) {
        const int id = SkillOf(i);
        // No key is written for an empty box; Load takes a missing key as 0 and skips the box.
        if (id <= 0) continue;
        std::snprintf(key, sizeof(key), keyFormat, i + 1);
        ini.WriteInteger(section, key, id);
    }
}

// ------------------------------------------------------------- support page

using S = KUiAutoAI_Support;

const KUiControlTable<KUiAutoAI_Support> KUiAutoAI_Support::kControls = {
    {"BtnFollow", UI_MEMBER(S, m_Follow), "KWndButton"},
    {"TxtFollowName", UI_MEMBER(S, m_FollowName), "KWndText32"},
    {"BtnShowNameList", UI_MEMBER(S, m_ShowNameList), "KWndButton"},
    {"EdtFollowRange", UI_MEMBER(S, m_FollowRange), "KWndEdit32"},
    {"EdtMovePosRange", UI_MEMBER(S, m_MovePosRange), "KWndEdit32"},
    {"BtnMovePos", UI_MEMBER(S, m_MovePos), "KWndButton"},
    {"ListMovePos", UI_MEMBER(S, m_MovePosList), "KWndList"},
    {"BtnAddMovePos", UI_MEMBER(S, m_AddMovePos), "KWndButton"},
    {"BtnDelMovePos", UI_MEMBER(S, m_DelMovePos), "KWndButton"},
    {"BtnClearMovePos", UI_MEMBER(S, m_ClearMovePos), "KWndButton"},
    {"BtnDoAssistSkill", UI_MEMBER(S, m_DoAssistSkill), "KWndButton"},
    {"AssistBox_0", UI_MEMBER(S, m_AssistBoxes[0]), "KWndObjectBox"},
    {"AssistBox_1", UI_MEMBER(S, m_AssistBoxes[1]), "KWndObjectBox"},
    {"AssistBox_2", UI_MEMBER(S, m_AssistBoxes[2]), "KWndObjectBox"},
    {"BtnCreateTeam", UI_MEMBER(S, m_CreateTeam), "KWndButton"},
    {"BtnRefuseTeam", UI_MEMBER(S, m_RefuseTeam), "KWndButton"},
};

KUiAutoAI_Support::KUiAutoAI_Support() : KUiAutoAIPage("Support") {
    using K = Kind;
    // The multi-point switch and range are left out because they travel to the core in one record
    // together with the points, and the followed name because it is a text.
    m_Fields = {
        {"Follow", &m_Follow, K::Check, 35, 0, 0},
        {"FollowRange", &m_FollowRange, K::Edit, 37, 300, 300},
        {"DoAssistSkill", &m_DoAssistSkill, K::Check, 44, 0, 0},
        {"CreateTeam", &m_CreateTeam, K::Check, 31, 0, 0},
        {"RefuseTeam", &m_RefuseTeam, K::Check, 34, 0, 0},
    };
}

// Asks for the players twice: without a buffer for their number, then with one for their entries.
// The names are copied into m_Names because the menu's answer comes later, when the local list is
// gone and ChooseName looks the row up there.
void KUiAutoAI_Support::ShowNameMenu() {
    // Clears the old names first, so that a row left from an earlier menu cannot be chosen. The
    // zeros also end each name copied below, which is cut to leave room for one.
    std::memset(m_Names, 0, sizeof(m_Names));
    if (!App().HasCore()) return;
    const int count = CoreQuery::NearbyPlayers(App().Core(), 0, 0);
    if (count < 1) return;
    const int room = std::min(count, kMaxNames);
    std::vector<KUiPlayerEntry> players(static_cast<size_t>(room));
    // The second answer is trusted just as far as the buffer reaches: more than room or less than
    // 0 would send the loop outside the list.
    const int filled =
        std::clamp(CoreQuery::NearbyPlayers(App().Core(), players.data(), room), 0, room);
    for (int i = 0; i < filled; ++i) {
        const char* name = players[static_cast<size_t>(i)].ref.szName;
        const size_t length = strnlen(name, sizeof(m_Names[i]) - 1);
        std::memcpy(m_Names[i], name, length);
    }
    autoai::PopupNames(this, kNameMenu, m_Names, filled);
}

void KUiAutoAI_Support::ChooseName(int index) {
    // MenuChoice gives -1 for the answer of another menu, which ends here without touching the
    // name.
    if (index < 0 || index >= kMaxNames || !m_Names[index][0]) return;
    m_FollowName.SetText(m_Names[index]);
    App().Core().SetAutoFollowName(m_Names[index]);
}

// The row's key is the point's number, counted from 1, and DeletePoint takes the selected key as
// that number. This fits while the points stand without gaps, which Load and DeletePoint see to by
// moving them up. A point with a zero coordinate is an empty slot and gets no row.
void KUiAutoAI_Support::ListPoints(const int32_t (&points)[autoai::kMovePoints][2]) {
    m_MovePosList.ClearItems();
    char text[32];
    for (int i = 0; i < autoai::kMovePoints; ++i) {
        if (!points[i][0] || !points[i][1]) continue;
        PointText(points[i], text);
        m_MovePosList.SetItem(i + 1, 0, text, static_cast<uint32_t>(-1));
    }
}

void KUiAutoAI_Support::AddPoint() {
    const int count = m_MovePosList.GetCount();
    // Three points fill the list. This limit is written out, while the notice prints kMovePoints,
    // so both have to change together.
    if (count > 2) {
        char text[128];
        std::snprintf(text, sizeof(text), kTooManyPoints, autoai::kMovePoints);
        autoai::Tell(text);
        return;
    }
    int32_t point[2] = {0, 0};
    if (App().HasCore())
        CoreAction::GetPlayerPos(App().Core(), &point[0],
                               &point[1]);
    char text[32];
    PointText(point, text);
    // The same point has two numbers: its row key counts from 1, its slot in the core from 0. The
    // first point gets key 1 and slot 0.
    m_MovePosList.SetItem(count + 1, 0, text, static_cast<uint32_t>(-1));
    App().Core().SetAutoMovePoint(count, point[0], point[1]);
}

// Works on the core's points, as the list holds just their rounded texts. The later points move up
// one slot: deleting the second of A, B, C leaves A, C and an empty slot. The list and the core
// are then both rewritten from the same array, so keys and slots keep matching.
void KUiAutoAI_Support::DeletePoint() {
    const int selected = m_MovePosList.GetCurSel();
    if (m_MovePosList.GetCount() == 0 || selected < 1 || selected > autoai::kMovePoints) return;
    autoai::MoveTarget target{};
    App().Core().GetAutoMoveTarget(&target);
    auto& points = target.points;
    for (int i = selected - 1; i + 1 < autoai::kMovePoints; ++i) {
        points[i][0] = points[i + 1][0];
        points[i][1] = points[i + 1][1];
    }
    // After the move the last slot still holds its old point, which would otherwise stand there
    // twice.
    points[autoai::kMovePoints - 1][0] = points[autoai::kMovePoints - 1][1] = 0;
    ListPoints(points);
    for (int i = 0; i < autoai::kMovePoints; ++i) App().Core().SetAutoMovePoint(i, points[i][0], points[i][1]);
}

void KUiAutoAI_Support::ClearPoints() {
    if (m_MovePosList.GetCount() == 0) return;
    m_MovePosList.ClearItems();
    // 0, 0 marks a slot as empty; ListPoints and Load skip such a point.
    for (int i = 0; i < autoai::kMovePoints; ++i) App().Core().SetAutoMovePoint(i, 0, 0);
}

void KUiAutoAI_Support::OnMovePosRange() {
    bool rewritten = false;
    const int range = autoai::ClampEdit(m_MovePosRange, 0, 2000, &rewritten);
    // The range is the setting and MOVE_RANGE names the part of the move target it belongs to. A
    // rewritten text has already been pushed by the inner pass.
    if (!rewritten) Set(autoai::SET_MOVE_TARGET, range, autoai::MOVE_RANGE);
}

// The skill boxes are asked first. Clicks on the check boxes held in m_Fields return false, so
// that the shared WndProc pushes them.
bool KUiAutoAI_Support::OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (m_Skills.Message(this, uMsg, uParam, nParam)) return true;
    if (uMsg == WND_NOTIFY_MENU_SELECT) {
        ChooseName(autoai::MenuChoice(nParam, kNameMenu));
        return true;
    }
    if (uMsg == WND_NOTIFY_EDIT_CHANGE && uParam == WndToParam(&m_MovePosRange)) {
        OnMovePosRange();
        return true;
    }
    if (uMsg != WND_NOTIFY_CLICK) return false;
    KWndWindow* from = WndFromParam(uParam);
    if (from == &m_MovePos) {
        // The fight page pushes 0 for a checked KeepRange box, so 0 is the case that clashes with
        // multi-point training. The switch is set regardless of the warning.
        if (nParam && Get(autoai::GET_KEEP_RANGE) == 0) autoai::Tell(autoai::kMultiPointWarning);
        Set(autoai::SET_MOVE_TARGET, nParam ? 1 : 0, autoai::MOVE_SWITCH);
    } else if (from == &m_ShowNameList) {
        ShowNameMenu();
    } else if (from == &m_AddMovePos) {
        AddPoint();
    } else if (from == &m_DelMovePos) {
        DeletePoint();
    } else if (from == &m_ClearMovePos) {
        ClearPoints();
    } else {
        return false;  // the table's check boxes
    }
    return true;
}

// Class 2 may use every assist box, class 3 just the first, and other classes none. The boxes are
// emptied as well, so Load has to run after this; the other way round the loaded skills would
// vanish from the window.
void KUiAutoAI_Support::EnableForClass(int cls) {
    m_DoAssistSkill.Enable(cls == 2 || cls == 3);
    for (int i = 0; i < kAssistBoxes; ++i) m_AssistBoxes[i].Enable(cls == 2 || (cls == 3 && i == 0));
    m_Skills.EmptyAll();
}

void KUiAutoAI_Support::Load(IIniFile& ini) {
    const char* section = Section();
    LoadFields(ini);
    // At most 31 bytes of the name, never half a character.
    char name[256] = {};
    ini.GetString(section, "FollowName", "", name, sizeof(name));
    // The clamp holds the cut within the first 32 bytes whatever length comes back, so the
    // terminator lands inside the buffer.
    name[std::clamp(TSplitString(name, 31, 1), 0, 31)] = '\0';
    m_FollowName.SetText(name);
    App().Core().SetAutoFollowName(name);

    autoai::MoveTarget target{};
    int value = 0;
    ini.GetInteger(section, "MovePos", 0, &value);
    target.on = value != 0 ? 1 : 0;
    ini.GetInteger(section, "MovePosRange", 2000, &value);
    target.range = std::clamp(value, 0, 2000);
    ini.GetInteger(section, "MovePosSubWorld", 0, &value);
    target.mapId = value;
    // Points with a coordinate not above 0 are no points; the others move
    // up, so that the list's keys are the points' numbers.
    int kept = 0;
    // Positions are read undivided. If MovePos1 is 0, 0 and MovePos2 is 51200, 102400, the second
    // moves into slot 0 and is listed under key 1 as "200/200".
    for (int i = 0; i < autoai::kMovePoints; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "MovePos%d", i + 1);
        int x = 0, y = 0;
        ini.GetInteger2(section, key, &x, &y);
        if (x <= 0 || y <= 0) continue;
        target.points[kept][0] = x;
        target.points[kept][1] = y;
        ++kept;
    }
    ListPoints(target.points);
    m_MovePos.CheckButton(target.on != 0);
    m_MovePosRange.SetIntText(target.range);
    // The record goes over whole, after the controls are set. A change reported by the range edit
    // may already have pushed the range, and the record carries the same number.
    App().Core().SetAutoMoveTarget(&target);

    m_Skills.Load(ini, section, "AssistSkill%d");
    int lock = 0;
    ini.GetInteger("ItemBag", "LockThownAway", 0, &lock);
    App().Core().SetItemDropLock(lock != 0 ? 1 : 0);
}

// The points, the switch and the range come from the core's record, because the list shows divided
// numbers that cannot be turned back exactly.
void KUiAutoAI_Support::Save(IIniFile& ini) const {
    const char* section = Section();
    SaveFields(ini);
    // The world may have switched these off itself.
    ini.WriteInteger(section, "CreateTeam", Get(autoai::GET_CREATE_TEAM));
    ini.WriteInteger(section, "RefuseTeam", Get(autoai::GET_REFUSE_TEAM));
    ini.WriteString(section, "FollowName", m_FollowName.GetTextPtr() ? m_FollowName.GetTextPtr() : "");
    autoai::MoveTarget target{};
    App().Core().GetAutoMoveTarget(&target);
    ini.WriteInteger(section, "MovePos", target.on);
    ini.WriteInteger(section, "MovePosRange", target.range);
    ini.WriteInteger(section, "MovePosSubWorld", target.mapId);
    // Empty slots are written too, as 0, 0, so a deleted point overwrites its old entry; Load
    // skips them.
    for (int i = 0; i < autoai::kMovePoints; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "MovePos%d", i + 1);
        ini.WriteInteger2(section, key, target.points[i][0], target.points[i][1]);
    }
    m_Skills.Save(ini, section, "AssistSkill%d");
    // The item lock is saved in its own section rather than the page's. It has no control here, so
    // it is asked from the core, and a nonzero answer is stored as 1.
    const int lock = CoreList::List35(App().Core(), 0, 0);
    ini.WriteInteger("ItemBag", "LockThownAway", lock != 0 ? 1 : 0);
}

// --------------------------------------------------------------- other page

using O = KUiAutoAI_Other;

const KUiControlTable<KUiAutoAI_Other> KUiAutoAI_Other::kControls = {
    {"BtnDoComboSkill", UI_MEMBER(O, m_DoComboSkill), "KWndButton"},
    {"ComboBox_0", UI_MEMBER(O, m_ComboBoxes[0]), "KWndObjectBox"},
    {"ComboBox_1", UI_MEMBER(O, m_ComboBoxes[1]), "KWndObjectBox"},
    {"ComboBox_2", UI_MEMBER(O, m_ComboBoxes[2]), "KWndObjectBox"},
    {"ComboBox_3", UI_MEMBER(O, m_ComboBoxes[3]), "KWndObjectBox"},
};

KUiAutoAI_Other::KUiAutoAI_Other() : KUiAutoAIPage("Other") {
    // The combo boxes are absent because m_Skills loads, saves and pushes them.
    m_Fields = {{"DoComboSkill", &m_DoComboSkill, Kind::Check, 50, 0, 0}};
}

bool KUiAutoAI_Other::OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return m_Skills.Message(this, uMsg, uParam, nParam);
}

// The class makes no difference to what is enabled, but the boxes are emptied as on the support
// page, so Load has to follow this call.
void KUiAutoAI_Other::EnableForClass(int) {
    m_Skills.EmptyAll();
    m_DoComboSkill.Enable(true);
    for (KWndObjectBox& box : m_ComboBoxes) box.Enable(true);
}

void KUiAutoAI_Other::Load(IIniFile& ini) {
    LoadFields(ini);
    m_Skills.Load(ini, Section(), "ComboSkill%d");
}

void KUiAutoAI_Other::Save(IIniFile& ini) const {
    SaveFields(ini);
    m_Skills.Save(ini, Section(), "ComboSkill%d");
}
