// The gateway login against a fake gateway and game server on 127.0.0.1:
// the whole way into the world, every answer code, role lists, create,
// delete, the server switch, a dropped link and the reconnection.
#include <algorithm>
#include <cstring>

#include "support/net_login_fixture.h"

namespace {

// Reads a fixed-width text field and cuts it at its first NUL. Without a NUL, find gives npos and
// the full width comes back, so a field that has lost its terminator shows up as a longer string.
// The buffer must hold at least at + width bytes.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(b.data()) + at, width);
    return s.substr(0, s.find('\0'));
}

// Reads four bytes with the lowest first: 00 00 05 00 gives 0x00050000. Only the top byte is cast
// before its shift, because a uint8_t promotes to a signed int and a value of 0x80 or more shifted
// by 24 would not fit in it.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Follows one account through a single run, so each stage starts from what the stage before it
// left behind: login, role list, game server, world, server switch, lost link and reconnection. A
// step cannot be moved or dropped without changing what the later checks mean.
TEST_F(NetLoginTest, FromTheServerListIntoTheWorldAndOnToAnotherServer) {
    const std::vector<uint8_t> req = ConnectAndLogin();
    EXPECT_TRUE(hooks.Has("HideServerSelection"));
    EXPECT_TRUE(hooks.Has("ShowConnectInfo 1 1007"));
    // The offsets below add up to this size: id at 0, length at 1, a 32-bit value at 3, account in
    // 7 to 38, password block in 39 to 102, then machine id at 107 and two more 32-bit values at
    // 111 and 115, ending at 119.
    ASSERT_EQ(req.size(), 119u);
    EXPECT_EQ(req[0], 'A');
    // The length field counts everything but the id byte, so a frame of 119 bytes says 118.
    EXPECT_EQ(req[1] | (req[2] << 8), 118);
    EXPECT_EQ(U32(req, 3), 0x00050000u);
    EXPECT_EQ(Text(req, 7, 32), "player");
    // Byte 38 is the last of the account field (7 + 32 - 1), so this holds the field to being
    // terminated even for a name that fills it.
    EXPECT_EQ(req[38], 0);
    EXPECT_EQ(Text(req, 39, 64), std::string(block));
    EXPECT_EQ(std::string(block).size(), 32u);
    EXPECT_EQ(U32(req, 107), kTestMachineId);
    EXPECT_EQ(U32(req, 111), 19u);
    EXPECT_EQ(U32(req, 115), 0u);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_LOGIN_SENT);
    EXPECT_TRUE(App().NetAgent().IsTimeoutRunning());

    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_ACCEPTED);
    EXPECT_EQ(App().Login().GetLoginReplyValue(), 0x12345678u);

    // Asking for the character selection does not enter it yet: the state stays at LOGIN after the
    // login is accepted and becomes SELCHAR only once the role list has come in.
    SetState(CLIENT_STATE_SELCHAR);
    ASSERT_EQ(GetCurrentState(), CLIENT_STATE_LOGIN);
    // The role list arrives split over two writes.
    ASSERT_TRUE(gateway.SendFrame(RoleList(2, {"Alpha", "Beta"}), 30));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELCHAR);
    EXPECT_TRUE(hooks.Has("OpenCharacterSelection 2"));
    KRoleInfo role{};
    ASSERT_EQ(App().Login().GetRoleInfo(1, &role), 1);
    EXPECT_STREQ(role.Name, "Beta");
    EXPECT_EQ(role.Series, 3);
    EXPECT_EQ(role.Level, 10);
    // The value lies above 32 bits on purpose of the check: a field cut to its low half would read
    // 5000 instead of 4294972296.
    EXPECT_EQ(role.Experience, (int64_t{1} << 32) + 5000);

    ASSERT_EQ(App().Login().SelectRole(1, kAccount), 1);
    std::vector<uint8_t> sel;
    ASSERT_TRUE(gateway.ReadFrame(&sel));
    // One id byte, then the account and the character name in 32 bytes each: 1 + 32 + 32.
    ASSERT_EQ(sel.size(), 65u);
    EXPECT_EQ(sel[0], 'b');
    EXPECT_EQ(Text(sel, 1, 32), "player");
    EXPECT_EQ(Text(sel, 33, 32), "Beta");
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_SELECTING);

    FakePeer game;
    ASSERT_TRUE(gateway.SendFrame(GameServer("Beta", 5, 0x0100007F, game.Port())));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_GAME_CONNECTED; }));
    ASSERT_TRUE(game.WaitConnection());
    std::vector<uint8_t> hello;
    ASSERT_TRUE(game.ReadFrame(&hello));
    // The greeting to the game server is its id and a 16-byte key, here 0x5A up to 0x69. The
    // switch further down shows the same pattern with the key taken from the switch message.
    ASSERT_EQ(hello.size(), 17u);
    EXPECT_EQ(hello[0], 'B');
    for (int i = 0; i < 16; ++i) EXPECT_EQ(hello[1 + i], 0x5A + i);
    // The gateway link is given up once the game server is reached. In IsConnected, 0 stands for
    // the gateway link and 1 for the game link.
    EXPECT_TRUE(gateway.WaitClosed());
    EXPECT_EQ(App().NetAgent().IsConnected(0), 0);
    EXPECT_EQ(core.netClient, App().NetAgent().GetGameClient());

    // One frame, three messages: fixed, variable and fixed.
    ASSERT_TRUE(game.SendFrame({0x57, 1, 2, 3, 4, 0x63, 4, 0, 9, 9, 0x43}));
    // The 0x63 message carries its own length: 4 covers the two length bytes and two bytes of data
    // but not the id, so the message takes five bytes and the next one starts at 0x43.
    ASSERT_TRUE(Pump([&] { return core.packets.size() == 3; }));
    EXPECT_EQ(core.packets[0], (std::vector<uint8_t>{0x57, 1, 2, 3, 4}));
    EXPECT_EQ(core.packets[1], (std::vector<uint8_t>{0x63, 4, 0, 9, 9}));
    EXPECT_EQ(core.packets[2], (std::vector<uint8_t>{0x43}));

    App().Login().OnWorldEntered();
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IN_WORLD);
    EXPECT_TRUE(hooks.Has("SetPlayerFolder player|Beta"));
    EXPECT_TRUE(hooks.Has("CreateUserFolder"));

    // The server switch: the messages behind it in the frame are not handled.
    FakePeer next;
    // The switch is 23 bytes long: id, 16 key bytes, four address bytes and two port bytes. The
    // address 0x0100007F has the bytes 7F 00 00 01 from the lowest up, which is 127.0.0.1. The two
    // 0x43 that follow would each be a complete message of their own.
    MsgWriter sw;
    sw.u8(0x35);
    for (int i = 0; i < 16; ++i) sw.u8(static_cast<uint8_t>(0x70 + i));
    sw.u32(0x0100007F).u16(next.Port()).u8(0x43).u8(0x43);
    // Emptied here so that the later check for no packets speaks only of the two messages behind
    // the switch, not of the three handled before.
    core.packets.clear();
    ASSERT_TRUE(game.SendFrame(sw.b));
    ASSERT_TRUE(Pump([&] { return hooks.Has("EnableBackgroundInput 0"); }));
    ASSERT_TRUE(next.WaitConnection());
    std::vector<uint8_t> hello2;
    ASSERT_TRUE(next.ReadFrame(&hello2));
    EXPECT_EQ(hello2[0], 'B');
    EXPECT_EQ(hello2[1], 0x70);
    EXPECT_TRUE(game.WaitClosed());
    EXPECT_TRUE(core.packets.empty());
    // A switch records ACT_EXIT_GAME, while a lost link records ACT_LEAVE_WORLD further down. The
    // list keeps growing over the test, hence a search instead of a comparison of the whole list.
    EXPECT_NE(std::find(core.actions.begin(), core.actions.end(), ACT_EXIT_GAME), core.actions.end());
    EXPECT_TRUE(hooks.Has("EnableBackgroundInput 0"));
    EXPECT_TRUE(App().NetAgent().IsTimeoutRunning());
    EXPECT_EQ(App().NetAgent().IsConnected(1), 1);

    // The new server drops the link: the world is left and the notice opens.
    next.Drop();
    ASSERT_TRUE(Pump([&] { return hooks.Has("ShowDisconnect lost"); }));
    EXPECT_NE(std::find(core.actions.begin(), core.actions.end(), ACT_LEAVE_WORLD), core.actions.end());
    EXPECT_TRUE(hooks.Has("SavePlayerUiConfig"));
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
    EXPECT_EQ(App().NetAgent().IsConnected(1), 0);
    // The core was given the game client when the link came up; after the loss it must no longer
    // hold it.
    EXPECT_EQ(core.netClient, nullptr);

    // The reconnection runs without the player: login, the remembered
    // character, the game server.
    ASSERT_EQ(App().Login().HasSavedLogin(), 1);
    App().Login().AutoReconnect();
    ASSERT_TRUE(gateway.WaitConnection());
    std::vector<uint8_t> again;
    ASSERT_TRUE(gateway.ReadFrame(&again));
    EXPECT_EQ(Text(again, 7, 32), "player");
    EXPECT_EQ(Text(again, 39, 64), std::string(block));
    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    ASSERT_TRUE(gateway.SendFrame(RoleList(2, {"Alpha", "Beta"})));
    std::vector<uint8_t> sel2;
    // The test never calls SelectRole here. During a reconnection the role list itself leads on to
    // the selection, and the request read next names Beta, the character played before.
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_SELECTING; }));
    ASSERT_TRUE(gateway.ReadFrame(&sel2));
    EXPECT_EQ(Text(sel2, 33, 32), "Beta");
    FakePeer game2;
    ASSERT_TRUE(gateway.SendFrame(GameServer("Beta", 5, 1, game2.Port())));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_GAME_CONNECTED; }));
    ASSERT_TRUE(game2.WaitConnection());
    // The state is already PLAY before OnWorldEntered is called; that call then only has to bring
    // the login to IN_WORLD and end the reconnection.
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
    App().Login().OnWorldEntered();
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IN_WORLD);
    EXPECT_EQ(App().Login().IsReconnecting(), 0);
}

