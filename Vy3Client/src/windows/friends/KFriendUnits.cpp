/*
 * Keeps the player's lists of friends, enemies and other units, with their groups and online
 * states. A change to members or groups is made in m_Units first, then told to the unit's notify
 * object, then reported through Changed so that the window can redraw. The server's units share
 * ServerNotifier(), which passes events to AddinNotify and for some of them also sends a friend
 * packet. Members name their group by text while each group keeps a count of its own, so code that
 * moves members has to change both.
 */
#include "windows/friends/KFriendUnits.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"

namespace {

// The index here is also the unit's index, since the constructor makes them in this order;
// kEnemyUnit relies on it. The bytes serve as lookup key, settings section and packet text too, so
// a changed name no longer matches saved groups.
constexpr const char* kServerUnitNames[KFriendUnits::kServerUnits] = {
    "H\xB6o h\xF7u",     // friends
    "S\xAD \xAE\xE5",    // master and apprentice
    "\xA7\xB9o l\xF7",   // mate
    "C\xF5u nh\xA9n",    // enemies
};
constexpr int kEnemyUnit = 3;

// The server's friend packets: one header byte, the size of what follows,
// the friend family and its operation.
constexpr uint8_t kPacketHeader = 252;
constexpr uint8_t kFriendFamily = 8;
constexpr uint8_t kOpGroupList = 2, kOpRemove = 3, kOpListRequest = 4;

// Fills in the two size bytes that Start left at 0, low byte first, counting all but the header
// byte: a removal of 37 bytes gets 36 and 0, a packet of 984 bytes gets 0xD7 and 0x03.
void Send(std::vector<uint8_t>& packet) {
    const size_t after = packet.size() - 1;
    packet[1] = static_cast<uint8_t>(after & 0xFF);
    packet[2] = static_cast<uint8_t>(after >> 8);
    App().Core().SendPacket(packet.data(), static_cast<uint32_t>(packet.size()));
}

std::vector<uint8_t> Start(uint8_t op) { return {kPacketHeader, 0, 0, kFriendFamily, op}; }

const char* Or(const char* text) { return text ? text : ""; }

}  // namespace

bool FriendNameOk(const char* name) { return name && name[0] && strnlen(name, KFriendUnits::kMaxName + 1) <= KFriendUnits::kMaxName; }

// ------------------------------------------------------------ server notify

ServerNotify& ServerNotifier() {
    static ServerNotify s_Notifier;
    return s_Notifier;
}

// Counts calls only while units are served, and asks for the friend list on the first of each
// four. The constructor's four calls come before Serve, so they neither count nor send; the four
// of OnEnterGame send one request.
int ServerNotify::CreateUnit(const char* unit) {
    const int result = AddinNotify::CreateUnit(unit);
    if (m_nServed > 0 && m_nCreateCalls++ % 4 == 0) {
        std::vector<uint8_t> packet = Start(kOpListRequest);
        packet.push_back(0xFF);
        packet.push_back(0x01);  // 511
        Send(packet);
    }
    return result;
}

// Tells the server which members are now in a group: a head with unit and group, then a 2, the
// name and a zero for each member, and a closing zero. Each packet of a split list starts with the
// same head.
void ServerNotify::SendGroupList(const char* unit, const char* group, const std::vector<std::string>& members) {
    if (m_nServed <= 0 || members.empty()) return;
    std::vector<uint8_t> head = Start(kOpGroupList);
    head.push_back(1);
    const std::string names = std::string(Or(unit)) + '\n' + Or(group);
    head.insert(head.end(), names.begin(), names.end());
    head.push_back(0);
    std::vector<uint8_t> packet = head;
    bool any = false;
    for (const std::string& member : members) {
        if (member.empty()) continue;
        // The 4 covers the 2, the name's zero and the closing zero, with one byte to spare. With
        // 31-byte names the head is 70 bytes and a member 33, so 27 members fit and the 28th
        // starts a new packet. The test of any lets the first member in unchecked, so no packet
        // goes out with a head alone.
        if (any && packet.size() + member.size() + 4 > kMaxGroupPacket) {
            packet.push_back(0);
            Send(packet);
            packet = head;
        }
        packet.push_back(2);
        packet.insert(packet.end(), member.begin(), member.end());
        packet.push_back(0);
        any = true;
    }
    if (!any) return;
    packet.push_back(0);
    Send(packet);
}

