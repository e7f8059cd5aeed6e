// The auto-play window's shared page handling, and its restore and fight
// pages.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "ui/KPopupMenu.h"
#include "windows/autoplay/KUiAutoAI.h"

namespace autoai {

namespace {
// "Đóng".
constexpr const char* kClose = "\xA7\xE3ng";
}  // namespace

// The core's answer comes back to the caller, which Running() relies on. Plain options pass 0 as
// first and the setting as value. Two uses differ: the skill boxes pass the skill id as first and
// the box number as value, and SET_MOVE_TARGET passes the setting as first and the part it belongs
// to as value.
int Set(int option, int first, int value) { return App().Core().SetAutoAiOption(option, first, value); }

int Get(int option) { return App().Core().GetAutoAiOption(option); }

// The question goes through the setter, since the answer is what Set returns; the two zeros carry
// no setting.
bool Running() { return Set(SET_ASK_RUNNING, 0, 0) != 0; }

// Reads the edit as a decimal number, clamps it, and writes the result back when the text shown is
// not exactly that number. With lo 0 and hi 600, "750" becomes "600", "075" becomes "75" and an
// empty text becomes "0". The caller learns through rewritten that the text was replaced, and gets
// the clamped value either way.
int ClampEdit(KWndEdit& edit, int lo, int hi, bool* rewritten) {
    const char* text = edit.GetTextBuffer();
    // A null text must not reach the string_view constructor, which would measure its length.
    // Trailing spaces are dropped for the comparison below, so "75 " counts as already being 75
    // and is left as typed.
    std::string_view shown = text ? std::string_view(text) : std::string_view();
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    // strtoll saturates, so any digits clamp instead of overflowing.
    const long long number = text && text[0] ? std::strtoll(text, nullptr, 10) : 0;
    // The inner max keeps the upper bound from falling below lo, because std::clamp has no defined
    // result for crossed bounds. With lo 0 and hi -5 the value is 0.
    const int value = static_cast<int>(std::clamp<long long>(number, lo, std::max(lo, hi)));
    char decimal[16];
    std::snprintf(decimal, sizeof(decimal), "%d", value);
    const bool differs = shown != decimal;
    if (rewritten) *rewritten = differs;
    // Setting the text reports another change, so the page's handler runs again inside this call.
    // That inner pass finds the text equal to its number and writes nothing, which ends the
    // recursion.
    if (differs) edit.SetText(decimal);
    return value;
}

// Pops up a menu with one row per non-empty name. The row's id is the name's place in the array,
// not its place in the menu, so gaps do not shift the answer: for "A", "", "C" the menu has two
// rows with the ids 0 and 2. MenuChoice hands that id back, and the caller looks it up in the same
// array, which must therefore still hold the same names when the answer arrives.
void PopupNames(KWndWindow* owner, int menuId, const char (*names)[32], int count) {
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    menu->uFlags |= PM_F_FREE_RECORD;
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        // A name may fill its 32 bytes without a terminator, so the search for its end stops at
        // the array's size.
        const size_t length = strnlen(names[i], sizeof(names[i]));
        if (!length) continue;
        KPopupMenuItem& item = menu->Items()[shown++];
        std::memcpy(item.szText, names[i], length);
        item.nTextLen = static_cast<int32_t>(length);
        item.nItemId = static_cast<int16_t>(i);
    }
    // With no row there is no popup to hand the record to, so it is released here. After
    // PopupMenu_Popup this function leaves the record alone.
    if (shown == 0) {
        std::free(menu);
        return;
    }
    // The record was made for count rows, but just the first shown rows were filled.
    menu->nItemCount = static_cast<int16_t>(shown);
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    // The menu opens 76 to the left of the cursor and 21 below it. The clamp keeps both numbers
    // within what int16_t holds and not below 0: a cursor at 50, 100 gives 0, 121.
    menu->nX = menu->nRequestedX = static_cast<int16_t>(std::clamp(x - 76, 0, 0x7FFF));
    menu->nY = static_cast<int16_t>(std::clamp(y + 21, 0, 0x7FFF));
    PopupMenu_Popup(menu, owner, menuId, 0);
}

