// The client player: binding to its character on the current-player sync,
// the reset state, the requests it sends byte for byte, the protection lock
// and the small server values.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/KScriptMgr.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPlayerModule.h"
#include "item/KPlayerItems.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "protocol/S2CDispatch.h"
#include "support/PlayerWorld.h"
#include "support/ScopedOverride.h"
#include "support/WorldMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A character has two ids. The NPC id is what the sync uses to find it; the player id is what the
// player takes over and puts into its request headers. The four bytes of kPlayerId differ, so a
// wrong byte order would show in the expected packets.
constexpr uint32_t kNpcId = 0x00ABCDEF;
constexpr uint32_t kPlayerId = 0x11223344;

Bytes CurrentPlayer(uint32_t npcId) { return TestCurrentPlayer(npcId); }

// Gives each test a player world and collects the texts of system messages. Most tests call Bind()
// first, since the requests carry the bound player's id, and then compare net.sent with the
// expected bytes.
class PlayerObject : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        callback.onNotify = [this](int id, intptr_t p1, intptr_t) {
            if (id == NTF_SYSTEM_MESSAGE) messages.push_back(reinterpret_cast<const KSysMsgRecord*>(p1)->text);
            return 0;
        };
    }
    // A player character known by the server id, not on the map.
    int AddCharacter(uint32_t id, uint32_t playerId, int level = 12) {
        // The argument order changes here: the tests pass the player id second and may leave out
        // the level, while the base fixture wants the level second.
        return PlayerWorldFixture::AddCharacter(id, level, playerId);
    }
    // The character has to exist before the sync is dispatched, because a sync for an unknown
    // character leaves the player unbound.
    void Bind() {
        AddCharacter(kNpcId, kPlayerId);
        Dispatch(CurrentPlayer(kNpcId));
        ASSERT_NE(g_nClientPlayerNpc, 0);
    }
    // The standard header with the bound player's id and the fixed tick.
    static Bytes Header(uint8_t id) { return {id, 0x44, 0x33, 0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0}; }
    // Takes the header by value, so the tail is appended to a copy and the caller's bytes stay as
    // they were.
    static Bytes With(Bytes head, std::initializer_list<uint8_t> tail) {
        head.insert(head.end(), tail);
        return head;
    }
    std::vector<std::string> SystemTexts() { return messages; }

    std::vector<std::string> messages;  // texts of the system messages sent
};

TEST_F(PlayerObject, CurrentPlayerSyncBindsThePlayerToItsCharacter) {
    const int index = AddCharacter(kNpcId, kPlayerId, 12);
    KNpc& npc = g_Npc[index];
    // Life and walk speed get values that the sync must replace, so the 0 and the 5 expected below
    // cannot be leftovers.
    npc.m_nLifeMax = 900;
    npc.m_WalkSpeed.total = 33;
    g_Player[1].m_cTask.SetValue(1, 1);  // untouched by the sync
    Dispatch(CurrentPlayer(kNpcId));

    KPlayer& p = g_Player[1];
    EXPECT_EQ(g_nClientPlayerNpc, index);
    EXPECT_EQ(p.m_nIndex, index);
    EXPECT_EQ(p.m_dwID, kPlayerId);
    EXPECT_EQ(p.GetPlayerIndex(), 1);
    EXPECT_EQ(npc.m_nKind, kind_player);
    EXPECT_EQ(npc.m_nPlayerIndex, 1);
    EXPECT_TRUE(npc.IsClientPlayer());
    EXPECT_EQ(npc.m_nLevel, 12);
    EXPECT_EQ(npc.m_nLifeMax, 0);
    EXPECT_EQ(npc.m_WalkSpeed.total, 5);
    EXPECT_EQ(npc.m_RunSpeed.total, 10);
    EXPECT_EQ(npc.m_RunSpeed.base, 10);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(npc.m_DamageKinds[i].resMax, 75);
    EXPECT_EQ(npc.m_PlayerValues[0], 9);
    EXPECT_EQ(npc.m_PlayerValues[1], 41);
    EXPECT_EQ(npc.m_PlayerValues[2], 45);
    // This base capacity of 300 is the limit that the carried-weight test below relies on.
    EXPECT_EQ(p.m_wBaseCapacity, 300);
    EXPECT_EQ(p.m_BaseAttrib[0], 20);
    EXPECT_EQ(p.m_BaseAttrib[3], 23);
    EXPECT_EQ(p.m_CurAttrib[2], 22);
    EXPECT_EQ(p.m_nLuck, 7);
    EXPECT_EQ(p.m_nBaseLuck, 7);
    // The value needs 33 bits; a path that cut it to 32 would give 0x23456789 instead.
    EXPECT_EQ(p.m_nExp, 0x123456789ll);
    EXPECT_EQ(p.m_cFaction.GetFaction(), 3);
    EXPECT_EQ(p.m_SyncValues[0], 31);
    EXPECT_EQ(p.m_SyncValues[1], 29);
    EXPECT_EQ(g_PlayerItems.GetMoney(0), 5000);
    EXPECT_EQ(g_PlayerItems.GetMoney(1), 6000);
    EXPECT_EQ(g_PlayerItems.GetExtBagRows(), 2);
    EXPECT_EQ(g_PlayerItems.GetExtRepCount(), 1);
    EXPECT_EQ(p.m_cTask.GetValue(1), 1);

    // A second sync moves the attributes by the difference, keeping bonuses.
    p.m_CurAttrib[0] = 30;  // 10 from bonuses
    Bytes again = CurrentPlayer(kNpcId);
    // Byte 7 holds the first attribute and rises from 20 to 25. The base follows to 25 and the
    // current value moves by the same 5, from 30 to 35, so the 10 from bonuses are kept.
    again[7] = 25;
    Dispatch(again);
    EXPECT_EQ(p.m_BaseAttrib[0], 25);
    EXPECT_EQ(p.m_CurAttrib[0], 35);
}

