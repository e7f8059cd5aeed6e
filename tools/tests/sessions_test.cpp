// The gateway and game sessions as state machines, without sockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "GameSession.h"
#include "Gateway.h"
#include "platform/ByteReader.h"
#include "support/TestClient.h"

using tstest::Bytes;

namespace {

// Collects what a session logs, so that a test can search it by substring. Lines are kept for the
// life of the object, so a match may come from any earlier message of the test.
struct Logs {
    std::vector<std::string> lines;
    ts::LogSink Sink() {
        // The sink holds a pointer to this object. The Logs must therefore outlive the session
        // that was given the sink and must not be moved meanwhile.
        return [this](const std::string& l) { lines.push_back(l); };
    }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

ts::RoleSpec Role(const std::string& name) {
    ts::RoleSpec r;
    r.name = name;
    r.level = 10;
    return r;
}

// The order of the members matters: gw is built from accounts and from a sink into logs, so both
// must be declared before it, which also destroys them after it. The tests look into the same
// accounts object to see what a request changed.
struct GatewayFixture : ::testing::Test {
    ts::Accounts accounts{{Role("Hero")}};
    Logs logs;
    ts::GatewaySession gw{accounts, 4567, logs.Sink()};
    std::vector<ts::Message> out;

    std::vector<ts::Message> Say(const Bytes& m) {
        // Emptying out first makes the result the replies to this one message. The result is a
        // copy, so a later Say does not change replies a test still holds.
        out.clear();
        gw.OnMessage(m.data(), m.size(), out);
        return out;
    }
};

}  // namespace

TEST_F(GatewayFixture, LoginIsAnsweredWithTheEchoAndTheRoleList) {
    const auto replies = Say(tstest::LoginRequest("alice", 4242));
    ASSERT_EQ(replies.size(), 2u);
    const auto& a = replies[0];
    // The reply is as long as the request: 3 bytes of id and length, 4 + 32 + 64 for version,
    // account and password, and four u32 values make 119. The length leaves out the id, hence 118.
    ASSERT_EQ(a.size(), 119u);
    plat::ByteReader r(a.data(), a.size());
    EXPECT_EQ(r.u8(), 'A');
    EXPECT_GE(r.u16(), 118);
    EXPECT_EQ(r.u32(), 0x00050001u);
    EXPECT_EQ(r.fixedString(32), "alice");
    EXPECT_EQ(r.fixedString(64), "0123456789ABCDEF0123456789ABCDEF");
    // Steps over the filler value in front of the machine number, which must come back as it was
    // sent.
    r.skip(4);
    EXPECT_EQ(r.u32(), 4242u);

    const auto& list = replies[1];
    // An 11-byte head, whose last byte is the number of roles, is followed by 57 bytes for each
    // role. The name starts the role's block and the level is its last byte, at 11 + 56.
    ASSERT_EQ(list.size(), 11u + 57u);
    EXPECT_EQ(list[0], '7');
    EXPECT_EQ(list[10], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[11])), "Hero");
    EXPECT_EQ(list[11 + 56], 10);  // level
    EXPECT_TRUE(gw.LoggedIn());
    // The password block never reaches the log.
    EXPECT_FALSE(logs.Has("0123456789ABCDEF"));
    EXPECT_TRUE(logs.Has("password=<masked>"));
}

TEST_F(GatewayFixture, SelectingHandsOutAOneTimeTicket) {
    Say(tstest::LoginRequest("alice"));
    auto replies = Say(tstest::SelectRequest("alice", "Hero"));
    ASSERT_EQ(replies.size(), 1u);
    const auto& m = replies[0];
    // The 88 bytes are the id, a 16-byte key, 32 bytes skipped here, the 32-byte role name, the
    // result at offset 81, the address at 82 and the port at 86.
    ASSERT_EQ(m.size(), 88u);
    plat::ByteReader r(m.data(), m.size());
    EXPECT_EQ(r.u8(), '4');
    ts::TicketKey key{};
    r.bytes(key.data(), 16);
    r.skip(32);
    EXPECT_EQ(r.fixedString(32), "Hero");
    EXPECT_EQ(r.u8(), 5);
    // The loopback address in network byte order, which a little-endian read turns around.
    EXPECT_EQ(r.u32(), 0x0100007Fu);
    EXPECT_EQ(r.u16(), 4567);
    auto t = accounts.Redeem(key);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->account, "alice");
    // Redeeming spends the ticket, so the same key fails the second time.
    EXPECT_FALSE(accounts.Redeem(key).has_value());
}

