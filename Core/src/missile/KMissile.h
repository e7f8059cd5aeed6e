// Missiles: the moving part of a skill.  A cast puts one into a region of
// its launcher's map; each world frame it waits for its start frame, flies
// by its move kind in sub-steps, tests the characters it touches, casts its
// fly, collide and vanish event skills, plays its start, flying, vanish and
// hit animations and finally asks its map to remove it.  Damage is the
// server's matter: the client only draws and runs the events.
//
// Live missiles are the fixed table g_Missile[1..499], made when first used
// (its records carry pointers, so an array made before main costs every
// start-up a write into each of its pages); the templates read
// from "\settings\fightskill\missile.txt" are 1..599.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IKManager.h"
#include "core/KLazyTable.h"
#include "core/KWorldStartup.h"  // MAX_MISSILE: live indexes 1..499
#include "engine/KHeld.h"
#include "map/KRegionNode.h"
#include "represent/iRepresentShell.h"

class ITabFile;
class KFightSkill;
class KSceneNode;
struct KSkillCastParam;

constexpr int MAX_MISSILE_TEMPLATE = 600;  // template ids 1..599
constexpr int MISSILE_ANIMS = 4;           // start, flying, vanish, hit
constexpr int MISSILE_HIT_RING = 5;
// A missile's scene kind, and the height above which characters are missed.
constexpr int MISSILE_SCENE_KIND = 9;
constexpr int MISSILE_REACH_HEIGHT = 20;
// Sub-steps of 10 units one frame may take: 3080 units, the height of the
// loaded window of 3 x 3 regions; a faster missile could not be shown.
constexpr int MISSILE_MAX_SUBSTEPS = 308;

enum KMissileAnimId { MANIM_START = 0, MANIM_FLY = 1, MANIM_VANISH = 2, MANIM_HIT = 3 };
enum KMissileState { MSTATE_CREATED = 0, MSTATE_FLYING = 1, MSTATE_VANISHING = 2 };
// Results of one step.
enum KMissileMove { MMOVE_OK = 0, MMOVE_COLLIDED = 1, MMOVE_VANISH = 2 };

// One state animation of a missile.
struct KMissileAnim {
    char szFile[101] = {};   // empty: no sprite
    char szSound[101] = {};  // empty: no sound
    int nFrames = 0;         // over all directions
    int nInterval = 1;       // world frames per sprite frame
    int nDirs = 0;
    int nOffX = 0, nOffY = 0;
    int nSpecialOff = 0;  // effects carry the offsets
    int nDrawStyle = 0;   // 1: the flying sprite is drawn with alpha mode 6
};

// One running effect (start, vanish or hit animation).
struct KSkillSpecialNode {
    int nOffX = 0, nOffY = 0;
    int nX = 0, nY = 0, nHeight = 0;
    int nDirValue = 0;
    int nNpc = 0;  // the character it sits on (hit effects), 0 none
    uint32_t dwNpcId = 0;
    int nAnim = 0;  // index into the missile's animations
    uint32_t uStart = 0, uEnd = 0;
    KDrawImage draw{};
};

// The drawing part of a missile.
class KMissileRes {
public:
    void Clear();  // drops every effect
    // The flying sprite (state 1 only) and the effects alive at `now`.
    void Draw(int state, int x, int y, int height, int dir, int total, int elapsed, uint32_t now);
    // Plays an animation's sound placed around the scene focus; 1 when played.
    int PlaySound(int anim, int x, int y);

    KMissileAnim m_Anim[MISSILE_ANIMS];
    int m_nLoopPlay = 0, m_nSubLoop = 0, m_nSubStart = 0, m_nSubStop = 0;
    std::vector<KSkillSpecialNode> m_Effects;  // in order of creation
    bool m_bVanishing = false;
    KDrawImage m_Draw{};
    bool m_bDrawNamed = false;
    char m_szLastSound[101] = {};

private:
    void DrawEffect(KSkillSpecialNode& node, uint32_t now);
};

// A row of missile.txt.
struct KMissileTemplate {
    int nMoveKind = 0, nFollowKind = 0, nHeight = 0;
    int nCollidRange = 0, nDmgRange = 0, nDmgInterval = 0;
    int nLifeTime = 0, nSpeed = 0, nZSpeed = 0, nZAcc = 0;
    int nColVanish = 0, nCanRepeat = 0, nAutoExplode = 0, nCanSlow = 0, nCanColFriend = 0;
    int nParam[3] = {};
    int nColFollow = 0, nLoopPlay = 0, nSubLoop = 0, nSubStart = 0, nSubStop = 0, nMultiShow = 0;
    int nRed = 255, nGreen = 255, nBlue = 255, nLightRadius = 50;
    KMissileAnim anims[2][MISSILE_ANIMS];  // the A and the B set
    bool bLoaded = false;
};

class KMissile {
public:
    // Back to a free entry (out of the scene, no effects, index -1).
    void Reset();
    int InitFromTemplate(int missileId);
    void Start();
    int Activate();
    void Draw(int screenX, int screenY);
    // Map point, height, colour (0xFFRRGGBB) and light radius.
    void GetDrawInfo(int* x, int* y, int* height, uint32_t* colour, int* radius) const;
    int PlayEffect(int anim, int x, int y, int height, int npc);
    void GetMapPos(int* x, int* y) const;
    void Vanish(int event);
    int CheckCollision();
    void OnCollideEvent();
    void OnFlyEvent();
    void OnVanishEvent();
    bool InUse() const { return m_nIndex > 0; }