TEST_F(PlayerObject, SyncForAnUnknownCharacterLeavesThePlayerUnbound) {
    AddCharacter(kNpcId, kPlayerId);
    // A character is on hand, but under another id, so the sync must match by id and not take
    // whichever character exists.
    Dispatch(CurrentPlayer(0x999));
    EXPECT_EQ(g_nClientPlayerNpc, 0);
    EXPECT_EQ(g_Player[1].m_dwID, 0u);
    // Too short or too long to be a current-player sync: dropped.
    Bytes m = CurrentPlayer(kNpcId);
    // One byte short with an id that is known: the message must be dropped for its size, not for
    // its character.
    m.pop_back();
    Dispatch(m);
    EXPECT_EQ(g_nClientPlayerNpc, 0);
}

TEST_F(PlayerObject, ResetLeavesTheStartState) {
    // Binding and the assignments below move the fields away from their start values first;
    // otherwise the expectations would hold even if Reset did nothing.
    Bind();
    KPlayer& p = g_Player[1];
    p.m_nLockState = 1;
    p.m_nLockCode = 123456;
    p.m_nRunMode = 0;
    p.m_nNextLevelExp = 1000;
    p.m_nLeadLevel = 7;
    p.m_cTask.SetTempValue(3, 3);
    p.SetStateFlag(4, true);
    p.Reset();
    EXPECT_EQ(p.m_nIndex, 0);
    EXPECT_EQ(p.m_dwID, 0u);
    // -1 stands for a lock that has no code yet. It is the state in which the protection lock
    // accepts a first code.
    EXPECT_EQ(p.m_nLockState, -1);
    EXPECT_EQ(p.m_nLockCode, 0);
    EXPECT_EQ(p.m_nRunMode, 1);
    EXPECT_EQ(p.m_nFramesSinceDrag, 5);
    EXPECT_EQ(p.m_nNextLevelExp, 48);
    EXPECT_EQ(p.m_nLeadLevel, 1);
    EXPECT_EQ(p.m_nSpare, -1);
    EXPECT_EQ(p.m_OpenShop[0], -1);
    EXPECT_EQ(p.m_OpenShop[4], 100);
    EXPECT_EQ(p.m_OpenShop[5], -1);
    EXPECT_EQ(p.m_cTask.GetTempValue(3), 0);
    EXPECT_FALSE(p.HasStateFlag(4));
}

