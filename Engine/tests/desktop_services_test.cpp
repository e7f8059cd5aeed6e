#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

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

    g_UpdateFiles("\\user\\backup\\", "\\User\\Current\\");
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    g_DeleteFiles("\\User\\Current\\", "\\user\\backup\\");
    EXPECT_FALSE(fs::exists(root / "User/Current/old.ini"));
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    // Nothing given, nothing done.
    g_UpdateFiles(nullptr, "\\User\\Current\\");
    g_DeleteFiles("", "\\user\\backup\\");
    EXPECT_TRUE(fs::exists(root / "User/Current/a.ini"));
    g_SetRootPath(nullptr);
}

TEST(FileDialog, AnswersCancelledAndKeepsItsTexts) {
    KFileDialog d;
    EXPECT_STREQ(d.GetFileName(), "");
    EXPECT_EQ(d.Open(), 0);
    EXPECT_EQ(d.Save(), 0);

    d.SetFilter("Ini files|*.ini|All files|*.*");
    const char* f = d.GetFilter();
    EXPECT_STREQ(f, "Ini files");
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
    EXPECT_EQ(std::strlen(d.GetFilter()), 78u);
    EXPECT_EQ(d.GetFilter()[79], '\0');
    d.SetFileName(std::string(5000, 'n').c_str());
    EXPECT_EQ(std::strlen(d.GetFileName()), 4095u);

    d.SetFlags(0x4);
    EXPECT_EQ(d.GetFlags(), 0x4u | KFileDialog::OFN_EXPLORER);

    d.SetFilePath("plain\\folder");
    EXPECT_STREQ(d.GetFilePath(), "plain\\folder");
    g_SetRootPath("/game");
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
    d.SetFileTitle("changed");
    EXPECT_STREQ(copy.GetFileTitleA(), "title");
    KFileDialog constructed(copy);
    EXPECT_STREQ(constructed.GetFileTitleA(), "title");
}

TEST(WebPage, OpensWebAddressesOnly) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::TakeOpenedUrls();
    g_OpenUrl("https://example.invalid/changepwd");
    g_OpenUrl("c:\\windows\\system32\\cmd.exe");
    g_OpenUrl(nullptr);
    EXPECT_EQ(plat::null::TakeOpenedUrls(), (std::vector<std::string>{"https://example.invalid/changepwd"}));
}

}  // namespace
