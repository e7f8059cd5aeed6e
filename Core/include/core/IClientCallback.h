// The notification interface that the game program implements and lends to
// the world library (KCoreShell::SetClientCallback).  Every operation is
// called on the main thread; record pointers belong to the caller and are
// valid only during the call.
#pragma once

#include <cstdint>

struct KUiObjectDesc;

class IClientCallback {
public:
    // A CORE_NOTIFY_ID with two parameters (ints or record pointers).
    virtual int OnCoreNotify(int id, intptr_t param1, intptr_t param2) = 0;
    // kind 1: the player takes an object on the cursor; kind 2: an object of
    // a container changed.
    virtual int ObjectEvent(int kind, KUiObjectDesc* object, int flag) = 0;
    // Trade and wager windows (kind 1..11).
    virtual void TradeEvent(int kind, intptr_t data, int param) = 0;
    virtual void ChannelMessage(int channelId, const char* sender, const char* text, int length, int open) = 0;
    virtual void PrivateMessage(const char* sender, const char* receiver, const char* text, int length,
                                int online) = 0;
    virtual void ChannelIdAssigned(const char* channelName, int channelId, int value) = 0;
    virtual void FriendInvited(const char* name) = 0;
    virtual void FriendInviteAnswered(const char* name, int answer) = 0;
    virtual void FriendOnlineChanged(const char* name, int online) = 0;
    virtual void FriendGroupSet(const char* name, const char* groupName, const char* data, int status) = 0;
    virtual void FriendAdded(const char* groupName, const char* name) = 0;

protected:
    ~IClientCallback() = default;
};
