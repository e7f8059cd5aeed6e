// Add-ins over the local socket: lines from the same user run in the add-in
// environment, events reach the registered connection without blocking the
// game, and a registration belongs to the connection that made it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/KAddinServer.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "support/services_recording_windows.h"

namespace {

// A line as it travels: with its terminating NUL.
std::string Z(const std::string& line) { return line + std::string(1, '\0'); }

std::filesystem::path ScratchFolder() {
    const char* base = std::getenv("VY_TEST_WORK");
    if (!base || !*base) base = std::getenv("TMPDIR");
    if (!base || !*base) base = "/tmp";
    std::string pattern = std::string(base) + "/addin-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

class AddinClient {
public:
    explicit AddinClient(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~AddinClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Connected() const { return connected_; }
    void SendRaw(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void SendLine(const std::string& line) { SendRaw(line + std::string(1, '\0')); }
    // What arrived within the wait (the server is polled meanwhile).
    std::string Receive(KAddinServer& server, int waitMs = 200) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            server.Poll();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buffer[65536];
                const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
                if (n <= 0) break;
                got.append(buffer, static_cast<size_t>(n));
            }
        }
        return got;
    }
    // What arrived until the server closed the connection (the server is
    // polled meanwhile), and whether the close was a clean end of the
    // stream rather than a reset.
    std::string ReceiveToEnd(KAddinServer& server, bool* clean, int waitMs = 5000) {
        std::string got;
        *clean = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            server.Poll();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            *clean = n == 0;
            break;
        }
        return got;
    }
    // True when the server closed the connection (within twice the time
    // new connections wait to be taken).
    bool Closed(KAddinServer& server) {
        for (int i = 0; i < ADDIN_ACCEPT_INTERVAL_MS; ++i) {
            server.Poll();
            char byte;
            const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
            if (n == 0) return true;
            ::usleep(2000);
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class AddinTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ScratchFolder();
        ASSERT_FALSE(folder_.empty());
        ASSERT_EQ(server_.Start((folder_ / "game.addin").string()), 1);
    }
    void TearDown() override {
        server_.Stop();
        std::filesystem::remove_all(folder_);
    }
    void PollUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            server_.Poll();
            ::usleep(2000);
        }
    }
    std::filesystem::path folder_;
    KAddinServer server_;
};

TEST_F(AddinTest, TheSocketIsPrivateAndLinesRegisterForEvents) {
    struct stat st{};
    ASSERT_EQ(::lstat(server_.GetPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);

    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    a.SendLine("RegisterEvent(\"watcher\", 1)");
    PollUntil([] { return App().UiContext().GetEventConnection("watcher") != 0; });
    ASSERT_NE(App().UiContext().GetEventConnection("watcher"), 0);

    // A second name of the same add-in: a broadcast still reaches it once.
    a.SendLine("RegisterEvent(\"spy\", 1)");
    PollUntil([] { return App().UiContext().GetEventConnection("spy") != 0; });
    ASSERT_NE(App().UiContext().GetEventConnection("spy"), 0);

    EXPECT_EQ(App().UiContext().BroadcastEvent("StartGame(\"acc\")"), 1);
    EXPECT_EQ(App().UiContext().SendEvent("watcher", "Ping()"), 1);
    EXPECT_EQ(a.Receive(server_), Z("StartGame(\"acc\")") + Z("Ping()"));

    // Friend-list changes of an add-in unit become escaped event lines.
    AddinNotifier().CreateUnitMember("unit", "g\"rp", "name");
    EXPECT_EQ(a.Receive(server_), Z("CreateUnitMember(\"unit\", \"g\\034rp\", \"name\")"));

}

TEST_F(AddinTest, NewConnectionsAreLookedForAtALowRateButNotMissed) {
    AddinClient first(server_.GetPath());
    ASSERT_TRUE(first.Connected());
    // The first poll after the start takes what is waiting at once.
    const auto start = std::chrono::steady_clock::now();
    server_.Poll();
    EXPECT_EQ(server_.GetConnectionCount(), 1u);
    // One that comes right after waits for the next look...
    AddinClient second(server_.GetPath());
    ASSERT_TRUE(second.Connected());
    server_.Poll();
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ADDIN_ACCEPT_INTERVAL_MS))
        EXPECT_EQ(server_.GetConnectionCount(), 1u);
    // ...which comes within the interval.
    ::usleep(ADDIN_ACCEPT_INTERVAL_MS * 1000);
    server_.Poll();
    EXPECT_EQ(server_.GetConnectionCount(), 2u);
}

