/*
 * Fills three tabbed pages of status numbers with what the world library reports and switches
 * between them. Each page asks for its own record by page number and writes the values into its
 * labels by position, so the order of sections, labels and record fields has to agree. The control
 * table is generated from the same section lists. Refreshing covers all three pages, hidden ones
 * included, which is why changing the page only shows and hides and asks for nothing.
 */
#include "windows/status/KUiExStatus.h"

#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "services/UiLifeCycle.h"
#include "windows/status/KUiControlArrays.h"
#include "core/CoreStatusRecords.h"

namespace {

// Asks the values of one page into the zeroed record; false when the world
// has none.
template <class R>
bool QueryPage(R& record, int page) {
    std::memset(&record, 0, sizeof(record));
    return App().HasCore() &&
           CoreQuery::ExStatusAttack(App().Core(), &record, page) != 0;
}

// Fills labels from ints; percent[i] adds '%' to value i.
void SetInts(KWndText32* labels, const int32_t* values, const bool* percent, int count) {
    for (int i = 0; i < count; ++i) labels[i].SetIntText(values[i], percent[i] ? '%' : 0);
}

}  // namespace

// Element i names the layout section of m_Values[i] and also stands for value i of the record and
// entry i of kPercent below. Inserting or moving a name means changing the others in step.
const char* const KUiExStatus_Attack::kSections[kCount] = {
    "AttackPage_PhysicsDmg", "AttackPage_AttackSpeed",    "AttackPage_CastSpeed",     "AttackPage_HurtTime",
    "AttackPage_SlowTime",   "AttackPage_Crit",           "AttackPage_CritDmg",       "AttackPage_MagicCrit",
    "AttackPage_MagicCritDmg", "AttackPage_IgrDefence",   "AttackPage_IgrEarthDef",   "AttackPage_IgrLightingDef",
    "AttackPage_IgrFireDef", "AttackPage_IgrIceDef",
};

void KUiExStatus_Attack::UpdateData() {
    // Values 3, 4 and 9 (hurt time, slow time and ignored defence) are shown as plain numbers, the
    // rest with a percent sign.
    static constexpr bool kPercent[kCount] = {true, true, true, false, false, true, true,
                                              true, true, false, true, true,  true,  true};
    int32_t values[kCount];
    if (QueryPage(values, 0)) SetInts(m_Values, values, kPercent, kCount);
}

const char* const KUiExStatus_Defend::kSections[kCount] = {
    "DefendPage_ReducePhysicsDmg", "DefendPage_ReduceHurtTime",  "DefendPage_ReduceSlowTime",
    "DefendPage_ReduceCrit",       "DefendPage_ReduceCritDmg",   "DefendPage_ReduceMagicCrit",
    "DefendPage_ReduceMagicCritDmg", "DefendPage_ManaShield",
};

void KUiExStatus_Defend::UpdateData() {
    // Only values 1 and 2, the two time reductions, go without a percent sign.
    static constexpr bool kPercent[kCount] = {true, false, false, true, true, true, true, true};
    int32_t values[kCount];
    if (QueryPage(values, 1)) SetInts(m_Values, values, kPercent, kCount);
}

const char* const KUiExStatus_Other::kSections[kCount] = {
    "OtherPage_RunSpeed",          "OtherPage_LifeReplenish",      "OtherPage_ManaReplenish",
    "OtherPage_DamageToMana",      "OtherPage_BonusStrenght",      "OtherPage_BonusDexterity",
    "OtherPage_BonusVitality",     "OtherPage_BonusEnergy",        "OtherPage_OrbStrenghtSmall",
    "OtherPage_OrbDexteritySmall", "OtherPage_OrbVitalitySmall",   "OtherPage_OrbEnergySmall",
    "OtherPage_OrbStrenghtMedium", "OtherPage_OrbDexterityMedium", "OtherPage_OrbVitalityMedium",
    "OtherPage_OrbEnergyMedium",   "OtherPage_OrbStrenghtLarge",   "OtherPage_OrbDexterityLarge",
    "OtherPage_OrbVitalityLarge",  "OtherPage_OrbEnergyLarge",
};

void KUiExStatus_Other::UpdateData() {
    KUiExStatusOther other;
    if (!QueryPage(other, 2)) return;
    // One running index carries on through the three differently sized fields, matching the
    // section list: 4 values, then 4 bonuses, then 12 orb counts. Of the first four only the last,
    // damage to mana, has a percent sign.
    int i = 0;
    for (int v = 0; v < 4; ++v) m_Values[i++].SetIntText(other.nValues[v], v == 3 ? '%' : 0);
    for (uint16_t bonus : other.wBonus) m_Values[i++].SetIntText(bonus);
    for (uint8_t orbs : other.byOrbs) m_Values[i++].SetIntText(orbs);
}

