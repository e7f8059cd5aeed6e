// Losing the X server under a real window: a child process opens the window
// and the display on an X server of the test's own (Xvfb), the server is
// killed, and the child must end with the display-lost status, having run
// the hook to its end (the hook closes, hides and destroys what was on the
// display, which must not wait on the dead connection) and no static
// destructor.  So must a child whose window another program destroys, and
// one whose requests the server refuses goes on, saying so once.  Skipped
// where Xvfb is not installed.
#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/DisplayLoss.h"
#include "platform/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool HaveXvfb() {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (::access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) return true;
    return false;
}

// An X server on the first free display number of a range of the test's own.
struct Xvfb {
    pid_t pid = -1;
    int number = -1;

    bool Start() {
        for (int n = 350; n < 390; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (Exists(lock) || Exists(socket)) continue;
            pid = ::fork();
            if (pid == 0) {
                std::freopen("/dev/null", "w", stderr);
                const std::string name = ":" + std::to_string(n);
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr);
                ::_exit(127);
            }
            const auto until = Clock::now() + std::chrono::seconds(5);
            while (Clock::now() < until && !Exists(socket) && ::waitpid(pid, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (Exists(socket) && ::kill(pid, 0) == 0) {
                number = n;
                return true;
            }
            Kill();
        }
        return false;
    }
    // Killed as a crash kills it; what it leaves behind goes too.
    void Kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
        if (number >= 0) {
            ::unlink(("/tmp/.X" + std::to_string(number) + "-lock").c_str());
            ::unlink(("/tmp/.X11-unix/X" + std::to_string(number)).c_str());
        }
    }
    ~Xvfb() { Kill(); }
};

// The child's side: what it tells the test goes through this pipe.
int g_tell = -1;
void Tell(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(g_tell, text.data(), text.size());
}

std::unique_ptr<plat::Window> g_window;
std::unique_ptr<plat::Display> g_display;

struct StaticWitness {
    ~StaticWitness() { Tell("static destructor"); }
};

void HookClosesEverything(const char* display, plat::DisplayLoss) {
    Tell(std::string("hook ") + display);
    // What a program's teardown does with the window and the display: none
    // of it may wait for an answer of the dead server.
    g_display->Close();
    g_window->SetTitle("gone");
    g_window->SetCursorPos(10, 10);
    g_window->Destroy();
    g_window.reset();
    g_display.reset();
    Tell("hook done");
}

