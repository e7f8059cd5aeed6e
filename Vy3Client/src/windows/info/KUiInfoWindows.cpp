/*
 * Fills and updates three small windows: a timer bar for an action, the portrait and life of a
 * selected character, and a banner. The timer and the portrait are opened with data from outside,
 * which is stored in the window before it is drawn. From then on the timer waits for its bar to
 * report the end, while the portrait asks the core for the life value on each pulse. The banner
 * takes its layout, colours and times from its scheme and derives its text measures from them.
 */
#include "windows/info/KUiInfoWindows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "windows/KUiRoleNames.h"
#include "platform/ByteReader.h"
#include "ui/UiServices.h"
#include "ui/WndMessage.h"

namespace {
constexpr uint32_t kTicksPerSecond = 18;
}

// ------------------------------------------------------------ progress timer

const KUiControlTable<KUiProcessTimer> KUiProcessTimer::kControls = {
    {"ActionName", UI_MEMBER(KUiProcessTimer, m_ActionName), "KWndText80"},
    {"Progress", UI_MEMBER(KUiProcessTimer, m_Progress), "KWndProgress"},
};
const KUiHandlerTable<KUiProcessTimer> KUiProcessTimer::kHandlers = {};

// The division comes first, so part seconds are dropped: 45 ticks give 2 seconds, or 2000 ms, and
// 17 ticks give 0. Results above INT32_MAX are held at that value.
int KUiProcessTimer::DurationMs(uint32_t ticks) {
    // At most 2^32 / 18 seconds: the product stays inside 64 bits, and the
    // bar takes an int.
    const uint64_t ms = static_cast<uint64_t>(ticks / kTicksPerSecond) * 1000u;
    return static_cast<int>(std::min<uint64_t>(ms, INT32_MAX));
}

// The caller must supply all 60 bytes, as only a null pointer is refused. The fields are read in
// record order: 4 bytes of kind, 4 of ticks, 52 of text. The text goes through a string because
// OpenWindow needs a terminated one.
int KUiProcessTimer::OpenWith(const uint8_t* record) {
    if (!record) return 0;
    plat::ByteReader r(record, kProcessTimerRecordSize);
    const int32_t kind = r.i32();
    const uint32_t ticks = r.u32();
    const std::string text = r.fixedString(kProcessTimerTextSize);
    return OpenWindow(kind, ticks, text.c_str()) ? 1 : 0;
}

KUiProcessTimer* KUiProcessTimer::OpenWindow(int kind, uint32_t ticks, const char* text) {
    KUiProcessTimer* window = Create();
    if (!window) return nullptr;
    window->m_nKind = kind;
    window->m_uTicks = ticks;
    window->m_ActionName.SetText(text ? text : "");
    const int duration = DurationMs(ticks);
    // A duration of 0 leaves the bar standing: the window stays until the
    // world library closes it.
    if (duration > 0) window->m_Progress.StartProgress(duration, false);
    window->UpdateData();
    window->BringToTop();
    window->Show();
    return window;
}

int KUiProcessTimer::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM) {
    // Only the end of this window's own bar closes it, and it is then destroyed. Other messages
    // are answered with 0 and do not reach the base class.
    if (uMsg == WND_NOTIFY_PROGRESS_END && uParam == WndToParam(&m_Progress)) CloseWindow(true);
    return 0;
}

UI_DEFINE_WINDOW(KUiProcessTimer)

// -------------------------------------------------------------- selected NPC

const KUiControlTable<KUiSelectNpc> KUiSelectNpc::kControls = {
    {"RoleFace", UI_MEMBER(KUiSelectNpc, m_RoleFace), "KWndImage"},
    {"Name", UI_MEMBER(KUiSelectNpc, m_Name), "KWndImageTextButton"},
    {"Life", UI_MEMBER(KUiSelectNpc, m_Life), "KWndImageTextButton"},
};
const KUiHandlerTable<KUiSelectNpc> KUiSelectNpc::kHandlers = {};

int KUiSelectNpc::OpenWith(uint32_t id) {
    // The window keeps the server id in an int, bit for bit.
    return OpenWindow(static_cast<int>(id)) ? 1 : 0;
}

