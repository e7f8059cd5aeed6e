/*
 * Plays a hand game for stakes on top of the exchange that KUiTradeBase runs. A hand button stores
 * the player's choice, Confirm fixes it and sends it, and OnResult shows the other hand and closes
 * the round. m_bConfirmed divides the two phases: while it is set no hand can be chosen or
 * confirmed, and while it is clear a result is ignored. After a draw the stakes stay in place; any
 * other result empties them from the window.
 */
#include "windows/trade/KUiGambling.h"

#include "context/KAppContext.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"

namespace {

// "Đàm luận với <c=red>%s <c>"
const char kGreeting[] = "\xA7\xB5m lu\xCBn v\xEDi <c=red>%s <c>";
// "Đối phương đã khóa, kiểm tra thật kỹ trước khi xác nhận!"
const char kOtherLocked[] = "\xA7\xE8i ph\xAD\xACng \xAE\xB7 kh\xE3" "a, ki\xD3m tra th\xCBt k\xFC tr\xAD\xED" "c khi x\xB8"
                            "c nh\xCBn!";
// "Đối phương chưa khóa."
const char kOtherUnlocked[] = "\xA7\xE8i ph\xAD\xACng ch\xAD" "a kh\xE3" "a.";
// "<c=red>Đã khóa.<c>"
const char kLocked[] = "<c=red>\xA7\xB7 kh\xE3" "a.<c>";
// "Mã đàm luận: <c=green>%s<c>"
const char kCode[] = "M\xB7 \xAE\xB5m lu\xCBn: <c=green>%s<c>";
// "Chờ đối phương chọn."
const char kWaitHand[] = "Ch\xEA \xAE\xE8i ph\xAD\xACng ch\xE4n.";
// "Kết quả: <c=cyan>HòA<c>", "... <c=green>THắNG<c>", "... <c=red>THUA<c>"
const char kDraw[] = "K\xD5t qu\xB6: <c=cyan>H\xDF" "A<c>";
// A hex escape swallows every hex digit after it, which is why the texts above break the literal
// before an a, c or A. Here the N ends the escape by itself.
const char kWon[] = "K\xD5t qu\xB6: <c=green>TH\xBENG<c>";
const char kLost[] = "K\xD5t qu\xB6: <c=red>THUA<c>";

// Held-button counts handed to CommonMessage; they belong to the file and not to the window, so
// they outlive a closed one.
int g_HeldCounters[2] = {0, 0};

const KUiTradeBase::Texts kTexts = {kGreeting, kOtherLocked, kOtherUnlocked, kLocked, kCode, true};

}  // namespace

KUiGambling::KUiGambling() : KUiTradeBase(kTexts) {}

const KUiControlTable<KUiGambling> KUiGambling::kControls = {
    {"OtherName", UI_MEMBER(KUiGambling, m_OtherName), "KWndText32"},
    {"OtherItemsBox", UI_MEMBER(KUiGambling, m_OtherItemsBox), "KWndObjectMatrix"},
    {"OtherMoney", UI_MEMBER(KUiGambling, m_OtherMoney), "KWndText32"},
    {"OtherChoiceImage", UI_MEMBER(KUiGambling, m_OtherChoiceImage), "KWndImage"},
    {"SelfChoiceImage", UI_MEMBER(KUiGambling, m_SelfChoiceImage), "KWndImage"},
    {"BtnForfex", UI_MEMBER(KUiGambling, m_BtnForfex), "KWndButton"},
    {"BtnCloth", UI_MEMBER(KUiGambling, m_BtnCloth), "KWndButton"},
    {"BtnStone", UI_MEMBER(KUiGambling, m_BtnStone), "KWndButton"},
    {"SelfItemsBox", UI_MEMBER(KUiGambling, m_SelfItemsBox), "KWndObjectMatrix"},
    {"SelfMoney", UI_MEMBER(KUiGambling, m_SelfMoney), "KWndText32"},
    {"EditMoneyBtn", UI_MEMBER(KUiGambling, m_EditMoneyBtn), "KWndButton"},
    {"TxtInfo", UI_MEMBER(KUiGambling, m_Info), "KWndText80"},
    {"TxtWaitTime", UI_MEMBER(KUiGambling, m_TxtWaitTime), "KWndText32"},
    {"BtnLock", UI_MEMBER(KUiGambling, m_BtnLock), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiGambling, m_BtnConfirm), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiGambling, m_BtnClose), "KWndButton"},
    {"ListOperInfo", UI_MEMBER(KUiGambling, m_ListOperInfo), "KWndMessageListBox"},
    {"BtnUp", UI_MEMBER(KUiGambling, m_BtnUp), "KWndButton"},
    {"BtnDown", UI_MEMBER(KUiGambling, m_BtnDown), "KWndButton"},
};

