/*
 * Runs the desktop functions of the platform layer against real files and small shell scripts that
 * stand in for the desktop's programs. The folder tests fill src and dst in a scratch folder, call
 * the function and compare both its count and the files left behind. The opener and dialog tests
 * put a script on PATH, switch to the real backend and read back the arguments the script wrote
 * down. Environment and backend belong to the whole process, so the tests that change variables
 * restore them, and those that use the real backend end on the null one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty src and dst below root, so nothing carries over from one test to
// the next.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own, removed after the test.
        scratch = std::make_unique<plat::ScratchFolder>("desktop");
        ASSERT_TRUE(scratch->IsValid());
        root = scratch->Path();
        fs::create_directories(root / "src");
        fs::create_directories(root / "dst");
    }
    void TearDown() override { scratch.reset(); }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string Read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Sets times in the past by whole seconds, so which file is older doesn't depend on how
    // quickly the test wrote them.
    static void SetTime(const fs::path& p, int secondsAgo) {
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
    std::string S(const char* sub) const { return (root / sub).string(); }
    std::unique_ptr<plat::ScratchFolder> scratch;
    fs::path root;
};

TEST_F(Folders, UpdateCopiesMissingAndChangedFilesOnly) {
    Write(root / "src/new.txt", "new");
    Write(root / "src/same.txt", "source");
    Write(root / "dst/same.txt", "target");
    Write(root / "src/older.txt", "fresh");
    Write(root / "dst/older.txt", "stale");
    Write(root / "src/newer.txt", "source wins");
    Write(root / "dst/newer.txt", "target is newer");
    Write(root / "src/Mixed.INI", "case");
    Write(root / "dst/mixed.ini", "other case");
    SetTime(root / "src/same.txt", 100);
    // The time is read back from the source file and not set by a second SetTime call, which would
    // take a later now() and make the two files differ.
    fs::last_write_time(root / "dst/same.txt", fs::last_write_time(root / "src/same.txt"));
    SetTime(root / "dst/older.txt", 1000);
    SetTime(root / "src/newer.txt", 1000);
    SetTime(root / "src/Mixed.INI", 50);
    // Read-only on purpose: this file is not copied, yet it must be writable after the update.
    fs::permissions(root / "dst/same.txt", fs::perms::owner_read);

    // The four are new.txt, which is missing in dst, older.txt and newer.txt, whose times differ
    // in either direction, and Mixed.INI, which matches mixed.ini without regard to case. A
    // differing time is enough, so a newer target is overwritten as well.
    EXPECT_EQ(plat::UpdateFolderFiles(S("src"), S("dst")), 4);
    EXPECT_EQ(Read(root / "dst/new.txt"), "new");
    EXPECT_EQ(Read(root / "dst/same.txt"), "target");  // same time: left alone
    EXPECT_EQ(Read(root / "dst/older.txt"), "fresh");
    EXPECT_EQ(Read(root / "dst/newer.txt"), "source wins");
    EXPECT_EQ(Read(root / "dst/mixed.ini"), "case");  // the target's own spelling
    EXPECT_FALSE(fs::exists(root / "dst/Mixed.INI"));
    // The copies carry the source's time, so a second run copies nothing.
    EXPECT_EQ(fs::last_write_time(root / "dst/newer.txt"), fs::last_write_time(root / "src/newer.txt"));
    EXPECT_EQ(plat::UpdateFolderFiles(S("src"), S("dst")), 0);
    // Every target file ends up writable.
    EXPECT_NE(fs::status(root / "dst/same.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    // No temporary files are left behind.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(root / "dst")) entries += e.is_regular_file();
    // new, same, older, newer and mixed.ini; a leftover temporary file or a second spelling of
    // mixed.ini would make it more.
    EXPECT_EQ(entries, 5);
}

TEST_F(Folders, UpdateStaysInsideTheTwoFoldersAndFollowsNoLinks) {
    fs::create_directories(root / "outside");
    Write(root / "outside/secret.txt", "secret");
    Write(root / "outside/victim.txt", "untouched");
    fs::create_symlink(root / "outside/secret.txt", root / "src/link.txt");
    fs::create_directories(root / "src/sub");
    Write(root / "src/sub/deep.txt", "deep");
    Write(root / "src/victim.txt", "payload");
    fs::create_symlink(root / "outside/victim.txt", root / "dst/victim.txt");
    Write(root / "src/dir.txt", "file");
    fs::create_directories(root / "dst/dir.txt");

    // Only victim.txt is copied. link.txt is a symbolic link, sub is a folder and is not entered,
    // and dir.txt meets a folder of that name in dst, which stays.
    EXPECT_EQ(plat::UpdateFolderFiles(S("src"), S("dst")), 1);
    // symlink_status examines the link itself. A plain exists(path) follows links and would also
    // report false for one whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "dst/link.txt")));
    EXPECT_FALSE(fs::exists(root / "dst/sub"));
    // The link in the target was replaced by the file, not written through.
    EXPECT_FALSE(fs::is_symlink(root / "dst/victim.txt"));
    EXPECT_EQ(Read(root / "dst/victim.txt"), "payload");
    EXPECT_EQ(Read(root / "outside/victim.txt"), "untouched");
    EXPECT_TRUE(fs::is_directory(root / "dst/dir.txt"));

    // Missing folders do nothing.
    EXPECT_EQ(plat::UpdateFolderFiles(S("nowhere"), S("dst")), 0);
    EXPECT_EQ(plat::UpdateFolderFiles(S("src"), S("nowhere")), 0);
}

TEST_F(Folders, DeleteRemovesFilesWithoutNamesakes) {
    Write(root / "dst/keep.txt", "whatever");
    Write(root / "src/KEEP.txt", "different content");
    Write(root / "dst/drop.txt", "x");
    fs::create_directories(root / "dst/folder");
    fs::create_directories(root / "outside");
    Write(root / "outside/target.txt", "kept");
    fs::create_symlink(root / "outside/target.txt", root / "dst/link.txt");

    // The two are drop.txt and the link. keep.txt stays because KEEP.txt matches it without regard
    // to case, and the differing content plays no part; folders are not removed.
    EXPECT_EQ(plat::DeleteFilesMissingFrom(S("dst"), S("src")), 2);
    EXPECT_TRUE(fs::exists(root / "dst/keep.txt"));
    EXPECT_FALSE(fs::exists(root / "dst/drop.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "dst/link.txt")));
    // Deleting the link must leave the file it points to.
    EXPECT_EQ(Read(root / "outside/target.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(root / "dst/folder"));
    EXPECT_EQ(plat::DeleteFilesMissingFrom(S("nowhere"), S("src")), 0);
}

TEST(DesktopFolder, FromTheDesktopVariableElseTheHomeFolder) {
    // Keeps the variables' values to put back at the end. had tells an unset variable from an
    // empty one, so the restore can unset it again. The value is copied into a string because the
    // pointer from getenv may not survive a later setenv.
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    } saved[] = {{"XDG_DESKTOP_DIR", false, {}}, {"HOME", false, {}}};
    for (Saved& s : saved)
        if (const char* v = std::getenv(s.name)) s.had = true, s.value = v;
    // An empty XDG_DESKTOP_DIR counts as unset and falls back to Desktop below HOME. With HOME
    // empty or unset too, the result is an empty string and not "/Desktop".
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    } const cases[] = {
        {"/data/Bureau", "/home/player", "/data/Bureau"},
        {"", "/home/player", "/home/player/Desktop"},
        {nullptr, "/home/player", "/home/player/Desktop"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_DESKTOP_DIR", c.xdg, 1) : ::unsetenv("XDG_DESKTOP_DIR");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(plat::UserDesktopFolder(), c.expected) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
    for (const Saved& s : saved) s.had ? ::setenv(s.name, s.value.c_str(), 1) : ::unsetenv(s.name);
}

TEST(OpenUrl, OnlyWebAddressesAndTheNullBackendRecords) {
    plat::SetBackend(plat::Backend::Null);
    // Drops addresses recorded earlier in the process, so the comparison at the end sees only
    // those opened here.
    plat::null::TakeOpenedUrls();
    struct Case {
        const char* url;
        plat::OpenUrlResult result;
    } cases[] = {
        {"http://example.invalid/register", plat::OpenUrlResult::Started},
        {"HTTPS://example.invalid/a?b=c&d=e", plat::OpenUrlResult::Started},
        {"file:///etc/passwd", plat::OpenUrlResult::Refused},
        {"javascript:alert(1)", plat::OpenUrlResult::Refused},
        {"--help", plat::OpenUrlResult::Refused},
        {"http://", plat::OpenUrlResult::Refused},
        {"http://a\nb", plat::OpenUrlResult::Refused},
        {"", plat::OpenUrlResult::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::OpenUrl(c.url), c.result) << c.url;
    // Refused addresses leave no record; the accepted ones come back unchanged and in the order of
    // the calls.
    EXPECT_EQ(plat::null::TakeOpenedUrls(),
              (std::vector<std::string>{"http://example.invalid/register", "HTTPS://example.invalid/a?b=c&d=e"}));
}

TEST_F(Folders, OpenUrlStartsTheOpenerWithoutAShell) {
    // A stand-in opener that writes its arguments to a file.
    fs::create_directories(root / "bin");
    const fs::path out = root / "args.txt";
    const fs::path script = root / "bin/xdg-open";
    // The script writes to a .tmp name and then renames it, so the wait below can't see a
    // half-written args.txt. It calls /bin/mv by its full path because PATH will hold only the
    // scratch bin folder. The argument count goes first, then each argument, all ended by '|'.
    Write(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out.string() + ".tmp'\n/bin/mv '" + out.string() +
                      ".tmp' '" + out.string() + "'\n");
    // A file written through a stream isn't executable; without this the script couldn't be
    // started.
    fs::permissions(script, fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // PATH is replaced, not extended, so an xdg-open installed on the machine can't be started by
    // the test.
    setenv("PATH", (root / "bin").c_str(), 1);
    plat::SetBackend(plat::Backend::Real);

    // A shell would run the touch and id commands and split the text at ';' and '&'. Arriving as
    // one argument, with no file named pwned in the working folder, shows that no shell read it.
    const std::string url = "http://example.invalid/?q=$(touch pwned);x `id` & y";
    EXPECT_EQ(plat::OpenUrl(url), plat::OpenUrlResult::Started);
    // The opener is a process of its own and may finish after OpenUrl returns, so this waits for
    // its file, for about ten seconds at most.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Read(out), "1|" + url + "|");
    EXPECT_FALSE(fs::exists("pwned"));

    // Without an opener on the path.
    setenv("PATH", (root / "nothing-here").c_str(), 1);
    EXPECT_EQ(plat::OpenUrl("http://example.invalid/"), plat::OpenUrlResult::NoOpener);

    setenv("PATH", saved.c_str(), 1);
    plat::SetBackend(plat::Backend::Null);
}

// The desktop's file dialog: a stand-in dialog program writes its arguments
// and answers with the bytes and exit code each case gives; the answer read
// back must be one absolute path without control characters.
TEST_F(Folders, FileDialogsRunTheDesktopsDialogAndReadOnlyAPathBack) {
    fs::create_directories(root / "bin");
    const fs::path args = root / "args.txt";
    const fs::path answer = root / "answer.bin";
    // Removes both programs before writing one, so just the named dialog can be found on PATH. The
    // script records its own path and arguments, prints the prepared answer and ends with the
    // given exit code.
    auto makeDialog = [&](const char* name, int exitCode) {
        fs::remove(root / "bin/zenity");
        fs::remove(root / "bin/kdialog");
        const fs::path script = root / "bin" / name;
        Write(script, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '" + args.string() + "'\n/bin/cat '" +
                          answer.string() + "'\nexit " + std::to_string(exitCode) + "\n");
        fs::permissions(script, fs::perms::owner_all);
    };
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    setenv("PATH", (root / "bin").c_str(), 1);
    plat::SetBackend(plat::Backend::Real);

    plat::FileDialogRequest request;
    request.save = true;
    // Title, file name and filter name carry shell syntax, a leading dash and a '|', to show that
    // each reaches the dialog as plain text.
    request.title = "Save $(touch pwned) `id`";
    request.folder = "/games/saves";
    request.fileName = "-rf x";
    request.filters = {{"Saves|all", "*.sav;*.bak"}, {"Any", "*"}};
    // One final line break is dropped, and bytes above 0x7F are kept. A relative path, a second
    // line, an escape character, an empty line and the two overlong paths all count as cancelled,
    // even with exit code 0. The 200000 bytes exceed what a Linux pipe holds by default, so the
    // script can't finish writing before someone reads. Exit code 5 means no dialog, although a
    // valid path was printed.
    const struct {
        std::string output;
        int exitCode;
        plat::FileDialogAnswer answer;
        const char* path;
    } cases[] = {
        {"/home/u/my save.sav\n", 0, plat::FileDialogAnswer::Chosen, "/home/u/my save.sav"},
        {"/home/u/\xc4\x91i.sav", 0, plat::FileDialogAnswer::Chosen, "/home/u/\xc4\x91i.sav"},
        {"", 1, plat::FileDialogAnswer::Cancelled, ""},
        {"relative.sav\n", 0, plat::FileDialogAnswer::Cancelled, ""},
        {"/a\n/b\n", 0, plat::FileDialogAnswer::Cancelled, ""},
        {"/a\x1b[2J\n", 0, plat::FileDialogAnswer::Cancelled, ""},
        {"\n", 0, plat::FileDialogAnswer::Cancelled, ""},
        {"/" + std::string(5000, 'x'), 0, plat::FileDialogAnswer::Cancelled, ""},
        {"/" + std::string(200000, 'x'), 0, plat::FileDialogAnswer::Cancelled, ""},
        {"/somewhere\n", 5, plat::FileDialogAnswer::NoDialog, ""},
    };
    for (const auto& c : cases) {
        Write(answer, c.output);
        makeDialog("zenity", c.exitCode);
        // A value left from before must not survive: every answer other than Chosen has to clear
        // the path.
        std::string path = "stale";
        EXPECT_EQ(plat::ShowDesktopFileDialog(request, &path), c.answer) << c.output.substr(0, 40);
        EXPECT_EQ(path, c.path) << c.output.substr(0, 40);
    }
    // The file holds the last case's run, as each run overwrites it. The '|' in "Saves|all" has
    // become a blank, because zenity separates a filter's name from its patterns with that sign,
    // and ';' between patterns has become a blank too.
    EXPECT_EQ(Read(args), (root / "bin/zenity").string() +
                              "|--file-selection|--title=Save $(touch pwned) `id`|--save|--filename=/games/saves/-rf x|"
                              "--file-filter=Saves all | *.sav *.bak|--file-filter=Any | *|");
    EXPECT_FALSE(fs::exists("pwned"));

    // kdialog when there is no zenity: an open dialog, a relative folder
    // that cannot be taken for an option.
    request.save = false;
    request.folder = "-saves";
    Write(answer, "/x/y.sav\n");
    makeDialog("kdialog", 0);
    std::string path;
    EXPECT_EQ(plat::ShowDesktopFileDialog(request, &path), plat::FileDialogAnswer::Chosen);
    EXPECT_EQ(path, "/x/y.sav");
    // The folder "-saves" arrives as "./-saves". kdialog gets one argument with a line for each
    // filter, patterns first and name after the '|'; the script's own '|' separators follow each
    // argument.
    EXPECT_EQ(Read(args), (root / "bin/kdialog").string() + "|--title|Save $(touch pwned) `id`|--getopenfilename|"
                                                            "./-saves/-rf x|*.sav *.bak|Saves all\n*|Any|");

    // Neither: no dialog.  The null backend records the request and cancels.
    fs::remove(root / "bin/kdialog");
    EXPECT_EQ(plat::ShowDesktopFileDialog(request, &path), plat::FileDialogAnswer::NoDialog);
    setenv("PATH", saved.c_str(), 1);
    plat::SetBackend(plat::Backend::Null);
    EXPECT_EQ(plat::ShowDesktopFileDialog(request, &path), plat::FileDialogAnswer::Cancelled);
    // Just one request is recorded, the call made after the switch to the null backend; the
    // earlier ones on the real backend left none.
    const auto shown = plat::null::TakeFileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].folder, "-saves");
}

}  // namespace
