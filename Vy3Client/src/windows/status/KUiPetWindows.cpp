/*
 * Runs the pet's rename window and its log window, both of which open only while there is a pet.
 * The rename window fills its colours and prefixes once, remembers the player's choice as a prefix
 * number and a colour index, and calls the class script only after a message box has been agreed
 * to. The log window shows one of four pads at a time, and AddLog writes to whichever pad it is
 * given, shown or hidden. In both windows the handler table turns notifications into the method
 * calls.
 */
#include "windows/status/KUiPetWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "ui/KPopupMenu.h"

namespace {

// The core is tested first because the query needs it.
bool HasPet() { return App().HasCore() && CoreQuery::PlayerField85(App().Core(), 0, 0) >= 1; }

// The literal is split before the letter c because a hex escape swallows each hex digit that
// follows it; joined, the c would become part of the escape.
constexpr const char* kConfirmText = "B\xB9n x\xB8" "c nh\xCBn mu\xE8n \xAE\xE6i t\xAAn th\xF3 nu\xABi ch\xF8?";
constexpr const char* kAgree = "\xA7\xE5ng \xFD ";
constexpr const char* kWait = "Ch\xEA ch\xF3t";

}  // namespace

// ------------------------------------------------------------- rename window

using N = KUiPetChangeName;

