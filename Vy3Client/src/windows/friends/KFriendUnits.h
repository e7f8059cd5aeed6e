// The address book behind the chat centre: up to ten units (lists of
// players), each in up to ten groups, with an online state per member.
// Every change is told to the unit's notify object.  The first four units
// belong to the server and share one notify object, which also tells the
// server what the player rearranged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/KClientCallback.h"

// The notify object of the server's units: the add-in events, and the
// server's friend packets for the changes the server keeps.
class ServerNotify : public AddinNotify {
public:
    // The longest group-list packet; a longer list is sent in several.
    static constexpr size_t kMaxGroupPacket = 984;

    int CreateUnit(const char* unit) override;
    int RenameUnitGroup(const char* unit, const char* group, const char* newName,
                        const KFriendMembers* members) override;
    int DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) override;
    int MoveUnitGroup(const char* unit, const char* group, const char* target, const KFriendMembers* members) override;
    int DeleteUnitMember(const char* unit, const char* member) override;
    int MoveUnitMember(const char* unit, const char* member, const char* group) override;

    // The units it serves (a friend-list request goes out once for every
    // four it is told about).
    int ServedCount() const { return m_nServed; }
    void Serve(int delta) { m_nServed += delta; }

private:
    void SendGroupList(const char* unit, const char* group, const std::vector<std::string>& members);
    int m_nServed = 0;
    int m_nCreateCalls = 0;
};
ServerNotify& ServerNotifier();

class KFriendUnits {
public:
    static constexpr int kMaxUnits = 10;
    static constexpr int kMaxGroups = 10;  // group 0 has the empty name
    static constexpr int kServerUnits = 4;
    static constexpr size_t kMaxName = 31;

    struct Group {
        std::string name;
        int count = 0;
    };
    struct Unit {
        std::string name;
        std::map<std::string, std::string> members;  // member -> group name
        std::map<std::string, int> states;           // member -> state (1 online)
        Group groups[kMaxGroups];
        int current = 0;
        FriendNotify* notify = nullptr;
    };

    // The four server units, in order.
    KFriendUnits();
    ~KFriendUnits();
    KFriendUnits(const KFriendUnits&) = delete;
    KFriendUnits& operator=(const KFriendUnits&) = delete;

    int Count() const { return static_cast<int>(m_Units.size()); }
    const Unit* Get(int unit) const { return Valid(unit) ? &m_Units[static_cast<size_t>(unit)] : nullptr; }
    Unit* Get(int unit) { return Valid(unit) ? &m_Units[static_cast<size_t>(unit)] : nullptr; }
    bool IsServerUnit(int unit) const { return Valid(unit) && m_Units[static_cast<size_t>(unit)].notify == &ServerNotifier(); }

    int CreateUnit(const char* name, FriendNotify* notify);
    // The new count; -1 for a server unit or an unknown name.
    int DeleteUnit(const char* name);
    int FindUnit(const char* name) const;
    int FindAddinUnit(const char* name) const;
    int FindServerUnitOfMember(const char* member) const;
    // The first unit holding the member, server units first; -1 none.
    int FindUnitOfMember(const char* member) const;
    bool IsKnownPlayer(const char* name) const;
    // The group slot of that name (0 for ""), -1 none.
    int FindGroup(int unit, const char* group) const;

    bool CreateUnitGroup(int unit, const char* group);
    bool RenameUnitGroup(int unit, const char* from, const char* to);
    bool MoveUnitGroup(int unit, const char* from, const char* to, bool remove);
    bool CreateUnitMember(int unit, const char* member, const char* group);
    bool DeleteUnitMember(int unit, const char* member, bool notify);
    bool MoveUnitMember(int unit, const char* member, const char* group);
    // 1 when stored (the notify object is told), 0 for an unknown member.
    int SetUnitMemberStatus(int unit, const char* member, int state);
    // Removes the member without notify from every server unit but `keep`.
    void LeaveOtherServerUnits(const char* member, int keep);

    // Empties every unit and tells the server units again.
    void OnEnterGame();
    void LoadGroupNames(class IIniFile* ini);
    void SaveGroupNames(class IIniFile* ini) const;

    // Called after every change of a unit (the window shows it again).
    void (*onChanged)(int unit) = nullptr;

private:
    bool Valid(int unit) const { return unit >= 0 && unit < Count(); }
    void Changed(int unit) const {
        if (onChanged) onChanged(unit);
    }
    std::vector<Unit> m_Units;
};

// A name the units keep: not empty, at most kMaxName bytes.
bool FriendNameOk(const char* name);