const KUiHandlerTable<KUiGambling> KUiGambling::kHandlers = {
    {UI_MEMBER(KUiGambling, m_EditMoneyBtn), WND_NOTIFY_CLICK, &KUiGambling::OpenMoneyEntry},
    {UI_MEMBER(KUiGambling, m_BtnLock), WND_NOTIFY_CLICK, &KUiGambling::Lock},
    {UI_MEMBER(KUiGambling, m_BtnForfex), WND_NOTIFY_CLICK, &KUiGambling::ChooseScissors},
    {UI_MEMBER(KUiGambling, m_BtnStone), WND_NOTIFY_CLICK, &KUiGambling::ChooseRock},
    {UI_MEMBER(KUiGambling, m_BtnCloth), WND_NOTIFY_CLICK, &KUiGambling::ChoosePaper},
    {UI_MEMBER(KUiGambling, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiGambling::Confirm},
    {UI_MEMBER(KUiGambling, m_BtnClose), WND_NOTIFY_CLICK, &KUiGambling::Cancel},
    {UI_MEMBER(KUiGambling, m_BtnUp), WND_NOTIFY_CLICK, &KUiGambling::ScrollUp},
    {UI_MEMBER(KUiGambling, m_BtnDown), WND_NOTIFY_CLICK, &KUiGambling::ScrollDown},
};

void KUiGambling::OnSchemeLoaded(IIniFile& ini) {
    ReadColors(ini, "TxtInfo");
    AfterScheme();
    // Both pictures are set again from the stored hands, so a scheme loaded in the middle of a
    // round does not lose them.
    m_SelfChoiceImage.SetFrame(m_nOwnHand);
    m_OtherChoiceImage.SetFrame(m_nOtherHand);
}

void KUiGambling::Refresh(bool greeting) {
    KUiTradeBase::Refresh(greeting);
    m_BtnLock.CheckButton(m_bOwnLocked);
    // The hand buttons follow m_bConfirmed, so callers must change that flag before they call
    // Refresh.
    for (KWndButton* hand : {&m_BtnForfex, &m_BtnCloth, &m_BtnStone}) hand->Enable(m_bConfirmed ? 0 : 1);
    m_OtherChoiceImage.SetFrame(m_nOtherHand);
}

void KUiGambling::ChooseHand(int hand) {
    if (!App().HasCore() || m_bConfirmed) return;
    // The other side's hand from the last round is taken off the screen as soon as a new choice is
    // made. The own choice may still change until Confirm.
    m_nOtherHand = NO_HAND;
    m_nOwnHand = hand;
    m_SelfChoiceImage.SetFrame(m_nOwnHand);
    m_OtherChoiceImage.SetFrame(NO_HAND);
}

void KUiGambling::Confirm() {
    if (!App().HasCore() || m_bConfirmed) return;
    // Only 0 to 2 are hands that can be sent. With NO_HAND, which is 3, the button is unchecked
    // again and the round stays open.
    if (m_nOwnHand < HAND_SCISSORS || m_nOwnHand > HAND_PAPER) {
        m_BtnConfirm.CheckButton(false);
        return;
    }
    m_bConfirmed = true;
    m_nOtherHand = NO_HAND;
    Refresh(false);
    // Written after Refresh so that the waiting line is the last text put into m_Info.
    m_Info.SetText(kWaitHand);
    m_Info.SetTextColor(m_UnlockColor);
    m_Info.SetBorderColor(0);
    // The other side's stake, as this window holds it, goes out together with the chosen hand.
    App().Core().ConfirmTrade(m_nOtherMoney, m_nOwnHand);
}

void KUiGambling::OnResult(int otherHand, int result) {
    if (!m_bConfirmed) return;
    // NO_HAND is let through as a valid frame; a value outside 0 to 3, such as -1 or 7, is turned
    // into it.
    m_nOtherHand = otherHand >= HAND_SCISSORS && otherHand <= NO_HAND ? otherHand : NO_HAND;
    // Cleared before Refresh, which then enables the hand buttons for another round.
    m_bOwnLocked = m_bOtherLocked = m_bConfirmed = false;
    m_uCountDown = 0;
    m_BtnConfirm.Enable(0);
    Refresh(false);
    if (result == 0) {
        AddInfoMessage("%s", kDraw);
        return;
    }
    // Reached for every result but a draw. 1 reports a win and 2 a loss; another value still
    // clears the stakes but adds no message.
    m_nOwnMoney = m_nOtherMoney = 0;
    m_SelfMoney.SetMoneyText(0, "");
    m_OtherMoney.SetMoneyText(0, "");
    m_SelfItemsBox.Clear();
    m_OtherItemsBox.Clear();
    if (result == 1) AddInfoMessage("%s", kWon);
    else if (result == 2) AddInfoMessage("%s", kLost);
}

void KUiGambling::Pulse() {
    PulseCountDown();
    KWndShowAnimate::Pulse();
}

int KUiGambling::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // The window's own buttons come first, then the messages shared with the trade window, and
    // only what both leave goes to the base class.
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    if (CommonMessage(uMsg, uParam, nParam, g_HeldCounters)) return 0;
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}

// The five exchange operations come from the shared template; only the result and the end of the
// wager are added here.
const KUiOperationTable KUiGambling::kOperations = UiJoinOperations(
    UiExchangeOperations<KUiGambling, UIOP(KUiGambling, OnMoneyNotice), UIOP(KUiGambling, OnItemNotice),
                         UIOP(KUiGambling, OnLockState), UIOP(KUiGambling, UpdateOwnRoom),
                         UIOP(KUiGambling, UpdateOtherRoom)>(),
    {
        UiOpEntry<UIOP(KUiGambling, OnResult)>([](int hand, int result) {
            return UiWithTradeWindow<KUiGambling>([&](KUiGambling& w) { w.OnResult(hand, result); });
        }),
        UiOpEntry<UIOP(KUiGambling, OnWagerEnd)>(
            []() { return UiWithTradeWindow<KUiGambling>([](KUiGambling& w) { w.OnWagerEnd(); }); }),
    });

UI_DEFINE_WINDOW(KUiGambling)
