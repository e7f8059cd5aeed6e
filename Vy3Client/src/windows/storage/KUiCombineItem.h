// The window of the player's forge: up to nine items in its cells, whether
// the conditions are met and what it costs, and after a confirmation a
// three-part effect while the request goes to the server, then the result.
// While it is open the give-and-combine mode is in force.
//
// Every effect stage is bounded: an animation that does not reach its last
// frame, or a server that does not answer, ends the stage after a time-out
// so that the window never stays locked.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

class KUiCombineItem : public KWndShowAnimate, public KUiSingleton<KUiCombineItem> {
public:
    UI_WINDOW_MEMBERS(KUiCombineItem, "CombineItem.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kCells = 9;
    // How long an effect stage may last before it is ended (ms).
    static constexpr uint32_t kStageTimeout = 8000;
    // How long the server's answer is awaited (ms).
    static constexpr uint32_t kAnswerTimeout = 30000;

    KUiCombineItem();
    // Opens on the world library's forge type; null when no forge is open.
    static KUiCombineItem* OpenWindow();
    // Nothing while an effect runs; else tells the world library, ends the
    // mode and hides or destroys the window.
    static void CloseWindow(bool destroy);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    void SetMode(int type);
    void UpdateRoom(const KUiObjectDesc* record, bool added);
    void ShowResult(const char* text);
    void Reset();

    int GetStage() const { return m_nStage; }
    int GetType() const { return m_nType; }
    int GetCost() const { return m_nCost; }

    KWndObjectBox m_Cells[kCells];
    KWndImage m_Title;
    KWndMessageListBox m_Info;
    KWndButton m_BtnCombine, m_BtnCancel, m_BtnClose;
    KWndImage m_EffectBegin, m_EffectWaiting, m_EffectEnd;
    KWndText32 m_Cost;

private:
    void OnCombine();
    void OnCancel();
    void OnCloseButton();
    void OnAnswer(WPARAM uParam, LPARAM nParam);
    void OnCellPick(WPARAM uParam, LPARAM nParam);
    // Asks the world library whether the conditions are met and shows it.
    int CheckConditions();
    void ShowInfo(const char* text);
    void ShowCost();
    void FillCells();
    void SetStage(int stage);
    void EnableControls(bool enable);
    bool Busy() const;
    static bool AnimationEnded(const KWndImage& image);

    int m_nType = 0;
    int m_nCost = 0;
    int m_nStage = 0;
    uint32_t m_uStageStart = 0;
    int m_nModeId = 0;
    uint32_t m_uEnoughColor = 0, m_uNotEnoughColor = 0;
    char m_TitleImages[4][80] = {};
};