// Unpacks a menu answer: the upper 16 bits hold the menu's id, the lower 16 the row's id as a
// signed number. For menu 3, 0x00030002 gives 2, while 0x0003FFFF has the row -1 and gives -1. An
// answer from another menu gives -1 too, so callers need one test for both cases.
int MenuChoice(LPARAM answer, int menuId) {
    const auto bits = static_cast<uint32_t>(answer);
    const int index = static_cast<int16_t>(bits & 0xFFFF);
    return static_cast<int>(bits >> 16) == menuId && index >= 0 ? index : -1;
}

void Tell(const char* text) { ShowInformation(text, nullptr, kClose, nullptr, nullptr, 0); }

// "Chú ý: Luyện công đa điểm sẽ không hiệu lực khi Mở tùy chọn đánh đuổi theo!"
const char* const kMultiPointWarning =
    "Ch\xF3 \xFD: Luy\xD6n c\xABng \xAE" "a \xAEi\xD3m s\xCF kh\xABng hi\xD6u l\xF9" "c khi M\xEB t\xEFy ch\xE4n "
    "\xAE\xB8nh \xAEu\xE6i theo!";

}  // namespace autoai

using autoai::Get;
using autoai::Set;

// ------------------------------------------------------------- any page

const KUiAutoAIPage::Field* KUiAutoAIPage::FieldOf(WPARAM sender) const {
    // A control without a row in m_Fields gives null, and WndProc then leaves its message to the
    // base page.
    for (const Field& f : m_Fields)
        if (WndToParam(f.control) == sender) return &f;
    return nullptr;
}

