// The client's own player: the record beside its character (g_Npc) with what
// only a player has.  g_Player holds two entries; entry 1 is the client and
// entry 0 is never used.  Everything runs on the main thread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/KWorldStartup.h"
#include "engine/KNode.h"
#include "player/KPlayerDialog.h"
#include "player/KPlayerPK.h"
#include "player/KPlayerTask.h"
#include "player/KPlayerTitle.h"
#include "world/KSubject.h"

class KPlayer;
struct KStateNode;

// The faction 0..3 of the player.
class KPlayerFaction {
public:
    explicit KPlayerFaction(KPlayer* owner) : m_pOwner(owner) {}
    // 1 when changed: a value above 3 or the current one is refused; the
    // worn items and the default hand skills then follow the new faction.
    int SetFaction(int faction, int unused = 0);
    int GetFaction() const { return m_nFaction; }
    void Reset() { m_nFaction = 0; }

private:
    KPlayer* m_pOwner;
    int m_nFaction = 0;
};

// What the item rooms keep of the current-player sync until the item module
// takes them over: money carried and stored, extension rows and repositories.
// The current-player sync (S2C_SYNC_CURRENT_PLAYER, 49 bytes) as read.
struct KCurrentPlayerSync {
    uint32_t npcId = 0;
    uint16_t baseCapacity = 0;
    uint16_t attributes[4] = {};  // strength, dexterity, vitality, energy
    uint16_t luck = 0;
    uint64_t experience = 0;
    uint8_t characterByte = 0;
    uint8_t extBagRows = 0;
    uint8_t extRepCount = 0;
    uint8_t faction = 0;
    uint16_t value29 = 0, value31 = 0;
    uint32_t money = 0, storedMoney = 0;
    uint32_t word41 = 0, word45 = 0;
};

// The list node of a player entry in a region's player list.
class KPlayerNode : public KNode {
public:
    int m_nIndex = 0;
};

class KPlayer : public virtual KSubject {
public:
    static constexpr int DIALOG_OPTIONS = 50;
    static constexpr int WEAPON_KINDS = 30;
    static constexpr int MIN_LOCK_CODE = 100000;
    static constexpr int MAX_LOCK_CODE = 1000000;

    KPlayer();
    ~KPlayer() override;
    KPlayer(const KPlayer&) = delete;
    KPlayer& operator=(const KPlayer&) = delete;

    // --- life cycle and binding
    void Init(int index);
    void Reset();
    // Binds the entry to its character; false when the character is unknown
    // (the record stays unbound).
    bool OnCurrentPlayerSync(const KCurrentPlayerSync& sync);
    void OnWorldEntered();
    void StampTime();
    void OnLogout(int value);

    // --- per frame and scripts
    void UpdateAutoPath();
    int RunPlayerScriptEvent(const char* table, const char* function, int wantResult, const char* format, ...);
    int CallScriptFunction(uint32_t scriptId, const char* function, int wantResult, const char* format, ...);
    int ExecuteScript(uint32_t scriptId, const char* function, int wantResult, const char* format, va_list args);
    int ExecuteTableScript(uint32_t scriptId, const char* table, const char* function, int wantResult,
                           const char* format, va_list args);
    int GetPlayerIndex() const { return m_nPlayerIndex; }

    // --- requests to the server
    int OnRevive(int choice);
    int RequestInteract(int npcIndex);
    // Cancels (cancel set) or pauses/resumes the state of a state-bar key;
    // 1 when sent.
    int RequestCancelState(uint32_t key, int cancel);
    void SendTickRequest(uint32_t value);
    int SendCommandLine(const char* name, const char* text);
    // Answers a pending request of `kind` (dialogue 0-2, message 3, text
    // input 16, wheel 17) with the 45-byte answer record (KPlayerDialog.h),
    // whose player id and tick count are written here; 1 when sent.
    int SendUiAnswer(uint8_t* record, int kind);
    int SetProtectionLock(int op, int a, int b);
    void AnswerServerCall(uint32_t value);
    void SendRequest60(uint32_t value);
    void SendRequest61(uint32_t value);

    // --- server values
    void OnLockState(int state, int code);
    bool IsLocked() const { return m_nLockState > 0; }
    void SetRestrictionFlags(uint32_t flags) { m_dwRestrictionFlags = flags; }
    void SetCoinBalance(int value) { m_nCoinBalance = value; }
    // Moves the base and the total carrying capacity by a difference (16-bit,
    // never below 0).
    void AddBaseCapacity(int delta);
    void SetStateFlag(int n, bool on);
    bool HasStateFlag(int n) const;
    bool IsOtherNpc(int npcIndex) const { return npcIndex != 0 && npcIndex != m_nIndex; }
    int CheckRequestInterval(bool commit);
    void ResetScriptDialog() { m_nDialogOptions = 0; }
    // Selects a character (0 none) and tells the interface its server id.
    void SetSelectedNpc(int npcIndex);
    void SetResistanceCaps();
    void ResetMoveSpeeds();

