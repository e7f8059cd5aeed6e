// The built program, run headless: it starts on a minimal game folder and
// quits by itself with status 0; a missing folder or file is named and the
// status is not 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestGameFolder.h"
#include "support/app_game_folder.h"

// Starts the built program as a child process, waits for it with a time limit, and judges it by
// its exit status and by what it wrote. RunProgram does this for the tests: both output streams go
// to one file, which it reads back once the child has ended. The child gets this process's
// environment, so a test steers it by changing variables before the call, and ScopedEnvironment
// puts them back afterwards. A run that could not be started or overran its time comes back as
// status -1 with no output.
extern char** environ;

namespace {

struct RunResult {
    int status = -1;  // exit status, or -1 when it did not end in time
    std::string output;
};

// Runs the program with the arguments; at most timeoutMs.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& outputFile, int timeoutMs = 60000) {
    const std::string program = std::string(VY_BIN_DIR) + "/Vy3Client";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // These pointers lead into the caller's strings, which must stay unchanged until the spawn;
    // the null pushed after them ends the list.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in order, so descriptor 1 must be open before it is copied to 2. Sharing one
    // open file gives both streams one write position, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    RunResult r;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, which lets the loop check
        // the time limit between polls.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Waits for the killed child so that no zombie is left; its status is dropped and the
            // result stays -1.
            waitpid(pid, &status, 0);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A death by signal becomes 128 plus the signal number, so an abort (signal 6) gives 134 and
    // cannot pass for a normal exit with 0.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(outputFile);
    std::stringstream s;
    s << in.rdbuf();
    r.output = s.str();
    return r;
}

TEST(Program, StartsHeadlessOnAMinimalFolderAndQuitsOnRequest) {
    TestGameFolder folder;
    MinimalGameFolder::Write(folder);
    const RunResult r = RunProgram({"--game-folder=" + folder.Root().string(), "--quit-after-frames=20"},
                                   (folder.Root() / "run.log").string());
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Program, AStartUpScriptThatNeverEndsIsStoppedAndTheGameQuits) {
    TestGameFolder folder;
    MinimalGameFolder::Write(folder);
    // The inner endless loop runs under pcall, which catches ordinary script errors. A stop raised
    // only as such an error would be swallowed, and the outer loop would start the next round.
    folder.Write("\\ui\\autoexec.lua", "while 1 do pcall(function() while 1 do end end) end");
    const RunResult r = RunProgram({"--game-folder=" + folder.Root().string(), "--quit-after-frames=20"},
                                   (folder.Root() / "run.log").string(), 20000);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("script line ran too long"), std::string::npos) << r.output;
}

// Sets (or with null removes) environment variables while it lives.
class ScopedEnvironment {
public:
    // Each old value is copied before the change, since a later setenv or unsetenv may invalidate
    // what getenv returned.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    // Restores in list order, so a name should be listed only once: a repeated one would end with
    // the value its first entry had set.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // Name and earlier value; nullopt means the variable was not set, which differs from set but
    // empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A sound server that takes connections and never answers: on a player's
// desktop (the real backend, no audio driver chosen, or the sound server's
// chosen) the program's first frames come as they do with no sound server
// at all, and it quits without waiting on the sound.
TEST(Program, ASoundServerThatNeverAnswersHoldsNothingBack) {
    TestGameFolder folder;
    MinimalGameFolder::Write(folder);
    const std::filesystem::path runtime = folder.Root() / "run", socketPath = folder.Root() / "native";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path must be shorter than the field, not equal to it, because the copy below also takes
    // the terminating zero.
    ASSERT_LT(socketPath.string().size(), sizeof(a.sun_path));
    std::memcpy(a.sun_path, socketPath.c_str(), socketPath.string().size() + 1);
    // Close-on-exec keeps the spawned program from inheriting the listening socket.
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    // The connections wait in its queue: taken, as far as a client can
    // tell, and never answered.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(server, 16), 0);
    // Must outlive the cases, which hold bare pointers into it.
    const std::string silent = "unix:" + socketPath.string();

    struct Case {
        const char* what;
        const char* pulseServer;
        const char* driver;
    } cases[] = {
        {"no sound server", nullptr, nullptr},
        {"a server that never answers", silent.c_str(), nullptr},
        {"the same, its driver chosen", silent.c_str(), "pulseaudio"},
    };
    // The baseline, filled by the first case, so that case must stay first. If it took 2 s, each
    // later run has to end in under 3 s.
    std::chrono::steady_clock::duration withoutServer{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop, so the next case starts again from the test process's
        // own environment.
        ScopedEnvironment env{{"VY_PLATFORM", nullptr},
                              {"XDG_RUNTIME_DIR", runtime.c_str()},
                              {"PULSE_SERVER", c.pulseServer},
                              {"SDL_AUDIODRIVER", c.driver}};
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunProgram({"--game-folder=" + folder.Root().string(), "--quit-after-frames=20"},
                                       (folder.Root() / "run.log").string(), 10000);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(r.status, 0) << "it did not quit within 10 s: " << r.output;
        if (!c.pulseServer)
            withoutServer = took;
        else
            EXPECT_LT(took, withoutServer + std::chrono::seconds(1)) << r.output;
        EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    }
    ::close(server);
}

TEST(Program, AMissingFolderOrFileIsNamed) {
    TestGameFolder folder;
    // The log lies beside the game folder, not in it, and carries the folder's name; it is
    // therefore removed by hand at the end.
    const std::string log = (folder.Root() / "..").string() + "/" + folder.Root().filename().string() + ".log";
    const std::string missing = (folder.Root() / "no-such-folder").string();
    RunResult r = RunProgram({"--game-folder=" + missing}, log);
    // A run that timed out has status -1 and would pass this check, but its empty output fails the
    // next one.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(missing), std::string::npos) << r.output;

    // The two files are swapped between the runs: first only the filter file exists and the
    // missing \config.ini must be named, then the other way round.
    folder.Write("\\settings\\chatsent.flt", "");
    r = RunProgram({"--game-folder=" + folder.Root().string()}, log);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(folder.Root().string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\\config.ini"), std::string::npos) << r.output;

    folder.Write("\\config.ini", "[Client]\r\n");
    folder.Remove("\\settings\\chatsent.flt");
    r = RunProgram({"--game-folder=" + folder.Root().string()}, log);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("\\settings\\chatsent.flt"), std::string::npos) << r.output;
    std::remove(log.c_str());
}

}  // namespace
