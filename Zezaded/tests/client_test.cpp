// Connections against a fake server on 127.0.0.1 that speaks the byte format
// from the test's own code.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "GameClient.h"
#include "support/FakeServer.h"
#include "zezaded/IClient.h"

extern "C" HRESULT CreateInterface(REFIID riid, void** ppv);

namespace {

using fake::Events;
using fake::Server;

// A failed creation is recorded but does not stop the test, so callers check the pointer for null.
// The reference it returns belongs to the caller.
IClientFactory* NewFactory() {
    void* p = nullptr;
    EXPECT_EQ(CreateInterface(IID_IClientFactory, &p), S_OK);
    return static_cast<IClientFactory*>(p);
}

// Gives each test a started client with its event recorder installed. Afterwards it checks that
// Cleanup succeeds and that both reference counts drop to 0, so a test that keeps an extra
// reference fails here. A test that releases the client itself must set the pointer to null.
class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        factory = NewFactory();
        ASSERT_NE(factory, nullptr);
        client = NewClient();
        ASSERT_NE(client, nullptr);
        events.Install(client);
    }
    void TearDown() override {
        if (client) {
            // Some tests have called Cleanup already; a repeated call must succeed as well.
            EXPECT_EQ(client->Cleanup(), S_OK);
            EXPECT_EQ(client->Release(), 0u);
        }
        if (factory) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }
    IClient* NewClient() {
        void* p = nullptr;
        if (factory->CreateClient(IID_IClient, &p) != S_OK) return nullptr;
        auto* c = static_cast<IClient*>(p);
        EXPECT_EQ(c->Startup(), S_OK);
        // Short limits keep the hostile-server cases quick.
        Impl(c)->SetTimeouts(1000, 500);
        return c;
    }
    // Reaches the class behind the interface for what the tests need beyond IClient, such as the
    // time limits and the state of the worker.
    static RodovoDuzaZad::CGameClient* Impl(IClient* c) { return static_cast<RodovoDuzaZad::CGameClient*>(c); }

    // Connects while the server accepts and greets on another thread.
    HRESULT ConnectTo(Server& server) {
        // Connect returns only once the greeting has been judged, so accepting and greeting need a
        // thread of their own; on one thread the test would wait for itself.
        auto greeter = std::async(std::launch::async, [&] {
            return server.Accept() && server.Write(fake::Greeting(server.receiveKey, server.sendKey));
        });
        HRESULT hr = fake::Connect(client, server.Port());
        // Waiting for the greeter here also ends its use of the server reference before the caller
        // can destroy the server.
        EXPECT_TRUE(greeter.get());
        return hr;
    }
    HRESULT Send(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        return client->SendPacket(s.data(), &n);
    }
    uint32_t Pending() {
        // Starting at 99 makes a call that leaves the size untouched visible, instead of letting
        // it pass for an empty queue.
        uint32_t n = 99;
        client->ReceivePacket(&n);
        return n;
    }

    IClientFactory* factory = nullptr;
    IClient* client = nullptr;
    Events events;
};