// From the world back to the character list of the same account: the world
// is left (its windows saved and closed, the game link closed), the kept
// gateway connected again and the kept account logged in, and its role
// list opens the character selection; a character chosen there enters the
// world again.  Only a login in the world with what it needs kept can go.
TEST_F(NetLoginTest, BackFromTheWorldToTheCharacterList) {
    EXPECT_EQ(App().Login().CanReturnToRoles(), 0) << "not in the world";
    EXPECT_EQ(App().Login().ReturnToRoles(), 0);
    LoginWithRoles({"Alpha", "Beta"});
    ASSERT_EQ(App().Login().SelectRole(1, kAccount), 1);
    std::vector<uint8_t> sel;
    ASSERT_TRUE(gateway.ReadFrame(&sel));
    FakePeer game;
    ASSERT_TRUE(gateway.SendFrame(GameServer("Beta", 5, 0x0100007F, game.Port())));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_GAME_CONNECTED; }));
    ASSERT_TRUE(game.WaitConnection());
    // The first gateway link has to be gone before the return starts, so that the connection
    // awaited afterwards is the new one.
    ASSERT_TRUE(gateway.WaitClosed());
    App().Login().OnWorldEntered();
    ASSERT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
    ASSERT_EQ(App().Login().CanReturnToRoles(), 1);

    // Forgets the hook calls of the first login, so that the checks below can be met only by calls
    // made from ReturnToRoles on.
    hooks.calls.clear();
    ASSERT_EQ(App().Login().ReturnToRoles(), 1);
    EXPECT_TRUE(hooks.Has("UiExitGame")) << "the world is left as the exit window leaves it";
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_LOGIN);
    EXPECT_TRUE(hooks.Has("ShowConnectInfo 2 5"));
    EXPECT_TRUE(game.WaitClosed());
    EXPECT_EQ(core.netClient, nullptr);
    ASSERT_TRUE(gateway.WaitConnection());
    std::vector<uint8_t> again;
    ASSERT_TRUE(gateway.ReadFrame(&again));
    EXPECT_EQ(again[0], 'A');
    EXPECT_EQ(Text(again, 7, 32), "player");
    EXPECT_EQ(Text(again, 39, 64), std::string(block));
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_LOGIN_SENT);
    // The return is under way but the login is no longer in the world, so a second return cannot
    // be started on top of the first.
    EXPECT_EQ(App().Login().CanReturnToRoles(), 0);

    ASSERT_TRUE(gateway.SendFrame(Accepted()));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    ASSERT_TRUE(gateway.SendFrame(RoleList(2, {"Alpha", "Beta"})));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELCHAR);
    EXPECT_TRUE(hooks.Has("OpenCharacterSelection 2"));
    int last = -1;
    // The optional output receives the index of the role chosen last, here 1 for Beta. Other tests
    // pass nullptr when they need only the count.
    EXPECT_EQ(App().Login().GetRoleCount(&last), 2);
    EXPECT_EQ(last, 1) << "the character just played is the one chosen";
    // Picks the other role, which shows that the remembered choice is a preselection and does not
    // bind the player.
    EXPECT_EQ(App().Login().SelectRole(0, kAccount), 1);
    ASSERT_TRUE(gateway.ReadFrame(&sel));
    EXPECT_EQ(Text(sel, 33, 32), "Alpha");
}

