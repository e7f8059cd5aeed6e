/*
 * Shows ranking ladders on several pages, each with its own list and ladder buttons. Choosing a
 * ladder clears the shared records, then fills them from a cache file in the temp folder or, if
 * that has none, asks the core for them. Answers arrive through OnRankData, which passes them to
 * the window if it still shows that ladder and appends them to the cache in any case. New records
 * only set a refresh flag, and the next pulse rebuilds the active page's list from them.
 */
#include "windows/info/KUiStrengthRank.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "windows/KUiRoleNames.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "windows/KUiGameSpace.h"

namespace {

using R = KUiStrengthRank;
constexpr int kPages = R::kPages;
constexpr int kLadders = KUiStrRankSubPage::kMaxLadders;

// The path is cut off at 259 characters if the temp folder's name is very long.
std::string CachePath() {
    char path[260];
    std::snprintf(path, sizeof(path), "%s\\%s", App().UiContext().GetTempFolder(), R::kCacheFile);
    return path;
}

// The record's name as a string of at most 31 bytes.
template <size_t N>
std::string Field(const char (&text)[N]) {
    // The last byte of the array is never read, so a name that fills the field without a
    // terminator still gives a bounded string.
    return std::string(text, strnlen(text, N - 1));
}

// --- the control table: per page its picture, list and ladder buttons ------

// The section names, made once and kept for the table.
const std::vector<std::string>& Sections() {
    // The control table keeps c_str() pointers into these strings, so the vector must not change
    // once it is built. Being a local static, it is ready whenever the table's own static
    // initialisation asks for it. The push order per page is fixed: page, page button, header,
    // list, then ladders. AddPageControls relies on it.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (int p = 0; p < kPages; ++p) {
            out.push_back("Page_" + std::to_string(p));
            out.push_back("Btn_Page_" + std::to_string(p));
            out.push_back("ImgHeader_" + std::to_string(p));
            out.push_back("RankList_" + std::to_string(p));
            for (int b = 0; b < kLadders; ++b) out.push_back("Btn_" + std::to_string(p) + "_" + std::to_string(b));
        }
        return out;
    }();
    return names;
}
// Four fixed names plus one per ladder button; this must follow the pushes in Sections().
constexpr size_t kSectionsPerPage = 4 + kLadders;

template <int P>
KWndWindow* Page(R& w) {
    // The table stores plain functions, which cannot carry an index. The page and ladder numbers
    // are therefore template arguments, giving one function per control.
    return &w.m_Pages[P];
}
template <int P>
KWndWindow* PageBtn(R& w) {
    return &w.m_PageBtns[P];
}
template <int P>
KWndWindow* Header(R& w) {
    return &w.m_Pages[P].m_Header;
}
template <int P>
KWndWindow* List(R& w) {
    return &w.m_Pages[P].m_List;
}
template <int P, int B>
KWndWindow* Ladder(R& w) {
    return &w.m_Pages[P].m_Ladders[B];
}

template <int P, int... B>
void AddPageControls(KUiControlTable<R>& t, std::integer_sequence<int, B...>) {
    // Start of this page's block of names: page 0 begins at 0, page 1 at kSectionsPerPage.
    const std::string* s = &Sections()[P * kSectionsPerPage];
    // The page set adds the pages and their buttons itself; a page attaches
    // as many ladder buttons as its scheme names.
    t.push_back({s[0].c_str(), &Page<P>, "KUiStrRankSubPage", nullptr, KUiAttach::LayoutOnly});
    t.push_back({s[1].c_str(), &PageBtn<P>, "KWndButton", nullptr, KUiAttach::LayoutOnly});
    t.push_back({s[2].c_str(), &Header<P>, "KWndImage", &Page<P>});
    t.push_back({s[3].c_str(), &List<P>, "KWndList", &Page<P>});
    (t.push_back({s[4 + B].c_str(), &Ladder<P, B>, "KWndButton", &Page<P>, KUiAttach::LayoutOnly,
                  KUiSection::Optional}),
     ...);
}