TEST(Interfaces, IdentifiersAndReferenceCounts) {
    // The pointer starts out non-null so that the check below proves the failed call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInterface(IID_IClient, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);

    IClientFactory* factory = NewFactory();
    ASSERT_NE(factory, nullptr);
    p = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateClient(IID_IClientFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(factory->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, factory);
    EXPECT_EQ(factory->QueryInterface(IID_IClient, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // The successful query above added a second reference to the same object, so one is left; the
    // refused query added none.
    EXPECT_EQ(factory->Release(), 1u);

    // Default message buffers, and a later size change leaves made connections alone.
    ASSERT_EQ(factory->CreateClient(IID_IClient, &p), S_OK);
    auto* first = static_cast<IClient*>(p);
    const uint32_t size = 524288;
    EXPECT_EQ(factory->SetBufferSize(&size), S_OK);
    ASSERT_EQ(factory->CreateClient(IID_IClient, &p), S_OK);
    auto* second = static_cast<IClient*>(p);
    // The first client was made before SetBufferSize and keeps the default, while the second takes
    // the new size.
    EXPECT_EQ(static_cast<RodovoDuzaZad::CGameClient*>(first)->GetMessageBufferSize(), 16384u);
    EXPECT_EQ(static_cast<RodovoDuzaZad::CGameClient*>(second)->GetMessageBufferSize(), 524288u);

    EXPECT_EQ(first->QueryInterface(IID_IClientFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(first->QueryInterface(IID_IClient, &p), S_OK);
    EXPECT_EQ(p, first);
    // Creation counts 1, the successful query 2 and this call 3.
    EXPECT_EQ(first->AddRef(), 3u);
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    // The factory may go before the connections it made.
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
}

TEST_F(Connection, CallsRefusedBeforeAnyTraffic) {
    const char* address = "127.0.0.1";
    EXPECT_EQ(client->Connect(&address, 1, CLIENT_CONNECT_GUARD ^ 1), E_FAIL);
    const char* name = "localhost";
    EXPECT_EQ(client->Connect(&name, 1, CLIENT_CONNECT_GUARD), E_FAIL);
    EXPECT_EQ(client->Connect(nullptr, 1, CLIENT_CONNECT_GUARD), E_FAIL);
    // The thread runs once per object.
    EXPECT_EQ(client->Startup(), E_FAIL);

    // Sending: empty and oversized packets fail, an unconnected send is dropped quietly.
    std::string big(4091, 'x');
    uint32_t zero = 0;
    EXPECT_EQ(client->SendPacket("x", &zero), E_FAIL);
    EXPECT_EQ(client->SendPacket(nullptr, &zero), E_FAIL);
    // A frame has room for 4096 - 6 = 4090 payload bytes, so 4091 is the smallest size that is too
    // big.
    EXPECT_EQ(Send(big), E_FAIL);
    EXPECT_EQ(Send("hello"), S_OK);
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(client->Disconnect(), S_OK);
    // No connection was ever open, so Disconnect had nothing to close and nothing to report.
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 0);
}

TEST_F(Connection, ConnectWithoutARunningWorkerFails) {
    void* p = nullptr;
    ASSERT_EQ(factory->CreateClient(IID_IClient, &p), S_OK);
    auto* idle = static_cast<IClient*>(p);
    Server server;
    // This client never had Startup called, so it has no worker to read for it, and Connect must
    // fail even though a server is there.
    EXPECT_EQ(fake::Connect(idle, server.Port()), E_FAIL);
    EXPECT_EQ(idle->Cleanup(), S_OK);
    EXPECT_EQ(idle->Release(), 0u);
}

TEST_F(Connection, ConnectToAClosedPortFailsCleanly) {
    uint16_t port;
    {
        Server gone;
        // The port number outlives its server, which is destroyed at the end of this block, so the
        // connect below finds nobody listening.
        port = gone.Port();
    }
    EXPECT_EQ(fake::Connect(client, port), E_FAIL);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 0);
    // The object is still good for a connection that works.
    Server server;
    EXPECT_EQ(ConnectTo(server), S_OK);
    EXPECT_TRUE(events.WaitFor(CLIENT_EVENT_CONNECTED));
}

TEST_F(Connection, FramesTravelBothWaysUnscrambled) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    EXPECT_TRUE(events.WaitFor(CLIENT_EVENT_CONNECTED));

    // Client frames: each scrambled with the key the previous one announced.
    const std::string payloads[] = {"A", "seven!!", std::string(4090, '\x5A'), std::string("\0\1\2\3\4", 5)};
    // The payloads cover less than one key word, a word with a tail of three, the largest size
    // allowed, and a leading zero byte that C string handling would cut off. All are sent before
    // the server reads any.
    for (const std::string& s : payloads) ASSERT_EQ(Send(s), S_OK);
    // Refused without touching the key: the next frame still decodes.
    ASSERT_EQ(Send(std::string(5000, 'x')), E_FAIL);
    ASSERT_EQ(Send("after"), S_OK);
    uint16_t lengthField = 0;
    std::string got;
    ASSERT_TRUE(server.ReadClientFrame(&got, 5000, &lengthField));
    // The length counts the whole frame: 2 bytes of length, 4 of next key and 1 of payload.
    EXPECT_EQ(lengthField, 7);
    EXPECT_EQ(got, "A");
    for (size_t i = 1; i < std::size(payloads); ++i) {
        ASSERT_TRUE(server.ReadClientFrame(&got));
        EXPECT_EQ(got, payloads[i]);
    }
    ASSERT_TRUE(server.ReadClientFrame(&got));
    EXPECT_EQ(got, "after");

    // Server frames, several in one write and one (length 3) with a 1-byte payload.
    fake::Bytes burst;
    // The frames take 5, 3 and 9 bytes, so 17 bytes go out in one write and the client must find
    // the borders from the length fields alone.
    for (const std::string s : {"one", "x", "three 3"}) {
        fake::Bytes f = fake::ServerFrame(s, server.receiveKey);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(server.Write(burst));
    for (const std::string s : {"one", "x", "three 3"}) {
        ASSERT_TRUE(fake::WaitPacket(client, &got));
        EXPECT_EQ(got, s);
    }
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(Connection, ASentFramesBufferIsWipedBeforeItIsReused) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    EXPECT_TRUE(events.WaitFor(CLIENT_EVENT_CONNECTED));
    // A login request with its password digest.
    const std::string login = std::string("login\x01", 6) + "account" + std::string(1, '\0') + std::string(16, '\xD1');
    ASSERT_EQ(Send(login), S_OK);
    std::string got;
    ASSERT_TRUE(server.ReadClientFrame(&got, 5000));
    EXPECT_EQ(got, login);
    auto& pool = static_cast<RodovoDuzaZad::CGameClient*>(client)->IOAllocator();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server can have the frame before the client has given its buffer back, so the pool is
    // polled for up to five seconds.
    while (pool.GetFreeCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Every buffer waiting in the pool holds nothing but zeros.
    std::vector<RodovoDuzaZad::CIOBuffer*> taken;
    while (pool.GetFreeCount() > 0) taken.push_back(pool.Allocate());
    // With no buffer taken, the loop below would pass without having checked anything.
    ASSERT_FALSE(taken.empty());
    for (RodovoDuzaZad::CIOBuffer* b : taken) {
        for (size_t i = 0; i < b->GetSize(); ++i) ASSERT_EQ(b->GetBuffer()[i], 0) << i;
        // Buffers go back only in this second loop. Released while the pool was still being
        // drained, they would be handed out again and the draining would not end.
        b->Release();
    }
}

TEST_F(Connection, FramesSplitAcrossWritesAreJoined) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    fake::Bytes a = fake::ServerFrame("first frame", server.receiveKey);
    fake::Bytes b = fake::ServerFrame(std::string(3000, 'b'), server.receiveKey);
    fake::Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    // Cut inside the first length field, inside a payload, across the boundary.
    const size_t cuts[] = {1, 5, a.size() + 1, a.size() + 700, all.size()};
    // The first frame is 13 bytes and both together are 3015, so the cuts fall at 1, 5, 14, 713
    // and 3015. The cut at 14 delivers the first frame plus half of the second length field.
    size_t from = 0;
    std::string got;
    for (size_t cut : cuts) {
        ASSERT_TRUE(server.Write(fake::Bytes(all.begin() + from, all.begin() + cut)));
        from = cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Only the cuts at 1 and 5 leave the first frame incomplete. From 14 on it may be
        // delivered at any moment, so an empty queue can no longer be demanded.
        if (cut < a.size()) {
            EXPECT_EQ(Pending(), 0u);
        }
    }
    ASSERT_TRUE(fake::WaitPacket(client, &got));
    EXPECT_EQ(got, "first frame");
    ASSERT_TRUE(fake::WaitPacket(client, &got));
    EXPECT_EQ(got, std::string(3000, 'b'));
}

TEST_F(Connection, MoreDataThanTheMessageBufferIsNeverDropped) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    // 200 frames of 1000 bytes against a 16384-byte message buffer.
    auto writer = std::async(std::launch::async, [&] {
        // This is 200,000 bytes, about twelve times the message buffer, so the client has to hold
        // back until packets are taken. The writes may block meanwhile, which is why they run
        // beside the reading loop.
        for (int i = 0; i < 200; ++i)
            if (!server.Write(fake::ServerFrame(std::string(998, static_cast<char>(i)), server.receiveKey)))
                return false;
        return true;
    });
    std::string got;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(fake::WaitPacket(client, &got)) << i;
        // Each frame is filled with its own number, so a lost, repeated or reordered frame shows
        // up as a wrong byte.
        ASSERT_EQ(got, std::string(998, static_cast<char>(i))) << i;
    }
    EXPECT_TRUE(writer.get());
}

TEST_F(Connection, ServerCloseDeliversTheLastFramesThenOneCloseEvent) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    fake::Bytes tail;
    for (const std::string s : {"last-1", "last-2", "last-3"}) {
        fake::Bytes f = fake::ServerFrame(s, server.receiveKey);
        tail.insert(tail.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(server.Write(tail));
    server.Close();
    ASSERT_TRUE(events.WaitFor(CLIENT_EVENT_CLOSED));
    std::string got;
    for (const std::string s : {"last-1", "last-2", "last-3"}) {
        // The closed event has already arrived, so the frames must be waiting in the client;
        // nothing more can come from the server.
        ASSERT_TRUE(fake::WaitPacket(client, &got, 100));
        EXPECT_EQ(got, s);
    }
    EXPECT_EQ(Pending(), 0u);
    // The server's close has already been reported, so this call must not add a second event.
    EXPECT_EQ(client->Disconnect(), S_OK);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);

    // An orderly close leaves the object usable: connect again and read.
    ASSERT_EQ(ConnectTo(server), S_OK);
    ASSERT_TRUE(server.Write(fake::ServerFrame("again", server.receiveKey)));
    ASSERT_TRUE(fake::WaitPacket(client, &got));
    EXPECT_EQ(got, "again");
    // Both connects of this test must have been reported, not just the first.
    EXPECT_TRUE(events.WaitFor(CLIENT_EVENT_CONNECTED, 2));
}

TEST_F(Connection, DisconnectClosesOnceAndTheServerSeesIt) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    EXPECT_EQ(client->Disconnect(), S_OK);
    EXPECT_EQ(client->Disconnect(), S_OK);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
    EXPECT_TRUE(server.WaitPeerGone());
    // With the connection gone, a send is dropped and still reports success.
    EXPECT_EQ(Send("late"), S_OK);
    EXPECT_EQ(client->Cleanup(), S_OK);
    // Neither the second Disconnect nor Cleanup may report the same close again.
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
}

