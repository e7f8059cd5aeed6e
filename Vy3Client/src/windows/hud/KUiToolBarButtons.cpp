/*
 * Supplies the buttons a tool bar scheme can name and registers a creator for each under its class
 * name. ToolBarButtons_Refresh updates a whole bar while g_pRefresh points at a set of records, so
 * that buttons wanting the same record share one question to the world library. Value buttons
 * compare what they read with what they last showed and touch their text and bar only on a change.
 * Command buttons are one template, driven by constant descriptions of what a click does, which
 * hot key the tip names and which motion checks the button. The life, mana, stamina and experience
 * buttons also share the g_ShowNumbers switch.
 */
#include "windows/hud/KUiToolBarButtons.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

#include "context/KAppContext.h"
#include "ui/KWndClassRegistry.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "platform/CRuntime.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"
#include "ui/widgets/KWndToolBar.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/hud/KUiToolsControlBar.h"
#include "services/KUiSysMsg.h"

// Must keep as many names as kButtonClasses below; the assertion after that table compares only
// the counts, so a changed name has to be changed in both by hand.
const char* const g_GameToolBarClasses[28] = {
    "GameWorld_DateTime", "Player_Name",     "Player_Life",     "Player_Mana",     "Player_Stamina",
    "Player_Exp",         "Player_Level",    "Player_WorldSort", "Player_Status",  "Player_Items",
    "Player_Skills",      "Player_LiveSkills", "Player_Team",   "Player_Sit",      "Player_Run",
    "Player_Horse",       "Player_Exchange", "Player_PK",       "Player_AutoPlay", "Player_Faction",
    "Player_Mission",     "Player_Friend",   "Player_Help",     "Player_System",   "Player_IBShop",
    "Player_PetName",     "Player_PetLife",  "Player_PetLevel",
};

namespace {

// Life, mana, stamina and experience; the partner's life has a switch of its
// own that nothing changes.
bool g_ShowNumbers = true;
constexpr bool kShowPartnerNumbers = true;

constexpr const char* kShowNumbersCommand = "Switch([[showplayernumber]])";
// "Kinh nghiệm %lld/%lld".
constexpr const char* kExperienceTip = "Kinh nghi\xD6m %lld/%lld";
// "Khu vực không thể sử dụng chức năng này!".
constexpr const char* kNoFactionHere =
    "Khu v\xF9" "c kh\xABng th\xD3 s\xF6 d\xF4ng ch\xF8" "c n\xA8ng n\xB5y!";

// The records asked during one refresh of a bar (ToolBarButtons_Refresh):
// each is asked of the world library once, when a button first wants it.
struct KRefreshRecords {
    // The flags tell a record already asked for from one that is still zero. partnerFound keeps
    // the answer itself, so that "no partner" is also remembered and not asked again in the same
    // refresh.
    bool hasVitals = false, hasBasics = false, hasPartner = false;
    bool partnerFound = false;
    KUiRoleVitals vitals{};
    KUiRoleBasics basics{};
    KUiPartnerInfo partner{};
};
// Null outside a refresh. Inside one it points at a local of ToolBarButtons_Refresh, so it must
// not be kept past that call.
KRefreshRecords* g_pRefresh = nullptr;

KUiRoleVitals AskVitals() {
    // Zeroed first, so that fields the world library does not fill read as 0.
    KUiRoleVitals vitals{};
    CoreQuery::PlayerRuntimeAttrib(App().Core(), &vitals, 0);
    return vitals;
}

KUiRoleBasics AskBasics() {
    KUiRoleBasics basics{};
    CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0);
    // Ends the name inside its array, since the buttons use it as a C string.
    basics.szName[sizeof(basics.szName) - 1] = '\0';
    return basics;
}

bool AskPartner(KUiPartnerInfo& partner) {
    // Cleared before asking, so that a failed query does not leave an earlier partner's values in
    // the caller's record.
    partner = {};
    if (!App().HasCore() || !CoreQuery::PartnerInfo(App().Core(), &partner, 0))
        return false;
    partner.szName[sizeof(partner.szName) - 1] = '\0';
    return true;
}