TEST_F(PlayerObject, RequestsAreSentByteForByte) {
    const int other = AddCharacter(0x0A0B0C0D, 0x55);
    Bind();
    KPlayer& p = g_Player[1];
    uint8_t answer[UI_ANSWER_SIZE] = {};
    // The first nine bytes of the answer stay 0 because they are not taken from the caller: the
    // nine-byte header, made of id, player id and tick, stands in their place in the packet. Bytes
    // from index 9 on are numbered from 1, so a shift would show.
    for (int i = 9; i < UI_ANSWER_SIZE; ++i) answer[i] = static_cast<uint8_t>(i - 8);
    Bytes answerPacket = Header(0x5D);
    answerPacket.insert(answerPacket.end(), answer + 9, answer + UI_ANSWER_SIZE);
    // The length 10 counts everything after the id byte: two length bytes, "go home" with seven
    // characters and the terminator. Without a text the space after the name is still sent, which
    // gives 6.
    Bytes commandLine = {0x85, 10, 0, 'g', 'o', ' ', 'h', 'o', 'm', 'e', 0};
    struct Case {
        const char* what;
        // The requests that return nothing are wrapped to return 1 where a packet is expected and
        // 0 where none is, so one check of the result fits all rows.
        std::function<int()> send;
        Bytes expected;  // empty: nothing is sent
    } cases[] = {
        {"interact", [&] { return p.RequestInteract(other); }, With(Header(0x68), {0x0D, 0x0C, 0x0B, 0x0A})},
        {"interact with nobody", [&] { return p.RequestInteract(0); }, {}},
        {"tick request", [&] { p.SendTickRequest(5); return 1; }, With(Header(0x81), {5, 0, 0, 0})},
        {"request 60", [&] { p.SendRequest60(0x01020304); return 1; }, With(Header(0x60), {4, 3, 2, 1})},
        {"request 61", [&] { p.SendRequest61(1); return 1; }, With(Header(0x61), {1, 0, 0, 0})},
        {"dialogue answer", [&] { g_UiPending.dialog = 1; return p.SendUiAnswer(answer, 0); }, answerPacket},
        {"command line", [&] { return p.SendCommandLine("go", "home"); }, commandLine},
        {"command without text", [&] { return p.SendCommandLine("go", nullptr); },
         {0x85, 6, 0, 'g', 'o', ' ', 0}},
        {"command name of 32 bytes", [&] { return p.SendCommandLine(std::string(32, 'n').c_str(), "x"); }, {}},
        {"command text too long", [&] { return p.SendCommandLine("go", std::string(967, 't').c_str()); }, {}},
        {"server call answered", [&] { p.AnswerServerCall(0x0900000A); return 1; }, {0x4F, 0x0A, 0, 0, 0x09}},
        {"server call of 0", [&] { p.AnswerServerCall(0); return 0; }, {}},
        {"first lock code", [&] { return p.SetProtectionLock(0, 123456, 0); },
         {0x72, 0, 0, 0, 0, 0, 0x40, 0xE2, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded packets are cleared for each row, so exactly one packet must come from the
        // row itself.
        net.sent.clear();
        const int result = c.send();
        if (c.expected.empty()) {
            EXPECT_TRUE(net.sent.empty());
            // A refused request has to report 0 as well as send nothing.
            EXPECT_EQ(result, 0);
        } else {
            ASSERT_EQ(net.sent.size(), 1u);
            EXPECT_EQ(net.sent[0], c.expected);
        }
    }
    // The longest command text still fits: 966 bytes.
    net.sent.clear();
    // The limit from both sides: 966 characters go out here, while the table above has 967
    // refused.
    EXPECT_EQ(p.SendCommandLine("go", std::string(966, 't').c_str()), 1);
    ASSERT_EQ(net.sent.size(), 1u);
    // Three bytes of id and length, three for "go" and its space, the text, and the terminator:
    // 973 bytes in total.
    EXPECT_EQ(net.sent[0].size(), 3u + 3 + 966 + 1);
}

// The client character's AI reaches the player through the player module:
// talking to the character it walked to, selecting, and picking up the
// ground object it reached.
TEST_F(PlayerObject, TheCharactersAiReachesThePlayer) {
    const int other = AddCharacter(0x0A0B0C0D, 0x55);
    Bind();
    // Stands in for the ground objects: any index is of kind 4 and has the server id 0x0708, which
    // must turn up in the pick-up request.
    struct Money : IObjectModule {
        int Kind(int) override { return 4; }
        uint32_t ServerId(int) override { return 0x0708; }
    } money;
    ScopedOverride<IObjectModule*> objects(g_Modules.objects, &money);
    net.sent.clear();
    g_Modules.player->RequestInteract(other);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], With(Header(0x68), {0x0D, 0x0C, 0x0B, 0x0A}));
    g_Modules.player->SetSelectedNpc(other);
    EXPECT_EQ(g_Player[1].m_nSelectedNpc, other);
    net.sent.clear();
    // The target is kept in two places, by the player and by its character's AI. Both are set here
    // because finishing the action has to clear both.
    g_Player[1].m_nTargetObject = 5;
    g_Npc[g_nClientPlayerNpc].m_AI.m_nTargetObj = 5;
    g_Modules.player->FinishObjectAction(5, 0);
    ASSERT_EQ(net.sent.size(), 1u);
    // The object's server id fills the last four bytes, low byte first: 0x0708 becomes 08 07 00
    // 00.
    EXPECT_EQ(net.sent[0], With(Header(0x58), {0, 0, 0, 0, 0x08, 0x07, 0, 0}));
    EXPECT_EQ(g_Player[1].m_nTargetObject, 0);
    EXPECT_EQ(g_Npc[g_nClientPlayerNpc].m_AI.m_nTargetObj, 0) << "asked once, not again on every frame";
}