TEST_F(GatewayFixture, RefusedSelectionsCarryNoAddress) {
    Say(tstest::LoginRequest("alice"));
    // The first request names a role the account does not have, the second an account other than
    // the one logged in. Both get the usual '4' message, but with result 1 instead of 5 and a zero
    // address.
    for (const auto& req : {tstest::SelectRequest("alice", "Nobody"), tstest::SelectRequest("mallory", "Hero")}) {
        auto replies = Say(req);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0][81], 1);
        EXPECT_EQ(plat::LoadLE32(&replies[0][82]), 0u);
    }
}

TEST_F(GatewayFixture, CreateAndDeleteKeepTheAccountsList) {
    Say(tstest::LoginRequest("bob"));
    // An account that logs in for the first time already owns the starting roles, so bob has a
    // Hero and the name is taken.
    auto r = Say(tstest::CreateRequest("Hero", 0, 1));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][65], 2);  // name taken
    r = Say(tstest::CreateRequest("Second", 1, 3));
    // A successful creation is answered twice: with its result, and then with the same '4' message
    // that a selection gets, so the new role can enter the game at once.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][0], 0x8A);
    EXPECT_EQ(r[0][65], 1);
    EXPECT_EQ(r[1][0], '4');
    EXPECT_EQ(r[1][81], 5);
    // Hero, Second and Third fill the list, so Fourth finds no room.
    Say(tstest::CreateRequest("Third", 0, 5));
    r = Say(tstest::CreateRequest("Fourth", 0, 2));
    EXPECT_EQ(r[0][65], 3);  // no room
    // The list is still full, yet the result is 0 and not 3: a series outside the range is refused
    // before the room is looked at.
    r = Say(tstest::CreateRequest("Bad", 0, 6));
    EXPECT_EQ(r[0][65], 0);

    r = Say(tstest::DeleteRequest("bob", "Second"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][65], 1);
    r = Say(tstest::DeleteRequest("bob", "Second"));
    EXPECT_EQ(r[0][65], 0);
    // The account in the request must be the one logged in; bob's session cannot delete for eve.
    r = Say(tstest::DeleteRequest("eve", "Hero"));
    EXPECT_EQ(r[0][65], 0);
    const auto roles = accounts.Roles("bob");
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[1].name, "Third");
    EXPECT_EQ(accounts.Roles("alice").size(), 1u);  // other accounts untouched
}

TEST_F(GatewayFixture, RequestsBeforeLoginAreDropped) {
    EXPECT_TRUE(Say(tstest::SelectRequest("alice", "Hero")).empty());
    EXPECT_TRUE(Say(tstest::CreateRequest("X", 0, 1)).empty());
    EXPECT_TRUE(Say(tstest::DeleteRequest("alice", "Hero")).empty());
    // The count is read from the accounts themselves, since a dropped request could still have had
    // an effect without a reply.
    EXPECT_EQ(accounts.Roles("alice").size(), 1u);
}

