/*
 * Shows numbered login messages in a box, polls the login on each pulse and turns its status or
 * result into the next message. SetMessage attaches only the buttons a message needs, and the key
 * handling reads those attachments to decide what Enter and Escape do. m_nFollowUp ties it
 * together: below 1000 it is the login status being waited for, with 0 also marking a busy
 * gateway, and from 1000 on it selects what the confirm button does. Code that changes the message
 * must therefore keep the follow-up code in step with it.
 */
#include "login/KUiConnectInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KState.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "login/KUiNewPlayer.h"
#include "login/KUiSelPlayer.h"
#include "login/KUiSelServer.h"
#include "login/KUiSysMenu.h"
#include "net/KLogin.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

namespace {

// Characters of a game text: a double-byte character counts as one.
int CharBytes(const char* text, int at, int length) {
    // A lead byte that is the last one counts as a single byte, so callers stepping by this result
    // never run past length.
    const uint8_t c = static_cast<uint8_t>(text[at]);
    if (c > 0x80 && !IsSpecialAllowChar(c) && at + 1 < length) return 2;
    return 1;
}

int CountChars(const char* text, int length) {
    int n = 0;
    for (int i = 0; i < length; i += CharBytes(text, i, length)) ++n;
    return n;
}

// A missing key reads as "0,0,0".
uint32_t ReadColor(IIniFile* ini, const char* key) {
    char text[32] = {};
    ini->GetString("Message", key, "0,0,0", text, sizeof(text));
    return ParseColorText(text);
}

}  // namespace

