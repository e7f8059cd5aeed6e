// The client's player: its character, its settings at start-up, the id
// written into client packets, the script context, and the shell operations
// that answer for the player.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

// How a title looks on a character: the state effect shown with it and
// its image file ("" none).
struct KTitleLook {
    int effect = 0;
    char image[128] = {};
};

// The client player's own values that magic attributes add to.
enum class KPlayerValue {
    Attribute,     // strength, dexterity, vitality, energy: index 0..3
    RemainPoints,  // attribute points left to spend
    Luck,
    WeaponBonus,   // the physical bonus of weapon kind `index` 0..29
};

class IPlayerModule {
public:
    // The client's character (0 none).
    virtual int ClientNpc() { return 0; }
    virtual void UpdateAutoPath() {}
    // Logging out of the world: the player's state is dropped.
    virtual void LogoutReset() {}
    // The client player's server id, written into every standard client packet.
    virtual uint32_t ServerId() { return 0; }
    // The client character's riding state (1 riding).
    virtual int ClientRiding() { return 0; }
    // The sub-world of a player's character (-1 none).
    virtual int SubWorldIndex(int /*player*/) { return -1; }

    // Start-up and shut-down steps.  LoadSettings answers 0 when loading
    // failed (nothing to load is no failure).
    virtual int LoadSettings() { return 1; }
    virtual void InitPlayers() {}
    virtual void LoadTitleSettings() {}
    virtual void LoadPkParams() {}
    virtual void LoadFactionSettings() {}
    virtual int MaxLevel() { return 0; }
    // The skill ids of a route of a faction (at most `max`); their count.
    virtual int FactionRouteSkills(int /*faction*/, int /*route*/, int32_t* /*ids*/, int /*max*/) { return 0; }
    virtual int IsFactionRouteSkill(int /*faction*/, int /*skillId*/) { return 0; }
    // The character under a screen point that the player may target (mode 4
    // allies, 8 enemies) or, mode 0, the ground object there; 0 none.
    virtual int SearchTargetAtPoint(int /*x*/, int /*y*/, int /*mode*/) { return 0; }

    // What the relation test reads of the player words: whether player
    // character a names b in its duel pair (pair 0) or its challenge pair
    // (pair 1), and the client player's fight-zone task variable.
    virtual int NamesInPair(const KNpc& /*a*/, const KNpc& /*b*/, int /*pair*/) { return 0; }
    virtual int FightZoneValue() { return 0; }
    // Whether the client player's two fight words that show enemy players'
    // life bars are both set.
    virtual int ShowsEnemyLifeBars() { return 0; }
    // The look of a title; false for an unknown title.
    virtual bool GetTitleLook(int /*titleId*/, KTitleLook* /*look*/) { return false; }

    // What the skills read of the client player and add to it: its faction
    // (0 none), a task value, the bonus of a weapon kind (0 outside 0..29)
    // and the skill points left.
    virtual int ClientFaction() { return 0; }
    virtual int ClientTaskValue(uint32_t /*key*/) { return 0; }
    virtual int ClientWeaponBonus(int /*kind*/) { return 0; }
    virtual int ClientSkillPoints() { return 0; }
    // Adds to one of the client player's values (an index out of the
    // value's range adds nothing); the sum is held in the value's range.
    virtual void AddClientValue(KPlayerValue /*value*/, int /*index*/, int32_t /*delta*/) {}

    // What the client character's movement asks of the player.
    virtual int IsOverloaded(KNpc& /*npc*/) { return 0; }  // carried weight at its limit
    virtual int InActionDelay(KNpc& /*npc*/) { return 0; }
    virtual int IsRunMode(KNpc& /*npc*/) { return 0; }
    // What the client character's AI asks of the player: the selected
    // character, talking to a dialogue character, acting on or picking up a
    // ground object (flag 0: the player, 1: its partner).
    virtual void SetSelectedNpc(int /*npc*/) {}
    virtual void RequestInteract(int /*npc*/) {}
    virtual void FinishObjectAction(int /*obj*/, int /*flag*/) {}

    // What the player's items, shops and stall ask of the client player: its
    // protection lock, whether it is busy (trading or at a stall), its stall
    // state (0 none, 1 its own stall open, 2 viewing another's), a task
    // variable, its faction, one of its four current attributes, its index
    // on the server (0: not in the world yet), riding after a horse is put
    // on, the equipment power it carries, an item class script's
    // "CheckUsable" answer for an item and the player script's
    // "OnCheckStall" answer (0 when the call failed), its restriction flags,
    // its team id, its score balance, the words of the shop the server
    // opened (0..6), the server clock's calendar offset (seconds), the shown
    // name of a faction and the name of a title (null: unknown).
    virtual int IsLocked() { return 0; }
    virtual int IsBusy() { return 0; }
    virtual int StallState() { return 0; }
    virtual void SetStallState(int /*state*/) {}
    virtual int CheckStallScript() { return 0; }
    virtual uint32_t RestrictionFlags() { return 0; }
    virtual int TeamId() { return 0; }
    virtual int CoinBalance() { return 0; }
    virtual int OpenShopWord(int /*word*/) { return 0; }
    virtual void SetOpenShopWord(int /*word*/, int /*value*/) {}
    virtual int32_t CalendarOffset() { return 0; }
    virtual int TaskValue(uint32_t /*task*/) { return 0; }
    virtual int Faction() { return 0; }
    virtual int CurrentAttrib(int /*which*/) { return 0; }
    virtual int PlayerIndex() { return 0; }
    virtual int UpdateRiding(int /*wanted*/) { return 0; }
    virtual void AddEquipPower(int /*power*/) {}
    virtual int CheckItemUsable(uint32_t /*classScript*/, int /*item*/) { return 0; }
    virtual const char* FactionShowName(int /*faction*/) { return ""; }
    virtual const char* TitleName(int /*titleId*/) { return nullptr; }

    // Shell operations (core/CoreShellList.inc).
    virtual int64_t GetGlobalRecord(int /*unused*/, int /*list*/, int /*index*/) { return 0; }
    virtual int SetTitle(int /*titleId*/, int /*value*/) { return 0; }

protected:
    ~IPlayerModule() = default;
};