KUiControlTable<R> MakeControls() {
    KUiControlTable<R> t;
    const auto ladders = std::make_integer_sequence<int, kLadders>();
    // The page number must be a compile-time constant, hence one call per page. These calls have
    // to agree with kPages, since Sections() holds names for just that many pages.
    AddPageControls<0>(t, ladders);
    AddPageControls<1>(t, ladders);
    AddPageControls<2>(t, ladders);
    t.push_back({"BtnClose", UI_MEMBER(R, m_Close), "KWndButton"});
    return t;
}

}  // namespace

// Large values in units of 100000000 ("ức") and 10000 ("vạn").
std::string FormatBigNumber(int value) {
    // Values below 10000, negative ones included, are printed plainly. 120000 becomes 12 of the
    // smaller unit, and 123456 becomes 12 of it followed by 3456.
    constexpr int kYi = 100000000, kWan = 10000;
    char text[64];
    if (value < kWan) {
        std::snprintf(text, sizeof(text), "%d", value);
    } else if (value < kYi) {
        if (value % kWan == 0) std::snprintf(text, sizeof(text), "%dv\xB9n", value / kWan);
        else std::snprintf(text, sizeof(text), "%dv\xB9n%d", value / kWan, value % kWan);
    } else {
        // 250000000 gives 2 large units and 5000 small ones. A rest below 10000 is left out here,
        // so 100000005 shows as 1 large unit.
        const int rest = value % kYi;
        if (rest < kWan) std::snprintf(text, sizeof(text), "%d\xF8\x63", value / kYi);
        else if (rest % kWan == 0) std::snprintf(text, sizeof(text), "%d\xF8\x63%dv\xB9n", value / kYi, rest / kWan);
        else std::snprintf(text, sizeof(text), "%d\xF8\x63%dv\xB9n%d", value / kYi, rest / kWan, rest % kWan);
    }
    return text;
}

// ------------------------------------------------------------------ a page

void KUiStrRankSubPage::LoadLadders(IIniFile& ini, int n) {
    char section[32];
    std::snprintf(section, sizeof(section), "Page_%d", n);
    int count = 0;
    ini.GetInteger(section, "LadderCount", 0, &count);
    // Clamped because it bounds the loops over the fixed arrays m_Ladders and m_LadderIds.
    m_nLadders = std::clamp(count, 0, kMaxLadders);
    for (int b = 0; b < kMaxLadders; ++b) {
        KWndButton& button = m_Ladders[b];
        m_LadderIds[b] = 0;
        if (b >= m_nLadders) {
            // Buttons beyond the count are detached, so a reload with a scheme that has fewer
            // ladders leaves none behind.
            button.Detach();
            continue;
        }
        std::snprintf(section, sizeof(section), "Btn_%d_%d", n, b);
        ini.GetInteger(section, "LadderID", 0, &m_LadderIds[b]);
        // A reload finds the button already attached, and the test keeps it from being appended
        // twice.
        if (button.GetParent() != this) AppendChild(&button);
    }
    // Despite its key, "DefaultID" is used as a button index, not as a ladder id: 1 selects the
    // second button.
    m_nSelected = 0;
    if (m_nLadders > 0) {
        std::snprintf(section, sizeof(section), "RankList_%d", n);
        ini.GetInteger(section, "DefaultID", 0, &m_nSelected);
        // A default beyond the buttons takes the first.
        if (m_nSelected < 0 || m_nSelected >= m_nLadders) m_nSelected = 0;
    }
}

void KUiStrRankSubPage::Show() {
    KWndPage::Show();
    KUiStrengthRank* owner = KUiStrengthRank::Existing();
    // While the scheme loads, the owner is quiet and showing a page must not read or request a
    // ladder.
    if (!owner || owner->m_bQuiet || m_nLadders <= 0 || m_nSelected < 0) return;
    m_List.ClearItems();
    // The list stays empty for now. Its rows come later, when Pulse calls UpdateData.
    owner->LoadLadder(m_LadderIds[m_nSelected]);
    m_Ladders[m_nSelected].CheckButton(true);
}