// Every registered handler meets truncated and random messages; nothing
// crashes, nothing short is answered, and the session still works after.
TEST(HostileFrames, EveryHandlerRefusesShortAndSurvivesGarbage) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The sequence
    // runs on across the handlers, so adding or removing one changes the bytes that later ones
    // meet.
    std::mt19937 gen(7);
    for (const auto& row : ts::GatewaySession::Handlers()) {
        ts::Accounts accounts{{Role("Hero")}};
        Logs logs;
        ts::GatewaySession gw(accounts, 1, logs.Sink());
        std::vector<ts::Message> out;
        const Bytes login = tstest::LoginRequest("alice");
        // Without a login the other handlers would drop everything before reading it. The login
        // handler itself is tried on a session that has not logged in.
        if (row.id != 0x41) gw.OnMessage(login.data(), login.size(), out);
        // Lengths run from 1, the id alone, to one byte below the handler's minimum.
        for (size_t n = 1; n < row.minSize; ++n) {
            Bytes m(n, 0xFF);
            m[0] = row.id;
            out.clear();
            gw.OnMessage(m.data(), m.size(), out);
            EXPECT_TRUE(out.empty()) << row.name << " answered " << n << " bytes";
        }
        for (int k = 0; k < 200; ++k) {
            // The length is the minimum plus 0 to 63 bytes, so the message passes the size check
            // and its contents are what the handler has to cope with. The id is put back after the
            // filling, or the message would go to another handler.
            Bytes m(row.minSize + gen() % 64);
            for (auto& b : m) b = static_cast<uint8_t>(gen());
            m[0] = row.id;
            out.clear();
            gw.OnMessage(m.data(), m.size(), out);
        }
        out.clear();
        gw.OnMessage(login.data(), login.size(), out);
        EXPECT_EQ(out.size(), 2u) << row.name;
    }
    ts::Scenario sc = ts::DefaultScenario();
    for (const auto& row : ts::GameSession::Handlers()) {
        ts::Accounts accounts{sc.roles};
        Logs logs;
        ts::GameSession game(sc, accounts, logs.Sink());
        std::vector<ts::Message> out;
        // A ticket has to be issued by the same accounts object the session redeems it from; here
        // the test does what the gateway does on a selection.
        const auto key = accounts.Issue("alice", sc.roles[0]);
        const Bytes hs = tstest::Handshake(Bytes(key.begin(), key.end()));
        if (row.id != 0x42) game.OnMessage(hs.data(), hs.size(), 0, out);
        for (size_t n = 1; n < row.minSize; ++n) {
            Bytes m(n, 0xFF);
            m[0] = row.id;
            out.clear();
            game.OnMessage(m.data(), m.size(), 0, out);
            EXPECT_TRUE(out.empty()) << row.name << " answered " << n << " bytes";
        }
        for (int k = 0; k < 200; ++k) {
            Bytes m(row.minSize + gen() % 64);
            for (auto& b : m) b = static_cast<uint8_t>(gen());
            m[0] = row.id;
            out.clear();
            game.OnMessage(m.data(), m.size(), 10, out);
        }
        // The handshake row is left out because a key that was never issued closes the link, which
        // is the right outcome there. For the other rows garbage must neither close the link nor
        // take the player out of the world.
        if (row.id != 0x42) EXPECT_TRUE(game.InWorld() && game.Open()) << row.name;
    }
}

namespace {

// Make() has to come before Say() and Enter(), as game is null until then. The scenario, accounts
// and logs stand before game so that they outlive it. A second Make() starts a new session, but
// the accounts and the collected log carry over.
struct GameFixture : ::testing::Test {
    ts::Scenario sc;
    ts::Accounts accounts{{Role("Hero")}};
    Logs logs;
    std::unique_ptr<ts::GameSession> game;
    std::vector<ts::Message> out;

    void Make(const std::string& scenarioText) {
        std::string err;
        // A failed ASSERT leaves Make() alone and not the test that called it, so game then stays
        // as it was.
        ASSERT_TRUE(ts::ParseScenario(scenarioText, sc, err)) << err;
        game = std::make_unique<ts::GameSession>(sc, accounts, logs.Sink());
    }
    void Say(const Bytes& m, uint64_t now) {
        out.clear();
        game->OnMessage(m.data(), m.size(), now, out);
    }
    // Issues a fresh ticket on each call, because a ticket works once, and presents it as the
    // first message at time `now`.
    void Enter(uint64_t now = 0) {
        const auto key = accounts.Issue("alice", Role("Hero"));
        Say(tstest::Handshake(Bytes(key.begin(), key.end())), now);
    }
    std::vector<uint8_t> Ids() const {
        std::vector<uint8_t> ids;
        for (const auto& m : out) ids.push_back(m[0]);
        return ids;
    }
};

}  // namespace