    KRegionNode m_Node;
    int m_nIndex = 0;
    int m_nState = MSTATE_CREATED;
    // place
    int m_nSubWorld = 0, m_nRegion = -1, m_nCellX = 0, m_nCellY = 0;
    int m_nOffX = 0, m_nOffY = 0;  // << 10
    int m_nLaunchX = 0, m_nLaunchY = 0;
    int m_nAnchor = 0;
    int64_t m_nAccX = 0, m_nAccY = 0;
    // owner
    int m_nLauncher = 0;
    uint32_t m_dwLauncherId = 0;
    int m_nLauncherSubWorld = 0;
    int m_nSkillId = 0, m_nSkillLevel = 0;
    int m_nParent = 0;
    int m_nFollowNpc = 0;
    uint32_t m_dwFollowId = 0;
    int m_nLauncherX = 0, m_nLauncherY = 0;
    // flight
    int m_nMoveKind = 0, m_nSpeed = 0, m_nLifeTime = 0, m_nStartFrame = 0, m_nAge = 0, m_nVanishFrame = 0;
    int m_nHeight = 0, m_nHeightUnits = 0, m_nZSpeed = 0, m_nZAcc = 0;
    int m_nDir = 0;
    int m_nVx = 0, m_nVy = 0;
    int m_nAngle = 0;
    int m_nParam[3] = {};
    int m_nAimX = 0, m_nAimY = 0, m_nHomingDir = 0;
    int m_nTurnFrame = 0, m_bTurned = 0;
    int m_nStopWhenMove = 0, m_nHeelAtParent = 0, m_nAutoExplode = 0;
    // collision
    int32_t m_Relation[3] = {};
    int m_nCollidRange = 0, m_nDmgRange = 0, m_nDmgInterval = 0;
    uint32_t m_uNextDamage = 0;
    int m_nHitCount = 0, m_nHitBudget = 0;
    int m_HitList[MISSILE_HIT_RING] = {};
    int m_nHitPos = 0;
    int m_nColVanish = 0, m_nCanRepeat = 0, m_nColFollow = 0;
    // events
    int m_bCollideEvent = 0, m_bVanishEvent = 0, m_bFlyEvent = 0, m_nFlyEventTime = 0;
    // light
    int m_nRed = 255, m_nGreen = 255, m_nBlue = 255, m_nLightRadius = 50;
    int m_nMultiShow = 0;
    KMissileRes m_Res;
    KSceneNode* m_pSceneNode = nullptr;
    bool m_bRemovePosted = false;  // the removal message is on its way

    // The steps of the flight (public for the tests).
    bool LauncherHasSkill() const;
    uint32_t Now() const;
    int Prepare();
    void FlyStep();
    int Move(int step, bool test);
    int MoveBy(int64_t dx, int64_t dy);
    int TestCollisionInFlight();
    int DamageArea(int region, int cx, int cy, int range);
    void OnCollide();
    void OnLifeEnd();
    void PostRemove();

private:
    bool IsLauncherGone() const;
    bool LauncherStill() const;
    bool NpcValid(int npc, uint32_t id) const;
    bool CanHit(int npc) const;
    bool SetPlace(int x, int y);  // re-maps; reports a region change
    bool AnchorPos(int* x, int* y) const;
    void ReportRegion(int before);
    void UpdateHeight();
    void PlayAtSelf(int anim);
    // Casts the event skill `which` names at the level's event level from
    // this missile; the missile's skill, null when the launcher lost it.
    const KFightSkill* CastEvent(int (KFightSkill::*which)() const);
};

class KMissileManager : public IKManager {
public:
    const char* GetName() override { return "Missile"; }
    int Init() override;
    int Release() override;

    // A free entry placed at a map point of a sub-world; 0 when the table is
    // full, the sub-world is negative or the point lies in no loaded region.
    int Create(int subWorld, int x, int y);
    void Remove(int index);
    void RemoveAll();
    // A missile for one unit of a cast; -1 when none was made.
    int CreateForCast(const KSkillCastParam& cast, int stepX, int stepY);
    // Reads the template table (each row's MissileId names its template);
    // the second form reads an opened table and holds it from here.
    void LoadTemplates();
    void LoadTemplates(ITabFile* table);
    // A template no table row named is the empty one.
    const KMissileTemplate* Template(int id) const {
        static const KMissileTemplate kEmpty{};
        if (id < 1 || id >= MAX_MISSILE_TEMPLATE) return nullptr;
        return m_Templates[id] ? m_Templates[id].get() : &kEmpty;
    }
    int UsedCount() const { return static_cast<int>(m_Used); }
    // The used indexes (in no order).
    const std::vector<int>& Used() const { return m_UsedList; }

private:
    void LoadTemplate(int row);

    KHeldTab m_Table;
    // Made for the ids a table row names (most of the 600 never are); a
    // later read empties them again before filling.
    std::unique_ptr<KMissileTemplate> m_Templates[MAX_MISSILE_TEMPLATE];
    std::vector<int> m_Free;      // stack of free indexes, 1 on top
    std::vector<int> m_UsedList;  // used indexes
    std::vector<int> m_UsedPos = std::vector<int>(MAX_MISSILE, -1);
    size_t m_Used = 0;
};

extern KLazyTable<KMissile, MAX_MISSILE> g_Missile;
extern KMissileManager g_MissileManager;

// The entry of a live index, null outside 1..499 or for a free entry.
KMissile* g_GetMissile(int index);
// The sprite direction of a 64-direction value for a sprite of `dirs`
// directions (dirs in 1..64; 0 outside).
int g_MissileSpriteDir(int dir, int dirs);
// The flying sprite's frame within a direction, -1 when it is not drawn.
int g_MissileFlyFrame(const KMissileRes& res, int frames, int elapsed, int total);
// Pan and volume (hundredths of a decibel) of a sound (dx, dy) units from
// the scene focus at a sound-effect volume setting of 0..100.
void g_MissileSoundPlace(int64_t dx, int64_t dy, int setting, int* pan, int* volume);
