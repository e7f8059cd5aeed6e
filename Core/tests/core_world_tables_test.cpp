// The world's big tables are made on first use (core/KLazyTable.h): the
// table itself (made once, also under a race, set up once, destroyed with
// its records), and the world's character, item, missile and ground-object
// tables, which the world's start, stop and reset leave unmade and which work
// once used.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "assembly/KCoreShell.h"
#include "core/KLazyTable.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "item/KItem.h"
#include "missile/KMissile.h"
#include "npc/KNpc.h"
#include "object/KObj.h"
#include "support/WorldFixture.h"

namespace {

// Kept first in this program: no earlier test may have used the tables.
class WorldTablesTest : public WorldFixture {};

// A manager that starts and stops doing nothing.
class IdleManager final : public IKManager {
public:
    const char* GetName() override { return "Idle"; }
    int Init() override { return 1; }
    int Release() override { return 1; }
    void SetWorldBuffer(void*) override {}
};

TEST_F(WorldTablesTest, TheWorldStartsStopsAndResetsWithoutMakingItsBigTables) {
    // Each of the real managers of these tables in turn, the other slots
    // idle (in this empty folder the real ones would stop start-up early).
    IdleManager idle;
    IKManager* saved[MGR_COUNT] = {};
    for (int slot = 0; slot < MGR_COUNT; ++slot) saved[slot] = GetManager(slot);
    for (const int real : {MGR_ITEM, MGR_NPC, MGR_MISSILE, MGR_OBJ}) {
        SCOPED_TRACE(ManagerSlotName(real));
        for (int slot = MGR_ITEM; slot < MGR_COUNT; ++slot) {
            PlugManager(slot, nullptr);
            PlugManager(slot, slot == real ? saved[slot] : &idle);
        }
        ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
        Shell()->StartWorld();  // the real manager may fail in the empty folder
        Shell()->StopWorld();
        Shell()->Cleanup();
        ResetWorldState();
        EXPECT_FALSE(g_Npc.IsMade());
        EXPECT_FALSE(g_Item.IsMade());
        EXPECT_FALSE(g_Missile.IsMade());
        EXPECT_FALSE(Object.IsMade());
    }
    for (int slot = MGR_ITEM; slot < MGR_COUNT; ++slot) {
        PlugManager(slot, nullptr);
        PlugManager(slot, saved[slot]);
    }

    // First use makes them, in their first state; each character's gold
    // record names its slot, as the character manager's start gives it.
    EXPECT_EQ(g_Npc[7].m_nIndex, 0);
    EXPECT_TRUE(g_Npc.IsMade());
    EXPECT_EQ(g_Npc[7].GetGoldTemplate(), 0);
    EXPECT_EQ(g_Item[3].GetIndex(), 3);
    EXPECT_EQ(g_Item[3].m_StackCount, 1);
    EXPECT_EQ(g_Item[3].m_Series, -1);
    // Every missile entry free, as the missile manager's start leaves them.
    EXPECT_EQ(g_Missile[1].m_nIndex, -1);
    EXPECT_EQ(g_Missile[MAX_MISSILE - 1].m_nIndex, -1);
    EXPECT_EQ(g_GetMissile(1), nullptr);
    EXPECT_TRUE(g_Missile.IsMade());
    EXPECT_EQ(Object[4].m_nIndex, 0);
    EXPECT_EQ(Object[4].m_nID, -1);
    EXPECT_TRUE(Object.IsMade());
    KItem loose;
    EXPECT_EQ(loose.GetIndex(), 0);

    // A reset puts used records back.
    g_Item[3].m_StackCount = 9;
    Object[4].m_nID = 5;
    ResetWorldState();
    EXPECT_EQ(g_Item[3].m_StackCount, 1);
    EXPECT_EQ(Object[4].m_nID, -1);
}

// A record that counts its constructions and destructions.
struct Counted {
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> gone{0};
    int value = 5;
    int slot = -1;
    Counted() { ++made; }
    ~Counted() { ++gone; }
};

void NumberSlots(Counted* records) {
    for (int i = 0; i < 40; ++i) records[i].slot = i;
}

TEST(LazyTable, IsMadeOnFirstUseOnceAndUsedLikeAnArray) {
    Counted::made = Counted::gone = 0;
    {
        KLazyTable<Counted, 40> table(NumberSlots);
        Counted outside;
        EXPECT_FALSE(table.IsMade());
        EXPECT_EQ(table.IndexOf(&outside), -1);
        EXPECT_EQ(Counted::made, 1);

        Counted* first = table;
        EXPECT_TRUE(table.IsMade());
        EXPECT_EQ(Counted::made, 41);
        EXPECT_EQ(static_cast<Counted*>(table), first);  // not made again
        EXPECT_EQ(Counted::made, 41);

        EXPECT_EQ(table[39].slot, 39);  // set up once made
        EXPECT_EQ(&table[12] - table, 12);
        EXPECT_EQ(table.IndexOf(&table[12]), 12);
        EXPECT_EQ(table.IndexOf(table + 40), -1);
        EXPECT_EQ(table.IndexOf(&outside), -1);
        int sum = 0, count = 0;
        for (Counted& c : table) sum += c.value, ++count;
        EXPECT_EQ(count, 40);
        EXPECT_EQ(sum, 200);
    }
    EXPECT_EQ(Counted::gone, 41);  // each record once, and the outside one

    Counted::made = Counted::gone = 0;
    { KLazyTable<Counted, 40> unused; }
    EXPECT_EQ(Counted::made, 0);
    EXPECT_EQ(Counted::gone, 0);
}

// A member the record's constructor leaves alone starts at 0, as in the
// static arrays the tables replace (the character record has such members,
// read before the world first sets them).  The heap gives no zeros by
// itself: a block of the table's size filled with other bytes is freed just
// before, and the sanitizers fill new blocks too.
struct Partly {
    int set = 7;
    int left;
    char name[12];
    Partly() {}  // NOLINT: `left` and `name` left alone on purpose
};

TEST(LazyTable, MembersTheConstructorLeavesAloneStartAtZero) {
    constexpr std::size_t kCount = 64;
    {
        std::vector<unsigned char> junk(sizeof(Partly) * kCount, 0xA5);
        junk.clear();
        junk.shrink_to_fit();
    }
    KLazyTable<Partly, kCount> table;
    for (const Partly& p : table) {
        EXPECT_EQ(p.set, 7);
        EXPECT_EQ(p.left, 0);
        EXPECT_EQ(p.name[0], 0);
        EXPECT_EQ(p.name[11], 0);
    }
}

// Threads that ask for a table not made yet at the same time get one table.
TEST(LazyTable, ThreadsRacingForTheFirstUseGetOneTable) {
    Counted::made = Counted::gone = 0;
    {
        KLazyTable<Counted, 40> table(NumberSlots);
        std::atomic<bool> go{false};
        std::vector<Counted*> seen(8);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                while (!go) std::this_thread::yield();
                seen[t] = &table[static_cast<int>(t)] - t;
                EXPECT_EQ(table[static_cast<int>(t)].slot, static_cast<int>(t));
            });
        go = true;
        for (std::thread& th : threads) th.join();
        for (Counted* p : seen) EXPECT_EQ(p, seen[0]);
        EXPECT_EQ(Counted::made, 40);
    }
    EXPECT_EQ(Counted::gone, 40);
}

}  // namespace
