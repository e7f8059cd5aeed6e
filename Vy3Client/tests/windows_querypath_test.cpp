// The route search: the map table read from its settings file, the search
// for a chain of exits between two maps (with its depth limits, its quirks
// and the expansion budget that turns an exploding search into "no route"),
// and the window that shows the chain and hands the route to auto-play.
#include <gtest/gtest.h>

#include <string>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/UiWindowRegistry.h"
#include "support/map_world_shell.h"
#include "support/ui_harness.h"
#include "windows/map/KQueryPathMaps.h"
#include "windows/map/KUiQueryPath.h"

namespace {

// town <-> field <-> cave, an island that is special, a forest that cannot
// be sought, and a pass without exits.
constexpr const char* kTable =
    "[MapInfo]\nMapCount=7\n"
    "0=town\n0_ShowName=Town\n0_MapId=1\n0_CanSeek=1\n0_EndX=10\n0_EndY=20\n"
    "1=field\n1_ShowName=Field\n1_MapId=2\n1_CanSeek=1\n1_EndX=30\n1_EndY=40\n"
    "2=cave\n2_ShowName=Cave\n2_MapId=3\n2_CanSeek=1\n2_EndX=5\n2_EndY=6\n"
    "3=island\n3_ShowName=Island\n3_MapId=4\n3_CanSeek=1\n3_Special=1\n3_EndX=1\n3_EndY=1\n"
    "4=forest\n4_ShowName=Forest\n4_MapId=5\n4_CanSeek=0\n4_EndX=7\n4_EndY=8\n"
    "5=pass\n5_ShowName=Pass\n5_MapId=6\n5_CanSeek=1\n"
    "6=lake\n6_ShowName=Lake\n6_MapId=7\n6_CanSeek=1\n6_EndX=0\n6_EndY=9\n"
    "[town]\nMapCount=2\n0=field\n0_TrapX=11\n0_TrapY=12\n1=forest\n1_TrapX=3\n1_TrapY=3\n"
    "[field]\nMapCount=3\n0=town\n0_TrapX=13\n0_TrapY=14\n1=cave\n1_TrapX=15\n1_TrapY=16\n"
    "2=cave\n2_TrapX=99\n2_TrapY=99\n"
    "[cave]\nMapCount=2\n0=field\n0_TrapX=17\n0_TrapY=18\n1=lake\n1_TrapX=2\n1_TrapY=2\n"
    "[island]\nMapCount=1\n0=town\n0_TrapX=1\n0_TrapY=1\n"
    "[forest]\nMapCount=2\n0=town\n0_TrapX=4\n0_TrapY=4\n1=lake\n1_TrapX=5\n1_TrapY=5\n"
    "[pass]\nMapCount=0\n"
    "[lake]\nMapCount=1\n0=cave\n0_TrapX=6\n0_TrapY=6\n";

enum { kTown, kField, kCave, kIsland, kForest, kPass, kLake };

KQueryPathMaps LoadTable(UiHarness& ui, const std::string& text) {
    ui.WriteFile(KQueryPathMaps::kFile, text);
    KQueryPathMaps maps;
    maps.Load();
    return maps;
}

std::string Chain(const KQueryPathMaps::Result& r) {
    std::string out;
    for (const KQueryPathMap* m : r.chain) out += (out.empty() ? "" : ",") + m->key;
    return out;
}

TEST(QueryPathTable, ReadsMapsAndExitsKeepingTheFirstOfEachName) {
    UiHarness ui;
    const KQueryPathMaps maps = LoadTable(ui, kTable);
    ASSERT_EQ(maps.Maps().size(), 7u);
    const KQueryPathMap& town = maps.Maps()[kTown];
    EXPECT_EQ(town.showName, "Town");
    EXPECT_EQ(town.mapId, 1);
    EXPECT_EQ(town.exitCount, 2);
    EXPECT_EQ(maps.Maps()[kIsland].special, 1);
    // Two exits of field lead to cave: the lower index is kept.
    ASSERT_NE(maps.Exit("field", "cave"), nullptr);
    EXPECT_EQ(maps.Exit("field", "cave")->trapX, 15);
    // A map whose section counts no exit has no exit entry.
    EXPECT_EQ(maps.ExitsOf("pass"), nullptr);

    // Exits in byte order: upper case before lower case, a prefix first.
    const KQueryPathMaps ordered = LoadTable(
        ui, "[MapInfo]\nMapCount=1\n0=a\n[a]\nMapCount=4\n0=bc\n1=b\n2=B\n3=\xE1x\n");
    std::string order;
    for (const auto& [name, exit] : *ordered.ExitsOf("a")) order += name + " ";
    EXPECT_EQ(order, "B b bc \xE1x ");

    // Missing file, no maps, a hostile count.
    EXPECT_TRUE(LoadTable(ui, "[MapInfo]\nMapCount=0\n").Maps().empty());
    EXPECT_TRUE(LoadTable(ui, "[MapInfo]\nMapCount=-5\n").Maps().empty());
    EXPECT_EQ(LoadTable(ui, "[MapInfo]\nMapCount=2147483647\n").Maps().size(),
              static_cast<size_t>(KQueryPathMaps::kMaxMaps));
    KQueryPathMaps none;
    none.Load("\\settings\\misc\\no_such_file.ini");
    EXPECT_TRUE(none.Maps().empty());
    // Names longer than their limit read as empty.
    const KQueryPathMaps longName =
        LoadTable(ui, "[MapInfo]\nMapCount=1\n0=" + std::string(40, 'n') + "\n0_ShowName=Long\n");
    EXPECT_EQ(longName.Maps()[0].key, "");
    EXPECT_EQ(longName.Search(0, 0).outcome, KQueryPathMaps::Outcome::NotFound);
}

TEST(QueryPathSearch, FindsChainsBetweenMapsAndRefusesImpossibleOnes) {
    UiHarness ui;
    const KQueryPathMaps maps = LoadTable(ui, kTable);
    struct Case {
        int from, to;
        const char* chain;  // "" when none is found
        int limit;
    };
    const Case cases[] = {
        {kTown, kField, "town,field", 0},       // a direct exit
        {kTown, kCave, "town,field,cave", 1},   // one map between
        {kField, kLake, "field,cave,lake", 1},
        {kTown, kLake, "town,forest,lake", 1},  // through a map that cannot be sought
        {kIsland, kTown, "", -1},               // special and not special
        {kForest, kTown, "", -1},               // a start that cannot be sought
        {kTown, kPass, "", -1},                 // a destination without exits
        {kPass, kTown, "", -1},
    };
    for (const Case& c : cases) {
        const auto r = maps.Search(c.from, c.to);
        EXPECT_EQ(Chain(r), c.chain) << c.from << " -> " << c.to;
        EXPECT_EQ(r.limit, c.limit) << c.from << " -> " << c.to;
        EXPECT_EQ(r.outcome == KQueryPathMaps::Outcome::Found, c.chain[0] != '\0');
    }
    EXPECT_EQ(maps.Search(-1, kTown).outcome, KQueryPathMaps::Outcome::NotFound);
    EXPECT_EQ(maps.Search(kTown, 99).outcome, KQueryPathMaps::Outcome::NotFound);
}

TEST(QueryPathSearch, AFirstMeetingWithoutAForwardExitFailsTheLimit) {
    UiHarness ui;
    // s -> a, s -> b, b -> x, x -> d, x -> a (only backwards to a), d -> x.
    // The first meeting is a with x, whose exit a -> x is missing: every
    // limit that reaches it fails, though s, b, x, d exists.
    const std::string table =
        "[MapInfo]\nMapCount=5\n0=s\n0_CanSeek=1\n1=a\n1_CanSeek=1\n2=b\n2_CanSeek=1\n"
        "3=x\n3_CanSeek=1\n4=d\n4_CanSeek=1\n"
        "[s]\nMapCount=2\n0=a\n1=b\n[a]\nMapCount=1\n0=s\n[b]\nMapCount=1\n0=x\n"
        "[x]\nMapCount=2\n0=d\n1=a\n[d]\nMapCount=1\n0=x\n";
    const KQueryPathMaps maps = LoadTable(ui, table);
    EXPECT_EQ(maps.Search(0, 4).outcome, KQueryPathMaps::Outcome::NotFound);
    // Without the backward exit the same search finds s, b, x, d.
    std::string fixed = table;
    fixed.replace(fixed.find("[x]\nMapCount=2"), 14, "[x]\nMapCount=1");
    EXPECT_EQ(Chain(LoadTable(ui, fixed).Search(0, 4)), "s,b,x,d");
}

// Two groups of maps each of which leads to every other of its group, and
// no exit between the groups: every limit enumerates all chains of both
// groups, which grows as (group size)^limit.
std::string TwoCliques(int size) {
    std::string info = "[MapInfo]\nMapCount=" + std::to_string(2 * size) + "\n", sections;
    for (int g = 0; g < 2; ++g)
        for (int i = 0; i < size; ++i) {
            const int index = g * size + i;
            const std::string name = std::string(1, static_cast<char>('a' + g)) + std::to_string(i);
            info += std::to_string(index) + "=" + name + "\n" + std::to_string(index) + "_CanSeek=1\n";
            sections += "[" + name + "]\nMapCount=" + std::to_string(size - 1) + "\n";
            int j = 0;
            for (int k = 0; k < size; ++k)
                if (k != i) sections += std::to_string(j++) + "=" + std::string(1, static_cast<char>('a' + g)) +
                                        std::to_string(k) + "\n";
        }
    return info + sections;
}

TEST(QueryPathSearch, AnImpossibleRouteIsRefusedWithinTheBudget) {
    UiHarness ui;
    const KQueryPathMaps maps = LoadTable(ui, TwoCliques(8));
    const auto r = maps.Search(0, 8);
    EXPECT_EQ(r.outcome, KQueryPathMaps::Outcome::OutOfBudget);
    EXPECT_TRUE(r.chain.empty());
    EXPECT_LE(r.expansions, KQueryPathMaps::kDefaultBudget);
    // With a small budget a found route still needs its candidates: running
    // out is never a success.
    const KQueryPathMaps small = LoadTable(ui, kTable);
    EXPECT_EQ(small.Search(kTown, kCave, 0).outcome, KQueryPathMaps::Outcome::OutOfBudget);
    EXPECT_EQ(small.Search(kTown, kCave, 1).outcome, KQueryPathMaps::Outcome::Found);
    // In a small group every limit is searched to its end: no route, in budget.
    const auto exhausted = LoadTable(ui, TwoCliques(2)).Search(0, 2);
    EXPECT_EQ(exhausted.outcome, KQueryPathMaps::Outcome::NotFound);
}

// ------------------------------------------------------------------ window

constexpr const char* kScheme =
    "[Main]\nLeft=200\nTop=100\nWidth=400\nHeight=300\n"
    "[BtnClose]\nLeft=370\nTop=4\nWidth=24\nHeight=20\n"
    "[TxtInfo]\nLeft=10\nTop=4\nWidth=300\nHeight=16\n"
    "[TxtResult]\nLeft=10\nTop=230\nWidth=380\nHeight=32\n"
    "[TxtSearchInfo]\nLeft=10\nTop=210\nWidth=380\nHeight=16\n"
    "[ListSrcMap]\nLeft=10\nTop=30\nWidth=180\nHeight=170\n"
    "[ListSrcMap_List]\nLeft=0\nTop=0\nWidth=170\nHeight=170\nFont=12\nMaxMsgCount=64\nSelable=1\n"
    "[ListDestMap]\nLeft=210\nTop=30\nWidth=180\nHeight=170\n"
    "[ListDestMap_List]\nLeft=0\nTop=0\nWidth=170\nHeight=170\nFont=12\nMaxMsgCount=64\nSelable=1\n"
    "[BtnSearch]\nLeft=300\nTop=268\nWidth=90\nHeight=24\n";

struct QueryPathWindowTest : ::testing::Test {
    QueryPathWindowTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiQueryPath>(kScheme);
        ui.WriteFile(KQueryPathMaps::kFile, kTable);
        std::snprintf(world.map.szName, sizeof(world.map.szName), "Field");
    }
    KUiQueryPath* Open() { return ui.Open<KUiQueryPath>(); }
    void Select(KUiQueryPath* w, int from, int to) {
        w->m_Src.List().SetCurSel(from);
        w->m_Dest.List().SetCurSel(to);
    }
    // The text as shown (encoded colour codes hold zero bytes).
    static std::string Text(const KWndText& text) { return std::string(text.GetTextPtr(), text.GetLength()); }

