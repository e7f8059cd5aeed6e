// The message pad: the scrolling window of chat lines.  It owns the chat
// channels (definitions read from its scheme, entries the server binds) and
// seven message rooms: room 0 shows every line of an open channel and every
// private line, rooms 1 to 6 one kind of traffic each, chosen with the chat
// bar's tabs.  Lines are coloured by channel and by whether the sender is
// the player, a known player or a stranger; the program's own chat notices
// (system texts) appear on the default channel.  Control and a click on a
// line whispers to its sender; a right click opens the world view's menus.
// Lives while the player is in the world; main thread only.
#pragma once

#include <cstdint>

#include "ui/widgets/KWndMessageList.h"
#include "ui/widgets/KWndScrollPanel.h"
#include "windows/KUiWindowPattern.h"
#include "windows/chat/KChatChannels.h"

// What the chat bar shows for an entry of its channel menu.
struct KChatMenuInfo {
    KChatPicture image;
    uint32_t textColor = 0;  // encoded colour runs
    uint32_t bkColor = 0;
    const char* text = "";
    uint16_t checkImage = 0xFFFF;  // none for a channel that never closes
};

// What the nine inner bytes (signed) of the tail "[.........]" that a private
// line may carry for other programs add up to; such a tail is not shown.
constexpr int kPrivateTailMarker = 777;

class KUiMsgPad : public KWndScrollPanel, public KUiSingleton<KUiMsgPad> {
public:
    WND_PAINTS_AS(KUiMsgPad, KWndScrollPanel)
    UI_WINDOW_MEMBERS(KUiMsgPad, "MsgPad.ini", 0);
    static const KUiOperationTable kOperations;
    static constexpr int kRoomCount = 7;

    KUiMsgPad();
    ~KUiMsgPad() override;
    int WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void Pulse() override {}
    void OnSchemeLoaded(IIniFile& ini);
    void OnOpened();

    KChatChannels& Channels() { return m_Channels; }
    KWndMessageList& Room(int room) { return m_Rooms[room]; }

    // A channel line from the server; the entry's index, -1 for an unknown id.
    int AddChannelMessage(int id, const char* sender, const char* text, int length);
    // A private line from the server (also the echo of the player's own).
    void ShowPlayerMessage(const char* sender, const char* target, const char* text, int length);
    // A line shown as a private line from that sender.
    void ShowSomeoneMessage(const char* sender, const char* text, int length);
    // A notice of the program, on the default channel.
    void ShowSystemText(const char* text, int length);
    // The definition's index, -1 when unknown.
    int SetChannelTextColor(const char* definition, const char* color, const char* border);
    // kind 0 own, 1 friend, 2 stranger.
    void SetTextColor(int kind, const char* color, const char* border);
    // 1 when the room changed.
    int SelectRoom(int room);
    int GetCurrentRoom() const { return m_CurrentRoom; }
    KChatMenuInfo GetPartnerMenuInfo(const char* name) const;
    KChatMenuInfo GetChannelMenuInfo(int index) const;
    void SetLayout(bool inGame);

    // The chat centre knows the player.
    static bool IsKnownPlayer(const char* name);

private:
    struct LineLook {
        KChatPicture image;
        uint32_t color = 0, border = 0;
    };
    void RouteChannelMessage(int index, const char* sender, const char* text, int length, int extraRoom,
                             bool system);
    void AddLine(int room, uint16_t image, const char* sender, const char* text, int length, uint32_t color,
                 uint32_t border, bool fromPeer);
    void ShowPrivate(const char* shownName, const LineLook& look, const char* sound, const char* text, int length);
    void PutCurrentRoom();
    void OnListSelect(WPARAM wParam, LPARAM lParam);
    void OnListRightClick(WPARAM wParam, LPARAM lParam);
    void OnScroll(WPARAM, LPARAM);
    // The sender of a line of the current room ("" when the list or line is not).
    std::string SenderOf(WPARAM list, LPARAM id) const;
    void ReleasePictures();

    KChatChannels m_Channels;
    KWndMessageList m_Rooms[kRoomCount];
    LineLook m_Own, m_Friend, m_Stranger;
    KChatPicture m_FriendMenu, m_StrangerMenu;
    uint32_t m_FriendMenuBk = 0, m_StrangerMenuBk = 0;
    char m_FriendSound[80] = {};
    KChatPicture m_CheckOn, m_CheckOff;
    uint32_t m_NameColor = 0, m_NameBorder = 0;
    int m_HomeX = 0, m_HomeY = 0, m_DockX = 0, m_DockY = 0;
    int m_HomeHeight = 0, m_DockHeight = 0;
    int m_CurrentRoom = 0;
};