// A record asked once in a refresh (`has` and `kept` are its place in the
// refresh's records), or asked now outside one.
template <class Record, bool KRefreshRecords::*has, Record KRefreshRecords::*kept>
Record QueryOnce(Record (*ask)()) {
    // The first button of a refresh to want the record fills it and later ones get a copy: with
    // life, mana and stamina on one bar, the vitals are asked for once, not three times. With no
    // refresh running, as on a plain click, each call asks anew.
    KRefreshRecords* r = g_pRefresh;
    if (!r) return ask();
    if (!(r->*has)) r->*kept = ask();
    r->*has = true;
    return r->*kept;
}

KUiRoleVitals QueryVitals() {
    return QueryOnce<KUiRoleVitals, &KRefreshRecords::hasVitals, &KRefreshRecords::vitals>(AskVitals);
}

KUiRoleBasics QueryBasics() {
    return QueryOnce<KUiRoleBasics, &KRefreshRecords::hasBasics, &KRefreshRecords::basics>(AskBasics);
}

// The partner record; false when the world library has no partner.
bool QueryPartner(KUiPartnerInfo& partner) {
    KRefreshRecords* r = g_pRefresh;
    if (!r) return AskPartner(partner);
    // The flag is set whether or not a partner was found, so the other partner buttons do not
    // repeat a failed query.
    if (!r->hasPartner) r->partnerFound = AskPartner(r->partner);
    r->hasPartner = true;
    partner = r->partner;
    return r->partnerFound;
}

// The name of the hot key bound to the command line, or null.
const char* HotKeyOf(const char* command) {
    if (!command) return nullptr;
    // A negative index means that no hot key is bound to this command line.
    const int index = Shortcut_FindCommand(command);
    return index < 0 ? nullptr : Shortcut_GetKeyText(index);
}

// A value shown as a bar of current / maximum and, while numbers are shown,
// as "current/maximum".
void ShowFraction(KWndImageTextButton& button, int current, int maximum, bool numbers) {
    // Negative values count as 0, in the bar and the text alike: -5 of 100 shows as 0/100.
    current = std::max(current, 0);
    maximum = std::max(maximum, 0);
    button.SetPartValue(current, maximum);
    if (numbers) button.SetFractionText(current, maximum, '/');
    else button.SetText("");
}

// --- value buttons ----------------------------------------------------------------

// A button that shows values of the world library: it remembers the values
// its text and bar were last made from, so that a tick that reads the same
// ones formats and sets nothing.
template <class Values>
class KValueButton : public KWndImageTextButton {
public:
    int Init(IIniFile* ini, const char* section) override {
        // Init puts the scheme's text back on the button. Without forgetting the shown state, an
        // unchanged value would match m_Shown and the scheme's text would stay.
        m_bShown = false;  // the scheme's text
        return KWndImageTextButton::Init(ini, section);
    }

protected:
    // Whether the button must show `values` (they are not what it shows);
    // they are remembered as shown.
    bool MustShow(const Values& values) {
        // A caller that gets true must set its text and bar at once, because the values already
        // count as shown. While there is no presentation m_bShown stays false, so the next update
        // sets them again even if they are equal.
        if (m_bShown && values == m_Shown) return false;
        m_Shown = values;
        // Texts are set only while there is a presentation to measure them.
        m_bShown = UiRepresent() != nullptr;
        return true;
    }

private:
    // Has no meaning until m_bShown is set: a real value of 0 equals the default and would
    // otherwise never be shown.
    Values m_Shown{};
    bool m_bShown = false;
};

// A fraction's values: current, maximum, and whether numbers are shown.
using KFraction = std::tuple<int, int, bool>;

enum class Vital { Life, Mana, Stamina };

template <Vital V>
class KPlayerVitalButton : public KValueButton<KFraction> {
public:
    WND_PAINTS_AS(KPlayerVitalButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerVitalButton)
    void UpdateData() override {
        const KUiRoleVitals v = QueryVitals();
        // Stamina is the default, replaced below for life and mana. The number switch is part of
        // the compared values, so flipping it redraws the button even when the vital itself stands
        // still.
        KFraction shown{v.nStamina, v.nMaxStamina, g_ShowNumbers};
        if constexpr (V == Vital::Life) shown = {v.nLife, v.nMaxLife, g_ShowNumbers};
        else if constexpr (V == Vital::Mana) shown = {v.nMana, v.nMaxMana, g_ShowNumbers};
        if (MustShow(shown)) ShowFraction(*this, std::get<0>(shown), std::get<1>(shown), g_ShowNumbers);
    }
    void OnButtonClick() override {
        RunUiScript(kShowNumbersCommand);
        // Updates right after the script, so that a change it made to the number switch shows
        // without waiting for the next tick.
        UpdateData();
    }
};