void FormatDataText(char* out, size_t size, const char* text, int argument) {
    if (!out || !size) return;
    size_t o = 0;
    bool used = false;
    // Drops what does not fit and keeps one byte free for the terminator, so a long text is cut
    // short but still ends properly.
    auto put = [&](char c) {
        if (o + 1 < size) out[o++] = c;
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (*p == '%' && !used && (p[1] == 'd' || p[1] == 'i' || p[1] == 'u')) {
            // The number is printed as signed for all three letters, so %u with -1 gives "-1"; 16
            // bytes hold any 32-bit int with its sign. With argument 3, "%d of %d" becomes "3 of
            // %d".
            char num[16];
            std::snprintf(num, sizeof(num), "%d", argument);
            for (const char* n = num; *n; ++n) put(*n);
            used = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[o] = 0;
}

// The box attaches the controls its message needs (SetMessage).
const KUiControlTable<KUiConnectInfo> KUiConnectInfo::kControls = {
    {"ConfirmBtn", UI_MEMBER(KUiConnectInfo, m_ConfirmBtn), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"CancelDelRole", UI_MEMBER(KUiConnectInfo, m_CancelDelBtn), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    // The back button of a busy gateway looks like the cancel button.
    {"CancelDelRole", UI_MEMBER(KUiConnectInfo, m_BackBtn), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"Password", UI_MEMBER(KUiConnectInfo, m_PasswordEdit), "KWndEdit32", nullptr, KUiAttach::LayoutOnly},
    {"DelRole", UI_MEMBER(KUiConnectInfo, m_DelRoleBtn), "KWndButton", nullptr, KUiAttach::LayoutOnly},
    {"DelRoleBgImg", UI_MEMBER(KUiConnectInfo, m_DelRoleBg), "KWndImage", nullptr, KUiAttach::LayoutOnly},
};

// The delete button serves both the password prompt and the retry at a busy gateway; ConfirmDelete
// tells them apart by the follow-up code. Cancel and back share a layout section but are separate
// controls, so their clicks reach different methods.
const KUiHandlerTable<KUiConnectInfo> KUiConnectInfo::kHandlers = {
    {UI_MEMBER(KUiConnectInfo, m_ConfirmBtn), WND_NOTIFY_CLICK, &KUiConnectInfo::Confirm},
    {UI_MEMBER(KUiConnectInfo, m_DelRoleBtn), WND_NOTIFY_CLICK, &KUiConnectInfo::ConfirmDelete},
    {UI_MEMBER(KUiConnectInfo, m_CancelDelBtn), WND_NOTIFY_CLICK, &KUiConnectInfo::CancelDelete},
    {UI_MEMBER(KUiConnectInfo, m_BackBtn), WND_NOTIFY_CLICK, &KUiConnectInfo::Back},
};

UI_DEFINE_WINDOW(KUiConnectInfo)

KUiConnectInfo::KUiConnectInfo() { m_PasswordEdit.SetLimitLength(31); }

void KUiConnectInfo::OnSchemeLoaded(IIniFile& ini) {
    m_MsgColor = ReadColor(&ini, "MsgColor");
    m_MsgBorderColor = ReadColor(&ini, "MsgBorderColor");
    m_MsgColor2 = ReadColor(&ini, "MsgColor2");
    m_MsgBorderColor2 = ReadColor(&ini, "MsgBorderColor2");
    ini.GetInteger("Message", "ColorChangeInterval", 0, &m_nColorInterval);
    // An interval of 0 turns the colour stepping off in PaintWindow; the highlight then stays on
    // the first character.
    m_nColorInterval = std::max(m_nColorInterval, 0);
    ini.GetInteger("Message", "Font", 12, &m_nFont);
    m_nFont = WndClampFont(m_nFont, 12);
    ini.GetInteger2("Message", "Pos", &m_nMsgX, &m_nMsgY);
    ini.GetInteger2("Message", "Size", &m_nMsgWidth, &m_nMsgHeight);
    m_nMsgX = WndClampPos(m_nMsgX);
    m_nMsgY = WndClampPos(m_nMsgY);
    m_nMsgWidth = std::clamp(m_nMsgWidth, 0, WND_MAX_SIDE);
    m_nMsgHeight = std::clamp(m_nMsgHeight, 0, WND_MAX_SIDE);
}

KUiConnectInfo* KUiConnectInfo::Show(int message, int followUp, int roleIndex) {
    KUiConnectInfo* self = OpenWindow();
    if (!self) return nullptr;
    self->m_nFollowUp = followUp;
    self->m_nRoleIndex = roleIndex;
    self->SetMessage(message, 0);
    return self;
}

// Detaches every control before attaching the new set, because HasConfirm and HasDeleteButtons
// judge by the parent and would otherwise answer for the previous message. The follow-up code is
// not touched here; callers set it themselves. An argument of 0 or less copies the text
// unformatted, with any "%d" left in it.
void KUiConnectInfo::SetMessage(int message, int argument) {
    for (KWndWindow* w : std::initializer_list<KWndWindow*>{&m_ConfirmBtn, &m_CancelDelBtn, &m_BackBtn,
                                                            &m_PasswordEdit, &m_DelRoleBtn, &m_DelRoleBg})
        w->Detach();
    char text[128];
    loginui::InfoString(message, text, sizeof(text));
    if (argument > 0) FormatDataText(m_szMessage, sizeof(m_szMessage), text, argument);
    else std::snprintf(m_szMessage, sizeof(m_szMessage), "%s", text);
    m_nMsgLen = static_cast<int>(std::strlen(m_szMessage));
    m_nMessage = message;
    m_nHighlight = 0;
    m_uLastStep = UiGetCurrentTime();
    if (message == 14) {
        AppendChild(&m_DelRoleBg);
        AppendChild(&m_PasswordEdit);
        AppendChild(&m_DelRoleBtn);
        AppendChild(&m_CancelDelBtn);
        WndRoot_SetFocus(&m_PasswordEdit, 0);
    } else if (message == 42) {
        // Below six busy retries this message gets no buttons at all.
        if (App().Login().GetBusyRetries() >= 6) {
            AppendChild(&m_DelRoleBtn);
            AppendChild(&m_BackBtn);
        }
    } else if ((message >= 3 && message <= 8) || message == 13 || (message >= 15 && message <= 41) || message == 44 ||
               message == 45) {
        AppendChild(&m_ConfirmBtn);
    }
}

// Success is tested first, so it moves on to character selection even while a message waits for
// confirmation.
void KUiConnectInfo::Pulse() {
    if (App().Login().IsConnectSucceeded()) {
        App().Login().ClearConnectFlags();
        Hide();
        SetState(CLIENT_STATE_SELCHAR);
        return;
    }
    // From 1000 on the box is waiting for the player, so no result is taken from the login until a
    // button changes the code.
    if (m_nFollowUp >= 1000) return;
    App().Login().CheckReLoginTimer();
    const int s = App().Login().GetStatus();
    const int r = App().Login().TakeResult();
    if (r == 0) {
        // Without a result the text changes only when the login has reached the awaited status, or
        // is in the world.
        if (s != m_nFollowUp && s != LOGIN_S_IN_WORLD) return;
        switch (s) {
            case 2:
            case 8: SetMessage(2, 0); break;
            case 3: SetMessage(11, 0); break;
            case 4:
                // Moves the wait on to status 5, which has no case of its own, so this text stays
                // until a result arrives.
                SetMessage(11, 0);
                m_nFollowUp = 5;
                break;
            case 6: SetMessage(9, 0); break;
            case 7: SetMessage(10, 0); break;
            case 9: SetMessage(60, 0); break;
            case 10: SetMessage(12, 0); break;
            default: break;
        }
        return;
    }
    struct Row {
        int result, message, followUp;  // followUp -1: unchanged
    };
    // A followUp of -1 changes the text but keeps waiting for the same status. Result 4, for
    // example, shows message 6 with code 1002, so Confirm reopens the login menu. Result 6 has no
    // row because it is handled before the search.
    static const Row kRows[] = {{1, 3, 1001},   {2, 4, 1001},   {4, 6, 1002},   {5, 22, 1001},  {7, 31, 1001},
                                {8, 8, 1001},   {9, 13, 1001},  {10, 15, 1000}, {11, 21, 1001}, {14, 11, -1},
                                {15, 12, -1},   {18, 20, 1001}, {20, 36, 1000}, {21, 37, 1000}, {22, 44, 1002},
                                {23, 38, 1001}, {24, 39, 1001}, {25, 40, 1001}, {26, 41, 1001}, {27, 34, 1001},
                                {28, 35, 1001}, {29, 45, 1002}};
    if (r == 6) {
        // After 2 busy retries message 7 is shown with the number 4. At 6 the code becomes 0,
        // which makes the delete button of message 42 start a new login in ConfirmDelete.
        const int busy = App().Login().GetBusyRetries();
        if (busy < 6) {
            m_nFollowUp = 1002;
            SetMessage(7, 6 - busy);
        } else {
            m_nFollowUp = 0;
            SetMessage(42, 0);
        }
        return;
    }
    for (const Row& row : kRows) {
        if (row.result != r) continue;
        if (row.followUp >= 0) m_nFollowUp = row.followUp;
        SetMessage(row.message, 0);
        return;
    }
    // Any other failure (a re-login that gave up, say) still ends the wait
    // with a message the player can close.
    m_nFollowUp = 1001;
    SetMessage(3, 0);
}

void KUiConnectInfo::Confirm() {
    switch (m_nFollowUp) {
        case FOLLOW_BACK_TO_SERVERS:
            m_PasswordEdit.ClearText(true);
            SetState(CLIENT_STATE_SELSVR);
            break;
        case FOLLOW_LOGIN_AGAIN:
            Hide();
            KUiSysMenu::OpenWindow();
            break;
        case FOLLOW_ROLES_AGAIN:
            Hide();
            if (App().Login().GetRoleCount(nullptr) > 0) KUiSelPlayer::OpenWindow();
            else KUiNewPlayer::OpenWindow();
            break;
        case FOLLOW_NOTHING: break;
        // The code stays 1005 while the prompt is back on screen, so Pulse leaves the prompt alone
        // and ConfirmDelete treats the button as a deletion.
        case FOLLOW_DELETE_PROMPT:
            SetMessage(14, 0);
            break;
        case FOLLOW_SERVER_LIST:
            Hide();
            App().Login().ClearConnectFlags();
            KUiSelServer::OpenWindow();
            break;
        case FOLLOW_UI_IDLE:
            Hide();
            UiSetIdle();
            break;
        default:  // 1000, 1001 and the codes of a running request
            SetState(CLIENT_STATE_SELSVR);
            break;
    }
}

void KUiConnectInfo::ConfirmDelete() {
    // Code 0 means the busy-gateway message, not a deletion. The code is set to 4 so that Pulse
    // follows the new login, and message 43 has no buttons to press meanwhile.
    if (m_nFollowUp == 0) {
        if (App().Login().GetBusyRetries() >= 6) {
            m_nFollowUp = 4;
            SetMessage(43, 0);
            App().Login().ReLogin();
        }
        return;
    }
    char password[64] = {};
    m_PasswordEdit.GetText(password, sizeof(password));
    if (!password[0]) {
        // An empty password sends nothing; confirming message 17 leads back to the prompt.
        m_nFollowUp = FOLLOW_DELETE_PROMPT;
        SetMessage(17, 0);
        return;
    }
    char block[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    KLogin::MakePasswordBlock(password, block);
    // The plain password is wiped as soon as the block is built, and the block right after the
    // request, before the outcome is looked at, so both outcomes leave neither in these buffers.
    KLogin::Wipe(password, sizeof(password));
    m_PasswordEdit.ClearText(true);
    const int sent = App().Login().DeleteRole(m_nRoleIndex, block);
    KLogin::Wipe(block, sizeof(block));
    if (sent) {
        // Message 10 has no buttons, so the player waits for the result; if the request could not
        // be sent, confirming message 3 leads to the server selection.
        m_nFollowUp = 5;
        SetMessage(10, 0);
    } else {
        m_nFollowUp = 1000;
        SetMessage(3, 0);
    }
}

void KUiConnectInfo::CancelDelete() {
    m_PasswordEdit.ClearText(true);
    Hide();
    if (App().Login().GetRoleCount(nullptr) > 0) KUiSelPlayer::OpenWindow();
    else KUiNewPlayer::OpenWindow();
}

void KUiConnectInfo::Back() {
    m_PasswordEdit.ClearText(true);
    // Set before SetState, whose walk runs the Leave and Enter of other states.
    m_nFollowUp = 0;
    SetState(CLIENT_STATE_SELSVR);
}

int KUiConnectInfo::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_KEYDOWN) {
        // The attached buttons give the keys their meaning. With a confirm button, Enter and
        // Escape both confirm. The busy-gateway message has the delete button but not the cancel
        // one, so there Enter retries and Escape does nothing. Every key press is consumed either
        // way.
        if (HasConfirm()) {
            if (uParam == VK_RETURN || uParam == VK_ESCAPE) Confirm();
        } else if (HasDeleteButtons()) {
            if (uParam == VK_RETURN) ConfirmDelete();
            else if (uParam == VK_ESCAPE && m_CancelDelBtn.GetParent() == this) CancelDelete();
        } else if (m_CancelDelBtn.GetParent() == this && uParam == VK_ESCAPE) {
            CancelDelete();
        }
        return 1;
    }
    // Keys typed in the password field arrive as this notification, so Enter and Escape are
    // answered here as well.
    if (uMsg == WND_NOTIFY_EDIT_KEY && WndFromParam(uParam) == &m_PasswordEdit) {
        if (nParam == VK_RETURN && HasDeleteButtons()) ConfirmDelete();
        else if (nParam == VK_ESCAPE) CancelDelete();
        return 1;
    }
    // A click without a handler is still consumed and does not reach the base class.
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam) || uMsg == WND_NOTIFY_CLICK) return 1;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

void KUiConnectInfo::PaintWindow() {
    KWndImage::PaintWindow();
    iRepresentShell* shell = UiRepresent();
    if (!shell || m_nMsgLen <= 0) return;
    const int chars = CountChars(m_szMessage, m_nMsgLen);
    if (m_nColorInterval > 0 && chars > 0) {
        const uint32_t now = UiGetCurrentTime();
        // The unsigned difference stays right when the clock wraps. Only whole steps are added to
        // m_uLastStep, so the remainder counts towards the next one: with interval 100, last step
        // 1000 and now 1250, the highlight moves by 2 and the last step becomes 1200.
        if (now - m_uLastStep >= static_cast<uint32_t>(m_nColorInterval)) {
            const uint32_t steps = (now - m_uLastStep) / static_cast<uint32_t>(m_nColorInterval);
            m_nHighlight = static_cast<int>((m_nHighlight + steps) % static_cast<uint32_t>(chars));
            m_uLastStep += steps * static_cast<uint32_t>(m_nColorInterval);
        }
    }
    // Lines of at most the width of the message area (half a font size a byte).
    const int perLine = std::max(2, m_nMsgWidth > 0 ? m_nMsgWidth * 2 / m_nFont : m_nMsgLen);
    int charIndex = 0;
    int y = m_nAbsoluteTop + m_nMsgY;
    const int centre = m_nAbsoluteLeft + m_nMsgX + m_nMsgWidth / 2;
    for (int start = 0; start < m_nMsgLen;) {
        int end = start;
        // Breaks before a character that would overrun the line, so a double-byte one is never
        // split. Width 120 with font 12 allows 20 bytes; after 19, a two-byte character goes to
        // the next line. At least one character is taken, so the loop always advances.
        while (end < m_nMsgLen && m_szMessage[end] != '\n') {
            const int n = CharBytes(m_szMessage, end, m_nMsgLen);
            if (end + n - start > perLine && end > start) break;
            end += n;
        }
        // A byte is half a font size wide, so a quarter per byte is half the line: 10 bytes in
        // font 12 start 30 left of the centre.
        int x = centre - (end - start) * m_nFont / 4;
        for (int i = start; i < end;) {
            const int n = CharBytes(m_szMessage, i, m_nMsgLen);
            const bool lit = charIndex == m_nHighlight;
            shell->DrawPlainText(m_nFont, m_szMessage + i, n, x, y, lit ? m_MsgColor2 : m_MsgColor, 0,
                                 REPRESENT_SCREEN_Z, lit ? m_MsgBorderColor2 : m_MsgBorderColor);
            x += n * m_nFont / 2;
            i += n;
            ++charIndex;
        }
        start = end;
        // A newline is skipped, while a wrapped line resumes at the character that did not fit;
        // two newlines in a row leave an empty line.
        if (start < m_nMsgLen && m_szMessage[start] == '\n') ++start;
        y += m_nFont + 1;
    }
}
