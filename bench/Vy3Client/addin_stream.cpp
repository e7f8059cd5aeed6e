// A stream of add-in lines against the painting game: the whole program
// runs as it does (its own display, sound and add-in socket) on a copy of the
// sample game folder and paints its login screens; once it has painted for
// a second and then an idle stretch (--idle, 10 s), a local program of the
// same user connects to the add-in socket and writes, in one go, lines that
// each build a table of kilobyte strings without end:
//
//   local t={} for i=1,1e9 do t[i]=("x"):rep(1000)..i end
//
// followed by one line that registers an event, which marks the stream's
// end.  It reports the worst time between two painted frames while the
// stream runs (beside the worst of the idle stretch before it, the figure to
// compare on a busy machine), the paints per second, how long the stream
// took, and the resident memory at idle and at its peak during the stream.  The goals: no
// gap over 100 ms, memory within 64 MB of the idle figure.  The game then
// paints on (--settle, 5 s), collecting what the lines left: the worst gap
// of that stretch and the resident memory at its end (goal: within 10 MB of
// the idle figure).
//
// With --hostile the stream is made of hostile lines instead, in turn, each
// --repeat times (20) and followed by its own marking line: add-in lines
// whose library calls would work for seconds (an empty string repeated 2^31
// times, alone and in a loop; a megabyte of zero bytes compared with itself,
// changed, cut, quoted, joined, given back as the most values a call may
// return; wide formats; closures without end, whose garbage a collection
// must walk, also kept from line to line until the state is full; a hash
// table kept and grown until the state refuses it; a syntax error
// that names a 4000-byte token), then lines of the player's
// own (as a key runs them, one each tick) that reach the table and base
// libraries (a sort whose comparison loops, a sort and a join of 60000
// values, unpack of the most values, tonumber of a long string, the older
// tinsert past a huge count).  It reports the worst gap, the paints per
// second and the script state's peak memory for each, and the resident
// memory for all.  A row whose add-in lines failed with an error (rather
// than being stopped by their budget) says so, with the last error: those
// meant to fail are named so.
//
// Not a Google Benchmark: one run of the game.  Headless by default (SDL's
// dummy video and audio drivers); set SDL_VIDEODRIVER and SDL_AUDIODRIVER to
// run on a real display.
//
//   bench_Vy3Client_addin_stream [--lines=400] [--limit=300] [--idle=10] [--settle=5]
//   bench_Vy3Client_addin_stream --hostile [--repeat=20] [--limit=300] [--idle=10] [--settle=5]
//
// --limit is the most seconds the stream may take before the run gives up.
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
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
#include <vector>

#include "app/KMyApp.h"
#include "engine/KWin32App.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "services/KAddinServer.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the main thread: on a busy machine the gaps between
// paints grow by the time the thread waits for a core, this does not.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

constexpr const char* kLine = "local t={} for i=1,1e9 do t[i]=(\"x\"):rep(1000)..i end";

// A part of the stream: add-in lines written to the socket (then the line
// that marks the part's end), or a line of the player's own run once a tick.
struct Segment {
    std::string name;
    std::vector<std::string> addin;
    std::string own;
    int ownRuns = 0;
    // An event the part's lines register once they did what they are for.
    std::string check;
};

std::string MarkEvent(size_t segment) { return "bench_mark_" + std::to_string(segment); }

std::vector<Segment> StreamSegments(int lines) {
    return {{"allocating lines", std::vector<std::string>(static_cast<size_t>(lines), kLine), {}, 0, {}}};
}

