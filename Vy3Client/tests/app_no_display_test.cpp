// The built program with no display to open its window on: unless a run
// without a window is asked for in the environment, it ends at once with
// status 1 and one line on standard error that names the display it tried
// and what to do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestGameFolder.h"
#include "support/app_game_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Far longer than the program takes to give up on a missing display, even
// under the sanitizers on a busy machine; a program that goes on without a
// display runs until it is stopped.
constexpr int kEndsWithinMs = 8000;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An X display number that nothing serves: no socket, in the file system or
// the abstract namespace, and no lock of a starting server.
std::string FreeDisplay() {
    const std::string sockets = ReadAll("/proc/net/unix");
    for (int n = 7700; n < 7800; ++n) {
        const std::string name = std::to_string(n);
        if (fs::exists("/tmp/.X11-unix/X" + name) || fs::exists("/tmp/.X" + name + "-lock")) continue;
        if (sockets.find("@/tmp/.X11-unix/X" + name + "\n") != std::string::npos) continue;
        return ":" + name;
    }
    return "";
}

struct Outcome {
    int status = -1;  // exit status; -1 when it had not ended in time
    std::string err;  // its standard error
};

// Runs the program on the folder with this process's environment, less
// whatever chooses a display or a backend, plus `extra` (NAME=value).
Outcome RunProgram(const fs::path& folder, const std::vector<std::string>& extra, int timeoutMs) {
    const std::string program = std::string(VY_BIN_DIR) + "/Vy3Client";
    std::vector<std::string> argText{program, "--game-folder=" + folder.string()};
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    static const char* const kDropped[] = {"DISPLAY=",        "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                           "VY_PLATFORM=",    "XDG_RUNTIME_DIR=", "VY_GAME_FOLDER=",
                                           "DBUS_SESSION_BUS_ADDRESS="};
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        bool dropped = false;
        for (const char* d : kDropped) dropped = dropped || std::strncmp(*e, d, std::strlen(d)) == 0;
        if (!dropped) envText.emplace_back(*e);
    }
    // A runtime folder without a Wayland server in it: the program's search
    // for one finds none, quietly.
    const fs::path runtime = folder / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    envText.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    // No session bus either: without one the bus library would try to start
    // one on the display (and keep a buffer of that try for ever).
    envText.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime / "bus").string());
    for (const std::string& e : extra) {
        // Set here, it replaces the variable set above.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(envText, [&](const std::string& t) { return t.rfind(name, 0) == 0; });
        envText.push_back(e);
    }
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path out = folder / "run.out", err = folder / "run.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome r;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = "cannot start " + program + ": " + std::strerror(rc);
        return r;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.err = ReadAll(err);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = ReadAll(err);
    return r;
}

TEST(ProgramWithoutDisplay, EndsAtOnceNamingTheDisplayItTried) {
    const std::string display = FreeDisplay();
    ASSERT_FALSE(display.empty()) << "every X display number tried is in use";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string says;
    };
    const std::string says = "no X display \"" + display + "\" could be opened; set DISPLAY to a running X server";
    std::vector<Case> cases{
        {"DISPLAY names no server", {"DISPLAY=" + display}, says},
        // Nor is a word said of the Wayland server it could not look for.
        {"no runtime folder", {"DISPLAY=" + display, "XDG_RUNTIME_DIR="}, says},
    };
    // Without DISPLAY the console's own screen (KMS) may serve, where there
    // is one.
    if (!fs::exists("/dev/dri")) {
        cases.push_back({"DISPLAY unset", {},
                         "no X display could be opened (DISPLAY is not set); set DISPLAY to a running X server"});
        cases.push_back({"DISPLAY empty", {"DISPLAY="},
                         "no X display could be opened (DISPLAY is empty); set DISPLAY to a running X server"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGameFolder folder;
        MinimalGameFolder::Write(folder);
        const Outcome r = RunProgram(folder.Root(), c.env, kEndsWithinMs);
        ASSERT_NE(r.status, -1) << "still running " << kEndsWithinMs << " ms after it started; its errors: "
                                << r.err;
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "Start-up failed: the main window cannot be opened: " + c.says + "\n");
    }
}

// Asked for in the environment, a run without a window goes on as before:
// the window opens, and start-up goes on to the game folder (empty here, so
// it stops at its first file).
TEST(ProgramWithoutDisplay, RunsWithoutAWindowWhenAskedTo) {
    const std::string display = FreeDisplay();
    ASSERT_FALSE(display.empty()) << "every X display number tried is in use";
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        TestGameFolder folder;
        const Outcome r = RunProgram(folder.Root(),
                                     {"DISPLAY=" + display, std::string("SDL_VIDEODRIVER=") + driver,
                                      "SDL_AUDIODRIVER=dummy"},
                                     60000);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.find("cannot be opened"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("has no file \\config.ini"), std::string::npos) << r.err;
    }
}

}  // namespace
