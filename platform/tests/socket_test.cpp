/*
 * Checks IPv4 address parsing and host lookup, then drives real TCP connections over loopback
 * through sending, both kinds of close, refused connects, timeouts and wake-ups from another
 * thread. The connection tests open a fresh listener, client and accepted socket, so no test
 * depends on the state another left. Waits carry a time limit, so a lost byte or missed wake-up
 * shows as a failed check rather than a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/Socket.h"

using plat::NetResult;
using plat::NetStatus;
using plat::SocketWait;
using plat::TcpListener;
using plat::TcpSocket;
using plat::WakeSignal;

namespace {

// A connected pair over 127.0.0.1: the client side and the accepted side.
struct Pair {
    TcpListener listener;
    TcpSocket client;
    TcpSocket server;
    // Port 0 lets the system pick a free port, which Port() then reports. Connecting before Accept
    // works on one thread because the system completes the handshake for a listening socket and
    // queues the connection.
    bool Open() {
        if (!listener.Listen("127.0.0.1", 0)) return false;
        NetResult r;
        client = TcpSocket::Connect("127.0.0.1", listener.Port(), &r, 5000);
        if (r.status != NetStatus::Ok) return false;
        server = listener.Accept(5000);
        return client.IsOpen() && server.IsOpen();
    }
};

// TCP may deliver one send in several pieces, so this loops until n bytes are in. A timeout, close
// or error returns what came so far, and the caller's comparison then fails. Capping each receive
// at the bytes still missing leaves later data in the socket.
std::string ReadExactly(TcpSocket& s, size_t n) {
    std::string out;
    char buf[256];
    while (out.size() < n) {
        if (s.WaitReadable(5000) != NetStatus::Ok) break;
        NetResult r = s.Receive(buf, std::min(sizeof(buf), n - out.size()));
        if (r.status != NetStatus::Ok) break;
        out.append(buf, r.count);
    }
    return out;
}

}  // namespace

TEST(Socket, DottedQuadParsingIsStrict) {
    uint32_t a = 0;
    EXPECT_TRUE(plat::ParseDottedQuad("127.0.0.1", &a));
    // The address is in network byte order: the first number, 127, sits at the lowest memory
    // address whatever the processor's own order.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a);
    EXPECT_EQ(b[0], 127);
    EXPECT_EQ(b[3], 1);
    for (const char* bad : {"", "localhost", "127.1", "1.2.3.4.5", "256.0.0.1", "1.2.3.4 ", " 1.2.3.4"})
        EXPECT_FALSE(plat::ParseDottedQuad(bad, &a)) << bad;
    EXPECT_FALSE(plat::ParseDottedQuad(nullptr, &a));
}

TEST(Socket, HostNamesResolveToDottedQuads) {
    EXPECT_EQ(plat::ResolveHostIPv4("10.20.30.40"), "10.20.30.40");
    EXPECT_EQ(plat::ResolveHostIPv4("localhost"), "127.0.0.1");
    EXPECT_EQ(plat::ResolveHostIPv4(""), "");
    EXPECT_EQ(plat::ResolveHostIPv4(nullptr), "");
}

TEST(Socket, BytesTravelBothWaysAndAnOrderlyCloseReadsAsClosed) {
    Pair p;
    ASSERT_TRUE(p.Open());
    ASSERT_EQ(p.client.Send("hello", 5).count, 5u);
    EXPECT_EQ(ReadExactly(p.server, 5), "hello");
    ASSERT_EQ(p.server.Send("world!", 6).count, 6u);
    p.server.Close();
    // The data sent before the close is still read, then the end of the stream.
    EXPECT_EQ(ReadExactly(p.client, 6), "world!");
    // The end of the stream counts as readable; the receive after it tells it from data.
    ASSERT_EQ(p.client.WaitReadable(5000), NetStatus::Ok);
    char c;
    EXPECT_EQ(p.client.Receive(&c, 1).status, NetStatus::Closed);
}

TEST(Socket, AbortiveCloseReadsAsReset) {
    Pair p;
    ASSERT_TRUE(p.Open());
    // Must come before Close, since it decides how that close ends the connection: the peer sees a
    // reset instead of an end of stream.
    ASSERT_TRUE(p.server.SetAbortiveClose());
    p.server.Close();
    ASSERT_EQ(p.client.WaitReadable(5000), NetStatus::Ok);
    char c;
    EXPECT_EQ(p.client.Receive(&c, 1).status, NetStatus::Reset);
}

TEST(Socket, ConnectFailuresAreReported) {
    // A port that was just free: nobody listens there.
    uint16_t port;
    {
        TcpListener l;
        ASSERT_TRUE(l.Listen("127.0.0.1", 0));
        port = l.Port();
    }
    for (int timeout : {0, 2000}) {
        NetResult r;
        TcpSocket s = TcpSocket::Connect("127.0.0.1", port, &r, timeout);
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(r.status, NetStatus::Refused);
        EXPECT_FALSE(plat::NetErrorText(r.sysError).empty());
    }
    NetResult r;
    EXPECT_FALSE(TcpSocket::Connect("not an address", 80, &r).IsOpen());
    EXPECT_EQ(r.status, NetStatus::Failed);
}

TEST(Socket, NonBlockingReceiveAndWaitsTimeOut) {
    Pair p;
    ASSERT_TRUE(p.Open());
    ASSERT_TRUE(p.client.SetNonBlocking(true));
    char c;
    // Nothing has been sent, so a blocking socket would wait here for good.
    EXPECT_EQ(p.client.Receive(&c, 1).status, NetStatus::WouldBlock);
    EXPECT_EQ(p.client.WaitReadable(10), NetStatus::TimedOut);
    EXPECT_EQ(p.client.WaitWritable(1000), NetStatus::Ok);
    TcpListener l;
    // Not listening yet, so there is nothing to accept from; below, a listening socket without a
    // client gives the same closed result.
    EXPECT_FALSE(l.Accept(0).IsOpen());
    ASSERT_TRUE(l.Listen("127.0.0.1", 0));
    EXPECT_FALSE(l.Accept(10).IsOpen());
}

TEST(Socket, WakeSignalAndShutdownInterruptAWaitingThread) {
    Pair p;
    ASSERT_TRUE(p.Open());
    WakeSignal wake;
    ASSERT_TRUE(wake.IsValid());

    SocketWait w = SocketWait::Wait(&p.client, true, wake, 10);
    EXPECT_TRUE(w.timedOut);

    wake.Signal();
    wake.Signal();
    w = SocketWait::Wait(&p.client, true, wake, 5000);
    EXPECT_TRUE(w.woken);
    EXPECT_FALSE(w.readable);
    wake.Drain();
    // Two signals were raised but one Drain clears both, so this zero-length wait finds nothing. A
    // null socket leaves the wake signal as the sole thing waited on.
    EXPECT_TRUE(SocketWait::Wait(nullptr, false, wake, 0).timedOut);

    // Without interest in reading, pending data does not end the wait.
    ASSERT_EQ(p.server.Send("x", 1).count, 1u);
    EXPECT_TRUE(SocketWait::Wait(&p.client, false, wake, 50).timedOut);
    EXPECT_TRUE(SocketWait::Wait(&p.client, true, wake, 5000).readable);
    char c;
    // Takes the byte out, or it would end the next wait before the shutdown does.
    ASSERT_EQ(p.client.Receive(&c, 1).count, 1u);

    // Another thread's shutdown ends a wait and makes the next receive fail.
    auto waiter = std::async(std::launch::async, [&] { return SocketWait::Wait(&p.client, true, wake, 10000); });
    // Gives the other thread time to be inside its wait. The checks hold even if it starts late,
    // as a shut-down socket stays ready.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    p.client.Shutdown();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    SocketWait done = waiter.get();
    EXPECT_FALSE(done.timedOut);
    // Either flag will do: the wait may report a shutdown as end of stream or as hangup.
    EXPECT_TRUE(done.readable || done.hangup);
    EXPECT_NE(p.client.Send("y", 1).status, NetStatus::Ok);
}