std::vector<Segment> HostileSegments(int repeat) {
    struct AddinLine {
        const char* name;
        std::string line;
    };
    const AddinLine addin[] = {
        {"(\"\"):rep(2147483647)", "(\"\"):rep(2147483647)"},
        {"loop of (\"\"):rep(2147483647)", "while true do local s=(\"\"):rep(2147483647) end"},
        {"z<z", "local b=z<z"},
        {"loop of z<z", "while true do local b=z<z end"},
        {"loop of z<=z..\"\"", "while true do local b=z<=z..\"\" end"},
        {"loop of z..\"x\"", "while true do local s=z..\"x\" end"},
        {"loop of z:sub(2)", "while true do local s=z:sub(2) end"},
        {"loop of z:upper()", "while true do local s=z:upper() end"},
        {"z:reverse()", "local s=z:reverse()"},
        {"(\"%q\"):format(z)", "local s=(\"%q\"):format(z)"},
        {"loop of wide formats", "while true do local s=(\"%99.99f%99d%-99s\"):format(1e308,2^31,\"x\") end"},
        {"(\"ab\"):rep(1e9)", "local s=(\"ab\"):rep(1e9)"},
        // As many values as a call may give (a megabyte's would overflow the
        // stack and fail at once).
        {"loop of z:byte(1,7900)", "while true do local s=z:byte(1,7900) end"},
        {"loop of z:find(\"\\0*\\1\")", "while true do local a=z:find(\"\\0*\\1\") end"},
        {"drop z", "z=nil"},
        {"closures", "local t={} for i=1,1e9 do local x=i t[i]=function() return x end end"},
        // Kept from line to line until the state refuses more: then each
        // line fails at once, with the state full.
        {"kept closures", "K=K or {} local t={} K[#K+1]=t for i=1,1e9 do local x=i t[i]=function() return x end end"},
        {"growing hash table, kept", "H=H or {} N=N or 0 while true do N=N+1 H[\"k\"..N]=N end"},
        {"drop what was kept", "K=nil H=nil N=nil"},
        // A syntax error that names a 4000-byte token.
        {"large error text (fails)", "x = 1 \"" + std::string(4000, 'a') + "\""},
    };
    struct OwnLine {
        const char* name;
        const char* line;
    };
    const OwnLine own[] = {
        {"own: sort, comparison loops", "local t={} for i=1,1000 do t[i]=i end table.sort(t,function(a,b) while true do end end)"},
        {"own: loop of sort of 60000", "local t={} for i=1,60000 do t[i]=(i*7919)%60013 end while true do table.sort(t) end"},
        {"own: loop of concat of 60000", "local t={} for i=1,60000 do t[i]=\"ab\" end while true do local s=table.concat(t) end"},
        {"own: loop of unpack of 7999", "local t={} for i=1,7999 do t[i]=i end while true do local a={unpack(t)} end"},
        {"own: loop of tonumber of 60000 digits", "local s=(\"9\"):rep(60000) while true do local n=tonumber(s) end"},
        {"own: loop of %d of 60000 digits", "local s=(\"9\"):rep(60000) while true do local n=(\"%d\"):format(s) end"},
        {"own: tinsert past 2^31-3", "local t={n=2^31-3} tinsert(t,1,0)"},
    };
    // z: a megabyte of zero bytes, built by lines that each fit in a
    // frame's budget (one that runs out of time on a busy machine is made
    // good by the next).
    Segment build{"build z, 1 MB of zero bytes", {}, {}, 0, "bench_z_built"};
    build.addin.assign(3, "z=z or (\"\\0\"):rep(125000)");
    build.addin.insert(build.addin.end(), 6, "if #z<1e6 then z=z..z end");
    build.addin.push_back("if #z==1e6 then RegisterEvent(\"bench_z_built\",1) end");
    std::vector<Segment> segments{build};
    for (const AddinLine& a : addin) {
        const bool once = std::strncmp(a.name, "drop", 4) == 0;
        segments.push_back(
            {a.name, std::vector<std::string>(once ? 1 : static_cast<size_t>(repeat), a.line), {}, 0, {}});
    }
    for (const OwnLine& o : own) segments.push_back({o.name, {}, o.line, repeat, {}});
    return segments;
}

// The local program: connects and writes the add-in lines of each part in
// one go (as fast as the game takes them), followed by its marking line,
// once the game has seen the part before it done (`done` counts the parts
// done), so that what a part's lines do is told with that part.
void WriteStream(const std::string& path, const std::vector<Segment>* segments, const std::atomic<bool>* finished,
                 const std::atomic<size_t>* done) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "addin_stream: cannot connect to %s\n", path.c_str());
        if (fd >= 0) ::close(fd);
        return;
    }
    for (size_t i = 0; i < segments->size() && !*finished; ++i) {
        if ((*segments)[i].addin.empty()) continue;
        while (*done < i && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::string bytes;
        for (const std::string& line : (*segments)[i].addin) bytes.append(line).push_back('\n');
        bytes.append("RegisterEvent(\"").append(MarkEvent(i)).append("\", 1)\n");
        for (size_t sent = 0; sent < bytes.size() && !*finished;) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<size_t>(n);
            else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else break;
        }
    }
    // Open until the game has run the last line (its registration needs
    // the connection) or given up.
    while (!*finished) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(fd);
}

