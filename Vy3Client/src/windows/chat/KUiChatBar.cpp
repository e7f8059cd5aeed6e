/*
 * Runs the chat bar window around one KChatBarState. Player actions change the input control or
 * the current entry, and SendInput copies the control's text into the state, lets ChatSendInput
 * work on it and shows the result. The channels belong to the message pad and are looked up on
 * each use, as the pad may not exist. Entries share one index space, channels first and recent
 * partners after them, so an index changes meaning when the number of channels does. Painting
 * repairs a current entry that has become invalid, and Pulse drains the send queues and colours
 * the input.
 */
#include "windows/chat/KUiChatBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "context/KAppContext.h"
#include "context/KState.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "services/UiScript.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndRoot.h"
#include "windows/chat/KChatChannels.h"
#include "windows/chat/KChatLinkWorld.h"
#include "windows/chat/KUiMsgPad.h"

namespace {

// The table a chat bar without a message pad sends through: no channels.
KChatChannels& NoChannels() {
    static KChatChannels s_None;
    return s_None;
}

// An inline picture, then a text, encoded for a button or a menu entry.
std::string PictureText(uint16_t picture, const char* text) {
    std::string s;
    // The id of a default KChatPicture means no picture; any other, say 12, puts "<pic=12>" in
    // front of the text.
    if (picture != KChatPicture{}.id) s = "<pic=" + std::to_string(picture) + ">";
    s += text ? text : "";
    // TEncodeText works in place and returns the encoded length, to which the string is then cut.
    s.resize(static_cast<size_t>(TEncodeText(s.data(), static_cast<int>(s.size()))));
    return s;
}

}  // namespace

// Ties control names to members. The tab rows must keep pace with kTabCount, and "InputEdit" is
// also the section OnSchemeLoaded reads for the blocked colour.
const KUiControlTable<KUiChatBar> KUiChatBar::kControls = {
    {"InputBack", UI_MEMBER(KUiChatBar, m_InputBack), "KWndImage"},
    {"InputEdit", UI_MEMBER(KUiChatBar, m_Input), "KWndEdit"},
    {"BtnFace", UI_MEMBER(KUiChatBar, m_Face), "KWndButton"},
    {"BtnSystem", UI_MEMBER(KUiChatBar, m_System), "KWndPureTextBtn"},
    {"BtnFilter", UI_MEMBER(KUiChatBar, m_Filter), "KWndButton"},
    {"BtnTab_0", UI_MEMBER(KUiChatBar, m_Tabs[0]), "KWndButton"},
    {"BtnTab_1", UI_MEMBER(KUiChatBar, m_Tabs[1]), "KWndButton"},
    {"BtnTab_2", UI_MEMBER(KUiChatBar, m_Tabs[2]), "KWndButton"},
    {"BtnTab_3", UI_MEMBER(KUiChatBar, m_Tabs[3]), "KWndButton"},
    {"BtnTab_4", UI_MEMBER(KUiChatBar, m_Tabs[4]), "KWndButton"},
    {"BtnTab_5", UI_MEMBER(KUiChatBar, m_Tabs[5]), "KWndButton"},
    {"BtnTab_6", UI_MEMBER(KUiChatBar, m_Tabs[6]), "KWndButton"},
};

// Rows with nullptr name no control of their own. That is why OnTab, unlike the other click
// handlers, takes wParam: one row serves all seven tabs.
const KUiHandlerTable<KUiChatBar> KUiChatBar::kHandlers = {
    {UI_MEMBER(KUiChatBar, m_Face), WND_NOTIFY_CLICK, &KUiChatBar::OnFace},
    {UI_MEMBER(KUiChatBar, m_System), WND_NOTIFY_CLICK, &KUiChatBar::OnSystem},
    {UI_MEMBER(KUiChatBar, m_Filter), WND_NOTIFY_CLICK, &KUiChatBar::OnFilter},
    {nullptr, WND_NOTIFY_CLICK, &KUiChatBar::OnTab},
    {UI_MEMBER(KUiChatBar, m_Input), WND_NOTIFY_EDIT_CHANGE, &KUiChatBar::OnEditChanged},
    {nullptr, WND_NOTIFY_RESULT, &KUiChatBar::OnResult},
    {nullptr, WND_NOTIFY_MENU_SELECT, &KUiChatBar::OnMenuSelect},
    {nullptr, WND_NOTIFY_MENU_SELECT_RIGHT, &KUiChatBar::OnMenuCheck},
};