    // --- attributes, experience and levels (KPlayerAttrib.cpp)
    // An invested attribute: base += a, current and character values follow.
    int AddStrength(int a);
    int AddDexterity(int a);
    int AddVitality(int a);
    int AddEnergy(int a);
    // The current attribute and the character values it drives (also item
    // and state bonuses); 0 for a = 0.
    int ApplyStrength(int a);
    int ApplyDexterity(int a);
    int ApplyVitality(int a);
    int ApplyEnergy(int a);
    void AddAttributeSum(int a);
    int ResetAttributesToBase();
    // selector 0..3 names the attribute whose base becomes `value`.
    void OnAttributeSync(int selector, uint32_t value, uint16_t remainingPoints);
    void SetNpcSeries(int series);
    int AddLevel(int a, int uncapped);
    // The four increments of strength, dexterity, vitality and energy.
    int OnLevelUp(const uint16_t increments[4]);
    void SetExp(int64_t experience, int64_t change);
    int GetExpPercent(int* out) const;
    void OnLeadershipExp(uint32_t experience);
    void AddCapacity(int a);
    // The hand skills: the player's own choices, else its faction's default.
    void RefreshDefaultSkills();

    // --- input, movement and targeting (KPlayerInput.cpp)
    // Stands the character for an action and stamps the time; 1.
    int StopForAction();
    // 1 while fewer than 37 world frames passed since the action stamp.
    int IsInActionDelay();
    // Walks or runs (by the run mode) 2 x distance map units in a direction 0..63.
    void MoveInDirection(int direction, int distance);
    // Asks to act on a ground object of kind 2 or 10 (not while trading).
    int ActOnObject(int object);
    // The player's character (actor 0) or a pet reached a ground object.
    void FinishObjectAction(int object, int actor);
    bool IsBusy() const;
    int CheckWeaponKind(int required) const;
    int GetWeaponKindBonus() const;
    // Byte n (1..3) of task variable 125..128; 0 for another n.
    int TaskByte(int variable, int n) const;
    int GetTaskByte125(int n) const { return TaskByte(125, n); }
    int GetTaskByte126(int n) const { return TaskByte(126, n); }
    int GetTaskByte127(int n) const { return TaskByte(127, n); }
    int GetTaskByte128(int n) const { return TaskByte(128, n); }
    // A horse worn and the character not sitting.
    bool IsRiding() const;
    // Without a horse the riding look goes (0); else the item list is asked
    // for the wanted state when it differs (1).
    int UpdateRiding(int wanted);
    // Tells the player script's OnSelectNpc about a newly selected character
    // (-1 the one under the cursor; outside 1..255 none).
    void OnSelectNpc(int npcIndex);
    // The character's skill state of a state-bar key (skill id in the high,
    // effect id in the low half), none while unbound.  States without a
    // skill carry no option value and are never handed out.
    const KStateNode* FindStateNode(uint32_t key) const;

    // --- members, in record order
    KPlayerNotice m_cNotice;
    KPlayerFaction m_cFaction;
    KPlayerTask m_cTask;
    KPlayerPK m_cPK;
    KPlayerTitle m_cTitle;
    int m_nStallState = 0;
    int m_MouseDown[2] = {};
    int m_nPeapleIdx = 0;  // NPC under the cursor
    int m_nSelectedNpc = 0;
    int m_nLastScriptNpc = 0;
    uint32_t m_dwID = 0;  // the server's player id
    int m_nObjUnderCursor = 0;
    int m_nTargetObject = 0;
    int m_nPlayerIndex = 0;
    int m_nCoinBalance = 0;
    int m_nRunMode = 1;
    int m_nNextLeadExp = 0;
    int m_nFramesSinceDrag = 5;
    KPlayerNode m_Node;
    int m_nIndex = 0;  // the character's index in g_Npc, 0 = not bound
    int m_nSpare = -1;
    int m_OpenShop[7] = {-1, -1, 0, 0, 100, -1, 0};
    uint16_t m_wRemainPoints = 0;
    uint16_t m_wRemainSkillPoints = 0;
    uint16_t m_BaseAttrib[4] = {};
    uint16_t m_CurAttrib[4] = {};
    int m_nLuck = 0, m_nBaseLuck = 0;
    int64_t m_nExp = 0;
    int64_t m_nNextLevelExp = 48;
    int m_nLeadExp = 0, m_nLeadLevel = 1;
    char m_DialogFunctions[DIALOG_OPTIONS][32] = {};
    int m_nDialogOptions = 0;
    int m_nDialogPending = 0;
    int m_nDialogCall = 0;
    int m_SyncValues[2] = {};
    int m_nRequestStamp = 0;
    int m_nLockState = -1;
    int m_nLockCode = 0;
    int m_nActionStamp = 0;
    int m_nAutoReplyState = 0;
    char m_szAutoReply[512] = {};
    uint32_t m_dwRestrictionFlags = 0;
    uint32_t m_dwStateFlags = 0;
    uint16_t m_wBaseCapacity = 0, m_wCapacity = 0;
    int m_nAttribChangeTotal = 0;
    int m_WeaponBonus[WEAPON_KINDS] = {};
    int m_nTeamId = 0;
    int m_nScriptResult = 0;
    int m_nWorldEnteredTime = 0;
};

extern KPlayer g_Player[MAX_PLAYER];
// The client player's character: the NPC index word of entry 1.
extern int& g_nClientPlayerNpc;

// Time in whole seconds for the player's stamps (the world's tick source).
int g_PlayerSeconds();
