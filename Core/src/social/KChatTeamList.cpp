/*
 * Keeps the player's friends in a fixed array of group slots and reports changes to the interface
 * and the server. A slot is in use when it has a name; slots never shift, so an index stays valid
 * as the group's id. Slot 0 is the default group, which cannot be renamed or deleted and takes in
 * the friends of deleted groups. A friend's `second` is non-zero while online and 0 while offline.
 * FindFriendTeam works differently: it searches the group file, not the members in memory.
 */
#include "social/KChatTeamList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "social/SocialCommon.h"

using social::Me;
using social::ShowNamed;

namespace {

// Slot 0 gets this name in Reset and again when the group file is opened, so it counts as in use.
constexpr const char* kFirstGroup = "\xCE\xD2\xB5\xC4\xBA\xC3\xD3\xD1";

// A player record with the name and the two ids, and a state word.
KUiPlayerEntry FriendRecord(const CChatFriend& f, uint32_t index, int state) {
    KUiPlayerEntry rec{};
    social::CopyName(rec.ref.szName, f.name);
    rec.ref.uId = f.id;
    rec.ref.nIndex = static_cast<int32_t>(index);
    // 0 for a friend who is online, 4 for one who is offline, the same codes as in
    // GetGroupMembers.
    rec.ref.nResKind = state;
    return rec;
}

bool ValidGroup(int group) { return group >= 0 && group < KChatTeamList::GROUPS; }

}  // namespace

// Turns a character name into its chat folder. At most 31 bytes are used, and control characters
// and those not allowed in Windows file names become underscores: a:b gives \chat\a_b. A null or
// empty name gives an empty string, which callers take as no folder.
std::string g_ChatFolder(const char* characterName) {
    std::string part;
    for (size_t i = 0; characterName && characterName[i] && i < 31; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast keeps them in the name.
        const unsigned char c = static_cast<unsigned char>(characterName[i]);
        const bool unsafe = c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
        part.push_back(unsafe ? '_' : static_cast<char>(c));
    }
    if (part.empty()) return {};
    // "." and ".." (and any name of dots alone) would name the folder itself
    // or its parent.
    if (part.find_first_not_of('.') == std::string::npos) part.assign(part.size(), '_');
    return "\\chat\\" + part;
}

KChatTeamList& g_ChatTeamList() {
    // Lives to the end of the process: the player's reset may reach it while
    // the statics are destroyed.
    static KChatTeamList* list = new KChatTeamList;
    return *list;
}

KChatTeamList::~KChatTeamList() { CloseIni(); }

void KChatTeamList::CloseIni() {
    if (m_pIni) m_pIni->Release();
    // The null pointer makes a second call harmless and tells FindFriendTeam that no file is open.
    m_pIni = nullptr;
}

void KChatTeamList::Reset() {
    // Makes the next FindFriendTeam open the group file again, for the character then in play.
    m_bLoaded = 0;
    m_nTargetKind = 2;
    m_Applications.clear();
    m_nReserved = 0;
    m_nChannelMask = ALWAYS_ON;
    m_nTargetA = m_nTargetB = 0;
    for (KFriendGroup& g : m_Groups) g = KFriendGroup();
    // Must follow the loop that empties the slots: without a name, slot 0 would be skipped by
    // NextGroup and OnFriendOnline.
    social::CopyName(m_Groups[0].name, kFirstGroup);
    m_bFriendSync = 0;
}

// ------------------------------------------------------------------ groups

int KChatTeamList::CreateGroup(const char* own, const char* name) {
    if (!own || !own[0] || !name || !name[0]) return -1;
    // A name that does not fit the group's 32 bytes is refused.
    if (social::BoundedLength(name, 31) > 31) return -1;
    for (const KFriendGroup& g : m_Groups)
        if (g.name[0] && std::strcmp(g.name, name) == 0) {
            g_ShowSystemMessage("Th\xB5nh l\xCBp chia t\xE6 h\xB6o h\xF7u th\xCAt b\xB9i.");
            g_ShowSystemMessage("\xA7\xB7 t\xE5n t\xB9i t\xE6 \xAE\xE9i c\xEFng t\xAAn.");
            return -1;
        }
    // Takes the lowest free slot and returns its index: with 1 and 3 named, the new group is 2.
    // The members are tested too, since AddFriend checks only the range and may have filled a slot
    // without a name.
    for (int i = 1; i < GROUPS; ++i)
        if (!m_Groups[i].name[0] && m_Groups[i].members.empty()) {
            social::CopyName(m_Groups[i].name, name);
            Save(own);
            return i;
        }
    g_ShowSystemMessage("Th\xB5nh l\xCBp chia t\xE6 h\xB6o h\xF7u th\xCAt b\xB9i.");
    g_ShowSystemMessage("\xA7\xB7 \xAE\xB9t \xAE\xD5n s\xE8 t\xE8i \xAE" "a c\xF1" "a t\xE6 \xAE\xE9i.");
    return -1;
}

