// Two small modal dialogs that ask for a number.  The split dialog asks how
// many pieces to take off a stack of items and sends the split request
// itself; the money box asks for an amount of money in units of 10000 and
// answers the window that opened it (WND_NOTIFY_RESULT with the opener's
// parameter and the amount, or -1 when cancelled).  Numbers typed beyond
// their range are clamped and written back.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiSplitItem : public KWndImage, public KUiSingleton<KUiSplitItem> {
public:
    UI_WINDOW_MEMBERS(KUiSplitItem, "SplitItem.ini", 1);

    // Offers to take 0..most pieces off the item's stack; null for a null
    // record.
    static KUiSplitItem* OpenWindow(const KUiObjectDesc* record, int most);
    static int OpenWith(const KUiObjectDesc* record, int most) { return OpenWindow(record, most) ? 1 : 0; }

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Show() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    int GetMost() const { return m_nMost; }
    const KUiObjectDesc& GetRecord() const { return m_Record; }

    KWndScrollBar m_ScrollBar;
    KWndWindow m_SrcBox, m_DestBox;
    KWndEdit32 m_Quantity;
    KWndButton m_BtnConfirm, m_BtnCancel;

private:
    void OnEdited();
    void OnScrolled();
    void OnConfirm();
    void DrawStack(KWndWindow& area, int count, const KObjectIconStyle& style);

    KUiObjectDesc m_Record{};
    int m_nMost = 0;
    int m_nFont = 12;
    uint32_t m_uColor = 0;
    bool m_bSyncing = false;
};

class KUiGetMoney : public KWndImage, public KUiSingleton<KUiGetMoney> {
public:
    UI_WINDOW_MEMBERS(KUiGetMoney, "GetMoney.ini", 1);

    // Asks for an amount up to limit (money; entered in units of 10000),
    // starting at initial units; the answer goes to target with parameter.
    // The box is placed at the anchor control.
    static KUiGetMoney* OpenWindow(int initial, int64_t limit, KWndWindow* target, WPARAM parameter,
                                   KWndWindow* anchor);
    static void CloseWindow(bool destroy);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    int GetLimitUnits() const { return m_nLimit; }

    KWndEdit32 m_Input;
    KWndButton m_BtnOk, m_BtnCancel;

private:
    void Clamp();
    void Answer(bool ok);

    int m_nLimit = 0;
    KUiAnswerTarget m_Target;
    bool m_bSyncing = false;
};
