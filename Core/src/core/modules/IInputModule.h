// The world view's picking and direct commands: what lies under a screen
// point, the mouse input of the client player, moving, turning, selecting
// and attacking.  All of it is shell operations (core/CoreShellList.inc).
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class IInputModule {
public:
    virtual int ProcessMouseInput(unsigned int /*message*/, uintptr_t /*flags*/, intptr_t /*position*/) { return 0; }
    virtual int FindNpcAtPoint(int /*x*/, int /*y*/, int /*relationMode*/, int /*remember*/, KUiPlayerRef* /*out*/,
                               int* /*kind*/, int /*param*/) {
        return 0;
    }
    virtual int IsNpcAtPoint(int /*x*/, int /*y*/) { return 0; }
    virtual int FindNpcByName(const char* /*name*/, KUiPlayerRef* /*out*/, int* /*kind*/) { return 0; }
    virtual int FindObjectAtPoint(int /*x*/, int /*y*/, int /*remember*/, int* /*index*/, int* /*kind*/) { return 0; }
    virtual int CastSkill(int /*x*/, int /*y*/, int /*skillId*/) { return 0; }
    virtual int AttackNpc(int /*npcIndex*/, int /*skillId*/) { return 0; }
    virtual int SelectNpc(int /*npcIndex*/) { return 0; }
    virtual int SetTargetObject(int /*objectIndex*/) { return 0; }
    virtual int SelectMyself() { return 0; }
    virtual int MoveTo(int /*x*/, int /*y*/, int /*mode*/) { return 0; }
    virtual int WalkInDirection(int /*direction*/, int /*mode*/) { return 0; }
    virtual int TurnCharacter(int /*turn*/) { return 0; }

protected:
    ~IInputModule() = default;
};
