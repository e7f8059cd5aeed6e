/*
 * Turns each callback into one entry of `calls`, in the order of arrival. Notifications enter
 * through OnCoreNotify, pass the dispatcher to a typed function generated from the list, and meet
 * again in RecordNotify; the other events write their entry directly. Where a test has set a hook,
 * it runs after the entry is written, and for notifications and object events its result becomes
 * the answer.
 */
#include "support/RecordingClientCallback.h"

namespace {
// Building a std::string from a null pointer is undefined, so null becomes empty text.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
// Copies by length, so the text needs no terminator.
std::string Text(const char* s, int length) {
    if (!s || length <= 0) return {};
    return std::string(s, static_cast<size_t>(length));
}
}  // namespace

int RecordingClientCallback::OnCoreNotify(int id, intptr_t param1, intptr_t param2) {
    int answer = 0;
    // A listed id is recorded by its typed function on the way, so recording here as well would
    // count it twice.
    if (DispatchCoreNotify(*this, id, param1, param2, answer)) return answer;
    calls.push_back({"UnlistedNotify", id, param1, param2, {}});
    return 0;
}

int RecordingClientCallback::RecordNotify(int id, const char* function, intptr_t param1, intptr_t param2) {
    // Pushed before the hook runs, so the hook finds its own call last in `calls`, and
    // notifications it sets off come after it.
    calls.push_back({"OnCoreNotify", id, param1, param2, {function}});
    return onNotify ? onNotify(id, param1, param2) : 0;
}

// Expands to one typed function for each line of the list; ToWord turns the typed arguments back
// into the two words that a Call stores.
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B)                         \
    int RecordingClientCallback::On##NAME(A a, B b) {               \
        return RecordNotify(ID, #NAME, ntf::ToWord(a), ntf::ToWord(b)); \
    }
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY

int RecordingClientCallback::ObjectEvent(int kind, KUiObjectDesc* object, int flag) {
    // Only the address is kept, so read the object inside the hook and not from the entry later.
    calls.push_back({"ObjectEvent", kind, reinterpret_cast<intptr_t>(object), flag, {}});
    return onObjectEvent ? onObjectEvent(kind, object, flag) : 0;
}

void RecordingClientCallback::TradeEvent(int kind, intptr_t data, int param) {
    calls.push_back({"TradeEvent", kind, data, param, {}});
    if (onTradeEvent) onTradeEvent(kind, data, param);
}

void RecordingClientCallback::ChannelMessage(int channelId, const char* sender, const char* text, int length,
                                             int open) {
    // The length is stored as received, even when it is zero or negative and the text is therefore
    // empty.
    calls.push_back({"ChannelMessage", channelId, length, open, {Text(sender), Text(text, length)}});
}

void RecordingClientCallback::PrivateMessage(const char* sender, const char* receiver, const char* text,
                                             int length, int online) {
    calls.push_back({"PrivateMessage", 0, length, online, {Text(sender), Text(receiver), Text(text, length)}});
}

void RecordingClientCallback::ChannelIdAssigned(const char* channelName, int channelId, int value) {
    calls.push_back({"ChannelIdAssigned", channelId, value, 0, {Text(channelName)}});
}

void RecordingClientCallback::FriendInvited(const char* name) {
    calls.push_back({"FriendInvited", 0, 0, 0, {Text(name)}});
}

void RecordingClientCallback::FriendInviteAnswered(const char* name, int answer) {
    calls.push_back({"FriendInviteAnswered", answer, 0, 0, {Text(name)}});
}

void RecordingClientCallback::FriendOnlineChanged(const char* name, int online) {
    calls.push_back({"FriendOnlineChanged", online, 0, 0, {Text(name)}});
}

void RecordingClientCallback::FriendGroupSet(const char* name, const char* groupName, const char* data,
                                             int status) {
    calls.push_back({"FriendGroupSet", status, 0, 0, {Text(name), Text(groupName), Text(data)}});
}

void RecordingClientCallback::FriendAdded(const char* groupName, const char* name) {
    calls.push_back({"FriendAdded", 0, 0, 0, {Text(groupName), Text(name)}});
}

std::vector<RecordingClientCallback::Call> RecordingClientCallback::Notifications(int id) const {
    std::vector<Call> out;
    // The op is checked as well because `id` also holds kinds, channel ids and answers, which may
    // equal a notification's number.
    for (const Call& c : calls)
        if (c.op == "OnCoreNotify" && c.id == id) out.push_back(c);
    return out;
}

int RecordingClientCallback::CountOf(const std::string& op) const {
    int n = 0;
    for (const Call& c : calls) n += c.op == op;
    return n;
}
