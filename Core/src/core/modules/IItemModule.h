// The items: their start-up tables and the shell's item operations.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IItemModule {
public:
    virtual void FillMoveTable() {}

    // Shell operations (core/CoreShellList.inc).
    virtual int ItemOperation(int /*kind*/, KUiObjectDesc* /*object*/, int /*param*/) { return 0; }
    virtual int SetItemDropLock(int /*locked*/) { return 0; }
    virtual int DropItemAt(int /*a*/, int /*b*/, int /*c*/) { return 0; }

    // What the skills ask of the client player's weapon.  The weapon kind
    // of the equipped weapon (0 none).
    virtual int EquippedWeaponKind() { return 0; }
    // The equipped weapon suits a skill's weapon limit (default: yes).
    virtual int CheckWeaponKind(int /*weaponLimit*/) { return 1; }
    // Durability of the item in the weapon cell (default: not worn out).
    virtual int WeaponDurability() { return 1; }
    // Asks to move a suitable weapon from the bag into the weapon cell; 1
    // when the move was accepted (default: none).
    virtual int AutoExchangeWeapon(int /*weaponLimit*/) { return 0; }
    // Tells the server the hand skill chosen (hand 1 left).
    virtual void SendActiveSkill(int /*hand*/) {}

    // What an item's tooltip asks of the client player's worn equipment:
    // whether the player meets a requirement {type, value} (default: yes),
    // whether suite attribute i of a worn gold (genre 3) or green (4) suite
    // is active, and the price the player's own stall asks for an item.
    virtual int MeetsRequirement(int /*type*/, int /*value*/) { return 1; }
    virtual int IsSuiteAttribActive(int /*genre*/, int /*suiteId*/, int /*attrib*/) { return 0; }
    virtual int OwnStallPrice(uint32_t /*serverId*/) { return 0; }
    // The number of items of a kind and series in the client player's bags.
    virtual int CountItemInBags(int /*genre*/, int /*detail*/, int /*particular*/, int /*series*/) { return 0; }

    // What the player asks of its item rooms.  Re-checks the worn items
    // (after a level, series or faction change).
    virtual void RefreshEquipment(int /*full*/) {}
    virtual void SetMoneyLimit(int /*limit*/) {}
    // The server id of the item in the hand (0 none) and the request to
    // drop it.
    virtual uint32_t HandItemId() { return 0; }
    virtual void RequestDrop(uint32_t /*itemId*/) {}
    // Picks up a ground object (actor 0 the player, else a pet's id).
    virtual void RequestPickUp(int /*object*/, int /*actor*/) {}
    // The player's own choice of hand skill kept with the quick slots
    // (option 0 right, 1 left; 0 none).
    virtual int QuickSlotOption(int /*option*/) { return 0; }
    // The index of the item worn at an equipment place 0..16 (0 none).
    virtual int EquippedItemAt(int /*place*/) { return 0; }

    // The client player's item list at log-out and when the players are
    // made: every item freed, the rooms, hand, quick slots, stall prices and
    // forge emptied, the cool-downs cleared.
    virtual void ResetPlayer() {}
    // The money and extension sizes of the current-player sync.
    virtual void SetMoneyAndSizes(uint32_t /*carried*/, uint32_t /*stored*/, int /*extBagRows*/,
                                  int /*extRepCount*/) {}
    // Around a transform and the character's attribute rebuild: every worn
    // item's attributes put on / taken off, and the two equipment effects
    // shown / taken away.
    virtual void ApplyAllEquipment() {}
    virtual void RemoveAllEquipEffects() {}
    virtual void AddEquipEffects() {}
    virtual void RemoveEquipEffects() {}
    // Riding starts (1) or ends (0): with a horse worn, the riding look and
    // the horse's attributes follow.
    virtual void SetRiding(int /*on*/) {}
    // Cool-downs of the client player's item use: all cleared (death).
    virtual void ClearCoolDowns() {}
    // The client player's stall state (0 none, 1 own stall open, 2 viewing).
    virtual int StallState() { return 0; }
    // The item pool index (1..3999) of the held item with that server id, 0
    // when none; `listEntry` (may be null) receives its entry in the
    // player's item list (0 when it has none).
    virtual int FindHeldItem(uint32_t /*serverId*/, int* listEntry) {
        if (listEntry) *listEntry = 0;
        return 0;
    }
    // The money carried (0) or stored (1), the open extension-bag rows and
    // the extension repositories of the client player.
    virtual int GetMoney(int /*which*/) { return 0; }
    virtual int GetExtBagRows() { return 0; }
    virtual int GetExtRepCount() { return 0; }
    // The player's bags as scripts ask about them.  The query is {genre,
    // detail, particular, level, series, a sixth value}, -1 meaning any.
    virtual int CountFreeBagCells() { return 0; }
    virtual int CountItemsInBags(const int32_t (&/*query*/)[6]) { return 0; }
    virtual int CountItemsInReps(const int32_t (&/*query*/)[6]) { return 0; }
    // The pool index of the first such item in the bags, 0 when none.
    virtual int FindItemInBags(const int32_t (&/*query*/)[6]) { return 0; }

protected:
    ~IItemModule() = default;
};