int KChatTeamList::RenameGroup(int group, const char* name, const char* own) {
    if (group < 1 || group >= GROUPS || !m_Groups[group].name[0]) return 0;
    if (!name || !name[0] || social::BoundedLength(name, 31) > 31) return 0;
    // The group itself is left out of the comparison, so renaming it to its present name succeeds.
    for (int i = 0; i < GROUPS; ++i)
        if (i != group && m_Groups[i].name[0] && std::strcmp(m_Groups[i].name, name) == 0) {
            g_ShowSystemMessage("Thay \xAE\xE6i t\xAAn t\xE6 \xAE\xE9i th\xCAt b\xB9i.");
            g_ShowSystemMessage("\xA7\xB7 t\xE5n t\xB9i t\xE6 \xAE\xE9i c\xEFng t\xAAn.");
            return 0;
        }
    social::CopyName(m_Groups[group].name, name);
    Save(own);
    return 1;
}

int KChatTeamList::DeleteGroup(int group, const char* own) {
    if (group == 0) {
        g_ShowSystemMessage("X\xE3" "a t\xE6 \xAE\xE9i th\xCAt b\xB9i.");
        g_ShowSystemMessage("T\xE6 \xAE\xE9i n\xB5y kh\xABng \xAE\xAD\xEE" "c ph\xD0p x\xE3" "a.");
        return 0;
    }
    if (group < 1 || group >= GROUPS || !m_Groups[group].name[0]) return 0;
    KFriendGroup& g = m_Groups[group];
    // The friends move to slot 0 before the slot is cleared, or they would be lost with it. The
    // other groups keep their indexes.
    m_Groups[0].members.insert(m_Groups[0].members.end(), g.members.begin(), g.members.end());
    g = KFriendGroup();
    Save(own);
    return 1;
}

int KChatTeamList::MoveFriend(uint32_t id, int from, int to) {
    if (!ValidGroup(from) || !ValidGroup(to) || !m_Groups[to].name[0]) return 0;
    std::vector<CChatFriend>& source = m_Groups[from].members;
    auto it = std::find_if(source.begin(), source.end(), [id](const CChatFriend& f) { return f.id == id; });
    if (it == source.end()) return 0;
    // Copied first, because the erase invalidates the iterator. With from equal to to, the friend
    // just moves to the end of the group.
    const CChatFriend moved = *it;
    source.erase(it);
    m_Groups[to].members.push_back(moved);
    Save(social::MyName());
    return 1;
}

int KChatTeamList::RemoveFriend(uint32_t id, int group, const char* own) {
    if (!ValidGroup(group)) return 0;
    std::vector<CChatFriend>& members = m_Groups[group].members;
    auto it = std::find_if(members.begin(), members.end(), [id](const CChatFriend& f) { return f.id == id; });
    if (it == members.end()) return 0;
    members.erase(it);
    Save(own);
    // Sent only when the friend was really in the group. TakeFriend also removes, but tells
    // neither the server nor the interface.
    KClientPacket::Standard(C2S_FRIEND_REMOVE).u32(id).Send();
    ntf::FriendListChanged(0, group);
    return 1;
}

int KChatTeamList::FindFriendGroup(uint32_t id) const {
    for (int i = 0; i < GROUPS; ++i) {
        if (i > 0 && !m_Groups[i].name[0]) continue;
        for (const CChatFriend& f : m_Groups[i].members)
            if (f.id == id) return i;
    }
    return -1;
}

// Steps through the named groups: start with 0 and pass the returned index plus 1 until -1 comes
// back. With slots 0 and 2 named, index 0 gives 0, index 1 gives 2 and index 3 gives -1.
int KChatTeamList::NextGroup(int index, KUiFriendGroup* out) const {
    if (!out || index > 9) return -1;
    for (int i = std::max(index, 0); i < GROUPS; ++i)
        if (m_Groups[i].name[0]) {
            social::CopyName(out->szName, m_Groups[i].name);
            out->nCount = m_Groups[i].Count();
            return i;
        }
    return -1;
}

int KChatTeamList::GetGroupMembers(int group, KUiPlayerEntry* out, int capacity) const {
    if (!out || !ValidGroup(group) || !m_Groups[group].name[0]) return 0;
    int n = 0;
    for (const CChatFriend& f : m_Groups[group].members) {
        // A group larger than the caller's array is cut at capacity, and the return value counts
        // only the entries written.
        if (n >= capacity) break;
        KUiPlayerEntry& rec = out[n++];
        social::CopyName(rec.ref.szName, f.name);
        rec.ref.uId = f.id;
        rec.ref.nIndex = static_cast<int32_t>(f.second);
        rec.ref.nResKind = f.second ? 0 : 4;
    }
    return n;
}

// ------------------------------------------------------------------ friends

void KChatTeamList::AddFriend(uint32_t id, uint32_t second, const char* name, int group) {
    // The group needs only a valid index, not a name. The list is not searched for the id, and
    // lookups by id stop at the first match.
    if (!name || !name[0] || !ValidGroup(group)) return;
    CChatFriend f;
    f.id = id;
    f.second = second;
    social::CopyName(f.name, name);
    m_Groups[group].members.push_back(f);
    ntf::FriendListChanged(0, group);
}