struct SegmentResult {
    double worstGapMs = 0, worstCpuGapMs = 0, seconds = 0, paintsPerSecond = 0, scriptPeakMb = 0;
    bool done = false;
    bool checked = false;
    // Its add-in lines that failed with an error, and the last one's text.
    int failed = 0;
    std::string failure;
};

class KStreamApp : public KMyApp {
public:
    KStreamApp(std::vector<Segment> segments, double limitSeconds, double idleSeconds, double settleSeconds)
        : segments(std::move(segments)), results(this->segments.size()), m_LimitSeconds(limitSeconds),
          m_IdleSeconds(idleSeconds), m_SettleSeconds(settleSeconds) {}

    int GameLoop() override {
        const int r = KMyApp::GameLoop();
        const Clock::time_point now = Clock::now();
        auto* w = static_cast<plat::Window*>(g_GetMainHWnd());
        if (!w) return r;
        const uint32_t frames = GetPaintedFrames();
        if (frames != m_nLastFrames) {
            const double cpu = ThreadCpuMs();
            // The gaps of the idle stretch (after the first second) are the
            // figure to set the stream's against on a busy machine.
            if (m_LastPaint != Clock::time_point{} && m_StreamAt == Clock::time_point{} &&
                m_FirstPaint != Clock::time_point{} && Ms(now - m_FirstPaint) >= 1000)
                idleGapMs = std::max(idleGapMs, Ms(now - m_LastPaint));
            if (m_LastPaint != Clock::time_point{} && m_StreamAt == Clock::time_point{} &&
                m_FirstPaint != Clock::time_point{} && Ms(now - m_FirstPaint) >= 1000)
                idleCpuGapMs = std::max(idleCpuGapMs, cpu - m_LastPaintCpu);
            if (m_LastPaint != Clock::time_point{} && m_StreamAt != Clock::time_point{} && !m_bDone) {
                worstGapMs = std::max(worstGapMs, Ms(now - m_LastPaint));
                worstCpuGapMs = std::max(worstCpuGapMs, cpu - m_LastPaintCpu);
                SegmentResult& current = results[m_nSegment];
                current.worstGapMs = std::max(current.worstGapMs, Ms(now - m_LastPaint));
                current.worstCpuGapMs = std::max(current.worstCpuGapMs, cpu - m_LastPaintCpu);
            }
            if (m_bDone && m_LastPaint != Clock::time_point{}) {
                settleGapMs = std::max(settleGapMs, Ms(now - m_LastPaint));
                settleCpuGapMs = std::max(settleCpuGapMs, cpu - m_LastPaintCpu);
            }
            m_LastPaint = now;
            m_LastPaintCpu = cpu;
            m_nLastFrames = frames;
            if (m_FirstPaint == Clock::time_point{}) m_FirstPaint = now;
        }
        if (m_FirstPaint == Clock::time_point{}) return r;
        if (m_StreamAt == Clock::time_point{} && Ms(now - m_FirstPaint) >= 1000 + m_IdleSeconds * 1000) {
            idleMb = peakMb = ResidentMb();
            m_StreamAt = m_LastSample = m_SegmentAt = now;
            m_nStreamFrames = m_nSegmentFrames = frames;
            m_Writer = std::thread(WriteStream, AddinServer().GetPath(), &segments, &m_bFinished, &m_nDone);
        }
        if (m_bDone && m_EndAt != Clock::time_point::max()) return SettleAndQuit(r, now, w);
        if (m_StreamAt == Clock::time_point{} || m_bDone) return r;
        results[m_nSegment].scriptPeakMb = std::max(results[m_nSegment].scriptPeakMb,
                                                    static_cast<double>(UiScript_MemoryInUse()) / (1024.0 * 1024.0));
        if (Ms(now - m_LastSample) >= 50) {
            peakMb = std::max(peakMb, ResidentMb());
            m_LastSample = now;
        }
        // The part running now: its marking line has run, or its own lines
        // have all run (one a tick, as keys would).
        const Segment& segment = segments[m_nSegment];
        bool segmentDone;
        if (segment.addin.empty()) {
            if (m_nOwnRuns < segment.ownRuns) {
                RunUiScript(segment.own.c_str());
                ++m_nOwnRuns;
            }
            segmentDone = m_nOwnRuns >= segment.ownRuns;
        } else {
            segmentDone = App().UiContext().GetEventConnection(MarkEvent(m_nSegment).c_str()) != 0;
        }
        if (segmentDone) {
            SegmentResult& result = results[m_nSegment];
            result.done = true;
            result.failed = AddinServer().GetFailedLineCount() - m_nFailedBefore;
            if (result.failed > 0) result.failure = AddinServer().GetLastFailure();
            m_nFailedBefore = AddinServer().GetFailedLineCount();
            result.checked = !segment.check.empty() &&
                             App().UiContext().GetEventConnection(segment.check.c_str()) != 0;
            result.seconds = Ms(now - m_SegmentAt) / 1000;
            result.paintsPerSecond = (frames - m_nSegmentFrames) / std::max(0.001, result.seconds);
            m_SegmentAt = now;
            m_nSegmentFrames = frames;
            m_nOwnRuns = 0;
            m_nDone = ++m_nSegment;
        }
        const bool finished = m_nSegment == segments.size();
        if (finished || Ms(now - m_StreamAt) > m_LimitSeconds * 1000) {
            m_bDone = true;
            m_bFinished = true;
            completed = finished;
            streamSeconds = Ms(now - m_StreamAt) / 1000;
            paintsPerSecond = (frames - m_nStreamFrames) / std::max(0.001, streamSeconds);
            peakMb = std::max(peakMb, ResidentMb());
            paintFps = GetPaintFps();
            m_EndAt = now;
        }
        return r;
    }

