// Time-outs and waits of the login, the files it keeps for the user (and
// what it never writes), and the server lists.
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "engine/KOneTimePad.h"
#include "support/net_login_fixture.h"

namespace {

// Drives the login against a fake gateway and a clock that moves only when a test adds to
// g_fakeNow, then looks at what ends up in the scratch folder. The LoginTimes tests set the clock
// just short of a limit, pulse the net agent or check the re-login timer, and then step over it,
// so no test sits out a real minute. The plain NetLoginTest tests write ini files, let a KLogin of
// their own load and save them, and read the result back through the hooks. ReleaseFiles stands
// between writing a file and reading it, so that settings held from before are not the ones
// checked.
uint32_t g_fakeNow = 0;
uint32_t FakeNow() { return g_fakeNow; }

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The enciphered form of a text as the user settings store it.
std::string Enciphered(const std::string& text, size_t size) {
    // The text must fit in size bytes, as the copy has no check of its own. Only the text itself
    // is enciphered, so the rest stays zero: "Hero" in 32 bytes gives 64 hex digits, the last 56
    // of them 0.
    std::vector<char> buf(size, 0);
    std::memcpy(buf.data(), text.data(), text.size());
    EDOneTimePad_Encipher(buf.data(), static_cast<int>(text.size()));
    std::string hex;
    char two[3];
    for (char c : buf) {
        // Without the cast a negative char would be widened to a number such as FFFFFF9C, and the
        // three-byte buffer would keep only its leading "FF".
        std::snprintf(two, sizeof(two), "%02X", static_cast<unsigned char>(c));
        hex += two;
    }
    return hex;
}

std::string Deciphered(IIniFile* ini, const char* section, const char* key) {
    char buf[32] = {};
    if (!ini->GetStruct(section, key, buf, sizeof(buf))) return "<none>";
    buf[31] = 0;
    EDOneTimePad_Decipher(buf, static_cast<int>(strnlen(buf, sizeof(buf))));
    return buf;
}

class LoginTimes : public NetLoginTest {
protected:
    void SetUp() override {
        NetLoginTest::SetUp();
        // The clock is a global that outlives a test, so each test has to start it again or it
        // would begin where the one before left off.
        g_fakeNow = 1000;
        SetNetClockForTests(FakeNow);
    }
};

TEST_F(LoginTimes, AnAnswerWithinSixtySecondsStopsTheTimeOutOtherwiseTheLinkIsDropped) {
    ConnectAndLogin();
    App().States().PlaceAt(CLIENT_STATE_LOGIN);
    g_fakeNow += 59000;
    App().NetAgent().Pulse();
    EXPECT_EQ(App().NetAgent().IsDisconnectPending(), 0);
    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    // The accepted login waits again for the role list, which never comes.
    g_fakeNow += 59999;
    App().NetAgent().Pulse();
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_ACCEPTED);
    // The acceptance came at 60000 on the fake clock and began a new wait of 60000 ms. At 119999
    // the login still stands; this last millisecond makes it 120000, and the pulse drops the link.
    g_fakeNow += 1;
    App().NetAgent().Pulse();
    EXPECT_TRUE(hooks.Has("CloseWindowsOnTimeout 3"));
    EXPECT_TRUE(hooks.Has("ShowConnectInfo 5 1001"));
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
    EXPECT_TRUE(gateway.WaitClosed());
}

TEST_F(LoginTimes, AGameServerThatNeverLetsThePlayerInIsGivenUpAfterSixtySeconds) {
    // Both passes share one fixture and one clock. The pass that enters goes first because it
    // shows no time-out message, so the message looked for in the second pass can't be left over
    // from the first.
    for (const bool entered : {true, false}) {
        SCOPED_TRACE(entered ? "entered in time" : "never entered");
        LoginWithRoles({"Hero"});
        ASSERT_EQ(App().Login().SelectRole(0, kAccount), 1);
        std::vector<uint8_t> sel;
        ASSERT_TRUE(gateway.ReadFrame(&sel));
        FakePeer game;
        ASSERT_TRUE(gateway.SendFrame(GameServer("Hero", 5, 0x0100007F, game.Port())));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_GAME_CONNECTED; }));
        ASSERT_TRUE(game.WaitConnection());
        EXPECT_TRUE(App().NetAgent().IsTimeoutRunning());
        g_fakeNow += 59999;
        App().NetAgent().Pulse();
        EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_GAME_CONNECTED);
        if (entered) {
            App().Login().OnWorldEntered();
            EXPECT_FALSE(App().NetAgent().IsTimeoutRunning());
            // Twice the limit goes by, so the time-out must really have been stopped on entering
            // the world and not merely begun anew.
            g_fakeNow += 120000;
            App().NetAgent().Pulse();
            EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IN_WORLD);
            EXPECT_EQ(App().NetAgent().IsConnected(1), 1);
            // Puts the login back where the next pass can begin: the game link closed, the status
            // reset and the client at its login state.
            App().NetAgent().DisconnectGame();
            App().Login().Reset();
            App().States().PlaceAt(CLIENT_STATE_LOGIN);
            continue;
        }
        g_fakeNow += 1;
        App().NetAgent().Pulse();
        EXPECT_TRUE(hooks.Has("ShowConnectInfo 5 1001"));
        EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
        EXPECT_TRUE(game.WaitClosed());
    }
}

