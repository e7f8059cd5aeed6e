// Where the friend groups and chat channels plug into the world: the chat
// module, the server's chat line and the friends' online and offline notes.
#include <algorithm>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/IClientCallback.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IChatModule.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KChatTeamList.h"
#include "social/SocialCommon.h"
#include "core/ShellRows.h"

namespace {

KChatTeamList& List() { return g_ChatTeamList(); }

// The world's door to the chat side. Apart from SendChannelText, its methods work on the one
// KChatTeamList and keep no state here, so a reset of the list resets the module too. Where the
// list needs the player's own name for its folder, the module supplies social::MyName().
class KChatModule final : public IChatModule {
public:
    void SendChannelText(int channel, const char* sender, const char* text, int length) override {
        if (!sender || !text || !g_pClientCallback) return;
        // Goes straight to the client callback, not through the list or the server. The length is
        // forced into 0..512, so -1 becomes 0 and 600 becomes 512; the text must really hold that
        // many bytes.
        g_pClientCallback->ChannelMessage(channel, sender, text, std::clamp(length, 0, 512), 1);
    }
    int SendChat(const KUiChatRecord* record, const char* text) override { return List().SendChat(record, text); }
    int SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* record, const char* text) override {
        return List().SendPrivateText(id, value, record, text);
    }
    void SetChatTarget(int kind, int a, int b) override { List().SetChatTarget(kind, a, b); }
    void SwitchChannel(int channel, int on) override {
        if (on)
            List().EnableChannel(channel);
        else
            List().DisableChannel(channel);
    }
    int CheckChatCost(int kind, int show) override { return List().CheckChatCost(kind, show); }
    int GetTargetKinds(KUiChatTarget* out, int count) override { return List().GetTargetKinds(out, count); }
    int GetChannels(KUiChatTarget* out, int count) override { return List().GetChannels(out, count); }
    int GetChatTarget(KUiChatTarget* out) override { return List().GetChatTarget(out); }

    int CreateGroup(const char* name) override { return List().CreateGroup(social::MyName(), name); }
    int RenameGroup(int group, const char* name) override {
        return List().RenameGroup(group, name, social::MyName());
    }
    int DeleteGroup(int group) override { return List().DeleteGroup(group, social::MyName()); }
    int RemoveFriend(uint32_t id, int group) override { return List().RemoveFriend(id, group, social::MyName()); }
    int FindFriendGroup(uint32_t id) override { return List().FindFriendGroup(id); }
    int MoveFriend(uint32_t id, int from, int to) override { return List().MoveFriend(id, from, to); }
    int NextGroup(int index, KUiFriendGroup* out) override { return List().NextGroup(index, out); }
    int GetGroupMembers(int group, KUiPlayerEntry* out, int capacity) override {
        return List().GetGroupMembers(group, out, capacity);
    }

    void AddFriend(uint32_t id, uint32_t second, const char* name, int group) override {
        List().AddFriend(id, second, name, group);
    }
    int FindFriendTeam(const char* friendName) override {
        return List().FindFriendTeam(social::MyName(), friendName);
    }
    // The list compares this value with each friend's `second`, the online value, and not with the
    // friend's id.
    int HasFriend(uint32_t id) override { return List().HasFriend(id); }
    void Save() override { List().Save(social::MyName()); }
    int TakeFriend(uint32_t id, char* name, int size) override { return List().TakeFriend(id, name, size); }
    void OnFriendOnline(uint32_t id, int state) override { List().OnFriendOnline(id, state); }
    void OnFriendOffline(uint32_t id) override { List().OnFriendOffline(id); }
    void AddApplication(uint32_t id, const char* name, const char* text) override {
        KFriendApplication a;
        a.id = id;
        social::CopyName(a.name, name);
        // At most 511 bytes are kept, and a null text becomes an empty one. Applications are
        // appended without a look for an earlier one with the same id.
        a.text.assign(text ? text : "", text ? strnlen(text, 511) : 0);
        List().m_Applications.push_back(std::move(a));
    }
    int FindApplication(uint32_t id, char* name, int size) override {
        for (const KFriendApplication& a : List().m_Applications)
            if (a.id == id) {
                // The name is copied only into a buffer with room; a null name makes this a plain
                // test. The oldest application with the id wins, and it stays in the list.
                if (name && size > 0) social::CopyName(name, static_cast<size_t>(size), a.name);
                return 1;
            }
        return 0;
    }
    int TakeFriendSync() override {
        // Reads and sets the flag in one call: the first call after a reset returns 0, later ones
        // 1, so a caller can do its sync once.
        const int was = List().m_bFriendSync;
        List().m_bFriendSync = 1;
        return was;
    }
    void ResetPlayer() override { List().Reset(); }
};

KChatModule g_ChatModule;

// S2C_CHAT_FRIEND: {u16 length, u8 kind, u8 name length, u8 header length,
// u16 text length, u32 sender, name, header, text}.
void OnChatLine(plat::ByteReader& msg) { List().OnChatPacket(msg.data(), static_cast<uint32_t>(msg.size())); }

// S2C_FRIEND_ONLINE: {u32 friend id, u32 state}.
void OnFriendOnline(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int32_t state = msg.i32();
    // A message too short for both fields is dropped before the list changes.
    if (!msg.ok()) return;
    List().OnFriendOnline(id, state);
}

// S2C_FRIEND_OFFLINE: {u32 friend id}.
void OnFriendOffline(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    if (!msg.ok()) return;
    List().OnFriendOffline(id);
}

}  // namespace

// Connects the chat code to the world: after this call the module can be reached through
// modules.chat, and the server's messages and the world reset reach the list.
void PlugChat(KWorldModules& modules) {
    // The module has static storage, so this pointer stays valid after the call returns.
    modules.chat = &g_ChatModule;
    RegisterChatShellRows();
    // OnChatPacket reads 12 bytes before the name: id 1, length 2, kind 1, name length 1, header
    // length 1, text length 2, sender 4.
    RegisterS2CHandler(S2C_CHAT_FRIEND, 12, OnChatLine);
    RegisterS2CHandler(S2C_FRIEND_ONLINE, 0, OnFriendOnline);
    RegisterS2CHandler(S2C_FRIEND_OFFLINE, 0, OnFriendOffline);
    // The list is fetched when the reset runs, not at registration, and gets back its default
    // target, mask and single named group.
    RegisterWorldReset("chat", [] { List().Reset(); });
    RegisterChatHandlers();
}
