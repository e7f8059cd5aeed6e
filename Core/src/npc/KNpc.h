// One character of the world: monsters, dialogue NPCs, other players, the
// client's own character and the summoned pets.  The records live in the
// fixed table g_Npc[256]; index 0 is never used and means none.
//
// Values the server sends that index tables (kind, camp, series, direction,
// doing, template) go through one setter each, which checks the range where
// the value is stored.  Attribute totals are kept incrementally: every bonus
// source adds its deltas through the adders and later removes the same ones;
// only RestoreAfterRevive rebuilds totals from the bases.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/KLazyTable.h"
#include "core/KMagicAttribRecord.h"
#include "npc/KNpcAI.h"
#include "npc/KNpcDefs.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcRes.h"

class KNpcTemplate;

// {base, percent, total}: attack rating, defence, extra defence.
struct KNpcValue {
    int32_t base = 0;
    int32_t percent = 0;
    int32_t total = 0;
};

// Walk and run speed: {base, a word, percent, flat in tenths, total}.
struct KNpcSpeed {
    int32_t base = 0;
    int32_t second = 0;
    int32_t percent = 0;
    int32_t flat = 0;
    int32_t total = 0;
};

// {base, total}: attack speed, cast speed.
struct KNpcPair {
    int32_t base = 0;
    int32_t total = 0;
};

// One damage kind: physics, fire, cold, lighting, poison, earth, a seventh
// kind and the return resistance.
struct KNpcDamageKind {
    int32_t damage = 0;
    int32_t magic = 0;
    int32_t resBase = 0;
    int32_t res = 0;
    int32_t resMaxBase = 0;
    int32_t resMax = 0;
    int32_t ignoreRes = 0;
    int32_t last = 100;
};
constexpr int NPC_DAMAGE_KINDS = 8;

// One special state of a character (hurt, slowall, slowrun, confuse, hide,
// shield): its remaining ticks (0 off), the time and rate bonuses the damage
// sheet reads for the state's attacks, and the time the server gave.
struct KSpecialState {
    int32_t value = 0;
    int32_t timeBonus = 0;
    int32_t rateBonus = 0;
    int32_t time = 0;
};

// The look block: mode, change active, two values, look template, then two
// sets of five body parts {resource value, colour}.
struct KNpcLook {
    int32_t mode = 0;
    int32_t changeActive = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t lookTemplate = 0;
    int32_t parts[2][5][2] = {};
};
static_assert(sizeof(KNpcLook) == 25 * 4);

// A skill state kept on the character: permanent with time -1.  A state
// added with its attribute list carries them while it is not paused.
struct KStateNode {
    int32_t skillId = 0;
    int32_t level = 0;
    int32_t time = 0;
    int32_t effectId = 0;
    int32_t paused = 0;
    int32_t endValue = 0;
    int32_t protect = 0;  // kept through the death and revival clean-ups
    int32_t valueB = 0, valueC = 0;
    int32_t option = 0;  // the 4-bit option value of the state's sync
    int32_t caster = 0;
    std::vector<KMagicAttrib> attribs;
};

// A graphic state effect shown on the character: permanent with time -1.
// Among effects that tint the body the highest priority wins.
struct KStateGraphicsNode {
    int32_t effectId = 0;
    int32_t priority = 0;
    int32_t time = 0;
    int32_t value = 0;
    int32_t paused = 0;
};

// The pending command.
struct KNpcCommandRec {
    int32_t id = 0;
    int32_t a = 0, b = 0, c = 0;
};

// Elite template holder: owner index and current elite template id.
struct KNpcGoldHolder {
    int32_t owner = 0;
    int32_t id = 0;
};

// A timed slot {a word, value, a word, remaining ticks}: poison, life potion,
// mana potion.
struct KNpcTimedSlot {
    int32_t word = 0;
    int32_t value = 0;
    int32_t word2 = 0;
    int32_t ticks = 0;
};

class KNpc {
public:
    static constexpr int NAME_SIZE = 32;
    static constexpr int WAYPOINTS = 16;
    static constexpr int SPECIAL_STATES = 6;

    KNpc();
    ~KNpc();
    KNpc(const KNpc&) = delete;
    KNpc& operator=(const KNpc&) = delete;

