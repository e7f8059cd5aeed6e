// The UI context: the character folder, the scheme, the operation modes and
// the emptying of user folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "services/KUiContext.h"
#include "support/TestGameFolder.h"

namespace {

// The name is built from hashes: the account's id in hex, the fixed "3l4", then the bitwise
// complement of the character's id in hex.
TEST(UiContext, CharacterFolderNameIsFormedFromBothNames) {
    KUiContext context;
    context.SetPlayerFolder("abc", "hero");
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%x3l4%x", g_FileName2Id("abc"), ~g_FileName2Id("hero"));
    EXPECT_STREQ(context.GetPlayerFolderName(), expected);
    // An empty or null name is refused and changes nothing, so the folder name set before still
    // stands.
    context.SetPlayerFolder("abc", "");
    context.SetPlayerFolder(nullptr, "x");
    EXPECT_STREQ(context.GetPlayerFolderName(), expected);
    // Names of any length shrink to ids: each %x prints at most 8 digits, so with the three fixed
    // characters the result has at most 19, within the 21 checked.
    std::string longName(255, 'n');
    context.SetPlayerFolder(longName.c_str(), longName.c_str());
    EXPECT_LE(std::strlen(context.GetPlayerFolderName()), 21u);
}

// BeginMode takes an id variable holding 0, sets the mode's bit in the mask and writes the id
// back, here 2 and then 3. EndMode needs that same variable.
TEST(UiContext, ModesCountMoveAndPickTheCursor) {
    TestGameFolder folder;
    KUiContext context;
    int trade = 0, action = 0;
    context.BeginMode(0x1, &trade);
    context.BeginMode(0x10000, &action);
    EXPECT_EQ(trade, 2);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(context.GetModeMask(), 0x10001u);
    // The top mode is not the one begun last: 0x1 wins although 0x10000 came after it, and the
    // cursor follows the winner.
    EXPECT_EQ(context.GetTopMode(), 0x1u);
    EXPECT_EQ(ModeCursorShape(context.GetTopMode()), 0);
    // Ending a mode sets the caller's id back to 0, so the variable can begin a mode afresh;
    // 0x10000 remains and brings cursor 32.
    context.EndMode(&trade);
    EXPECT_EQ(trade, 0);
    EXPECT_EQ(ModeCursorShape(context.GetTopMode()), 32);
    // Beginning again with a known id moves the count to the new bit.
    context.BeginMode(0x40000, &action);
    EXPECT_EQ(action, 3);
    EXPECT_EQ(context.GetModeMask(), 0x40000u);
    // 77 was never handed out. Ending it, or beginning mode 0 with it, must leave the caller's
    // variable as it was.
    int unknown = 77;
    context.EndMode(&unknown);
    EXPECT_EQ(unknown, 77);
    context.BeginMode(0, &unknown);
    EXPECT_EQ(unknown, 77);
    context.ResetModes();
    EXPECT_EQ(context.GetModeMask(), 0u);

    // Indexes count from 1, so 0x40000, bit 18, gives 19. No bit, a bit past the last mode or two
    // bits at once, as in 0x3, all give 0.
    struct Case {
        uint32_t bit;
        int index;
    } bits[] = {{0, 0}, {0x1, 1}, {0x40000, 19}, {0x80000, 0}, {0x3, 0}};
    for (const Case& c : bits) EXPECT_EQ(ModeBitIndex(c.bit), c.index) << c.bit;
}

TEST(UiContext, StartUpNarrowsAnExistingUserFolderToItsOwner) {
    TestGameFolder folder;
    folder.Write("\\user\\history\\old.txt", "x");
    // Both folders are opened to everybody first, so the 0700 found afterwards can only come from
    // Init.
    for (const char* name : {"\\user", "\\user\\history"})
        std::filesystem::permissions(folder.PathOf(name), std::filesystem::perms::all);
    KUiContext context;
    ASSERT_EQ(context.Init(), 1);
    for (const char* name : {"\\user", "\\user\\temp", "\\user\\history"}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.PathOf(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << name;
    }
}

// A save cut off by a killed program left its temporary file: the next start
// removes it and keeps the settings it would have replaced.  A save under
// way in another program on the same folder keeps its own.
TEST(UiContext, StartUpRemovesTheTemporaryFilesOfCutOffSaves) {
    TestGameFolder folder;
    // A child that has exited and been waited for leaves a process id that belongs to no running
    // program. Without the wait it would linger as a zombie and its id would still be in use.
    // _exit keeps the child from running the test program's exit handlers.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // A temporary file is named after its target plus the writer's process id: with id 4242,
    // uicommon.ini.4242-0.tmp. That id tells a dead save from a live one, and this test's own id
    // plays the running program.
    const std::string killed = "." + std::to_string(ended) + "-0.tmp";
    const std::string running = "." + std::to_string(::getpid()) + "-0.tmp";
    const std::vector<std::string> gone = {"\\user\\uicommon.ini" + killed, "\\user\\a1b2\\uiconfig.ini" + killed,
                                           "\\user\\temp\\guildtemp.dat" + killed, "\\config.ini" + killed};
    for (const std::string& name : gone) folder.Write(name, "[Main]\r\nSch");
    folder.Write("\\user\\a1b2\\uiconfig.ini", "[Main]\r\nScheme=Kept\r\n");
    folder.Write("\\user\\uicommon.ini" + running, "[Main]\r\n");
    KUiContext context;
    ASSERT_EQ(context.Init(), 1);
    for (const std::string& name : gone) EXPECT_FALSE(folder.Exists(name)) << name;
    EXPECT_TRUE(folder.Exists("\\user\\uicommon.ini" + running));
    EXPECT_EQ(folder.Read("\\user\\a1b2\\uiconfig.ini"), "[Main]\r\nScheme=Kept\r\n");
}

// Query 0 tolerates 0x100 and 0x200 but no 0x1 beside them; query 1 wants 0x1 and fails once 0x2
// joins. Query 3 answers with the mode bit itself, 0x10, not 1, and the unknown query 9 gives 0.
TEST(UiContext, TestModeQueries) {
    TestGameFolder folder;
    struct Case {
        uint32_t mask;
        int query;
        int result;
    } cases[] = {
        {0, 0, 1}, {0x100, 0, 1}, {0x300, 0, 1}, {0x301, 0, 0}, {0, 1, 0}, {0x201, 1, 1}, {0x203, 1, 0},
        {0, 2, 1}, {0x10, 2, 0},  {0x10, 3, 0x10}, {0x400, 4, 1}, {0x2, 4, 0}, {0, 9, 0},
    };
    for (const Case& c : cases) {
        KUiContext context;
        // Each mode needs its own zeroed id: a shared one would move the single mode from bit to
        // bit instead of adding bits.
        int ids[20] = {};
        for (int bit = 0; bit < 19; ++bit)
            if (c.mask & (1u << bit)) context.BeginMode(1u << bit, &ids[bit]);
        EXPECT_EQ(context.TestMode(c.query), c.result) << std::hex << c.mask << " " << c.query;
    }
}

TEST(UiContext, SchemeComesFromTheThemeList) {
    TestGameFolder folder;
    folder.Write("\\settings\\misc\\ui.ini",
                 "[Theme]\nCount=3\n0=First\n0_Path=a\n1=Broken\n2=Blue\n2_Path=b\n");
    KUiContext context;
    EXPECT_EQ(context.LoadScheme("Blue"), 1);
    EXPECT_STREQ(context.GetThemeName(), "Blue");
    char path[40];
    ASSERT_EQ(context.GetCurrentSchemePath(path, sizeof(path)), 1);
    // The chosen theme's own entry, "b", does not show up in this path.
    EXPECT_STREQ(path, "\\ui\\001a");
    // The path has 8 characters and needs 9 bytes with its terminator, so a buffer of 4 is
    // refused.
    EXPECT_EQ(context.GetCurrentSchemePath(path, 4), 0);
    EXPECT_EQ(context.LoadScheme("Blue"), 1);
    EXPECT_EQ(context.LoadScheme("Broken"), 1);  // no folder entry: theme 0
    EXPECT_STREQ(context.GetThemeName(), "First");
    EXPECT_EQ(context.LoadScheme(nullptr), 0);
    folder.Remove("\\settings\\misc\\ui.ini");
    // A new context is needed here, since the first one already holds a loaded theme.
    KUiContext bare;
    EXPECT_EQ(bare.LoadScheme("Blue"), 0);
    EXPECT_EQ(bare.GetCurrentSchemePath(path, sizeof(path)), 1);
    EXPECT_STREQ(path, "\\ui\\001a") << "before a theme: the configured version and mode";
}

TEST(UiContext, EmptyingAFolderTakesRegularFilesOnlyAndFollowsNoLink) {
    TestGameFolder folder;
    folder.Write("\\user\\temp\\a.txt", "a");
    folder.Write("\\user\\temp\\sub\\keep.txt", "k");
    folder.Write("\\outside\\precious.txt", "p");
    // One link leads to a file and one to a folder, because following either would delete
    // precious.txt.
    std::filesystem::create_symlink(folder.PathOf("\\outside\\precious.txt"), folder.PathOf("\\user\\temp\\link"));
    std::filesystem::create_directory_symlink(folder.PathOf("\\outside"), folder.PathOf("\\user\\temp\\dirlink"));
    KUiContext context;
    context.ClearTempFolder();
    EXPECT_FALSE(folder.Exists("\\user\\temp\\a.txt"));
    EXPECT_TRUE(folder.Exists("\\user\\temp\\sub\\keep.txt"));
    EXPECT_TRUE(folder.Exists("\\outside\\precious.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.PathOf("\\user\\temp\\link")));
    EXPECT_TRUE(folder.Exists("\\user\\temp"));

    // A character folder that is a link is not emptied through it.
    context.SetPlayerFolder("acc", "hero");
    const std::string player = std::string("\\user\\") + context.GetPlayerFolderName();
    std::filesystem::create_directory_symlink(folder.PathOf("\\outside"), folder.PathOf(player));
    context.DeletePlayerFolder();
    EXPECT_TRUE(folder.Exists("\\outside\\precious.txt"));
    // This removes the link itself, not its target, so that a real folder can take the same name;
    // that one is deleted with its contents.
    std::filesystem::remove(folder.PathOf(player));
    folder.Write(player + "\\uiconfig.ini", "x");
    context.DeletePlayerFolder();
    EXPECT_FALSE(folder.Exists(player));
}

TEST(UiContext, NameCharacters) {
    EXPECT_TRUE(IsAccountNameChar('a'));
    EXPECT_TRUE(IsAccountNameChar('Z'));
    EXPECT_TRUE(IsAccountNameChar('7'));
    // 0x80 is accepted while the very next byte is not, so the test pins both sides of that edge.
    EXPECT_TRUE(IsAccountNameChar(0x80));
    EXPECT_FALSE(IsAccountNameChar(0x81));
    for (const unsigned char c : {'_', ' ', '-'}) EXPECT_FALSE(IsNameCharAllowed(c)) << c;
}

}  // namespace