// A hook that waits for what never comes (a lock held by a stuck thread).
void HookThatHangs(const char* display, plat::DisplayLoss) {
    Tell(std::string("hook ") + display);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The child's start: it tells the test through `tell` (with `tellErrors`,
// the program's own lines too), and opens the window and the display on
// the test's X server, `hook` run when the display is lost.
bool OpenOnServer(int number, int tell, plat::DisplayLostHook hook, bool tellErrors) {
    g_tell = tell;
    static StaticWitness witness;
    if (tellErrors) ::dup2(tell, STDERR_FILENO);
    ::setenv("DISPLAY", (":" + std::to_string(number)).c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    plat::SetBackend(plat::Backend::Real);
    plat::SetDisplayLostHook(hook);
    g_window = plat::Window::Create({});
    g_display = plat::CreateDisplay();
    return g_window && g_display && g_display->Open({false, 320, 200});
}

// The program's loop: input and a changing frame, 10 ms apart.
void RunFrames(std::vector<uint16_t>& frame, int frames) {
    for (int i = 0; i < frames; ++i) {
        plat::WindowMessage m;
        while (g_window->PeekMessage(m)) {
        }
        frame[static_cast<size_t>(i % 320)] ^= 0xFFFF;
        g_display->Present(frame.data(), 640, 320, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

[[noreturn]] void RunChild(int number, int tell, plat::DisplayLostHook hook, bool tellErrors) {
    if (!OpenOnServer(number, tell, hook, tellErrors)) {
        Tell("no window");
        ::_exit(2);
    }
    std::vector<uint16_t> frame(320 * 200, 0x1234);
    Tell("open");
    // What Xlib's write meets when the server has just gone: the write
    // fails, and the process goes on to find the loss and run the hook.
    int gone[2];
    if (::pipe(gone) == 0) {
        ::close(gone[0]);
        [[maybe_unused]] const ssize_t n = ::write(gone[1], "x", 1);
        ::close(gone[1]);
    }
    // Until the server goes.
    RunFrames(frame, 1000);
    Tell("the loss went unnoticed");
    std::exit(3);
}

// Reads what the child told until it ends (or the limit passes: a child
// that hangs holding the pipe does not hold the test).
std::string ReadUntilEof(int fd, Clock::time_point until) {
    std::string out;
    char buf[256];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// A child process that tells the test what it does through a pipe: `run`
// is given the pipe's writing end and must not come back.
struct Child {
    pid_t pid = -1;
    int told = -1;  // the reading end
};
template <typename Run>
Child StartChild(Run run) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        run(fds[1]);
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Waits until the child ends or the limit passes; a child still running
// then is killed, and false says so.
bool WaitForEnd(pid_t child, Clock::time_point until, int* status) {
    while (::waitpid(child, status, WNOHANG) == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::waitpid(child, status, WNOHANG) != 0) return true;
    ::kill(child, SIGKILL);
    ::waitpid(child, status, 0);
    return false;
}

// The process ends after the hook, or, when the hook never comes back, by
// the watchdog a few seconds after the loss, saying so.
TEST(DisplayLoss, EndsTheProcessAfterTheHookWithoutWaitingOnTheDeadServer) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const struct {
        plat::DisplayLostHook hook;
        bool hangs;
        int mostMs;
    } cases[] = {{&HookClosesEverything, false, 3000}, {&HookThatHangs, true, 7000}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.hangs ? "a hook that hangs" : "a hook that ends");
        Xvfb server;
        ASSERT_TRUE(server.Start()) << "no X server could be started";
        const Child child = StartChild([&](int tell) { RunChild(server.number, tell, each.hook, each.hangs); });
        ASSERT_GE(child.pid, 0);

        // Killed once the child draws into its window.
        std::string told;
        char c;
        while (told.find("open\n") == std::string::npos && told.find("no window") == std::string::npos &&
               ::read(child.told, &c, 1) == 1)
            told += c;
        ASSERT_EQ(told, "open\n") << "the child could not open its window";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto killed = Clock::now();
        server.Kill();

        told = ReadUntilEof(child.told, killed + std::chrono::seconds(10));
        ::close(child.told);
        int status = 0;
        const bool ended = WaitForEnd(child.pid, killed + std::chrono::seconds(10), &status);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
        if (!ended) FAIL() << "the child still ran " << took << " ms after its X server ended; it told: " << told;
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status) << "; it told: " << told;
        EXPECT_EQ(WEXITSTATUS(status), plat::kDisplayLostStatus) << told;
        const std::string hook = "hook :" + std::to_string(server.number) + "\n";
        if (each.hangs) {
            EXPECT_EQ(told, hook + "The display was lost and saving did not finish within 4 s; the program ends.\n");
            EXPECT_GE(took, 3500) << "the hook was not given its time";
        } else {
            EXPECT_EQ(told, hook + "hook done\n");
        }
        EXPECT_LT(took, each.mostMs) << "the child took " << took << " ms to end";
    }
}

// The child's window, destroyed by another program (a second connection
// to its X server), or its own connection's requests refused.
enum class WindowFate { DestroyedElsewhere, RequestsRefused };

void HookTellsWhat(const char* display, plat::DisplayLoss what) {
    Tell(std::string("hook ") + display +
         (what == plat::DisplayLoss::WindowDestroyed ? " window destroyed" : " connection ended"));
    // The program's teardown: nothing of it may reach the window.
    g_display->Close();
    g_window->SetTitle("gone");
    g_window->Show();
    g_window->Destroy();
    g_window.reset();
    g_display.reset();
    Tell("hook done");
}

[[noreturn]] void RunWindowChild(int number, int tell, WindowFate fate) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // What Xlib or the platform say is told too.
    if (!OpenOnServer(number, tell, &HookTellsWhat, true) ||
        !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(g_window->NativeHandle()), &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        Tell("no window");
        ::_exit(2);
    }
    std::vector<uint16_t> frame(320 * 200, 0x1234);
    Tell("window " + std::to_string(info.info.x11.window));
    if (fate == WindowFate::RequestsRefused) {
        // Two requests naming a window that is not there, on the game's own
        // connection.
        XMapWindow(info.info.x11.display, 0x3fffff0);
        XUnmapWindow(info.info.x11.display, 0x3fffff0);
        XSync(info.info.x11.display, False);
    }
    // Until the loss ends the process, or a few frames past the refusals.
    RunFrames(frame, fate == WindowFate::DestroyedElsewhere ? 1000 : 30);
    Tell("went on");
    ::_exit(0);
}

TEST(DisplayLoss, AWindowDestroyedByAnotherProgramEndsTheProcessAsALostDisplay) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb server;
    ASSERT_TRUE(server.Start()) << "no X server could be started";
    const Child child =
        StartChild([&](int tell) { RunWindowChild(server.number, tell, WindowFate::DestroyedElsewhere); });
    ASSERT_GE(child.pid, 0);
    std::string told;
    char c;
    while (told.find('\n') == std::string::npos && ::read(child.told, &c, 1) == 1) told += c;
    ASSERT_EQ(told.rfind("window ", 0), 0u) << "the child could not open its window: " << told;
    const unsigned long window = std::stoul(told.substr(7));

    // Another program destroys the window, as `xdotool windowclose` does.
    Display* other = XOpenDisplay((":" + std::to_string(server.number)).c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, window);
    XSync(other, False);
    const auto destroyed = Clock::now();

    told = ReadUntilEof(child.told, destroyed + std::chrono::seconds(10));
    ::close(child.told);
    XCloseDisplay(other);
    int status = 0;
    if (!WaitForEnd(child.pid, destroyed + std::chrono::seconds(10), &status))
        FAIL() << "the child still ran after its window was destroyed; it told: " << told;
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status) << "; it told: " << told;
    EXPECT_EQ(WEXITSTATUS(status), plat::kDisplayLostStatus) << told;
    // The hook ran to its end, and nothing else was said (no Xlib report, no
    // static destructor).
    EXPECT_EQ(told, "hook :" + std::to_string(server.number) + " window destroyed\nhook done\n");
}

TEST(DisplayLoss, ARefusedRequestIsToldOnceAndTheProcessGoesOn) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb server;
    ASSERT_TRUE(server.Start()) << "no X server could be started";
    const Child child = StartChild([&](int tell) { RunWindowChild(server.number, tell, WindowFate::RequestsRefused); });
    ASSERT_GE(child.pid, 0);
    const auto until = Clock::now() + std::chrono::seconds(20);
    const std::string told = ReadUntilEof(child.told, until);
    ::close(child.told);
    int status = 0;
    if (!WaitForEnd(child.pid, until, &status)) FAIL() << "the child did not end; it told: " << told;
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status) << "; it told: " << told;
    EXPECT_EQ(WEXITSTATUS(status), 0) << told;
    const size_t line = told.find('\n');
    ASSERT_NE(line, std::string::npos) << told;
    EXPECT_EQ(told.substr(line + 1), "The display :" + std::to_string(server.number) +
                                         " refused a request of the game (BadWindow, request 8.0, resource "
                                         "0x3fffff0); the game goes on.\nwent on\n");
}

}  // namespace
