/*
 * Runs the plain trade of items and money between two players, adding only its texts, its control
 * tables and its confirm step to KUiTradeBase. Locking, money entry, cancelling and log scrolling
 * go to handlers that are not defined here but inherited. Confirm is the one step with a state of
 * its own: it sets m_bConfirmed, refreshes the window and sends the agreement.
 */
#include "windows/trade/KUiTrade.h"

#include "context/KAppContext.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"

namespace {

// "Giao dịch với <c=red>%s <c>"
const char kGreeting[] = "Giao d\xDE" "ch v\xEDi <c=red>%s <c>";
// "Đối phương đã khóa."
const char kOtherLocked[] = "\xA7\xE8i ph\xAD\xACng \xAE\xB7 kh\xE3" "a.";
// "Đối phương chưa khóa."
const char kOtherUnlocked[] = "\xA7\xE8i ph\xAD\xACng ch\xAD" "a kh\xE3" "a.";
// "<c=red>Đã khóa giao dịch.<c>"
const char kLocked[] = "<c=red>\xA7\xB7 kh\xE3" "a giao d\xDE" "ch.<c>";
// "Mã giao dịch: <c=green>%s<c>"
const char kCode[] = "M\xB7 giao d\xDE" "ch: <c=green>%s<c>";

// Held-button counters of the log's up and down buttons.
int g_HeldCounters[2] = {0, 0};

// The entries are matched by position, so their order must follow KUiTradeBase::Texts.
const KUiTradeBase::Texts kTexts = {kGreeting, kOtherLocked, kOtherUnlocked, kLocked, kCode, false};

}  // namespace

KUiTrade::KUiTrade() : KUiTradeBase(kTexts) {}

const KUiControlTable<KUiTrade> KUiTrade::kControls = {
    {"OtherName", UI_MEMBER(KUiTrade, m_OtherName), "KWndText32"},
    {"OtherItemsBox", UI_MEMBER(KUiTrade, m_OtherItemsBox), "KWndObjectMatrix"},
    {"OtherMoney", UI_MEMBER(KUiTrade, m_OtherMoney), "KWndText32"},
    {"SelfItemsBox", UI_MEMBER(KUiTrade, m_SelfItemsBox), "KWndObjectMatrix"},
    {"SelfMoney", UI_MEMBER(KUiTrade, m_SelfMoney), "KWndText32"},
    {"EditMoneyBtn", UI_MEMBER(KUiTrade, m_EditMoneyBtn), "KWndButton"},
    {"InfoText", UI_MEMBER(KUiTrade, m_Info), "KWndText80"},
    {"TxtWaitTime", UI_MEMBER(KUiTrade, m_TxtWaitTime), "KWndText32"},
    {"BtnLock", UI_MEMBER(KUiTrade, m_BtnLock), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiTrade, m_BtnConfirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiTrade, m_BtnCancel), "KWndButton"},
    {"BtnLookIP", UI_MEMBER(KUiTrade, m_BtnLookIP), "KWndButton"},
    {"BtnLookEquipments", UI_MEMBER(KUiTrade, m_BtnLookEquipments), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiTrade, m_BtnClose), "KWndButton"},
    {"ListOperInfo", UI_MEMBER(KUiTrade, m_ListOperInfo), "KWndMessageListBox"},
    {"BtnUp", UI_MEMBER(KUiTrade, m_BtnUp), "KWndButton"},
    {"BtnDown", UI_MEMBER(KUiTrade, m_BtnDown), "KWndButton"},
};

const KUiHandlerTable<KUiTrade> KUiTrade::kHandlers = {
    {UI_MEMBER(KUiTrade, m_EditMoneyBtn), WND_NOTIFY_CLICK, &KUiTrade::OpenMoneyEntry},
    {UI_MEMBER(KUiTrade, m_BtnLock), WND_NOTIFY_CLICK, &KUiTrade::Lock},
    {UI_MEMBER(KUiTrade, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiTrade::Confirm},
    {UI_MEMBER(KUiTrade, m_BtnCancel), WND_NOTIFY_CLICK, &KUiTrade::Cancel},
    {UI_MEMBER(KUiTrade, m_BtnClose), WND_NOTIFY_CLICK, &KUiTrade::Cancel},
    {UI_MEMBER(KUiTrade, m_BtnLookIP), WND_NOTIFY_CLICK, &KUiTrade::Nothing},
    {UI_MEMBER(KUiTrade, m_BtnLookEquipments), WND_NOTIFY_CLICK, &KUiTrade::Nothing},
    {UI_MEMBER(KUiTrade, m_BtnUp), WND_NOTIFY_CLICK, &KUiTrade::ScrollUp},
    {UI_MEMBER(KUiTrade, m_BtnDown), WND_NOTIFY_CLICK, &KUiTrade::ScrollDown},
};

void KUiTrade::OnSchemeLoaded(IIniFile& ini) {
    // The section name must be the one that kControls gives m_Info; the wager window uses TxtInfo
    // for the same control.
    ReadColors(ini, "InfoText");
    AfterScheme();
}

void KUiTrade::Confirm() {
    // A second click after confirming sends nothing, as m_bConfirmed is still set.
    if (!App().HasCore() || m_bConfirmed) return;
    // Set before Refresh so that the redrawn window already counts as confirmed.
    m_bConfirmed = true;
    Refresh(false);
    // Sends the other side's money as this window holds it. The second argument is where the wager
    // window puts the chosen hand; a trade passes 0.
    App().Core().ConfirmTrade(m_nOtherMoney, 0);
}

void KUiTrade::Pulse() {
    // The countdown is advanced here and the base class's Pulse still has to follow, since this
    // override replaces it.
    PulseCountDown();
    KWndShowAnimate::Pulse();
}

int KUiTrade::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    // Gets only what the handler table did not take. The counters are this file's own, so the
    // wager window's scroll buttons do not disturb them.
    if (CommonMessage(uMsg, uParam, nParam, g_HeldCounters)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

// Joins the shared exchange operations with the one that ends a trade.
const KUiOperationTable KUiTrade::kOperations = UiJoinOperations(
    UiExchangeOperations<KUiTrade, UIOP(KUiTrade, OnMoneyNotice), UIOP(KUiTrade, OnItemNotice),
                         UIOP(KUiTrade, OnLockState), UIOP(KUiTrade, UpdateOwnRoom), UIOP(KUiTrade, UpdateOtherRoom)>(),
    {UiOpEntry<UIOP(KUiTrade, OnTradeEnd)>(
        []() { return UiWithTradeWindow<KUiTrade>([](KUiTrade& t) { t.OnTradeEnd(); }); })});

UI_DEFINE_WINDOW(KUiTrade)