TEST_F(AddinTest, AClosedConnectionLosesItsRegistrations) {
    {
        AddinClient a(server_.GetPath());
        a.SendLine("RegisterEvent(\"gone\", 1)");
        PollUntil([] { return App().UiContext().GetEventConnection("gone") != 0; });
        ASSERT_NE(App().UiContext().GetEventConnection("gone"), 0);
    }
    PollUntil([] { return App().UiContext().GetEventConnection("gone") == 0; });
    EXPECT_EQ(App().UiContext().GetEventConnection("gone"), 0);
    EXPECT_EQ(server_.GetConnectionCount(), 0u);
}

TEST_F(AddinTest, ARegistrationBelongsToTheConnectionThatMadeIt) {
    AddinClient a(server_.GetPath()), b(server_.GetPath());
    a.SendLine("RegisterEvent(\"shared\", 1)");
    PollUntil([] { return App().UiContext().GetEventConnection("shared") != 0; });
    const intptr_t owner = App().UiContext().GetEventConnection("shared");
    ASSERT_NE(owner, 0);

    // The other connection can neither take the name over nor remove it,
    // whatever handle it names.
    b.SendLine("RegisterEvent(\"shared\", " + std::to_string(owner) + ")");
    b.SendLine("UnregisterEvent(\"shared\", " + std::to_string(owner) + ")");
    b.Receive(server_, 100);
    EXPECT_EQ(App().UiContext().GetEventConnection("shared"), owner);
    EXPECT_EQ(b.Receive(server_, 20), "");
    App().UiContext().SendEvent("shared", "Hello()");
    EXPECT_EQ(a.Receive(server_), Z("Hello()"));

    a.SendLine("UnregisterEvent(\"shared\", 1)");
    PollUntil([] { return App().UiContext().GetEventConnection("shared") == 0; });
    EXPECT_EQ(App().UiContext().GetEventConnection("shared"), 0);
    EXPECT_EQ(App().UiContext().BroadcastEvent("Exit()"), -1);
}

TEST_F(AddinTest, AddinLinesReachOnlyTheAddinFunctions) {
    RecordingWindowSet windows({"KUiChatCentre", "KUiSkillTree", "KUiESCDlg"});
    Shortcut_ClearAll();
    windows.Clear();
    std::vector<std::string> units;
    windows.OnCall("KUiChatCentre", "CreateUnit", [&](intptr_t name, intptr_t notifier) {
        units.emplace_back(reinterpret_cast<const char*>(name));
        EXPECT_EQ(notifier, reinterpret_cast<intptr_t>(&AddinNotifier()));
        return 1;
    });
    AddinClient a(server_.GetPath());
    a.SendLine("CreateAddinUnit(\"mine\")\nAddCommand(\"A\", \"x\", \"\", 1)");
    a.SendLine("ShortcutSkill(1) Open(\"system\")");
    a.SendLine("if io or os or dofile or require then CreateAddinUnit(\"leak\") end");
    a.SendLine("while 1 do end");
    a.SendLine("CreateAddinUnit(\"after\")");
    PollUntil([&] { return windows.Calls().size() >= 2; });
    a.Receive(server_, 50);
    ASSERT_EQ(windows.Calls().size(), 2u);
    EXPECT_EQ(units, (std::vector<std::string>{"mine", "after"}));
    EXPECT_EQ(Shortcut_GetCount(), 0);
    // A line without a connection (a copied-data message) registers nothing.
    RunScriptLine("RegisterEvent(\"nobody\", 5)");
    EXPECT_EQ(App().UiContext().GetEventConnection("nobody"), 0);
}