// The client character's movement reads the player's run mode and carried
// weight through the player module.
TEST_F(PlayerObject, TheCharactersMovementReadsRunModeAndWeight) {
    Bind();
    KNpc& me = g_Npc[g_nClientPlayerNpc];
    // Both run modes are tried on the same character. The mode only shows in the first byte of the
    // movement packet, 0x4C when running and 0x4B when walking.
    for (const int run : {0, 1}) {
        g_Player[1].m_nRunMode = run;
        EXPECT_EQ(g_Modules.player->IsRunMode(me), run);
        net.sent.clear();
        me.MoveTo(100, 200, 0);
        ASSERT_EQ(net.sent.size(), 1u) << "run mode " << run;
        EXPECT_EQ(net.sent[0][0], run ? 0x4C : 0x4B) << "run mode " << run;
    }

    // Carried weight against the capacity of the current-player sync (300):
    // at the limit and above it the character stays where it is.
    struct Case {
        uint32_t carried;
        int overloaded;
    };
    // 299 and 300 lie on either side of the limit. 0x10000 has only zeros in its lower 16 bits, so
    // a comparison cut to 16 bits would take it for no weight at all.
    for (const Case c : {Case{0, 0}, Case{299, 0}, Case{300, 1}, Case{0x10000, 1}}) {
        g_PlayerItems.SetServerWord(c.carried);
        EXPECT_EQ(g_Modules.player->IsOverloaded(me), c.overloaded) << c.carried;
        // The destination is cleared before each walk, so a refused walk can be told by its
        // staying 0.
        me.m_nDestX = me.m_nDestY = 0;
        me.WalkTo(640, 480, 0);
        EXPECT_EQ(me.m_nDestX, c.overloaded ? 0 : 640) << c.carried;
    }
    // The item list is global, so the weight is taken off again for the tests that follow.
    g_PlayerItems.SetServerWord(0);
}

TEST_F(PlayerObject, NothingIsSentWithoutAConnection) {
    Bind();
    Shell()->SetNetClient(nullptr);
    g_Player[1].SendTickRequest(1);
    // Still 1 without a connection: the result says that the lock accepted the request, not that a
    // packet left.
    EXPECT_EQ(g_Player[1].SetProtectionLock(0, 123456, 0), 1);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(PlayerObject, ProtectionLockAcceptsOnlyTheRightCodes) {
    // "Mật mã bảo vệ không chính xác!" in the game's TCVN3 bytes.
    const std::string wrong = "M\xCB" "t m\xB7" " b\xB6" "o v\xD6" " kh\xAB" "ng ch\xDD" "nh x\xB8" "c!";
    // Each row sets the lock's state and code, then calls one operation: 0 sets a first code, 1
    // changes the code from a to b, 2 locks, 3 unlocks. A wrong current code is answered with a
    // message; a wrong state, a code outside 100000 to 1000000 or a new code equal to the old one
    // is refused silently.
    struct Case {
        int state, code, op, a, b;
        bool sent;
        bool message;
    } cases[] = {
        {-1, 0, 0, 99999, 0, false, false},     {-1, 0, 0, 100000, 0, true, false},
        {-1, 0, 0, 1000000, 0, true, false},    {-1, 0, 0, 1000001, 0, false, false},
        {-1, 5, 0, 123456, 0, false, false},    {0, 123456, 0, 123456, 0, false, false},
        {0, 123456, 1, 123456, 123456, false, false}, {0, 123456, 1, 111111, 222222, false, true},
        {0, 123456, 1, 123456, 222222, true, false},  {0, 123456, 1, 123456, 99, false, false},
        {1, 123456, 1, 123456, 222222, false, false}, {0, 123456, 2, 0, 0, true, false},
        {0, 0, 2, 0, 0, false, false},          {1, 123456, 2, 0, 0, false, false},
        {1, 123456, 3, 123456, 0, true, false}, {1, 123456, 3, 1, 0, false, true},
        {0, 123456, 3, 123456, 0, false, false}, {0, 123456, 4, 123456, 0, false, false},
    };
    KPlayer& p = g_Player[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " op " << c.op << " a " << c.a << " b " << c.b);
        net.sent.clear();
        callback.Clear();
        messages.clear();
        // State and code are written directly, so each row starts from its own situation whatever
        // the row before it did.
        p.m_nLockState = c.state;
        p.m_nLockCode = c.code;
        EXPECT_EQ(p.SetProtectionLock(c.op, c.a, c.b), c.sent ? 1 : 0);
        EXPECT_EQ(net.sent.size(), c.sent ? 1u : 0u);
        const std::vector<std::string> texts = SystemTexts();
        EXPECT_EQ(texts.size(), c.message ? 1u : 0u);
        if (c.message && !texts.empty()) {
            EXPECT_EQ(texts[0], wrong);
        }
        // The state changes only on the server's word.
        EXPECT_EQ(p.m_nLockState, c.state);
    }
    // The server's answer sets state and code and tells the interface.
    Dispatch({0xA2, 0x01, 0x40, 0xE2, 0x01, 0x00});
    // The answer carries the state byte first and then the code, low byte first: 40 E2 01 00 is
    // 0x1E240, or 123456.
    EXPECT_EQ(p.m_nLockState, 1);
    EXPECT_EQ(p.m_nLockCode, 123456);
    EXPECT_TRUE(p.IsLocked());
    ASSERT_EQ(callback.Notifications(NTF_LOCK_STATE).size(), 1u);
    // The notification passes the new state as its first parameter.
    EXPECT_EQ(callback.Notifications(NTF_LOCK_STATE)[0].param1, 1);
}

