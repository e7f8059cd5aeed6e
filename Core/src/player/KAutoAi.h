// Auto-play: the options the auto-play window sets and reads by number, the
// item lists and skills of \settings\autoaicfg.ini, and the behaviour that
// drives the client player's character from the game loop (restoring,
// fighting, following, pick-ups for the pet, town portals, team invitations
// and the route over several maps).  One object; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "core/CoreAutoPlay.h"
#include "item/KItemRows.h"

class KNpc;

struct KAutoRouteEntry {
    int32_t value = 0;
    int32_t x = 0, y = 0;
    int32_t start = 0;
};

class KAutoAi {
public:
    static constexpr int MAX_LIST_ITEMS = 64;  // entries kept of each item list
    enum KItemList { list_life = 1, list_mana = 2, list_portal = 3 };

    // Every option back to its default, the lists emptied.
    void Reset();
    // The part that changes with the map.
    void ResetRuntime();
    // runtimeOnly 1 (a map change): runtime reset, auto-play switched off.
    // 0 (world start): full reset and the settings file; 0 when it cannot
    // be read.
    int LoadConfig(int runtimeOnly);
    // Option 0..59 with a number value; `first` is the second number of
    // option 38 (value 2: the switch, 3: the range), 43 (the item type), 45
    // and 51 (the skill; the value is its box) and 54.  0 except option 52
    // (1 stored, 0 refused) and 59 (the enabled flag).
    int SetOption(int id, int first, int value);
    // The name of the player to follow (null or "" keeps the last one).
    void SetFollowName(const char* name);
    // One point of multi-point training (0..MAX_POINTS-1; others are
    // dropped), taken on the current map.
    void SetMovePoint(int index, int32_t x, int32_t y);
    // The route over several maps; null leaves none.
    void SetRoute(const KAutoRoute* route);
    // Option 0..11 (see the window's queries); 9: whether multi-point
    // training is set (KAutoMoveTarget::IsSet).
    int GetOption(int id) const;
    // The follow name, cut to `size` and terminated; 1 when there is one.
    int GetFollowName(char* buffer, int size) const;

    void SetEnabled(int on);
    void SetSuspended(int on);
    void StartAutoPath(int on);
    void QueueGroupSkills(int first, int second);
    void UseFightSkill();

    // The client player's AI step: Pulse every frame (non-zero: busy), and
    // every 10 frames UpdateFollow, then UpdateFight when it returned 0.
    int Pulse();
    int UpdateFollow();
    int UpdateFight();
    // The player's per-frame step.
    void PlayerTick();
    // After an attack of `npc`.
    void NoteAttack(int npc);
    // The character of slot `npc` went: the fight's memory of the slot
    // (the target it follows, those it gave up, where one got stuck) goes,
    // so a newcomer there starts as a stranger.
    void ForgetNpc(int npc);

    // Items for the pet and the partner control.
    void QueuePickUp(int object, int x, int y);
    void AssignPartnerPickup(KNpc& pet, int everyTick);
    void PushRecentId(uint32_t serverId);
    bool IsBagTooHeavy() const;
    // 1 keep, 0 not wanted.
    int KeepItem(int item) const;

    // Settings read from the file.
    std::vector<KITEM_INDEX> lifeItems, manaItems, portalItems;
    int reviveSkill = 0;
    int auraSkills[4] = {};

    // Options.
    int enabled = 0, suspended = 0;
    int useMedicine = 1, useLifeItem = 1, lifeThreshold = 50, useManaItem = 1, manaThreshold = 20;
    int autoFight = 1, stayNearAnchor = 1, activeRadius = 1024, rangeLimit = 1024;
    int limitAttackRadius = 0, attackRadius = 1000, attackNpcs = 1, attackPlayers = 0;
    int seriesFilter = 0, preferredSeries = 0, rightHandSkill = 0, ignoreBosses = 0;
    int useTownPortal = 0, portalNoLifeItem = 0, portalNoManaItem = 0, portalLife = 0, portalMana = 0;
    int portalFreeCells = 0, portalDurability = 0, autoRevive = 0;
    int createTeam = 0, inviteInterval = 20 * 18, refuseTeam = 0;
    int follow = 0;
    char followName[32] = {};
    int followRange = 150;
    KAutoMoveTarget moveTarget;
    int pickUpFilter = 0, keepFilter = 0, minLevelRequirement = 0, minAttributes = 0;
    std::map<int, int> itemLimits;
    int assist = 1, assistSkills[3] = {};
    int heal = 0, healTeam = 0, healPet = 0, healPercent = 50;
    int combo = 0, comboSkills[4] = {};
    int autoPathOn = 0;
    std::map<int, KAutoRouteEntry> route;
    // The words no behaviour reads, by option id.
    std::map<int, int> plainWords;

    // Runtime state (ResetRuntime clears it).
    int movePoint = 0, lastReachedPoint = 0;
    int assistIndex = 0, comboIndex = 0;
    uint32_t recentIds[10] = {};
    int recentCount = 0;
    int lastAttackX = 0, lastAttackY = 0;
    int stuckTarget = 0, stuckX = 0, stuckY = 0;
    int wait = 0;
    int pulseCounter = 0;
    int slowCounter = 0;
    uint32_t nextSlowFrame = 0;
    int lastLifeUse = 0, lastManaUse = 0;
    // Kept apart from the runtime reset.
    std::deque<int> pickUpQueue;
    std::vector<int> skillQueue;
    struct TargetMemory {
        struct Entry {
            int npc = 0;
            int64_t time = 0;
        } given[2];
        int next = 0;
        int current = 0;
        int lastLife = 0;
        int counter = 0;
    } targets;
    int anchorX = 0, anchorY = 0;

    // Pieces of the behaviour, open for the tests.
    int CheckTarget(int npc);
    int CanAttack(int npc);
    int FindTarget();
    bool IsPathClear(int x, int y) const;
    int UseListItem(int list);
    void RestoreLife(int slow);
    void RestoreMana(int slow);
    void CastHeal();
    void CastAssistSkill();
    void InviteNearby(int counter);
    void CheckBagPortal();
    void CheckDurabilityPortal();
    void StepAway(int npc);
    void RandomStep();
    void MoveAlongPoints();
    void ReturnToAnchor();

private:
    void ShowLine(const char* text) const;
    bool IsRemembered(int npc, int64_t now);
    void ForgetGivenUp();
    void DropTarget();
    bool IsComboActive() const;
    int GetFightSkillId() const;
    void UseTownPortal() { UseListItem(list_portal); }
    void KeepAura(uint32_t tick);
    void CastQueuedSkill(uint32_t tick);
    void CheckRevive(uint32_t tick);
    void RepairEquipment(uint32_t tick);
    void WalkRoute(uint32_t tick);
};

KAutoAi& g_AutoAi();

// The milliseconds clock of the target memory (replaceable by tests).
extern int64_t (*g_AutoAiClock)();