    // --- life cycle
    void Init();
    void Reset();
    int Load(int templateId, int level, int series);
    int LoadTemplate(int templateId, int level, int series);
    void RestoreAfterRevive();
    void ResetTempValues();

    // --- setters for what the server and the settings give (range-checked)
    // Kind 0..6 (else 0).
    void SetKind(int kind);
    // Series 0..5 (else 0).
    void SetSeries(int series);
    // Level 1..255 (clamped).
    void SetLevel(int level);
    // Camps 0..9 (else 0).
    void SetCamp(int camp);
    void SetCurrentCamp(int camp);
    // Direction 0..63 (else unchanged, 0 returned).
    int SetDirection(int dir);
    // Doing: one of KNpcActState (else refused, 0 returned).
    int SetActState(int doing);
    void SetFightMode(int mode);
    void SetName(const char* name);
    void SetDisplayName(const char* name);
    void SetTitleText(const char* text);
    void SetLife(int current, int maximum);
    void SetMana(int current, int maximum);
    void SetSyncFlags(uint32_t flags);
    void SetProtected(int value) { m_nProtected = value & 0xFF; }
    void SetRideLook(int value) { m_nRideLook = value; }
    void SetMenuState(int state, const char* text, int length);
    void SetPkMode(int mode);
    void SetTemplateId(int templateId);
    void SetLastSync(uint32_t frame) { m_uLastSync = frame; }
    // Places the character at a map point (see the movement rules).
    int SetPosition(int x, int y);

    // --- attributes
    int AddMaxLife(int base, int percent, int flat);
    int AddMaxMana(int base, int percent, int flat);
    int AddAttackRating(int base, int percent, int flat);
    int AddDefense(int base, int percent, int flat);
    int AddExDefence(int base, int percent, int flat);
    int AddWalkSpeed(int base, int percent, int flat);
    int AddRunSpeed(int base, int percent, int flat);
    int AddMagicDeadlyStrike(int series, int value);
    int AddMagicDeadlyStrikeRes(int index, int value);
    int AddDeadlyStrikeReduction(int index, int value);
    int GetAttackRating() const { return m_AttackRating.total; }
    int GetDeadlyStrike() const { return m_nDeadlyStrike; }
    int GetSeriesDeadlyStrike(int index) const;
    int GetDeadlyStrikeReduction(int index) const;
    int GetLifePercent() const;
    int IsTransformed() const { return m_nTransformed; }
    // The menu state the resource shows (0 none, 1 and 2 recruiting, ...).
    int GetResKind() const { return m_Res.GetMenuState(); }
    int GetPlayerIndex() const { return m_nKind == kind_player ? m_nPlayerIndex : 0; }
    bool IsClientPlayer() const;
    bool IsDead() const { return m_nDoing == do_death || m_nDoing == do_revive; }
    bool CanAct() const { return m_nBlocking == 0 && m_nTradeLock == 0; }
    bool IsBlocked() const;
    bool IsNewbieProtected() const { return m_nKind == kind_player && (m_nLevel < 20 || m_nCamp == 0); }
    int GetHeadHeight() const;
    // Asks the memory for the lines of the record that drawing the
    // character reads (a hint: nothing changes).  Stage 0: the record's
    // drawn start and its resource's head; stage 1, once stage 0 has had
    // time to arrive: the resource's animations in use.
    void PrefetchDrawing(int stage) const;
    // The same for a tick's activation: the drawn start, the resource's
    // head and the words of the states, the sync, the commands and the
    // walk (destination, speeds, way points).
    void PrefetchActivation() const;
    int CheckCost(int kind, int amount, int checkOnly);
    int SetActiveSkill(int skillId);
    int SetAuraSkill(int skillId);
    int SetEquipItem(int place, int value1, int value2);
    int ChangeFeature(const KNpcLook& look, int changeKind);

    // Elite template (speed bonuses on the four speed totals).
    void SetGoldTemplate(int id);
    int GetGoldTemplate() const { return m_Gold.id; }

    // --- commands and the per-tick step
    void SendCommand(int id, int a = 0, int b = 0, int c = 0);
    void Activate();
    void ExecuteCommand(int mayStart);
    void ProcessDoing();
    int ProcessStates();
    void OnServerCommand(int command, int a, int b, int c, int d);
    int PostRemoveMessage();
    int AdvanceFrame();
    bool IsFramePercent(int p) const;

