// The shell's entry, its lent objects and the operations without a world.
#include <gtest/gtest.h>

#include "core/CoreCalls.h"
#include "core/CoreGlobals.h"
#include "core/CoreNotifyHelpers.h"
#include "assembly/KCoreShell.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldReset.h"
#include "protocol/Protocol.h"
#include "engine/KTimer.h"
#include "support/WorldFixture.h"

namespace {

class CoreShellTest : public WorldFixture {};

TEST_F(CoreShellTest, GetShellAnswersOnlyItsInterfaceVersion) {
    // The version is compared on the low 16 bits alone. 0x70000 | 19 and -65536 + 19 both leave 19
    // there and are accepted, while 0x10000 leaves 0 and is refused.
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
    // INT32_MIN has no place in this list, because -a would overflow.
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
    // An id no handler took answers 0, in and out of the table.
    constexpr int kFreeId = SHELL_ID_LIMIT - 1;
    // The test borrows a real slot of the shared table, so it first makes sure that nobody holds
    // the highest id.
    ASSERT_EQ(FindShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId), nullptr);
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 1, 2), 0);

    // The lambda captures nothing, so it converts to a plain handler. The product 6 * 7 = 42 shows
    // that both arguments arrive.
    static const ShellIdHandler handler = [](intptr_t a, intptr_t b) { return static_cast<int>(a * b); };
    ASSERT_TRUE(RegisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId, handler));
    EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId, handler));  // one per id
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 6, 7), 42);
    EXPECT_EQ(Shell()->GuildAction(kFreeId, 6, 7), 0) << "another operation's id";
    // -1 and SHELL_ID_LIMIT lie just outside the table on either side. Calls there answer 0, and
    // registrations there are refused.
    for (int outside : {-1, SHELL_ID_LIMIT}) EXPECT_EQ(Shell()->TeamAction(outside, 6, 7), 0);
    for (int bad : {-1, SHELL_ID_LIMIT}) EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_DO_ACTION, bad, handler));
    EXPECT_FALSE(RegisterShellIdHandler(SHELL_OP_COUNT, 1, handler));
    EXPECT_EQ(FindShellIdHandler(SHELL_OP_COUNT, 1), nullptr);
    // The table outlives this test, so the slot is emptied again; otherwise the ASSERT above would
    // stop a repeated run.
    UnregisterShellIdHandler(SHELL_OP_TEAM_ACTION, kFreeId);
    EXPECT_EQ(Shell()->TeamAction(kFreeId, 6, 7), 0);
}

// What the typed handlers of the tests below saw.
struct SeenArguments {
    const KUiObjectDesc* object = nullptr;
    const KUiBuyAmount* amount = nullptr;
    int number = 0;
    uint32_t id = 0;
};
// Handlers are plain functions named as template arguments and cannot carry state, so they leave
// what they saw in this global.
SeenArguments g_Seen;

int SeeShopBuy(const KUiObjectDesc* object, const KUiBuyAmount* amount) {
    g_Seen.object = object;
    g_Seen.amount = amount;
    // The handlers return different numbers, 7, 8 and 9, so a result tells which one answered.
    return 7;
}
int SeeShopBuyAgain(const KUiObjectDesc*, const KUiBuyAmount*) { return 8; }
int SeeNumbers(uint32_t id, int number) {
    g_Seen.id = id;
    g_Seen.number = number;
    return 9;
}
// Serves only as a signature that does not fit, for the check below.
int WrongTypes(const KUiObjectDesc*, int) { return 0; }

// A handler must have its row's argument types to be registered at all.
static_assert(ShellRowHandler<ShellRow::Action::ShopBuyGoods, SeeShopBuy>);
static_assert(!ShellRowHandler<ShellRow::Action::ShopBuyGoods, WrongTypes>);
// A signature that fits one row is still refused for a row with other argument types.
static_assert(!ShellRowHandler<ShellRow::Query::NpcLifePercent, SeeShopBuy>);