void KUiStrRankSubPage::OnLadderClick(int clicked) {
    // A click on the ladder already chosen loads nothing, but the check marks are still set again
    // below so that exactly one button is checked.
    if (clicked != m_nSelected) {
        m_List.ClearItems();
        if (KUiStrengthRank* owner = KUiStrengthRank::Existing()) owner->LoadLadder(m_LadderIds[clicked]);
        m_nSelected = clicked;
    }
    for (int b = 0; b < m_nLadders; ++b) m_Ladders[b].CheckButton(b == clicked);
}

// Rebuilds the whole list from the owner's records. The row key starts at 1 and doubles as the
// rank, so the records must be held in ranking order.
void KUiStrRankSubPage::UpdateData() {
    m_List.ClearItems();
    const KUiStrengthRank* owner = KUiStrengthRank::Existing();
    if (!owner) return;
    const int ladder = owner->GetShownLadder();
    int key = 1;
    char text[32];
    for (const KRankRecord& r : owner->GetRanks()) {
        std::snprintf(text, sizeof(text), "%d", key);
        m_List.SetItem(key, 0, text, 0xFFFFFFFFu);
        m_List.SetItem(key, 1, Field(r.szName).c_str(), 0xFFFFFFFFu);
        // Ladder 0 fills only the rank and name columns.
        if (ladder != 0) {
            std::snprintf(text, sizeof(text), "%d", r.byValueA);
            m_List.SetItem(key, 2, text, 0xFFFFFFFFu);
            // Below the number ladders the second small value is a class
            // (255: none, an empty column).
            if (ladder >= KUiStrengthRank::kNumberLadders) std::snprintf(text, sizeof(text), "%d", r.byValueB);
            else std::snprintf(text, sizeof(text), "%s", GetFactionName(r.byValueB));
            m_List.SetItem(key, 3, text, 0xFFFFFFFFu);
            std::snprintf(text, sizeof(text), "%d", static_cast<int>(r.nValueB));
            m_List.SetItem(key, 4, text, 0xFFFFFFFFu);
            m_List.SetItem(key, 5, FormatBigNumber(r.nValueA).c_str(), 0xFFFFFFFFu);
            std::string extra = Field(r.szName2);
            // Only ladders below kNumberLadders get the dashes; in the others an empty second name
            // stays blank.
            if (extra.empty() && ladder < KUiStrengthRank::kNumberLadders) extra = "---";
            m_List.SetItem(key, 6, extra.c_str(), 0xFFFFFFFFu);
        }
        ++key;
    }
}

// Offers the player menu for the clicked row, using the name in column 1. Ladders from
// kNumberLadders upwards have no menu.
void KUiStrRankSubPage::OnRowRightClick(int key) {
    const KUiStrengthRank* owner = KUiStrengthRank::Existing();
    if (!owner || owner->GetShownLadder() >= KUiStrengthRank::kNumberLadders) return;
    char name[32] = {};
    if (m_List.GetItemText(key, 1, name, sizeof(name)) <= 0 || !name[0]) return;
    KUiPlayerRef player{};
    int kind = 0;
    iCoreShell* shell = App().CoreOrNull();
    if (!shell || !shell->FindNpcByName(name, &player, &kind) || kind != 1) {
        // The lookup may have written something before it failed or found another kind, so the
        // reference is started afresh. It then carries just the name and an index of -1. Copying
        // at most size - 1 bytes into the zeroed field keeps it terminated.
        player = KUiPlayerRef{};
        std::memcpy(player.szName, name, std::min(sizeof(player.szName) - 1, std::strlen(name)));
        player.nIndex = -1;
    }
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    KUiGameSpace::Instance().PopupPlayerMenu(&player, x, y, 0);
}