const KUiControlTable<KUiPetChangeName> KUiPetChangeName::kControls = {
    {"ImgBackSample", UI_MEMBER(N, m_SampleBack), "KWndImage"},
    {"TextSample", UI_MEMBER(N, m_Sample), "KWndText32"},
    {"ListPrefixName", UI_MEMBER(N, m_Prefixes), "KScrollMessageListBox"},
    {"BtnSelectColor", UI_MEMBER(N, m_SelectColor), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(N, m_Confirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(N, m_Cancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(N, m_Close), "KWndButton"},
};

const KUiHandlerTable<KUiPetChangeName> KUiPetChangeName::kHandlers = {
    {UI_MEMBER(N, m_Close), WND_NOTIFY_CLICK, &N::OnHide},
    {UI_MEMBER(N, m_Cancel), WND_NOTIFY_CLICK, &N::OnHide},
    {UI_MEMBER(N, m_Confirm), WND_NOTIFY_CLICK, &N::OnConfirm},
    {UI_MEMBER(N, m_SelectColor), WND_NOTIFY_CLICK, &N::OnSelectColor},
    {UI_MEMBER(N, m_Prefixes), WND_NOTIFY_LIST_SELECT, &N::OnSelect},
    {nullptr, WND_NOTIFY_MENU_SELECT, &N::OnMenu},
    {nullptr, WND_NOTIFY_RESULT, &N::OnAnswer},
};

KUiPetChangeName* KUiPetChangeName::OpenWindow() {
    if (!HasPet()) return nullptr;
    KUiPetChangeName* window = Create();
    if (!window) return nullptr;
    window->BringToTop();
    window->Show();
    return window;
}

int KUiPetChangeName::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiPetChangeName::OnSchemeLoaded(IIniFile& ini) {
    // A second load must not run the rest, or the prefixes would be added to the list again.
    if (m_bPrefixesFilled) return;  // read once, when the window is made
    m_bPrefixesFilled = true;
    int count = 0;
    ini.GetInteger("BtnSelectColor", "ItemCount", 0, &count);
    // A negative count would turn into a huge size in the assign below. An ItemCount of -3 gives 0
    // colours, and 250 gives 100.
    count = std::clamp(count, 0, kMaxColors);
    m_Colors.assign(static_cast<size_t>(count), Color{});
    for (int i = 0; i < count; ++i) {
        Color& c = m_Colors[static_cast<size_t>(i)];
        char key[32], value[16] = {};
        std::snprintf(key, sizeof(key), "MenuText_%d", i);
        ini.GetString("BtnSelectColor", key, "", c.szText, sizeof(c.szText));
        c.szText[sizeof(c.szText) - 1] = '\0';
        std::snprintf(key, sizeof(key), "Color_%d", i);
        ini.GetString("BtnSelectColor", key, "255,255,255", value, sizeof(value));
        value[sizeof(value) - 1] = '\0';
        // The top byte is cut off so that black is exactly 0, which is what OnAnswer tests for.
        c.uColor = ParseColorText(value) & 0xFFFFFFu;
    }
    KUiPetPrefixMap prefixes;
    if (!App().HasCore() || !CoreQuery::PartnerCopy(App().Core(), &prefixes, 0)) return;
    // Rows follow the map's own order and its keys are not kept, so from here on a prefix is known
    // by its row alone.
    for (const auto& entry : prefixes)
        m_Prefixes.List().AddOneMessage(entry.second.c_str(), static_cast<int>(entry.second.size()));
}

void KUiPetChangeName::OnSelect(WPARAM, LPARAM index) {
    m_Sample.SetText("");
    if (index < 0) return;
    char text[32] = {};
    m_Prefixes.List().GetOneMessage(static_cast<int>(index), text, sizeof(text), true);
    text[sizeof(text) - 1] = '\0';
    if (!text[0]) return;
    // The test matters when the scheme gives no colours: m_nColor starts at 0 while m_Colors is
    // empty.
    if (m_nColor < static_cast<int>(m_Colors.size())) m_Sample.SetTextColor(m_Colors[static_cast<size_t>(m_nColor)].uColor);
    m_Sample.SetText(text);
    m_nPrefix = static_cast<int>(index) + 1;
}

void KUiPetChangeName::OnSelectColor() {
    if (m_Colors.empty()) return;
    const int count = static_cast<int>(m_Colors.size());
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    // This method does not free the record itself; the flag leaves that to the menu.
    menu->uFlags |= PM_F_FREE_RECORD;
    menu->nX = menu->nRequestedX = POPUP_MENU_AT_CURSOR;
    for (int i = 0; i < count; ++i) {
        const Color& c = m_Colors[static_cast<size_t>(i)];
        KPopupMenuItem& item = menu->Items()[i];
        const size_t length = strnlen(c.szText, sizeof(c.szText));
        // The text is copied without its terminator, and nTextLen carries the length instead.
        std::memcpy(item.szText, c.szText, length);
        item.nTextLen = static_cast<int32_t>(length);
        item.uTextColor = c.uColor;
        // The id is the index into m_Colors, which OnMenu gets back. With at most kMaxColors
        // entries it fits 16 bits.
        item.nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    PopupMenu_Popup(menu, this, 0, 0);
}

// The low 16 bits of the choice are the item id, and the bits above them must be 0. A choice of 3
// picks colour 3, 0x10003 is ignored for its upper part, and 0xFFFF is ignored because bit 15
// marks a negative id. Choosing the current colour again changes nothing.
void KUiPetChangeName::OnMenu(WPARAM, LPARAM choice) {
    const int item = static_cast<int>(choice & 0xFFFF);
    if ((choice >> 16) != 0 || (item & 0x8000) || item >= static_cast<int>(m_Colors.size()) || item == m_nColor) return;
    m_nColor = item;
    m_Sample.SetTextColor(m_Colors[static_cast<size_t>(item)].uColor);
}

// Only asks. The answer comes back as WND_NOTIFY_RESULT with kConfirmParam, and OnAnswer does the
// work.
void KUiPetChangeName::OnConfirm() { ShowInformation3(kConfirmText, this, kAgree, kWait, kConfirmParam); }

void KUiPetChangeName::OnAnswer(WPARAM parameter, LPARAM button) {
    // Button 0 is the first label given to the box, kAgree; any other answer leaves the window
    // open and the choice as it is.
    if (parameter != kConfirmParam || button != 0) return;
    if (m_nPrefix <= 0 || m_nColor >= static_cast<int>(m_Colors.size())) return;
    const uint32_t color = m_Colors[static_cast<size_t>(m_nColor)].uColor;
    if (color == 0) return;  // black names are not given
    // The script gets the colour's RGB value, not its index, but the prefix as its number.
    CallClassScript("OnPetChangeName", m_nPrefix, static_cast<int>(color));
    KWndWindow::Hide();
}

UI_DEFINE_WINDOW(KUiPetChangeName)

// ---------------------------------------------------------------- log window

namespace {

using L = KUiPetLogRecord;

// The control table takes plain functions that map a window to one of its controls and have no
// argument for an array index. The index is therefore a template argument, which makes a separate
// function for each pad.
template <size_t I>
KWndWindow* Tab(L& w) {
    return &w.m_Tabs[I];
}
template <size_t I>
KWndWindow* Pad(L& w) {
    return &w.m_Pads[I];
}
template <size_t I>
KWndWindow* PadList(L& w) {
    return &w.m_Pads[I].m_List;
}

// Every pad reads the same two sections; its list is the pad's content.
template <size_t I>
KUiControlEntry<L> PadEntry() {
    return {"LogScrollPanel", &Pad<I>, "KWndScrollPanel"};
}
template <size_t I>
KUiControlEntry<L> ListEntry() {
    // The constructor of KUiPetLogRecord_Room has already made the list a content child of its
    // pad, so this entry must only lay it out and not attach it a second time.
    return {"LogMessageList", &PadList<I>, "KWndMessageList", nullptr, KUiAttach::LayoutOnly};
}

}  // namespace

const KUiControlTable<KUiPetLogRecord> KUiPetLogRecord::kControls = {
    PadEntry<0>(), PadEntry<1>(), PadEntry<2>(), PadEntry<3>(),
    ListEntry<0>(), ListEntry<1>(), ListEntry<2>(), ListEntry<3>(),
    {"BtnDailyPad", &Tab<0>, "KWndButton"},
    {"BtnCommitPad", &Tab<1>, "KWndButton"},
    {"BtnPersonalPad", &Tab<2>, "KWndButton"},
    {"BtnTeamPad", &Tab<3>, "KWndButton"},
    {"BtnClose", UI_MEMBER(L, m_Close), "KWndButton"},
};

// The close button comes before the entry without a control, which takes clicks from any sender.
// OnTab then ignores senders that are not tabs.
const KUiHandlerTable<KUiPetLogRecord> KUiPetLogRecord::kHandlers = {
    {UI_MEMBER(L, m_Close), WND_NOTIFY_CLICK, &L::OnClose},
    {nullptr, WND_NOTIFY_CLICK, &L::OnTab},
};

KUiPetLogRecord* KUiPetLogRecord::OpenWindow(int pad) {
    if (!HasPet()) return nullptr;
    KUiPetLogRecord* window = Create();
    if (!window) return nullptr;
    window->BringToTop();
    window->Show();
    if (pad >= 0 && pad < kPadCount) window->SelectPad(pad);
    return window;
}

int KUiPetLogRecord::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    return RunHandlers(this, kHandlers, uMsg, uParam, nParam) ? 0 : KWndImage::WndProc(uMsg, uParam, nParam);
}

// Brings tabs and pads into line with m_nShownPad, so loading a scheme again keeps the pad the
// player was on.
void KUiPetLogRecord::OnSchemeLoaded(IIniFile&) {
    for (int i = 0; i < kPadCount; ++i) {
        m_Pads[i].Relayout();
        const bool shown = i == m_nShownPad;
        m_Tabs[i].CheckButton(shown);
        if (shown) m_Pads[i].Show();
        else m_Pads[i].Hide();
        m_Pads[i].Enable(shown);
    }
}

void KUiPetLogRecord::OnTab(WPARAM sender, LPARAM) {
    for (int i = 0; i < kPadCount; ++i)
        if (WndFromParam(sender) == &m_Tabs[i]) {
            SelectPad(i);
            return;
        }
}

void KUiPetLogRecord::SelectPad(int pad) {
    if (pad < 0 || pad >= kPadCount) return;
    for (KWndButton& tab : m_Tabs) tab.CheckButton(false);
    m_Tabs[pad].CheckButton(true);
    // The old pad is hidden before the new one is shown. In the other order, selecting the pad
    // already shown would leave it hidden and disabled.
    m_Pads[m_nShownPad].Hide();
    m_Pads[m_nShownPad].Enable(false);
    m_Pads[pad].Show();
    m_Pads[pad].Enable(true);
    m_nShownPad = pad;
    m_Pads[pad].ScrollToEnd();
}

void KUiPetLogRecord::AddLog(const char* text, int pad) {
    KUiPetLogRecord* window = Existing();
    if (!window || !text || pad < 0 || pad >= kPadCount) return;
    char line[kTextSize];
    // Longer text is cut: of 600 bytes the first 511 are kept, which leaves room for the
    // terminator.
    const size_t length = strnlen(text, kTextSize - 1);
    std::memcpy(line, text, length);
    line[length] = '\0';
    KUiPetLogRecord_Room& room = window->m_Pads[pad];
    room.m_List.BeginMessage();
    room.m_List.AppendText(line, static_cast<int>(length), 0, 0, 0, 0);
    room.m_List.CommitMessage("");
    if (room.m_List.GetMessageCount() > KWndMessageList::kMaxMessages) room.m_List.TrimMessages();
    // The layout follows the new line and any trimming, so that scrolling to the end works with
    // the pad's current content.
    room.Relayout();
    room.ScrollToEnd();
}

void KUiPetLogRecord::Show() {
    KWndImage::Show();
    // Beside the pick-up filter, or beside the selling filter when that shows.
    int (*const beside[2])(int32_t*) = {&UiCall<UIOP(KUiPetFilterItem, GetRect)>,
                                        &UiCall<UIOP(KUiPetSellItem, GetRect)>};
    const UiWindowId owners[2] = {UiWindowId::KUiPetFilterItem, UiWindowId::KUiPetSellItem};
    // The selling filter is checked second, so its place wins when both windows are visible. A
    // filter at x 100 with width 200 puts the log at x 302, at the same height. With neither
    // visible the position is left alone.
    for (int i = 0; i < 2; ++i) {
        int32_t rect[4] = {0, 0, 0, 0};  // x, y, width, height
        if (UiWindowIsVisible(owners[i]) && beside[i](rect))
            SetPosition(rect[0] + rect[2] + 2, rect[1]);
    }
}

const KUiOperationTable KUiPetLogRecord::kOperations = {
    UiOpEntry<UIOP(KUiPetLogRecord, AddLog)>(
     [](const char* text, int pad) {
         AddLog(text, pad);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiPetLogRecord)
