// The NPC resource tables: loading resource types on first use, action
// tables, the state-effect table, drawing orders and the small cell readers.
#include "npc/KNpcResList.h"

#include "npc/KNpcInfoDraw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/KColors.h"
#include "engine/KDebug.h"
#include "engine/KFilePath.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcTemplate.h"

// Reads the settings tables and turns them into lookups by number or name, which character drawing
// then uses. Init loads what is common to all characters: state effects, the two action name
// tables, menu-state images and selection images. GetNode builds one resource type the first time
// its name is asked for and keeps it for later calls. Building a node reads the action tables and,
// through this global, the shared tab files, so Init has to succeed first. Release drops the nodes
// and tables together.
KNpcResList g_NpcResList;
const char* const NPC_PLAYER_RES_FOLDER = "\\settings\\player\\res";

namespace {

constexpr const char* STATE_EFFECT_FILE = "\\settings\\fightskill\\stateeffect.txt";
constexpr const char* PLAYER_ACT_FILE = "\\settings\\player\\res\\player_act.txt";
constexpr const char* NPC_ACT_FILE = "\\settings\\npc\\res\\npc_act.txt";
constexpr const char* INFO_DRAW_FILE = "\\Ui\\NpcBoBo.ini";
// GetTable uses its argument as an index here, so the order of these paths must follow the TAB_
// constants.
constexpr const char* const TABLE_FILES[KNpcResList::TAB_COUNT] = {
    "\\settings\\npc\\res\\npc_type.txt",         "\\settings\\npc\\res\\npc_res.txt",
    "\\settings\\npc\\res\\npc_res_info.txt",     "\\settings\\npc\\res\\npc_res_color.txt",
    "\\settings\\npc\\res\\npc_act_sound.txt",    "\\settings\\player\\res\\player_act_sound.txt",
    "\\settings\\player\\res\\player_act_shadow.txt", "\\settings\\player\\res\\player_part.txt",
};
// Grids larger than this are refused (rows x columns).
constexpr int MAX_GRID_CELLS = 1 << 20;

// Cuts text that does not fit and always ends it with a zero when size is not 0; a null text gives
// an empty string.
void Copy(char* out, size_t size, const char* text) {
    if (!size) return;
    size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// First row >= first whose cell in column equals text; -1 when none.
int FindRowIn(ITabFile* t, const char* text, int column, int first) {
    if (!t || !text) return -1;
    char cell[128];
    const int h = t->GetHeight();
    // Rows count from 1, so a smaller start is raised to 1. Starting at 1 includes the heading
    // row.
    for (int r = first < 1 ? 1 : first; r <= h; ++r) {
        t->GetString(r, column, "", cell, sizeof(cell));
        if (std::strcmp(cell, text) == 0) return r;
    }
    return -1;
}

// The same search along one row: the first column from first on whose cell equals text, or -1. It
// is used on heading rows to turn an action or type name into a column.
int FindColumnIn(ITabFile* t, const char* text, int row, int first) {
    if (!t || !text) return -1;
    char cell[128];
    const int w = t->GetWidth();
    for (int c = first < 1 ? 1 : first; c <= w; ++c) {
        t->GetString(row, c, "", cell, sizeof(cell));
        if (std::strcmp(cell, text) == 0) return c;
    }
    return -1;
}

void PlayerResFile(char* out, size_t size, const char* name) {
    std::snprintf(out, size, "%s\\%s", NPC_PLAYER_RES_FOLDER, name);
}

}  // namespace

// ---------------------------------------------------------------- readers

void g_NpcReadInfoCell(const char* text, int* frames, int* dirs, int* time) {
    // The outputs are written only for numbers actually found, so callers put their defaults in
    // before the call and a null or short cell keeps them.
    if (!text) return;
    // A cell may be wrapped in quotes. Skipping the opening one is enough: the closing one is not
    // a comma and ends the loop.
    if (*text == '"') ++text;
    int* out[3] = {frames, dirs, time};
    // With defaults 16,16,0 the cell "12,8" gives frames 12 and dirs 8 and leaves time at 0.
    for (int i = 0; i < 3 && *text; ++i) {
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // No number at this place ends the reading, so ",8" changes nothing at all instead of
        // setting dirs.
        if (end == text) break;
        *out[i] = v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : int(v));
        text = end;
        if (*text != ',') break;
        ++text;
    }
}

// Builds a path that starts with exactly one backslash: folder "/a/b" and name "c.spr" give
// "\a/b\c.spr". An empty name gives an empty path, which means no image or sound, and a null or
// empty folder leaves just the name after the backslash.
void g_NpcJoinResPath(char* out, int size, const char* folder, const char* name) {
    if (size <= 0) return;
    out[0] = 0;
    if (!name || !name[0]) return;
    if (!folder) folder = "";
    while (folder[0] == '\\' || folder[0] == '/') ++folder;
    const size_t fl = std::strlen(folder);
    const bool ends = fl > 0 && (folder[fl - 1] == '\\' || folder[fl - 1] == '/');
    const int n = std::snprintf(out, size_t(size), "\\%s%s%s", folder, (fl && !ends) ? "\\" : "", name);
    // A path that does not fit becomes empty, because a cut one would name a different file.
    if (n < 0 || n >= size) out[0] = 0;
}

