// The guild member lists: download in chunks, the cache file, guild events
// and hostile chunks and cache files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "support/TestGameFolder.h"
#include "support/app_fake_core_shell.h"
#include "windows/guild/KUiGuildMembers.h"

namespace {

// Every fsync of the program passes here: a sync of the watched file's
// temporary notes what the temporary and the watched file held then.
std::string g_Watched;
// Both files are read at the moment of the sync. That is what lets a test prove the order: new
// data synced first, old file replaced afterwards.
struct SyncSeen {
    std::string temporary, watched;
};
std::vector<SyncSeen> g_Syncs;

// A file that is missing or can't be opened gives an empty string. Binary mode keeps the bytes as
// they are, so line ends compare exactly.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A definition with C linkage outside the unnamed namespace takes the place of the C library's
// fsync for the code linked into this program. It only observes; the real sync still happens at
// the end.
extern "C" int fsync(int fd) {
    char link[64], target[4096];
    // On Linux this link leads from the descriptor back to the path of the open file, which fsync
    // itself isn't given.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminator, so one byte is kept free for the one added below.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    // An empty g_Watched switches the recording off, so the other tests pay only for the readlink.
    if (n > 0 && !g_Watched.empty()) {
        target[n] = '\0';
        // The size check below leaves room for the dot after the name and the four characters of
        // ".tmp", so the two can't overlap: with a watched path of 20 bytes, the synced path must
        // have more than 25.
        const std::string synced = target;
        // The cache's temporary: the cache's name, then ".<process>-<number>.tmp".
        if (synced.size() > g_Watched.size() + 5 && synced.compare(0, g_Watched.size() + 1, g_Watched + ".") == 0 &&
            synced.compare(synced.size() - 4, 4, ".tmp") == 0)
            g_Syncs.push_back({Slurp(target), Slurp(g_Watched)});
    }
    // The system call is made directly, since calling fsync here would come back into this
    // function.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Records the list requests the lists send.
class GuildShell : public FakeCoreShell {
public:
    // The shell replaces the application's core while it lives and puts the former one back when
    // destroyed, so such shells must be destroyed in the reverse order of their creation.
    GuildShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~GuildShell() { App().SetCore(saved_); }
    int GuildAction(int id, intptr_t record, intptr_t) override {
        // The record is copied, because the pointer belongs to the caller and need not be valid
        // after the call.
        if (id == GACT_MEMBER_ANSWER && record) requests.push_back(*reinterpret_cast<const KUiTerritoryAnswer*>(record));
        return 0;
    }
    std::vector<KUiTerritoryAnswer> requests;

private:
    iCoreShell* saved_;
};

class View : public IGuildMemberView {
public:
    const char* GuildName() override { return guild.c_str(); }
    const char* PlayerName() override { return player.c_str(); }
    // Posts count from 1 and the array from 0, so the tests set totals[post - 1] as well. A post
    // outside 1 to 4 would index past the array.
    int PostTotal(int post) override { return totals[post - 1]; }
    void RefreshPage() override { ++refreshes; }
    void ReloadGuild() override { ++reloads; }
    void DestroyWindow() override { ++destroyed; }
    std::string guild = "Ravens", player = "Me";
    int totals[4] = {0, 0, 0, 1};
    int refreshes = 0, reloads = 0, destroyed = 0;
};

// The whole record is zeroed first. strncpy adds no terminator to a name that fills the field, so
// names given here have to be shorter than the field.
KPilgarlicItem Member(const std::string& name, int level = 10, int online = 1) {
    KPilgarlicItem m{};
    std::strncpy(m.szName, name.c_str(), sizeof m.szName);
    std::strncpy(m.szTitle, "Knight", sizeof m.szTitle);
    m.nValue16 = level;
    m.nValue8 = 2;
    m.nValue32[0] = 500;
    m.nValue32[1] = 7;
    m.nLast = online;
    return m;
}

// nValue is the position of the chunk's first entry in the full list, and nCount the number of
// entries in this chunk.
KUiTerritoryListHead Head(const char* guild, int post, int first, int count) {
    KUiTerritoryListHead h{};
    std::strncpy(h.szName, guild, sizeof h.szName);
    h.nKind = post;
    h.nValue = first;
    h.nCount = count;
    return h;
}

// Name and level both carry the position in the full list: Chunk("m", 7, 7) makes m7 to m13 with
// levels 7 to 13, so an entry stored in the wrong place is noticed.
std::vector<KPilgarlicItem> Chunk(const std::string& prefix, int first, int count) {
    std::vector<KPilgarlicItem> members;
    for (int i = 0; i < count; ++i) members.push_back(Member(prefix + std::to_string(first + i), first + i));
    return members;
}

std::vector<std::string> Names(KUiGuildMemberLists& lists, int post) {
    std::vector<std::string> names;
    lists.List(post)->ForEach([&](const KGuildMemberNode& n) { names.emplace_back(n.item.szName); });
    return names;
}

// The file is opened again on each call, so this reads what has been written by then. A missing
// file, section or key gives the fallback, which is why -1 means "not there" in the tests.
int CacheInt(const char* section, const char* key, int fallback = -1) {
    KHeldIni ini(g_OpenIniFile(GUILD_CACHE_FILE, 1, 0));
    int value = fallback;
    if (ini) ini->GetInteger(section, key, fallback, &value);
    return value;
}

// The order of the members matters: the lists refer to the view and send through the shell, so
// both are made before them and destroyed after them.
struct GuildMembersTest : ::testing::Test {
    TestGameFolder folder;
    GuildShell shell;
    View view;
    KUiGuildMemberLists lists{view};
    // The received counts are static and can outlive the lists of an earlier test, so each test
    // starts with a reset.
    void SetUp() override { lists.Reset(); }
    // The count in the head is taken from the vector, so a test that needs a false count has to
    // call OnGuildData itself.
    void Feed(const char* guild, int post, int first, const std::vector<KPilgarlicItem>& members) {
        const KUiTerritoryListHead head = Head(guild, post, first, static_cast<int>(members.size()));
        lists.OnGuildData(&head, members.data());
    }
};

TEST(GuildNameHashTest, MatchesTheStoredKeys) {
    // The number is fixed because hashes are stored in the cache file under keys such as "1_Hash".
    // A changed function would no longer match the files already written.
    EXPECT_EQ(GuildNameHash("abc"), -305320398);
    EXPECT_EQ(GuildNameHash(""), 0);
    EXPECT_EQ(GuildNameHash(nullptr), 0);
    // Bytes above 0x7F count as negative values.
    EXPECT_NE(GuildNameHash("\xE1"), GuildNameHash("\x61"));
}

TEST_F(GuildMembersTest, DownloadsInChunksCachesAndReloadsFromTheCache) {
    view.totals[GUILD_POST_MANAGER - 1] = 20;
    lists.ShowPost(GUILD_POST_MANAGER);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_STREQ(shell.requests[0].szName, "Ravens");
    EXPECT_EQ(shell.requests[0].nKind, GUILD_POST_MANAGER);
    EXPECT_EQ(shell.requests[0].nValue, 0);

    // The chunks hold 7, 7 and 6 entries. After each of the first two the lists ask for the next
    // position, 7 and then 14; the third reaches the total of 20 and asks for nothing more.
    Feed("Ravens", GUILD_POST_MANAGER, 0, Chunk("m", 0, 7));
    Feed("Ravens", GUILD_POST_MANAGER, 7, Chunk("m", 7, 7));
    Feed("Ravens", GUILD_POST_MANAGER, 14, Chunk("m", 14, 6));
    ASSERT_EQ(shell.requests.size(), 3u);  // the last chunk completes the list
    EXPECT_EQ(shell.requests[1].nValue, 7);
    EXPECT_EQ(shell.requests[2].nValue, 14);
    EXPECT_EQ(lists.List(GUILD_POST_MANAGER)->Count(), 20);
    EXPECT_EQ(KUiGuildMemberLists::Received(GUILD_POST_MANAGER), 20);
    // The cache keeps the seats a post has.
    EXPECT_EQ(CacheInt("Ravens_Manager", "Count"), 14);
    EXPECT_EQ(CacheInt("Ravens_Manager", "13_Level"), 13);
    EXPECT_EQ(CacheInt("Ravens_Manager", "14_Level"), -1);

    // A window opened again shows the cached list without asking.
    KUiGuildMemberLists again{view};
    again.Reset();
    // The cached 14 entries are accepted although the view's total is 20; no request is sent for
    // the other six. The static received count follows the newly loaded list.
    again.ShowPost(GUILD_POST_MANAGER);
    EXPECT_EQ(shell.requests.size(), 3u);
    ASSERT_EQ(again.List(GUILD_POST_MANAGER)->Count(), 14);
    const KGuildMemberNode* first = again.List(GUILD_POST_MANAGER)->GetAt(0);
    EXPECT_STREQ(first->item.szName, "m0");
    EXPECT_STREQ(first->item.szTitle, "Knight");
    EXPECT_EQ(first->item.nValue8, 2);
    EXPECT_EQ(first->item.nValue32[0], 500);
    EXPECT_EQ(first->item.nValue32[1], 7);
    EXPECT_EQ(first->item.nLast, 1);
    EXPECT_EQ(first->nHash, GuildNameHash("m0"));
    EXPECT_EQ(KUiGuildMemberLists::Received(GUILD_POST_MANAGER), 14);
}

TEST_F(GuildMembersTest, DirectorsAndLordAreOnlyAskedForWhenThereAreSome) {
    lists.ShowPost(GUILD_POST_LORD);
    lists.ShowPost(GUILD_POST_DIRECTOR);
    EXPECT_TRUE(shell.requests.empty());
    view.totals[GUILD_POST_DIRECTOR - 1] = 2;
    // The same call sent nothing while the total was 0; with a total of 2 it asks the server.
    lists.ShowPost(GUILD_POST_DIRECTOR);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].nKind, GUILD_POST_DIRECTOR);
}

