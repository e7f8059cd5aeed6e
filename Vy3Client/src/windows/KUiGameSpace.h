// The world view: the full-screen background window of the window-tree root
// in which the world is drawn.  It takes the mouse input no other window
// takes: a press goes first to the hot-key table of the interface script and,
// when no command is bound, to the world library's mouse input (walk, attack,
// talk, pick up, drop); it shapes the cursor, runs free-hand run, turns the
// character with the wheel and opens the player and emote menus.  One static
// instance for the whole run; main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndWindow.h"

// Popup menu ids of the world view (the high word of the selection message).
enum { GAMESPACE_MENU_PLAYER = 1, GAMESPACE_MENU_EMOTE = 2 };

// Player menu entries.
enum {
    PLAYER_MENU_WHISPER = 0,
    PLAYER_MENU_FRIEND = 1,
    PLAYER_MENU_TRADE = 2,
    PLAYER_MENU_HAND_GAME = 3,
    PLAYER_MENU_JOIN_TEAM = 4,
    PLAYER_MENU_INVITE_TEAM = 5,
    PLAYER_MENU_FOLLOW = 6,
    PLAYER_MENU_REVENGE = 7,
    PLAYER_MENU_VIEW_EQUIP = 8,
    PLAYER_MENU_VIEW_POS = 9,
    PLAYER_MENU_BLACKLIST = 10,
    PLAYER_MENU_GUILD_INVITE = 11,
    PLAYER_MENU_GUILD_JOIN = 12,
    PLAYER_MENU_COPY_NAME = 13,
    PLAYER_MENU_COUNT = 14,
};
// The entry texts, each in a 32-byte slot, as written here (UTF-8).
extern const char g_PlayerMenuTexts[PLAYER_MENU_COUNT][32];
// An entry's text in the game's code page (TCVN3), as the menu shows it; ""
// for an id out of range.
const char* PlayerMenuText(int id);

class KUiGameSpace : public KWndWindow {
public:
    // What the client callback and the script functions ask of it.
    static const KUiOperationTable kOperations;
    static KUiGameSpace& Instance();

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    // The player menu for a player at (x, y); nothing for an empty name or
    // the client's own.
    void PopupPlayerMenu(const KUiPlayerRef* player, int x, int y, int flag);
    // The entries the player menu offers for a player, in id order.
    std::vector<int> PlayerMenuEntries(const KUiPlayerRef& player);
    void PopupEmoteMenu(const char* name, int x, int y, int flag);
    void OnPlayerMenuCommand(const KUiPlayerRef* player, int id);
    void SayEmote(const char* target, const char* channelName, int emote);
    void UpdateCursor(int x, int y, bool control);
    // Kind 0 with notification NTF_MAP_LOADING hands the map to the mini map.
    void OnCoreNotify(int kind, intptr_t value);

    // Makes the window the root's background window, sized to the screen.
    void SetAsBackground();

    const KUiPlayerRef& MenuTarget() const { return m_MenuTarget; }

private:
    void FitToScreen();
    // Hands the world the view's rectangle and what the open top-level
    // windows over it cover (GetCover), before the scene is painted: what
    // the world draws over its characters is moved out from under them.
    void HandScreenCover();
    // Appends to m_Cover what the shown top-level windows cover.
    void AddWindowsCover();
    void OnMouseMove(WPARAM flags, int x, int y);
    // True when a bound hot-key command took the press.
    bool RunPressHotKey(int button, WPARAM flags, int x, int y);
    void OnMenuSelect(LPARAM selection);
    // Shows the entries (id, text) as popup menu menuId owned by this window;
    // false when no menu could be made.
    bool ShowMenu(int menuId, int x, int y, int flag, const std::vector<std::pair<int, const char*>>& entries);

    KUiPlayerRef m_MenuTarget{};
    // The rectangles handed at the last paint (their room kept between
    // paints): the view's, then the windows', four words each.
    std::vector<int32_t> m_Cover;
    // The windows' part of the cover as last made, kept while the windows'
    // cover generation and the shell (which gives the pictures' sizes) stay:
    // runs of the kept windows' rectangles (each ending at `end` of rects,
    // after the run before it) and the windows asked every frame, in order.
    struct KeptCover {
        struct Piece {
            const KWndWindow* window;  // asked every frame; null: a run of rects
            size_t end;
        };
        bool valid = false;
        uint64_t generation = 0;
        const iRepresentShell* shell = nullptr;
        std::vector<int32_t> rects;
        std::vector<Piece> pieces;
    };
    KeptCover m_KeptCover;
};

// The records the emote line passes to the chat windows through the window
// registry (UiCall), valid during the call only:
//   KUiEmoteTable "GetEmoteText" (index, KEmoteText*) -> length written;
//   KUiFaceSelector "ConvertFaceText" (KEmoteText*) converts in place;
//   KUiEmoteTable "FormatEmote" (KEmoteLine*) -> length of the line written;
//   KUiChatBar "SendChatEvent" (KChatSend*) -> 0 when the chat filter refuses;
//   KUiMsgPad "SendChannelMessage" and KUiChatBar "SendPrivatePacket" (KChatSend*).
struct KEmoteText {
    char text[256];
    int length;
    bool targetEmpty;
};
struct KEmoteLine {
    const char* text;
    const char* ownName;
    const char* target;
    char line[512];
    int length;
};
struct KChatSend {
    const char* text;
    int length;
    const char* target;
    int channelId;
};