TEST_F(LoginTimes, AFailedConnectWaitsByADeadlineNotBySleeping) {
    gateway.StopListening();
    // Real time is measured here, since a sleep inside the connect would leave the fake clock
    // unmoved and go unnoticed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(App().Login().ConnectSelectedServer(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(hooks.Has("ShowConnectInfo 3 1007"));
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
    EXPECT_EQ(App().Login().IsConnectWaiting(), 1);
    EXPECT_EQ(App().Login().IsConnectFailed(), 0);
    g_fakeNow += 2999;
    App().NetAgent().Pulse();
    EXPECT_EQ(App().Login().IsConnectFailed(), 0);
    // 2999 + 7001 makes 10000 ms since the failed connect. Until the deadline the login is idle
    // but counts as waiting, and only a pulse after it turns the waiting into a failure.
    g_fakeNow += 7001;
    App().NetAgent().Pulse();
    EXPECT_EQ(App().Login().IsConnectFailed(), 1);
    EXPECT_EQ(App().Login().IsConnectWaiting(), 0);
}

TEST_F(LoginTimes, AReLoginRetriesAfterThreeSecondsAndGivesUpAfterTen) {
    LoginWithRoles({"Hero"});
    ASSERT_EQ(App().Login().ReLogin(), 1);
    std::vector<uint8_t> req;
    ASSERT_TRUE(gateway.ReadFrame(&req));
    EXPECT_EQ(req[115], 1);  // the re-login flag
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_RELOGIN);
    // Six busy answers were counted before: the next one asks for a retry.
    for (int i = 0; i < 6; ++i) {
        // Each of these six answers takes the status back to connected, and the test itself has to
        // ask for the next re-login. The clock stands still meanwhile, so all the attempts begin
        // at 1000.
        ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050005, kAccount, block)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_CONNECTED; }));
        App().Login().TakeResult();
        ASSERT_EQ(App().Login().ReLogin(), 1);
        ASSERT_TRUE(gateway.ReadFrame(&req));
    }
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050005, kAccount, block)));
    // The seventh answer leaves the status as it was, so there is no change to wait for and the
    // pump runs for a fixed time instead.
    PumpFor(100);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_RELOGIN);
    App().Login().CheckReLoginTimer();
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_RELOGIN);
    g_fakeNow += 3001;
    App().Login().CheckReLoginTimer();
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_LOGIN_SENT);
    ASSERT_TRUE(gateway.ReadFrame(&req));
    // The retry goes out as an ordinary login, without the re-login flag that the earlier requests
    // carried.
    EXPECT_EQ(req[115], 0);
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050005, kAccount, block)));
    PumpFor(100);
    // Only 7000 ms have passed since the retry, but 3001 + 7000 = 10001 since the re-login began:
    // the retry does not start the ten seconds over.
    g_fakeNow += 7000;
    App().Login().CheckReLoginTimer();
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_RELOGIN_TIMEOUT);
}

TEST_F(LoginTimes, AReLoginThatCannotBeSentFailsInsteadOfWaitingForever) {
    LoginWithRoles({"Hero"});
    // The link to the gateway is gone before the re-login is asked for.
    App().Login().Reset();
    // Takes away any result the steps before have left, so that the failure read at the end comes
    // from ReLogin.
    App().Login().TakeResult();
    EXPECT_EQ(App().Login().ReLogin(), 0);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_FAILED);
}

// --- what reaches the disk -------------------------------------------------

