/*
 * Lets the player pick two maps, finds a chain of maps between them and turns that chain into a
 * route for auto-play. Both lists show the same map table, and a selection in either runs the
 * search, which writes the result text, sets the state of the search button and fills m_Route as a
 * side effect of showing the chain. The search button then copies m_Route into a fixed-size
 * record, hands it to the core and switches travel on. The route is therefore prepared at
 * selection time, and the click merely sends it.
 */
#include "windows/map/KUiQueryPath.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"

namespace {

// "Không cho phép tìm xuyên khu vực", "Cho phép tìm xuyên khu vực",
// "Xin sử dụng truyền phù hoặc đến điểm dịch chuyển".
constexpr const char* kNotAllowed = "<c=red>Kh\xAB""ng cho ph\xD0""p t\xD7""m xuy\xAA""n khu v\xF9""c<c>";
// The literals are split after the hex escapes because an escape swallows all hex digits that
// follow: "\xF9c" would be read as one oversized value, not as a byte and the letter c.
constexpr const char* kAllowed = "<c=green>Cho ph\xD0""p t\xD7""m xuy\xAA""n khu v\xF9""c<c>";
constexpr const char* kNoChain =
    "Xin s\xF6"" d\xF4""ng truy\xD2""n ph\xEF"" ho\xC6""c \xAE""\xD5""n \xAE""i\xD3""m d\xDE""ch chuy\xD3""n";

// One less than the 512-byte buffer in ShowChain, which leaves room for the terminator.
constexpr size_t kResultBytes = 511;

// Multiplies in 64 bits and then clamps, so a large value cannot overflow: 100 gives 3200, while
// 67108864 would give 2147483648 and is held at 2147483647.
int32_t ToMapUnits(int v) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} * 32, INT32_MIN, INT32_MAX)); }

}  // namespace

const KUiControlTable<KUiQueryPath> KUiQueryPath::kControls = {
    {"BtnClose", UI_MEMBER(KUiQueryPath, m_Close), "KWndButton"},
    {"TxtInfo", UI_MEMBER(KUiQueryPath, m_Info), "KWndText256"},
    {"TxtResult", UI_MEMBER(KUiQueryPath, m_Result), "KWndText512"},
    {"TxtSearchInfo", UI_MEMBER(KUiQueryPath, m_SearchInfo), "KWndText256"},
    {"ListSrcMap", UI_MEMBER(KUiQueryPath, m_Src), "KScrollMessageListBox"},
    {"ListDestMap", UI_MEMBER(KUiQueryPath, m_Dest), "KScrollMessageListBox"},
    {"BtnSearch", UI_MEMBER(KUiQueryPath, m_Search), "KWndButton"},
};

// Both lists share one handler, so changing either end searches again with the current pair.
const KUiHandlerTable<KUiQueryPath> KUiQueryPath::kHandlers = {
    {UI_MEMBER(KUiQueryPath, m_Search), WND_NOTIFY_CLICK, &KUiQueryPath::OnSearch},
    {UI_MEMBER(KUiQueryPath, m_Close), WND_NOTIFY_CLICK, &KUiQueryPath::OnClose},
    {UI_MEMBER(KUiQueryPath, m_Src), WND_NOTIFY_LIST_SELECT, &KUiQueryPath::SearchSelected},
    {UI_MEMBER(KUiQueryPath, m_Dest), WND_NOTIFY_LIST_SELECT, &KUiQueryPath::SearchSelected},
};

// The table is loaded on construction because OnSchemeLoaded fills the lists from it.
KUiQueryPath::KUiQueryPath() { m_Maps.Load(); }

void KUiQueryPath::OnSchemeLoaded(IIniFile&) {
    if (!m_Maps.Maps().empty()) FillLists();
}

// Both lists get the maps in table order, so a row number is also an index into Maps(). UpdateData
// and SearchSelected depend on this; sorting or filtering a list would break them.
void KUiQueryPath::FillLists() {
    for (KScrollMessageListBox* list : {&m_Src, &m_Dest}) {
        list->List().Clear();
        for (const KQueryPathMap& map : m_Maps.Maps()) {
            list->List().AddOneMessage(map.showName.c_str(), static_cast<int>(map.showName.size()));
            list->List().SetCurSel(0);
        }
    }
}

// Preselects the map the core reports as the start, matching by shown name. Without a match the
// first row is selected.
void KUiQueryPath::UpdateData() {
    KUiMapInfo info{};
    CoreScene::MapInfo(App().Core(), &info, 0);
    // The comparison below reads up to a terminator, so one is forced in case the name fills the
    // whole field.
    info.szName[sizeof(info.szName) - 1] = '\0';
    int index = 0;
    const auto& maps = m_Maps.Maps();
    for (size_t i = 0; i < maps.size(); ++i) {
        if (maps[i].showName == info.szName) {
            index = static_cast<int>(i);
            break;
        }
    }
    m_Src.List().SetCurSel(index);
}

