// A client written in the test logs in over real sockets, selects its
// character and watches the world come alive.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "Server.h"
#include "platform/ByteReader.h"
#include "support/LiveServer.h"
#include "support/TestClient.h"

using tstest::Bytes;

using tstest::LiveServer;

TEST(Login, FromGatewayIntoAWorldThatMoves) {
    // The guard's path gives the client a walk to see, and the expected client walk is the one
    // step that ends the scenario.
    LiveServer live("server idle=20 ping=300\n"
                    "role name=\"Hero\"\n"
                    "npc id=9 template=4 name=\"Guard\" x=1700 y=3200 interval=200 path=1700,3200;1800,3200\n"
                    "expect C2S_NPC_WALK timeout=10000\n");
    tstest::TestClient gw;
    ASSERT_TRUE(gw.Connect(live.server->GatewayPort()));
    gw.Send(tstest::LoginRequest("alice"));
    const Bytes result = gw.Receive();
    ASSERT_EQ(result.size(), 119u);
    EXPECT_EQ(plat::LoadLE32(&result[3]), 0x00050001u);
    const Bytes roles = gw.Receive();
    // The role list has 11 bytes before its first entry, whose last login lies 32 bytes into it.
    ASSERT_GE(roles.size(), 11u + 57u);
    EXPECT_EQ(roles[10], 1);
    // The character's last login is a real time (this one), not 1970.
    const uint32_t lastLogin = plat::LoadLE32(&roles[11 + 32]);
    const auto now = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_LE(lastLogin, now);
    // Adding the minute to the login time avoids a subtraction that could wrap below zero in
    // unsigned arithmetic.
    EXPECT_GE(lastLogin + 60, now);
    gw.Send(tstest::SelectRequest("alice", "Hero"));
    const Bytes address = gw.Receive();
    ASSERT_EQ(address.size(), 88u);
    ASSERT_EQ(address[81], 5);
    const uint16_t port = plat::LoadLE16(&address[86]);
    EXPECT_EQ(port, live.server->GamePort());
    gw.Close();

    tstest::TestClient game;
    ASSERT_TRUE(game.Connect(port));
    // Bytes 1 to 16 of the gateway's answer are the key that lets this client into the game link.
    game.Send(tstest::Handshake(Bytes(address.begin() + 1, address.begin() + 17)));
    ASSERT_FALSE(game.WaitForGameMessage(0x98).empty()) << "world never entered";
    game.Send(Bytes{0x43});
    const Bytes walk = game.WaitForGameMessage(0x58, 5000);
    ASSERT_EQ(walk.size(), 21u);
    EXPECT_EQ(plat::LoadLE32(&walk[1]), 9u);
    const Bytes ping = game.WaitForGameMessage(0x81, 5000);
    ASSERT_EQ(ping.size(), 5u);
    // The reply returns the four bytes of the ping unchanged, followed by four zero bytes. It must
    // go out before the walk, which completes the scenario and stops the server.
    game.Send(Bytes{0x6B, ping[1], ping[2], ping[3], ping[4], 0, 0, 0, 0});
    game.Send(tstest::Standard(0x4B, {0, 0, 1650, 3250}));
    // The scenario's last step is met, so the server ends by itself.
    live.thread.join();
    // A joined thread cannot be joined again without an exception, so an empty one takes its place
    // and leaves the member joinable.
    live.thread = std::thread([] {});
    EXPECT_EQ(live.status, 0);
    EXPECT_TRUE(live.Logged("player walks to (1650,3250)"));
    EXPECT_TRUE(live.Logged("C2S_PING_REPLY"));
    EXPECT_TRUE(live.Logged("scenario: all steps done"));
}

TEST(Login, ATicketOpensOneGameLinkOnly) {
    LiveServer live("server idle=20\n");
    tstest::TestClient game;
    ASSERT_TRUE(game.Connect(live.server->GamePort()));
    // No login has taken place here, so the gateway never issued this key, and the server must
    // close the link.
    game.Send(tstest::Handshake(Bytes(16, 1)));
    EXPECT_TRUE(game.WaitClosed(3000));
}

TEST(Login, GarbageFramesCloseTheLinkAndTheServerCarriesOn) {
    LiveServer live("server idle=20\n");
    {
        plat::NetResult r;
        // A plain socket sends the junk exactly as it stands, without the framing of the test
        // client.
        plat::TcpSocket s = plat::TcpSocket::Connect("127.0.0.1", live.server->GatewayPort(), &r, 3000);
        ASSERT_TRUE(s.IsOpen());
        const uint8_t junk[] = {0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
        s.Send(junk, sizeof junk);
        uint8_t buf[64];
        bool closed = false;
        // Waits up to 60 times 50 ms, about three seconds. Data that arrives is ignored; an error
        // or a count of zero means closed.
        for (int i = 0; i < 60 && !closed; ++i) {
            if (s.WaitReadable(50) != plat::NetStatus::Ok) continue;
            plat::NetResult rr = s.Receive(buf, sizeof buf);
            closed = rr.status != plat::NetStatus::Ok || rr.count == 0;
        }
        EXPECT_TRUE(closed);
    }
    // A complete login on a new link proves that the junk ended only its own connection.
    tstest::TestClient gw;
    ASSERT_TRUE(gw.Connect(live.server->GatewayPort()));
    gw.Send(tstest::LoginRequest("bob"));
    EXPECT_EQ(gw.Receive().size(), 119u);
}

TEST(Login, ManyConnectionsOneAfterAnotherAreAllServed) {
    LiveServer live("server idle=20\n");
    // More than the limit of live connections, each closed before the next.
    for (int i = 0; i < 80; ++i) {
        tstest::TestClient gw;
        ASSERT_TRUE(gw.Connect(live.server->GatewayPort())) << i;
        gw.Close();
    }
    // A connect can succeed in the system's listen queue alone, so a login has to show that the
    // server still answers.
    tstest::TestClient gw;
    ASSERT_TRUE(gw.Connect(live.server->GatewayPort()));
    gw.Send(tstest::LoginRequest("carol"));
    EXPECT_EQ(gw.Receive().size(), 119u);
}

TEST(Login, IdleServerStopsByItself) {
    ts::ServerOptions o;
    // Port 0 lets the system choose a free port.
    o.gatewayPort = 0;
    o.gamePort = 0;
    o.scenario.idleSeconds = 1;
    ts::Server server(std::move(o), [](const std::string&) {});
    ASSERT_TRUE(server.Start());
    const auto t0 = std::chrono::steady_clock::now();
    // Run blocks this thread until the idle second has passed; the five seconds leave room for a
    // slow machine.
    EXPECT_EQ(server.Run(false), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