    UiHarness ui;
    MapWorldShell world;
};

TEST_F(QueryPathWindowTest, AFoundRouteIsShownAndHandedToAutoPlay) {
    KUiQueryPath* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Src.List().GetCount(), 7);
    EXPECT_EQ(w->m_Dest.List().GetCount(), 7);
    EXPECT_EQ(w->m_Src.List().GetCurSel(), kField) << "the current map is the start";

    Select(w, kTown, kCave);
    const std::string result = Text(w->m_Result);
    const size_t town = result.find("Town"), field = result.find("->Field"), cave = result.find("->Cave");
    ASSERT_NE(town, std::string::npos) << result;
    ASSERT_NE(field, std::string::npos) << result;
    ASSERT_NE(cave, std::string::npos) << result;
    EXPECT_LT(town, field);
    EXPECT_LT(field, cave);
    EXPECT_FALSE(w->m_Search.IsDisabled());
    ASSERT_EQ(w->Route().size(), 3u);

    ui.Click("BtnSearch");
    ASSERT_EQ(world.routes.size(), 1u);
    const KAutoRoute& route = world.routes[0];
    ASSERT_EQ(route.nCount, 3);
    const KAutoRouteStep expected[] = {{1, 11 * 32, 12 * 32, 1}, {2, 15 * 32, 16 * 32, 0}, {3, 5 * 32, 6 * 32, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(route.steps[i].nMapId, expected[i].nMapId) << i;
        EXPECT_EQ(route.steps[i].nX, expected[i].nX) << i;
        EXPECT_EQ(route.steps[i].nY, expected[i].nY) << i;
        EXPECT_EQ(route.steps[i].nStart, expected[i].nStart) << i;
    }
    const auto travel = world.AutoAi(KUiQueryPath::kTravel);
    ASSERT_EQ(travel.size(), 1u);
    EXPECT_EQ(travel[0].b, 1);

    ui.Click("BtnClose");
    EXPECT_EQ(KUiQueryPath::GetIfVisible(), nullptr);
    EXPECT_NE(KUiQueryPath::Existing(), nullptr) << "hiding keeps the window";
}

