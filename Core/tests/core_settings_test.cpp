// Game settings, the colour adjustment table, battle settings and colour cells.
#include <gtest/gtest.h>

#include "core/KGameSettings.h"
#include "core/KMiscMgr.h"
#include "core/iCoreShell.h"
#include "engine/KColors.h"
#include "support/WorldFixture.h"

namespace {

// These tests go through global objects such as g_MiscMgr and g_BattleMgr, so the order inside a
// test matters: the files are written first, then Init() reads them, then the getters are asked.
class CoreSettingsTest : public WorldFixture {
protected:
    void TearDown() override {
        // The colour table is global and outlasts a test. It goes back to the default here, so
        // that a table set by one test cannot answer the colour names of the next.
        g_SetDefaultColorTable();
        WorldFixture::TearDown();
    }
};

TEST_F(CoreSettingsTest, GameSettingsReadCoinsValueCoinsAndShop) {
    // Keys are CoinParam<coin>_<n>, with coins counted from 1. Coin 2 has just three of its six
    // keys, which gives the zeros checked below.
    Folder().Write("\\settings\\gamesetting.ini",
                   "[Coin]\nCount=2\nCoinParam1_1=6\nCoinParam1_2=1\nCoinParam1_3=2\nCoinParam1_4=3\n"
                   "CoinParam1_5=4\nCoinParam1_6=5\nCoinParam2_1=7\nCoinParam2_2=8\nCoinParam2_3=9\n"
                   "[ValueCoin]\nCount=1\nTaskGroup1=2\nTaskId1=300\nValueName1=Gold leaf\n"
                   "[Shop]\nBuyRecycleCoinIndex=2\nBuyRecycleCoinPrice=25\n");
    g_MiscMgr.Init();
    const KGameSettings& s = g_GetGameSettings();
    EXPECT_EQ(s.bLoaded, 1);
    EXPECT_EQ(s.nCoinCount, 2);
    ASSERT_NE(g_GetCoinItemKeys(1), nullptr);
    EXPECT_EQ(*g_GetCoinItemKeys(1), (std::array<int, 6>{6, 1, 2, 3, 4, 5}));
    EXPECT_EQ(*g_GetCoinItemKeys(2), (std::array<int, 6>{7, 8, 9, 0, 0, 0}));  // missing keys read 0
    ASSERT_NE(g_GetValueCoinInfo(1), nullptr);
    EXPECT_EQ(g_GetValueCoinInfo(1)->nTaskGroup, 2);
    EXPECT_EQ(g_GetValueCoinInfo(1)->nTaskId, 300);
    EXPECT_EQ(g_GetValueCoinInfo(1)->szName, "Gold leaf");
    EXPECT_EQ(s.nBuyBackCoin, 2);
    EXPECT_EQ(s.nBuyBackPrice, 25);

    // Lookups of absent entries find nothing and add nothing.
    EXPECT_EQ(g_GetCoinItemKeys(3), nullptr);
    // Coins are numbered from 1, so 0 is as absent as 3.
    EXPECT_EQ(g_GetCoinItemKeys(0), nullptr);
    EXPECT_EQ(g_GetValueCoinInfo(-1), nullptr);
    // The sizes still match the two Count values, so the failed lookups inserted no empty entries.
    EXPECT_EQ(s.coins.size(), 2u);
    EXPECT_EQ(s.valueCoins.size(), 1u);
}

TEST_F(CoreSettingsTest, MissingOrPartialSettingsGiveTheirDefaults) {
    Folder();
    g_MiscMgr.Init();  // no file: empty, not loaded, no shop defaults
    EXPECT_EQ(g_GetGameSettings().bLoaded, 0);
    EXPECT_EQ(g_GetGameSettings().nBuyBackCoin, 0);
    EXPECT_EQ(g_GetGameSettings().nBuyBackPrice, 0);
    EXPECT_EQ(g_GetCoinItemKeys(1), nullptr);
    EXPECT_EQ(g_GetGameSettings().Load(""), 0);
    EXPECT_EQ(g_GetGameSettings().Load(nullptr), 0);

    // With a file but no [Shop] section the shop values fall back to 1 and 10. Without a file they
    // stay 0 and 0, so bLoaded tells the two cases apart.
    Folder().Write("\\settings\\gamesetting.ini", "[Coin]\nCount=0\n");
    g_MiscMgr.Init();
    EXPECT_EQ(g_GetGameSettings().bLoaded, 1);
    EXPECT_EQ(g_GetGameSettings().nBuyBackCoin, 1);
    EXPECT_EQ(g_GetGameSettings().nBuyBackPrice, 10);
    EXPECT_TRUE(g_GetGameSettings().coins.empty());
}

TEST_F(CoreSettingsTest, HostileCountsDoNotRunAway) {
    // A negative count must act like 0: the lists stay empty and no entry is read.
    Folder().Write("\\settings\\gamesetting.ini", "[Coin]\nCount=-5\n[ValueCoin]\nCount=-1\n");
    g_MiscMgr.Init();
    EXPECT_TRUE(g_GetGameSettings().coins.empty());
    EXPECT_TRUE(g_GetGameSettings().valueCoins.empty());
}

TEST_F(CoreSettingsTest, ColourTableIsLoadedWithItsDefaults) {
    Folder().Write("\\settings\\gamesetting.ini", "[Shop]\n");
    Folder().Write("\\settings\\misc\\adjustcolor.txt",
                   "Name\tAlpha\tRed\tGreen\tBlue\nmyred\t\t255\t0\t0\nhalfblue\t128\t0\t0\t255\n");
    g_MiscMgr.Init();
    EXPECT_EQ(_g_GetColorValue("myred", 0), 0xFFFF0000u);  // no Alpha: 255
    // The value is packed as alpha, red, green, blue from the top byte down: alpha 128 is 0x80 and
    // blue 255 is 0xFF, giving 0x800000FF.
    EXPECT_EQ(_g_GetColorValue("halfblue", 0), 0x800000FFu);
    g_MiscMgr.Release();
    // After Release() the name is unknown again, so the caller's fallback, the second argument,
    // comes back unchanged.
    EXPECT_EQ(_g_GetColorValue("myred", 0x12345678u), 0x12345678u);
}

TEST_F(CoreSettingsTest, ColourCellsReadThroughTheNamedColours) {
    const KColorTableEntry one{"green", 0xFF00FF00u};
    g_SetColorTable(&one, 1);
    // Row 1 is the header line, so "row", "bad" and "named" are rows 2, 3 and 4.
    Folder().Write("\\t.txt", "Name\tColor\nrow\t0xFF00FF00\nbad\t\nnamed\tgreen\n");
    KHeldTab table(g_OpenTabFile("\\t.txt"));
    ASSERT_TRUE(table);
    int out = 0;
    EXPECT_EQ(g_ReadColorCell(table.Get(), 2, "Color", &out), 1);
    EXPECT_EQ(static_cast<uint32_t>(out), 0xFF00FF00u);
    // An empty cell still counts as read: the result is 1, and -1 is stored as the colour.
    EXPECT_EQ(g_ReadColorCell(table.Get(), 3, "Color", &out), 1);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(g_ReadColorCell(table.Get(), 4, "Color", &out), 1);
    EXPECT_EQ(static_cast<uint32_t>(out), 0xFF00FF00u);
    // A column that cannot be found returns 0 and also stores -1, so the output does not keep the
    // colour of the call before.
    EXPECT_EQ(g_ReadColorCell(table.Get(), 2, "", &out), 0);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(g_ReadColorCell(nullptr, 2, "Color", &out), 0);
    // The column can be given by number too, counted from 1, so 2 is "Color".
    EXPECT_EQ(g_ReadColorCell(table.Get(), 2, 2, &out), 1);
    EXPECT_EQ(static_cast<uint32_t>(out), 0xFF00FF00u);
}

TEST_F(CoreSettingsTest, BattleSettingsReadTheirTaskIds) {
    Folder().Write("\\settings\\battles\\battle_info.ini",
                   "[PLTask]\nGroupId=1\nPoint=2\nPlayerKill=3\nNpcKill=4\nBeKilled=5\nMaxSeries=6\nTop=8\n");
    ASSERT_EQ(g_BattleMgr.Init(), 1);
    // The file holds the values 1 to 6 and 8. No key supplies 7, so SNAP_FLAG reads 0 while each
    // other id is its index plus one.
    for (int i = 0; i < KBattleMgr::TASK_COUNT; ++i)
        EXPECT_EQ(g_BattleMgr.GetTaskId(i), i == KBattleMgr::SNAP_FLAG ? 0 : i + 1) << i;
    EXPECT_EQ(g_BattleMgr.GetTaskId(99), 0);

    LendCallback();
    g_BattleMgr.OnBattleInfo("line");
    ASSERT_EQ(callback.Notifications(NTF_BATTLE_TEXT).size(), 1u);
}

}  // namespace
