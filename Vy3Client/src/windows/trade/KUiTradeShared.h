// What the trade window and the wager window share: both offers (the two
// object grids of containers 18 and 19 and the two money amounts), the money
// entry, putting items in, locking, the count-down before confirming, the
// running log with its scroll buttons, and the UI mode both run.  Each
// window adds its own controls, its refresh and its confirm.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

class KUiTradeBase : public KWndShowAnimate {
public:
    // The window's own texts (encoded, its own format strings).
    struct Texts {
        const char* greeting;       // with the other name
        const char* otherLocked;
        const char* otherUnlocked;
        const char* locked;         // the own offer locked
        const char* code;           // with the code text of the other's lock
        bool unlockClearsBorder;    // the unlocked line drops the border colour
    };
    explicit KUiTradeBase(const Texts& texts) : m_Texts(texts) {}

    static constexpr int kOwnContainer = 18, kOtherContainer = 19;
    static constexpr uint32_t kCountDownMs = 5000;

    KWndText32 m_OtherName;
    KWndObjectMatrix m_OtherItemsBox;
    KWndText32 m_OtherMoney;
    KWndObjectMatrix m_SelfItemsBox;
    KWndText32 m_SelfMoney;
    KWndButton m_EditMoneyBtn;
    KWndText80 m_Info;
    KWndText32 m_TxtWaitTime;
    KWndButton m_BtnLock, m_BtnConfirm, m_BtnClose;
    KWndMessageListBox m_ListOperInfo;
    KWndButton m_BtnUp, m_BtnDown;

    int GetCash() const { return m_nCash; }
    int GetOwnMoney() const { return m_nOwnMoney; }
    int GetOtherMoney() const { return m_nOtherMoney; }
    const char* GetOtherName() const { return m_szOtherName; }
    bool IsMoneyEntryOpen() const { return m_bMoneyEntry; }
    bool IsOwnLocked() const { return m_bOwnLocked; }
    bool IsOtherLocked() const { return m_bOtherLocked; }
    bool IsConfirmed() const { return m_bConfirmed; }
    uint32_t GetCountDownLength() const { return m_uCountDown; }

    // Trade events and container notifications (records from the world
    // library; null ones are dropped).
    void OnMoneyNotice(const int32_t* record, int flag);
    void OnItemNotice(const char* name);
    // A lock event: the own offer (flag non-zero) or the other side's, with
    // the code text the world made of the other's locked offer.
    void OnLockState(const char* code, int flag);
    void UpdateOwnRoom(const KUiObjectDesc* record, int added);
    void UpdateOtherRoom(const KUiObjectDesc* record, int added);

    // Opening: the trade mode begins, the item window opens (or the opening
    // sound plays), the other player's name (a 64-byte buffer, or null) is
    // kept, and the window shows on top.
    void Begin(const char* name);
    // Ends the trade mode and hides the item window (refreshed instead when
    // another mode keeps it open).
    void End();

    // Whether a window of the two may open now (no UI mode in force).
    static bool MayOpen();
    // Cancels the exchange with the server.
    static void SendCancel();

protected:
    // The greeting, the lock line, the lock and money buttons and the own
    // grid; each window adds its own controls.
    virtual void Refresh(bool greeting);
    // Closes this window for good (the class's CloseWindow).
    virtual void CloseSelf() = 0;

    // Cancels the exchange with the server and closes (only with a world
    // shell).
    void Cancel();
    // Reads the three colours of the info line from the scheme section.
    void ReadColors(IIniFile& ini, const char* section);
    // What loading the scheme sets after the layout: confirm disabled, the
    // grids' flags, the name, both money texts, the log cleared.
    void AfterScheme();
    // Appends one line (format is this window's own text) to the log and
    // shows the last line.
    void AddInfoMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The item or code text of an event, bounded and terminated.
    static void CopyEventText(char* out, int size, const char* text);

    void OpenMoneyEntry();
    void OnMoneyInput(int amount);
    void OnObjectClick(WPARAM under, LPARAM clicked);
    void Lock();
    void StartCountDown();
    // cash refresh and count-down, every frame.
    void PulseCountDown();
    void ScrollLog(int delta);
    void ScrollUp() { ScrollLog(-1); }
    void ScrollDown() { ScrollLog(1); }
    // A held scroll button: one line now and then every fifth notification.
    void HeldScroll(WPARAM button, int counters[2]);
    // Routes the notifications both windows handle alike (held scroll
    // buttons, the money entry's answer, grid clicks); true when handled.
    bool CommonMessage(uint32_t uMsg, WPARAM uParam, LPARAM nParam, int counters[2]);

    const Texts& m_Texts;
    int m_nCash = 0;
    int m_nOwnMoney = 0;
    int m_nOtherMoney = 0;
    char m_szOtherName[64] = {};
    uint32_t m_LockColor = 0xFFFFFF, m_LockBorderColor = 0xFFFFFF, m_UnlockColor = 0xFFFFFF;
    int m_nModeId = 0;
    bool m_bMoneyEntry = false;
    bool m_bOwnLocked = false;
    bool m_bOtherLocked = false;
    bool m_bConfirmed = false;
    uint32_t m_uCountDown = 0;
    uint32_t m_uCountDownStart = 0;
};

// Runs an operation of the window list on the open window W; 0 when none.
template <class W, class Run>
int UiWithTradeWindow(Run run) {
    W* window = W::GetWindow();
    if (!window) return 0;
    run(*window);
    return 1;
}

// The operations both windows answer alike (money and item notices, lock
// states, both offers' containers), under the window's own operation ids.
template <class W, UiOp money, UiOp item, UiOp lock, UiOp own, UiOp other>
KUiOperationTable UiExchangeOperations() {
    return {
        UiOpEntry<money>([](const int32_t* record, int flag) {
            return UiWithTradeWindow<W>([&](W& w) { w.OnMoneyNotice(record, flag); });
        }),
        UiOpEntry<item>([](const char* name) {
            return UiWithTradeWindow<W>([&](W& w) { w.OnItemNotice(name); });
        }),
        UiOpEntry<lock>([](const char* code, int flag) {
            return UiWithTradeWindow<W>([&](W& w) { w.OnLockState(code, flag); });
        }),
        UiOpEntry<own>([](const KUiObjectDesc* record, int added) {
            return UiWithTradeWindow<W>([&](W& w) { w.UpdateOwnRoom(record, added); });
        }),
        UiOpEntry<other>([](const KUiObjectDesc* record, int added) {
            return UiWithTradeWindow<W>([&](W& w) { w.UpdateOtherRoom(record, added); });
        }),
    };
}

// The shared operations with the window's own ones after them.
inline KUiOperationTable UiJoinOperations(KUiOperationTable shared, std::initializer_list<KUiOperationEntry> own) {
    shared.insert(shared.end(), own.begin(), own.end());
    return shared;
}

// What the two windows' OpenWindow, OpenWith and CloseWindow share: W is a
// KUiTradeBase on the window pattern.
template <class W>
W* UiOpenExchange(const char* name) {
    if (!KUiTradeBase::MayOpen()) return nullptr;
    W* window = W::Create();
    if (!window) return nullptr;
    window->Begin(name);
    return window;
}
// Opening from a started event: a window that cannot open cancels the
// exchange with the server instead of leaving it open there.
template <class W>
int UiOpenExchangeWith(const char* name) {
    if (W::OpenWindow(name)) return 1;
    KUiTradeBase::SendCancel();
    return 0;
}
template <class W>
void UiCloseExchange() {
    W* window = W::Existing();
    if (!window) return;
    window->End();
    window->KUiSingleton<W>::CloseWindow(true);
}