TEST_F(QueryPathWindowTest, RefusedSearchesDisableTravelAndKeepTheRoute) {
    KUiQueryPath* w = Open();
    ASSERT_NE(w, nullptr);
    Select(w, kTown, kCave);
    ASSERT_EQ(w->Route().size(), 3u);
    const std::string noChain = "Xin s\xF6";

    // No chain: the advice, travel disabled, the route kept.
    w->m_Dest.List().SetCurSel(kPass);
    EXPECT_EQ(Text(w->m_Result).rfind(noChain, 0), 0u) << Text(w->m_Result);
    EXPECT_TRUE(w->m_Search.IsDisabled());
    EXPECT_EQ(w->Route().size(), 3u);
    // The same map in both lists: no search.
    Select(w, kField, kField);
    EXPECT_TRUE(w->m_Search.IsDisabled());
    EXPECT_EQ(Text(w->m_Result), "");
    EXPECT_NE(Text(w->m_SearchInfo), "");
    // A destination that cannot be sought: the chain is shown, travel is not
    // allowed; passing through a map that cannot be sought empties the route
    // and clears auto-play's targets.
    Select(w, kTown, kForest);
    EXPECT_NE(Text(w->m_Result).find("Forest"), std::string::npos);
    EXPECT_TRUE(w->m_Search.IsDisabled());
    Select(w, kTown, kLake);
    EXPECT_FALSE(w->m_Search.IsDisabled());
    EXPECT_TRUE(w->Route().empty()) << "the lake's arrival point has x 0 and adds nothing";
    EXPECT_GT(world.routeClears, 0);
    // Travel with an empty route empties auto-play's route and stops its travel.
    const int clears = world.routeClears;
    ui.Click("BtnSearch");
    EXPECT_TRUE(world.routes.empty());
    EXPECT_EQ(world.routeClears, clears + 1);
    ASSERT_FALSE(world.AutoAi(KUiQueryPath::kTravel).empty());
    EXPECT_EQ(world.AutoAi(KUiQueryPath::kTravel).back().b, 0);
}

TEST_F(QueryPathWindowTest, AnExplodingSearchIsRefusedWithTheAdvice) {
    ui.WriteFile(KQueryPathMaps::kFile, TwoCliques(8));
    KUiQueryPath* w = Open();
    ASSERT_NE(w, nullptr);
    Select(w, 0, 8);
    EXPECT_EQ(Text(w->m_Result).rfind("Xin s\xF6", 0), 0u);
    EXPECT_TRUE(w->m_Search.IsDisabled());
    EXPECT_TRUE(w->Route().empty());
}

}  // namespace
