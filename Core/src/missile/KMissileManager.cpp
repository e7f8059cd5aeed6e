// The missile table: templates from missile.txt, the free and used indexes,
// creation for a cast, removal, and where missiles plug into the world.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/ManagerTable.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IMissileModule.h"
#include "engine/KTabFile.h"
#include "engine/KTextReader.h"
#include "map/KSubWorld.h"
#include "missile/KMissile.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KSkillCast.h"

// Loads missile templates from a tab file, hands out and takes back entries of the missile table,
// and fills an entry for a cast. Init has to run before Create, because it builds the free stack
// and an empty stack makes Create return 0. After that an index is either on the free stack or in
// the used list, and a used one is also entered in a map region, so creation and removal update
// all of these together. The module object at the end lets the world reach missiles by index.
KMissileManager g_MissileManager;

namespace {

constexpr const char* kMissileTable = "\\settings\\fightskill\\missile.txt";

// The result starts as the default, so the default stands even if the read leaves it untouched.
int Int(ITabFile* t, int row, const char* column, int def) {
    int v = def;
    t->GetInteger(row, column, def, &v, 1);
    return v;
}

// Units to fixed point (<< 10), saturated.
int Fixed(int units) { return static_cast<int>(std::clamp<int64_t>(int64_t{units} * 1024, INT32_MIN, INT32_MAX)); }

// Column names are built from the set and the number: n = 2 reads AnimFile2 for the first set and
// AnimFileB2 for the second.
void ReadAnim(ITabFile* t, int row, int n, bool second, KMissileAnim* a) {
    const char* b = second ? "B" : "";
    char col[40];
    const size_t size = second ? 65 : sizeof a->szFile;
    std::snprintf(col, sizeof col, "AnimFile%s%d", b, n);
    t->GetString(row, col, "", a->szFile, static_cast<unsigned>(size), 1);
    std::snprintf(col, sizeof col, "SndFile%s%d", b, n);
    t->GetString(row, col, "", a->szSound, static_cast<unsigned>(size), 1);
    std::snprintf(col, sizeof col, "OffX%s%d", b, n);
    a->nOffX = Int(t, row, col, 0);
    std::snprintf(col, sizeof col, "OffY%s%d", b, n);
    a->nOffY = Int(t, row, col, 0);
    std::snprintf(col, sizeof col, "IsSpecialOff%s%d", b, n);
    a->nSpecialOff = Int(t, row, col, 0);
    char info[64] = {};
    std::snprintf(col, sizeof col, "AnimFileInfo%s%d", b, n);
    t->GetString(row, col, "", info, sizeof info, 1);
    KImageInfo image{};
    // The sprite is only asked when a file is named and the represent shell exists; otherwise the
    // draw style is 0 and the layout can come from the info column alone.
    const bool known = a->szFile[0] && g_pRepresentShell &&
                       g_pRepresentShell->GetImageInfo(a->szFile, &image, IMAGE_TYPE_SPRITE);
    a->nDrawStyle = known ? image.reserved : 0;
    // The info column wins over the sprite's own data: "16,8,2" means 16 frames in all, 8
    // directions and 2 world frames per sprite frame. With neither source the struct defaults
    // stay.
    if (info[0]) {
        const char* p = info;
        a->nFrames = KVD_StringGetInt(&p, 100);
        KVD_StringSkipSymbol(&p, ',');
        a->nDirs = KVD_StringGetInt(&p, 16);
        KVD_StringSkipSymbol(&p, ',');
        a->nInterval = KVD_StringGetInt(&p, 1);
    } else if (known) {
        a->nFrames = image.frames;
        a->nDirs = image.directions;
        // Milliseconds become world frames at 18 a second, rounded down but at least 1: an
        // interval of 200 gives 3, while 1 counts as 50 ms and ends up as 1.
        const int ms = image.interval == 1 ? 50 : image.interval;
        a->nInterval = std::max(1, ms * 18 / 1000);
    }
}

}  // namespace