TEST_F(GuildMembersTest, RefusesHostileChunks) {
    // The total is far above what arrives, so an accepted chunk would be followed by a request for
    // the next one. That makes the empty request list below a real sign of refusal.
    view.totals[GUILD_POST_MEMBER - 1] = 100;
    Feed("Ravens", GUILD_POST_MEMBER, 0, Chunk("a", 0, 3));
    shell.requests.clear();
    // The entries are numbered from 3, the next position expected after the first chunk. Eight is
    // one more than a chunk may hold.
    const std::vector<KPilgarlicItem> eight = Chunk("x", 3, 8);
    struct Case {
        const char* what;
        int post, first, count;
        const KPilgarlicItem* members;
    } cases[] = {
        {"out of order", GUILD_POST_MEMBER, 5, 2, eight.data()},
        {"empty", GUILD_POST_MEMBER, 3, 0, eight.data()},
        {"negative count", GUILD_POST_MEMBER, 3, -1, eight.data()},
        {"more than a chunk", GUILD_POST_MEMBER, 3, 8, eight.data()},
        {"no entries", GUILD_POST_MEMBER, 3, 2, nullptr},
        {"post 0", 0, 0, 2, eight.data()},
        {"post 5", 5, 0, 2, eight.data()},
    };
    // Nothing is reset between the cases: each must leave the three entries, the received count
    // and the request list just as it found them.
    for (const Case& c : cases) {
        const KUiTerritoryListHead head = Head("Ravens", c.post, c.first, c.count);
        lists.OnGuildData(&head, c.members);
        EXPECT_EQ(KUiGuildMemberLists::Received(GUILD_POST_MEMBER), 3) << c.what;
        EXPECT_EQ(lists.List(GUILD_POST_MEMBER)->Count(), 3) << c.what;
        EXPECT_TRUE(shell.requests.empty()) << c.what;
    }
    // A null head must be ignored too, and after all these attempts the cache still holds the
    // first three entries.
    lists.OnGuildData(nullptr, eight.data());
    EXPECT_EQ(CacheInt("Ravens_Member", "Count"), 3);
}

