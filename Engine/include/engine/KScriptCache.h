// A cache of script states by file name.
#pragma once

#include "engine/KCache.h"

class KScriptCache : public KCache {
public:
    ~KScriptCache() override { Release(); }
    // A new initialised state; its data when its Load succeeded, else null.
    int LoadNode(KCacheNode* node) override;
    // Exits and deletes the node's script.
    void FreeNode(KCacheNode* node) override;
};