// -------------------------------------------------------------------- window

namespace {

using X = KUiExStatus;

// Builds the table in three steps: the pages, then the labels that name those pages as parent,
// then the buttons, which name none. The number of labels comes from the length of each kSections,
// so m_Values of a page must have at least that many elements.
KUiControlTable<X> MakeControls() {
    const auto attack = &UiPageOf<X, &X::m_Attack>;
    const auto defend = &UiPageOf<X, &X::m_Defend>;
    const auto other = &UiPageOf<X, &X::m_Other>;
    KUiControlTable<X> t = {
        {"AttackPage_Main", attack, "KWndPage"},
        {"DefendPage_Main", defend, "KWndPage"},
        {"OtherPage_Main", other, "KWndPage"},
    };
    UiAddPageElements<X, &X::m_Attack, &KUiExStatus_Attack::m_Values>(t, KUiExStatus_Attack::kSections, "KWndText32");
    UiAddPageElements<X, &X::m_Defend, &KUiExStatus_Defend::m_Values>(t, KUiExStatus_Defend::kSections, "KWndText32");
    UiAddPageElements<X, &X::m_Other, &KUiExStatus_Other::m_Values>(t, KUiExStatus_Other::kSections, "KWndText32");
    const KUiControlTable<X> buttons = {
        {"AttackPage_Btn", UI_MEMBER(X, m_AttackBtn), "KWndButton"},
        {"DefendPage_Btn", UI_MEMBER(X, m_DefendBtn), "KWndButton"},
        {"OtherPage_Btn", UI_MEMBER(X, m_OtherBtn), "KWndButton"},
        {"CloseBtn", UI_MEMBER(X, m_Close), "KWndButton"},
    };
    t.insert(t.end(), buttons.begin(), buttons.end());
    return t;
}

}  // namespace

const KUiControlTable<KUiExStatus> KUiExStatus::kControls = MakeControls();

const KUiHandlerTable<KUiExStatus> KUiExStatus::kHandlers = {
    {UI_MEMBER(X, m_Close), WND_NOTIFY_CLICK, &X::OnClose},
    {UI_MEMBER(X, m_AttackBtn), WND_NOTIFY_CLICK, &X::OnAttack},
    {UI_MEMBER(X, m_DefendBtn), WND_NOTIFY_CLICK, &X::OnDefend},
    {UI_MEMBER(X, m_OtherBtn), WND_NOTIFY_CLICK, &X::OnOther},
};

void KUiExStatus::OnSchemeLoaded(IIniFile&) {
    // Without this reset, loading the scheme again while page 0 is current would make
    // SelectPage(0) return early and leave the pages as the scheme set them.
    m_nCurrentPage = -1;
    SelectPage(0);
    // UiShowOnlyPage unchecks the other tabs but leaves that of the shown page alone, so the first
    // tab is checked here.
    m_AttackBtn.CheckButton(true);
}

void KUiExStatus::UpdateData() {
    m_Attack.UpdateData();
    m_Defend.UpdateData();
    m_Other.UpdateData();
}

// Page 0 is attack, 1 defend and 2 other, the same numbers the pages pass to QueryPage. The two
// arrays must keep that order. The result is 1 even when the page is out of range or already
// current and nothing changes.
int KUiExStatus::SelectPage(int page) {
    if (page == m_nCurrentPage || page < 0 || page > 2) return 1;
    KWndPage* const pages[3] = {&m_Attack, &m_Defend, &m_Other};
    KWndButton* const buttons[3] = {&m_AttackBtn, &m_DefendBtn, &m_OtherBtn};
    UiShowOnlyPage(pages, buttons, 3, page);
    m_nCurrentPage = page;
    return 1;
}

int KUiExStatus::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The window's own handlers go first, so a click on a tab or the close button is dealt with
    // before the general answer to clicks below.
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    // Clicks of other controls are answered 0; page buttons never reach the page set.
    if (uMsg == WND_NOTIFY_CLICK) return 0;
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiExStatus::kOperations = {
    UiOpEntry<UIOP(KUiExStatus, UpdateData)>(
     []() {
         // A hidden or not yet created window is skipped, and the answer is 1 all the same.
         if (KUiExStatus* w = GetIfVisible()) w->UpdateData();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiExStatus)
