// Random region files through both readers (the sub-world's characters and
// objects, the scene's ground, scenery and obstacles), the neighbour merge,
// the drawing-tree build over the scenery and every barrier lookup.
#include <cstddef>
#include <cstdint>

#include "map/KRegion.h"
#include "scene/KSceneRegion.h"
#include "scene/KSceneTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KRegion region;
    region.Init(1, 1);
    region.LoadFromBytes(data, size, "fuzz");
    region.Clear();

    KScenePlaceRegionC slot, east;
    slot.SetPosition(1, 1);
    slot.m_nOriginX = 512;
    slot.m_nOriginY = 1024;
    slot.LoadFromBytes(data, size, "fuzz");
    slot.m_State.store(SLOT_LOADED);
    east.SetPosition(2, 1);
    east.m_nOriginX = 1024;
    east.m_nOriginY = 1024;
    east.LoadFromBytes(data, size, "fuzz");
    east.m_State.store(SLOT_LOADED);
    slot.MergeNeighbour(east);
    east.MergeNeighbour(slot);
    for (int y = 1024; y < 2048; y += 7)
        for (int x = 512; x < 1024; x += 5) {
            slot.GetBarrier(x, y);
            slot.GetBarrierFine(x, y, (x * 37) & 1023, (y * 11) & 1023);
        }

    static KSceneTree tree;
    slot.BuildPieces();
    tree.Rebuild({{&slot.m_Header, &slot.m_Pieces, &slot.m_Scenery}}, 700, 1500);
    size_t visited = 0;
    tree.SortedWalk([&](KSceneEntry*) { ++visited; });
    tree.Clear(false);
    slot.Release();
    east.Release();
    return visited > 0x7FFFFFFF;
}
