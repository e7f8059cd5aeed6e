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
#include "core/ShellRows.h"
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
    explicit KName(const char* record) { CopyText(text, sizeof text, record); }
    char text[32];
};

void SayAbout(const char* format, const char* name) {
    char line[128];
    std::snprintf(line, sizeof line, format, name);
    Say(line);
}

int GroupsChanged() {
    ntf::FriendGroupsChanged(0, 0);
    return 1;
}

int CheckChatCost(int kind, int show) {
    return Chat().CheckChatCost(kind, show);
}

// ACT_SAY_OVER_HEAD: a line the player says, over his head and to the
// current chat target.
int SayOverHead(const char* text, const KUiChatRecord* record) {
    const auto* chat = record;
    const char* line = text;
    if (!chat || !line || chat->byFlag != 0 || chat->wTextLength == 0) return 1;
    if (KNpc* npc = ClientNpc())
        npc->SetChatText(line, static_cast<int>(BoundedLength(line, std::min<size_t>(chat->wTextLength, CHAT_TEXT_MAX))));
    Chat().SendChat(chat, line);
    return 1;
}

int ChatTarget(const int32_t* record, int) {
    if (const auto* target = record) Chat().SetChatTarget(target[0], target[1], target[2]);
    return 1;
}

// ACT_CHAT_TO_NAME: the named player in view becomes the chat target.
int ChatToName(const KUiPlayerRef* record, int) {
    const auto* ref = record;
    if (!ref) return 1;
    const KName name(ref->szName);
    if (ref->nIndex == 0) {
        SayAbout(kOffline, name.text);
        return 1;
    }
    const KNpc* npc = g_GetNpc(NpcSet.SearchName(name.text));
    if (npc) Chat().SetChatTarget(kNameTarget, static_cast<int>(npc->m_dwID), 0);
    else SayAbout(kNotNear, name.text);
    return 1;
}

int ChannelSwitch(const int32_t* record, int on) {
    if (const auto* channel = record) Chat().SwitchChannel(*channel, on != 0);
    return 1;
}

int GroupCreate(const char* name, int) {
    if (!name) return 1;
    Chat().CreateGroup(KName(name).text);
    return GroupsChanged();
}

int GroupRename(const char* name, int group) {
    if (!name) return 1;
    Chat().RenameGroup(group, KName(name).text);
    return GroupsChanged();
}

int GroupDelete(int, int group) {
    Chat().DeleteGroup(group);
    return GroupsChanged();
}

// ACT_FRIEND_REQUEST / ACT_FRIEND_ADD: the friend packet, {0, 0xFF, name}
// or {1, 0xFF, name, accepted}.
int FriendRequest(const char* name, int) {
    if (!name || !g_pNetClient) return 1;
    const KName who(name);
    KClientPacket::Extended(C2S_EXT_FRIEND, kFriendCommand).u8(0).u8(0xFF).text(who.text, 32).Send();
    SayAbout(kAsked, who.text);
    return 1;
}

int FriendAdd(const char* name, int refuse) {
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

int FriendRemove(const KUiPlayerRef* record, int group) {
    const auto* ref = record;
    if (!ref) return 1;
    Chat().RemoveFriend(ref->uId, group);
    SayAbout(kUnfriended, KName(ref->szName).text);
    return 1;
}

int FriendMove(const KUiPlayerRef* record, int to) {
    const auto* ref = record;
    if (!ref) return 1;
    const int from = Chat().FindFriendGroup(ref->uId);
    if (from < 0) return 1;
    if (Chat().MoveFriend(ref->uId, from, to)) GroupsChanged();
    return 1;
}

// ACT_CHAT_SEND: a private line {4 address bytes, u16 length, text} to the
// recipient of a friend record (its id behind the name, its second id in
// the index word); the text is cut to 511 bytes.
int ChatSend(const void* message, const KUiPlayerRef* recipient) {
    const auto* bytes = static_cast<const uint8_t*>(message);
    const auto* to = recipient;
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

int TargetKinds(KUiChatTarget* record, int count) {
    return Chat().GetTargetKinds(record, count);
}
int Channels(KUiChatTarget* record, int count) {
    return Chat().GetChannels(record, count);
}
int CurrentTarget(KUiChatTarget* record, int) { return Chat().GetChatTarget(record); }
int NextGroup(KUiFriendGroup* record, int index) {
    return Chat().NextGroup(index, record);
}
// QRY_FRIEND_GROUP_MEMBERS carries no room count: the windows size the array
// by the count QRY_FRIEND_NEXT_GROUP gave for the group, and no more members
// than that are written.
int GroupMembers(KUiPlayerEntry* record, int group) {
    auto* out = record;
    if (!out || group < 0 || group > 9) return 0;
    KUiFriendGroup found{};
    if (Chat().NextGroup(group, &found) != group) return 0;
    return Chat().GetGroupMembers(group, out, found.nCount);
}


}  // namespace

void RegisterChatShellRows() {
    RegisterShellRow<ShellRow::Action::CheckChatCost, CheckChatCost>();
    RegisterShellRow<ShellRow::Action::SayOverHead, SayOverHead>();
    RegisterShellRow<ShellRow::Action::ChatTarget, ChatTarget>();
    RegisterShellRow<ShellRow::Action::ChatToName, ChatToName>();
    RegisterShellRow<ShellRow::Action::ChannelSwitch, ChannelSwitch>();
    RegisterShellRow<ShellRow::Action::FriendGroupCreate, GroupCreate>();
    RegisterShellRow<ShellRow::Action::FriendGroupRename, GroupRename>();
    RegisterShellRow<ShellRow::Action::FriendGroupDelete, GroupDelete>();
    RegisterShellRow<ShellRow::Action::FriendRequest, FriendRequest>();
    RegisterShellRow<ShellRow::Action::FriendRemove, FriendRemove>();
    RegisterShellRow<ShellRow::Action::FriendMove, FriendMove>();
    RegisterShellRow<ShellRow::Action::ChatSend, ChatSend>();
    RegisterShellRow<ShellRow::Action::FriendAdd, FriendAdd>();
    RegisterShellRow<ShellRow::Query::ChatChannel49, TargetKinds>();
    RegisterShellRow<ShellRow::Query::ChatChannel50, Channels>();
    RegisterShellRow<ShellRow::Query::ChatChannel51, CurrentTarget>();
    RegisterShellRow<ShellRow::Query::FriendNextGroup, NextGroup>();
    RegisterShellRow<ShellRow::Query::FriendGroupMembers, GroupMembers>();
}