TEST_F(PlayerObject, ShellOperationsReachTheLockAndThePlayersValues) {
    Bind();
    iCoreShell* shell = Shell();
    // After binding no code is set yet, so setting a first one is accepted.
    EXPECT_EQ(shell->DoAction(ACT_LOCK_SET_CODE, 123456, 0), 1);
    EXPECT_EQ(net.sent.back(), Bytes({0x72, 0, 0, 0, 0, 0, 0x40, 0xE2, 0x01, 0x00}));
    // The test plays the server here: without this answer the lock would still be without a code,
    // and changing the code or locking would be refused.
    Dispatch({0xA2, 0x00, 0x40, 0xE2, 0x01, 0x00});  // unlocked with that code
    EXPECT_EQ(shell->QueryData(QRY_LOCK_STATE, 0, 0), 0);
    EXPECT_EQ(shell->DoAction(ACT_LOCK_CHANGE_CODE, 123456, 654321), 1);
    // In the packet the new code comes before the current one: F1 FB 09 00 is 654321, and 40 E2 01
    // 00 is 123456.
    EXPECT_EQ(net.sent.back(), Bytes({0x72, 1, 0xF1, 0xFB, 0x09, 0x00, 0x40, 0xE2, 0x01, 0x00}));
    EXPECT_EQ(shell->DoAction(ACT_LOCK_LOCK, 0, 0), 1);
    // Locking needs no code, so both code fields are sent as 0.
    EXPECT_EQ(net.sent.back(), Bytes({0x72, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    Dispatch({0xA2, 0x01, 0x40, 0xE2, 0x01, 0x00});
    EXPECT_EQ(shell->QueryData(QRY_IS_LOCKED, 0, 0), 1);
    EXPECT_EQ(shell->DoAction(ACT_LOCK_UNLOCK, 111111, 0), 0);
    // 123456 is still the right code, because the server never confirmed the change to 654321 and
    // the answer before this one named the old code again.
    EXPECT_EQ(shell->DoAction(ACT_LOCK_UNLOCK, 123456, 0), 1);
    EXPECT_EQ(net.sent.back(), Bytes({0x72, 3, 0, 0, 0, 0, 0x40, 0xE2, 0x01, 0x00}));
    // Revive while alive: refused.
    EXPECT_EQ(shell->DoAction(ACT_REVIVE, 0, 2), 0);

    // Temporary and ordinary task values are separate stores, each read by its own query. A task
    // that was never set, such as 501 below, reads as 0.
    g_Player[1].m_cTask.SetTempValue(1, 8);
    g_Player[1].m_cTask.SetValue(500, 9);
    EXPECT_EQ(shell->QueryData(QRY_TASK_TEMP_1, 0, 0), 8);
    EXPECT_EQ(shell->QueryData(QRY_TASK_BY_ID, 500, 0), 9);
    EXPECT_EQ(shell->QueryData(QRY_TASK_BY_ID, 501, 0), 0);
    EXPECT_EQ(shell->QueryData(QRY_PLAYER_ID, 0, 0), static_cast<int>(kPlayerId));
}

TEST_F(PlayerObject, ReviveIsRefusedForBadChoicesTheLivingAndAFailingScript) {
    Bind();
    KPlayer& p = g_Player[1];
    KNpc& npc = g_Npc[g_nClientPlayerNpc];
    npc.SetActState(do_stand);
    // Choice 0 is a valid choice, so the refusal comes from the character being alive.
    EXPECT_EQ(p.OnRevive(0), 0);
    npc.SetActState(do_death);
    // Now the character is dead, and 3 and -1 fail because they lie just outside the choices 0 to
    // 2.
    EXPECT_EQ(p.OnRevive(3), 0);
    EXPECT_EQ(p.OnRevive(-1), 0);
    // No player script: its result counts as 0.
    EXPECT_EQ(p.OnRevive(2), 0);
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(PlayerObject, ReviveRunsThePlayerScriptAndSendsOnlyOnANonZeroResult) {
    // The list names the script inside the package. Both are written before Init, since Init is
    // what reads them.
    Folder().Write("\\script\\script.pak.txt", "\\script\\player\\player.lua\n");
    ASSERT_EQ(Folder().WritePackage({{"\\script\\player\\player.lua",
                                      "function OnRemoteRevive() return 1 end\n"
                                      "function OnRemoteReviveEx() return 0 end\n"
                                      "function OnLocalRevive() return PlayerId end\n"
                                      "function OnLogout(v) loggedOut = v + PlayerIndex end\n"}}),
              1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    Bind();
    KPlayer& p = g_Player[1];
    // The earlier test used do_death for a dead character; do_revive must let the request through
    // as well.
    g_Npc[g_nClientPlayerNpc].SetActState(do_revive);
    // Each choice runs its own script function. Choice 1 reaches OnRemoteReviveEx, whose 0 holds
    // the request back, and choice 2 reaches OnLocalRevive, whose result is the player's id and
    // therefore not zero.
    struct Case {
        int choice;
        bool sent;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        net.sent.clear();
        EXPECT_EQ(p.OnRevive(c.choice), c.sent ? 1 : 0);
        if (c.sent) {
            ASSERT_EQ(net.sent.size(), 1u);
            // The choice is sent as four bytes behind the standard header, low byte first.
            EXPECT_EQ(net.sent[0], With(Header(0x6E), {static_cast<uint8_t>(c.choice), 0, 0, 0}));
        } else {
            EXPECT_TRUE(net.sent.empty());
        }
    }
    // The script saw the player's id.
    EXPECT_EQ(p.m_nScriptResult, static_cast<int>(kPlayerId));

    // Logging out runs the script event with the player's index published.
    p.OnLogout(4);
    KLuaScript* script = g_ScriptMgr.GetScript(g_ScriptMgr.m_dwPlayerScriptId);
    ASSERT_NE(script, nullptr);
    {
        // The guard lives in a block of its own, so it is gone before Release takes the script
        // away.
        KScriptSafeCall guard(script);
        script->GetGlobal("loggedOut");
        // OnLogout passed 4 and the script added PlayerIndex, which is 1 for g_Player[1].
        EXPECT_EQ(script->GetInt(-1), 5);
    }
    g_ScriptMgr.Release();
}

TEST_F(PlayerObject, SelectingACharacterTellsThePlayerScriptOnce) {
    Folder().Write("\\script\\script.pak.txt", "\\script\\player\\player.lua\n");
    ASSERT_EQ(Folder().WritePackage({{"\\script\\player\\player.lua",
                                      "calls = 0\n"
                                      "function OnSelectNpc(id) selected = id; calls = calls + 1 end\n"}}),
              1);
    ASSERT_EQ(g_ScriptMgr.Init(), 1);
    const int other = AddCharacter(0x0A0B0C0D, 0x55);
    Bind();
    KPlayer& p = g_Player[1];
    // Reads a global of the player script: GetGlobal puts the value on the script's stack and
    // index -1 reads the top of it.
    auto global = [](const char* name) {
        KLuaScript* script = g_ScriptMgr.GetScript(g_ScriptMgr.m_dwPlayerScriptId);
        KScriptSafeCall guard(script);
        script->GetGlobal(name);
        return script->GetInt(-1);
    };
    p.OnSelectNpc(other);
    // The script is told the character's server id, not its index in g_Npc.
    EXPECT_EQ(global("selected"), 0x0A0B0C0D);
    p.OnSelectNpc(other);
    EXPECT_EQ(global("calls"), 1) << "the same character is told once";
    // -1 names the character under the cursor; an index out of range none.
    p.m_nPeapleIdx = 0;
    p.OnSelectNpc(-1);
    // With nobody under the cursor the index is 0, and the script is told id 0 to say that nothing
    // is selected.
    EXPECT_EQ(global("selected"), 0);
    p.OnSelectNpc(other);
    p.OnSelectNpc(300);
    // The four calls are the first selection, the -1, the same character again and the index 300.
    // Selecting it again counts because the selection had changed in between.
    EXPECT_EQ(global("calls"), 4);
    EXPECT_EQ(global("selected"), 0);
    g_ScriptMgr.Release();
}

// The item list as riding sees it: a horse worn or not, the riding asked for.
class HorseItems final : public IItemModule {
public:
    // Only place 10 holds anything, so riding has to look for the horse there.
    int EquippedItemAt(int place) override { return place == 10 ? horse : 0; }
    void SetRiding(int on) override { asked.push_back(on); }
    int horse = 0;
    std::vector<int> asked;
};

TEST_F(PlayerObject, TaskBytesAndRiding) {
    Bind();
    KPlayer& p = g_Player[1];
    p.m_cTask.SetValueDirect(125, 0x11);
    // Bytes are counted from 1 at the low end: byte 1 is C3, 2 is B2 and 3 is A1. The top byte FF
    // makes the value negative, so sign bits leaking into a result would show; numbers 0 and 4
    // give 0.
    p.m_cTask.SetValueDirect(126, static_cast<int>(0xFFA1B2C3u));
    p.m_cTask.SetValueDirect(127, 0x2200);
    p.m_cTask.SetValueDirect(128, 0x330000);
    struct Case {
        // The getters share one signature, so a pointer to the member function lets each row name
        // the getter it calls.
        int (KPlayer::*get)(int) const;
        int n, byte;
    } cases[] = {
        {&KPlayer::GetTaskByte126, 1, 0xC3}, {&KPlayer::GetTaskByte126, 2, 0xB2}, {&KPlayer::GetTaskByte126, 3, 0xA1},
        {&KPlayer::GetTaskByte126, 0, 0},    {&KPlayer::GetTaskByte126, 4, 0},    {&KPlayer::GetTaskByte125, 1, 0x11},
        {&KPlayer::GetTaskByte127, 2, 0x22}, {&KPlayer::GetTaskByte128, 3, 0x33}, {&KPlayer::GetTaskByte128, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ((p.*c.get)(c.n), c.byte) << c.n;

    HorseItems items;
    ScopedOverride<IItemModule*> o(g_Modules.items, &items);
    KNpc& npc = g_Npc[g_nClientPlayerNpc];
    // Without a horse nothing rides: the look goes and nothing is asked.
    npc.SetRideLook(1);
    EXPECT_FALSE(p.IsRiding());
    EXPECT_EQ(p.UpdateRiding(1), 0);
    EXPECT_EQ(npc.m_nRideLook, 0);
    items.horse = 7;
    // The character must stand, as the last check shows that sitting rules riding out even with a
    // horse.
    npc.SetActState(do_stand);
    EXPECT_TRUE(p.IsRiding());
    EXPECT_EQ(p.UpdateRiding(0), 0) << "already on foot";
    EXPECT_EQ(p.UpdateRiding(1), 1);
    // The look tells whether the character already rides. The test sets it by hand, after which
    // asking to mount again returns 0 and asking to dismount returns 1.
    npc.SetRideLook(1);
    EXPECT_EQ(p.UpdateRiding(1), 0);
    EXPECT_EQ(p.UpdateRiding(0), 1);
    // Of the five calls only the two that returned 1 reached the item module; the others had
    // nothing to change.
    EXPECT_EQ(items.asked, (std::vector<int>{1, 0}));
    npc.SetActState(do_sit);
    EXPECT_FALSE(p.IsRiding()) << "not while sitting";
}

TEST_F(PlayerObject, ServerValuesAndSmallAccessors) {
    Bind();
    KPlayer& p = g_Player[1];
    Dispatch({0xB1, 0x00, 0x04, 0x00, 0x00});
    EXPECT_EQ(p.m_dwRestrictionFlags, 0x400u);
    // The server's echo request is answered at once.
    net.sent.clear();
    // A nonzero stamp, so the 0 expected below proves that the echo request clears it.
    p.m_nActionStamp = 77;
    Dispatch({0x5C, 0x05, 0, 0, 0});
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0], Bytes({0x4F, 5, 0, 0, 0}));
    EXPECT_EQ(p.m_nActionStamp, 0);

    // Coin balance and base capacity; other sub-commands change nothing.
    p.m_wCapacity = 350;  // 50 from bonuses
    Dispatch({0xA3, 1, 0x10, 0x27, 0, 0});
    Dispatch({0xA3, 2, 0x90, 0x01, 0, 0});
    Dispatch({0xA3, 3, 0xFF, 0xFF, 0, 0});
    // The bytes 10 27 00 00 are 0x2710, or 10000.
    EXPECT_EQ(p.m_nCoinBalance, 10000);
    EXPECT_EQ(p.m_wBaseCapacity, 400);
    // The base went from 300 to 400, so the capacity rises by the same 100, from 350 to 450, and
    // keeps the 50 from bonuses.
    EXPECT_EQ(p.m_wCapacity, 450);
    // A capacity far below zero empties it without overflowing on the way;
    // the capacity loses only what the base lost and keeps its bonuses.
    Dispatch({0xA3, 2, 0x00, 0x00, 0x00, 0x80});
    EXPECT_EQ(p.m_wBaseCapacity, 0);
    // The sent value is the lowest 32-bit integer. The base is held at 0, so it loses 400, and the
    // capacity drops from 450 to 50.
    EXPECT_EQ(p.m_wCapacity, 50);
    p.AddBaseCapacity(-1000);
    // The base is already 0 and cannot lose more, so taking 1000 away leaves the capacity
    // unchanged too.
    EXPECT_EQ(p.m_wCapacity, 50);
    p.AddBaseCapacity(100);
    EXPECT_EQ(p.m_wBaseCapacity, 100);
    EXPECT_EQ(p.m_wCapacity, 150);
    Dispatch({0xA3, 2, 0x90, 0x01, 0, 0});
    Dispatch({0xAB, 2});
    ASSERT_EQ(callback.Notifications(NTF_APP_STATE).size(), 1u);
    EXPECT_EQ(callback.Notifications(NTF_APP_STATE)[0].param1, 2);

    // State flags: numbers outside 1..31 address bit 0.
    p.SetStateFlag(0, true);
    EXPECT_TRUE(p.HasStateFlag(32));
    EXPECT_TRUE(p.HasStateFlag(-5));
    EXPECT_FALSE(p.HasStateFlag(1));
    p.SetStateFlag(31, true);
    EXPECT_TRUE(p.HasStateFlag(31));
    // Flag 31 sets the top bit and flag 0 the lowest one, which together give 0x80000001.
    EXPECT_EQ(p.m_dwStateFlags, 0x80000001u);

    // Neither index 0, which means no character, nor the player's own character counts as another
    // one.
    EXPECT_FALSE(p.IsOtherNpc(0));
    EXPECT_FALSE(p.IsOtherNpc(g_nClientPlayerNpc));
    EXPECT_TRUE(p.IsOtherNpc(g_nClientPlayerNpc + 1));

    // The request interval: 5 seconds between admitted requests.
    FixedTicks::now = 100000;
    // A stamp of 0 lies far enough back for the first request to be admitted.
    p.m_nRequestStamp = 0;
    EXPECT_EQ(p.CheckRequestInterval(true), 0);
    // The clock runs in milliseconds and the stamp is kept in seconds: 100000 becomes 100.
    EXPECT_EQ(p.m_nRequestStamp, 100);
    FixedTicks::now = 102000;
    // Two seconds have passed, so three remain. A refused request leaves the stamp alone and does
    // not lengthen the wait.
    EXPECT_EQ(p.CheckRequestInterval(true), 3);
    EXPECT_EQ(p.m_nRequestStamp, 100);
    FixedTicks::now = 105000;
    // Exactly five seconds are enough. With false the request is admitted but not recorded, so the
    // stamp stays at 100.
    EXPECT_EQ(p.CheckRequestInterval(false), 0);
    EXPECT_EQ(p.m_nRequestStamp, 100);
}

TEST_F(PlayerObject, RelationMessagesSetFlagsAndStateEffects) {
    const int other = AddCharacter(0x0A0B0C0D, 0x55);
    Bind();
    // Sub-type 2: the named character's synchronised flags.
    Dispatch({0xA7, 12, 0, 2, 0, 0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0, 0, 0x80});
    // The id and the flags are both low byte first: 04 00 00 80 is 0x80000004.
    EXPECT_EQ(g_Npc[other].m_uSyncFlags, 0x80000004u);
    // Cut short inside its data: nothing changes.
    Dispatch({0xA7, 8, 0, 2, 0, 0x0D, 0x0C, 0x0B, 0x0A});
    // The length of 8 matches the bytes sent, so only the flags missing after the id can stop this
    // message.
    EXPECT_EQ(g_Npc[other].m_uSyncFlags, 0x80000004u);
    // Sub-type 5: a state effect on the client character, then the buff bar.
    Dispatch({0xA7, 8, 0, 5, 0, 7, 0, 90, 0});
    // Effect 7 arrives with the number 90, which ends up in both time and value. at() throws if
    // the effect was not added.
    const KStateGraphicsNode& shown = g_Npc[g_nClientPlayerNpc].m_StateEffects.at(7);
    EXPECT_EQ(shown.time, 90);
    EXPECT_EQ(shown.value, 90);
    EXPECT_EQ(shown.priority, 0);
    EXPECT_EQ(callback.Notifications(NTF_BUFF_BAR).size(), 1u);
    // Unknown sub-types are ignored.
    Dispatch({0xA7, 8, 0, 9, 0, 7, 0, 90, 0});
    EXPECT_EQ(callback.Notifications(NTF_BUFF_BAR).size(), 1u);
}

TEST_F(PlayerObject, WorldEnteredAsksForThePetsThenTellsTheInterface) {
    Bind();
    std::vector<std::string> order;
    // Replaces the callback from SetUp. Writing down how many packets had gone out at the moment
    // of the notice makes the order of the two steps visible.
    callback.onNotify = [&](int id, intptr_t, intptr_t) {
        if (id == NTF_WORLD_ENTERED) order.push_back("notify after " + std::to_string(net.sent.size()));
        return 0;
    };
    Dispatch({0x98});
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "notify after 1");
    // As the notice came after one packet, this request is the one that was sent before it. Its
    // length of 4 counts everything behind the id byte.
    EXPECT_EQ(net.sent[0], Bytes({0x88, 4, 0, 22, 0}));
}

}  // namespace