// Each failing line was told on standard error in full, one after the
// other: a stream of them, or one long error text, filled the log.  Now each
// kind of failure is told once per connection with its first text, cut to
// one short line, and the count when the connection closes.
TEST_F(AddinTest, FailedLinesAreToldOncePerKindAndConnectionWithTheirCount) {
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The syntax error names its 3000-byte token.
    const std::string longToken = "x = 1 \"" + std::string(3000, 'a') + "\"";
    testing::internal::CaptureStderr();
    {
        AddinClient a(server_.GetPath()), b(server_.GetPath());
        ASSERT_TRUE(a.Connected() && b.Connected());
        std::string lines = Z(longToken);
        for (int i = 0; i < 3; ++i) lines += Z("x = = 1");
        for (int i = 0; i < 3; ++i) lines += Z("local s s()");
        // A block over the state's largest.
        for (int i = 0; i < 2; ++i) lines += Z("local s = (\"x\"):rep(6e5) s = s .. s");
        a.SendRaw(lines + Z("RegisterEvent(\"a\", 1)"));
        b.SendRaw(Z("local t t.x = 1") + Z("RegisterEvent(\"b\", 1)"));
        PollUntil([] {
            return App().UiContext().GetEventConnection("a") != 0 && App().UiContext().GetEventConnection("b") != 0;
        });
        ASSERT_NE(App().UiContext().GetEventConnection("a"), 0);
        ASSERT_NE(App().UiContext().GetEventConnection("b"), 0);
    }
    PollUntil([this] { return server_.GetConnectionCount() == 0; });
    ASSERT_EQ(server_.GetConnectionCount(), 0u);
    const std::string text = testing::internal::GetCapturedStderr();
    // a: the first of each kind and its count; b: its first only.
    EXPECT_EQ(count(text, "script line failed with a syntax error"), 2u) << text;
    EXPECT_EQ(count(text, "script line failed with a run-time error"), 3u) << text;
    EXPECT_EQ(count(text, "script line failed with out of memory"), 2u) << text;
    EXPECT_EQ(count(text, ": 4 of its lines in all"), 1u) << text;
    EXPECT_EQ(count(text, ": 3 of its lines in all"), 1u) << text;
    EXPECT_EQ(count(text, ": 2 of its lines in all"), 1u) << text;
    EXPECT_EQ(count(text, "attempt to call"), 1u) << text;
    EXPECT_EQ(count(text, "attempt to index"), 1u) << text;
    // Nothing else: no line of the script's own error report, and the long
    // text cut.
    EXPECT_EQ(count(text, "\n"), 7u) << text;
    EXPECT_EQ(count(text, "error: "), 0u) << text;
    EXPECT_LT(text.size(), 2000u) << text;
    EXPECT_EQ(count(text, "aaa..."), 1u) << text;
}

// An add-in that connects again and again, each time with a failing line,
// had each connection's failure told: lines on standard error without end.
// They are told ADDIN_TOLD_MAX times in a run, then once that no more follow.
TEST_F(AddinTest, LinesAboutFailedLinesAreCappedInARun) {
    const auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string capLine = "add-in lines: " + std::to_string(ADDIN_TOLD_MAX) +
                                " lines about stopped and failed lines were told in this run, the most; no more "
                                "are told\n";
    // Connections of one failing line each, a few at a time (the socket's
    // queue of connections not yet taken is short).
    int made = 0;
    const auto fail = [&](int connections) {
        while (connections > 0) {
            const int batch = std::min(connections, 4);
            {
                std::vector<std::unique_ptr<AddinClient>> clients;
                for (int i = 0; i < batch; ++i) {
                    clients.push_back(std::make_unique<AddinClient>(server_.GetPath()));
                    ASSERT_TRUE(clients.back()->Connected());
                    clients.back()->SendLine("local s s()");
                }
            }
            made += batch;
            connections -= batch;
            PollUntil([&] { return server_.GetFailedLineCount() == made && server_.GetConnectionCount() == 0; });
            ASSERT_EQ(server_.GetFailedLineCount(), made);
        }
    };
    testing::internal::CaptureStderr();
    fail(ADDIN_TOLD_MAX);
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(text, "script line failed with a run-time error"), static_cast<size_t>(ADDIN_TOLD_MAX)) << text;
    EXPECT_EQ(count(text, "\n"), static_cast<size_t>(ADDIN_TOLD_MAX)) << text;
    // One past the most: the line that says so, and nothing after it.
    testing::internal::CaptureStderr();
    fail(1);
    text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, capLine);
    testing::internal::CaptureStderr();
    fail(6);
    // A connection of several failing lines: no count when it closes either.
    {
        AddinClient a(server_.GetPath());
        ASSERT_TRUE(a.Connected());
        a.SendRaw(Z("local s s()") + Z("local s s()"));
    }
    made += 2;
    PollUntil([&] { return server_.GetFailedLineCount() == made && server_.GetConnectionCount() == 0; });
    EXPECT_EQ(server_.GetFailedLineCount(), made);
    text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "");
}

