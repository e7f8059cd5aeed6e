/*
 * Tests files that lie loose on disk and are reached by engine names: backslashes or slashes, any
 * case, relative to a root folder. Most checks put files on disk directly, open them through the
 * engine and compare, including what the remembered folder listings answer once the disk has
 * changed. Writing is held to the root folder, while reading is not. An opened file is handed back
 * with Release, which returns its object to a small pool for the next open, so a pointer must not
 * be used after that.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KObjectPool.h"
#include "support/EngineFileFixture.h"

namespace fs = std::filesystem;

namespace {

// Rewinds first, so the position left by earlier reads does not matter. The string is cut to what
// Read returned, so a short read shows up as a difference in the text.
std::string ReadAll(IFile* f) {
    std::string s(f->Size(), '\0');
    f->Seek(0, 0);
    s.resize(f->Read(s.data(), static_cast<unsigned int>(s.size())));
    return s;
}

class LooseFile : public EngineFileFixture {};

}  // namespace

TEST_F(LooseFile, FindsNamesCaseInsensitivelyOneComponentAtATime) {
    WriteFile("Settings/Npc/NpcRes.txt", "npc");
    WriteFile("config.ini", "cfg");
    WriteFile("UI/Scheme/main.ini", "ui");
    // The five names mean one file on disk: case, kind of separator and the leading separator make
    // no difference.
    const char* spellings[] = {"\\Settings\\Npc\\NpcRes.txt", "\\settings\\npc\\npcres.txt",
                               "\\SETTINGS\\NPC\\NPCRES.TXT", "/settings/Npc/npcRES.txt", "settings\\npc\\npcres.txt"};
    for (const char* n : spellings) {
        IFile* f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(ReadAll(f), "npc");
        EXPECT_EQ(f->IsPackedFile(), 0);
        f->Release();
        EXPECT_EQ(g_IsFileExist(n), 1) << n;
        EXPECT_EQ(g_FileExists(n), 1) << n;
    }
    for (const char* n : {"\\Config.ini", "\\CONFIG.INI", "\\ui\\scheme\\Main.ini", "\\Ui\\SCHEME\\main.ini"}) {
        IFile* f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n;
        f->Release();
    }
    // With the current file path.
    g_SetFilePath("SETTINGS\\npc");
    // A name without a leading separator is looked up below the current path, so this reaches
    // Settings/Npc/NpcRes.txt. The path is set back to the root for the rest of the test.
    IFile* f = g_OpenFile("npcres.TXT");
    ASSERT_NE(f, nullptr);
    f->Release();
    g_SetFilePath("\\");

    // Covers a missing file, a folder in place of a file, a wrong folder in the middle of the
    // path, and an empty and a null name. The three functions must agree on them.
    for (const char* n : {"\\missing.ini", "\\settings\\npc", "\\settings\\npcx\\npcres.txt", "", (const char*)nullptr}) {
        EXPECT_EQ(g_OpenFile(n), nullptr) << (n ? n : "(null)");
        EXPECT_EQ(g_IsFileExist(n), 0);
        EXPECT_EQ(g_FileExists(n), 0);
    }
}

TEST_F(LooseFile, ExactSpellingWinsAndRenamedFilesAreFoundAgain) {
    WriteFile("data/a.txt", "lower");
    // The two names differ in case alone, so the test needs a case-sensitive file system; on
    // another one the second write would replace the first.
    WriteFile("data/A.txt", "upper");
    IFile* f = g_OpenFile("\\data\\A.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "upper");
    f->Release();

    WriteFile("Maps/X.dat", "1");
    f = g_OpenFile("\\maps\\x.dat");
    ASSERT_NE(f, nullptr);
    f->Release();
    // What was found before is checked again, not trusted blindly.
    fs::rename(root / "Maps", root / "MAPS");
    // The lookup above may have remembered the folder as Maps, a path that no longer exists. It
    // must be searched for again to arrive at MAPS.
    f = g_OpenFile("\\maps\\x.dat");
    ASSERT_NE(f, nullptr);
    f->Release();
}

TEST_F(LooseFile, AFileAddedWithinTheFolderStampsResolutionIsFound) {
    // A folder's modification time moves in coarse steps, so a file added
    // right after the folder was listed can leave the stamp unchanged.
    WriteFile("UI/Cursor.ANI", "old");
    IFile* f = g_OpenFile("\\ui\\cursor.ani");
    ASSERT_NE(f, nullptr);
    f->Release();
    const auto stamp = fs::last_write_time(root / "UI");
    WriteFile("UI/Wait.ANI", "new");
    // Puts the old stamp back, as if both files had been written within one tick. Comparing stamps
    // now reports no change, so only the miss itself can lead to a new listing.
    fs::last_write_time(root / "UI", stamp);
    for (const char* n : {"\\UI\\Wait.ANI", "\\ui\\wait.ani"}) {
        f = g_OpenFile(n);
        ASSERT_NE(f, nullptr) << n << ": a miss in a remembered listing reads the folder again";
        EXPECT_EQ(ReadAll(f), "new");
        f->Release();
    }
    EXPECT_EQ(g_OpenFile("\\ui\\none.ani"), nullptr);
}

TEST_F(LooseFile, AFolderStampedInTheFutureIsNotListedAgainOnEveryMiss) {
    WriteFile("Far/One.txt", "1");
    // A stamp ahead of the clock looks freshly changed however long one waits. A rule that reads
    // recently changed folders again on a miss would then do so for each missing name.
    const auto future = fs::file_time_type::clock::now() + std::chrono::hours(24);
    fs::last_write_time(root / "Far", future);
    IFile* f = g_OpenFile("\\far\\one.txt");
    ASSERT_NE(f, nullptr);
    f->Release();
    EXPECT_EQ(g_OpenFile("\\far\\two.txt"), nullptr);  // a miss may read the folder again, once
    // A file added under the same stamp: the misses that follow within the
    // stamp's step believe the listing instead of reading the folder each time.
    WriteFile("Far/Two.txt", "2");
    fs::last_write_time(root / "Far", future);
    // The file is on disk, yet null is expected: the earlier miss used up the second look for this
    // stamp, and the listing from then is believed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_OpenFile("\\far\\two.txt"), nullptr) << i;
    // A changed stamp is read at once.
    fs::last_write_time(root / "Far", future + std::chrono::seconds(5));
    // The stamp has moved by five seconds, which differs from the remembered one, so the folder is
    // read again and the file turns up.
    f = g_OpenFile("\\far\\two.txt");
    ASSERT_NE(f, nullptr);
    f->Release();
}

TEST_F(LooseFile, AnswersFromAFolderListedLongAfterItsLastChangeMatchTheDisk) {
    // A folder whose stamp is well in the past is answered from its listing
    // alone; one changed just now is looked at name by name.  Both give the
    // same answers, also after files come and go (which moves the stamp).
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* folder : {"Old", "New"}) {
        SCOPED_TRACE(folder);
        const std::string f = folder;
        WriteFile(f + "/Mixed.txt", "mixed");
        WriteFile(f + "/a.txt", "lower");
        WriteFile(f + "/A.txt", "upper");
        WriteFile(f + "/B.txt", "b");
        fs::create_directories(root / f / "Sub");
        // Sets this folder's stamp an hour back so that its listing can be relied on. The folder
        // New keeps the current time and takes the other way through the lookup.
        if (f == "Old") fs::last_write_time(root / f, past);
        // A.TXT fits neither a.txt nor A.txt exactly and must resolve to A.txt in both folders.
        // The two entries for Sub are there because a listing also names folders, which must not
        // open as files.
        const struct {
            const char* name;
            const char* content;  // null: not opened
        } cases[] = {
            {"Mixed.txt", "mixed"}, {"mixed.txt", "mixed"}, {"MIXED.TXT", "mixed"}, {"a.txt", "lower"},
            {"A.txt", "upper"},     {"A.TXT", "upper"},     {"b.txt", "b"},         {"none.txt", nullptr},
            {"Sub", nullptr},       {"sub", nullptr},
        };
        for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the kept listing
            for (const auto& c : cases) {
                // The folder spelled as on disk, then another way.
                for (const std::string& dir : {f, std::string(f == "Old" ? "OLD" : "new")}) {
                    const std::string name = "\\" + dir + "\\" + c.name;
                    IFile* file = g_OpenFile(name.c_str());
                    if (!c.content) {
                        EXPECT_EQ(file, nullptr) << name;
                        EXPECT_EQ(g_IsFileExist(name.c_str()), 0) << name;
                        continue;
                    }
                    ASSERT_NE(file, nullptr) << name;
                    EXPECT_EQ(ReadAll(file), c.content) << name;
                    file->Release();
                }
            }
        }
        // Files come and go; the stamp moves (to another time in the past).
        fs::remove(root / f / "B.txt");
        WriteFile(f + "/Late.txt", "late");
        // The new stamp differs from the first, which makes the old listing stale, but is still 59
        // minutes in the past. Left alone, the folder would carry the current time and repeat the
        // case of New.
        if (f == "Old") fs::last_write_time(root / f, past + std::chrono::minutes(1));
        const std::string late = "\\" + f + "\\late.txt", gone = "\\" + f + "\\b.txt";
        IFile* file = g_OpenFile(late.c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ReadAll(file), "late");
        file->Release();
        EXPECT_EQ(g_OpenFile(gone.c_str()), nullptr);
    }
}

TEST_F(LooseFile, NewFilesTakeTheCasingOfExistingFolders) {
    fs::create_directories(root / "User" / "Settings");
    IFile* f = g_CreateFile("\\user\\settings\\New.ini");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("abc", 3), 3u);
    f->Release();
    EXPECT_EQ(ReadFile("User/Settings/New.ini"), "abc");
    // A second folder that differs only in case would split the settings in two, so the new file
    // has to land in the existing one.
    EXPECT_FALSE(Exists("user"));

    // Missing folders are made with the spelling given.
    f = g_CreateFile("\\User\\deep\\Er\\x.txt");
    ASSERT_NE(f, nullptr);
    f->Release();
    EXPECT_TRUE(Exists("User/deep/Er/x.txt"));

    // Opening for writing updates an existing file in place, found folded.
    f = g_OpenFile("\\USER\\SETTINGS\\NEW.INI", 1, 1);
    ASSERT_NE(f, nullptr);
    // One byte is written over the start and the rest stays, so abc becomes Xbc; opening this way
    // does not empty the file.
    EXPECT_EQ(f->Write("X", 1), 1u);
    f->Release();
    EXPECT_EQ(ReadFile("User/Settings/New.ini"), "Xbc");
}

TEST_F(LooseFile, ReadSeekTellSizeAndBuffer) {
    WriteFile("f.bin", "0123456789");
    IFile* f = g_OpenFile("\\f.bin");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 10u);
    char buf[16] = {};
    EXPECT_EQ(f->Read(buf, 4), 4u);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(f->Tell(), 4);
    // The second argument counts from the start (0), the current position (1) or the end (2). Two
    // before the end of 10 is 8, so the next read of 16 gets 2 bytes and the one after it none.
    EXPECT_EQ(f->Seek(-2, 2), 8);
    EXPECT_EQ(f->Read(buf, 16), 2u);
    EXPECT_EQ(f->Read(buf, 16), 0u);
    EXPECT_EQ(f->Seek(3, 0), 3);
    EXPECT_EQ(f->Seek(2, 1), 5);
    EXPECT_EQ(f->Seek(20, 0), 20);  // no clamping on loose files

    // The position is 20 here, past the end, and the buffer must still hold the whole file from
    // its first byte. The position then stands at 10, and a second call returns the same memory.
    void* b = f->GetBuffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::memcmp(b, "0123456789", 10), 0);
    EXPECT_EQ(f->GetBuffer(), b);
    EXPECT_EQ(f->Tell(), 10);  // where the read ended
    EXPECT_EQ(f->Size(), 10u);
    EXPECT_EQ(f->FindAgain(), 0);

    // Closing twice is allowed. The object itself lives until Release, and in between each call
    // answers with its own value for failure: 0, -1 or null.
    EXPECT_EQ(f->Close(), 0);
    EXPECT_EQ(f->Close(), 0);
    EXPECT_EQ(f->Read(buf, 1), 0u);
    EXPECT_EQ(f->Write(buf, 1), 0u);
    EXPECT_EQ(f->Tell(), -1);
    EXPECT_EQ(f->Seek(0, 0), -1);
    EXPECT_EQ(f->Size(), 0u);
    EXPECT_EQ(f->GetBuffer(), nullptr);
    f->Release();
}

TEST_F(LooseFile, WritingModes) {
    // forWriting creates a missing file and never buffers.
    IFile* f = g_OpenFile("\\w.txt", 0, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("hello", 5), 5u);
    // A file open for writing gives no buffer, as a copy in memory would go stale with the next
    // write.
    EXPECT_EQ(f->GetBuffer(), nullptr);
    EXPECT_EQ(f->Size(), 5u);
    f->Seek(0, 0);
    char buf[8] = {};
    EXPECT_EQ(f->Read(buf, 5), 5u);
    EXPECT_STREQ(buf, "hello");
    // C streams need a reposition between a read and a write; callers of the engine's files do not
    // have to make one. The read ended at 5, so the mark lands behind "hello".
    EXPECT_EQ(f->Write("!", 1), 1u);  // a write right after a read
    f->Release();
    EXPECT_EQ(ReadFile("w.txt"), "hello!");

    // g_CreateFile truncates.
    f = g_CreateFile("w.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 0u);
    f->Release();
    EXPECT_EQ(ReadFile("w.txt"), "");

    KAloneFile a;
    ASSERT_EQ(a.OpenAppend("\\w.txt"), 1);
    a.Write("ab", 2);
    // The object is still open from the first append. Opening it again has to let go of that file
    // with its data written, or "ab" would be missing or out of order.
    ASSERT_EQ(a.OpenAppend("\\w.txt"), 1);
    a.Write("cd", 2);
    a.Close();
    EXPECT_EQ(ReadFile("w.txt"), "abcd");
}

TEST_F(LooseFile, EmptyFilesFoldersAndOddNames) {
    WriteFile("empty.txt", "");
    IFile* f = g_OpenFile("\\empty.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 0u);
    // An empty file opens normally but has no buffer, so a null here does not by itself mean that
    // reading failed.
    EXPECT_EQ(f->GetBuffer(), nullptr);
    char c;
    EXPECT_EQ(f->Read(&c, 1), 0u);
    f->Release();

    fs::create_directories(root / "Folder");
    EXPECT_EQ(g_OpenFile("\\folder"), nullptr);
    EXPECT_EQ(g_IsFileExist("\\folder"), 0);
    EXPECT_EQ(g_CreateFile("\\Folder"), nullptr);

    EXPECT_EQ(g_CreateFile(nullptr), nullptr);
    EXPECT_EQ(g_CreateFile(""), nullptr);
    // A name this long is refused, not shortened, because a shortened one could reach a different
    // file.
    std::string huge(5000, 'a');
    EXPECT_EQ(g_OpenFile(("\\" + huge).c_str()), nullptr);
    EXPECT_EQ(g_CreateFile(("\\" + huge).c_str()), nullptr);
}

TEST_F(LooseFile, NamesLeavingTheRootAreRefusedForWriting) {
    fs::create_directories(root / "in");
    WriteFile("in/ok.txt", "x");
    // Each name ends above the root, also those that first go down: in\..\.. is one level down and
    // two up. The folder a in the last one does not exist, so the levels must be counted from the
    // name itself.
    const char* escapes[] = {"\\..\\outside.txt", "..\\outside.txt", "\\in\\..\\..\\outside.txt",
                             "in/../../outside.txt", "\\a\\..\\..\\b\\c.txt"};
    for (const char* n : escapes) {
        EXPECT_EQ(g_CreateFile(n), nullptr) << n;
        EXPECT_EQ(g_OpenFile(n, 1, 1), nullptr) << n;
        KAloneFile a;
        EXPECT_EQ(a.OpenAppend(n), 0) << n;
    }
    g_CreatePath("\\..\\outdir");
    EXPECT_FALSE(fs::exists(root.parent_path() / "outdir"));
    // The file is really there, so the 0 from g_DeleteFile comes from its place outside the root
    // and not from its absence.
    std::ofstream(root.parent_path() / "outside.txt") << "x";
    EXPECT_EQ(g_DeleteFile("\\..\\outside.txt"), 0);
    EXPECT_TRUE(fs::exists(root.parent_path() / "outside.txt"));
    fs::remove(root.parent_path() / "outside.txt");
    EXPECT_FALSE(fs::exists(root.parent_path() / "outside.txt"));

    // ".." that stays inside is fine, and reading is not restricted.
    IFile* f = g_CreateFile("\\in\\..\\in\\new.txt");
    // Going up from in and down again stays at the root or below it, so the net position decides
    // and not the mere presence of "..".
    ASSERT_NE(f, nullptr);
    f->Release();
    EXPECT_TRUE(Exists("in/new.txt"));
    f = g_OpenFile("\\in\\..\\in\\ok.txt");
    ASSERT_NE(f, nullptr);
    f->Release();
}

TEST_F(LooseFile, UnwritablePlacesGiveNull) {
    // A file standing where a folder is needed.
    WriteFile("blocker", "x");
    // A plain file cannot hold entries, so both ways of writing give null. The blocker must keep
    // its content and not be replaced by a folder.
    EXPECT_EQ(g_CreateFile("\\blocker\\x.txt"), nullptr);
    EXPECT_EQ(g_OpenFile("\\blocker\\x.txt", 1, 1), nullptr);
    g_CreatePath("\\blocker\\sub");
    EXPECT_EQ(ReadFile("blocker"), "x");

    // A folder nobody may write into.
    constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::create_directories(root / "ro");
    fs::permissions(root / "ro", kReadOnly);
    // Tries the three ways to put something into the folder: a new file, an open for writing and a
    // file in a subfolder still to be made. It is true only if all three are refused.
    auto refused = [] {
        return g_CreateFile("\\ro\\x.txt") == nullptr && g_OpenFile("\\ro\\x.txt", 1, 1) == nullptr &&
               g_CreateFile("\\ro\\sub\\x.txt") == nullptr;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(refused());
    } else {
        // Folder permissions do not bind the super-user: a child process
        // gives up its rights and tries there; a folder open to all must
        // still take a file from it, else the check proves nothing.
        fs::permissions(root, kReadOnly | fs::perms::owner_write);
        fs::create_directories(root / "rw");
        fs::permissions(root / "rw", fs::perms::all);
        // The rights are dropped in a child, since the test process could not get them back. Its
        // exit code tells the result: 0 refused, 1 a file was taken, 2 the open folder was out of
        // reach, 3 the rights could not be given up.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process may no longer change it.
            // _exit ends the child without running the parent's exit handlers or writing out its
            // copied stream buffers.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            IFile* open = g_CreateFile("\\rw\\x.txt");
            if (!open) _exit(2);
            open->Release();
            _exit(refused() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Codes 2 and 3 say nothing about the read-only folder, so the test is skipped instead of
        // passed or failed.
        if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
            GTEST_SKIP() << "the scratch folder is out of reach without the super-user's rights";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a folder without write permission took a file";
    }
    fs::permissions(root / "ro", fs::perms::owner_all);
}

TEST_F(LooseFile, DeleteFileFindsTheFileWhateverItsCase) {
    WriteFile("User/Temp/cache.dat", "x");
    EXPECT_EQ(g_DeleteFile("\\user\\temp\\CACHE.dat"), 1);
    EXPECT_FALSE(Exists("User/Temp/cache.dat"));
    EXPECT_EQ(g_DeleteFile("\\user\\temp\\cache.dat"), 0);  // gone already
    fs::create_directories(root / "folder");
    // Folders are left to other means: the call answers 0 and the folder stays, although its name
    // matches.
    EXPECT_EQ(g_DeleteFile("\\folder"), 0);
    EXPECT_TRUE(fs::is_directory(root / "folder"));
}

TEST_F(LooseFile, CreatePathMakesEveryLevel) {
    fs::create_directories(root / "Logs");
    // The existing Logs is used for "logs", and the two missing levels below it are made as
    // spelled.
    g_CreatePath("logs\\2026_01_02\\sub");
    EXPECT_TRUE(fs::is_directory(root / "Logs" / "2026_01_02" / "sub"));
    g_CreatePath("\\Logs\\2026_01_02");  // existing: nothing happens
    // A full path under the root, as g_GetFullPath gives it.
    char full[KFILE_PATH_MAX];
    g_GetFullPath(full, "\\logs\\full\\path");
    // The text already begins with the root. It has to be recognised as a full path, or the
    // folders would be made below a second copy of the root inside the first.
    g_CreatePath(full);
    EXPECT_TRUE(fs::is_directory(root / "Logs" / "full" / "path"));
    // From logs, two steps up end above the root. A full path gets no more freedom than an engine
    // name, for folders and for files.
    g_GetFullPath(full, "\\logs\\..\\..\\outside");
    g_CreatePath(full);
    EXPECT_FALSE(fs::exists(root.parent_path() / "outside"));
    IFile* f = g_CreateFile(full);
    EXPECT_EQ(f, nullptr);
    g_CreatePath(nullptr);
    g_CreatePath("");
}

namespace {
// Counts living objects through its constructor and destructor. The counter is atomic because four
// threads create and delete objects at once in the second pool test.
struct Counted {
    static inline std::atomic<int> alive{0};
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
}  // namespace

TEST(ObjectPool, RecyclesUpToFourObjects) {
    {
        // The pool lives in an inner block so that its destructor has run before the last check of
        // the count.
        KObjectPool<Counted> pool;
        Counted* a = pool.Take();
        EXPECT_EQ(Counted::alive, 1);
        pool.Give(a);
        EXPECT_EQ(pool.Pooled(), 1);
        EXPECT_EQ(pool.Take(), a);  // the same object comes back
        EXPECT_EQ(pool.Pooled(), 0);

        std::vector<Counted*> six;
        six.push_back(a);
        for (int i = 0; i < 5; ++i) six.push_back(pool.Take());
        EXPECT_EQ(Counted::alive, 6);
        for (Counted* p : six) pool.Give(p);
        EXPECT_EQ(pool.Pooled(), 4);
        EXPECT_EQ(Counted::alive, 4);  // two deleted when the slots were full
    }
    EXPECT_EQ(Counted::alive, 0);  // the pool deletes what it holds
}

TEST(ObjectPool, ManyThreadsTakingAndGiving) {
    {
        KObjectPool<Counted> pool;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // Four threads with two objects each can hold eight at a time, twice what the pool
                // keeps. Taking a pooled object, making a new one and deleting a surplus one can
                // thus all happen side by side.
                for (int i = 0; i < 2000; ++i) {
                    Counted* a = pool.Take();
                    Counted* b = pool.Take();
                    pool.Give(a);
                    pool.Give(b);
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_LE(pool.Pooled(), 4);
        // Once the threads are done everything has been given back, so the living objects are
        // those in the pool. A lost object would leave the count too high, and one deleted twice
        // would leave it too low.
        EXPECT_EQ(Counted::alive, pool.Pooled());
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(LooseFile, ReleasedFilesAreReused) {
    WriteFile("a.txt", "a");
    IFile* f1 = g_OpenFile("\\a.txt");
    ASSERT_NE(f1, nullptr);
    f1->Release();
    IFile* f2 = g_OpenFile("\\a.txt");
    // Release puts the file object into the pool and the next open takes it out again, hence the
    // same address. f1 is merely compared here and not used.
    EXPECT_EQ(f2, f1);
    f2->Release();
}
