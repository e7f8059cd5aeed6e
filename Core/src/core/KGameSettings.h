// The game settings ("\settings\gamesetting.ini"): coins, value coins and the
// buy-back price; the colour adjustment table; the battle settings.
#pragma once

#include <array>
#include <map>
#include <string>

#include "core/IKManager.h"
#include "engine/KHeld.h"

constexpr const char* GAME_SETTING_FILE = "\\settings\\gamesetting.ini";
constexpr const char* ADJUST_COLOR_FILE = "\\settings\\misc\\adjustcolor.txt";
constexpr const char* BATTLE_INFO_FILE = "\\settings\\battles\\battle_info.ini";

struct KValueCoinInfo {
    int nTaskGroup = 0;
    int nTaskId = 0;
    std::string szName;  // at most 127 bytes
};

struct KGameSettings {
    KHeldIni file;  // kept open after loading
    int nCoinCount = 0;
    std::map<int, std::array<int, 6>> coins;  // coin number -> the item keys of that coin
    int nValueCoinCount = 0;
    std::map<int, KValueCoinInfo> valueCoins;
    int bLoaded = 0;
    int nBuyBackCoin = 0;
    int nBuyBackPrice = 0;

    // 0 for an empty path or a missing file (the settings stay empty).
    int Load(const char* path);
    void Clear();
};

// The game settings that KMiscMgr loaded.
KGameSettings& g_GetGameSettings();
// The item keys of a coin, or null when the settings have no such coin.  A
// lookup never adds an entry: the numbers asked for come from shop tables
// and the windows' queries, and an empty entry's zero keys would match every
// item (a zero key is "any" to the bag counts), so an unknown coin would
// count the whole bag as coins.
const std::array<int, 6>* g_GetCoinItemKeys(int coin);
// A value coin, or null when there is no such entry.
const KValueCoinInfo* g_GetValueCoinInfo(int number);

// Loads the colour adjustment table into the engine's colour table; 0 when
// the table is missing or has no entries.
int g_LoadAdjustColorTable();

// A colour cell of a table: *out is -1 first; 0 for an absent table or an
// empty column name; else the cell's colour (default -1) and 1.
class ITabFile;
int g_ReadColorCell(ITabFile* table, int row, const char* column, int* out);
int g_ReadColorCell(ITabFile* table, int row, int column, int* out);

// The battle settings: task ids of the battle report.
class KBattleMgr final : public IKManager {
public:
    enum { GROUP_ID, POINT, PLAYER_KILL, NPC_KILL, BE_KILLED, MAX_SERIES, SNAP_FLAG, TOP, TASK_COUNT };
    const char* GetName() override { return "Battle"; }
    // 0 (and a console line) when the battle file is missing.
    int Init() override;
    int Release() override;
    // The text of an S2C_BATTLE_INFO message (from byte 1) as notification 66.
    void OnBattleInfo(const char* text);
    int GetTaskId(int which) const { return which >= 0 && which < TASK_COUNT ? m_nTaskIds[which] : 0; }
    void Clear();

private:
    int m_nTaskIds[TASK_COUNT] = {};
};

extern KBattleMgr g_BattleMgr;