// The id in the row, not the row number, picks the template. The entry is emptied before filling,
// so of two rows with one id the later replaces the earlier entirely.
void KMissileManager::LoadTemplate(int row) {
    ITabFile* t = m_Table.Get();
    if (!t || row < 1) return;
    const int id = Int(t, row, "MissileId", -1);
    if (id < 1 || id >= MAX_MISSILE_TEMPLATE) return;
    if (!m_Templates[id]) m_Templates[id] = std::make_unique<KMissileTemplate>();
    KMissileTemplate& m = *m_Templates[id];
    m = KMissileTemplate{};
    m.nMoveKind = Int(t, row, "MoveKind", 0);
    m.nFollowKind = Int(t, row, "FollowKind", 0);
    // Saturates instead of overflowing: 3000000 units would exceed 32 bits after the shift and
    // becomes INT32_MAX.
    m.nHeight = Fixed(Int(t, row, "MissileHeight", 0));
    m.nCollidRange = Int(t, row, "CollidRange", 0);
    m.nDmgRange = Int(t, row, "DmgRange", 0);
    m.nDmgInterval = Int(t, row, "DmgInterval", 0);
    (void)Int(t, row, "RangeType", 0);
    m.nLifeTime = Int(t, row, "LifeTime", 0);
    m.nSpeed = Int(t, row, "Speed", 0);
    m.nZSpeed = Int(t, row, "Zspeed", 0);
    m.nZAcc = Int(t, row, "Zacc", 0);
    m.nColVanish = Int(t, row, "ColVanish", 0);
    m.nCanRepeat = Int(t, row, "CanRepeatDamage", 0);
    m.nAutoExplode = Int(t, row, "AutoExplode", 0);
    m.nCanSlow = Int(t, row, "CanSlow", 0);
    m.nCanColFriend = Int(t, row, "CanColFriend", 0);
    m.nParam[0] = Int(t, row, "Param1", 0);
    m.nParam[1] = Int(t, row, "Param2", 0);
    m.nParam[2] = Int(t, row, "Param3", 0);
    m.nColFollow = Int(t, row, "ColFollowTarget", 0);
    m.nLoopPlay = Int(t, row, "LoopPlay", 0);
    m.nSubLoop = Int(t, row, "SubLoop", 0);
    m.nSubStart = Int(t, row, "SubStart", 0);
    m.nSubStop = Int(t, row, "SubStop", 0);
    m.nMultiShow = Int(t, row, "MultiShow", 0);
    m.nRed = Int(t, row, "RedLum", 255);
    m.nGreen = Int(t, row, "GreenLum", 255);
    m.nBlue = Int(t, row, "BlueLum", 255);
    m.nLightRadius = static_cast<int16_t>(Int(t, row, "LightRadius", 50));
    // Only a missile that does not auto-explode gets this fallback; an auto-exploding one may keep
    // speed 0.
    if (m.nAutoExplode == 0 && m.nSpeed == 0) m.nSpeed = 10;
    for (int set = 0; set < 2; ++set)
        for (int n = 0; n < MISSILE_ANIMS; ++n) ReadAnim(t, row, n + 1, set == 1, &m.anims[set][n]);
    m.bLoaded = true;
}

void KMissileManager::LoadTemplates() { LoadTemplates(g_OpenTabFile(kMissileTable)); }

// Existing templates are emptied in place, not freed, so pointers from Template stay valid over a
// reload although their contents change. A null table leaves all of them empty.
void KMissileManager::LoadTemplates(ITabFile* table) {
    for (std::unique_ptr<KMissileTemplate>& t : m_Templates)
        if (t) *t = KMissileTemplate{};
    m_Table.Reset(table);
    if (!m_Table) return;
    const int rows = m_Table->GetHeight();
    for (int r = 2; r <= rows; ++r) LoadTemplate(r);
}

// Live missiles must leave their regions before the free stack is rebuilt, or an index could be
// used and free at once.
int KMissileManager::Init() {
    RemoveAll();
    m_Free.clear();
    for (int i = MAX_MISSILE - 1; i >= 1; --i) m_Free.push_back(i);
    // A table not made yet is made with every entry free.
    if (g_Missile.IsMade())
        for (int i = 1; i < MAX_MISSILE; ++i) g_Missile[i].m_nIndex = -1;
    LoadTemplates();
    return 1;
}

// The parsed templates stay readable; only the live missiles and the held table go.
int KMissileManager::Release() {
    RemoveAll();
    m_Table.Reset();
    return 1;
}

