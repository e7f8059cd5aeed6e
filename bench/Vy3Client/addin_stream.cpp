// A stream of add-in lines against the painting game: the whole program
// runs as it does (its own display, sound and add-in socket) on a copy of the
// sample game folder and paints its login screens; once it has painted for
// a second and then an idle stretch (--idle, 10 s), a local program of the same user connects to the add-in socket
// and writes, in one go, lines that each build a table of kilobyte strings
// without end:
//
//   local t={} for i=1,1e9 do t[i]=("x"):rep(1000)..i end
//
// followed by one line that registers an event, which marks the stream's
// end.  It reports the worst time between two painted frames while the
// stream runs (beside the worst of the idle stretch before it, the figure to
// compare on a busy machine), the paints per second, how long the stream
// took, and the resident memory at idle and at its peak during the stream.  The goals: no
// gap over 100 ms, memory within 64 MB of the idle figure.
//
// Not a Google Benchmark: one run of the game.  Headless by default (SDL's
// dummy video and audio drivers); set SDL_VIDEODRIVER and SDL_AUDIODRIVER to
// run on a real display.
//
//   bench_Vy3Client_addin_stream [--lines=400] [--limit=300] [--idle=10]
//
// --limit is the most seconds the stream may take before the run gives up.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/KMyApp.h"
#include "engine/KWin32App.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "services/KAddinServer.h"
#include "services/KUiContext.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

constexpr const char* kLine = "local t={} for i=1,1e9 do t[i]=(\"x\"):rep(1000)..i end";
constexpr const char* kDoneEvent = "bench_stream_done";

// The local program: connects and writes every line in one go (as fast as
// the game takes them).
void WriteStream(const std::string& path, int lines, const std::atomic<bool>* finished) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "addin_stream: cannot connect to %s\n", path.c_str());
        if (fd >= 0) ::close(fd);
        return;
    }
    std::string bytes;
    for (int i = 0; i < lines; ++i) bytes.append(kLine).push_back('\n');
    bytes.append("RegisterEvent(\"").append(kDoneEvent).append("\", 1)\n");
    for (size_t done = 0; done < bytes.size() && !*finished;) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) done += static_cast<size_t>(n);
        else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else break;
    }
    // Open until the game has run the last line (its registration needs
    // the connection) or given up.
    while (!*finished) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(fd);
}

class KStreamApp : public KMyApp {
public:
    KStreamApp(int lines, double limitSeconds, double idleSeconds)
        : m_nLines(lines), m_LimitSeconds(limitSeconds), m_IdleSeconds(idleSeconds) {}

    int GameLoop() override {
        const int r = KMyApp::GameLoop();
        const Clock::time_point now = Clock::now();
        auto* w = static_cast<plat::Window*>(g_GetMainHWnd());
        if (!w) return r;
        const uint32_t frames = GetPaintedFrames();
        if (frames != m_nLastFrames) {
            // The gaps of the idle stretch (after the first second) are the
            // figure to set the stream's against on a busy machine.
            if (m_LastPaint != Clock::time_point{} && m_StreamAt == Clock::time_point{} &&
                m_FirstPaint != Clock::time_point{} && Ms(now - m_FirstPaint) >= 1000)
                idleGapMs = std::max(idleGapMs, Ms(now - m_LastPaint));
            if (m_LastPaint != Clock::time_point{} && m_StreamAt != Clock::time_point{} && !m_bDone)
                worstGapMs = std::max(worstGapMs, Ms(now - m_LastPaint));
            m_LastPaint = now;
            m_nLastFrames = frames;
            if (m_FirstPaint == Clock::time_point{}) m_FirstPaint = now;
        }
        if (m_FirstPaint == Clock::time_point{}) return r;
        if (m_StreamAt == Clock::time_point{} && Ms(now - m_FirstPaint) >= 1000 + m_IdleSeconds * 1000) {
            idleMb = peakMb = ResidentMb();
            m_StreamAt = m_LastSample = now;
            m_nStreamFrames = frames;
            m_Writer = std::thread(WriteStream, AddinServer().GetPath(), m_nLines, &m_bFinished);
        }
        if (m_StreamAt == Clock::time_point{} || m_bDone) return r;
        if (Ms(now - m_LastSample) >= 50) {
            peakMb = std::max(peakMb, ResidentMb());
            m_LastSample = now;
        }
        const bool finished = App().UiContext().GetEventConnection(kDoneEvent) != 0;
        if (finished || Ms(now - m_StreamAt) > m_LimitSeconds * 1000) {
            m_bDone = true;
            m_bFinished = true;
            completed = finished;
            streamSeconds = Ms(now - m_StreamAt) / 1000;
            paintsPerSecond = (frames - m_nStreamFrames) / std::max(0.001, streamSeconds);
            peakMb = std::max(peakMb, ResidentMb());
            paintFps = GetPaintFps();
            w->PostQuitMessage(0);
        }
        return r;
    }

