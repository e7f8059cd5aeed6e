// The shell's entry, its lent objects and the operations without a world.
#include <gtest/gtest.h>

#include "core/CoreGlobals.h"
#include "core/CoreNotifyHelpers.h"
#include "core/modules/ITeamModule.h"
#include "core/KCoreShell.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldReset.h"
#include "protocol/Protocol.h"
#include "engine/KTimer.h"
#include "support/WorldFixture.h"

namespace {

class CoreShellTest : public WorldFixture {};

TEST_F(CoreShellTest, GetShellAnswersOnlyItsInterfaceVersion) {
    iCoreShell* shell = CoreGetShell(19);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell, &g_CoreShell);
    EXPECT_EQ(CoreGetShell(0x70000 | 19), shell);  // high 16 bits ignored
    EXPECT_EQ(CoreGetShell(-65536 + 19), shell);
    EXPECT_EQ(CoreGetShell(18), nullptr);
    EXPECT_EQ(CoreGetShell(20), nullptr);
    EXPECT_EQ(CoreGetShell(0x10000), nullptr);
}

TEST_F(CoreShellTest, ReservedOperationsAnswerZeroAndDoNothing) {
    for (int a : {0, 1, -1, 0x7FFFFFFF}) {
        EXPECT_EQ(Shell()->ReservedQuery(a, a, a), 0);
        EXPECT_EQ(Shell()->ReservedOperation(a, -a, a), 0);
    }
    Shell()->Reserved47();
    EXPECT_EQ(Shell()->GetPing(), 0);
}

TEST_F(CoreShellTest, OperationsOfModulesNotPluggedAnswerZero) {
    KUiPlayerRef ref{};
    KUiObjectDesc obj{};
    int kind = 0, index = 0;
    EXPECT_EQ(Shell()->DoAction(40, 0, 0), 0);
    EXPECT_EQ(Shell()->QueryData(QRY_MONEY, 0, 0), 0);
    EXPECT_EQ(Shell()->QueryList(LST_BAG, 0, 0), 0);
    EXPECT_EQ(Shell()->ItemOperation(6, &obj, 0), 0);
    EXPECT_EQ(Shell()->FindNpcAtPoint(1, 2, 0, 0, &ref, &kind, 0), 0);
    EXPECT_EQ(Shell()->FindObjectAtPoint(1, 2, 0, &index, &kind), 0);
    EXPECT_EQ(Shell()->GetGlobalRecord(0, 1, 0), 0);
    EXPECT_EQ(Shell()->TeamAction(TACT_IS_FULL, 0, 0), 0);
}

TEST_F(CoreShellTest, MultiplexedOperationsReachTheHandlerOfTheirId) {
    // An id no handler took: the team module's own answer (0 by default).
    constexpr int kFreeId = SHELL_ID_LIMIT - 1;
    ASSERT_EQ(FindShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId), nullptr);
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 1, 2), 0);
    struct SumTeam final : ITeamModule {
        int TeamAction(int id, intptr_t a, intptr_t b) override { return static_cast<int>(id + a + b); }
    } team;
    ScopedOverride<ITeamModule*> slot(g_Modules.team, &team);
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 1, 2), kFreeId + 3);

    static const ShellIdHandler handler = [](intptr_t a, intptr_t b) { return static_cast<int>(a * b); };
    ASSERT_TRUE(RegisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId, handler));
    EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId, handler));  // one per id
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 6, 7), 42);
    EXPECT_EQ(Shell()->TeamAction(-1, 6, 7), -1 + 13);  // out of the table: the module
    for (int bad : {-1, SHELL_ID_LIMIT}) EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_DO_ACTION, bad, handler));
    EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_COUNT, 1, handler));
    EXPECT_EQ(FindShellIdHandler(SHELL_OP_COUNT, 1), nullptr);
    UnregisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId);
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 6, 7), kFreeId + 13);
}

