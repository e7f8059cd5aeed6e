// Where the ground objects plug into the world: the manager slot, the
// objects' module of the map, the world reset, the shell's switch of the
// object names.
#include "core/CoreIds.h"
#include "core/ManagerTable.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/ISceneModule.h"
#include "map/KRegionFile.h"
#include "object/KObj.h"

namespace {

// Turns the module's calls by index into calls on ObjSet. Lookups through Get treat an index out
// of range or a slot not in use as no object, and answer -1 for a region slot or a kind, 0 for an
// id and false for a position.
class KObjectModule final : public IObjectModule {
public:
    void Activate(int i) override {
        if (KObj* o = ObjSet.Get(i)) o->Activate();
    }
    void RemoveSilently(int i) override {
        // Only the picture leaves the scene here. The slot stays in use and keeps its data until
        // Free gives it back.
        if (KObj* o = ObjSet.Get(i)) g_Modules.scene->RemoveObject(3, i, &o->m_pSceneNode);
    }
    void Free(int i) override { ObjSet.FreeObject(i); }
    void SetRegionSlot(int i, int slot) override {
        if (KObj* o = ObjSet.Get(i)) o->m_nRegionIdx = slot;
    }
    int RegionSlot(int i) override {
        const KObj* o = ObjSet.Get(i);
        return o ? o->m_nRegionIdx : -1;
    }
    bool Cell(int i, int* cx, int* cy) override {
        const KObj* o = ObjSet.Get(i);
        // On false the outputs are left as they were, so the caller must test the answer before
        // using them.
        if (!o) return false;
        *cx = o->m_nMapX;
        *cy = o->m_nMapY;
        return true;
    }
    bool MapPos(int i, int* x, int* y) override {
        const KObj* o = ObjSet.Get(i);
        if (!o) return false;
        o->GetMapPos(x, y);
        return true;
    }
    int Kind(int i) override {
        const KObj* o = ObjSet.Get(i);
        return o ? o->m_nKind : -1;
    }
    // Does not ask Get, so a slot that is empty now still tells its count. FreeObject raises that
    // count, so a kept index whose count has changed no longer means the same object.
    uint32_t Generation(int i) override { return i > 0 && i < MAX_OBJECT ? Object[i].m_uGeneration : 0u; }
    uint32_t ServerId(int i) override {
        const KObj* o = ObjSet.Get(i);
        return o ? static_cast<uint32_t>(o->m_nID) : 0u;
    }
    uint32_t RegionId(int i) override {
        const KObj* o = ObjSet.Get(i);
        return o ? o->m_dwRegionID : 0u;
    }
    void AddFromRegion(const map::KRegionObjRecord& rec) override { ObjSet.AddFromRegion(rec); }
};

KObjectModule g_ObjectModule;

// ACT_SHOW_OBJ_NAMES: flips the switch whatever the value; 1.
int OnShowObjectNames(int value, int) {
    ObjSet.ToggleShowNames(value);
    return 1;
}
// QRY_SHOW_OBJ_NAMES: the switch.
int ShowObjectNames(int, int) { return ObjSet.GetShowNames(); }

}  // namespace

void RegisterObjectShellRows() {
    RegisterShellRow<ShellRow::Action::ShowObjNames, OnShowObjectNames>();
    RegisterShellRow<ShellRow::Query::ShowObjNames, ShowObjectNames>();
}

void PlugObjects(KWorldModules& modules) {
    modules.objects = &g_ObjectModule;
    RegisterObjectShellRows();
    PlugManager(MGR_OBJ, &ObjSet);
    // The lambda captures nothing and reaches the global ObjSet at the moment the reset runs.
    RegisterWorldReset("ground objects", [] { ObjSet.Reset(); });
    RegisterObjHandlers();
}