// Takes a row's slot for a test and gives the world's handler back after.
class BorrowedRow {
public:
    // The saved handler is looked up in the initialiser list, before the body empties the slot.
    // The other way round there would be nothing left to give back.
    BorrowedRow(int op, int id) : m_Op(op), m_Id(id), m_Saved(FindShellIdHandler(op, id)) {
        UnregisterShellIdHandler(op, id);
    }
    ~BorrowedRow() {
        // A taken slot refuses another handler, so the test's own one must go before the saved one
        // returns. If the slot was empty before, it stays empty.
        UnregisterShellIdHandler(m_Op, m_Id);
        if (m_Saved) RegisterShellIdHandler(m_Op, m_Id, m_Saved);
    }

private:
    int m_Op, m_Id;
    ShellIdHandler m_Saved;
};

TEST_F(CoreShellTest, TypedCallsReachTypedHandlersWithTheSameArguments) {
    using BuyRow = ShellRow::Action::ShopBuyGoods;
    using LifeRow = ShellRow::Query::NpcLifePercent;
    static_assert(BuyRow::op == SHELL_OP_DO_ACTION && BuyRow::id == ACT_SHOP_BUY_GOODS);
    static_assert(LifeRow::op == SHELL_OP_QUERY_DATA && LifeRow::id == QRY_NPC_LIFE_PERCENT);
    BorrowedRow buy(BuyRow::op, BuyRow::id);
    BorrowedRow life(LifeRow::op, LifeRow::id);
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    ASSERT_TRUE((RegisterShellRow<BuyRow, SeeShopBuy>()));
    // Here the same handler may register twice, unlike RegisterShellIdHandler above, which refuses
    // even a repeat.
    EXPECT_TRUE((RegisterShellRow<BuyRow, SeeShopBuy>()));  // the world installed again
    EXPECT_FALSE((RegisterShellRow<BuyRow, SeeShopBuyAgain>()));  // another handler: refused
    ASSERT_TRUE((RegisterShellRow<LifeRow, SeeNumbers>()));

    g_Seen = {};
    const KUiObjectDesc goods{};
    const KUiBuyAmount amount{3, 1};
    EXPECT_EQ(CoreAction::ShopBuyGoods(*Shell(), &goods, &amount), 7);
    // Addresses are compared, not contents: the typed call must hand over the caller's own
    // objects, and null must stay null.
    EXPECT_EQ(g_Seen.object, &goods);
    EXPECT_EQ(g_Seen.amount, &amount);
    EXPECT_EQ(CoreAction::ShopBuyGoods(*Shell(), nullptr, nullptr), 7);
    EXPECT_EQ(g_Seen.object, nullptr);
    EXPECT_EQ(g_Seen.amount, nullptr);

    // Numbers keep their value through the word, whatever their sign.
    for (const auto& [id, number] : {std::pair<uint32_t, int>{0xFFFFFFF0u, -5}, {1u, INT32_MAX}, {0u, INT32_MIN}}) {
        // Both numbers travel as intptr_t. 0xFFFFFFF0 must come back as the same unsigned id and
        // -5 as a negative number.
        EXPECT_EQ(CoreQuery::NpcLifePercent(*Shell(), id, number), 9);
        EXPECT_EQ(g_Seen.id, id);
        EXPECT_EQ(g_Seen.number, number);
    }
    // The same id of another operation is not this row.
    static_assert(static_cast<int>(QRY_22) == static_cast<int>(ACT_SHOP_BUY_GOODS));
    // A marker: SeeShopBuy would overwrite it with null, since the call below passes zeros.
    // Finding it unchanged proves that the shop handler was not reached.
    g_Seen.object = &goods;
    CoreQuery::Query22(*Shell(), 0, 0);
    EXPECT_EQ(g_Seen.object, &goods);
}