KUiChatBar::KUiChatBar() {
    m_Input.SetType(2);
    // The lambda captures nothing, so it fits the plain function pointer, and it asks for the
    // program's filter at each check.
    m_State.checkText = [](const char* text) { return App().ChatFilter().CheckText(text); };
}

// The popup menu is told that its owner is going, here as well as in OnClosing, so it does not
// keep working for a destroyed window.
KUiChatBar::~KUiChatBar() { PopupMenu_OnWindowGone(this); }

KChatChannels* KUiChatBar::Channels() {
    // Null without a message pad; callers must test for it or use NoChannels(), and should not
    // keep the pointer beyond the call.
    KUiMsgPad* pad = KUiMsgPad::Existing();
    return pad ? &pad->Channels() : nullptr;
}

void KUiChatBar::OnSchemeLoaded(IIniFile& ini) {
    // Taken from the input control itself, so this must run before Pulse ever changes the
    // control's colour.
    m_NormalColor = m_Input.GetFocusBkColor();
    char color[64] = {};
    int alpha = 0;
    if (ini.GetString("InputEdit", "FocusNoCanBKColor", "", color, sizeof(color))) {
        color[sizeof(color) - 1] = '\0';
        m_BlockedColor = ParseColorText(color) & 0xFFFFFFu;
        if (ini.GetInteger("InputEdit", "FocusNoCanBKColorAlpha", 0, &alpha)) {
            // Alpha 0 to 255 becomes an inverted level in the top byte: 0 gives 31, 128 gives 127
            // / 8 = 15 and 255 gives 0. Negative values count as 0, and anything above 255 gives
            // 22.
            const uint32_t level = alpha > 255 ? 22u : static_cast<uint32_t>(255 - std::max(alpha, 0)) / 8u;
            m_BlockedColor |= level << 24;
        }
    } else {
        // Without a colour in the scheme, the low 16 bits of the normal one are kept and the rest
        // replaced: 0x05123456 becomes 0x0C6C3456.
        m_BlockedColor = (m_NormalColor & 0xFFFFu) | 0x0C6C0000u;
    }
    ini.GetInteger("Main", "Left", 0, &m_HomeX);
    ini.GetInteger("Main", "Top", 0, &m_HomeY);
    m_HomeX = WndClampPos(m_HomeX);
    m_HomeY = WndClampPos(m_HomeY);
    // The dock position starts as the home position and stays so unless "DockRight" holds two
    // numbers, such as "800,20".
    m_DockX = m_HomeX;
    m_DockY = m_HomeY;
    char pair[64] = {};
    ini.GetString("Main", "DockRight", "", pair, sizeof(pair));
    pair[sizeof(pair) - 1] = '\0';
    int x = 0, y = 0;
    if (std::sscanf(pair, "%d,%d", &x, &y) == 2) {
        m_DockX = WndClampPos(x);
        m_DockY = WndClampPos(y);
    }
}

void KUiChatBar::OnOpened() {
    // Left without a current entry on purpose: the next PaintWindow picks the first one there is.
    m_State.current = -1;
    const KUiMsgPad* pad = KUiMsgPad::Existing();
    CheckRoomTab(pad ? pad->GetCurrentRoom() : 0);
}

void KUiChatBar::OnClosing(bool destroy) {
    PopupMenu_OnWindowGone(this);
    // A bar destroyed while the chat sits beside the game view switches the layout back first;
    // merely closing it leaves the layout alone.
    if (destroy && !m_InGame) ToggleDock();
}

// --- the input ----------------------------------------------------------------------

std::string KUiChatBar::GetInput() const {
    const char* text = m_Input.GetTextBuffer();
    // Cut at 511 bytes, the same limit ChatSendInput and the history use.
    return text ? std::string(text, static_cast<size_t>(std::min(m_Input.GetLength(), 511))) : std::string();
}

void KUiChatBar::SetInput(const std::string& text) {
    // Kept because a text change can reach OnEditChanged, which zeroes the offset; Up would then
    // return the newest line every time.
    const int8_t offset = m_State.history.offset;
    m_Input.SetText(text.c_str());
    m_State.history.offset = offset;  // setting the text is no edit of the player's
}

void KUiChatBar::FocusInput() { WndRoot_SetFocus(&m_Input, 0); }

void KUiChatBar::InsertText(const char* text, int length) {
    if (text && length > 0) m_Input.InsertString(text, length);
    // The focus moves to the input even when there was nothing to insert.
    FocusInput();
}

