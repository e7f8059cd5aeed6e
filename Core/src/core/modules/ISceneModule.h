// The scene: its loader thread, its pulse and paint, the view and the scene
// actions of the shell.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "core/WorldModules.h"

class KSceneNode;

class ISceneModule {
public:
    // False when the loader thread could not be started.
    virtual bool StartLoader() { return true; }
    virtual void Terminate() {}  // stops the loader thread and waits for it
    virtual void InvalidateImages() {}
    virtual void ClearFocus() {}
    virtual void ClearAll() {}
    virtual void Pulse() {}
    virtual void FollowFocus() {}
    virtual void Paint() {}
    // Sizes the view; the new bottom edge (0: no scene).
    virtual int SetViewSize(int /*width*/, int /*height*/) { return 0; }
    // After a new presentation shell; 1.
    virtual int ResolveImagesAgain() { return 1; }
    // One object's icon (the shell's DrawObjectIcon).
    virtual void PaintObject(int /*kind*/, int /*index*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                             const KObjectIconStyle& /*style*/) {}
    // Sets one of the scene's display switches (how names and bars of a
    // class of characters show).
    virtual void SetDisplaySwitch(int /*word*/, int /*value*/) {}
    // The music volume the scene stores (already passed through the volume curve).
    virtual int MusicVolume() { return 0; }
    // The sound-effect volume setting 0..100 (after the volume curve).
    virtual int SoundVolume() { return 100; }

    // Objects of the scene tree: one placed at, or moved to, a map point
    // with the passes it is painted in (`node` holds its place in the tree),
    // or taken out of it (`node` null then).
    virtual void PlaceObject(int /*kind*/, int /*index*/, int /*x*/, int /*y*/, KSceneNode** /*node*/,
                             uint32_t /*passMask*/) {}
    virtual void RemoveObject(int /*kind*/, int /*index*/, KSceneNode** /*node*/) {}
    // A ground object's barrier at a map point, put up or taken down.
    virtual void SetObjectBarrier(int /*x*/, int /*y*/, int /*kind*/) {}
    virtual void ClearObjectBarrier(int /*x*/, int /*y*/) {}
    // The map point under a screen point at a height above the ground
    // (without a scene: the screen point).
    virtual void ScreenToMap(int* /*x*/, int* /*y*/, int /*height*/) {}

    // What the map asks of the scene.  Loads the scene of a map: false when
    // the scene refuses it or none runs (IsStarted tells which).
    virtual bool LoadScene(int /*mapId*/) { return false; }
    virtual bool IsStarted() { return false; }
    virtual void SetFocusRegion(int /*regionX*/, int /*regionY*/) {}
    // The scene's obstacle value at a map point, and at a point inside a
    // cell in 1/1024 units; 1 where the scene holds no region.
    virtual int GetBarrier(int /*x*/, int /*y*/) { return 1; }
    virtual int GetBarrierFine(int /*x*/, int /*y*/, int /*fineX*/, int /*fineY*/) { return 1; }
    // Whether a map point lies on the map's ground; bringing a point onto it,
    // each axis to its nearest edge (true when it was off).
    virtual bool OnMap(int /*x*/, int /*y*/) { return true; }
    virtual bool ClampToMap(int* /*x*/, int* /*y*/) { return false; }
    // The sub-world frame counter, which the scene's lights follow.
    virtual void SetTimeOfDay(uint32_t /*frame*/) {}

protected:
    ~ISceneModule() = default;
};
