// The connection information box of the login stages: what the login is
// doing and the result of each gateway exchange, as numbered messages of the
// interface settings with the buttons each message needs; it also asks for
// the account password before a character is deleted.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiConnectInfo : public KWndImage, public KUiSingleton<KUiConnectInfo> {
public:
    // Follow-up codes of the confirm button.
    enum {
        FOLLOW_BACK_TO_SERVERS = 0,
        FOLLOW_SERVERS_1000 = 1000,
        FOLLOW_SERVERS_1001 = 1001,
        FOLLOW_LOGIN_AGAIN = 1002,
        FOLLOW_ROLES_AGAIN = 1003,
        FOLLOW_NOTHING = 1004,
        FOLLOW_DELETE_PROMPT = 1005,
        FOLLOW_SERVER_LIST = 1007,
        FOLLOW_UI_IDLE = 1008,
    };

    UI_WINDOW_MEMBERS(KUiConnectInfo, "ConnectInfo.ini", 1);
    static constexpr const char* kMainSection = "RuningImgBg";

    using KWndImage::Show;
    // Opens the box with the message (a number of the interface settings'
    // texts) and what its confirm button does next.
    static KUiConnectInfo* Show(int message, int followUp, int roleIndex);

    KUiConnectInfo();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    void Pulse() override;
    // The message's colours, font and place.
    void OnSchemeLoaded(IIniFile& ini);

    // What the box shows now (tests and screenshots).
    int GetMessageNumber() const { return m_nMessage; }
    const char* GetMessageText() const { return m_szMessage; }
    int GetFollowUp() const { return m_nFollowUp; }
    bool HasConfirm() const { return m_ConfirmBtn.GetParent() == this; }
    bool HasDeleteButtons() const { return m_DelRoleBtn.GetParent() == this; }

private:
    void SetMessage(int message, int argument);
    void Confirm();
    void ConfirmDelete();
    void CancelDelete();
    void Back();

    KWndButton m_ConfirmBtn;
    KWndButton m_CancelDelBtn;  // cancels the deletion prompt
    KWndButton m_BackBtn;       // back to the server list (busy gateway)
    KWndEdit32 m_PasswordEdit;
    KWndButton m_DelRoleBtn;
    KWndImage m_DelRoleBg;

    char m_szMessage[128] = {};
    int m_nMsgLen = 0;
    int m_nMessage = 0;
    int m_nFollowUp = 0;
    int m_nRoleIndex = 0;
    uint32_t m_MsgColor = 0, m_MsgBorderColor = 0;
    uint32_t m_MsgColor2 = 0, m_MsgBorderColor2 = 0;
    int m_nColorInterval = 0;
    int m_nFont = 12;
    int m_nMsgX = 0, m_nMsgY = 0, m_nMsgWidth = 0, m_nMsgHeight = 0;
    int m_nHighlight = 0;
    uint32_t m_uLastStep = 0;
};

// Formats a message text of the game's data with one integer: only the first
// %d (or %i, %u) takes the number and "%%" gives "%"; every other "%" stays
// as it is, so a data text never acts as a format of its own.
void FormatDataText(char* out, size_t size, const char* text, int argument);