TEST_F(CoreShellTest, OneResetPutsTheWorldBackToItsStartState) {
    LendCallback();
    LendNetClient();
    LendRepresentShell();
    KTimer timer;
    Shell()->SetTimer(&timer);
    Shell()->SetAutoCamera(1);
    g_nPing = 55;
    S2CSetLateIdsVariable(true);
    Shell()->DrawScene();

    ResetWorldState();
    EXPECT_EQ(g_pClientCallback, nullptr);
    EXPECT_EQ(g_pNetClient, nullptr);
    EXPECT_EQ(g_pRepresentShell, nullptr);
    EXPECT_EQ(g_pCoreTimer, nullptr);
    EXPECT_EQ(g_bAutoCamera, 0);
    EXPECT_EQ(Shell()->GetPing(), 0);
    EXPECT_EQ(Shell()->GetPacketLength(0xFA), 0);
    EXPECT_EQ(g_GetBlinkCounter(), 0);

    static int calls = 0;
    const WorldResetFn fn = [] { ++calls; };
    RegisterWorldReset("test", fn);
    const int registered = WorldResetCount();
    RegisterWorldReset("test again", fn);  // the same reset is kept once
    EXPECT_EQ(WorldResetCount(), registered);
    const int before = calls;
    ResetWorldState();
    EXPECT_EQ(calls, before + 1);
}

TEST_F(CoreShellTest, SetTimerKeepsTheEarlierTimerOnNull) {
    KTimer a, b;
    EXPECT_EQ(Shell()->SetTimer(&a), &a);
    EXPECT_EQ(g_pCoreTimer, &a);
    EXPECT_EQ(Shell()->SetTimer(nullptr), nullptr);
    EXPECT_EQ(g_pCoreTimer, &a);
    Shell()->SetTimer(&b);
    EXPECT_EQ(g_pCoreTimer, &b);
}

class StepClock : public KTimerClock {
public:
    int64_t GetCounter() override { return counter; }
    int64_t GetFrequency() override { return 1000; }
    int64_t counter = 0;
};

TEST_F(CoreShellTest, CoreTimerElapseReadsTheLentTimer) {
    EXPECT_EQ(g_GetCoreTimerElapse(), 0u);
    StepClock clock;
    KTimer timer(&clock);
    timer.Start();
    clock.counter = 250;
    Shell()->SetTimer(&timer);
    EXPECT_EQ(g_GetCoreTimerElapse(), 250u);
}

TEST_F(CoreShellTest, NotificationHelpersAreSilentWithoutCallback) {
    KUiObjectDesc obj{};
    EXPECT_EQ(g_OnCoreNotify(NTF_WORLD_ENTERED, 1, 2), 0);
    EXPECT_EQ(g_CoreObjectEvent(2, &obj, 0), 0);
    g_CoreTradeEvent(1, 0, 0);
    EXPECT_TRUE(callback.calls.empty());
}

TEST_F(CoreShellTest, NotificationHelpersReachTheLentCallback) {
    LendCallback();
    callback.onNotify = [](int id, intptr_t, intptr_t) { return id * 10; };
    EXPECT_EQ(g_OnCoreNotify(NTF_SELECT_NPC, 1234, 0), NTF_SELECT_NPC * 10);
    KUiObjectDesc obj{5, 7, 1, 2, 1, 1, 5};
    callback.onObjectEvent = [](int, KUiObjectDesc* o, int) { return o ? o->nIndex : -1; };
    EXPECT_EQ(g_CoreObjectEvent(2, &obj, 1), 7);
    g_CoreTradeEvent(3, 99, 4);
    ASSERT_EQ(callback.calls.size(), 3u);
    EXPECT_EQ(callback.calls[0].id, NTF_SELECT_NPC);
    EXPECT_EQ(callback.calls[0].param1, 1234);
    EXPECT_EQ(callback.calls[2].op, "TradeEvent");
    EXPECT_EQ(callback.calls[2].param1, 99);
    // Cleared again: silent.
    Shell()->SetClientCallback(nullptr);
    EXPECT_EQ(g_OnCoreNotify(NTF_SELECT_NPC, 1, 0), 0);
    EXPECT_EQ(callback.calls.size(), 3u);
}

TEST_F(CoreShellTest, CurveValueReadsOnlyInsideTheTable) {
    int table[64];
    for (int i = 0; i < 64; ++i) table[i] = i * 3;
    struct Case {
        int i, n, expected;
    } cases[] = {{0, 64, 0}, {63, 64, 189}, {5, 64, 15}, {64, 64, -1}, {-1, 64, -1},
                 {0, 0, -1}, {3, -5, -1},  {1, 2, 96},  {1, 128, 0}};
    for (const Case& c : cases) EXPECT_EQ(g_GetCurveValue(table, c.i, c.n), c.expected) << c.i << "/" << c.n;
}

}  // namespace
