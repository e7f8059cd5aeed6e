// The window in which the player hands items to the server when a script
// asks for them: the request's notice, one item cell (the give room) beside
// the item window, and confirm, take back and close.  The world library's
// give object keeps the items and talks to the server; the window sends
// requests and redraws from the world's room list.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

struct KUiObjectDesc;

class KUiGiveItem : public KWndShowAnimate, public KUiSingleton<KUiGiveItem> {
public:
    UI_WINDOW_MEMBERS(KUiGiveItem, "GiftItem.ini", 1);
    static const KUiOperationTable kOperations;
    // The interface mode of giving and combining.
    static constexpr uint32_t kGiveMode = 0x200;
    // The world's give object: the forge object of this type.
    static constexpr int kGiveForgeType = 5;
    static constexpr int kNoticeMax = 255;

    // Null unless the world has a give object open.
    static KUiGiveItem* OpenWindow(const char* notice);
    static int OpenWith(const char* notice) { return OpenWindow(notice) ? 1 : 0; }
    // Tells the world, ends the mode and destroys the window.
    static void CloseWindow(bool destroy = true);

    // Refills the cell from the give room.
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // A container notice for the give room (null: everything changed).
    void UpdateRoom(const KUiObjectDesc* object, bool added);
    // The server's answer to a give: non-zero closes, 0 gives the buttons back.
    void OnServerAnswer(int value);
    bool IsBusy() const { return m_bBusy; }

    KWndMessageListBox m_Notice;
    KWndButton m_OK, m_Cancel, m_Close;
    KWndObjectMatrix m_ItemBox;

private:
    void SetBusy(bool busy);
    void OnConfirm();
    void OnCancelGive();
    void OnCloseBtn() { CloseWindow(); }
    void OnCellChanged(WPARAM from, LPARAM to);

    bool m_bBusy = false;
    int m_nModeId = 0;
};