    void DoStand();
    void DoWalk();
    void DoRun();
    void DoSit();
    void DoAttack(int action);
    void DoCast(int action);
    void UseSkill(int x, int y);
    int DoSkill(int skillId, int x, int y);
    void DoSpecialMagic();
    int DoRush(int x, int y);
    void DoChildSkillCast();
    int DoFlash();
    void DoHurt(int frames, int dx, int dy);
    void DoDeath();
    void DoDead();
    void EndSkill();
    void Revive();
    // Forgets the fight: the attack target, the AI's character and object
    // targets and a queued command (a fall or a revive ends what was doing).
    void DropFight();

    // --- skill states and state effects (the countdown; attributes are
    // applied by the skill code)
    void AddSkillState(int skillId, int level, int time, int effectId);
    // Skills 1..1999 only; with the attributes the state carries.
    void RemoveSkillState(int skillId);
    // Frees every skill state and state effect, attributes untouched.
    void ClearSkillStates();
    // Adds the effect or updates the present one.
    void SetStateEffect(int effectId, int time, int value, int priority);
    // An effect that effectively never ends, above the usual priorities.
    void AddStateEffect(int effectId) { SetStateEffect(effectId, INT32_MAX, -1, 100); }

    // --- attribute lists and states that carry them (KNpcSkillStates.cpp)
    // Puts an attribute on (remove 0) or takes it off (1); the caster is
    // known only for 1..255.
    void ApplyAttrib(int caster, int skillId, const KMagicAttrib& attrib, int remove);
    void ApplyAttribList(int caster, int skillId, const std::vector<KMagicAttrib>& list, int remove);
    // An item's attribute (id above 0) put on or taken off with the NPC as
    // its own caster; with the check, a transformed body whose transform
    // flags have bit 1 or 2 set takes nothing.
    void ApplyItemAttribs(const KMagicAttrib& attrib, int checkTransform);
    void RemoveItemAttribs(const KMagicAttrib& attrib, int checkTransform);
    // A state carrying an attribute list: 0 for an unknown skill or an empty
    // list.  A lower level leaves a present state alone unless forced; the
    // same level renews it (and pauses or resumes it); time 0 ends it.
    int AddSkillState(int caster, int skillId, int level, const std::vector<KMagicAttrib>& list, int time, int force,
                      int valueA, int valueB, int valueC, int endValue, int paused);
    // Takes a state's own attributes off unless it is paused.
    void TakeOffState(const KStateNode& state);
    // Removes the states a kind mask selects (-1 all, with invert none; 0
    // all, with invert those of a non-zero kind; else those whose kind
    // shares a bit with it, with invert those sharing none), and states of
    // skills that no longer exist.  Permanent states stay unless included,
    // states marked by value c 1 when asked to keep them, protected ones
    // when asked (their ids then go to `kept`).  1 when any went.
    int RemoveStates(int includePermanent, int keepMarked, int kindMask, int invert, int keepProtected,
                     std::vector<int>* kept);
    // Into another template (its id, level; 0 the NPC's own level) or, with
    // template 0 or below, back; what changes follows the transform flags.
    // 0 when the template does not exist.
    int Transform(int templateId, int level);
    int GetSkillStateInfo(int skillId, int* level, int* protect, int* time, int* valueC, int* paused) const;
    bool HasStateEffect(int effectId) const;
    // Effect id -> priority of what the body shows: the state effects, then
    // the effects of the running skill states with their skill's priority.
    std::map<int, int> DrawnEffects() const;
    void RemoveStateEffect(int effectId) { m_StateEffects.erase(effectId); }

    // --- movement
    void GetMapPos(int* x, int* y) const;
    void TurnToNpc(int index);
    int GetOffsetTo(const KNpc& other, int* dx, int* dy) const;
    int64_t GetSquareDistance(const KNpc& other) const;
    int GetDistanceTo(const KNpc& other) const;
    // The client character's own moves: sent to the server and queued.
    void MoveTo(int x, int y, int mode);
    void MoveToNpc(int index, int mode);
    void SitDown(int sit);
    void WalkTo(int x, int y, int append);
    void RunTo(int x, int y, int append);
    void JumpTo(int x, int y);
    int DoJumpTo(int x, int y, int range);
    int GetReachablePoint(int* x, int* y, int* distance, int step, int passJumpable) const;
    int MoveDirect(int x, int y);
    void MoveFine(int dx, int dy);
    void MoveStep(int speed);
    void RushStep(int speed);
    void AddWayPoint(int x, int y);
    int NextWayPoint(int* x, int* y);
    void ClearWayPoints();
    // Takes the character off the map (off its region's list, cell released).
    void LeaveMap();
    // Marks or frees the character's cell in its region (client-only
    // characters hold none).
    void TakeCell();
    void ReleaseCell();
    bool IsOnMap() const { return m_nRegion >= 0; }