void KUiChatBar::SendInput(bool skipRouting) {
    KChatChannels* channels = Channels();
    m_State.input = GetInput();
    const int before = m_State.current;
    ChatSendInput(channels ? *channels : NoChannels(), m_State, skipRouting);
    const int used = m_State.current;
    // ChatSendInput sets the current entry directly. It is put back so that SelectChannel sees a
    // change and redraws the button; with the new value already in place it would return at once.
    m_State.current = before;
    SetInput(m_State.input);
    if (used != before) SelectChannel(used);
}

// --- entries ----------------------------------------------------------------------

int KUiChatBar::EntryCount() const {
    const KChatChannels* channels = Channels();
    int count = channels ? channels->GetChannelCount() : 0;
    // Counts used slots only, so the total bounds the valid indexes as long as the partners fill
    // their slots from the front without gaps.
    for (const auto& name : m_State.recent)
        if (name[0]) ++count;
    return count;
}

std::string KUiChatBar::GetRecentPlayerName(int index) const {
    const KChatChannels* channels = Channels();
    // With 6 channels, index 8 is partner slot 2; a channel's index gives a negative slot and
    // therefore an empty name.
    const int slot = index - (channels ? channels->GetChannelCount() : 0);
    if (slot < 0 || slot >= kChatRecentMax) return std::string();
    return std::string(m_State.recent[slot], strnlen(m_State.recent[slot], sizeof(m_State.recent[slot])));
}

int KUiChatBar::AddRecentPlayer(const char* name) {
    KChatChannels* channels = Channels();
    return ChatAddRecentPlayer(channels ? *channels : NoChannels(), m_State, name);
}

void KUiChatBar::ShowCurrentEntry() {
    KUiMsgPad* pad = KUiMsgPad::Existing();
    const KChatChannels* channels = Channels();
    const int index = m_State.current;
    if (!pad || !channels || index < 0) return;
    if (index < channels->GetChannelCount()) {
        const KChatMenuInfo info = pad->GetChannelMenuInfo(index);
        // The button shows either the picture or the text: the text is passed on only when the
        // entry has the default picture id. Partners below follow the same rule with their name.
        const std::string text = PictureText(info.image.id, info.image.id == KChatPicture{}.id ? info.text : "");
        m_System.SetText(text.c_str(), static_cast<int>(text.size()));
        return;
    }
    const std::string name = GetRecentPlayerName(index);
    const KChatMenuInfo info = pad->GetPartnerMenuInfo(name.c_str());
    const std::string text = PictureText(info.image.id, info.image.id == KChatPicture{}.id ? name.c_str() : "");
    m_System.SetText(text.c_str(), static_cast<int>(text.size()));
}

void KUiChatBar::SelectChannel(int index) {
    // Choosing the current entry again does nothing, so callers that need the button redrawn must
    // change m_State.current first.
    if (index < 0 || index == m_State.current) return;
    const KChatChannels* channels = Channels();
    const int count = channels ? channels->GetChannelCount() : 0;
    // An index past the channels is accepted only if its partner slot holds a name.
    if (index >= count && GetRecentPlayerName(index).empty()) return;
    m_State.current = index;
    ShowCurrentEntry();
}

void KUiChatBar::ActivateEntry(int index, bool focus) {
    const KChatChannels* channels = Channels();
    const int count = channels ? channels->GetChannelCount() : 0;
    if (index >= 0 && index < count) {
        // For a channel, BeginWhisper at most sets the focus; the text in the input stays as it
        // is.
        BeginWhisper(true, "", focus);
        SelectChannel(index);
        return;
    }
    const std::string name = GetRecentPlayerName(index);
    if (name.empty()) return;
    BeginWhisper(false, name.c_str(), focus);
    SelectChannel(index);
}

void KUiChatBar::SwitchChannel(bool backwards) {
    const KChatChannels* channels = Channels();
    const int count = channels ? channels->GetChannelCount() : 0;
    if (count == 0) return;
    const int current = m_State.current;
    int next = 0;
    // Steps through the channels only and wraps at both ends. With 3 channels, going back from 0
    // or from no entry gives 2, and so does going back from a partner at index 5, since min(5, 3)
    // - 1 = 2. Going forward from that partner gives 0.
    if (backwards) next = current <= 0 ? count - 1 : std::min(current, count) - 1;
    else next = current >= count - 1 ? 0 : current + 1;
    ActivateEntry(next, false);
}

