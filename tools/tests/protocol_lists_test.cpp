// The test server keeps its own tables of the game link's messages; the
// client keeps its own lists.  Both must tell the same story for every one
// of the 256 ids, or the server sends what the client cannot step over, or
// the server's log misreads what the client sent:
//   - a server message is sized alike: the same fixed length, variable
//     (a 16-bit byte count at offset 1) on both sides, or unknown on both;
//   - a client packet id is known to both or to neither, under one name,
//     with one size (fixed on both, or varying on both).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ClientMessages.h"
#include "ServerMessageSizes.h"
#include "net/KNetConnectAgent.h"
#include "protocol/Protocol.h"

namespace {

std::string Hex(int id) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", id);
    return text;
}

// The size the client gives a server message once the world has started:
// the total length, ts::kVariableSize, or 0 when it cannot size it.
int ClientSize(int id) {
    // The network agent sizes the server switch itself, before the world.
    if (id == NET_MSG_SERVER_SWITCH) return static_cast<int>(NET_SERVER_SWITCH_SIZE);
    if (id < S2C_PROTOCOL_FIRST || id > S2C_PROTOCOL_LAST) return 0;
    const int length = S2CGetLength(id);
    if (length == S2C_LEN_VARIABLE) return ts::kVariableSize;
    return length > 0 ? length : 0;
}

// The world's lengths as after its start-up, and as before again after.
struct WorldStarted {
    WorldStarted() { S2CSetLateIdsVariable(true); }
    ~WorldStarted() { S2CSetLateIdsVariable(false); }
};

TEST(ProtocolLists, EveryServerMessageIsSizedAlikeByTheTestServerAndTheClient) {
    WorldStarted started;
    for (int id = 0; id < 256; ++id) {
        const char* name = S2CName(id);
        EXPECT_EQ(ts::ServerMessageSize(static_cast<uint8_t>(id)), ClientSize(id))
            << Hex(id) << " " << (name ? name : "(not in the world's list)")
            << ": the test server's size (first) differs from the client's";
    }
}

TEST(ProtocolLists, EveryClientPacketIsKnownAlikeByTheClientAndTheTestServer) {
    for (int id = 0; id < 256; ++id) {
        SCOPED_TRACE(Hex(id));
        const ts::ClientMessageInfo* server = ts::FindClientMessage(static_cast<uint8_t>(id));
        const char* name = C2SName(id);
        if (!server || !name) {
            EXPECT_EQ(server != nullptr, name != nullptr)
                << (name ? name : server->name) << " is listed by "
                << (name ? "the client but not the test server" : "the test server but not the client");
            continue;
        }
        EXPECT_STREQ(server->name, name);
        const int size = C2SSize(id);
        if (size > 0) {
            EXPECT_EQ(server->minSize, static_cast<size_t>(size)) << name;
            EXPECT_EQ(server->maxSize, static_cast<size_t>(size)) << name;
        } else {
            EXPECT_TRUE(server->maxSize == 0 || server->maxSize != server->minSize)
                << name << " varies in the client's list, the test server gives it " << server->minSize << " bytes";
        }
    }
}

}  // namespace
