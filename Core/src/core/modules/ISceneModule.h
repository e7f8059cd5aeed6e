// The scene: its loader thread, its pulse and paint, the view and the scene
// actions of the shell.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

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
                             intptr_t /*param*/) {}
    // Sets one of the scene's display switches (how names and bars of a
    // class of characters show).
    virtual void SetDisplaySwitch(int /*word*/, int /*value*/) {}
    // The music volume the scene stores (already passed through the volume curve).
    virtual int MusicVolume() { return 0; }

    // Shell operation (core/CoreShellList.inc).
    virtual int SceneAction(int /*id*/, intptr_t /*record*/, intptr_t /*param*/) { return 0; }

protected:
    ~ISceneModule() = default;
};