TEST_F(GuildMembersTest, MakesServerTextsSafeForTheCache) {
    // Written as it is, this name would end its own section line and begin another one named like
    // a section of the Ravens.
    view.guild = "Bad]\n[Ravens_Member";
    view.totals[GUILD_POST_MEMBER - 1] = 2;
    std::vector<KPilgarlicItem> members = {Member("ok"), Member("x")};
    // The name fills its field to the last byte. Reading it back gives 31 characters, so the last
    // byte is given up for a terminator.
    std::memset(members[1].szName, 'n', sizeof members[1].szName);  // no terminator
    // Written unchanged, the line break would turn the rest of the title into a Count key of its
    // own.
    std::strcpy(members[1].szTitle, "t\r\nCount=99");
    Feed(view.guild.c_str(), GUILD_POST_MEMBER, 0, members);

    char section[96];
    GuildCacheSection(section, sizeof section, view.guild.c_str(), GUILD_POST_MEMBER);
    // The bracket, the line break and the opening bracket each become an underscore, and the
    // post's "_Member" is added at the end.
    EXPECT_STREQ(section, "Bad___Ravens_Member_Member");
    EXPECT_EQ(CacheInt(section, "Count"), 2);
    EXPECT_EQ(CacheInt("Ravens_Member", "Count"), -1);

    KUiGuildMemberLists again{view};
    again.Reset();
    again.ShowPost(GUILD_POST_MEMBER);
    ASSERT_EQ(Names(again, GUILD_POST_MEMBER), (std::vector<std::string>{"ok", std::string(31, 'n')}));
    EXPECT_STREQ(again.List(GUILD_POST_MEMBER)->GetAt(1)->item.szTitle, "t__Count=99");
}

