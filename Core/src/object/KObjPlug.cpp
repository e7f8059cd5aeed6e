// Where the ground objects plug into the world: the manager slot, the
// map's object steps, the world reset.
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "map/KMapHooks.h"
#include "map/KRegionFile.h"
#include "object/KObj.h"
#include "scene/KScenePlaceC.h"

namespace {

KObj* At(int i) { return i > 0 && i < MAX_OBJECT ? &Object[i] : nullptr; }

const bool kHooked = [] {
    KMapHooks& h = g_MapHooks();
    h.objActivate = [](int i) {
        if (KObj* o = ObjSet.Get(i)) o->Activate();
    };
    h.objRemoveSilently = [](int i) {
        if (KObj* o = ObjSet.Get(i)) g_ScenePlace.RemoveObject(3, i, &o->m_pSceneNode);
    };
    h.objFree = [](int i) { ObjSet.FreeObject(i); };
    h.objSetRegionSlot = [](int i, int slot) {
        if (KObj* o = ObjSet.Get(i)) o->m_nRegionIdx = slot;
    };
    h.objRegionSlot = [](int i) {
        const KObj* o = ObjSet.Get(i);
        return o ? o->m_nRegionIdx : -1;
    };
    h.objCell = [](int i, int* cx, int* cy) {
        const KObj* o = ObjSet.Get(i);
        if (!o) return false;
        *cx = o->m_nMapX;
        *cy = o->m_nMapY;
        return true;
    };
    h.objKind = [](int i) {
        const KObj* o = ObjSet.Get(i);
        return o ? o->m_nKind : -1;
    };
    h.objGeneration = [](int i) {
        const KObj* o = At(i);
        return o ? o->m_uGeneration : 0u;
    };
    h.objAddFromRegion = [](const map::KRegionObjRecord& rec) { ObjSet.AddFromRegion(rec); };
    return true;
}();

const ManagerPlug kPlug(MGR_OBJ, &ObjSet);
const WorldResetRegistrar kReset("ground objects", [] { ObjSet.Reset(); });

}  // namespace
