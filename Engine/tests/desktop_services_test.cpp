/*
 * Runs the folder copy, file dialog and web page services against a scratch folder and a null
 * backend that records requests instead of showing them. The real backend is switched on only
 * while PATH leads to no helper programs, which forces the fallback dialog or the message box.
 * Root path, backend, PATH, fallback and message sink belong to the whole process, so a test that
 * sets one must restore it before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KFileDialog.h"
#include "engine/KFilePath.h"
#include "engine/KFolderCopy.h"
#include "engine/KWebPage.h"
#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(FolderCopy, EnginePathsReachTheGameFolders) {
    plat::ScratchFolder scratch("desktop-game");  // removed at the end
    ASSERT_TRUE(scratch.IsValid());
    const fs::path root = scratch.Path();
    fs::create_directories(root / "User" / "Backup");
    fs::create_directories(root / "User" / "Current");
    std::ofstream(root / "User/Backup/a.ini") << "a";
    std::ofstream(root / "User/Current/old.ini") << "old";
    g_SetRootPath(root.c_str());

    // The folders exist as User/Backup and User/Current, so the lower-case spelling with
    // backslashes must be matched to them and not lead to new folders.
    g_UpdateFiles("\\user\\backup\\", "\\User\\Current\\");
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    // The first folder is the one cleaned, the second the reference: old.ini has no counterpart in
    // Backup and goes, a.ini has one and stays.
    g_DeleteFiles("\\User\\Current\\", "\\user\\backup\\");
    EXPECT_FALSE(fs::exists(root / "User/Current/old.ini"));
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    // Nothing given, nothing done.
    g_UpdateFiles(nullptr, "\\User\\Current\\");
    g_DeleteFiles("", "\\user\\backup\\");
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    g_SetRootPath(nullptr);
}

TEST(FileDialog, KeepsItsTexts) {
    KFileDialog d;
    EXPECT_STREQ(d.GetFileName(), "");

    d.SetFilter("Ini files|*.ini|All files|*.*");
    const char* f = d.GetFilter();
    EXPECT_STREQ(f, "Ini files");
    // Each bar has become a zero, so a step skips one text and its terminator. "Ini files" has 9
    // characters, which puts the next text at offset 10.
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "*.ini");
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "All files");
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "*.*");
    f += std::strlen(f) + 1;
    EXPECT_EQ(*f, '\0');  // the list's second terminator

    // Overlong texts are cut to their buffers, the filter keeps both zeros.
    const std::string longText(300, 'x');
    d.SetFilter(longText.c_str());
    // 78 characters are kept, with zeros at 78 and 79. Without the second zero a reader of the
    // list would run on past its end.
    EXPECT_EQ(std::strlen(d.GetFilter()), 78u);
    EXPECT_EQ(d.GetFilter()[79], '\0');
    d.SetFileName(std::string(5000, 'n').c_str());
    EXPECT_EQ(std::strlen(d.GetFileName()), 4095u);

    d.SetFlags(0x4);
    EXPECT_EQ(d.GetFlags(), 0x4u | KFileDialog::OFN_EXPLORER);

    d.SetFilePath("plain\\folder");
    EXPECT_STREQ(d.GetFilePath(), "plain\\folder");
    g_SetRootPath("/game");
    // A leading backslash marks an engine path. It also becomes the engine's current file path, as
    // g_GetFilePath shows, which is why that path is reset afterwards.
    d.SetFilePath("\\user\\");
    char path[64];
    g_GetFilePath(path, sizeof(path));
    EXPECT_STREQ(path, "user\\");
    EXPECT_NE(std::strstr(d.GetFilePath(), "user"), nullptr);
    g_SetFilePath("\\");
    g_SetRootPath(nullptr);

    d.SetFileTitle("title");
    KFileDialog copy;
    copy = d;
    // Changing the source after the assignment shows that the copy holds its own text and not a
    // pointer into d.
    d.SetFileTitle("changed");
    EXPECT_STREQ(copy.GetFileTitleA(), "title");
    KFileDialog constructed(copy);
    EXPECT_STREQ(constructed.GetFileTitleA(), "title");
}

// The game's dialog stands in when the desktop has none; the null backend
// answers "cancelled" without showing either.
struct FallbackDialog {
    // Show is a static function without an object, so the last request, the call count and the
    // scripted answer live in statics. An empty answer plays the user who cancels.
    static inline plat::FileDialogRequest asked;
    static inline int calls = 0;
    static inline std::string answer;
    static plat::FileDialogAnswer Show(const plat::FileDialogRequest& request, std::string* path) {
        asked = request;
        ++calls;
        if (answer.empty()) return plat::FileDialogAnswer::Cancelled;
        *path = answer;
        return plat::FileDialogAnswer::Chosen;
    }
};

TEST(FileDialog, ChoicesFillTheBuffersAndTheGamesDialogStandsIn) {
    plat::ScratchFolder scratch("dialog-path");  // an empty PATH: no desktop dialog
    ASSERT_TRUE(scratch.IsValid());
    const char* oldPath = std::getenv("PATH");
    // The text is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldPath ? oldPath : "";
    KFileDialog::SetFallback(&FallbackDialog::Show);

    plat::SetBackend(plat::Backend::Null);
    // Throws away requests recorded earlier, so that the size of 1 expected below counts this
    // dialog alone.
    plat::null::TakeFileDialogs();
    KFileDialog d;
    d.SetTitle("L\xadu");  // TCVN3
    d.SetFilter("Saves|*.sav;*.bak|All|*.*");
    d.SetFilePath("/games\\saves");
    d.SetFileName("old\\slot1");
    d.SetDefExt("sav");
    EXPECT_EQ(d.Save(), 0);
    EXPECT_EQ(FallbackDialog::calls, 0);
    const auto shown = plat::null::TakeFileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].save);
    // The one byte 0xAD stands for U+01B0, which takes the two bytes C6 B0 in UTF-8.
    EXPECT_EQ(shown[0].title, "L\xc6\xb0u");  // UTF-8
    // Both kinds of separator come out as slashes, and a file name that carries a folder is
    // reduced to its last part.
    EXPECT_EQ(shown[0].folder, "/games/saves");
    EXPECT_EQ(shown[0].fileName, "slot1");
    ASSERT_EQ(shown[0].filters.size(), 2u);
    EXPECT_EQ(shown[0].filters[0].name, "Saves");
    EXPECT_EQ(shown[0].filters[0].patterns, "*.sav;*.bak");
    EXPECT_EQ(shown[0].filters[1].patterns, "*.*");

    // The folder is empty, so the real backend finds no dialog program there and has to turn to
    // the fallback.
    setenv("PATH", scratch.Path().c_str(), 1);
    plat::SetBackend(plat::Backend::Real);
    const struct {
        bool save;
        const char* answer;
        int result;
        const char* name;
        const char* folder;
        const char* title;
    } cases[] = {
        {true, "/home/u/slot2", 1, "/home/u/slot2.sav", "/home/u", "slot2.sav"},
        {true, "/home/u/slot2.dat", 1, "/home/u/slot2.dat", "/home/u", "slot2.dat"},
        {false, "/home/u/slot2", 1, "/home/u/slot2", "/home/u", "slot2"},
        {false, "/top", 1, "/top", "/", "top"},
        {false, "", 0, "", "", ""},  // cancelled
    };
    // The default extension is added when saving a name without one: slot2 becomes slot2.sav,
    // slot2.dat stays, and opening adds nothing. For /top the folder is "/", not an empty text. A
    // new dialog per case keeps the results apart.
    for (const auto& c : cases) {
        KFileDialog e;
        e.SetDefExt("sav");
        FallbackDialog::answer = c.answer;
        FallbackDialog::calls = 0;
        EXPECT_EQ(c.save ? e.Save() : e.Open(), c.result) << c.answer;
        EXPECT_EQ(FallbackDialog::calls, 1);
        EXPECT_EQ(FallbackDialog::asked.save, c.save);
        EXPECT_STREQ(e.GetFileName(), c.name);
        EXPECT_STREQ(e.GetFilePath(), c.folder);
        EXPECT_STREQ(e.GetFileTitleA(), c.title);
    }
    // A folder longer than its buffer is no choice: nothing is cut.
    KFileDialog e;
    // The folder part alone has 301 characters. The choice counts as cancelled and the buffers
    // stay empty, since a shortened path would name some other place.
    FallbackDialog::answer = "/" + std::string(300, 'f') + "/name";
    EXPECT_EQ(e.Open(), 0);
    EXPECT_STREQ(e.GetFileName(), "");
    EXPECT_STREQ(e.GetFilePath(), "");

    KFileDialog::SetFallback(nullptr);
    EXPECT_EQ(e.Open(), 0);  // no dialog at all
    setenv("PATH", saved.c_str(), 1);
    plat::SetBackend(plat::Backend::Null);
}

TEST(WebPage, OpensWebAddressesOnly) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::TakeOpenedUrls();
    g_OpenUrl("https://example.invalid/changepwd");
    g_OpenUrl("c:\\windows\\system32\\cmd.exe");
    g_OpenUrl(nullptr);
    // The program path and the null leave no trace in the list; the web address arrives unchanged.
    EXPECT_EQ(plat::null::TakeOpenedUrls(), (std::vector<std::string>{"https://example.invalid/changepwd"}));

    // Without a browser the box says so, through the program's sink when it
    // installed one.
    static std::vector<std::string> told;
    // The list is static so that a lambda without captures can reach it. It therefore survives a
    // repeated run of the test and must be emptied first.
    told.clear();
    g_SetMessageBoxSink([](const char* text) { told.emplace_back(text); });
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // With no such folder no browser program can be found, which leads the real backend to the
    // message box.
    setenv("PATH", "/nonexistent-vy-path", 1);
    plat::SetBackend(plat::Backend::Real);
    g_OpenUrl("https://example.invalid/register");
    plat::SetBackend(plat::Backend::Null);
    setenv("PATH", saved.c_str(), 1);
    g_SetMessageBoxSink(nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"Can't Find WebBrower!!!"}));
}

}  // namespace
