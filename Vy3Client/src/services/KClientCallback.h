// The notification object the game program lends to the world library: every
// report goes to the windows concerned (through the window registry), to the
// login and to the client states.  Also the player-name blacklist that drops
// private and channel messages, and the friend-list notifiers.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/IClientCallback.h"

class IIniFile;

class KClientCallback : public IClientCallback, public ICoreNotify {
public:
    // The boundary: turns an id and two words into the typed call below.
    int OnCoreNotify(int id, intptr_t param1, intptr_t param2) override;
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) int On##NAME(A, B) override;
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY
    int ObjectEvent(int kind, KUiObjectDesc* object, int flag) override;
    void TradeEvent(int kind, intptr_t data, int param) override;
    void ChannelMessage(int channelId, const char* sender, const char* text, int length, int open) override;
    void PrivateMessage(const char* sender, const char* receiver, const char* text, int length, int online) override;
    void ChannelIdAssigned(const char* channelName, int channelId, int value) override;
    void FriendInvited(const char* name) override;
    void FriendInviteAnswered(const char* name, int answer) override;
    void FriendOnlineChanged(const char* name, int online) override;
    void FriendGroupSet(const char* name, const char* groupName, const char* data, int status) override;
    void FriendAdded(const char* groupName, const char* name) override;
};

KClientCallback& ClientCallback();

// The chat centre's view update (KUiChatCentre UpdateView): what changed
// and its two values.
struct KUiChatViewUpdate {
    int kind;
    intptr_t a;
    intptr_t b;
};

// The blacklist of player names (the unit "Sổ đen" of the chat centre).
extern const char* const BLACKLIST_UNIT;
// Names the blacklist holds at most; a new name past them is not added.
constexpr size_t BLACKLIST_MAX = 512;
void Blacklist_Add(const char* name, const char* group);
void Blacklist_Remove(const char* name);
bool Blacklist_Contains(const char* name);
void Blacklist_Clear();
void Blacklist_Init();
int Blacklist_Save(IIniFile* settings, const char* section, int firstNumber);
// The group of a name ("" when not listed).
std::string Blacklist_GetGroup(const char* name);
void Blacklist_SetGroup(const char* name, const char* group);

// The names of a group's members, handed to a notifier when the group goes
// or moves.
using KFriendMembers = std::vector<std::string>;

// Friend-list unit changes, in slot order; the chat centre calls the
// notifier it was given for a unit.
class FriendNotify {
public:
    virtual int CreateUnit(const char* unit) = 0;
    virtual int DeleteUnit(const char* unit) = 0;
    virtual int CreateUnitGroup(const char* unit, const char* group) = 0;
    virtual int RenameUnitGroup(const char* unit, const char* group, const char* newName,
                                const KFriendMembers* members) = 0;
    virtual int DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) = 0;
    virtual int MoveUnitGroup(const char* unit, const char* group, const char* target,
                              const KFriendMembers* members) = 0;
    virtual int CreateUnitMember(const char* unit, const char* group, const char* member) = 0;
    virtual int DeleteUnitMember(const char* unit, const char* member) = 0;
    virtual int MoveUnitMember(const char* unit, const char* member, const char* group) = 0;
    virtual int SetUnitMemberStatus(const char* unit, const char* member, const char* status) = 0;

protected:
    ~FriendNotify() = default;
};

// Turns unit changes into event lines for the add-ins.  For the group
// operations the further argument is the group's member list: a pointer to
// a std::vector<std::string> (or 0).
class AddinNotify : public FriendNotify {
public:
    int CreateUnit(const char* unit) override;
    int DeleteUnit(const char* unit) override;
    int CreateUnitGroup(const char* unit, const char* group) override;
    int RenameUnitGroup(const char* unit, const char* group, const char* newName,
                        const KFriendMembers* members) override;
    int DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) override;
    int MoveUnitGroup(const char* unit, const char* group, const char* target, const KFriendMembers* members) override;
    int CreateUnitMember(const char* unit, const char* group, const char* member) override;
    int DeleteUnitMember(const char* unit, const char* member) override;
    int MoveUnitMember(const char* unit, const char* member, const char* group) override;
    int SetUnitMemberStatus(const char* unit, const char* member, const char* status) override;

protected:
    ~AddinNotify() = default;
};

// The blacklist unit's notifier: keeps the name map in step with the unit.
class BlacklistNotify : public AddinNotify {
public:
    int RenameUnitGroup(const char* unit, const char* group, const char* newName,
                        const KFriendMembers* members) override;
    int DeleteUnitGroup(const char* unit, const char* group, const KFriendMembers* members) override;
    int MoveUnitGroup(const char* unit, const char* group, const char* target, const KFriendMembers* members) override;
    int DeleteUnitMember(const char* unit, const char* member) override;
    int MoveUnitMember(const char* unit, const char* member, const char* group) override;
};

AddinNotify& AddinNotifier();
BlacklistNotify& BlacklistNotifier();