// Whatever is not a number separates numbers, so "3, x5" gives 3 and 5, and "1-2" gives 1 and -2.
// Returns how many were found, at most n.
int g_NpcReadIntList(const char* text, int* out, int n) {
    int count = 0;
    // Filled before the null check, so places without a number hold -1 in every case.
    for (int i = 0; i < n; ++i) out[i] = -1;
    if (!text) return 0;
    const char* p = text;
    while (*p && count < n) {
        if ((*p == '-' && p[1] >= '0' && p[1] <= '9') || (*p >= '0' && *p <= '9')) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            out[count++] = v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : int(v));
            p = end;
        } else {
            ++p;
        }
    }
    return count;
}

// ---------------------------------------------------------------- state effects

const KStateEffect* KStateEffectTable::GetEffect(int id) const {
    // Ids count from 1 and the record of id n lies at index n - 1.
    if (id < 1 || id > int(m_Records.size())) return nullptr;
    const KStateEffect& e = m_Records[size_t(id - 1)];
    // Ids may have gaps. Load writes the id only into records that a row filled, so this
    // comparison tells those from records that resize merely created.
    return e.id == id ? &e : nullptr;
}

// Fills the records so that an id finds its effect by index. The old records go first, so pointers
// from GetEffect do not survive a new load.
int KStateEffectTable::Load(ITabFile* t) {
    m_Records.clear();
    if (!t) return 0;
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    // Row 1 holds the headings. Going upwards means that of two rows with the same id the upper
    // one is read last and wins.
    for (int row = t->GetHeight(); row >= 2; --row) {
        int id = 0;
        t->GetInteger(row, "Id", 0, &id, 1);
        if (id < 1) continue;
        // The vector grows to the largest id, so this limit also bounds its memory.
        if (id > NPC_STATE_EFFECT_MAX) continue;
        if (id > int(m_Records.size())) m_Records.resize(size_t(id));
        KStateEffect& e = m_Records[size_t(id - 1)];
        // Clears what a lower row with the same id may have left, such as its image when this row
        // has no position.
        e = KStateEffect{};
        e.id = id;
        char pos[32];
        t->GetString(row, "PosType", "", pos, sizeof(pos), 1);
        // An empty cell is allowed and means the effect has no place on the character. An unknown
        // word fails the whole load, and with it Init.
        if (!pos[0])
            e.posType = STATE_POS_NONE;
        else if (std::strcmp(pos, "head") == 0)
            e.posType = STATE_POS_HEAD;
        else if (std::strcmp(pos, "body") == 0)
            e.posType = STATE_POS_BODY;
        else if (std::strcmp(pos, "ground") == 0)
            e.posType = STATE_POS_GROUND;
        else if (std::strcmp(pos, "minimap") == 0)
            e.posType = STATE_POS_MINIMAP;
        else
            return 0;
        t->GetInteger(row, "Layer", 0, &e.layer, 1);
        e.adjustColor = g_NpcReadColorCell(t, row, "AdjustColor", -1);
        t->GetInteger(row, "Loop", 1, &e.loop, 1);
        t->GetInteger(row, "BackStart", 0, &e.backStart, 1);
        t->GetInteger(row, "BackEnd", 0, &e.backEnd, 1);
        t->GetInteger(row, "OffsetX", 0, &e.offsetX, 1);
        t->GetInteger(row, "OffsetY", 0, &e.offsetY, 1);
        t->GetInteger(row, "Buff", 1, &e.buff, 1);
        t->GetString(row, "IconFile", "", e.iconFile, sizeof(e.iconFile), 1);
        t->GetString(row, "Tip", "", e.tip, sizeof(e.tip), 1);
        t->GetInteger(row, "DrawProp", 0, &e.drawProp, 1);
        // Effects without a position skip the image columns and keep the values of a fresh record.
        if (e.posType != STATE_POS_NONE) {
            t->GetString(row, "ImageFile", "", e.imageFile, sizeof(e.imageFile), 1);
            e.imageId = e.imageFile[0] ? g_FileName2Id(e.imageFile) : 0;
            // The size and timing come from the image itself; without a shell they stay at their
            // initial values.
            if (e.imageFile[0] && shell) shell->GetImageInfo(e.imageFile, &e.info, IMAGE_TYPE_SPRITE);
            // An interval of 1 from the image gives way to the table's Interval column, which is
            // limited to the range of the 16-bit field. Any other interval of the image stands.
            if (e.info.interval == 1) {
                int interval = 1;
                t->GetInteger(row, "Interval", 1, &interval, 1);
                e.info.interval = int16_t(interval < -32768 ? -32768 : (interval > 32767 ? 32767 : interval));
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------- action tables

int KNpcActTable::Load(ITabFile* t) {
    m_Names.clear();
    if (!t) return 0;
    // Row 1 is the heading, so action i is in row i + 2. A table with no rows gives a count below
    // 0 and the loop does not run.
    int count = t->GetHeight() - 1;
    if (count > NPC_ACT_MAX) count = NPC_ACT_MAX;
    for (int i = 0; i < count; ++i) {
        char name[80];
        t->GetString(i + 2, 1, "", name, sizeof(name));
        // Blank names are stored too; skipping one would shift the index of every action after it.
        m_Names.emplace_back(name);
    }
    return 1;
}

// Copies the name only if it fits whole with its end: a name of 79 characters needs a size of 80.
// On failure the buffer is left untouched.
int KNpcActTable::GetName(int index, char* buffer, int size) const {
    if (index < 0 || index >= int(m_Names.size()) || !buffer || size <= 0) return 0;
    if (int(m_Names[size_t(index)].size()) >= size) return 0;
    std::strcpy(buffer, m_Names[size_t(index)].c_str());
    return 1;
}

// Compares exactly and returns the first match. An empty name is refused, so a blank table cell
// cannot match an action whose name is blank.
int KNpcActTable::Find(const char* name) const {
    if (!name || !name[0]) return -1;
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (m_Names[i] == name) return int(i);
    return -1;
}

// ---------------------------------------------------------------- drawing order

void KPicSortTable::Clear() {
    for (auto& e : m_Entries) e = Entry{};
    m_Rows.clear();
    m_nPartCount = 0;
}

// Reads the file in two passes. The first counts rows and gives each action its place; the second
// appends the rows. The result holds 16 default rows, one for each direction, then for each action
// with a section its 16 direction rows, if any, followed by its Line rows. Both passes must go
// through the actions in the same order, or Entry::first would point at another action's rows.
int KPicSortTable::Load(const char* path, const KNpcActTable& actions, int partCount) {
    Clear();
    if (partCount < 0) partCount = 0;
    if (partCount > 15) partCount = 15;
    m_nPartCount = partCount;
    KHeldIni ini(g_OpenIniFile(path));
    if (!ini) return 0;
    // The first number of a row is a frame, followed by one slot for each part.
    const int width = partCount + 1;
    char key[16], value[512];
    // Gives a row of exactly width numbers, with -1 where the text has too few. When the key is
    // absent it returns false and the row is all -1.
    auto readRow = [&](const char* section, const char* k, std::vector<int>& row) {
        row.assign(size_t(width), -1);
        if (!ini->GetString(section, k, "", value, sizeof(value))) return false;
        g_NpcReadIntList(value, row.data(), width);
        return true;
    };
    // Default rows.
    std::vector<std::vector<int>> defaults;
    for (int k = 1; k <= 16; ++k) {
        std::snprintf(key, sizeof(key), "Dir%d", k);
        std::vector<int> row;
        if (readRow("DEFAULT", key, row)) defaults.push_back(row);
    }
    // The default rows come first, so action rows are numbered from behind them.
    int total = int(defaults.size());
    const int count = actions.GetCount() < NPC_ACT_MAX ? actions.GetCount() : NPC_ACT_MAX;
    for (int a = 0; a < count; ++a) {
        char name[80];
        // An action without a section gets no entry, and GetOrder falls back to the default row of
        // the direction.
        if (!actions.GetName(a, name, sizeof(name)) || !name[0] || !ini->IsSectionExist(name)) continue;
        Entry& e = m_Entries[a];
        e.present = true;
        e.first = total;
        bool dirs = false;
        // One Dir key is enough to give the action all 16 direction rows; the second pass fills
        // absent ones from the defaults.
        for (int k = 1; k <= 16 && !dirs; ++k) {
            std::snprintf(key, sizeof(key), "Dir%d", k);
            if (ini->GetString(name, key, "", value, sizeof(value))) dirs = true;
        }
        int lines = 0;
        // Line keys must be numbered without gaps: with Line1, Line2 and Line4 only the first two
        // count.
        for (int k = 1; k <= 1024; ++k) {
            std::snprintf(key, sizeof(key), "Line%d", k);
            if (!ini->GetString(name, key, "", value, sizeof(value))) break;
            ++lines;
        }
        // Flag 0 means that 16 direction rows precede the Line rows; flag 1 means there are Line
        // rows only.
        e.flag = dirs ? 0 : 1;
        // For the first such action, with Dir keys and 3 lines, first is 16 and count is 19, so
        // the next action starts at 35.
        e.count = (dirs ? 16 : 0) + lines;
        total += e.count;
    }
    if (total < 16 || defaults.size() < 16) {
        // Fewer than 16 rows in all, or fewer than 16 default rows to fill
        // the directions: no drawing order.
        Clear();
        // Clear has set the part count to 0, so it is put back.
        m_nPartCount = partCount;
        return 0;
    }
    m_Rows = defaults;
    for (int a = 0; a < count; ++a) {
        Entry& e = m_Entries[a];
        if (!e.present) continue;
        char name[80];
        actions.GetName(a, name, sizeof(name));
        if (e.flag == 0) {
            for (int k = 1; k <= 16; ++k) {
                std::snprintf(key, sizeof(key), "Dir%d", k);
                std::vector<int> row;
                // The default row of the same direction stands in for a direction the section
                // leaves out.
                if (!readRow(name, key, row)) row = defaults[size_t(k - 1)];
                m_Rows.push_back(row);
            }
        }
        const int lines = e.count - (e.flag == 0 ? 16 : 0);
        for (int k = 1; k <= lines; ++k) {
            std::snprintf(key, sizeof(key), "Line%d", k);
            std::vector<int> row;
            readRow(name, key, row);
            m_Rows.push_back(row);
        }
    }
    return 1;
}

// Picks one row, from general to special: the default row of the direction, then the action's own
// row for that direction, then a Line row made for this frame. out receives the slots in drawing
// order and -1 where there is none.
void KPicSortTable::GetOrder(int action, int dir, int frame, int* out, int n) const {
    for (int i = 0; i < n; ++i) out[i] = -1;
    // After a failed load there are no rows and the whole order stays at -1.
    if (m_Rows.size() < 16 || dir < 0 || dir >= 16) return;
    const std::vector<int>* row = &m_Rows[size_t(dir)];
    if (action >= 0 && action < NPC_ACT_MAX && m_Entries[action].present) {
        const Entry& e = m_Entries[action];
        int first = e.first, last = e.first + e.count;
        if (e.flag == 0) {
            if (size_t(e.first + dir) < m_Rows.size()) row = &m_Rows[size_t(e.first + dir)];
            // The Line rows lie behind the 16 direction rows. With first 16 and dir 3, the
            // direction row is 19 and the lines begin at 32.
            first = e.first + 16;
        }
        for (int r = first; r < last && size_t(r) < m_Rows.size(); ++r) {
            // A Line row goes by frame alone, whatever the direction; the first match wins.
            if (!m_Rows[size_t(r)].empty() && m_Rows[size_t(r)][0] == frame) {
                row = &m_Rows[size_t(r)];
                break;
            }
        }
    }
    // Number 0 of the row is the frame, so the slots are read from number 1 on. Values outside
    // 0..14 become -1.
    for (int i = 0; i < n && i < m_nPartCount && size_t(i + 1) < row->size(); ++i) {
        const int slot = (*row)[size_t(i + 1)];
        out[i] = (slot >= 0 && slot < 15) ? slot : -1;
    }
}

// ---------------------------------------------------------------- resource node

int KNpcResNode::ResolveAction(int action, int weapon, int riding) const {
    // Kind 1 has no weapon or riding variants, so the action is already the one to show.
    if (m_nKind == 1) return action;
    const ActGrid& g = riding ? m_Ride : m_Walk;
    if (action < 0 || action >= g.cols || weapon < 0 || weapon >= g.rows) return -1;
    // One row for each weapon and one column for each action: with 10 columns, weapon 2 and action
    // 3 read cell 23. The cell is -1 when the table named no known action.
    return g.cells[size_t(weapon) * size_t(g.cols) + size_t(action)];
}

// Layer 0 holds the plain files and layer 1 the "_effect" ones. value is the row of the part's
// table, counted from 0, and action its column. A grid that was not loaded has no columns and
// gives null. The cell belongs to the node.
const KNpcResCell* KNpcResNode::GetPartCell(int layer, int slot, int action, int value) const {
    if (layer < 0 || layer >= 2 || slot < 0 || slot > 14) return nullptr;
    const Grid& g = m_Grids[layer][slot];
    if (g.cols <= 0 || g.rows <= 0 || action < 0 || action >= g.cols || value < 0 || value >= g.rows)
        return nullptr;
    return &g.cells[size_t(value) * size_t(g.cols) + size_t(action)];
}

// Returns 0 both for an unknown value or colour and for a colour whose cell gave no hue.
int KNpcResNode::GetHue(int layer, int part, int value, int colour) const {
    if (layer < 0 || layer >= 2 || part < 0 || part > 4 || colour < 0 || colour > 6) return 0;
    auto it = m_Hues[layer][part].find(value);
    return it == m_Hues[layer][part].end() ? 0 : it->second[size_t(colour)];
}

const KNpcResCell* KNpcResNode::GetShadow(int action) const {
    if (action < 0 || action >= int(m_Shadows.size())) return nullptr;
    return &m_Shadows[size_t(action)];
}

// Returns 1 for a known action even when it has no sound; the buffer is then empty, so callers
// must look at the text too.
int KNpcResNode::GetSound(int action, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (action < 0 || action >= NPC_ACT_MAX || action >= int(m_Sounds.size())) return 0;
    Copy(buffer, size_t(size), m_Sounds[size_t(action)].c_str());
    return 1;
}

void KNpcResNode::GetDrawOrder(int action, int dir, int frame, int* out, int n) const {
    if (n <= 0) return;
    // LoadSimple puts the single image of this kind into slot 3, so the order is that slot and
    // nothing else.
    if (m_nKind == 1) {
        out[0] = 3;
        for (int i = 1; i < n; ++i) out[i] = -1;
        return;
    }
    m_Sort.GetOrder(action, dir, frame, out, n);
}

int KNpcResNode::Load(const char* name, const KNpcActTable& playerActs, const KNpcActTable& npcActs) {
    if (!name || !name[0]) return 0;
    // Stored before anything is looked up, because LoadParts and LoadSimple find their rows by
    // m_szName.
    Copy(m_szName, sizeof(m_szName), name);
    ITabFile* type = g_NpcResList.GetTable(KNpcResList::TAB_NPC_TYPE);
    const int row = FindRowIn(type, name, 1, 1);
    // A null table also ends here, since FindRowIn answers -1 for it, so type can be used below.
    if (row < 0) return 0;
    char kind[80], prefix[32];
    type->GetString(row, "CharacterType", "", kind, sizeof(kind), 1);
    type->GetString(row, "ResFilePath", "", m_szFolder, sizeof(m_szFolder), 1);
    type->GetString(row, "Prefix", "", prefix, sizeof(prefix), 1);
    type->GetInteger(row, "Stature", 0, &m_nStature, 1);
    type->GetInteger(row, "OffsetX", 0, &m_nOffsetX, 1);
    type->GetInteger(row, "OffsetY", 0, &m_nOffsetY, 1);
    // Kind 0 is assembled from body parts; any other text, even an empty cell, makes kind 1 with
    // one image for each action.
    m_nKind = std::strcmp(kind, "SpecialNpc") == 0 ? 0 : 1;
    return m_nKind == 0 ? LoadParts(type, row, prefix, playerActs) : LoadSimple(type, row, npcActs);
}

// Loads a character made of parts. Files that are absent leave their grid, hues or order empty and
// the load still succeeds, so readers must expect null cells and -1.
int KNpcResNode::LoadParts(ITabFile*, int, const char* prefix, const KNpcActTable& acts) {
    const int A = acts.GetCount();
    ITabFile* part = g_NpcResList.GetTable(KNpcResList::TAB_PLAYER_PART);
    char file[260], file2[260], cellText[128];
    m_nPartCount = 0;
    // Rows 2 to 6 are parts 0 to 4, and columns 3 to 5 are the three slots of a part. Row 4,
    // column 5 is part 2 and slot 3 * 2 + 2 = 8.
    for (int g = 2; g <= 6 && part; ++g) {
        char group[32];
        part->GetString(g, 2, "", group, sizeof(group));
        if (!group[0]) continue;
        const int p = g - 2;
        for (int l = 0; l < 2; ++l) {
            char name[160];
            std::snprintf(name, sizeof(name), "%s%s%s_color.txt", prefix, group, l ? "_effect" : "");
            PlayerResFile(file, sizeof(file), name);
            KHeldTab colors(g_OpenTabFile(file));
            if (!colors.Get()) continue;
            // Going upwards lets the upper of two rows with the same ResId win.
            for (int r = colors->GetHeight(); r >= 2; --r) {
                int resId = -1;
                colors->GetInteger(r, "ResId", -1, &resId, 1);
                if (resId < 0 || resId >= NPC_RES_MAX_ID) continue;
                std::array<int32_t, 7> hues{};
                for (int c = 0; c < 7; ++c) {
                    const int32_t color = g_NpcReadColorCellAt(colors.Get(), r, c + 2, -1);
                    float h = 0;
                    // The fraction of the hue is dropped. A colour that is absent or has no hue
                    // leaves 0.
                    if (color != -1 && g_ColorToHue(uint32_t(color), &h)) hues[size_t(c)] = int32_t(uint32_t(h));
                }
                m_Hues[l][p][resId] = hues;
            }
        }
        for (int c = 3; c <= 5; ++c) {
            char sub[32];
            part->GetString(g, c, "", sub, sizeof(sub));
            if (!sub[0]) continue;
            // Counts the slots named in the table, whether or not their files open; it sets how
            // many slots a drawing order row has.
            ++m_nPartCount;
            const int s = 3 * p + (c - 3);
            for (int l = 0; l < 2; ++l) {
                Grid& grid = m_Grids[l][s];
                grid = Grid{};
                char name[160];
                std::snprintf(name, sizeof(name), "%s%s_%s%s.txt", prefix, group, sub, l ? "_effect" : "");
                PlayerResFile(file, sizeof(file), name);
                std::snprintf(name, sizeof(name), "%s%s_%s%s_info.txt", prefix, group, sub, l ? "_effect" : "");
                PlayerResFile(file2, sizeof(file2), name);
                KHeldTab cells(g_OpenTabFile(file)), info(g_OpenTabFile(file2));
                // Paths and frame counts come from two files with the same layout, and the slot
                // stays empty unless both open.
                if (!cells.Get() || !info.Get()) continue;
                const int rows = cells->GetHeight() - 1;
                // The product is taken in 64 bits so that it cannot overflow before it is
                // compared.
                if (A <= 0 || rows <= 0 || rows > NPC_RES_MAX_ID || int64_t(rows) * A > MAX_GRID_CELLS) continue;
                grid.cols = A;
                grid.rows = rows;
                grid.cells.assign(size_t(rows) * size_t(A), KNpcResCell{});
                for (int r = 2; r <= rows + 1; ++r) {
                    for (int a = 0; a < A; ++a) {
                        KNpcResCell& cell = grid.cells[size_t(r - 2) * size_t(A) + size_t(a)];
                        // Column 1 is not an action, so action a is read from column a + 2; row 2
                        // is value 0.
                        cells->GetString(r, a + 2, "", cellText, sizeof(cellText));
                        g_NpcJoinResPath(cell.path, sizeof(cell.path), m_szFolder, cellText);
                        info->GetString(r, a + 2, "16,16,0", cellText, sizeof(cellText));
                        // Set before parsing, because a cell such as "12" replaces only the
                        // frames.
                        cell.frames = 16;
                        cell.dirs = 16;
                        cell.time = 0;
                        g_NpcReadInfoCell(cellText, &cell.frames, &cell.dirs, &cell.time);
                    }
                }
            }
        }
    }
    char name[160];
    std::snprintf(name, sizeof(name), "%spic_sort.txt", prefix);
    PlayerResFile(file, sizeof(file), name);
    // Must follow the loop above, which finishes m_nPartCount, the row width used here.
    m_Sort.Load(file, acts, m_nPartCount);
    // Ride and walk grids.
    for (int which = 0; which < 2; ++which) {
        ActGrid& grid = which == 0 ? m_Ride : m_Walk;
        grid = ActGrid{};
        std::snprintf(name, sizeof(name), "%s%s", prefix, which == 0 ? "ride.txt" : "unride.txt");
        PlayerResFile(file, sizeof(file), name);
        KHeldTab t(g_OpenTabFile(file));
        if (!t.Get()) continue;
        const int cols = t->GetWidth() - 1, rows = t->GetHeight() - 1;
        if (cols <= 0 || rows <= 0 || int64_t(cols) * rows > MAX_GRID_CELLS) continue;
        grid.cols = cols;
        grid.rows = rows;
        grid.cells.assign(size_t(cols) * size_t(rows), -1);
        for (int w = 0; w < rows; ++w)
            for (int a = 0; a < cols; ++a) {
                t->GetString(w + 2, a + 2, "", cellText, sizeof(cellText));
                // Names become action numbers now, so ResolveAction is a plain lookup. A blank or
                // unknown name gives -1.
                grid.cells[size_t(w) * size_t(cols) + size_t(a)] = acts.Find(cellText);
            }
    }
    // Shadows.
    m_Shadows.assign(size_t(A > 0 ? A : 0), KNpcResCell{});
    ITabFile* shadow = g_NpcResList.GetTable(KNpcResList::TAB_PLAYER_ACT_SHADOW);
    const int srow = FindRowIn(shadow, m_szName, 1, 1);
    for (int i = 0; i < A; ++i) {
        // The defaults are set before srow is checked, so a type without a shadow row still gets
        // usable counts with an empty path.
        KNpcResCell& s = m_Shadows[size_t(i)];
        s.frames = 16;
        s.dirs = 8;
        s.time = 1;
        if (srow < 0) continue;
        // Each action takes two columns, image then info: action 3 reads columns 8 and 9.
        shadow->GetString(srow, 2 + 2 * i, "", cellText, sizeof(cellText));
        g_NpcJoinResPath(s.path, sizeof(s.path), m_szFolder, cellText);
        shadow->GetString(srow, 3 + 2 * i, "16,8,1", cellText, sizeof(cellText));
        g_NpcReadInfoCell(cellText, &s.frames, &s.dirs, &s.time);
    }
    // Sounds.
    m_Sounds.assign(size_t(A > 0 ? A : 0), std::string());
    ITabFile* sounds = g_NpcResList.GetTable(KNpcResList::TAB_PLAYER_ACT_SOUND);
    // This table is laid out the other way round: types are columns and actions are rows.
    const int scol = FindColumnIn(sounds, m_szName, 1, 1);
    for (int i = 0; i < A && scol > 0; ++i) {
        char path[80];
        sounds->GetString(i + 2, scol, "", cellText, sizeof(cellText));
        g_NpcJoinResPath(path, sizeof(path), "sound", cellText);
        m_Sounds[size_t(i)] = path;
    }
    return 1;
}

// Loads a character with one image for each action. Unlike LoadParts it fails when the type has no
// row in the resource table, and GetNode then returns null.
int KNpcResNode::LoadSimple(ITabFile* type, int row, const KNpcActTable& acts) {
    const int N = acts.GetCount();
    char shadowName[80] = {}, cellText[128];
    int sf = 16, sd = 8, st = 0;
    type->GetString(row, "Shadow", "", shadowName, sizeof(shadowName), 1);
    // A Shadow cell gives one shadow for all actions, so its info is read once, before the loop.
    if (shadowName[0]) {
        type->GetString(row, "ShadowInfo", "16,8,0", cellText, sizeof(cellText), 1);
        g_NpcReadInfoCell(cellText, &sf, &sd, &st);
    }
    m_nPartCount = 1;
    for (auto& layer : m_Grids)
        for (auto& g : layer) g = Grid{};
    ITabFile* res = g_NpcResList.GetTable(KNpcResList::TAB_NPC_RES);
    const int rrow = FindRowIn(res, m_szName, 1, 1);
    if (rrow < 0) return 0;
    // Slot 3 of layer 0 is the one GetDrawOrder names for this kind. The grid has a single row, so
    // the only valid value is 0.
    Grid& grid = m_Grids[0][3];
    grid.cols = N;
    grid.rows = 1;
    grid.cells.assign(size_t(N > 0 ? N : 0), KNpcResCell{});
    m_Shadows.assign(size_t(N > 0 ? N : 0), KNpcResCell{});
    m_Sounds.assign(size_t(N > 0 ? N : 0), std::string());
    ITabFile* info = g_NpcResList.GetTable(KNpcResList::TAB_NPC_RES_INFO);
    ITabFile* sound = g_NpcResList.GetTable(KNpcResList::TAB_NPC_ACT_SOUND);
    const int soundRow = FindRowIn(sound, m_szName, 1, 1);
    for (int i = 0; i < N; ++i) {
        char act[80];
        // This cannot fail: i is within the count, and the names were read through a buffer of
        // this same size.
        acts.GetName(i, act, sizeof(act));
        KNpcResCell& cell = grid.cells[size_t(i)];
        // Columns are found by the action's name in the heading, so their order in the file does
        // not matter.
        const int col = FindColumnIn(res, act, 1, 1);
        if (col > 0) {
            res->GetString(rrow, col, "", cellText, sizeof(cellText));
            g_NpcJoinResPath(cell.path, sizeof(cell.path), m_szFolder, cellText);
        }
        cell.frames = 16;
        cell.dirs = 8;
        cell.time = 0;
        const int icol = FindColumnIn(info, act, 1, 1);
        if (info && icol > 0) {
            // The row number comes from the resource table, so the info table must list the types
            // in the same rows. The colour table below relies on this as well.
            info->GetString(rrow, icol, "16,8,0", cellText, sizeof(cellText));
            g_NpcReadInfoCell(cellText, &cell.frames, &cell.dirs, &cell.time);
        }
        KNpcResCell& s = m_Shadows[size_t(i)];
        if (shadowName[0]) {
            // The shadow path is taken as written, without the type's folder in front.
            Copy(s.path, sizeof(s.path), shadowName);
            s.frames = sf;
            s.dirs = sd;
            s.time = st;
        } else {
            // With no shadow image the path is empty, but the counts follow the action's own
            // image.
            s.path[0] = 0;
            s.frames = cell.frames;
            s.dirs = cell.dirs;
            s.time = cell.time;
        }
        if (soundRow > 0) {
            const int scol = FindColumnIn(sound, act, 1, 1);
            if (scol > 0) {
                char path[80];
                sound->GetString(soundRow, scol, "", cellText, sizeof(cellText));
                g_NpcJoinResPath(path, sizeof(path), "sound", cellText);
                m_Sounds[size_t(i)] = path;
            }
        }
    }
    ITabFile* color = g_NpcResList.GetTable(KNpcResList::TAB_NPC_RES_COLOR);
    if (color) {
        std::array<int32_t, 7> hues{};
        for (int c = 0; c < 7; ++c) {
            const int32_t v = g_NpcReadColorCellAt(color, rrow, c + 2, -1);
            float h = 0;
            if (v != -1 && g_ColorToHue(uint32_t(v), &h)) hues[size_t(c)] = int32_t(uint32_t(h));
        }
        // Slot 3 belongs to part 1 (3 * 1 + 0), and 0 is the only value, so the hues go where
        // GetHue looks for them.
        m_Hues[0][1][0] = hues;
    }
    return 1;
}

// ---------------------------------------------------------------- menu states

int KMenuStateSetting::Load() {
    KHeldTab t(g_OpenTabFile("\\settings\\player\\res\\menu_state.txt"));
    if (!t.Get()) return 0;
    for (auto& s : states) s = KMenuStateImage{};
    int lines = t->GetHeight();
    if (lines > 8) {
        g_DebugLog("[WARNING] player menusate setting content is too enough!\n");
        lines = 8;
    }
    iRepresentShell* shell = g_NpcLink().GetRepresent();
    // State i is in row i + 1, below the heading, so 8 rows give states 1 to 7. State 0 has no row
    // and keeps an empty image.
    for (int i = 1; i < 8 && i + 1 <= lines; ++i) {
        t->GetString(i + 1, 2, "", states[i].image, sizeof(states[i].image));
        if (shell && states[i].image[0]) shell->GetImageInfo(states[i].image, &states[i].info, IMAGE_TYPE_SPRITE);
    }
    KHeldIni ini(g_OpenIniFile("\\settings\\misc\\stall_adv.ini"));
    if (!ini) return 0;
    signColor = 0xFFD94E;
    int count = 0;
    ini->GetInteger("Main", "MaxStyle", 0, &count);
    if (count > 64) count = 64;
    styles.clear();
    for (int i = 0; i < count; ++i) {
        Style st;
        char section[16], key[16];
        std::snprintf(section, sizeof(section), "%d", i);
        static const char* const keys[3] = {"HeadImageLeft", "HeadImageMid", "HeadImageRight"};
        for (int k = 0; k < 3; ++k) {
            ini->GetString(section, keys[k], "", st.pieces[k].image, sizeof(st.pieces[k].image));
            if (shell && st.pieces[k].image[0])
                shell->GetImageInfo(st.pieces[k].image, &st.pieces[k].info, IMAGE_TYPE_SPRITE);
        }
        int maxHue = 0;
        ini->GetInteger(section, "MaxHue", 0, &maxHue);
        // MaxHue may be larger, but only the first five hues are read, as many as this loop
        // allows.
        for (int j = 0; j < maxHue && j < 5; ++j) {
            std::snprintf(key, sizeof(key), "Hue_%d", j);
            ini->GetInteger(section, key, 0, &st.hues[j]);
        }
        styles.push_back(st);
    }
    // The same holder now takes the bubble settings, so the stall settings can no longer be read
    // through it.
    ini.Reset(g_OpenIniFile("\\settings\\misc\\popo.ini"));
    if (!ini) return 0;
    ini->GetString("Main", "PopoImage", "", bubble.image, sizeof(bubble.image));
    if (shell && bubble.image[0]) shell->GetImageInfo(bubble.image, &bubble.info, IMAGE_TYPE_SPRITE);
    return 1;
}

// out must have room for the whole image field, because all of it is copied however short the name
// is. An unknown state gives an empty string.
void KMenuStateSetting::GetStateName(int state, char* out) const {
    if (!out) return;
    out[0] = '\0';
    if (state < 0 || state > 7) return;
    std::memcpy(out, states[state].image, sizeof(states[state].image));
    out[sizeof(states[state].image) - 1] = '\0';
}

// ---------------------------------------------------------------- the list

KNpcResList::KNpcResList() = default;

KNpcResList::~KNpcResList() { CloseTables(); }

ITabFile* KNpcResList::GetTable(int which) {
    if (which < 0 || which >= TAB_COUNT) return nullptr;
    // m_Tried remembers a failed opening, so an absent file is not tried again on every call until
    // CloseTables. The table stays owned by the list, and callers must not keep it beyond that.
    if (!m_Tables[which] && !m_Tried[which]) {
        m_Tried[which] = true;
        m_Tables[which].Reset(g_OpenTabFile(TABLE_FILES[which]));
    }
    return m_Tables[which].Get();
}

void KNpcResList::CloseTables() {
    for (int i = 0; i < TAB_COUNT; ++i) {
        m_Tables[i].Reset();
        // Clearing the mark lets the next GetTable open the file again. Nodes copied their texts
        // while loading, so they do not need the tables any more.
        m_Tried[i] = false;
    }
}

void KNpcResList::Release() {
    // This destroys the nodes, so pointers obtained from GetNode, such as the one a character
    // keeps, must not be used afterwards.
    m_Nodes.clear();
    CloseTables();
    m_PlayerActs.Clear();
    m_NpcActs.Clear();
    m_StateEffects.Clear();
    m_MenuState = KMenuStateSetting{};
    g_NpcInfoDraw.Clear();
}

// Starts from nothing, so it can be called again to reload. It stops at the first table that fails
// and returns 0; what was loaded by then stays until the next Release.
int KNpcResList::Init() {
    Release();
    // The effect and menu-state loaders ask the shell for image sizes, so it has to exist before
    // them.
    if (!g_NpcLink().GetRepresent()) return 0;
    {
        KHeldTab t(g_OpenTabFile(STATE_EFFECT_FILE));
        if (!t.Get() || !m_StateEffects.Load(t.Get())) return 0;
    }
    {
        KHeldTab t(g_OpenTabFile(PLAYER_ACT_FILE));
        if (!t.Get() || !m_PlayerActs.Load(t.Get())) return 0;
    }
    {
        KHeldTab t(g_OpenTabFile(NPC_ACT_FILE));
        if (!t.Get() || !m_NpcActs.Load(t.Get())) return 0;
    }
    if (!m_MenuState.Load()) return 0;
    KHeldIni ini(g_OpenIniFile(INFO_DRAW_FILE));
    if (!ini) return 0;
    ini->GetString("Data", "SelectImageNormal", "", m_szSelectNormal, sizeof(m_szSelectNormal));
    ini->GetString("Data", "SelectImageEnemy", "", m_szSelectEnemy, sizeof(m_szSelectEnemy));
    return g_NpcInfoDraw.Load();
}

// Finds only nodes already loaded and loads nothing. The name must match exactly, including upper
// and lower case.
KNpcResNode* KNpcResList::FindNode(const char* name) const {
    if (!name || !name[0]) return nullptr;
    for (const auto& n : m_Nodes)
        if (std::strcmp(n->m_szName, name) == 0) return n.get();
    return nullptr;
}

KNpcResNode* KNpcResList::GetNode(const char* name) {
    if (!name || !name[0]) return nullptr;
    if (KNpcResNode* n = FindNode(name)) return n;
    auto node = std::make_unique<KNpcResNode>();
    // A failed name is not remembered, so each further request for it searches the tables again.
    if (!node->Load(name, m_PlayerActs, m_NpcActs)) return nullptr;
    // Each node is its own heap object, so pointers given out earlier stay valid as more nodes are
    // added.
    m_Nodes.push_back(std::move(node));
    return m_Nodes.back().get();
}
