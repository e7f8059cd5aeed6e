// A sound server that takes the connection and never answers (a hung
// server; SDL then waits a minute and more while it tries its drivers): the
// device opens at once, its sounds play on unheard at their pace, and after
// a short wait the game says once that there is no sound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "support/TrayHost.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, Clock::duration within) {
    const auto end = Clock::now() + within;
    while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A sound server's socket that takes connections and says nothing.
class SilentServer {
public:
    explicit SilentServer(const std::string& path) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (path.size() >= sizeof(a.sun_path)) return;
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 16) != 0) {
            ::close(fd);
            return;
        }
        fd_ = fd;
    }
    ~SilentServer() {
        for (int c : taken_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    bool Running() const { return fd_ >= 0; }
    // Takes the connections waiting; how many were taken so far.
    size_t Take() {
        for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) taken_.push_back(c);
        return taken_.size();
    }

private:
    int fd_ = -1;
    std::vector<int> taken_;
};

// Standard error into a file while this lives.
class ErrorFile {
public:
    explicit ErrorFile(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~ErrorFile() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

TEST(HungSoundServer, TheDeviceOpensAtOnceAndTheGamePlaysOnSilently) {
    plat::ScratchFolder folder("audio-hung");
    ASSERT_TRUE(folder.IsValid());
    const std::string runtime = folder.Path() + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    SilentServer server(folder.Path() + "/native");
    ASSERT_TRUE(server.Running());
    // No audio driver chosen: SDL tries the sound server first, as on a
    // player's desktop.
    vytest::ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    vytest::ScopedEnv place("PULSE_SERVER", ("unix:" + folder.Path() + "/native").c_str());
    vytest::ScopedEnv run("XDG_RUNTIME_DIR", runtime.c_str());
    ErrorFile err(folder.Path() + "/stderr");

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(dev->Open());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << "Open waited for the server";

    // A sound made and played now moves on, unheard.
    auto b = dev->CreateBuffer({2, 22050, 16}, 4000);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Play(true));
    const uint32_t at = b->Position();
    EXPECT_TRUE(WaitUntil([&] { return b->Position() != at; }, std::chrono::seconds(1)));
    // The server was asked, and did not answer.
    ASSERT_TRUE(WaitUntil([&] { return server.Take() > 0; }, std::chrono::seconds(5)))
        << "nothing connected to the sound server's socket";
    // One line once the wait has gone on too long, none of the sound
    // libraries' own.
    ASSERT_TRUE(WaitUntil([&] { return !err.Text().empty(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(dev->Heard());
    EXPECT_EQ(err.Text(), "No sound: the sound server does not answer; the game plays silently.\n");

    // Closing and destroying the device wait for nothing either.
    const Clock::time_point closing = Clock::now();
    b.reset();
    dev.reset();
    EXPECT_LT(Clock::now() - closing, std::chrono::milliseconds(100));
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