    // After the stream the game paints on for a while; then the resident
    // memory is read again and the game ends.
    int SettleAndQuit(int r, Clock::time_point now, plat::Window* w) {
        if (Ms(now - m_EndAt) >= m_SettleSeconds * 1000) {
            settledMb = ResidentMb();
            w->PostQuitMessage(0);
            m_EndAt = Clock::time_point::max();
        }
        return r;
    }

    void JoinWriter() {
        m_bFinished = true;
        if (m_Writer.joinable()) m_Writer.join();
    }

    const std::vector<Segment> segments;
    std::vector<SegmentResult> results;
    double worstGapMs = 0, idleGapMs = 0, idleMb = 0, peakMb = 0, streamSeconds = 0, paintsPerSecond = 0;
    double worstCpuGapMs = 0, idleCpuGapMs = 0, settleGapMs = 0, settleCpuGapMs = 0, settledMb = 0;
    int paintFps = 0;
    bool completed = false;

private:
    double m_LimitSeconds, m_IdleSeconds, m_SettleSeconds;
    uint32_t m_nLastFrames = 0, m_nStreamFrames = 0, m_nSegmentFrames = 0;
    int m_nFailedBefore = 0;
    Clock::time_point m_EndAt{};
    double m_LastPaintCpu = 0;
    size_t m_nSegment = 0;
    int m_nOwnRuns = 0;
    Clock::time_point m_FirstPaint{}, m_LastPaint{}, m_StreamAt{}, m_LastSample{}, m_SegmentAt{};
    bool m_bDone = false;
    std::atomic<bool> m_bFinished{false};
    std::atomic<size_t> m_nDone{0};
    std::thread m_Writer;
};

}  // namespace

