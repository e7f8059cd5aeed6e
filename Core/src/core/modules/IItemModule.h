// The items: their start-up tables and the shell's item operations.
#pragma once

#include "core/WorldModules.h"

class IItemModule {
public:
    virtual void FillMoveTable() {}
    virtual void LoadMagicAttribDescriptions() {}

    // Shell operations (core/CoreShellList.inc).
    virtual int ItemOperation(int /*kind*/, KUiObjectDesc* /*object*/, int /*param*/) { return 0; }
    virtual int DropItemAt(int /*a*/, int /*b*/, int /*c*/) { return 0; }

protected:
    ~IItemModule() = default;
};
