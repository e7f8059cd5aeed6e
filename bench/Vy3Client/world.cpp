// The whole program in the world: the game's application runs as the program
// does (its own display, sound and network), logs in to the test server on a
// copy of the sample game folder and stands in the world while 2, 50 and 200
// characters of a test-server scenario walk around the player, and in a
// crowd of 200 standing 36 pixels apart each way round him, each stepping to
// its neighbour's place and back, so that their names, meeting on every
// side, leave the placing of what is drawn over the world no free room near
// most of them.  For each row it reports the processor time of the whole
// client per painted frame (all its threads, from getrusage; the test server
// is another process and is not counted), paints per second against the
// configured PaintFps, and the resident memory at the end.  Processor time rather than wall time is the
// figure to compare on a busy machine.
//
// It also times start-up: from the start of a new process (this program run
// again, which holds the game program's code) to the first frame of the
// notice board presented by the game, beside a new process of a bare SDL
// program (bare/bare_present.cpp: SDL alone, video start, a window, a
// renderer (accelerated, else software), a streaming texture, one upload and
// one present).  Each side is timed from just before its fork to
// its first present.  The exit is timed from the quit message to the end of
// the game's process: the game's exit, then what the program does after its
// loop (the application and the program-wide objects destroyed, the
// libraries unloaded) and the process's end.
//
// Not a Google Benchmark: each run is one process of the game.  Headless by
// default (SDL's dummy video and audio drivers, so the software renderer);
// set SDL_VIDEODRIVER and SDL_AUDIODRIVER to run on a real display.
//
//   bench_Vy3Client_world [--seconds=N] [--counts=2,50,200,crowd]
//   bench_Vy3Client_world --starts=N
//
// --starts=N times start-up alone: N rounds, each a bare SDL first present
// then a game process that quits at its first notice-board frame (no test
// server, no login), and prints each round and the medians of start-up,
// the bare present, their ratio and the exit.  Start-up varies a lot from
// run to run on a shared machine: compare medians of many rounds.
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/KMyApp.h"
#include "engine/KWin32App.h"
#include "platform/Input.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "services/UiLifeCycle.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// A program run with the arguments; `drop` is a pipe end the child does not
// need.
pid_t Spawn(const fs::path& program, const std::vector<std::string>& args, int drop) {
    std::string path = program.string();
    std::vector<std::string> copy = args;
    std::vector<char*> argv{path.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    close(drop);
    execv(path.c_str(), argv.data());
    _exit(127);
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

// Standard output and error into a file (the programs' own lines).
void QuietInto(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What one child reports to the parent, one line of numbers.
struct Result {
    double startMs = 0;   // fork to the first notice-board frame
    double cpuPerFrameMs = 0;
    double paintsPerSecond = 0;
    double residentMb = 0;
    double exitMs = 0;    // the quit message to the end of the process
    int64_t quitNs = 0;   // the child's quit message on the steady clock
    int paintFps = 0;
    bool ok = false;
};

// The login road of the sample folder (its layouts, ui\001a): the notice's
// close button, Enter on the server list, account and password, Enter on the
// character list.  Milliseconds after the login screens first painted.
struct Step {
    uint32_t atMs;
    plat::InputEvent::Type type;
    int scancode;
    const char* text;
    int x, y;
};
const Step kLogin[] = {
    {1500, plat::InputEvent::MouseDown, 0, nullptr, 400, 416},
    {2500, plat::InputEvent::KeyDown, plat::kScanReturn, nullptr, 0, 0},
    {4500, plat::InputEvent::Text, 0, "bench", 0, 0},
    {4800, plat::InputEvent::KeyDown, plat::kScanReturn, nullptr, 0, 0},
    {5100, plat::InputEvent::Text, 0, "secret", 0, 0},
    {5400, plat::InputEvent::KeyDown, plat::kScanReturn, nullptr, 0, 0},
    {7500, plat::InputEvent::KeyDown, plat::kScanReturn, nullptr, 0, 0},
};

void Play(plat::Window* w, const Step& s) {
    plat::InputEvent e;
    if (s.type == plat::InputEvent::MouseDown) {
        e.type = plat::InputEvent::MouseMove;
        e.x = s.x;
        e.y = s.y;
        w->Inject(e);
        e.type = plat::InputEvent::MouseDown;
        e.button = 1;
        w->Inject(e);
        e.type = plat::InputEvent::MouseUp;
        w->Inject(e);
    } else if (s.type == plat::InputEvent::KeyDown) {
        e.type = plat::InputEvent::KeyDown;
        e.scancode = s.scancode;
        w->Inject(e);
        e.type = plat::InputEvent::KeyUp;
        w->Inject(e);
    } else {
        e.type = plat::InputEvent::Text;
        e.text = s.text;
        w->Inject(e);
    }
}

// The game's application with the bench's eyes and hands in its main loop.
class KBenchApp : public KMyApp {
public:
    // `startOnly`: quit at the first notice-board frame.
    KBenchApp(int64_t startNs, double seconds, bool startOnly)
        : m_StartNs(startNs), m_Seconds(seconds), m_StartOnly(startOnly) {}

    int GameLoop() override {
        const int r = KMyApp::GameLoop();
        const Clock::time_point now = Clock::now();
        const int state = UiGetState();
        auto* w = static_cast<plat::Window*>(g_GetMainHWnd());
        if (!w) return r;
        if (m_LoginAt == Clock::time_point{} && state == UI_STATE_LOGIN && GetPaintedFrames() > 0) {
            m_LoginAt = now;
            result.startMs = (Now() - m_StartNs) / 1e6;
            if (m_StartOnly) {
                result.ok = true;
                Quit(w, now);
            }
        }
        if (m_StartOnly) return r;
        if (m_LoginAt != Clock::time_point{} && state != UI_STATE_IN_GAME) {
            while (m_NextStep < std::size(kLogin) && Ms(now - m_LoginAt) >= kLogin[m_NextStep].atMs)
                Play(w, kLogin[m_NextStep++]);
            if (Ms(now - m_LoginAt) > 60000) Quit(w, now);  // the world never came
        }
        if (state == UI_STATE_IN_GAME) {
            if (m_WorldAt == Clock::time_point{}) m_WorldAt = now;
            // Three seconds for the characters to arrive and their pictures
            // to load, then the measured stretch.
            if (m_MeasureAt == Clock::time_point{} && Ms(now - m_WorldAt) >= 3000) {
                m_MeasureAt = now;
                m_Cpu0 = CpuMs();
                m_Frames0 = GetPaintedFrames();
            }
            if (m_MeasureAt != Clock::time_point{} && !m_QuitSent && Ms(now - m_MeasureAt) >= m_Seconds * 1000) {
                const double cpu = CpuMs() - m_Cpu0;
                const uint32_t frames = GetPaintedFrames() - m_Frames0;
                result.cpuPerFrameMs = frames ? cpu / frames : 0;
                result.paintsPerSecond = frames * 1000.0 / Ms(now - m_MeasureAt);
                result.residentMb = ResidentMb();
                result.paintFps = GetPaintFps();
                result.ok = frames > 0;
                Quit(w, now);
            }
        }
        return r;
    }

    Result result;
    Clock::time_point quitAt;

private:
    void Quit(plat::Window* w, Clock::time_point now) {
        if (m_QuitSent) return;
        m_QuitSent = true;
        quitAt = now;
        w->PostQuitMessage(0);
    }

    int64_t m_StartNs;
    double m_Seconds;
    bool m_StartOnly;
    Clock::time_point m_LoginAt{}, m_WorldAt{}, m_MeasureAt{};
    size_t m_NextStep = 0;
    double m_Cpu0 = 0;
    uint32_t m_Frames0 = 0;
    bool m_QuitSent = false;
};

// A row of the table: `count` characters, on the wide grid or in the crowd.
struct Row {
    int count = 0;
    bool crowd = false;
};

// The scenario: the sample world's start point with `count` characters on a
// grid around the player, each walking back and forth across the screen; or
// the crowd: 20 x 10 of them 36 pixels apart across and down the screen (72
// of the ground's y) round the player, each stepping to the next place along
// its row and back.
std::string Scenario(const Row& row) {
    std::ostringstream s;
    s << "server idle=120 max=600 ping=10000\n"
         "world map=1 stage=0 x=1600 y=3200 player-npc=1000 player-id=500 life=500 mana=300\n"
         "role name=\"Bench\" gender=0 series=1 portrait=1 level=10\n";
    for (int i = 0; i < row.count; ++i) {
        const int x = row.crowd ? 1240 + (i % 20) * 36 : 1250 + (i % 20) * 36;
        const int y = row.crowd ? 2840 + (i / 20) * 72 : 2950 + (i / 20) * 50;
        const int toX = row.crowd ? x + 36 : x + 120, toY = row.crowd ? y : y + 40;
        s << "npc id=" << 3000 + i << " template=" << 1 + i % 2 << " name=\"Walker " << i << "\" level=5 x=" << x
          << " y=" << y << " interval=" << 800 + (i % 7) * 100 << " path=" << x << "," << y << ";" << toX << ","
          << toY << "\n";
    }
    return s.str();
}

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream b;
    b << f.rdbuf();
    return b.str();
}

// A copy of the sample folder in `run`/game with the first-run settings, as
// scripts/run gives them: the server list opens on the local test server.
void PrepareGameFolder(const fs::path& sample, const fs::path& run) {
    fs::remove_all(run);
    fs::create_directories(run);
    fs::copy(sample, run / "game", fs::copy_options::recursive);
    fs::create_directories(run / "game" / "user");
    fs::permissions(run / "game" / "user", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(fs::path(VY_FIRST_RUN_DIR) / "uicommon.ini", run / "game" / "user" / "uicommon.ini",
                  fs::copy_options::overwrite_existing);
}

// Runs the game on `run`/game in a new process of this program (`seconds` 0:
// until its first notice-board frame) and reads its line.
Result RunGame(const fs::path& bin, const fs::path& run, double seconds) {
    Result res;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return res;
    const pid_t child = Spawn(fs::canonical("/proc/self/exe"),
                              {"--child-world", std::to_string(pipeFd[1]), std::to_string(Now()), bin.string(),
                               (run / "game").string(), std::to_string(seconds), (run / "client.log").string()},
                              pipeFd[0]);
    close(pipeFd[1]);
    const std::string out = ReadAll(pipeFd[0]);
    waitpid(child, nullptr, 0);
    const int64_t endNs = Now();
    int ok = 0;
    long long quitNs = 0;
    if (std::sscanf(out.c_str(), "%d %lf %lf %lf %lf %lld %d", &ok, &res.startMs, &res.cpuPerFrameMs,
                    &res.paintsPerSecond, &res.residentMb, &quitNs, &res.paintFps) == 7)
        res.ok = ok != 0 && quitNs > 0;
    if (res.ok) res.exitMs = (endNs - quitNs) / 1e6;
    return res;
}

// Runs the game in a forked child against a test server with the scenario.
Result RunWorld(const fs::path& bin, const fs::path& sample, const fs::path& work, const Row& row, double seconds) {
    const fs::path run = work / ("world-" + std::to_string(row.count) + (row.crowd ? "-crowd" : ""));
    PrepareGameFolder(sample, run);
    std::ofstream(run / "scenario.txt") << Scenario(row);

    const pid_t server = fork();
    if (server == 0) {
        QuietInto(run / "server.out");
        const std::string exe = (bin / "vy3-testserver").string(), scen = (run / "scenario.txt").string(),
                          ports = (run / "ports").string(), log = (run / "server.log").string();
        execl(exe.c_str(), exe.c_str(), "--scenario", scen.c_str(), "--gateway-port", "0", "--game-port", "0",
              "--ports-file", ports.c_str(), "--log", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string ports;
    for (int i = 0; i < 100 && ports.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ports = Slurp(run / "ports");
    }
    const size_t g = ports.find("gateway=");
    if (g == std::string::npos) {
        std::fprintf(stderr, "world: the test server did not start\n");
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return Result{};
    }
    const int gateway = std::atoi(ports.c_str() + g + 8);
    {
        std::string ini = Slurp(run / "game" / "config.ini");
        const size_t p = ini.find("Port=");
        if (p != std::string::npos) ini.replace(p, ini.find_first_of("\r\n", p) - p, "Port=" + std::to_string(gateway));
        std::ofstream(run / "game" / "config.ini", std::ios::binary) << ini;
    }

    const Result res = RunGame(bin, run, seconds);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (!res.ok)
        std::fprintf(stderr, "world: the run with %d characters%s failed; see %s\n", row.count,
                     row.crowd ? " in a crowd" : "", run.c_str());
    return res;
}

// The bare SDL program's first frame (bare/bare_present.cpp, beside this
// program): the time from its start to its first present, in milliseconds
// (0 when it could not present).
double BareSdlFirstPresent(const fs::path& program) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return 0;
    const pid_t child = Spawn(program, {std::to_string(pipeFd[1]), std::to_string(Now())}, pipeFd[0]);
    close(pipeFd[1]);
    const std::string out = ReadAll(pipeFd[0]);
    waitpid(child, nullptr, 0);
    return std::atof(out.c_str());
}

// The game's side (`seconds` 0: start-up alone): its application on the game
// folder, reporting one line
// (with the time of its quit message) once its loop has ended.  The program
// then ends as the game program does: the application goes, main returns,
// and the parent sees the end of the process.
int WorldChild(int fd, int64_t startNs, const std::string& bin, const std::string& game, double seconds,
               const std::string& log) {
    QuietInto(log);
    Result r;
    plat::SetProgramDirForTests(bin);
    const std::string folder = "--game-folder=" + game;
    const char* args[] = {"Vy3Client", folder.c_str()};
    auto app = std::make_unique<KBenchApp>(startNs, seconds, seconds <= 0);
    app->SetOptions(ParseAppOptions(2, args));
    if (app->Init(nullptr, "Veyra3")) {
        app->Run();
        r = app->result;
        if (app->quitAt != Clock::time_point{})
            r.quitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(app->quitAt.time_since_epoch()).count();
    }
    char line[256];
    const int n = std::snprintf(line, sizeof(line), "%d %f %f %f %f %lld %d\n", r.ok ? 1 : 0, r.startMs,
                                r.cpuPerFrameMs, r.paintsPerSecond, r.residentMb, static_cast<long long>(r.quitNs),
                                r.paintFps);
    const bool written = write(fd, line, static_cast<size_t>(n)) == n;
    app.reset();
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::strcmp(argv[1], "--child-world") == 0)
        return WorldChild(std::atoi(argv[2]), std::atoll(argv[3]), argv[4], argv[5], std::atof(argv[6]), argv[7]);
    double seconds = 10;
    std::vector<Row> rows = {{2}, {50}, {200}, {200, true}};
    int startRounds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--seconds=", 0) == 0) seconds = std::max(1.0, std::atof(a.c_str() + 10));
        else if (a.rfind("--counts=", 0) == 0) {
            rows.clear();
            std::stringstream s(a.substr(9));
            for (std::string c; std::getline(s, c, ',');)
                rows.push_back(c == "crowd" ? Row{200, true} : Row{std::clamp(std::atoi(c.c_str()), 0, 200)});
        } else if (a.rfind("--starts=", 0) == 0) {
            startRounds = std::max(1, std::atoi(a.c_str() + 9));
        } else {
            std::fprintf(stderr, "usage: %s [--seconds=N] [--counts=2,50,200,crowd] | --starts=N\n", argv[0]);
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // build/<dir>/bench/<this program>: the programs, plug-ins and scenarios
    // are in build/<dir>/bin, the sample folder in build/<dir>/sample-game.
    const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
    const fs::path bin = build / "bin", sample = build / "sample-game";
    if (!fs::exists(bin / "vy3-testserver") || !fs::exists(sample / "config.ini")) {
        std::fprintf(stderr, "world: needs %s and %s (build the targets vy3-testserver and sample-game)\n",
                     (bin / "vy3-testserver").c_str(), sample.c_str());
        return 2;
    }
    // One work folder per run of the benchmark: two runs of the same build
    // at once must not share their game folders, logs and ports files.
    const fs::path work = build / ("bench-work." + std::to_string(getpid()));
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    std::vector<double> bare;
    const fs::path bareProgram = fs::canonical("/proc/self/exe").parent_path() / "bench_Vy3Client_bare_present";
    if (startRounds > 0) {
        const fs::path run = work / "start";
        PrepareGameFolder(sample, run);
        std::vector<double> starts, exits;
        std::printf("%-6s %10s %10s %7s %9s\n", "round", "start ms", "bare ms", "ratio", "exit ms");
        for (int i = 0; i < startRounds; ++i) {
            const double b = BareSdlFirstPresent(bareProgram);
            const Result r = RunGame(bin, run, 0);
            if (!r.ok || b <= 0) {
                std::fprintf(stderr, "world: start-up round %d failed; see %s\n", i, run.c_str());
                return 1;
            }
            bare.push_back(b);
            starts.push_back(r.startMs);
            exits.push_back(r.exitMs);
            std::printf("%-6d %10.2f %10.2f %7.2f %9.2f\n", i, r.startMs, b, r.startMs / b, r.exitMs);
        }
        const double game = median(starts), sdl = median(bare);
        std::printf("medians of %d rounds: start-up %.2f ms, bare SDL %.2f ms, ratio %.2f, exit %.2f ms\n", startRounds,
                    game, sdl, game / sdl, median(exits));
        fs::remove_all(work);
        return 0;
    }
    for (int i = 0; i < 3; ++i) bare.push_back(BareSdlFirstPresent(bareProgram));
    std::vector<double> starts;
    std::printf("%-11s %14s %10s %9s %12s %9s\n", "characters", "cpu/frame ms", "paints/s", "PaintFps",
                "resident MB", "exit ms");
    bool ok = true;
    for (const Row& row : rows) {
        const Result r = RunWorld(bin, sample, work, row, seconds);
        ok = ok && r.ok;
        if (!r.ok) continue;
        starts.push_back(r.startMs);
        const std::string label = std::to_string(row.count) + (row.crowd ? " crowd" : "");
        std::printf("%-11s %14.3f %10.1f %9d %12.1f %9.1f\n", label.c_str(), r.cpuPerFrameMs, r.paintsPerSecond, r.paintFps,
                    r.residentMb, r.exitMs);
        std::fflush(stdout);
    }
    const double game = median(starts), sdl = median(bare);
    std::printf("start-up to the first notice-board frame: %.1f ms (median of %zu); bare SDL first present: %.1f ms; "
                "ratio %.2f\n",
                game, starts.size(), sdl, sdl > 0 ? game / sdl : 0.0);
    if (ok) fs::remove_all(work);  // kept with its logs when a run failed
    return ok ? 0 : 1;
}
