// The world view's menus aimed at another player: which entries the player
// menu offers, what each entry does, the emote menu and the emote line.
#include <cstddef>
#include <cstring>
#include <string>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "platform/TextEncoding.h"
#include "services/KClientCallback.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "ui/UiServices.h"
#include "windows/KUiGameSpace.h"

// PlayerMenuText uses the entry id as the index, so the order here must follow the PLAYER_MENU_
// values. A text must fit its slot with its terminator, counted in UTF-8 bytes, where an accented
// letter takes two or three.
const char g_PlayerMenuTexts[PLAYER_MENU_COUNT][32] = {
    "Trò chuyện", "Hảo hữu", "Giao dịch", "Oẳn tù tì ", "Nhập đội", "Tổ đội", "Theo sau",
    "Cừu sát", "Trang bị ", "Tra xem tọa độ ", "Sổ đen", "Mời lãnh địa", "Nhập lãnh địa", "Sao chép",
};

// The texts are converted together on the first call and not changed afterwards, so the returned
// pointers stay valid and PopupPlayerMenu can collect them without copying.
const char* PlayerMenuText(int id) {
    static const std::vector<std::string> s_Texts = [] {
        std::vector<std::string> texts;
        for (const auto& text : g_PlayerMenuTexts) texts.push_back(plat::Utf8ToGame(text, plat::CodePage::Tcvn3));
        return texts;
    }();
    return id >= 0 && id < PLAYER_MENU_COUNT ? s_Texts[static_cast<size_t>(id)].c_str() : "";
}

namespace {

// The client's base record (QRY_PLAYER_BASE_INFO) as far as the menu reads it.
#pragma pack(push, 1)
struct RoleBasics {
    char name[32];
    char title[32];
    uint32_t playerId;
    uint8_t playerClass;
    uint8_t female;
    uint16_t taskValue;
    int32_t rankingPlace;
    int32_t portrait;
    uint32_t territoryId;
    int32_t territoryValue;
};
#pragma pack(pop)
// The two names take 64 bytes, playerId ends at 68, the two bytes and taskValue at 72, and the two
// 32-bit fields after them at 80, where territoryId starts. Packing and field order must keep
// these offsets, since the core fills the record as raw memory.
static_assert(sizeof(RoleBasics) == 88 && offsetof(RoleBasics, territoryId) == 80);

// The team header (TACT_INFO): is leader, member count, recruiting mode,
// team id, loot rule, experience rule.
struct TeamInfo {
    int32_t values[6];
};
static_assert(sizeof(TeamInfo) == 24);

// GetEmoteName is handed a buffer of this size without being told its length, so the longest emote
// name has to fit.
constexpr int kEmoteNameSize = 128;
constexpr int kTeamNoticeSize = 64;

bool HasName(const KUiPlayerRef* player) { return player && player->szName[0] != '\0'; }

// The name as a terminated string (the record's 32 bytes need not be).
std::string NameOf(const KUiPlayerRef& player) {
    return std::string(player.szName, strnlen(player.szName, sizeof(player.szName)));
}

// Looser than the nIndex > 0 test used for some entries: index 0 passes here. A target known by
// name alone carries -1.
bool InView(const KUiPlayerRef& player) { return player.nIndex != -1; }
bool LeadsJoinableTeam(const KUiPlayerRef& player) { return player.nResKind == 1 || player.nResKind == 2; }

}  // namespace

