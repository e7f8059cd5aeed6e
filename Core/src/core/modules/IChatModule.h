// The chat channels, the chat target and the player's friend groups.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

struct KUiChatRecord;
struct KUiChatTarget;
struct KUiFriendGroup;
struct KUiPlayerEntry;

class IChatModule {
public:
    // Delivers a text on a channel (-1: the system) from a sender.
    virtual void SendChannelText(int /*channel*/, const char* /*sender*/, const char* /*text*/, int /*length*/) {}

    // --- chat lines, channels and the chat target (the windows' operations)
    // A line to the current chat target; 1 when sent.
    virtual int SendChat(const KUiChatRecord* /*record*/, const char* /*text*/) { return 0; }
    // A private line to a friend (id, second value); 1 when sent.
    virtual int SendPrivateText(uint32_t /*id*/, uint32_t /*value*/, const KUiChatRecord* /*record*/,
                                const char* /*text*/) {
        return 0;
    }
    virtual void SetChatTarget(int /*kind*/, int /*a*/, int /*b*/) {}
    // Listens to a channel 1..9 (on) or stops (off; 1, 2 and 9 stay on).
    virtual void SwitchChannel(int /*channel*/, int /*on*/) {}
    // 0 when the player may speak with a cost kind 1..4, else 1 money, 2
    // level, 3 mana (shown with `show`).
    virtual int CheckChatCost(int /*kind*/, int /*show*/) { return 0; }
    // The target kinds and listened channels on offer (null: their number),
    // and the current target; records up to `count` beyond those filled are
    // zeroed.
    virtual int GetTargetKinds(KUiChatTarget* /*out*/, int /*count*/) { return 0; }
    virtual int GetChannels(KUiChatTarget* /*out*/, int /*count*/) { return 0; }
    virtual int GetChatTarget(KUiChatTarget* /*out*/) { return 0; }

    // --- friend groups 0..9 (the windows' operations); the group file is
    // named by the client character
    virtual int CreateGroup(const char* /*name*/) { return -1; }  // the new group, -1
    virtual int RenameGroup(int /*group*/, const char* /*name*/) { return 0; }
    virtual int DeleteGroup(int /*group*/) { return 0; }
    // Removes a friend from a group and tells the server; 1 when removed.
    virtual int RemoveFriend(uint32_t /*id*/, int /*group*/) { return 0; }
    virtual int FindFriendGroup(uint32_t /*id*/) { return -1; }
    virtual int MoveFriend(uint32_t /*id*/, int /*from*/, int /*to*/) { return 0; }
    // The first used group at or after `index` (-1 none) with its name and count.
    virtual int NextGroup(int /*index*/, KUiFriendGroup* /*out*/) { return -1; }
    // A group's members, at most `capacity`; the number filled.
    virtual int GetGroupMembers(int /*group*/, KUiPlayerEntry* /*out*/, int /*capacity*/) { return 0; }

    // --- what the server's friend messages use
    virtual void AddFriend(uint32_t /*id*/, uint32_t /*second*/, const char* /*name*/, int /*group*/) {}
    // The group the group file gives a friend's name, -1 none.
    virtual int FindFriendTeam(const char* /*friendName*/) { return -1; }
    // 1 when a friend has this second id.
    virtual int HasFriend(uint32_t /*id*/) { return 0; }
    virtual void Save() {}
    // Takes the friend with this id out of its group (its name copied out,
    // at most size - 1 bytes); the group it was in, -1 when none.
    virtual int TakeFriend(uint32_t /*id*/, char* /*name*/, int /*size*/) { return -1; }
    virtual void OnFriendOnline(uint32_t /*id*/, int /*state*/) {}
    virtual void OnFriendOffline(uint32_t /*id*/) {}
    // The pending friend applications.
    virtual void AddApplication(uint32_t /*id*/, const char* /*name*/, const char* /*text*/) {}
    // 1 when an application of this id is pending (its name copied out).
    virtual int FindApplication(uint32_t /*id*/, char* /*name*/, int /*size*/) { return 0; }
    // The friend-sync flag: its value before this call, which sets it (it is
    // cleared with the player).
    virtual int TakeFriendSync() { return 0; }

    // The player record is reset (logging out, start-up).
    virtual void ResetPlayer() {}

protected:
    ~IChatModule() = default;
};