// Disconnecting is abortive: the server sees a reset, never an orderly end of
// the stream first.
TEST_F(Connection, DisconnectResetsTheConnection) {
    // Round 0 closes an idle connection, round 1 one with a frame the server has not read, and
    // round 2 one with incoming data. The same client serves all three, so each round also shows
    // that it can connect again after a Disconnect.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Server server;
        ASSERT_EQ(ConnectTo(server), S_OK);
        if (round == 1) EXPECT_EQ(Send("pending"), S_OK);
        if (round == 2) {
            // The worker is busy with a packet when the close comes.
            ASSERT_TRUE(server.Write(fake::ServerFrame("busy", server.receiveKey)));
        }
        EXPECT_EQ(client->Disconnect(), S_OK);
        EXPECT_EQ(server.WaitPeerEnd(), Server::PeerEnd::Reset);
    }
}

// Describes one scripted server: what it writes, in one or two parts, whether it then closes, and
// whether Connect should succeed. An empty first part writes nothing, which leaves the client to
// its time limit.
struct GreetingCase {
    const char* name;
    fake::Bytes first;
    fake::Bytes second;  // sent after a pause, unless empty
    bool closeAfter;
    bool accepted;
};

TEST_F(Connection, GreetingsAreCheckedField_by_Field) {
    const fake::Bytes good = fake::Greeting(1, 2);
    // The cut cases come from a good 34-byte greeting, so only the missing part is wrong. The
    // split at 10 falls just before the receive key, 33 bytes are one short, and kind 0x21 is one
    // bit away from the expected 0x20.
    const GreetingCase cases[] = {
        {"split 10 + 24", fake::Bytes(good.begin(), good.begin() + 10), fake::Bytes(good.begin() + 10, good.end()),
         false, true},
        {"wrong kind", fake::Greeting(1, 2, 0x21, 0), {}, false, false},
        {"refused", fake::Greeting(1, 2, 0x20, 1), {}, false, false},
        {"short, then close", fake::Bytes(good.begin(), good.begin() + 33), {}, true, false},
        {"nothing at all (late)", {}, {}, false, false},
        {"short, then silence (late)", fake::Bytes(good.begin(), good.begin() + 20), {}, false, false},
    };
    for (const GreetingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        auto script = std::async(std::launch::async, [&] {
            if (!server.Accept()) return false;
            if (!c.first.empty() && !server.Write(c.first)) return false;
            if (!c.second.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!server.Write(c.second)) return false;
            }
            if (c.closeAfter) server.Close();
            return true;
        });
        const auto start = std::chrono::steady_clock::now();
        HRESULT hr = fake::Connect(client, server.Port());
        // Waiting for the script keeps the server and the case alive until its thread has finished
        // with them.
        EXPECT_TRUE(script.get());
        EXPECT_EQ(hr, c.accepted ? S_OK : E_FAIL);
        // A silent server is left only through the client's own time limit, which the fixture has
        // shortened; four seconds leave room for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        // Where the server kept its side open, the refusal must have made the client close the
        // connection itself.
        if (!c.accepted && !c.closeAfter) {
            EXPECT_TRUE(server.WaitPeerGone());
        }
        // Ends the accepted connection so that the next case can use the same client. After a
        // refusal there is nothing to close.
        client->Disconnect();
    }
    // Only the accepted greeting opened (and so closed) a connection.
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
}