// A connection past the most the game takes was closed without a word: it is
// told why in one line, and standard error once, however many come.  One
// that wrote its line before the game looked was reset, its bytes unread,
// and could lose the line: what it sent is read before it is closed.
TEST_F(AddinTest, AConnectionPastTheMostIsToldWhyBeforeItIsClosed) {
    std::vector<std::unique_ptr<AddinClient>> open;
    // A few at a time: the socket's queue of connections not yet taken is
    // short, and a connect waits while it is full.
    for (size_t i = 0; i < ADDIN_CONNECTIONS_MAX; ++i) {
        open.push_back(std::make_unique<AddinClient>(server_.GetPath()));
        ASSERT_TRUE(open.back()->Connected());
        if (i % 4 == 3) PollUntil([&] { return server_.GetConnectionCount() == i + 1; });
    }
    ASSERT_EQ(server_.GetConnectionCount(), ADDIN_CONNECTIONS_MAX);
    testing::internal::CaptureStderr();
    const struct {
        const char* name;
        std::string sends;  // before it reads
    } pasts[] = {
        {"reads at once", ""},
        {"wrote its line first", Z("RegisterEvent(\"late\", 1)")},
        {"wrote more than the game reads at once", std::string(3 * ADDIN_LINE_MAX, 'x')},
    };
    for (const auto& c : pasts) {
        SCOPED_TRACE(c.name);
        AddinClient past(server_.GetPath());
        ASSERT_TRUE(past.Connected());
        if (!c.sends.empty()) past.SendRaw(c.sends);
        // Everything it gets until the game closes it.
        bool clean = false;
        EXPECT_EQ(past.ReceiveToEnd(server_, &clean), Z(ADDIN_REFUSED_LINE));
        EXPECT_TRUE(clean) << "reset";
        EXPECT_EQ(server_.GetConnectionCount(), ADDIN_CONNECTIONS_MAX);
    }
    EXPECT_EQ(App().UiContext().GetEventConnection("late"), 0);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "add-in connection refused: 16 are open, the most the game takes (told once)\n");
    // One that goes makes room for the next.
    open.pop_back();
    PollUntil([this] { return server_.GetConnectionCount() == ADDIN_CONNECTIONS_MAX - 1; });
    AddinClient next(server_.GetPath());
    PollUntil([this] { return server_.GetConnectionCount() == ADDIN_CONNECTIONS_MAX; });
    EXPECT_EQ(server_.GetConnectionCount(), ADDIN_CONNECTIONS_MAX);
    EXPECT_EQ(next.Receive(server_, 20), "");
}

TEST_F(AddinTest, LinesLeftOverByThePollBudgetStillRunAfterTheAddinHasGone) {
    RecordingWindowSet windows({"KUiChatCentre"});
    windows.Clear();
    int created = 0;
    windows.OnCall("KUiChatCentre", "CreateUnit", [&](intptr_t, intptr_t) {
        ++created;
        return 1;
    });
    const int total = ADDIN_LINES_PER_POLL + 3;
    {
        AddinClient a(server_.GetPath());
        ASSERT_TRUE(a.Connected());
        std::string lines;
        for (int i = 0; i < total; ++i) lines += Z("CreateAddinUnit(\"u" + std::to_string(i) + "\")");
        a.SendRaw(lines);
    }  // sent and closed before the server first looks
    PollUntil([&] { return created >= total && server_.GetConnectionCount() == 0; });
    EXPECT_EQ(created, total);
    EXPECT_EQ(server_.GetConnectionCount(), 0u);
}

