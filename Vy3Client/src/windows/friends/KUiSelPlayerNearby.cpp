/*
 * Fills a list with the nearby players the core reports and runs one of the scheme's actions on a
 * player. The edit field links the two halves: selecting a row only copies its name there, and an
 * action button reads the name back and looks it up among the rows, so typed names work too.
 * Loading a scheme decides how many action buttons exist. The rows are fetched on opening, on
 * refresh and after an action, and dropped on closing.
 */
#include "windows/friends/KUiSelPlayerNearby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "windows/KUiGameSpace.h"

namespace {

using S = KUiSelPlayerNearby;

// A pointer to member can't name one element of an array, so each button gets its own instance of
// this function for the table.
template <int N>
KWndWindow* ActionButton(S& w) {
    return &w.m_ActionBtns[N];
}

}  // namespace

const KUiControlTable<KUiSelPlayerNearby> KUiSelPlayerNearby::kControls = {
    {"PlayerList", UI_MEMBER(S, m_List), "KWndList3"},
    {"Scroll", UI_MEMBER(S, m_Scroll), "KWndScrollBar"},
    {"Close", UI_MEMBER(S, m_Close), "KWndButton"},
    {"Refresh", UI_MEMBER(S, m_Refresh), "KWndButton"},
    {"InputEdit", UI_MEMBER(S, m_Input), "KWndEdit32"},
    // The action buttons join the window as the scheme's action count says.
    {"ActionBtn_0", &ActionButton<0>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_1", &ActionButton<1>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_2", &ActionButton<2>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_3", &ActionButton<3>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_4", &ActionButton<4>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_5", &ActionButton<5>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_6", &ActionButton<6>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_7", &ActionButton<7>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
    {"ActionBtn_8", &ActionButton<8>, "KWndLabeledButton", nullptr, KUiAttach::LayoutOnly},
};

// The action buttons have no entries here: their number depends on the scheme, so WndProc matches
// them itself.
const KUiHandlerTable<KUiSelPlayerNearby> KUiSelPlayerNearby::kHandlers = {
    {UI_MEMBER(S, m_Close), WND_NOTIFY_CLICK, &S::OnCloseBtn},
    {UI_MEMBER(S, m_Refresh), WND_NOTIFY_CLICK, &S::UpdateData},
    {UI_MEMBER(S, m_Scroll), WND_NOTIFY_SCROLL, &S::OnScroll},
    {UI_MEMBER(S, m_List), WND_NOTIFY_LIST_SELECT, &S::OnSelect},
};

KUiSelPlayerNearby* KUiSelPlayerNearby::OpenWindow() {
    // Must be read before Create(), after which a new window can't be told from an old one; the
    // scroll bar is joined only to a new one.
    const bool made = Existing() == nullptr;
    KUiSelPlayerNearby* window = Create();
    if (!window) return nullptr;
    if (made) window->m_List.SetScrollBar(&window->m_Scroll);
    PlayUiSound(0);
    window->BringToTop();
    window->UpdateData();
    window->Show();
    return window;
}

int KUiSelPlayerNearby::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    if (uMsg == WND_NOTIFY_CLICK)
        for (int n = 0; n < m_nActions; ++n)
            if (uParam == WndToParam(&m_ActionBtns[n])) {
                RunAction(n);
                return 0;
            }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

void KUiSelPlayerNearby::OnSchemeLoaded(IIniFile& ini) {
    int count = 0;
    ini.GetInteger("InterPlayerAction", "Count", 0, &count);
    // A negative count gives no buttons, one above the limit gives kMaxActions.
    m_nActions = std::clamp(count, 0, kMaxActions);
    // Runs over all the slots, not just the used ones, so that a scheme with fewer actions than
    // the last also clears and detaches the surplus buttons.
    for (int n = 0; n < kMaxActions; ++n) {
        Action& action = m_Actions[n];
        action = Action{};
        action.nId = -1;
        KWndLabeledButton& button = m_ActionBtns[n];
        if (n >= m_nActions) {
            button.Detach();
            continue;
        }
        char key[32];
        std::snprintf(key, sizeof(key), "%d_Name", n);
        ini.GetString("InterPlayerAction", key, "", action.szName, sizeof(action.szName));
        action.szName[sizeof(action.szName) - 1] = '\0';
        std::snprintf(key, sizeof(key), "%d_Id", n);
        int id = -1;
        ini.GetInteger("InterPlayerAction", key, -1, &id);
        action.nId = id;
        button.SetLabel(action.szName);
        // A button kept from an earlier scheme is already a child and must not be appended twice.
        if (button.GetParent() != this) AppendChild(&button);
    }
}

void KUiSelPlayerNearby::OnClosing(bool) {
    m_List.SetContent(nullptr, 0, 0, 0);
    m_Players.clear();
}

// Asks the core twice: first without a buffer for the number of players, then with one to fill.
// With no core, no players or no memory the list stays empty.
void KUiSelPlayerNearby::UpdateData() {
    // The list was given the address of the rows, so it is emptied before they go.
    m_List.SetContent(nullptr, 0, 0, 0);
    m_Players.clear();
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return;
    const int count = std::min(CoreQuery::NearbyPlayers(*shell, 0, 0), 1024);
    if (count <= 0) return;
    try {
        m_Players.assign(static_cast<size_t>(count), KUiPlayerEntry{});
    } catch (const std::bad_alloc&) {
        return;
    }
    // The second answer may differ from the first: with room for 12, an answer of 9 keeps 9 rows,
    // 15 keeps 12 and a negative one none.
    const int filled = std::clamp(CoreQuery::NearbyPlayers(*shell, m_Players.data(), count), 0, count);
    m_Players.resize(static_cast<size_t>(filled));
    for (auto& slot : m_Players) slot.ref.szName[sizeof(slot.ref.szName) - 1] = '\0';
    // The name's offset is taken within KUiPlayerRef but applied to whole entries, so ref must
    // stay the first member of KUiPlayerEntry.
    if (!m_Players.empty())
        m_List.SetContent(m_Players.data(), filled, sizeof(KUiPlayerEntry), offsetof(KUiPlayerRef, szName));
}

void KUiSelPlayerNearby::OnSelect(WPARAM, LPARAM index) {
    if (index < 0 || index >= static_cast<LPARAM>(m_Players.size())) return;
    m_Input.SetText(m_Players[static_cast<size_t>(index)].ref.szName);
}

void KUiSelPlayerNearby::RunAction(int n) {
    char name[64] = {};
    m_Input.GetText(name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    // The range of n is tested before m_Actions[n] is read; an action whose id is missing from the
    // scheme has -1 and does nothing.
    if (!name[0] || n < 0 || n >= m_nActions || m_Actions[n].nId < 0) return;
    KUiPlayerRef player{};
    // Exact, case-sensitive match; of equal names the first row wins.
    const auto found = std::find_if(m_Players.begin(), m_Players.end(),
                                    [&](const KUiPlayerEntry& e) { return std::strcmp(e.ref.szName, name) == 0; });
    if (found != m_Players.end()) {
        player = found->ref;
    } else {
        // A name not in the list goes out with index -1, cut to fit; the zeroed struct supplies
        // the terminator.
        std::memcpy(player.szName, name, strnlen(name, sizeof(player.szName) - 1));
        player.nIndex = -1;
    }
    // Gets a local copy, not a row, so it stays valid even if the rows are replaced meanwhile.
    KUiGameSpace::Instance().OnPlayerMenuCommand(&player, m_Actions[n].nId);
    UpdateData();
}

const KUiOperationTable KUiSelPlayerNearby::kOperations = {
    UiOpEntry<UIOP(KUiSelPlayerNearby, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiSelPlayerNearby)