int main(int argc, char** argv) {
    int lines = 400, repeat = 20;
    bool hostile = false;
    double limit = 300, idle = 10, settle = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--lines=", 0) == 0) lines = std::clamp(std::atoi(a.c_str() + 8), 1, 100000);
        else if (a.rfind("--repeat=", 0) == 0) repeat = std::clamp(std::atoi(a.c_str() + 9), 1, 10000);
        else if (a == "--hostile") hostile = true;
        else if (a.rfind("--limit=", 0) == 0) limit = std::max(1.0, std::atof(a.c_str() + 8));
        else if (a.rfind("--idle=", 0) == 0) idle = std::max(1.0, std::atof(a.c_str() + 7));
        else if (a.rfind("--settle=", 0) == 0) settle = std::max(1.0, std::atof(a.c_str() + 9));
        else {
            std::fprintf(stderr,
                         "usage: %s [--lines=400] [--limit=300] [--idle=10] [--settle=5]\n"
                         "       %s --hostile [--repeat=20] [--limit=300] [--idle=10] [--settle=5]\n",
                         argv[0], argv[0]);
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
    auto app = std::make_unique<KStreamApp>(hostile ? HostileSegments(repeat) : StreamSegments(lines), limit, idle, settle);
    app->SetOptions(ParseAppOptions(2, args));
    if (!app->Init(nullptr, "Veyra3")) {
        std::fprintf(stderr, "addin_stream: the game did not start\n");
        return 1;
    }
    app->Run();
    app->JoinWriter();
    if (hostile) {
        for (size_t i = 0; i < app->segments.size(); ++i) {
            const Segment& s = app->segments[i];
            const SegmentResult& r = app->results[i];
            std::printf("%-40s %3d lines %s: worst frame gap %6.1f ms (%5.1f ms processor), %5.1f paints/s, %5.1f s, "
                        "script memory peak %5.1f MB%s\n",
                        s.name.c_str(), s.addin.empty() ? s.ownRuns : static_cast<int>(s.addin.size()),
                        r.done ? "ran    " : "NOT ran", r.worstGapMs, r.worstCpuGapMs, r.paintsPerSecond, r.seconds,
                        r.scriptPeakMb,
                        s.check.empty() ? "" : r.checked ? " (done)" : " (NOT done)");
            // A line that fails at once measures nothing of the work it names.
            if (r.failed > 0)
                std::printf("%-40s FAILED: %d of its lines, the last with: %.160s\n", "", r.failed, r.failure.c_str());
        }
        std::printf("hostile lines: %s in %.1f s; worst frame gap %.1f ms, %.1f ms of the main thread's processor "
                    "time (goal 100; idle %.0f s before: %.1f ms, %.1f ms), %.1f paints/s (PaintFps %d); resident "
                    "memory idle %.1f MB, peak %.1f MB (+%.1f, goal 64)\n",
                    app->completed ? "all ran" : "NOT all ran", app->streamSeconds, app->worstGapMs,
                    app->worstCpuGapMs, idle, app->idleGapMs, app->idleCpuGapMs, app->paintsPerSecond, app->paintFps,
                    app->idleMb, app->peakMb, app->peakMb - app->idleMb);
    } else {
        std::printf("%d add-in lines: %s in %.1f s; worst frame gap %.1f ms, %.1f ms of the main thread's "
                    "processor time (goal 100; idle %.0f s before: %.1f ms, %.1f ms), %.1f paints/s (PaintFps %d); "
                    "resident memory idle %.1f MB, peak %.1f MB (+%.1f, goal 64)\n",
                    lines, app->completed ? "all ran" : "NOT all ran", app->streamSeconds, app->worstGapMs,
                    app->worstCpuGapMs, idle, app->idleGapMs, app->idleCpuGapMs, app->paintsPerSecond, app->paintFps,
                    app->idleMb, app->peakMb, app->peakMb - app->idleMb);
    }
    std::printf("after the lines, %.0f s of painting: worst frame gap %.1f ms (%.1f ms processor); resident memory "
                "%.1f MB (%+.1f against idle, goal within 10)\n",
                settle, app->settleGapMs, app->settleCpuGapMs, app->settledMb, app->settledMb - app->idleMb);
    // A set-up step whose check did not pass leaves the steps after it
    // measuring nothing: the run fails.
    bool ok = app->completed;
    for (size_t i = 0; i < app->segments.size(); ++i)
        if (!app->segments[i].check.empty() && !app->results[i].checked) {
            std::printf("%s: its check did not pass; the lines after it measured nothing\n",
                        app->segments[i].name.c_str());
            ok = false;
        }
    app.reset();
    if (ok) fs::remove_all(run.parent_path());
    return ok ? 0 : 1;
}