// Shows experience from the values KUiPlayerBar caches and does not ask the world library itself,
// so it changes only after that bar's vitals step has run. While the bar does not exist, the
// button keeps what it shows.
class KPlayerExpButton : public KWndImageTextButton {
public:
    WND_PAINTS_AS(KPlayerExpButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerExpButton)
    void UpdateData() override {
        int64_t needed = 0, span = 0, current = 0;
        if (!KUiPlayerBar::GetExperience(&needed, &span, &current)) return;
        // Shown already (the text and the bar are all made from these).
        const Shown shown{needed, span, current, g_ShowNumbers};
        if (m_bShown && shown == m_Shown) return;
        m_Shown = shown;
        m_bShown = true;
        // A span of 0 would divide by zero and counts as a full 100%. Otherwise, with a span of
        // 1000, 400 needed and 100 current, the result is (1000 - 400 + 100) * 100 / 1000 = 70%,
        // shown as "70.000%".
        float percent = 100.0f;
        if (span != 0)
            percent = static_cast<float>(static_cast<double>(span - needed + current) * 100.0 / static_cast<double>(span));
        if (g_ShowNumbers) {
            char text[64];
            std::snprintf(text, sizeof(text), "%0.3f%%", static_cast<double>(percent));
            SetText(text);
        } else {
            SetText("");
        }
        // The bar takes whole percents, cut toward zero and held to -100..100, so 70.9 fills 70
        // parts of 100. The text above shows the percentage without that limit.
        SetPartValue(static_cast<int>(std::clamp(percent, -100.0f, 100.0f)), 100);
    }
    void OnButtonClick() override {
        RunUiScript(kShowNumbersCommand);
        UpdateData();
    }
    int GetToolTipText(char* buffer, int size) override {
        int64_t needed = 0, current = 0;
        if (!buffer || size <= 0 || !KUiPlayerBar::GetExperience(&needed, nullptr, &current)) return 0;
        char text[96];
        const int length = std::snprintf(text, sizeof(text), kExperienceTip, static_cast<long long>(current),
                                         static_cast<long long>(needed));
        // Only the characters are copied, without a terminator, so a text exactly as long as the
        // buffer still fits. The caller has to go by the returned length.
        if (length <= 0 || length > size) return 0;
        std::memcpy(buffer, text, static_cast<size_t>(length));
        return length;
    }

private:
    struct Shown {
        int64_t needed, span, current;
        bool numbers;
        // Compares all four members, so a change of the number switch alone also redraws the
        // button.
        bool operator==(const Shown&) const = default;
    };
    Shown m_Shown{};
    bool m_bShown = false;
};

using KNameText = std::array<char, sizeof(KUiRoleBasics::szName)>;

class KPlayerNameButton : public KValueButton<KNameText> {
public:
    WND_PAINTS_AS(KPlayerNameButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerNameButton)
    void UpdateData() override {
        KNameText name;
        // The whole array is copied and compared, including the bytes after the terminator.
        // AskBasics has ended the name, so it can go to SetText as it is.
        std::memcpy(name.data(), QueryBasics().szName, name.size());
        if (MustShow(name)) SetText(name.data());
    }
};

class KPlayerLevelButton : public KValueButton<int> {
public:
    WND_PAINTS_AS(KPlayerLevelButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerLevelButton)
    void UpdateData() override {
        // The level comes from the fight record, which is not among the records of a refresh, so
        // this button asks for it on each update.
        KUiRoleCombat combat{};
        CoreQuery::PlayerFightInfo(App().Core(), &combat, 0);
        if (MustShow(combat.nLevel)) SetIntText(combat.nLevel);
    }
};

class KPlayerRankButton : public KValueButton<int> {
public:
    WND_PAINTS_AS(KPlayerRankButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerRankButton)
    void UpdateData() override {
        // Comes from the same basics record as the name, so a bar with both buttons asks for it
        // once in a refresh.
        const int rank = QueryBasics().nRankPlace;
        if (MustShow(rank)) SetIntText(rank);
    }
    void OnButtonClick() override { UiOpen<UiWindowId::KUiStrengthRank>(); }
};

enum class PartnerValue { Name, Life, Level };

