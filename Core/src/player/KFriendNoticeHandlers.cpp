// The friend notices of the server (applications, new and removed friends,
// the friend list's entries and its sync) and the unregistered-channel
// notice.  The friend groups themselves live in the chat
// module; names are cut to their fields less a terminator.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IChatModule.h"
#include "player/KPlayer.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"

namespace {

constexpr size_t kName = 32;

// The text of `width` bytes at the reader's position, up to its first zero
// byte and at most `limit` bytes, cut at the message's end; the reader
// moves past the field.
std::string Field(plat::ByteReader& msg, size_t width, size_t limit) {
    const size_t n = std::min(width, msg.remaining());
    const char* p = reinterpret_cast<const char*>(msg.data() + msg.pos());
    std::string s(p, strnlen(p, std::min(n, limit)));
    msg.skip(n);
    return s;
}

// The friend record of the notices' extra data: the name, then two words.
struct FriendExtra {
    uint8_t bytes[64] = {};
    FriendExtra(const std::string& name, size_t firstAt, uint32_t first, size_t secondAt, uint32_t second) {
        std::memcpy(bytes, name.data(), std::min(name.size(), kName - 1));
        plat::StoreLE32(bytes + firstAt, first);
        plat::StoreLE32(bytes + secondAt, second);
    }
};

void ShowWithExtra(const char* format, const std::string& name, int mode, int kind, int option,
                   const FriendExtra& extra) {
    char text[128];
    std::snprintf(text, sizeof text, format, name.c_str());
    g_ShowSystemMessageEx(text, mode, kind, option, extra.bytes, sizeof extra.bytes);
}

int GroupOf(const std::string& name) { return std::max(g_Modules.chat->FindFriendTeam(name.c_str()), 0); }

// S2C_FRIEND_APPLY: {u32 applicant, name (32), message (512)}.
void OnFriendApply(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const std::string name = Field(msg, kName, kName - 1);
    const std::string text = Field(msg, 512, 511);
    if (!msg.ok() || g_Modules.chat->HasFriend(id)) return;
    g_Modules.chat->AddApplication(id, name.c_str(), text.c_str());
    ShowWithExtra("%s xin th\xAAm l\xB5m h\xB6o h\xF7u!", name, 4, 10, 3, FriendExtra(name, 52, id, 56, 0));
}

// S2C_FRIEND_ADDED: {u32 id, u32 value, name (32)}.
void OnFriendAdded(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint32_t value = msg.u32();
    const std::string name = Field(msg, kName, kName - 1);
    if (!msg.ok()) return;
    g_Modules.chat->AddFriend(id, value, name.c_str(), 0);
    g_Modules.chat->Save();
    ShowWithExtra("B\xB9n v\xB5 %s tr\xEB th\xB5nh h\xB6o h\xF7u!", name, 4, 9, 2, FriendExtra(name, 32, id, 52, value));
}

// S2C_FRIEND_REFUSED: {u16 count, name (count - 2 bytes, at most 63)}.
void OnFriendRefused(plat::ByteReader& msg) {
    const uint16_t count = msg.u16();
    if (!msg.ok() || count < 2) return;
    const std::string name = Field(msg, count - 2u, 63);
    char text[128];
    std::snprintf(text, sizeof text, "%s t\xF5 ch\xE8i l\xEAi m\xEAi h\xB6o h\xF7u!", name.c_str());
    g_ShowSystemMessage(text, 4, 1, 1);
}

// S2C_FRIEND_ADD_FAILED: {u32 applicant}.
void OnFriendAddFailed(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    char name[kName] = "";
    if (!msg.ok() || !g_Modules.chat->FindApplication(id, name, sizeof name)) return;
    name[sizeof name - 1] = '\0';
    g_ShowSystemMessageF("Th\xAAm %s l\xB5m h\xB6o h\xF7u th\xCAt b\xB9i", name);
}

// S2C_FRIEND_SYNC: {u32 friend id, u32 value}: the first after the player's
// reset is answered with 0x63, every later one with 0x64 and the id.
void OnFriendSync(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    msg.skip(4);
    if (!msg.ok()) return;
    if (!g_Modules.chat->TakeFriendSync()) KClientPacket::Standard(C2S_FRIEND_REPLY_63).Send();
    else KClientPacket::Standard(C2S_FRIEND_REPLY_64).u32(id).Send();
}

// S2C_FRIEND_INFO: {u16 count, u32 id, u32 value, name (count - 10 bytes, at
// most 63)}.
void OnFriendInfo(plat::ByteReader& msg) {
    const uint16_t count = msg.u16();
    const uint32_t id = msg.u32();
    const uint32_t value = msg.u32();
    if (!msg.ok() || count < 10) return;
    const std::string name = Field(msg, count - 10u, 63);
    g_Modules.chat->AddFriend(id, value, name.c_str(), GroupOf(name));
}

// S2C_FRIEND_ENTRY: {u32 id, u32 value, name (32)}.
void OnFriendEntry(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const uint32_t value = msg.u32();
    const std::string name = Field(msg, kName, kName - 1);
    if (!msg.ok()) return;
    g_Modules.chat->AddFriend(id, value, name.c_str(), GroupOf(name));
    g_Modules.chat->Save();
}

// S2C_FRIEND_REMOVED: {u32 id}.
void OnFriendRemoved(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    if (!msg.ok()) return;
    char name[kName] = "";
    const int group = g_Modules.chat->TakeFriend(id, name, sizeof name);
    if (group < 0) return;
    name[sizeof name - 1] = '\0';
    ntf::FriendListChanged(0, group);
    g_ShowSystemMessageF("%s v\xB5 b\xB9n h\xF1y b\xE1 quan h\xD6 h\xB6o h\xF7u!", name);
}

// S2C_CHANNEL_NOT_REGISTERED: {u16 count, 1 byte, name (count - 3 bytes)}.
void OnChannelNotRegistered(plat::ByteReader& msg) {
    const uint16_t count = msg.u16();
    msg.skip(1);
    if (!msg.ok() || count < 3) return;
    const std::string name = Field(msg, count - 3u, 127);
    g_ShowSystemMessageF("%s ch\xAD" "a \xAE\xA8ng k\xFD v\xB5o k\xAAnh tr\xDF chuy\xD6n ri\xAAng!", name.c_str());
}

}  // namespace

void RegisterFriendNoticeHandlers() {
    RegisterS2CHandler(S2C_FRIEND_APPLY, 0, OnFriendApply);
    RegisterS2CHandler(S2C_FRIEND_ADDED, 0, OnFriendAdded);
    RegisterS2CHandler(S2C_FRIEND_REFUSED, 0, OnFriendRefused);
    RegisterS2CHandler(S2C_FRIEND_ADD_FAILED, 0, OnFriendAddFailed);
    RegisterS2CHandler(S2C_FRIEND_SYNC, 0, OnFriendSync);
    RegisterS2CHandler(S2C_FRIEND_INFO, 11, OnFriendInfo);
    RegisterS2CHandler(S2C_FRIEND_ENTRY, 0, OnFriendEntry);
    RegisterS2CHandler(S2C_FRIEND_REMOVED, 0, OnFriendRemoved);
    RegisterS2CHandler(S2C_CHANNEL_NOT_REGISTERED, 0, OnChannelNotRegistered);
}