TEST_F(Connection, TheGreetingsKeysAreUsed) {
    Server server;
    // The two keys differ and neither repeats a byte, so swapped keys or a wrong byte order would
    // garble the text. "ping" depends on the send key and "pong" on the receive key.
    server.receiveKey = 0xDEADBEEF;
    server.sendKey = 0x01020304;
    ASSERT_EQ(ConnectTo(server), S_OK);
    ASSERT_EQ(Send("ping"), S_OK);
    std::string got;
    ASSERT_TRUE(server.ReadClientFrame(&got));
    EXPECT_EQ(got, "ping");
    ASSERT_TRUE(server.Write(fake::ServerFrame("pong", 0xDEADBEEF)));
    ASSERT_TRUE(fake::WaitPacket(client, &got));
    EXPECT_EQ(got, "pong");
}

// The garbage follows a good frame in the same write, and its first two bytes are read as a
// length, low byte first. So 0x60, 0xEA is 0xEA60 = 60000, and 65, 0 is 65, one more than a buffer
// of 64.
struct BadStreamCase {
    const char* name;
    uint32_t bufferSize;
    fake::Bytes garbage;
};

TEST_F(Connection, ImpossibleFrameLengthsCloseAtOnceAfterTheGoodFrames) {
    const BadStreamCase cases[] = {
        {"length 0", 0, {0x00, 0x00, 0x41, 0x42}},
        {"length above the buffer", 0, {0x60, 0xEA, 1, 2, 3}},  // 60000 > 16384
        {"length above a small buffer", 64, {65, 0}},
    };
    for (const BadStreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        factory->SetBufferSize(&c.bufferSize);
        void* p = nullptr;
        // Each case needs a client of its own, because the buffer size is fixed when the client is
        // made.
        ASSERT_EQ(factory->CreateClient(IID_IClient, &p), S_OK);
        auto* conn = static_cast<IClient*>(p);
        ASSERT_EQ(conn->Startup(), S_OK);
        Events ev;
        ev.Install(conn);
        Server server;
        auto greeter = std::async(std::launch::async, [&] {
            return server.Accept() && server.Write(fake::Greeting(server.receiveKey, server.sendKey));
        });
        ASSERT_EQ(fake::Connect(conn, server.Port()), S_OK);
        ASSERT_TRUE(greeter.get());
        fake::Bytes stream = fake::ServerFrame("good", server.receiveKey);
        stream.insert(stream.end(), c.garbage.begin(), c.garbage.end());
        ASSERT_TRUE(server.Write(stream));
        // Only five bytes of the 60000-byte frame ever arrive, so the client has to close on the
        // length itself and not wait for the rest.
        EXPECT_TRUE(ev.WaitFor(CLIENT_EVENT_CLOSED));
        EXPECT_TRUE(server.WaitPeerGone());
        std::string got;
        EXPECT_TRUE(fake::WaitPacket(conn, &got, 100));
        EXPECT_EQ(got, "good");
        // Nothing of the garbage may come out as a packet.
        EXPECT_FALSE(fake::WaitPacket(conn, &got, 50));
        EXPECT_EQ(conn->Cleanup(), S_OK);
        EXPECT_EQ(ev.Count(CLIENT_EVENT_CLOSED), 1);
        EXPECT_EQ(conn->Release(), 0u);
    }
}