// A message passes through three stages: the page's own OwnMessage, then the table of fields, then
// KWndPage. OwnMessage comes first so that a page can handle controls that need more than one
// option pushed as it stands. A message whose type does not fit the field's kind, such as a click
// on an edit, goes on to the base.
int KUiAutoAIPage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (OwnMessage(uMsg, uParam, nParam)) return 0;
    if (uMsg == WND_NOTIFY_CLICK || uMsg == WND_NOTIFY_EDIT_CHANGE) {
        const Field* f = FieldOf(uParam);
        if (f && uMsg == WND_NOTIFY_CLICK && f->kind == Kind::Check) {
            Set(f->option, 0, nParam ? 1 : 0);
            return 0;
        }
        if (f && uMsg == WND_NOTIFY_EDIT_CHANGE && f->kind == Kind::Edit) {
            bool rewritten = false;
            const int value = autoai::ClampEdit(*static_cast<KWndEdit*>(f->control), 0, Bound(f->high), &rewritten);
            // A rewritten text came back through here and was pushed then.
            if (!rewritten) Set(f->option, 0, value);
            return 0;
        }
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// Fills the controls from the page's section and brings the core in line with them. A missing key
// gives the field's fallback. Check boxes are pushed here, edits through the change they report. A
// saved value above the field's bound is cut before it is shown: 900 for a bound of 600 shows 600.
// Bound() must already know its limits, so a page that computes them does so before calling this.
void KUiAutoAIPage::LoadFields(IIniFile& ini) {
    for (const Field& f : m_Fields) {
        int value = f.fallback;
        ini.GetInteger(m_Section, f.key, f.fallback, &value);
        if (f.kind == Kind::Check) {
            value = value != 0 ? 1 : 0;
            static_cast<KWndButton*>(f.control)->CheckButton(value != 0);
            Set(f.option, 0, value);
        } else {
            // The edit reports the change, which clamps and pushes.
            static_cast<KWndEdit*>(f.control)->SetIntText(std::clamp(value, 0, std::max(0, Bound(f.high))));
        }
    }
}

// Takes the values from the controls, not from the core. Edits are read and clamped as in
// ClampEdit but not rewritten, as saving must not change the window.
void KUiAutoAIPage::SaveFields(IIniFile& ini) const {
    for (const Field& f : m_Fields) {
        int value = 0;
        if (f.kind == Kind::Check) {
            value = static_cast<const KWndButton*>(f.control)->IsButtonChecked();
        } else {
            const char* text = static_cast<const KWndEdit*>(f.control)->GetTextBuffer();
            const long long number = text && text[0] ? std::strtoll(text, nullptr, 10) : 0;
            value = static_cast<int>(std::clamp<long long>(number, 0, std::max(0, Bound(f.high))));
        }
        ini.WriteInteger(m_Section, f.key, value);
    }
}

// ------------------------------------------------------------- restore page

using R = KUiAutoAI_Restore;

// The two scroll bars and their edits have no row in m_Fields; m_Bars ties them together and
// OwnMessage serves them.
const KUiControlTable<KUiAutoAI_Restore> KUiAutoAI_Restore::kControls = {
    {"BtnUseMed", UI_MEMBER(R, m_UseMed), "KWndButton"},
    {"RestoreHPBtn", UI_MEMBER(R, m_HPBtn), "KWndButton"},
    {"RestoreMPBtn", UI_MEMBER(R, m_MPBtn), "KWndButton"},
    {"RestoreHPScroll", UI_MEMBER(R, m_HPScroll), "KWndScrollBar"},
    {"RestoreMPScroll", UI_MEMBER(R, m_MPScroll), "KWndScrollBar"},
    {"RestoreHPEdit", UI_MEMBER(R, m_HPEdit), "KWndEdit32"},
    {"RestoreMPEdit", UI_MEMBER(R, m_MPEdit), "KWndEdit32"},
    {"BtnTownPortal", UI_MEMBER(R, m_TownPortal), "KWndButton"},
    {"BtnHPTownPortal", UI_MEMBER(R, m_HPTownPortal), "KWndButton"},
    {"BtnMPTownPortal", UI_MEMBER(R, m_MPTownPortal), "KWndButton"},
    {"EdtHPTownPortal", UI_MEMBER(R, m_EdtHPTownPortal), "KWndEdit32"},
    {"EdtMPTownPortal", UI_MEMBER(R, m_EdtMPTownPortal), "KWndEdit32"},
    {"EdtCellTownPortal", UI_MEMBER(R, m_EdtCellTownPortal), "KWndEdit32"},
    {"EdtDurTownPortal", UI_MEMBER(R, m_EdtDurTownPortal), "KWndEdit32"},
    {"BtnAutoRevival", UI_MEMBER(R, m_AutoRevival), "KWndButton"},
};

KUiAutoAI_Restore::KUiAutoAI_Restore() : KUiAutoAIPage("Restore") {
    using K = Kind;
    // A row holds key, control, kind, option number, fallback and upper bound; the bound goes
    // unused for check boxes. Mind the keys: "HPTownPortal" belongs to the edit, while the check
    // box m_HPTownPortal is saved as "NoHPTownPortal", and likewise for MP. kMaxLife and kMaxMana
    // are markers which Bound() turns into the current maxima.
    m_Fields = {
        {"UseMed", &m_UseMed, K::Check, 2, 1, 0},
        {"UseHP", &m_HPBtn, K::Check, 3, 1, 0},
        {"UseMP", &m_MPBtn, K::Check, 5, 1, 0},
        {"TownPortal", &m_TownPortal, K::Check, 23, 0, 0},
        {"HPTownPortal", &m_EdtHPTownPortal, K::Edit, 26, 0, kMaxLife},
        {"MPTownPortal", &m_EdtMPTownPortal, K::Edit, 27, 0, kMaxMana},
        {"NoHPTownPortal", &m_HPTownPortal, K::Check, 24, 0, 0},
        {"NoMPTownPortal", &m_MPTownPortal, K::Check, 25, 0, 0},
        {"CellTownPortal", &m_EdtCellTownPortal, K::Edit, 28, 0, 10},
        {"DurTownPortal", &m_EdtDurTownPortal, K::Edit, 29, 0, 10},
        {"AutoRevival", &m_AutoRevival, K::Check, 30, 0, 0},
    };
    // The order matters: Load pairs entry 0 with "HPScroll" and entry 1 with "MPScroll".
    m_Bars[0] = {&m_HPScroll, &m_HPEdit, autoai::SET_HP_VALUE, 0};
    m_Bars[1] = {&m_MPScroll, &m_MPEdit, autoai::SET_MP_VALUE, 0};
    // Bar positions are percentages, which FollowBar and OnThresholdEdit rely on when they divide
    // and multiply by 100.
    for (Bar& b : m_Bars) b.bar->SetValueRange(0, 100);
}

int KUiAutoAI_Restore::Bound(int high) const {
    // Before the world told the maxima, the points are not bounded above.
    if (high == kMaxLife) return m_nMaxLife > 0 ? m_nMaxLife : INT_MAX;
    if (high == kMaxMana) return m_nMaxMana > 0 ? m_nMaxMana : INT_MAX;
    return high;
}

// Turns the bar's percentage into points and shows them in the edit, rounding down: position 50 of
// a maximum of 3333 gives 1666. The product is taken in 64 bits so that a large maximum does not
// overflow. With the maximum still 0 the threshold is 0. The new threshold is stored by
// OnThresholdEdit, not here.
void KUiAutoAI_Restore::FollowBar(Bar& b, bool force) {
    const int max = MaxOf(b);
    const int threshold = max > 0 ? static_cast<int>(int64_t{b.bar->GetScrollPos()} * max / 100) : 0;
    if (!force && threshold == b.threshold) return;
    // The edit pushes; the bar stays where it is, so that a position
    // loaded is the position saved.
    m_bFromBar = true;
    // During this call the flag keeps OnThresholdEdit from moving the bar back. Without it,
    // rounding down twice would make the bar slip: 50 of 3333 gives 1666 points, and 1666 points
    // give 49.
    b.edit->SetIntText(threshold);
    m_bFromBar = false;
}

// The way back from points to percentage: 1000 of 4000 puts the bar at 25. While the maximum is 0
// the edit is held at 0 and the bar is left alone, which also avoids dividing by zero.
void KUiAutoAI_Restore::OnThresholdEdit(Bar& b) {
    const int max = MaxOf(b);
    bool rewritten = false;
    const int value = autoai::ClampEdit(*b.edit, 0, std::max(0, max), &rewritten);
    // The inner pass for the rewritten text has already stored and pushed the value.
    if (rewritten) return;
    b.threshold = value;
    if (!m_bFromBar && max > 0) b.bar->SetScrollPos(static_cast<int>(int64_t{value} * 100 / max), false);
    Set(b.option, 0, value);
}

// Claims the bars' and their edits' messages before the field table is searched; the other
// controls of this page fall through to the fields.
bool KUiAutoAI_Restore::OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM) {
    for (Bar& b : m_Bars) {
        if (uMsg == WND_NOTIFY_SCROLL && uParam == WndToParam(b.bar)) {
            FollowBar(b, false);
            return true;
        }
        if (uMsg == WND_NOTIFY_EDIT_CHANGE && uParam == WndToParam(b.edit)) {
            OnThresholdEdit(b);
            return true;
        }
    }
    return false;
}