TEST_F(CoreShellTest, OneResetPutsTheWorldBackToItsStartState) {
    // The lent objects and flags are first moved off their start values, otherwise the checks
    // after the reset would pass without it doing anything.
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
    // `timer` is a local of this test, so the global pointer must not survive it.
    EXPECT_EQ(g_pCoreTimer, nullptr);
    EXPECT_EQ(g_bAutoCamera, 0);
    EXPECT_EQ(Shell()->GetPing(), 0);
    // Start-up makes this packet answer -1, as the start-up tests check; after a reset it answers
    // 0 again.
    EXPECT_EQ(Shell()->GetPacketLength(0xFA), 0);
    EXPECT_EQ(g_GetBlinkCounter(), 0);

    // Static for two reasons: the lambda may not capture, and the reset stays registered after the
    // test ends, so the counter must outlive it.
    static int calls = 0;
    const WorldResetFn fn = [] { ++calls; };
    RegisterWorldReset("test", fn);
    const int registered = WorldResetCount();
    RegisterWorldReset("test again", fn);  // the same reset is kept once
    // Repeats are recognised by the function, not by the name, which differs here.
    EXPECT_EQ(WorldResetCount(), registered);
    // Counting from here rather than from zero keeps the check right when the test runs again in
    // the same process.
    const int before = calls;
    ResetWorldState();
    EXPECT_EQ(calls, before + 1);
}

TEST_F(CoreShellTest, SetTimerKeepsTheEarlierTimerOnNull) {
    KTimer a, b;
    EXPECT_EQ(Shell()->SetTimer(&a), &a);
    EXPECT_EQ(g_pCoreTimer, &a);
    // Null is returned as given, but it does not replace the timer in use; `a` stays lent until
    // `b` arrives.
    EXPECT_EQ(Shell()->SetTimer(nullptr), nullptr);
    EXPECT_EQ(g_pCoreTimer, &a);
    Shell()->SetTimer(&b);
    EXPECT_EQ(g_pCoreTimer, &b);
}

// A clock moved by hand, so elapsed time does not depend on the machine. At a frequency of 1000,
// one count is one millisecond.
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
    // The timer started at count 0, so 250 counts later it reads 250 ms.
    clock.counter = 250;
    Shell()->SetTimer(&timer);
    EXPECT_EQ(g_GetCoreTimerElapse(), 250u);
}

TEST_F(CoreShellTest, NotificationHelpersAreSilentWithoutCallback) {
    KUiObjectDesc obj{};
    EXPECT_EQ(g_OnCoreNotify(NTF_WORLD_ENTERED, 1, 2), 0);
    EXPECT_EQ(g_CoreObjectEvent(2, &obj, 0), 0);
    g_CoreTradeEvent(1, 0, 0);
    // The recorder exists but was never lent, so nothing may arrive in it.
    EXPECT_TRUE(callback.calls.empty());
}

TEST_F(CoreShellTest, NotificationHelpersReachTheLentCallback) {
    LendCallback();
    // The reply depends on the id, which shows that the helper passes the callback's own result
    // back.
    callback.onNotify = [](int id, intptr_t, intptr_t) { return id * 10; };
    EXPECT_EQ(g_OnCoreNotify(NTF_SELECT_NPC, 1234, 0), NTF_SELECT_NPC * 10);
    KUiObjectDesc obj{5, 7, 1, 2, 1, 1, 5};
    // The second value of `obj` is its nIndex, hence the 7 expected below.
    callback.onObjectEvent = [](int, KUiObjectDesc* o, int) { return o ? o->nIndex : -1; };
    EXPECT_EQ(g_CoreObjectEvent(2, &obj, 1), 7);
    g_CoreTradeEvent(3, 99, 4);
    ASSERT_EQ(callback.calls.size(), 3u);
    EXPECT_EQ(callback.calls[0].id, NTF_SELECT_NPC);
    EXPECT_EQ(callback.calls[0].param1, 1234);
    // Calls are recorded in the order made: notification, object event, trade event. The last is
    // therefore entry 2.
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
    // The table always has 64 entries and `i` of `n` steps is scaled onto it: 1 of 2 lands on
    // entry 32 and gives 96, 1 of 128 rounds down to entry 0. An `i` outside 0 to n - 1, or an `n`
    // of 0 or less, gives -1.
    for (const Case& c : cases) EXPECT_EQ(g_GetCurveValue(table, c.i, c.n), c.expected) << c.i << "/" << c.n;
}

}  // namespace