TEST_F(AddinTest, ASlowReaderNeverBlocksTheGameAndOverlongLinesEndTheConnection) {
    AddinClient a(server_.GetPath());
    a.SendLine("RegisterEvent(\"slow\", 1)");
    PollUntil([] { return App().UiContext().GetEventConnection("slow") != 0; });
    const std::string event(1000, 'e');
    int refused = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i)
        if (App().UiContext().SendEvent("slow", event.c_str()) == 0) ++refused;
    EXPECT_GT(refused, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    AddinClient b(server_.GetPath());
    b.SendRaw(std::string(ADDIN_LINE_MAX + 10, 'x'));
    EXPECT_TRUE(b.Closed(server_));
}

}  // namespace

namespace {

// The frames of the main loop on a fake clock that moves 50 us each time the
// scripts read it: a looping line runs until the frame's time is spent.
int64_t g_FakeUs = 0;
int64_t FakeClock() { return g_FakeUs += 50; }

class AddinFrames : public AddinTest {
protected:
    void SetUp() override {
        AddinTest::SetUp();
        UiScript_SetClock(&FakeClock);
        UiScript_BeginFrame();
        windows_.Clear();
        windows_.OnCall("KUiChatCentre", "CreateUnit", [this](intptr_t name, intptr_t) {
            created_.emplace_back(reinterpret_cast<const char*>(name));
            return 1;
        });
    }
    void TearDown() override {
        UiScript_SetClock(nullptr);
        UiScript_Exit();  // no frames for the next test
        AddinTest::TearDown();
    }
    // One pass of the loop: a poll, then the paint begins the next frame.
    // Returns the script time the poll took.
    int64_t Frame() {
        const int64_t before = g_FakeUs;
        server_.Poll();
        const int64_t took = g_FakeUs - before;
        server_.BeginFrame();
        return took;
    }
    bool Created(const std::string& name) const {
        return std::find(created_.begin(), created_.end(), name) != created_.end();
    }
    RecordingWindowSet windows_{{"KUiChatCentre"}};
    std::vector<std::string> created_;
};

TEST_F(AddinFrames, AStreamOfLoopingLinesRunsOneFrameBudgetPerFrame) {
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    constexpr int kLooping = 30;
    std::string lines;
    for (int i = 0; i < kLooping; ++i) lines += Z("while 1 do end");
    a.SendRaw(lines + Z("CreateAddinUnit(\"last\")"));
    // Each frame runs one looping line, which spends the frame's time
    // (8 ms), and the rest wait; the last line runs after all of them.
    for (int frame = 1; frame <= kLooping; ++frame) {
        EXPECT_LE(Frame(), 9000) << frame;
        EXPECT_FALSE(Created("last")) << frame;
    }
    Frame();
    EXPECT_TRUE(Created("last"));
}

TEST_F(AddinFrames, ASpentFrameHoldsEvenTheFirstAddinLineButNotThePlayersOwn) {
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    a.SendLine("CreateAddinUnit(\"waits\")");
    // A key's line spends the frame; the add-in's line waits for the next.
    EXPECT_EQ(RunUiScript("while 1 do end"), 0);
    EXPECT_FALSE(UiScript_FrameHasRoom());
    server_.Poll();
    EXPECT_FALSE(Created("waits"));
    // The player's own line still runs, on its own small budget...
    EXPECT_EQ(RunUiScript("local n = 0 for i = 1, 1000 do n = n + i end"), 1);
    // ...which a looping one spends quickly.
    const int64_t before = g_FakeUs;
    EXPECT_EQ(RunUiScript("while 1 do end"), 0);
    EXPECT_LE(g_FakeUs - before, 2500);
    UiScript_BeginFrame();
    server_.Poll();
    EXPECT_TRUE(Created("waits"));
}

TEST_F(AddinFrames, ALibraryCallDrawsOnTheFramesBudgetBeforeItWorks) {
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    // Repeating 600 KB is charged 600000 units of the frame's million before
    // it starts: the first line runs whole, the second is ended at the call
    // (600000 is more than it has left) and the third waits for the next
    // frame.
    const char* kLine = "CreateAddinUnit(\"%s1\") local s = (\"x\"):rep(600000) CreateAddinUnit(\"%s2\")";
    std::string lines;
    for (const char* name : {"a", "b", "c"}) {
        char line[128];
        std::snprintf(line, sizeof(line), kLine, name, name);
        lines += Z(line);
    }
    a.SendRaw(lines);
    Frame();
    EXPECT_TRUE(Created("a1") && Created("a2"));
    EXPECT_TRUE(Created("b1"));
    EXPECT_TRUE(Created("b2"));
    EXPECT_FALSE(Created("c1"));
    Frame();
    EXPECT_TRUE(Created("c1") && Created("c2"));
}

// The lines of one write each get their answer, or are stopped for their
// own work: a line never pays for what the lines before it in the frame
// spent.  Here closures without end (each stopped by its budget) and lines
// that need more than half a frame's budget, then a line that answers.
TEST_F(AddinFrames, EveryLineOfAWriteGetsItsAnswerOrIsStoppedForItsOwnWork) {
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    const std::string closures = "local t={} for i=1,1e9 do local x=i t[i]=function() return x end end";
    // 600000 units, then 500000: the second no longer fits in what the
    // first left of the frame, but does in a budget of its own.
    const std::string half = "local s=(\"x\"):rep(600000) SendEvent(\"m\", \"half\")";
    const std::string more = "local s=(\"y\"):rep(500000) SendEvent(\"m\", \"more\")";
    std::string lines = Z("RegisterEvent(\"m\", 1)");
    for (int i = 0; i < 20; ++i) lines += Z(closures);
    for (int i = 0; i < 3; ++i) lines += Z(half) + Z(more);
    a.SendRaw(lines + Z("SendEvent(\"m\", \"done\")"));
    std::string answers;
    for (int frame = 0; frame < 60 && answers.find("done") == std::string::npos; ++frame) {
        Frame();
        answers += a.Receive(server_, 5);
    }
    answers += a.Receive(server_, 20);
    std::string expected;
    for (int i = 0; i < 3; ++i) expected += Z("half") + Z("more");
    EXPECT_EQ(answers, expected + Z("done"));
}

// Each stopped line was once told on standard error: a stream of them from
// one add-in filled the log.  Now the first is told, and the count when the
// connection closes; a line without a connection is still told each time.
TEST_F(AddinFrames, StoppedLinesAreToldOncePerConnectionWithTheirCount) {
    const auto told = [](const std::string& text) {
        size_t count = 0;
        for (size_t at = text.find("script line ran too long"); at != std::string::npos;
             at = text.find("script line ran too long", at + 1))
            ++count;
        return count;
    };
    testing::internal::CaptureStderr();
    {
        AddinClient a(server_.GetPath()), b(server_.GetPath());
        ASSERT_TRUE(a.Connected() && b.Connected());
        std::string lines;
        for (int i = 0; i < 5; ++i) lines += Z("while 1 do end");
        a.SendRaw(lines + Z("CreateAddinUnit(\"a\")"));
        b.SendRaw(Z("while 1 do end") + Z("CreateAddinUnit(\"b\")"));
        for (int frame = 0; frame < 20 && !(Created("a") && Created("b")); ++frame) Frame();
        ASSERT_TRUE(Created("a") && Created("b"));
    }
    PollUntil([this] { return server_.GetConnectionCount() == 0; });
    ASSERT_EQ(server_.GetConnectionCount(), 0u);
    RunScriptLine("while 1 do end");
    const std::string text = testing::internal::GetCapturedStderr();
    // a: the first and the count; b: the first only; the line without a
    // connection: its own.
    EXPECT_EQ(told(text), 4u) << text;
    EXPECT_NE(text.find(": 5 of its lines in all"), std::string::npos) << text;
    EXPECT_EQ(text.find(": 1 of its lines"), std::string::npos) << text;
}

// A line that left the state full had it collected whole at its end, in its
// frame: some 200000 blocks walked at once.  Now the collection runs in
// steps at the start of the frames that follow, each within its share of
// the frame, and what the lines left is given back once they stop.
TEST_F(AddinFrames, AFullStateIsCollectedInStepsOverTheFramesAfterItsLines) {
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    std::string lines;
    // 20 MB of 10 KB strings, a megabyte a line, then dropped.
    for (int i = 0; i < 20; ++i) {
        const std::string g = "G" + std::to_string(i);
        lines += Z("local s=(\"x\"):rep(10000) " + g + "={} for i=1,100 do " + g + "[i]=s..i..\"" + g + "\" end");
    }
    std::string drop;
    for (int i = 0; i < 20; ++i) drop += "G" + std::to_string(i) + "=nil ";
    a.SendRaw(lines + Z(drop + "CreateAddinUnit(\"dropped\")"));
    int frames = 0;
    for (; frames < 300 && !Created("dropped"); ++frames) {
        server_.Poll();
        // The line that dropped it all leaves it to the frames after it.
        if (Created("dropped")) EXPECT_GT(UiScript_MemoryInUse(), size_t(16) << 20);
        // Each frame's step stays within its share (the clock is read every
        // few steps, each read moving it 50 us): the frame's whole script
        // time while add-in lines wait for it.
        const int64_t share = UiScript_FrameHasRoom() ? 2000 : 8000;
        const int64_t before = g_FakeUs;
        UiScript_BeginFrame();
        EXPECT_LE(g_FakeUs - before, share + 500) << frames;
    }
    ASSERT_TRUE(Created("dropped"));
    // Once the lines stop, the frames' steps finish it.
    int collecting = 1;
    for (; collecting < 100 && UiScript_CollectionOwed(); ++collecting) {
        const int64_t before = g_FakeUs;
        UiScript_BeginFrame();
        EXPECT_LE(g_FakeUs - before, 2500) << collecting;
    }
    EXPECT_FALSE(UiScript_CollectionOwed());
    EXPECT_LT(UiScript_MemoryInUse(), size_t(1) << 20);
}

int64_t StoppedClock() { return g_FakeUs; }

// Add-in lines wait for a collection cycle once a line leaves the state
// full; not when the last cycle found it as full (all of it kept: waiting
// would free nothing, and each line would wait again).  Dropped, some 90000
// blocks are collected over several frames, a step each.
TEST_F(AddinFrames, AddinLinesWaitForACycleOnlyWhereItCanMakeRoom) {
    // Lines limited by their work alone (some 30000 blocks, closures and
    // their upvalues, a line).
    UiScript_SetClock(&StoppedClock);
    UiScript_BeginFrame();
    const char* kKeep = "%s={} for i=1,15000 do local x=i %s[i]=function() return x end end";
    char line[160];
    std::snprintf(line, sizeof(line), kKeep, "K1", "K1");
    ASSERT_EQ(RunAddinLine(line, 7), 1);
    EXPECT_TRUE(UiScript_FrameHasRoom());
    for (const char* name : {"K2", "K3"}) {
        std::snprintf(line, sizeof(line), kKeep, name, name);
        ASSERT_EQ(RunAddinLine(line, 7), 1) << name;
    }
    EXPECT_FALSE(UiScript_FrameHasRoom());
    int frames = 0;
    for (; frames < 100 && !UiScript_FrameHasRoom(); ++frames) UiScript_BeginFrame();
    EXPECT_TRUE(UiScript_FrameHasRoom());
    // All kept: the next lines go on.
    UiScript_BeginFrame();
    ASSERT_EQ(RunAddinLine("local x = 1", 7), 1);
    EXPECT_TRUE(UiScript_FrameHasRoom());
    ASSERT_EQ(RunAddinLine("K1 = nil K2 = nil K3 = nil", 7), 1);
    EXPECT_TRUE(UiScript_FrameHasRoom());
    UiScript_SetClock(&FakeClock);
    for (frames = 0; frames < 100 && UiScript_CollectionOwed(); ++frames) {
        const int64_t before = g_FakeUs;
        UiScript_BeginFrame();
        EXPECT_LE(g_FakeUs - before, 2500) << frames;
    }
    EXPECT_FALSE(UiScript_CollectionOwed());
    EXPECT_GT(frames, 1);
    EXPECT_LT(UiScript_MemoryInUse(), size_t(1) << 20);
}

// Lines that keep closures fill the state to its count of blocks, each
// failing there: the line after them that drops what they kept still finds
// room, as they wait for the garbage of each failed line to go.
TEST_F(AddinFrames, ALineThatDropsWhatAFullStateKeepsFindsRoom) {
    UiScript_SetClock(&StoppedClock);
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += Z("K=K or {} local t={} K[#K+1]=t for i=1,1e9 do local x=i t[i]=function() return x end end");
    a.SendRaw(lines + Z("K=nil CreateAddinUnit(\"dropped\")"));
    for (int frame = 0; frame < 200 && !Created("dropped"); ++frame) Frame();
    EXPECT_TRUE(Created("dropped"));
    for (int frame = 0; frame < 100 && UiScript_CollectionOwed(); ++frame) UiScript_BeginFrame();
    EXPECT_LT(UiScript_MemoryInUse(), size_t(1) << 20);
}

// A state kept full to its count of blocks (closures kept in a global):
// each line after it finds no room and leaves it full, so each waits for a
// collection cycle (some 2.5 frames' time here).  They run as soon as the
// cycle is done, on what it left of the frame's budget, and the next cycle
// starts at once: no frame ends with its budget unspent while lines wait.
// Each frame's script time stays within its budget (the frame's time, and
// one line's own that started within it).
TEST_F(AddinFrames, LinesWaitingOnAFullStateRunAsSoonAsItsCycleEnds) {
    // Filled by lines limited by the state's count alone.
    UiScript_SetClock(&StoppedClock);
    AddinClient a(server_.GetPath());
    ASSERT_TRUE(a.Connected());
    const std::string keep =
        Z("K=K or {} local t={} K[#K+1]=t for i=1,1e9 do local x=i t[i]=function() return x end end");
    std::string fill;
    for (int i = 0; i < 10; ++i) fill += keep;
    a.SendRaw(fill);
    for (int frame = 0; frame < 200 && server_.GetFailedLineCount() == 0; ++frame) Frame();
    ASSERT_GT(server_.GetFailedLineCount(), 0);
    const int failed = server_.GetFailedLineCount();
    UiScript_SetClock(&FakeClock);
    constexpr int kLines = 60;
    std::string lines;
    for (int i = 0; i < kLines; ++i) lines += keep;
    a.SendRaw(lines + Z("K=nil CreateAddinUnit(\"last\")"));
    int frames = 0;
    int64_t begun = 0;  // the script time of the frame's start (its collection, lines run after it)
    for (; frames < 400 && !Created("last"); ++frames) {
        const int64_t polled = g_FakeUs;
        server_.Poll();
        EXPECT_LE(begun + g_FakeUs - polled, 8000 + 8000 + 500) << frames;
        const int64_t before = g_FakeUs;
        server_.BeginFrame();
        begun = g_FakeUs - before;
        if (!Created("last")) EXPECT_FALSE(UiScript_FrameHasRoom()) << frames;
    }
    EXPECT_TRUE(Created("last"));
    EXPECT_GE(server_.GetFailedLineCount(), failed + kLines);
    EXPECT_LE(frames, kLines * 3);
}

TEST_F(AddinFrames, AFloodFromOneAddinDelaysAnotherByOneLineAtMost) {
    struct Case {
        const char* flood;
        int framesForTheOther;  // frames until the other's line has run
    };
    // Quick lines: all fit in one frame, taken in turns.  Looping lines:
    // one per frame, the connections taking turns at being first.
    const Case cases[] = {{"CreateAddinUnit(\"flood\")", 1}, {"while 1 do end", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flood);
        created_.clear();
        const std::string path = server_.GetPath();
        ASSERT_EQ(server_.Start(path), 1);  // a fresh server each case
        AddinClient flood(server_.GetPath()), other(server_.GetPath());
        ASSERT_TRUE(flood.Connected() && other.Connected());
        std::string lines;
        for (int i = 0; i < 200; ++i) lines += Z(c.flood);
        flood.SendRaw(lines);
        PollUntil([&] { return server_.GetConnectionCount() == 2; });
        UiScript_BeginFrame();
        other.SendLine("CreateAddinUnit(\"other\")");
        int frames = 0;
        while (!Created("other") && frames < 10) {
            Frame();
            ++frames;
        }
        EXPECT_TRUE(Created("other"));
        EXPECT_LE(frames, c.framesForTheOther);
    }
}

}  // namespace