int ServerNotify::RenameUnitGroup(const char* unit, const char* group, const char* newName,
                                  const KFriendMembers* members) {
    const int result = AddinNotify::RenameUnitGroup(unit, group, newName, members);
    if (newName && newName[0] && members) SendGroupList(unit, newName, *members);
    return result;
}

int ServerNotify::DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) {
    const int result = AddinNotify::DeleteUnitGroup(unit, group, members);
    if (group && group[0] && members) SendGroupList(unit, "", *members);
    return result;
}

int ServerNotify::MoveUnitGroup(const char* unit, const char* group, const char* target,
                                const KFriendMembers* members) {
    const int result = AddinNotify::MoveUnitGroup(unit, group, target, members);
    if (target && target[0] && members) SendGroupList(unit, target, *members);
    return result;
}

int ServerNotify::DeleteUnitMember(const char* unit, const char* member) {
    const int result = AddinNotify::DeleteUnitMember(unit, member);
    if (m_nServed > 0 && member) {
        std::vector<uint8_t> packet = Start(kOpRemove);
        // The name travels in a fixed field of 32 bytes, cut to 31 and padded with zeros.
        char name[32] = {};
        std::memcpy(name, member, strnlen(member, sizeof(name) - 1));
        packet.insert(packet.end(), name, name + sizeof(name));
        Send(packet);
    }
    return result;
}

int ServerNotify::MoveUnitMember(const char* unit, const char* member, const char* group) {
    const int result = AddinNotify::MoveUnitMember(unit, member, group);
    if (member && member[0]) SendGroupList(unit, group, {member});
    return result;
}

// --------------------------------------------------------------------- units

// The server units are made before the notifier serves them: the server is
// told about them when the player enters the world (OnEnterGame), so that
// world entry asks for the friend list once, not once more for the making.
KFriendUnits::KFriendUnits() {
    for (const char* name : kServerUnitNames) CreateUnit(name, &ServerNotifier());
    ServerNotifier().Serve(kServerUnits);
}

KFriendUnits::~KFriendUnits() { ServerNotifier().Serve(-kServerUnits); }

// Returns the index of an existing unit as it is, ignoring the notify given, and -1 for a bad name
// or an eleventh unit. Adding can move the units in memory, so a pointer from Get must not be kept
// across this call.
int KFriendUnits::CreateUnit(const char* name, FriendNotify* notify) {
    if (!FriendNameOk(name)) return -1;
    const int found = FindUnit(name);
    if (found >= 0) return found;
    if (Count() >= kMaxUnits) return -1;
    m_Units.emplace_back();
    m_Units.back().name = name;
    m_Units.back().notify = notify;
    if (notify) notify->CreateUnit(name);
    return Count() - 1;
}

int KFriendUnits::DeleteUnit(const char* name) {
    const int unit = FindUnit(name);
    if (unit < 0 || IsServerUnit(unit)) return -1;
    FriendNotify* notify = m_Units[static_cast<size_t>(unit)].notify;
    // The name is copied because erase destroys it and the notify object still needs it.
    const std::string kept = m_Units[static_cast<size_t>(unit)].name;
    m_Units.erase(m_Units.begin() + unit);
    if (notify) notify->DeleteUnit(kept.c_str());
    // A deletion is reported as -1 - unit, so unit 0 becomes -1 and unit 5 becomes -6, which
    // cannot be taken for a plain index.
    Changed(-1 - unit);
    return Count();
}

