// The missiles (index 1..499) as the map sees them.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class KRegionNode;
struct KSkillCastParam;

class IMissileModule {
public:
    virtual KRegionNode* Node(int /*missile*/) { return nullptr; }
    virtual void Activate(int /*missile*/) {}
    virtual void Remove(int /*missile*/) {}
    virtual void SetRegionSlot(int /*missile*/, int /*slot*/) {}
    virtual int RegionSlot(int /*missile*/) { return -1; }
    // Creates the missile of one unit of a cast with its step vector (in
    // 1/1024 units) and follow target; its index, -1 when none was made.
    virtual int CreateForCast(const KSkillCastParam& /*cast*/, int /*stepX*/, int /*stepY*/) { return -1; }
    // Where a missile is and where it heads (its events cast from there);
    // false for a missile that does not exist.
    virtual bool GetCastPlace(int /*missile*/, int* /*x*/, int* /*y*/, int* /*direction*/) { return false; }
    // A target missile tests its collision at once, runs its collision
    // event and vanishes with its vanish event.
    virtual void HitAtOnce(int /*missile*/) {}
    // Draws a missile and its effects at its map point (the scene's paint).
    virtual void Draw(int /*missile*/, int /*x*/, int /*y*/) {}
    // A missile's light: map point, height, colour (ARGB) and radius.
    virtual bool GetDrawInfo(int /*missile*/, int* /*x*/, int* /*y*/, int* /*height*/, uint32_t* /*colour*/,
                             int* /*radius*/) {
        return false;
    }

protected:
    ~IMissileModule() = default;
};