// Runs the refusals one after another on one login object. Code 1 (accepted) and code 5 (busy)
// lead elsewhere and have tests of their own; 99 shows that a code without a result of its own
// ends as LOGIN_R_FAILED.
TEST_F(NetLoginTest, EveryLoginAnswerCode) {
    struct Case {
        uint32_t answer;
        int result;
        // True when the refusal leaves the login at CONNECTED, ready for another try on the same
        // link; false when the link is closed and the login goes back to IDLE.
        bool keepsConnection;
    };
    const Case cases[] = {
        {2, LOGIN_R_ACCOUNT_OR_PASSWORD, false}, {3, LOGIN_R_LOGIN_3, false},  {4, LOGIN_R_LOGIN_4, true},
        {6, LOGIN_R_LOGIN_6, true},              {11, LOGIN_R_LOGIN_11, false}, {12, LOGIN_R_LOGIN_12, true},
        {13, LOGIN_R_LOGIN_13, false},           {14, LOGIN_R_LOGIN_14, false}, {15, LOGIN_R_LOGIN_15, true},
        {16, LOGIN_R_LOGIN_16, true},            {99, LOGIN_R_FAILED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The previous case decides how this one starts. After code 4 the link is still up and
        // only a new login request is sent for code 6; after code 11 it is closed, so code 12 has
        // to connect again.
        if (App().Login().GetStatus() == LOGIN_S_CONNECTED) SendLogin();
        else ConnectAndLogin();
        // The upper half repeats the version bits of the request and the lower half holds the
        // answer: code 2 goes out as 0x00050002.
        ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050000 | c.answer, kAccount, block)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() != LOGIN_S_LOGIN_SENT; }));
        EXPECT_EQ(App().Login().TakeResult(), c.result);
        EXPECT_EQ(App().Login().GetStatus(), c.keepsConnection ? LOGIN_S_CONNECTED : LOGIN_S_IDLE);
        if (!c.keepsConnection) EXPECT_TRUE(gateway.WaitClosed());
    }
}