// Encoding rewrites the text in place and returns its new length, so the constant is first copied
// to a writable buffer. The clamp keeps a negative or too large length out of SetText.
void KUiQueryPath::ShowColoured(KWndText& text, const char* coloured) {
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), "%s", coloured);
    const int n = TEncodeText(buffer, static_cast<int>(std::strlen(buffer)));
    text.SetText(buffer, std::clamp(n, 0, static_cast<int>(sizeof(buffer)) - 1));
}

void KUiQueryPath::SearchSelected() {
    m_SearchInfo.SetText("");
    m_Result.SetText("");
    const int s = m_Src.List().GetCurSel(), d = m_Dest.List().GetCurSel();
    // A negative row means that nothing is selected. Equal rows need no travel, so they are
    // refused before the search.
    if (s < 0 || d < 0 || s == d) {
        ShowColoured(m_SearchInfo, kNotAllowed);
        m_Search.Enable(false);
        return;
    }
    const KQueryPathMaps::Result found = m_Maps.Search(s, d);
    if (found.outcome != KQueryPathMaps::Outcome::Found) {
        ShowColoured(m_Result, kNoChain);
        ShowColoured(m_SearchInfo, kNotAllowed);
        m_Search.Enable(false);
        return;
    }
    ShowChain(found.chain);
    // The last map of the chain is the destination; its flag picks the message and the button
    // state.
    const bool canSeek = found.chain.back()->canSeek != 0;
    ShowColoured(m_SearchInfo, canSeek ? kAllowed : kNotAllowed);
    m_Search.Enable(canSeek);
}

// Builds the coloured text first, then the route. Two passable maps A and B give
// "<c=green>A<c><c=green>->B<c>", so an arrow takes the colour of the map it leads to.
void KUiQueryPath::ShowChain(const std::vector<const KQueryPathMap*>& chain) {
    std::string text;
    for (size_t i = 0; i < chain.size(); ++i) {
        text += chain[i]->canSeek ? "<c=green>" : "<c=red>";
        if (i > 0) text += "->";
        text += chain[i]->showName;
        text += "<c>";
    }
    // Must come before the copy, which has room for 511 bytes and a terminator.
    if (text.size() > kResultBytes) text.resize(kResultBytes);
    char buffer[kResultBytes + 1];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    const int n = TEncodeText(buffer, static_cast<int>(text.size()));
    m_Result.SetText(buffer, std::clamp(n, 0, static_cast<int>(kResultBytes)));

    for (size_t i = 0; i < chain.size(); ++i) {
        if (i + 1 == chain.size()) {
            AddRouteStep(*chain[i], chain[i]->endX, chain[i]->endY, 0);
            break;
        }
        // A map before the last is left through the exit to its successor; the last one uses its
        // own end point instead. A pair without an exit adds no step.
        const KQueryPathExit* exit = m_Maps.Exit(chain[i]->key, chain[i + 1]->key);
        if (exit) AddRouteStep(*chain[i], exit->trapX, exit->trapY, i == 0 ? 1 : 0);
    }
}

void KUiQueryPath::AddRouteStep(const KQueryPathMap& map, int x, int y, int start) {
    // A zero in either coordinate counts as no position, so the call leaves the route as it is.
    if (x == 0 || y == 0) return;
    if (!map.canSeek) {
        m_Route.clear();
        App().Core().SetAutoRoute(nullptr);
        return;
    }
    if (start == 1) m_Route.clear();
    // The container is keyed by map id: a second step for the same map is ignored, and iteration
    // runs by ascending id, not in chain order.
    m_Route.emplace(map.mapId, KAutoRouteStep{map.mapId, ToMapUnits(x), ToMapUnits(y), start});
}

void KUiQueryPath::OnSearch() {
    if (!App().HasCore()) return;
    // With no steps, the core's route is dropped and travel is switched off.
    if (m_Route.empty()) {
        App().Core().SetAutoRoute(nullptr);
        App().Core().SetAutoAiOption(kTravel, 0, 0);
        return;
    }
    KAutoRoute route{};
    for (const auto& [id, step] : m_Route) {
        // Stops at the capacity of the fixed array in the record.
        if (route.nCount >= KAutoRoute::MAX_STEPS) break;
        route.steps[route.nCount++] = step;
    }
    // The route is handed over before travel is switched on, so that auto-play starts with the new
    // steps.
    App().Core().SetAutoRoute(&route);
    App().Core().SetAutoAiOption(kTravel, 0, 1);
}

void KUiQueryPath::OnClose() { CloseWindow(false); }

int KUiQueryPath::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiQueryPath)