    // --- drawing: what the scene calls for each visible character
    void Draw(int x, int y, int displayClass, int flags);

    // --- overhead display: name block, life bar, chat bubble, flying texts
    // at the screen point of the head (x, y) and height z.
    void DrawName(int x, int y, int z, int selected);
    void DrawLifeBar(int x, int y, int z, int selected);
    // What the character says, in a bubble over its head: noted here and
    // placed and drawn by g_DrawOverheads once the frame's names are
    // known.  The top of its box (z when nothing is said).
    int DrawChatText(int x, int y, int z);
    void DrawFlyChars(int x, int y, int z);
    // A flying number or text of a kind 1..7; 0 when nothing was added.
    int AddFlyChar(int kind, int value);
    // What the character said: shown 15 seconds, 4 lines of 24 characters;
    // a line with a link markup or beginning with a tab is not shown.
    void SetChatText(const char* text, int length);
    void SetHeadText(const char* text, int time);
    // Shows a title (0 = none): its state effect and, when it has one, its
    // animated image in place of the title text.
    void SetTitle(int titleId);
    // Plays an instant special effect (0..19 of the settings) over the
    // character once; an unknown or empty one plays nothing.
    void PlayInstantSpecial(int id);
    // The client character's trade and stall state messages; every
    // character's menu state with its text.
    void OnTradeState(int state, const char* text, int length);
    // The state effects the server shows on the character (0 = none).
    void SyncStateEffects(const int ids[6]);
    void SetRelationIds(int first, uint32_t second) {
        m_nRelationId1 = first;
        m_uRelationId2 = second;
    }

