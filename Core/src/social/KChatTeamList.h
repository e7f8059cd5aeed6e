// The player's friends in ten named groups, the chat channels listened to,
// the chat target and the pending friend applications; the player's chat
// lines (client packet 0x54), channel mask (0x5E) and friend removals (0x65),
// and the server's chat line (0x65).  Group names come from the player's
// group file, which is never written.  Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/CoreRecords.h"

class IIniFile;

struct CChatFriend {
    uint32_t id = 0;      // the friend's player id
    uint32_t second = 0;  // non-zero while online
    char name[32] = {};
};

struct KFriendGroup {
    char name[32] = {};  // empty: unused
    std::vector<CChatFriend> members;
    int Count() const { return static_cast<int>(members.size()); }
};

struct KFriendApplication {
    uint32_t id = 0;
    int handled = 0;
    char name[32] = {};
    std::string text;  // at most 512 bytes
};

class KChatTeamList {
public:
    static constexpr int GROUPS = 10;
    static constexpr int ALWAYS_ON = (1 << 0) | (1 << 1) | (1 << 8);  // channels 1, 2 and 9
    static constexpr int MAX_FRIENDS_IN_FILE = 1024;

    KChatTeamList() { Reset(); }
    ~KChatTeamList();
    KChatTeamList(const KChatTeamList&) = delete;
    KChatTeamList& operator=(const KChatTeamList&) = delete;

    void Reset();

    // --- chat
    void OnChatPacket(const uint8_t* message, uint32_t size);
    int SendChat(const KUiChatRecord* record, const char* text);
    int SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* record, const char* text);
    void SetChatTarget(int kind, int a, int b);
    void EnableChannel(int channel);
    void DisableChannel(int channel);
    int CheckChatCost(int kind, int show) const;
    int GetTargetKinds(KUiChatTarget* out, int count) const;
    int GetChannels(KUiChatTarget* out, int count) const;
    int GetChatTarget(KUiChatTarget* out) const;

    // --- groups (own: the client character's name, which names the group file)
    int CreateGroup(const char* own, const char* name);
    int RenameGroup(int group, const char* name, const char* own);
    int DeleteGroup(int group, const char* own);
    int MoveFriend(uint32_t id, int from, int to);
    int RemoveFriend(uint32_t id, int group, const char* own);
    int FindFriendGroup(uint32_t id) const;
    int NextGroup(int index, KUiFriendGroup* out) const;
    int GetGroupMembers(int group, KUiPlayerEntry* out, int capacity) const;

    // --- friends
    void AddFriend(uint32_t id, uint32_t second, const char* name, int group);
    int FindFriendTeam(const char* own, const char* friendName);
    int HasFriend(uint32_t second) const;
    int TakeFriend(uint32_t id, char* name, int size);
    void OnFriendOnline(uint32_t id, int state);
    void OnFriendOffline(uint32_t id);
    void Save(const char* own);
    void SaveChannels(const char* own);

    std::vector<KFriendApplication> m_Applications;
    int m_nTargetKind = 2;
    int m_bLoaded = 0;
    IIniFile* m_pIni = nullptr;
    int m_nReserved = 0;
    int m_nChannelMask = ALWAYS_ON;
    int m_nTargetA = 0, m_nTargetB = 0;
    KFriendGroup m_Groups[GROUPS];
    int m_bFriendSync = 0;

private:
    void SendChannelMask() const;
    void CloseIni();
};

// The folder of a character's chat files: "\chat\" and the character name
// made into one path component (separators, dots-only names and control
// bytes cannot leave the folder).  Empty for an empty name.
std::string g_ChatFolder(const char* characterName);

// The client player's friend groups and chat state.
KChatTeamList& g_ChatTeamList();
