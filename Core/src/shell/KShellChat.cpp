// The chat and friend operations of the windows (KCoreShell::DoAction ids
// 29 to 42 and the chat queries 49 to 53), forwarded to the player's chat
// lists; the friend requests go to the server from here.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/modules/IChatModule.h"
#include "npc/Npc.h"
#include "protocol/ClientPacket.h"
#include "protocol/Protocol.h"
#include "shell/KShellCommon.h"

using namespace shell;

namespace {

constexpr int kNameTarget = 8;
constexpr uint8_t kFriendCommand = 8;

// "%s không ở gần đây!", "%s không có trên mạng"
constexpr const char* kNotNear = "%s kh\xABng \xEB g\xC7n \xAE\xA9y!";
constexpr const char* kOffline = "%s kh\xABng c\xE3 tr\xAAn m\xB9ng";
// "Bạn xin %s làm hảo hữu!", "Bạn và %s hủy bỏ quan hệ hảo hữu!"
constexpr const char* kAsked = "B\xB9n xin %s l\xB5m h\xB6o h\xF7u!";
constexpr const char* kUnfriended = "B\xB9n v\xB5 %s h\xF1y b\xE1 quan h\xD6 h\xB6o h\xF7u!";

IChatModule& Chat() { return *g_Modules.chat; }

// The name of a record that starts with a 32-byte name, terminated.
struct KName {
    explicit KName(intptr_t record) { CopyText(text, sizeof text, Record<const char>(record)); }
    char text[32];
};

void SayAbout(const char* format, const char* name) {
    char line[128];
    std::snprintf(line, sizeof line, format, name);
    Say(line);
}

int GroupsChanged() {
    g_OnCoreNotify(NTF_FRIEND_GROUPS_CHANGED, 0, 0);
    return 1;
}

int CheckChatCost(intptr_t kind, intptr_t show) {
    return Chat().CheckChatCost(static_cast<int>(kind), static_cast<int>(show));
}

// ACT_SAY_OVER_HEAD: a line the player says, over his head and to the
// current chat target.
int SayOverHead(intptr_t text, intptr_t record) {
    const auto* chat = Record<const KUiChatRecord>(record);
    const char* line = Record<const char>(text);
    if (!chat || !line || chat->byFlag != 0 || chat->wTextLength == 0) return 1;
    if (KNpc* npc = ClientNpc())
        npc->SetChatText(line, static_cast<int>(BoundedLength(line, std::min<size_t>(chat->wTextLength, CHAT_TEXT_MAX))));
    Chat().SendChat(chat, line);
    return 1;
}

int ChatTarget(intptr_t record, intptr_t) {
    if (const auto* target = Record<const int32_t>(record)) Chat().SetChatTarget(target[0], target[1], target[2]);
    return 1;
}

// ACT_CHAT_TO_NAME: the named player in view becomes the chat target.
int ChatToName(intptr_t record, intptr_t) {
    const auto* ref = Record<const KUiPlayerRef>(record);
    if (!ref) return 1;
    const KName name(record);
    if (ref->nIndex == 0) {
        SayAbout(kOffline, name.text);
        return 1;
    }
    const KNpc* npc = g_GetNpc(NpcSet.SearchName(name.text));
    if (npc) Chat().SetChatTarget(kNameTarget, static_cast<int>(npc->m_dwID), 0);
    else SayAbout(kNotNear, name.text);
    return 1;
}

int ChannelSwitch(intptr_t record, intptr_t on) {
    if (const auto* channel = Record<const int32_t>(record)) Chat().SwitchChannel(*channel, on != 0);
    return 1;
}

int GroupCreate(intptr_t name, intptr_t) {
    if (!name) return 1;
    Chat().CreateGroup(KName(name).text);
    return GroupsChanged();
}

int GroupRename(intptr_t name, intptr_t group) {
    if (!name) return 1;
    Chat().RenameGroup(static_cast<int>(group), KName(name).text);
    return GroupsChanged();
}

int GroupDelete(intptr_t, intptr_t group) {
    Chat().DeleteGroup(static_cast<int>(group));
    return GroupsChanged();
}

// ACT_FRIEND_REQUEST / ACT_FRIEND_ADD: the friend packet, {0, 0xFF, name}
// or {1, 0xFF, name, accepted}.
int FriendRequest(intptr_t name, intptr_t) {
    if (!name || !g_pNetClient) return 1;
    const KName who(name);
    KClientPacket::Extended(C2S_EXT_FRIEND, kFriendCommand).u8(0).u8(0xFF).text(who.text, 32).Send();
    SayAbout(kAsked, who.text);
    return 1;
}

int FriendAdd(intptr_t name, intptr_t refuse) {
    if (!name || !g_pNetClient) return 1;
    const KName who(name);
    KClientPacket::Extended(C2S_EXT_FRIEND, kFriendCommand)
        .u8(1)
        .u8(0xFF)
        .text(who.text, 32)
        .u8(refuse == 0 ? 1 : 0)
        .Send();
    return 1;
}

int FriendRemove(intptr_t record, intptr_t group) {
    const auto* ref = Record<const KUiPlayerRef>(record);
    if (!ref) return 1;
    Chat().RemoveFriend(ref->uId, static_cast<int>(group));
    SayAbout(kUnfriended, KName(record).text);
    return 1;
}

int FriendMove(intptr_t record, intptr_t to) {
    const auto* ref = Record<const KUiPlayerRef>(record);
    if (!ref) return 1;
    const int from = Chat().FindFriendGroup(ref->uId);
    if (from < 0) return 1;
    if (Chat().MoveFriend(ref->uId, from, static_cast<int>(to))) GroupsChanged();
    return 1;
}

// ACT_CHAT_SEND: a private line {4 address bytes, u16 length, text} to the
// recipient of a friend record (its id behind the name, its second id in
// the index word); the text is cut to 511 bytes.
int ChatSend(intptr_t message, intptr_t recipient) {
    const auto* bytes = Record<const uint8_t>(message);
    const auto* to = Record<const KUiPlayerRef>(recipient);
    if (!bytes || !to) return 1;
    uint16_t length = 0;
    std::memcpy(&length, bytes + 4, sizeof length);
    const char* text = reinterpret_cast<const char*>(bytes + 6);
    char line[CHAT_TEXT_MAX + 1];
    const size_t n = BoundedLength(text, std::min<size_t>(length, CHAT_TEXT_MAX));
    std::memcpy(line, text, n);
    line[n] = '\0';
    KUiChatRecord chat{};
    chat.byHeaderLength = 4;
    chat.wTextLength = static_cast<uint16_t>(n);
    for (int i = 0; i < 4; ++i) chat.header[i] = bytes[3 - i];
    Chat().SendPrivateText(to->uId, static_cast<uint32_t>(to->nIndex), &chat, line);
    return 1;
}

int TargetKinds(intptr_t record, intptr_t count) {
    return Chat().GetTargetKinds(Record<KUiChatTarget>(record), static_cast<int>(count));
}
int Channels(intptr_t record, intptr_t count) {
    return Chat().GetChannels(Record<KUiChatTarget>(record), static_cast<int>(count));
}
int CurrentTarget(intptr_t record, intptr_t) { return Chat().GetChatTarget(Record<KUiChatTarget>(record)); }
int NextGroup(intptr_t record, intptr_t index) {
    return Chat().NextGroup(static_cast<int>(index), Record<KUiFriendGroup>(record));
}
// QRY_FRIEND_GROUP_MEMBERS carries no room count: the windows size the array
// by the count QRY_FRIEND_NEXT_GROUP gave for the group, and no more members
// than that are written.
int GroupMembers(intptr_t record, intptr_t group) {
    auto* out = Record<KUiPlayerEntry>(record);
    if (!out || group < 0 || group > 9) return 0;
    KUiFriendGroup found{};
    if (Chat().NextGroup(static_cast<int>(group), &found) != group) return 0;
    return Chat().GetGroupMembers(static_cast<int>(group), out, found.nCount);
}

const ShellIdRegistrar kRegistrars[] = {
    {SHELL_OP_DO_ACTION, ACT_CHECK_CHAT_COST, CheckChatCost},
    {SHELL_OP_DO_ACTION, ACT_SAY_OVER_HEAD, SayOverHead},
    {SHELL_OP_DO_ACTION, ACT_CHAT_TARGET, ChatTarget},
    {SHELL_OP_DO_ACTION, ACT_CHAT_TO_NAME, ChatToName},
    {SHELL_OP_DO_ACTION, ACT_CHANNEL_SWITCH, ChannelSwitch},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_GROUP_CREATE, GroupCreate},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_GROUP_RENAME, GroupRename},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_GROUP_DELETE, GroupDelete},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_REQUEST, FriendRequest},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_REMOVE, FriendRemove},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_MOVE, FriendMove},
    {SHELL_OP_DO_ACTION, ACT_CHAT_SEND, ChatSend},
    {SHELL_OP_DO_ACTION, ACT_FRIEND_ADD, FriendAdd},
    {SHELL_OP_QUERY_DATA, QRY_CHAT_CHANNEL_49, TargetKinds},
    {SHELL_OP_QUERY_DATA, QRY_CHAT_CHANNEL_50, Channels},
    {SHELL_OP_QUERY_DATA, QRY_CHAT_CHANNEL_51, CurrentTarget},
    {SHELL_OP_QUERY_DATA, QRY_FRIEND_NEXT_GROUP, NextGroup},
    {SHELL_OP_QUERY_DATA, QRY_FRIEND_GROUP_MEMBERS, GroupMembers},
};

}  // namespace