int KUiStrRankSubPage::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK)
        for (int b = 0; b < m_nLadders; ++b)
            if (uParam == WndToParam(&m_Ladders[b])) {
                OnLadderClick(b);
                return 0;
            }
    if (uMsg == WND_NOTIFY_LIST_RCLICK && uParam == WndToParam(&m_List)) {
        OnRowRightClick(static_cast<int>(nParam));
        return 0;
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// ---------------------------------------------------------------- the window

const KUiControlTable<KUiStrengthRank> KUiStrengthRank::kControls = MakeControls();

const KUiHandlerTable<KUiStrengthRank> KUiStrengthRank::kHandlers = {};

KUiStrengthRank::KUiStrengthRank() = default;

void KUiStrengthRank::OnSchemeLoaded(IIniFile& ini) {
    ini.GetInteger("Main", "IndexCount", 3, &m_nIndexCount);
    m_nIndexCount = std::clamp(m_nIndexCount, 0, 0xFFFF);
    // The ladders must be loaded before pages are shown and before ResetRequestTimes, which reads
    // their ids.
    for (int p = 0; p < kPages; ++p) m_Pages[p].LoadLadders(ini, p);
    // Scheme loading shows pages; the ladder is shown when the window opens.
    m_bQuiet = true;
    // The pages are added on the first load only; a later load shows the active page again.
    if (GetPageCount() == 0) {
        for (int p = 0; p < kPages; ++p) AddPage(&m_Pages[p], &m_PageBtns[p]);
    } else if (KWndPage* active = GetActivePage()) {
        active->Show();
        active->SetActive(true);
    }
    m_bQuiet = false;
    m_Close.BringToTop();
    // An existing table is kept, so a reload does not cancel the waiting time between requests.
    if (m_RequestTimes.empty()) ResetRequestTimes();
}

// One slot per ladder the scheme can show: the index count, or more when a
// button names a higher ladder.
void KUiStrengthRank::ResetRequestTimes() {
    // With an index count of 3 and a button for ladder 10, 10 slots are made. A slot of 0 means
    // the ladder has not been requested yet.
    int slots = m_nIndexCount;
    for (const KUiStrRankSubPage& page : m_Pages)
        for (int b = 0; b < page.GetLadderCount(); ++b) slots = std::max(slots, page.GetLadderId(b));
    m_RequestTimes.assign(static_cast<size_t>(std::min(slots, 0xFFFF)), 0);
}

KUiStrengthRank* KUiStrengthRank::OpenAndRefresh() {
    KUiStrengthRank* window = Create();
    if (!window) return nullptr;
    PlayUiSound(0);
    window->BringToTop();
    window->Show();
    window->m_Ranks.clear();
    // Has to come before the page is shown below, because that can lead to RequestLadder, and an
    // old time would hold the request back.
    window->ResetRequestTimes();
    if (KWndPage* page = window->GetActivePage()) page->Show();
    return window;
}

void KUiStrengthRank::Forget() {
    for (KUiStrRankSubPage& page : m_Pages) page.m_List.ClearItems();
    m_Ranks.clear();
    // With no ladder shown, a late answer for a real ladder no longer matches in OnRankData and
    // goes only to the cache.
    m_nShownLadder = 0;
}

void KUiStrengthRank::CloseWindow(bool destroy) {
    if (KUiStrengthRank* window = Existing()) window->Forget();
    KUiSingleton<KUiStrengthRank>::CloseWindow(destroy);
}

int KUiStrengthRank::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // Every key press is consumed here, though only Escape has an effect.
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_ESCAPE) CloseWindow(false);
        return 1;
    }
    if (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_Close)) {
        CloseWindow(false);
        return 0;
    }
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

void KUiStrengthRank::Pulse() {
    // Many AddRank calls between two pulses cost one rebuild of the list. The flag is cleared
    // first, so a refresh asked for during UpdateData is kept for the next pulse.
    if (!m_bRefresh) return;
    m_bRefresh = false;
    if (KWndPage* page = GetActivePage()) page->UpdateData();
}

void KUiStrengthRank::AddRank(const KRankRecord& record) {
    // A record without a name counts as empty and is skipped, so it takes no rank number.
    if (!record.szName[0]) return;
    m_Ranks.push_back(record);
    m_bRefresh = true;
}

void KUiStrengthRank::LoadLadder(int id) {
    m_Ranks.clear();
    // Set before the request, since OnRankData compares each answer with this id.
    m_nShownLadder = id;
    if (!ReadCachedLadder(id)) RequestLadder(id);
}

