// The NPC resource tables: resource type name -> sprite files of every body
// part and action, frame/direction/timing values, hues, drawing order,
// shadows and sounds; the player and NPC action names; the state-effect
// table that states, titles and missiles share.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/KHeld.h"
#include "represent/iRepresentShell.h"

class ITabFile;

// Direction counts from data are kept within 1..64.
constexpr int NPC_RES_MAX_DIRS = 64;
constexpr int NPC_ACT_MAX = 128;
// Resource ids (part values) from tables are kept below this before any
// table grows to them.
constexpr int NPC_RES_MAX_ID = 4096;
// State effect ids from tables.
constexpr int NPC_STATE_EFFECT_MAX = 4096;

// Position types of state effects.
enum {
    STATE_POS_NONE = 0,
    STATE_POS_HEAD = 1,
    STATE_POS_BODY = 2,
    STATE_POS_GROUND = 4,
    STATE_POS_MINIMAP = 5,
};

struct KStateEffect {
    int32_t id = 0;
    int32_t posType = 0;
    int32_t layer = 0;
    int32_t adjustColor = -1;
    int32_t loop = 1;
    int32_t backStart = 0, backEnd = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t buff = 1;
    uint32_t imageId = 0;
    char imageFile[100] = {};
    char iconFile[100] = {};
    char tip[100] = {};
    int32_t drawProp = 0;
    KImageInfo info = {};
};

class KStateEffectTable {
public:
    const KStateEffect* GetEffect(int id) const;
    int GetSize() const { return int(m_Records.size()); }
    // Reads rows from the last to row 2; 0 on an unknown position type.
    int Load(ITabFile* table);
    void Clear() { m_Records.clear(); }

private:
    std::vector<KStateEffect> m_Records;
};

class KNpcActTable {
public:
    int Load(ITabFile* table);
    int GetCount() const { return int(m_Names.size()); }
    int GetName(int index, char* buffer, int size) const;
    int Find(const char* name) const;
    void Clear() { m_Names.clear(); }

private:
    std::vector<std::string> m_Names;
};

// One sprite cell: frames, directions, cycle time in ticks and the path.
struct KNpcResCell {
    int32_t frames = 16;
    int32_t dirs = 16;
    int32_t time = 0;
    char path[80] = {};
};

// Drawing order of body-part slots per action, by direction or by frame.
class KPicSortTable {
public:
    // Reads the ini at path; 0 with fewer than 16 rows.
    int Load(const char* path, const class KNpcActTable& actions, int partCount);
    // Fills n slots for an action index, a direction index 0..15 and a frame.
    void GetOrder(int action, int dir, int frame, int* out, int n) const;
    void Clear();

    struct Entry {
        int first = 0;
        int count = 0;
        int flag = 0;
        bool present = false;
    };
    Entry m_Entries[NPC_ACT_MAX];
    std::vector<std::vector<int>> m_Rows;
    int m_nPartCount = 0;
};

// Reads "frames,directions,time" after an optional leading double quote;
// missing values keep the given defaults.
void g_NpcReadInfoCell(const char* text, int* frames, int* dirs, int* time);
// Joins a cell's name to a folder: "\" + folder + "\" + name; empty stays
// empty.
void g_NpcJoinResPath(char* out, int size, const char* folder, const char* name);
// Reads a list of integers (digits with an optional minus sign separated by
// anything else) into out; at most n, the rest -1.  Gives how many were read.
int g_NpcReadIntList(const char* text, int* out, int n);

class KNpcResNode {
public:
    int Load(const char* name, const KNpcActTable& playerActs, const KNpcActTable& npcActs);

    int ResolveAction(int action, int weapon, int riding) const;
    const KNpcResCell* GetPartCell(int layer, int slot, int action, int value) const;
    int GetHue(int layer, int part, int value, int colour) const;
    const KNpcResCell* GetShadow(int action) const;
    int GetSound(int action, char* buffer, int size) const;
    void GetDrawOrder(int action, int dir, int frame, int* out, int n) const;

    int m_nKind = 1;
    int m_nPartCount = 0;
    char m_szFolder[80] = {};
    // grid[layer][slot]: columns = actions, rows = part values.
    struct Grid {
        int cols = 0, rows = 0;
        std::vector<KNpcResCell> cells;
    } m_Grids[2][15];
    std::map<int, std::array<int32_t, 7>> m_Hues[2][5];
    struct ActGrid {
        int cols = 0, rows = 0;
        std::vector<int> cells;
    } m_Ride, m_Walk;
    std::vector<std::string> m_Sounds;  // by action index (at most 128)
    KPicSortTable m_Sort;
    std::vector<KNpcResCell> m_Shadows;
    char m_szName[80] = {};
    int m_nStature = 0;
    int m_nOffsetX = 0, m_nOffsetY = 0;

private:
    int LoadParts(ITabFile* type, int row, const char* prefix, const KNpcActTable& acts);
    int LoadSimple(ITabFile* type, int row, const KNpcActTable& acts);
};

// The menu-state settings the resources need: sprite per menu state, sign
// styles and the bubble image.  Read from "\settings\player\MenuState.ini".
struct KMenuStateImage {
    char image[80] = {};
    KImageInfo info = {};
};
struct KMenuStateSetting {
    KMenuStateImage states[8];
    struct Style {
        KMenuStateImage pieces[3];
        int32_t hues[5] = {};
    };
    std::vector<Style> styles;
    KMenuStateImage bubble;
    uint32_t signColor = 0xFFFFFFFF;
    int Load();
    // The picture name of menu state 0..7 into `out` (80 bytes); empty for
    // another state; nothing for a null output.
    void GetStateName(int state, char* out) const;
};

class KNpcResList {
public:
    KNpcResList();
    ~KNpcResList();

    int Init();
    void Release();
    KNpcResNode* GetNode(const char* name);
    KNpcResNode* FindNode(const char* name) const;

    KNpcActTable m_PlayerActs;
    KNpcActTable m_NpcActs;
    KMenuStateSetting m_MenuState;
    KStateEffectTable m_StateEffects;
    char m_szSelectEnemy[80] = {};
    char m_szSelectNormal[80] = {};

    // The tables opened by index stay open after their first use.
    enum {
        TAB_NPC_TYPE,
        TAB_NPC_RES,
        TAB_NPC_RES_INFO,
        TAB_NPC_RES_COLOR,
        TAB_NPC_ACT_SOUND,
        TAB_PLAYER_ACT_SOUND,
        TAB_PLAYER_ACT_SHADOW,
        TAB_PLAYER_PART,
        TAB_COUNT
    };
    ITabFile* GetTable(int which);
    void CloseTables();

private:
    std::vector<std::unique_ptr<KNpcResNode>> m_Nodes;
    KHeldTab m_Tables[TAB_COUNT];
    bool m_Tried[TAB_COUNT] = {};
};

extern KNpcResList g_NpcResList;

// The resource player folder.
extern const char* const NPC_PLAYER_RES_FOLDER;
