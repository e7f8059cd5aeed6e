/*
 * Runs a small panel with a group of presence buttons and a list of prepared replies. Control
 * notifications enter through WndProc, which looks them up in the handler table and falls back to
 * the base window. The edit box and the list feed each other: adding moves the typed text into the
 * list, and selecting a line copies it back into the edit box. The texts pass through fixed
 * buffers of 512 bytes.
 */
#include "windows/chat/KUiChatStatus.h"

#include <cstring>

#include "engine/KEncodeText.h"
#include "services/UiLifeCycle.h"

const KUiControlTable<KUiChatStatus> KUiChatStatus::kControls = {
    {"OnLineBtn", UI_MEMBER(KUiChatStatus, m_Presence[0]), "KWndButton"},
    {"LeaveBtn", UI_MEMBER(KUiChatStatus, m_Presence[1]), "KWndButton"},
    {"BusyBtn", UI_MEMBER(KUiChatStatus, m_Presence[2]), "KWndButton"},
    {"AutoReplyBtn", UI_MEMBER(KUiChatStatus, m_Presence[3]), "KWndButton"},
    {"HideBtn", UI_MEMBER(KUiChatStatus, m_Presence[4]), "KWndButton"},
    {"CloseBtn", UI_MEMBER(KUiChatStatus, m_Close), "KWndButton"},
    {"AddMsg", UI_MEMBER(KUiChatStatus, m_Add), "KWndButton"},
    {"RemoveMsg", UI_MEMBER(KUiChatStatus, m_Remove), "KWndButton"},
    {"SetDefaultMsg", UI_MEMBER(KUiChatStatus, m_SetDefault), "KWndButton"},
    {"ReplyMsgEdit", UI_MEMBER(KUiChatStatus, m_Edit), "KWndEdit"},
    {"MsgList", UI_MEMBER(KUiChatStatus, m_List), "KWndMessageListBox"},
    {"Scroll", UI_MEMBER(KUiChatStatus, m_Scroll), "KWndScrollBar"},
};

// The five presence buttons share one handler, which tells them apart by the sender. AddReply
// serves the add button here and is also called for the enter key.
const KUiHandlerTable<KUiChatStatus> KUiChatStatus::kHandlers = {
    {UI_MEMBER(KUiChatStatus, m_Presence[0]), WND_NOTIFY_CLICK, &KUiChatStatus::OnPresence},
    {UI_MEMBER(KUiChatStatus, m_Presence[1]), WND_NOTIFY_CLICK, &KUiChatStatus::OnPresence},
    {UI_MEMBER(KUiChatStatus, m_Presence[2]), WND_NOTIFY_CLICK, &KUiChatStatus::OnPresence},
    {UI_MEMBER(KUiChatStatus, m_Presence[3]), WND_NOTIFY_CLICK, &KUiChatStatus::OnPresence},
    {UI_MEMBER(KUiChatStatus, m_Presence[4]), WND_NOTIFY_CLICK, &KUiChatStatus::OnPresence},
    {UI_MEMBER(KUiChatStatus, m_Add), WND_NOTIFY_CLICK, &KUiChatStatus::AddReply},
    {UI_MEMBER(KUiChatStatus, m_Remove), WND_NOTIFY_CLICK, &KUiChatStatus::OnRemove},
    {UI_MEMBER(KUiChatStatus, m_Close), WND_NOTIFY_CLICK, &KUiChatStatus::OnClose},
    {UI_MEMBER(KUiChatStatus, m_Edit), WND_NOTIFY_EDIT_KEY, &KUiChatStatus::OnEditKey},
    {UI_MEMBER(KUiChatStatus, m_Scroll), WND_NOTIFY_SCROLL, &KUiChatStatus::OnScroll},
    {UI_MEMBER(KUiChatStatus, m_List), WND_NOTIFY_LIST_SELECT, &KUiChatStatus::OnSelect},
};

// The list must know its scroll bar; in the other direction OnScroll passes the bar's position to
// the list.
KUiChatStatus::KUiChatStatus() { m_List.SetScrollBar(&m_Scroll); }

int KUiChatStatus::OpenWith() {
    if (Existing()) return 1;
    // Played before the window is created, so it sounds even if opening fails, but not for a panel
    // that already exists.
    PlayUiSound(0);
    return OpenWindow() ? 1 : 0;
}

int KUiChatStatus::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    return RunHandlers(this, kHandlers, message, wParam, lParam) ? 1 : KWndImage::WndProc(message, wParam, lParam);
}

void KUiChatStatus::OnPresence(WPARAM button, LPARAM) {
    // Checks the clicked button and clears the other four; clicking the checked one again leaves
    // it checked.
    for (KWndButton& b : m_Presence) b.CheckButton(WndToParam(&b) == button);
}

void KUiChatStatus::AddReply() {
    char text[512] = {};
    m_Edit.GetText(text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    // Encodes in the same buffer; from here on the returned length counts, not the terminator.
    const int length = TEncodeText(text, static_cast<int>(std::strlen(text)));
    // An empty text adds no line, yet the edit box is cleared either way.
    if (length > 0) m_List.AddOneMessage(text, length);
    m_Edit.ClearText();
}

void KUiChatStatus::OnEditKey(WPARAM, LPARAM key) {
    // 13 is the enter key; other keys are ignored here.
    if (key == 13) AddReply();
}

void KUiChatStatus::OnRemove() {
    const int selected = m_List.GetCurSel();
    if (selected >= 0) m_List.RemoveOneMessage(selected);
}

void KUiChatStatus::OnSelect() {
    const int selected = m_List.GetCurSel();
    // A negative index means that no line is selected, and the edit box keeps its text.
    if (selected < 0) return;
    char text[512] = {};
    m_List.GetOneMessage(selected, text, sizeof(text), false);
    text[sizeof(text) - 1] = '\0';
    // This is a copy: adding it after a change appends a new line and leaves the selected one in
    // the list.
    m_Edit.SetText(text);
}

const KUiOperationTable KUiChatStatus::kOperations = {
    UiOpEntry<UIOP(KUiChatStatus, LoadScheme)>(
     [](const char* folder) {
         if (folder) LoadScheme(folder);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiChatStatus)