TEST_F(GuildMembersTest, CapsCountsOfAHostileCacheFile) {
    view.totals[GUILD_POST_MEMBER - 1] = 5;
    view.totals[GUILD_POST_MANAGER - 1] = 5;
    // The three counts try a huge, a negative and a slightly too large number. They are cut to 255
    // for members, to 0 for managers and to 1 for the lord.
    folder.Write("\\user\\temp\\guildtemp.dat",
                 "[Ravens_Member]\nCount=2000000000\n0_Name=a\n[Ravens_Manager]\nCount=-5\n"
                 "[Ravens_Master]\nCount=9\n0_Name=lord\n0_Level=x\n");
    lists.ShowPost(GUILD_POST_MEMBER);
    EXPECT_EQ(lists.List(GUILD_POST_MEMBER)->Count(), 255);
    // Entry 1 has no keys in the file, so it is loaded with an empty name.
    EXPECT_STREQ(lists.List(GUILD_POST_MEMBER)->GetAt(1)->item.szName, "");
    lists.ShowPost(GUILD_POST_MANAGER);
    EXPECT_EQ(lists.List(GUILD_POST_MANAGER)->Count(), 0);
    // The member list came from the cache without a request. The managers' count of -5 is treated
    // as no list at all, so that post is asked for.
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].nKind, GUILD_POST_MANAGER);
    lists.ShowPost(GUILD_POST_LORD);
    ASSERT_EQ(lists.List(GUILD_POST_LORD)->Count(), 1);
    // A level that is not a number is read as 0.
    EXPECT_EQ(lists.List(GUILD_POST_LORD)->GetAt(0)->item.nValue16, 0);

    // A chunk appended after a hostile count still stays within the seats.
    Feed("Ravens", GUILD_POST_MANAGER, 0, Chunk("m", 0, 2));
    EXPECT_EQ(CacheInt("Ravens_Manager", "Count"), 2);
}

TEST_F(GuildMembersTest, ChunkOfAnotherGuildGoesOnlyIntoTheCache) {
    view.totals[GUILD_POST_MEMBER - 1] = 2;
    // The section is chosen by the guild named in the chunk, while the visible list takes only
    // chunks of the view's own guild.
    Feed("Others", GUILD_POST_MEMBER, 0, Chunk("o", 0, 2));
    EXPECT_EQ(lists.List(GUILD_POST_MEMBER)->Count(), 0);
    EXPECT_EQ(CacheInt("Others_Member", "Count"), 2);
}

TEST_F(GuildMembersTest, EventsPatchTheListsAndTheCache) {
    view.totals[GUILD_POST_MEMBER - 1] = 3;
    view.totals[GUILD_POST_MANAGER - 1] = 1;
    Feed("Ravens", GUILD_POST_MEMBER, 0, Chunk("p", 0, 3));
    Feed("Ravens", GUILD_POST_MANAGER, 0, Chunk("boss", 0, 1));
    // Kind 1 removes a member, kind 2 moves one from post v1 to post v0, and kind 5 adds one to
    // the members with szText as the title.
    const auto event = [&](int kind, const char* name, int v0 = 0, int v1 = 0, intptr_t flag = 1) {
        KUiTerritoryEvent e{};
        std::strncpy(e.szName, name, sizeof e.szName);
        std::strcpy(e.szText, "Rookie");
        e.nKind = kind;
        e.nValue[0] = v0;
        e.nValue[1] = v1;
        lists.OnGuildEvent(&e, flag);
    };

    event(1, "p1", 0, 0, 0);  // without the flag nothing happens
    event(1, "p1");
    EXPECT_EQ(Names(lists, GUILD_POST_MEMBER), (std::vector<std::string>{"p0", "p2"}));
    // An unknown name leaves the list as it is.
    event(1, "nobody");
    EXPECT_EQ(lists.List(GUILD_POST_MEMBER)->Count(), 2);

    // p2 is taken out of the members and appended after boss0, so a move doesn't sort the new
    // list.
    event(2, "p2", GUILD_POST_MANAGER, GUILD_POST_MEMBER);
    EXPECT_EQ(Names(lists, GUILD_POST_MEMBER), (std::vector<std::string>{"p0"}));
    EXPECT_EQ(Names(lists, GUILD_POST_MANAGER), (std::vector<std::string>{"boss0", "p2"}));
    // The entry still leaves its old list, although no list takes it.
    event(2, "boss0", GUILD_POST_LORD, GUILD_POST_MANAGER);  // no such target: dropped
    EXPECT_EQ(Names(lists, GUILD_POST_MANAGER), (std::vector<std::string>{"p2"}));

    event(5, "newbie");
    EXPECT_EQ(Names(lists, GUILD_POST_MEMBER), (std::vector<std::string>{"p0", "newbie"}));
    EXPECT_STREQ(lists.List(GUILD_POST_MEMBER)->GetAt(1)->item.szTitle, "Rookie");
    // Rewritten sections keep their entries but no count, so the post is
    // downloaded again when it is shown next.
    EXPECT_EQ(CacheInt("Ravens_Member", "Count"), -1);
    EXPECT_EQ(CacheInt("Ravens_Member", "1_Hash"), GuildNameHash("newbie"));
    shell.requests.clear();
    KUiGuildMemberLists again{view};
    again.Reset();
    again.ShowPost(GUILD_POST_MEMBER);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].nKind, GUILD_POST_MEMBER);

    // The player's own departure throws the cache away and closes the window.
    ASSERT_TRUE(folder.Exists(GUILD_CACHE_FILE));
    // "Me" stands in none of the lists, so the departure is recognised by the view's player name
    // and not by a list entry.
    event(1, "Me");
    EXPECT_FALSE(folder.Exists(GUILD_CACHE_FILE));
    EXPECT_EQ(view.destroyed, 1);
}