    // ---------------------------------------------------------------- data
    // What every frame reads of each character (drawing, names, life bar,
    // picking, the scene's filters) lies together at the start.
    uint32_t m_dwID = 0;
    int m_nIndex = 0;
    int m_nLevel = 0;
    int m_nKind = 0;
    int m_nSeries = 0;
    int m_nHeight = 0;
    int m_nDoing = do_stand;
    int m_nFrames = 0;
    int m_nFrame = 0;
    int m_nRegion = -1;
    int m_nCellX = 0, m_nCellY = 0;
    // The region's id (beside its slot and the cell) and the team
    // membership: the little map's dots read them with the kind for every
    // character of every frame.
    int m_nRegionId = 0;
    int m_nTeamMember = 0;
    int m_nFineX = 0, m_nFineY = 0;
    int m_nDir = 0;
    // Life {base max, percent, max, current}; mana {base max, percent,
    // current, max} further on.
    int m_nLifeBase = 0, m_nLifePercent = 0, m_nLifeMax = 0, m_nLife = 0;
    int m_nClientOnly = 0;
    int m_nCurrentCamp = 0;
    int m_nRideLook = 0;
    int m_nNameInfo = 0;
    int m_nBloodType = 0;
    int m_nNameColor = -1;
    uint32_t m_dwPlayerId = 0;
    int m_nChatLength = 0;
    KNpcGoldHolder m_Gold;
    // Flying texts, oldest first.
    std::list<KNpcInfoDraw::KFlyChar> m_FlyChars;
    std::map<int, KStateGraphicsNode> m_StateEffects;
    char m_szName[NAME_SIZE] = {};
    char m_szDisplayName[NAME_SIZE] = {};
    char m_szNameTag[32] = {};
    char m_szBracketTag[32] = {};
    char m_szTitle[128] = {};
    // The title shown (SetTitle) and its image: frames, interval (ms),
    // width and height as the shell read them; no image when invalid.
    uint16_t m_wTitleId = 0;
    int m_nTitleFrames = 0, m_nTitleInterval = 0, m_nTitleWidth = 0, m_nTitleHeight = 0;
    KNpcInfoImage m_TitleImage;
    // The rest.
    int m_nTemplateId = 0;
    int m_nFemale = 0;
    KNpcLook m_Look;
    int m_nLookSerial = 0;
    int m_nCorpseIdx = 0;
    std::map<int, KNpcLook> m_EquipLooks;
    int m_nNewbieSupport = 0;
    KNpcTimedSlot m_Timed[3];
    int m_nCamp = 0;
    int m_nActiveSkill = 0;
    int m_nAuraSkill = 0;
    std::map<int, KStateNode> m_SkillStates;
    int m_nSubWorld = 0;
    int m_nDestX = 0, m_nDestY = 0;
    int m_nHomeX = 0, m_nHomeY = 0;
    int m_nLifeReplenishBase = 0, m_nLifeReplenish = 0, m_nLifeReplenishPercent = 100;
    int m_nManaBase = 0, m_nManaPercent = 0, m_nMana = 0, m_nManaMax = 0;
    int m_nManaReplenishBase = 0, m_nManaReplenish = 0;
    int m_WeaponDamage[8] = {};
    int m_PoisonDamage[4] = {};
    int m_PoisonMagic[4] = {};
    KNpcValue m_AttackRating, m_Defence, m_ExDefence;
    KNpcSpeed m_WalkSpeed, m_RunSpeed;
    int m_nRushLength = 32;
    int m_Jump[3] = {12, 12, 40};
    KNpcPair m_AttackSpeed, m_CastSpeed;
    int m_nAttackRange = 30;
    int m_BasePair[2] = {};
    int m_DamageReturn[14] = {};
    int m_nDeadlyStrike = 0;
    int m_DeadlyStrikeWords[3] = {};
    int m_MagicDeadlyStrike[NPC_SERIES_NUM] = {};
    int m_MagicDeadlyStrikeRes[NPC_SERIES_NUM] = {};
    int m_nMagicDeadlyStrikeEnhance = 0;
    int m_DeadlyStrikeReduction[NPC_SERIES_NUM] = {};
    int m_Reductions[5] = {};
    int m_nSeeHidden = 0;
    int m_Enhance[6] = {};
    int m_nMinDamage = 0, m_nMaxDamage = 0;
    int m_PhysicsDamage[5] = {};
    int m_nStrengthDamage = 0, m_nStrength = 0;  // a player's strength and the damage it gives
    int m_nBlocking = 0;
    int m_nCastWait = 0;
    int m_nItemUseBlock = 0;  // above 0: no item may be used (the third value of locked_state)
    int m_nJumpLock = 0;
    int m_nCastX = 0, m_nCastY = 0;
    int m_nRushBonus = 0, m_nRushState = 0;
    int m_nRushCounter = 0;
    int m_nFightMode = 0;
    uint32_t m_dwActionScriptId = 0;  // the script that receives the dialogue answers
    void* m_pPartnerCtrl = nullptr;
    int m_nAttackTarget = 0;
    int m_nFollowTarget = 0;  // the player character the client follows (0 none)
    // Way-point ring.
    int m_WayX[WAYPOINTS] = {}, m_WayY[WAYPOINTS] = {};
    int m_nWayRead = -1, m_nWayWrite = -1;
    int m_nWayArrival = 0;
    int m_SkillReflect[3] = {};
    uint32_t m_uSpecialMask = 0;
    KSpecialState m_Special[SPECIAL_STATES];
    KNpcDamageKind m_DamageKinds[NPC_DAMAGE_KINDS];
    int m_nHide = 0;
    int m_nChildCounter = 0;
    int m_nTransformed = 0;
    int m_nPendingTransform = 0;
    int m_nTransformFlags = 0;
    int m_nIgnoreExDefence = 0;
    int m_nHideAll = 0;
    int m_nDamageInflate = 0, m_nDamageDeflate = 0;
    int m_nSkillCostPool = 0;
    uint32_t m_uLastSync = 0;
    int m_nChangeCounter = 0;
    int m_nSceneWord1 = 0, m_nSceneWord2 = -1;
    int m_nResAction = act_stand;
    char m_szChat[512] = {};
    int m_nChatLines = 0;
    int m_nChatWidest = 0;
    int m_nRelationId1 = 0;
    uint32_t m_uRelationId2 = 0;
    uint32_t m_uChatStart = 0;
    uint32_t m_uHeadTextStart = 0;
    uint32_t m_uHeadTextTime = 20000;
    int m_nMenuState = 0;
    KNpcRes m_Res;
    KNpcAI m_AI{this};
    int m_nAlpha = 255;
    int m_nMapX = 0, m_nMapY = 0;
    int m_nGuildFlag = 0;
    uint32_t m_dwGuildId = 0;
    int m_nStall = 0;
    int m_nPkMode = 0;
    int m_nStatusFlag = 0;
    int m_PlayerValues[4] = {};
    int m_nPendingSkill = 0;
    int m_PendingLevel[2] = {};
    uint32_t m_uLastActivate = 0xFFFFFFFFu;
    uint32_t m_uAge = 0;
    int m_nPlayerIndex = 0;
    // Frame counts: death, stand, hurt, attack, cast, walk, run, second
    // stand, a word, sit, a word.
    int m_nDeathFrames = 0, m_nStandFrames = 0, m_nHurtFrames = 0, m_nAttackFrames = 0, m_nCastFrames = 0;
    int m_nWalkFrames = 0, m_nRunFrames = 0, m_nStand1Frames = 0, m_nFrameWord1 = 100, m_nSitFrames = 0,
        m_nFrameWord2 = 40;
    int m_nJumpFrames = 0, m_nJumpDir = 0;
    KNpcCommandRec m_Command;
    int m_nReady = 1;
    int m_nAlive = 1;
    int m_nAutoTarget = 0;
    int m_nLastAttacker = 0;  // the character that hit this one last (0 none)
    int m_nBossMark = 0;      // auto-play passes by a boss when told to
    int m_nProtected = 0;
    uint32_t m_uSyncFlags = 0;
    int m_nRemovePosted = 0;
    int m_nDrawDir = 0;
    int m_nTradeLock = 0;
    int m_nTeamValue = 0;
    // Extra speed of the current walk or run (0: none).
    int m_nSpeedOverride = 0;
    // Move vector of a hurt.
    int m_nHurtDX = 0, m_nHurtDY = 0;
    // The step finder.
    struct PathStep {
        int destX = 0, destY = 0;
        int count = 0;
        int word30 = 30;
        int detour = 0;
        int side = 0;
        int last = 0;
    } m_Path;

private:
    int StepDirection(int px, int py, int qx, int qy, int d);
    bool IsFreeAt(int dx, int dy) const;
    void CheckChangeCounter();
    void EndRush();
    int SkillLevel(int skillId);
    int SkillValue(int skillId, int what, int arg = 0);
    int CastChildSkill(int x, int y);
    void ArriveOrStand();
};