// The region is resolved before an index is popped, so a failed creation costs no free entry.
int KMissileManager::Create(int subWorld, int x, int y) {
    if (subWorld < 0 || subWorld >= MaxSubWorldCount || m_Free.empty()) return 0;
    KSubWorld& w = SubWorld[subWorld];
    int slot = -1, cx = 0, cy = 0, fx = 0, fy = 0;
    w.MapToRegion(x, y, &slot, &cx, &cy, &fx, &fy);
    KRegion* region = w.Region(slot);
    if (!region) return 0;
    const int i = m_Free.back();
    m_Free.pop_back();
    KMissile& m = g_Missile[i];
    m.Reset();
    m.m_nIndex = i;
    m.m_nSubWorld = subWorld;
    m.m_nRegion = slot;
    m.m_nCellX = cx;
    m.m_nCellY = cy;
    m.m_nOffX = fx;
    m.m_nOffY = fy;
    region->AddMissile(i);
    // Remembering the position in the used list lets Remove find the entry without a search.
    m_UsedPos[i] = static_cast<int>(m_UsedList.size());
    m_UsedList.push_back(i);
    ++m_Used;
    return i;
}

// An index without a used position is ignored, so removing twice cannot push it on the free stack
// twice.
void KMissileManager::Remove(int index) {
    if (index < 1 || index >= MAX_MISSILE || m_UsedPos[index] < 0) return;
    KMissile& m = g_Missile[index];
    if (KRegion* r = m.m_nSubWorld >= 0 && m.m_nSubWorld < MaxSubWorldCount ? SubWorld[m.m_nSubWorld].Region(m.m_nRegion)
                                                                           : nullptr)
        r->RemoveMissile(index);
    m.m_nIndex = index;  // the scene knows it by this index
    m.Reset();
    // The last used index fills the hole: removing 4 from {4, 7, 9} leaves {9, 7}. If the removed
    // index is itself the last, it is written over itself, which is why its position is set to -1
    // only afterwards.
    const int pos = m_UsedPos[index];
    const int last = m_UsedList.back();
    m_UsedList[pos] = last;
    m_UsedPos[last] = pos;
    m_UsedList.pop_back();
    m_UsedPos[index] = -1;
    --m_Used;
    m_Free.push_back(index);
}

void KMissileManager::RemoveAll() {
    while (!m_UsedList.empty()) Remove(m_UsedList.back());
}

// Values are layered: template first, then cast and launcher data, then the skill's non-zero
// overrides. Failure is -1 here, while Create reports it as 0.
int KMissileManager::CreateForCast(const KSkillCastParam& c, int stepX, int stepY) {
    const KFightSkill* s = c.skill;
    if (!s || c.launcher < 1 || c.launcher >= MAX_NPC) return -1;
    const int id = s->GetChildSkillId();
    if (id < 1 || id >= MAX_MISSILE_TEMPLATE) return -1;
    const KNpc& launcher = g_Npc[c.launcher];
    if (launcher.m_nSubWorld < 0) return -1;
    const int i = Create(launcher.m_nSubWorld, c.launchX, c.launchY);
    if (i == 0) return -1;
    KMissile& m = g_Missile[i];
    m.InitFromTemplate(id);
    m.m_nSkillId = c.skillId;
    m.m_nSkillLevel = c.level;
    // Appended skills alone are enough to switch the collide event on.
    m.m_bCollideEvent = s->GetCollidSkillId() > 0 || !s->GetAppendSkills().empty();
    m.m_bVanishEvent = s->GetVanishedSkillId() > 0 || s->GetLevelValue22() > 0;
    m.m_bFlyEvent = s->GetFlySkillId() > 0;
    m.m_nFlyEventTime = s->GetFlyEventTime();
    s->GetRelation(m.m_Relation);
    m.m_nLauncher = c.launcher;
    m.m_dwLauncherId = launcher.m_dwID;
    m.m_nLauncherSubWorld = launcher.m_nSubWorld;
    // Wraps into 0..63 for negative input too: -3 becomes 61 and 70 becomes 6.
    m.m_nDir = ((c.direction % 64) + 64) % 64;
    m.m_nHomingDir = m.m_nDir;
    m.m_nVx = stepX;
    m.m_nVy = stepY;
    m.m_nLaunchX = c.launchX;
    m.m_nLaunchY = c.launchY;
    m.m_nParent = c.parentMissile;
    m.m_nHeelAtParent = s->GetHeelAtParent();
    m.m_nAnchor = s->GetRelativePosType();
    m.m_nStopWhenMove = s->GetStopWhenMove();
    // The id is kept beside the index so that a later occupant of the same character slot can be
    // told from the one aimed at.
    if (c.followNpc >= 1 && c.followNpc < MAX_NPC && g_Npc[c.followNpc].m_nIndex == c.followNpc) {
        m.m_nFollowNpc = c.followNpc;
        m.m_dwFollowId = g_Npc[c.followNpc].m_dwID;
    }
    m.m_nStartFrame = std::max(c.delay, 0);
    // The start delay is added so that waiting does not eat into the flight: lifetime 50 with
    // delay 10 gives 60.
    m.m_nLifeTime = static_cast<int>(std::min<int64_t>(int64_t{m.m_nLifeTime} + m.m_nStartFrame, INT32_MAX));
    if (m.m_nStopWhenMove) launcher.GetMapPos(&m.m_nLauncherX, &m.m_nLauncherY);
    std::fill(std::begin(m.m_HitList), std::end(m.m_HitList), 0);
    m.m_nHitPos = 0;
    m.Start();
    // From here a zero from the skill keeps the template's value. Start has already run, so it saw
    // the values before these overrides.
    if (const int v = s->GetMissileMoveKind()) m.m_nMoveKind = v;
    if (const int v = s->GetMissileSpeed()) m.m_nSpeed = v;
    // Replaces the earlier sum, so the delay is added again: 80 with delay 10 gives 90, whatever
    // the template said.
    if (const int v = s->GetMissileLifeTime())
        m.m_nLifeTime = static_cast<int>(std::min<int64_t>(int64_t{v} + m.m_nStartFrame, INT32_MAX));
    if (const int v = s->GetMissileHeight()) {
        m.m_nHeight = Fixed(v);
        m.m_nHeightUnits = m.m_nHeight >> 10;
    }
    if (const int v = s->GetMissileDamageRange()) m.m_nDmgRange = v;
    if (const int v = s->GetMissileHitCount()) m.m_nHitCount = m.m_nHitBudget = v;
    return i;
}