// Reads the state of both players first, then applies one rule per entry. Without a shell the
// state stays zero, so entries that need nothing from it are still listed; OnPlayerMenuCommand
// tests the shell again before it uses it.
std::vector<int> KUiGameSpace::PlayerMenuEntries(const KUiPlayerRef& player) {
    const std::string name = NameOf(player);
    iCoreShell* shell = App().CoreOrNull();

    RoleBasics self{};
    uint32_t targetTerritory = 0;
    int targetTerritoryId = 0, inTeam = 0, isMember = 0, teamFull = 0;
    bool stall = false;
    TeamInfo team{};
    if (shell) {
        CoreQuery::PlayerBaseInfo(*shell, &self, 0);
        CoreQuery::PlayerByIdField(*shell, player.uId, &targetTerritory);
        targetTerritoryId = CoreGuild::GetId(*shell, player.uId, 0);
        // One true answer, for index -1 or for the player's own index, is enough to set stall. For
        // an index of 0 or below nothing is asked and stall stays false.
        if (player.nIndex > 0) {
            stall = CoreQuery::IsState1(*shell, -1, -1) || CoreQuery::IsState2(*shell, -1, -1) ||
                    CoreQuery::IsState1(*shell, player.nIndex, -1) ||
                    CoreQuery::IsState2(*shell, player.nIndex, -1);
        }
        inTeam = CoreTeam::Info(*shell, &team, 0);
        isMember = CoreTeam::IsMember(*shell, &player, 0);
        teamFull = CoreTeam::IsFull(*shell, 0, 0);
    }
    const bool clientInTerritory = self.territoryId != 0;
    const bool targetInTerritory = targetTerritory != 0;
    // The leader value counts only when the team query reported a team.
    const bool leads = inTeam && team.values[0] != 0;

    std::vector<int> entries;
    // The order of the calls below is the order in the menu, so a new entry belongs at the place
    // of its id.
    auto offer = [&](int id, bool rule) {
        if (rule) entries.push_back(id);
    };
    offer(PLAYER_MENU_WHISPER, true);
    offer(PLAYER_MENU_FRIEND,
          UiCall<UIOP(KUiChatCentre, IsKnownPlayer)>(name.c_str()) == 0);
    const bool mayTrade = !stall && InView(player) && player.nResKind < 4;
    offer(PLAYER_MENU_TRADE, mayTrade);
    offer(PLAYER_MENU_HAND_GAME, mayTrade);
    offer(PLAYER_MENU_JOIN_TEAM, !stall && player.nIndex > 0 && !inTeam && LeadsJoinableTeam(player));
    // Join and invite exclude each other through LeadsJoinableTeam. A client without a team may
    // invite; one in a team must lead it, have room, and not already have the player in it. An
    // ordinary member is offered neither entry.
    offer(PLAYER_MENU_INVITE_TEAM,
          !stall && !LeadsJoinableTeam(player) && (!inTeam || (leads && !isMember && !teamFull)));
    offer(PLAYER_MENU_FOLLOW, !stall && InView(player));
    offer(PLAYER_MENU_VIEW_EQUIP, !stall);
    offer(PLAYER_MENU_VIEW_POS, !stall);
    offer(PLAYER_MENU_BLACKLIST, !Blacklist_Contains(name.c_str()));
    // The two guild entries need exactly one side to have a territory: the client for an
    // invitation, the other player for joining. When both or neither have one, neither entry
    // appears.
    offer(PLAYER_MENU_GUILD_INVITE, !targetInTerritory && clientInTerritory);
    offer(PLAYER_MENU_GUILD_JOIN,
          !stall && player.nIndex > 0 && targetInTerritory && targetTerritoryId != 0 && !clientInTerritory);
    offer(PLAYER_MENU_COPY_NAME, true);
    return entries;
}

void KUiGameSpace::PopupPlayerMenu(const KUiPlayerRef* player, int x, int y, int flag) {
    if (!HasName(player)) return;
    const std::string name = NameOf(*player);
    if (IsSelfPlayerName(name.c_str())) return;
    std::vector<std::pair<int, const char*>> items;
    for (int id : PlayerMenuEntries(*player)) items.emplace_back(id, PlayerMenuText(id));
    // Copied before the menu opens, because the choice arrives in a later message when the
    // caller's record may be gone.
    m_MenuTarget = *player;
    ShowMenu(GAMESPACE_MENU_PLAYER, x, y, flag, items);
}

// Also reachable through the operation table without a menu, so the name, id, shell and view
// conditions are tested here again. The stall condition is applied only when the menu is built.
void KUiGameSpace::OnPlayerMenuCommand(const KUiPlayerRef* player, int id) {
    if (!HasName(player) || id < 0 || id >= PLAYER_MENU_COUNT) return;
    const KUiPlayerRef ref = *player;  // the caller's record may be the menu target
    const std::string name = NameOf(ref);
    iCoreShell* shell = App().CoreOrNull();
    const bool mayTrade = ref.nResKind < 4 && InView(ref);
    switch (id) {
        case PLAYER_MENU_WHISPER:
            UiCall<UIOP(KUiChatBar, BeginWhisper)>(name.c_str(), 1);
            break;
        case PLAYER_MENU_FRIEND:
            if (shell &&
                UiCall<UIOP(KUiChatCentre, IsKnownPlayer)>(name.c_str()) == 0)
                CoreAction::FriendRequest(*shell, ref.szName, 0);
            break;
        case PLAYER_MENU_TRADE:
            if (shell && mayTrade) shell->InviteTrade(&ref);
            break;
        case PLAYER_MENU_HAND_GAME:
            if (shell && mayTrade) shell->InviteRockPaperScissors(&ref);
            break;
        case PLAYER_MENU_JOIN_TEAM:
            if (shell && LeadsJoinableTeam(ref) && InView(ref)) shell->ApplyJoinTeam(&ref);
            break;
        case PLAYER_MENU_INVITE_TEAM: {
            char notice[kTeamNoticeSize] = {};
            // The invitation carries the team notice, and nothing is sent when GetTeamNotice
            // returns 0 or less.
            if (shell && UiCall<UIOP(KUiTeamManage, GetTeamNotice)>(notice, sizeof(notice)) > 0) {
                notice[sizeof(notice) - 1] = '\0';
                CoreTeam::Invite(*shell, &ref, notice);
            }
            break;
        }
        case PLAYER_MENU_FOLLOW:
            if (shell && InView(ref)) CoreAction::FollowPlayer(*shell, &ref, 0);
            break;
        case PLAYER_MENU_REVENGE: break;
        case PLAYER_MENU_VIEW_EQUIP:
            if (shell) CoreAction::ViewEquip(*shell, &ref, 0);
            break;
        case PLAYER_MENU_VIEW_POS:
            if (shell) CoreAction::ViewPos(*shell, &ref, 0);
            break;
        case PLAYER_MENU_BLACKLIST: Blacklist_Add(name.c_str(), ""); break;
        case PLAYER_MENU_GUILD_INVITE:
            if (shell && InView(ref)) CoreGuild::Invite(*shell, &ref, 0);
            break;
        case PLAYER_MENU_GUILD_JOIN:
            if (shell && InView(ref)) shell->ApplyJoinGuild(&ref);
            break;
        case PLAYER_MENU_COPY_NAME: UiSystem()->SetClipboardText(name); break;
        default: break;
    }
}

