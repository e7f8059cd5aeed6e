/*
 * Reads settings files into objects that live as long as the program and answers lookups from
 * them. Load fills the coin maps that the two lookup functions search, the colour functions turn
 * table cells into packed colours, and the battle manager keeps task ids read in Init.
 * RegisterGameSettings plugs that manager in and has the world reset empty both objects, after
 * which Load and Init must run again before lookups find anything.
 */
#include "core/KGameSettings.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CoreConsole.h"
#include "core/CoreNotifyHelpers.h"
#include "core/ManagerTable.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/iCoreShell.h"
#include "engine/KColors.h"

KBattleMgr g_BattleMgr;

namespace {

KGameSettings g_GameSettings;

}  // namespace

KGameSettings& g_GetGameSettings() { return g_GameSettings; }

void KGameSettings::Clear() {
    file.Reset();
    nCoinCount = 0;
    coins.clear();
    nValueCoinCount = 0;
    valueCoins.clear();
    bLoaded = 0;
    nBuyBackCoin = 0;
    nBuyBackPrice = 0;
}

int KGameSettings::Load(const char* path) {
    if (!path || !*path) return 0;
    file.Reset(g_OpenIniFile(path));
    if (!file) return 0;
    IIniFile* ini = file.Get();

    coins.clear();
    nCoinCount = 0;
    ini->GetInteger("Coin", "Count", 0, &nCoinCount);
    // Coins are numbered from 1, and a Count of 0 or less reads none.
    for (int coin = 1; coin <= nCoinCount; ++coin) {
        std::array<int, 6> keys{};
        for (int k = 0; k < 6; ++k) {
            char key[32];
            // Both numbers in the key start at 1 while the array starts at 0: coin 2 with k 0
            // reads "CoinParam2_1" into keys[0].
            std::snprintf(key, sizeof key, "CoinParam%d_%d", coin, k + 1);
            ini->GetInteger("Coin", key, 0, &keys[k]);
        }
        coins[coin] = keys;
    }

    valueCoins.clear();
    nValueCoinCount = 0;
    ini->GetInteger("ValueCoin", "Count", 0, &nValueCoinCount);
    for (int n = 1; n <= nValueCoinCount; ++n) {
        KValueCoinInfo info;
        char key[32];
        std::snprintf(key, sizeof key, "TaskGroup%d", n);
        ini->GetInteger("ValueCoin", key, 0, &info.nTaskGroup);
        std::snprintf(key, sizeof key, "TaskId%d", n);
        ini->GetInteger("ValueCoin", key, 0, &info.nTaskId);
        std::snprintf(key, sizeof key, "ValueName%d", n);
        // The buffer bounds the name to 127 bytes and a terminator before it becomes a
        // std::string.
        char name[128] = {};
        ini->GetString("ValueCoin", key, "", name, sizeof name);
        info.szName = name;
        valueCoins[n] = info;
    }

    ini->GetInteger("Shop", "BuyRecycleCoinIndex", 1, &nBuyBackCoin);
    ini->GetInteger("Shop", "BuyRecycleCoinPrice", 10, &nBuyBackPrice);
    // Set last, once all the values above have been read.
    bLoaded = 1;
    return 1;
}

const std::array<int, 6>* g_GetCoinItemKeys(int coin) {
    // find rather than operator[], which would add an entry for an unknown coin. The pointer
    // returned leads into the map and dies when Load or Clear empties it.
    auto it = g_GameSettings.coins.find(coin);
    return it == g_GameSettings.coins.end() ? nullptr : &it->second;
}

const KValueCoinInfo* g_GetValueCoinInfo(int number) {
    auto it = g_GameSettings.valueCoins.find(number);
    return it == g_GameSettings.valueCoins.end() ? nullptr : &it->second;
}

int g_LoadAdjustColorTable() {
    KHeldTab table(g_OpenTabFile(ADJUST_COLOR_FILE));
    if (!table) return 0;
    const int rows = table->GetHeight();
    // Row 1 holds the column names, so a table with fewer than two rows has no entries; this also
    // keeps rows - 1 from going below 1.
    if (rows < 2) return 0;
    std::vector<KColorTableEntry> entries(static_cast<size_t>(rows - 1));
    for (int row = 2; row <= rows; ++row) {
        // The first data row, 2, fills entry 0.
        KColorTableEntry& e = entries[static_cast<size_t>(row - 2)];
        std::memset(e.Name, 0, sizeof e.Name);
        table->GetString(row, "Name", "", e.Name, sizeof e.Name, 1);
        int a = 255, r = 0, g = 0, b = 0;
        table->GetInteger(row, "Alpha", 255, &a, 1);
        table->GetInteger(row, "Red", 0, &r, 1);
        table->GetInteger(row, "Green", 0, &g, 1);
        table->GetInteger(row, "Blue", 0, &b, 1);
        // Packed as alpha, red, green, blue from the top byte down: 255, 16, 32, 48 gives
        // 0xFF102030. The masks keep a value above 255 from spilling into its neighbour; 256
        // becomes 0.
        e.Color = (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
                  (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
    }
    g_SetColorTable(entries.data(), static_cast<int>(entries.size()));
    return 1;
}

int g_ReadColorCell(ITabFile* table, int row, const char* column, int* out) {
    // Written before the other checks, so a caller that ignores the result still finds -1 after a
    // failure.
    if (out) *out = -1;
    if (!table || !column || !*column || !out) return 0;
    char text[64];
    table->GetString(row, column, "-1", text, sizeof text, 1);
    *out = static_cast<int>(_g_GetColorValue(text, 0xFFFFFFFFu));
    return 1;
}

int g_ReadColorCell(ITabFile* table, int row, int column, int* out) {
    if (out) *out = -1;
    if (!table || !out) return 0;
    char text[64];
    table->GetString(row, column, "-1", text, sizeof text);
    *out = static_cast<int>(_g_GetColorValue(text, 0xFFFFFFFFu));
    return 1;
}

int KBattleMgr::Init() {
    KHeldIni ini(g_OpenIniFile(BATTLE_INFO_FILE));
    if (!ini) {
        g_CoreConsole("[ERROR] Battle init failed! Can not load %s!\n", BATTLE_INFO_FILE);
        return 0;
    }
    // The keys stand in the order of the enum in KBattleMgr, since the loop pairs them by index. A
    // new enum value without a key here would leave a null pointer in this array.
    static const char* const kKeys[TASK_COUNT] = {"GroupId",  "Point",     "PlayerKill", "NpcKill",
                                                  "BeKilled", "MaxSeries", "SnapFlag",   "Top"};
    for (int i = 0; i < TASK_COUNT; ++i) ini->GetInteger("PLTask", kKeys[i], 0, &m_nTaskIds[i]);
    return 1;
}

int KBattleMgr::Release() {
    g_CoreConsole("Battle Manager Release...\n");
    return 1;
}

void KBattleMgr::OnBattleInfo(const char* text) {
    // A null text sends no notification at all, rather than an empty one.
    if (text) ntf::BattleText(text, 0);
}

void KBattleMgr::Clear() {
    for (int& id : m_nTaskIds) id = 0;
}

void RegisterGameSettings() {
    PlugManager(MGR_BATTLE, &g_BattleMgr);
    // The lambda captures nothing and reaches both objects by their static names, so it can run at
    // any later reset.
    RegisterWorldReset("game settings", [] {
        g_GameSettings.Clear();
        g_BattleMgr.Clear();
    });
}