// Returns false when the file, the section or a positive count is missing, which makes LoadLadder
// ask the core. Once the count is positive the result is true, even if no record could be read.
bool KUiStrengthRank::ReadCachedLadder(int id) {
    KHeldIni cache(g_OpenIniFile(CachePath().c_str(), 1, 0));
    IIniFile* ini = cache.Get();
    if (!ini) return false;
    char section[16];
    std::snprintf(section, sizeof(section), "%d", id);
    if (!ini->IsSectionExist(section)) return false;
    int count = 0;
    ini->GetInteger(section, "Count", 0, &count);
    if (count <= 0) return false;
    // Read up to the first record that is missing or unreadable: the file
    // bounds the work, whatever its count says.
    char key[16];
    for (int n = 1; n <= count; ++n) {
        KRankRecord record{};
        std::snprintf(key, sizeof(key), "%d", n);
        if (!ini->GetStruct(section, key, &record, sizeof(record))) break;
        AddRank(record);
    }
    // Set even when no record was added, so the page is still rebuilt.
    m_bRefresh = true;
    return true;
}

void KUiStrengthRank::RequestLadder(int id) {
    iCoreShell* shell = App().CoreOrNull();
    // Ids start at 1 and use slot id - 1, so 0 and ids beyond the table are refused.
    if (!shell || id < 1 || id > static_cast<int>(m_RequestTimes.size())) return;
    uint32_t& last = m_RequestTimes[static_cast<size_t>(id - 1)];
    const uint32_t now = UiGetCurrentTime();
    // Unsigned subtraction gives the right gap across a clock wrap: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (last != 0 && now - last < kRequestGapMs) return;
    // 0 is reserved for "not requested", so a clock reading of 0 is stored as 1.
    last = now ? now : 1;
    CoreAction::Send57(*shell, id, 0);
}

// Works without a window as well: the cache is updated either way, and a ladder opened later can
// be read from it.
void KUiStrengthRank::OnRankData(const KRankRecord* records, int ladder, int count) {
    if (!records || count <= 0) return;
    count = std::min(count, RANK_LIST_ENTRIES);
    KUiStrengthRank* window = Existing();
    if (window && window->GetActivePage() && ladder == window->m_nShownLadder)
        for (int i = 0; i < count; ++i) window->AddRank(records[i]);

    const std::string path = CachePath();
    IIniFile* opened = g_OpenIniFile(path.c_str(), 1, 0);
    // With no cache file yet, an empty ini object is created and the Save below writes it out.
    KHeldIni cache(opened ? opened : g_CreateIniFile());
    IIniFile* ini = cache.Get();
    if (!ini) return;
    char section[16], key[16];
    std::snprintf(section, sizeof(section), "%d", ladder);
    int old = 0;
    ini->GetInteger(section, "Count", 0, &old);
    // A count that cannot grow any further starts the ladder afresh.
    if (old < 0 || old > INT_MAX - count) {
        ini->EraseSection(section);
        old = 0;
    }
    // Answers are appended. With 10 records stored and 5 arriving, Count becomes 15 and the new
    // keys are 11 to 15, matching the 1-based reading in ReadCachedLadder.
    ini->WriteInteger(section, "Count", old + count);
    for (int i = 0; i < count; ++i) {
        std::snprintf(key, sizeof(key), "%d", old + i + 1);
        ini->WriteStruct(section, key, &records[i], sizeof(KRankRecord));
    }
    // Until this call the changes are only in the ini object, while ReadCachedLadder opens the
    // file anew each time.
    ini->Save(path.c_str());
}

void KUiStrengthRank::DeleteCache() { g_DeleteFile(CachePath().c_str()); }

const KUiOperationTable KUiStrengthRank::kOperations = {
    // (records, ladder << 16 | record count)
    UiOpEntry<UIOP(KUiStrengthRank, OnRankData)>(
     [](const KRankRecord* records, uint32_t ladderAndCount) {
         // The ladder sits in the upper 16 bits and the count in the lower ones: 0x0003000A is
         // ladder 3 with 10 records.
         OnRankData(records, static_cast<int>(ladderAndCount >> 16), static_cast<int>(ladderAndCount & 0xFFFF));
         return 1;
     }),
    UiOpEntry<UIOP(KUiStrengthRank, DeleteCache)>([] {
        DeleteCache();
        return 1;
    }),
};

UI_DEFINE_WINDOW(KUiStrengthRank)
