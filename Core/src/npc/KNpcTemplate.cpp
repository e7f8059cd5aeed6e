// NPC templates: one npcs.txt row and the level values of the level script.
#include "npc/KNpcTemplate.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "engine/KHeld.h"
#include "engine/KColors.h"
#include "engine/KFilePath.h"
#include "engine/KLuaScript.h"
#include "engine/KTabFile.h"

namespace {

constexpr const char* DEFAULT_LEVEL_SCRIPT = "\\script\\npclevelscript\\npclevelscript.lua";
constexpr const char* SKILL_TABLE_FILE = "\\settings\\fightskill\\skill.txt";

KNpcLevelScriptFinder g_Finder = nullptr;
std::unique_ptr<KLuaScript> g_DefaultScript;
bool g_DefaultTried = false;

KLuaScript* DefaultScript() {
    // The first attempt counts even if it fails, so a missing script is not loaded again for every
    // template. g_ReleaseNpcLevelScripts clears the mark and allows a new attempt.
    if (!g_DefaultTried) {
        g_DefaultTried = true;
        auto script = std::make_unique<KLuaScript>();
        if (script->Init() && script->DoFile(DEFAULT_LEVEL_SCRIPT)) g_DefaultScript = std::move(script);
    }
    return g_DefaultScript.get();
}

int ReadInt(ITabFile* t, int row, const char* column, int def) {
    // Preset to the default, so it also holds if GetInteger leaves v unwritten.
    int v = def;
    t->GetInteger(row, column, def, &v, 1);
    return v;
}

void ReadText(ITabFile* t, int row, const char* column, char* out, unsigned size) {
    t->GetString(row, column, "", out, size, 1);
    // Ends the text even if the cell filled the whole buffer; size must be at least 1.
    out[size - 1] = 0;
}

int Truncate(float v) {
    // Only NaN differs from itself. Converting NaN or a value outside the int range is undefined
    // in C++, hence the tests before the cast.
    if (!(v == v)) return 0;
    // This is the largest float below 2 to the 31st, as floats there lie 128 apart; from it
    // upwards the result is the int maximum.
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return int(0x80000000u);
    return int(v);
}

}  // namespace

void g_SetNpcLevelScriptFinder(KNpcLevelScriptFinder finder) { g_Finder = finder; }

void g_ReleaseNpcLevelScripts() {
    g_DefaultScript.reset();
    g_DefaultTried = false;
}

int32_t g_NpcParseColor(const char* text, int32_t defaultValue) {
    // "-1" in a cell means no colour of its own, and the readers below also use it for a missing
    // cell, so both end in defaultValue.
    if (!text || !text[0] || std::strcmp(text, "-1") == 0) return defaultValue;
    return int32_t(_g_GetColorValue(text, uint32_t(defaultValue)));
}

int32_t g_NpcReadColorCell(ITabFile* table, int row, const char* column, int32_t defaultValue) {
    if (!table || !column || !column[0]) return defaultValue;
    char text[64];
    table->GetString(row, column, "-1", text, sizeof(text), 1);
    return g_NpcParseColor(text, defaultValue);
}

int32_t g_NpcReadColorCellAt(ITabFile* table, int row, int column, int32_t defaultValue) {
    if (!table) return defaultValue;
    char text[64];
    table->GetString(row, column, "-1", text, sizeof(text));
    return g_NpcParseColor(text, defaultValue);
}