TEST_F(NetLoginTest, AnotherMachineOrAnotherAccountInTheAnswer) {
    ConnectAndLogin();
    // Another account (or password block): ignored.
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050001, "someone", block)));
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050001, kAccount, "0123")));
    // Wrong version bits: ignored.
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00060001, kAccount, block)));
    // Ignored frames leave nothing to wait for, so the client is run for a fixed time and the
    // status must then be unchanged.
    PumpFor(150);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_LOGIN_SENT);
    // Accepted for another machine: refused.
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050001, kAccount, block, 0xBAD)));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() != LOGIN_S_LOGIN_SENT; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_FAILED);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_IDLE);
}

TEST_F(NetLoginTest, BusyAnswersKeepTheConnectionSixTimes) {
    ConnectAndLogin();
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050005, kAccount, block)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_CONNECTED; }));
        EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_BUSY);
        // The count goes on across the repeated logins: sending the request again does not set it
        // back, so it equals i in each round.
        EXPECT_EQ(App().Login().GetBusyRetries(), i);
        SendLogin();
    }
    // The seventh busy answer goes past the limit of six: the login drops to IDLE and leaves no
    // result to take, unlike the six before it.
    ASSERT_TRUE(gateway.SendFrame(LoginResult(0x00050005, kAccount, block)));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_IDLE; }));
    EXPECT_EQ(App().Login().TakeResult(), 0);
}