TEST_F(NetLoginTest, NoPasswordOrDigestInAnyFileTheProgramWrites) {
    const auto log = folder.Root() / "debug.log";
    // The log is written inside the scratch folder so that the walk below searches it along with
    // the settings.
    g_SetDebugLogTarget(log.string().c_str());
    LoginWithRoles({"Hero"});
    ASSERT_EQ(App().Login().SelectRole(0, kAccount), 1);  // saves the login settings
    std::vector<uint8_t> sel;
    ASSERT_TRUE(gateway.ReadFrame(&sel));
    g_SetDebugLogTarget(nullptr);

    const std::string digest = block;
    ASSERT_EQ(digest.size(), 32u);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Root())) {
        if (!e.is_regular_file()) continue;
        ++files;
        const std::string body = ReadAll(e.path());
        // Each secret is looked for as plain text and as the 64-byte enciphered field, which is
        // 128 hex digits with its zero padding. The lower-case digest is there because the search
        // heeds case.
        for (const std::string& secret : {std::string(kPassword), digest, Lower(digest)}) {
            EXPECT_EQ(body.find(secret), std::string::npos) << e.path();
            EXPECT_EQ(body.find(Enciphered(secret, 64)), std::string::npos) << e.path();
        }
        EXPECT_EQ(body.find("LastPassword"), std::string::npos) << e.path();
    }
    // A walk that found no files would pass every check above, so the count shows that there was
    // something to search. The address looked for next does the same for the log, which must have
    // recorded the connection.
    EXPECT_GE(files, 3);  // the configuration, the log and the user settings
    EXPECT_NE(ReadAll(log).find("127.0.0.1"), std::string::npos);

    // The user folder and its settings are the user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(folder.PathOf("\\user").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(folder.PathOf("\\user\\uicommon.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(NetLoginTest, AStoredPasswordIsIgnoredAndErasedOnlyTheAccountIsRemembered) {
    folder.Write("\\user\\uicommon.ini",
                 "[Login]\r\nSelServerRegion=1\r\nLastGameServer=Old Server\r\nLastAccount=" + Enciphered("stored", 32) +
                     "\r\nLastPassword=" + Enciphered("0123456789ABCDEF0123456789ABCDEF", 64) +
                     "\r\nLastCharacter=" + Enciphered("Hero", 32) + "\r\nLastInvisible=1\r\n");
    KLogin login;
    login.LoadLoginSettings();
    char account[32] = {}, pw[64];
    EXPECT_EQ(login.GetAccount(account), 1);
    EXPECT_STREQ(account, "stored");
    // pw has no value before this call, so the check after it relies on GetCredentials writing an
    // empty text when no password is kept.
    login.GetCredentials(nullptr, pw);
    EXPECT_EQ(pw[0], 0);
    EXPECT_STREQ(login.GetRoleName(), "Hero");
    EXPECT_STREQ(login.GetKeptServer().Title, "Old Server");
    EXPECT_EQ(login.HasSavedLogin(), 0);

    login.SaveLoginSettings();
    hooks.ReleaseFiles();
    const std::string saved = folder.Read("\\user\\uicommon.ini");
    EXPECT_EQ(saved.find("LastPassword"), std::string::npos);
    EXPECT_EQ(saved.find("LastInvisible"), std::string::npos);
    IIniFile* ini = hooks.GetCommonIni();
    EXPECT_EQ(Deciphered(ini, "Login", "LastAccount"), "stored");
    EXPECT_EQ(Deciphered(ini, "Login", "LastCharacter"), "Hero");
    // The file had no account list: saving put the remembered account into its first place.
    EXPECT_EQ(Deciphered(ini, "AccountList", "RecentAccount0"), "stored");
}

TEST_F(NetLoginTest, LastServerTitleAndRecentAccounts) {
    struct Case {
        const char* title;
        const char* saved;
    };
    // The title is cut at its last hyphen, so "A-B-C" keeps "A-B", and blanks and tabs are trimmed
    // from both ends.
    for (const Case& c : {Case{"North Gate - busy", "North Gate"}, Case{"A-B-C", "A-B"},
                          Case{" \tPlain Name\t ", "Plain Name"}}) {
        folder.Write("\\user\\uicommon.ini", std::string("[Login]\r\nLastGameServer=") + c.title + "\r\n");
        hooks.ReleaseFiles();
        KLogin login;
        login.LoadLoginSettings();
        login.SaveLoginSettings();
        char out[64] = {};
        hooks.GetCommonIni()->GetString("Login", "LastGameServer", "", out, sizeof(out));
        EXPECT_STREQ(out, c.saved) << c.title;
    }

    std::string ini = "[AccountList]\r\n";
    const char* before[6] = {"a0", "a1", "a2", "me", "a4", "a5"};
    for (int i = 0; i < 6; ++i)
        ini += "RecentAccount" + std::to_string(i) + "=" + Enciphered(before[i], 32) + "\r\n";
    folder.Write("\\user\\uicommon.ini", ini);
    hooks.ReleaseFiles();
    KLogin login;
    login.SetAccount("ME");
    login.SetRememberAccount(true);
    login.SaveLoginSettings();
    IIniFile* saved = hooks.GetCommonIni();
    // "ME" matches "me" whatever the case and moves to the front, while the others shift down one
    // place. The old "me" from place 3 would land in place 4, which is left without an entry, a4
    // goes from 4 to 5, and a5 falls off the end.
    const char* after[6] = {"me", "a0", "a1", "a2", "<none>", "a4"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Deciphered(saved, "AccountList", ("RecentAccount" + std::to_string(i)).c_str()), after[i]) << i;
}

