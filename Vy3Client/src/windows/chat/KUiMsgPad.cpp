/*
 * Sorts incoming chat lines into seven message lists, of which one at a time is attached to the
 * scrolling panel. Channel lines and the program's notices meet in RouteChannelMessage, which
 * takes the look and target room from the channel's definition; private lines go through
 * ShowPrivate with one of three fixed looks. Both paths end in AddLine, which builds the line, and
 * then PutCurrentRoom, which refreshes the visible room. OnSchemeLoaded has to run first, as
 * channels cannot be looked up before their definitions are loaded. Clicks travel the other way:
 * SenderOf recovers a name from a line, and the handlers open a whisper or a menu for it.
 */
#include "windows/chat/KUiMsgPad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KEncodeText.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "platform/CRuntime.h"
#include "platform/TextEncoding.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

namespace {

constexpr int kControl = 2, kAlt = 4;
// The room each definition's lines also go to (definition 0: room 0 only).
constexpr int kRoomOfDefinition[6] = {-1, 1, 4, 6, 2, 5};
// Lines of this definition go to room 6 when a peer sends them, but to the system message pad when
// the program does.
constexpr int kSystemPadDefinition = 3;

// The code fills the top byte, 2 for text and 4 for a border: colour 0x102030 with code 2 gives
// 0x02102030. AddLine masks it off again, while the menu infos keep it.
uint32_t ReadColor(IIniFile& ini, const char* section, const char* key, uint32_t code) {
    char text[64] = {};
    ini.GetString(section, key, "0,0,0", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    return (ParseColorText(text) & 0xFFFFFFu) | (code << 24);
}

uint32_t ColorOfText(const char* text, uint32_t code) {
    return (ParseColorText(text ? text : "") & 0xFFFFFFu) | (code << 24);
}

// Each picture registered here has to be given back through ReleasePictures.
KChatPicture ReadPicture(IIniFile& ini, const char* section, const char* key) {
    char file[128] = {};
    ini.GetString(section, key, "", file, sizeof(file));
    file[sizeof(file) - 1] = '\0';
    return ChatRegisterPicture(file);
}

// Both numbers must be present, or *a and *b keep the caller's defaults: "300" alone changes
// nothing.
void ReadPair(IIniFile& ini, const char* section, const char* key, int* a, int* b) {
    char text[64] = {};
    ini.GetString(section, key, "", text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    int x = 0, y = 0;
    if (std::sscanf(text, "%d,%d", &x, &y) == 2) {
        *a = WndClampPos(x);
        *b = WndClampPos(y);
    }
}

// The bytes of a text up to its terminator, at most `length`.
int TextLength(const char* text, int length) {
    // A negative length means that the caller does not know it; the scan then stops at 2048 bytes.
    if (!text) return 0;
    return static_cast<int>(strnlen(text, length < 0 ? 2048 : static_cast<size_t>(length)));
}

// A private text without the tail "[" + nine bytes + "]" whose inner bytes
// add up to the marker.
int WithoutTail(const char* text, int length) {
    // In a text of 20 bytes the bracket must be at 9 and its partner at 19, with bytes 10 to 18
    // summed; a match gives length 9. The bytes count as signed, so 0xB0 adds -80.
    if (length < 11 || text[length - 11] != '[' || text[length - 1] != ']') return length;
    int sum = 0;
    for (int i = length - 10; i < length - 1; ++i) sum += static_cast<signed char>(text[i]);
    return sum == kPrivateTailMarker ? length - 11 : length;
}

}  // namespace

const KUiControlTable<KUiMsgPad> KUiMsgPad::kControls = {
    // Every room is laid out from the one section; the current room is put
    // into the panel's content.
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[0]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[1]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[2]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[3]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[4]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[5]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
    {"MsgRoom1", UI_MEMBER(KUiMsgPad, m_Rooms[6]), "KWndMessageList", nullptr, KUiAttach::LayoutOnly},
};

const KUiHandlerTable<KUiMsgPad> KUiMsgPad::kHandlers = {
    {nullptr, WND_NOTIFY_LIST_SELECT, &KUiMsgPad::OnListSelect},
    {nullptr, WND_NOTIFY_LIST_RCLICK, &KUiMsgPad::OnListRightClick},
    {nullptr, WND_NOTIFY_SCROLL, &KUiMsgPad::OnScroll},
};

// All rooms start hidden and disabled, and PutCurrentRoom turns on just the one in use.
KUiMsgPad::KUiMsgPad() {
    for (int i = 0; i < kRoomCount; ++i) {
        m_Rooms[i].Hide();
        m_Rooms[i].Enable(0);
    }
}

KUiMsgPad::~KUiMsgPad() {
    // The rooms are members and are destroyed before the base panel, so they must leave its
    // content first or it would keep links to dead windows.
    for (KWndMessageList& room : m_Rooms) room.Detach();
    ReleasePictures();
}

// Covers the pictures that OnSchemeLoaded gets from ReadPicture, so a new one there needs an entry
// here. Pictures held by the channel definitions are not in this list.
void KUiMsgPad::ReleasePictures() {
    for (KChatPicture* p : {&m_Own.image, &m_Friend.image, &m_Stranger.image, &m_FriendMenu, &m_StrangerMenu,
                            &m_CheckOn, &m_CheckOff})
        ChatReleasePicture(*p);
}

void KUiMsgPad::OnSchemeLoaded(IIniFile& ini) {
    // The channels and looks are read once, when the pad is made.
    if (m_Channels.GetDefinitionCount() == 0) {
        m_Channels.LoadDefinitions(&ini);
        m_CheckOn = ReadPicture(ini, "Main", "CheckOnImage");
        m_CheckOff = ReadPicture(ini, "Main", "CheckOffImage");
        m_Own.image = ReadPicture(ini, "MSNRoom", "Self_TextImage");
        m_Friend.image = ReadPicture(ini, "MSNRoom", "Friend_TextImage");
        m_Stranger.image = ReadPicture(ini, "MSNRoom", "Stranger_TextImage");
        m_FriendMenu = ReadPicture(ini, "MSNRoom", "Friend_MenuImage");
        m_StrangerMenu = ReadPicture(ini, "MSNRoom", "Stranger_MenuImage");
    }
    // From here on the values are read at each scheme load. Colours set through SetTextColor are
    // therefore replaced by a reload, while those set through SetChannelTextColor live in the
    // definitions, which are not read again once loaded.
    m_NameColor = ReadColor(ini, "Main", "NameTextColor", 2);
    m_NameBorder = ReadColor(ini, "Main", "NameTextBorderColor", 4);
    m_Own.color = ReadColor(ini, "MSNRoom", "TextColorSelf", 2);
    m_Own.border = ReadColor(ini, "MSNRoom", "TextBorderColorSelf", 4);
    m_Friend.color = ReadColor(ini, "MSNRoom", "TextColorFriend", 2);
    m_Friend.border = ReadColor(ini, "MSNRoom", "TextBorderColorFriend", 4);
    m_FriendMenuBk = ReadColor(ini, "MSNRoom", "Friend_MenuBkColor", 2);
    ini.GetString("MSNRoom", "Friend_Sound", "", m_FriendSound, sizeof(m_FriendSound));
    m_FriendSound[sizeof(m_FriendSound) - 1] = '\0';
    m_Stranger.color = ReadColor(ini, "MSNRoom", "TextColorUnknown", 2);
    m_Stranger.border = ReadColor(ini, "MSNRoom", "TextBorderColorUnknown", 4);
    m_StrangerMenuBk = ReadColor(ini, "MSNRoom", "Stranger_MenuBkColor", 2);

    ini.GetInteger("Main", "Left", 0, &m_HomeX);
    ini.GetInteger("Main", "Top", 0, &m_HomeY);
    ini.GetInteger("Main", "Height", m_Height, &m_HomeHeight);
    m_HomeX = WndClampPos(m_HomeX);
    m_HomeY = WndClampPos(m_HomeY);
    m_HomeHeight = std::clamp(m_HomeHeight, 0, WND_MAX_SIDE);
    // The home values serve as defaults, since ReadPair writes only when it finds a complete pair.
    m_DockX = m_HomeX;
    m_DockY = m_HomeY;
    m_DockHeight = m_HomeHeight;
    ReadPair(ini, "Main", "DockRight", &m_DockX, &m_DockY);
    // The pair holds a width too, but only its height is used.
    int dockWidth = 0;
    ReadPair(ini, "Main", "DockRightSize", &dockWidth, &m_DockHeight);
    m_DockHeight = std::clamp(m_DockHeight, 0, WND_MAX_SIDE);
    PutCurrentRoom();
}

void KUiMsgPad::OnOpened() {
    m_Rooms[m_CurrentRoom].Show();
    m_Rooms[m_CurrentRoom].Enable(1);
    PutCurrentRoom();
}

// Detaching before appending makes this harmless to repeat, which matters because it runs after
// new lines as well as after a room change. It also scrolls to the end, so a new line brings the
// view down even if the reader had scrolled up.
void KUiMsgPad::PutCurrentRoom() {
    KWndMessageList& room = m_Rooms[m_CurrentRoom];
    room.Show();
    room.Enable(1);
    room.Detach();
    AppendContentChild(&room);
    ScrollToEnd();
}

// A null or empty name counts as unknown without asking the chat centre.
bool KUiMsgPad::IsKnownPlayer(const char* name) {
    return name && name[0] && UiCall<UIOP(KUiChatCentre, IsKnownPlayer)>(name) != 0;
}

// --- lines ------------------------------------------------------------------------

void KUiMsgPad::AddLine(int room, uint16_t image, const char* sender, const char* text, int length, uint32_t color,
                        uint32_t border, bool fromPeer) {
    // A room outside the range is ignored, but sender must not be null, as its length is measured
    // below.
    if (room < 0 || room >= kRoomCount) return;
    KWndMessageList& list = m_Rooms[room];
    list.BeginMessage();
    char picture[16];
    std::snprintf(picture, sizeof(picture), "<pic=%d>", image);
    list.AppendPart(picture, -1, 0, 0, 0);
    // Cutting at kNameSize - 1 leaves one byte for the colon, so name and colon together fit the
    // kNameSize bytes that SenderOf reads back.
    std::string name(sender, strnlen(sender, KWndMessageList::kNameSize - 1));
    name += ':';
    list.AppendPart(name.c_str(), static_cast<int>(name.size()), m_NameColor & 0xFFFFFFu, m_NameBorder & 0xFFFFFFu, 1);
    // A peer's text keeps no colours of its own; the program's notices may.
    list.AppendText(text, length, color & 0xFFFFFFu, border & 0xFFFFFFu, fromPeer ? 1 : 0, 0);
    // The colon stays on the name given here; SenderOf cuts the text it reads back at the first
    // colon.
    list.CommitMessage(name.c_str());
    list.TrimMessages();
}

// A line can go to two rooms: extraRoom and the one its definition maps to. A server line of
// definition 2 goes to room 0 and then to room 4. Lines for a closed entry or without a sender are
// dropped before any sound plays.
void KUiMsgPad::RouteChannelMessage(int index, const char* sender, const char* text, int length, int extraRoom,
                                    bool system) {
    const KChatChannels::Entry* entry = m_Channels.GetEntry(index);
    if (!entry || !sender || !sender[0] || !entry->open || !text) return;
    length = TextLength(text, length);
    const KChatChannelDef* def = m_Channels.GetDefinition(entry->def);
    uint16_t image = KChatPicture{}.id;
    uint32_t color = 0, border = 0;
    if (def) {
        image = def->textImage.id;
        color = def->textColor;
        border = def->borderColor;
    }
    // On definition 5 the sender's name is turned into an id and compared with the player's own
    // territory value; a match selects the second pair of colours. Names of 32 bytes or more skip
    // this test.
    if (def && entry->def == 5 && App().HasCore() && strnlen(sender, 32) < 32) {
        KUiRoleBasics basics{};
        CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0);
        if (g_FileName2Id(sender) == static_cast<uint32_t>(basics.nTerritoryValue)) {
            color = def->otherTextColor;
            border = def->otherBorderColor;
        }
    }
    if (def && def->sound[0]) PlayUiSoundByName(def->sound);
    if (extraRoom >= 0) AddLine(extraRoom, image, sender, text, length, color, border, !system);
    // A definition outside the table has no room of its own and reaches extraRoom at most.
    const int room = entry->def >= 0 && entry->def < 6 ? kRoomOfDefinition[entry->def] : -1;
    if (entry->def == kSystemPadDefinition && system) {
        // The system message pad takes the text alone.
        std::string encoded(text, static_cast<size_t>(length));
        // The limit applies to the raw text; the encoding then works in place and its returned
        // length sets the final size.
        if (encoded.size() > 559) encoded.resize(559);
        encoded.resize(static_cast<size_t>(TEncodeText(encoded.data(), static_cast<int>(encoded.size()))));
        UiCall<UIOP(KSysMsgCentrePad, AddMessage)>(encoded.c_str(), static_cast<int>(encoded.size()));
        // System texts come with extraRoom -1, so no room has changed and the current one need not
        // be refreshed.
        return;
    }
    if (room >= 0) AddLine(room, image, sender, text, length, color, border, !system);
    PutCurrentRoom();
}

// The index is returned for a known id even when the line was dropped because the channel is
// closed.
int KUiMsgPad::AddChannelMessage(int id, const char* sender, const char* text, int length) {
    const int index = m_Channels.GetChannelIndexById(id);
    if (index < 0) return -1;
    RouteChannelMessage(index, sender, text, length, 0, false);
    return index;
}

void KUiMsgPad::ShowSystemText(const char* text, int length) {
    const KChatChannelDef* def = m_Channels.GetDefinition(m_Channels.GetDefaultChannel());
    if (!def) return;
    // The default definition is only a description; its name has to lead to a bound entry, and
    // without one the notice is dropped.
    const int index = m_Channels.GetChannelIndexByName(def->name);
    if (index < 0) return;
    // The -1 keeps notices out of room 0, so they appear only where the definition itself leads.
    RouteChannelMessage(index, m_Channels.GetSystemSenderName(), text, length, -1, true);
}

void KUiMsgPad::ShowPrivate(const char* shownName, const LineLook& look, const char* sound, const char* text,
                            int length) {
    // The sound is played here and not per room, so a line added to two rooms is heard once.
    if (sound && sound[0]) PlayUiSoundByName(sound);
    // Room 3 is missing from kRoomOfDefinition, so channel lines do not reach it and it holds
    // private lines alone.
    for (int room : {0, 3}) AddLine(room, look.image.id, shownName, text, length, look.color, look.border, true);
    PutCurrentRoom();
}

void KUiMsgPad::ShowPlayerMessage(const char* sender, const char* target, const char* text, int length) {
    if (!sender || !text) return;
    // The tail is removed before the sender is looked at, so the player's own echo loses it too.
    // ShowSomeoneMessage does not do this for its direct callers.
    length = WithoutTail(text, TextLength(text, length));
    if (IsSelfPlayerName(sender)) {
        // For the player's own line the name shown is the one it was sent to, and only the look
        // tells the direction.
        ShowPrivate(target ? target : "", m_Own, nullptr, text, length);
        return;
    }
    ShowSomeoneMessage(sender, text, length);
}

void KUiMsgPad::ShowSomeoneMessage(const char* sender, const char* text, int length) {
    if (!sender || !text) return;
    // Measuring again can shorten the length but not extend it, so a tail already cut off stays
    // off.
    length = TextLength(text, length);
    if (IsKnownPlayer(sender)) ShowPrivate(sender, m_Friend, m_FriendSound, text, length);
    else ShowPrivate(sender, m_Stranger, nullptr, text, length);
}

int KUiMsgPad::SetChannelTextColor(const char* definition, const char* color, const char* border) {
    if (!definition) return -1;
    for (int d = 0; d < m_Channels.GetDefinitionCount(); ++d) {
        KChatChannelDef* def = m_Channels.EditDefinition(d);
        // The comparison is exact, including case, and the first definition that matches is the
        // only one changed.
        if (std::strcmp(def->name, definition) != 0) continue;
        def->textColor = ColorOfText(color, 2);
        def->borderColor = ColorOfText(border, 4);
        return d;
    }
    return -1;
}

void KUiMsgPad::SetTextColor(int kind, const char* color, const char* border) {
    LineLook* looks[3] = {&m_Own, &m_Friend, &m_Stranger};
    if (kind < 0 || kind > 2) return;
    looks[kind]->color = ColorOfText(color, 2);
    looks[kind]->border = ColorOfText(border, 4);
}

// --- rooms and layouts ------------------------------------------------------------

int KUiMsgPad::SelectRoom(int room) {
    if (room < 0 || room >= kRoomCount || room == m_CurrentRoom) return 0;
    // The old room must be put away while m_CurrentRoom still names it, because PutCurrentRoom
    // only handles the new one.
    m_Rooms[m_CurrentRoom].Hide();
    m_Rooms[m_CurrentRoom].Enable(0);
    m_Rooms[m_CurrentRoom].Detach();
    m_CurrentRoom = room;
    PutCurrentRoom();
    return 1;
}

void KUiMsgPad::SetLayout(bool inGame) {
    const int height = inGame ? m_HomeHeight : m_DockHeight;
    Detach();
    // The pad is taken off its parent and added to the root again, under 0 in the world and 2 when
    // docked.
    WndRoot_AddWindow(this, inGame ? 0 : 2);
    if (inGame) Background().Hide();
    else Background().Show();
    SizeHandle().Enable(inGame ? 1 : 0);
    if (inGame) {
        // The argument is a difference: going from height 200 to 300 passes 100. Here the position
        // is set last, so the pad ends at its home place whatever the resizing did; the docked
        // branch places first and extends from there, so the two orders are not interchangeable.
        ExtendTop(height - m_Height);
        Relayout();
        SetPosition(m_HomeX, m_HomeY);
    } else {
        SetPosition(m_DockX, m_DockY);
        ExtendTop(height - m_Height);
        Relayout();
    }
}

KChatMenuInfo KUiMsgPad::GetPartnerMenuInfo(const char* name) const {
    KChatMenuInfo info;
    // This keeps the caller's pointer, so the name has to outlive the returned info.
    info.text = name ? name : "";
    if (IsKnownPlayer(name)) {
        info.image = m_FriendMenu;
        info.bkColor = m_FriendMenuBk;
        info.textColor = m_Own.color;
    } else {
        info.image = m_StrangerMenu;
        info.bkColor = m_StrangerMenuBk;
        info.textColor = m_Stranger.color;
    }
    return info;
}

KChatMenuInfo KUiMsgPad::GetChannelMenuInfo(int index) const {
    KChatMenuInfo info;
    const KChatChannels::Entry* entry = m_Channels.GetEntry(index);
    const KChatChannelDef* def = entry ? m_Channels.GetDefinition(entry->def) : nullptr;
    // An index without an entry or definition gives the default info, with empty text and no check
    // picture.
    if (!def) return info;
    const bool open = entry->open != 0;
    info.image = open ? def->menuImage : def->closedMenuImage;
    info.text = open ? def->menuText : def->closedMenuText;
    info.textColor = def->textColor;
    info.bkColor = def->menuBkColor;
    if (!def->neverClose) info.checkImage = open ? m_CheckOn.id : m_CheckOff.id;
    return info;
}

// --- clicks -----------------------------------------------------------------------

std::string KUiMsgPad::SenderOf(WPARAM list, LPARAM id) const {
    // A notice from another list gives an empty name, which both click handlers treat as nothing
    // to do.
    if (WndFromParam(list) != &m_Rooms[m_CurrentRoom]) return std::string();
    char text[KWndMessageList::kNameSize + 1] = {};
    const int n = m_Rooms[m_CurrentRoom].GetMessageText(static_cast<int>(id), text, KWndMessageList::kNameSize);
    std::string name(text, static_cast<size_t>(n));
    // The stored text "Ann:" becomes "Ann".
    const size_t colon = name.find(':');
    if (colon != std::string::npos) name.resize(colon);
    // A channel's short name stands for the channel.
    for (int d = 0; d < m_Channels.GetDefinitionCount(); ++d) {
        const KChatChannelDef* def = m_Channels.GetDefinition(d);
        // Empty short names are skipped; one of them would otherwise match an empty sender and
        // turn it into a channel.
        for (const auto& shortName : def->shortNames)
            if (shortName[0] && plat::CompareNoCase(shortName, name.c_str()) == 0) return def->name;
    }
    return name;
}

void KUiMsgPad::OnListSelect(WPARAM wParam, LPARAM lParam) {
    // A plain click does nothing here; only Control starts a whisper.
    if (!(UiSystem()->KeyModifiers() & kControl)) return;
    const std::string name = SenderOf(wParam, lParam);
    if (name.empty()) return;
    // A channel's name only gives the input the focus.
    const bool channel = m_Channels.GetChannelIndexByName(name.c_str()) >= 0;
    UiCall<UIOP(KUiChatBar, BeginWhisper)>(channel ? "" : name.c_str(), 1);
}

void KUiMsgPad::OnListRightClick(WPARAM wParam, LPARAM lParam) {
    const std::string name = SenderOf(wParam, lParam);
    if (name.empty() || m_Channels.GetChannelIndexByName(name.c_str()) >= 0) return;
    const int modifiers = UiSystem()->KeyModifiers();
    KUiPlayerRef player{};
    std::snprintf(player.szName, sizeof(player.szName), "%s", name.c_str());
    // Without a better match the player is known by name alone, with index -1.
    player.nIndex = -1;
    // Control is tested first, so holding it together with Alt opens the player menu.
    if (modifiers & kControl) {
        KUiPlayerRef found{};
        int kind = -1;
        // The record found replaces the one holding just the name only when its kind is 1;
        // otherwise the menu still opens for the name.
        if (App().HasCore() && App().Core().FindNpcByName(name.c_str(), &found, &kind) && kind == 1) player = found;
        UiCall<UIOP(KUiGameSpace, PopupPlayerMenu)>(&player);
    } else if (modifiers & kAlt) {
        UiCall<UIOP(KUiGameSpace, PopupEmoteMenu)>(&player);
    }
}

// The scroll bar's notices stay with the pad: it neither passes them on nor
// moves for them.
void KUiMsgPad::OnScroll(WPARAM, LPARAM) {}

int KUiMsgPad::WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // A message handled by the table does not reach the scroll panel, which is how the empty
    // OnScroll swallows its notices.
    if (RunHandlers(this, kHandlers, message, wParam, lParam)) return 1;
    return KWndScrollPanel::WndProc(message, wParam, lParam);
}