TEST_F(NetLoginTest, RoleListsOfNoneToThreeAndListsThatLie) {
    struct Case {
        // Signed, so that -4 can be sent as a count below zero and is met as such by the reader.
        int8_t count;
        std::vector<std::string> names;
        int expected;
        // Name expected at index 0. It is empty where no role is expected and also for the name
        // without a terminator, which is checked separately as 31 letters, the most a 32-byte
        // field holds beside its NUL.
        const char* firstName;
    };
    const Case cases[] = {
        {0, {}, 0, ""},
        {1, {"One"}, 1, "One"},
        {3, {"One", "Two", "Three"}, 3, "One"},
        {5, {"One", "Two", "Three", "Four", "Five"}, 3, "One"},
        {2, {"One", ""}, 1, "One"},
        {3, {"One"}, 1, "One"},          // says three, holds one
        {-4, {"One"}, 0, ""},            // a negative count is none
        {1, {std::string(32, 'N')}, 1, ""},  // no terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.count));
        ResetStateMachineForTests();
        App().States().PlaceAt(CLIENT_STATE_SELSVR);
        ConnectAndLogin();
        ASSERT_TRUE(gateway.SendFrame(Accepted()));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
        ASSERT_TRUE(gateway.SendFrame(RoleList(c.count, c.names)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
        EXPECT_EQ(App().Login().GetRoleCount(nullptr), c.expected);
        KRoleInfo r{};
        if (c.expected > 0) {
            ASSERT_EQ(App().Login().GetRoleInfo(0, &r), 1);
            if (c.firstName[0]) EXPECT_STREQ(r.Name, c.firstName);
            else EXPECT_EQ(std::string(r.Name), std::string(31, 'N'));
        }
        // The expected count is also the first index past the end, so this must fail for each
        // list, with index 0 for the empty ones.
        EXPECT_EQ(App().Login().GetRoleInfo(c.expected, &r), 0);
        // A gateway connection can only be started from status 0, so the login is put back before
        // the next case connects.
        App().Login().Reset();
    }
}

TEST_F(NetLoginTest, CreatingACharacter) {
    LoginWithRoles({"Alpha"});
    KRoleInfo bad{};
    std::memset(bad.Name, 'x', sizeof(bad.Name));  // 32 bytes: too long
    bad.Series = 1;
    EXPECT_EQ(App().Login().CreateRole(bad), 0);
    KRoleInfo r{};
    std::snprintf(r.Name, sizeof(r.Name), "%s", "Newbie");
    // 0 and 6 lie just outside the accepted values, while the 2 used below goes through.
    for (uint8_t series : {0, 6}) {
        r.Series = series;
        EXPECT_EQ(App().Login().CreateRole(r), 0);
    }
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_FAILED);
    std::vector<uint8_t> none;
    // Refused roles are stopped in the client: no frame reaches the gateway within the wait.
    EXPECT_FALSE(gateway.ReadFrame(&none, 150));

    r.Series = 2;
    r.Gender = 1;
    r.Portrait = 3;
    // The request has a single byte for the level, so only the low byte travels: 0x107 arrives as
    // 7.
    r.Level = 0x107;
    ASSERT_EQ(App().Login().CreateRole(r), 1);
    std::vector<uint8_t> req;
    ASSERT_TRUE(gateway.ReadFrame(&req));
    // Fourteen bytes before the name, six letters and a NUL make 21. The 11 at offset 1 equals the
    // bytes from offset 10 on: gender, series, portrait and level, then the seven bytes of the
    // name.
    ASSERT_EQ(req.size(), 15u + 6u);
    EXPECT_EQ(req[0], 'E');
    EXPECT_EQ(U32(req, 1), 11u);
    EXPECT_EQ(U32(req, 5), 0u);
    EXPECT_EQ(req[10], 1);
    EXPECT_EQ(req[11], 2);
    EXPECT_EQ(req[12], 3);
    EXPECT_EQ(req[13], 7);
    EXPECT_EQ(Text(req, 14, 7), "Newbie");
    EXPECT_EQ(req.back(), 0);

    ASSERT_TRUE(gateway.SendFrame(CreateDeleteResult(2)));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_CREATE_2);

    ASSERT_EQ(App().Login().CreateRole(r), 1);
    ASSERT_TRUE(gateway.ReadFrame(&req));
    ASSERT_TRUE(gateway.SendFrame(CreateDeleteResult(1)));
    // A created character goes straight to SELECTING without a SelectRole call, and its name
    // becomes the one that the game server's answer is compared with.
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_SELECTING; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_CREATED);
    EXPECT_EQ(App().Login().IsRoleCreated(), 1);
    EXPECT_STREQ(App().Login().GetRoleName(), "Newbie");
    // The game server's answer for another name resets the login.
    ASSERT_TRUE(gateway.SendFrame(GameServer("Other", 2, 1, 1)));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_IDLE; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_GAME_SERVER_2);
}

