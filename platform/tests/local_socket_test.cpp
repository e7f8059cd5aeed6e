// Local sockets for programs of the same user: every connection of this user
// is taken, another user's is hung up on, and the socket file is only ever
// replaced when it is an earlier run's.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/LocalSocket.h"
#include "platform/ProcessInfo.h"
#include "platform/ScratchFolder.h"

using plat::NetResult;
using plat::NetStatus;

namespace {

// A client end of a local socket, as an add-in opens it.
int ConnectLocal(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Every connection of the same user is taken and talks both ways; the end of
// a client reads as Closed, and none waiting is an empty result.
TEST(LocalSocket, SameUserConnectionsAreAllAcceptedAndTalk) {
    plat::ScratchFolder scratch{"localsock"};
    ASSERT_TRUE(scratch.IsValid());
    const std::string path = scratch.Path() + "/game.sock";
    plat::LocalListener listener;
    ASSERT_TRUE(listener.Listen(path));
    EXPECT_FALSE(listener.AcceptSameUser().IsOpen());
    EXPECT_EQ(std::filesystem::status(path).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);

    int clients[3];
    plat::LocalStream streams[3];
    for (int i = 0; i < 3; ++i) {
        clients[i] = ConnectLocal(path);
        ASSERT_GE(clients[i], 0);
    }
    for (int i = 0; i < 3; ++i) {
        streams[i] = listener.AcceptSameUser();
        ASSERT_TRUE(streams[i].IsOpen()) << i;
    }
    EXPECT_FALSE(listener.AcceptSameUser().IsOpen());

    char buffer[16] = {};
    EXPECT_EQ(streams[0].Receive(buffer, sizeof(buffer)).status, NetStatus::WouldBlock);
    ASSERT_EQ(::send(clients[0], "hi", 2, 0), 2);
    const NetResult got = streams[0].Receive(buffer, sizeof(buffer));
    EXPECT_EQ(got.status, NetStatus::Ok);
    EXPECT_EQ(std::string(buffer, got.count), "hi");
    EXPECT_EQ(streams[1].Send("yo", 2).status, NetStatus::Ok);
    EXPECT_EQ(::recv(clients[1], buffer, sizeof(buffer), 0), 2);

    ::close(clients[2]);
    EXPECT_EQ(streams[2].Receive(buffer, sizeof(buffer)).status, NetStatus::Closed);
    EXPECT_NE(streams[2].Send("x", 1).status, NetStatus::Ok);  // and no SIGPIPE
    ::close(clients[0]);
    ::close(clients[1]);

    listener.Close();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// An earlier run's socket is replaced; a file of any other kind is never
// removed to make room.
TEST(LocalSocket, ListenReplacesOnlyAnOwnStaleSocket) {
    plat::ScratchFolder scratch{"localsock"};
    ASSERT_TRUE(scratch.IsValid());
    const std::string path = scratch.Path() + "/game.sock";
    {
        plat::LocalListener earlier;
        ASSERT_TRUE(earlier.Listen(path));
        // Left behind as a crashed run leaves it: the file stays, nobody listens.
        std::filesystem::rename(path, path + ".kept");
    }
    std::filesystem::rename(path + ".kept", path);
    plat::LocalListener listener;
    EXPECT_TRUE(listener.Listen(path));
    const int client = ConnectLocal(path);
    EXPECT_GE(client, 0);
    EXPECT_TRUE(listener.AcceptSameUser().IsOpen());
    if (client >= 0) ::close(client);
    listener.Close();

    const std::string file = scratch.Path() + "/plain.txt";
    std::ofstream(file) << "keep";
    EXPECT_FALSE(listener.Listen(file));
    EXPECT_FALSE(plat::RemoveOwnLocalSocket(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(listener.Listen(scratch.Path() + "/" + std::string(200, 'x')));
}

// A peer running as another user is hung up on unheard.  Needs the right to
// run a client as another user, so only when the tests have it.
TEST(LocalSocket, AnotherUsersConnectionIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to run a client as another user";
    plat::ScratchFolder scratch{"localsock"};
    ASSERT_TRUE(scratch.IsValid());
    const std::string path = scratch.Path() + "/game.sock";
    plat::LocalListener listener;
    ASSERT_TRUE(listener.Listen(path));
    // Let the other user reach the socket, so that only the peer check
    // refuses: the client starts inside the folder, which it may then enter.
    namespace fs = std::filesystem;
    fs::permissions(scratch.Path(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(path, fs::perms::all, fs::perm_options::add);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(scratch.Path().c_str()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ConnectLocal("game.sock");
        if (fd < 0) ::_exit(3);
        char byte;
        ::_exit(::recv(fd, &byte, 1, 0) == 0 ? 0 : 4);  // 0: the server hung up
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 500 && !ended; ++i) {
        if (listener.AcceptSameUser().IsOpen()) ADD_FAILURE() << "another user's connection was accepted";
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the other user's client was never hung up on";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A process that is gone no longer runs; this one does.
    EXPECT_TRUE(plat::ProcessIsRunning(plat::ProcessId()));
    EXPECT_FALSE(plat::ProcessIsRunning(child));
    EXPECT_FALSE(plat::ProcessIsRunning(0));
}

}  // namespace
