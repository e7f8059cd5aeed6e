// What the sound device's tests share: a sound server's socket that takes
// connections and never answers, standard error kept in a file, a desktop
// whose sound server is to be found at one place, a sound device that
// writes what reaches it into a pipe the test reads and can take away, and
// a wait with a deadline.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ScratchFolder.h"
#include "support/TrayHost.h"

namespace vytest {

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// A sound server's socket that takes connections and says nothing.
class SilentSoundServer {
public:
    explicit SilentSoundServer(const std::string& path) {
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
    ~SilentSoundServer() {
        for (int c : taken_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentSoundServer(const SilentSoundServer&) = delete;
    SilentSoundServer& operator=(const SilentSoundServer&) = delete;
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

// Standard error goes into a file while this lives.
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
    ErrorFile(const ErrorFile&) = delete;
    ErrorFile& operator=(const ErrorFile&) = delete;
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

// The lines of standard error the game wrote: without SDL's own notes
// ("CRITICAL: ...") and without the lines holding `skip` (when given).
inline std::string GameLines(const std::string& text, const std::string& skip = "") {
    std::string lines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("CRITICAL: ", 0) == 0 || (!skip.empty() && line.find(skip) != std::string::npos)) continue;
        lines += line + "\n";
    }
    return lines;
}

// A desktop whose sound server is looked for at Socket() only (an empty
// runtime folder, no audio driver chosen: SDL tries the sound server first,
// as on a player's desktop), with standard error in a file, while it lives.
class SoundServerPlace {
public:
    SoundServerPlace()
        : runtime_(folder_.Path() + "/run"),
          socket_(folder_.Path() + "/native"),
          made_(folder_.IsValid() && ::mkdir(runtime_.c_str(), 0700) == 0),
          driver_("SDL_AUDIODRIVER", nullptr),
          place_("PULSE_SERVER", ("unix:" + socket_).c_str()),
          run_("XDG_RUNTIME_DIR", runtime_.c_str()),
          err_(folder_.Path() + "/stderr") {}
    bool Made() const { return made_; }
    const std::string& Socket() const { return socket_; }
    std::string ErrorText() const { return err_.Text(); }

private:
    plat::ScratchFolder folder_{"audio-place"};
    std::string runtime_, socket_;
    bool made_;
    ScopedEnv driver_, place_, run_;
    ErrorFile err_;
};

// A sample at a volume (hundredths of a decibel), as the mixer makes it.
inline int16_t Attenuated(int16_t v, long volume) {
    return static_cast<int16_t>(std::lround(v * std::pow(10.0, volume / 2000.0)));
}

// SDL's disk driver chosen, writing into a pipe whose reading end this is:
// the frames (left, right) that reached the device.  Closing the reading
// end takes the device away (its writes fail); opening it again brings it
// back.  Writes into a pipe nobody reads fail instead of ending the
// program (the game program ignores that signal too).
class DiskDevicePipe {
public:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        int16_t left, right;
    };
    DiskDevicePipe()
        : path_(folder_.Path() + "/device"),
          made_(folder_.IsValid() && ::mkfifo(path_.c_str(), 0600) == 0),
          driver_("SDL_AUDIODRIVER", "disk"),
          file_("SDL_DISKAUDIOFILE", path_.c_str()) {
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~DiskDevicePipe() { Close(); }
    DiskDevicePipe(const DiskDevicePipe&) = delete;
    DiskDevicePipe& operator=(const DiskDevicePipe&) = delete;
    bool Open() {
        if (made_) fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return fd_ >= 0;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        bytes_.clear();  // what was read of a frame is lost with the pipe
    }
    // Reads what comes until `heard` holds for a frame read now, or the
    // deadline passes; the frames read stay in Frames().
    template <class Pred>
    bool ListenFor(Pred heard, Clock::duration within) {
        const auto end = Clock::now() + within;
        while (Clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, 20);
            uint8_t buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            bytes_.insert(bytes_.end(), buf, buf + n);
            size_t at = 0;
            for (; at + 4 <= bytes_.size(); at += 4) {
                Frame f;
                std::memcpy(&f.left, bytes_.data() + at, 2);
                std::memcpy(&f.right, bytes_.data() + at + 2, 2);
                frames_.push_back(f);
                if (heard(f.left, f.right)) {
                    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at + 4));
                    return true;
                }
            }
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return false;
    }
    const std::vector<Frame>& Frames() const { return frames_; }

private:
    plat::ScratchFolder folder_{"audio-pipe"};
    std::string path_;
    bool made_;
    ScopedEnv driver_, file_;
    int fd_ = -1;
    std::vector<uint8_t> bytes_;
    std::vector<Frame> frames_;
};

}  // namespace vytest