KUiSelectNpc* KUiSelectNpc::OpenWindow(int id) {
    KUiSelectNpc* window = Create();
    if (!window) return nullptr;
    // The id must be stored before UpdateData, which uses it for its query.
    window->m_nNpcId = id;
    window->UpdateData();
    window->BringToTop();
    window->Show();
    return window;
}

void KUiSelectNpc::UpdateData() {
    // Zeroed first, so fields the query leaves alone read as empty. The last byte of the name is
    // then forced to 0, because SetText needs a terminated string.
    KUiRoleBasics basics{};
    CoreQuery::PlayerBaseInfo(App().Core(), &basics, m_nNpcId);
    basics.szName[sizeof(basics.szName) - 1] = '\0';
    m_Name.SetText(basics.szName);
    // A null portrait path becomes an empty one, which replaces the face of the character shown
    // before.
    const char* image = GetPortraitImage(basics.byFemale, basics.nPortrait, 1);
    m_RoleFace.SetImage(IMAGE_TYPE_SPRITE, image ? image : "", false);
}

// Clamping keeps the bar and the text within 0 to 100, whatever the core returns. At 0 the window
// hides but keeps its id, and OpenWindow shows it again for the next selection.
void KUiSelectNpc::Pulse() {
    int life = CoreQuery::NpcLifePercent(App().Core(), m_nNpcId, 0);
    life = std::clamp(life, 0, 100);
    m_Life.SetPartValue(life, 100);
    char text[16];
    std::snprintf(text, sizeof(text), "%d%%", life);
    m_Life.SetText(text);
    if (life < 1) Hide();
}

UI_DEFINE_WINDOW(KUiSelectNpc)

// --------------------------------------------------------------- top message

const KUiControlTable<KUiTopMessage> KUiTopMessage::kControls = {};
const KUiHandlerTable<KUiTopMessage> KUiTopMessage::kHandlers = {};

KUiTopMessage* KUiTopMessage::OpenWindow() {
    KUiTopMessage* window = Create();
    if (!window) return nullptr;
    window->m_uOpenedAt = UiElapsedTime();
    window->Show();
    window->BringToTop();
    return window;
}

void KUiTopMessage::OnSchemeLoaded(IIniFile& ini) {
    const auto readInt = [&](const char* key, int fallback) {
        int value = fallback;
        ini.GetInteger("Main", key, fallback, &value);
        return value;
    };
    const auto readColor = [&](const char* key) {
        // A missing colour reads as "0,0,0", so ParseColorText gets a complete triple by default.
        char text[32] = {};
        ini.GetString("Main", key, "0,0,0", text, sizeof(text));
        return ParseColorText(text);
    };
    // Negative times become 0 before the cast; otherwise -1 would turn into 4294967295.
    const auto readTime = [&](const char* key, int fallback) { return static_cast<uint32_t>(std::max(readInt(key, fallback), 0)); };
    m_nIndentH = std::clamp(readInt("IndentH", 0), 0, WND_MAX_SIDE);
    m_nIndentV = std::clamp(readInt("IndentV", 0), 0, WND_MAX_SIDE);
    // Sizes below 8, including a missing key, are raised to 8 before WndClampFont sees them.
    m_nFont = WndClampFont(std::max(readInt("Font", 0), 8), 8);
    m_uTextColor = readColor("TextColor");
    m_uTextBorderColor = readColor("TextBorderColor");
    m_uMaxIdleTime = readTime("MaxIdleTime", 600000);
    m_uShowInterval = readTime("ShowInterval", 30000);
    m_uScrollInterval = readTime("ScrollInterval", 250);
    // The two halves always add up to the font size: 13 gives 7 and 6, 12 gives 6 and 6.
    m_nHalfWidth1 = (m_nFont + 1) / 2;
    m_nHalfWidth2 = m_nFont / 2;
    int width = 0, height = 0;
    GetSize(&width, &height);
    // Relies on the indent read above. A width of 400 with an indent of 10 leaves 380, and indents
    // wider than the window leave 0.
    m_nTextWidth = std::max(width - 2 * m_nIndentH, 0);
}

UI_DEFINE_WINDOW(KUiTopMessage)