TEST_F(GameFixture, TicketOpensTheWorldInOrder) {
    Make("world map=3 x=1600 y=3200 player-npc=77 player-id=88\n"
         "npc id=9 template=4 name=\"Guard\" x=1700 y=3200 path=1700,3200;1800,3300\n");
    Enter();
    ASSERT_TRUE(game->InWorld());
    // The map, the player's character, the current-player sync, the
    // character again (its life maximum, which the sync clears), vitals,
    // the map's character, the player's looks, sync end, world entered.
    EXPECT_EQ(Ids(), (std::vector<uint8_t>{0x49, 0x4E, 0x44, 0x4E, 0x46, 0x4E, 0x4A, 0x43, 0x98}));
    plat::ByteReader map(out[0].data(), out[0].size());
    map.skip(1);
    EXPECT_EQ(map.u32(), 3u);
    map.skip(4);
    EXPECT_EQ(map.u32(), (3u << 16) | 3u);  // region of (1600, 3200)
    // The player's own character: kind 1, player id, packed position, name.
    const auto& me = out[1];
    // The length field leaves out the id byte, hence the size minus one.
    EXPECT_EQ(plat::LoadLE16(&me[1]), me.size() - 1);
    EXPECT_EQ(plat::LoadLE32(&me[3]), 77u);
    EXPECT_EQ(static_cast<int16_t>(plat::LoadLE16(&me[9])), -1);
    EXPECT_EQ(me[11] & 0xF, 1);
    // Positions are shifted left by six bits, so x = 1600 is stored as 102400; the low six bits
    // are dropped before comparing.
    EXPECT_EQ(plat::LoadLE32(&me[30]) >> 6, 1600u);
    EXPECT_EQ(plat::LoadLE32(&me[34]) >> 6, 3200u);
    EXPECT_EQ(plat::LoadLE32(&me[42]), 88u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&me[61])), "Hero");
    EXPECT_EQ(out[2].size(), 49u);
    EXPECT_EQ(plat::LoadLE32(&out[2][1]), 77u);
    EXPECT_EQ(plat::LoadLE32(&out[3][3]), 77u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[5][61])), "Guard");
}

TEST_F(GameFixture, BadHandshakesCloseTheLink) {
    Make("");
    // Any message other than the handshake closes a link that has not been opened yet. The closed
    // session is of no more use, so a new one is made to try a key that was never issued.
    Say(tstest::Standard(0x78, {}), 0);
    EXPECT_FALSE(game->Open());
    game = std::make_unique<ts::GameSession>(sc, accounts, logs.Sink());
    Say(tstest::Handshake(Bytes(16, 0x5A)), 0);
    EXPECT_FALSE(game->Open());
    EXPECT_FALSE(game->InWorld());
}

TEST_F(GameFixture, CharactersWalkTheirPathsAndPingsAreAnswered) {
    Make("server ping=1000\nnpc id=9 template=4 x=100 y=100 interval=500 path=100,100;300,100\n");
    Enter(0);
    out.clear();
    // The first step is due one full interval after entering, so 1 ms earlier there is nothing to
    // send.
    game->Tick(499, out);
    EXPECT_TRUE(out.empty());
    std::vector<Bytes> walks;
    for (uint64_t t = 500; t <= 1500; t += 500) {
        out.clear();
        game->Tick(t, out);
        for (const auto& m : out)
            if (m[0] == 0x58) walks.push_back(m);
        if (t == 1000) {
            const auto ids = Ids();
            EXPECT_NE(std::find(ids.begin(), ids.end(), 0x81), ids.end());
            EXPECT_TRUE(logs.Has("game: ping 1 sent"));  // the time a reply is measured from
        }
    }
    ASSERT_EQ(walks.size(), 3u);
    EXPECT_EQ(walks[0].size(), 21u);
    EXPECT_EQ(plat::LoadLE32(&walks[0][1]), 9u);
    // The character starts on the first point, so its first walk goes to the second, x = 300, and
    // the next one back to x = 100: the path is walked in a loop.
    EXPECT_EQ(plat::LoadLE32(&walks[0][17]), 300u);  // x at 17, y at 13
    EXPECT_EQ(plat::LoadLE32(&walks[0][13]), 100u);
    EXPECT_EQ(plat::LoadLE32(&walks[1][17]), 100u);

    Say(tstest::Standard(0x78, {}), 2000);
    ASSERT_EQ(out.size(), 1u);
    // Standard() puts 500 and then 123456 after the id; it is the second that comes back, as
    // 0x0001E240 low byte first.
    EXPECT_EQ(out[0], (ts::Message{0x93, 0x40, 0xE2, 0x01, 0x00}));  // 123456 echoed

    // The client's answers to the server's pings: only the last value counts.
    Say(Bytes{0x6B, 1, 0, 0, 0, 9, 9, 9, 9}, 2100);
    EXPECT_TRUE(logs.Has("game: ping 1 answered"));
    Say(Bytes{0x6B, 7, 0, 0, 0, 9, 9, 9, 9}, 2200);
    EXPECT_TRUE(logs.Has("game: reply to an unknown ping 7"));
}