TEST_F(NetLoginTest, DeletingTheMiddleCharacter) {
    LoginWithRoles({"One", "Two", "Three"});
    // With three roles the indexes are 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(App().Login().DeleteRole(3, block), 0);
    char deleteBlock[64];
    KLogin::MakePasswordBlock("s3cret-Pass", deleteBlock);
    ASSERT_EQ(App().Login().DeleteRole(1, deleteBlock), 1);
    std::vector<uint8_t> req;
    ASSERT_TRUE(gateway.ReadFrame(&req));
    // Id, account, password block and character name: 1 + 32 + 64 + 32. Byte 128 is the last of
    // the name field and must be zero.
    ASSERT_EQ(req.size(), 129u);
    EXPECT_EQ(req[0], '<');
    EXPECT_EQ(Text(req, 1, 32), "player");
    EXPECT_EQ(Text(req, 33, 64), std::string(deleteBlock));
    EXPECT_EQ(Text(req, 97, 32), "Two");
    EXPECT_EQ(req[128], 0);

    // Refused first.
    ASSERT_TRUE(gateway.SendFrame(CreateDeleteResult(0)));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_DELETE_REFUSED);
    EXPECT_EQ(App().Login().GetRoleCount(nullptr), 3);

    ASSERT_EQ(App().Login().DeleteRole(1, deleteBlock), 1);
    ASSERT_TRUE(gateway.ReadFrame(&req));
    // The same answer frame serves creation and deletion, and the pending request decides what it
    // means: here a 1 removes the role and leads to the server selection, after CreateRole it
    // leads to SELECTING.
    ASSERT_TRUE(gateway.SendFrame(CreateDeleteResult(1)));
    ASSERT_TRUE(Pump([] { return GetCurrentState() == CLIENT_STATE_SELSVR; }));
    // The delete call carries no name, so the folder has to be set to the deleted character
    // beforehand.
    EXPECT_TRUE(hooks.Has("SetPlayerFolder player|Two"));
    EXPECT_TRUE(hooks.Has("DeletePlayerFolder"));
    EXPECT_EQ(App().Login().GetRoleCount(nullptr), 2);
    KRoleInfo r{};
    // The list closes up after the deletion: Three moves from index 2 to index 1.
    ASSERT_EQ(App().Login().GetRoleInfo(1, &r), 1);
    EXPECT_STREQ(r.Name, "Three");
}