// The table of characters; index 0 is never used.
// Made when first used (core/KLazyTable.h).
extern KLazyTable<KNpc, MAX_NPC> g_Npc;

// The record for 1..255, else null.
KNpc* g_GetNpc(int index);

// A slot's character goes (it falls, leaves the map or the set) or the slot
// is handed to a newcomer: every aim at the slot lets go of it, so that the
// next character there inherits nobody's target.  The characters' own aims
// (attack, AI and follow targets, a queued cast at it) are dropped here; the
// layers above add what they hold by index (the player's selection, the
// auto-play's memory, a pending cast) with g_AddNpcAimHolder, once each.
using KNpcAimHolder = void (*)(int index);
void g_AddNpcAimHolder(KNpcAimHolder forget);
void g_ForgetNpcAims(int index);

// What the scene calls to draw a character at its map position (display
// class from its kind) and an afterimage slot of it; 0 for an index that is
// not in use or off the map.
int g_DrawNpc(int index);
void g_DrawNpcAfterimage(int index, int slot);

// Cell distances of two characters (x: * 16 per region, y: * 32);
// 2147483647 when either is off the map.
int g_GetNpcCellDistanceX(int a, int b);
int g_GetNpcCellDistanceY(int a, int b);
// Distance of the two cells' origins in map units; -1 on failure.
int g_GetNpcDistance(int a, int b);
int g_GetNpcDistanceFine(int a, int b);
// Squared distance with fine offsets (64 bits); -1 on failure.
int64_t g_GetNpcSquareDistance(int a, int b);
