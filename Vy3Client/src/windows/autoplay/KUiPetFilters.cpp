/*
 * Drives the two pet filter windows, one for picking items up and one for selling them. The core
 * holds the filters: a click or an edit is pushed at once, so closing and confirming both just
 * hide the window. Loading creates the window if need be, sets its controls from the "Pet" section
 * and pushes the values, while saving reads them back from the core and needs an existing window.
 * Opening a window for the player also requires a pet. The operation tables offer loading, saving
 * and the window's rectangle to other code.
 */
#include "windows/autoplay/KUiPetFilters.h"

#include <algorithm>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/autoplay/KUiAutoAI.h"

using autoai::Get;
using autoai::Set;

namespace {

constexpr const char* kSection = "Pet";
// The pick-up filter's boxes stand for these bits only; the selling
// filter's bit 0x01 has no box and is on by default.
constexpr int kPickBits = 0xFF;
// kKeepBits is 0x01, 0x02 and 0x04 together, so masking a loaded filter keeps the bit that has no
// box.
constexpr int kKeepWhite = 0x02, kKeepBlue = 0x04, kKeepBits = 0x07;
constexpr int kMaxLevel = 200, kMaxOptions = 5;

// The core's presence is tested first, because the query needs it; without a core the answer is
// no.
bool HasPet() { return App().HasCore() && CoreQuery::PlayerField85(App().Core(), 0, 0) >= 1; }

// Shared by both OpenWindow methods. Null means that there is no pet or that the window could not
// be created; otherwise the window is shown and refreshed before it is returned.
template <class W>
W* ShowPetWindow() {
    if (!HasPet()) return nullptr;
    W* window = W::Create();
    if (!window) return nullptr;
    window->BringToTop();
    window->Show();
    window->UpdateData();
    return window;
}

// x, y, width and height of an existing window into a record of four.
template <class W>
int WindowRect(int32_t* rect) {
    W* window = W::Existing();
    // Without a window or a record the answer is 0 and the record stays untouched; 1 means that
    // all four numbers were written.
    if (!window || !rect) return 0;
    int x = 0, y = 0, w = 0, h = 0;
    window->GetAbsolutePos(&x, &y);
    window->GetSize(&w, &h);
    rect[0] = x;
    rect[1] = y;
    rect[2] = w;
    rect[3] = h;
    return 1;
}

// Changes one bit and keeps the rest: 0x05 with 0x02 on gives 0x07, and 0x05 with 0x04 off gives
// 0x01.
int SetBit(int bits, int bit, bool on) { return on ? bits | bit : bits & ~bit; }

}  // namespace

// ------------------------------------------------------------ pick-up filter

using P = KUiPetFilterItem;

// The index in m_Ignore is also the bit in the saved flags: BtnIgnoreGreen, at index 2, stands for
// 0x04. Reordering these rows' indexes would change the meaning of saved settings.
const KUiControlTable<KUiPetFilterItem> KUiPetFilterItem::kControls = {
    {"BtnClose", UI_MEMBER(P, m_Close), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(P, m_Confirm), "KWndButton"},
    {"BtnIgnoreWhite", UI_MEMBER(P, m_Ignore[0]), "KWndButton"},
    {"BtnIgnoreBlue", UI_MEMBER(P, m_Ignore[1]), "KWndButton"},
    {"BtnIgnoreGreen", UI_MEMBER(P, m_Ignore[2]), "KWndButton"},
    {"BtnIgnoreYellow", UI_MEMBER(P, m_Ignore[3]), "KWndButton"},
    {"BtnIgnoreOrange", UI_MEMBER(P, m_Ignore[4]), "KWndButton"},
    {"BtnIgnoreMaterial", UI_MEMBER(P, m_Ignore[5]), "KWndButton"},
    {"BtnIgnoreMedicine", UI_MEMBER(P, m_Ignore[6]), "KWndButton"},
    {"BtnIgnoreBook", UI_MEMBER(P, m_Ignore[7]), "KWndButton"},
    {"BtnPersonalLog", UI_MEMBER(P, m_PersonalLog), "KWndButton"},
    {"BtnTeamLog", UI_MEMBER(P, m_TeamLog), "KWndButton"},
};