TEST_F(GameFixture, AskedForCharactersAreSentAgainAndAllInViewKeptAlive) {
    Make("server ping=0\n"
         "npc id=9 template=4 x=100 y=100\n"
         "npc id=10 template=4 x=300 y=100 interval=500 path=300,100;400,100\n");
    Enter(0);
    // The requested id is the first field after the two values that Standard() writes. One
    // character is asked for and just that one is sent.
    Say(tstest::Standard(0x82, {10}), 100);
    ASSERT_EQ(Ids(), (std::vector<uint8_t>{0x4E}));
    EXPECT_EQ(plat::LoadLE32(&out[0][3]), 10u);
    Say(tstest::Standard(0x82, {77}), 200);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(logs.Has("request for unknown id 77"));
    // After 3 s the player's vitals and the characters, the walking one
    // too, are sent again, so that the client does not take them off its
    // map.
    out.clear();
    game->Tick(2999, out);
    const auto before = Ids();
    EXPECT_EQ(std::count(before.begin(), before.end(), 0x46), 0);
    out.clear();
    game->Tick(3000, out);
    const auto ids = Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x46), 1);
    std::vector<uint32_t> synced;
    for (const auto& m : out)
        if (m[0] == 0x4E) synced.push_back(plat::LoadLE32(&m[3]));
    // Comparing the whole list checks that each character is sent once, in the order of the
    // scenario, and that the player's own is not among them.
    EXPECT_EQ(synced, (std::vector<uint32_t>{9, 10}));
}

TEST_F(GameFixture, StepsExpectSendAndTimeOut) {
    Make("expect C2S_NPC_WALK|C2S_NPC_RUN timeout=1000\nsend 0x5E u32:9\nwait 100\n");
    Enter(0);
    // The second of the two awaited ids arrives, and either one fulfils the step. The target is in
    // the last two fields, and the send step follows within the same call, behind any other reply.
    Say(tstest::Standard(0x4C, {0, 0, 1900, 3300}), 500);
    EXPECT_EQ(game->PlayerAt().x, 1900);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), (ts::Message{0x5E, 9, 0, 0, 0}));
    EXPECT_EQ(game->StepOutcome(), ts::GameSession::Outcome::Running);
    out.clear();
    // The wait began at 500 and lasts 100 ms, so it is over by 650.
    game->Tick(650, out);
    EXPECT_EQ(game->StepOutcome(), ts::GameSession::Outcome::StepsDone);

    Make("expect C2S_NPC_WALK timeout=1000\n");
    Enter(0);
    Say(tstest::Standard(0x4C, {0, 0, 1, 1}), 10);  // not the awaited one
    // The time limit runs from entering at 0 and the other message did not extend it: 999 is still
    // in time, 1000 is not.
    game->Tick(999, out);
    EXPECT_EQ(game->StepOutcome(), ts::GameSession::Outcome::Running);
    game->Tick(1000, out);
    EXPECT_EQ(game->StepOutcome(), ts::GameSession::Outcome::StepFailed);
    EXPECT_TRUE(logs.Has("scenario FAILED: line 1"));
}