// ---- the module

namespace {

class KMissileModule final : public IMissileModule {
public:
    // Answers for free entries as well, and gives null only for an index out of range.
    KRegionNode* Node(int i) override { return i >= 1 && i < MAX_MISSILE ? &g_Missile[i].m_Node : nullptr; }
    void Activate(int i) override {
        if (KMissile* m = g_GetMissile(i)) m->Activate();
    }
    void Remove(int i) override { g_MissileManager.Remove(i); }
    // Remove looks up the region through this slot, so it must follow every move between regions.
    void SetRegionSlot(int i, int slot) override {
        if (KMissile* m = g_GetMissile(i)) m->m_nRegion = slot;
    }
    int RegionSlot(int i) override {
        const KMissile* m = g_GetMissile(i);
        return m ? m->m_nRegion : -1;
    }
    int CreateForCast(const KSkillCastParam& c, int vx, int vy) override {
        return g_MissileManager.CreateForCast(c, vx, vy);
    }
    // On false the outputs are left untouched.
    bool GetCastPlace(int i, int* x, int* y, int* dir) override {
        const KMissile* m = g_GetMissile(i);
        if (!m) return false;
        m->GetMapPos(x, y);
        *dir = m->m_nDir;
        return true;
    }
    // The collide event depends only on its flag, not on what the collision check returned.
    void HitAtOnce(int i) override {
        KMissile* m = g_GetMissile(i);
        if (!m) return;
        m->CheckCollision();
        if (m->m_bCollideEvent) m->OnCollideEvent();
        m->Vanish(1);
    }
    void Draw(int i, int x, int y) override {
        if (KMissile* m = g_GetMissile(i)) m->Draw(x, y);
    }
    bool GetDrawInfo(int i, int* x, int* y, int* height, uint32_t* colour, int* radius) override {
        const KMissile* m = g_GetMissile(i);
        if (!m) return false;
        m->GetDrawInfo(x, y, height, colour, radius);
        return true;
    }
};

KMissileModule g_MissileModule;

}  // namespace

// The reset hook returns live missiles to the free stack but keeps the templates, so casts can go
// on without another Init.
void PlugMissiles(KWorldModules& modules) {
    modules.missiles = &g_MissileModule;
    PlugManager(MGR_MISSILE, &g_MissileManager);
    RegisterWorldReset("missiles", [] { g_MissileManager.RemoveAll(); });
}
