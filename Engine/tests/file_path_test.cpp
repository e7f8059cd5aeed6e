/*
 * Pins down the results of the engine's file name hashes and path functions. The path functions
 * read two shared settings, the root path and the file path, so a test sets these first and then
 * converts names. A name without a leading separator is placed under the file path; a full path
 * also gets the root in front unless the path is already complete. Pack paths are the lower-case,
 * root-free form, and package ids are hashed from them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../src/file/KFilePathInternal.h"
#include "engine/KFilePath.h"
#include "engine/KPakList.h"

namespace {

// Saves and restores the engine's two path settings around each test.
class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GetRootPath(root_);
        g_GetFilePath(file_);
    }
    // The settings outlive a test, so any test that changes them needs this fixture. Restoring
    // passes the getters' output back through the setters, which relies on stored forms being
    // stable: "settings\" is stored as "settings\" again.
    void TearDown() override {
        g_SetRootPath(root_);
        g_SetFilePath(file_);
    }
    char root_[KFILE_PATH_MAX];
    char file_[KFILE_PATH_MAX];
};

// The result depends on the root and file path set at the time of the call. Returning a
// std::string copies the text out of the local buffer.
std::string Full(const char* name) {
    char out[KFILE_PATH_MAX];
    g_GetFullPath(out, name);
    return out;
}
std::string Pack(const char* name) {
    char out[KFILE_PATH_MAX];
    g_GetPackPath(out, name);
    return out;
}

}  // namespace

TEST(NameId, KnownValuesAndFolding) {
    EXPECT_EQ(g_FileName2Id(""), 0x12345678u);
    EXPECT_EQ(g_FileName2Id(nullptr), 0x12345678u);
    EXPECT_EQ(g_FileName2Id("a"), 0xEDCBAFF7u);
    EXPECT_EQ(g_FileName2Id("A"), 0xEDCBADD7u);
    // Folding turns 'A' into 'a' before hashing, hence the same value as the id of "a" above.
    EXPECT_EQ(g_FileNameHash("A"), 0xEDCBAFF7u);
    EXPECT_EQ(g_FileNameHash(""), 0x12345678u);
    // Bytes above 0x7F count as negative numbers, and the modulus is taken
    // unsigned (the first step's sum is above 0x8000000B here).
    EXPECT_EQ(g_FileName2Id("\xE9"), 0x9234543Au);
    // The literal is split because a hex escape takes in every hex digit after it, and 'a', 'b'
    // and 'c' are hex digits.
    EXPECT_EQ(g_FileName2Id("\xFF\x80" "abc"), 0xED9E1D55u);
    EXPECT_EQ(g_FileName2Id("\\settings\\npc.ini"), 0x40F6B345u);
}

TEST(NameId, EachVariantFoldsOnlyWhatItShould) {
    // g_FileName2Id: nothing folded.
    EXPECT_NE(g_FileName2Id("\\Settings\\A.ini"), g_FileName2Id("\\settings\\a.ini"));
    EXPECT_NE(g_FileName2Id("a/b"), g_FileName2Id("a\\b"));
    // g_FileNameHash: case and slashes.
    EXPECT_EQ(g_FileNameHash("\\Settings/A.INI"), g_FileNameHash("\\settings\\a.ini"));
    // Shows the direction of the folding: a name already in lower case with backslashes hashes the
    // same in both functions.
    EXPECT_EQ(g_FileNameHash("\\settings\\a.ini"), g_FileName2Id("\\settings\\a.ini"));
    // Letters only: other bytes are left alone.
    EXPECT_NE(g_FileNameHash("\xC9"), g_FileNameHash("\xE9"));
}

TEST_F(PathTest, SettingsAreNormalised) {
    char out[KFILE_PATH_MAX];
    // One trailing separator of either kind is dropped from the root; separators inside it keep
    // their kind.
    g_SetRootPath("D:\\game\\");
    g_GetRootPath(out);
    EXPECT_STREQ(out, "D:\\game");
    g_SetRootPath("/srv/game/");
    g_GetRootPath(out);
    EXPECT_STREQ(out, "/srv/game");

    // The stored form has no leading separator and ends in one, with dot segments resolved. An
    // empty path and a lone backslash both become "\".
    const struct {
        const char* in;
        const char* stored;
    } cases[] = {
        {"\\settings", "settings\\"},
        {"settings\\", "settings\\"},
        {"a\\b\\..\\c", "a\\c\\"},
        {"a\\.\\b", "a\\b\\"},
        {"\\", "\\"},
        {"", "\\"},
    };
    for (const auto& c : cases) {
        g_SetFilePath(c.in);
        g_GetFilePath(out);
        EXPECT_STREQ(out, c.stored) << c.in;
    }
}

TEST_F(PathTest, FullPaths) {
    g_SetRootPath("D:\\game");
    g_SetFilePath("settings\\");
    EXPECT_EQ(Full(".\\npc.ini"), "D:\\game\\settings\\npc.ini");
    EXPECT_EQ(Full("npc.ini"), "D:\\game\\settings\\npc.ini");
    // A leading separator of either kind bypasses the file path, so the name goes straight after
    // the root with its slashes unchanged.
    EXPECT_EQ(Full("\\a\\b"), "D:\\game\\a\\b");
    EXPECT_EQ(Full("/a/b"), "D:\\game/a/b");
    EXPECT_EQ(Full("E:\\x\\y.txt"), "E:\\x\\y.txt");
    g_SetFilePath("\\");
    EXPECT_EQ(Full("npc.ini"), "D:\\game\\npc.ini");
    // A file path with its own drive replaces the root.
    g_SetFilePath("F:\\data");
    EXPECT_EQ(Full("npc.ini"), "F:\\data\\npc.ini");

    // An absolute root folder: a name that already starts with it is full.
    g_SetRootPath("/srv/game");
    g_SetFilePath("\\");
    EXPECT_EQ(Full("\\ui\\a.ini"), "/srv/game\\ui\\a.ini");
    EXPECT_EQ(Full("/srv/game\\ui\\a.ini"), "/srv/game\\ui\\a.ini");
    // The root matches only as a whole folder: "/srv/gamex" merely shares its first letters, so
    // the root is still put in front.
    EXPECT_EQ(Full("/srv/gamex\\a"), "/srv/game/srv/gamex\\a");
}

TEST_F(PathTest, PackAndHalfPaths) {
    g_SetRootPath("D:\\game");
    g_SetFilePath("\\");
    EXPECT_EQ(Pack("\\Settings\\..\\Maps\\A.txt"), "maps\\a.txt");
    EXPECT_EQ(Pack("\\a\\.\\b\\.\\C"), "a\\b\\c");
    // Each ".." removes the nearest folder left: first b, then a, leaving "c".
    EXPECT_EQ(Pack("\\a\\b\\..\\..\\c"), "c");
    EXPECT_EQ(Pack("/A/B"), "a/b");  // only the leading slash counts
    g_SetFilePath("Settings\\Npc");
    EXPECT_EQ(Pack("Res\\X.spr"), "settings\\npc\\res\\x.spr");
    // Dots are resolved after joining: "Settings\Npc\..\X.spr" loses Npc, then is lower-cased.
    EXPECT_EQ(Pack("..\\X.spr"), "settings\\x.spr");
    EXPECT_EQ(Pack("\\X.spr"), "x.spr");

    char out[KFILE_PATH_MAX];
    g_GetHalfPath(out, "\\abs\\x");
    EXPECT_STREQ(out, "\\abs\\x");
    g_GetHalfPath(out, "x");
    // Unlike the pack path, the half path keeps its case and its leading backslash.
    EXPECT_STREQ(out, "\\Settings\\Npc\\x");
    g_GetDiskPath(out, "x");
    EXPECT_STREQ(out, "C:\\Settings\\Npc\\x");
}

TEST_F(PathTest, PackageIdsAreTheIdsOfBackslashAndThePackPath) {
    // Most names are hashed where they lie; names with dots go through the
    // pack path.  Either way the id is the one of "\\" + the pack path.
    for (const char* filePath : {"\\", "Settings\\Npc", "..\\up", "a\\.b", "M/"}) {
        g_SetFilePath(filePath);
        for (const char* name : {"\\Settings\\Npc\\NpcRes.txt", "/A/B", "Res\\X.spr", "..\\X.spr", ".\\x", "\\a\\.\\b",
                                 "\\a\\b\\..\\..\\c", "\\.hidden\\X", "x\\..\\y", "\xC9\\\xE9.TXT", "", "\\"}) {
            // Built after the file path is set, since both routes must see the same setting.
            const std::string reference = "\\" + Pack(name);
            EXPECT_EQ(kfile::PackNameId(name), KPakList::FileNameToId(reference.c_str()))
                << "file path " << filePath << ", name " << name;
        }
    }
}

TEST_F(PathTest, RelativePaths) {
    g_SetRootPath("D:\\game");
    char out[KFILE_PATH_MAX];
    // The root's 7 characters are cut off, and the slash in the remainder becomes a backslash.
    g_GetRelativePath(out, "D:\\game\\maps/a.txt");
    EXPECT_STREQ(out, "\\maps\\a.txt");
    g_GetRelativePath(out, "d:\\game\\maps\\a.txt");  // compared case-sensitively
    EXPECT_STREQ(out, "d:\\game\\maps\\a.txt");
    g_GetRelativePath(out, "D:\\game");  // not longer than the root
    EXPECT_STREQ(out, "D:\\game");
}

TEST(PathFunctions, ExtractJoinAndChangeExtension) {
    char out[KFILE_PATH_MAX];
    g_ExtractFilePath(out, "\\a\\b\\c.txt");
    EXPECT_STREQ(out, "\\a\\b");
    g_ExtractFileName(out, "\\a\\b\\c.txt");
    EXPECT_STREQ(out, "c.txt");
    g_ExtractFileName(out, "a/b/name.ini");
    EXPECT_STREQ(out, "name.ini");
    g_ExtractFileName(out, "plainname");
    EXPECT_STREQ(out, "plainname");
    g_ExtractFilePath(out, "plainname");
    EXPECT_STREQ(out, "");
    // Four bytes or fewer: untouched.
    std::strcpy(out, "keep");
    g_ExtractFilePath(out, "a\\bc");
    EXPECT_STREQ(out, "keep");
    g_ExtractFileName(out, "a\\bc");
    EXPECT_STREQ(out, "keep");
    g_ExtractFileName(out, nullptr);
    EXPECT_STREQ(out, "keep");

    // Joining leaves exactly one backslash between the parts, whether both, one or neither
    // supplies it; an empty folder still yields a leading one.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } joins[] = {{"a\\", "\\b", "a\\b"}, {"a", "b", "a\\b"}, {"", "b", "\\b"}, {"a\\", "b", "a\\b"}};
    for (const auto& j : joins) {
        g_UnitePathAndName(j.folder, j.name, out);
        EXPECT_STREQ(out, j.joined) << j.folder << " + " << j.name;
    }
    std::strcpy(out, "keep");
    g_UnitePathAndName(nullptr, "b", out);
    EXPECT_STREQ(out, "keep");

    // The extension starts at the first dot, not the last, so ".b.c" is replaced as a whole.
    char name[KFILE_PATH_MAX] = "a.b.c";
    g_ChangeFileExt(name, "txt");
    EXPECT_STREQ(name, "a.txt");
    std::strcpy(name, "noext");
    g_ChangeFileExt(name, "ini");
    EXPECT_STREQ(name, "noext.ini");
}

TEST(PathFunctions, BoundedFormsNeverOverrun) {
    char small[8];
    // Filling with 'x' leaves no terminator, so an empty string afterwards proves the call wrote
    // one.
    std::memset(small, 'x', sizeof(small));
    // "folder\name.txt" needs 15 characters plus the terminator, twice the buffer's size.
    EXPECT_EQ(g_UnitePathAndName("folder", "name.txt", small, sizeof(small)), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(g_UnitePathAndName("f", "n", small, sizeof(small)), 1);
    EXPECT_STREQ(small, "f\\n");

    char name[8] = "abc";
    // "abc.longext" needs 12 bytes and 8 are available. Here failure keeps the old name, whereas a
    // failed join empties its output.
    EXPECT_EQ(g_ChangeFileExt(name, sizeof(name), "longext"), 0);
    EXPECT_STREQ(name, "abc");

    // An over-long name: the unbounded form leaves an empty result rather
    // than writing past 260 bytes.
    std::string longName(400, 'n');
    // The 16 extra bytes are a guard area: a write past the limit would change the 'x' checked
    // below.
    char out[KFILE_PATH_MAX + 16];
    std::memset(out, 'x', sizeof(out));
    g_GetFullPath(out, longName.c_str());
    EXPECT_STREQ(out, "");
    EXPECT_EQ(out[KFILE_PATH_MAX], 'x');
    g_GetPackPath(out, longName.c_str());
    EXPECT_STREQ(out, "");
}
