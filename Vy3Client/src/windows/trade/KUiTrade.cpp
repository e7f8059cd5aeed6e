#include "windows/trade/KUiTrade.h"

#include "app/KGlobals.h"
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

}  // namespace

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
    ReadColors(ini, "InfoText");
    AfterScheme();
}

KUiTrade* KUiTrade::OpenWindow(const char* name) {
    if (!MayOpen()) return nullptr;
    KUiTrade* trade = Create();
    trade->m_OtherItemsBox.SetContainerId(kOtherContainer);
    trade->m_SelfItemsBox.SetContainerId(kOwnContainer);
    trade->Begin(name);
    trade->Refresh(true);
    trade->BringToTop();
    trade->Show();
    return trade;
}

int KUiTrade::OpenWith(intptr_t name, intptr_t) {
    if (OpenWindow(reinterpret_cast<const char*>(name))) return 1;
    SendTrade(OP_CANCEL, 0, 0);
    return 0;
}

void KUiTrade::CloseWindow(bool) {
    KUiTrade* trade = Existing();
    if (!trade) return;
    trade->End();
    KUiSingleton<KUiTrade>::CloseWindow(true);
}

void KUiTrade::Refresh(bool greeting) {
    if (greeting) {
        AddInfoMessage(kGreeting, m_szOtherName);
        m_OtherName.SetText(m_szOtherName);
    }
    if (m_bOtherLocked) {
        m_Info.SetText(kOtherLocked);
        m_Info.SetTextColor(m_LockColor);
        m_Info.SetBorderColor(m_LockBorderColor);
    } else {
        m_Info.SetText(kOtherUnlocked);
        m_Info.SetTextColor(m_UnlockColor);
    }
    m_BtnLock.Enable(!m_bOwnLocked && !m_bMoneyEntry ? 1 : 0);
    m_BtnConfirm.CheckButton(m_bConfirmed);
    if (m_bConfirmed) m_BtnConfirm.Enable(0);
    m_SelfItemsBox.Enable(m_bOwnLocked ? 0 : 1);
    m_EditMoneyBtn.Enable(m_bOwnLocked ? 0 : 1);
}

void KUiTrade::OnLockState(const char* code, int flag) {
    LockEvent(flag);
    if (flag) {
        AddInfoMessage("%s", kLocked);
        return;
    }
    char text[80];
    CopyEventText(text, sizeof(text), code);
    if (text[0]) AddInfoMessage(kCode, text);
}

void KUiTrade::Confirm() {
    if (!g_pCoreShell || m_bConfirmed) return;
    m_bConfirmed = true;
    Refresh(false);
    SendTrade(OP_CONFIRM, m_nOtherMoney, 0);
}

void KUiTrade::Cancel() {
    if (!g_pCoreShell) return;
    SendTrade(OP_CANCEL, 0, 0);
    CloseWindow(true);
}

void KUiTrade::Pulse() {
    PulseCountDown();
    KWndShowAnimate::Pulse();
}

int KUiTrade::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    if (CommonMessage(uMsg, uParam, nParam, g_HeldCounters)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

namespace {

constexpr auto WithTrade = UiWithTradeWindow<KUiTrade>;

}  // namespace

const KUiOperationTable KUiTrade::kOperations = {
    {UIOP(KUiTrade, OnMoneyNotice),
     [](intptr_t a, intptr_t b) {
         return WithTrade([](KUiTrade& t, intptr_t r, intptr_t f) {
             t.OnMoneyNotice(reinterpret_cast<const int32_t*>(r), static_cast<int>(f));
         }, a, b);
     }},
    {UIOP(KUiTrade, OnItemNotice),
     [](intptr_t a, intptr_t b) {
         return WithTrade([](KUiTrade& t, intptr_t n, intptr_t) { t.OnItemNotice(reinterpret_cast<const char*>(n)); },
                          a, b);
     }},
    {UIOP(KUiTrade, OnLockState),
     [](intptr_t a, intptr_t b) {
         return WithTrade([](KUiTrade& t, intptr_t c, intptr_t f) {
             t.OnLockState(reinterpret_cast<const char*>(c), static_cast<int>(f));
         }, a, b);
     }},
    {UIOP(KUiTrade, OnTradeEnd),
     [](intptr_t a, intptr_t b) { return WithTrade([](KUiTrade& t, intptr_t, intptr_t) { t.OnTradeEnd(); }, a, b); }},
    {UIOP(KUiTrade, UpdateOwnRoom),
     [](intptr_t a, intptr_t b) {
         return WithTrade([](KUiTrade& t, intptr_t r, intptr_t f) {
             t.UpdateOwnRoom(reinterpret_cast<const KUiObjectDesc*>(r), static_cast<int>(f));
         }, a, b);
     }},
    {UIOP(KUiTrade, UpdateOtherRoom),
     [](intptr_t a, intptr_t b) {
         return WithTrade([](KUiTrade& t, intptr_t r, intptr_t f) {
             t.UpdateOtherRoom(reinterpret_cast<const KUiObjectDesc*>(r), static_cast<int>(f));
         }, a, b);
     }},
};

UI_DEFINE_WINDOW(KUiTrade)