// When a maximum changes, the bar decides and the points follow. 1000 points typed at a maximum of
// 3333 put the bar at 30; with a new maximum of 3400 the threshold becomes 1020.
void KUiAutoAI_Restore::SetVitals(int maxLife, int maxMana) {
    maxLife = std::max(0, maxLife);
    maxMana = std::max(0, maxMana);
    // Besides sparing work, this keeps a typed threshold as it is. Recomputing it with the same
    // maximum would turn 1000 of 3333 into 999, because the bar holds whole percentages.
    if (maxLife == m_nMaxLife && maxMana == m_nMaxMana) return;
    m_nMaxLife = maxLife;
    m_nMaxMana = maxMana;
    for (Bar& b : m_Bars) FollowBar(b, false);
}

// The maxima come first, since LoadFields clamps the town portal edits with them and FollowBar
// multiplies by them. They start at 0, which Bound() treats as not yet known.
void KUiAutoAI_Restore::Load(IIniFile& ini) {
    KUiRoleVitals vitals{};
    CoreQuery::PlayerRuntimeAttrib(App().Core(), &vitals, 0);
    m_nMaxLife = std::max(0, vitals.nMaxLife);
    m_nMaxMana = std::max(0, vitals.nMaxMana);
    LoadFields(ini);
    const char* keys[2] = {"HPScroll", "MPScroll"};
    for (int i = 0; i < 2; ++i) {
        int position = 50;
        ini.GetInteger(Section(), keys[i], 50, &position);
        m_Bars[i].bar->SetScrollPos(std::clamp(position, 0, 100), false);
        // Forced, because the edit must be filled even when the computed threshold equals the one
        // stored, such as 0 at the start.
        FollowBar(m_Bars[i], true);
    }
}