// Looks for the online value, not the id. Offline friends hold 0 there, so the question makes
// sense only for a non-zero argument.
int KChatTeamList::HasFriend(uint32_t second) const {
    for (const KFriendGroup& g : m_Groups)
        for (const CChatFriend& f : g.members)
            if (f.second == second) return 1;
    return 0;
}

int KChatTeamList::TakeFriend(uint32_t id, char* name, int size) {
    for (int i = 0; i < GROUPS; ++i) {
        std::vector<CChatFriend>& members = m_Groups[i].members;
        auto it = std::find_if(members.begin(), members.end(), [id](const CChatFriend& f) { return f.id == id; });
        if (it == members.end()) continue;
        // The name must be copied before the erase destroys the entry.
        if (name && size > 0) social::CopyName(name, static_cast<size_t>(size), it->name);
        members.erase(it);
        return i;
    }
    return -1;
}

void KChatTeamList::OnFriendOnline(uint32_t id, int state) {
    // Zero is the mark of an offline friend, so a state of 0 or less is ignored and never stored.
    if (state <= 0) return;
    for (int i = 0; i < GROUPS; ++i) {
        if (!m_Groups[i].name[0]) continue;
        for (CChatFriend& f : m_Groups[i].members)
            if (f.id == id) {
                // The state word doubles as the online value: state 77 is stored as second 77 and
                // reported as nIndex 77.
                f.second = static_cast<uint32_t>(state);
                KUiPlayerEntry rec = FriendRecord(f, f.second, 0);
                ntf::FriendState(&rec, i);
                ShowNamed("%s tr\xAAn m\xB9ng.", f.name);
                return;
            }
    }
}

void KChatTeamList::OnFriendOffline(uint32_t id) {
    for (int i = 0; i < GROUPS; ++i)
        for (CChatFriend& f : m_Groups[i].members)
            if (f.id == id) {
                // Cleared before the record is sent, so an interface that asks the list again
                // already sees the friend offline.
                f.second = 0;
                KUiPlayerEntry rec = FriendRecord(f, 0, 4);
                ntf::FriendState(&rec, i);
                ShowNamed("%s r\xEAi m\xB9ng", f.name);
                return;
            }
}

// ------------------------------------------------------------------ the group file

void KChatTeamList::Save(const char* own) {
    // The groups are kept in memory only: the folder is made, nothing written.
    const std::string folder = g_ChatFolder(own);
    if (!folder.empty()) g_CreatePath(folder.c_str());
}

// The mask itself is not stored; as with the groups, only the folder is made.
void KChatTeamList::SaveChannels(const char* own) { Save(own); }

// Returns the index of the group that holds the friend's name in the group file, or -1. The file
// is opened at the first call after a reset and then kept open for later calls.
int KChatTeamList::FindFriendTeam(const char* own, const char* friendName) {
    const std::string folder = g_ChatFolder(own);
    if (folder.empty() || !friendName || !friendName[0]) return -1;
    if (!m_bLoaded) {
        const std::string path = folder + "\\Team.cht";
        IIniFile* ini = g_OpenIniFile(path.c_str());
        // When the file cannot be opened, the folder is made and the open is tried once more.
        if (!ini) {
            Save(own);
            ini = g_OpenIniFile(path.c_str());
        }
        if (ini) {
            // Releases the file of an earlier load before its pointer is replaced.
            CloseIni();
            m_pIni = ini;
            social::CopyName(m_Groups[0].name, kFirstGroup);
            for (int i = 1; i < GROUPS; ++i) {
                char key[4], name[32] = {};
                std::snprintf(key, sizeof key, "%d", i);
                m_pIni->GetString("TeamName", key, "", name, sizeof name);
                // A group without a name in the file keeps the one it has in memory.
                if (name[0]) social::CopyName(m_Groups[i].name, name);
            }
        }
        // Set even when the open failed, so the disk is not tried again until Reset.
        m_bLoaded = 1;
    }
    if (!m_pIni) return -1;
    for (int g = 0; g < GROUPS; ++g) {
        char key[4], groupName[32] = {};
        std::snprintf(key, sizeof key, "%d", g);
        m_pIni->GetString("TeamName", key, "", groupName, sizeof groupName);
        if (!groupName[0]) continue;
        char section[40];
        // The group's name leads to its section: if group 2 is called Guild, its friends are in
        // T_Guild. With FriendNo 3 the keys 0, 1 and 2 are compared, and a match returns 2. The
        // longest name, 31 bytes, needs 34 with prefix and terminator.
        std::snprintf(section, sizeof section, "T_%s", groupName);
        int count = 0;
        m_pIni->GetInteger(section, "FriendNo", 0, &count);
        // A count beyond any friend list makes the section unusable.
        if (count < 0 || count > MAX_FRIENDS_IN_FILE) continue;
        for (int i = 0; i < count; ++i) {
            char memberKey[12], member[32] = {};
            std::snprintf(memberKey, sizeof memberKey, "%d", i);
            m_pIni->GetString(section, memberKey, "", member, sizeof member);
            if (member[0] && std::strcmp(member, friendName) == 0) return g;
        }
    }
    return -1;
}