TEST_F(GuildMembersTest, ReloadFromServerDropsTheCurrentSection) {
    view.totals[GUILD_POST_MEMBER - 1] = 2;
    // The reload works on the post shown last, so one has to be shown first.
    lists.ShowPost(GUILD_POST_MEMBER);
    Feed("Ravens", GUILD_POST_MEMBER, 0, Chunk("p", 0, 2));
    shell.requests.clear();
    lists.ReloadFromServer();
    EXPECT_EQ(lists.List(GUILD_POST_MEMBER)->Count(), 0);
    EXPECT_EQ(CacheInt("Ravens_Member", "Count"), -1);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].nValue, 0);

    // With the lord's post shown, the reload goes to the view's ReloadGuild instead; the members'
    // reload above did not call it.
    lists.ShowPost(GUILD_POST_LORD);
    lists.ReloadFromServer();
    EXPECT_EQ(view.reloads, 1);
}

TEST_F(GuildMembersTest, TheCacheIsAPrivateFileReplacedWholeAfterItsDataIsSynced) {
    // The section of another guild is there to show that replacing the file carries over what it
    // already held.
    const std::string old = "[Others_Member]\r\nCount=0\r\n";
    folder.Write(GUILD_CACHE_FILE, old);
    const std::string path = folder.PathOf(GUILD_CACHE_FILE).string();
    // The modes are set wider than wanted, so the checks at the end prove that writing the cache
    // narrows them to 0600 and 0700.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.PathOf("\\user\\temp").c_str(), 0755), 0);
    // The path read from /proc has its symbolic links resolved. The watched path must be resolved
    // too, or the comparison in fsync would miss when the test folder lies behind a link.
    g_Watched = std::filesystem::canonical(path).string();
    g_Syncs.clear();
    Feed("Ravens", GUILD_POST_MEMBER, 0, Chunk("m", 0, 3));
    g_Watched.clear();
    // Synced while the old cache was still in place, with the new entries.
    ASSERT_EQ(g_Syncs.size(), 1u);
    // The old text was still in place at the time of the sync, so the replacement came after it.
    // Finding m2, the last of the three names, shows that the new entries were written before it.
    EXPECT_EQ(g_Syncs[0].watched, old);
    EXPECT_NE(g_Syncs[0].temporary.find("m2"), std::string::npos) << g_Syncs[0].temporary;
    EXPECT_EQ(CacheInt("Ravens_Member", "Count"), 3);
    EXPECT_EQ(CacheInt("Others_Member", "Count"), 0);
    for (const auto& beside : std::filesystem::directory_iterator(folder.PathOf("\\user\\temp")))
        EXPECT_NE(beside.path().extension(), ".tmp") << beside.path();  // no temporary left
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const char* level : {"\\user", "\\user\\temp"}) {
        ASSERT_EQ(::stat(folder.PathOf(level).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << level;
    }
}

TEST_F(GuildMembersTest, GuildEventsWithoutWindowDeleteTheCache) {
    folder.Write("\\user\\temp\\guildtemp.dat", "[Ravens_Member]\nCount=1\n");
    // This is called without any lists or guild name, so it removes the whole file and not one
    // section.
    KUiGuildMemberLists::OnGuildEventWithoutWindow();
    EXPECT_FALSE(folder.Exists(GUILD_CACHE_FILE));
}

}  // namespace