// For the two bars the percentage is saved and not the points, so a later Load applies it to the
// maximum of that moment.
void KUiAutoAI_Restore::Save(IIniFile& ini) const {
    SaveFields(ini);
    ini.WriteInteger(Section(), "HPScroll", m_HPScroll.GetScrollPos());
    ini.WriteInteger(Section(), "MPScroll", m_MPScroll.GetScrollPos());
}

// --------------------------------------------------------------- fight page

namespace {

// "Giáp sĩ ", "Đạo sĩ ", "Dị nhân ".
constexpr const char* kSeries[KUiAutoAI_Fight::kSeriesCount] = {"Gi\xB8p s\xDC ", "\xA7\xB9o s\xDC ",
                                                                 "D\xDE nh\xA9n "};

}  // namespace

using F = KUiAutoAI_Fight;

const KUiControlTable<KUiAutoAI_Fight> KUiAutoAI_Fight::kControls = {
    {"BtnAutoFight", UI_MEMBER(F, m_AutoFight), "KWndButton"},
    {"BtnAtkRadius", UI_MEMBER(F, m_AtkRadius), "KWndButton"},
    {"BtnRightHand", UI_MEMBER(F, m_RightHand), "KWndButton"},
    {"BtnIgnoreBoss", UI_MEMBER(F, m_IgnoreBoss), "KWndButton"},
    {"EdtKeepRange", UI_MEMBER(F, m_KeepRangeEdit), "KWndEdit32"},
    {"EdtAtkRadius", UI_MEMBER(F, m_AtkRadiusEdit), "KWndEdit32"},
    {"EdtUseHeal", UI_MEMBER(F, m_UseHealEdit), "KWndEdit32"},
    {"BtnPlayerKiller", UI_MEMBER(F, m_PlayerKiller), "KWndButton"},
    {"BtnAtkPlayer", UI_MEMBER(F, m_AtkPlayer), "KWndButton"},
    {"BtnAtkNpc", UI_MEMBER(F, m_AtkNpc), "KWndButton"},
    {"BtnAtkSeries", UI_MEMBER(F, m_AtkSeries), "KWndButton"},
    {"TxtSeriesName", UI_MEMBER(F, m_SeriesName), "KWndText32"},
    {"BtnShowSeriesList", UI_MEMBER(F, m_ShowSeriesList), "KWndButton"},
    {"BtnKeepRange", UI_MEMBER(F, m_KeepRange), "KWndButton"},
    {"BtnUseHeal", UI_MEMBER(F, m_UseHeal), "KWndButton"},
    {"BtnUseHeal4Team", UI_MEMBER(F, m_UseHeal4Team), "KWndButton"},
    {"BtnUseHeal4Pet", UI_MEMBER(F, m_UseHeal4Pet), "KWndButton"},
};

KUiAutoAI_Fight::KUiAutoAI_Fight() : KUiAutoAIPage("Fight") {
    using K = Kind;
    // The option numbers do not follow the order of the rows: AtkPlayer is 14 and AtkNpc 13. The
    // key "ActiveRadius" belongs to m_KeepRangeEdit. The KeepRange box and the preferred series
    // are missing here because they need special handling in OwnMessage, Load and Save.
    m_Fields = {
        {"AutoFight", &m_AutoFight, K::Check, 7, 1, 0},
        {"ActiveRadius", &m_KeepRangeEdit, K::Edit, 8, 2000, 2000},
        {"NeedAtkRadius", &m_AtkRadius, K::Check, 9, 0, 0},
        {"AttackRadius", &m_AtkRadiusEdit, K::Edit, 10, 75, 600},
        {"RightHand", &m_RightHand, K::Check, 11, 0, 0},
        {"IgnoreBoss", &m_IgnoreBoss, K::Check, 12, 1, 0},
        {"AtkPlayer", &m_AtkPlayer, K::Check, 14, 1, 0},
        {"AtkNpc", &m_AtkNpc, K::Check, 13, 1, 0},
        {"AtkSeries", &m_AtkSeries, K::Check, 15, 0, 0},
        {"UseHeal", &m_UseHeal, K::Check, 46, 0, 0},
        {"UseHealValue", &m_UseHealEdit, K::Edit, 49, 50, 100},
        {"UseHeal4Team", &m_UseHeal4Team, K::Check, 47, 0, 0},
        {"UseHeal4Pet", &m_UseHeal4Pet, K::Check, 48, 0, 0},
    };
    for (int i = 0; i < kSeriesCount; ++i)
        std::snprintf(m_SeriesNames[i], sizeof(m_SeriesNames[i]), "%s", kSeries[i]);
}