TEST_F(NetLoginTest, GameServerRefusalsAndUnreachableServers) {
    struct Case {
        uint8_t answer;
        uint32_t address;
        int result;
    };
    const Case cases[] = {
        {1, 1, LOGIN_R_GAME_SERVER_1}, {4, 1, LOGIN_R_GAME_SERVER_4}, {9, 1, LOGIN_R_GAME_SERVER_OTHER},
        {5, 0, LOGIN_R_FAILED},        {5, 1, LOGIN_R_FAILED},  // nobody listens on port 1
    };
    // Each case ends at IDLE with the gateway closed, which is what lets the next one connect
    // without a Reset. The port is 1 throughout; it matters only for answer 5, the one that makes
    // the client connect.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ResetStateMachineForTests();
        App().States().PlaceAt(CLIENT_STATE_SELSVR);
        LoginWithRoles({"Hero"});
        ASSERT_EQ(App().Login().SelectRole(0, kAccount), 1);
        std::vector<uint8_t> sel;
        ASSERT_TRUE(gateway.ReadFrame(&sel));
        ASSERT_TRUE(gateway.SendFrame(GameServer("Hero", c.answer, c.address, 1)));
        ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_IDLE; }));
        EXPECT_EQ(App().Login().TakeResult(), c.result);
        EXPECT_TRUE(gateway.WaitClosed());
    }
}

TEST_F(NetLoginTest, AnswersInTheWrongStateTruncatedOnesAndStrayIdsAreSurvived) {
    ConnectAndLogin();
    // Wrong state: a role list, a game server address and a create result.
    ASSERT_TRUE(gateway.SendFrame(RoleList(1, {"Early"})));
    ASSERT_TRUE(gateway.SendFrame(GameServer("Early", 5, 1, 1)));
    ASSERT_TRUE(gateway.SendFrame(CreateDeleteResult(1)));
    // Truncated login answers, ids without a handler, and 0x30 / 0xFE / 0xFF.
    const auto full = Accepted();
    for (size_t n : {1, 3, 7, 60, 110}) ASSERT_TRUE(gateway.SendFrame(std::vector<uint8_t>(full.begin(), full.begin() + n)));
    for (uint8_t id : {0x30, 0xFE, 0xFF, 0x40, 0x99}) ASSERT_TRUE(gateway.SendFrame({id, 1, 2, 3}));
    PumpFor(150);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_LOGIN_SENT);
    // The early role list must leave no trace, otherwise its role would show up here before the
    // login is even accepted.
    EXPECT_EQ(App().Login().GetRoleCount(nullptr), 0);
    // The frames behind them are still read.
    ASSERT_TRUE(gateway.SendFrame(full));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ACCEPTED; }));
    // A role list that stops inside an entry keeps the whole entries only.
    auto list = RoleList(2, {"Whole", "Cut"});
    // Keeps the 11 bytes before the entries, one whole entry of 57 bytes and 20 bytes of the
    // second. The count still says two, so the reader has to stop by the frame's size and not by
    // the count.
    list.resize(11 + 57 + 20);
    ASSERT_TRUE(gateway.SendFrame(list));
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_ROLES; }));
    EXPECT_EQ(App().Login().GetRoleCount(nullptr), 1);
    // A select answer shorter than its fields is ignored.
    ASSERT_EQ(App().Login().SelectRole(0, kAccount), 1);
    std::vector<uint8_t> sel;
    ASSERT_TRUE(gateway.ReadFrame(&sel));
    auto address = GameServer("Whole", 5, 1, 1);
    address.resize(80);
    ASSERT_TRUE(gateway.SendFrame(address));
    PumpFor(100);
    EXPECT_EQ(App().Login().GetStatus(), LOGIN_S_SELECTING);
}

