// The missiles (index 1..499) as the map sees them.
#pragma once

#include "core/WorldModules.h"

class KRegionNode;

class IMissileModule {
public:
    virtual KRegionNode* Node(int /*missile*/) { return nullptr; }
    virtual void Activate(int /*missile*/) {}
    virtual void Remove(int /*missile*/) {}
    virtual void SetRegionSlot(int /*missile*/, int /*slot*/) {}
    virtual int RegionSlot(int /*missile*/) { return -1; }

protected:
    ~IMissileModule() = default;
};
