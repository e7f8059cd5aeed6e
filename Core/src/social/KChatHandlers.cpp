// The chat server's messages: channel ids, chat lines and the friend list,
// handed to the game program through its client callback.  Without a lent
// callback they do nothing.  Names and texts are cut at the end of the
// message; names reach the program with at most 31 bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CoreGlobals.h"
#include "core/IClientCallback.h"
#include "core/WorldRegistrations.h"
#include "map/KMapCoords.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "protocol/S2CDispatch.h"

namespace {

constexpr size_t kNameWidth = 32;

// The text of a field at an offset of the message, up to its first zero
// byte, at most `limit` bytes and never past the message's end.
std::string FieldAt(const plat::ByteReader& msg, size_t offset, size_t limit) {
    if (offset >= msg.size()) return {};
    const size_t n = std::min(limit, msg.size() - offset);
    const char* p = reinterpret_cast<const char*>(msg.data() + offset);
    return std::string(p, strnlen(p, n));
}

std::string NameAt(const plat::ByteReader& msg, size_t offset) { return FieldAt(msg, offset, kNameWidth - 1); }

uint8_t ByteAt(const plat::ByteReader& msg, size_t offset) { return offset < msg.size() ? msg.data()[offset] : 0; }

// The zero-terminated text at the reader's position (cut at the end); the
// reader moves past its zero byte.
std::string NextText(plat::ByteReader& msg) {
    if (!msg.ok()) return {};
    const size_t rest = msg.remaining();
    const char* p = reinterpret_cast<const char*>(msg.data() + msg.pos());
    const size_t n = strnlen(p, rest);
    msg.skip(std::min(n + 1, rest));
    return std::string(p, n);
}

std::string Cut(const std::string& s, size_t width) { return s.substr(0, std::min(s.size(), width - 1)); }

// The first line of a group text is the group's name, the rest its data.
struct GroupText {
    char name[kNameWidth];
    char data[1024];
};
GroupText SplitGroup(const std::string& text) {
    GroupText g;
    g_SplitFirstLine(text.c_str(), g.name, sizeof g.name, g.data, sizeof g.data);
    return g;
}

std::string ClientName() {
    const KNpc* npc = g_GetNpc(g_nClientPlayerNpc);
    return npc ? std::string(npc->m_szName, strnlen(npc->m_szName, sizeof npc->m_szName)) : std::string();
}

// S2C_EXT_CHANNEL_ID: {u16 length, u8 5, u8 34, channel name (32), u32 id, u8 value}.
void OnExtChannelId(plat::ByteReader& msg) {
    if (!g_pClientCallback || ByteAt(msg, 3) != 5 || ByteAt(msg, 4) != 34) return;
    plat::ByteReader tail = msg.sub(37, 5);
    const int32_t id = tail.i32();
    const uint8_t value = tail.u8();
    if (!tail.ok()) return;
    g_pClientCallback->ChannelIdAssigned(NameAt(msg, 5).c_str(), id, value);
}

// A text of `length` bytes at an offset, cut at the message's end and at a
// zero byte.
std::string TextAt(const plat::ByteReader& msg, size_t offset, size_t length) {
    return FieldAt(msg, offset, length);
}

// S2C_EXT_CHAT: a chat line by the character at offset 3.
void OnExtChat(plat::ByteReader& msg) {
    IClientCallback* cb = g_pClientCallback;
    if (!cb) return;
    switch (ByteAt(msg, 3)) {
    case '!': {  // a private message to the client
        plat::ByteReader f = msg.sub(42, 2);
        const uint16_t length = f.u16();
        if (!f.ok()) return;
        const std::string text = TextAt(msg, 44, length);
        cb->PrivateMessage(NameAt(msg, 10).c_str(), ClientName().c_str(), text.c_str(), static_cast<int>(text.size()),
                           1);
        break;
    }
    case '"': {  // a channel message
        plat::ByteReader f = msg.sub(42, 6);
        const int32_t channel = f.i32();
        const uint16_t length = f.u16();
        if (!f.ok()) return;
        const std::string text = TextAt(msg, 48, length);
        cb->ChannelMessage(channel, NameAt(msg, 10).c_str(), text.c_str(), static_cast<int>(text.size()), 1);
        break;
    }
    case '#': {  // the echo of a line the client sent
        plat::ByteReader f = msg.sub(8, 5);
        const uint8_t sent = f.u8();
        const int32_t channel = f.i32();
        if (!f.ok()) return;
        const int last = sent != 1 ? 1 : 0;
        if (channel == -1) {
            if (msg.size() < 46) return;
            const std::string text = TextAt(msg, 46, ByteAt(msg, 45));
            cb->PrivateMessage(ClientName().c_str(), NameAt(msg, 13).c_str(), text.c_str(),
                               static_cast<int>(text.size()), last);
        } else {
            if (msg.size() < 14) return;
            const std::string text = TextAt(msg, 14, ByteAt(msg, 13));
            cb->ChannelMessage(channel, ClientName().c_str(), text.c_str(), static_cast<int>(text.size()), last);
        }
        break;
    }
    default: break;
    }
}

// Friend list, operation 5: groups, each a text and then its friends.
void ReadFriendGroups(IClientCallback& cb, plat::ByteReader& msg) {
    while (msg.ok() && !msg.atEnd()) {
        const GroupText group = SplitGroup(NextText(msg));
        uint8_t marker = msg.has(1) ? msg.u8() : 0;
        while (marker == 2) {
            const uint8_t status = msg.has(1) ? msg.u8() : 0;
            if (!msg.ok() || msg.atEnd()) return;
            const std::string name = Cut(NextText(msg), kNameWidth);
            cb.FriendGroupSet(name.c_str(), group.name, group.data, status);
            marker = msg.has(1) ? msg.u8() : 0;
        }
        if (marker != 1) return;
    }
}

// S2C_EXT_FRIEND: {u16 length, u8 8, u8 operation, ...}.
void OnExtFriend(plat::ByteReader& msg) {
    IClientCallback* cb = g_pClientCallback;
    if (!cb || ByteAt(msg, 3) != 8) return;
    switch (ByteAt(msg, 4)) {
    case 0: cb->FriendInvited(NameAt(msg, 6).c_str()); break;
    case 1:
        if (msg.size() < 39) return;
        cb->FriendInviteAnswered(NameAt(msg, 6).c_str(), ByteAt(msg, 38));
        break;
    case 5: {
        if (ByteAt(msg, 6) != 1) return;
        plat::ByteReader groups = msg.sub(7, msg.size() - 7);
        ReadFriendGroups(*cb, groups);
        break;
    }
    case 6: {
        const int online = ByteAt(msg, 5);
        plat::ByteReader names = msg.sub(6, msg.size() - 6);
        for (std::string name = NextText(names); !name.empty(); name = NextText(names))
            cb->FriendOnlineChanged(Cut(name, kNameWidth).c_str(), online);
        break;
    }
    case 9: {
        plat::ByteReader rest = msg.sub(5, msg.size() - 5);
        const GroupText group = SplitGroup(NextText(rest));
        for (std::string name = NextText(rest); !name.empty(); name = NextText(rest))
            cb->FriendAdded(group.name, Cut(name, kNameWidth).c_str());
        break;
    }
    default: break;
    }
}

}  // namespace

void RegisterChatHandlers() {
    RegisterS2CHandler(S2C_EXT_CHANNEL_ID, 0, OnExtChannelId);
    RegisterS2CHandler(S2C_EXT_CHAT, 0, OnExtChat);
    RegisterS2CHandler(S2C_EXT_FRIEND, 0, OnExtFriend);
}
