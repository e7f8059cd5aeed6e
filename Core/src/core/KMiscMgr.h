// The "Misc" manager: game settings, colour adjustment and battle settings.
// Started first by KCoreShell::InitGlobalEnv, released by Cleanup.
#pragma once

#include "core/IKManager.h"

class KMiscMgr final : public IKManager {
public:
    const char* GetName() override { return "Misc"; }
    int Init() override;
    int Release() override;
};

extern KMiscMgr g_MiscMgr;