// Fills what depends on the row alone. Each column has its own default, so a missing one still
// gives a usable value; life, ratings and damage come from LoadLevel.
int KNpcTemplate::LoadRow(ITabFile* t, int row) {
    m_nKind = ReadInt(t, row, "Kind", 0);
    m_nCamp = ReadInt(t, row, "Camp", 0);
    m_nPortrait = ReadInt(t, row, "Portrait", 0);
    m_nClientOnly = ReadInt(t, row, "ClientOnly", 0);
    m_nCorpseIdx = ReadInt(t, row, "CorpseIdx", 0);
    m_nDeathFrame = ReadInt(t, row, "DeathFrame", 12);
    m_nWalkFrame = ReadInt(t, row, "WalkFrame", 15);
    m_nRunFrame = ReadInt(t, row, "RunFrame", 15);
    m_nHurtFrame = ReadInt(t, row, "HurtFrame", 10);
    m_nWalkSpeed = ReadInt(t, row, "WalkSpeed", 5);
    m_nAttackSpeed = ReadInt(t, row, "AttackSpeed", 20);
    m_nCastSpeed = ReadInt(t, row, "CastSpeed", 20);
    m_nRunSpeed = ReadInt(t, row, "RunSpeed", 10);
    m_nStandFrame = ReadInt(t, row, "StandFrame", 15);
    m_nStandFrame1 = ReadInt(t, row, "StandFrame1", 15);
    ReadText(t, row, "Name", m_szName, sizeof(m_szName));
    ReadText(t, row, "ScriptParam", m_szScriptParam, sizeof(m_szScriptParam));
    char script[260];
    ReadText(t, row, "LevelScript", script, sizeof(script));
    // Lower case first, so that the id does not depend on how the table spells the path. The cast
    // matters because tolower must not get a negative char.
    for (char* p = script; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    // 0 means no script of its own, which LoadLevel takes as the sign to use a shared one.
    m_dwLevelScript = script[0] ? g_FileName2Id(script) : 0;
    m_nArmorType = ReadInt(t, row, "ArmorType", 0);
    m_nHelmType = ReadInt(t, row, "HelmType", 0);
    m_nWeaponType = ReadInt(t, row, "WeaponType", 0);
    m_nHorseType = ReadInt(t, row, "HorseType", -1);
    m_nRideHorse = ReadInt(t, row, "RideHorse", 0);
    ReadText(t, row, "NpcResType", m_szResType, sizeof(m_szResType));
    m_nNpcColor = ReadInt(t, row, "NpcColor", 0);
    m_nNameInfoType = ReadInt(t, row, "NameInfoType", 0);
    m_nBloodType = ReadInt(t, row, "BloodType", 0);
    m_nNameColor = g_NpcReadColorCell(t, row, "NameColor", -1);
    m_nAIFile = -1;
    m_nMinDamage = m_nMaxDamage = 0;
    return 1;
}

// Asks the script's GetNpcKeyData for one number and limits it to the int range. A failed call is
// printed and gives 0, so one bad key does not stop the loading.
int KNpcTemplate::GetKeyData(KLuaScript* script, const char* key, int series, int level, float p1, float p2,
                             float p3) {
    if (!script) return 0;
    int top = 0;
    script->SafeCallBegin(&top);
    int result = 0;
    if (script->CallFunction("GetNpcKeyData", 1, "ddsnnn", series, level, key, double(p1), double(p2),
                             double(p3))) {
        // Read before SafeCallEnd, which gets the stack top saved at the start.
        const double v = script->GetNum(-1);
        result = v >= 2147483647.0 ? 2147483647 : (v <= -2147483648.0 ? int(0x80000000u) : int(v));
    } else {
        std::printf("Call Npc:GetLevelData() Script Error When Npc Data:%s Series:%d Level:%d Param: %d %d %d\n", key,
                    series, level, int(p1), int(p2), int(p3));
    }
    script->SafeCallEnd(top);
    return result;
}

// Works out the six level values from m_nSeries and m_nLevel, which must be set before the call.
// Gives 0 only when no script is found, leaving the values as they were.
int KNpcTemplate::LoadLevel(ITabFile* t, int row) {
    KLuaScript* script = nullptr;
    // The template's own script comes first, then the finder's script for id 0, then the default
    // file.
    if (m_dwLevelScript && g_Finder) script = g_Finder(m_dwLevelScript);
    if (!script && g_Finder) script = g_Finder(0);
    if (!script) script = DefaultScript();
    if (!script) {
        std::printf("Can't Get Default Npc Level Script\n");
        return 0;
    }
    static const char* const keys[6] = {"Life", "AR", "Defense", "ExDefense", "MinDamage", "MaxDamage"};
    static const char* const columns[6] = {"Life", "AR", "Defense", "ExDefense", "MinDamage", "MaxDamage"};
    int32_t* out[6] = {&m_nLife, &m_nAttackRating, &m_nDefence, &m_nExDefence, &m_nMinDamage, &m_nMaxDamage};
    for (int i = 0; i < 6; ++i) {
        char name[32];
        float factor = 1.0f, p[3] = {0, 0, 0};
        std::snprintf(name, sizeof(name), "%sParam", columns[i]);
        // For Life the columns are LifeParam, a factor that is 1 when missing, and LifeParam1 to
        // LifeParam3, which go to the script.
        t->GetFloat(row, name, 1.0f, &factor, 1);
        for (int k = 0; k < 3; ++k) {
            std::snprintf(name, sizeof(name), "%sParam%d", columns[i], k + 1);
            t->GetFloat(row, name, 0.0f, &p[k], 1);
        }
        const int r = GetKeyData(script, keys[i], m_nSeries, m_nLevel, p[0], p[1], p[2]);
        int v;
        // Script results are hundredths. From 10000 up, life is divided as an integer first, which
        // drops the remainder: 12345 with factor 1.5 gives 123 * 1.5 = 184, where the other
        // formula would give 185.
        if (i == 0 && r >= 10000)
            v = Truncate(float(r / 100) * factor);
        else
            v = Truncate(float(r) * factor / 100.0f);
        // Life and attack rating may not be 0: a result of 50 with factor 1 truncates to 0 and
        // becomes 100. The other four keep their 0.
        if ((i == 0 || i == 1) && v == 0) v = 100;
        *out[i] = v;
    }
    m_Values[0] = m_Values[1] = m_Values[2] = 0;
    // No client template carries AI settings: mode 0 loads no AI file.
    m_nAIFile = -1;
    return 1;
}

// Gives 0 when the name is empty, the table does not open or no row matches. Each call scans the
// table from the top, so keep the result rather than asking repeatedly.
int g_FindSkillIdByName(const char* name) {
    if (!name || !name[0]) return 0;
    KHeldTab t(g_OpenTabFile(SKILL_TABLE_FILE));
    if (!t) return 0;
    int id = 0;
    const int height = t->GetHeight();
    char cell[101];
    // Stops at the first match with a nonzero id; a matching row whose id is 0 does not end the
    // search.
    for (int row = 2; row <= height && !id; ++row) {
        t->GetString(row, "SkillName", "", cell, sizeof(cell), 1);
        if (std::strcmp(cell, name) == 0) {
            int v = 0;
            t->GetInteger(row, "SkillId", 0, &v, 1);
            // Only the low 16 bits count, so 65537 would come out as 1.
            id = v & 0xFFFF;
        }
    }
    return id;
}
