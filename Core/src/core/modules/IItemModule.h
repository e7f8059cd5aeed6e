// The items: their start-up tables and the shell's item operations.
#pragma once

#include "core/WorldModules.h"

class IItemModule {
public:
    virtual void FillMoveTable() {}

    // Shell operations (core/CoreShellList.inc).
    virtual int ItemOperation(int /*kind*/, KUiObjectDesc* /*object*/, int /*param*/) { return 0; }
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

protected:
    ~IItemModule() = default;
};