void KUiChatBar::BeginWhisper(bool channel, const char* name, bool focus) {
    if (focus) FocusInput();
    if (channel || !name || !name[0]) return;
    const std::string input = GetInput();
    // Plain text becomes the message of the whisper: "hi" with the name An turns into "/An hi".
    if (input.empty() || input[0] != '/') {
        SetInput("/" + std::string(name) + " " + input);
        return;
    }
    const size_t blank = input.find(' ');
    const std::string word = input.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    std::string function;
    int count = 0;
    std::vector<std::string> defaults;
    // The word after '/' may be a shortcut or alias instead of a player. Then the name is inserted
    // as its argument and the command stays; the values filled in by the alias lookup are not
    // used.
    if (Shortcut_FindByKeyText(word.c_str()) >= 0 || Shortcut_GetAlias(word.c_str(), &function, &count, &defaults)) {
        const std::string argument = " " + std::string(name);
        m_Input.InsertString(argument.c_str(), static_cast<int>(argument.size()));
        return;
    }
    // Otherwise the word is taken for an earlier target and replaced, keeping the message: "/Ba
    // hi" becomes "/An hi".
    const std::string rest = blank == std::string::npos ? std::string() : input.substr(blank + 1);
    SetInput("/" + std::string(name) + " " + rest);
}

// --- links ------------------------------------------------------------------------

int KUiChatBar::InsertCharLink(const char* name, uint32_t id) {
    KCharLinkData link;
    char label[64];
    // The stored link is replaced only after both steps succeed, so a failure leaves the earlier
    // character link usable.
    if (!link.Set(name, id) || !link.GetDisplayText(label, sizeof(label))) return 0;
    m_State.links.chr = link;
    InsertText(label, static_cast<int>(std::strlen(label)));
    return 1;
}

int KUiChatBar::InsertItemLink(const KUiObjectDesc& item) {
    KChatInputLinks& links = m_State.links;
    // There are two item slots; a third link starts again at slot 0, while slot 1 keeps its record
    // until the link after that.
    if (links.itemCount >= 2) {
        links.items[0].ClearName();
        links.itemCount = 0;
    }
    KItemLinkData link;
    char label[192];
    if (!LoadItemLink(link, item) || !link.GetDisplayText(label, sizeof(label))) return 0;
    link.data.SetValue(0, 0);
    // Computed after value 0 has been cleared, so the check is made from the values as they are
    // stored in the link.
    link.data.SetValue(KInlineEquipData::kCheckIndex, link.data.ComputeCheck());
    links.items[links.itemCount++] = link;
    InsertText(label, static_cast<int>(std::strlen(label)));
    return 1;
}

int KUiChatBar::InsertPosLink(int map, int x, int y) {
    // The coordinates are scaled by 8 and 16 and must end up within 1 to 31999, so x runs from 1
    // to 3999 and y from 1 to 1999. The 64-bit products keep huge inputs from overflowing before
    // the test.
    const int64_t px = static_cast<int64_t>(x) * 8, py = static_cast<int64_t>(y) * 16;
    if (px < 1 || px > 31999 || py < 1 || py > 31999) return 0;
    KPosLinkData link;
    char label[192];
    if (!link.Set(map, static_cast<int>(px), static_cast<int>(py)) || !link.GetDisplayText(label, sizeof(label)))
        return 0;
    m_State.links.pos = link;
    InsertText(label, static_cast<int>(std::strlen(label)));
    return 1;
}

// --- painting and the frame -------------------------------------------------------

void KUiChatBar::PaintWindow() {
    KWndWindow::PaintWindow();
    if (m_State.current < 0 || m_State.current >= EntryCount()) {
        // Reset first, because SelectChannel ignores an index that is already current. With no
        // entries at all it stays -1, and each paint tries again.
        m_State.current = -1;
        SelectChannel(0);
    }
}

bool KUiChatBar::PaintState(std::string* out) const {
    // The bar draws nothing of its own; its paint puts a current entry that
    // went away back to the first one.
    return typeid(*this) == typeid(KUiChatBar) && m_State.current >= 0 && m_State.current < EntryCount() &&
           KWndWindow::OwnPaintState(out);
}

void KUiChatBar::Pulse() {
    if (GetCurrentState() != CLIENT_STATE_PLAY) return;
    KChatChannels* channels = Channels();
    if (!channels) return;
    // Comes before the focus test, so queued messages go out while the player is not typing.
    channels->DrainQueues();
    const KChatChannels::Entry* entry = channels->GetEntry(m_State.current);
    // Without an entry, focus or core the background simply keeps its last colour.
    if (!entry || !m_Input.HasFocus() || !App().HasCore()) return;
    // Any result but 0 means the current channel cannot be used now, which the input shows through
    // the blocked colour.
    const bool refused = CoreAction::CheckChatCost(App().Core(), entry->costKind, 0) != 0;
    m_Input.SetFocusBkColor(refused ? m_BlockedColor : m_NormalColor);
}