int KFriendUnits::FindUnit(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < Count(); ++i)
        if (m_Units[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

int KFriendUnits::FindAddinUnit(const char* name) const {
    const int unit = FindUnit(name);
    return unit >= 0 && !IsServerUnit(unit) ? unit : -1;
}

int KFriendUnits::FindServerUnitOfMember(const char* member) const {
    if (!member) return -1;
    for (int i = 0; i < Count(); ++i)
        if (IsServerUnit(i) && m_Units[static_cast<size_t>(i)].members.count(member)) return i;
    return -1;
}

int KFriendUnits::FindUnitOfMember(const char* member) const {
    const int server = FindServerUnitOfMember(member);
    if (server >= 0 || !member) return server;
    for (int i = 0; i < Count(); ++i)
        if (m_Units[static_cast<size_t>(i)].members.count(member)) return i;
    return -1;
}

// The players the chat shows as known: the members of every unit but the
// enemies and the blacklist.
bool KFriendUnits::IsKnownPlayer(const char* name) const {
    if (!name || !name[0]) return false;
    for (int i = 0; i < Count(); ++i) {
        const Unit& u = m_Units[static_cast<size_t>(i)];
        // The enemies have a fixed index; the blacklist is told by name, since its place depends
        // on when it was made.
        if (i == kEnemyUnit || u.name == BLACKLIST_UNIT) continue;
        if (u.members.count(name)) return true;
    }
    return false;
}

int KFriendUnits::FindGroup(int unit, const char* group) const {
    const Unit* u = Get(unit);
    if (!u || !group) return -1;
    if (!group[0]) return 0;
    for (int g = 1; g < kMaxGroups; ++g)
        if (!u->groups[g].name.empty() && u->groups[g].name == group) return g;
    return -1;
}

// Takes the first empty slot, and fails when the name is met before it or all nine are used. The
// duplicate check ends at that slot, so it counts on slots without gaps; MoveUnitGroup closes up
// after a removal for this reason.
bool KFriendUnits::CreateUnitGroup(int unit, const char* group) {
    Unit* u = Get(unit);
    if (!u || !group || !group[0] || strnlen(group, kMaxName + 1) > kMaxName) return false;
    for (int g = 1; g < kMaxGroups; ++g) {
        if (u->groups[g].name == group) return false;
        if (u->groups[g].name.empty()) {
            u->groups[g] = Group{group, 0};
            if (u->notify) u->notify->CreateUnitGroup(u->name.c_str(), group);
            Changed(unit);
            return true;
        }
    }
    return false;
}

bool KFriendUnits::RenameUnitGroup(int unit, const char* from, const char* to) {
    Unit* u = Get(unit);
    if (!u || !from || !to || !to[0] || std::strcmp(from, to) == 0 || strnlen(to, kMaxName + 1) > kMaxName) return false;
    const int g = FindGroup(unit, from);
    if (g <= 0 || FindGroup(unit, to) >= 0) return false;
    std::vector<std::string> moved;
    // Members store the group's name, not its slot, so each one has to be rewritten or it would no
    // longer be found in the group.
    for (auto& [member, group] : u->members)
        if (group == from) {
            group = to;
            moved.push_back(member);
        }
    const std::string old = u->groups[g].name;
    u->groups[g].name = to;
    if (u->notify) u->notify->RenameUnitGroup(u->name.c_str(), old.c_str(), to, &moved);
    Changed(unit);
    return true;
}

// Moves all members of one group to another; with remove, the emptied group goes too. Groups of 3
// and 5 members end with counts 0 and 8. Group 0 can be emptied, but its slot stays.
bool KFriendUnits::MoveUnitGroup(int unit, const char* from, const char* to, bool remove) {
    Unit* u = Get(unit);
    const int g = FindGroup(unit, from), t = FindGroup(unit, to);
    if (!u || g < 0 || t < 0 || g == t) return false;
    std::vector<std::string> moved;
    for (auto& [member, group] : u->members)
        if (group == u->groups[g].name) {
            group = u->groups[t].name;
            moved.push_back(member);
        }
    u->groups[t].count += static_cast<int>(moved.size());
    u->groups[g].count = 0;
    const std::string fromName = u->groups[g].name, toName = u->groups[t].name;
    const KFriendMembers* list = &moved;
    if (!remove) {
        if (u->notify) u->notify->MoveUnitGroup(u->name.c_str(), fromName.c_str(), toName.c_str(), list);
    } else {
        if (u->notify) u->notify->DeleteUnitGroup(u->name.c_str(), fromName.c_str(), list);
        if (g > 0) {
            // Closes the gap: removing slot 2 shifts 3 to 2, 4 to 3 and so on, and clears slot 9.
            // The shown slot follows: 4 becomes 3, while 2 itself becomes 0. Members need no
            // change, as they hold names.
            for (int i = g; i + 1 < kMaxGroups; ++i) u->groups[i] = u->groups[i + 1];
            u->groups[kMaxGroups - 1] = Group{};
            if (u->current == g) u->current = 0;
            else if (u->current > g) --u->current;
        }
    }
    Changed(unit);
    return true;
}

bool KFriendUnits::CreateUnitMember(int unit, const char* member, const char* group) {
    Unit* u = Get(unit);
    if (!u || !FriendNameOk(member) || !group || strnlen(group, kMaxName + 1) > kMaxName) return false;
    // A member already there is moved instead, its group being made if missing; the result is
    // false when it is in that group already.
    if (u->members.count(member)) {
        CreateUnitGroup(unit, group);
        return MoveUnitMember(unit, member, group);
    }
    int slot = 0;
    if (group[0]) {
        slot = -1;
        for (int g = 1; g < kMaxGroups && slot < 0; ++g) {
            if (u->groups[g].name == group) slot = g;
            else if (u->groups[g].name.empty()) {
                u->groups[g] = Group{group, 0};
                slot = g;
            }
        }
        if (slot < 0) slot = 0;  // nine named groups, none of them: group 0
    }
    // Stores the slot's name, not the argument, so a member that fell back to group 0 is filed
    // under the empty name, where it is counted.
    u->members[member] = u->groups[slot].name;
    ++u->groups[slot].count;
    if (u->notify) u->notify->CreateUnitMember(u->name.c_str(), group, member);
    Changed(unit);
    return true;
}

bool KFriendUnits::DeleteUnitMember(int unit, const char* member, bool notify) {
    Unit* u = Get(unit);
    if (!u || !member) return false;
    const auto it = u->members.find(member);
    if (it == u->members.end()) return false;
    const int g = FindGroup(unit, it->second.c_str());
    if (g >= 0 && u->groups[g].count > 0) --u->groups[g].count;
    const std::string name = it->first;
    u->members.erase(it);
    u->states.erase(name);
    if (notify && u->notify) u->notify->DeleteUnitMember(u->name.c_str(), name.c_str());
    Changed(unit);
    return true;
}

bool KFriendUnits::MoveUnitMember(int unit, const char* member, const char* group) {
    Unit* u = Get(unit);
    if (!u || !member) return false;
    const auto it = u->members.find(member);
    const int to = FindGroup(unit, group);
    if (it == u->members.end() || to < 0) return false;
    const int from = FindGroup(unit, it->second.c_str());
    if (from == to) return false;
    if (from >= 0 && u->groups[from].count > 0) --u->groups[from].count;
    ++u->groups[to].count;
    it->second = u->groups[to].name;
    if (u->notify) u->notify->MoveUnitMember(u->name.c_str(), member, group);
    Changed(unit);
    return true;
}

int KFriendUnits::SetUnitMemberStatus(int unit, const char* member, int state) {
    Unit* u = Get(unit);
    if (!u || !member || !u->members.count(member)) return 0;
    u->states[member] = state;
    if (u->notify) u->notify->SetUnitMemberStatus(u->name.c_str(), member, state == 1 ? "online" : "offline");
    if (state == 1) PlayUiSound(5);
    Changed(unit);
    return 1;
}

// The member text must not point into a unit's own map, as the loop still uses it after an erase.
void KFriendUnits::LeaveOtherServerUnits(const char* member, int keep) {
    for (int i = 0; i < Count(); ++i)
        if (i != keep && IsServerUnit(i)) DeleteUnitMember(i, member, false);
}

void KFriendUnits::OnEnterGame() {
    for (Unit& u : m_Units) {
        u.members.clear();
        u.states.clear();
        for (Group& g : u.groups) g = Group{};
        u.current = 0;
    }
    // Goes to the notifier directly, because KFriendUnits::CreateUnit returns early for units that
    // exist and would tell it nothing.
    for (int i = 0; i < Count(); ++i)
        if (IsServerUnit(i)) ServerNotifier().CreateUnit(m_Units[static_cast<size_t>(i)].name.c_str());
    Changed(0);
}

// The name buffer starts as zeros in each round, so a null ini clears all the group names. Members
// and counts are left alone.
void KFriendUnits::LoadGroupNames(IIniFile* ini) {
    for (Unit& u : m_Units) {
        for (int g = 1; g < kMaxGroups; ++g) {
            char key[16], name[kMaxName + 1] = {};
            std::snprintf(key, sizeof(key), "group%d", g);
            if (ini) ini->GetString(u.name.c_str(), key, "", name, sizeof(name));
            name[kMaxName] = '\0';
            u.groups[g].name = name;
        }
    }
    Changed(0);
}

void KFriendUnits::SaveGroupNames(IIniFile* ini) const {
    if (!ini) return;
    for (const Unit& u : m_Units) {
        for (int g = 1; g < kMaxGroups && !u.groups[g].name.empty(); ++g) {
            char key[16];
            std::snprintf(key, sizeof(key), "group%d", g);
            ini->WriteString(u.name.c_str(), key, u.groups[g].name.c_str());
        }
    }
}
