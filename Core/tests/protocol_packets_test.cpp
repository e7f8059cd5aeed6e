// Client packets byte for byte, and their silence without a connection.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/modules/IPlayerModule.h"
#include "assembly/KCoreShell.h"
#include "protocol/ClientPacket.h"
#include "protocol/CoreSenders.h"
#include "support/WorldFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the senders a known player id for the header and a riding state the tests can change,
// since g_SendRideHorse compares its request with that state.
class PacketPlayer final : public IPlayerModule {
public:
    uint32_t ServerId() override { return 0x11223344u; }
    int ClientRiding() override { return riding; }
    int riding = 0;
};

class ProtocolPacketsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Player id and tick are both fixed before a test sends anything, so every byte of a
        // header can be written down in advance.
        g_Modules.player = &player_;
        FixedTicks::now = 0xA0B0C0D0u;
        LendNetClient();
    }
    void TearDown() override {
        WorldFixture::TearDown();
    }
    // The standard header: id, player id 0x11223344, tick 0xA0B0C0D0.
    static Bytes Header(uint8_t id) { return {id, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}; }
    static Bytes With(Bytes head, std::initializer_list<uint8_t> tail) {
        head.insert(head.end(), tail);
        return head;
    }

    // A member, so that it lasts for the whole test and not just for SetUp.
    FixedTicks ticks_;
    PacketPlayer player_;
};

// Numbers go out little-endian and as four bytes even when small: 0x0A0B becomes 0B 0A 0 0 and -1
// four times FF. Flags are reduced to 0 or 1: sitting with 7 and riding with 5 both write 1, and
// the sit flag stands before the coordinates.
TEST_F(ProtocolPacketsTest, CoreSendersWriteTheStandardForm) {
    struct Case {
        const char* what;
        std::function<void()> send;
        Bytes expected;
    } cases[] = {
        {"request player", [] { g_SendRequestPlayer(0x01020304); }, With(Header(0x49), {4, 3, 2, 1})},
        {"walk", [] { g_SendNpcWalk(1, 2, 0x300, -1); },
         With(Header(0x4B), {1, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"run", [] { g_SendNpcRun(0, 0, 5, 6); },
         With(Header(0x4C), {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0})},
        {"skill on an npc", [] { g_SendNpcSkill(77, -1, 0x0A0B); },
         With(Header(0x4D), {77, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x0A, 0, 0})},
        {"4E", [] { g_Send4E(1, 2); }, With(Header(0x4E), {1, 0, 0, 0, 2, 0, 0, 0})},
        {"sit with flag 7", [] { g_SendSitDown(10, 20, 7); },
         With(Header(0x6C), {1, 10, 0, 0, 0, 20, 0, 0, 0})},
        {"stand", [] { g_SendSitDown(10, 20, 0); }, With(Header(0x6C), {0, 10, 0, 0, 0, 20, 0, 0, 0})},
        {"object action", [] { g_SendObjAction(9, 2); }, With(Header(0x6D), {9, 0, 0, 0, 2, 0, 0, 0})},
        {"rank list 14", [] { g_SendQueryRank(14); }, With(Header(0x70), {14, 0, 0, 0})},
        {"ride", [] { g_SendRideHorse(5); }, With(Header(0x74), {1})},
        {"request npc", [] { g_SendRequestNpc(0xCAFE); }, With(Header(0x82), {0xFE, 0xCA, 0, 0})},
        {"request 83", [] { g_SendRequest83(3); }, With(Header(0x83), {3, 0, 0, 0})},
        {"ping", [] { g_SendPing(); }, Header(0x78)},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, so a sender that sends twice or not at all is
        // caught by its own name.
        net.sent.clear();
        c.send();
        ASSERT_EQ(net.sent.size(), 1u) << c.what;
        EXPECT_EQ(net.sent[0], c.expected) << c.what;
        const int size = C2SSize(c.expected[0]);
        // The protocol's size table counts the id and header too: a walk is 9 + 16 = 25 bytes.
        // Entries that are not positive give no fixed size to compare with.
        if (size > 0) EXPECT_EQ(static_cast<int>(c.expected.size()), size) << c.what;
    }
}

TEST_F(ProtocolPacketsTest, SendersThatRefuseSendNothing) {
    // 0 and 15 lie just outside the accepted ranks; 14 is sent in the test above.
    g_SendQueryRank(0);
    g_SendQueryRank(15);
    g_SendQueryRank(-3);
    g_SendRideHorse(0);  // already on foot
    player_.riding = 1;
    g_SendRideHorse(1);  // already riding
    EXPECT_TRUE(net.sent.empty());
    // A real change of state goes out, so the silence before it came from the refusals and not
    // from a dead connection.
    g_SendRideHorse(0);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.Last(), With(Header(0x74), {0}));
}

TEST_F(ProtocolPacketsTest, OtherFormsAndTheShellsSendPacket) {
    KClientPacket::Extended(0xFC, 8).u8(0).u8(0xFF).text("Ann", 32).Send();
    ASSERT_EQ(net.sent.size(), 1u);
    Bytes ext = net.Last();
    // 1 id + 2 length + 1 sub-id + 2 bytes + 32 for the text, which is padded with zeros. The
    // length field says 37, as it leaves out the id.
    ASSERT_EQ(ext.size(), 38u);
    EXPECT_EQ(Bytes(ext.begin(), ext.begin() + 9), (Bytes{0xFC, 37, 0, 8, 0, 0xFF, 'A', 'n', 'n'}));
    EXPECT_EQ(ext.back(), 0);

    KClientPacket::Echo(C2S_PING_REPLY, 0x55667788).Send();
    // An echo carries the value and the tick but no player id, so it is as long as a bare standard
    // header, 9 bytes.
    EXPECT_EQ(net.Last(), (Bytes{0x6B, 0x88, 0x77, 0x66, 0x55, 0xD0, 0xC0, 0xB0, 0xA0}));

    KClientPacket::Bare(C2S_SYNC_END).Send();
    EXPECT_EQ(net.Last(), Bytes{0x43});

    const uint8_t raw[] = {0x42, 1, 2, 3};
    // The shell passes the bytes on as they are and adds no header.
    Shell()->SendPacket(raw, sizeof raw);
    EXPECT_EQ(net.Last(), (Bytes{0x42, 1, 2, 3}));
    Shell()->SendPacket(raw, 0);
    Shell()->SendPacket(nullptr, 4);
    // Extended, echo, bare and raw make four; the empty and the null packet added nothing.
    EXPECT_EQ(net.sent.size(), 4u);
}

TEST_F(ProtocolPacketsTest, NothingIsSentWithoutAConnection) {
    // The return value is the client now in place, not the one replaced: null here, and &net when
    // it is set again below.
    EXPECT_EQ(Shell()->SetNetClient(nullptr), nullptr);
    g_SendPing();
    g_SendNpcWalk(1, 2, 3, 4);
    const uint8_t raw[] = {0x42};
    Shell()->SendPacket(raw, 1);
    // Send reports by its result whether the packet went out.
    EXPECT_FALSE(KClientPacket::Bare(C2S_SYNC_END).Send());
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(Shell()->SetNetClient(&net), &net);
    g_SendPing();
    // Exactly one packet: those refused while there was no client were dropped, not kept for
    // later.
    EXPECT_EQ(net.sent.size(), 1u);
}

}  // namespace