// The filter boxes have no rows here, as WndProc needs their index to find the bit.
const KUiHandlerTable<KUiPetFilterItem> KUiPetFilterItem::kHandlers = {
    {UI_MEMBER(P, m_Close), WND_NOTIFY_CLICK, &P::OnHide},
    {UI_MEMBER(P, m_Confirm), WND_NOTIFY_CLICK, &P::OnHide},
    {UI_MEMBER(P, m_PersonalLog), WND_NOTIFY_CLICK, &P::OnPersonalLog},
    {UI_MEMBER(P, m_TeamLog), WND_NOTIFY_CLICK, &P::OnTeamLog},
};

KUiPetFilterItem* KUiPetFilterItem::OpenWindow() { return ShowPetWindow<KUiPetFilterItem>(); }

void KUiPetFilterItem::OnPersonalLog() { UiOpen<UiWindowId::KUiPetLogRecord>(2); }
void KUiPetFilterItem::OnTeamLog() { UiOpen<UiWindowId::KUiPetLogRecord>(3); }

int KUiPetFilterItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    if (uMsg == WND_NOTIFY_CLICK) {
        for (int i = 0; i < kBoxCount; ++i) {
            if (uParam != WndToParam(&m_Ignore[i])) continue;
            // The current flags are read from the core and one bit is changed, so the other boxes'
            // bits survive: 0x09 with box 2 checked becomes 0x0D.
            Set(autoai::SET_PICK_FLAG, 0, SetBit(Get(autoai::GET_PICK_FLAG), 1 << i, nParam != 0));
            return 0;
        }
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

// Works without the window being shown, and without a pet. Returns 0 when there is no settings
// file or no window, before anything is pushed.
int KUiPetFilterItem::LoadSettings(IIniFile* ini) {
    if (!ini) return 0;
    KUiPetFilterItem* window = Create();
    if (!window) return 0;
    int flags = 0;
    ini->GetInteger(kSection, "PickFlag", 0, &flags);
    // Bits that no box stands for are dropped: 0x105 becomes 0x05, which checks the boxes 0 and 2.
    flags &= kPickBits;
    for (int i = 0; i < kBoxCount; ++i)
        if (flags & (1 << i)) window->m_Ignore[i].CheckButton(true);
    Set(autoai::SET_PICK_FLAG, 0, flags);
    return 1;
}

// Without a window nothing is written and the answer is 0, so the earlier entry is not replaced.
int KUiPetFilterItem::SaveSettings(IIniFile* ini) {
    if (!Existing() || !ini) return 0;
    ini->WriteInteger(kSection, "PickFlag", Get(autoai::GET_PICK_FLAG));
    return 1;
}

const KUiOperationTable KUiPetFilterItem::kOperations = {
    UiOpEntry<UIOP(KUiPetFilterItem, GetRect)>([](int32_t* rect) { return WindowRect<KUiPetFilterItem>(rect); }),
    UiOpEntry<UIOP(KUiPetFilterItem, LoadSettings)>(
     [](IIniFile* ini) { return LoadSettings(ini); }),
    UiOpEntry<UIOP(KUiPetFilterItem, SaveSettings)>(
     [](IIniFile* ini) { return SaveSettings(ini); }),
};

UI_DEFINE_WINDOW(KUiPetFilterItem)

// ------------------------------------------------------------ selling filter

using L = KUiPetSellItem;

const KUiControlTable<KUiPetSellItem> KUiPetSellItem::kControls = {
    {"BtnClose", UI_MEMBER(L, m_Close), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(L, m_Confirm), "KWndButton"},
    {"BtnKeepWhite", UI_MEMBER(L, m_KeepWhite), "KWndButton"},
    {"BtnKeepBlue", UI_MEMBER(L, m_KeepBlue), "KWndButton"},
    {"EdtRequireLevel", UI_MEMBER(L, m_RequireLevel), "KWndEdit32"},
    {"EdtOption", UI_MEMBER(L, m_Option), "KWndEdit32"},
};

// Both boxes share OnKeep and both edits share OnEdit, which tell them apart by the sender.
const KUiHandlerTable<KUiPetSellItem> KUiPetSellItem::kHandlers = {
    {UI_MEMBER(L, m_Close), WND_NOTIFY_CLICK, &L::OnHide},
    {UI_MEMBER(L, m_Confirm), WND_NOTIFY_CLICK, &L::OnHide},
    {UI_MEMBER(L, m_KeepWhite), WND_NOTIFY_CLICK, &L::OnKeep},
    {UI_MEMBER(L, m_KeepBlue), WND_NOTIFY_CLICK, &L::OnKeep},
    {UI_MEMBER(L, m_RequireLevel), WND_NOTIFY_EDIT_CHANGE, &L::OnEdit},
    {UI_MEMBER(L, m_Option), WND_NOTIFY_EDIT_CHANGE, &L::OnEdit},
};

KUiPetSellItem* KUiPetSellItem::OpenWindow() { return ShowPetWindow<KUiPetSellItem>(); }

int KUiPetSellItem::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiPetSellItem::OnKeep(WPARAM sender, LPARAM checked) {
    // A sender other than the white box counts as the blue one, which holds because kHandlers
    // binds just these two. Another box needs its own case here.
    const int bit = WndFromParam(sender) == &m_KeepWhite ? kKeepWhite : kKeepBlue;
    Set(autoai::SET_KEEP_FILTER, 0, SetBit(Get(autoai::GET_KEEP_FILTER), bit, checked != 0));
}

// The level may run from 0 to 200 and the option count from 0 to 5. Typing 250 as the level
// rewrites the text to 200, and the change this reports pushes 200.
void KUiPetSellItem::OnEdit(WPARAM sender, LPARAM) {
    const bool level = WndFromParam(sender) == &m_RequireLevel;
    bool rewritten = false;
    const int value = autoai::ClampEdit(level ? m_RequireLevel : m_Option, 0, level ? kMaxLevel : kMaxOptions, &rewritten);
    // A rewritten text came back through here and was pushed then.
    if (!rewritten) Set(level ? autoai::SET_REQ_LEVEL : autoai::SET_OPTION_COUNT, 0, value);
}

int KUiPetSellItem::LoadSettings(IIniFile* ini) {
    if (!ini) return 0;
    KUiPetSellItem* window = Create();
    if (!window) return 0;
    // A missing entry gives 1, which is the boxless bit alone, with both boxes unchecked. A saved
    // 6 checks both boxes and leaves that bit off.
    int filter = 1;
    ini->GetInteger(kSection, "FilterEquip", 1, &filter);
    filter &= kKeepBits;
    window->m_KeepWhite.CheckButton((filter & kKeepWhite) != 0);
    window->m_KeepBlue.CheckButton((filter & kKeepBlue) != 0);
    // The filter is pushed whole, because the boxes alone could not express bit 0x01.
    Set(autoai::SET_KEEP_FILTER, 0, filter);
    // The edits report the change, which clamps and pushes.
    int level = 0, options = 0;
    ini->GetInteger(kSection, "FilterReqLevel", 0, &level);
    window->m_RequireLevel.SetIntText(std::clamp(level, 0, kMaxLevel));
    ini->GetInteger(kSection, "FilterOptionCount", 0, &options);
    window->m_Option.SetIntText(std::clamp(options, 0, kMaxOptions));
    return 1;
}

// Reading the filter from the core rather than from the boxes keeps bit 0x01 in the saved number.
int KUiPetSellItem::SaveSettings(IIniFile* ini) {
    if (!Existing() || !ini) return 0;
    ini->WriteInteger(kSection, "FilterEquip", Get(autoai::GET_KEEP_FILTER));
    ini->WriteInteger(kSection, "FilterReqLevel", Get(autoai::GET_REQ_LEVEL));
    ini->WriteInteger(kSection, "FilterOptionCount", Get(autoai::GET_OPTION_COUNT));
    return 1;
}

const KUiOperationTable KUiPetSellItem::kOperations = {
    UiOpEntry<UIOP(KUiPetSellItem, GetRect)>([](int32_t* rect) { return WindowRect<KUiPetSellItem>(rect); }),
    UiOpEntry<UIOP(KUiPetSellItem, LoadSettings)>(
     [](IIniFile* ini) { return LoadSettings(ini); }),
    UiOpEntry<UIOP(KUiPetSellItem, SaveSettings)>(
     [](IIniFile* ini) { return SaveSettings(ini); }),
};

UI_DEFINE_WINDOW(KUiPetSellItem)
