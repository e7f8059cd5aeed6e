// The ground objects (index 1..255) as the map sees them.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

namespace map {
struct KRegionObjRecord;
}

class IObjectModule {
public:
    virtual void Activate(int /*obj*/) {}
    virtual void RemoveSilently(int /*obj*/) {}  // leaves the scene, no sound
    virtual void Free(int /*obj*/) {}
    virtual void SetRegionSlot(int /*obj*/, int /*slot*/) {}
    virtual int RegionSlot(int /*obj*/) { return -1; }
    virtual bool Cell(int /*obj*/, int* /*cx*/, int* /*cy*/) { return false; }
    // The object's map point; false for no object.
    virtual bool MapPos(int /*obj*/, int* /*x*/, int* /*y*/) { return false; }
    virtual int Kind(int /*obj*/) { return -1; }
    virtual uint32_t Generation(int /*obj*/) { return 0; }
    // The object's server id and the id of its region (what an action on
    // it names).
    virtual uint32_t ServerId(int /*obj*/) { return 0; }
    virtual uint32_t RegionId(int /*obj*/) { return 0; }
    // Creates a client-side object from a region file record when its kind
    // is a client-side one.
    virtual void AddFromRegion(const map::KRegionObjRecord& /*record*/) {}

protected:
    ~IObjectModule() = default;
};