// Keeps the events in the order they arrive, so that a test can count one kind after the whole
// exchange.
struct EventRecorder : ILoginListener {
    void OnLoginEvent(KLoginEvent e) override { events.push_back(e); }
    int Count(KLoginEvent e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    std::vector<KLoginEvent> events;
};

TEST_F(NetLoginTest, ListenersHearOfTheConnectionAndTheRolesAndADroppedGatewayResetsTheLogin) {
    EventRecorder listener;
    App().Login().SetListener(&listener);
    LoginWithRoles({"Hero"});
    EXPECT_EQ(listener.Count(KLoginEvent::GatewayConnected), 1);
    EXPECT_EQ(listener.Count(KLoginEvent::RolesChanged), 1);
    EXPECT_GE(listener.Count(KLoginEvent::StatusChanged), 3);

    gateway.Drop();
    ASSERT_TRUE(Pump([] { return App().Login().GetStatus() == LOGIN_S_IDLE; }));
    EXPECT_EQ(App().NetAgent().IsConnected(0), 0);
    EXPECT_EQ(hooks.Count("ShowDisconnect"), 0);  // not in the world: no notice
    // The listener lives on this test's stack while the login object outlives it, so the pointer
    // is taken back before the scope ends.
    App().Login().SetListener(nullptr);
}

struct RecordingHandler : iKNetMsgTargetObject {
    void OnNetMessage(const unsigned char* message, uint32_t length) override {
        // Copies the bytes, so that the checks after the callback do not depend on the agent's
        // receive buffer.
        seen.emplace_back(message, message + length);
    }
    std::vector<std::vector<uint8_t>> seen;
};

// Needs only the connection, not a login: for each entry of the answer table a recording handler
// is registered with that entry's minimum, and the agent alone decides which frames reach it.
TEST_F(NetLoginTest, EveryGatewayAnswerShorterThanItsMinimumIsDropped) {
    ConnectGateway();
    RecordingHandler handler;
    for (const KGatewayAnswer& a : g_GatewayAnswers) {
        SCOPED_TRACE(static_cast<int>(a.id));
        App().NetAgent().RegisterMsgHandler(a.id, &handler, a.minLength);
        std::vector<uint8_t> frame(a.minLength + 5, 0x77);
        frame[0] = a.id;
        // Four sizes around the limit: the id alone, one byte short, exact and five over. Only the
        // last two may arrive.
        for (size_t n : {size_t{1}, size_t{a.minLength - 1}, size_t{a.minLength}, size_t{a.minLength + 5}})
            ASSERT_TRUE(gateway.SendFrame(std::vector<uint8_t>(frame.begin(), frame.begin() + n)));
        ASSERT_TRUE(Pump([&] { return handler.seen.size() == 2; }));
        // Goes on a little after the second message, so that an unwanted third one would still be
        // caught by the count below.
        PumpFor(30);
        ASSERT_EQ(handler.seen.size(), 2u);
        EXPECT_EQ(handler.seen[0].size(), a.minLength);
        EXPECT_EQ(handler.seen[1].size(), a.minLength + 5);
        handler.seen.clear();
        App().NetAgent().RegisterMsgHandler(a.id, nullptr);
    }
}

TEST_F(NetLoginTest, RequestsInTheWrongStateAreRefusedWithoutTraffic) {
    EXPECT_EQ(App().Login().Login(kAccount, block, 1), 0);  // not connected
    KRoleInfo r{};
    std::snprintf(r.Name, sizeof(r.Name), "%s", "X");
    r.Series = 1;
    EXPECT_EQ(App().Login().CreateRole(r), 0);
    EXPECT_EQ(App().Login().DeleteRole(0, block), 0);
    EXPECT_EQ(App().Login().SelectRole(0, kAccount), 0);
    EXPECT_EQ(App().Login().TakeResult(), LOGIN_R_FAILED);
    ConnectGateway();
    // Connected now, so the state no longer stands in the way and the empty or null account alone
    // causes the refusal.
    EXPECT_EQ(App().Login().Login("", block, 1), 0);
    EXPECT_EQ(App().Login().Login(nullptr, block, 1), 0);
    EXPECT_EQ(App().Login().ConnectToGateway("127.0.0.1"), 0);  // only from status 0
    std::vector<uint8_t> none;
    EXPECT_FALSE(gateway.ReadFrame(&none, 150));
}

}  // namespace