template <PartnerValue V>
class KPartnerButton : public KWndImageTextButton {
public:
    WND_PAINTS_AS(KPartnerButton, KWndButton)
    WND_TELLS_CHANGES(KPartnerButton)
    void UpdateData() override {
        KUiPartnerInfo partner;
        // Without a partner the button keeps its present text and bar. With one, they are set on
        // each update, as nothing is compared here.
        if (!QueryPartner(partner)) return;
        if constexpr (V == PartnerValue::Name) SetText(partner.szName);
        else if constexpr (V == PartnerValue::Life) ShowFraction(*this, partner.nLife, partner.nMaxLife, kShowPartnerNumbers);
        else SetIntText(partner.nLevel);
    }
};


// --- command buttons --------------------------------------------------------------

// What a command button does: the command-script line it runs (or its own
// action), the command whose hot key its tip names, and the motion state
// that checks it.
struct KCommandButtonKind {
    const char* command;        // run when clicked; null: `action`
    void (*action)();           // never null (DoNothing for a button that only shows)
    const char* hotKeyCommand;  // null: no hot key
    uint8_t motion;             // 0: never checked
};

template <const KCommandButtonKind& K>
class KCommandButton : public KWndButton {
public:
    WND_PAINTS_AS(KCommandButton, KWndButton)
    WND_TELLS_CHANGES(KCommandButton)
    void UpdateData() override {
        // The check follows the motion the world library reports, not the click: a sit button
        // pressed while sitting is refused stays unchecked. Kinds with motion 0 never touch their
        // check state.
        if (K.motion) CheckButton((QueryVitals().byMotion & 0xFF) == K.motion);
    }
    void OnButtonClick() override {
        // The command line wins when a kind has both, and the action is called without a test, so
        // a kind with no command must give one.
        if (K.command) RunUiScript(K.command);
        else K.action();
    }
    const char* GetHotKeyText() override { return HotKeyOf(K.hotKeyCommand); }
};

void ToggleTaskNote() {
    if (UiWindowIsVisible(UiWindowId::KUiTaskNote)) UiWindowClose(UiWindowId::KUiTaskNote, false);
    else UiOpen<UiWindowId::KUiTaskNote>();
}

void OpenGuildUnlessBarred() {
    if (!App().HasCore()) return;
    // A non-zero answer bars the guild window here and shows the message in its place; zero lets
    // it open.
    if (CoreQuery::FactionCheck(App().Core(), 0, 0)) {
        UiShowSystemMessage(kNoFactionHere, 0, 0, 1);
        return;
    }
    UiOpen<UiWindowId::KUiGuildManager>();
}

void OpenItemMall() {
    // The click is ignored while a mode is set in the mask, while the market window is visible, or
    // without a world library.
    if (App().UiContext().GetModeMask() || UiWindowIsVisible(UiWindowId::KUiMarket) || !App().HasCore()) return;
    CoreAction::OpenShop(App().Core(), "Hot", 0);
}

void PopupPkMenu() { KUiToolsControlBar::PopupPkMenu(); }
void DoNothing() {}

// These descriptions are template arguments by reference, so they need static storage, and each
// one makes a button class of its own. The command appears twice because the click and the hot key
// lookup are set separately.
constexpr KCommandButtonKind kItems{"Open([[items]])", nullptr, "Open([[items]])", 0};
constexpr KCommandButtonKind kSkills{"Open([[skills]])", nullptr, "Open([[skills]])", 0};
constexpr KCommandButtonKind kTeam{"Open([[team]])", nullptr, "Open([[team]])", 0};
// With no hot key command, HotKeyOf gets null and the button has no key text.
constexpr KCommandButtonKind kFaction{nullptr, &OpenGuildUnlessBarred, nullptr, 0};
constexpr KCommandButtonKind kMission{nullptr, &ToggleTaskNote, nullptr, 0};
constexpr KCommandButtonKind kFriend{"Open([[friend]])", nullptr, "Open([[friend]])", 0};
constexpr KCommandButtonKind kHelp{"Open([[help]])", nullptr, "Open([[help]])", 0};
constexpr KCommandButtonKind kSystem{"Open([[system]])", nullptr, "Open([[system]])", 0};
// For the three motion kinds the click only runs the script; the check mark follows on a later
// update, once the reported motion matches.
constexpr KCommandButtonKind kSit{"Switch([[sit]])", nullptr, "Switch([[sit]])", ROLE_MOTION_SIT};
constexpr KCommandButtonKind kRun{"Switch([[run]])", nullptr, "Switch([[run]])", ROLE_MOTION_RUN};
constexpr KCommandButtonKind kHorse{"Switch([[horse]])", nullptr, "Switch([[horse]])", ROLE_MOTION_RIDE};
constexpr KCommandButtonKind kExchange{"Switch([[trade]])", nullptr, "Switch([[trade]])", 0};
// A click opens the menu, while the key text is the one bound to the switch command: the two need
// not do the same thing.
constexpr KCommandButtonKind kPk{nullptr, &PopupPkMenu, "Switch([[pk]])", 0};
constexpr KCommandButtonKind kAutoPlay{nullptr, &DoNothing, nullptr, 0};
constexpr KCommandButtonKind kItemMall{nullptr, &OpenItemMall, nullptr, 0};