TEST_F(Connection, APartialFrameThenCloseDeliversNothingMore) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    fake::Bytes f = fake::ServerFrame("never complete", server.receiveKey);
    // The frame is 16 bytes and says so in its length field, but only 13 are sent before the
    // close.
    f.resize(f.size() - 3);
    ASSERT_TRUE(server.Write(f));
    server.Close();
    ASSERT_TRUE(events.WaitFor(CLIENT_EVENT_CLOSED));
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
}

TEST_F(Connection, AResetClosesAndEndsTheWorker) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    ASSERT_TRUE(events.WaitFor(CLIENT_EVENT_CONNECTED));
    server.Reset();
    ASSERT_TRUE(events.WaitFor(CLIENT_EVENT_CLOSED));
    // The worker is gone: a new connect would never be read, so it is refused.
    for (int i = 0; i < 500 && Impl(client)->IsWorkerRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(Impl(client)->IsWorkerRunning());
    // This server is there to be reached, so the refusal comes from the client having no worker.
    Server other;
    EXPECT_EQ(fake::Connect(client, other.Port()), E_FAIL);
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
}

TEST_F(Connection, AServerThatNeverReadsIsGivenUpOn) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    // A small receive buffer on the server's side makes the sends stall sooner.
    server.SetReceiveBuffer(4096);
    const std::string frame(4090, 'f');
    const auto start = std::chrono::steady_clock::now();
    int sent = 0;
    // The system buffers fill up; then one send waits its limit and closes.
    while (events.Count(CLIENT_EVENT_CLOSED) == 0 && sent < 20000) {
        // Even the send that gives up returns S_OK, so the loop watches the event count instead.
        // The bound of 20000 frames, about 80 MB, ends the loop if the close never comes.
        ASSERT_EQ(Send(frame), S_OK);
        ++sent;
    }
    EXPECT_EQ(events.Count(CLIENT_EVENT_CLOSED), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(Send(frame), S_OK);  // dropped: no connection
    EXPECT_TRUE(server.WaitPeerGone());
}

TEST_F(Connection, ReleasingAConnectedObjectStopsItsWorker) {
    Server server;
    ASSERT_EQ(ConnectTo(server), S_OK);
    ASSERT_TRUE(server.Write(fake::ServerFrame("unread", server.receiveKey)));
    // The last reference goes without Disconnect or Cleanup and with a packet unread, so Release
    // alone has to end the connection.
    EXPECT_EQ(client->Release(), 0u);
    // TearDown would otherwise use the object that has just been released.
    client = nullptr;
    EXPECT_TRUE(server.WaitPeerGone());
}

TEST_F(Connection, CleanupFromIdleEndsTheWorkerAndIsFinal) {
    EXPECT_EQ(client->Cleanup(), S_OK);
    // This is checked without polling, because Cleanup must not return before the worker has
    // ended.
    EXPECT_FALSE(Impl(client)->IsWorkerRunning());
    // The worker's thread can be started only once, so a cleaned-up client cannot be brought back.
    EXPECT_EQ(client->Startup(), E_FAIL);
    EXPECT_EQ(client->Cleanup(), S_OK);
}

}  // namespace