    void JoinWriter() {
        m_bFinished = true;
        if (m_Writer.joinable()) m_Writer.join();
    }

    double worstGapMs = 0, idleGapMs = 0, idleMb = 0, peakMb = 0, streamSeconds = 0, paintsPerSecond = 0;
    int paintFps = 0;
    bool completed = false;

private:
    int m_nLines;
    double m_LimitSeconds, m_IdleSeconds;
    uint32_t m_nLastFrames = 0, m_nStreamFrames = 0;
    Clock::time_point m_FirstPaint{}, m_LastPaint{}, m_StreamAt{}, m_LastSample{};
    bool m_bDone = false;
    std::atomic<bool> m_bFinished{false};
    std::thread m_Writer;
};

}  // namespace

int main(int argc, char** argv) {
    int lines = 400;
    double limit = 300, idle = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--lines=", 0) == 0) lines = std::clamp(std::atoi(a.c_str() + 8), 1, 100000);
        else if (a.rfind("--limit=", 0) == 0) limit = std::max(1.0, std::atof(a.c_str() + 8));
        else if (a.rfind("--idle=", 0) == 0) idle = std::max(1.0, std::atof(a.c_str() + 7));
        else {
            std::fprintf(stderr, "usage: %s [--lines=400] [--limit=300] [--idle=10]\n", argv[0]);
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // build/<dir>/bench/<this program>: the plug-ins are in build/<dir>/bin,
    // the sample folder in build/<dir>/sample-game.
    const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
    const fs::path bin = build / "bin", sample = build / "sample-game";
    if (!fs::exists(sample / "config.ini")) {
        std::fprintf(stderr, "addin_stream: needs %s (build the target sample-game)\n", sample.c_str());
        return 2;
    }
    // Its own work folder, as two runs of one build may go at once.
    const fs::path run = build / ("bench-work." + std::to_string(getpid())) / "addin-stream";
    fs::remove_all(run);
    fs::create_directories(run);
    fs::copy(sample, run / "game", fs::copy_options::recursive);
    fs::create_directories(run / "game" / "user");
    fs::permissions(run / "game" / "user", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(fs::path(VY_FIRST_RUN_DIR) / "uicommon.ini", run / "game" / "user" / "uicommon.ini",
                  fs::copy_options::overwrite_existing);

    plat::SetProgramDirForTests(bin.string());
    const std::string folder = "--game-folder=" + (run / "game").string();
    const char* args[] = {"Vy3Client", folder.c_str()};
    auto app = std::make_unique<KStreamApp>(lines, limit, idle);
    app->SetOptions(ParseAppOptions(2, args));
    if (!app->Init(nullptr, "Veyra3")) {
        std::fprintf(stderr, "addin_stream: the game did not start\n");
        return 1;
    }
    app->Run();
    app->JoinWriter();
    std::printf("%d add-in lines: %s in %.1f s; worst frame gap %.1f ms (goal 100; idle %.0f s before: %.1f ms), "
                "%.1f paints/s (PaintFps %d); resident memory idle %.1f MB, peak %.1f MB (+%.1f, goal 64)\n",
                lines, app->completed ? "all ran" : "NOT all ran", app->streamSeconds, app->worstGapMs, idle,
                app->idleGapMs, app->paintsPerSecond, app->paintFps, app->idleMb, app->peakMb,
                app->peakMb - app->idleMb);
    const bool ok = app->completed;
    app.reset();
    if (ok) fs::remove_all(run.parent_path());
    return ok ? 0 : 1;
}