// The status button shows the tools bar's male or female picture.
constexpr KCommandButtonKind kStatusKind{"Open([[status]])", nullptr, "Open([[status]])", 0};
// Replaces the inherited UpdateData, which would do nothing for this kind because its motion is 0.
// Click and hot key text still come from KCommandButton.
class KPlayerStatusButton : public KCommandButton<kStatusKind> {
public:
    WND_PAINTS_AS(KPlayerStatusButton, KWndButton)
    WND_TELLS_CHANGES(KPlayerStatusButton)
    void UpdateData() override {
        const int male = CoreQuery::PlayerIsMale(App().Core(), 0, 0);
        const char* image = KUiToolsControlBar::GetStatusImage(male != 0);
        // Set again only when it changes: setting starts the picture over
        // (and the button would be painted again every frame).
        if (!m_bImageSet || std::strcmp(m_Image.name, image) != 0)
            m_bImageSet = SetImage(IMAGE_TYPE_SPRITE, image, false) != 0;
        SetFrame(1);
    }

private:
    // Stays false when SetImage returns 0, so the picture is tried again on the next update even
    // if the name already matches.
    bool m_bImageSet = false;
};

// --- the clock ------------------------------------------------------------------

class KGameClockButton : public KWndLabeledButton {
public:
    WND_PAINTS_AS(KGameClockButton, KWndLabeledButton)
    WND_TELLS_CHANGES(KGameClockButton)
    KGameClockButton() : m_uLastSwitch(UiGetCurrentTime()) {}
    int Init(IIniFile* ini, const char* section) override {
        // Forces the time to be written again over the scheme's label, even within the second last
        // shown.
        m_bTimeShown = false;  // the scheme's label
        return KWndLabeledButton::Init(ini, section);
    }
    void UpdateData() override {
        // In time mode the label is brought up to date on each update; in ping mode it is left
        // alone until the mode ends.
        if (m_bPingMode == 0) ShowDateTime();
        if (UiTimerElapsed(kSwitchPeriod, m_uLastSwitch)) {
            if (m_bPingMode) {
                // Only the mode changes here. The ping text stays until the next update writes the
                // time, or until the hover case below does so at once.
                m_bPingMode = 0;
            } else {
                char text[32];
                // The ping is read once on entering the mode and stands unchanged for the whole
                // period.
                std::snprintf(text, sizeof(text), "Ping: %d", App().Core().GetPing());
                SetLabel(text);
                m_bPingMode = 1;
                // The label no longer holds the time. Without this, going back within the same
                // second, as when the mouse is already over the button, would find m_TimeShown
                // equal and leave the ping text standing.
                m_bTimeShown = false;
            }
            m_uLastSwitch = UiGetCurrentTime();
        }
        // Hovering holds the clock on the time: each update restarts the timer, so the ping can
        // return only a full period after the mouse has left.
        if (IsOver()) {
            if (m_bPingMode) ShowDateTime();
            m_bPingMode = 0;
            m_uLastSwitch = UiGetCurrentTime();
        }
    }

private:
    static constexpr uint32_t kSwitchPeriod = 5000;
    void ShowDateTime() {
        // A world library that does not answer leaves the label as it is.
        int64_t now = 0;
        if (!App().HasCore() || !CoreQuery::Time64(App().Core(), &now, 0)) return;
        // The label shows this second already.
        if (m_bTimeShown && now == m_TimeShown) return;
        const time_t when = static_cast<time_t>(now);
        tm local{};
        // A time that cannot be converted leaves the label and m_TimeShown as they were, so the
        // next update tries again.
        if (!plat::LocalTime(when, &local)) return;
        char text[64];
        // tm_mon counts from 0 and tm_year from 1900: a tm_mon of 0 and a tm_year of 100 print as
        // 01/2000.
        std::snprintf(text, sizeof(text), "%02d:%02d - %02d/%02d/%d", local.tm_hour, local.tm_min, local.tm_mday,
                      local.tm_mon + 1, local.tm_year + 1900);
        SetLabel(text);
        m_TimeShown = now;
        m_bTimeShown = true;
    }
    uint8_t m_bPingMode = 0;
    bool m_bTimeShown = false;
    int64_t m_TimeShown = 0;
    uint32_t m_uLastSwitch;
};