// Numbers run from 1, the names from 0. A number out of range or without a name changes neither
// the text nor the core.
void KUiAutoAI_Fight::ChooseSeries(int number) {
    if (number < 1 || number > kSeriesCount || !m_SeriesNames[number - 1][0]) return;
    m_SeriesName.SetText(m_SeriesNames[number - 1]);
    Set(autoai::SET_PRIORITY_SERIES, 0, number);
}

void KUiAutoAI_Fight::ShowSeriesMenu() { autoai::PopupNames(this, kSeriesMenu, m_SeriesNames, kSeriesCount); }

bool KUiAutoAI_Fight::OwnMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_MENU_SELECT) {
        // Rows count from 0 and series from 1, hence the added 1: the second row chooses series 2.
        if (const int index = autoai::MenuChoice(nParam, kSeriesMenu); index >= 0) ChooseSeries(index + 1);
        return true;
    }
    if (uMsg != WND_NOTIFY_CLICK) return false;
    if (uParam == WndToParam(&m_ShowSeriesList)) {
        ShowSeriesMenu();
        return true;
    }
    if (uParam == WndToParam(&m_KeepRange)) {
        // The warning does not stop the change; the option is pushed either way. The support page
        // gives the same warning from its side, when multi-point training is switched on while
        // this option is 0.
        if (nParam && Get(autoai::GET_MOVE_TARGET_SET)) autoai::Tell(autoai::kMultiPointWarning);
        // The option is the reverse of the box: checked pushes 0, unchecked pushes 1. Load repeats
        // this reversal, and the two must stay alike.
        Set(autoai::SET_KEEP_RANGE, 0, nParam ? 0 : 1);
        return true;
    }
    return false;
}

// Class 3 alone gets the healing controls. They are greyed or freed but not unchecked, so their
// values are still saved for the other classes.
void KUiAutoAI_Fight::EnableForClass(int cls) {
    const bool healer = cls == 3;
    for (KWndWindow* w : std::initializer_list<KWndWindow*>{&m_UseHealEdit, &m_UseHeal, &m_UseHeal4Team, &m_UseHeal4Pet})
        w->Enable(healer);
}

void KUiAutoAI_Fight::Load(IIniFile& ini) {
    LoadFields(ini);
    int series = 1;
    ini.GetInteger(Section(), "PrioritySeries", 1, &series);
    ChooseSeries(series);
    int keepRange = 0;
    ini.GetInteger(Section(), "KeepRange", 0, &keepRange);
    m_KeepRange.CheckButton(keepRange != 0);
    // The file holds the state of the box, so the value is reversed on its way to the core: a
    // saved 1 checks the box and pushes 0, and a missing key leaves it unchecked and pushes 1.
    Set(autoai::SET_KEEP_RANGE, 0, keepRange == 0 ? 1 : 0);
}

void KUiAutoAI_Fight::Save(IIniFile& ini) const {
    SaveFields(ini);
    ini.WriteInteger(Section(), "PlayerKiller", m_PlayerKiller.IsButtonChecked());
    // The window keeps the series as a text, so its number is asked from the core.
    ini.WriteInteger(Section(), "PrioritySeries", Get(autoai::GET_PRIORITY_SERIES));
    ini.WriteInteger(Section(), "KeepRange", m_KeepRange.IsButtonChecked());
}