TEST_F(NetLoginTest, ServerListsSkipIncompleteEntriesAndRecentServersFollowTheList) {
    folder.Write("\\Settings\\ServerIPList.ini",
                 "[List]\r\nRegionCount=3\r\nRegion_1=North\r\nRegion_2=\r\n"
                 "[Region_1]\r\nCount=4\r\n1_Address=10.0.0.1\r\n1_Title=First\r\n1_State=2\r\n"
                 "2_Title=No address\r\n3_Address=10.0.0.3\r\n3_Title=Third\r\n3_State=5\r\n");
    folder.Write("\\user\\uicommon.ini",
                 "[Region_0]\r\nCount=3\r\n1_Address=10.0.0.1\r\n1_Title=First\r\n1_State=0\r\n"
                 "2_Address=10.9.9.9\r\n2_Title=Gone\r\n2_State=0\r\n3_Address=10.0.0.3\r\n3_Title=Third\r\n");
    hooks.ReleaseFiles();
    KLogin login;
    int count = 0, selected = -1;
    KServerEntry* regions = login.GetRegionList(&count, &selected);
    ASSERT_NE(regions, nullptr);
    // Region 0, the recent servers, heads the list, followed by North. Region_2 has an empty name
    // and Region_3 none at all, so neither counts towards the three announced.
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(regions[1].Title, "North");
    // The lists come back as new arrays that the caller must free with delete[].
    delete[] regions;

    KServerEntry* north = login.GetServerList(1, &count, &selected);
    ASSERT_NE(north, nullptr);
    // Of the four announced, entry 2 has no address and entry 4 does not exist. Those left close
    // up, so the third entry of the file is found at index 1.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(north[0].Address, "10.0.0.1");
    EXPECT_STREQ(north[1].Title, "Third");
    EXPECT_EQ(selected, 0);
    delete[] north;

    KServerEntry* recent = login.GetServerList(0, &count, &selected);
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(recent[0].Title, "First");
    EXPECT_STREQ(recent[1].Title, "Third");
    delete[] recent;
    IIniFile* user = hooks.GetCommonIni();
    int n = 0;
    user->GetInteger("Region_0", "Count", 0, &n);
    EXPECT_EQ(n, 2);
    char state[8] = {};
    user->GetString("Region_0", "2_State", "", state, sizeof(state));
    EXPECT_STREQ(state, "5");

    // Without the list file the remembered servers are kept as they are.
    folder.Remove("\\Settings\\ServerIPList.ini");
    recent = login.GetServerList(0, &count, &selected);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(count, 2);
    delete[] recent;
    user->GetInteger("Region_0", "Count", 0, &n);
    EXPECT_EQ(n, 2);
    // Lets go of the settings held in memory, so that the count read next comes from the file.
    hooks.ReleaseFiles();
    user = hooks.GetCommonIni();
    user->GetInteger("Region_0", "Count", 0, &n);
    EXPECT_EQ(n, 2);  // nor is a shorter list saved

    // Hostile counts do not make huge lists.
    folder.Write("\\Settings\\ServerIPList.ini", "[List]\r\nRegionCount=2000000000\r\n[Region_1]\r\nCount=-5\r\n");
    regions = login.GetRegionList(&count, &selected);
    ASSERT_NE(regions, nullptr);
    // No region has a name in this file, so only region 0 remains however large the announced
    // count. A negative server count gives no array at all, and there is nothing to free.
    EXPECT_EQ(count, 1);
    delete[] regions;
    EXPECT_EQ(login.GetServerList(1, &count, &selected), nullptr);
}

}  // namespace