void KUiGameSpace::PopupEmoteMenu(const char* name, int x, int y, int flag) {
    if (!name || !name[0] || IsSelfPlayerName(name)) return;
    const int count = UiCall<UIOP(KUiEmoteTable, GetEmoteCount)>(1);
    if (count <= 0) return;
    // Sized once before the loop: growing the vector could move the strings and leave the pointers
    // in items dangling. It has to outlive the ShowMenu call, which copies the texts.
    std::vector<std::string> names(static_cast<size_t>(count));
    std::vector<std::pair<int, const char*>> items;
    for (int i = 0; i < count; ++i) {
        char text[kEmoteNameSize] = {};
        UiCall<UIOP(KUiEmoteTable, GetEmoteName)>(i, text);
        text[sizeof(text) - 1] = '\0';
        names[static_cast<size_t>(i)] = text;
        // The emote's index serves as the item id and comes back to SayEmote as its emote
        // argument.
        items.emplace_back(i, names[static_cast<size_t>(i)].c_str());
    }
    m_MenuTarget = KUiPlayerRef{};
    // The record was just cleared and the copy stops one byte short, so a longer name is cut and
    // still terminated.
    std::strncpy(m_MenuTarget.szName, name, sizeof(m_MenuTarget.szName) - 1);
    m_MenuTarget.nIndex = -1;
    ShowMenu(GAMESPACE_MENU_EMOTE, x, y, flag, items);
}

// Sends in two stages: the raw emote text goes to SendChatEvent, which can refuse it, and only
// then is the full line built and sent to a channel or a single player. A failed step ends the
// method without a message to the user.
void KUiGameSpace::SayEmote(const char* target, const char* channelName, int emote) {
    iCoreShell* shell = App().CoreOrNull();
    if (!shell || !target) return;
    // The channel named, else the chat bar's current one.
    int channel = -1;
    if (UiWindowExists(UiWindowId::KUiMsgPad))
        channel = UiCall<UIOP(KUiMsgPad, GetChannelIndexByName)>(channelName ? channelName : "");
    if (channel < 0 && UiWindowExists(UiWindowId::KUiChatBar))
        channel = UiCall<UIOP(KUiChatBar, GetCurrentChannel)>();
    if (channel < 0) return;
    const int channelCount = UiCall<UIOP(KUiMsgPad, GetChannelCount)>();
    const int channelId = UiCall<UIOP(KUiMsgPad, GetChannelId)>(channel);

    RoleBasics self{};
    CoreQuery::PlayerBaseInfo(*shell, &self, 0);
    // FormatEmote receives the name as a bare pointer, so it must be terminated even if the record
    // fills all 32 bytes.
    self.name[sizeof(self.name) - 1] = '\0';

    KEmoteText text{};
    text.targetEmpty = target[0] == '\0';
    text.length = UiCall<UIOP(KUiEmoteTable, GetEmoteText)>(emote, &text);
    // A length of 256 is refused because the terminator written next would fall outside the
    // buffer; 255 is the longest accepted.
    if (text.length <= 0 || text.length >= static_cast<int>(sizeof(text.text))) return;
    text.text[text.length] = '\0';

    KChatSend send{text.text, text.length, target, channelId};
    // Must run before ConvertFaceText, which changes the same buffer in place, so that the filter
    // judges the text as it was before conversion.
    if (UiCall<UIOP(KUiChatBar, SendChatEvent)>(&send) == 0) return;

    UiCall<UIOP(KUiFaceSelector, ConvertFaceText)>(&text);
    KEmoteLine line{text.text, self.name, target, {}, 0};
    line.length = UiCall<UIOP(KUiEmoteTable, FormatEmote)>(&line);
    if (line.length <= 0 || line.length >= static_cast<int>(sizeof(line.line))) return;

    KChatSend out{line.line, line.length, target, channelId};
    // An index below the channel count is a message pad channel; one at or above it stands for a
    // private talk. With 8 channels, index 8 sends to the target alone, and with an empty target
    // nothing is sent.
    if (channel < channelCount) {
        UiCall<UIOP(KUiMsgPad, SendChannelMessage)>(&out);
    } else if (target[0]) {
        UiCall<UIOP(KUiChatBar, SendPrivatePacket)>(&out);
        // The chat bar then switches to the entry returned for this player, so the next line typed
        // goes to the same target.
        const int recent = UiCall<UIOP(KUiChatBar, AddRecentPlayer)>(target);
        UiCall<UIOP(KUiChatBar, SelectChannel)>(recent);
    }
}
