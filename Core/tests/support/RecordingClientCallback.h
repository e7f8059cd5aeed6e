// An IClientCallback that records every call.  Record parameters are valid
// only during a call: set `onNotify` to inspect them while they live.
// Notifications go through the dispatcher to the typed function of their
// line of the list, as in the game program: a call records what that
// function received (and its name as the one text); an id the list does not
// have is recorded as "UnlistedNotify" and answers 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/IClientCallback.h"

class RecordingClientCallback : public IClientCallback, public ICoreNotify {
public:
    struct Call {
        std::string op;           // "OnCoreNotify", "ObjectEvent", "ChannelMessage", ...
        int id = 0;               // id, kind, channel id or answer
        intptr_t param1 = 0;
        intptr_t param2 = 0;
        std::vector<std::string> texts;  // text arguments, copied
    };

    int OnCoreNotify(int id, intptr_t param1, intptr_t param2) override;
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) int On##NAME(A a, B b) override;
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

    // The OnCoreNotify calls with this id.
    std::vector<Call> Notifications(int id) const;
    int CountOf(const std::string& op) const;
    void Clear() { calls.clear(); }

    std::vector<Call> calls;
    // Called inside OnCoreNotify; its result is returned (0 when unset).
    std::function<int(int id, intptr_t param1, intptr_t param2)> onNotify;
    // Called inside ObjectEvent with the live record; its result is returned.
    std::function<int(int kind, KUiObjectDesc* object, int flag)> onObjectEvent;
    // Called inside TradeEvent with the live data.
    std::function<void(int kind, intptr_t data, int param)> onTradeEvent;

private:
    int RecordNotify(int id, const char* function, intptr_t param1, intptr_t param2);
};
