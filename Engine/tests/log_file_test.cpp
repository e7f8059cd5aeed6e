/*
 * Drives KLogFile with a frozen clock and checks the names and bytes of the files it leaves on
 * disk. The fixture installs FixedNow as the logger's time source, so g_fixed decides the day
 * folder, the file name and the stamp in each line, and a test moves time by changing it. Most
 * tests call InitialLogFile, log some lines, call FinishLogFile and only then read the folder
 * through DayFiles and ReadFile. The disk-limit test does its logging in a forked child, and the
 * last test looks at message boxes instead of files.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../src/log/KLogClock.h"
#include "engine/KLogFile.h"
#include "platform/MessageBox.h"
#include "support/EngineFileFixture.h"

namespace fs = std::filesystem;

namespace {

// Kept at namespace scope because FixedNow takes no argument and has no other way to reach the
// time a test wants.
std::tm g_fixed{};
std::tm FixedNow() { return g_fixed; }

class LogFile : public EngineFileFixture {
protected:
    void SetUp() override {
        EngineFileFixture::SetUp();
        g_fixed = std::tm{};
        // std::tm counts years from 1900, so 126 is stored here and the folder still comes out as
        // 2026_03_07.
        g_fixed.tm_year = 2026 - 1900;
        g_fixed.tm_mon = 2;  // March
        g_fixed.tm_mday = 7;
        g_fixed.tm_hour = 9;
        g_fixed.tm_min = 5;
        g_fixed.tm_sec = 3;
        klog::g_localNow = FixedNow;
        // Taking the boxes also empties the list, so StateNotice counts only what it caused
        // itself.
        plat::null::TakeMessageBoxes();
    }
    void TearDown() override {
        // The clock hook is global and would stay frozen for later tests in the same program if it
        // were not put back.
        klog::g_localNow = klog::SystemLocalNow;
        EngineFileFixture::TearDown();
    }
    // A missing folder gives an empty list instead of an exception from directory_iterator. The
    // iterator's order is unspecified, hence the sort. It goes by byte value, '-' before '.'
    // before '=', so numbered files come first, then the plain name, then a plain name with level
    // letters.
    std::vector<std::string> DayFiles(const std::string& day = "logs/2026_03_07") {
        std::vector<std::string> names;
        if (!fs::exists(root / day)) return names;
        for (auto& e : fs::directory_iterator(root / day)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(LogFile, LinesAndFileNames) {
    KLogFile log;
    ASSERT_EQ(log.InitialLogFile("logs", "client", 1 << 20), 1);
    EXPECT_TRUE(fs::is_directory(root / "logs"));
    EXPECT_TRUE(DayFiles().empty());  // nothing opened before the first line

    log.LogRecord(LOG_INFO, "started");
    log.LogRecord(3, "odd level is info");
    log.LogRecord(LOG_ATTENTION, "100% sure %s %n");  // text, never a format
    log.LogRecordVar(LOG_INFO, "value %d", 42);
    // The third argument limits the text to 3 characters, so only "abc" reaches the file.
    log.LogRecord(LOG_INFO, "abcdef", 3);
    // Empty and null texts write no line at all, which is why seven calls give five lines below.
    log.LogRecord(LOG_INFO, "");
    log.LogRecord(LOG_INFO, nullptr);
    // INFO adds nothing to the returned state. ATTENTION does, yet it puts no letter in the file
    // name checked next.
    EXPECT_EQ(log.FinishLogFile(), LOG_ATTENTION);

    ASSERT_EQ(DayFiles(), std::vector<std::string>{"client_09_05_03.log"});
    EXPECT_EQ(ReadFile("logs/2026_03_07/client_09_05_03.log"),
              "[2026-03-07 09:05:03]\tINFO\tstarted\r\n"
              "[2026-03-07 09:05:03]\tINFO\todd level is info\r\n"
              "[2026-03-07 09:05:03]\tATTEN\t100% sure %s %n\r\n"
              "[2026-03-07 09:05:03]\tINFO\tvalue 42\r\n"
              "[2026-03-07 09:05:03]\tINFO\tabc\r\n");
}

TEST_F(LogFile, SuffixesSequencesAndEmptyFiles) {
    KLogFile log;
    ASSERT_EQ(log.InitialLogFile("logs\\", "game", 1 << 20), 1);
    log.LogRecord(LOG_WARNING, "w");
    // Finishing closes the file but keeps the settings, so the next LogRecord opens a new file
    // without another InitialLogFile. The clock stands still, so that file needs a sequence
    // number.
    log.FinishLogFile();
    log.LogRecord(LOG_WARNING, "w");
    log.LogRecord(LOG_ERROR, "e");
    log.FinishLogFile();
    log.LogRecord(LOG_ERROR, "e");
    log.FinishLogFile();
    log.LogRecord(LOG_INFO, "i");
    log.FinishLogFile();
    // The state gathers levels over several files: the last one held only INFO, and both flags are
    // still set.
    EXPECT_EQ(log.QueryState(), LOG_WARNING | LOG_ERROR);
    // In order of creation these are =W, -01=EW, -02=E and -03. E comes before W in the name
    // although the warning was logged first.
    EXPECT_EQ(DayFiles(), (std::vector<std::string>{"game_09_05_03-01=EW.log", "game_09_05_03-02=E.log",
                                                    "game_09_05_03-03.log", "game_09_05_03=W.log"}));

    // A new second restarts the sequence; a file that got nothing is deleted.
    g_fixed.tm_sec = 4;
    // No line is logged between this call and FinishLogFile, so the folder must still hold the
    // four files from above.
    ASSERT_EQ(log.InitialLogFile("logs", "empty", 100), 1);
    EXPECT_EQ(log.FinishLogFile(), 0);
    EXPECT_EQ(DayFiles().size(), 4u);
}

TEST_F(LogFile, ExistingLogsAreNeverOverwritten) {
    WriteFile("logs/2026_03_07/run_09_05_03.log", "earlier run\r\n");
    // The taken name carries a level suffix. Number 01 must count as used whatever follows it, so
    // the new log goes to 02.
    WriteFile("logs/2026_03_07/run_09_05_03-01=W.log", "earlier warning\r\n");
    {
        KLogFile log;
        ASSERT_EQ(log.InitialLogFile("logs", "run", 1 << 20), 1);
        log.LogRecord(LOG_WARNING, "now");
    }  // the destructor finishes the file
    EXPECT_EQ(ReadFile("logs/2026_03_07/run_09_05_03.log"), "earlier run\r\n");
    EXPECT_EQ(ReadFile("logs/2026_03_07/run_09_05_03-01=W.log"), "earlier warning\r\n");
    EXPECT_EQ(DayFiles().size(), 3u);
    EXPECT_TRUE(Exists("logs/2026_03_07/run_09_05_03-02=W.log"));
}

TEST_F(LogFile, RollsOverPastTheLimit) {
    KLogFile log;
    // An empty folder name puts the day folder directly under the test root.
    ASSERT_EQ(log.InitialLogFile("", "big", 60), 1);
    for (int i = 0; i < 5; ++i) log.LogRecordVar(LOG_INFO, "line %d with some padding", i);
    log.FinishLogFile();
    // Each line is about 50 bytes: a file takes two lines before it passes 60.
    EXPECT_EQ(DayFiles("2026_03_07"),
              (std::vector<std::string>{"big_09_05_03-01.log", "big_09_05_03-02.log", "big_09_05_03.log"}));
    EXPECT_NE(ReadFile("2026_03_07/big_09_05_03.log").find("line 1"), std::string::npos);
    EXPECT_NE(ReadFile("2026_03_07/big_09_05_03-02.log").find("line 4"), std::string::npos);
}

TEST_F(LogFile, LongTextIsCutToTheLineBuffer) {
    KLogFile log;
    ASSERT_EQ(log.InitialLogFile("logs", "long", 1 << 20), 1);
    log.LogRecord(LOG_ERROR, std::string(5000, 'x').c_str());
    log.FinishLogFile();
    const std::string body = ReadFile("logs/2026_03_07/long_09_05_03=E.log");
    EXPECT_EQ(body.size(), 2046u);  // 2044 bytes of header and text, then CR LF
    // The cut takes away text, not the line end, so a later line would still start on its own row.
    EXPECT_EQ(body.substr(body.size() - 3), "x\r\n");
}

TEST_F(LogFile, RefusedSettings) {
    KLogFile log;
    // A percent sign in the name is refused. The calls below do the same for null pointers, a zero
    // limit, a 61-character folder and a 64-character name.
    EXPECT_EQ(log.InitialLogFile("logs", "a%sb", 100), 0);
    EXPECT_EQ(log.InitialLogFile(nullptr, "a", 100), 0);
    EXPECT_EQ(log.InitialLogFile("logs", nullptr, 100), 0);
    EXPECT_EQ(log.InitialLogFile("logs", "a", 0), 0);
    EXPECT_EQ(log.InitialLogFile(std::string(61, 'f').c_str(), "a", 100), 0);
    EXPECT_EQ(log.InitialLogFile("logs", std::string(64, 'n').c_str(), 100), 0);
    EXPECT_EQ(log.InitialLogFile("\\..\\escape", "a", 100), 1);  // the folder is refused
    log.LogRecord(LOG_INFO, "dropped");  // cannot open: silently lost
    log.FinishLogFile();
    // The ".." would have led to a sibling of the root, so the check looks there and not inside
    // the root.
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape"));
    // An idle log records nothing.
    KLogFile idle;
    idle.LogRecord(LOG_INFO, "x");
    EXPECT_EQ(idle.FinishLogFile(), 0);
}

// Lines that a full disk refuses are told of once on standard error, not
// lost silently and not once a line.  The child may write 300 bytes a file.
TEST_F(LogFile, LinesTheDiskRefusesAreToldOfOnce) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The size limit and the redirected standard error belong to a whole process, so a child takes
    // them on. It inherits the fixed clock and the test folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        // The default action of SIGXFSZ ends the process. When it is ignored, the write fails with
        // EFBIG and the logger gets to handle the error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300, 300};
        // _exit leaves without running the fixture's TearDown or the test framework's exit code in
        // the child. Codes 90 and 91 tell the parent which step failed.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        KLogFile log;
        if (!log.InitialLogFile("logs", "client", 1 << 20)) ::_exit(91);
        // Each line takes 129 bytes, so two fit in 300 (258) and the third does not. Several
        // refused lines follow, and together they may cause one message only.
        for (int i = 0; i < 10; ++i) log.LogRecord(LOG_INFO, std::string(100, 'a' + i).c_str());
        log.FinishLogFile();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string err;
    char buf[512];
    // The read ends only when every write end is closed, so the parent has closed its own copy
    // first. Draining the pipe before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    size_t told = 0;
    for (size_t at = err.find("could not be written"); at != std::string::npos;
         at = err.find("could not be written", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << err;
    // This is the system's text for EFBIG, so the message must pass on the real cause.
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    // The lines before the limit are there.
    const auto files = DayFiles();
    // A failed write must not make the logger start further files.
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(root / "logs/2026_03_07" / files[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(std::string(100, 'a')), std::string::npos);
}

TEST_F(LogFile, StateNotice) {
    KLogFile log;
    ASSERT_EQ(log.InitialLogFile("logs", "ui%", 100), 0);
    // The refused name above leaves the object usable, and a valid call afterwards succeeds.
    ASSERT_EQ(log.InitialLogFile("logs", "ui", 1000), 1);
    log.StateNotifyUi();
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    log.LogRecord(LOG_ERROR, "e");
    log.LogRecord(LOG_ATTENTION, "a");
    // The notice works while the log file is still open, and both levels share one box with a line
    // for each.
    log.StateNotifyUi();
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "------------! ATTENTION !-------------\n\nThere's ERROR in <ui> LOG!\n"
              "There's ATTENTION in <ui> LOG!\n--------------------------------------");
}
