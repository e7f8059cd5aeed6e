// The storage window that a storage keeper opens: the stored money and up to
// four pages of stored items (the storage itself and three extension pages
// that must be rented first).  Items move by picking them up and putting
// them down or by a right click, money through the amount box; a page can be
// sorted, and the lock buttons lead to the security lock.  While it is open
// the storage mode is in force.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndProgress.h"
#include "windows/KUiWindowPattern.h"

class KUiStoreBox : public KWndShowAnimate, public KUiSingleton<KUiStoreBox> {
public:
    UI_WINDOW_MEMBERS(KUiStoreBox, "StoreBox.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kPages = 4;

    KUiStoreBox();
    static KUiStoreBox* OpenWindow();
    // Sends the storage-closed notice and ends the storage mode, then hides
    // or destroys the window.
    static void CloseWindow(bool destroy);
    static void Refresh();

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // A container change of places 6 and 14..16 (null: everything again).
    void UpdateRoom(const KUiObjectDesc* record, bool added);
    // The page was rented: its overlay goes when it is shown.
    void OnPageRented(int page);
    void ShowMessage(const char* text);
    void SelectPage(int page);

    int GetPage() const { return m_nPage; }
    bool IsSorting() const { return m_bSorting; }
    KWndObjectMatrix& Grid(int page) { return m_Grids[page]; }

    KWndText32 m_Money;
    KWndButton m_BtnLock, m_BtnUnLock, m_BtnGetMoney, m_BtnClose;
    KWndObjectMatrix m_Grids[kPages];
    KWndButton m_BtnPage[kPages];
    KWndButton m_BtnRent, m_BtnSort, m_BtnSaveMoney;
    KWndShadow m_Shadow;

private:
    void OnGridPick(WPARAM uParam, LPARAM nParam);
    void OnGridRightClick(WPARAM uParam, LPARAM nParam);
    void OnAnswer(WPARAM uParam, LPARAM nParam);
    void OnSort();
    void OnSorted();
    void OnLock();
    void OnUnLock();
    void OnClose() { CloseWindow(false); }
    void OnRent();
    void OnSaveMoney();
    void OnGetMoney();
    void FillPage();
    void EnableSortButtons(bool enable);
    KWndObjectMatrix* GridOf(KWndWindow* window);
    KWndObjectMatrix& VisibleGrid();

    int m_nPage = 0;
    int64_t m_nStoredMoney = 0;
    int64_t m_nBagMoney = 0;
    bool m_bSorting = false;
    int m_nModeId = 0;
    int m_nFrame = 0;
};