// Gives each button class a plain function with the signature of WndClassCreator, so that the
// table can hold its address.
template <class T>
KWndWindow* Create() {
    return new T;
}

struct ButtonClass {
    const char* name;
    WndClassCreator create;
};

// Ties each class name to its creator. Two names may share one class, as Player_Skills and
// Player_LiveSkills do. A new button needs an entry here and its name in g_GameToolBarClasses.
constexpr ButtonClass kButtonClasses[] = {
    {"GameWorld_DateTime", &Create<KGameClockButton>},
    {"Player_Name", &Create<KPlayerNameButton>},
    {"Player_Life", &Create<KPlayerVitalButton<Vital::Life>>},
    {"Player_Mana", &Create<KPlayerVitalButton<Vital::Mana>>},
    {"Player_Stamina", &Create<KPlayerVitalButton<Vital::Stamina>>},
    {"Player_Exp", &Create<KPlayerExpButton>},
    {"Player_Level", &Create<KPlayerLevelButton>},
    {"Player_WorldSort", &Create<KPlayerRankButton>},
    {"Player_Status", &Create<KPlayerStatusButton>},
    {"Player_Items", &Create<KCommandButton<kItems>>},
    {"Player_Skills", &Create<KCommandButton<kSkills>>},
    {"Player_LiveSkills", &Create<KCommandButton<kSkills>>},
    {"Player_Team", &Create<KCommandButton<kTeam>>},
    {"Player_Sit", &Create<KCommandButton<kSit>>},
    {"Player_Run", &Create<KCommandButton<kRun>>},
    {"Player_Horse", &Create<KCommandButton<kHorse>>},
    {"Player_Exchange", &Create<KCommandButton<kExchange>>},
    {"Player_PK", &Create<KCommandButton<kPk>>},
    {"Player_AutoPlay", &Create<KCommandButton<kAutoPlay>>},
    {"Player_Faction", &Create<KCommandButton<kFaction>>},
    {"Player_Mission", &Create<KCommandButton<kMission>>},
    {"Player_Friend", &Create<KCommandButton<kFriend>>},
    {"Player_Help", &Create<KCommandButton<kHelp>>},
    {"Player_System", &Create<KCommandButton<kSystem>>},
    {"Player_IBShop", &Create<KCommandButton<kItemMall>>},
    {"Player_PetName", &Create<KPartnerButton<PartnerValue::Name>>},
    {"Player_PetLife", &Create<KPartnerButton<PartnerValue::Life>>},
    {"Player_PetLevel", &Create<KPartnerButton<PartnerValue::Level>>},
};
static_assert(std::size(kButtonClasses) == std::size(g_GameToolBarClasses));

}  // namespace

// Has to run before a window can be created from one of these names through the registry. A name
// longer than szClassName would be cut and registered in its short form.
void RegisterToolBarButtonClasses() {
    for (const ButtonClass& c : kButtonClasses) {
        TWndClassInfo info{};
        std::snprintf(info.szClassName, sizeof(info.szClassName), "%s", c.name);
        info.pCreator = c.create;
        GetWindowClassRegistry().RegisterWindowClass(info);
    }
}

// The records live only for this call, so each refresh starts with fresh values. The previous
// pointer is put back rather than cleared, so that a refresh started inside another one leaves the
// outer records in use.
void ToolBarButtons_Refresh(KWndToolBar& bar) {
    KRefreshRecords records;
    KRefreshRecords* const outer = g_pRefresh;
    g_pRefresh = &records;
    bar.UpdateData();
    g_pRefresh = outer;
}

// Redraws nothing itself: the buttons notice the new switch on their next UpdateData, because it
// is among the values they compare.
void ToolBarButtons_ToggleShowNumbers() { g_ShowNumbers = !g_ShowNumbers; }
bool ToolBarButtons_ShowNumbers() { return g_ShowNumbers; }
