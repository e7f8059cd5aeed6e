// The file-system services the engine's file layer reaches through the
// platform layer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MachineInfo.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// gtest makes a new fixture object for each test, so each starts in a scratch folder of its own
// and the same file names can be used again without clashing. SetUp ends the test before its body
// when that folder could not be made.
class FileSystem : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.IsValid()); }
    std::string At(const std::string& rel) const { return scratch.Path() + "/" + rel; }
    // Binary mode keeps "\r\n" byte for byte. An existing file is emptied first, and the temporary
    // stream closes at the end of the statement, so the bytes can be read back by the next call.
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    plat::ScratchFolder scratch{"filesystem"};
};

TEST_F(FileSystem, ExistenceKindsAndSizes) {
    Write(At("file.txt"), "12345");
    fs::create_directory(At("folder"));
    fs::create_symlink(At("nowhere"), At("dangling"));
    struct Case {
        const char* rel;
        bool exists, folder, fileNotFolder;
    } const cases[] = {
        {"file.txt", true, false, true},
        {"folder", true, true, false},
        {"dangling", true, false, false},  // a link to nothing is there, but no file
        {"missing", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        EXPECT_EQ(plat::PathExists(At(c.rel)), c.exists);
        EXPECT_EQ(plat::IsFolder(At(c.rel)), c.folder);
        EXPECT_EQ(plat::IsFileNotFolder(At(c.rel)), c.fileNotFolder);
    }
    EXPECT_FALSE(plat::PathExists(""));
    EXPECT_FALSE(plat::IsFileNotFolder(""));

    std::FILE* f = std::fopen(At("file.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(plat::OpenFileSize(f), 5);
    EXPECT_FALSE(plat::IsOpenFileFolder(f));
    std::fclose(f);
    std::FILE* d = std::fopen(At("folder").c_str(), "rb");  // opening a folder for reading works on Linux
    if (d) {
        EXPECT_TRUE(plat::IsOpenFileFolder(d));
        std::fclose(d);
    }
    // A null stream counts as a folder of size -1, so neither answer can be taken for that of a
    // readable file; a size of 0 would look like an empty one.
    EXPECT_TRUE(plat::IsOpenFileFolder(nullptr));
    EXPECT_EQ(plat::OpenFileSize(nullptr), -1);
}

TEST_F(FileSystem, ListingsAndTheirStamp) {
    fs::create_directory(At("dir"));
    plat::FolderStamp before;
    ASSERT_TRUE(plat::IsFolder(At("dir"), &before));
    // Stamps have a coarse grain on some file systems: wait until a change
    // shows, within a bounded number of tries.
    plat::FolderStamp after = before;
    // At most 200 tries of 10 ms, so about two seconds of waiting. The file is removed and made
    // anew each time because writing into an existing file changes no entry of the folder, and so
    // would not move the folder's own time. On the first pass there is nothing to remove, which
    // fs::remove answers with false and no exception.
    for (int i = 0; i < 200 && after == before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fs::remove(At("dir/Added.TXT"));
        Write(At("dir/Added.TXT"), "x");
        ASSERT_TRUE(plat::IsFolder(At("dir"), &after));
    }
    EXPECT_NE(after, before);
    // A listing comes in no promised order, hence the sort. The entries "." and ".." are part of
    // it, and the case of "Added.TXT" is kept.
    std::vector<std::string> names = plat::ListFolder(At("dir"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Added.TXT"}));
    EXPECT_TRUE(plat::ListFolder(At("missing")).empty());
}

TEST_F(FileSystem, RemoveRenameMakeFolder) {
    Write(At("a"), "A");
    Write(At("b"), "B");
    // After the refusal both sides are checked: the source still has its name and the target still
    // its own text.
    EXPECT_FALSE(plat::RenameNoReplace(At("a"), At("b")));  // never replaces
    EXPECT_TRUE(plat::PathExists(At("a")));
    std::ifstream b(At("b"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "B");
    EXPECT_TRUE(plat::RenameNoReplace(At("a"), At("c")));
    EXPECT_FALSE(plat::PathExists(At("a")));
    EXPECT_TRUE(plat::IsFileNotFolder(At("c")));
    EXPECT_FALSE(plat::RenameNoReplace(At("missing"), At("d")));
    Write(At("e"), "E");
    EXPECT_TRUE(plat::RenameReplacing(At("e"), At("b")));  // replaces
    EXPECT_FALSE(plat::PathExists(At("e")));
    // A second stream is needed: `b` is still open on the file that held this name before the
    // rename, and would never show the new text.
    std::ifstream replaced(At("b"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), "E");
    EXPECT_FALSE(plat::RenameReplacing(At("missing"), At("b")));

    EXPECT_TRUE(plat::RemoveFile(At("c")));
    EXPECT_FALSE(plat::RemoveFile(At("c")));
    EXPECT_FALSE(plat::RemoveFile(""));

    EXPECT_TRUE(plat::MakeFolder(At("new")));
    EXPECT_TRUE(plat::IsFolder(At("new")));
    EXPECT_FALSE(plat::MakeFolder(At("new")));            // there already
    EXPECT_FALSE(plat::MakeFolder(At("no/such/parent")));  // one level at a time
    EXPECT_FALSE(plat::RemoveFile(At("new")));             // folders are not files

    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow. The comparison uses the canonical path because the system reports the working folder
    // with links resolved, while the scratch path may contain some.
    const fs::path saved = fs::current_path();
    fs::current_path(At("new"));
    EXPECT_EQ(fs::path(plat::WorkingFolder()), fs::canonical(At("new")));
    fs::current_path(saved);
}

// Opens the name afresh on each call and reads through that one open file, so a rename over the
// name during the read cannot mix two files. A file that cannot be opened gives an empty string,
// just as an empty file does.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything in the folder but the given names.
std::vector<std::string> Others(const std::string& folder, std::vector<std::string> keep) {
    // The iterator leaves out "." and ".." but not hidden names, so a temporary left under any
    // name is found. The callers compare the result with an empty list, which makes a failure
    // print the names left over.
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
    }
    return others;
}

// Each step of a save is made to fail in turn with an error of its own. The result must name that
// step and that error, the old text must be untouched, and no temporary may stay behind, even when
// only the final rename failed.
TEST_F(FileSystem, ReplacingWholeLeavesTheOldFileUntilEveryStepSucceeded) {
    const std::string old = "[Main]\r\nKeys=F1,F2\r\n";
    const std::string fresh(20000, 'n');
    struct Case {
        plat::WriteStep step;
        int error;
    } const cases[] = {
        {plat::WriteStep::Create, EACCES}, {plat::WriteStep::Write, ENOSPC}, {plat::WriteStep::Sync, EIO},
        {plat::WriteStep::Close, ENOSPC},  {plat::WriteStep::Rename, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        Write(At("uiconfig.ini"), old);
        // The failure is armed for a single save and disarmed before the checks, so that it
        // reaches neither the next round nor the save below that must succeed.
        plat::InjectWriteFailureForTests(c.step, c.error);
        const plat::WriteResult r = plat::ReplaceFileWhole(At("uiconfig.ini"), fresh.data(), fresh.size());
        plat::InjectWriteFailureForTests(plat::WriteStep::None, 0);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.failed, c.step);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(ReadAll(At("uiconfig.ini")), old);
        EXPECT_EQ(Others(scratch.Path(), {"uiconfig.ini"}), std::vector<std::string>{});
    }
    // With nothing failing the new bytes are there, and nothing beside them.
    const plat::WriteResult r = plat::ReplaceFileWhole(At("uiconfig.ini"), fresh.data(), fresh.size());
    EXPECT_TRUE(r);
    EXPECT_EQ(ReadAll(At("uiconfig.ini")), fresh);
    EXPECT_EQ(Others(scratch.Path(), {"uiconfig.ini"}), std::vector<std::string>{});
    // A file that was not there is made; an empty one too.
    EXPECT_TRUE(plat::ReplaceFileWhole(At("new.ini"), nullptr, 0));
    EXPECT_TRUE(fs::is_regular_file(At("new.ini")));
    EXPECT_EQ(fs::file_size(At("new.ini")), 0u);
    // A missing folder fails at the first step.
    EXPECT_EQ(plat::ReplaceFileWhole(At("no/such/file.ini"), "x", 1).failed, plat::WriteStep::Create);
}

// The temporary a save of this process would take, numbered from 0.
std::string TemporaryOf(const std::string& path, pid_t pid, int number) {
    // For "/x/a.ini", process 123 and number 0 this gives "/x/a.ini.123-0.tmp". The form has to
    // match the names the saving code takes: if that changed alone, the links planted below would
    // lie off the save's path and their test would pass without testing anything.
    return path + "." + std::to_string(pid) + "-" + std::to_string(number) + ".tmp";
}

TEST_F(FileSystem, ReplacingWholeGoesAroundWhatATemporaryNameHolds) {
    // Links planted where this process's temporaries go (the saves it made
    // so far are fewer) are neither written through nor stop the save; a
    // temporary of an older kind is left alone.
    Write(At("victim"), "keep me");
    // Covers numbers 0 to 47. In this file's order the test before makes eight saves (five with a
    // failure, two that succeed, one into a missing folder), so at one number a save the next one
    // still falls on a planted link.
    for (int number = 0; number < 48; ++number)
        fs::create_symlink(At("victim"), TemporaryOf(At("other.ini"), ::getpid(), number));
    Write(At("other.ini.tmp"), "half a file from a killed save");
    EXPECT_TRUE(plat::ReplaceFileWhole(At("other.ini"), "data", 4));
    EXPECT_EQ(ReadAll(At("victim")), "keep me");
    EXPECT_EQ(ReadAll(At("other.ini")), "data");
    // symlink_status looks at the entry itself. With fs::status, a planted link renamed into place
    // would pass for the regular file it points to.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(At("other.ini"))));
    EXPECT_EQ(ReadAll(At("other.ini.tmp")), "half a file from a killed save");
}

TEST_F(FileSystem, TwoProgramsSavingOneFileAtOnceEachSaveWhole) {
    // Three programs save their own settings into one file as fast as they
    // can: every save is reported done, and the file is always one of them
    // whole, never a mix nor a part.
    constexpr int kPrograms = 3, kSaves = 40;
    // Length and letter both depend on the program: 9000 times 'a', 10000 times 'b', 11000 times
    // 'c'. A shortened file or a mix of two therefore equals none of the three.
    const auto content = [](int program) {
        return std::string(static_cast<size_t>(9000 + 1000 * program), static_cast<char>('a' + program));
    };
    Write(At("uicommon.ini"), content(0));
    std::vector<pid_t> children;
    for (int program = 0; program < kPrograms; ++program) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on every path, so it never returns into gtest and runs no
        // fixture destructor on the folder it shares with the parent and the other children.
        if (child == 0) {
            const std::string mine = content(program);
            // The count goes back as the exit status, which holds only eight bits: 256 failures
            // would read as 0, hence the cap at 100. With 40 saves it stays at 40 or below.
            int failed = 0;
            for (int save = 0; save < kSaves; ++save)
                if (!plat::ReplaceFileWhole(At("uicommon.ini"), mine.data(), mine.size())) ++failed;
            ::_exit(std::min(failed, 100));
        }
        children.push_back(child);
    }
    std::vector<std::string> seen;
    // Only reads here and compares later, so that the looks follow each other quickly while the
    // children are saving, and a failed comparison cannot end the test before they have been
    // waited for.
    for (int look = 0; look < 200; ++look) seen.push_back(ReadAll(At("uicommon.ini")));
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves reported failed";
    }
    // One more look once all the children have ended. Which program saved last is not fixed, so
    // any of the three contents will do.
    seen.push_back(ReadAll(At("uicommon.ini")));
    for (const std::string& text : seen) {
        bool whole = false;
        for (int program = 0; program < kPrograms; ++program) whole = whole || text == content(program);
        // Tells the size and the first eight characters instead of printing thousands of equal
        // letters.
        ASSERT_TRUE(whole) << text.size() << " bytes, starting " << text.substr(0, 8);
    }
    EXPECT_EQ(Others(scratch.Path(), {"uicommon.ini"}), std::vector<std::string>{});
}

// By default the new file takes over the mode of the one it replaces, here 0640. With the last
// argument true it gets 0600, whatever the old file allowed.
TEST_F(FileSystem, ReplacingWholeSetsTheModeAskedFor) {
    const auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::mask; };
    Write(At("shared.ini"), "x");
    fs::permissions(At("shared.ini"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(plat::ReplaceFileWhole(At("shared.ini"), "y", 1));
    EXPECT_EQ(mode(At("shared.ini")), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(plat::ReplaceFileWhole(At("shared.ini"), "z", 1, true));
    EXPECT_EQ(mode(At("shared.ini")), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileSystem, ReplacingWholeOnAFileSizeLimitKeepsTheOldFile) {
    // A real failing write: the child may write no more than 4 KiB a file,
    // and is told so by an error rather than ended by the signal.
    const std::string old(1000, 'o');
    Write(At("big.ini"), old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would end the child at the limit. Ignored, it lets the write fail
        // with EFBIG, which the save can then report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit alike, for the whole process. That is why a child does it: without
        // privileges a lowered hard limit cannot be raised again, and the later tests need to
        // write larger files.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
        // 64 KiB is sixteen times the limit, so the save cannot fit however its writes are
        // divided; the first 4096 bytes may still go through before one fails.
        const std::string fresh(64 * 1024, 'n');
        // The result is packed into the exit status: 0 for a save that succeeded, otherwise ten
        // times the failed step, plus 1 when the error was EFBIG. The 90 above means that the
        // limit itself could not be set.
        const plat::WriteResult r = plat::ReplaceFileWhole(At("big.ini"), fresh.data(), fresh.size());
        ::_exit(r ? 0 : 10 * static_cast<int>(r.failed) + (r.error == EFBIG ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10 * static_cast<int>(plat::WriteStep::Write) + 1);
    EXPECT_EQ(ReadAll(At("big.ini")), old);
    EXPECT_EQ(Others(scratch.Path(), {"big.ini"}), std::vector<std::string>{});
}

TEST_F(FileSystem, LeftoverTemporariesGoWithoutFollowingLinks) {
    // A process that has ended: what it left goes.  This one still runs:
    // its saves under way stay.
    const pid_t ended = ::fork();
    // The child must be waited for, not merely have ended: until then it remains as a zombie and
    // its process id still exists, so its temporaries could pass for those of a running program.
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const pid_t running = ::getpid();

    fs::create_directories(At("user/player/deeper"));
    fs::create_directories(At("elsewhere"));
    // One leftover directly in "user", one a folder below it, and one in the scratch folder
    // itself, which only the second call, with depth 0, reaches.
    const std::vector<std::string> gone = {
        TemporaryOf(At("user/a.ini"), ended, 0),
        TemporaryOf(At("user/player/uiconfig.ini"), ended, 7),
        TemporaryOf(At("config.ini"), ended, 2),
    };
    const std::vector<std::string> kept = {
        TemporaryOf(At("user/player/deeper/x.ini"), ended, 0),  // deeper than asked
        TemporaryOf(At("user/b.ini"), running, 3),              // a save under way
        At("user/notes.tmp"), At("user/c.ini.tmp"), At("user/d.ini.x-1.tmp"), At("user/e.ini.1-.tmp"),
        At("user/.1-1.tmp"),  At("user/keep.ini"),  At("user/player/uiconfig.ini"),
        At("elsewhere/far.1-1.tmp"),
    };
    for (const auto* list : {&gone, &kept})
        for (const std::string& path : *list) Write(path, "x");
    // Leads from a searched folder into "elsewhere". Following it would bring the search to
    // far.1-1.tmp, which has to stay.
    fs::create_symlink(At("elsewhere"), At("user/linked"));
    const std::string link = TemporaryOf(At("user/link.ini"), ended, 0);
    // This link bears the name of a true leftover of the ended process, yet neither it nor its
    // target may go: only regular files count as temporaries.
    fs::create_symlink(At("elsewhere/far.1-1.tmp"), link);
    plat::RemoveLeftoverTemporaries(At("user"));
    // Depth 0 looks at the entries of the scratch folder alone and goes into none of its
    // subfolders.
    plat::RemoveLeftoverTemporaries(scratch.Path(), 0);
    for (const std::string& path : gone) EXPECT_FALSE(plat::PathExists(path)) << path;
    for (const std::string& path : kept) EXPECT_TRUE(plat::PathExists(path)) << path;
    // PathExists is true for the link itself, even one pointing nowhere; that the target survived
    // is checked through `kept`.
    EXPECT_TRUE(plat::PathExists(link));
}

TEST_F(FileSystem, PrivateFolders) {
    // Reads the mode of the entry itself, so a link standing in for the folder could not answer
    // with its target's mode.
    const auto mode = [](const std::string& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; };

    EXPECT_TRUE(plat::MakePrivateFolder(At("private")));
    EXPECT_EQ(mode(At("private")), fs::perms::owner_all);
    // A folder already there is a failure even when it is private, so true means that this very
    // call made it.
    EXPECT_FALSE(plat::MakePrivateFolder(At("private")));
    EXPECT_FALSE(plat::MakePrivateFolder(At("missing/child")));

    // An existing folder is narrowed; a link in its place, a file or nothing is not.
    fs::create_directory(At("open"));
    // Mode 0755, set outright so that the umask of whoever runs the tests does not matter.
    fs::permissions(At("open"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    EXPECT_TRUE(plat::SetPrivateFolderMode(At("open")));
    EXPECT_EQ(mode(At("open")), fs::perms::owner_all);
    fs::create_directory(At("shared"));
    fs::permissions(At("shared"), fs::perms::all);
    fs::create_directory_symlink(At("shared"), At("shared-link"));
    EXPECT_FALSE(plat::SetPrivateFolderMode(At("shared-link")));
    // The folder behind the link still has mode 0777: the call was refused without changing the
    // target first.
    EXPECT_EQ(mode(At("shared")), fs::perms::all);
    Write(At("old.ini"), "[Key]");
    EXPECT_FALSE(plat::SetPrivateFolderMode(At("old.ini")));
    EXPECT_FALSE(plat::SetPrivateFolderMode(At("absent")));
}

// Both calls take a root to put before the system's paths, so a small tree of files stands in for
// the machine and the result does not depend on the hardware running the test.
TEST_F(FileSystem, MachineInfoUnderAFakeRoot) {
    fs::create_directories(At("sys/block/sda/device"));
    // The spaces and the line end around the serial must be trimmed: "  SER123 \n" is expected
    // back as "SER123".
    Write(At("sys/block/sda/device/serial"), "  SER123 \n");
    Write(At("sys/block/sda/device/model"), "Disk\n");
    // A loop device is no fixed drive. It gets a serial too, so that it is left out for its kind
    // and not for lack of data.
    fs::create_directories(At("sys/block/loop0/device"));
    Write(At("sys/block/loop0/device/serial"), "LOOP\n");
    fs::create_directories(At("sys/class/net/eth0/device"));
    Write(At("sys/class/net/eth0/address"), "00:11:22:33:44:55\n");
    Write(At("sys/class/net/eth0/ifindex"), "2\n");
    const auto drives = plat::FixedDrives(scratch.Path());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].serial, "SER123");
    EXPECT_EQ(drives[0].model, "Disk");
    const auto adapters = plat::AdapterAddresses(scratch.Path());
    ASSERT_EQ(adapters.size(), 1u);
    // The six pairs of hex digits become six bytes in the order written, without the line end.
    EXPECT_EQ(adapters[0], (std::array<uint8_t, 6>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_TRUE(plat::FixedDrives(At("missing")).empty());
}

// Emptying a folder takes its regular files only: a link is removed neither
// itself nor through it, whether it sits in the folder or in its place.
TEST_F(FileSystem, DeletingRegularFilesFollowsNoLinks) {
    fs::create_directories(At("box/sub"));
    fs::create_directory(At("outside"));
    Write(At("box/a.dat"), "a");
    Write(At("box/.hidden"), "h");
    Write(At("box/sub/kept.dat"), "k");
    Write(At("outside/target.dat"), "t");
    fs::create_symlink(At("outside/target.dat"), At("box/link.dat"));
    fs::create_symlink(At("outside"), At("box/linked-folder"));
    fs::create_symlink(At("outside"), At("alias"));

    EXPECT_FALSE(plat::DeleteRegularFilesIn(At("alias")));
    // A slash at the end makes the system resolve the link before the folder is opened, so a
    // refusal to follow a link as the last part of a path would not be enough by itself. This form
    // needs its own check.
    EXPECT_FALSE(plat::DeleteRegularFilesIn(At("alias/")));
    EXPECT_TRUE(fs::exists(At("outside/target.dat")));

    // On a real folder the slash does no harm. The call succeeds although it leaves the subfolder
    // and both links where they are, so true does not mean that the folder is now empty.
    EXPECT_TRUE(plat::DeleteRegularFilesIn(At("box/")));
    EXPECT_FALSE(fs::exists(At("box/a.dat")));
    EXPECT_FALSE(fs::exists(At("box/.hidden")));
    EXPECT_TRUE(fs::is_symlink(At("box/link.dat")));
    EXPECT_TRUE(fs::is_symlink(At("box/linked-folder")));
    EXPECT_TRUE(fs::exists(At("box/sub/kept.dat")));
    EXPECT_TRUE(fs::exists(At("outside/target.dat")));
    EXPECT_FALSE(plat::DeleteRegularFilesIn(At("missing")));

    // RemoveEmptyFolder never clears a folder itself: the subfolder and the two links left above
    // have to go first.
    EXPECT_FALSE(plat::RemoveEmptyFolder(At("box")));  // not empty yet
    fs::remove_all(At("box/sub"));
    fs::remove(At("box/link.dat"));
    fs::remove(At("box/linked-folder"));
    EXPECT_TRUE(plat::RemoveEmptyFolder(At("box")));
    EXPECT_FALSE(fs::exists(At("box")));
}

// The runtime folder is used only when nobody else can reach into it.
TEST_F(FileSystem, RuntimeFolderOnlyWhenPrivate) {
    fs::create_directory(At("private"));
    // `replace` sets exactly mode 0700, whatever the umask gave the new folder.
    fs::permissions(At("private"), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(At("shared"));
    // Mode 0750: others get nothing, but the group can read and enter, and that alone rules the
    // folder out.
    fs::permissions(At("shared"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    // Points to the folder that is accepted under its own name, so the refusal can only be due to
    // the link.
    fs::create_directory_symlink(At("private"), At("alias"));
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer getenv gave. Below, `before` is only tested
    // for null and its text is no longer read.
    const std::string saved = before ? before : "";
    struct Case {
        std::string folder;
        bool used;
    } const cases[] = {
        {At("private"), true}, {At("shared"), false}, {At("alias"), false}, {At("missing"), false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ::setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        // A folder that may not be used gives an empty string. EXPECT, unlike ASSERT, goes on
        // after a failure, so the variable is restored in any case.
        EXPECT_EQ(plat::UserRuntimeFolder(), c.used ? c.folder : std::string());
        EXPECT_EQ(plat::IsPrivateFolder(c.folder), c.used);
    }
    // A variable that was not set is removed again, since set to an empty text is not the same as
    // unset.
    if (before)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
